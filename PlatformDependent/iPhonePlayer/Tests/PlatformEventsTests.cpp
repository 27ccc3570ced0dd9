/*
 * Checks the player's pending pause and resume events, the system information it reports and the
 * handling of an unhandled exception on a worker thread. Pause and resume are flags that are
 * marked first and delivered later, and while one is pending the other is refused. All this state
 * is global, so the tests reset it between steps and at the end.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include <gtest/gtest.h>

#include <thread>

#include "PlatformDependent/iPhonePlayer/CrashReport.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Application/Player/PlayerShutdown.h"

namespace
{
    // Filled by the log callback; the exception test empties it before registering.
    std::vector<std::string> s_Logged;
    void Collect(const LogEntry& entry, LogType, bool) { s_Logged.push_back(entry.message); }
}

TEST(PlatformEvents, APendingPauseOrResumeKeepsTheOtherOneOut)
{
    IosPlayerResetFrameState();
    // The player is paused, so the pending pause is what must hold the resume back, not the
    // player's state.
    SetPlayerPauseState(kPlayerPaused);
    MarkPausePending();
    IosPlayerWillResume();
    EXPECT_FALSE(IsResumePending()) << "a resume while a pause is pending";
    EXPECT_TRUE(IsPausePending());

    ClearIosPlatformEvents();
    SetPlayerPauseState(kPlayerRunning);
    MarkResumePending();
    IosPlayerWillPause();
    EXPECT_FALSE(IsPausePending()) << "a pause while a resume is pending";
    EXPECT_TRUE(IsResumePending());

    ClearIosPlatformEvents();
    IosPlayerWillPause();
    EXPECT_TRUE(IsPausePending());
    DeliverIosPlatformEvents();
    EXPECT_FALSE(IsPausePending()) << "delivered once";
    IosPlayerResetFrameState();
}

TEST(PlatformEvents, SystemInformation)
{
    // Each part takes two decimal digits: 12.4.1 gives 12 * 10000 + 4 * 100 + 1 = 120401. Text
    // after the third number is ignored, and empty text gives 0.
    EXPECT_EQ(OSVersionNumberFromText("13.0"), 130000);
    EXPECT_EQ(OSVersionNumberFromText("12.4.1"), 120401);
    EXPECT_EQ(OSVersionNumberFromText("6.1.0-18-amd64"), 60100);
    EXPECT_EQ(OSVersionNumberFromText(""), 0);
    EXPECT_GT(GetOSVersionNumber(), 0);
    // The estimate moves in steps and not in proportion: 2048 gives 512 but 2900 already gives
    // 1024, and 1 gives 0.
    for (auto [physical, estimate] : {std::pair{1000, 256}, {2048, 512}, {2900, 1024}, {1, 0}})
        EXPECT_EQ(GraphicsMemoryEstimateForPhysicalMB(physical), estimate) << physical;
    EXPECT_FALSE(GetProcessorType().empty());
    EXPECT_NE(GetOperatingSystem().find(' '), std::string::npos);
}

TEST(PlatformEvents, AnUnhandledExceptionOnAWorkerThreadIsLoggedAndTheProcessGoesOn)
{
    s_Logged.clear();
    RegisterLogCallback(&Collect);
    // Joining at once means the message has been collected before the callback is removed, and
    // that no other thread touches the list while it is read.
    std::thread([] { HandleUnhandledManagedException("System.Exception", "worker failed", "at Worker.Run()"); }).join();
    UnregisterLogCallback(&Collect);
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_NE(s_Logged[0].find("System.Exception: worker failed"), std::string::npos);
    EXPECT_NE(s_Logged[0].find("at Worker.Run()"), std::string::npos);
    EXPECT_FALSE(IosCrashReportHasManagedException()) << "the crash report is the main thread's";
}
