// Command lines from hostile bytes. Odd first byte: the rest is a raw line stream for the
// line reader. Even: the rest is AMF3 that is packed into a well-formed line first, so the
// fuzzer reaches the AMF3 decoder through zlib and Base64.
#include "FuzzCommon.h"

#include "protocol/CommandLine.h"
#include "protocol/CommandLineReader.h"
#include "protocol/Zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (data[0] & 1) {
        protocol::CommandLineReader reader(8192, kFuzzLimits);
        for (const auto &event : reader.feed(rest)) {
            FUZZ_CHECK(event.ok == event.error.isEmpty());
            if (event.ok) {
                const auto again = protocol::decodeCommandLine(
                    protocol::encodeCommandLine(event.command.headers, event.command.params),
                    kFuzzLimits);
                FUZZ_CHECK(again.ok());
                FUZZ_CHECK(again->params.size() == event.command.params.size());
            }
        }
        protocol::decodeCommandLine(rest, kFuzzLimits);
        return 0;
    }
    const QByteArray field = protocol::zlib::compress(rest).toBase64();
    const QByteArray empty = protocol::zlib::compress(QByteArray::fromHex("090101")).toBase64();
    const QByteArray line = "QuarnCommandAMF " + empty + " " + field + "\r\n";
    const auto decoded = protocol::decodeCommandLine(line, kFuzzLimits);
    const auto direct = protocol::amf3::decode(rest, kFuzzLimits);
    FUZZ_CHECK(!decoded.ok() || direct.ok());
    if (decoded.ok())
        checkReencodes(decoded->params);
    return 0;
}
