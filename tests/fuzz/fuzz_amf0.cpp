// AMF0 values and remoting packets from hostile bytes.
#include "FuzzCommon.h"

#include "protocol/Amf0.h"
#include "protocol/AmfPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    const bool deep = deepCheck(data, size);
    const auto value = protocol::amf0::decode(bytes, kFuzzLimits);
    if (value.ok() && deep) {
        const auto again = protocol::amf0::decode(protocol::amf0::encode(*value));
        FUZZ_CHECK(again.ok());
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
