// AMF3 decoding of hostile bytes: no crash, no hang, bounded memory; the flat document and the
// QVariant form agree; what decodes re-encodes.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    const auto prefix = protocol::amf3::decodeDocumentPrefix(bytes, kFuzzLimits);
    FUZZ_CHECK(prefix.ok() || !prefix.errorText().isEmpty());
    if (!deepCheck(data, size))
        return 0;
    // A whole value is the same read with nothing after it; the error texts are written.
    const auto whole = protocol::amf3::decodeDocument(bytes, kFuzzLimits);
    FUZZ_CHECK(whole.ok() == (prefix.ok() && prefix->consumed() == bytes.size()));
    FUZZ_CHECK(whole.ok() || !whole.error().isEmpty());
    FUZZ_CHECK(prefix.ok() || !prefix.error().isEmpty());
    // The QVariant decoder reads the same way and fails the same way.
    const auto variant = protocol::amf3::decodePrefix(bytes, kFuzzLimits);
    FUZZ_CHECK(variant.ok() == prefix.ok());
    if (!prefix.ok()) {
        FUZZ_CHECK(variant.error() == prefix.error());
        return 0;
    }
    FUZZ_CHECK(variant->consumed == prefix->consumed());
    int budget = 2000;
    walkValue(prefix->root(), variant->value, budget);
    checkKeyTextSizes(*prefix);
    checkReencodes(variant->value);
    return 0;
}
