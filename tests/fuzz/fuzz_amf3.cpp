// AMF3 decoding of hostile bytes: no crash, no hang, bounded memory; the flat document and the
// QVariant form agree; what decodes re-encodes.
#include "FuzzCommon.h"

#include "protocol/Amf3Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    protocol::Amf3Document &doc = keptDocument();
    protocol::ErrorText error;
    const bool ok = protocol::Amf3Reader::decodeInto(doc, bytes, false, kFuzzLimits, error);
    FUZZ_CHECK(ok || !error.isEmpty());
    if (!deepCheck(data, size))
        return 0;
    // A whole value is the same read with nothing after it, into a fresh document; the error
    // texts are written.
    const auto whole = protocol::amf3::decodeDocument(bytes, kFuzzLimits);
    FUZZ_CHECK(whole.ok() == (ok && doc.consumed() == bytes.size()));
    FUZZ_CHECK(whole.ok() || !whole.error().isEmpty());
    FUZZ_CHECK(ok || !error.text().isEmpty());
    if (whole.ok())
        FUZZ_CHECK(*whole == doc);
    // The QVariant decoder reads the same way and fails the same way.
    const auto variant = protocol::amf3::decodePrefix(bytes, kFuzzLimits);
    FUZZ_CHECK(variant.ok() == ok);
    if (!ok) {
        FUZZ_CHECK(variant.error() == error.text());
        return 0;
    }
    FUZZ_CHECK(variant->consumed == doc.consumed());
    int budget = 2000;
    walkValue(doc.root(), variant->value, budget);
    checkKeyTextSizes(doc);
    checkReencodes(variant->value);
    return 0;
}
