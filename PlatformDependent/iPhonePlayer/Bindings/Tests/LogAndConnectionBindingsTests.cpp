/*
 * Calls the functions behind the managed debug, console, player connection and unhandled exception
 * classes directly, with managed strings and arrays made in the test. Each result is then read
 * from native state: lines caught by a console hook, a manager slot, or the exception kept for the
 * crash report. That state is shared by the whole process, so tests undo what they set. The
 * recorded exception stays: the off-thread test expects none, the death test records its own in a
 * child process, and the test that records in this process comes last.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/CrashReport.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/Tests/MonoTestSupport.h"

// The bindings header is included once for each list and reads the macro to know which, so each
// define has to stand right before its include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Debug.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozLogWriter.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/UnhandledExceptionHandler.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerConnectionInternal.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    struct ConsoleWrite
    {
        int level;
        std::string format;
        std::string text;
    };
    std::vector<ConsoleWrite> s_Console;

    // Keeps the format apart from the finished text, so a test can tell which of the two carried
    // the message. Text beyond 255 characters is cut by the buffer. Returning false keeps the line
    // from standard output.
    bool CaptureConsole(int level, const char* format, va_list args)
    {
        char buffer[256];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        s_Console.push_back(ConsoleWrite{level, format, buffer});
        return false;
    }
}

TEST(VezozLogWriter, WritesTheTextAsItIsAndNullAsTheEmptyText)
{
    s_Console.clear();
    SetLogOutputHook(&CaptureConsole);
    mrt::Ref<mrt::String> text = mrt::Str("100% done\n");
    VezozLogWriterBindings::WriteStringToVezozLogImpl(text.Get());
    VezozLogWriterBindings::WriteStringToVezozLogImpl(nullptr);
    // Removed before the first ASSERT, which returns from the test on failure and would leave the
    // hook installed.
    SetLogOutputHook(nullptr);

    ASSERT_EQ(s_Console.size(), 2u);
    // The text is an argument, never the format.
    EXPECT_EQ(s_Console[0].format, "%s");
    // Used as a format, the "% d" in this text would be read as a conversion and take an argument
    // that was not passed.
    EXPECT_EQ(s_Console[0].text, "100% done\n");
    EXPECT_EQ(s_Console[0].level, kLogOutputConsole);
    EXPECT_EQ(s_Console[1].text, "");
}

TEST(DebugBuildQuery, AnswersTheBuildSettingsFlag)
{
    EXPECT_FALSE(DebugBindings::get_isDebugBuild()) << "no build settings loaded";
    BuildSettings* settings = CreateObjectOfType<BuildSettings>();
    SetManagerInSlot(kBuildSettingsSlot, settings);
    settings->SetIsDebugBuild(false);
    EXPECT_FALSE(DebugBindings::get_isDebugBuild());
    settings->SetIsDebugBuild(true);
    EXPECT_TRUE(DebugBindings::get_isDebugBuild());
    // The slot is emptied before the object is destroyed, so no query can find a dead settings
    // object.
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);
}

TEST(PlayerConnection, IsNeverConnectedAndSendsNothing)
{
    mrt::Ref<mrt::String> id = mrt::Str("4c2a-messages");
    mrt::Ref<mrt::Array<uint8_t>> data = mrt::Array<uint8_t>::New(3);
    PlayerConnectionInternalBindings::Initialize();
    EXPECT_FALSE(PlayerConnectionInternalBindings::IsConnected());
    PlayerConnectionInternalBindings::RegisterInternal(id.Get());
    PlayerConnectionInternalBindings::SendMessage(id.Get(), data.Get(), 0);
    EXPECT_FALSE(PlayerConnectionInternalBindings::TrySendMessage(id.Get(), data.Get(), 0));
    EXPECT_FALSE(PlayerConnectionInternalBindings::TrySendMessage(nullptr, nullptr, 0));
    PlayerConnectionInternalBindings::UnregisterInternal(nullptr);
    PlayerConnectionInternalBindings::PollInternal();
    PlayerConnectionInternalBindings::DisconnectAll();
    EXPECT_FALSE(PlayerConnectionInternalBindings::IsConnected());
}

TEST(UnhandledException, OffTheMainThreadNothingHappens)
{
    mrt::Ref<mrt::String> type = mrt::Str("System.InvalidOperationException");
    std::thread worker([&] {
        UnhandledExceptionHandlerBindings::iOSNativeUnhandledExceptionHandler(type.Get(), nullptr, nullptr);
    });
    // The join ends the call before the check reads the result, and before the string captured by
    // reference goes away.
    worker.join();
    EXPECT_FALSE(IosCrashReportHasManagedException());
}

TEST(UnhandledExceptionDeathTest, OnTheMainThreadTheCrashReportGetsTheTextsAndTheProcessAborts)
{
    // This style runs the test program anew for the child instead of only forking, which matters
    // once other threads have been started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto report = [] {
        mrt::Ref<mrt::String> type = mrt::Str("System.InvalidOperationException");
        mrt::Ref<mrt::String> message = mrt::Str("the queue is empty");
        mrt::Ref<mrt::String> stack = mrt::Str("Game.Queue.Pop ()");
        UnhandledExceptionHandlerBindings::iOSNativeUnhandledExceptionHandler(type.Get(), message.Get(), stack.Get());
    };
    // The pattern is matched against the child's standard error, where
    // IosCrashReportRecordManagedException prints and flushes the texts before the abort. The
    // brackets are escaped because it is a regular expression.
    EXPECT_EXIT(report(), ::testing::KilledBySignal(SIGABRT),
                "Crash report: managed exception System.InvalidOperationException: the queue is empty\nGame.Queue.Pop \\(\\)");
}

TEST(CrashReport, KeepsCopiesOfTheThreeTexts)
{
    std::string type = "T";
    IosCrashReportRecordManagedException(type.c_str(), nullptr, "stack");
    type = "changed";
    ASSERT_TRUE(IosCrashReportHasManagedException());
    const IosCrashReportManagedException recorded = IosCrashReportGetManagedException();
    EXPECT_EQ(recorded.type, "T");
    EXPECT_EQ(recorded.message, "");
    EXPECT_EQ(recorded.stackTrace, "stack");
}
