// Cost of one chat message added to a full history: every addition rewrites the whole map
// of its kind to the local store, durably.
#include "BenchMain.h"
#include "MemorySecureStore.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_AddToFullHistory(benchmark::State &state) {
    QTemporaryDir dir;
    AppContext context(AppContext::Options{dir.path(), {}});
    ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>());
    // The mobile number ends the key under which the history is read back for the label below.
    Session::current().setLoginUser(
        LoginUser::fromJson(QJsonObject{{"user", "teacher1"}, {"mobile", "13800000001"}}));
    const int conversations = int(state.range(0));
    const QJsonObject msg{{"Type", 1},
                          {"Content", QStringLiteral("今天下午三点接孩子，谢谢老师")},
                          {"SenderCode", "parent1"},
                          {"SenderName", QStringLiteral("王妈妈")},
                          {"SendTime", 1449849600}};
    // Every conversation gets MaxMessages messages before the timing starts, so the timed
    // additions meet full conversations from the first one on.
    for (int c = 0; c < conversations; ++c)
        for (int i = 0; i < DataManager::MaxMessages; ++i)
            DataManager::addChatMessageUser(QStringLiteral("user%1").arg(c), msg);
    int n = 0;
    // Goes round the conversations in turn: with 10 of them, n = 0 to 9 reaches user0 to user9 and
    // n = 10 is user0 again.
    for (auto _ : state)
        DataManager::addChatMessageUser(QStringLiteral("user%1").arg(n++ % conversations), msg);
    // Read after the timed loop. The size is taken in UTF-8, where each of the Chinese characters
    // takes three bytes, not in QString's units.
    state.SetLabel(
        std::to_string(
            ShareObjectManager::read("ChatMessageUser13800000001").toString().toUtf8().size()) +
        " bytes stored");
}
// The argument is the number of conversations; 1, 10 and 50 show how the cost of one addition
// grows with the map.
BENCHMARK(BM_AddToFullHistory)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

KIDLARK_BENCHMARK_MAIN()
