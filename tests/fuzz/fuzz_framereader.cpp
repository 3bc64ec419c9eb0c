// The frame reader over a hostile stream: the first two bytes choose where the rest is cut,
// and the events must not depend on the cuts.
#include "FuzzCommon.h"

#include "protocol/FrameReader.h"

namespace {
// The events in order; with values (re-encoded) on deep runs, otherwise their types and the
// errors, whose offsets tell where each body began and ended.
QString describe(const QList<protocol::FrameReader::Event> &events, bool values) {
    QString out;
    for (const auto &e : events) {
        out += e.kind == protocol::FrameReader::Event::Received ? u'R' : (e.fatal ? u'F' : u'E');
        if (e.kind != protocol::FrameReader::Event::Received)
            out += e.error;
        else if (values)
            out += QString::fromLatin1(protocol::amf3::encode(e.value).toHex());
        else
            out += QString::number(e.value.typeId());
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);
    const qsizetype step = 1 + data[0] % 16;
    const qsizetype first = data[1] <= stream.size() ? data[1] : stream.size();

    // Small frame cap so that bodies get complete within fuzz inputs.
    protocol::FrameReader whole(4096, kFuzzLimits);
    const bool deep = deepCheck(data, size);
    const QString expected = describe(whole.feed(stream), deep);

    protocol::FrameReader cut(4096, kFuzzLimits);
    QList<protocol::FrameReader::Event> events = cut.feed(stream.first(first));
    for (qsizetype pos = first; pos < stream.size(); pos += step)
        events += cut.feed(stream.sliced(pos, qMin(step, stream.size() - pos)));
    FUZZ_CHECK(describe(events, deep) == expected);
    FUZZ_CHECK(cut.failed() == whole.failed());
    FUZZ_CHECK(cut.bufferedBytes() == whole.bufferedBytes());
    return 0;
}
