#pragma once

#include <QtGlobal>

#include <chrono>
#include <sys/resource.h>

// Clocks of the load generators: a monotonic time stamp, and what all threads of this process
// have used.
namespace LoadClock {

inline qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU seconds, user and system, of every thread of this process so far.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace LoadClock
