#include "contacts/PinYinHelper.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// 10,000 names like a large directory's: mostly two or three GB 2312 characters, some
// Latin names and some mixed ones, from a fixed seed so every run converts the same text.
QStringList sampleNames() {
    QString hanzi;
    for (const auto &row : PinYinHelper::PinYin)
        hanzi += QString::fromUtf16(row.chars);

    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    QStringList names;
    names.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        QString name;
        switch (i % 10) {
        case 0:
            name = QStringLiteral("Tom Lee");
            break;
        case 1:
            name = QStringLiteral("Amy ") + hanzi.at(next() % hanzi.size());
            break;
        default:
            for (int n = 2 + next() % 2; n > 0; --n)
                name += hanzi.at(next() % hanzi.size());
        }
        names.append(name);
    }
    return names;
}

void BM_toPinYin_10000Names(benchmark::State &state) {
    const QStringList names = sampleNames();
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(PinYinHelper::toPinYin(name));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_toPinYin_10000Names)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
