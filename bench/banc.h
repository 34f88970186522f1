// What the native benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline double mediane_de(std::vector<double> t)
{
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

// Google Benchmark's own main, once the program has registered its
// benchmarks: 1 on an argument it does not know.
inline int mesure(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
