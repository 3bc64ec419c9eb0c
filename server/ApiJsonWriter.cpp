/*
 * Writes JSON straight into a byte array without building Qt's JSON objects first. m_first works
 * as a stack with one flag for each open level, and separate uses it together with m_afterKey to
 * decide whether a comma is due before a key or value. Text is escaped on the way out, from UTF-16
 * through appendString or from raw UTF-8 through appendUtf8String, which refuses malformed input.
 * The caller must keep the order valid, with a value after each key and a close for each open, as
 * only the depth is asserted.
 */
#include "ApiJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

void ApiJsonWriter::open(char bracket) {
    // This runs before the new level is pushed, so the comma belongs to the enclosing level.
    // Q_ASSERT does nothing in release builds, so callers have to keep within kMaxDepth
    // themselves.
    separate();
    m_out.append(bracket);
    Q_ASSERT(m_depth < kMaxDepth);
    m_first[m_depth++] = true;
}

void ApiJsonWriter::close(char bracket) {
    Q_ASSERT(m_depth > 0);
    // The enclosing level needs no update: its flag was already cleared when this one was opened.
    --m_depth;
    m_out.append(bracket);
}

void ApiJsonWriter::continueObject() {
    Q_ASSERT(m_depth < kMaxDepth);
    // Enters a level whose bracket and first members are already in the output, so no bracket is
    // written and the next key starts with a comma: {"id":1 goes on as ,"name":. The level still
    // needs its close.
    m_first[m_depth++] = false;
}

void ApiJsonWriter::separate() {
    // A value after its key takes no comma, and the level's flag was already handled by the key.
    // In [1,2] the 1 finds the flag true and only clears it, then the 2 finds it false and writes
    // the comma. At depth 0 nothing is written.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_depth > 0) {
        if (!m_first[m_depth - 1])
            m_out.append(',');
        m_first[m_depth - 1] = false;
    }
}

void ApiJsonWriter::key(QLatin1StringView name) {
    separate();
    m_out.append('"');
    // The name is copied without escaping, so it must be plain ASCII without quotes, backslashes
    // or control characters.
    m_out.append(name.data(), name.size());
    m_out.append("\":", 2);
    m_afterKey = true;
}

void ApiJsonWriter::value(qint64 number) {
    separate();
    // The longest number, -9223372036854775808, takes 20 characters. The digits come out lowest
    // first, so the buffer is filled from its end: 305 writes 5, then 0, then 3.
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    // Through the unsigned magnitude, so that the smallest qint64 has one too.
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    // The body runs once even for zero, which gives "0" and not an empty text.
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--at = '-';
    m_out.append(at, end - at);
}

void ApiJsonWriter::value(QStringView text) {
    separate();
    appendString(m_out, text);
}

void ApiJsonWriter::value(const QVariant &value) {
    // The integer types listed all fit into a qint64. An unsigned 64-bit value might not, so it
    // takes the general way below.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        this->value(value.toLongLong());
        return;
    case QMetaType::QString:
        // A SQL NULL in a text column is a null text, which QJsonValue makes "".
        this->value(QStringView(*static_cast<const QString *>(value.constData())));
        return;
    default:
        break;
    }
    // Anything rarer as QJsonValue writes it: one element of an array, without the brackets.
    separate();
    // A value that is not an array or object cannot form a QJsonDocument alone, hence the wrapper:
    // 1.5 becomes [1.5], and dropping one byte at each end leaves 1.5.
    const QByteArray array =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    m_out.append(array.constData() + 1, array.size() - 2);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// An ASCII character as JSON writes it inside quotes; at most six bytes.
char *appendAscii(char *at, char16_t c) {
    if (c >= 0x20 && c != '"' && c != '\\') {
        *at++ = char(c);
        return at;
    }
    *at++ = '\\';
    switch (c) {
    case '"':
        *at++ = '"';
        break;
    case '\\':
        *at++ = '\\';
        break;
    case '\b':
        *at++ = 'b';
        break;
    case '\f':
        *at++ = 'f';
        break;
    case '\n':
        *at++ = 'n';
        break;
    case '\r':
        *at++ = 'r';
        break;
    case '\t':
        *at++ = 't';
        break;
    default:
        *at++ = 'u';
        *at++ = '0';
        *at++ = '0';
        *at++ = kHex[c >> 4];
        *at++ = kHex[c & 0xf];
    }
    return at;
}

