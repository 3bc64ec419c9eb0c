// AMF0 values and remoting packets from hostile bytes: no crash, no hang, bounded memory; the
// flat document and the QVariant form agree; what decodes re-encodes.
#include "FuzzCommon.h"

#include "protocol/Amf0.h"
#include "protocol/Amf0Reader.h"
#include "protocol/AmfPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    const bool deep = deepCheck(data, size);
    protocol::Amf3Document &flat = keptDocument();
    protocol::ErrorText error;
    const bool ok = protocol::Amf0Reader::decodeInto(flat, bytes, kFuzzLimits, error);
    FUZZ_CHECK(ok || !error.isEmpty());
    if (deep) {
        if (!ok) {
            FUZZ_CHECK(!error.text().isEmpty());
            // The QVariant decoder reads with the same reader, which the document's read has
            // just proved; a value with bytes after it is refused by code of its own, which
            // must say the same.
            if (error.text().contains(QLatin1String(" bytes after the value at offset "))) {
                const auto value = protocol::amf0::decode(bytes, kFuzzLimits);
                FUZZ_CHECK(!value.ok() && value.error() == error.text());
            }
        } else {
            // What it would build from the same document: read once, not twice.
            const QVariant value = flat.toVariant();
            int budget = 2000;
            walkValue(flat.root(), value, budget);
            const auto again = protocol::amf0::decode(protocol::amf0::encode(value));
            FUZZ_CHECK(again.ok());
        }
    }
    const auto packet = protocol::decodeAmfPacket(bytes, kFuzzLimits);
    if (packet.ok() && deep) {
        const QByteArray encoded = protocol::encodeAmfPacket(*packet);
        const auto again = protocol::decodeAmfPacket(encoded);
        FUZZ_CHECK(again.ok());
        FUZZ_CHECK(again->messages.size() == packet->messages.size());
        FUZZ_CHECK(again->headers.size() == packet->headers.size());
    }
    return 0;
}
