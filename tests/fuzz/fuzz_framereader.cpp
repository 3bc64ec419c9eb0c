// The frame reader over a hostile stream: the first two bytes choose where the rest is cut,
// and the events must not depend on the cuts.
#include "FuzzCommon.h"

#include "protocol/FrameReader.h"

namespace {
QByteArray describe(const QList<protocol::FrameReader::Event> &events) {
    QByteArray out;
    for (const auto &e : events) {
        out += e.kind == protocol::FrameReader::Event::Received ? "R" : (e.fatal ? "F" : "E");
        if (e.kind == protocol::FrameReader::Event::Received)
            out += protocol::amf3::encode(e.value);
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
    const QByteArray expected = describe(whole.feed(stream));

    protocol::FrameReader cut(4096, kFuzzLimits);
    QList<protocol::FrameReader::Event> events = cut.feed(stream.first(first));
    for (qsizetype pos = first; pos < stream.size(); pos += step)
        events += cut.feed(stream.sliced(pos, qMin(step, stream.size() - pos)));
    FUZZ_CHECK(describe(events) == expected);
    FUZZ_CHECK(cut.failed() == whole.failed());
    FUZZ_CHECK(cut.bufferedBytes() == whole.bufferedBytes());
    return 0;
}
