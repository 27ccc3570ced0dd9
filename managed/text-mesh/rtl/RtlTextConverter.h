#pragma once

// Turns text with Arabic words, mixed with left-to-right words, digits and a
// few rich-text tags, into text that a left-to-right display shows in the
// right order (`Convert`), or only shapes its letters and leaves the order to
// a display that lays glyphs out from right to left (`ShapeText`). Tagged
// pieces keep their tags in reading order; the letters go through the
// Arabic shaping kit with the current digit mode.
//
// Main thread only: the digit mode is process-wide and unlocked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine::UI
{
    class Text;
}

namespace VezozEngine::TextMesh
{
    // An opening tag of the table without its closing tag.
    class RtlTextConversionException : public mrt::Exception
    {
        MRT_EXCEPTION_BODY(RtlTextConversionException, mrt::Exception)
        using mrt::Exception::Exception;
    };

    struct RtlTextConverter
    {
        struct TagPair
        {
            std::u16string_view opening;
            std::u16string_view closing;
        };
        // Opening-tag keys (a whole tag, or a tag up to its '=') and their
        // closing tags; the i-th key belongs to the i-th closing tag.
        static constexpr TagPair tagPairs[4] = {
            {u"<b>", u"</b>"},
            {u"<i>", u"</i>"},
            {u"<color=", u"</color>"},
            {u"<size=", u"</size>"},
        };

        // The digit mode handed to the kit: 0, 1 or 2.
        static int32_t mode;

        // A null text or component raises NullReferenceException. A table
        // tag without its closing tag raises RtlTextConversionException, a
        // key not followed by any '>' KeyNotFoundException.
        static mrt::Ref<mrt::String> Convert(const mrt::Ref<mrt::String>& text, int32_t digitMode);
        static mrt::Ref<mrt::String> ShapeText(const mrt::Ref<mrt::String>& text, int32_t digitMode);
        static mrt::Ref<mrt::String> ConvertUiTextLines(const mrt::Ref<UI::Text>& text, int32_t digitMode);
        static std::u16string Convert(std::u16string_view text, int32_t digitMode);
        static std::u16string ShapeText(std::u16string_view text, int32_t digitMode);

        static std::vector<std::u16string> SplitPieces(std::u16string_view text);
        static std::u16string ConvertPieces(std::vector<std::u16string> pieces, bool keepOrder);
        static std::u16string ConvertTaggedPiece(std::u16string_view piece, bool keepOrder);
        // Ordinal, ignoring case.
        static bool StartsWithOpeningTag(std::u16string_view text);
        static bool EndsWithClosingTag(std::u16string_view text);
        static std::u16string ReverseKeepingLtrRuns(std::u16string_view text);
        static bool ContainsArabic(std::u16string_view text);
        static bool ContainsArabic(const mrt::Ref<mrt::String>& text);

    private:
        static void StoreMode(int32_t digitMode);
        static std::u16string Shape(std::u16string_view text);
    };
}
