/*
 * Builds, scales, adds and compares rational times, working in exact integers where the time
 * scales allow and through double seconds otherwise. The double results come back through
 * TimeMakeWithSeconds, which turns NaN and out-of-range values into flagged times. The functions
 * share no state, and bad input shows up in the returned flags, not as an error.
 */
#include "Platform/MediaKit/MediaTime.h"

#include <cmath>
#include <limits>

namespace mediakit
{
    CMTime TimeMake(int64_t value, int32_t timescale)
    {
        if (timescale <= 0)
            return TimeInvalid();
        return CMTime{value, timescale, kTimeFlagValid, 0};
    }

    CMTime TimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
    {
        if (std::isnan(seconds))
            return CMTime{0, 0, kTimeFlagValid | kTimeFlagIndefinite, 0};
        if (std::isinf(seconds))
            return seconds > 0 ? TimePositiveInfinity() : TimeNegativeInfinity();
        if (preferredTimescale <= 0)
            return TimeInvalid();
        const double scaled = seconds * (double)preferredTimescale;
        // The bound sits just under 2^63 (about 9.223e18), as llround has no defined result beyond
        // int64_t.
        if (std::fabs(scaled) >= 9.2e18)
            return seconds > 0 ? TimePositiveInfinity() : TimeNegativeInfinity();
        CMTime t = TimeMake((int64_t)std::llround(scaled), preferredTimescale);
        // Marks an inexact result: 0.0333 s at 600 scales to 19.98, is stored as 20 and gets the
        // rounded flag.
        if ((double)t.value != scaled)
            t.flags |= kTimeFlagHasBeenRounded;
        return t;
    }

    double TimeGetSeconds(const CMTime& t)
    {
        if (!TimeIsValid(t))
            return 0.0;
        if (t.flags & kTimeFlagIndefinite)
            return std::numeric_limits<double>::quiet_NaN();
        if (t.flags & kTimeFlagPositiveInfinity)
            return std::numeric_limits<double>::infinity();
        if (t.flags & kTimeFlagNegativeInfinity)
            return -std::numeric_limits<double>::infinity();
        return (double)t.value / (double)t.timescale;
    }

    CMTime TimeMultiply(const CMTime& t, int32_t multiplier)
    {
        if (!TimeIsNumeric(t))
            return t;
        int64_t product = 0;
        // A product beyond 64 bits goes through doubles, where it is rounded or becomes an
        // infinity.
        if (__builtin_mul_overflow(t.value, (int64_t)multiplier, &product))
            return TimeMultiplyByFloat64(t, (double)multiplier);
        return CMTime{product, t.timescale, t.flags, t.epoch};
    }

    CMTime TimeMultiplyByFloat64(const CMTime& t, double multiplier)
    {
        if (!TimeIsNumeric(t))
            return t;
        return TimeMakeWithSeconds(TimeGetSeconds(t) * multiplier, t.timescale);
    }

    CMTime TimeAdd(const CMTime& a, const CMTime& b)
    {
        if (!TimeIsNumeric(a) || !TimeIsNumeric(b))
            return TimeInvalid();
        if (a.timescale == b.timescale)
            return TimeMake(a.value + b.value, a.timescale);
        // The finer scale loses less: 1/2 + 1/600 becomes 301/600.
        const int32_t scale = a.timescale > b.timescale ? a.timescale : b.timescale;
        return TimeMakeWithSeconds(TimeGetSeconds(a) + TimeGetSeconds(b), scale);
    }

    int TimeCompare(const CMTime& a, const CMTime& b)
    {
        const bool av = TimeIsValid(a), bv = TimeIsValid(b);
        if (!av || !bv)
            return av == bv ? 0 : (av ? 1 : -1);
        const double x = TimeGetSeconds(a), y = TimeGetSeconds(b);
        // Equal scales compare by value, since doubles can merge neighbouring values above 2^53.
        if (a.timescale == b.timescale && TimeIsNumeric(a) && TimeIsNumeric(b))
            return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
}
