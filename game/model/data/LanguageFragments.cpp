/*
 * Turns fragment texts into one localisation table, one line at a time. Add strips the line
 * ending, checks the encoding, splits off the key, checks it against the keys taken so far and
 * only then stores the text. The map of origins and the table are filled together, so a key found
 * in the one is also in the other. Both, like the error list, grow over successive Add calls, so
 * the order of the fragments decides which of two equal keys is kept. TableText can then write out
 * the merged result.
 */
#include "game/model/data/LanguageFragments.h"

#include "game/model/data/ModelUtilityRecords.h"

namespace Game
{
    namespace
    {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

        // Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
        bool IsUtf8(std::string_view s)
        {
            // The lead byte gives the count of continuation bytes and the first bits of the code
            // point. Starting at 0xC2 already rules out overlong two-byte forms; the longer forms
            // need the range check after the loop.
            size_t i = 0;
            while (i < s.size())
            {
                const unsigned char c = static_cast<unsigned char>(s[i]);
                size_t n = 0;
                uint32_t cp = 0;
                if (c < 0x80)
                {
                    ++i;
                    continue;
                }
                if (c >= 0xC2 && c <= 0xDF)
                    n = 1, cp = c & 0x1F;
                else if (c >= 0xE0 && c <= 0xEF)
                    n = 2, cp = c & 0x0F;
                else if (c >= 0xF0 && c <= 0xF4)
                    n = 3, cp = c & 0x07;
                else
                    return false;
                for (size_t k = 1; k <= n; ++k)
                {
                    // A sequence cut off by the end of the line is refused before the missing byte
                    // is read.
                    if (i + k >= s.size())
                        return false;
                    const unsigned char d = static_cast<unsigned char>(s[i + k]);
                    if ((d & 0xC0) != 0x80)
                        return false;
                    cp = (cp << 6) | (d & 0x3F);
                }
                // For example, ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 to
                // 0x110000, so both are refused.
                if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
                    return false;
                i += n + 1;
            }
            return true;
        }

        bool IsKeyChar(char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        }

        // Only a backslash directly followed by 'n' is replaced; any other backslash is copied as
        // it stands, also at the end of the text.
        std::string Unescape(std::string_view text)
        {
            std::string out;
            out.reserve(text.size());
            for (size_t i = 0; i < text.size(); ++i)
            {
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
                {
                    out.push_back('\n');
                    ++i;
                }
                else
                    out.push_back(text[i]);
            }
            return out;
        }
    }

    LanguageFragments::LanguageFragments() : m_Table(mrt::New<TallowinCommonCore::LocaData>()) {}

    bool LanguageFragments::Add(std::string_view fragmentName, std::string_view utf8Text)
    {
        const size_t faultsBefore = m_Errors.size();
        const std::string name(fragmentName);
        auto fault = [&](int line, const std::string& why) { m_Errors.push_back(name + ":" + std::to_string(line) + ": " + why); };

        // Left in place, the mark would become part of the first line and spoil its key or hide a
        // leading '#'.
        if (utf8Text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            utf8Text.remove_prefix(kByteOrderMark.size());
        int lineNumber = 0;
        size_t at = 0;
        while (at < utf8Text.size())
        {
            size_t end = utf8Text.find('\n', at);
            if (end == std::string_view::npos)
                end = utf8Text.size();
            std::string_view line = utf8Text.substr(at, end - at);
            // For a last line without a line break this goes one past the size, which still ends
            // the loop.
            at = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Skipped lines are counted but not checked for encoding.
            if (line.empty() || line.front() == '#')
                continue;
            if (!IsUtf8(line))
            {
                fault(lineNumber, "the line is not UTF-8 text");
                continue;
            }
            const size_t split = line.find(';');
            if (split == std::string_view::npos)
            {
                fault(lineNumber, "no ';' between key and text");
                continue;
            }
            // Nothing is trimmed, so a space before the ';' makes the key faulty, while the text
            // may be empty or hold further ';' characters.
            const std::string_view key = line.substr(0, split);
            bool keyOk = !key.empty();
            for (char c : key)
                keyOk = keyOk && IsKeyChar(c);
            if (!keyOk)
            {
                fault(lineNumber, "the key \"" + std::string(key) + "\" is empty or holds other characters than letters, digits, '_', '.' and '-'");
                continue;
            }
            const std::u16string key16 = mrt::Utf8ToUtf16(key);
            auto found = m_Origins.find(key16);
            if (found != m_Origins.end())
            {
                fault(lineNumber, "the key \"" + std::string(key) + "\" is already given in " + found->second);
                continue;
            }
            // Reached only by a line that passed all checks, so a faulty line does not reserve its
            // key.
            m_Origins.emplace(key16, name + ":" + std::to_string(lineNumber));
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            entry->Text = mrt::Str(Unescape(line.substr(split + 1)));
            m_Table->Set(mrt::String::New(key16), entry);
        }
        // Errors of earlier fragments stay in the list, so only growth during this call counts.
        return m_Errors.size() == faultsBefore;
    }

    std::string LanguageFragments::FragmentOf(std::u16string_view key) const
    {
        auto found = m_Origins.find(std::u16string(key));
        if (found == m_Origins.end())
            return {};
        const std::string& origin = found->second;
        // Cuts at the last ':' because the name may itself hold one: "ui:menu:12" gives "ui:menu".
        return origin.substr(0, origin.rfind(':'));
    }

    mrt::Ref<mrt::String> LanguageFragments::TableText() const
    {
        auto serializer = mrt::New<LocalizationJsonSerializer>();
        return serializer->Serialize(m_Table);
    }
}
