#include "HttpParser.h"

#include <QUrl>

#include <array>
#include <string_view>

namespace {

constexpr int kMaxMethod = 20;
constexpr int kMaxLengthDigits = 15;

// Character classes as tables: one look-up per byte of a head rather than a chain of tests.
enum CharClass : unsigned char {
    Token = 1,      // RFC 9110 token characters
    TargetChar = 2, // visible ASCII, no space
    FieldChar = 4,  // what a header value may hold: visible ASCII, space, tab, obs-text
};

constexpr std::array<unsigned char, 256> kCharClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool tokenMark =
            c != 0 && std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
        classes[c] = (alnum || tokenMark ? Token : 0) | (c > 0x20 && c < 0x7F ? TargetChar : 0) |
                     ((c >= 0x20 || c == '\t') && c != 0x7F ? FieldChar : 0);
    }
    return classes;
}();

bool allOf(QByteArrayView text, CharClass charClass) {
    for (const char c : text) {
        if (!(kCharClasses[uchar(c)] & charClass))
            return false;
    }
    return true;
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && allOf(text, Token);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// The name in lower case; the usual ones share one copy instead of a heap block per request.
QByteArray headerName(QByteArrayView name) {
    static const QByteArray kUsual[] = {
        "host",       "content-length", "content-type",    "connection",
        "user-agent", "accept",         "accept-encoding", "authorization"};
    for (const QByteArray &usual : kUsual) {
        if (usual.size() == name.size() &&
            qstrnicmp(usual.constData(), name.data(), name.size()) == 0)
            return usual;
    }
    return name.toByteArray().toLower();
}

} // namespace

HttpParser::HttpParser(BodyLimit bodyLimit) : HttpParser(std::move(bodyLimit), Limits()) {}

HttpParser::HttpParser(BodyLimit bodyLimit, Limits limits)
    : m_bodyLimit(std::move(bodyLimit)), m_limits(limits) {}

void HttpParser::feed(QByteArrayView bytes) {
    if (m_state == Failed || bytes.isEmpty())
        return;
    compact();
    // Room for a usual request at once, rather than growing by every small read.
    if (m_buffer.capacity() == 0)
        m_buffer.reserve(qMax<qsizetype>(bytes.size(), 1024));
    m_buffer.append(bytes);
}

