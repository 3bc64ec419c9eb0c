// Cost of the two tab pages on the UI thread: one received message filed and the feed
// redrawn (and painted) with a long chat history, an offline list of 1,000 messages filed
// after a log-in, one write to the local store, and the contact directory built for a large
// school.
#include "BenchMain.h"
#include "MemorySecureStore.h"
#include "contacts/PhoneUI.h"
#include "messages/MessageFragment.h"
#include "net/ChatCommand.h"
#include "shell/AppContext.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include "net/ChatEvents.h"
#include "toolkit/MiListView.h"
#include "toolkit/Stage.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The benchmarks share one pattern: a FeedWorld supplies stage, login and an empty store, fill()
// or single messages give it histories, and a ShownFeed or PhoneUI on top of it is what gets
// redrawn. Messages enter either straight through DataManager or, as from the server, through
// ChatCommand. The world has to come first and go last, since the pages use the global stage and
// session it prepares.
const QString Surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐");
const QString Given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰涛明超秀霞平刚桂英华");

// The same index gives the same name in every run. For i = 30 the picks are surname 30 % 25 = 5,
// then given characters 10 % 23 = 10 and 4 % 23 = 4, which makes 杨勇静.
QString name(int i) {
    return QString(Surnames.at(i % Surnames.size())) + Given.at((i / 3) % Given.size()) +
           Given.at((i / 7) % Given.size());
}

// The sender's code holds the index itself, so conversations are told apart by from and not by the
// made-up name. Callers choose the time and pass rising values within a conversation.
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
    // Full histories: 20 messages in each conversation, all stored.
    void fill(int conversations) {
        // The guard has to be a named local: it lasts until fill() returns, while an unnamed
        // temporary would be gone before the first message was added.
        const DataManager::Batch together;
        // Conversations start 100 apart and hold 20 messages, so their times do not overlap:
        // conversation 2 runs from 1700000200 to 1700000219.
        for (int c = 0; c < conversations; ++c)
            for (int i = 0; i < DataManager::MaxMessages; ++i)
                DataManager::addChatMessageUser(QStringLiteral("user%1").arg(c),
                                                received(c, 1700000000 + c * 100 + i));
    }
};

// The feed page on the stage, painted as the view paints the window: every pixel of the
// page, with the stage's render hints.
struct ShownFeed {
    // Needs a FeedWorld built before it, because the constructor uses the global stage. The
    // destructor takes the feed off that stage before the member itself is destroyed.
    MessageFragment feed;
    QImage frame{540, int(Global::calH(0.83)), QImage::Format_ARGB32_Premultiplied};
    ShownFeed() {
        Global::stage()->putOnTop(&feed);
        feed.bind();
    }
    ~ShownFeed() { Stage::removeFromDisplay(&feed); }
    void paint() {
        QPainter painter(&frame);
        painter.setRenderHints(Global::stage()->renderHints());
        // The page's own rectangle is mapped to scene coordinates, so the render covers just the
        // page, at the image's size, wherever the stage has placed it.
        const QRectF area = feed.mapRectToScene(QRectF(0, 0, frame.width(), frame.height()));
        Global::stage()->stageScene()->render(&painter, QRectF(frame.rect()), area);
        painter.end();
        // Keeps the compiler from treating the painted pixels as unused.
        benchmark::DoNotOptimize(frame.constBits());
    }
};

} // namespace

static void BM_FileMessageAndRedrawFeed(benchmark::State &state) {
    FeedWorld session;
    const int conversations = int(state.range(0));
    session.fill(conversations);
    ShownFeed shown;
    ChatCommand command;
    // Later than anything fill() stores (at most 1700009919 for 100 conversations), so each
    // message filed in the loop is the newest of all.
    qint64 time = 1800000000;
    int n = 0;
    for (auto _ : state) {
        // Senders take turns: with 100 conversations the messages go to user0 up to user99 and
        // then start again. The loop never calls bind(), so the redraw measured is the one that
        // filing sets off.
        command.processServerCMD(
            QVariantMap{{"CommandName", "COMMAND_MESSAGE"},
                        {"Body", received(n++ % conversations, ++time).toVariantMap()}});
        shown.paint();
    }
    state.SetLabel(std::to_string(shown.feed.listView()->cells().size()) + " rows");
}
BENCHMARK(BM_FileMessageAndRedrawFeed)->Arg(100)->Unit(benchmark::kMillisecond);

