#pragma once

// The shipped language tables in tests: each language's fragments of
// data/game/lang read as the data builder reads them, and served to the
// localisation manager as the text asset it loads, with the game's
// serializer, as the player does.

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingResources.h"
#include "managed/engine/Application/SystemLanguage.h"
#include "game/model/data/LanguageFragments.h"

namespace LanguageTest
{
    // Every fragment of data/game/lang/<language>, in file-name order.
    Game::LanguageFragments ReadShippedLanguage(const std::string& language);

    // While it lives the localisation starts afresh, reads its tables with
    // the game's serializer and finds the tables added here among the
    // resources; afterwards the localisation starts afresh again.
    class LanguageResources final : public IScriptingResourceIndex
    {
    public:
        LanguageResources();
        ~LanguageResources() override;
        LanguageResources(const LanguageResources&) = delete;
        LanguageResources& operator=(const LanguageResources&) = delete;

        // The table text at the resource path ("Localization/english"), in
        // place of one added there before.
        void Add(const std::string& path, const mrt::Ref<mrt::String>& table);
        // The fragments' table as the english text asset, loaded at once.
        void LoadEnglish(const Game::LanguageFragments& fragments);
        // The language becomes a supported one and the current one; its
        // table is loaded (add it first).
        void SwitchTo(VezozEngine::SystemLanguage language);

        size_t GetEntryCount() const override { return m_Entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return m_Entries[i]; }

    private:
        std::vector<ScriptingResourceEntry> m_Entries;
    };
}
