#include "JsonKeyOrder.h"

#include "HexDigit.h"

#include <QSet>
#include <QVarLengthArray>

#include <charconv>
#include <cstring>
#include <vector>

namespace protocol {

namespace {

QString unescapeSegment(QString segment) {
    segment.replace(QLatin1String("~1"), QLatin1String("/"));
    segment.replace(QLatin1String("~0"), QLatin1String("~"));
    return segment;
}

QString escapeSegment(QString segment) {
    segment.replace(QLatin1Char('~'), QLatin1String("~0"));
    segment.replace(QLatin1Char('/'), QLatin1String("~1"));
    return segment;
}

// The pattern's segments, which outlive the scan.
struct Segments {
    const QStringView *data = nullptr;
    qsizetype count = 0;
    qsizetype size() const { return count; }
    QStringView operator[](qsizetype i) const { return data[i]; }
};

// One pass over the text. The place of the value being read is tracked segment by segment
// only while every segment so far matches the pattern; below a place that cannot match,
// names are skipped without being decoded.
class Scanner {
public:
    Scanner(QByteArrayView text, Segments pattern, int maxDepth)
        : m_p(text.data()), m_begin(text.data()), m_end(text.data() + text.size()),
          m_pattern(pattern), m_maxDepth(maxDepth) {}

    bool run() {
        if (!value())
            return false;
        skipSpace();
        return m_p == m_end || fail("characters after the value");
    }

    QHash<QString, QStringList> found;
    QString error;

private:
    bool fail(const char *what) {
        if (error.isEmpty()) {
            // "json: <what> at offset <n>", made a QString in one go: most hostile text fails.
            // The reasons are short literals of this file.
            char text[96] = "json: ";
            const std::size_t n = qMin(std::strlen(what), sizeof text - 40);
            std::memcpy(text + 6, what, n);
            std::memcpy(text + 6 + n, " at offset ", 11);
            char *p =
                std::to_chars(text + 17 + n, text + sizeof text, qlonglong(m_p - m_begin)).ptr;
            error = QString::fromLatin1(text, p - text);
        }
        return false;
    }

    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool value() {
        skipSpace();
        if (m_p >= m_end)
            return fail("value missing");
        switch (*m_p) {
        case '{':
            return object();
        case '[':
            return array();
        case '"':
            ++m_p;
            return string(nullptr);
        default:
            return bare();
        }
    }

    bool enter() {
        ++m_p;
        return ++m_nesting <= m_maxDepth || fail("nested deeper than the limit");
    }

    // Steps into a member or an element; true when the place is still tracked.
    bool descend(const QString &segment) {
        const qsizetype place = m_place++;
        if (m_matched != place || place >= m_pattern.size())
            return false;
        if (m_pattern[place] != QStringView(u"*") && m_pattern[place] != segment)
            return false;
        m_path.push_back(segment);
        ++m_matched;
        return true;
    }
    void ascend(bool tracked) {
        --m_place;
        if (tracked) {
            m_path.pop_back();
            --m_matched;
        }
    }
    bool tracking() const { return m_matched == m_place && m_place < m_pattern.size(); }

    QString pointer() const {
        QString p;
        for (const QString &segment : m_path)
            p += QLatin1Char('/') + escapeSegment(segment);
        return p;
    }

    // Whether an object's name is not among its keys so far. A few keys are searched in turn,
    // more through a set: most objects are small, and a hash of every name costs more.
    static bool isNew(const QStringList &keys, QSet<QString> &seen, const QString &name) {
        constexpr qsizetype kListed = 8;
        if (keys.size() < kListed)
            return !keys.contains(name);
        if (seen.isEmpty())
            seen = QSet<QString>(keys.cbegin(), keys.cend());
        if (seen.contains(name))
            return false;
        seen.insert(name);
        return true;
    }

    // After a member or an element: a ',' (more follow) or the closing character.
    bool next(char close, bool &more) {
        skipSpace();
        if (m_p < m_end && (*m_p == ',' || *m_p == close)) {
            more = *m_p++ == ',';
            return true;
        }
        return fail(close == '}' ? "',' or '}' missing" : "',' or ']' missing");
    }

