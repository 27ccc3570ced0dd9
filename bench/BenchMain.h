#pragma once

// The main of a benchmark program: the engine started as the player starts
// it (the allocator set, the job queue, the registered classes), the
// benchmarks run through the ratio reporter, then the ratios the program
// names printed from the medians of the repetitions.

#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"
#include "testing/ProgramEngine.h"

// The benchmarks through the ratio reporter, then the ratios the program
// names, for programs that start what they measure themselves.
template<class PrintRatios>
int RunBenchmarks(int argc, char** argv, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

template<class PrintRatios>
int RunBenchmarkProgram(int argc, char** argv, PrintRatios printRatios)
{
    StartProgramEngine();
    return RunBenchmarks(argc, argv, printRatios);
}

inline int RunBenchmarkProgram(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter&) {});
}
