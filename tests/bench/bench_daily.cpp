// Costs of the daily screens on the UI thread: the memo list opened with many memos kept (it
// has no pages: every memo is a row), one memo saved into such a list (the whole list is
// written again), a day's lessons turned into rows and shown, and a day of the cookbook shown.
#include "BenchMain.h"
#include "MemorySecureStore.h"
#include "daily/CookBookDetailActivity.h"
#include "daily/MemoActivity.h"
#include "daily/MemoStore.h"
#include "daily/MyLessonActivity.h"
#include "daily/MyLessonViewAdapter.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiListView.h"
#include "toolkit/Stage.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each benchmark here builds a DailyWorld, which sets up a stage and a login, then puts one screen
// on that stage and times only its refill or, for the memo store, a single save. This number ties
// the parts together: the login carries it, keepMemos files its list under the key made from it,
// and BM_SaveMemo appends under the same number.
const QString kMobile = QStringLiteral("13900000001");

// Member order matters: the context is given the path of dir, so dir has to be built first and,
// destroyed in reverse, outlives the context.
struct DailyWorld {
    QTemporaryDir dir;
    AppContext context{AppContext::Options{dir.path(), {}}};
    DailyWorld() {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>());
        Global::createStage(540, 960);
        Session::current().setLoginUser(
            LoginUser::fromJson(QJsonObject{{"user", "teacher1"}, {"mobile", kMobile}}));
    }
    // Writes the whole list under one key in a single update, so a second call puts the starting
    // list back instead of adding n more memos. BM_SaveMemo depends on that.
    void keepMemos(int n) {
        QJsonArray memos;
        for (int i = 0; i < n; ++i)
            memos.append(MemoStore::memo(QStringLiteral("家长会准备 %1").arg(i),
                                         QString(200, QChar(0x5B57)), 1450060000 + i));
        ShareObjectManager::update(
            MemoStore::key(kMobile),
            QString::fromUtf8(QJsonDocument(memos).toJson(QJsonDocument::Compact)));
    }
};

// A school day as getMysub answers it: the theme, six slots (three linked), goals, set-up.
LessonDay schoolDay() {
    // All 33 places are filled first because the assignments below go by index, which must already
    // exist in a QJsonArray. Places 7 to 30 stay empty strings.
    QJsonArray less;
    for (int i = 0; i < 33; ++i)
        less.append(QString());
    less[0] = QJsonArray{"快乐的一周", "本日围绕主题开展活动"};
    QJsonArray time;
    for (int slot = 1; slot <= 6; ++slot) {
        // Both %1 markers take the same hour: slot 1 gives 8:00-8:30, slot 6 gives 13:00-13:30.
        // Times start at index 0, while the lesson of the same slot sits at index slot in less.
        time.append(QStringLiteral("%1:00-%1:30").arg(7 + slot));
        less[slot] = slot % 2
                         ? QJsonValue(QJsonObject{{"id", slot}, {"title", "音乐：儿歌《小星星》"}})
                         : QJsonValue(QJsonArray{"户外游戏", "老师带领孩子们一起参加。"});
    }
    less[31] = QJsonArray{"本日教学目标", "愿意参加集体活动，能大胆表达自己的想法。"};
    less[32] = QJsonArray{"环境创设要点", "在活动区摆放与主题相关的图书和材料。"};
    return LessonDay::fromJson(QJsonObject{{"less", less}, {"time", time}});
}

} // namespace

static void BM_OpenMemoList(benchmark::State &state) {
    DailyWorld world;
    world.keepMemos(int(state.range(0)));
    auto *list = new MemoActivity();
    Global::stage()->putOnTop(list);
    // Memos are stored and the page is on the stage before timing starts, so an iteration is one
    // init() on the same page object.
    for (auto _ : state)
        list->init();
    state.SetLabel(std::to_string(list->listView()->getAllData().size()) + " rows");
}
BENCHMARK(BM_OpenMemoList)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

static void BM_SaveMemo(benchmark::State &state) {
    DailyWorld world;
    const int kept = int(state.range(0));
    world.keepMemos(kept);
    const QJsonObject memo = MemoStore::memo(QStringLiteral("新的"), QString(200, 'x'), 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset the list would grow by one memo per iteration, and the figure for 10
        // memos would drift with the iteration count.
        world.keepMemos(kept); // the same list before each save
        state.ResumeTiming();
        MemoStore::append(kMobile, memo);
    }
}
BENCHMARK(BM_SaveMemo)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

static void BM_ShowLessonDay(benchmark::State &state) {
    DailyWorld world;
    const LessonDay day = schoolDay();
    MiListView list(1, 0.84);
    list.setAdapter<MyLessonViewAdapter>();
    Global::stage()->putOnTop(&list);
    for (auto _ : state) {
        list.removeAll();
        list.setData(MyLessonActivity::buildRows(day));
    }
    // The list is a local object, so it leaves the stage before it is destroyed. Its rows can
    // still be counted for the label.
    Stage::removeFromDisplay(&list);
    state.SetLabel(std::to_string(list.getAllData().size()) + " rows");
}
BENCHMARK(BM_ShowLessonDay)->Unit(benchmark::kMicrosecond);

static void BM_SelectCookbookDay(benchmark::State &state) {
    DailyWorld world;
    auto *detail = new CookBookDetailActivity();
    Global::stage()->putOnTop(detail);
    CookbookDetail week;
    for (int d = 0; d < 7; ++d)
        week.days.append({QStringLiteral("2015-12-%1").arg(14 + d),
                          {"牛奶、鸡蛋饼", "苹果", "米饭、番茄炒蛋、青菜豆腐汤", "酸奶、小饼干",
                           "南瓜粥、花卷", "温牛奶"}});
    detail->show(week);
    int day = 0;
    // The increment comes first, so the days run 1, 2, ... 6, 0, 1: two iterations in a row never
    // ask for the same day.
    for (auto _ : state)
        detail->selectDay(++day % 7);
    state.SetLabel(std::to_string(detail->listView()->getAllData().size()) + " rows");
}
BENCHMARK(BM_SelectCookbookDay)->Unit(benchmark::kMicrosecond);

KIDLARK_BENCHMARK_MAIN()
