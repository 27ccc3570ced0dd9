/*
 * Checks how the table of manager slots is filled from serialized files and emptied again. Loading
 * has two phases: LoadInitialGlobalManagers fills the slots needed for start-up, then
 * LoadGlobalManagersAndPreloadData fills further slots allowed by a bit mask and loads the preload
 * data and its assets. Both return a text that is empty on success. A FakePersistentManager
 * supplies the objects by file path and local id. The table is shared by the whole process, so the
 * fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

namespace
{
    const char* const kManagers = "globalgamemanagers";
    const char* const kAssets = "globalgamemanagers.assets";

    // Empties the table around each test.
    class ManagerLoading : public ::testing::Test
    {
    protected:
        void SetUp() override { ClearSlots(); }
        void TearDown() override { ClearSlots(); }
        // Static and free of test state, so a test can also call it between cases of its own.
        static void ClearSlots()
        {
            for (int i = 0; i < kManagerSlotCount; ++i)
                SetManagerInSlot(i, nullptr);
        }

        // The six managers that start-up without graphics needs, plus the tag
        // manager and the preload data.
        void FillFiles(bool withTagManager)
        {
            // Local id 0 stands for null in references, so ids are shifted by one: slot 13 is
            // stored under local id 14.
            files.AddObject(kManagers, kPlayerSettingsSlot + 1, PlayerSettings::GetTypeStatic());
            files.AddObject(kManagers, kInputManagerSlot + 1, InputManager::GetTypeStatic());
            files.AddObject(kManagers, kBuildSettingsSlot + 1, BuildSettings::GetTypeStatic());
            files.AddObject(kManagers, kGraphicsSettingsSlot + 1, GraphicsSettings::GetTypeStatic());
            files.AddObject(kManagers, kQualitySettingsSlot + 1, QualitySettings::GetTypeStatic());
            files.AddObject(kManagers, kRuntimeInitializeOnLoadManagerSlot + 1,
                            RuntimeInitializeOnLoadManager::GetTypeStatic());
            files.AddObject(kManagers, kTimeManagerSlot + 1, TimeManager::GetTypeStatic());
            if (withTagManager)
                files.AddObject(kManagers, kTagManagerSlot + 1, TagManager::GetTypeStatic());
            // The loader finds the preload data at local id 1 of the assets file. The two objects
            // after it serve as one asset that a test can list and one that it leaves out.
            files.AddObject(kAssets, 1, TestPreloadData::GetTypeStatic());
            files.AddObject(kAssets, 2, TestObject::GetTypeStatic(), 2);
            files.AddObject(kAssets, 3, TestObject::GetTypeStatic(), 3);
        }

        // The loaders are not handed this object. A fake that a test creates later, while this one
        // still exists, is the one they then read from.
        FakePersistentManager files;
    };
}

TEST_F(ManagerLoading, SlotsStartEmptyAndKnowTheirClasses)
{
    for (int i = 0; i < kManagerSlotCount; ++i)
        EXPECT_FALSE(IsManagerSlotSet(i)) << i;
    const ManagerSlotTable& table = GetManagerSlotTable();
    EXPECT_EQ(table.slots[kTagManagerSlot].type, TagManager::GetTypeStatic());
    EXPECT_EQ(table.slots[kPlayerSettingsSlot].type, PlayerSettings::GetTypeStatic());
    EXPECT_EQ(table.slots[kNavMeshProjectSettingsSlot].type, nullptr);  // not registered in this program
    EXPECT_STREQ(GetManagerSlotClassName(kNavMeshSettingsSlot), "NavMeshSettings");
    // An index outside the table, on either side, gives null.
    EXPECT_EQ(GetManagerFromSlot(-1), nullptr);
    EXPECT_EQ(GetManagerFromSlot(kManagerSlotCount), nullptr);
}

TEST_F(ManagerLoading, ManagersComeFromLocalIdSlotPlusOne)
{
    FillFiles(true);
    EXPECT_EQ(LoadInitialGlobalManagers(kManagers), core::string(""));
    EXPECT_TRUE(GetManagerFromSlot(kPlayerSettingsSlot)->Is<PlayerSettings>());
    EXPECT_TRUE(GetManagerFromSlot(kRuntimeInitializeOnLoadManagerSlot)->Is<RuntimeInitializeOnLoadManager>());
    // The file does contain a tag manager, but the first phase leaves its slot empty; the second
    // phase fills it below.
    EXPECT_FALSE(IsManagerSlotSet(kTagManagerSlot));
    Object* playerSettings = GetManagerFromSlot(kPlayerSettingsSlot);

    // Resolving the reference loads the preload data now, so the test can add asset 3 to its list
    // in memory before the second phase uses it.
    TestPreloadData* preload = static_cast<TestPreloadData*>(
        PPtrResolve(files.InstanceIDForPathAndLocalID(kAssets, 1)));
    ASSERT_NE(preload, nullptr);
    preload->GetAssets().push_back(files.InstanceIDForPathAndLocalID(kAssets, 3));

    EXPECT_EQ(LoadGlobalManagersAndPreloadData(kManagers, kAssets, 0xFFFFFFFFu), core::string(""));
    // The second phase keeps a manager that is already in its slot. The same pointer shows that it
    // was not loaded again or replaced.
    EXPECT_EQ(GetManagerFromSlot(kPlayerSettingsSlot), playerSettings);
    EXPECT_TRUE(GetManagerFromSlot(kTagManagerSlot)->Is<TagManager>());
    EXPECT_EQ(GetTagManagerPtr(), GetManagerFromSlot(kTagManagerSlot));
    EXPECT_TRUE(GetManagerFromSlot(kTimeManagerSlot)->Is<TimeManager>());
    EXPECT_STREQ(GetManagerFromSlot(kTimeManagerSlot)->GetName(), "TimeManager");
    // Asset 3 was listed and so is requested by id. Asset 2 was not, yet the next line finds it in
    // memory, so the assets file's objects are loaded whether or not they are listed.
    EXPECT_EQ(files.listedLoads, std::vector<int32_t>{files.InstanceIDForPathAndLocalID(kAssets, 3)});
    EXPECT_NE(FindObjectInRegistry(files.InstanceIDForPathAndLocalID(kAssets, 2)), nullptr);
}

TEST_F(ManagerLoading, MissingManagersAndPreloadDataReportTheirTexts)
{
    struct Case
    {
        const char* name;
        int slotToBreak;
        // Matters just for the input manager case, where the slot's object exists but is a
        // TimeManager.
        bool wrongClass;
        // The full text, line breaks included, is compared, so a change of wording in the loader
        // has to be made here too.
        const char* expected;
    };
    const Case cases[] = {
        {"missing build settings", kBuildSettingsSlot, false,
         "Failed to load BuildSettings (internal index #10).\r\nMost likely data file is corrupted, or built with "
         "mismatching\r\neditor and platform support versions."},
        {"input slot holds another class", kInputManagerSlot, true,
         "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with "
         "mismatching\r\neditor and platform support versions."},
    };
    for (const Case& c : cases)
    {
        FakePersistentManager broken;
        broken.AddObject(kManagers, kPlayerSettingsSlot + 1, PlayerSettings::GetTypeStatic());
        // The build settings are absent in both cases. The second case still reports InputManager,
        // because loading stops at the first manager that fails.
        if (c.slotToBreak != kInputManagerSlot)
            broken.AddObject(kManagers, kInputManagerSlot + 1, InputManager::GetTypeStatic());
        else if (c.wrongClass)
            broken.AddObject(kManagers, kInputManagerSlot + 1, TimeManager::GetTypeStatic());
        EXPECT_EQ(LoadInitialGlobalManagers(kManagers), core::string(c.expected)) << c.name;
        EXPECT_TRUE(IsManagerSlotSet(kPlayerSettingsSlot)) << c.name;  // filled slots stay filled
        // Filled slots survive a failed load, so without this the next case would start with
        // PlayerSettings already in place.
        ClearSlots();
    }

    {
        // This fake holds no managers either, yet the text is about the preload data: absent
        // managers are not an error in the second phase.
        FakePersistentManager noPreload;
        EXPECT_EQ(LoadGlobalManagersAndPreloadData(kManagers, kAssets, 0xFFFFFFFFu),
                  core::string("PreloadData is missing. It should always be there."));
    }
    {
        FakePersistentManager unreadable;
        unreadable.AddObject(kAssets, 1, TestPreloadData::GetTypeStatic());
        // The preload data is brought into memory while its file can still be read. When the file
        // then goes missing, the loader gets past the missing-preload check and fails on loading
        // the assets.
        PPtrResolve(unreadable.InstanceIDForPathAndLocalID(kAssets, 1));
        unreadable.SetFileMissing(kAssets);
        EXPECT_EQ(LoadGlobalManagersAndPreloadData(kManagers, kAssets, 0xFFFFFFFFu),
                  core::string("PlayerInitEngineGraphics: Loading game manager assets failed"));
    }
}

TEST_F(ManagerLoading, MaskAndUnregisteredClassesSkipSlots)
{
    FillFiles(true);
    // A file object in slot 13 whose class (NavMeshProjectSettings) this program lacks.
    files.AddObject(kManagers, kNavMeshProjectSettingsSlot + 1, TimeManager::GetTypeStatic());
    // Bit n stands for slot n. The tag manager is present in the file, so the cleared bit alone
    // keeps its slot empty.
    const uint32_t mask = 0xFFFFFFFFu & ~(1u << kTagManagerSlot);
    EXPECT_EQ(LoadGlobalManagersAndPreloadData(kManagers, kAssets, mask), core::string(""));
    EXPECT_FALSE(IsManagerSlotSet(kTagManagerSlot));
    // The file object exists and its mask bit is set; the slot is skipped because its table entry
    // has no registered type.
    EXPECT_FALSE(IsManagerSlotSet(kNavMeshProjectSettingsSlot));
    EXPECT_TRUE(IsManagerSlotSet(kTimeManagerSlot));
}

TEST_F(ManagerLoading, DestroyingAManagerClearsEverySlotThatHeldIt)
{
    TimeManager* manager = CreateObjectOfType<TimeManager>();
    SetManagerInSlot(kTimeManagerSlot, manager);
    // The same object is placed in two slots, to show that destruction searches the whole table
    // and does not stop at the first match.
    SetManagerInSlot(kDelayedCallManagerSlot, manager);
    EXPECT_EQ(GetGameManagerAt(kTimeManagerSlot), manager);
    DestroySingleObject(manager);
    EXPECT_EQ(GetManagerFromSlot(kTimeManagerSlot), nullptr);
    EXPECT_EQ(GetManagerFromSlot(kDelayedCallManagerSlot), nullptr);
}

// Uses plain TEST because it creates its objects directly and never touches the slots.
TEST(GameManagerBases, NameIsTheClassNameOfTheOwnType)
{
    TimeManager manager(kMemBaseObject);
    EXPECT_STREQ(manager.GetName(), "TimeManager");
    EXPECT_TRUE(manager.IsGameManager());
    TestObject plain(kMemBaseObject);
    // An object without a name of its own returns an empty string, not null.
    EXPECT_STREQ(plain.GetName(), "");
}
