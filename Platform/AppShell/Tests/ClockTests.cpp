#include "Platform/AppShell/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <time.h>
#include <unistd.h>

namespace
{
    double BootTime()
    {
        timespec now;
        clock_gettime(CLOCK_BOOTTIME, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }
}

TEST(ClockTests, SystemClockIsSecondsSinceBoot)
{
    ASSERT_FALSE(appshell::IsClockStepped());
    EXPECT_NEAR(appshell::GetClockSeconds(), BootTime(), 0.05);
    EXPECT_FALSE(appshell::StepClock(1.0)) << "the system clock cannot be stepped";
}

TEST(ClockTests, SteppedClockStartsAtTheReadingAndMovesOnlyWhenStepped)
{
    const double before = appshell::GetClockSeconds();
    appshell::UseSteppedClock();
    const double start = appshell::GetClockSeconds();
    EXPECT_GE(start, before);
    EXPECT_NEAR(start, before, 0.05);
    EXPECT_EQ(appshell::GetClockSeconds(), start);

    EXPECT_TRUE(appshell::StepClock(0.25));
    EXPECT_EQ(appshell::GetClockSeconds(), start + 0.25);
    EXPECT_TRUE(appshell::StepClock(0.0));
    for (double bad : {-0.001, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(appshell::StepClock(bad)) << bad;
    EXPECT_EQ(appshell::GetClockSeconds(), start + 0.25);

    // Far ahead of the system clock: going back to it does not go back in time.
    ASSERT_TRUE(appshell::StepClock(1000.0));
    const double ahead = appshell::GetClockSeconds();
    appshell::UseSystemClock();
    EXPECT_FALSE(appshell::IsClockStepped());
    const double after = appshell::GetClockSeconds();
    EXPECT_GE(after, ahead);
    EXPECT_NEAR(after, ahead, 0.05);
}

// Steps take no lock: steps from many threads at once all land, and a step
// that races the switch back to the system clock is either counted before it
// or refused, never lost after a true answer.
TEST(ClockTests, StepsFromManyThreadsAllLandAndRacingTheSwitchBackNoneIsLost)
{
    appshell::UseSteppedClock();
    const double start = appshell::GetClockSeconds();
    constexpr int kThreads = 4;
    constexpr int kSteps = 5000;
    {
        std::vector<std::thread> steppers;
        for (int t = 0; t < kThreads; ++t)
            steppers.emplace_back([] {
                for (int i = 0; i < kSteps; ++i)
                    ASSERT_TRUE(appshell::StepClock(0.5));
            });
        for (std::thread& t : steppers)
            t.join();
    }
    // Halves add up exactly.
    EXPECT_EQ(appshell::GetClockSeconds(), start + 0.5 * kThreads * kSteps);

    const double before = appshell::GetClockSeconds();
    std::atomic<int> accepted{0};
    std::thread stepper([&] {
        for (int i = 0; i < kSteps; ++i)
            if (appshell::StepClock(1.0))
                accepted.fetch_add(1);
    });
    appshell::UseSystemClock();
    stepper.join();
    EXPECT_FALSE(appshell::IsClockStepped());
    // The system clock goes on from the stepped reading, which holds every
    // accepted step (it is far ahead of the boot-time clock).
    EXPECT_GE(appshell::GetClockSeconds(), before + accepted.load());
    EXPECT_FALSE(appshell::StepClock(1.0));
}

// A process that steps its clock before reading it runs from a fixed reading:
// the same readings on a machine up for a minute or for a month; going back to
// the system clock then goes on from the stepped reading. The check runs in a
// fresh process of this program (the case below), whose clock nobody has read.
TEST(ClockTests, SteppedClockNobodyReadRunsFromAFixedReading)
{
    if (std::getenv("VZ_CLOCK_FRESH_PROCESS") != nullptr)
    {
        appshell::UseSteppedClock();
        double expected = 1.0;
        EXPECT_EQ(appshell::GetClockSeconds(), expected);
        for (int frame = 0; frame < 3000; ++frame)
        {
            ASSERT_TRUE(appshell::StepClock(1.0 / 30.0));
            expected += 1.0 / 30.0;
            ASSERT_EQ(appshell::GetClockSeconds(), expected) << frame;
        }
        appshell::UseSystemClock();
        const double after = appshell::GetClockSeconds();
        EXPECT_GE(after, expected);
        EXPECT_NEAR(after, expected, 0.05);
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("VZ_CLOCK_FRESH_PROCESS", "1", 1);
        execl("/proc/self/exe", "clock-check", "--gtest_filter=ClockTests.SteppedClockNobodyReadRunsFromAFixedReading", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the fresh process's stepped clock did not run from 1 s, or going back went back in time";
}
