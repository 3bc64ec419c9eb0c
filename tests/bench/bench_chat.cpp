// Opening a chat: the screen rebuilt from a history of 20 messages of every kind but pictures
// that have to be fetched (those come from the cache here, as after the first view).
#include "AppFixture.h"
#include "BenchMain.h"
#include "shell/Session.h"

#include "chat/ChatActivity.h"
#include "shell/DataManager.h"
#include "shell/Global.h"

#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {
QJsonObject message(int i) {
    const int type = i % 5 == 4 ? 3 : (i % 3 == 2 ? 2 : 1);
    const QString picture = QStringLiteral("http://127.0.0.1:1/cached.png");
    const QString content = type == 1 ? QStringLiteral("第%1条消息，今天的活动安排在下午。").arg(i)
                            : type == 2 ? QString::number(i % 85 + 1)
                                        : picture;
    return {{"Type", type},         {"Content", content},         {"SenderCode", "parent1"},
            {"SenderName", "张伟"}, {"SendTime", 1700000000 + i}, {"Group", 0},
            {"IsMy", i % 2 == 0}};
}

void BM_OpenChat20(benchmark::State &state) {
    AppFixture app;
    if (!app.startUp()) {
        state.SkipWithError("start-up failed");
        return;
    }
    Session::current().setLoginUser(LoginUser::fromJson(
        QJsonObject{{"user", "teacher1"}, {"realname", "李静"}, {"mobile", "13800000001"}}));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ToolkitContext::require().pictureCache().insert("http://127.0.0.1:1/cached.png", picture);
    for (int i = 0; i < DataManager::MaxMessages; ++i)
        DataManager::addChatMessageUser("parent1", message(i));
    const QVariantMap param{{"title", "张伟"}, {"isGroup", false}, {"username", "parent1"}};
    for (auto _ : state) {
        Global::openActivity<ChatActivity>(param);
        // The cells of the previous opening go once the event loop runs.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OpenChat20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

KIDLARK_BENCHMARK_MAIN()
