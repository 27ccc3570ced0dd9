/*
 * Starts the player on the loose files, fetches objects of the default resources by local id, and
 * checks their type, name and size.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace DefaultSkinTestsFile
{
class DefaultSkin : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so the player never stays up for the next test.
    void TearDown() override { StopPlayer(); }
    // Turns the resource file's name and a local id into an instance id, then resolves that to the
    // object. It needs the persistent manager of a started player.
    static Object* Builtin(int64_t localID)
    {
        const InstanceID id =
            GetPersistentManager().InstanceIDForPathAndLocalID(core::string(PlayerDataBuild::kDefaultResourcesName), localID);
        return PPtr<Object>(id).ResolveChecked();
    }
};

// The default resources hold the skin and the textures its styles draw, at
// the built-in table's local ids, with their table names.
TEST_F(DefaultSkin, TheDefaultResourcesHoldTheSkinAndItsTextures)
{
    ASSERT_TRUE(StartPlayerOn(GetPlayerDataTestFolders().loose));
    Object* skin = Builtin(11000);
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->Is<MonoBehaviour>());
    struct Row
    {
        int64_t localID;
        const char* name;
    };
    for (const Row& row : {Row{11001, "GameSkin/box.png"}, Row{11006, "GameSkin/button.png"},
                           Row{11011, "GameSkin/slider thumb.png"}, Row{11024, "GameSkin/textfield.png"}})
    {
        Object* object = Builtin(row.localID);
        ASSERT_NE(object, nullptr) << row.name;
        // This has to be an ASSERT: the static_cast below checks nothing, so another type must not
        // reach it.
        ASSERT_TRUE(object->Is<Texture2D>()) << row.name;
        Texture2D* texture = static_cast<Texture2D*>(object);
        EXPECT_STREQ(texture->GetName(), row.name);
        EXPECT_LE(texture->GetDataWidth(), 16);
        EXPECT_LE(texture->GetDataHeight(), 16);
    }
}
}
