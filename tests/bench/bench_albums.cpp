// The full-screen viewer while the finger drags: one frame moves the three panes after the
// pointer and, in the painted form, draws the screen as the user sees it.
#include "AppFixture.h"

#include "server/DemoPictures.h"

#include "albums/ClassPhotoLookActivity.h"
#include "shell/Global.h"

#include "toolkit/FrameSource.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void dragFrames(benchmark::State &state, bool paint) {
    AppFixture app;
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
    const qreal w = Global::stageWidth();
    const qreal y = Global::stageHeight() / 2;
    stage->press({w * 0.5, y});
    QImage frame(Global::stageWidth(), Global::stageHeight(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Back and forth within a third of the width, as a hesitating finger does.
        stage->move({w * (0.5 + 0.3 * ((step++ % 20) - 10) / 10.0), y});
        frames->step();
        if (paint) {
            QPainter painter(&frame);
            stage->stageScene()->render(&painter, QRectF(frame.rect()),
                                        QRectF(0, 0, frame.width(), frame.height()));
        }
        benchmark::DoNotOptimize(viewer->pane(ClassPhotoLookActivity::Current)->x());
    }
    stage->release({w * 0.5, y});
}

void BM_ViewerDragFrame(benchmark::State &state) {
    dragFrames(state, true);
}
BENCHMARK(BM_ViewerDragFrame)->Unit(benchmark::kMicrosecond);

// The same frame without drawing: what the panes' logic costs.
void BM_ViewerDragFrameLogic(benchmark::State &state) {
    dragFrames(state, false);
}
BENCHMARK(BM_ViewerDragFrameLogic)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "kidlark*=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
