// Start-up and drawing costs of the shell: Global::start with every screen and dialog
// registered so far, and one full frame of the login screen at two phone sizes.
#include "AppFixture.h"

#include "account/LoginActivity.h"
#include "shell/Global.h"

#include "toolkit/Stage.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_GlobalStart(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            AppFixture app;
            app.show();
            state.ResumeTiming();
            Global::start();
            state.PauseTiming();
            benchmark::DoNotOptimize(Global::activity<LoginActivity>());
        }
        state.ResumeTiming();
    }
}
// Each iteration needs a fresh application object, which costs far more than the start itself.
BENCHMARK(BM_GlobalStart)->Iterations(300)->Unit(benchmark::kMicrosecond);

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

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "kidlark.debug=false");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
