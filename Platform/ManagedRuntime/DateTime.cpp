/*
 * Converts calendar dates to ticks and supplies the current time. The current time comes from the
 * system clock or from an installed process clock, whose state is shared between threads under
 * s_ClockMutex. Local time is derived from the UTC reading, so both follow the same clock.
 */
#include "Platform/ManagedRuntime/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

namespace {

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t DaysBeforeYear(int32_t year)
{
    // Counts the leap days of the completed years only. For 1970, y is 1969: 718685 + 492 - 19 + 4
    // = 719162 days, which matches kUnixEpochTicks.
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

} // namespace

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind)
    : m_Kind(kind)
{
    // The month is tested before the day, because DaysInMonth indexes its table with month - 1.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        Throw<ArgumentOutOfRangeException>(std::string_view(), std::string_view("Year, Month, and Day parameters describe an un-representable DateTime."));
    int64_t days = DaysBeforeYear(year);
    for (int32_t m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    m_Ticks = ((days * 24 + hour) * 60 + minute) * 60 * kTicksPerSecond + static_cast<int64_t>(second) * kTicksPerSecond;
}

namespace {

int64_t WallClockTicks()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// The installed process clock with the readings it was installed at.
struct ProcessClock
{
    double (*secondsNow)() = nullptr;
    double secondsAtInstall = 0.0;
    int64_t ticksAtInstall = 0;
};
std::mutex s_ClockMutex;
ProcessClock s_Clock;

} // namespace

void DateTime::SetProcessClock(double (*secondsNow)())
{
    // The callback runs before the lock is taken, so s_ClockMutex is never held during foreign
    // code. get_UtcNow copies the clock out for the same effect.
    ProcessClock clock;
    if (secondsNow != nullptr)
        clock = ProcessClock{secondsNow, secondsNow(), WallClockTicks()};
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    s_Clock = clock;
}

DateTime DateTime::get_UtcNow()
{
    ProcessClock clock;
    {
        std::lock_guard<std::mutex> lock(s_ClockMutex);
        clock = s_Clock;
    }
    if (clock.secondsNow == nullptr)
        return DateTime(WallClockTicks(), DateTimeKind::Utc);
    const double elapsed = clock.secondsNow() - clock.secondsAtInstall;
    // Progress of 1.5 seconds adds 15000000 ticks; a reading at or below the installed one adds
    // none, so the result never precedes the installation time.
    const int64_t ticks = elapsed > 0.0 ? std::llround(elapsed * static_cast<double>(kTicksPerSecond)) : 0;
    return DateTime(clock.ticksAtInstall + ticks, DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    const DateTime utc = get_UtcNow();
    const std::time_t seconds = static_cast<std::time_t>((utc.m_Ticks - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The UTC offset is added to the full tick count, so the fraction of a second dropped for
    // localtime_r is kept.
    return DateTime(utc.m_Ticks + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond, DateTimeKind::Local);
}

} // namespace mrt
