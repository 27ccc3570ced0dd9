#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ProcessExit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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
