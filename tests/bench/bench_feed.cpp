// Cost of the two tab pages on the UI thread: one received message filed and the feed
// redrawn with a long chat history, and the contact directory built for a large school.
#include "MemorySecureStore.h"
#include "contacts/PhoneUI.h"
#include "messages/MessageFragment.h"
#include "net/ChatCommand.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString Surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐");
const QString Given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰涛明超秀霞平刚桂英华");

QString name(int i) {
    return QString(Surnames.at(i % Surnames.size())) + Given.at((i / 3) % Given.size()) +
           Given.at((i / 7) % Given.size());
}

QJsonObject received(int from, qint64 time) {
    return {{"Type", 1},
            {"Content", QStringLiteral("今天下午三点接孩子，谢谢老师")},
            {"SenderCode", QStringLiteral("user%1").arg(from)},
            {"SenderName", name(from)},
            {"SendTime", time},
            {"Group", 0}};
}

struct FeedWorld {
    QTemporaryDir dir;
    AppContext context{AppContext::Options{dir.path(), {}}};
    FeedWorld() {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>());
        Global::createStage(540, 960);
        Session::current().setLoginUser(
            LoginUser::fromJson(QJsonObject{{"user", "teacher1"}, {"mobile", "13800000001"}}));
    }
};

} // namespace

static void BM_FileMessageAndRedrawFeed(benchmark::State &state) {
    FeedWorld session;
    const int conversations = int(state.range(0));
    for (int c = 0; c < conversations; ++c)
        for (int i = 0; i < DataManager::MaxMessages; ++i)
            DataManager::addChatMessageUser(QStringLiteral("user%1").arg(c),
                                            received(c, 1700000000 + c * 100 + i));
    MessageFragment feed;
    feed.bind();
    ChatCommand command;
    qint64 time = 1800000000;
    int n = 0;
    for (auto _ : state)
        command.processServerCMD(
            QVariantMap{{"CommandName", "COMMAND_MESSAGE"},
                        {"Body", received(n++ % conversations, ++time).toVariantMap()}});
    state.SetLabel(std::to_string(feed.pushItems().size() + conversations + 1) + " rows");
}
BENCHMARK(BM_FileMessageAndRedrawFeed)->Arg(100)->Unit(benchmark::kMillisecond);

static void BM_RedrawFeed(benchmark::State &state) {
    FeedWorld session;
    const int conversations = int(state.range(0));
    for (int c = 0; c < conversations; ++c)
        DataManager::addChatMessageUser(QStringLiteral("user%1").arg(c),
                                        received(c, 1700000000 + c));
    MessageFragment feed;
    for (auto _ : state)
        feed.bind();
}
BENCHMARK(BM_RedrawFeed)->Arg(100)->Unit(benchmark::kMillisecond);

static void BM_BuildDirectory(benchmark::State &state) {
    FeedWorld session;
    Session::current().setTeacher(true);
    QJsonArray classContacts;
    for (int i = 0; i < state.range(0); ++i)
        classContacts.append(
            QJsonObject{{"realname", name(i)},
                        {"username", QStringLiteral("user%1").arg(i)},
                        {"isteach", i % 20 == 0 ? 1 : 0},
                        {"mobile1", QStringLiteral("1380000%1").arg(i, 4, 10, QChar('0'))},
                        {"mobile2", i % 2 ? QStringLiteral("13900000000") : QString()},
                        {"mobile3", QString()}});
    DataManager::friendData() = PhoneUI::friendRecords({{"class", classContacts}});
    PhoneUI phone(true, 1, true);
    for (auto _ : state)
        phone.bind();
    state.SetLabel(std::to_string(phone.cells.size()) + " rows, " +
                   std::to_string(phone.groups().size()) + " groups");
}
BENCHMARK(BM_BuildDirectory)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
