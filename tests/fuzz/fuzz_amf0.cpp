// AMF0 values and remoting packets from hostile bytes: no crash, no hang, bounded memory; the
// flat document and the QVariant form agree; what decodes re-encodes.
#include "FuzzCommon.h"

#include "protocol/Amf0.h"
#include "protocol/AmfPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    const bool deep = deepCheck(data, size);
    const auto flat = protocol::amf0::decodeDocument(bytes, kFuzzLimits);
    FUZZ_CHECK(flat.ok() || !flat.errorText().isEmpty());
    if (deep) {
        FUZZ_CHECK(flat.ok() || !flat.error().isEmpty());
        // The QVariant decoder reads the same way and fails the same way.
        const auto value = protocol::amf0::decode(bytes, kFuzzLimits);
        FUZZ_CHECK(value.ok() == flat.ok());
        if (!value.ok()) {
            FUZZ_CHECK(value.error() == flat.error());
        } else {
            int budget = 2000;
            walkValue(flat->root(), *value, budget);
            const auto again = protocol::amf0::decode(protocol::amf0::encode(*value));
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
