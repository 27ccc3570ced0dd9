#pragma once

// The main of a benchmark program: the engine started as the player starts
// it (the allocator set, the job queue, the registered classes), the
// benchmarks run through the ratio reporter, then the ratios the program
// names printed from the medians of the repetitions.

#include <benchmark/benchmark.h>
#include <sched.h>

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

// Keeps the process on the first workers + 1 processors it may use, so that
// the job queue the engine start makes has that many workers (one fewer
// than the processors) beside the main thread, as a goal that names a worker
// count asks. Call before the engine starts; fewer processors stay as they
// are.
inline void LimitProcessorsForJobWorkers(int workers)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) <= workers + 1)
        return;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    int count = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && count < workers + 1; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
        {
            CPU_SET(cpu, &kept);
            ++count;
        }
    sched_setaffinity(0, sizeof(kept), &kept);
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
