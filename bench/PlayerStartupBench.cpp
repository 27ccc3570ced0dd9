// Start-up time of the player: from process start until the first scene has
// brought the game up (the data loaded, the root awake, the director ready),
// as `vezoz-player -batchmode -nographics -drive -drive-startup` measures it
// by quitting there. The reference is the bare launch of a process that does
// nothing (/bin/true), so the ratio says what the player's start-up costs
// above what any program pays to start.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"

extern char** environ;

namespace
{
    // Runs a program with its output thrown away; false when it did not end with status 0.
    bool RunProgram(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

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
        if (reporter.Seconds("PlayerStartup") >= 0)
            std::printf("player start-up: %.1f ms\n", reporter.Seconds("PlayerStartup") * 1000.0);
    });
}
