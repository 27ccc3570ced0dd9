/*
 * Shapes Arabic text with two calls to ICU's u_shapeArabic: the first only asks for the length,
 * the second writes into a string of that size. The digit mode chooses the ICU options and is also
 * kept for LastMode. If ICU fails in either call, the caller gets the input text back.
 */
#include "Platform/ArabicShaping/ArabicShaping.h"

#include <unicode/ushape.h>
#include <unicode/utypes.h>

namespace ArabicShaping
{
    namespace
    {
        int32_t g_Mode = 0;

        uint32_t OptionsFor(int32_t mode)
        {
            uint32_t options = U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_GROW_SHRINK | U_SHAPE_TEXT_DIRECTION_LOGICAL;
            if (mode == 1)
                options |= U_SHAPE_DIGITS_EN2AN | U_SHAPE_DIGIT_TYPE_AN;
            else if (mode == 2)
                options |= U_SHAPE_DIGITS_EN2AN | U_SHAPE_DIGIT_TYPE_AN_EXTENDED;
            return options;
        }
    }

    int32_t LastMode() { return g_Mode; }

    std::u16string ShapeArabic(const std::u16string& text, int32_t mode)
    {
        // Stored ahead of the empty check, so a call with empty text changes LastMode too.
        g_Mode = mode;
        if (text.empty())
            return text;
        const uint32_t options = OptionsFor(mode);
        const auto* source = reinterpret_cast<const UChar*>(text.data());
        const auto length = static_cast<int32_t>(text.size());

        // Preflight for the length: ligatures shorten the text.
        UErrorCode status = U_ZERO_ERROR;
        int32_t needed = u_shapeArabic(source, length, nullptr, 0, options, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            return text;
        if (needed <= 0)
            needed = length;
        std::u16string result(static_cast<size_t>(needed), u'\0');
        // ICU does nothing when the status passed in already holds a failure, so the overflow left
        // by the preflight must be cleared here.
        status = U_ZERO_ERROR;
        const int32_t written =
            u_shapeArabic(source, length, reinterpret_cast<UChar*>(result.data()), needed, options, &status);
        if (U_FAILURE(status) || written < 0 || written > needed)
            return text;
        result.resize(static_cast<size_t>(written));
        return result;
    }
}
