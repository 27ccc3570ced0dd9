/*
 * Turns UTF-16 units or ready code points into one zero-terminated array of 32-bit codes. With a
 * non-null source, each public copy calls Begin, resets the style stack, runs the shared Copy loop
 * with its own rule set and calls Finish. Style tags make the loop recursive: Copy hands the tag
 * to an insert step, which sends the style's definition back through Copy. All nesting levels
 * append through the same write index, data pointer and capacity, while depth bounds the
 * recursion.
 */
#include "managed/text-mesh/components/CodePoints.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"
#include "Platform/ManagedRuntime/StringBuilder.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/TextGeometry.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // Copy steps over a matched tag by these lengths, so they must equal the sizes of the
        // literals in the header: 4 for <BR>, 7 for <STYLE= and 8 for </STYLE>.
        constexpr int32_t kLineBreakLength = 4;
        constexpr int32_t kStyleOpenLength = 7;
        constexpr int32_t kStyleCloseLength = 8;

        constexpr bool IsHigh(int32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
        constexpr bool IsLow(int32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

        // A 16-bit unit is widened as unsigned, so 0xD83D reads as 55357 and the surrogate range
        // tests can compare it; 32-bit codes pass unchanged.
        template <class Unit> int32_t CodeAt(const Unit* source, int32_t i)
        {
            if constexpr (sizeof(Unit) == 2)
                return static_cast<int32_t>(static_cast<uint16_t>(source[i]));
            else
                return static_cast<int32_t>(source[i]);
        }
    }

    // The array and the style stack are held by reference, so both must outlive this object, and
    // an array made in Begin lands in the caller's own variable.
    MTX_CodePointCopy::MTX_CodePointCopy(mrt::Ref<mrt::Array<int32_t>>& target, TagStack<int32_t>& styles, StyleFinder finder)
        : buffer(target), styleHashStack(styles), findStyle(finder ? finder : &MTX_StyleSheetData::FindStyle)
    {
    }

    template <class Unit> bool MTX_CodePointCopy::MatchTagAt(const Unit* source, int32_t end, std::u16string_view literal, int32_t position)
    {
        const int32_t n = static_cast<int32_t>(literal.size());
        // The literal has to end at or before end: four units in a text of 10 fit up to position
        // 6.
        if (position < 0 || position > end - n)
            return false;
        // Only the source is case-mapped, so the literal must already be in mapped form.
        for (int32_t k = 0; k < n; ++k)
            if (MTX_TextGeometry::MapCaseB(CodeAt(source, position + k)) != static_cast<int32_t>(literal[static_cast<size_t>(k)]))
                return false;
        return true;
    }

    // Each unit multiplies the hash by 33 and is XORed in, so AB gives 65, then 2145 ^ 66 = 2083.
    // Units are not case-mapped here, and the unsigned type lets long names wrap.
    template <class Unit> int32_t MTX_CodePointCopy::ReadStyleHash(const Unit* source, int32_t end, int32_t position, int32_t& tagEnd)
    {
        uint32_t hash = 0;
        for (int32_t i = position; i < end; ++i)
        {
            const int32_t c = CodeAt(source, i);
            if (c == '>')
            {
                tagEnd = i;
                return static_cast<int32_t>(hash);
            }
            if (c != '"')
                hash = (hash * 33u) ^ static_cast<uint32_t>(c);
        }
        // Zero can mean "no end found" because a style name starts at least 7 units into the text,
        // so a real end is never at index 0.
        tagEnd = 0;
        return static_cast<int32_t>(hash);
    }

    // Reads eight units without a bounds check; Copy makes sure they exist. Digits 0001F600 give
    // 0x1F600, and unsigned shifts keep a first digit of 8 or more from overflowing a signed
    // value.
    template <class Unit> int32_t MTX_CodePointCopy::HexToCodePoint(const Unit* source, int32_t position)
    {
        uint32_t value = 0;
        for (int32_t k = 0; k < 8; ++k)
            value = (value << 4) | static_cast<uint32_t>(MTX_TextGeometry::HexDigitToInt(CodeAt(source, position + k)));
        return static_cast<int32_t>(value);
    }

    // Needs four readable units, which Copy checks first: 00E9 gives 14 * 16 + 9 = 233.
    template <class Unit> int32_t MTX_CodePointCopy::HexPairToCodeUnit(const Unit* source, int32_t position)
    {
        int32_t value = 0;
        for (int32_t k = 0; k < 4; ++k)
            value = value * 16 + MTX_TextGeometry::HexDigitToInt(CodeAt(source, position + k));
        return value;
    }

    void MTX_CodePointCopy::Begin()
    {
        // An existing array is reused at its present length, so codes of an earlier text can
        // remain behind the new terminator.
        if (!buffer)
            buffer = mrt::Array<int32_t>::New(8);
        write = 0;
        depth = 0;
        data = buffer->begin();
        capacity = buffer->Length();
    }

    // Put stores through the raw pointer, so pointer and capacity must be read again as soon as
    // the array has grown.
    void MTX_CodePointCopy::Grow()
    {
        GrowBuffer(buffer);
        data = buffer->begin();
        capacity = buffer->Length();
    }

    void MTX_CodePointCopy::Finish()
    {
        // The null-source paths come here without Begin, so the pointer and capacity may not be
        // set yet.
        data = buffer->begin();
        capacity = buffer->Length();
        // Eight codes in an array of eight leave no room for the terminator, hence one more
        // growth. The index stays on the 0, so Written equals the number of codes.
        if (write >= capacity)
            Grow();
        data[write] = 0;
    }

    template <class Unit> void MTX_CodePointCopy::Copy(const Unit* source, int32_t begin, int32_t end, const Rules& rules)
    {
        const bool escapes = rules.hexEscapes || rules.pairEscape || rules.controlEscapes;
        int32_t i = begin;
        while (i < end)
        {
            const int32_t c = CodeAt(source, i);
            if (escapes && c == '\\' && i + 1 < end)
            {
                const int32_t x = CodeAt(source, i + 1);
                // The long form spans 10 units, i to i + 9. When fewer remain, no branch takes it
                // and the backslash is copied as plain text.
                if (x == 'U' && rules.hexEscapes && i + 9 < end)
                {
                    Put(HexToCodePoint(source, i + 2));
                    i += 10;
                    continue;
                }
                if (x == 'u' && rules.hexEscapes && i + 5 < end)
                {
                    Put(HexPairToCodeUnit(source, i + 2) & 0xFFFF);
                    i += 6;
                    continue;
                }
                // The unit after a double backslash is written unread, so two backslashes and an n
                // give a backslash and an n, not a line feed. A pair that ends the text falls
                // through and both are copied.
                if (x == '\\' && rules.pairEscape && i + 2 < end)
                {
                    Put(x);
                    Put(CodeAt(source, i + 2));
                    i += 3;
                    continue;
                }
                if ((x == 'n' || x == 'r' || x == 't') && rules.controlEscapes)
                {
                    Put(x == 'n' ? 10 : x == 'r' ? 13 : 9);
                    i += 2;
                    continue;
                }
            }
            // D83D DE00 becomes 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A surrogate without its
            // partner is copied as it is.
            if (rules.joinSurrogates && IsHigh(c) && i + 1 < end && IsLow(CodeAt(source, i + 1)))
            {
                Put(0x10000 + (c - 0xD800) * 0x400 + (CodeAt(source, i + 1) - 0xDC00));
                i += 2;
                continue;
            }
            if (c == '<' && rules.tags)
            {
                if (MatchTagAt(source, end, kLineBreakTag, i))
                {
                    Put(10);
                    i += kLineBreakLength;
                    continue;
                }
                // If the style can't be inserted, the loop falls to the plain copy below, so the
                // tag stays in the output as text.
                if (MatchTagAt(source, end, kStyleOpenTag, i))
                {
                    int32_t tagEnd = 0;
                    if (InsertOpeningStyle(source, end, i, tagEnd))
                    {
                        i = tagEnd + 1;
                        continue;
                    }
                }
                else if (MatchTagAt(source, end, kStyleCloseTag, i))
                {
                    // The result is ignored: a closing tag is consumed even when no style is found
                    // for it.
                    InsertClosingStyle();
                    i += kStyleCloseLength;
                    continue;
                }
            }
            Put(c);
            ++i;
        }
    }

    template <class Unit> bool MTX_CodePointCopy::InsertOpeningStyle(const Unit* source, int32_t end, int32_t position, int32_t& tagEnd)
    {
        // At depth 16 the tag is refused, so a style that opens itself is expanded 16 times and
        // then ends as text.
        if (depth >= kStyleDepthLimit)
            return false;
        const int32_t hash = ReadStyleHash(source, end, position + kStyleOpenLength, tagEnd);
        if (tagEnd == 0)
            return false;
        const mrt::Ref<MTX_StyleRecord> style = findStyle(hash);
        if (!style)
            return false;
        // The push comes before the definition is copied, so tags inside the definition stack on
        // top of this style. The failing exits above leave the stack as it was.
        styleHashStack.Add(style->nameHash);
        CopyDefinition(style->openingCodes);
        return true;
    }

    bool MTX_CodePointCopy::InsertClosingStyle()
    {
        // The hash is read before Remove drops it, and the pop happens even if the depth limit or
        // the lookup then stops the insertion.
        const int32_t hash = styleHashStack.CurrentItem();
        styleHashStack.Remove();
        if (depth >= kStyleDepthLimit)
            return false;
        const mrt::Ref<MTX_StyleRecord> style = findStyle(hash);
        if (!style)
            return false;
        CopyDefinition(style->closingCodes);
        return true;
    }

    void MTX_CodePointCopy::CopyDefinition(const mrt::Ref<mrt::Array<int32_t>>& codes)
    {
        if (!codes)
            return;
        // A definition is code points: no escapes, no pairs to join.
        ++depth;
        // Copy walks a raw pointer, so this reference holds the definition's array for the whole
        // nested walk.
        const mrt::Ref<mrt::Array<int32_t>> held = codes;
        Copy(held->begin(), 0, held->Length(), Rules{.tags = true});
        --depth;
    }

    void MTX_CodePointCopy::CopyString(const mrt::String* source, int32_t inputKind, bool escapesEnabled, bool tagsEnabled)
    {
        if (source == nullptr)
        {
            if (!buffer)
                mrt::Throw<mrt::NullReferenceException>();
            write = 0;
            Finish();
            return;
        }
        Begin();
        styleHashStack.SetDefault(0);
        const bool escapes = inputKind == 0;
        const std::u16string_view text = source->View();
        Copy(text.data(), 0, static_cast<int32_t>(text.size()), Rules{escapes, escapes && escapesEnabled, escapes && escapesEnabled, true, tagsEnabled});
        Finish();
    }

    void MTX_CodePointCopy::CopyBuilder(const mrt::Text::StringBuilder* source, bool escapesEnabled)
    {
        if (source == nullptr)
        {
            if (!buffer)
                mrt::Throw<mrt::NullReferenceException>();
            write = 0;
            Finish();
            return;
        }
        Begin();
        styleHashStack.Clear();
        const std::u16string_view text = source->View();
        // Unlike CopyString, one flag switches all three escape forms here, hex included.
        Copy(text.data(), 0, static_cast<int32_t>(text.size()), Rules{escapesEnabled, escapesEnabled, escapesEnabled, true, true});
        Finish();
    }

    void MTX_CodePointCopy::CopyFormatBuffer(const char16_t* source, int32_t length)
    {
        Begin();
        styleHashStack.Clear();
        Copy(source, 0, length, Rules{.joinSurrogates = true, .tags = true});
        Finish();
    }

    void MTX_CodePointCopy::CopyChars(const char16_t* source, int32_t start, int32_t length)
    {
        Begin();
        styleHashStack.Clear();
        // Positions are absolute in source, so the end is start + length. With joining off, a
        // surrogate pair takes two entries.
        Copy(source, start, start + length, Rules{.controlEscapes = true, .tags = true});
        Finish();
    }

    void MTX_CodePointCopy::CopyCodePoints(const int32_t* source, int32_t start, int32_t length)
    {
        Begin();
        styleHashStack.Clear();
        Copy(source, start, start + length, Rules{.controlEscapes = true, .tags = true});
        Finish();
    }

    // The header only declares these templates, so use from another source file links against the
    // instances made here; a further unit type needs its own lines.
    template bool MTX_CodePointCopy::MatchTagAt<char16_t>(const char16_t*, int32_t, std::u16string_view, int32_t);
    template bool MTX_CodePointCopy::MatchTagAt<int32_t>(const int32_t*, int32_t, std::u16string_view, int32_t);
    template int32_t MTX_CodePointCopy::ReadStyleHash<char16_t>(const char16_t*, int32_t, int32_t, int32_t&);
    template int32_t MTX_CodePointCopy::ReadStyleHash<int32_t>(const int32_t*, int32_t, int32_t, int32_t&);
    template int32_t MTX_CodePointCopy::HexToCodePoint<char16_t>(const char16_t*, int32_t);
    template int32_t MTX_CodePointCopy::HexPairToCodeUnit<char16_t>(const char16_t*, int32_t);
}
