/*
 * Scans a UTF-16 string from left to right for markup tags and writes a record for each recognised
 * one, with its place, flags and parsed value. GetFormatString drives the scan: MatchTag finds the
 * name, then a position passed by reference moves on through ReadValue or ParseQuadAttributes to
 * the ">", which gives the tag's length and the place to go on from. The numbers MatchTag returns
 * are indices into kNames and select both the flag and the parser. After the scan, Nests checks
 * the whole list, and one mismatch empties it.
 */
#include "Modules/TextRendering/RichTextMarkup.h"

#include <charconv>
#include <string>

#include "Runtime/Math/ColorUtility.h"

namespace
{
    // In matching order.
    const char* const kNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
    constexpr int kNameCount = 10;
    // Names 0 to 5 are tags and index kFlagOfName; 6 to 9 count only inside a quad. The switch in
    // ParseQuadAttributes and the tests on k in GetFormatString write these numbers out, so a name
    // inserted in the middle shifts them all.
    constexpr int kQuad = 5;
    const int32_t kFlagOfName[] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatQuad};

    struct Text
    {
        const uint16_t* units;
        int32_t length;
        // Gives 0 outside the string, which equals none of the markup characters, so callers can
        // look ahead without a bounds check.
        uint16_t At(int32_t i) const { return i >= 0 && i < length ? units[i] : 0; }
    };

    // The name's letters against the text's low bytes, A to Z folded; p is
    // set after the name. The text may not end inside the name.
    bool NameAt(const Text& text, int32_t at, const char* name, int32_t& p)
    {
        int32_t i = at;
        for (const char* c = name; *c != '\0'; ++c, ++i)
        {
            if (i >= text.length)
                return false;
            uint8_t unit = static_cast<uint8_t>(text.units[i] & 0xFF);
            if (unit >= 'A' && unit <= 'Z')
                unit = static_cast<uint8_t>(unit + 32);
            if (unit != static_cast<uint8_t>(*c))
                return false;
        }
        p = i;
        return true;
    }

    // The name number of a tag at i (-1 for none), its kind and the position after its name.
    int MatchTag(const Text& text, int32_t i, bool& closing, int32_t& p)
    {
        if (text.At(i) != '<' || i + 1 == text.length)
            return -1;
        closing = text.At(i + 1) == '/';
        const int32_t nameStart = closing ? i + 2 : i + 1;
        for (int k = 0; k < kNameCount; ++k)
        {
            int32_t after = 0;
            if (!NameAt(text, nameStart, kNames[k], after) || after >= text.length)
                continue;
            const uint16_t next = text.units[after];
            // The unit after the name decides: in "<big>" the name "b" fits but "i" follows, so
            // the loop goes on and ends at -1. A closing tag takes no value, and only quad may be
            // followed by a space, where its attributes start.
            if ((next == '=' && !closing) || next == '>' || (next == ' ' && k == kQuad))
            {
                p = after;
                return k;
            }
        }
        return -1;
    }

    // The value after "=" at p, narrowed to bytes; p ends on its terminator.
    std::string ReadValue(const Text& text, int32_t& p, bool stopAtSpace)
    {
        std::string value;
        // Without "=" the value is empty and p does not move, so "<size>" gives size 0.
        if (text.At(p) != '=' || p >= text.length)
            return value;
        ++p;
        while (p < text.length && text.units[p] != '>' && !(stopAtSpace && text.units[p] == ' '))
            value.push_back(static_cast<char>(text.units[p++] & 0xFF));
        // Quotes are stripped only when something stands between them; a bare pair of quotes is
        // kept as the value.
        if (value.size() > 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }

    // Leading white space, an optional sign, decimal digits; 0 without
    // digits. Held to the range of int.
    int32_t ParseInteger(const std::string& value)
    {
        size_t i = 0;
        while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
            ++i;
        bool negative = false;
        if (i < value.size() && (value[i] == '+' || value[i] == '-'))
            negative = value[i++] == '-';
        int64_t result = 0;
        for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        {
            result = result * 10 + (value[i] - '0');
            // Capping after each digit keeps the next multiplication inside 64 bits. The cap is
            // one above the largest int so that a negative number can reach -2147483648; a
            // positive one is lowered to 2147483647 below.
            if (result > 2147483648LL)
                result = 2147483648LL;
        }
        result = negative ? -result : result;
        if (result > 2147483647LL)
            result = 2147483647LL;
        return static_cast<int32_t>(result);
    }

    // A decimal floating-point number as "%f" reads one, in every locale.
    bool ParseFloat(const std::string& value, float& out)
    {
        size_t i = 0;
        while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
            ++i;
        // std::from_chars takes no leading plus, so it is skipped here. "+-5" keeps its plus and
        // therefore fails instead of reading as -5.
        if (i < value.size() && value[i] == '+' && i + 1 < value.size() && value[i + 1] != '-')
            ++i;
        float result = 0.0f;
        const char* begin = value.data() + i;
        const char* end = value.data() + value.size();
        const std::from_chars_result parsed = std::from_chars(begin, end, result);
        // On failure out keeps its value, so an unreadable width stays 1 and an unreadable x stays
        // 0.
        if (parsed.ptr == begin || parsed.ec != std::errc())
            return false;
        out = result;
        return true;
    }

    ColorRGBA32 ParseColor(const std::string& value)
    {
        ColorRGBA32 color(0xFFFFFFFFu);
        // White is set again on failure, so the result does not depend on what the parser left in
        // color.
        if (!ParseHtmlColor(core::string(value.c_str(), value.size(), kMemString), &color))
            color = ColorRGBA32(0xFFFFFFFFu);
        return color;
    }

    // On entry p is on the unit after "quad"; on return it is on ">" or at the end of the text. A
    // unit that starts no "name=" is stepped over, and a match moves p past the name, so each pass
    // makes progress.
    void ParseQuadAttributes(const Text& text, int32_t& p, FormatChange& format)
    {
        while (p < text.length && text.units[p] != '>')
        {
            int matched = -1;
            int32_t after = 0;
            for (int k = 0; k < kNameCount; ++k)
                if (NameAt(text, p, kNames[k], after) && after < text.length && text.units[after] == '=')
                {
                    matched = k;
                    break;
                }
            if (matched < 0)
            {
                ++p;
                continue;
            }
            p = after;
            switch (matched)
            {
                case 2:
                    format.flags |= kFormatColor;
                    format.color = ParseColor(ReadValue(text, p, true));
                    break;
                case 3:
                    format.flags |= kFormatSize;
                    format.size = ParseInteger(ReadValue(text, p, true));
                    break;
                case 4:
                    format.flags |= kFormatMaterial;
                    format.material = ParseInteger(ReadValue(text, p, true));
                    break;
                case 6:
                case 7:
                case 8:
                case 9:
                {
                    // The order follows kNames: "width=2" matches name 8 and writes fields[2].
                    float* const fields[] = {&format.x, &format.y, &format.width, &format.height};
                    ParseFloat(ReadValue(text, p, true), *fields[matched - 6]);
                    break;
                }
                default:
                    break;
            }
        }
    }

    // Flags of opening tags wait on a stack, and a closing tag must equal the top.
    // "<b><i></b></i>" stacks 1 and 2, then the close of 1 meets 2 and the check fails. A tag left
    // open fails too; an empty list passes.
    bool Nests(const std::vector<FormatChange>& formats)
    {
        std::vector<int32_t> stack;
        for (const FormatChange& format : formats)
        {
            if ((format.flags & kFormatClosing) == 0)
            {
                stack.push_back(format.flags);
                continue;
            }
            if (stack.empty() || stack.back() != (format.flags & ~kFormatClosing))
                return false;
            stack.pop_back();
        }
        return stack.empty();
    }
}

