#include <gtest/gtest.h>

#include <chrono>

#include "Platform/ManagedRuntime/DateTime.h"

namespace
{
    double s_Seconds = 100.0;
    double FakeClock() { return s_Seconds; }

    int64_t SystemTicks()
    {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        return mrt::DateTime::kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    }
}

// With a process clock installed, "now" moves with that clock alone: a
// stepped clock gives dates that advance exactly by its steps.
TEST(DateTime, NowFollowsTheInstalledProcessClock)
{
    s_Seconds = 100.0;
    mrt::DateTime::SetProcessClock(&FakeClock);
    const mrt::DateTime utc = mrt::DateTime::get_UtcNow();
    const mrt::DateTime local = mrt::DateTime::get_Now();
    EXPECT_EQ(mrt::DateTime::get_UtcNow().get_Ticks(), utc.get_Ticks());

    s_Seconds += 2.5;
    EXPECT_EQ(mrt::DateTime::get_UtcNow().get_Ticks() - utc.get_Ticks(), 25000000);
    EXPECT_EQ(mrt::DateTime::get_Now().get_Ticks() - local.get_Ticks(), 25000000);
    EXPECT_EQ(mrt::DateTime::get_Now().get_Kind(), mrt::DateTimeKind::Local);

    // A clock that went backwards never moves "now" before the installation.
    s_Seconds = 50.0;
    EXPECT_EQ(mrt::DateTime::get_UtcNow().get_Ticks(), utc.get_Ticks());

    mrt::DateTime::SetProcessClock(nullptr);
    const int64_t before = SystemTicks();
    const int64_t now = mrt::DateTime::get_UtcNow().get_Ticks();
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, 60 * mrt::DateTime::kTicksPerSecond);
}
