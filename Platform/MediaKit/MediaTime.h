#pragma once

// Rational media times as the media kit hands them out: a 64-bit value over a
// 32-bit time scale, with flags for validity and the non-numeric values.

#include <cstdint>

namespace mediakit
{
    enum : uint32_t
    {
        kTimeFlagValid = 1,
        kTimeFlagHasBeenRounded = 2,
        kTimeFlagPositiveInfinity = 4,
        kTimeFlagNegativeInfinity = 8,
        kTimeFlagIndefinite = 16,
    };

    struct CMTime
    {
        int64_t value = 0;
        int32_t timescale = 0;
        uint32_t flags = 0;
        int64_t epoch = 0;
    };

    // Valid when the time scale is above zero.
    CMTime TimeMake(int64_t value, int32_t timescale);
    CMTime TimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
    inline CMTime TimeInvalid() { return CMTime(); }
    inline CMTime TimeZero() { return CMTime{0, 1, kTimeFlagValid, 0}; }
    inline CMTime TimePositiveInfinity() { return CMTime{0, 0, kTimeFlagValid | kTimeFlagPositiveInfinity, 0}; }
    inline CMTime TimeNegativeInfinity() { return CMTime{0, 0, kTimeFlagValid | kTimeFlagNegativeInfinity, 0}; }
    inline bool TimeIsValid(const CMTime& t) { return (t.flags & kTimeFlagValid) != 0; }
    inline bool TimeIsNumeric(const CMTime& t)
    {
        return TimeIsValid(t) && (t.flags & (kTimeFlagPositiveInfinity | kTimeFlagNegativeInfinity | kTimeFlagIndefinite)) == 0;
    }
    // 0 for an invalid time; the infinities give +-inf.
    double TimeGetSeconds(const CMTime& t);
    CMTime TimeMultiply(const CMTime& t, int32_t multiplier);
    CMTime TimeMultiplyByFloat64(const CMTime& t, double multiplier);
    CMTime TimeAdd(const CMTime& a, const CMTime& b);
    // -1, 0 or 1; invalid times order before every valid one.
    int TimeCompare(const CMTime& a, const CMTime& b);
    inline bool TimeEqual(const CMTime& a, const CMTime& b) { return TimeCompare(a, b) == 0; }
}
