#pragma once

// A text's input as the zero-terminated code-point buffer that its layout
// passes read: backslash escapes, surrogate pairs, the line-break tag and
// style tags are resolved here; every other tag is copied for the parser.
// The copies differ in which of these they apply (one rule set each).

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/Array.h"
#include "managed/text-mesh/core/TagStack.h"

namespace mrt
{
    class String;
    namespace Text
    {
        class StringBuilder;
    }
}

namespace VezozEngine::TextMesh
{
    class MTX_StyleRecord;

    // The tag literals, in the case `MTX_TextGeometry::MapCaseB` gives.
    inline constexpr std::u16string_view kLineBreakTag = u"<BR>";
    inline constexpr std::u16string_view kStyleOpenTag = u"<STYLE=";
    inline constexpr std::u16string_view kStyleCloseTag = u"</STYLE>";

    // Style expansion stops at this depth (the style stack's size): a style
    // that opens itself is then copied as text.
    inline constexpr int32_t kStyleDepthLimit = 16;

    using StyleFinder = mrt::Ref<MTX_StyleRecord> (*)(int32_t hash);

    // Writes one text's code points into a buffer it grows.
    class MTX_CodePointCopy
    {
    public:
        // The style sheet in use finds the styles unless told otherwise.
        MTX_CodePointCopy(mrt::Ref<mrt::Array<int32_t>>& buffer, TagStack<int32_t>& styleHashStack, StyleFinder findStyle = nullptr);

        // inputKind 0 decodes escapes (the pair and control forms only with
        // escapesEnabled); tags only with tagsEnabled. A null source writes
        // 0 at index 0 (and raises NullReferenceException without a buffer).
        void CopyString(const mrt::String* source, int32_t inputKind, bool escapesEnabled, bool tagsEnabled);
        // Escapes whenever escapesEnabled; tags always.
        void CopyBuilder(const mrt::Text::StringBuilder* source, bool escapesEnabled);
        // No escapes; tags always.
        void CopyFormatBuffer(const char16_t* source, int32_t length);
        // source[start .. start + length): only \n, \r, \t; units are not
        // joined; tags always. The range lies inside the source.
        void CopyChars(const char16_t* source, int32_t start, int32_t length);
        void CopyCodePoints(const int32_t* source, int32_t start, int32_t length);

        // The index the terminating 0 went to.
        int32_t Written() const { return write; }

        // True when the literal fits at position of source[..end) and every
        // unit matches after the case mapping.
        template <class Unit> static bool MatchTagAt(const Unit* source, int32_t end, std::u16string_view literal, int32_t position);
        // The style name hash from position to the first `>`, quotes
        // skipped; tagEnd is that `>`, or 0 when the text ends first.
        template <class Unit> static int32_t ReadStyleHash(const Unit* source, int32_t end, int32_t position, int32_t& tagEnd);

        // d0 * 2^28 + ... + d7 over 8 digits at position (wrapping).
        template <class Unit> static int32_t HexToCodePoint(const Unit* source, int32_t position);
        // d0 * 4096 + d1 * 256 + d2 * 16 + d3.
        template <class Unit> static int32_t HexPairToCodeUnit(const Unit* source, int32_t position);

    private:
        struct Rules
        {
            bool hexEscapes = false;
            bool pairEscape = false;
            bool controlEscapes = false;
            bool joinSurrogates = false;
            bool tags = false;
        };

        void Begin();
        // The hot path stays inline: one compare and a store into the array.
        void Put(int32_t code)
        {
            if (write >= capacity)
                Grow();
            data[write++] = code;
        }
        void Grow();
        void Finish();
        template <class Unit> void Copy(const Unit* source, int32_t begin, int32_t end, const Rules& rules);
        template <class Unit> bool InsertOpeningStyle(const Unit* source, int32_t end, int32_t position, int32_t& tagEnd);
        bool InsertClosingStyle();
        void CopyDefinition(const mrt::Ref<mrt::Array<int32_t>>& codes);

        mrt::Ref<mrt::Array<int32_t>>& buffer;
        TagStack<int32_t>& styleHashStack;
        StyleFinder findStyle;
        int32_t write = 0;
        int32_t depth = 0;
        // The buffer's elements and length, refreshed whenever it grows.
        int32_t* data = nullptr;
        int32_t capacity = 0;
    };
}
