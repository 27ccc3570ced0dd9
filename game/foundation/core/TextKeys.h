#pragma once

// The keys the game reads from the language table. Each area lists its keys
// in one table (Add<Area>TextKeys, next to its code), and the game's assembly
// gathers them all (AllTextKeys, game/GameAssembly.h), so that the table of a
// language can be checked against everything the code asks for: a key the
// language lacks shows as the key itself on the screen.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
    struct TextKey
    {
        std::u16string key;
        // The text is a pattern with the placeholders {0} .. {placeholders - 1}.
        int32_t placeholders = 0;
        // Every placeholder must appear; when clear, a text may leave some out
        // (pieces that are joined and formatted together).
        bool allRequired = true;
    };

    class TextKeyList
    {
    public:
        void Add(std::u16string_view key, int32_t placeholders = 0, bool allRequired = true);
        // prefix + n + suffix for every n from first to last.
        void AddNumbered(std::u16string_view prefix, int32_t first, int32_t last, int32_t placeholders = 0,
                         std::u16string_view suffix = u"", bool allRequired = true);
        const std::vector<TextKey>& Keys() const { return m_Keys; }

        // The placeholders of the key's text that the game fills with a
        // number in its short form ("4 Mio."). Where that form ends in a
        // full stop of its own, the text must not end a sentence with it.
        void MarkShortNumbers(std::u16string_view key, std::initializer_list<int32_t> placeholders);
        const std::map<std::u16string, std::vector<int32_t>>& ShortNumbers() const { return m_ShortNumbers; }

    private:
        std::vector<TextKey> m_Keys;
        std::map<std::u16string, std::vector<int32_t>> m_ShortNumbers;
    };

    void AddFoundationTextKeys(TextKeyList& list);
    void AddModelTextKeys(TextKeyList& list);
    void AddFlowTextKeys(TextKeyList& list);
    void AddRulesTextKeys(TextKeyList& list);
    void AddUiTextKeys(TextKeyList& list);
    // Part of the UI's keys (game/ui/panels).
    void AddPanelTextKeys(TextKeyList& list);
    void AddServicesTextKeys(TextKeyList& list);
    void AddEventsTextKeys(TextKeyList& list);

    // The placeholder indices a text holds, in order of appearance; false
    // when a brace is not part of a well-formed "{n}".
    bool ReadPlaceholders(std::u16string_view text, std::vector<int32_t>& indices);
}
