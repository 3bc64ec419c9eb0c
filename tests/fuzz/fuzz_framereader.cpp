// The frame reader over a hostile stream: the first two bytes choose where the rest is cut,
// and the events must not depend on the cuts.
#include "FuzzCommon.h"

#include "protocol/FrameReader.h"

namespace {

using Event = protocol::FrameReader::Event;

// The same events in the same order: kinds, errors (whose offsets tell where each body began
// and ended) and the decoded documents node by node; on deep runs their QVariant forms too.
void checkSameEvents(const QList<Event> &a, const QList<Event> &b, bool deep) {
    FUZZ_CHECK(a.size() == b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        FUZZ_CHECK(a[i].kind == b[i].kind && a[i].fatal == b[i].fatal);
        FUZZ_CHECK(a[i].error == b[i].error);
        FUZZ_CHECK((a[i].kind == Event::Received) == a[i].document.root().isValid());
        checkSameDocument(a[i].document, b[i].document);
        if (deep && a[i].kind == Event::Received) {
            const QVariant value = a[i].value();
            FUZZ_CHECK(protocol::amf3::encode(value) == protocol::amf3::encode(b[i].value()));
            int budget = 2000;
            walkValue(a[i].document.root(), value, budget);
        }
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
    QList<Event> events = cut.feed(stream.first(first));
    for (qsizetype pos = first; pos < stream.size(); pos += step)
        events += cut.feed(stream.sliced(pos, qMin(step, stream.size() - pos)));
    checkSameEvents(events, expected, deepCheck(data, size));
    FUZZ_CHECK(cut.failed() == whole.failed());
    FUZZ_CHECK(cut.bufferedBytes() == whole.bufferedBytes());
    return 0;
}