// The length of the UTF-8 sequence at p (lead byte 0x80 or above), or 0 when it is not a
// well-formed one: no overlong forms, no surrogates, nothing beyond U+10FFFF.
qsizetype sequenceLength(const uchar *p, const uchar *end) {
    const uchar lead = p[0];
    qsizetype length = 0;
    uchar low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // Narrowing the second byte is enough to rule out the bad forms. After e0 a byte below a0
        // would be overlong, and after ed one above 9f would be a surrogate. After f0 a byte below
        // 90 would be overlong, and after f4 one above 8f would pass U+10FFFF. The leads c0 and c1
        // could only start overlong forms, so the ranges above leave them out.
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // The length is tested first, so p[1] is not read when the text ends after the lead byte.
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

bool ApiJsonWriter::utf8Value(QByteArrayView text) {
    // The state is saved because separate may write a comma and clear flags before the text proves
    // malformed. On false everything is as it was, so the caller can write the value in another
    // form after the same key.
    const qsizetype before = m_out.size();
    const bool wasAfterKey = m_afterKey;
    const bool wasFirst = m_depth > 0 && m_first[m_depth - 1];
    separate();
    if (appendUtf8String(m_out, text))
        return true;
    // This also removes the comma, which appendUtf8String leaves in place as it cuts back only its
    // own part.
    m_out.resize(before);
    m_afterKey = wasAfterKey;
    if (m_depth > 0)
        m_first[m_depth - 1] = wasFirst;
    return false;
}

bool ApiJsonWriter::appendUtf8String(QByteArray &out, QByteArrayView text) {
    const qsizetype start = out.size();
    // The loop writes through a bare pointer without checking for room, so the space must cover
    // the worst case: six bytes for an escaped ASCII byte, plus two quotes. Longer sequences are
    // copied byte for byte. "ab" gets 14 bytes and uses 4, and the final resize cuts off the rest.
    out.resize(start + text.size() * 6 + 2);
    char *at = out.data() + start;
    *at++ = '"';
    const uchar *p = reinterpret_cast<const uchar *>(text.data());
    const uchar *const end = p + text.size();
    while (p != end) {
        if (*p < 0x80) {
            at = appendAscii(at, *p++);
            continue;
        }
        const qsizetype length = sequenceLength(p, end);
        if (length == 0) {
            out.resize(start);
            return false;
        }
        for (qsizetype i = 0; i < length; ++i)
            *at++ = char(*p++);
    }
    *at++ = '"';
    out.resize(at - out.constData());
    return true;
}

void ApiJsonWriter::appendString(QByteArray &out, QStringView text) {
    const qsizetype start = out.size();
    // At most six bytes (an escape) for each UTF-16 unit, and the quotes.
    out.resize(start + text.size() * 6 + 2);
    char *at = out.data() + start;
    *at++ = '"';
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t c = *p;
        // The branches follow the UTF-8 lengths: U+00E9 lies below 0x800 and becomes the two bytes
        // c3 a9.
        if (c < 0x80) {
            at = appendAscii(at, c);
        } else if (c < 0x800) {
            *at++ = char(0xc0 | (c >> 6));
            *at++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1])) {
            // The two units d83d de00 make U+1F600, written as f0 9f 98 80. The extra step skips
            // the low half, which would otherwise be met again as a lone surrogate.
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            ++p;
            *at++ = char(0xf0 | (u >> 18));
            *at++ = char(0x80 | ((u >> 12) & 0x3f));
            *at++ = char(0x80 | ((u >> 6) & 0x3f));
            *at++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form: escaped, as Qt writes it.
            *at++ = '\\';
            *at++ = 'u';
            *at++ = kHex[c >> 12];
            *at++ = kHex[(c >> 8) & 0xf];
            *at++ = kHex[(c >> 4) & 0xf];
            *at++ = kHex[c & 0xf];
        } else {
            *at++ = char(0xe0 | (c >> 12));
            *at++ = char(0x80 | ((c >> 6) & 0x3f));
            *at++ = char(0x80 | (c & 0x3f));
        }
    }
    *at++ = '"';
    out.resize(at - out.constData());
}
