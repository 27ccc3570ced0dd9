#pragma once

// The text `SetFormattedText` builds from a pattern and up to three numbers:
// "{n}" or "{n:d}" placeholders print number n (0, 1, 2) with d decimals,
// which stay in force for later placeholders without ":d".

#include <cstdint>
#include <string_view>

namespace VezozEngine::TextMesh
{
    // Half a unit of the last printed decimal, by the number of decimals.
    inline constexpr float kRoundingAddends[10] = {0.5f, 0.05f, 0.005f, 0.0005f, 0.00005f, 0.000005f, 0.0000005f, 0.00000005f, 0.000000005f, 0.0000000005f};

    // Writes into a fixed buffer of `capacity` units: writes stop one short
    // of it, so the terminating 0 always fits; what does not fit is dropped.
    struct MTX_FormatWriter
    {
        char16_t* buffer;
        int32_t capacity;
        const float* roundingAddends;
        int32_t write = 0;

        void Put(char16_t c)
        {
            if (write < capacity - 1)
                buffer[write++] = c;
        }
        // value < 0 prints one minus sign; value + the rounding term, its
        // integer part, then the decimals digit by digit.
        void AppendNumber(int32_t decimals, float value);
        void AppendInteger(int64_t value);
        // The whole pattern; a placeholder cut off by the pattern's end
        // appends nothing. Returns the length written (the 0 follows it).
        int32_t Format(std::u16string_view pattern, float a, float b, float c);
    };
}
