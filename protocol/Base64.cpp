#include "protocol/Base64.h"

#include <QtEndian>

#include <array>

namespace protocol::base64::detail {

namespace {

constexpr quint8 kNot = 0xFF; // not in the alphabet

constexpr std::array<quint8, 256> makeTable() {
    std::array<quint8, 256> t{};
    for (auto &v : t)
        v = kNot;
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[quint8(alphabet[i])] = quint8(i);
    return t;
}
constexpr std::array<quint8, 256> kTable = makeTable();

// One group of four characters, read and written a word at a time: three bytes and a spare
// one, which the next group or the end of the output covers. Returns the table bits, which
// carry kNot's for a character outside the alphabet.
Q_ALWAYS_INLINE quint32 group(const quint8 *in, char *out) {
    const quint32 word = qFromLittleEndian<quint32>(in);
    const quint32 a = kTable[word & 0xFF], b = kTable[(word >> 8) & 0xFF],
                  c = kTable[(word >> 16) & 0xFF], d = kTable[word >> 24];
    qToBigEndian<quint32>((a << 26) | (b << 20) | (c << 14) | (d << 8), out);
    return a | b | c | d;
}

} // namespace

bool decodeInto(QByteArrayView text, char *out, qsizetype &written) {
    const auto *p = reinterpret_cast<const quint8 *>(text.data());
    qsizetype size = text.size();
    // Padding: "=" or "==" at the very end of a text of whole groups, nowhere else.
    if (size > 0 && p[size - 1] == '=') {
        if (size % 4 != 0)
            return false;
        --size;
        if (p[size - 1] == '=')
            --size;
    }
    char *o = out;
    qsizetype i = 0;
    // The groups are checked once at the end: a bad character fails the text all the same,
    // and the loop goes without a branch per group.
    // Eight groups a turn: a loop's compare per group would cost more than the group itself
    // where comparisons are traced (the fuzz build).
    quint32 bad = 0;
    for (; size - i >= 32; i += 32, o += 24) {
        for (int g = 0; g < 8; ++g)
            bad |= group(p + i + 4 * g, o + 3 * g);
    }
    for (; size - i >= 4; i += 4, o += 3)
        bad |= group(p + i, o);
    if (bad & 0xC0) // kNot has these bits, sextets never
        return false;
    // A last group of 1 to 3 characters (one of them is dropped: 6 bits make no byte).
    quint32 v = 0;
    int bits = 0;
    for (; i < size; ++i) {
        const quint32 d = kTable[p[i]];
        if (d == kNot)
            return false;
        v = (v << 6) | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = char(v >> bits);
        }
    }
    written = o - out;
    return true;
}

} // namespace protocol::base64::detail
