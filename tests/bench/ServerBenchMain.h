#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>

// The main() of the benchmarks that run the server binary: a core application for the child
// processes and sockets, then Google Benchmark; done() drops the fixtures (servers stopped,
// their databases dropped) while the application is still there.
// Each run of a server benchmark drives the binary once and times itself; five of them give
// the median.
inline void fiveSingleRuns(benchmark::internal::Benchmark *b) {
    b->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

inline int runServerBenchmarks(int argc, char **argv, const std::function<void()> &done) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    done();
    benchmark::Shutdown();
    return 0;
}
