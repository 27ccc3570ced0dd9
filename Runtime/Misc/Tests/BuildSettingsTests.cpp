/*
 * Tests the build settings: their stored layout, reading them back, the version check that ends
 * the process, and scene lookups by index, name and path. The fixture puts a recorder in place of
 * the process exit, so a test can see the status and go on. The reading tests fill the fixture's
 * settings, turn them into bytes and read those into a new object from Fresh. The binary reader
 * and the type tree reader are held to the same results.
 */
#include "Runtime/Misc/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace BuildSettingsTestsFile
{

using namespace SettingsTest;

namespace
{
    // Lives outside the fixture because RecordExit is a plain function with no fixture to reach.
    // It outlasts a test, so SetUp empties it.
    std::vector<int> s_ExitStatuses;
    void RecordExit(int status) { s_ExitStatuses.push_back(status); }

    class BuildSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_ExitStatuses.clear();
            // Has to be in place before a test reads data that the version check refuses.
            SetProcessExitFunction(&RecordExit);
            settings = Create<BuildSettings>();
        }
        void TearDown() override
        {
            SetProcessExitFunction(nullptr);
            DestroySingleObject(settings);
            for (BuildSettings* other : others)
                DestroySingleObject(other);
        }
        // Gives a new object with constructor values, which TearDown destroys. The vector holds
        // pointers, so earlier results stay valid when it grows.
        BuildSettings* Fresh()
        {
            others.push_back(Create<BuildSettings>());
            return others.back();
        }
        static TypeTree TreeOf(BuildSettings& object)
        {
            TypeTree tree;
            GenerateTypeTree(object, tree);
            return tree;
        }
        void SetScenes(std::initializer_list<const char*> paths)
        {
            dynamic_array<core::string> scenes(kMemTempAlloc);
            for (const char* path : paths)
                scenes.push_back(path);
            settings->SetScenes(scenes);
            // Awake comes after the new list is set, as it would after a load, so it works on the
            // new paths.
            settings->AwakeAfterLoad(0);
        }

        BuildSettings* settings = nullptr;
        std::vector<BuildSettings*> others;
    };

    // The expected top-level fields in stored order. A field that is added, moved or retyped in
    // the transfer code needs the same change here.
    const FieldRow kBuildSettingsFields[] = {
        {"scenes", "vector", false},
        {"preloadedPlugins", "vector", false},
        {"enabledVRDevices", "vector", false},
        {"buildTags", "vector", false},
        {"buildGUID", "GUID", false},
        {"reserved0", "bool", false},
        {"reserved1", "bool", false},
        {"reserved2", "bool", false},
        {"reserved3", "bool", false},
        {"reserved4", "bool", false},
        {"reserved5", "bool", false},
        {"reserved6", "bool", false},
        {"hasShadows", "bool", false},
        {"hasSoftShadows", "bool", false},
        {"hasLocalLightShadows", "bool", false},
        {"reserved7", "bool", false},
        {"enableDynamicBatching", "bool", false},
        {"isDebugBuild", "bool", false},
        {"usesOnMouseEvents", "bool", false},
        {"hasClusterRendering", "bool", true},
        {"m_Version", "string", false},
        {"reservedText", "string", false},
        {"runtimeClassHashes", "map", false},
        {"scriptHashes", "map", false},
        {"m_GraphicsAPIs", "vector", true},
    };
}

TEST_F(BuildSettingsTest, TypeTreeFollowsTheStoredFieldTable)
{
    const TypeTree tree = TreeOf(*settings);
    EXPECT_STREQ(tree.Root().Type(), "BuildSettings");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    ExpectFields(tree, kBuildSettingsFields);
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "scenes.Array.data").Type(), "string");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "runtimeClassHashes.Array.data").Type(), "pair");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "runtimeClassHashes.Array.data.first").Type(), "Type*");
    // A class is stored as a four-byte id, not as a pointer; the unknown-id test below relies on
    // this size when it patches the bytes.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "runtimeClassHashes.Array.data.first").GetNode().m_ByteSize, 4);
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "runtimeClassHashes.Array.data.second").Type(), "Hash128");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "scriptHashes.Array.data.first").Type(), "Hash128");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "scriptHashes.Array.data.second.bytes[15]").Type(), "UInt8");
}

