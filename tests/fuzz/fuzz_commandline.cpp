// Command lines from hostile bytes. Odd first byte: the rest is a raw line stream for the
// line reader. Even: the rest is AMF3 that is packed into a well-formed line first, so the
// fuzzer reaches the AMF3 decoder through zlib and Base64.
#include "FuzzCommon.h"

#include "protocol/Base64.h"
#include "protocol/CommandLine.h"
#include "protocol/CommandLineReader.h"
#include "protocol/Zlib.h"

namespace {

// zlib with a small window and little memory: the default state is 256 KiB, which the address
// sanitizer would poison and clear on every run.
QByteArray compressSmall(QByteArrayView data) {
    return protocol::zlib::compress(data, 1, 9, 1);
}

// Both forms of a line decode alike, and the Base64 reader agrees with Qt's.
void checkLine(QByteArrayView line) {
    const auto decoded = protocol::decodeCommandLine(line, kFuzzLimits);
    const auto flat = protocol::decodeCommandLineDocuments(line, kFuzzLimits);
    FUZZ_CHECK(decoded.ok() == flat.ok());
    FUZZ_CHECK(decoded.ok() || decoded.error() == flat.error());
    if (decoded.ok()) {
        FUZZ_CHECK(flat->params.root().size() == decoded->params.size());
        FUZZ_CHECK(flat->headers.root().size() == decoded->headers.size());
    }
}

void checkBase64(QByteArrayView text) {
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
    if (data[0] & 1) {
        protocol::CommandLineReader reader(8192, kFuzzLimits);
        for (const auto &event : reader.feed(rest)) {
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
            checkLine(rest);
            checkBase64(rest);
        }
        return 0;
    }
    static const QByteArray empty = compressSmall(QByteArray::fromHex("090101")).toBase64();
    const QByteArray line =
        "QuarnCommandAMF " + empty + " " + compressSmall(rest).toBase64() + "\r\n";
    const auto flat = protocol::decodeCommandLineDocuments(line, kFuzzLimits);
    if (!deep)
        return 0;
    const auto direct = protocol::amf3::decode(rest, kFuzzLimits);
    FUZZ_CHECK(!flat.ok() || direct.ok());
    checkLine(line);
    if (flat.ok())
        checkReencodes(direct->toList());
    return 0;
}
