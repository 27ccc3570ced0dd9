/*
 * Converts mixed Arabic and left-to-right text by cutting it into tagged and plain pieces, shaping
 * each piece and, for Convert, reversing both the order of the pieces and the text inside them.
 * ShapeText takes the same path but leaves the order alone. The entry points store the digit mode
 * in a process-wide static before they shape, because Shape reads it from there.
 * ConvertUiTextLines converts each wrapped line of a UI text separately, then moves words between
 * neighbouring lines.
 */
#include "managed/text-mesh/rtl/RtlTextConverter.h"

#include <algorithm>

#include "Platform/ArabicShaping/ArabicShaping.h"
#include "Platform/ManagedRuntime/WhiteSpace.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/text-mesh/components/TextGeometry.h"
#include "managed/ui/Text/Text.h"

namespace VezozEngine::TextMesh
{
    int32_t RtlTextConverter::mode = 0;

    namespace
    {
        bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
        {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (MTX_TextGeometry::MapCaseA(a[i]) != MTX_TextGeometry::MapCaseA(b[i]))
                    return false;
            return true;
        }

        // The closing tag of an opening-tag key; KeyNotFoundException when
        // the key is none of the table's.
        std::u16string_view ClosingTagOf(std::u16string_view key)
        {
            for (const RtlTextConverter::TagPair& pair : RtlTextConverter::tagPairs)
                if (EqualIgnoringCase(pair.opening, key))
                    return pair.closing;
            mrt::Throw<mrt::KeyNotFoundException>(std::string_view("The given key was not present in the tag table."));
        }

        // The range is the Unicode block Arabic Presentation Forms-B, letters already in their
        // joined shapes. Plain letters from 0x0600 on are outside it.
        bool IsShapedArabic(char16_t c) { return c >= 0xFE70 && c <= 0xFEFF; }

        const mrt::Ref<mrt::String>& Present(const mrt::Ref<mrt::String>& text)
        {
            if (!text)
                mrt::Throw<mrt::NullReferenceException>();
            return text;
        }
    }

    // Out-of-range modes become 0, not the nearest limit: 3 and -1 both store 0, while 2 stays 2.
    void RtlTextConverter::StoreMode(int32_t digitMode) { mode = digitMode < 0 || digitMode > 2 ? 0 : digitMode; }

    std::u16string RtlTextConverter::Shape(std::u16string_view text) { return ArabicShaping::ShapeArabic(std::u16string(text), mode); }

    std::u16string RtlTextConverter::Convert(std::u16string_view text, int32_t digitMode)
    {
        StoreMode(digitMode);
        return ConvertPieces(SplitPieces(text), false);
    }

    std::u16string RtlTextConverter::ShapeText(std::u16string_view text, int32_t digitMode)
    {
        StoreMode(digitMode);
        return ConvertPieces(SplitPieces(text), true);
    }

    mrt::Ref<mrt::String> RtlTextConverter::Convert(const mrt::Ref<mrt::String>& text, int32_t digitMode)
    {
        return mrt::Str(Convert(Present(text)->View(), digitMode));
    }

    mrt::Ref<mrt::String> RtlTextConverter::ShapeText(const mrt::Ref<mrt::String>& text, int32_t digitMode)
    {
        return mrt::Str(ShapeText(Present(text)->View(), digitMode));
    }

    // A prefix test, so "<color=" accepts whatever value follows the '='. The bold and italic keys
    // include their '>', so "<br>" matches none.
    bool RtlTextConverter::StartsWithOpeningTag(std::u16string_view text)
    {
        for (const TagPair& pair : tagPairs)
            if (text.size() >= pair.opening.size() && EqualIgnoringCase(text.substr(0, pair.opening.size()), pair.opening))
                return true;
        return false;
    }

    // Accepts the closing tag of any pair, not just the partner of the tag the text starts with.
    bool RtlTextConverter::EndsWithClosingTag(std::u16string_view text)
    {
        for (const TagPair& pair : tagPairs)
            if (text.size() >= pair.closing.size() && EqualIgnoringCase(text.substr(text.size() - pair.closing.size()), pair.closing))
                return true;
        return false;
    }

    bool RtlTextConverter::ContainsArabic(std::u16string_view text)
    {
        return std::any_of(text.begin(), text.end(), [](char16_t c) { return (c >= 0x0600 && c <= 0x06FF) || IsShapedArabic(c); });
    }

