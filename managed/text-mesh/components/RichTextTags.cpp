#include "managed/text-mesh/components/RichTextTags.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        enum class ScanState
        {
            Name,
            ValueStart,
            Number,
            String,
            Colour,
            Skip,
        };

        uint8_t Single(const char16_t* chars, int32_t at) { return static_cast<uint8_t>(17 * HexDigitValue(chars[at])); }
        uint8_t Pair(const char16_t* chars, int32_t at) { return static_cast<uint8_t>(16 * HexDigitValue(chars[at]) + HexDigitValue(chars[at + 1])); }
    }

    MTX_TagParser::ScanResult MTX_TagParser::Scan(const int32_t* chars, int32_t length, int32_t startIndex, int32_t& endIndex)
    {
        tagAttributes[0] = TagAttribute();
        for (int32_t k = 1; k < 5; ++k)
            tagAttributes[k].nameHash = 0;
        endIndex = startIndex;
        int32_t a = 0;
        int32_t i = 0;
        tagUnit = TagUnit::Pixels;
        ScanState state = ScanState::Name;
        bool spaceSeen = false;
        // The next attribute record, cleared; a ninth one rejects the tag.
        auto nextAttribute = [&]() {
            ++a;
            if (a >= kAttributeCount)
                return false;
            tagAttributes[a] = TagAttribute();
            return true;
        };
        for (;;)
        {
            const int64_t p = static_cast<int64_t>(startIndex) + i;
            if (p < 0 || p >= length || chars[p] == 0 || i >= kTagCapacity || chars[p] == '<')
                return ScanResult::Rejected;
            if (chars[p] == '>')
                break;
            // The buffer holds UTF-16 units; hashes are of what it holds, so
            // a value read back from it hashes alike.
            const char16_t ch = static_cast<char16_t>(chars[p]);
            tagChars[i] = ch;
            TagAttribute& at = tagAttributes[a];
            switch (state)
            {
            case ScanState::Name:
                if (ch == u'=')
                    state = ScanState::ValueStart;
                else if (ch == u' ')
                {
                    if (spaceSeen || !nextAttribute())
                        return ScanResult::Rejected;
                    spaceSeen = true;
                }
                else
                    at.nameHash = static_cast<int32_t>(static_cast<uint32_t>(at.nameHash) * 7u + ch);
                break;
            case ScanState::ValueStart:
                if (ch == u'+' || ch == u'-' || ch == u'.' || (ch >= u'0' && ch <= u'9'))
                {
                    at.valueType = TagValueKind::Numeric;
                    at.valueStart = i;
                    ++at.valueLength;
                    state = ScanState::Number;
                }
                else if (ch == u'#')
                {
                    at.valueType = TagValueKind::ColorCode;
                    at.valueStart = i;
                    ++at.valueLength;
                    state = ScanState::Colour;
                }
                else if (ch == u'"')
                {
                    at.valueType = TagValueKind::String;
                    at.valueStart = i + 1;
                    state = ScanState::String;
                }
                else
                {
                    at.valueType = TagValueKind::String;
                    at.valueStart = i;
                    at.valueHash = static_cast<int32_t>((static_cast<uint32_t>(at.valueHash) * 33u) ^ ch);
                    ++at.valueLength;
                    state = ScanState::String;
                }
                break;
            case ScanState::Number:
                if (ch == u'p' || ch == u'e' || ch == u'%' || ch == u' ')
                {
                    if (!nextAttribute())
                        return ScanResult::Rejected;
                    if (ch == u'e')
                        tagUnit = TagUnit::EmUnits;
                    else if (ch == u'%')
                        tagUnit = TagUnit::Percentage;
                    // The ending character is looked at by the skip rule.
                    state = ch == u' ' ? ScanState::Name : ScanState::Skip;
                }
                else
                    ++at.valueLength;
                break;
            case ScanState::String:
                if (ch == u'"')
                {
                    if (!nextAttribute())
                        return ScanResult::Rejected;
                    state = ScanState::Skip;
                }
                else
                {
                    at.valueHash = static_cast<int32_t>((static_cast<uint32_t>(at.valueHash) * 33u) ^ ch);
                    ++at.valueLength;
                }
                break;
            case ScanState::Colour:
                if (ch == u' ')
                {
                    if (!nextAttribute())
                        return ScanResult::Rejected;
                    state = ScanState::Name;
                }
                else
                    ++at.valueLength;
                break;
            case ScanState::Skip:
                if (ch == u' ')
                    state = ScanState::Name;
                break;
            }
            ++i;
        }
        endIndex = startIndex + i;
        tagChars[i] = 0;
        tagLength = i;

        const int32_t name = tagAttributes[0].nameHash;
        const bool closesNoParse = name == TagName::kClose_noparse || name == TagName::kCLOSE_NOPARSE;
        if (closesNoParse)
        {
            noParseActive = false;
            return ScanResult::Accepted;
        }
        if (noParseActive)
            return ScanResult::Rejected;
        return ScanResult::Scanned;
    }

    std::u16string_view MTX_TagParser::ValueText(const TagAttribute& attribute) const
    {
        const int32_t start = attribute.valueStart;
        const int32_t count = attribute.valueLength;
        if (start <= 0 || count <= 0 || start >= kTagCapacity)
            return {};
        const int32_t end = start + count < kTagCapacity ? start + count : kTagCapacity;
        return std::u16string_view(tagChars + start, static_cast<size_t>(end - start));
    }

    bool MTX_TagParser::IsColorShortcut() const
    {
        return tagLength > 0 && tagChars[0] == u'#' && (tagLength == 4 || tagLength == 5 || tagLength == 7 || tagLength == 9);
    }

    Color32 ParseHexColor(const char16_t* c, int32_t n)
    {
        switch (n)
        {
        case 4: return Color32(Single(c, 1), Single(c, 2), Single(c, 3), 255);
        case 5: return Color32(Single(c, 1), Single(c, 2), Single(c, 3), Single(c, 4));
        case 7: return Color32(Pair(c, 1), Pair(c, 3), Pair(c, 5), 255);
        case 9: return Color32(Pair(c, 1), Pair(c, 3), Pair(c, 5), Pair(c, 7));
        case 10: return Color32(Single(c, 7), Single(c, 8), Single(c, 9), 255);
        case 11: return Color32(Single(c, 7), Single(c, 8), Single(c, 9), Single(c, 10));
        case 13: return Color32(Pair(c, 7), Pair(c, 9), Pair(c, 11), 255);
        case 15: return Color32(Pair(c, 7), Pair(c, 9), Pair(c, 11), Pair(c, 13));
        default: return Color32(255, 255, 255, 255);
        }
    }

    Color32 ParseHexColorAt(const char16_t* c, int32_t start, int32_t length)
    {
        if (length == 7)
            return Color32(Pair(c, start + 1), Pair(c, start + 3), Pair(c, start + 5), 255);
        if (length == 9)
            return Color32(Pair(c, start + 1), Pair(c, start + 3), Pair(c, start + 5), Pair(c, start + 7));
        return Color32(255, 255, 255, 255);
    }

    float ParseTagNumber(const char16_t* c, int32_t start, int32_t length, int32_t& lastIndex)
    {
        if (start == 0)
        {
            lastIndex = 0;
            return kNoTagNumber;
        }
        const int32_t end = start + length;
        int32_t i = start;
        float sign = 1.0f;
        if (i < end && c[i] == u'+')
            ++i;
        else if (i < end && c[i] == u'-')
        {
            sign = -1.0f;
            ++i;
        }
        float value = 0.0f;
        float factor = 1.0f;
        bool fraction = false;
        for (; i < end; ++i)
        {
            const char16_t ch = c[i];
            if (ch >= u'0' && ch <= u'9')
            {
                const float digit = static_cast<float>(ch - u'0');
                if (!fraction)
                    value = value * 10.0f + sign * digit;
                else
                {
                    value = value + factor * digit * sign;
                    factor *= 0.1f;
                }
            }
            else if (ch == u'.')
            {
                fraction = true;
                factor = 0.1f;
            }
            else if (ch == u',')
            {
                lastIndex = i + 1 < end && c[i + 1] == u' ' ? i + 1 : i;
                return value;
            }
        }
        lastIndex = end;
        return value;
    }

    float ParseTagNumber(const char16_t* c, int32_t start, int32_t length)
    {
        int32_t lastIndex = 0;
        return ParseTagNumber(c, start, length, lastIndex);
    }

    int32_t ParseTagNumberList(const char16_t* c, int32_t start, int32_t length, float* values)
    {
        if (length <= 0)
            return 0;
        const int32_t end = start + length;
        int32_t count = 0;
        for (;;)
        {
            int32_t lastIndex = 0;
            const float value = ParseTagNumber(c, start, end - start, lastIndex);
            if (count < MTX_TagParser::kNumberCount)
                values[count++] = value;
            if (lastIndex >= end)
                return count;
            // A number always ends at or after where it began.
            start = lastIndex + 1;
        }
    }
}
