// Start-up time of the player: from process start until the first scene has
// brought the game up (the data loaded, the root awake, the director ready),
// as `vezoz-player -batchmode -nographics -drive -drive-startup` measures it
// by quitting there. The reference is the bare launch of a process that does
// nothing (/bin/true), so the ratio says what the player's start-up costs
// above what any program pays to start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"

namespace
{
    void PlayerStartup(benchmark::State& state)
    {
        const std::vector<std::string> arguments = {VZ_PLAYER_PATH, "-batchmode", "-nographics", "-drive", "-drive-startup"};
        for (auto _ : state)
            if (!RunProgram(arguments))
            {
                state.SkipWithError("the player did not start (is the player data built?)");
                return;
            }
    }

    void ProcessLaunch(benchmark::State& state)
    {
        const std::vector<std::string> arguments = {"/bin/true"};
        for (auto _ : state)
            if (!RunProgram(arguments))
            {
                state.SkipWithError("/bin/true did not run");
                return;
            }
    }
}

BENCHMARK(PlayerStartup)->Iterations(5)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessLaunch)->Iterations(20)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("PlayerStartup", "ProcessLaunch", "(process start to the game being up)");
        const double ms = reporter.Seconds("PlayerStartup") * 1000.0;
        if (ms >= 0)
            std::printf("player start-up: %.1f ms (goal: under 100 ms, %s)\n", ms, ms < 100 ? "met" : "not met");
    });
}
