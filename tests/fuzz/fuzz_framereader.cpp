// The frame reader over a hostile stream: the first two bytes choose where the rest is cut,
// and the events must not depend on the cuts. Every run reads the stream in pieces and checks
// each event's own rules; the deep sample reads it whole as well and must get the same events
// (reading every input twice cost a third of each run).
#include "FuzzCommon.h"

#include "protocol/FrameReader.h"

namespace {

using Event = protocol::FrameReader::Event;

// The same events in the same order: kinds, errors (whose offsets tell where each body began
// and ended), the decoded documents, bytes and nodes, and their QVariant forms.
FUZZ_HARNESS void checkSameEvent(const Event &a, const Event &b) {
    FUZZ_CHECK(a.kind == b.kind && a.fatal == b.fatal);
    FUZZ_CHECK(a.error.text() == b.error.text());
    FUZZ_CHECK((a.kind == Event::Received) == a.document.root().isValid());
    FUZZ_CHECK(a.document == b.document);
    if (a.kind == Event::Received) {
        const QVariant value = a.value();
        FUZZ_CHECK(protocol::amf3::encode(value) == protocol::amf3::encode(b.value()));
        int budget = 2000;
        walkValue(a.document.root(), value, budget);
    }
}

// The stream read in pieces, each event checked by its own rules and, on the deep sample,
// against the events of the whole reading.
struct CutReading {
    const QList<Event> &expected;
    bool deep;
    protocol::FrameReader reader{4096, kFuzzLimits};
    qsizetype next = 0; // of the expected events

    FUZZ_HARNESS void take(QByteArrayView piece) {
        // Const: a loop over the temporary would detach it, and an empty list then takes a
        // heap block; most pieces complete no frame.
        const QList<Event> events = reader.feed(piece);
        for (const Event &e : events) {
            FUZZ_CHECK((e.kind == Event::Received) == e.document.root().isValid());
            FUZZ_CHECK((e.kind == Event::Received) == e.error.isEmpty());
            FUZZ_CHECK(!e.fatal || e.kind == Event::DecodeError);
            if (deep) {
                FUZZ_CHECK(next < expected.size());
                checkSameEvent(e, expected[next++]);
            }
        }
    }

    // Its first `first` bytes, then `step` at a time.
    FUZZ_HARNESS void read(QByteArrayView stream, qsizetype first, qsizetype step) {
        take(stream.first(first));
        qsizetype pos = first;
        for (; stream.size() - pos > step; pos += step)
            take(stream.sliced(pos, step));
        if (pos < stream.size())
            take(stream.sliced(pos));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);
    const qsizetype step = 1 + data[0] % 16;
    const qsizetype first = data[1] <= stream.size() ? data[1] : stream.size();

    // Small frame cap so that bodies get complete within fuzz inputs.
    const bool deep = deepCheck(data, size);
    protocol::FrameReader whole(4096, kFuzzLimits);
    const QList<Event> expected = deep ? whole.feed(stream) : QList<Event>();

    CutReading cut{expected, deep};
    cut.read(stream, first, step);
    if (deep) {
        FUZZ_CHECK(cut.next == expected.size());
        FUZZ_CHECK(cut.reader.failed() == whole.failed());
        FUZZ_CHECK(cut.reader.bufferedBytes() == whole.bufferedBytes());
    }
    return 0;
}
