// Command lines from hostile bytes. Odd first byte: the rest is a raw line stream for the
// line reader. Even: the rest is AMF3 that is packed into a well-formed line first, so the
// fuzzer reaches the AMF3 decoder through zlib and Base64.
#include "FuzzCommon.h"

#include "protocol/Amf3Reader.h"
#include "protocol/Base64.h"
#include "protocol/CommandLine.h"
#include "protocol/CommandLineReader.h"
#include "protocol/Inflater.h"

#include <zlib.h>

namespace {

// A zlib stream of stored blocks, written by hand: the fuzzer's bytes are what the decoders
// get, and running deflate on every input would cost more than everything it reaches. On the
// stack for inputs of the fuzzer's usual lengths: a heap block costs more than the copy.
using Stored = QVarLengthArray<char, 4400>;
FUZZ_HARNESS void zlibStored(QByteArrayView data, Stored &out) {
    constexpr qsizetype kBlock = 0xFFFF;
    out.reserve(2 + (data.size() / kBlock + 1) * 5 + data.size() + 4);
    out.append("\x78\x01", 2);
    qsizetype pos = 0;
    do {
        const qsizetype n = qMin(kBlock, data.size() - pos);
        const char head[5] = {char(pos + n == data.size() ? 1 : 0), char(n), char(n >> 8), char(~n),
                              char(~n >> 8)};
        out.append(head, 5);
        out.append(data.data() + pos, n);
        pos += n;
    } while (pos < data.size());
    const uLong sum =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.data()), uInt(pos));
    const char tail[4] = {char(sum >> 24), char(sum >> 16), char(sum >> 8), char(sum)};
    out.append(tail, 4);
}

// A field of a line: the bytes in stored blocks, then Base64 by Qt's own encoder.
FUZZ_HARNESS QByteArray packed(QByteArrayView data) {
    Stored stored;
    zlibStored(data, stored);
    return QByteArray::fromRawData(stored.data(), stored.size()).toBase64();
}

// Both forms of a line decode alike.
FUZZ_HARNESS void checkForms(const protocol::Result<protocol::CommandLine> &decoded,
                             const protocol::Result<protocol::CommandLineDocuments> &flat) {
    FUZZ_CHECK(decoded.ok() == flat.ok());
    FUZZ_CHECK(decoded.ok() || decoded.error() == flat.error());
    if (decoded.ok()) {
        FUZZ_CHECK(flat->params.root().size() == decoded->params.size());
        FUZZ_CHECK(flat->headers.root().size() == decoded->headers.size());
    }
}

// The Base64 reader agrees with Qt's.
FUZZ_HARNESS void checkBase64(QByteArrayView text) {
    QVarLengthArray<char, 512> ours;
    const bool ok = protocol::base64::decode(text, ours);
    const auto qt =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    FUZZ_CHECK(ok == bool(qt));
    FUZZ_CHECK(!ok || QByteArrayView(ours.data(), ours.size()) == qt.decoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray rest = fuzzBytes(data + 1, size - 1);
    const bool deep = deepCheck(data, size);
    // One zlib state for every run, as the server's line reader keeps one per connection.
    static protocol::Inflater inflater;
    if (data[0] & 1) {
        // One reader for every run, as the server keeps one per connection (its zlib state is
        // made once), started afresh so that a run depends on its own bytes only.
        static protocol::CommandLineReader reader(8192, kFuzzLimits);
        reader.reset();
        const auto events = reader.feed(rest); // const: a loop over the temporary detaches it
        for (const auto &event : events) {
            FUZZ_CHECK(event.ok == event.error.isEmpty());
            if (event.ok && deep) {
                const auto again = protocol::decodeCommandLine(
                    protocol::encodeCommandLine(event.command.headers, event.command.params),
                    kFuzzLimits);
                FUZZ_CHECK(again.ok());
                FUZZ_CHECK(again->params.size() == event.command.params.size());
            }
        }
        if (deep) {
            checkForms(protocol::decodeCommandLine(rest, inflater, kFuzzLimits),
                       protocol::decodeCommandLineDocuments(rest, inflater, kFuzzLimits));
            checkBase64(rest);
        }
        return 0;
    }
    // "<prefix> <empty list> <the bytes, packed>\r\n".
    static const QByteArray empty = packed(QByteArray::fromHex("090101"));
    const QByteArray field = packed(rest);
    const QByteArrayView prefix(protocol::kCommandLinePrefix);
    // Written over in every run: the decoders keep nothing of it.
    static QByteArray line;
    line.resize(0);
    line.reserve(prefix.size() + 1 + empty.size() + 1 + field.size() + 2);
    line.append(prefix).append(' ').append(empty).append(' ').append(field).append("\r\n");
    const auto flat = protocol::decodeCommandLineDocuments(line, inflater, kFuzzLimits);
    if (!deep)
        return 0;
    // The parameters came through Base64 and zlib unchanged: they read as the bytes do.
    const auto direct = protocol::Amf3Reader::decodeDocument(rest, true, kFuzzLimits);
    FUZZ_CHECK(!flat.ok() || (direct.ok() && *direct == flat->params));
    const auto decoded = protocol::decodeCommandLine(line, inflater, kFuzzLimits);
    checkForms(decoded, flat);
    if (decoded.ok())
        checkReencodes(decoded->params);
    return 0;
}
