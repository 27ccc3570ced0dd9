/*
 * Checks how time spans are built from seconds, how dates are written as text and how milliseconds
 * are added to a date. The expected values pin down the rounding, the custom and one-letter
 * formats, and the exceptions for amounts or formats that cannot be used.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/TimeSpan.h"

// This file's own names: its test program compiles as one unit.
namespace TimeSpanTestsFile
{

using mrt::DateTime;
using mrt::DateTimeKind;
using mrt::TimeSpan;

TEST(TimeSpan, FromSecondsRoundsToWholeMillisecondsAndSplitsIntoParts)
{
    // The value is 86400 + 3600 + 60 + 1 seconds and half a millisecond, so each part should read
    // 1 once the half is rounded up.
    TimeSpan t = TimeSpan::FromSeconds(90061.0005);
    EXPECT_EQ(t.get_Days(), 1);
    EXPECT_EQ(t.get_Hours(), 1);
    EXPECT_EQ(t.get_Minutes(), 1);
    EXPECT_EQ(t.get_Seconds(), 1);
    EXPECT_EQ(t.get_Milliseconds(), 1) << "half a millisecond rounds away from zero";
    EXPECT_EQ(TimeSpan::FromSeconds(-1.5).get_Ticks(), -15000000);
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), mrt::ArgumentException::Throwable);
    EXPECT_THROW(TimeSpan::FromSeconds(1e300), mrt::OverflowException::Throwable);
}

TEST(DateTimeFormat, CustomAndStandardFormats)
{
    const DateTime d(2024, 2, 29, 13, 5, 9, DateTimeKind::Unspecified);
    const DateTime withFraction = mrt::AddMilliseconds(d, 123.0);
    // The added 123 ms are 1230000 ticks of the second: "fff" shows 123, while "FFFF" takes 1230
    // and drops the trailing zero. An empty format gives the same text as "G".
    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-02-29 13:05:09"},
        {"d/M/yy h:m:s tt", "29/2/24 1:5:9 PM"},
        {"dddd dd MMMM", "Thursday 29 February"},
        {"ddd MMM", "Thu Feb"},
        {"'mm' \\h mm", "mm h 05"},
        {"HH:mm:ss.fff", "13:05:09.123"},
        {"ss.FFFF", "09.123"},
        {"s", "2024-02-29T13:05:09"},
        {"T", "13:05:09"},
        {"", "02/29/2024 13:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mrt::FormatDateTime(withFraction, mrt::Str(c.format))->ToUtf8(), c.expected) << c.format;
    // Tick 0 is the first day of the calendar, which fixes both the date and the weekday
    // arithmetic.
    EXPECT_EQ(mrt::FormatDateTime(DateTime(0, DateTimeKind::Unspecified), mrt::Str("yyyy-MM-dd dddd"))->ToUtf8(), "0001-01-01 Monday");
    EXPECT_THROW(mrt::FormatDateTime(d, mrt::Str("Q")), mrt::FormatException::Throwable);
    EXPECT_THROW(mrt::FormatDateTime(d, mrt::Str("'open")), mrt::FormatException::Throwable);
}

TEST(DateTimeFormat, AddingMillisecondsStaysInsideTheCalendar)
{
    const DateTime start(0, DateTimeKind::Unspecified);
    EXPECT_EQ(mrt::AddMilliseconds(start, 1.0).get_Ticks(), 10000);
    // 0.00012 ms is 1.2 ticks, which rounds to 1.
    EXPECT_EQ(mrt::AddMilliseconds(start, 0.00012).get_Ticks(), 1) << "to the nearest tick";
    EXPECT_THROW(mrt::AddMilliseconds(start, -1.0), mrt::ArgumentOutOfRangeException::Throwable);
    // This amount is far beyond int64_t, so it has to be refused before it is converted to whole
    // ticks.
    EXPECT_THROW(mrt::AddMilliseconds(start, 1e30), mrt::ArgumentOutOfRangeException::Throwable);
}

}  // namespace TimeSpanTestsFile
