/*
 * Reads one value into the flat document, then builds the QVariant from its nodes; a failed read
 * never reaches the builder.
 */
#include "protocol/Amf3Decoder.h"

#include "protocol/Amf3VariantBuilder.h"

namespace protocol {

Amf3Decoder::Amf3Decoder(QByteArrayView data, DecodeLimits limits)
    : m_reader(m_doc, data, limits) {}

Result<QVariant> Amf3Decoder::read() {
    quint32 node;
    if (!m_reader.read(node))
        return Result<QVariant>::failure(m_reader.errorText());
    return Amf3VariantBuilder(m_doc).build(node);
}

} // namespace protocol
