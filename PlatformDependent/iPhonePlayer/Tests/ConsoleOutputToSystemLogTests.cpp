#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ProcessExit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

TEST(ConsoleOutputToSystemLog, MirrorsAndLetsStandardOutputThrough)
{
    ASSERT_FALSE(IsDebuggerAttached()) << "run without a debugger";
    EXPECT_TRUE(InstallConsoleOutputToSystemLog());
    ::testing::internal::CaptureStdout();
    PrintConsole("mirrored %d\n", 1);
    const std::string text = ::testing::internal::GetCapturedStdout();
    SetLogOutputHook(nullptr);
    EXPECT_EQ("mirrored 1\n", text);
}

namespace
{
    std::vector<int> s_Exits;
    void RecordExit(int status) { s_Exits.push_back(status); }
}

// The hook goes in only when the process's status record says no tracer is
// attached; a record that cannot be read ends the process.
TEST(ConsoleOutputToSystemLog, TheHookFollowsTheTracerLineOfTheStatusRecord)
{
    const struct
    {
        const char* what;
        const char* record; // null: no file
        bool installed;
        bool exits;
    } cases[] = {
        {"no tracer", "Name:\tplayer\nTracerPid:\t0\n", true, false},
        {"a debugger", "Name:\tplayer\nTracerPid:\t4242\n", false, false},
        {"no tracer line", "Name:\tplayer\n", false, true},
        {"no record", nullptr, false, true},
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vezoz-status-" + std::to_string(::getpid()));
    const ProcessExitFunction previous = SetProcessExitFunction(&RecordExit);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        if (c.record != nullptr)
            std::ofstream(path) << c.record;
        s_Exits.clear();
        EXPECT_EQ(InstallConsoleOutputToSystemLog(path.c_str()), c.installed);
        EXPECT_EQ(s_Exits, c.exits ? std::vector<int>{1} : std::vector<int>{});
        SetLogOutputHook(nullptr);
    }
    SetProcessExitFunction(previous);
    std::filesystem::remove(path);
}

// The watch follows the system log's socket as it comes and goes, at most a
// second late; a plain file at the path is no log.
TEST(ConsoleOutputToSystemLog, TheWatchSeesTheLogsSocketComeAndGoWithinASecond)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vezoz-log-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    int listener = -1;
    const auto open = [&] {
        listener = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    };
    const auto close = [&] {
        ::close(listener);
        std::filesystem::remove(path);
    };
    constexpr int64_t kMs = 1000000;
    SystemLogWatch watch(path.c_str());
    const struct
    {
        int64_t atMs;
        const char* change; // before the look: "open", "close", "file" or none
        bool listening;
    } steps[] = {
        {0, nullptr, false},
        {400, "open", false},   // looked at 0: not again before 1000
        {1000, nullptr, true},
        {1500, "close", true},
        {2100, nullptr, false},
        {3200, "file", false},  // a file where the socket was is not a log
        {4300, "open", true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.atMs);
        if (step.change && std::string(step.change) == "open")
        {
            std::filesystem::remove(path);
            open();
        }
        else if (step.change && std::string(step.change) == "close")
            close();
        else if (step.change)
            std::ofstream(path) << "x";
        EXPECT_EQ(watch.Listening(step.atMs * kMs), step.listening);
    }
    close();
}
