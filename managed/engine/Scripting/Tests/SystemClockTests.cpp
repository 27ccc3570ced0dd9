/*
 * Checks the clock's epoch and current time, and the calendar arithmetic of the DateTime type they
 * rest on. Dates are compared by their ticks, and the kind is checked separately.
 */
#include "managed/engine/Scripting/SystemClock.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SystemClockTestsFile
{

using VezozEngine::SystemClock;

namespace
{
    class Clock : public EngineTest::EngineFixture
    {
    };
}

TEST_F(Clock, TheEpochIsTheStartOf1970InUtc)
{
    EXPECT_EQ(SystemClock::s_Epoch.get_Ticks(), mrt::DateTime::kUnixEpochTicks);
    EXPECT_EQ(SystemClock::s_Epoch.get_Kind(), mrt::DateTimeKind::Utc);
}

TEST_F(Clock, NowIsLocalAndNeverGoesBack)
{
    const mrt::DateTime first = SystemClock::get_now();
    const mrt::DateTime second = SystemClock::get_now();
    EXPECT_EQ(first.get_Kind(), mrt::DateTimeKind::Local);
    // Equality is allowed, since two quick reads can fall on the same tick.
    EXPECT_LE(first.get_Ticks(), second.get_Ticks());
    // Compares local ticks with UTC ticks; the offset of some hours doesn't matter against so
    // distant a bound.
    EXPECT_GT(first.get_Ticks(), mrt::DateTime(2020, 1, 1, 0, 0, 0, mrt::DateTimeKind::Utc).get_Ticks());
}

TEST_F(Clock, CalendarDatesCountLeapDaysAndRefuseImpossibleOnes)
{
    const int64_t day = 24LL * 3600 * mrt::DateTime::kTicksPerSecond;
    EXPECT_EQ(mrt::DateTime(2000, 3, 1, 0, 0, 0, mrt::DateTimeKind::Utc).get_Ticks() -
                  mrt::DateTime(2000, 2, 28, 0, 0, 0, mrt::DateTimeKind::Utc).get_Ticks(),
              2 * day) << "2000 is a leap year";
    // 1900 is divisible by 100 but not by 400, so March 1 follows February 28 directly.
    EXPECT_EQ(mrt::DateTime(1900, 3, 1, 0, 0, 0, mrt::DateTimeKind::Utc).get_Ticks() -
                  mrt::DateTime(1900, 2, 28, 0, 0, 0, mrt::DateTimeKind::Utc).get_Ticks(),
              day) << "1900 is not";
    // 2001 has no February 29, and the next line tries a thirteenth month; both must throw, not
    // roll over.
    EXPECT_THROW(mrt::DateTime(2001, 2, 29, 0, 0, 0, mrt::DateTimeKind::Utc), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(mrt::DateTime(2001, 13, 1, 0, 0, 0, mrt::DateTimeKind::Utc), mrt::ArgumentOutOfRangeException::Throwable);
}

}  // namespace SystemClockTestsFile
