/*
 * Exercises LightmapSettings and the scene mapping it carries by driving real objects and reading
 * back what they hold. Lightmaps are appended and removed scene by scene, so much of the checking
 * concerns index ranges and the shift that later scenes' indices need. Small stand-alone structs
 * write older stored layouts, which the real class then reads to show how each version is
 * upgraded. Other tests hold a reference to the shared record across a change, to show that the
 * change goes to a new record and the held one keeps its values. The mapping tests need no
 * settings object and merge plain values built by a helper.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "testing/EngineTestEnvironment.h"

namespace LightmapSettingsTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    // Constructed during static initialisation, so the setup is registered before gtest runs the
    // first test. The callback leaves the start options as they come.
    const EngineTestSetup s_Setup(&NoAdditions);

    // Each test gets its own settings object, so ranges, tables and modes from one test can't
    // reach the next.
    class LightmapSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { settings = CreateObjectOfType<LightmapSettings>(kMemManager); }
        void TearDown() override { DestroySingleObject(settings); }

        // Builds entries with consecutive instance ids: Lightmaps(3, 200) gives 200, 201 and 202,
        // so a test can tell where an entry ended up. A firstID of 0 gives every entry the null
        // id.
        static dynamic_array<LightmapData> Lightmaps(size_t count, int32_t firstID = 0)
        {
            dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
            for (size_t i = 0; i < count; ++i)
            {
                LightmapData data;
                data.m_Lightmap = PPtr<Texture2D>(firstID != 0 ? firstID + (int32_t)i : 0);
                lightmaps.push_back(data);
            }
            return lightmaps;
        }

        LightmapSettings* settings = nullptr;
    };

    // Lives at namespace scope because the gatherer set at the end of the round trip test is a
    // lambda without captures, which can't reach a local.
    Object* s_FakeRenderer = nullptr;

    // Writes a GISettings block under a chosen version. The type string has to match the real one
    // for the reader to take this as its own stored form.
    struct OldGISettings
    {
        int version = 1;
        bool hasDynamicEnv = false;
        bool m_DynamicEnv = true;
        static const char* GetTypeString() { return "GISettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            // Leaving the field out is different from storing false: the reader then finds no such
            // field and has to fall back on its upgrade rule or default.
            if (hasDynamicEnv)
                TRANSFER(m_DynamicEnv);
            transfer.Align();
        }
    };
    // Stands in for settings saved by some version. The has flags decide whether a field exists in
    // the stored data at all, and the type string matches the name under which the tests read it
    // back. Version 11 is the current one, as the round trip test confirms on the real class.
    struct StoredLightmapSettings
    {
        int version = 11;
        int32_t m_LightmapsMode = 0;
        bool hasShadowMaskMode = false;
        int32_t m_ShadowMaskMode = 0;
        bool hasUseShadowMask = false;
        bool m_UseShadowMask = true;
        OldGISettings m_GISettings;
        static const char* GetTypeString() { return "LightmapSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            TRANSFER(m_LightmapsMode);
            TRANSFER(m_GISettings);
            if (hasShadowMaskMode)
                TRANSFER(m_ShadowMaskMode);
            if (hasUseShadowMask)
                TRANSFER(m_UseShadowMask);
            transfer.Align();
        }
    };
}

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLightmapLimit)
{
    // An empty append must not leave a range of count 0 behind for the scene.
    settings->AppendLightmaps(1, Lightmaps(0));
    EXPECT_TRUE(settings->GetSceneRanges().empty()) << "nothing to append";
    // 65533 lightmaps take the indices 0 to 65532, which keeps 0xFFFE and 0xFFFF free as markers.
    // Reaching the limit exactly is still allowed.
    settings->AppendLightmaps(1, Lightmaps(65533));
    ASSERT_EQ(settings->GetLightmaps().size(), 65533u);
    EXPECT_EQ(settings->GetSharedData().m_BakedCount, 65533u);
    LightingTest::LogRecorder log;
    // The append is refused as a whole: scene 2 gets neither a lightmap nor a range, so ranges and
    // table stay in step.
    settings->AppendLightmaps(2, Lightmaps(1));
    EXPECT_EQ(log.Count("Can't append 1 lightmaps, since that would exceed the 65533 lightmaps limit. "), 1);
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
    EXPECT_EQ(settings->GetSceneRanges().size(), 1u);
}

TEST_F(LightmapSettingsTest, RemovingAScenesLightmapsMovesTheLaterOnesDown)
{
    // After the three appends, scene 10 holds indices 0 to 1, scene 20 holds 2 to 4 and scene 30
    // holds 5 to 8.
    settings->AppendLightmaps(10, Lightmaps(2, 100));
    settings->AppendLightmaps(20, Lightmaps(3, 200));
    settings->AppendLightmaps(30, Lightmaps(4, 300));
    // The result packs two 32-bit numbers. Here the low half is all ones, a threshold of -1, and
    // the high half is a delta of 0, which together say that nothing moves.
    EXPECT_EQ(settings->RemoveSceneLightmaps(99), 0xFFFFFFFFll) << "a scene with no range";

    // Scene 20 covered 2 to 4, so indices from 2 + 3 = 5 upwards drop by 3. The low half holds the
    // 5 and the high half the -3.
    const int64_t shift = settings->RemoveSceneLightmaps(20);
    EXPECT_EQ((int32_t)(uint32_t)shift, 5);
    EXPECT_EQ((int32_t)(shift >> 32), -3);
    ASSERT_EQ(settings->GetLightmaps().size(), 6u);
    // Id 300 was scene 30's first lightmap at index 5 and now sits at 5 - 3 = 2. The scene's range
    // has to follow it, or a later removal would cut out the wrong entries.
    EXPECT_EQ(settings->GetLightmaps()[2].m_Lightmap.GetInstanceID(), 300);
    ASSERT_EQ(settings->GetSceneRanges().size(), 2u);
    EXPECT_EQ(settings->GetSceneRanges()[1].firstIndex, 2);
    EXPECT_EQ(settings->GetSceneRanges()[1].count, 4);

    // Scene 30 now ends the list, so no index lies behind it to shift, although its four lightmaps
    // do go.
    EXPECT_EQ(settings->RemoveSceneLightmaps(30), 0xFFFFFFFFll) << "the last-loaded scene moves nothing";
    EXPECT_EQ(settings->GetLightmaps().size(), 2u);
    EXPECT_EQ(settings->GetSharedData().m_BakedCount, 2u);

    // Replaces the ranges by a single one over the two lightmaps that are left, whichever scene
    // they came from.
    settings->AssignAllToScene(40);
    ASSERT_EQ(settings->GetSceneRanges().size(), 1u);
    EXPECT_EQ(settings->GetSceneRanges()[0].scene, 40);
    EXPECT_EQ(settings->GetSceneRanges()[0].count, 2);
}

TEST_F(LightmapSettingsTest, OlderStoredFormsReadAsTheirUpgradesSay)
{
    // The mode and shadowmask columns are what gets stored, the expected ones what the object
    // answers after reading. Where a has flag is false, the value beside it isn't written and has
    // no effect.
    struct Case
    {
        const char* name;
        int version;
        int32_t mode;
        bool hasShadowMaskMode;
        int32_t shadowMaskMode;
        bool hasUseShadowMask;
        bool useShadowMask;
        int32_t expectedMode;
        bool expectedShadowmask;
    };
    // Below version 9, mode 2 becomes 1, and version 3 gives 1 even from a stored 0. Version 9
    // derives the shadowmask switch from the shadow mask mode: 2 means on, a missing field off.
    // From version 10 a missing switch leaves the default, which is on.
    const Case cases[] = {
        {"version 8 mode 2", 8, 2, false, 0, false, false, 1, false},
        {"version 3 is directional", 3, 0, false, 0, false, false, 1, false},
        {"version 9 shadow mask mode 2", 9, 0, true, 2, false, false, 0, true},
        {"version 9 without a shadow mask mode", 9, 0, false, 0, false, false, 0, false},
        {"version 10 with the old switch", 10, 1, false, 0, true, false, 1, false},
        {"version 10 without it keeps the default", 10, 1, false, 0, false, false, 1, true},
        {"current", 11, 0, false, 0, false, false, 0, true},
    };
    for (const Case& c : cases)
    {
        // A fresh object for each case, because a missing field leaves the old value standing and
        // a reused object would show the previous case's result.
        LightmapSettings* read = CreateObjectOfType<LightmapSettings>(kMemManager);
        StoredLightmapSettings stored;
        stored.version = c.version;
        stored.m_LightmapsMode = c.mode;
        stored.hasShadowMaskMode = c.hasShadowMaskMode;
        stored.m_ShadowMaskMode = c.shadowMaskMode;
        stored.hasUseShadowMask = c.hasUseShadowMask;
        stored.m_UseShadowMask = c.useShadowMask;
        // Version 2 keeps these cases apart from the version 1 GI settings, which the second loop
        // covers.
        stored.m_GISettings.version = 2;
        ASSERT_TRUE(LightingTest::ReadStored(*read, stored, "LightmapSettings")) << c.name;
        EXPECT_EQ(read->GetLightmapsMode(), c.expectedMode) << c.name;
        EXPECT_EQ(read->GetUseShadowmask(), c.expectedShadowmask) << c.name;
        DestroySingleObject(read);
    }
    // Old GI settings: environment mode from the dynamic-environment switch.
    const struct
    {
        // A stored switch that is on gives mode 0 and one that is off gives mode 1. A missing
        // switch counts as on.
        bool has, dynamicEnv;
        uint32_t mode;
    } environments[] = {{false, false, 0u}, {true, true, 0u}, {true, false, 1u}};
    for (const auto& e : environments)
    {
        StoredLightmapSettings stored;
        stored.m_GISettings.hasDynamicEnv = e.has;
        stored.m_GISettings.m_DynamicEnv = e.dynamicEnv;
        // None of the cases expects 7, so a read that left the mode alone would show up, also
        // where the switch is missing from the data.
        settings->GetGISettings().m_EnvironmentLightingMode = 7;
        ASSERT_TRUE(LightingTest::ReadStored(*settings, stored, "LightmapSettings"));
        EXPECT_EQ(settings->GetSharedData().m_GISettings.m_EnvironmentLightingMode, e.mode) << e.has << e.dynamicEnv;
    }
}

TEST_F(LightmapSettingsTest, EveryPassEndsABakedOnlyModeWithBakedLightmapsAlone)
{
    // Pass 0 writes the object, pass 1 builds its type tree and pass 2 remaps its object
    // references. Each of them has to correct the settings by itself.
    for (int pass = 0; pass < 3; ++pass)
    {
        // Set anew in every pass, since the pass before has already corrected the object. GI mode
        // 2 with realtime lightmaps alone has to end as mode 1 with baked lightmaps alone.
        settings->SetGIModeValue(2);
        settings->GetGISettings().m_EnableBakedLightmaps = false;
        settings->GetGISettings().m_EnableRealtimeLightmaps = true;
        // The extra reference makes the record shared, so the correction has to go into a copy.
        // The holder must go on reading mode 2.
        const LightmapSettingsSharedData* held = settings->AcquireSharedData();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        TypeTree tree;
        PPtrRemapVisitor remap(0, false);
        if (pass == 0)
            WriteObjectToBuffer(*settings, bytes);
        else if (pass == 1)
            GenerateTypeTree(*settings, tree);
        else
            settings->TransferRemapPPtrs(remap);
        // Fetched after the pass, because the correction replaces the record and an earlier
        // reference would still name the held one.
        const LightmapSettingsSharedData& data = settings->GetSharedData();
        EXPECT_EQ(data.m_GIMode, 1) << pass;
        EXPECT_TRUE(data.m_GISettings.m_EnableBakedLightmaps) << pass;
        EXPECT_FALSE(data.m_GISettings.m_EnableRealtimeLightmaps) << pass;
        EXPECT_EQ(held->m_GIMode, 2) << "a held record is never written";
        ReleaseSharedRecord(held);
    }
}

TEST_F(LightmapSettingsTest, TextureIdsDecodeValuesAndHeldRecords)
{
    // With no lightmaps, a rebuild leaves a null table and a count of 0, not an allocated empty
    // one.
    settings->RebuildLightmapTextureIds();
    EXPECT_EQ(settings->GetSharedData().m_BakedCount, 0u);
    EXPECT_EQ(settings->GetSharedData().m_BakedIds, nullptr);
    EXPECT_FALSE(settings->GetSharedData().m_HasShadowMask);
    // Without a lightmap to take the encoding from, the decode values are those of usage 0.
    const Vector4f decode = settings->GetLightmapDecodeValues();
    const Vector4f usage0 = GetTextureDecodeValues(0, false);
    EXPECT_EQ(decode.x, usage0.x);
    EXPECT_EQ(decode.w, usage0.w);

    LightingTest::ScopedDevice device;
    Texture2D* shadowMask = LightingTest::NewTexture(4, 4);
    // Both entries start with null ids and the second alone gets a real shadow mask, so one table
    // shows a resolved and an unresolved texture side by side.
    dynamic_array<LightmapData> lightmaps = Lightmaps(2);
    lightmaps[1].m_ShadowMask = PPtr<Texture2D>(shadowMask->GetInstanceID());
    // Held across the append so that the settings must build their new tables in a separate
    // record. The reference is given back below, once the old values have been checked.
    const LightmapSettingsSharedData* held = settings->AcquireSharedData();
    settings->AppendLightmaps(1, lightmaps);
    const LightmapSettingsSharedData& data = settings->GetSharedData();
    EXPECT_NE(&data, held);
    EXPECT_EQ(held->m_BakedCount, 0u) << "the holder keeps the old tables";
    ASSERT_EQ(data.m_BakedCount, 2u);
    EXPECT_TRUE(data.m_HasShadowMask);
    // The table stores the texture's device-side id, not the instance id that the lightmap entry
    // was given.
    EXPECT_EQ(data.m_BakedIds[1].shadowMask, (int32_t)shadowMask->GetTextureID().m_ID);
    EXPECT_EQ(data.m_BakedIds[0].shadowMask, 0) << "unresolved: the default texture's id";
    ReleaseSharedRecord(held);

    // Realtime ids are handed over ready-made, with no lightmap entries behind them, so the copy
    // below can only get them from the shared data.
    const LightmapTextureIds realtime[1] = {{5, 6, 7}};
    settings->SetRealtimeLightmapTextureIds(realtime, 1);
    LightmapSettings* copy = CreateObjectOfType<LightmapSettings>(kMemManager);
    copy->CopyFrom(*settings);
    EXPECT_EQ(copy->GetLightmaps().size(), 2u);
    ASSERT_EQ(copy->GetSharedData().m_RealtimeCount, 1u);
    EXPECT_EQ(copy->GetSharedData().m_RealtimeIds[0].directional, 6);
    DestroySingleObject(copy);
    DestroySingleObject(shadowMask);
}

TEST_F(LightmapSettingsTest, RoundTripsAndGathersRenderersThroughTheirSeam)
{
    settings->AppendLightmaps(1, Lightmaps(2, 500));
    settings->SetLightmapsMode(0);
    settings->SetUseShadowmask(false);
    EnlightenRendererInformation renderer;
    renderer.renderer = PPtr<Object>(77);
    renderer.systemId = 3;
    // Pushed straight into the list without touching the lookup. Finding id 77 in the copies
    // therefore shows that reading rebuilds the lookup from the stored renderers.
    settings->GetEnlightenSceneMapping().m_Renderers.push_back(renderer);
    settings->GetEnlightenSceneMapping().m_Probesets.push_back(Hash128(1, 2));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*settings, bytes);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 11);
    // The first round reads the bytes in the class's own current layout. The second finds the
    // fields through the type tree, the way data of another version is read.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        LightmapSettings* copy = CreateObjectOfType<LightmapSettings>(kMemManager);
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "LightmapSettings", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        ASSERT_EQ(copy->GetLightmaps().size(), 2u);
        EXPECT_EQ(copy->GetLightmaps()[1].m_Lightmap.GetInstanceID(), 501);
        EXPECT_EQ(copy->GetLightmapsMode(), 0);
        EXPECT_FALSE(copy->GetUseShadowmask());
        EXPECT_EQ(copy->GetEnlightenSceneMapping().FindRendererIndex(77), 0) << "the lookup is rebuilt";
        EXPECT_EQ(copy->GetEnlightenSceneMapping().m_Probesets[0], Hash128(1, 2));
        DestroySingleObject(copy);
    }

    dynamic_array<Object*> renderers(kMemTempAlloc);
    GatherSceneRenderers(renderers);
    EXPECT_TRUE(renderers.empty()) << "no renderer code lent its list";
    // The gatherer only passes pointers on, so any object can serve as the renderer.
    s_FakeRenderer = settings;
    SetSceneRendererGatherer([](dynamic_array<Object*>& out) { out.push_back(s_FakeRenderer); });
    GatherSceneRenderers(renderers);
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
    // gatherer would stay set for later tests.
    SetSceneRendererGatherer(nullptr);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0], settings);
}

namespace
{
    // A scene's mapping part: n systems, one renderer and one atlas each.
    EnlightenSceneMapping SceneMapping(int systems, int probeSets, uint64_t tag)
    {
        // All indices are local to the scene and start at 0, so merging has to offset them. The
        // tag is the first half of each hash and tells later which scene an entry came from.
        EnlightenSceneMapping mapping;
        for (int i = 0; i < systems; ++i)
        {
            EnlightenRendererInformation renderer;
            renderer.systemId = i;
            renderer.instanceHash = Hash128(tag, uint64_t(i));
            mapping.m_Renderers.push_back(renderer);
            EnlightenSystemInformation system;
            system.rendererIndex = (uint32_t)i;
            system.rendererSize = 1;
            system.atlasIndex = i;
            system.inputSystemHash = Hash128(tag, uint64_t(i));
            mapping.m_Systems.push_back(system);
            EnlightenSystemAtlasInformation atlas;
            atlas.firstSystemId = i;
            mapping.m_SystemAtlases.push_back(atlas);
        }
        EnlightenTerrainChunksInformation chunks;
        // The chunk names the scene's last system. A scene without systems gets no chunk, as the
        // index would be -1.
        chunks.firstSystemId = systems - 1;
        if (systems > 0)
            mapping.m_TerrainChunks.push_back(chunks);
        // Counting from 100 keeps probe set hashes distinct from the system hashes of the same
        // tag.
        for (int i = 0; i < probeSets; ++i)
            mapping.m_Probesets.push_back(Hash128(tag, 100 + uint64_t(i)));
        return mapping;
    }
}

// Scenes A (2 systems, 1 probe set), B (3, 2) and C (1, 0) merged into one
// mapping; taking B out moves C's entries down and answers the dynamic
// lightmap shift past B's atlases; taking out the last scene moves nothing.
TEST_F(LightmapSettingsTest, MergedScenesLeaveTheMappingWithTheirIndicesAndShiftTheLaterOnes)
{
    EnlightenSceneMapping active = SceneMapping(2, 1, 1);
    active.SetSingleScene(10);
    ASSERT_EQ(active.m_SceneRanges.size(), 1u);
    EXPECT_EQ(active.m_SceneRanges[0].count, 2);
    EXPECT_EQ(active.m_SceneRanges[0].secondCount, 1);
    // Scene 20 takes systems 2 to 4 and probe sets 1 to 2. Scene 30 takes system 5 and no probe
    // sets. Its local index 0 thus becomes 5 in every table that names a system, renderer or
    // atlas.
    active.AppendScene(20, SceneMapping(3, 2, 2));
    active.AppendScene(30, SceneMapping(1, 0, 3));
    ASSERT_EQ(active.m_Systems.size(), 6u);
    EXPECT_EQ(active.m_Systems[5].rendererIndex, 5u);
    EXPECT_EQ(active.m_Systems[5].atlasIndex, 5);
    EXPECT_EQ(active.m_Renderers[5].systemId, 5);
    EXPECT_EQ(active.m_SystemAtlases[5].firstSystemId, 5);
    EXPECT_EQ(active.m_TerrainChunks[2].firstSystemId, 5);
    EXPECT_EQ(active.FindSceneRange(30), 2);
    EXPECT_EQ(active.m_SceneRanges[1].firstIndex, 2);
    EXPECT_EQ(active.m_SceneRanges[1].secondFirstIndex, 1);
    EXPECT_EQ(active.FindRendererIndex(0), 0) << "every renderer here has id 0: the first wins";
    EXPECT_EQ(active.m_RendererLookup.size(), 1u);

    // The threshold is the first index behind the removed scene, 2 + 3 = 5, and the delta is minus
    // its three atlases.
    const LightmapIndexShift shift = active.RemoveScene((size_t)active.FindSceneRange(20));
    EXPECT_EQ(shift.threshold, 5);
    EXPECT_EQ(shift.delta, -3);
    ASSERT_EQ(active.m_Systems.size(), 3u);
    // Tag 3 identifies scene 30's system, now in slot 2. Its cross references have to drop by 3 as
    // well, or they would point past the shortened tables.
    EXPECT_EQ(active.m_Systems[2].inputSystemHash, Hash128(3, 0));
    EXPECT_EQ(active.m_Systems[2].rendererIndex, 2u);
    EXPECT_EQ(active.m_Systems[2].atlasIndex, 2);
    EXPECT_EQ(active.m_Renderers[2].systemId, 2);
    EXPECT_EQ(active.m_SystemAtlases[2].firstSystemId, 2);
    ASSERT_EQ(active.m_TerrainChunks.size(), 2u);
    EXPECT_EQ(active.m_TerrainChunks[1].firstSystemId, 2);
    EXPECT_EQ(active.m_Probesets.size(), 1u);
    ASSERT_EQ(active.m_SceneRanges.size(), 2u);
    EXPECT_EQ(active.m_SceneRanges[1].firstIndex, 2);
    EXPECT_EQ(active.m_SceneRanges[1].secondFirstIndex, 3) << "a range without probe sets keeps its start";

    EXPECT_TRUE(active.RemoveScene(1).MovesNothing()) << "the last scene moves nothing";
    // There is no range 7; the call reports no move and removes nothing, as the system count below
    // confirms.
    EXPECT_TRUE(active.RemoveScene(7).MovesNothing());
    EXPECT_EQ(active.m_Systems.size(), 2u);

    // Markers never move; indices below the threshold stay.
    const struct
    {
        // With threshold 5 and delta -3, index 5 becomes 2 and 9 becomes 6. The markers lie above
        // the threshold too, so they need an exception of their own.
        uint16_t index, moved;
    } cases[] = {{4, 4}, {5, 2}, {9, 6}, {0xFFFE, 0xFFFE}, {0xFFFF, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(shift.Apply(c.index), c.moved) << c.index;
}

}  // namespace LightmapSettingsTestsFile