void HttpParser::compact() {
    // Taken bytes go once they are a good part of what is held.
    if (m_pos > 0 && (m_pos >= m_buffer.size() || m_pos > 64 * 1024)) {
        m_buffer.remove(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
    }
}

HttpParser::Step HttpParser::refuse(int status) {
    m_state = Failed;
    m_refusal = status;
    m_buffer.clear();
    m_pos = m_scan = 0;
    return Refused;
}

HttpParser::Step HttpParser::refuseLargeHead() {
    // The request line alone too long says that the address is.
    const qsizetype lineEnd = m_buffer.indexOf('\n', m_pos);
    const bool longLine = lineEnd < 0 || lineEnd - m_pos >= m_limits.maxHeadBytes;
    return refuse(longLine ? 414 : 431);
}

HttpParser::Step HttpParser::next() {
    switch (m_state) {
    case Failed:
        return Refused;
    case HaveRequest:
        return Request;
    case ReadingHead:
        break;
    case ReadingBody:
        break;
    }

    if (m_state == ReadingHead) {
        // Empty lines before a request are allowed (some clients end a body with CR LF).
        if (m_scan <= m_pos) {
            while (m_pos < m_buffer.size() && (m_buffer[m_pos] == '\r' || m_buffer[m_pos] == '\n'))
                ++m_pos;
            m_scan = m_pos;
            m_headLines = 0;
        }
        qsizetype headEnd = -1;
        while (headEnd < 0) {
            const qsizetype newline = m_buffer.indexOf('\n', m_scan);
            if (newline < 0)
                break;
            // Where the bytes are cut must not matter: the size is judged line by line.
            if (newline + 1 - m_pos > m_limits.maxHeadBytes)
                return refuseLargeHead();
            const qsizetype length = newline - m_scan;
            if (length == 0 || (length == 1 && m_buffer[m_scan] == '\r'))
                headEnd = newline + 1;
            else if (++m_headLines > m_limits.maxHeaders + 1)
                return refuse(431);
            m_scan = newline + 1;
        }
        if (headEnd < 0) {
            if (m_buffer.size() - m_pos > m_limits.maxHeadBytes)
                return refuseLargeHead();
            return NeedMore;
        }
        m_message = HttpMessage();
        const int status = parseHead(QByteArrayView(m_buffer).sliced(m_pos, headEnd - m_pos));
        if (status != 0)
            return refuse(status);
        m_pos = headEnd;
        m_scan = m_pos;
        const qint64 limit = m_bodyLimit ? m_bodyLimit(m_message) : kDefaultBodyLimit;
        if (m_message.contentLength > limit) {
            m_unreadBody =
                m_message.contentLength - qMin<qint64>(buffered(), m_message.contentLength);
            return refuse(413);
        }
        m_state = ReadingBody;
    }

    if (buffered() < m_message.contentLength)
        return NeedMore;
    m_message.body = m_buffer.mid(m_pos, qsizetype(m_message.contentLength));
    m_pos += qsizetype(m_message.contentLength);
    m_scan = m_pos;
    m_state = HaveRequest;
    return Request;
}

HttpMessage HttpParser::take() {
    if (m_state != HaveRequest)
        return {};
    m_state = ReadingHead;
    HttpMessage out = std::move(m_message);
    m_message = HttpMessage();
    compact();
    return out;
}

int HttpParser::parseHead(QByteArrayView head) {
    bool first = true;
    qsizetype from = 0;
    while (from < head.size()) {
        qsizetype end = head.indexOf('\n', from);
        if (end < 0)
            end = head.size();
        QByteArrayView line = head.sliced(from, end - from);
        from = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break; // the blank line that ends the head
        // A CR anywhere else is no line end and no text.
        if (line.contains('\r'))
            return 400;
        const int status = first ? parseRequestLine(line) : parseHeader(line);
        if (status != 0)
            return status;
        first = false;
    }
    return first ? 400 : 0;
}

int HttpParser::parseRequestLine(QByteArrayView line) {
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    if (sp1 <= 0 || sp2 < 0 || line.indexOf(' ', sp2 + 1) >= 0)
        return 400;
    const QByteArrayView method = line.first(sp1);
    const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = line.sliced(sp2 + 1);
    if (method.size() > kMaxMethod || !isToken(method) || target.isEmpty())
        return 400;
    if (!allOf(target, TargetChar))
        return 400;
    if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.' ||
        !QChar::isDigit(uchar(version[5])) || !QChar::isDigit(uchar(version[7])))
        return 400;
    if (version[5] != '1')
        return 505;
    // The usual methods share one copy instead of a heap block per request.
    static const QByteArray kPost("POST"), kGet("GET");
    m_message.method = method == "POST" ? kPost : method == "GET" ? kGet : method.toByteArray();
    m_message.target = target.toByteArray();
    m_message.minorVersion = version[7] == '0' ? 0 : 1;
    m_message.path = pathOf(target);
    const qsizetype question = target.indexOf('?');
    if (question >= 0)
        m_message.query = target.sliced(question + 1).toByteArray();
    return 0;
}

int HttpParser::parseHeader(QByteArrayView line) {
    // A folded line continues the one before; it is no longer allowed in requests.
    if (isBlank(line.front()))
        return 400;
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.first(colon)))
        return 400;
    const QByteArrayView value = trimmed(line.sliced(colon + 1));
    if (!allOf(value, FieldChar))
        return 400;
    const QByteArray name = headerName(line.first(colon));
    if (name == "transfer-encoding")
        return 501; // no chunked bodies: a length must be given
    if (name == "content-length") {
        if (value.isEmpty() || value.size() > kMaxLengthDigits)
            return 400;
        for (const char c : value) {
            if (c < '0' || c > '9')
                return 400;
        }
        const qint64 length = value.toByteArray().toLongLong();
        // Two lengths that disagree leave no way to find where the body ends.
        if (!m_message.header("content-length").isEmpty() && length != m_message.contentLength)
            return 400;
        m_message.contentLength = length;
    }
    if (m_message.headers.isEmpty())
        m_message.headers.reserve(8);
    m_message.headers.append({name, value.toByteArray()});
    return 0;
}

QString HttpParser::pathOf(QByteArrayView target) {
    QByteArrayView rest = target;
    for (const char *scheme : {"http://", "https://"}) {
        if (rest.startsWith(scheme)) {
            const qsizetype slash = rest.indexOf('/', qsizetype(qstrlen(scheme)));
            rest = slash < 0 ? QByteArrayView("/") : rest.sliced(slash);
            break;
        }
    }
    if (!rest.startsWith('/'))
        return QString();
    const qsizetype question = rest.indexOf('?');
    if (question >= 0)
        rest = rest.first(question);
    // Most paths have no escapes and no repeated slashes: taken as they are.
    if (!rest.contains('%') && !rest.contains("//"))
        return QString::fromUtf8(rest);
    const QString decoded = QUrl::fromPercentEncoding(rest.toByteArray());
    QString path;
    path.reserve(decoded.size());
    for (const QChar c : decoded) {
        if (c == QLatin1Char('/') && path.endsWith(QLatin1Char('/')))
            continue;
        path.append(c);
    }
    return path;
}
