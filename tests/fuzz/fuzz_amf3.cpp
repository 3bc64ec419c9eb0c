// AMF3 decoding of hostile bytes: no crash, no hang, bounded memory; what decodes re-encodes.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto whole = protocol::amf3::decode(bytes, kFuzzLimits);
    const auto prefix = protocol::amf3::decodePrefix(bytes, kFuzzLimits);
    FUZZ_CHECK(whole.ok() == (prefix.ok() && prefix->consumed == bytes.size()));
    FUZZ_CHECK(whole.ok() || !whole.error().isEmpty());
    if (prefix.ok())
        checkReencodes(prefix->value);
    return 0;
}
