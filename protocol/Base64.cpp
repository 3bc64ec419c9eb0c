#include "protocol/Base64.h"

#include <QtEndian>


namespace protocol::base64::detail {

namespace {

constexpr quint8 kNot = 0xFF; // not in the alphabet

// A plain array, indexed here rather than through std::array's operator[], so that the
// attribute below covers the lookups too.
struct Table {
    quint8 of[256];
};

constexpr Table makeTable() {
    Table t{};
    for (auto &v : t.of)
        v = kNot;
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t.of[quint8(alphabet[i])] = quint8(i);
    return t;
}
constexpr Table kTable = makeTable();

// Every pointer here stays inside the text, the output or the table (an 8-bit index into 256
// entries): the undefined-behaviour sanitizer's check of each address sum says nothing new,
// and in the fuzz build, where each check is a traced comparison, it cost more than the
// decoding. The address sanitizer still checks every read and write.
#define KIDLARK_PLAIN_POINTERS __attribute__((no_sanitize("pointer-overflow")))

// One group of four characters, read and written a word at a time: three bytes and a spare
// one, which the next group or the end of the output covers. Returns the table bits, which
// carry kNot's for a character outside the alphabet.
KIDLARK_PLAIN_POINTERS Q_ALWAYS_INLINE quint32 group(const quint8 *in, char *out) {
    const quint32 word = qFromLittleEndian<quint32>(in);
    const quint32 a = kTable.of[word & 0xFF], b = kTable.of[(word >> 8) & 0xFF],
                  c = kTable.of[(word >> 16) & 0xFF], d = kTable.of[word >> 24];
    qToBigEndian<quint32>((a << 26) | (b << 20) | (c << 14) | (d << 8), out);
    return a | b | c | d;
}

} // namespace

KIDLARK_PLAIN_POINTERS bool decodeInto(QByteArrayView text, char *out, qsizetype &written) {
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
        const quint32 d = kTable.of[p[i]];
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