// One message per conversation is enough here, as nothing is filed in the loop: it times bind()
// and the painting alone.
static void BM_RedrawFeed(benchmark::State &state) {
    FeedWorld session;
    const int conversations = int(state.range(0));
    for (int c = 0; c < conversations; ++c)
        DataManager::addChatMessageUser(QStringLiteral("user%1").arg(c),
                                        received(c, 1700000000 + c));
    ShownFeed shown;
    for (auto _ : state) {
        shown.feed.bind();
        shown.paint();
    }
}
BENCHMARK(BM_RedrawFeed)->Arg(100)->Unit(benchmark::kMillisecond);

// The list of kept messages that arrives after a log-in: 1,000 records over the stored
// conversations, filed, written and the feed redrawn (once) and painted.
static void BM_FileOfflineList(benchmark::State &state) {
    const int conversations = int(state.range(0));
    QVariantList list;
    // With 100 conversations each sender gets 10 of the 1,000 records, all newer than the stored
    // ones.
    for (int i = 0; i < 1000; ++i)
        list << received(i % conversations, 1800000000 + i).toVariantMap();
    const QVariantMap frame{{"ActionCode", 1}, {"Body", list}};
    int redraws = 0;
    for (auto _ : state) {
        // The world is built and torn down with the clock stopped, because filing the list changes
        // the store and every iteration needs the same start. The inner block ends before timing
        // resumes, which keeps the destructors out of the figure.
        state.PauseTiming();
        {
            FeedWorld session;
            session.fill(conversations);
            ShownFeed shown;
            QObject counter;
            // The counter object is the connection's context: when it dies at the end of the block
            // the connection goes too, so later iterations do not count a signal twice.
            QObject::connect(&ChatEvents::instance(), &ChatEvents::historyChanged, &counter,
                             [&redraws] { ++redraws; });
            // Reset per iteration, so the reported counter is the number of redraws in the last
            // one, not a sum.
            redraws = 0;
            ChatCommand command;
            state.ResumeTiming();
            command.processServerCMD(frame);
            shown.paint();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["feed redraws"] = redraws;
}
// The iteration count is fixed because the library would otherwise choose it from the timed part,
// while the untimed refill of the histories also costs real time in each iteration.
BENCHMARK(BM_FileOfflineList)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10);

// One write to the local store with full histories stored: a setting, and one conversation.
static void BM_StoreWrite(benchmark::State &state) {
    FeedWorld session;
    session.fill(int(state.range(0)));
    // Counts up so that each write stores a different value. Comparing 1 with 100 conversations
    // (20 and 2,000 stored messages) shows how far the cost of a small write depends on what else
    // is kept.
    int i = 0;
    for (auto _ : state)
        ShareObjectManager::update(QStringLiteral("NotifyNum13800000001"), ++i);
}
BENCHMARK(BM_StoreWrite)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

static void BM_StoreWriteConversation(benchmark::State &state) {
    FeedWorld session;
    session.fill(int(state.range(0)));
    // The batch in fill() has ended, so each message is added on its own, and user0 already holds
    // MaxMessages when the loop starts.
    qint64 time = 1800000000;
    for (auto _ : state)
        DataManager::addChatMessageUser(QStringLiteral("user0"), received(0, ++time));
}
BENCHMARK(BM_StoreWriteConversation)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

static void BM_BuildDirectory(benchmark::State &state) {
    FeedWorld session;
    Session::current().setTeacher(true);
    QJsonArray classContacts;
    // Every twentieth contact is a teacher, 25 of 500, and odd ones have a second number. The
    // index is padded to four digits: 7 gives 13800000007.
    for (int i = 0; i < state.range(0); ++i)
        classContacts.append(
            QJsonObject{{"realname", name(i)},
                        {"username", QStringLiteral("user%1").arg(i)},
                        {"isteach", i % 20 == 0 ? 1 : 0},
                        {"mobile1", QStringLiteral("1380000%1").arg(i, 4, 10, QChar('0'))},
                        {"mobile2", i % 2 ? QStringLiteral("13900000000") : QString()},
                        {"mobile3", QString()}});
    // Records are converted and put in place before the page is made, so the loop times bind()
    // only, not the conversion.
    DataManager::friendData() = PhoneUI::friendRecords({{"class", classContacts}});
    PhoneUI phone(true, 1, true);
    for (auto _ : state)
        phone.bind();
    state.SetLabel(std::to_string(phone.cells.size()) + " rows, " +
                   std::to_string(phone.groups().size()) + " groups");
}
BENCHMARK(BM_BuildDirectory)->Arg(500)->Unit(benchmark::kMillisecond);

KIDLARK_BENCHMARK_MAIN()
