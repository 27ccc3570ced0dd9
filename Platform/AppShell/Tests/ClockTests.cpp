#include "Platform/AppShell/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <time.h>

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
