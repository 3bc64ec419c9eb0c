// Costs of the scroll view and the paged list: one coasting frame over a short list and over
// content fifty screens tall (it should not grow with the content), without painting and with
// the view's own repaint of what changed (its render hints, at two phone sizes), and refilling
// a 10-row page from the row pool.
#include "BenchMain.h"
#include "PaintCounter.h"
#include "toolkit/FrameSource.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiViewAdapter.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A row like the notice and memo lists draw: a box, a title and a date.
class NoticeRow : public MiViewAdapter {
public:
    MiText *title;
    MiText *date;
    NoticeRow() : MiViewAdapter(1, 0.1) {
        addUI(1, 0.1, 0xFFFFFF, 0xCCCCCC);
        title = addText(QString(), 0.045, 0x333333);
        title->setLocation(0.03, 0.015);
        date = addText(QString(), 0.035, 0x999999);
        date->setLocation(0.03, 0.06);
    }
    void setView(int position) override {
        const QJsonObject r = getData().at(position).toObject();
        title->setText(r.value(QStringLiteral("title")).toString());
        date->setText(r.value(QStringLiteral("date")).toString());
    }
};

QJsonArray records(int n) {
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(
            QJsonObject{{QStringLiteral("title"), QStringLiteral("班级通知 %1").arg(i)},
                        {QStringLiteral("date"), QStringLiteral("2015-09-%1").arg(i % 28 + 1)}});
    return list;
}

struct Bench {
    ToolkitContext ctx;
    std::unique_ptr<Stage> stage;
    MiListView *list = nullptr;
    qint64 clock = 0;
    bool up = true;

    explicit Bench(int rows, double windowHeight = 0.5, int width = 540, int height = 960)
        : ctx(width, height) {
        ctx.frames()->setManual(true);
        ctx.setClock([this] { return clock; });
        stage = std::make_unique<Stage>();
        stage->show();
        list = new MiListView(1, windowHeight);
        stage->putOnTop(list);
        list->setAdapter<NoticeRow>();
        list->setData(records(rows));
    }
    // A quick flick, alternately up and down, so that the list always has room to coast.
    void fling() {
        if (list->scrollY() >= 0)
            up = true;
        else if (list->scrollY() <= list->height() - list->contentHeight())
            up = false;
        const qreal h = ctx.metrics().stageHeight;
        const QPointF from(ctx.metrics().stageWidth / 2.0, (up ? 400 : 100) * h / 960);
        const QPointF to(ctx.metrics().stageWidth / 2.0, (up ? 100 : 400) * h / 960);
        stage->press(from);
        stage->move(to);
        ctx.frames()->step();
        clock += 60;
        stage->release(to);
    }
};

// One frame of a coast: the pane moves, and (paint) the view repaints what changed, as it
// does on screen, with the stage's render hints. Args: rows, screen width, screen height.
void coast(benchmark::State &state, bool paint) {
    // 10 rows of a tenth of the screen, or 500 rows: fifty screens.
    const int width = state.range(1) ? int(state.range(1)) : 540;
    const int height = state.range(2) ? int(state.range(2)) : 960;
    Bench b(int(state.range(0)), 0.5, width, height);
    PaintCounter counter;
    b.stage->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents(); // the first full paint
    int frames = 0;
    const int paintsBefore = counter.paints;
    for (auto _ : state) {
        if (!b.list->isActive() || b.list->speedY() == 0) {
            state.PauseTiming();
            while (b.ctx.frames()->step()) // let the fade of the last coast end
                b.clock += 100;
            b.fling();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        b.ctx.frames()->step();
        if (paint)
            QCoreApplication::processEvents(); // the view paints the changed region
        ++frames;
        benchmark::DoNotOptimize(b.list->scrollY());
    }
    if (paint)
        state.counters["paints per frame"] = double(counter.paints - paintsBefore) / frames;
}

void BM_CoastFrame(benchmark::State &state) {
    coast(state, false);
}
BENCHMARK(BM_CoastFrame)
    ->Args({10, 540, 960})
    ->Args({500, 540, 960})
    ->Unit(benchmark::kMicrosecond);

void BM_CoastFramePainted(benchmark::State &state) {
    coast(state, true);
}
BENCHMARK(BM_CoastFramePainted)
    ->Args({10, 540, 960})
    ->Args({500, 540, 960})
    ->Args({10, 1080, 1920})
    ->Args({500, 1080, 1920})
    ->Unit(benchmark::kMicrosecond);

void BM_RefillPage(benchmark::State &state) {
    Bench b(10);
    const QJsonArray page = records(10);
    for (auto _ : state) {
        b.list->removeAll();
        b.list->setData(page);
        benchmark::DoNotOptimize(b.list->cells().size());
    }
    state.counters["rows built"] = double(b.list->pool().size());
}
BENCHMARK(BM_RefillPage)->Unit(benchmark::kMicrosecond);

} // namespace

KIDLARK_BENCHMARK_MAIN()
