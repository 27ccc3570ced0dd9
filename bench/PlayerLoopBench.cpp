// One frame of the player loop over an empty scene with the core's own
// update functions filled, against a plain loop that calls as many empty
// functions through pointers: the cost of walking the step list, the null
// tests of the empty systems and the core systems' own work.
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "bench/BenchMain.h"
#include "testing/ProgramEngine.h"

namespace
{
    void Empty() { benchmark::ClobberMemory(); }

    int FilledSystems()
    {
        int count = 0;
        for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
            if (GetPlayerLoopSystemCallback(i) != nullptr)
                ++count;
        return count;
    }

    void SetUpEngine()
    {
        StartProgramEngine();
        if (GetTimeManagerPtr() == nullptr)
            CreateTimeManager();
        // A clock that stands still: every frame is as long as the last, and
        // no fixed step falls due.
        appshell::UseSteppedClock();
        PlayerLoop();
    }

    void PlayerLoopFrame(benchmark::State& state)
    {
        SetUpEngine();
        for (auto _ : state)
            PlayerLoop();
        state.counters["systems"] = FilledSystems();
    }

    void FunctionPointerLoop(benchmark::State& state)
    {
        SetUpEngine();
        std::vector<void (*)()> functions(size_t(FilledSystems()), &Empty);
        void (**table)() = functions.data();
        const size_t count = functions.size();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(table);
            for (size_t i = 0; i < count; ++i)
                table[i]();
        }
        state.counters["systems"] = double(count);
    }
}

BENCHMARK(PlayerLoopFrame)->Unit(benchmark::kNanosecond);
BENCHMARK(FunctionPointerLoop)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("PlayerLoopFrame", "FunctionPointerLoop", "(per frame of an empty scene)");
    });
}
