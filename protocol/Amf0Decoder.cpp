/*
 * Decodes in two steps: Amf0Reader parses the bytes into the flat m_doc, then Amf3VariantBuilder
 * turns the resulting node into a QVariant. The free functions cover a whole buffer, and
 * decodeDocument there stops at the flat form.
 */
#include "protocol/Amf0Decoder.h"

#include "protocol/Amf0.h"
#include "protocol/Amf3VariantBuilder.h"
#include "protocol/WireReader.h"

namespace protocol {

Amf0Decoder::Amf0Decoder(QByteArrayView data, DecodeLimits limits)
    : m_reader(m_doc, data, limits) {}

Result<QVariant> Amf0Decoder::read() {
    quint32 node;
    // On failure the builder never runs, so a partly filled document yields no value.
    if (!m_reader.read(node))
        return Result<QVariant>::failure(m_reader.errorText());
    return Amf3VariantBuilder(m_doc).build(node);
}

namespace amf0 {

Result<QVariant> decode(QByteArrayView data, const DecodeLimits &limits) {
    Amf0Decoder decoder(data, limits);
    return decodeWhole(decoder, data, "amf0");
}

Result<Amf3Document> decodeDocument(const QByteArray &data, const DecodeLimits &limits) {
    return Amf0Reader::decodeDocument(data, limits);
}

} // namespace amf0
} // namespace protocol