    bool RtlTextConverter::ContainsArabic(const mrt::Ref<mrt::String>& text) { return ContainsArabic(Present(text)->View()); }

    // The pieces joined together give the text back unchanged: "a <b>x</b> c" becomes "a ",
    // "<b>x</b>" and " c". A '<' that opens no table tag is a piece by itself. Each round moves p
    // forward by at least one character, so the loop ends.
    std::vector<std::u16string> RtlTextConverter::SplitPieces(std::u16string_view text)
    {
        std::vector<std::u16string> pieces;
        size_t p = 0;
        while (p < text.size())
        {
            if (text[p] == u'<')
            {
                const std::u16string_view rest = text.substr(p);
                if (!StartsWithOpeningTag(rest))
                {
                    pieces.emplace_back(u"<");
                    ++p;
                    continue;
                }
                // Without a '>' the opening tag is empty, and so is no key.
                const size_t close = rest.find(u'>');
                // The key must equal a table entry: "<color=#fff>" is cut to "<color=", while
                // "<b>" has no '=' and stays whole.
                std::u16string_view key = close == std::u16string_view::npos ? std::u16string_view() : rest.substr(0, close + 1);
                const size_t equals = key.find(u'=');
                if (equals != std::u16string_view::npos)
                    key = key.substr(0, equals + 1);
                const std::u16string_view closing = ClosingTagOf(key);
                const size_t at = rest.find(closing);
                if (at == std::u16string_view::npos)
                {
                    const std::string message = "The closing tag " + mrt::Utf16ToUtf8(closing) + " of " + mrt::Utf16ToUtf8(key) + " is missing.";
                    mrt::Throw<RtlTextConversionException>(std::string_view(message));
                }
                pieces.emplace_back(rest.substr(0, at + closing.size()));
                p += at + closing.size();
                continue;
            }
            const size_t next = text.find(u'<', p);
            const size_t end = next == std::u16string_view::npos ? text.size() : next;
            pieces.emplace_back(text.substr(p, end - p));
            p = end;
        }
        return pieces;
    }

    // Reversing the pieces puts the one read last at the left, and each is then reversed inside as
    // well. Shaping comes before that reversal, because letter shapes depend on the neighbours in
    // reading order and ReverseKeepingLtrRuns recognises only shaped letters.
    std::u16string RtlTextConverter::ConvertPieces(std::vector<std::u16string> pieces, bool keepOrder)
    {
        if (!keepOrder)
            std::reverse(pieces.begin(), pieces.end());
        std::u16string result;
        for (const std::u16string& piece : pieces)
        {
            if (StartsWithOpeningTag(piece) && EndsWithClosingTag(piece))
                result += ConvertTaggedPiece(piece, keepOrder);
            else if (keepOrder)
                result += Shape(piece);
            else
                result += ReverseKeepingLtrRuns(Shape(piece));
        }
        return result;
    }

    // For "<b><i>x</i></b>" this writes "<b>" and "<i>", converts "x", then appends the saved
    // closing tags from the innermost out, "</i>" and "</b>".
    std::u16string RtlTextConverter::ConvertTaggedPiece(std::u16string_view piece, bool keepOrder)
    {
        // Exactly nested pieces peel one pair of tags per level; a loop, so
        // that deep nesting in outside text cannot exhaust the stack.
        std::vector<std::u16string_view> closings;
        std::u16string result;
        std::u16string_view inner = piece;
        bool tagged = true;
        while (tagged)
        {
            const size_t openEnd = inner.find(u'>');
            const size_t closeStart = inner.rfind(u"</");
            // An opening tag whose '>' is the closing tag's ("<size=</size>")
            // leaves no inner text: the piece is all tag and stays as it is.
            if (openEnd == std::u16string_view::npos || closeStart == std::u16string_view::npos || openEnd + 1 > closeStart)
            {
                result += inner;
                tagged = false;
                break;
            }
            result += inner.substr(0, openEnd + 1);
            closings.push_back(inner.substr(closeStart));
            inner = inner.substr(openEnd + 1, closeStart - openEnd - 1);
            if (!(StartsWithOpeningTag(inner) && EndsWithClosingTag(inner)))
            {
                result += keepOrder ? Shape(inner) : ReverseKeepingLtrRuns(Shape(inner));
                tagged = false;
            }
        }
        for (auto it = closings.rbegin(); it != closings.rend(); ++it)
            result += *it;
        return result;
    }

