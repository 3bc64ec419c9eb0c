// The frame reader over a hostile stream: the first two bytes choose where the rest is cut,
// and the events must not depend on the cuts.
#include "FuzzCommon.h"

#include "protocol/FrameReader.h"

namespace {

using Event = protocol::FrameReader::Event;

// The same events in the same order: kinds, errors (whose offsets tell where each body began
// and ended) and the decoded documents, bytes and nodes; on deep runs their QVariant forms too.
void checkSameEvent(const Event &a, const Event &b, bool deep) {
    FUZZ_CHECK(a.kind == b.kind && a.fatal == b.fatal);
    FUZZ_CHECK(a.error == b.error);
    FUZZ_CHECK((a.kind == Event::Received) == a.document.root().isValid());
    FUZZ_CHECK(a.document == b.document);
    if (deep && a.kind == Event::Received) {
        const QVariant value = a.value();
        FUZZ_CHECK(protocol::amf3::encode(value) == protocol::amf3::encode(b.value()));
        int budget = 2000;
        walkValue(a.document.root(), value, budget);
    }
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
    const QList<Event> expected = whole.feed(stream);

    protocol::FrameReader cut(4096, kFuzzLimits);
    const bool deep = deepCheck(data, size);
    qsizetype next = 0; // of the expected events
    const auto check = [&](const QList<Event> &events) {
        FUZZ_CHECK(events.size() <= expected.size() - next);
        for (const Event &e : events)
            checkSameEvent(e, expected[next++], deep);
    };
    check(cut.feed(stream.first(first)));
    qsizetype pos = first;
    for (; stream.size() - pos > step; pos += step)
        check(cut.feed(stream.sliced(pos, step)));
    if (pos < stream.size())
        check(cut.feed(stream.sliced(pos)));
    FUZZ_CHECK(next == expected.size());
    FUZZ_CHECK(cut.failed() == whole.failed());
    FUZZ_CHECK(cut.bufferedBytes() == whole.bufferedBytes());
    return 0;
}
