// Start-up time of the player: the wall time from the launch until the first
// scene has brought the game up (the data loaded, the root awake, the
// director ready), as `vezoz-player -batchmode -nographics -drive
// -drive-startup` reports it: the moment its line "the game is up after"
// arrives. It quits there; its shut-down is no part of the wait and is shown
// beside it as a diagnostic (the whole run, launch to exit). The reference is
// the bare launch of a process that does nothing (/bin/true), so the ratio
// says what the player's start-up costs above what any program pays to
// start. Beside the time, the process's peak resident memory once its first
// frame has run, as the player reads it from its own status ("VmHWM") and
// prints it, against the goal of 48 MiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"

namespace
{
    constexpr double kGoalMs = 80;
    constexpr double kGoalPeakMiB = 48;

    // The largest first-frame peak the player printed, in KiB.
    long s_FirstFramePeakKiB = 0;
    // Each run from launch to exit, shut-down included, in ms.
    std::vector<double> s_WholeRunMs;

    double Median(std::vector<double> values)
    {
        if (values.empty())
            return -1;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    long FirstFramePeakKiB(const std::string& output)
    {
        const char* key = "peak memory by the end of the first frame: ";
        const size_t at = output.find(key);
        return at == std::string::npos ? 0 : std::strtol(output.c_str() + at + std::strlen(key), nullptr, 10);
    }

    void PlayerStartup(benchmark::State& state)
    {
        const std::vector<std::string> arguments = {VZ_PLAYER_PATH, "-batchmode", "-nographics", "-drive", "-drive-startup"};
        for (auto _ : state)
        {
            const ProgramRun run = RunProgramAwaiting(arguments, "the game is up after");
            if (!run.ok)
            {
                state.SkipWithError("the player did not start (is the player data built?)");
                return;
            }
            if (run.textAtMs < 0)
            {
                state.SkipWithError("the player ended without saying the game is up");
                return;
            }
            state.SetIterationTime(run.textAtMs / 1000.0);
            s_WholeRunMs.push_back(run.wholeMs);
            s_FirstFramePeakKiB = std::max(s_FirstFramePeakKiB, FirstFramePeakKiB(run.output));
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

BENCHMARK(PlayerStartup)->Iterations(5)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessLaunch)->Iterations(20)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("PlayerStartup", "ProcessLaunch", "(process start to the game being up)");
        const double ms = reporter.Seconds("PlayerStartup") * 1000.0;
        const double bare = reporter.Seconds("ProcessLaunch") * 1000.0;
        if (ms >= 0)
        {
            std::printf("player start-up, launch to the game being up: median %.1f ms, a bare launch %.1f ms (goal: under %.0f ms, %s)\n", ms,
                        bare, kGoalMs, ms < kGoalMs ? "met" : "not met");
            std::printf("diagnostic, the whole run with its shut-down, launch to exit: median %.1f ms\n", Median(s_WholeRunMs));
        }
        if (s_FirstFramePeakKiB > 0)
            std::printf("player peak memory by the end of its first frame (VmHWM): %.1f MiB, the largest of the runs (goal: under %.0f MiB, %s)\n",
                        s_FirstFramePeakKiB / 1024.0, kGoalPeakMiB, s_FirstFramePeakKiB / 1024.0 < kGoalPeakMiB ? "met" : "not met");
    });
}
