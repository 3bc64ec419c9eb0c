#include "protocol/Base64.h"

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
    quint32 bad = 0;
    const auto group = [&](qsizetype at) {
        const quint32 a = kTable[p[at]], b = kTable[p[at + 1]], c = kTable[p[at + 2]],
                      d = kTable[p[at + 3]];
        bad |= a | b | c | d;
        const quint32 v = (a << 18) | (b << 12) | (c << 6) | d;
        *o++ = char(v >> 16);
        *o++ = char(v >> 8);
        *o++ = char(v);
    };
    for (; i + 8 <= size; i += 8) {
        group(i);
        group(i + 4);
    }
    if (i + 4 <= size) {
        group(i);
        i += 4;
    }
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
