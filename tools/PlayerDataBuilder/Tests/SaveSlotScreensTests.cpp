/*
 * Checks the save slot entries that the panel on the loaded "Save Slots" object refers to: the
 * prefab of the list and the two entries of the copy choice. The panel is fetched once, then one
 * loop puts the three entries through the same checks, first their references as a whole and then
 * the object each part sits on. An ASSERT stands before the loop and before the sprites are
 * counted, because the lines after it dereference what it tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "managed/engine/Scripting/GameObject.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace SaveSlotScreensTestsFile
{
    using PlayerDataTest::ExpectReferencesSet;
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    std::string NameOf(const mrt::Ref<VezozEngine::Component>& component)
    {
        return component ? component->get_gameObject()->get_name()->ToUtf8() : "<none>";
    }

    class SaveSlotScreens : public PlayerDataTest::FirstSceneTest
    {
    };

    // The list's slot prefab and the copy choice's two entries are whole
    // slot entries: every part found under its own name, a sprite for each
    // office level, and the marker inside the entry.
    TEST_F(SaveSlotScreens, EverySlotEntryHasAllItsParts)
    {
        const mrt::Ref<Game::SaveSlotsPanel> panel = ScriptOn<Game::SaveSlotsPanel>(FindLoaded("Save Slots"));
        ASSERT_TRUE(panel);
        const struct
        {
            const char* role;
            mrt::Ref<Game::SaveSlotEntry> entry;
        } entries[] = {{"slot prefab", panel->slotEntryPrefab}, {"cloud copy", panel->choiceEntryFirst}, {"local copy", panel->choiceEntrySecond}};
        for (const auto& e : entries)
        {
            // All three entries fail on the same lines, so the role in the trace tells which one
            // it was.
            SCOPED_TRACE(e.role);
            ASSERT_TRUE(e.entry);
            ExpectReferencesSet(*e.entry, mrt::TypeOf<Game::SaveSlotEntry>::Get(), {});
            EXPECT_EQ(NameOf(e.entry->mainButton), "MainButton");
            EXPECT_EQ(NameOf(e.entry->menuButton), "MenuButton");
            EXPECT_EQ(NameOf(e.entry->companyNameText), "CompanyName");
            EXPECT_EQ(NameOf(e.entry->saveTimeText), "SaveTime");
            EXPECT_EQ(NameOf(e.entry->levelIcon), "LevelIcon");
            EXPECT_EQ(NameOf(e.entry->marker), "Marker");
            ASSERT_TRUE(e.entry->levelSprites);
            EXPECT_EQ(e.entry->levelSprites->Count(), 4) << "one per office level";
            for (const auto& sprite : *e.entry->levelSprites)
                EXPECT_TRUE(VezozEngine::Object::op_Implicit(sprite));
            // A name alone would also fit the marker of another entry; the parent chain ties it to
            // this one.
            EXPECT_TRUE(e.entry->marker->get_transform()->IsChildOf(e.entry->get_transform()));
        }
    }
}
