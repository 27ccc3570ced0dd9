// System.TimeSpan, and the date-time operations built on ticks: adding
// milliseconds and custom or standard format texts (invariant culture).
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

struct TimeSpan
{
    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
    static constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
    static constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

    TimeSpan() = default;
    explicit TimeSpan(int64_t ticks) : m_Ticks(ticks) {}
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);

    // Rounded to whole milliseconds (half away from zero); NaN raises
    // ArgumentException, a value beyond the range OverflowException.
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);

    int64_t get_Ticks() const { return m_Ticks; }
    int32_t get_Days() const { return static_cast<int32_t>(m_Ticks / kTicksPerDay); }
    int32_t get_Hours() const { return static_cast<int32_t>(m_Ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(m_Ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(m_Ticks / kTicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return static_cast<int32_t>(m_Ticks / kTicksPerMillisecond % 1000); }
    double get_TotalSeconds() const { return static_cast<double>(m_Ticks) / kTicksPerSecond; }

    int64_t m_Ticks = 0;
};

// The value plus the milliseconds, rounded half to even to whole ticks;
// a result outside years 1..9999 raises ArgumentOutOfRangeException.
DateTime AddMilliseconds(const DateTime& value, double milliseconds);

// DateTime.ToString(format) in the invariant culture: the custom
// specifiers (d dd ddd dddd M MM MMM MMMM y yy yyy yyyy h hh H HH m mm s ss
// f... F... t tt, quoted literals, \ escapes, ':' and '/') and the standard
// one-letter formats d D t T g G s u. A null or empty format is "G"; an
// unknown one-letter format raises FormatException.
Ref<String> FormatDateTime(const DateTime& value, const Ref<String>& format);

} // namespace mrt
