// The full-screen viewer while the finger drags: one frame moves the three panes after the
// pointer and, painted, the view repaints what changed, as it does on screen (its render
// hints), at two phone sizes.
#include "AppFixture.h"
#include "BenchMain.h"
#include "PaintCounter.h"

#include "server/DemoPictures.h"

#include "albums/ClassPhotoLookActivity.h"
#include "shell/Global.h"

#include "toolkit/FrameSource.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Args: screen width and height.
void dragFrames(benchmark::State &state, bool paint) {
    AppFixture app({.width = int(state.range(0)), .height = int(state.range(1))});
    if (!app.startUp()) {
        state.SkipWithError("start-up failed");
        return;
    }
    // Four album pictures, as after the first view: from the picture cache.
    QStringList pictures;
    for (int i = 0; i < 4; ++i) {
        const QString url = QStringLiteral("http://127.0.0.1:1/p%1.png").arg(i);
        ToolkitContext::require().pictureCache().insert(
            url, QImage::fromData(DemoPictures::png(i, 1280, 960)));
        pictures << url;
    }
    Global::openActivity<ClassPhotoLookActivity>(ClassPhotoLookParam{4, 1, pictures}.toParam());
    auto *viewer = Global::activity<ClassPhotoLookActivity>();
    FrameSource *frames = ToolkitContext::require().frames();
    frames->setManual(true);
    Stage *stage = Global::stage();
    PaintCounter counter;
    stage->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents(); // the first full paint
    const qreal w = Global::stageWidth();
    const qreal y = Global::stageHeight() / 2;
    stage->press({w * 0.5, y});
    const int paintsBefore = counter.paints;
    int step = 0;
    for (auto _ : state) {
        // Back and forth within a third of the width, as a hesitating finger does.
        stage->move({w * (0.5 + 0.3 * ((step++ % 20) - 10) / 10.0), y});
        frames->step();
        if (paint)
            QCoreApplication::processEvents(); // the view paints the changed region
        benchmark::DoNotOptimize(viewer->pane(ClassPhotoLookActivity::Current)->x());
    }
    stage->release({w * 0.5, y});
    if (paint)
        state.counters["paints per frame"] = double(counter.paints - paintsBefore) / step;
}

void BM_ViewerDragFrame(benchmark::State &state) {
    dragFrames(state, true);
}
BENCHMARK(BM_ViewerDragFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

// The same frame without painting: what following the finger costs.
void BM_ViewerDragFrameLogic(benchmark::State &state) {
    dragFrames(state, false);
}
BENCHMARK(BM_ViewerDragFrameLogic)->Args({540, 960})->Unit(benchmark::kMicrosecond);

} // namespace

KIDLARK_BENCHMARK_MAIN()
