#pragma once

// The language table's sources. Each language's texts are written as
// fragments, one per area of the game: UTF-8 text files of "key;text" lines
// (the first ';' ends the key, the rest of the line is the text, "\n" in a
// text is a line break; blank lines and lines starting with '#' are skipped).
// The data builder reads every fragment of a language through this class and
// packs the merged table, written by the game's own localisation serializer,
// as the one text asset the localisation manager loads. A key may appear in
// one fragment only: a second appearance is an error, never an override.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Localization/LocaData.h"

namespace Game
{
    class LanguageFragments
    {
    public:
        LanguageFragments();

        // Reads one fragment. Every fault is noted as "<fragment>:<line>: <why>"
        // and the faulty line is left out; the other lines are kept. False
        // when this fragment added a fault.
        bool Add(std::string_view fragmentName, std::string_view utf8Text);

        const std::vector<std::string>& Errors() const { return m_Errors; }
        // The fragment a key was read from; empty when it was not read.
        std::string FragmentOf(std::u16string_view key) const;
        const mrt::Ref<TallowinCommonCore::LocaData>& Table() const { return m_Table; }
        // The table as the localisation manager reads it (the game's serializer).
        mrt::Ref<mrt::String> TableText() const;

    private:
        mrt::Ref<TallowinCommonCore::LocaData> m_Table;
        std::unordered_map<std::u16string, std::string> m_Origins;
        std::vector<std::string> m_Errors;
    };
}
