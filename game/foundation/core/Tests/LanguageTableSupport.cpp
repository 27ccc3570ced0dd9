/*
 * Serves language tables to the localisation manager in tests. Fragments read from the source tree
 * become one table text, which is wrapped in a text asset and listed under a resource path. The
 * object holding that list installs itself as the engine's resource index, so a table has to be
 * added before the switch to its language loads it.
 */
#include "game/foundation/core/Tests/LanguageTableSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/TextAsset.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "managed/common-framework/Localization/Localization.h"

namespace LanguageTest
{
    namespace fs = std::filesystem;
    using TallowinCommonCore::Localization;

    Game::LanguageFragments ReadShippedLanguage(const std::string& language)
    {
        const fs::path folder = fs::path(VZ_SOURCE_DIR) / "data" / "game" / "lang" / language;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                files.push_back(entry.path());
        // A directory iterator gives its entries in no specified order; sorting makes the
        // fragments go in alike on each machine.
        std::sort(files.begin(), files.end());
        Game::LanguageFragments fragments;
        for (const fs::path& file : files)
        {
            // Binary mode keeps the bytes as they are on disk, line ends included.
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            fragments.Add(file.filename().string(), text.str());
        }
        return fragments;
    }

    // The index and the localisation state are global, so keep one instance alive at a time: the
    // destructor of either would set the index to null.
    LanguageResources::LanguageResources()
    {
        SetScriptingResourceIndex(this);
        Localization::ResetForTests();
        Localization::set_Serializer(mrt::Ref<TallowinCommonCore::ILocaSerializer>(mrt::New<Game::LocalizationJsonSerializer>()));
    }

    // The localisation is reset while the index and the assets still exist, and the assets go
    // last.
    LanguageResources::~LanguageResources()
    {
        Localization::ResetForTests();
        SetScriptingResourceIndex(nullptr);
        // Entries hold instance ids, not pointers, so an asset destroyed earlier is just not found
        // and is skipped.
        for (const ScriptingResourceEntry& entry : m_Entries)
            if (Object* object = FindObjectInRegistry(entry.instanceID))
                DestroySingleObject(object);
    }

    void LanguageResources::Add(const std::string& path, const mrt::Ref<mrt::String>& table)
    {
        ::TextAsset* asset = CreateObjectOfType<::TextAsset>();
        const std::string utf8 = table->ToUtf8();
        asset->SetScriptString(core::string(utf8.data(), utf8.size(), kMemString));
        const core::string at(path.c_str(), kMemString);
        for (ScriptingResourceEntry& entry : m_Entries)
            if (entry.path == at)
            {
                if (Object* object = FindObjectInRegistry(entry.instanceID))
                    DestroySingleObject(object);
                // The entry keeps its place and takes the new id, so a path is listed once however
                // often it is added.
                entry.instanceID = asset->GetInstanceID();
                return;
            }
        m_Entries.push_back(ScriptingResourceEntry{at, asset->GetInstanceID()});
    }

    void LanguageResources::LoadEnglish(const Game::LanguageFragments& fragments)
    {
        Add("Localization/english", fragments.TableText());
        SwitchTo(TallowinCommonCore::SystemLanguage::English);
    }

    void LanguageResources::SwitchTo(VezozEngine::SystemLanguage language)
    {
        // The check keeps a repeated switch from listing the language twice.
        if (!Localization::get_SupportedLanguages()->Contains(language))
            Localization::get_SupportedLanguages()->Add(language);
        Localization::SetLanguage(language);
    }
}
