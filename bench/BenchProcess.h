#pragma once

// Runs a program as a benchmark runs it: its output thrown away (or kept),
// the status waited for, and its peak memory taken from the system's own
// accounting of the finished child. A run may also note the wall time at
// which a given text arrives on the output (a program that says when it is
// ready, then shuts down: the moment it is ready is what a user waits for).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

struct ProgramRun
{
    bool ok = false;
    // What the program wrote on its standard output, when asked for.
    std::string output;
    // The child's resident peak (the system's ru_maxrss), in KiB.
    long peakKiB = 0;
    // The child's processor time, user and system, every thread's.
    double cpuMs = 0;
    // Wall time from the launch until the program ended.
    double wholeMs = 0;
    // Wall time from the launch until the text asked for had arrived on the
    // output; negative when none was asked for or it never came.
    double textAtMs = -1;
};

namespace bench_process_detail
{
    // The output is kept whenever a text is awaited.
    inline ProgramRun Run(const std::vector<std::string>& arguments, bool keepOutput, const std::string& awaited)
    {
        using Clock = std::chrono::steady_clock;
        const auto msSince = [](Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); };
        keepOutput = keepOutput || !awaited.empty();
        ProgramRun result;
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int pipeEnds[2] = {-1, -1};
        if (keepOutput && pipe2(pipeEnds, O_CLOEXEC) != 0)
            return result;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (keepOutput)
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const Clock::time_point launched = Clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (keepOutput)
        {
            close(pipeEnds[1]);
            if (spawned == 0)
            {
                char buffer[4096];
                ssize_t n = 0;
                while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                    if (n > 0)
                    {
                        // Only the new bytes, with the text's length before them, can complete it.
                        const size_t from = result.output.size() > awaited.size() ? result.output.size() - awaited.size() : 0;
                        result.output.append(buffer, static_cast<size_t>(n));
                        if (!awaited.empty() && result.textAtMs < 0 && result.output.find(awaited, from) != std::string::npos)
                            result.textAtMs = msSince(launched);
                    }
            }
            close(pipeEnds[0]);
        }
        if (spawned != 0)
            return result;
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid)
            return result;
        result.wholeMs = msSince(launched);
        result.peakKiB = usage.ru_maxrss;
        result.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return result;
    }
}

// ok is false when the program did not start or did not end with status 0.
inline ProgramRun RunProgramKeeping(const std::vector<std::string>& arguments, bool keepOutput)
{
    return bench_process_detail::Run(arguments, keepOutput, {});
}

// Keeps the output and notes when `awaited` has arrived on it (textAtMs);
// ok as RunProgramKeeping's.
inline ProgramRun RunProgramAwaiting(const std::vector<std::string>& arguments, const std::string& awaited)
{
    return bench_process_detail::Run(arguments, true, awaited);
}

// False when the program did not start or did not end with status 0.
inline bool RunProgram(const std::vector<std::string>& arguments)
{
    return RunProgramKeeping(arguments, false).ok;
}
