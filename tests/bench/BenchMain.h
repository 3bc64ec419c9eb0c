#pragma once

#include <QApplication>
#include <QByteArray>
#include <benchmark/benchmark.h>

// The main() of the benchmarks that run the application's code: no window system needed,
// the debug output off (the figures are for the code, not for writing log lines), one
// QApplication, then Google Benchmark.
inline int runAppBenchmarks(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "kidlark*=false");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define KIDLARK_BENCHMARK_MAIN()                                                                   \
    int main(int argc, char **argv) {                                                              \
        return runAppBenchmarks(argc, argv);                                                       \
    }
