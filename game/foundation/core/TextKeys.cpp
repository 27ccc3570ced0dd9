/*
 * Builds the list of language keys and reads the placeholders out of a text, so that texts can be
 * compared with what each key expects. Entries keep the order in which they were added, and
 * repeated keys are not merged.
 */
#include "game/foundation/core/TextKeys.h"

#include "game/foundation/core/TextFormat.h"

namespace Game
{
    void TextKeyList::Add(std::u16string_view key, int32_t placeholders, bool allRequired)
    {
        m_Keys.push_back(TextKey{std::u16string(key), placeholders, allRequired});
    }

    void TextKeyList::AddNumbered(std::u16string_view prefix, int32_t first, int32_t last, int32_t placeholders,
                                  std::u16string_view suffix, bool allRequired)
    {
        // Both ends are included, and a first above last adds nothing.
        for (int32_t n = first; n <= last; ++n)
        {
            std::u16string key(prefix);
            for (char c : std::to_string(n))
                key.push_back(static_cast<char16_t>(c));
            key += suffix;
            Add(key, placeholders, allRequired);
        }
    }

    void TextKeyList::MarkShortNumbers(std::u16string_view key, std::initializer_list<int32_t> placeholders)
    {
        // The first mark creates the entry; later calls for the same key append to it.
        std::vector<int32_t>& marked = m_ShortNumbers[std::u16string(key)];
        marked.insert(marked.end(), placeholders.begin(), placeholders.end());
    }

    bool ReadPlaceholders(std::u16string_view text, std::vector<int32_t>& indices)
    {
        // Old contents are dropped first. After a false result the list still holds the indices
        // read before the bad brace.
        indices.clear();
        for (size_t i = 0; i < text.size(); ++i)
        {
            // Closing braces of valid placeholders are skipped below, so one met here has no
            // partner.
            if (text[i] == u'}')
                return false;
            if (text[i] != u'{')
                continue;
            size_t end = i + 1;
            int32_t n = 0;
            // The limit keeps n from overflowing: {12345} stops at 1234, and the following 5 is
            // not a closing brace, so the text is refused.
            while (end < text.size() && text[end] >= u'0' && text[end] <= u'9' && n < 1000)
                n = n * 10 + (text[end++] - u'0');
            // Refuses "{}", an unclosed "{1" and anything after the digits, such as "{1:0}".
            if (end == i + 1 || end >= text.size() || text[end] != u'}')
                return false;
            indices.push_back(n);
            i = end;
        }
        return true;
    }

    void AddFoundationTextKeys(TextKeyList& list)
    {
        auto key = [](const char* k) { return mrt::Utf8ToUtf16(k); };
        list.Add(key(TextFormat::kMillionsKey), 1);
        list.Add(key(TextFormat::kThousandsKey), 1);
        list.Add(key(TextFormat::kOneDecimalKey), 1);
        list.Add(key(TextFormat::kPercentKey), 1);
    }
}
