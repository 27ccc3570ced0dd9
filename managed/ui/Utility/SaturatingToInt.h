#pragma once

// The UI's one float-to-integer conversion. A C++ cast of NaN or of a value
// beyond the target range is undefined; a zero-sized sprite or tile easily
// produces either, so such values give 0 (NaN) or the range's end instead.

#include <cstdint>

namespace VezozEngine::UI
{
    // Truncates toward zero.
    int32_t SaturatingToInt(double value);
    inline int32_t SaturatingToInt(float value) { return SaturatingToInt(static_cast<double>(value)); }
    // The same for 64-bit counts.
    int64_t SaturatingToInt64(double value);
}
