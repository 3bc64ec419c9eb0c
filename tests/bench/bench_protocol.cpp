// AMF3 throughput on the chat server's traffic: one pushed chat message, and the offline
// delivery list of 1,000 records that arrives right after a log-in.
#include "protocol/Amf3.h"
#include "protocol/CommandLine.h"
#include "protocol/FrameReader.h"

#include <benchmark/benchmark.h>

namespace {

QVariantMap record(int i) {
    return {{"Type", 1 + i % 3},
            {"Content", QStringLiteral("今天下午三点半放学，请家长准时来接孩子。第%1条").arg(i)},
            {"SenderCode", QStringLiteral("parent%1").arg(i % 25)},
            {"SenderName", QStringLiteral("家长%1").arg(i % 25)},
            {"SendTime", 1700000000 + i * 37},
            {"Group", i % 2 ? 7 : 0},
            {"GroupName", i % 2 ? QStringLiteral("小一班") : QString()},
            {"GroupType", i % 2 ? QStringLiteral("class") : QString()},
            {"ReceiverCode", QString()},
            {"ReceiverName", QString()}};
}

QVariant chatFrame() {
    return QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", record(1)}};
}

QVariant offlineList() {
    QVariantList body;
    for (int i = 0; i < 1000; ++i)
        body << record(i);
    return QVariantMap{{"ActionCode", 1}, {"Body", body}};
}

void decode(benchmark::State &state, const QVariant &value) {
    const QByteArray bytes = protocol::amf3::encode(value);
    for (auto _ : state) {
        auto decoded = protocol::amf3::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}

void encode(benchmark::State &state, const QVariant &value) {
    const qsizetype size = protocol::amf3::encode(value).size();
    for (auto _ : state) {
        QByteArray bytes = protocol::amf3::encode(value);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_Amf3DecodeChatFrame(benchmark::State &state) {
    decode(state, chatFrame());
}
void BM_Amf3EncodeChatFrame(benchmark::State &state) {
    encode(state, chatFrame());
}
void BM_Amf3DecodeOfflineList(benchmark::State &state) {
    decode(state, offlineList());
}
void BM_Amf3EncodeOfflineList(benchmark::State &state) {
    encode(state, offlineList());
}

// The whole receive path of the offline list, arriving in 1,460-byte TCP segments.
void BM_FrameReaderOfflineList(benchmark::State &state) {
    const QByteArray frame = protocol::encodeFrame(offlineList());
    for (auto _ : state) {
        protocol::FrameReader reader;
        qsizetype events = 0;
        for (qsizetype pos = 0; pos < frame.size(); pos += 1460)
            events += reader
                          .feed(QByteArrayView(frame).sliced(
                              pos, qMin<qsizetype>(1460, frame.size() - pos)))
                          .size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
}

void BM_CommandLineEncodeMessage(benchmark::State &state) {
    const QVariantList params{2,
                              1,
                              QStringLiteral("今天下午三点半放学，请家长准时来接孩子。"),
                              QStringLiteral("parent1,parent2,parent3"),
                              7,
                              QStringLiteral("小一班"),
                              QStringLiteral("class")};
    for (auto _ : state) {
        QByteArray line = protocol::encodeCommandLine({}, params);
        benchmark::DoNotOptimize(line);
    }
}

} // namespace

BENCHMARK(BM_Amf3DecodeChatFrame);
BENCHMARK(BM_Amf3EncodeChatFrame);
BENCHMARK(BM_Amf3DecodeOfflineList);
BENCHMARK(BM_Amf3EncodeOfflineList);
BENCHMARK(BM_FrameReaderOfflineList);
BENCHMARK(BM_CommandLineEncodeMessage);
BENCHMARK_MAIN();
