/*
 * Prints a pattern and up to three numbers into a fixed buffer. Format walks the pattern, copies
 * plain units and hands each placeholder to AppendNumber, which sends the integer part through
 * AppendInteger and prints the decimals itself. Every printed unit goes through Put, so the write
 * position is the state they share, and Format sets it back to 0 before anything else.
 */
#include "managed/text-mesh/components/FormattedText.h"

#include <cmath>

#include "managed/ui/Utility/SaturatingToInt.h"

namespace VezozEngine::TextMesh
{
    void MTX_FormatWriter::AppendInteger(int64_t value)
    {
        if (value < 0)
        {
            Put(u'-');
            value = -value;
        }
        // Digits come out lowest first and are put in reverse; the do-while lets 0 print as "0".
        char16_t digits[24];
        int32_t n = 0;
        do
        {
            digits[n++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n > 0)
            Put(digits[--n]);
    }

    void MTX_FormatWriter::AppendNumber(int32_t decimals, float value)
    {
        if (value < 0.0f)
        {
            Put(u'-');
            value = -value;
        }
        // A decimals digit outside '0'..'9' still picks a term inside the table.
        const int32_t term = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
        // Rounding before the split lets a carry reach the integer part: 1.999 with 2 decimals and
        // an addend of 0.005 becomes 2.004 and prints 2.00.
        value = value + roundingAddends[term];
        // Truncation toward zero; beyond the integer range it saturates.
        const int32_t whole = UI::SaturatingToInt(value);
        AppendInteger(whole);
        if (decimals > 0)
        {
            Put(u'.');
            float f = value - static_cast<float>(whole);
            for (int32_t k = 0; k < decimals && write < capacity - 1; ++k)
            {
                f = f * 10.0f;
                int32_t digit = UI::SaturatingToInt(f);
                f = f - static_cast<float>(digit);
                // When the whole part has saturated, the remainder can be far above one digit; the
                // clamp keeps the unit within '0'..'9'.
                digit = digit < 0 ? 0 : digit > 9 ? 9 : digit;
                Put(static_cast<char16_t>(u'0' + digit));
            }
        }
    }

    int32_t MTX_FormatWriter::Format(std::u16string_view pattern, float a, float b, float c)
    {
        write = 0;
        int32_t decimals = 0;
        const size_t n = pattern.size();
        size_t i = 0;
        while (i < n)
        {
            if (pattern[i] != u'{')
            {
                Put(pattern[i]);
                ++i;
                continue;
            }
            // Tested before pattern[i + 1] and pattern[i + 3] are read, so a cut-off placeholder
            // ends the text.
            const bool hasColon = i + 2 < n && pattern[i + 2] == u':';
            if (i + 1 >= n || (hasColon && i + 3 >= n))
                break;
            if (hasColon)
                decimals = static_cast<int32_t>(pattern[i + 3]) - u'0';
            switch (pattern[i + 1])
            {
            case u'0': AppendNumber(decimals, a); break;
            case u'1': AppendNumber(decimals, b); break;
            case u'2': AppendNumber(decimals, c); break;
            default: break;
            }
            // The closing brace is assumed where it should be.
            i += hasColon ? 5 : 3;
        }
        if (capacity > 0)
            buffer[write] = 0;
        return write;
    }
}