TEST_F(BuildSettingsTest, ConstructorValuesAndBothVisitorsRoundTrip)
{
    // The version check refuses this constructor value, so a test that reads data back without an
    // exit must first set a newer version.
    EXPECT_EQ(settings->m_Version, core::string("1.6.0"));
    EXPECT_TRUE(settings->hasShadows && settings->isDebugBuild && settings->usesOnMouseEvents);
    EXPECT_FALSE(settings->hasClusterRendering);

    SetScenes({"Assets/Levels/Town.vezoz", "Assets/Levels/Castle.vezoz"});
    settings->enabledVRDevices.push_back("None");
    settings->buildGUID = GUID(9, 8, 7, 6);
    settings->hasSoftShadows = false;
    settings->m_Version = "6.4.24f1";
    settings->m_GraphicsAPIs.push_back(11);
    settings->m_GraphicsAPIs.push_back(8);
    // Added out of class order (141, none, 0) so that the sorting done by the read shows. The
    // script hashes below go in as 9 before 3, which would change places if they were sorted too.
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash(BuildSettings::GetTypeStatic(), Hash128(5, 6)));
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash(nullptr, Hash128(1, 1)));
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash(Object::GetTypeStatic(), Hash128(2, 2)));
    settings->scriptHashes.push_back(BuildSettings::ScriptHash(Hash128(9, 9), Hash128(1, 2)));
    settings->scriptHashes.push_back(BuildSettings::ScriptHash(Hash128(3, 3), Hash128(4, 5)));

    const dynamic_array<uint8_t> bytes = Bytes(*settings);
    BuildSettings* binary = Fresh();
    ReadObjectFromBuffer(*binary, bytes);
    BuildSettings* typed = Fresh();
    // Reads the same bytes as the binary copy, but finds the fields through the tree.
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "BuildSettings", TreeOf(*settings), bytes));
    for (BuildSettings* copy : {binary, typed})
    {
        EXPECT_EQ(copy->GetScenes().size(), 2u);
        EXPECT_EQ(copy->enabledVRDevices[0], core::string("None"));
        EXPECT_EQ(copy->buildGUID, GUID(9, 8, 7, 6));
        EXPECT_FALSE(copy->hasSoftShadows);
        EXPECT_EQ(copy->m_GraphicsAPIs.size(), 2u);
        // An assertion that stops the test, since the lines below index up to element 2.
        ASSERT_EQ(copy->runtimeClassHashes.size(), 3u);
        // Sorted by class after the read: no class, Object (0), BuildSettings (141).
        EXPECT_EQ(copy->runtimeClassHashes[0].first, nullptr);
        EXPECT_EQ(copy->runtimeClassHashes[1].first, Object::GetTypeStatic());
        EXPECT_EQ(copy->runtimeClassHashes[2].first, BuildSettings::GetTypeStatic());
        EXPECT_EQ(copy->runtimeClassHashes[2].second, Hash128(5, 6));
        ASSERT_EQ(copy->scriptHashes.size(), 2u);
        EXPECT_EQ(copy->scriptHashes[0].first, Hash128(9, 9)) << "script hashes keep their stored order";
        EXPECT_TRUE(s_ExitStatuses.empty());
    }
}

