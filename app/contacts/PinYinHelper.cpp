#include "contacts/PinYinHelper.h"

#include "contacts/data/PinYinTable.h"

#include <cstdint>

namespace {

// Every GB 2312 Hanzi lies in this block, so the reverse index is a flat array.
constexpr char16_t kFirst = 0x4E00;
constexpr char16_t kLast = 0x9FA5;

// Row number + 1 of each character, 0 when the table does not hold it. Built by the
// compiler from the table, so it answers exactly as a search of the rows would.
struct ReverseIndex {
    std::array<std::uint16_t, kLast - kFirst + 1> row{};

    constexpr ReverseIndex() {
        for (std::size_t r = 0; r < kPinYinRows.size(); ++r) {
            for (const char16_t *c = kPinYinRows[r].chars; *c; ++c) {
                if (*c >= kFirst && *c <= kLast)
                    row[*c - kFirst] = static_cast<std::uint16_t>(r + 1);
            }
        }
    }
};

constexpr ReverseIndex kReverseIndex;

bool keptAsIs(char16_t u) {
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

} // namespace

const std::array<PinYinHelper::Row, 398> PinYinHelper::PinYin = kPinYinRows;

QString PinYinHelper::toPinYin(const QString &text) {
    QString result;
    result.reserve(text.size() * 4);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (keptAsIs(u)) {
            result.append(ch);
        } else if (u == ' ' || u == '-') {
            // A space is a hyphen, and a hyphen after a hyphen adds nothing; dropped
            // characters in between do not keep two hyphens apart.
            if (!result.endsWith(QLatin1Char('-')))
                result.append(QLatin1Char('-'));
        } else {
            result.append(arraySearch(ch));
        }
    }
    return result;
}

QString PinYinHelper::indexLetter(const QString &name) {
    const QString pinyin = toPinYin(name);
    return pinyin.isEmpty() ? QString() : pinyin.left(1).toUpper();
}

QString PinYinHelper::spelledOut(const QString &name) {
    QString out;
    for (QChar ch : name) {
        if (keptAsIs(ch.unicode()))
            out.append(ch.toLower());
        else
            out.append(arraySearch(ch).toLower());
    }
    return out;
}

QString PinYinHelper::initials(const QString &name) {
    QString out;
    bool inWord = false;
    for (QChar ch : name) {
        if (keptAsIs(ch.unicode())) {
            if (!inWord)
                out.append(ch.toLower());
            inWord = true;
            continue;
        }
        inWord = false;
        const QString syllable = arraySearch(ch);
        if (!syllable.isEmpty())
            out.append(syllable.at(0).toLower());
    }
    return out;
}

bool PinYinHelper::matchesSearch(const QString &name, const QString &search) {
    if (search.isEmpty() || name.contains(search, Qt::CaseSensitive))
        return true;
    for (QChar ch : search)
        if (!((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
              (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))))
            return false;
    const QString wanted = search.toLower();
    return spelledOut(name).contains(wanted) || initials(name).contains(wanted);
}

QString PinYinHelper::arraySearch(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < kFirst || u > kLast)
        return {};
    const std::uint16_t row = kReverseIndex.row[u - kFirst];
    return row ? ucfirst(QString::fromLatin1(PinYin[row - 1].key)) : QString();
}

QString PinYinHelper::ucfirst(QString word) {
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}
