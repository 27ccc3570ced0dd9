/*
 * Converts keyboard text between UTF-8 and UTF-16 and decides whether an edit to it may go ahead.
 * An edit passes through an emoji scan of the replacement, a range check, and then the length
 * limit, which counts UTF-16 units. The scan cuts the replacement into composed sequences and
 * tests them one by one. The limit step may edit the caller's text itself, so a refused change can
 * still leave that text altered. No state is kept between calls.
 */
#include "Classes/UI/KeyboardText.h"

#include <algorithm>
#include <iterator>

namespace
{
    bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    // The code point at the offset and its length in units.
    char32_t CodePointAt(std::u16string_view text, size_t offset, size_t& units)
    {
        // The offset must lie inside the text. An unpaired surrogate comes back as its own value
        // with a length of one unit. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        const char16_t c = text[offset];
        if (IsHigh(c) && offset + 1 < text.size() && IsLow(text[offset + 1]))
        {
            units = 2;
            return 0x10000 + (((char32_t)c - 0xD800) << 10) + ((char32_t)text[offset + 1] - 0xDC00);
        }
        units = 1;
        return c;
    }

    // Characters that belong to the one before them.
    bool Extends(char32_t c)
    {
        // Combining marks, variation selectors, skin tones, tag characters and the zero-width
        // joiner U+200D.
        return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
               (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
               (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF) ||
               c == 0x200D;
    }

    bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

    // The single characters that are emoji (163 code points).
    const char16_t kEmojiRanges[][2] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
        {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3},
        {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604},
        {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
        {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
        {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267F, 0x267F},
        {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
        {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1},
        {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702},
        {0x2705, 0x2705}, {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
        {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
        {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2763, 0x2764}, {0x2795, 0x2797},
        {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
        {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
    };

    // The ranges are in order: the last one starting at or before c.
    bool IsEmojiCharacter(char16_t c)
    {
        // Below the first range the search would return the start of the table, and the step back
        // to the previous entry would leave it.
        if (c < kEmojiRanges[0][0])
            return false;
        const auto* after = std::upper_bound(std::begin(kEmojiRanges), std::end(kEmojiRanges), c,
                                             [](char16_t value, const char16_t(&range)[2]) { return value < range[0]; });
        // U+2603 and U+2605 both land on the range 2600 to 2604; the first is inside it, the
        // second is past its end.
        return c <= (after - 1)[0][1];
    }

    // The prefix of a replacement that fits, not splitting a surrogate pair
    // (half a pair would leave the text malformed).
    std::u16string_view Fitting(std::u16string_view replacement, size_t units)
    {
        units = std::min(units, replacement.size());
        // A cut between the halves of a pair moves back one unit, so one free unit takes nothing
        // of D83D DE00. With the whole replacement fitting there is no cut to check.
        if (units > 0 && units < replacement.size() && IsHigh(replacement[units - 1]) && IsLow(replacement[units]))
            --units;
        return replacement.substr(0, units);
    }
}

bool IsEmojiSequence(std::u16string_view sequence)
{
    if (sequence.empty())
        return false;
    const char16_t c = sequence[0];
    const char16_t d = sequence.size() > 1 ? sequence[1] : 0;
    // Just one pair can pass here. The unsigned sum is the distance from U+1D000, so lower
    // characters wrap to huge values and fail, and the last block accepted ends at U+1F9FF.
    // U+1F600 gives 0x2600 >> 9 = 19 and passes.
    if (IsHigh(c))
        return sequence.size() == 2 && (((uint32_t)c * 1024u + (uint32_t)d - 56732672u) >> 9) <= 20u;
    // An enclosing keycap mark right after the first unit decides the answer whatever that unit
    // is.
    if (d == 0x20E3 && sequence.size() >= 2)
        return true;
    return IsEmojiCharacter(c);
}

// Returns zero only at or past the end of the text; otherwise at least one unit, which keeps a
// scan that adds the result moving forward.
size_t ComposedSequenceLength(std::u16string_view text, size_t offset)
{
    if (offset >= text.size())
        return 0;
    size_t units = 0;
    const char32_t first = CodePointAt(text, offset, units);
    size_t end = offset + units;
    bool joined = false;
    // Two regional indicators form one flag. A third is left to start the next sequence.
    if (IsRegionalIndicator(first) && end < text.size())
    {
        size_t next = 0;
        if (IsRegionalIndicator(CodePointAt(text, end, next)))
            end += next;
    }
    while (end < text.size())
    {
        size_t next = 0;
        const char32_t c = CodePointAt(text, end, next);
        // After a joiner the next code point is taken whatever it is: U+1F468, U+200D, U+1F469
        // measure 2 + 1 + 2 = 5 units.
        if (Extends(c) || joined)
        {
            joined = c == 0x200D;
            end += next;
        }
        else
            break;
    }
    return end - offset;
}

bool ContainsEmoji(std::u16string_view text)
{
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = ComposedSequenceLength(text, at);
        if (IsEmojiSequence(text.substr(at, length)))
            return true;
        at += length;
    }
    return false;
}

// The range must already lie within the text. True leaves the text alone for the caller to apply
// the change; false means that whatever could be done has been done here, so the change must not
// be applied again.
bool KeyboardLimitAllowsChange(std::u16string& text, size_t location, size_t length, std::u16string_view replacement,
                               int32_t limit)
{
    if (limit <= 0)
        return true;
    const size_t cap = (size_t)limit;
    const size_t remaining = text.size() - length;
    const size_t next = remaining + replacement.size();
    // A change that shortens the text passes even while the result is still over the limit, so
    // overlong text can be deleted step by step.
    if (next <= cap || next < text.size())
        return true;
    // With "hello", a limit of 6 and "abc" inserted at the end, one unit is free and the text
    // becomes "helloa". When the rest already fills the limit, only the selection is removed.
    if (remaining < cap)
        text.replace(location, length, Fitting(replacement, cap - remaining));
    else
        text.erase(location, length);
    return false;
}

bool KeyboardShouldChangeText(std::u16string& text, size_t location, size_t length, std::u16string_view replacement,
                              int32_t limit)
{
    const bool emoji = ContainsEmoji(replacement);
    // Subtracting instead of adding location and length avoids overflow. A range outside the text
    // is refused with the text untouched.
    if (location > text.size() || length > text.size() - location)
        return false;
    const bool allowed = KeyboardLimitAllowsChange(text, location, length, replacement, limit);
    return allowed && !emoji;
}

std::u16string KeyboardTextFromUtf8(std::string_view utf8)
{
    std::u16string out;
    // No input byte yields more than one unit, so this is enough.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size())
    {
        const unsigned char b = (unsigned char)utf8[i];
        size_t need = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        // Stray continuation bytes and leads that no valid sequence uses keep need at zero and
        // become one U+FFFD each.
        if (b >= 0xC2 && b <= 0xDF) { need = 1; c = b & 0x1F; least = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { need = 2; c = b & 0x0F; least = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { need = 3; c = b & 0x07; least = 0x10000; }
        // Counts the lead and the continuation bytes accepted so far. A byte that breaks the
        // sequence is not consumed: E2 82 41 gives U+FFFD and then "A".
        size_t taken = 1;
        bool good = need > 0;
        for (size_t k = 0; good && k < need; ++k)
        {
            if (i + taken >= utf8.size() || ((unsigned char)utf8[i + taken] & 0xC0) != 0x80)
                good = false;
            else
                c = (c << 6) | ((unsigned char)utf8[i + taken++] & 0x3F);
        }
        // Refuses overlong forms such as E0 80 80, values past U+10FFFF and encoded surrogates,
        // which keeps the output well-formed UTF-16.
        if (good && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            good = false;
        if (!good)
        {
            out.push_back(0xFFFD);
            i += taken;
            continue;
        }
        if (c >= 0x10000)
        {
            out.push_back((char16_t)(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back((char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
            out.push_back((char16_t)c);
        i += taken;
    }
    return out;
}

std::string KeyboardTextToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        // Asks whether this unit and the next form a pair; the increment then consumes the low
        // half. A lone half becomes U+FFFD, since UTF-8 has no form for it.
        if (SplitsSurrogatePair(text, i + 1))
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (IsHigh((char16_t)c) || IsLow((char16_t)c))
            c = 0xFFFD;
        if (c < 0x80)
            out.push_back((char)c);
        else if (c < 0x800)
        {
            out.push_back((char)(0xC0 | (c >> 6)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back((char)(0xE0 | (c >> 12)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back((char)(0xF0 | (c >> 18)));
            out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool SplitsSurrogatePair(std::u16string_view text, size_t offset)
{
    // Both ends of the text count as clean boundaries, and these tests also keep the two reads in
    // range.
    return offset > 0 && offset < text.size() && IsHigh(text[offset - 1]) && IsLow(text[offset]);
}

bool IsWellFormedUtf16(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Steps over the low half, which would otherwise be judged as a lone one on the next pass.
        if (SplitsSurrogatePair(text, i + 1))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return false;
    }
    return true;
}
