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
    FUZZ_CHECK(ok || whole.error() == error.text());
    if (!ok)
        return 0;
    if (whole.ok())
        FUZZ_CHECK(*whole == doc);
    // The QVariant form as the QVariant decoder builds it (the same reader, then this builder),
    // from the document already read.
    const QVariant value = doc.toVariant();
    int budget = 2000;
    walkValue(doc.root(), value, budget);
    checkKeyTextSizes(doc, jsonCheck(data, size));
    checkReencodes(value);
    return 0;
}