TEST_F(BuildSettingsTest, UnknownClassIdsGetTheRegistryPlaceholderAndReadingGoesOn)
{
    // A version the check accepts; with the constructor's, the read would stop before it reached
    // the class hashes.
    settings->m_Version = "5.0.0a1";
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash(BuildSettings::GetTypeStatic(), Hash128(5, 6)));
    dynamic_array<uint8_t> bytes = Bytes(*settings);
    // The one stored class id sits 20 bytes before the end (id, hash, empty
    // script map); the graphics list is empty.
    const int32_t unknownID = 987654;
    // Counted back from the end: 4 bytes for the graphics list's count, 4 for the script map's
    // count, 16 for the hash and 4 for the id itself, so the id starts 28 bytes before the end.
    const size_t idPosition = bytes.size() - 4 - 4 - 16 - 4;
    int32_t storedID = 0;
    std::memcpy(&storedID, &bytes[idPosition], 4);
    // Proves the position before anything is overwritten. If a field is later stored behind the
    // class hashes, the test stops here instead of patching other bytes.
    ASSERT_EQ(storedID, 141);
    std::memcpy(&bytes[idPosition], &unknownID, 4);

    BuildSettings* read = Fresh();
    ReadObjectFromBuffer(*read, bytes);
    ASSERT_EQ(read->runtimeClassHashes.size(), 1u);
    ASSERT_NE(read->runtimeClassHashes[0].first, nullptr);
    EXPECT_EQ(read->runtimeClassHashes[0].first->persistentTypeID, unknownID);
    // Asked only after the read, so getting the same pointer shows that the read took its
    // placeholder from the registry and did not make one of its own.
    EXPECT_EQ(read->runtimeClassHashes[0].first, GetTypeRegistry().GetOrCreateByPersistentTypeID(unknownID));
    // The hash follows the id in the data, so a right value shows that the reader kept its place.
    EXPECT_EQ(read->runtimeClassHashes[0].second, Hash128(5, 6));
}

TEST_F(BuildSettingsTest, DataOfAnEngineOlderThanTheFirstReadableVersionEndsTheProcess)
{
    struct Case
    {
        const char* version;
        bool readsOn;
    };
    // The numbers decide before the suffix: 4.99.99x1 is refused although its later parts are
    // high, and 5.0.0a1 is accepted.
    const Case cases[] = {
        {"5.0.0a1", true}, {"6.4.24f1", true}, {"5.0.1a1", true}, {"5.0.0b1", true},
        {"4.7.2f1", false}, {"1.6.0", false}, {"4.99.99x1", false},
    };
    for (const Case& c : cases)
    {
        for (bool typeTree : {false, true})
        {
            s_ExitStatuses.clear();
            settings->m_Version = c.version;
            settings->m_GraphicsAPIs.clear();
            // The graphics list is stored after the version, so its one element works as a marker:
            // size 1 means the read went on, size 0 that it stopped.
            settings->m_GraphicsAPIs.push_back(16);
            const dynamic_array<uint8_t> bytes = Bytes(*settings);
            BuildSettings* read = Fresh();
            LogCapture log;
            if (typeTree)
                ReadValueWithTypeTree(*read, "BuildSettings", TreeOf(*settings), bytes);
            else
                ReadObjectFromBuffer(*read, bytes);
            // Holds for refused data too, because the version must be read before it can be
            // checked.
            EXPECT_EQ(read->m_Version, core::string(c.version));
            EXPECT_EQ(log.Count("Incompatible build settings."), c.readsOn ? 0 : 1) << c.version;
            EXPECT_EQ(s_ExitStatuses, c.readsOn ? std::vector<int>{} : std::vector<int>{1}) << c.version;
            // The recorder returns where a real exit would not, so the reader has to stop by
            // itself.
            EXPECT_EQ(read->m_GraphicsAPIs.size(), c.readsOn ? 1u : 0u) << c.version << ": nothing after the check is read";
        }
    }

    // Stored data without the version keeps the constructor's, which is older.
    settings->m_Version = "6.0.0f1";
    TypeTree tree = TreeOf(*settings);
    // Only the name in the tree changes, not the bytes. The stored 6.0.0f1 no longer matches a
    // field, "1.6.0" stays in the object and is checked, and status 1 is recorded.
    tree.SetName(FindTypeTreeNodeByPath(tree.Root(), "m_Version").GetIndex(), "m_OtherVersion");
    s_ExitStatuses.clear();
    LogCapture log;
    ReadValueWithTypeTree(*Fresh(), "BuildSettings", tree, Bytes(*settings));
    EXPECT_EQ(s_ExitStatuses, std::vector<int>{1});
}