    bool object() {
        if (!enter())
            return false;
        const bool record = m_matched == m_place && m_place == m_pattern.size();
        const bool needNames = record || tracking();
        QStringList keys;
        QSet<QString> seen;
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                skipSpace();
                if (m_p >= m_end || *m_p != '"')
                    return fail("member name missing");
                ++m_p;
                QString name;
                if (!string(needNames ? &name : nullptr))
                    return false;
                skipSpace();
                if (m_p >= m_end || *m_p != ':')
                    return fail("':' missing");
                ++m_p;
                if (record && isNew(keys, seen, name))
                    keys.append(name);
                const bool tracked = needNames && descend(name);
                if (!needNames)
                    ++m_place;
                if (!value())
                    return false;
                ascend(tracked);
                bool more = false;
                if (!next('}', more))
                    return false;
                if (!more)
                    break;
            }
        }
        --m_nesting;
        if (record)
            found.insert(pointer(), keys);
        return true;
    }

    bool array() {
        if (!enter())
            return false;
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (qsizetype i = 0;; ++i) {
                const bool tracked = tracking() ? descend(QString::number(i)) : (++m_place, false);
                if (!value())
                    return false;
                ascend(tracked);
                bool more = false;
                if (!next(']', more))
                    return false;
                if (!more)
                    break;
            }
        }
        --m_nesting;
        return true;
    }

    // After the opening quote; decodes into out when given. \u escapes become the UTF-16
    // unit they name, unpaired surrogates included, and an unknown escape the byte it
    // escapes, as Qt's reader does.
    bool string(QString *out) {
        const char *run = m_p;
        const auto flush = [&] {
            if (!out || m_p == run)
                return;
            // Most names have no escape: one run, one QString.
            if (out->isEmpty())
                *out = QString::fromUtf8(run, m_p - run);
            else
                out->append(QString::fromUtf8(run, m_p - run));
        };
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '"') {
                flush();
                ++m_p;
                return true;
            }
            if (c != '\\') {
                ++m_p;
                continue;
            }
            flush();
            ++m_p;
            if (m_p >= m_end)
                break;
            const char e = *m_p++;
            char16_t unit = 0;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                unit = char16_t(e);
                break;
            case 'b':
                unit = u'\b';
                break;
            case 'f':
                unit = u'\f';
                break;
            case 'n':
                unit = u'\n';
                break;
            case 'r':
                unit = u'\r';
                break;
            case 't':
                unit = u'\t';
                break;
            case 'u':
                if (m_end - m_p < 4)
                    return fail("\\u escape cut short");
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(m_p[i]);
                    if (digit < 0)
                        return fail("\\u escape not hexadecimal");
                    unit = char16_t(unit * 16 + digit);
                }
                m_p += 4;
                break;
            default:
                // Qt's reader takes any other escaped byte as the character it stands for.
                unit = char16_t(uchar(e));
                break;
            }
            if (out)
                out->append(QChar(unit));
            run = m_p;
        }
        return fail("string not closed");
    }

    // Numbers, true, false, null: skipped by their characters.
    bool bare() {
        const char *start = m_p;
        while (m_p < m_end) {
            const char c = *m_p;
            const bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == '.';
            if (!part)
                break;
            ++m_p;
        }
        return m_p > start || fail("unexpected character");
    }

    const char *m_p;
    const char *m_begin;
    const char *m_end;
    Segments m_pattern;
    int m_maxDepth;
    int m_nesting = 0;
    qsizetype m_place = 0;   // segments from the top value to the value being read
    qsizetype m_matched = 0; // leading segments of the place that match the pattern
    std::vector<QString> m_path;
};

} // namespace

Result<QHash<QString, QStringList>> jsonKeyOrder(QByteArrayView text, const QString &pattern,
                                                 const DecodeLimits &limits) {
    // The segments as views of the pattern; only one with an escape needs a text of its own.
    QVarLengthArray<QStringView, 8> segments;
    QStringList unescaped;
    if (!pattern.isEmpty()) {
        if (!pattern.startsWith(QLatin1Char('/')))
            return Result<QHash<QString, QStringList>>::failure(
                QStringLiteral("json: a pointer starts with '/'"));
        QStringView rest = QStringView(pattern).sliced(1);
        for (;;) {
            const qsizetype slash = rest.indexOf(u'/');
            const QStringView part = slash < 0 ? rest : rest.first(slash);
            if (part.contains(u'~')) {
                unescaped.append(unescapeSegment(part.toString()));
                segments.append(unescaped.constLast());
            } else {
                segments.append(part);
            }
            if (slash < 0)
                break;
            rest = rest.sliced(slash + 1);
        }
    }
    Scanner scanner(text, {segments.constData(), segments.size()}, limits.maxDepth);
    if (!scanner.run())
        return Result<QHash<QString, QStringList>>::failure(scanner.error);
    return std::move(scanner.found);
}

} // namespace protocol
