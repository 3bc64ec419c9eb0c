// The list of kept messages that arrives right after a log-in, 1,000 records, through the
// client's receive path: the frame in 1,460-byte TCP segments through the frame reader, then
// the chat processor reading every record, filing it in a fresh local store and acknowledging
// it. Arg 0 hands the processor each frame's QVariant form (what the socket used to hand
// over), 1 the frame read in place (what it hands over now).
#include "BenchMain.h"
#include "MemorySecureStore.h"
#include "OfflineList.h"
#include "net/ChatCommand.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include "protocol/FrameReader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Kept records carry the id the client acknowledges them by.
QVariantMap record(int i) {
    QVariantMap r = benchdata::keptRecord(i);
    r.insert("MsgId", 5000 + i);
    return r;
}

QByteArray offlineListFrame() {
    QVariantList body;
    for (int i = 0; i < 1000; ++i)
        body << record(i);
    return protocol::encodeFrame(QVariantMap{{"ActionCode", 1}, {"Body", body}});
}

// A logged-in teacher with an empty store of its own.
struct ReceiveWorld {
    QTemporaryDir dir;
    AppContext context{AppContext::Options{dir.path(), {}}};
    ReceiveWorld() {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>());
        Session::current().setLoginUser(
            LoginUser::fromJson(QJsonObject{{"user", "teacher1"}, {"mobile", "13800000001"}}));
    }
};

void BM_ClientReceiveOfflineList(benchmark::State &state) {
    const bool inPlace = state.range(0) == 1;
    const QByteArray frame = offlineListFrame();
    qsizetype filed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ReceiveWorld world;
            ChatCommand command;
            state.ResumeTiming();
            protocol::FrameReader reader;
            for (qsizetype pos = 0; pos < frame.size(); pos += 1460) {
                const auto events = reader.feed(
                    QByteArrayView(frame).sliced(pos, qMin<qsizetype>(1460, frame.size() - pos)));
                for (const protocol::FrameReader::Event &ev : events) {
                    if (inPlace)
                        command.processServerFrame(ev.document.root());
                    else
                        command.processServerCMD(ev.value());
                }
            }
            state.PauseTiming();
            filed = DataManager::getChatMessageUser(QStringLiteral("parent0")).size() +
                    DataManager::getChatMessageGroup(QJsonValue(7)).size();
        }
        state.ResumeTiming();
    }
    state.SetLabel(inPlace ? "in place" : "QVariant form");
    state.counters["kept of parent0 and group 7"] = double(filed);
}
BENCHMARK(BM_ClientReceiveOfflineList)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

KIDLARK_BENCHMARK_MAIN()
