// System.DateTime: 100-nanosecond ticks since 1 January of year 1, with the
// kind (unspecified, UTC or local) the value was made with.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime
{
    static constexpr int64_t kTicksPerSecond = 10000000;
    // The ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    DateTime() = default;
    DateTime(int64_t ticks, DateTimeKind kind) : m_Ticks(ticks), m_Kind(kind) {}
    // A calendar date and time of day; out-of-range parts raise ArgumentOutOfRangeException.
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind);

    // "Now", in UTC and in the machine's local time: the system's wall clock,
    // or, once a process clock is installed, the wall time read at the
    // installation moved on by that clock's progress since. A program whose
    // clock can be stepped (tests, headless runs) thus reads dates that move
    // only with its steps, never with the machine's clock.
    static DateTime get_UtcNow();
    static DateTime get_Now();
    // secondsNow reads the process clock (seconds, never decreasing); null
    // goes back to the wall clock. Safe to call from any thread.
    static void SetProcessClock(double (*secondsNow)());

    int64_t get_Ticks() const { return m_Ticks; }
    DateTimeKind get_Kind() const { return m_Kind; }

    int64_t m_Ticks = 0;
    DateTimeKind m_Kind = DateTimeKind::Unspecified;
};

} // namespace mrt
