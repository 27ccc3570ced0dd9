/*
 * Decodes hexadecimal character references, normalises and splits text, and formats a duration as
 * a clock time. The decoder cuts its input at each marker and passes the digits before the
 * semicolon to ParseHex, whose false result means the piece is kept as text. Apart from the blank
 * test, the functions that take a text throw on null.
 */
#include "managed/common-framework/Core/StringHelpers.h"

#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/Regex.h"
#include "Platform/ManagedRuntime/TimeSpan.h"

namespace TallowinCommonCore
{
    namespace
    {
        // int.Parse with the hexadecimal style: blanks around the digits are allowed.
        bool ParseHex(std::u16string_view s, uint32_t& value)
        {
            // Narrows the range b to e past spaces and the control characters from tab to carriage
            // return.
            size_t b = 0, e = s.size();
            while (b < e && (s[b] == u' ' || (s[b] >= u'\t' && s[b] <= u'\r')))
                ++b;
            while (e > b && (s[e - 1] == u' ' || (s[e - 1] >= u'\t' && s[e - 1] <= u'\r')))
                --e;
            // Eight digits fill 32 bits exactly, so the shift below can't lose any. Leading zeros
            // count towards the eight.
            if (b == e || e - b > 8)
                return false;
            value = 0;
            for (size_t i = b; i < e; ++i)
            {
                const char16_t c = s[i];
                uint32_t d;
                if (c >= u'0' && c <= u'9')
                    d = c - u'0';
                else if (c >= u'a' && c <= u'f')
                    d = c - u'a' + 10;
                else if (c >= u'A' && c <= u'F')
                    d = c - u'A' + 10;
                else
                    return false;
                // For "1F" the value goes from 1 to 1 * 16 + 15 = 31.
                value = value << 4 | d;
            }
            return true;
        }
    }

    bool StringHelpers::IsNullOrWhiteSpace(const mrt::Ref<mrt::String>& text) { return !text || text->Trim()->Length() == 0; }

    mrt::Ref<mrt::String> StringHelpers::DecodeHexCharacterReferences(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        const std::u16string_view marker(kHexReferenceMarker);
        std::u16string_view rest = text->View();
        std::u16string out;
        size_t at = rest.find(marker);
        // With no marker, at is npos and this copies the whole text, so the loop is skipped.
        out.append(rest.substr(0, at));
        while (at != std::u16string_view::npos)
        {
            rest = rest.substr(at + marker.size());
            at = rest.find(marker);
            // A piece runs from behind one marker to the next, or to the end, so a semicolon is
            // never taken from a later reference.
            std::u16string_view part = rest.substr(0, at);
            const size_t semicolon = part.find(u';');
            if (semicolon == std::u16string_view::npos)
                mrt::Throw<mrt::ArgumentOutOfRangeException>("length", "Length cannot be less than zero.");
            uint32_t value;
            if (ParseHex(part.substr(0, semicolon), value))
            {
                // Each reference yields one UTF-16 unit: 41 becomes "A". A character outside the
                // basic plane needs two references, one per surrogate.
                out += static_cast<char16_t>(value & 0xFFFF);
                out.append(part.substr(semicolon + 1));
            }
            else
            {
                // A piece without a valid number is copied with its semicolon; the marker in front
                // of it is dropped.
                out.append(part);
            }
        }
        return mrt::String::New(out);
    }

    mrt::Ref<mrt::String> StringHelpers::ReencodeAsUtf8(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        return mrt::String::New(mrt::Utf8ToUtf16(mrt::Utf16ToUtf8(text->View())));
    }

    mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> StringHelpers::SplitWords(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        static const mrt::Ref<mrt::Text::RegularExpressions::Regex> s_Blanks =
            mrt::New<mrt::Text::RegularExpressions::Regex>(mrt::Str(u"\\s+"));
        // Runs of blanks shrink to one space before the trim, so the loop can split at single
        // spaces without producing empty words between them.
        const mrt::Ref<mrt::String> normalised = s_Blanks->Replace(text, mrt::Str(u" "))->Trim();
        std::u16string_view words = normalised->View();
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> parts = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        for (;;)
        {
            const size_t blank = words.find(u' ');
            // Empty or blank text yields a list with one empty string, never an empty list.
            parts->Add(mrt::String::New(words.substr(0, blank)));
            if (blank == std::u16string_view::npos)
                break;
            words = words.substr(blank + 1);
        }
        return parts;
    }

    mrt::Ref<mrt::String> StringHelpers::FormatSeconds(const mrt::Ref<mrt::String>& format, float seconds)
    {
        // Tick 0 is midnight, so the seconds read as a time of day: 75 with "mm:ss" gives 01:15.
        // Hours start over after 24, so 90000 seconds show hour 1.
        const mrt::DateTime start(0, mrt::DateTimeKind::Unspecified);
        return mrt::FormatDateTime(mrt::AddMilliseconds(start, static_cast<double>(seconds) * 1000.0), format);
    }

    void RegisterStringHelpersClasses(mrt::Assembly& assembly) { assembly.Register<StringHelpers>("TallowinCommonCore", "StringHelpers"); }
}