TEST_F(BuildSettingsTest, LevelNamesFollowTheSceneList)
{
    SetScenes({"Assets/A.vezoz", "Assets/B.vezoz", "Assets/C.vezoz"});
    // The name is built from the position in the list, not from the scene's path; 3 and -1 lie
    // outside the three scenes and give an empty name.
    const struct
    {
        int index;
        const char* expected;
    } cases[] = {{0, "level0"}, {1, "level1"}, {2, "level2"}, {3, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(settings->GetLevelFileName(c.index), core::string(c.expected)) << c.index;

    // A shorter list replaces the first one: index 1, valid a moment ago, now gives an empty name.
    SetScenes({"Assets/A.vezoz"});
    EXPECT_EQ(settings->GetLevelNames().size(), 1u);
    EXPECT_EQ(settings->GetLevelFileName(1), core::string(""));
}

TEST_F(BuildSettingsTest, SceneBuildIndexOfNamesAndPaths)
{
    SetScenes({"Assets/A/Main.vezoz", "Assets/B/Main.vezoz", "Other/Extra.scene.vezoz"});
    // "Main" fits scenes 0 and 1, and the first wins; "B/Main" picks the second by its folder. The
    // full path matches with or without its extension, but the bare "Main.vezoz" does not. Only
    // the last extension is dropped, so "Extra.scene" is found and "Extra" is not.
    const struct
    {
        const char* name;
        int expected;
    } cases[] = {
        {"Main", 0},
        {"main", 0},
        {"B/Main", 1},
        {"assets/b/main.vezoz", 1},
        {"Assets/B/Main", 1},
        {"Main.vezoz", -1},
        {"Extra.scene", 2},
        {"Other/Extra.scene", 2},
        {"Extra", -1},
        {"C/Main", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings->FindSceneBuildIndex(c.name), c.expected) << c.name;
}

TEST(BuildSettingsPaths, FullScenePathAddsTheFolderAndExtensionWhereMissing)
{
    // Folder and extension are recognised in any case and then kept as written. "Assets" alone
    // counts as the folder and gets only the extension, while "AssetsMore" merely begins with the
    // same letters and gets the folder in front.
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Scenes/Main", "Assets/Scenes/Main.vezoz"},
        {"Assets/Scenes/Main.VEZOZ", "Assets/Scenes/Main.VEZOZ"},
        {"assets/Main", "assets/Main.vezoz"},
        {"Assets", "Assets.vezoz"},
        {"AssetsMore/Main.vezoz", "Assets/AssetsMore/Main.vezoz"},
        {"Main.vezoz", "Assets/Main.vezoz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeFullScenePath(c.name), core::string(c.expected)) << c.name;
}

TEST(BuildSettingsPaths, FolderPrefixIgnoresCaseTrailingSlashesAndStopsAtABoundary)
{
    // A match must end at a slash or at the end of the path: "Assets" lies in "Assets/", but
    // "AssetsX/Main" does not. A path equal to the folder counts as inside it.
    const struct
    {
        const char* path;
        const char* folder;
        bool expected;
    } cases[] = {
        {"Assets/Main", "Assets/", true},  {"ASSETS/Main", "Assets/", true}, {"Assets", "Assets/", true},
        {"Assets/", "Assets", true},       {"AssetsX/Main", "Assets/", false}, {"Asset", "Assets/", false},
        {"Assets/Main", "Assets/Main/", true}, {"", "Assets/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathStartsWithFolder(c.path, c.folder), c.expected) << c.path << " in " << c.folder;
}

TEST_F(BuildSettingsTest, SlotAccessorsAnswerNullUntilLoaded)
{
    EXPECT_EQ(GetBuildSettingsIfLoaded(), nullptr);
    SetManagerInSlot(kBuildSettingsSlot, settings);
    EXPECT_EQ(GetBuildSettingsIfLoaded(), settings);
    // This accessor returns a reference and so cannot answer null; it is called only while the
    // slot is filled.
    EXPECT_EQ(&GetBuildSettings(), settings);
    // TearDown destroys the settings next, so the slot must let go of them first. The null
    // expected at the start also needs an empty slot.
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
}

}  // namespace BuildSettingsTestsFile
