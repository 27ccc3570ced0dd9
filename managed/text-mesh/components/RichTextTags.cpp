/*
 * Reads one rich text tag out of a text's characters and applies it to the running state that text
 * layout uses. ValidateRichTextTag lets MTX_TagScan split the tag into hashed names and value
 * ranges, handles the bare hex colour itself, and hands the rest to ApplyTag. ApplyTag packs the
 * scan into TagArgs and offers it to the Apply groups in turn until one knows the name. Opening
 * tags mostly set an active value and put it on a stack, and closing tags take the previous value
 * back. The scan buffers are filled afresh by each scan, so values must be read before the next
 * one.
 */
#include "managed/text-mesh/components/RichTextTags.h"
#include "managed/text-mesh/components/TextGeometry.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // What the scanner expects at the current character. A tag moves from Name to ValueStart
        // at the equals sign, then to Number, String or Colour by the value's first character, and
        // back to Name at the space before the next attribute.
        enum class ScanState
        {
            Name,
            ValueStart,
            Number,
            String,
            Colour,
            Skip,
        };

        // A single hex digit stands for itself doubled, hence the factor 17: F gives 255 and 8
        // gives 136, the same as 88 written out.
        uint8_t Single(const char16_t* chars, int32_t at) { return static_cast<uint8_t>(17 * MTX_TextGeometry::HexDigitToInt(chars[at])); }
        // Two hex digits, high one first: 8F gives 16 * 8 + 15 = 143.
        uint8_t Pair(const char16_t* chars, int32_t at) { return static_cast<uint8_t>(16 * MTX_TextGeometry::HexDigitToInt(chars[at]) + MTX_TextGeometry::HexDigitToInt(chars[at + 1])); }
    }

    // startIndex is the character after the opening bracket. On success endIndex is the closing
    // bracket; on a rejection in the loop it stays at startIndex. For size=50% the first attribute
    // gets valueStart 5 and valueLength 2, the unit becomes Percentage and tagLength is 8.
    // Accepted means the tag was fully handled here, Scanned that the caller must still apply it.
    MTX_TagScan::ScanResult MTX_TagScan::Scan(const int32_t* chars, int32_t length, int32_t startIndex, int32_t& endIndex)
    {
        // Every record starts empty: a value left from an earlier tag would
        // make a later one seem to have an attribute it lacks.
        for (int32_t k = 0; k < kAttributeCount; ++k)
            tagAttributes[k] = TagAttribute();
        endIndex = startIndex;
        int32_t a = 0;
        int32_t i = 0;
        // One unit serves the whole tag, not each attribute, and it is pixels unless a number ends
        // in e or %.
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
            // Summed in 64 bits, so a startIndex near the int32 limit cannot wrap round into a
            // valid index.
            const int64_t p = static_cast<int64_t>(startIndex) + i;
            if (p < 0 || p >= length || chars[p] == 0 || i >= kTagCapacity || chars[p] == '<')
                return ScanResult::Rejected;
            // The closing bracket ends the tag in whatever state the scan is, also inside a quoted
            // value.
            if (chars[p] == '>')
                break;
            // The buffer holds UTF-16 units; hashes are of what it holds, so
            // a value read back from it hashes alike.
            const char16_t ch = static_cast<char16_t>(chars[p]);
            tagChars[i] = ch;
            TagAttribute& at = tagAttributes[a];
            switch (state)
            {
            // Names are kept only as a hash, computed in unsigned arithmetic so that overflow
            // wraps instead of being undefined.
            case ScanState::Name:
                if (ch == u'=')
                    state = ScanState::ValueStart;
                else if (ch == u' ')
                {
                    // One space read in this state is allowed per tag. Spaces that follow a value
                    // are consumed by the value states or by Skip and do not count towards it.
                    if (spaceSeen || !nextAttribute())
                        return ScanResult::Rejected;
                    spaceSeen = true;
                }
                else
                    at.nameHash = static_cast<int32_t>(static_cast<uint32_t>(at.nameHash) * 7u + ch);
                break;
            case ScanState::ValueStart:
                // The first character alone decides the value's kind, so a name that begins with a
                // digit is read as a number.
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
                    // The length counts the # sign, so #RRGGBB has length 7. The colour readers
                    // rely on that count.
                    ++at.valueLength;
                    state = ScanState::Colour;
                }
                else if (ch == u'"')
                {
                    at.valueType = TagValueKind::String;
                    // The value begins after the quote, and the quote is not hashed. A quoted and
                    // an unquoted spelling of the same word therefore give the same hash.
                    at.valueStart = i + 1;
                    state = ScanState::String;
                }
                else
                {
                    at.valueType = TagValueKind::String;
                    at.valueStart = i;
                    // An unquoted word hashes its first character here, with the same step that
                    // the String state uses for the rest.
                    at.valueHash = static_cast<int32_t>((static_cast<uint32_t>(at.valueHash) * 33u) ^ ch);
                    ++at.valueLength;
                    state = ScanState::String;
                }
                break;
            case ScanState::Number:
                // A unit letter or a space ends the number. The record advances at once, so
                // whatever follows belongs to the next attribute; 20px has valueLength 2, and its
                // x is passed over by Skip.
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
                // Only a quote ends a text value before the closing bracket. Spaces in an unquoted
                // word are part of it, so further attributes can follow a text value only if that
                // value ended with a quote.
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
                // Colour digits are not hashed or checked here; the range is recorded and turned
                // into a colour when the tag is applied.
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
                // Passes over the rest of a unit, such as the m of em, or anything after a closing
                // quote. The record was already advanced when the value ended, so the space
                // changes only the state.
                if (ch == u' ')
                    state = ScanState::Name;
                break;
            }
            ++i;
        }
        endIndex = startIndex + i;
        // The capacity test comes before the test for the closing bracket, so i is below
        // kTagCapacity here and the terminator has a slot.
        tagChars[i] = 0;
        tagLength = i;

        const int32_t name = tagAttributes[0].nameHash;
        const bool closesNoParse = name == TagName::kClose_noparse || name == TagName::kCLOSE_NOPARSE;
        // Tested before the no-parse rejection below. The other way round, the closing tag would
        // be rejected with the rest and no-parse could not be ended by a tag.
        if (closesNoParse)
        {
            *noParseActive = false;
            return ScanResult::Accepted;
        }
        if (*noParseActive)
            return ScanResult::Rejected;
        return ScanResult::Scanned;
    }

    // The view points into the scan buffer and holds only until that buffer is filled again. It is
    // empty for an attribute without a value.
    std::u16string_view MTX_TagScan::ValueText(const TagAttribute& attribute) const
    {
        const int32_t start = attribute.valueStart;
        const int32_t count = attribute.valueLength;
        // A value follows at least an equals sign, so a scanned value cannot start at 0; 0 marks
        // an attribute that has none.
        if (start <= 0 || count <= 0 || start >= kTagCapacity)
            return {};
        const int32_t end = start + count < kTagCapacity ? start + count : kTagCapacity;
        return std::u16string_view(tagChars + start, static_cast<size_t>(end - start));
    }

    bool MTX_TagScan::IsColorShortcut() const
    {
        // The bare forms are #RGB, #RGBA, #RRGGBB and #RRGGBBAA, with the # sign counted in the
        // length. Digits are not checked here.
        return tagLength > 0 && tagChars[0] == u'#' && (tagLength == 4 || tagLength == 5 || tagLength == 7 || tagLength == 9);
    }

    // n is the length of the whole tag, and it alone tells both the notation and where the digits
    // are. Lengths 4 to 9 are a bare colour with digits from index 1; lengths 10 to 15 have
    // color=# in front, seven characters, so digits start at index 7. The bare tag #F80 gives 255,
    // 136, 0 with full alpha.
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
        // Seven characters of prefix and six digits make 13: for color=#FF8000 the pairs at 7, 9
        // and 11 give 255, 128 and 0.
        case 13: return Color32(Pair(c, 7), Pair(c, 9), Pair(c, 11), 255);
        case 15: return Color32(Pair(c, 7), Pair(c, 9), Pair(c, 11), Pair(c, 13));
        default: return Color32(255, 255, 255, 255);
        }
    }

    // Reads a colour anywhere in the tag, from a value's own start and length, where start is the
    // # sign. Only the six and eight digit forms are known here; a value of another length, or a
    // missing one, gives opaque white.
    Color32 ParseHexColorAt(const char16_t* c, int32_t start, int32_t length)
    {
        if (length == 7)
            return Color32(Pair(c, start + 1), Pair(c, start + 3), Pair(c, start + 5), 255);
        if (length == 9)
            return Color32(Pair(c, start + 1), Pair(c, start + 3), Pair(c, start + 5), Pair(c, start + 7));
        return Color32(255, 255, 255, 255);
    }

    // Reads one number from a value range and reports through lastIndex where it stopped: at end,
    // or at a comma or the space after it. Characters that are no digit, point or comma are passed
    // over without ending the number, so a range without digits yields 0.
    float ParseTagNumber(const char16_t* c, int32_t start, int32_t length, int32_t& lastIndex)
    {
        // Start 0 means the attribute has no value. It gets the marker kNoTagNumber, so that
        // callers can tell it from a written 0.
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
                // The sign goes into each digit, so a negative number grows downwards: -12.5 runs
                // through -1, -12 and, with the factor 0.1, -12.5.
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
                // A single space after the comma is counted as part of the separator, so the next
                // number starts right behind it in both 1,2 and 1, 2.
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

    // Reads numbers separated by commas and returns how many were stored. values must have room
    // for kNumberCount entries; numbers beyond that are read but dropped, so the count does not
    // exceed it. For 0,5,12 it stores 0, 5 and 12 and returns 3.
    int32_t ParseTagNumberList(const char16_t* c, int32_t start, int32_t length, float* values)
    {
        if (length <= 0)
            return 0;
        // end stays fixed while start moves, so each call below gets just the part not yet read.
        const int32_t end = start + length;
        int32_t count = 0;
        for (;;)
        {
            int32_t lastIndex = 0;
            const float value = ParseTagNumber(c, start, end - start, lastIndex);
            if (count < MTX_TagScan::kNumberCount)
                values[count++] = value;
            // Reaching end means no comma stopped the last number, so there is no further one.
            if (lastIndex >= end)
                return count;
            // A number always ends at or after where it began.
            start = lastIndex + 1;
        }
    }
}

