#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"
#include "Runtime/Logging/LogSystem.h"

#include <gtest/gtest.h>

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
