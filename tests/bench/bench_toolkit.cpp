// Pointer routing and picture scaling: what every tap and every shown picture costs.
#include "BenchMain.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiLayout.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {
// A page holding a list of rows, each with an invisible hot zone, a picture and a box.
struct ListPage {
    ToolkitContext ctx{640, 960};
    Stage stage;
    explicit ListPage(int rows) {
        auto *page = new MiLayout;
        stage.putOnTop(page);
        for (int i = 0; i < rows; ++i) {
            MiUI *row = page->addUI(1, 0.1, 0xFF0000, -1, 1, 0, 0);
            row->setLocationY(0.1 * (i % 10));
            row->addUI(0.15, 0.08, 0xCCCCCC)->setLocation(0.02, 0.01);
            row->addImage(0.1, 0.1)->setImage(QImage(64, 64, QImage::Format_ARGB32));
            row->setButtonMode(true);
        }
    }
};

void BM_TargetAt(benchmark::State &state) {
    ListPage page(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(page.stage.targetAt({300, 500}));
}
BENCHMARK(BM_TargetAt)->Arg(10)->Arg(100)->Arg(1000);

void BM_Tap(benchmark::State &state) {
    ListPage page(int(state.range(0)));
    for (auto _ : state)
        page.stage.tap({300, 500});
}
BENCHMARK(BM_Tap)->Arg(100);

void BM_SetImageFitWidth(benchmark::State &state) {
    ToolkitContext ctx(640, 960);
    MiImage image(0.5, 0.5);
    QImage picture(1024, 512, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (auto _ : state) {
        image.setSize(320, 320);
        image.setImage(picture);
    }
}
BENCHMARK(BM_SetImageFitWidth);
} // namespace

KIDLARK_BENCHMARK_MAIN()
