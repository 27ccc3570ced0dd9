/*
 * Converts floating-point values to integers by testing for NaN and both range ends before the
 * cast.
 */
#include "managed/ui/Utility/SaturatingToInt.h"

#include "managed/engine/Math/Mathf.h"

namespace VezozEngine::UI
{
    int32_t SaturatingToInt(double value) { return SaturateToInt32(value); }

    int64_t SaturatingToInt64(double value)
    {
        // Only NaN compares unequal to itself.
        if (!(value == value))
            return 0;
        // 2^63 is exactly representable; every double below it converts.
        if (value >= 9223372036854775808.0)
            return INT64_MAX;
        if (value <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<int64_t>(value);
    }
}
