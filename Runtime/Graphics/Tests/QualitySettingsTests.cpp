/*
 * Tests the quality settings manager: its stored layout, reading of older versions, default
 * levels, clamping, and applying a level to the rest of the engine. The fixture puts a fresh
 * settings object into its manager slot and replaces the outgoing targets and the screen with
 * recorders, so effects can be read as lists of text. Older data is imitated by small structs that
 * write the former fields under the current type names and are read back through a type tree. The
 * last test takes the whole path, from a written file through the persistent manager to an applied
 * level.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/Export/Graphics/QualitySettingsBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    // The setup object takes a callback that may adjust the engine start options, and these tests
    // have nothing to add.
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // Every call the quality settings make into the texture, LOD and
    // streaming globals, in order.
    class RecordingTargets : public IQualitySettingsTargets
    {
    public:
        // The suffix appears only when the flag is set, so expected strings also pin down the
        // second argument.
        void SetAnisotropicMode(int32_t mode, bool forced) override
        {
            calls.push_back("aniso " + std::to_string(mode) + (forced ? " forced" : ""));
        }
        void SetMasterTextureLimit(int32_t limit, bool reupload) override
        {
            calls.push_back("limit " + std::to_string(limit) + (reupload ? " reupload" : ""));
        }
        // Not recorded, as it is a question and not an effect. The test decides the answer through
        // the field below.
        bool HasLODGroupManager() override { return hasLODGroupManager; }
        // std::to_string writes six decimals, so a bias of 0.7 is recorded as 0.700000.
        void SetLODBias(float bias) override { calls.push_back("lodbias " + std::to_string(bias)); }
        void SetMaximumLODLevel(int32_t level) override { calls.push_back("maxlod " + std::to_string(level)); }
        void SetStreamingActive(bool active) override { calls.push_back(active ? "streaming on" : "streaming off"); }
        void SetStreamingMemoryBudget(float megabytes) override
        {
            // The cast drops any fraction, so a budget of 512.0 is recorded as 512.
            calls.push_back("budget " + std::to_string((int)megabytes));
        }
        int32_t GetStreamingRenderersPerFrame() override { return renderersPerFrame; }
        // Records the call without changing renderersPerFrame, so a test that wants the new count
        // to be in place has to set the field itself.
        void SetStreamingRenderersPerFrame(int32_t count) override
        {
            calls.push_back("renderers " + std::to_string(count));
        }

        // Tests that leave this alone see the LOD calls too.
        bool hasLODGroupManager = true;
        int32_t renderersPerFrame = 0;
        std::vector<std::string> calls;
    };

    // A screen that records the resolution requests reaching it.
    class RecordingScreen : public ScreenManager
    {
    public:
        // This fixed size shows up in the recorded requests, because a change of the sync count
        // asks again for the current resolution.
        int GetWidth() const override { return 640; }
        int GetHeight() const override { return 480; }
        void RequestResolution(int width, int height, int mode, int refresh) override
        {
            // Written as width x height, then the mode and the refresh rate, such as 640x480 -1 0.
            requests.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(mode) + " " +
                               std::to_string(refresh));
        }
        std::vector<std::string> requests;
    };

    // The settings in their slot, with the recording slot and screen in
    // place; everything goes back afterwards.
    class QualitySettingsTest : public ::testing::Test
    {
    protected:
        // The settings start without levels, since neither Reset nor a load has run yet, so most
        // tests call Reset first.
        void SetUp() override
        {
            settings = CreateObjectOfType<QualitySettings>(kMemManager);
            SetManagerInSlot(kQualitySettingsSlot, settings);
            SetQualitySettingsTargets(&targets);
            // Remembered before the swap, because TearDown has to hand the real screen back.
            previousScreen = GetScreenManagerPtr();
            SetScreenManager(&screen);
        }
        void TearDown() override
        {
            // The targets and the screen are members of the fixture, so the globals must let go of
            // them before it is destroyed.
            SetScreenManager(previousScreen);
            SetQualitySettingsTargets(nullptr);
            // Only one test installs a query, but clearing it here covers every way out of that
            // test.
            SetQualityPreferenceQuery(nullptr);
            DestroySingleObject(settings);
        }

        // Owned by the fixture, even when a test takes it out of the slot.
        QualitySettings* settings = nullptr;
        RecordingTargets targets;
        RecordingScreen screen;
        ScreenManager* previousScreen = nullptr;
    };

    // One expected field of the stored level: its name and its type as the type tree spells them.
    struct FieldRow
    {
        const char* name;
        const char* type;
    };

    // The stored level of version 1: the sync flag in place of the count.
    struct OldQualitySetting
    {
        // Only three fields are written. Whatever else a level holds must come from defaults when
        // this is read.
        core::string name;
        int32_t pixelLightCount = 0;
        bool syncToVBL = false;
        // The same name as the current record, so the version number alone tells the two layouts
        // apart.
        static const char* GetTypeString() { return "QualitySetting"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            TRANSFER(name);
            TRANSFER(pixelLightCount);
            TRANSFER(syncToVBL);
            // Pads after the one-byte flag, which keeps the next level in a list aligned.
            transfer.Align();
        }
    };

    // Version 4: the list with the per-platform default indices.
    struct QualitySettingsV4
    {
        // The current index here, the standalone default and the mobile default are 0, 5 and 1.
        // All three differ, so the index that comes out of a read reveals which field it was taken
        // from.
        int32_t m_CurrentQuality = 0;
        dynamic_array<OldQualitySetting> m_QualitySettings{kMemTempAlloc};
        int32_t m_DefaultStandaloneQuality = 5;
        int32_t m_DefaultMobileQuality = 1;
        int32_t m_StrippedMaximumLODLevel = 3;
        static const char* GetTypeString() { return "QualitySettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The list elements carry their own version, 1, so a read upgrades the container and
            // each level separately.
            transfer.SetVersion(4);
            TRANSFER(m_CurrentQuality);
            TRANSFER(m_QualitySettings);
            TRANSFER(m_DefaultStandaloneQuality);
            TRANSFER(m_DefaultMobileQuality);
            TRANSFER(m_StrippedMaximumLODLevel);
        }
    };

    // Versions 2 and 3: the six levels as fields of their own.
    struct QualitySettingsV3
    {
        // Never written as a field. It only feeds SetVersion, which lets one struct stand for both
        // versions.
        int version = 3;
        OldQualitySetting levels[6];
        int32_t m_DefaultMobileQuality = 4;
        static const char* GetTypeString() { return "QualitySettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // These are field names in the stored data and not level names, so they have to match
            // what the reader looks up.
            static const char* const kNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
            transfer.SetVersion(version);
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(levels[i], kNames[i]);
            TRANSFER(m_DefaultMobileQuality);
        }
    };

    // Writes the tree and the bytes from the same struct, so they agree with each other, then
    // reads them into the live settings. Returns whether the read succeeded, and callers assert on
    // it before looking at any level.
    template<class T>
    bool ReadOldData(QualitySettings& settings, T& old)
    {
        TypeTree tree;
        BuildTypeTreeForValue(old, "QualitySettings", tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(old, bytes);
        return ReadValueWithTypeTree(settings, "QualitySettings", tree, bytes);
    }

    // Compares two levels by their stored bytes, so every serialized field takes part and a newly
    // added one is covered without a change here. Floats are compared by their bits, with no
    // tolerance.
    bool LevelsEqual(const QualitySetting& a, const QualitySetting& b)
    {
        dynamic_array<uint8_t> x(kMemTempAlloc), y(kMemTempAlloc);
        // Mutable copies, because the arguments are const and the writer is handed a plain object.
        QualitySetting ca = a, cb = b;
        WriteObjectToVector(ca, x);
        WriteObjectToVector(cb, y);
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    }
}

// Pins the layout of saved files: the names, types, order, versions and alignment flags of the
// fields. Changing any of them makes this fail, as a reminder that existing data depends on it.
TEST_F(QualitySettingsTest, TypeTreeFollowsTheStoredLayoutWithVersionsAndAlignment)
{
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "QualitySettings");
    EXPECT_EQ(root.GetNode().m_Version, 5);

    std::vector<std::string> top;
    // The iterator turns false after the last sibling, which ends the loop.
    for (TypeTreeIterator child = root.FirstChild(); child; child = child.NextSibling())
        top.push_back(std::string(child.Name()) + ":" + child.Type());
    // The default indices that version 4 stored are gone, leaving three fields.
    EXPECT_EQ(top, (std::vector<std::string>{"m_CurrentQuality:int", "m_QualitySettings:vector",
                                             "m_StrippedMaximumLODLevel:int"}));
    const TypeTreeIterator array = FindTypeTreeNodeByPath(root, "m_QualitySettings.Array");
    ASSERT_TRUE(array);
    EXPECT_TRUE(array.GetNode().IsArray());
    EXPECT_NE(array.GetNode().m_MetaFlag & kFieldMetaAlignBytes, 0u);

    // The data node describes the type of one list element, so it can be inspected although the
    // list is empty.
    const TypeTreeIterator level = FindTypeTreeNodeByPath(root, "m_QualitySettings.Array.data");
    ASSERT_TRUE(level);
    EXPECT_STREQ(level.Type(), "QualitySetting");
    EXPECT_EQ(level.GetNode().m_Version, 2);
    // Listed in stored order, because the loop below walks the tree's children in step with this
    // table.
    const FieldRow rows[] = {
        {"name", "string"},
        {"pixelLightCount", "int"},
        {"shadows", "int"},
        {"shadowResolution", "int"},
        {"shadowProjection", "int"},
        {"shadowCascades", "int"},
        {"shadowDistance", "float"},
        {"shadowNearPlaneOffset", "float"},
        {"shadowCascade2Split", "float"},
        {"shadowCascade4Split", "Vector3f"},
        {"shadowmaskMode", "int"},
        {"blendWeights", "int"},
        {"textureQuality", "int"},
        {"anisotropicTextures", "int"},
        {"antiAliasing", "int"},
        {"softParticles", "bool"},
        {"softVegetation", "bool"},
        {"realtimeReflectionProbes", "bool"},
        {"billboardsFaceCameraPosition", "bool"},
        {"vSyncCount", "int"},
        {"lodBias", "float"},
        {"maximumLODLevel", "int"},
        {"streamingMipmapsActive", "bool"},
        {"streamingMipmapsAddAllCameras", "bool"},
        {"streamingMipmapsMemoryBudget", "float"},
        {"streamingMipmapsRenderersPerFrame", "int"},
        {"streamingMipmapsMaxLevelReduction", "int"},
        {"streamingMipmapsMaxFileIORequests", "int"},
        {"particleRaycastBudget", "int"},
        {"asyncUploadTimeSlice", "int"},
        {"asyncUploadBufferSize", "int"},
        {"asyncUploadPersistentBuffer", "bool"},
        {"resolutionScalingFixedDPIFactor", "float"},
    };
    // Three of these close a run of bools, where padding is needed before the next wider field.
    // The fourth is the last field of the record.
    const std::vector<std::string> aligned = {"billboardsFaceCameraPosition", "streamingMipmapsAddAllCameras",
                                              "asyncUploadPersistentBuffer", "resolutionScalingFixedDPIFactor"};
    TypeTreeIterator field = level.FirstChild();
    for (const FieldRow& row : rows)
    {
        // An assertion, since the checks below read through the iterator and a missing field would
        // leave nothing to read.
        ASSERT_TRUE(field) << row.name;
        EXPECT_STREQ(field.Name(), row.name);
        EXPECT_STREQ(field.Type(), row.type) << row.name;
        const bool isAligned = std::find(aligned.begin(), aligned.end(), row.name) != aligned.end();
        EXPECT_EQ((field.GetNode().m_MetaFlag & kFieldMetaAlignBytes) != 0, isAligned) << row.name;
        field = field.NextSibling();
    }
    EXPECT_FALSE(field) << "no field past the table";
    // Compares the whole flag word, so any additional flag on the field fails too.
    EXPECT_EQ(FindTypeTreeNodeByPath(level, "softVegetation").GetNode().m_MetaFlag, kFieldMetaRecorded);
    EXPECT_EQ(FindTypeTreeNodeByPath(level, "shadowCascade4Split").GetNode().m_MetaFlag, kFieldMetaFlowStyle);
    // Masked, because only this one flag is of interest here and the string's array may carry
    // others.
    EXPECT_EQ(FindTypeTreeNodeByPath(level, "name.Array").GetNode().m_MetaFlag & kFieldMetaRecorded, kFieldMetaRecorded);
}

// Changes the root fields and several fields of one level, then reads the same bytes through both
// visitors and compares all levels.
TEST_F(QualitySettingsTest, RecordRoundTripsThroughTheBinaryAndTypeTreeVisitors)
{
    // Gives the six default levels to start from. It also resets the current index, so the index
    // is set after it.
    settings->Reset();
    settings->SetStrippedMaximumLODLevel(2);
    settings->SetCurrentIndexValue(3);
    // A reference into the list, so the edits below change the stored level itself.
    QualitySetting& high = settings->GetQualitySettingsList()[3];
    high.name = "Custom";
    high.shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.7f);
    // The default is true, so a reader that skips this field would be noticed.
    high.asyncUploadPersistentBuffer = false;
    high.resolutionScalingFixedDPIFactor = 0.75f;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*settings, bytes);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);

    // The binary pass relies on the current field order, while the type tree pass finds its fields
    // through the tree.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SCOPED_TRACE(throughTree ? "type tree" : "binary");
        QualitySettings* copy = CreateObjectOfType<QualitySettings>(kMemManager);
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "QualitySettings", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->GetCurrentIndex(), 3);
        EXPECT_EQ(copy->GetStrippedMaximumLODLevel(), 2);
        ASSERT_EQ(copy->GetQualitySettingsList().size(), 6u);
        // Unchanged levels are compared as well, which catches a reader that loses its place after
        // the edited one.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(LevelsEqual(copy->GetQualitySettingsList()[i], settings->GetQualitySettingsList()[i])) << i;
        EXPECT_EQ(copy->GetQualitySettingsList()[3].name, "Custom");
        // Exact comparison is right here, as a float is stored and read back bit for bit.
        EXPECT_EQ(copy->GetQualitySettingsList()[3].shadowCascade4Split.z, 0.7f);
        DestroySingleObject(copy);
    }
}

TEST_F(QualitySettingsTest, ResetBuildsTheSixDefaultLevelsWithUltraCurrent)
{
    // Set before Reset to show that this value survives it.
    settings->SetStrippedMaximumLODLevel(4);
    settings->Reset();
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    EXPECT_EQ(settings->GetStrippedMaximumLODLevel(), 4) << "not touched";
    const dynamic_array<QualitySetting>& levels = settings->GetQualitySettingsList();
    ASSERT_EQ(levels.size(), 6u);

    // Only the fields that differ between levels are columns. Values shared by all six are checked
    // as constants in the loop.
    struct Row
    {
        const char* name;
        int32_t pixelLights, shadows, resolution, cascades;
        float distance;
        int32_t blend, texture, aniso, aa, vsync;
        bool softParticles, softVegetation;
        float lodBias;
        int32_t raycastBudget;
    };
    const Row rows[] = {
        {"Very Low", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {"Low", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {"Medium", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 1, false, false, 0.7f, 64},
        {"High", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {"Very High", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {"Ultra", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    for (size_t i = 0; i < 6; ++i)
    {
        const Row& r = rows[i];
        const QualitySetting& l = levels[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(l.name, r.name);
        EXPECT_EQ(l.pixelLightCount, r.pixelLights);
        EXPECT_EQ(l.shadows, r.shadows);
        EXPECT_EQ(l.shadowResolution, r.resolution);
        // The same for every level, so it needs no column. The split, streaming and async upload
        // checks below are alike.
        EXPECT_EQ(l.shadowProjection, 1);
        EXPECT_EQ(l.shadowCascades, r.cascades);
        EXPECT_EQ(l.shadowDistance, r.distance);
        EXPECT_EQ(l.blendWeights, r.blend);
        EXPECT_EQ(l.textureQuality, r.texture);
        EXPECT_EQ(l.anisotropicTextures, r.aniso);
        EXPECT_EQ(l.antiAliasing, r.aa);
        EXPECT_EQ(l.vSyncCount, r.vsync);
        EXPECT_EQ(l.softParticles, r.softParticles);
        EXPECT_EQ(l.softVegetation, r.softVegetation);
        EXPECT_EQ(l.lodBias, r.lodBias);
        EXPECT_EQ(l.particleRaycastBudget, r.raycastBudget);
        // The nearest float to one third, compared exactly.
        EXPECT_EQ(l.shadowCascade2Split, 0.33333334f);
        EXPECT_EQ(l.shadowCascade4Split.x, 0.06666667f);
        EXPECT_EQ(l.shadowCascade4Split.y, 0.2f);
        EXPECT_EQ(l.shadowCascade4Split.z, 0.46666667f);
        EXPECT_EQ(l.streamingMipmapsMemoryBudget, 512.0f);
        EXPECT_EQ(l.streamingMipmapsMaxFileIORequests, 1024);
        EXPECT_TRUE(l.asyncUploadPersistentBuffer);
    }
    // A record made on its own is the "Very Low" level.
    EXPECT_TRUE(LevelsEqual(QualitySetting(), levels[0]));
}

// Covers three repairs: a missing list, single values outside their range, and a current index
// that points at no level.
TEST_F(QualitySettingsTest, ConsistencyPassCompletesAnEmptyListAndClampsEveryRange)
{
    // No level exists at this point, so index 4 points at nothing.
    settings->SetCurrentIndexValue(4);
    settings->CheckConsistency();
    // The empty list gains one level, the High default, and the index moves to it.
    ASSERT_EQ(settings->GetQualitySettingsList().size(), 1u);
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
    EXPECT_EQ(settings->GetCurrent().name, "High");
    EXPECT_TRUE(LevelsEqual(settings->GetCurrent(), QualitySettings::MakeDefaultLevel(QualitySettings::kHigh)));

    // The pointer to member lets one loop write and read back any integer field of a level.
    struct Case
    {
        const char* field;
        int32_t QualitySetting::*member;
        int32_t stored;
        int32_t kept;
    };
    // Anti-aliasing falls to the next lower value of 0, 2, 4 and 8, so 3 becomes 2, 6 becomes 4
    // and 1 becomes 0. Cascades and blend weights step down in the same way, with 3 becoming 2.
    // The other rows are cut off at the nearer end of their range.
    const Case cases[] = {
        {"antiAliasing", &QualitySetting::antiAliasing, 3, 2},
        {"antiAliasing", &QualitySetting::antiAliasing, 6, 4},
        {"antiAliasing", &QualitySetting::antiAliasing, 16, 8},
        {"antiAliasing", &QualitySetting::antiAliasing, 1, 0},
        {"antiAliasing", &QualitySetting::antiAliasing, -3, 0},
        {"shadowCascades", &QualitySetting::shadowCascades, 3, 2},
        {"shadowCascades", &QualitySetting::shadowCascades, 9, 4},
        {"blendWeights", &QualitySetting::blendWeights, 3, 2},
        {"blendWeights", &QualitySetting::blendWeights, 0, 1},
        {"textureQuality", &QualitySetting::textureQuality, 12, 10},
        {"textureQuality", &QualitySetting::textureQuality, -1, 0},
        {"shadows", &QualitySetting::shadows, 3, 2},
        {"shadowResolution", &QualitySetting::shadowResolution, 4, 3},
        {"vSyncCount", &QualitySetting::vSyncCount, 7, 4},
        {"maximumLODLevel", &QualitySetting::maximumLODLevel, 8, 7},
        {"pixelLightCount", &QualitySetting::pixelLightCount, -2, 0},
        {"streamingMipmapsMaxLevelReduction", &QualitySetting::streamingMipmapsMaxLevelReduction, 0, 1},
        {"streamingMipmapsRenderersPerFrame", &QualitySetting::streamingMipmapsRenderersPerFrame, 0, 1},
    };
    for (const Case& c : cases)
    {
        // A new level for each row, so values changed by an earlier row cannot influence this one.
        QualitySetting level;
        level.*c.member = c.stored;
        level.Clamp();
        EXPECT_EQ(level.*c.member, c.kept) << c.field << " " << c.stored;
    }
    // Pairs of stored and kept bias. Anything below 0.01 is raised to it, including zero and
    // negatives, while 0.02 passes unchanged.
    const float biases[][2] = {{0.005f, 0.01f}, {0.0f, 0.01f}, {0.02f, 0.02f}, {-1.0f, 0.01f}};
    for (const auto& bias : biases)
    {
        QualitySetting level;
        level.lodBias = bias[0];
        level.shadowDistance = -5.0f;
        level.Clamp();
        EXPECT_EQ(level.lodBias, bias[1]) << bias[0];
        EXPECT_EQ(level.shadowDistance, 0.0f);
    }

    // A current index out of range lands on the nearest level.
    settings->Reset();
    // Six levels have indices 0 to 5, so 17 ends at 5 and -3 below ends at 0.
    settings->SetCurrentIndexValue(17);
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    settings->SetCurrentIndexValue(-3);
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
}

// A stored integer preference replaces the loaded index and is held within the list. Without one,
// the loaded index stays.
TEST_F(QualitySettingsTest, AwakeTakesTheStoredIntegerPreferenceWithinTheLevels)
{
    // Static, because the query is a lambda without captures and can reach only variables of
    // static lifetime.
    static int32_t s_Stored = 0;
    static bool s_IsInteger = true;
    // Returning false means there is no usable preference, either because another key was asked
    // for or because the stored value is not an integer.
    SetQualityPreferenceQuery([](const char* key, int32_t* value) {
        if (std::string(key) != "VezozGraphicsQuality" || !s_IsInteger)
            return false;
        *value = s_Stored;
        return true;
    });
    struct Case
    {
        int32_t stored;
        bool isInteger;
        int32_t expected;
    };
    // With three levels, 9 becomes 2 and -4 becomes 0. In the last row the 0 is not an integer
    // preference, so the index of 1 set beforehand remains.
    const Case cases[] = {{9, true, 2}, {-4, true, 0}, {1, true, 1}, {0, false, 1}};
    for (const Case& c : cases)
    {
        settings->Reset();
        // Cut to three levels so that the upper limit depends on the list and not on the six
        // defaults.
        settings->GetQualitySettingsList().resize_initialized(3);
        // Follows Reset, which would otherwise leave the index at 5.
        settings->SetCurrentIndexValue(1);
        s_Stored = c.stored;
        s_IsInteger = c.isInteger;
        settings->AwakeAfterLoad(0);
        EXPECT_EQ(settings->GetCurrentIndex(), c.expected) << c.stored << (c.isInteger ? "" : " (text)");
    }

    // A stored empty list still gives a level to apply.
    settings->GetQualitySettingsList().clear();
    settings->SetCurrentIndexValue(0);
    // Rules the preference out, so the result rests on the empty list alone.
    s_IsInteger = false;
    settings->AwakeAfterLoad(0);
    ASSERT_EQ(settings->GetQualitySettingsList().size(), 1u);
    EXPECT_EQ(settings->GetCurrent().name, "High");
}

// Compares the full call list, so the order of the calls and the absence of others are part of
// what is checked.
TEST_F(QualitySettingsTest, ApplyPushesTheCurrentLevelIntoTheGlobalsInOrder)
{
    settings->Reset();
    settings->SetCurrentIndexValue(QualitySettings::kMedium);
    // The stripped level of 2 exceeds the level's own maximum of 0 set below, and the larger one
    // is applied, hence maxlod 2.
    settings->SetStrippedMaximumLODLevel(2);
    QualitySetting& medium = settings->GetQualitySettingsList()[QualitySettings::kMedium];
    medium.maximumLODLevel = 0;
    medium.streamingMipmapsActive = true;
    // Differs from the level's 512, so the streaming manager must be told the new count.
    targets.renderersPerFrame = 100;
    settings->ApplySettings();
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"aniso 1", "limit 0 reupload", "lodbias 0.700000", "maxlod 2",
                                                        "streaming on", "budget 512", "renderers 512"}));

    // No LOD group manager; the streaming manager already holds the count.
    targets.calls.clear();
    // Both LOD calls disappear from the list when there is no manager to receive them.
    targets.hasLODGroupManager = false;
    // Equal to the level's value, so the call setting the count is left out as well.
    targets.renderersPerFrame = 512;
    settings->ApplySettings();
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"aniso 1", "limit 0 reupload", "streaming on", "budget 512"}));

    // An empty slot takes nothing.
    SetQualitySettingsTargets(nullptr);
    // Passes by returning, since no target is left to record anything.
    settings->ApplySettings();
}

TEST_F(QualitySettingsTest, SettingTheSameVSyncCountReappliesNothing)
{
    // Makes Ultra the current level, whose sync count is 1.
    settings->Reset();
    ASSERT_EQ(QualitySettingsBindings::get_vSyncCount(), 1);
    // Equal to the stored count, so neither the screen nor the targets may hear of it.
    QualitySettingsBindings::set_vSyncCount(1);
    EXPECT_TRUE(screen.requests.empty());
    EXPECT_TRUE(targets.calls.empty());

    // Another count is stored, clamped, and the screen asked again.
    QualitySettingsBindings::set_vSyncCount(7);
    // 7 is over the upper limit and is stored as 4.
    EXPECT_EQ(QualitySettingsBindings::get_vSyncCount(), 4);
    // The screen is asked for its current size once more, with -1 and 0 as mode and refresh rate.
    EXPECT_EQ(screen.requests, std::vector<std::string>{"640x480 -1 0"});
    // Compared with the clamped 4 and not with the 7 asked for, so nothing changes and no second
    // request follows.
    QualitySettingsBindings::set_vSyncCount(4);
    EXPECT_EQ(screen.requests.size(), 1u);
    QualitySettingsBindings::set_vSyncCount(0);
    EXPECT_EQ(settings->GetCurrent().vSyncCount, 0);
    EXPECT_EQ(screen.requests.size(), 2u);

    // Without loaded settings the bindings answer 0 and do nothing.
    SetManagerInSlot(kQualitySettingsSlot, nullptr);
    // The object still exists, but the bindings find the settings through the slot, which is now
    // empty.
    EXPECT_EQ(QualitySettingsBindings::get_vSyncCount(), 0);
    QualitySettingsBindings::set_vSyncCount(3);
    EXPECT_EQ(screen.requests.size(), 2u);
}

// The static accessors work on the settings in the slot, and on its current level.
TEST_F(QualitySettingsTest, ShadowDistanceOfTheCurrentLevelNeverGoesNegative)
{
    settings->Reset();
    // The default of Ultra, the level that Reset makes current.
    EXPECT_EQ(QualitySettings::GetShadowDistance(), 150.0f);
    QualitySettings::SetShadowDistance(-3.0f);
    EXPECT_EQ(QualitySettings::GetShadowDistance(), 0.0f);
    QualitySettings::SetShadowDistance(25.0f);
    // Read from the list directly, which shows that the setter changed the stored level and not a
    // copy.
    EXPECT_EQ(settings->GetQualitySettingsList()[5].shadowDistance, 25.0f);
}

// Six stored levels are taken for the old default set and receive the present names. Any other
// count is treated as the project's own list and keeps its names.
TEST_F(QualitySettingsTest, VersionFourDataTakesTheMobileIndexAndRenamesExactlySixLevels)
{
    // Six, then one fewer and one more, to show that only the exact count triggers the renaming.
    for (size_t count : {size_t(6), size_t(5), size_t(7)})
    {
        QualitySettingsV4 old;
        for (size_t i = 0; i < count; ++i)
        {
            OldQualitySetting level;
            level.name = core::string(("Stored " + std::to_string(i)).c_str());
            // Only level 1 has the flag set, so the checks at the end see it converted both ways,
            // to 1 and to 0.
            level.syncToVBL = i == 1;
            old.m_QualitySettings.push_back(level);
        }
        ASSERT_TRUE(ReadOldData(*settings, old));
        SCOPED_TRACE(count);
        // The stored current index is 0 and the standalone default 5, so a 1 can only have come
        // from the mobile default.
        EXPECT_EQ(settings->GetCurrentIndex(), 1) << "from m_DefaultMobileQuality";
        EXPECT_EQ(settings->GetStrippedMaximumLODLevel(), 3);
        const dynamic_array<QualitySetting>& levels = settings->GetQualitySettingsList();
        // The same settings object is read into three times, so this also shows that the list
        // shrinks and grows with the data.
        ASSERT_EQ(levels.size(), count);
        EXPECT_EQ(levels[0].name, count == 6 ? "Very Low" : "Stored 0");
        const std::string last = "Stored " + std::to_string(count - 1);
        EXPECT_EQ(levels[count - 1].name, count == 6 ? "Ultra" : last.c_str());
        // Version-1 levels: the sync flag becomes the count.
        EXPECT_EQ(levels[1].vSyncCount, 1);
        EXPECT_EQ(levels[2].vSyncCount, 0);
    }
}

// Both versions keep the six levels as separate fields, which are read on top of the default
// levels.
TEST_F(QualitySettingsTest, VersionThreeAndTwoDataReadTheSixNamedLevelsOverTheDefaults)
{
    for (int version : {3, 2})
    {
        SCOPED_TRACE(version);
        QualitySettingsV3 old;
        // The written fields are identical for both versions. Only the recorded number differs.
        old.version = version;
        for (int i = 0; i < 6; ++i)
        {
            old.levels[i].name = "Old";
            // A different count for each level, so level 3 must come out as 13 and a mix-up in the
            // field order would show.
            old.levels[i].pixelLightCount = 10 + i;
        }
        ASSERT_TRUE(ReadOldData(*settings, old));
        const dynamic_array<QualitySetting>& levels = settings->GetQualitySettingsList();
        ASSERT_EQ(levels.size(), 6u);
        // The default mobile index stored in this struct, which has no current index of its own.
        EXPECT_EQ(settings->GetCurrentIndex(), 4);
        // The data says Old for every level, so the present names have replaced the stored ones.
        EXPECT_EQ(levels[0].name, "Very Low");
        EXPECT_EQ(levels[3].name, "High");
        EXPECT_EQ(levels[3].pixelLightCount, 13);
        EXPECT_EQ(levels[5].shadowDistance, 150.0f) << "fields the data lacks keep the defaults";
        // Neither version stores a projection. Version 3 keeps the default of 1, while data of
        // version 2 is given 0.
        EXPECT_EQ(levels[5].shadowProjection, version == 2 ? 0 : 1);
    }
}

// Writes two managers to a real file and loads them the way the engine would, once for each byte
// order.
TEST_F(QualitySettingsTest, ManagersOfAWrittenGlobalManagersFileLoadAndApplyTheirLevel)
{
    // An array and not a pointer to a literal, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vz-quality-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const core::string path((folder + "/globalgamemanagers").c_str());

    // Stored: three levels, the current index out of range, a level with an
    // anti-aliasing value that the consistency pass would change.
    settings->Reset();
    // Three levels, so the index of 9 stored below is out of range when the object awakes.
    settings->GetQualitySettingsList().resize_initialized(3);
    settings->GetQualitySettingsList()[2].antiAliasing = 3;
    settings->SetCurrentIndexValue(9);
    GraphicsSettings* graphics = CreateObjectOfType<GraphicsSettings>(kMemManager);
    graphics->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Mode = 0;
    graphics->SetTransparencySortMode(2);
    // The file contents are the same objects both times, so the loaded values must not depend on
    // the byte order.
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        // Each object's local ID is its manager slot plus one, and the lookups below use the same
        // sum.
        writer.AddObject(kGraphicsSettingsSlot + 1, *graphics);
        writer.AddObject(kQualitySettingsSlot + 1, *settings);
        ASSERT_TRUE(writer.WriteToFile(path));

        // Created and destroyed inside the loop, so the second pass reads the rewritten file from
        // the same path without anything remembered from the first.
        CreatePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        // Leaves only the calls caused by this load, which is what the check on awake relies on.
        targets.calls.clear();
        // Zero is the success result.
        ASSERT_EQ(manager.LoadFileCompletely(path), 0);
        Object* quality = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(path, kQualitySettingsSlot + 1));
        Object* loadedGraphics =
            FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(path, kGraphicsSettingsSlot + 1));
        ASSERT_NE(quality, nullptr);
        ASSERT_NE(loadedGraphics, nullptr);
        // The type is confirmed before the casts below, which do no checking of their own.
        ASSERT_TRUE(quality->Is<QualitySettings>());
        ASSERT_TRUE(loadedGraphics->Is<GraphicsSettings>());
        QualitySettings& loaded = static_cast<QualitySettings&>(*quality);
        EXPECT_EQ(loaded.GetQualitySettingsList().size(), 3u);
        // The stored 9 is held to the last of three levels.
        EXPECT_EQ(loaded.GetCurrentIndex(), 2) << "awake keeps the index within the levels";
        EXPECT_EQ(loaded.GetCurrent().antiAliasing, 3) << "the load runs no consistency pass";
        EXPECT_FALSE(targets.calls.empty()) << "awake applied the level";
        GraphicsSettings& loadedSettings = static_cast<GraphicsSettings&>(*loadedGraphics);
        EXPECT_EQ(loadedSettings.GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Mode, 0);
        EXPECT_EQ(loadedSettings.GetTransparencySortMode(), 2);
        // The loaded objects are destroyed by hand before the manager that loaded them goes, and
        // before the next pass loads new ones.
        DestroySingleObject(quality);
        DestroySingleObject(loadedGraphics);
        DestroyPersistentManager();
    }
    DestroySingleObject(graphics);
    FileEntryData entry(folder.c_str());
    // Removes the temporary folder, which still holds the last file written.
    entry.handler->Delete(entry, true);
}
