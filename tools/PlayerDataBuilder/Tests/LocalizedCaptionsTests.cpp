#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Runtime/Misc/ResourceManager.h"
#include "game/foundation/ui/TextAdapters.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"

namespace LocalizedCaptionsTestsFile
{
    namespace fs = std::filesystem;

    // The keys a language's table holds, read from its fragments.
    std::set<std::string> TableKeys(const std::string& language)
    {
        std::set<std::string> keys;
        for (const auto& entry : fs::directory_iterator(fs::path(VZ_GAME_CONTENT_DIR) / "lang" / language))
        {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                if (!line.empty() && line[0] != '#' && line.find(';') != std::string::npos)
                    keys.insert(line.substr(0, line.find(';')));
        }
        return keys;
    }

    // The key of every caption the builder left to the language table, by
    // the object that shows it: in the first scene and in every prefab.
    std::map<std::string, std::string> CaptionKeys()
    {
        for (const auto& [path, object] : GetResourceManager()->GetContainerAll())
            PPtrResolveChecked(object.GetInstanceID(), GameObject::GetTypeStatic());
        std::map<std::string, std::string> keys;
        dynamic_array<Object*> scripts(kMemTempAlloc);
        Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), scripts, false);
        for (Object* object : scripts)
            if (const auto adapter = mrt::As<Game::CanvasTextAdapter>(static_cast<MonoBehaviour*>(object)->GetInstance()))
                if (adapter->key && adapter->key->Length() > 0)
                    keys[adapter->key->ToUtf8()] = static_cast<MonoBehaviour*>(object)->GetGameObjectPtr()->GetName();
        return keys;
    }

    class LocalizedCaptions : public PlayerDataTest::FirstSceneTest
    {
    };
}

using namespace LocalizedCaptionsTestsFile;

// A caption the screens' code never sets reads its text by key: each such
// key has a text in every shipped language, or the screen shows the key.
TEST_F(LocalizedCaptions, EveryCaptionKeyOfTheBuiltScreensHasATextInEachLanguage)
{
    const std::map<std::string, std::string> captions = CaptionKeys();
    ASSERT_FALSE(captions.empty());
    for (const char* language : {"english", "german"})
    {
        const std::set<std::string> table = TableKeys(language);
        for (const auto& [key, shownOn] : captions)
            EXPECT_TRUE(table.count(key)) << "no " << language << " text for the caption key " << key << " of " << shownOn;
    }
}