void GetFormatString(const uint16_t* units, int32_t length, std::vector<FormatChange>& formats)
{
    formats.clear();
    if (units == nullptr || length <= 0)
        return;
    const Text text{units, length};
    int32_t i = 0;
    while (i < length)
    {
        bool closing = false;
        int32_t p = 0;
        const int k = MatchTag(text, i, closing, p);
        // The attribute names are no tags: such text stays plain, and the
        // string's other tags keep working.
        if (k < 0 || k > kQuad)
        {
            ++i;
            continue;
        }
        FormatChange format;
        format.start = i;
        format.flags = kFlagOfName[k] | (closing ? kFormatClosing : 0);
        if (!closing)
        {
            if (k == 2)
                format.color = ParseColor(ReadValue(text, p, false));
            else if (k == 3)
                format.size = ParseInteger(ReadValue(text, p, false));
            else if (k == 4)
                format.material = ParseInteger(ReadValue(text, p, false));
            else if (k == kQuad)
                ParseQuadAttributes(text, p, format);
        }
        // A tag that never reaches ">" covers the rest of the string.
        format.length = (p < length ? p : length - 1) - format.start + 1;
        // For "<b>" at index 0, p is 2 and the length 3. For an unfinished "<quad x=1", p is 9,
        // one past the last unit, and the length is 9.
        formats.push_back(format);
        if (k == kQuad && !closing)
        {
            // The copy carries the attribute flags too, or Nests could not pair the two: a quad
            // with a size has 0x28 and its close 0x8028. As the quad is closed at once, a written
            // "</quad>" finds no partner and empties the list.
            FormatChange close = format;
            close.flags |= kFormatClosing;
            close.length = 0;
            formats.push_back(close);
        }
        i = p + 1;
    }
    if (!Nests(formats))
        formats.clear();
}
