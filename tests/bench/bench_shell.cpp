// Start-up and drawing costs of the shell: Global::start with every screen and dialog
// registered so far (divide by their number for the cost of one), and one full frame of the
// login screen at two phone sizes.
#include "AppFixture.h"
#include "BenchMain.h"

#include "account/LoginActivity.h"
#include "shell/Global.h"

#include "toolkit/Stage.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Global::start in a fresh application object each time: every dialog and screen made,
// the overlays, the login screen opened. The splash timer is held back so that the start
// happens in the timed part and nowhere else.
void BM_GlobalStart(benchmark::State &state) {
    int screens = 0;
    int dialogs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            AppFixture app({.splashDelayMs = 60 * 60 * 1000});
            app.show();
            if (Global::started()) {
                state.SkipWithError("started before the timed part");
                break;
            }
            state.ResumeTiming();
            Global::start();
            state.PauseTiming();
            benchmark::DoNotOptimize(Global::activity<LoginActivity>());
            screens = Global::activityCount();
            dialogs = Global::dialogCount();
        }
        state.ResumeTiming();
    }
    state.counters["screens"] = screens;
    state.counters["dialogs"] = dialogs;
}
BENCHMARK(BM_GlobalStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// Renders what the stage shows into an image the size of the screen, as the view's paint
// does for a full repaint.
void BM_LoginFrame(benchmark::State &state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    AppFixture app({.width = width, .height = height});
    if (!app.startUp()) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHints(app.stage().renderHints());
        app.stage().stageScene()->render(&painter, QRectF(0, 0, width, height),
                                         QRectF(0, 0, width, height));
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_LoginFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

} // namespace

KIDLARK_BENCHMARK_MAIN()