    // Walks from the end and treats each space and each shaped letter as a boundary: the run after
    // it is copied in its own order, then the boundary itself. With X and Y as shaped letters, "XY
    // abc 12" gives "12 abc YX". Unshaped letters would count as part of a run, so the text must
    // be shaped first.
    std::u16string RtlTextConverter::ReverseKeepingLtrRuns(std::u16string_view text)
    {
        std::u16string result;
        result.reserve(text.size());
        size_t runEnd = text.size();
        for (size_t i = text.size(); i-- > 0;)
        {
            const char16_t c = text[i];
            if (IsShapedArabic(c) || c == u' ')
            {
                result.append(text.substr(i + 1, runEnd - i - 1));
                result.push_back(c);
                runEnd = i;
            }
        }
        result.append(text.substr(0, runEnd));
        return result;
    }

    mrt::Ref<mrt::String> RtlTextConverter::ConvertUiTextLines(const mrt::Ref<UI::Text>& component, int32_t digitMode)
    {
        if (!component)
            mrt::Throw<mrt::NullReferenceException>();
        // The line starts used below come from the component's generator, so the rebuild has to
        // run before they are fetched.
        component->Rebuild(UI::CanvasUpdate::PreRender);
        StoreMode(digitMode);
        const mrt::Ref<mrt::String> text = Present(component->get_text());
        const std::u16string_view all = text->View();
        const mrt::Ref<mrt::List<UILineInfo>> lineInfos = component->get_cachedTextGenerator()->get_lines();

        std::vector<mrt::Ref<mrt::String>> lines;
        const int32_t lineCount = lineInfos ? lineInfos->Count() : 0;
        for (int32_t k = 0; k < lineCount; ++k)
        {
            // Start indices past the text (or out of order) give empty lines.
            const size_t start = std::min(all.size(), static_cast<size_t>(std::max(0, (*lineInfos)[k].startCharIdx)));
            // A line ends where the next one starts: 10 characters with starts 0 and 6 give [0, 6)
            // and [6, 10). The clamp needs start to be no greater than the text's size, which the
            // line above ensures.
            size_t end = k + 1 < lineCount ? static_cast<size_t>(std::max(0, (*lineInfos)[k + 1].startCharIdx)) : all.size();
            end = std::clamp(end, start, all.size());
            // Each line is split on its own, so a table tag must be closed on the line that opens
            // it, or the conversion throws.
            lines.push_back(mrt::Str(ConvertPieces(SplitPieces(all.substr(start, end - start)), false)));
        }

        // This limit holds until a line takes a word; that line's new length is the limit from
        // then on. If the first line grows to 12 characters, the second takes a word only when
        // both together have 12 or fewer.
        int32_t maximum = 1000;
        for (size_t j = 0; lines.size() >= 2 && j + 1 < lines.size(); ++j)
        {
            // The next line's last word, the one read first after reordering.
            const std::u16string_view next = lines[j + 1]->View();
            size_t wordStart = next.size();
            while (wordStart > 0 && !mrt::IsWhiteSpace(next[wordStart - 1]))
                --wordStart;
            // A copy, because a view would depend on the string in lines[j + 1], which is replaced
            // below while the word is still needed afterwards.
            const std::u16string word(next.substr(wordStart));
            const int32_t wordLength = static_cast<int32_t>(word.size());
            if (wordLength + lines[j]->Length() > maximum)
                continue;
            lines[j] = lines[j]->Insert(0, word);
            const int32_t at = lines[j + 1]->IndexOf(word);
            lines[j + 1] = lines[j + 1]->Remove(at, wordLength)->Trim();
            maximum = lines[j]->Length();
            // The next line held nothing but that word. With the lines "b a" and "c", the first
            // becomes "cb a", the space put after the word makes it "c b a", and the emptied line
            // is removed.
            if (lines[j + 1]->Length() == 0)
            {
                const int32_t last = word.empty() ? lines[j]->Length() : lines[j]->LastIndexOf(word) + wordLength;
                lines[j] = lines[j]->Insert(last, u" ");
                const auto empty = std::find_if(lines.begin(), lines.end(), [](const mrt::Ref<mrt::String>& l) { return l->Length() == 0; });
                lines.erase(empty);
            }
        }

        std::vector<mrt::Ref<mrt::String>> trimmed;
        trimmed.reserve(lines.size());
        for (const mrt::Ref<mrt::String>& line : lines)
            trimmed.push_back(line->Trim());
        return mrt::String::Join(u"\n", trimmed);
    }
}
