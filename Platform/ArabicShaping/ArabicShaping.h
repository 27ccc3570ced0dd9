#pragma once

// The Arabic letter-shaping kit: one operation that replaces every Arabic
// letter of U+0600..U+06FF by its contextual presentation form of
// U+FE70..U+FEFF (lam + alef become one ligature, so the result can be
// shorter), keeps the characters in logical order and maps the digits
// '0'..'9' by the digit mode: 0 unchanged, 1 Arabic-Indic (U+0660..),
// 2 extended Arabic-Indic (U+06F0..). Every other character is returned
// unchanged.
//
// The kit keeps the last mode as its own process-wide setting (main thread
// only, like its callers).

#include <cstdint>
#include <string>

namespace ArabicShaping
{
    // A mode outside 0..2 shapes as mode 0. Input that the shaper refuses
    // comes back unchanged.
    std::u16string ShapeArabic(const std::u16string& text, int32_t mode);

    // The mode of the last call; 0 before the first.
    int32_t LastMode();
}
