#pragma once

// The character classes that decide where a laid-out line may break:
// breaking characters, the no-break characters that hold them, and the
// ideographic ranges that break between any two of their characters
// unless the settings' line-break sets forbid it. Code points are classed
// by their low 16 bits, as the layout does.

#include <cstdint>

#include "managed/ui/Utility/UnicodeChars.h"

namespace VezozEngine::TextMesh::LineBreakRules
{
    constexpr int32_t kZeroWidthSpace = 0x200B;
    constexpr int32_t kSoftHyphen = 0xAD;

    inline char16_t Unit(int32_t c) { return static_cast<char16_t>(c & 0xFFFF); }
    inline bool IsWhite(int32_t c) { return UI::UnicodeChars::IsWhiteSpace(Unit(c)); }
    inline bool IsWhiteOrZeroWidth(int32_t c) { return c == kZeroWidthSpace || IsWhite(c); }
    // White space, '-', U+200B and the soft hyphen offer a break after them.
    inline bool IsBreaking(int32_t c) { return IsWhite(c) || c == '-' || c == kZeroWidthSpace || c == kSoftHyphen; }
    // The no-break space, non-breaking hyphen, narrow no-break space and
    // word joiner never do.
    inline bool IsNoBreakCharacter(int32_t c) { return c == 0xA0 || c == 0x2011 || c == 0x202F || c == 0x2060; }
    inline bool IsIdeographic(int32_t c)
    {
        return (c > 0x1100 && c < 0x11FF) || (c > 0x2E80 && c < 0x9FFF) || (c > 0xA960 && c < 0xA97F) || (c > 0xAC00 && c < 0xD7FF) ||
               (c > 0xF900 && c < 0xFAFF) || (c > 0xFE30 && c < 0xFE4F) || (c > 0xFF00 && c < 0xFFEF);
    }
}
