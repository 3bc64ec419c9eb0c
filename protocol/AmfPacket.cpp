/*
 * Writes and reads AMF packets: a version, a counted list of headers, then a counted list of
 * messages. Encoding builds each value in a buffer of its own so that its exact length can go
 * before it. Decoding moves one PacketReader over the input in wire order, and the first failure
 * ends the whole read with the error held by its WireReader. The reader also carries the expansion
 * total from value to value, so values must be read in sequence with the same reader.
 */
#include "protocol/AmfPacket.h"

#include "protocol/Amf0.h"
#include "protocol/WireReader.h"
#include "protocol/WireWriter.h"

namespace protocol {

namespace {

// As a length this means the value itself tells where it ends.
constexpr quint32 kUnknownLength = 0xFFFFFFFF;

void appendName(QByteArray &out, const QString &text) {
    // The cut comes before the size is taken, so the 16-bit length always matches the bytes that
    // follow, even for a text above 65535 bytes.
    const QByteArray utf8 = text.toUtf8().left(0xFFFF);
    wire::appendU16(out, quint16(utf8.size()));
    out.append(utf8);
}

// One header or body value behind its 32-bit length, with fresh reference tables.
void appendValue(QByteArray &out, const QVariant &value, bool amf3, bool argumentList) {
    Amf0Encoder encoder;
    QByteArray bytes;
    if (!amf3) {
        encoder.write(value);
    } else if (argumentList && (value.typeId() == QMetaType::QVariantList ||
                                value.typeId() == QMetaType::QStringList)) {
        const QVariantList list = value.toList();
        // The array's marker and count are written here, and the encoder adds only the elements. A
        // list of two arguments gives the marker, the count 2 and then two AMF3 values.
        bytes.append(char(amf0::StrictArray));
        wire::appendU32(bytes, quint32(list.size()));
        for (const QVariant &v : list)
            encoder.writeAmf3(v); // one AMF3 context for the whole body
    } else {
        encoder.writeAmf3(value);
    }
    // The length goes out before the value but is known only now, which is why the value was built
    // apart from out.
    bytes += encoder.take();
    wire::appendU32(out, quint32(bytes.size()));
    out.append(bytes);
}

class PacketReader {
public:
    PacketReader(QByteArrayView data, const DecodeLimits &limits)
        : in(data, "amf packet"), m_limits(limits) {}

    // The bytes of a name; made a text once its header or message is whole, since most
    // hostile packets fail before that.
    bool name(QByteArrayView &bytes) {
        quint16 length;
        return in.u16(length) && in.bytes(length, bytes);
    }

    bool value(QVariant &out) {
        quint32 length;
        if (!in.u32(length))
            return false;
        QByteArrayView slice = in.data().sliced(in.position());
        if (length != kUnknownLength) {
            if (qsizetype(length) > slice.size())
                return in.failf("value of %u bytes with %lld left", length,
                                qlonglong(slice.size()));
            slice = slice.first(length);
        }
        // Each value has its own tables, so the expansion cap counts for the whole packet.
        DecodeLimits limits = m_limits;
        // Earlier values have used up part of the allowance: with a cap of 1000 and 300 already
        // expanded, this value may expand to 700.
        limits.maxExpandedBytes -= m_expanded;
        Amf0Decoder decoder(slice, limits);
        auto decoded = decoder.read();
        if (!decoded) {
            // The position has not moved past the value yet, so the offset reported is that of its
            // first byte, just behind the length.
            in.setError(valueError(decoded.error()));
            return false;
        }
        m_expanded += decoder.lastExpandedBytes();
        // A known length decides where the next field starts, whatever the decoder used: a value
        // of 7 bytes in a length of 10 skips 3. With an unknown length the decoder's own end is
        // the only guide.
        in.setPosition(in.position() +
                       (length != kUnknownLength ? qsizetype(length) : decoder.position()));
        out = std::move(decoded).value();
        return true;
    }

    WireReader in;

private:
    QString valueError(const QString &inner) const {
        // Joined in one go; a '%' in the inner text is left to arg() as it always was, which
        // may put the offset into it.
        if (inner.contains(QLatin1Char('%')))
            return QStringLiteral("%1 (value at packet offset %2)").arg(inner).arg(in.position());
        const QLatin1String at(" (value at packet offset ");
        const QString offset = QString::number(in.position());
        QString text;
        text.reserve(inner.size() + at.size() + offset.size() + 1);
        return text.append(inner).append(at).append(offset).append(QLatin1Char(')'));
    }

    DecodeLimits m_limits;
    qsizetype m_expanded = 0;
};

} // namespace

QByteArray encodeAmfPacket(const AmfPacket &packet) {
    const bool amf3 = packet.version == 3;
    // Counts are 16 bits wide, so entries beyond 65535 are left out and the count written agrees
    // with the entries that follow.
    const auto headers = packet.headers.first(qMin<qsizetype>(packet.headers.size(), 0xFFFF));
    const auto messages = packet.messages.first(qMin<qsizetype>(packet.messages.size(), 0xFFFF));
    QByteArray out;
    wire::appendU16(out, packet.version);
    wire::appendU16(out, quint16(headers.size()));
    for (const AmfHeader &h : headers) {
        appendName(out, h.name);
        out.append(char(h.mustUnderstand ? 1 : 0));
        appendValue(out, h.value, amf3, false);
    }
    wire::appendU16(out, quint16(messages.size()));
    for (const AmfMessage &m : messages) {
        appendName(out, m.targetUri);
        appendName(out, m.responseUri);
        appendValue(out, m.body, amf3, true);
    }
    return out;
}

Result<AmfPacket> decodeAmfPacket(QByteArrayView data, const DecodeLimits &limits) {
    using R = Result<AmfPacket>;
    PacketReader r(data, limits);
    AmfPacket packet;
    quint16 headerCount, messageCount;
    // The version is stored as read and does not choose a decoder: each value goes through
    // Amf0Decoder.
    if (!r.in.u16(packet.version) || !r.in.u16(headerCount))
        return R::failure(r.in.takeErrorText());
    // The count is only a claim by the sender, so no memory is reserved for it; the list grows as
    // headers are really read.
    for (quint16 i = 0; i < headerCount; ++i) {
        AmfHeader h;
        QByteArrayView name;
        quint8 must = 0;
        if (!r.name(name) || !r.in.u8(must) || !r.value(h.value))
            return R::failure(r.in.takeErrorText());
        h.name = QString::fromUtf8(name);
        // Any byte other than 0 counts as true.
        h.mustUnderstand = must != 0;
        packet.headers.append(std::move(h));
    }
    if (!r.in.u16(messageCount))
        return R::failure(r.in.takeErrorText());
    for (quint16 i = 0; i < messageCount; ++i) {
        AmfMessage m;
        QByteArrayView target, response;
        if (!r.name(target) || !r.name(response) || !r.value(m.body))
            return R::failure(r.in.takeErrorText());
        m.targetUri = QString::fromUtf8(target);
        m.responseUri = QString::fromUtf8(response);
        packet.messages.append(std::move(m));
    }
    if (!r.in.atEnd()) {
        r.in.failf("%lld bytes after the last message", qlonglong(r.in.left()));
        return R::failure(r.in.takeErrorText());
    }
    return packet;
}

} // namespace protocol
