#pragma once
// Timing in repeated windows for the benchmarks: the CPU time of this thread, and the minimum,
// median and maximum of a set of windows.
#include <time.h>

#include <algorithm>
#include <vector>

namespace vh::bench {

// Seconds of CPU time this thread has used (unmoved by other processes' load).
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Summary {
    double min = 0, median = 0, max = 0;
};

inline Summary Summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace vh::bench