// ---- the tag table: what each accepted tag does to a text's running state ----

#include "Platform/ManagedRuntime/Format.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/SpriteFlipbook.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Utility/SaturatingToInt.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        namespace N = TagName;
        namespace V = TagValue;

        constexpr bool Either(int32_t hash, int32_t lower, int32_t upper) { return hash == lower || hash == upper; }

        // Knows the fixed colour words by the hash of their value. For an unknown word it returns
        // false and leaves colour untouched.
        bool ColourKeyword(int32_t hash, Color32& colour)
        {
            switch (hash)
            {
            case V::kred: colour = Color32(255, 0, 0, 255); return true;
            case V::kgreen: colour = Color32(0, 255, 0, 255); return true;
            case V::kblue: colour = Color32(0, 0, 255, 255); return true;
            case V::kwhite: colour = Color32(255, 255, 255, 255); return true;
            case V::kblack: colour = Color32(0, 0, 0, 255); return true;
            case V::kyellow: colour = Color32(255, 235, 4, 255); return true;
            case V::korange: colour = Color32(255, 128, 0, 255); return true;
            case V::kpurple: colour = Color32(160, 32, 240, 255); return true;
            default: return false;
            }
        }

        // Turns the alignment word into the value stored in activeAlignment. Each value is 512
        // plus one low bit, from 1 for left to 16 for flush. An unknown word leaves value as it
        // was.
        bool AlignmentKeyword(int32_t hash, int32_t& value)
        {
            switch (hash)
            {
            case V::kleft: value = 513; return true;
            case V::kcenter: value = 514; return true;
            case V::kright: value = 516; return true;
            case V::kjustified: value = 520; return true;
            case V::kflush: value = 528; return true;
            default: return false;
            }
        }

        // Assets load from the bundle's resources only, by folder and name,
        // so a text can at worst name a bundled asset.
        template <class T> mrt::Ref<T> LoadFromFolder(const mrt::Ref<mrt::String>& folder, std::u16string_view name)
        {
            // Folder and name are joined with nothing between them, so the folder setting has to
            // bring its own separator at the end. The callers treat a null result as an unknown
            // name and refuse the tag.
            const mrt::Ref<mrt::String> path = mrt::String::New(std::u16string(mrt::ViewOf(folder)) + std::u16string(name));
            return mrt::As<T>(Resources::Load(path));
        }

        const char16_t* UnitWord(TagUnit unit)
        {
            switch (unit)
            {
            case TagUnit::EmUnits: return u"font units";
            case TagUnit::Percentage: return u"percent";
            default: return u"pixels";
            }
        }

        void LogWidth(float value, TagUnit unit) { Debug::Log(mrt::Format(u"Table cell width: {0} {1}", value, UnitWord(unit))); }
    }

    // Returns whether the tag was recognised and applied. endIndex may already be at the closing
    // bracket when false comes back from ApplyTag, so a caller must go by the result and not by
    // endIndex.
    bool MTX_TextBase::ValidateRichTextTag(const mrt::Ref<mrt::Array<int32_t>>& chars, int32_t startIndex, int32_t& endIndex)
    {
        // The scan works in the text's own buffers and gets noParseActive by address, because Scan
        // itself clears that flag at the closing no-parse tag.
        MTX_TagScan scan{TagChars()->begin(), TagAttributes()->begin(), &noParseActive};
        switch (scan.Scan(chars->begin(), chars->Length(), startIndex, endIndex))
        {
        case MTX_TagScan::ScanResult::Rejected: return false;
        case MTX_TagScan::ScanResult::Accepted: return true;
        case MTX_TagScan::ScanResult::Scanned: break;
        }
        // A bare colour has no name to look up, so it is recognised by its form before the tag
        // table is tried. It goes on the same stack as the named colour tag, so the closing colour
        // tag ends either.
        if (scan.IsColorShortcut())
        {
            tagColor = ParseHexColor(scan.tagChars, scan.tagLength);
            colorStack.Add(tagColor);
            return true;
        }
        return ApplyTag(scan, startIndex);
    }

    // Derives the scale from font units to layout units for the active font and size, so it has to
    // run after either of them changes. With size 36, designSize 90 and metricScale 1 the result
    // is 0.4 for a flat projection and 0.04 otherwise. Without face metrics the old scale stays.
    void MTX_TextBase::RecomputeFontScale()
    {
        if (!activeFont || !activeFont->faceMetrics)
            return;
        const MTX_FaceMetrics& face = *activeFont->faceMetrics;
        fontScale = activeFontSize / face.designSize * face.metricScale * (flatProjection ? 1.0f : 0.1f);
    }

    // The unit that most tags multiply an em value by. It takes the metrics from fontAsset, not
    // from the active font, but applies the current fontScale. With tabAdvance 40, ten spaces to a
    // tab and a scale of 0.5 it is 2. Without metrics it is 0, so such values collapse to nothing.
    float MTX_TextBase::SpaceWidth() const
    {
        if (!fontAsset || !fontAsset->faceMetrics)
            return 0.0f;
        return fontScale * fontAsset->faceMetrics->tabAdvance / static_cast<float>(fontAsset->tabWidthInSpaces);
    }

    // What the tag groups read of the scanned tag: its first attribute, its
    // characters, unit and number, and the faces it is measured against.
    struct MTX_TextBase::TagArgs
    {
        const MTX_TagScan& scan;
        const TagAttribute* attributes;
        // Always attributes[0], whose name selects the tag; further attributes are read through
        // the pointer above.
        const TagAttribute& tag;
        const char16_t* chars;
        TagUnit unit;
        // kNoTagNumber when the tag has no value, so test hasNumber before using it.
        float v;
        // True when the first attribute has a value at all. A text value without digits also sets
        // it and reads as 0.
        bool hasNumber;
        // v taken as a percentage of marginRectWidth: 50 in a width of 300 gives 150. It is filled
        // in for every tag but has meaning only when the unit is Percentage.
        float percentOfWidth;
        // The face metrics of the text's own font (spacing and offsets).
        const MTX_FaceMetrics* ownFace;
        // The face metrics of the font in force at this point of the text, which a font tag can
        // change; null when there is none.
        const MTX_FaceMetrics* activeFace;
        // Index in the source text of the first character after the opening bracket. Adding an
        // attribute's valueStart gives that value's place in the source text.
        int32_t startIndex;
    };

    // Removes one level of a nested style and clears its bit when none is left: after two opening
    // bold tags, the first closing tag keeps the text bold and the second ends it.
    void MTX_TextBase::CloseStyle(int32_t bit)
    {
        if (styleNesting.Remove(bit) == 0)
            activeStyleBits &= ~bit;
    }

    // The bold, italic and weight tags and the underline, strikethrough and highlight decorations.
    std::optional<bool> MTX_TextBase::ApplyStyleTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        // The decoration takes its colour from a second attribute named color, otherwise from the
        // text colour in force. In u color=#FF0000 the second attribute starts at index 8 with
        // length 7. The colour is fixed at the opening tag, so a later colour tag does not change
        // it.
        auto openDecoration = [&](int32_t bit, Color32& colour, TagStack<Color32>& stack) {
            activeStyleBits |= bit;
            styleNesting.Add(bit);
            const TagAttribute& second = attributes[1];
            colour = Either(second.nameHash, N::kcolor, N::kCOLOR) ? ParseHexColorAt(chars, second.valueStart, second.valueLength) : tagColor;
            stack.Add(colour);
            return true;
        };
        // A style in styleBits belongs to the text as a whole and not to a tag, so a closing tag
        // must not end it.
        auto closeDecoration = [&](int32_t bit, Color32& colour, TagStack<Color32>& stack) {
            if ((styleBits & bit) != 0)
                return true;
            colour = stack.Remove();
            CloseStyle(bit);
            return true;
        };
        switch (a.tag.nameHash)
        {
        case N::kb:
        case N::kB:
            activeStyleBits |= StyleBold;
            styleNesting.Add(StyleBold);
            // Bold is both a style bit and a weight. The weight goes on weightStack, so that the
            // closing tag can return to the weight that was in force before.
            activeWeight = 700;
            weightStack.Add(700);
            return true;
        case N::kClose_b:
        case N::kCLOSE_B:
            if ((styleBits & StyleBold) == 0)
            {
                // The weight comes back from its stack on each closing tag, while the bit falls
                // only with the last nested level.
                activeWeight = weightStack.Remove();
                CloseStyle(StyleBold);
            }
            return true;
        case N::ki:
        case N::kI:
            activeStyleBits |= StyleItalic;
            styleNesting.Add(StyleItalic);
            return true;
        case N::kClose_i:
        case N::kCLOSE_I: CloseStyle(StyleItalic); return true;
        case N::ku:
        case N::kU: return openDecoration(StyleUnderline, underlineColor, underlineColorStack);
        case N::kClose_u:
        case N::kCLOSE_U: return closeDecoration(StyleUnderline, underlineColor, underlineColorStack);
        case N::ks:
        case N::kS: return openDecoration(StyleStrikethrough, strikethroughColor, strikethroughColorStack);
        case N::kClose_s:
        case N::kCLOSE_S: return closeDecoration(StyleStrikethrough, strikethroughColor, strikethroughColorStack);
        case N::kmark:
        case N::kMARK:
            activeStyleBits |= StyleHighlight;
            styleNesting.Add(StyleHighlight);
            // The colour is the tag's own value here, not a second attribute. For mark=#FFFF0080
            // the last pair gives alpha 128; with no readable colour the highlight is opaque
            // white.
            highlightColor = ParseHexColorAt(chars, tag.valueStart, tag.valueLength);
            highlightColorStack.Add(highlightColor);
            return true;
        case N::kClose_mark:
        case N::kCLOSE_MARK: return closeDecoration(StyleHighlight, highlightColor, highlightColorStack);
        // No value means the name is not in this group, and ApplyTag goes on to the next. A
        // contained false is different: the name was known but the tag is refused, and the search
        // ends.
        default: return std::nullopt;
        }
    }

    // The subscript and superscript tags and the letter-case styles.
    std::optional<bool> MTX_TextBase::ApplyScriptOrCaseTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        // The size factor is applied before the shift, so the shift is measured at the reduced
        // size. With a script factor of 0.5, a shift of 20 and a fontScale of 1, the first level
        // moves the baseline by 10 and a second one inside it by 5 more. The old baseline is saved
        // first, for closeScript to restore.
        auto openScript = [&](int32_t bit, float shift) {
            const float factor = activeFace && activeFace->scriptSizeFactor > 0.0f ? activeFace->scriptSizeFactor : 1.0f;
            fontScaleFactor *= factor;
            baselineStack.Push(baselineShift);
            baselineShift += shift * fontScale * fontScaleFactor;
            styleNesting.Add(bit);
            activeStyleBits |= bit;
            return true;
        };
        auto closeScript = [&](int32_t bit) {
            // A closing tag without such a script open changes nothing, so it cannot take a
            // baseline that some other script saved.
            if ((activeStyleBits & bit) == 0)
                return true;
            if (fontScaleFactor < 1.0f)
            {
                const float factor = activeFace && activeFace->scriptSizeFactor > 0.0f ? activeFace->scriptSizeFactor : 1.0f;
                // The baseline is restored from the stack and not by subtracting the shift,
                // because fontScale may have changed between the two tags.
                baselineShift = baselineStack.Pop();
                fontScaleFactor /= factor;
            }
            CloseStyle(bit);
            return true;
        };
        switch (a.tag.nameHash)
        {
        case N::ksub:
        case N::kSUB: return openScript(StyleSubscript, activeFace ? activeFace->subscriptShift : 0.0f);
        case N::kClose_sub:
        case N::kCLOSE_SUB: return closeScript(StyleSubscript);
        case N::ksup:
        case N::kSUP: return openScript(StyleSuperscript, activeFace ? activeFace->superscriptShift : 0.0f);
        case N::kClose_sup:
        case N::kCLOSE_SUP: return closeScript(StyleSuperscript);
        case N::kallcaps:
        case N::kALLCAPS:
        case N::kuppercase:
        // The letter-case styles are plain bits without a nesting count: one closing tag ends the
        // style however often it was opened. The all-caps and uppercase names share a bit, so
        // either closes the other.
        case N::kUPPERCASE: activeStyleBits |= StyleUpperCase; return true;
        case N::kClose_allcaps:
        case N::kCLOSE_ALLCAPS:
        case N::kClose_uppercase:
        case N::kCLOSE_UPPERCASE: activeStyleBits &= ~StyleUpperCase; return true;
        case N::klowercase:
        case N::kLOWERCASE: activeStyleBits |= StyleLowerCase; return true;
        case N::kClose_lowercase:
        case N::kCLOSE_LOWERCASE: activeStyleBits &= ~StyleLowerCase; return true;
        case N::ksmallcaps:
        case N::kSMALLCAPS: activeStyleBits |= StyleSmallCaps; return true;
        case N::kClose_smallcaps:
        case N::kCLOSE_SMALLCAPS: activeStyleBits &= ~StyleSmallCaps; return true;
        case N::kfont_weight:
        case N::kFONT_WEIGHT:
        {
            if (!hasNumber)
                return false;
            // With bold set for the whole text, a weight tag is accepted but has no effect.
            if ((styleBits & StyleBold) != 0)
                return true;
            // The bit is cleared first and set again only for 700, so a lighter weight inside a
            // bold stretch is not drawn bold as well.
            activeStyleBits &= ~StyleBold;
            const int32_t w = UI::SaturatingToInt(v);
            if (w == 700)
            {
                activeWeight = 700;
                activeStyleBits |= StyleBold;
            }
            else if (w >= 100 && w <= 900 && w % 100 == 0)
                activeWeight = w;
            // Only the hundreds from 100 to 900 change the weight. Something like 450 keeps the
            // current one, but an entry is added all the same, so that the closing tag has its own
            // entry to remove.
            weightStack.Add(activeWeight);
            return true;
        }
        case N::kClose_font_weight:
        case N::kCLOSE_FONT_WEIGHT:
            activeWeight = weightStack.Remove();
            // Back at weight 400 the bold bit must go too, since the bit and the weight are kept
            // separately.
            if (activeWeight == 400)
                activeStyleBits &= ~StyleBold;
            return true;
        default: return std::nullopt;
        }
    }

    // The size, position, space, width, margin and line-height tags.
    std::optional<bool> MTX_TextBase::ApplySizeTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        switch (a.tag.nameHash)
        {
        case N::ksize:
        case N::kSIZE:
        {
            if (!hasNumber)
                return false;
            // Sizes are relative to fontSize, not to the size in force, so nested size tags do not
            // multiply. With fontSize 36, 2em gives 72, 50% gives 18, +5 gives 41, -5 gives 31 and
            // a plain 20 gives 20. Index 5 is the first character after size=, and a sign there
            // counts only when no e or % unit was given.
            float size = v;
            if (unit == TagUnit::EmUnits)
                size = v * fontSize;
            else if (unit == TagUnit::Percentage)
                size = v * fontSize / 100.0f;
            else if (chars[5] == u'+' || chars[5] == u'-')
                size = fontSize + v;
            activeFontSize = size;
            sizeStack.Add(size);
            // Has to follow the change of activeFontSize, as the scale is derived from it. Em
            // values in later tags depend on this scale too.
            RecomputeFontScale();
            return true;
        }
        case N::kClose_size:
        case N::kCLOSE_SIZE:
            // The stack gives the size that was in force before the tag, so the scale must be
            // derived again from it.
            activeFontSize = sizeStack.Remove();
            RecomputeFontScale();
            return true;
        case N::kpos:
        case N::kPOS:
            if (!hasNumber)
                return false;
            // Sets the pen to an absolute place on the line, whereas the space tag below moves it
            // on from where it is.
            cursorX = unit == TagUnit::Pixels ? v : unit == TagUnit::EmUnits ? v * SpaceWidth() : percentOfWidth;
            return true;
        case N::kClose_pos:
        // The pen is not moved back: text goes on from wherever it has got to.
        case N::kCLOSE_POS: posTagFlag = false; return true;
        case N::kspace:
        case N::kSPACE:
            if (!hasNumber || unit == TagUnit::Percentage)
                return false;
            // Added to the pen, so a negative number moves it back. A percentage was refused
            // above.
            cursorX += unit == TagUnit::Pixels ? v : v * SpaceWidth();
            return true;
        case N::kwidth:
        case N::kWIDTH:
            if (!hasNumber || unit == TagUnit::EmUnits)
                return false;
            // The width tag takes pixels or a percentage but no em values. There is no stack, so a
            // second width tag replaces the first and one closing tag ends both.
            layoutWidthLimit = unit == TagUnit::Pixels ? v : percentOfWidth;
            return true;
        case N::kClose_width:
        // -1 stands for no limit, and the margin tag below tests for exactly this value.
        case N::kCLOSE_WIDTH: layoutWidthLimit = -1.0f; return true;
        case N::kmargin:
        case N::kMARGIN:
        case N::kmargin_left:
        case N::kMARGIN_LEFT:
        case N::kmargin_right:
        case N::kMARGIN_RIGHT:
        {
            if (!hasNumber)
                return false;
            // A percentage is taken of what the width limit leaves over: in a width of 400, 10% is
            // 40 without a limit, but 10 with a limit of 300.
            float m = v;
            if (unit == TagUnit::EmUnits)
                m = v * SpaceWidth();
            else if (unit == TagUnit::Percentage)
                m = v * (marginRectWidth - (layoutWidthLimit != -1.0f ? layoutWidthLimit : 0.0f)) / 100.0f;
            // Negative margins count as 0, so a tag cannot widen the line beyond the text's
            // rectangle.
            m = std::max(m, 0.0f);
            // The plain margin tag matches neither one-sided name, so both flags come out true and
            // it sets both sides. A one-sided tag leaves the other side as it was.
            const bool left = !Either(tag.nameHash, N::kmargin_right, N::kMARGIN_RIGHT);
            const bool right = !Either(tag.nameHash, N::kmargin_left, N::kMARGIN_LEFT);
            if (left)
                marginLeftAbs = m;
            if (right)
                marginRightAbs = m;
            return true;
        }
        case N::kClose_margin:
        case N::kCLOSE_MARGIN:
            // The one closing tag clears both sides, also when only the left or right one had been
            // set.
            marginLeftAbs = 0.0f;
            marginRightAbs = 0.0f;
            return true;
        case N::kline_height:
        case N::kLINE_HEIGHT:
        {
            // A line height of 0 is refused, as it would set every following line on top of the
            // last.
            if (!hasNumber || v == 0.0f)
                return false;
            const float advance = ownFace ? ownFace->lineAdvance : 0.0f;
            // Em values and percentages both scale the own font's line advance. With an advance of
            // 100 and a fontScale of 0.4, 1.5em and 150% both give 60; pixels are taken as they
            // are.
            lineHeight = unit == TagUnit::Pixels ? v : unit == TagUnit::EmUnits ? v * (advance * fontScale) : fontScale * (advance * v / 100.0f);
            return true;
        }
        case N::kClose_line_height:
        // The closing tag stores LargeNegativeFloat and not 0, which keeps the cleared state apart
        // from any ordinary height.
        case N::kCLOSE_LINE_HEIGHT: lineHeight = LargeNegativeFloat; return true;
        default: return std::nullopt;
        }
    }

    // The indents, the character and monospace spacing, the vertical offset and the rotation and scale.
    std::optional<bool> MTX_TextBase::ApplySpacingTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        switch (a.tag.nameHash)
        {
        case N::kline_indent:
        case N::kLINE_INDENT:
            if (!hasNumber)
                return false;
            // The value is kept in lineIndent and also added to the pen at once, so the line on
            // which the tag stands is indented too.
            lineIndent = unit == TagUnit::Pixels ? v : unit == TagUnit::EmUnits ? v * SpaceWidth() : percentOfWidth;
            cursorX += lineIndent;
            return true;
        case N::kClose_line_indent:
        case N::kCLOSE_LINE_INDENT: lineIndent = 0.0f; return true;
        case N::kindent:
        case N::kINDENT:
            if (!hasNumber)
                return false;
            // Unlike the line indent, this one is stacked and sets the pen instead of adding to
            // it. Text after the tag therefore starts at the indent itself, wherever the pen was.
            tagIndent = unit == TagUnit::Pixels ? v : unit == TagUnit::EmUnits ? v * SpaceWidth() : percentOfWidth;
            indentStack.Add(tagIndent);
            cursorX = tagIndent;
            return true;
        case N::kClose_indent:
        // Only the stored indent returns to the enclosing one; the pen stays where it is on the
        // current line.
        case N::kCLOSE_INDENT: tagIndent = indentStack.Remove(); return true;
        case N::kcspace:
        case N::kCSPACE:
            if (!hasNumber || unit == TagUnit::Percentage)
                return false;
            // A percentage has no meaning for a gap between letters and was refused above, so what
            // is not pixels is an em value here.
            activeLetterGap = unit == TagUnit::Pixels ? v : v * SpaceWidth();
            return true;
        case N::kClose_cspace:
        case N::kCLOSE_CSPACE:
            if (isParsingTag)
            {
                // The gap after the last spaced character is taken back.
                if (charCount > 0)
                {
                    // With a gap of 5 and the pen at 100, the pen goes back to 95. The last
                    // character's stored nextPenX has to follow, or it would disagree with the
                    // pen.
                    cursorX -= activeLetterGap;
                    if (layoutInfo && static_cast<size_t>(charCount - 1) < layoutInfo->characters.size())
                        layoutInfo->characters[static_cast<size_t>(charCount - 1)].nextPenX = cursorX;
                }
                // Cleared only after the gap was taken back, since the subtraction above needs its
                // value.
                activeLetterGap = 0.0f;
            }
            return true;
        case N::kmspace:
        case N::kMSPACE:
            if (!hasNumber || unit == TagUnit::Percentage)
                return false;
            // 0 means normal advances, which is what the closing tag stores.
            monoAdvance = unit == TagUnit::Pixels ? v : v * SpaceWidth();
            return true;
        case N::kClose_mspace:
        case N::kCLOSE_MSPACE: monoAdvance = 0.0f; return true;
        case N::kvoffset:
        case N::kVOFFSET:
            if (!hasNumber || unit == TagUnit::Percentage)
                return false;
            // Em values use the own font's ascent here and not the space width: 0.5em with a
            // fontScale of 0.4 and an ascent of 80 raises the baseline by 16. The shift is set and
            // not added, and the closing tag sets it to 0 without going back to an outer offset.
            baselineShift = unit == TagUnit::Pixels ? v : v * fontScale * (ownFace ? ownFace->ascent : 0.0f);
            return true;
        case N::kClose_voffset:
        case N::kCLOSE_VOFFSET: baselineShift = 0.0f; return true;
        case N::krotate:
        case N::kROTATE:
            if (!hasNumber)
                return false;
            // Rotation and scale share tagMatrix, so the later tag replaces the earlier and the
            // two do not combine. For the same reason either closing tag switches off whichever is
            // active.
            tagMatrix = Matrix4x4::TRS(Vector3(0.0f, 0.0f, 0.0f), Quaternion::Euler(0.0f, 0.0f, v), Vector3(1.0f, 1.0f, 1.0f));
            tagMatrixActive = true;
            return true;
        case N::kscale:
        case N::kSCALE:
            if (!hasNumber)
                return false;
            // Only the x axis is scaled, so letters get wider or narrower but keep their height.
            tagMatrix = Matrix4x4::TRS(Vector3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(v, 1.0f, 1.0f));
            tagMatrixActive = true;
            return true;
        case N::kClose_rotate:
        case N::kCLOSE_ROTATE:
        case N::kClose_scale:
        case N::kCLOSE_SCALE: tagMatrixActive = false; return true;
        default: return std::nullopt;
        }
    }

    // The colour, alpha, alignment, no-break, page, gradient and no-parse tags.
    std::optional<bool> MTX_TextBase::ApplyFlowTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        switch (a.tag.nameHash)
        {
        case N::kcolor:
        case N::kCOLOR:
        {
            Color32 colour;
            const int32_t n = scan.tagLength;
            // Index 6 is the first character after color=. The accepted lengths are seven
            // characters of prefix plus 3, 4, 6 or 8 digits. Anything else has to be one of the
            // colour words, or the tag is refused with the colour unchanged.
            if (chars[6] == u'#' && (n == 10 || n == 11 || n == 13 || n == 15))
                colour = ParseHexColor(chars, n);
            else if (!ColourKeyword(tag.valueHash, colour))
                return false;
            tagColor = colour;
            colorStack.Add(colour);
            return true;
        }
        case N::kClose_color:
        case N::kCLOSE_COLOR: tagColor = colorStack.Remove(); return true;
        case N::kalpha:
        case N::kALPHA:
            // Exactly # and two digits are accepted. They stand at 7 and 8 behind alpha=#, so
            // alpha=#80 gives 128. The alpha is written into the current colour only and not
            // stacked, so the next colour tag, opening or closing, replaces it.
            if (tag.valueLength != 3)
                return false;
            tagColor.a = static_cast<uint8_t>(16 * MTX_TextGeometry::HexDigitToInt(chars[7]) + MTX_TextGeometry::HexDigitToInt(chars[8]));
            return true;
        case N::kalign:
        case N::kALIGN:
        {
            int32_t value = 0;
            if (!AlignmentKeyword(tag.valueHash, value))
                return false;
            // Set only once the word is known, so a refused tag leaves both the alignment and its
            // stack alone.
            activeAlignment = value;
            alignmentStack.Add(value);
            return true;
        }
        case N::kClose_align:
        case N::kCLOSE_ALIGN: activeAlignment = alignmentStack.Remove(); return true;
        case N::knobr:
        // A plain flag without nesting: the first closing tag ends it.
        case N::kNOBR: noBreak = true; return true;
        case N::kClose_nobr:
        case N::kCLOSE_NOBR: noBreak = false; return true;
        case N::kpage:
        case N::kPAGE:
            // The tag is accepted in every overflow mode but breaks the page only in the paged
            // one. The pen then returns to the indented start of a line and the vertical position
            // to the top of the new page.
            if (overflow == Paged)
            {
                cursorX = lineIndent + tagIndent;
                lineDrop = 0.0f;
                pageNumber += 1;
                pageBreakPending = true;
            }
            return true;
        case N::kgradient:
        case N::kGRADIENT:
        {
            mrt::Ref<MTX_ReferenceRegistry> registry = MTX_ReferenceRegistry::get_Instance();
            mrt::Ref<MTX_ColorGradientPreset> preset;
            // The registry is asked first, by the hash of the name. A preset loaded from resources
            // is added under that same hash, so later tags with this name find it without loading.
            if (!registry->TryGetGradient(tag.valueHash, preset) || !preset)
            {
                preset = LoadFromFolder<MTX_ColorGradientPreset>(MTX_SettingsData::get_gradientResourcePath(), scan.ValueText(tag));
                if (!preset)
                    return false;
                registry->AddGradient(tag.valueHash, preset);
            }
            activeGradientPreset = preset;
            gradientPresetStack.Add(preset);
            return true;
        }
        case N::kClose_gradient:
        case N::kCLOSE_GRADIENT: activeGradientPreset = gradientPresetStack.Remove(); return true;
        // Accepted without effect.
        case N::kClose_a: return true;
        case N::knoparse:
        // From here on Scan rejects every tag except the closing no-parse one, which it handles
        // itself; that is why the closing tag is not in this table.
        case N::kNOPARSE: noParseActive = true; return true;
        default: return std::nullopt;
        }
    }

    // The font and material tags.
    std::optional<bool> MTX_TextBase::ApplyFontTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        // A material's entry; a full table draws with the text's own entry.
        // A font without its own material cannot be given an entry: such a
        // tag is refused rather than failing the pass.
        auto pushMaterial = [&](const mrt::Ref<Material>& material, const mrt::Ref<MTX_FontAssetData>& font) {
            // All refusals come before the first change, so a false result leaves the active
            // material, its index and the stack as they were.
            if (!material || !font || !font->material)
                return false;
            activeMaterial = material;
            const int32_t index = MaterialReference::AddFontReference(material, font, materialRefs, materialRefIndexById);
            // A negative index means no entry could be given, and index 0 is the text's own. The
            // index must be valid, because it is used to read materialRefs in the next line.
            activeMaterialIndex = index < 0 ? 0 : index;
            materialRefStack.Add(materialRefs[static_cast<size_t>(activeMaterialIndex)]);
            return true;
        };
        auto findMaterial = [&](const TagAttribute& attribute, mrt::Ref<Material>& material) {
            mrt::Ref<MTX_ReferenceRegistry> registry = MTX_ReferenceRegistry::get_Instance();
            // Looks in the registry by hash first, then in the font resource folder by name, and
            // registers what it loaded. The name must still be in the scan buffer at that point.
            if (registry->TryGetMaterial(attribute.valueHash, material) && material)
                return true;
            material = LoadFromFolder<Material>(MTX_SettingsData::get_fontResourcePath(), scan.ValueText(attribute));
            if (!material)
                return false;
            registry->AddMaterial(attribute.valueHash, material);
            return true;
        };
        // Takes the previous entry back for both closing tags. The closing font tag also restores
        // the font and therefore the scale, while the closing material tag leaves the font as it
        // is.
        auto popMaterial = [&](bool withFont) {
            const MaterialReference entry = materialRefStack.Remove();
            if (withFont)
                activeFont = entry.fontAsset;
            activeMaterial = entry.renderMaterial;
            activeMaterialIndex = entry.referenceIndex;
            if (withFont)
                RecomputeFontScale();
            return true;
        };
        switch (a.tag.nameHash)
        {
        case N::kfont:
        case N::kFONT:
        {
            // The word default returns to entry 0, the text's own font and material, without a
            // search. It is stacked like any other choice, so the closing tag returns to what came
            // before. materialRefs must hold at least that entry.
            if (Either(tag.valueHash, V::kdefault, V::kDefault))
            {
                const MaterialReference& entry = materialRefs[0];
                activeFont = entry.fontAsset;
                activeMaterial = entry.renderMaterial;
                activeMaterialIndex = 0;
                RecomputeFontScale();
                materialRefStack.Add(entry);
                return true;
            }
            mrt::Ref<MTX_ReferenceRegistry> registry = MTX_ReferenceRegistry::get_Instance();
            mrt::Ref<MTX_FontAssetData> font;
            if (!registry->TryGetFont(tag.valueHash, font) || !font)
            {
                font = LoadFromFolder<MTX_FontAssetData>(MTX_SettingsData::get_fontResourcePath(), scan.ValueText(tag));
                if (!font)
                    return false;
                registry->AddFont(font);
            }
            const TagAttribute& second = attributes[1];
            // Either hash shows that something was written after the font name. Only a material
            // may stand there; any other attribute refuses the tag. Without one, the font brings
            // its own material.
            if (second.nameHash != 0 || second.valueHash != 0)
            {
                if (!Either(second.nameHash, N::kmaterial, N::kMATERIAL))
                    return false;
                mrt::Ref<Material> material;
                if (!findMaterial(second, material) || !pushMaterial(material, font))
                    return false;
            }
            else if (!pushMaterial(font->material, font))
                return false;
            // The font changes only after its material was accepted, so a refused tag leaves both
            // the font and the scale alone.
            activeFont = font;
            RecomputeFontScale();
            return true;
        }
        case N::kClose_font:
        case N::kCLOSE_FONT: return popMaterial(true);
        case N::kmaterial:
        case N::kMATERIAL:
        {
            if (Either(tag.valueHash, V::kdefault, V::kDefault))
            {
                activeMaterial = materialRefs[0].renderMaterial;
                activeMaterialIndex = 0;
                materialRefStack.Add(materialRefs[0]);
                return true;
            }
            mrt::Ref<Material> material;
            // The material is paired with the font in force, so the new entry keeps the current
            // glyphs and changes only how they are drawn.
            return findMaterial(tag, material) && pushMaterial(material, activeFont);
        }
        case N::kClose_material:
        case N::kCLOSE_MATERIAL: return popMaterial(false);
        default: return std::nullopt;
        }
    }

    // The sprite tag.
    std::optional<bool> MTX_TextBase::ApplySpriteTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        switch (a.tag.nameHash)
        {
        case N::ksprite:
        case N::kSPRITE:
        {
            // -1 means that no sprite is chosen yet. Only a numeric value or one of the index,
            // name and anim attributes replaces it, and a tag that still has -1 at the end is
            // refused.
            activeSpriteIndex = -1;
            mrt::Ref<MTX_SpriteAssetData> sheet;
            // A text value names a sheet. A numeric value, as in sprite=3, is an index into the
            // text's own or the default sheet, and with no value the attributes must choose the
            // sprite from that sheet.
            if (tag.valueType != TagValueKind::None && tag.valueType != TagValueKind::Numeric)
            {
                mrt::Ref<MTX_ReferenceRegistry> registry = MTX_ReferenceRegistry::get_Instance();
                if (!registry->TryGetSprite(tag.valueHash, sheet) || !sheet)
                {
                    sheet = LoadFromFolder<MTX_SpriteAssetData>(MTX_SettingsData::get_spriteResourcePath(), scan.ValueText(tag));
                    if (!sheet)
                        return false;
                    registry->AddSpriteByHash(tag.valueHash, sheet);
                }
            }
            else if (spriteSheet)
                sheet = spriteSheet;
            else
            {
                // The default sheet is looked up once and then kept: first the one from the
                // settings, then the one at the fixed resource path. If neither exists, the tag is
                // refused further down.
                if (!defaultSpriteSheet)
                {
                    defaultSpriteSheet = MTX_SettingsData::get_defaultSpriteSheet();
                    if (!defaultSpriteSheet)
                        defaultSpriteSheet = mrt::As<MTX_SpriteAssetData>(Resources::Load(mrt::Str(MTX_SpriteAssetData::kDefaultSheetPath)));
                }
                sheet = defaultSpriteSheet;
            }
            activeSpriteSheet = sheet;
            if (!sheet)
                return false;
            const int32_t count = sheet->spriteRecords ? sheet->spriteRecords->Count() : 0;
            // Accepts a number only if it was written and lies within the sheet. An empty sheet
            // has count 0 and so refuses every index.
            auto validIndex = [&](float number, int32_t& index) {
                if (number == kNoTagNumber)
                    return false;
                index = UI::SaturatingToInt(number);
                return index >= 0 && index < count;
            };
            if (tag.valueType == TagValueKind::Numeric)
            {
                int32_t index = 0;
                if (!validIndex(v, index))
                    return false;
                activeSpriteIndex = index;
            }
            // Reset for every sprite, so that colour and tint of an earlier sprite tag do not
            // carry over to one that names neither.
            activeSpriteColor = WhiteColor32;
            activeSpriteTint = false;
            // Starts at the tag itself, whose own name is passed over below, and stops at the
            // first record without a name. If several attributes choose a sprite, the last one
            // counts.
            for (int32_t k = 0; k < MTX_TagScan::kAttributeCount && attributes[k].nameHash != 0; ++k)
            {
                const TagAttribute& a = attributes[k];
                const float number = ParseTagNumber(chars, a.valueStart, a.valueLength);
                switch (a.nameHash)
                {
                case N::kcolor:
                case N::kCOLOR: activeSpriteColor = ParseHexColorAt(chars, a.valueStart, a.valueLength); break;
                case N::kindex:
                case N::kINDEX:
                {
                    int32_t index = 0;
                    if (!validIndex(number, index))
                        return false;
                    activeSpriteIndex = index;
                    break;
                }
                case N::kname:
                case N::kNAME:
                {
                    // The sprite is found by the hash of its name, so the sheet has to hash its
                    // names the way the scanner hashes values.
                    const int32_t index = sheet->FindIndexByHash(a.valueHash);
                    if (index == -1)
                        return false;
                    activeSpriteIndex = index;
                    break;
                }
                case N::ktint:
                case N::kTINT: activeSpriteTint = number != 0.0f; break;
                case N::kanim:
                case N::kANIM:
                {
                    float* numbers = TagNumbers()->begin();
                    // Exactly three numbers are needed. For anim="0,5,12" sprite 0 is shown first,
                    // and 5 and 12 go to the animation. numbers points to a shared buffer, which
                    // is read before anything else fills it.
                    if (ParseTagNumberList(chars, a.valueStart, a.valueLength, numbers) != 3)
                        return false;
                    int32_t index = 0;
                    if (!validIndex(numbers[0], index))
                        return false;
                    activeSpriteIndex = index;
                    // Other passes still choose the sprite but start no animation, so measuring
                    // the text has no such side effect.
                    if (isParsingTag)
                        get_SpriteAnimation()->StartAnimation(charCount, sheet, activeSpriteIndex, UI::SaturatingToInt(numbers[1]),
                                                              UI::SaturatingToInt(numbers[2]));
                    break;
                }
                case N::ksprite:
                case N::kSPRITE: break;
                // One unknown attribute refuses the whole tag.
                default: return false;
                }
            }
            // A sheet without its material cannot be drawn: refused like a
            // missing sheet rather than failing the pass.
            if (activeSpriteIndex == -1 || !sheet->material)
                return false;
            // Runs after every check, so a refused tag adds no material entry. As with fonts, a
            // negative slot falls back to entry 0.
            const int32_t slot = MaterialReference::AddSpriteReference(sheet->material, sheet, materialRefs, materialRefIndexById);
            activeMaterialIndex = slot < 0 ? 0 : slot;
            activeElementKind = 1;
            return true;
        }
        default: return std::nullopt;
        }
    }

    // The link and action tags.
    std::optional<bool> MTX_TextBase::ApplyLinkTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        switch (a.tag.nameHash)
        {
        case N::klink:
        case N::kLINK:
            // Links are recorded only in the pass that fills the layout result. In other passes
            // the tag is accepted all the same, so that it is treated alike in each.
            if (isParsingTag && !isSizePass && layoutInfo)
            {
                // numLinks counts the finished links, so the open one is written at that index and
                // counted only by its closing tag. A second link opened before the first is closed
                // takes over the same record.
                const size_t n = static_cast<size_t>(std::max(layoutInfo->numLinks, 0));
                if (layoutInfo->links.size() < n + 1)
                    layoutInfo->links.resize(n + 1);
                MTX_LinkInfo& link = layoutInfo->links[n];
                link.textComponent = mrt::Ref<MTX_TextBase>(this);
                link.idHash = tag.valueHash;
                link.textStart = charCount;
                // Position of the id in the source text: for link="home" with startIndex 10,
                // valueStart is 6, so the id starts at 16 and has length 4.
                link.idStart = startIndex + tag.valueStart;
                link.idLength = tag.valueLength;
                link.StoreLinkId(TagChars(), tag.valueStart, tag.valueLength);
            }
            return true;
        case N::kClose_link:
        case N::kCLOSE_LINK:
            if (isParsingTag && !isSizePass && layoutInfo)
            {
                // A closing tag without an open record is ignored.
                const size_t n = static_cast<size_t>(std::max(layoutInfo->numLinks, 0));
                if (n < layoutInfo->links.size())
                {
                    MTX_LinkInfo& link = layoutInfo->links[n];
                    // The length is the number of characters since the opening tag: from 5 to 9 it
                    // is 4. Counting the link here makes its record final, and the next opening
                    // tag uses the one after it.
                    link.textLength = charCount - link.textStart;
                    layoutInfo->numLinks += 1;
                }
            }
            return true;
        case N::kaction:
        case N::kACTION:
            if (isParsingTag)
            {
                actionStack.Add(tag.valueHash);
                Debug::Log(mrt::Format(u"Action {0} opens at character {1}", tag.valueHash, charCount));
            }
            return true;
        case N::kClose_action:
        case N::kCLOSE_ACTION:
            // The current item is read before Remove below, while the closing action is still on
            // the stack. The character just before the tag is the last one inside the action.
            if (isParsingTag)
                Debug::Log(mrt::Format(u"Action {0} closes at character {1}", actionStack.CurrentItem(), charCount - 1));
            actionStack.Remove();
            return true;
        default: return std::nullopt;
        }
    }

    // The table tags: diagnostics only.
    std::optional<bool> MTX_TextBase::ApplyTableTag(const TagArgs& a)
    {
        // Named as locals (not a structured binding: lambdas below capture them).
        [[maybe_unused]] const MTX_TagScan& scan = a.scan;
        [[maybe_unused]] const TagAttribute* attributes = a.attributes;
        [[maybe_unused]] const TagAttribute& tag = a.tag;
        [[maybe_unused]] const char16_t* chars = a.chars;
        [[maybe_unused]] const TagUnit unit = a.unit;
        [[maybe_unused]] const float v = a.v;
        [[maybe_unused]] const bool hasNumber = a.hasNumber;
        [[maybe_unused]] const float percentOfWidth = a.percentOfWidth;
        [[maybe_unused]] const MTX_FaceMetrics* ownFace = a.ownFace;
        [[maybe_unused]] const MTX_FaceMetrics* activeFace = a.activeFace;
        [[maybe_unused]] const int32_t startIndex = a.startIndex;
        switch (a.tag.nameHash)
        {
        case N::ktable:
        case N::kTABLE:
        {
            const TagAttribute& second = attributes[1];
            // The width is only logged, and the table tag itself changes no layout state.
            if (second.nameHash == N::kwidth)
            {
                const float width = ParseTagNumber(chars, second.valueStart, second.valueLength);
                if (width != kNoTagNumber)
                    LogWidth(width, unit);
            }
            return true;
        }
        case N::ktd:
        case N::kTD:
            // Starts behind the tag's own record and ends at the first one without a name. Unknown
            // attributes are ignored here, while the sprite tag refuses them.
            for (int32_t k = 1; k < MTX_TagScan::kAttributeCount && attributes[k].nameHash != 0; ++k)
            {
                const TagAttribute& a = attributes[k];
                if (a.nameHash == N::kalign)
                {
                    switch (a.valueHash)
                    {
                    case V::kleft: Debug::Log(mrt::Str(u"Table cell aligned left")); break;
                    case V::kright: Debug::Log(mrt::Str(u"Table cell aligned right")); break;
                    case V::kcenter: Debug::Log(mrt::Str(u"Table cell centred")); break;
                    case V::kjustified: Debug::Log(mrt::Str(u"Table cell justified")); break;
                    default: break;
                    }
                }
                else if (a.nameHash == N::kwidth)
                {
                    const float width = ParseTagNumber(chars, a.valueStart, a.valueLength);
                    if (width != kNoTagNumber)
                        LogWidth(width, unit);
                }
            }
            return true;
        case N::kth:
        case N::kTH:
        case N::ktr:
        case N::kTR:
        case N::kClose_td:
        case N::kCLOSE_TD:
        case N::kClose_th:
        case N::kCLOSE_TH:
        case N::kClose_tr:
        case N::kCLOSE_TR:
        case N::kClose_table:
        // Accepted without any effect on the text's state.
        case N::kCLOSE_TABLE: return true;
        default: return std::nullopt;
        }
    }

    // Applies a scanned tag and returns whether it was known and its values were usable. It has to
    // be called while the scan's buffers still hold this tag, because the groups read names and
    // values from them.
    bool MTX_TextBase::ApplyTag(const MTX_TagScan& scan, int32_t startIndex)
    {
        const TagAttribute* attributes = scan.tagAttributes;
        const TagAttribute& tag = attributes[0];
        // Parsed once for all groups from the first attribute. Attributes further on are parsed by
        // the group that uses them.
        const float v = ParseTagNumber(scan.tagChars, tag.valueStart, tag.valueLength);
        // The members are filled by position, so this list must keep the order in which TagArgs
        // declares them. The face pointers are borrowed, and null when a font or its metrics are
        // missing.
        const TagArgs a{scan,
                        attributes,
                        tag,
                        scan.tagChars,
                        scan.tagUnit,
                        v,
                        v != kNoTagNumber,
                        v * marginRectWidth / 100.0f,
                        fontAsset && fontAsset->faceMetrics ? fontAsset->faceMetrics.Get() : nullptr,
                        activeFont && activeFont->faceMetrics ? activeFont->faceMetrics.Get() : nullptr,
                        startIndex};
        // The first group that knows the tag applies it; the groups are
        // called directly, so that their switches can be inlined here.
        std::optional<bool> applied;
        // The result is kept in applied, and the return value says only whether the group knew the
        // name. A tag that is known but refused therefore stops the chain as well.
        auto tryGroup = [&](std::optional<bool> (MTX_TextBase::*group)(const TagArgs&)) { return (applied = (this->*group)(a)).has_value(); };
        tryGroup(&MTX_TextBase::ApplyStyleTag) || tryGroup(&MTX_TextBase::ApplyScriptOrCaseTag) || tryGroup(&MTX_TextBase::ApplySizeTag) ||
            tryGroup(&MTX_TextBase::ApplySpacingTag) || tryGroup(&MTX_TextBase::ApplyFlowTag) || tryGroup(&MTX_TextBase::ApplyFontTag) ||
            tryGroup(&MTX_TextBase::ApplySpriteTag) || tryGroup(&MTX_TextBase::ApplyLinkTag) || tryGroup(&MTX_TextBase::ApplyTableTag);
        // Empty only when no group knew the name, which counts as a refusal.
        return applied.value_or(false);
    }
}
