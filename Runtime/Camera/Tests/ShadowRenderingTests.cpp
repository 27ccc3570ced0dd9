/*
 * Tests the stages around drawing a shadow map: planning and sorting casters, shader keywords and
 * cascade constants, the drawing itself with its light events, the screen-space resolve and the
 * cache of maps, plus the field of view's animation binding. Rendering runs against a recording
 * device whose call log is then searched. Several callbacks are plain function pointers, so what
 * they see goes into namespace-level vectors that are cleared before use. Manager slots, the event
 * executor and the animation module outlive a test, so they are put back at its end.
 */
#include "Runtime/Camera/ShadowMapRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/CameraAnimationBindings.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Transform/AnimationBinding.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"

using namespace ShaderKitFixtures;

TEST(ShadowCasterChunks, ChunksHoldAbout128CastersAndTheLastTakesTheRest)
{
    struct Case
    {
        int32_t casters, limit;
        std::vector<int32_t> expected;
    };
    // The chunk count is the casters divided by 128, rounded up and then capped by the limit. 129
    // casters need 2 chunks of 129 / 2 = 64, and the last takes the odd one: 64, 65. With 1000
    // casters and a limit of 3, chunks grow to 333, 333 and 334. A limit of 0 does not cap: 300
    // casters still get 3 chunks.
    const Case cases[] = {
        {0, 16, {}},
        {1, 16, {1}},
        {128, 16, {128}},
        {129, 16, {64, 65}},
        {1000, 16, {125, 125, 125, 125, 125, 125, 125, 125}},
        {1000, 3, {333, 333, 334}},
        {300, 0, {100, 100, 100}},
    };
    for (const Case& c : cases)
    {
        int32_t counts[32] = {};
        const int32_t n = PlanShadowCasterChunks(c.casters, c.limit, counts, 32);
        EXPECT_EQ(std::vector<int32_t>(counts, counts + n), c.expected) << c.casters << " casters, limit " << c.limit;
    }
}

TEST(ShadowCasterSorting, TwoSidedCastersFollowOneSidedOnesOfTheirMaterial)
{
    SharedMaterialData a, b;
    a.owner = 7;
    b.owner = 9;
    RenderNode oneSided, twoSided, withSubsets;
    // Shadow casting is a field of several bits within the flags. The old value is masked out
    // first, or the new one would be mixed with the default. 2 marks a two-sided caster and 1 a
    // one-sided one.
    twoSided.rendererData.flags = (twoSided.rendererData.flags & ~kRendererShadowCastingMask) | (2u << kRendererShadowCastingShift);
    oneSided.rendererData.flags = (oneSided.rendererData.flags & ~kRendererShadowCastingMask) | (1u << kRendererShadowCastingShift);
    // Copied after the one-sided value is in place, so that this node differs from oneSided in its
    // subsets alone.
    withSubsets.rendererData.flags = oneSided.rendererData.flags;
    withSubsets.rendererData.subMeshCount = 3;
    withSubsets.rendererData.firstSubMesh = 5;
    const Matrix4x4f identity;
    // The first member is the subset and the last the material data; onA and onB differ only in
    // the material.
    const ShadowCasterEntry onA{0, 0, nullptr, &a}, onB{0, 0, nullptr, &b}, subsetTwo{2, 0, nullptr, &a};

    const uint64_t oneA = BuildShadowCasterSortKey(oneSided, onA, identity);
    const uint64_t twoA = BuildShadowCasterSortKey(twoSided, onA, identity);
    const uint64_t oneB = BuildShadowCasterSortKey(oneSided, onB, identity);
    EXPECT_LT(oneA, oneB);
    EXPECT_LT(oneB, twoA) << "sidedness is the top bit";
    EXPECT_EQ(twoA >> 63, 1u);
    // The result names the reason why two neighbouring casters cannot share a batch: 9 when
    // sidedness differs for one material, 10 when the material differs, and 0 for equal keys.
    EXPECT_EQ(ShadowCasterKeyBreak(oneA, twoA), 9);
    EXPECT_EQ(ShadowCasterKeyBreak(oneA, oneB), 10);
    EXPECT_EQ(ShadowCasterKeyBreak(oneA, oneA), 0);
    // Flipping one bit on each side of bit 40 gives different reasons, 5 below and 1 at it, so a
    // border between two fields of the key lies there.
    EXPECT_EQ(ShadowCasterKeyBreak(oneA, oneA ^ (uint64_t(1) << 39)), 5);
    EXPECT_EQ(ShadowCasterKeyBreak(oneA, oneA ^ (uint64_t(1) << 40)), 1);

    // A node with subsets keys by its first subset; one without by the subset
    // and the depth of its centre.
    EXPECT_EQ(BuildShadowCasterSortKey(withSubsets, onA, identity) & 0xFFFFFFu, 5u);
    // The key reads the node's world box, so the box is set before the key is built. With an
    // identity matrix the centre's z of 0.5 is the depth itself.
    oneSided.rendererData.worldAABB = AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1));
    const uint64_t deep = BuildShadowCasterSortKey(oneSided, subsetTwo, identity);
    EXPECT_EQ((deep >> 16) & 0xFFu, 2u);
    // The low 16 bits hold the depth scaled by 16383 and cut to an integer: 0.5 * 16383 = 8191.5
    // becomes 8191. The subset sits in the 8 bits above them.
    EXPECT_EQ(deep & 0xFFFFu, uint64_t(0.5f * 16383.0f));
}

TEST(ShadowCasterSorting, SortMatchesAPlainSortAtEverySize)
{
    // A fixed seed gives the same keys on each run, so a failure can be repeated. The sizes
    // include values on both sides of 32 and 64.
    std::mt19937_64 random(40);
    for (int32_t count : {0, 1, 2, 31, 32, 64, 65, 200, 1000, 5000})
        for (bool fewKeys : {false, true})
        {
            std::vector<ShadowCasterSortRecord> records(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                records[size_t(i)] = {fewKeys ? random() % 4 : random(), i, i};
            // The expected keys are copied out first because SortShadowCasters reorders the
            // records in place. Only keys are compared, so the order among equal keys is left
            // open.
            std::vector<uint64_t> expected;
            for (const auto& r : records)
                expected.push_back(r.key);
            std::sort(expected.begin(), expected.end());
            SortShadowCasters(records.data(), count);
            std::vector<uint64_t> sorted;
            for (const auto& r : records)
                sorted.push_back(r.key);
            EXPECT_EQ(sorted, expected) << count << (fewKeys ? " with repeated keys" : "");
        }
    // Already sorted and reversed input (the depth budget's heap sort).
    std::vector<ShadowCasterSortRecord> reversed;
    // Keys run from 3000 down to 1, so each record starts on the wrong side of all the others.
    for (int32_t i = 0; i < 3000; ++i)
        reversed.push_back({uint64_t(3000 - i), i, i});
    SortShadowCasters(reversed.data(), int32_t(reversed.size()));
    EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end(), [](const auto& a, const auto& b) { return a.key < b.key; }));
}

TEST(ShadowKeywords, ExactlyOneKindAndSplitSpheresOnlyForStableDirectionalShadows)
{
    struct Case
    {
        int32_t lightType, shadowType, projection;
        bool screenSpace, softAllowed;
        bool soft, split;
        int32_t kind;
    };
    // Soft needs shadow type 2 and permission, as the second row shows. Split spheres need a
    // directional light, projection 1 and a shadow type other than 0. Screen space outranks the
    // light's own kind: the point light gets the screen keyword in one row and the cube keyword in
    // the other.
    const Case cases[] = {
        {kLightDirectional, 2, 1, true, true, true, true, kKeywordShadowsScreen},
        {kLightDirectional, 2, 1, false, false, false, true, kKeywordShadowsDepth},
        {kLightDirectional, 1, 0, false, true, false, false, kKeywordShadowsDepth},
        {kLightDirectional, 0, 1, false, true, false, false, kKeywordShadowsDepth},
        {kLightPoint, 2, 1, false, true, true, false, kKeywordShadowsCube},
        {kLightPoint, 1, 1, true, true, false, false, kKeywordShadowsScreen},
        {kLightSpot, 1, 1, false, true, false, false, kKeywordShadowsDepth},
    };
    // One state serves all the cases, so each case first turns the shadow keywords on. That also
    // proves that the setter switches off what does not apply, not merely that it leaves it off.
    GlobalShaderState context;
    for (const Case& c : cases)
    {
        // Start from every shadow keyword on, and one keyword outside them.
        for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSingleCascade; ++bit)
            context.keywords.Enable(bit);
        context.keywords.Enable(kKeywordSoftParticles);
        SetShadowKeywords(context, c.lightType, c.shadowType, c.projection, c.screenSpace, c.softAllowed);
        SCOPED_TRACE(testing::Message() << "light " << c.lightType << " shadows " << c.shadowType << " projection "
                                        << c.projection << (c.screenSpace ? " screen" : ""));
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordShadowsSoft), c.soft);
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordShadowsSplitSpheres), c.split);
        for (int32_t kind : {kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsDepth})
            EXPECT_EQ(context.keywords.IsEnabled(kind), kind == c.kind) << kind;
        EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsSingleCascade)) << "not the setter's";
        // Clearing goes further than setting: it also turns off the single-cascade keyword, which
        // SetShadowKeywords leaves alone.
        ClearShadowKeywords(context);
        for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSingleCascade; ++bit)
            EXPECT_FALSE(context.keywords.IsEnabled(bit));
        EXPECT_TRUE(context.keywords.IsEnabled(kKeywordSoftParticles));
    }
}

TEST(ShadowQueries, ShadowsNeedTheBuildTheDeviceTheQualityAndADistance)
{
    struct Case
    {
        bool build, device;
        int32_t quality;
        float distance;
        bool requireDistance, expected;
    };
    // Each refused row breaks one condition: the build, the device, quality 0, or a distance of 0.
    // The last row has that zero distance too, but passes because no distance is required.
    const Case cases[] = {
        {true, true, 2, 50, true, true},    {false, true, 2, 50, true, false}, {true, false, 2, 50, true, false},
        {true, true, 0, 50, true, false},   {true, true, 1, 0, true, false},   {true, true, 1, 0, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreShadowsEnabled(c.build, c.device, c.quality, c.distance, c.requireDistance), c.expected)
            << c.build << c.device << c.quality << " " << c.distance << c.requireDistance;

    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global and held by reference, so a full copy is kept and written back
    // at the end. The checks in between are EXPECTs, which carry on after a failure and so reach
    // the restore.
    const GraphicsCaps saved = caps;
    caps.hasShadows = caps.hasRenderToCubemap = true;
    caps.hasRenderToTexture = 1;
    EXPECT_TRUE(DeviceSupportsShadows(caps));
    // Cube map rendering is needed for any shadows at all, even though only point lights draw to a
    // cube.
    caps.hasRenderToCubemap = false;
    EXPECT_FALSE(DeviceSupportsShadows(caps));

    // AreSoftShadowsAllowed takes no capabilities argument, so this flag has to be changed in the
    // global ones.
    caps.forcesHardShadows = false;
    EXPECT_TRUE(AreSoftShadowsAllowed(true, true, 2, 10));
    EXPECT_FALSE(AreSoftShadowsAllowed(true, true, 1, 10)) << "hard shadows only";
    EXPECT_FALSE(AreSoftShadowsAllowed(true, false, 2, 10));
    EXPECT_FALSE(AreSoftShadowsAllowed(true, true, 2, 0));
    caps.forcesHardShadows = true;
    EXPECT_FALSE(AreSoftShadowsAllowed(true, true, 2, 10));
    caps = saved;
}

TEST(ScreenSpaceShadows, FilterSubShaderFollowsSoftnessAndTheInverseProjection)
{
    ShaderKitTest test;
    const int32_t filter = Tag("ShadowmapFilter");
    // Builds a shader with one subshader per value, in order, so an index in values is also the
    // subshader index the choice returns. A null value leaves the filter tag out, which makes that
    // subshader the plain hard one.
    auto make = [&](const char* name, std::vector<const char*> values) {
        std::vector<SerializedSubShader> subs;
        for (const char* value : values)
        {
            SerializedSubShader sub = SubShader({Pass("", nullptr)});
            if (value != nullptr)
                sub.m_Tags.tags[filter] = Tag(value);
            subs.push_back(sub);
        }
        return LoadShader(ShaderRecord(name, subs));
    };
    Shader* full = make("Test/FullResolve", {nullptr, "HardShadow_FORCE_INV_PROJECTION_IN_PS", "PCF_SOFT",
                                             "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"});
    // Without the fourth subshader, a soft request that also needs the inverse projection has to
    // give up one of the two. The table expects index 2, so softness is kept and the inverse is
    // dropped.
    Shader* plainSoft = make("Test/PlainSoft", {nullptr, "HardShadow_FORCE_INV_PROJECTION_IN_PS", "PCF_SOFT"});
    struct Case
    {
        Shader* shader;
        bool soft, inverse;
        int32_t expected;
    };
    const Case cases[] = {
        {full, false, false, 0}, {full, false, true, 1}, {full, true, false, 2},
        {full, true, true, 3},   {plainSoft, true, true, 2}, {plainSoft, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseScreenSpaceShadowSubShader(*c.shader, c.soft, c.inverse), c.expected)
            << c.shader->GetName() << " soft " << c.soft << " inverse " << c.inverse;

    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1, 0.3f, 100);
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 0.3f, 100);
    // Of the three combinations tried, a perspective matrix with a first argument of 0 is the one
    // that needs the inverse. The same matrix with 1 does not, nor does an orthographic one.
    EXPECT_TRUE(ProjectionNeedsInverseInPixelShader(0, perspective));
    EXPECT_FALSE(ProjectionNeedsInverseInPixelShader(1, perspective)) << "only explicit matrices";
    EXPECT_FALSE(ProjectionNeedsInverseInPixelShader(0, ortho));
}

TEST(ScreenSpaceShadows, ADisabledShaderIsReportedOnceAndTheMapIsSampledDirectly)
{
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    // The slot may be empty, so the lookup that allows null is used, and whatever it held goes
    // back at the end.
    Object* previous = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode = 0;
    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *go->QueryComponent<Camera>();
    ShadowMapJobHeader job;
    GlobalShaderState context;
    LightingTest::LogRecorder log;
    // The map stays with the caller, which samples it directly: a stand-in
    // that is never touched shows it is not handed back to the pool.
    RenderTexture* const map = reinterpret_cast<RenderTexture*>(uintptr_t(0x1000));
    // The first call passes no map and the other four pass one. All of them return null, because a
    // mode of 0 turns the resolve off.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(ResolveScreenSpaceShadows(camera, job, frame == 0 ? nullptr : map, 2, 1, context, 0), nullptr);
    // The log may hold other messages, so those with this text are counted. Five calls with one
    // report mean that the fact of having reported outlasts a single call.
    int reported = 0;
    for (const auto& entry : log.entries)
        reported += entry.message == "Screenspace cascaded shadow map support is disabled in graphics settings";
    EXPECT_EQ(reported, 1);
    // The camera goes first, while its settings are still in place. The slot is restored before
    // the settings object is destroyed, so it does not point at a dead object.
    DestroyObjectHighLevel(go, true);
    SetManagerInSlot(kGraphicsSettingsSlot, previous);
    DestroySingleObject(settings);
}

namespace
{
    // The release callback receives a texture and nothing else, so the list it fills has to live
    // outside the test.
    std::vector<RenderTexture*> s_Released;
    void RecordRelease(RenderTexture* texture) { s_Released.push_back(texture); }
}

TEST(CameraShadowMapCache, TheFirstEntryOfALightStaysAndOnlyMapsAreReleased)
{
    CameraShadowMapCache* cache = CameraShadowMapCache::Create();
    // The address is never followed, only compared, so any distinct value will do.
    RenderTexture* const fakeMap = reinterpret_cast<RenderTexture*>(uintptr_t(0x1000));
    CachedShadowMap first;
    first.shadowMap = fakeMap;
    first.cascadeCount = 4;
    CachedShadowMap second;
    second.cascadeCount = 1;
    cache->Insert(first, 12);
    // Light 12 already has an entry, so this one is ignored: the lookup below still finds 4
    // cascades, not 1.
    cache->Insert(second, 12);
    // An entry without a map is allowed. Clearing drops it without calling the release callback
    // for it.
    CachedShadowMap noMap;
    cache->Insert(noMap, 3);
    RenderTexture* const keptMap = reinterpret_cast<RenderTexture*>(uintptr_t(0x2000));
    cache->KeepUntilClear(keptMap);
    ASSERT_NE(cache->Find(12), nullptr);
    EXPECT_EQ(cache->Find(12)->cascadeCount, 4);
    // The test never sets this field; Insert fills it in from the light's ID.
    EXPECT_EQ(cache->Find(12)->lightInstanceID, 12);
    EXPECT_EQ(cache->Find(99), nullptr);

    s_Released.clear();
    cache->Clear(&RecordRelease);
    // The order matters to the comparison: maps of entries come first, then the kept ones.
    EXPECT_EQ(s_Released, (std::vector<RenderTexture*>{fakeMap, keptMap})) << "a kept map goes too";
    EXPECT_EQ(cache->Size(), 0u);
    // A second Clear finds nothing, so no map is released twice and the list stays at 2.
    cache->Clear(&RecordRelease);
    EXPECT_EQ(s_Released.size(), 2u);
    CameraShadowMapCache::Destroy(cache);
}

// A render that never finished leaves maps in its camera's cache; when the
// device goes they go back to its pool first and are destroyed with it.
class ShadowMapCacheOfADevice : public RenderTextureTest
{
};

TEST_F(ShadowMapCacheOfADevice, MapsStillHeldWhenTheDeviceEndsGoBackBeforeThePoolGoes)
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    RenderTexture* map = pool.GetTempBufferSimple(16, 16, 0, 0, 0, 0, 1, 0);
    RenderTexture* kept = pool.GetTempBufferSimple(32, 32, 0, 0, 0, 0, 1, 0);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(kept, nullptr);
    // The IDs are taken while the textures exist. After the device ends the pointers are dead, and
    // the registry can be asked only by ID.
    const InstanceID ids[2] = {map->GetInstanceID(), kept->GetInstanceID()};
    CameraShadowMapCache* cache = CameraShadowMapCache::Create();
    CachedShadowMap entry;
    entry.shadowMap = map;
    cache->Insert(entry, 5);
    cache->KeepUntilClear(kept);
    // Ending the context empties the cache but leaves the cache object, so the test can still read
    // it and has to destroy it itself.
    EndRenderContextOf(device);
    EXPECT_EQ(cache->Size(), 0u);
    EXPECT_TRUE(cache->keptMaps.empty());
    for (InstanceID id : ids)
        EXPECT_EQ(FindObjectInRegistry(id), nullptr) << "given back, then destroyed with the pool";
    CameraShadowMapCache::Destroy(cache);
}

TEST(CascadeShaderGlobals, SplitsSpheresScalesAndTheSingleCascadeKeyword)
{
    ShaderKitTest test;
    Matrix4x4f worldToShadow[4];
    for (int i = 0; i < 4; ++i)
        worldToShadow[i].SetScale(Vector3f(float(i + 1), 1, 1));
    // Five borders describe four cascades: the near vector takes the first four and the far vector
    // the last four, so cascade 1 runs from 5 to 15.
    const float splits[5] = {0.3f, 5, 15, 30, 50};
    const Vector4f spheres[4] = {Vector4f(0, 0, -3, 9), Vector4f(0, 0, -10, 49), Vector4f(0, 0, -20, 100),
                                 Vector4f(0, 0, -40, 400)};
    GlobalShaderState context;
    SetCascadeShaderGlobals(test.device, worldToShadow, 4, splits, spheres, context);
    EXPECT_EQ(GetBuiltinVector(test.device, "_LightSplitsNear"), Vector4f(0.3f, 5, 15, 30));
    EXPECT_EQ(GetBuiltinVector(test.device, "_LightSplitsFar"), Vector4f(5, 15, 30, 50));
    // The fourth component of each sphere is a squared radius, and the four are gathered into one
    // vector: spheres of radius 3, 7, 10 and 20 give 9, 49, 100 and 400.
    EXPECT_EQ(GetBuiltinVector(test.device, "vezoz_ShadowSplitSqRadii"), Vector4f(9, 49, 100, 400));
    EXPECT_EQ(GetBuiltinVector(test.device, "vezoz_ShadowSplitSpheres2"), spheres[2]);
    // Each scale is the first cascade's x scale divided by the cascade's own. The matrices scale x
    // by 1 to 4, so the second gives 1 / 2 and the fourth 1 / 4.
    const Vector4f scales = GetBuiltinVector(test.device, "vezoz_ShadowCascadeScales");
    EXPECT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 0.5f, 1e-5f);
    EXPECT_NEAR(scales.w, 0.25f, 1e-5f);
    EXPECT_EQ(*GetBuiltinMatrix(test.device, "vezoz_WorldToShadow3"), worldToShadow[3]);
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordShadowsSingleCascade));
    // The same arrays with a count of 1: the keyword follows the count, not the contents.
    SetCascadeShaderGlobals(test.device, worldToShadow, 1, splits, spheres, context);
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsSingleCascade));

    Matrix4x4f projection;
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    const Vector4f hard = CalculateCascadeShadowBias(0.05f, 0.4f, projection, 0.1f, 0.2f, false);
    // x is the first bias times the projection's depth scale, negated. z is the second bias times
    // 0.2, the latter of the two sizes passed: 0.4 * 0.2 = 0.08 for hard shadows, and 3.65 times
    // as much, 0.292, for soft ones.
    EXPECT_FLOAT_EQ(hard.x, -0.05f * projection.Get(2, 2));
    EXPECT_EQ(hard.y, 1.0f);
    EXPECT_FLOAT_EQ(hard.z, 0.4f * 0.2f);
    EXPECT_FLOAT_EQ(CalculateCascadeShadowBias(0.05f, 0.4f, projection, 0.1f, 0.2f, true).z, 0.4f * 3.65f * 0.2f);
    // Each split has its own bit. The six point faces use bits 0 to 5, which add up to 63. The
    // four cascades use bits 6 to 9, so 64 + 128 + 256 + 512 = 960. The spot map has bit 10, 1024.
    EXPECT_EQ(GetShadowMapLightEventMask(kLightPoint), 63);
    EXPECT_EQ(GetShadowMapLightEventMask(kLightSpot), 1024);
    EXPECT_EQ(GetShadowMapLightEventMask(kLightDirectional), 960);
}

namespace
{
    // Nodes are logged by their reserved0 value, which the test sets to the node's number, so the
    // list shows the order of drawing.
    std::vector<uint32_t> s_CasterDraws;
    void RecordCasterDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t, uint32_t)
    {
        s_CasterDraws.push_back(queue.GetNodes()[nodeIndex].reserved0);
    }
    // Casters may be drawn one at a time or as a run. A run is passed on node by node, so both
    // ways leave the same log.
    void RecordCasterRun(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t flags)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            RecordCasterDraw(queue, batch.records[i].NodeIndex(), flags, 0);
    }

    // A shadow map job made by hand: a 256 x 256 single-cascade map.
    void MakeJob(ShadowMapJobHeader& job, int32_t lightType)
    {
        // With one cascade the tile is as large as the map, so there is no atlas layout to account
        // for.
        job.width = job.height = job.tileWidth = job.tileHeight = 256;
        job.lightType = lightType;
        job.cascadeCount = 1;
        job.cascades[0].valid = true;
        job.cascades[0].projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
        job.renderTextureFormat = lightType == kLightPoint ? kShadowMapFormatRFloat : kShadowMapFormatDepth;
        job.cube = lightType == kLightPoint;
        job.lightRange = 10.0f;
        for (int f = 0; f < 6; ++f)
            job.faceProjections[f].SetPerspective(90, 1, 0.1f, 10.1f);
    }

    // Counts the recorded calls with this name. A null arguments pointer accepts any arguments;
    // otherwise the recorded argument text must match exactly.
    int32_t CountCalls(const RecordingGfxDevice& device, const char* name, const char* arguments = nullptr)
    {
        int32_t n = 0;
        for (const auto& call : device.calls)
            n += std::string(call.name) == name && (arguments == nullptr || call.arguments == arguments);
        return n;
    }
}

TEST(ShadowMapRendering, CastersDrawSortedWithTwoSidedOnesUnculledAndPointMapsInvertBackfaces)
{
    ShaderKitTest test;
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    // The shadow pass is the second of the two, so it has to be found by its light mode and not by
    // its position.
    Shader* caster = LoadShader(ShaderRecord("Test/Caster", {SubShader({Pass("", nullptr), Pass("", "ShadowCaster")})}));
    Material* material = Material::CreateMaterial(caster, 0);
    GlobalShaderState context;

    // No casters: the map is cleared and nothing is drawn.
    {
        // The job has neither nodes nor entries, which must still give a cleared map: receivers
        // sample it and have to find no shadow there.
        ShadowMapJobHeader job;
        MakeJob(job, kLightDirectional);
        s_CasterDraws.clear();
        RenderTexture* map = RenderShadowMap(job, context, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetName(), std::string("Shadowmap"));
        EXPECT_EQ(CountCalls(test.device, "Clear"), 1);
        EXPECT_EQ(CountCalls(test.device, "SetGlobalDepthBias"), 0);
        EXPECT_TRUE(s_CasterDraws.empty());
        // The map comes from the temporary pool and belongs to the caller, who has to hand it
        // back.
        GetRenderBufferManager().textures.ReleaseTempBuffer(map);
    }

    for (int32_t lightType : {kLightDirectional, kLightPoint})
    {
        // The slots outlive the job, whose caster queue's clean-up reads them.
        std::vector<RenderNodeMaterial> slots[2];
        ShadowMapJobHeader job;
        MakeJob(job, lightType);
        for (uint32_t n = 0; n < 2; ++n)
        {
            slots[n].push_back({material->AcquireSharedMaterialData(), -1});
            RenderNode& node = job.casterQueue.AddExtraNode();
            // Node 0 two-sided, node 1 one-sided.
            node.rendererData.flags = (node.rendererData.flags & ~kRendererShadowCastingMask) |
                                      ((n == 0 ? 2u : 1u) << kRendererShadowCastingShift);
            // The node keeps a bare pointer into the vector, so nothing may be added to slots[n]
            // from here on.
            node.materials = slots[n].data();
            node.materialCount = 1;
            node.reserved0 = n;
            node.meshDrawFlags = 1;
            node.drawCallback = &RecordCasterDraw;
            node.drawRunCallback = &RecordCasterRun;
        }
        // The entries are collected in a second pass, once both nodes are in the queue.
        for (int32_t n = 0; n < 2; ++n)
            EXPECT_TRUE(CollectShadowCasterSubsets(job.nodeRanges, job.entries, job.casterQueue.GetNodes()[n], n, nullptr, 0));
        // All mask bits are set, so neither caster is skipped in any cascade or face.
        job.nodeVisibility.resize_initialized(2, 0xFF);
        // Dropping the calls of earlier work makes the counts below belong to this map alone.
        test.device.calls.clear();
        s_CasterDraws.clear();
        RenderTexture* map = RenderShadowMap(job, context, 0);
        ASSERT_NE(map, nullptr);
        SCOPED_TRACE(lightType == kLightPoint ? "point" : "directional");
        const size_t splits = lightType == kLightPoint ? 6 : 1;
        // An assertion rather than an expectation, because the next two checks index into the
        // list. Two casters over six faces make 12 draws; over one cascade they make 2.
        ASSERT_EQ(s_CasterDraws.size(), 2 * splits);
        // Node 0 was added first but is two-sided, so the sort puts it after node 1.
        EXPECT_EQ(s_CasterDraws[0], 1u) << "one-sided first";
        EXPECT_EQ(s_CasterDraws[1], 0u);
        // Culling is switched off once per split, when the two-sided casters begin.
        EXPECT_EQ(CountCalls(test.device, "SetForceCullMode", "0"), int32_t(splits));
        if (lightType == kLightPoint)
        {
            // Inverted for the faces, restored afterwards.
            EXPECT_EQ(CountCalls(test.device, "SetUserBackfaceMode", "true"), 1);
            EXPECT_EQ(CountCalls(test.device, "SetUserBackfaceMode", "false"), 1);
            // The restore has to be the last device call, or something would still be drawn or set
            // with the inverted mode.
            EXPECT_EQ(test.device.calls.back().name, std::string("SetUserBackfaceMode"));
            EXPECT_EQ(CountCalls(test.device, "Clear"), 6);
        }
        GetRenderBufferManager().textures.ReleaseTempBuffer(map);
    }
    DestroySingleObject(material);
}

namespace
{
    // Pairs of event and mask, in the order in which they ran.
    std::vector<std::pair<int32_t, int32_t>> s_LightEvents;
    void RecordLightEvent(const LightSharedData&, int32_t event, int32_t mask, GlobalShaderState&)
    {
        s_LightEvents.push_back({event, mask});
    }
}

// The light's command buffers run around its map: event 0 before and 1 after
// with the type's mask, 4 and 5 around each cascade's or face's casters with
// that split's mask (point lights run event 0 on their first face). A map
// without casters runs the events all the same.
TEST(ShadowMapRendering, LightEventsFrameTheMapAndEachSplit)
{
    ShaderKitTest test;
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    GlobalShaderState context;
    LightSharedData* light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
    SetLightEventCommandBufferExecutor(&RecordLightEvent);
    using Events = std::vector<std::pair<int32_t, int32_t>>;
    struct Case
    {
        int32_t lightType;
        Events expected;
    };
    // The split masks are single bits of the type's mask. The job has one valid cascade, so only
    // bit 6, 64, appears between events 4 and 5. Face f of a point light gives 1 << f, from 1 up
    // to 32.
    const Case cases[] = {
        {kLightDirectional, {{0, 960}, {4, 64}, {5, 64}, {1, 960}}},
        {kLightSpot, {{0, 1024}, {4, 1024}, {5, 1024}, {1, 1024}}},
        {kLightPoint, {{0, 63}, {4, 1}, {5, 1}, {4, 2}, {5, 2}, {4, 4}, {5, 4}, {4, 8}, {5, 8}, {4, 16}, {5, 16}, {4, 32}, {5, 32}, {1, 63}}},
    };
    for (const Case& c : cases)
    {
        ShadowMapJobHeader job;
        MakeJob(job, c.lightType);
        // The header drops its light's reference when it goes, so each case adds one for it. The
        // test's own reference lasts until the end.
        light->AddRef();
        job.light = light;
        s_LightEvents.clear();
        RenderTexture* map = RenderShadowMap(job, context, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(s_LightEvents, c.expected) << c.lightType;
        GetRenderBufferManager().textures.ReleaseTempBuffer(map);
    }
    // The executor is global, so it is cleared before other tests draw shadow maps.
    SetLightEventCommandBufferExecutor(nullptr);
    ReleaseSharedRecord(light);
}

TEST(CameraAnimationBindings, RegisteredOnceWithTheAnimationModuleAndDrivingTheFieldOfView)
{
    IAnimation* previous = GetIAnimation();
    SetIAnimation(nullptr);
    // An earlier registration must not hide the result, so the test starts from none.
    UnregisterCameraAnimationBindings();
    RegisterCameraAnimationBindings();
    EXPECT_EQ(GetCameraAnimationBinding(), nullptr) << "no module, no binding";

    RecordingAnimation animation;
    SetIAnimation(&animation);
    // Registered twice on purpose: the second call has to leave the module with a single
    // registration.
    RegisterCameraAnimationBindings();
    RegisterCameraAnimationBindings();
    FloatPropertyAnimationBinding* binding = GetCameraAnimationBinding();
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(animation.registrations.size(), 1u);
    EXPECT_EQ(animation.registrations[0].first, kCameraBindingKind);

    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *go->QueryComponent<Camera>();
    GenericBinding request;
    ASSERT_TRUE(binding->GenerateBinding("field of view", false, request));
    EXPECT_FALSE(binding->GenerateBinding("near clip plane", false, request));
    // The refused name above used the same request, so it is filled again. What BindValue gets
    // then does not depend on what that call left behind.
    ASSERT_TRUE(binding->GenerateBinding("field of view", false, request));
    BoundCurve bound;
    ASSERT_NE(binding->BindValue(camera, request, bound), nullptr);
    // Written through the binding and read from the camera, which shows that the bound curve
    // reaches the real field of view.
    binding->SetFloatValue(bound, 35.0f);
    EXPECT_EQ(camera.GetFieldOfView(), 35.0f);
    EXPECT_EQ(binding->GetFloatValue(bound), 35.0f);
    DestroyObjectHighLevel(go, true);

    UnregisterCameraAnimationBindings();
    EXPECT_EQ(GetCameraAnimationBinding(), nullptr);
    // Unregistering shows up at the module as a second registration, with a null binding.
    ASSERT_EQ(animation.registrations.size(), 2u);
    EXPECT_EQ(animation.registrations[1].second, nullptr);
    // The local module is about to go out of scope, so the earlier one is put back first.
    // Registering again then gives later tests the binding they would have had; with no module it
    // does nothing.
    SetIAnimation(previous);
    RegisterCameraAnimationBindings();
}

// Single-pass stereo and its mode's keyword are off while a map draws; both
// come back afterwards as they were.
namespace
{
    struct StereoAtLightEvent
    {
        int32_t event, mode;
        bool keyword;
    };
    std::vector<StereoAtLightEvent> s_StereoEvents;
    // The executor is a lambda turned into a function pointer, so it cannot capture. The keyword
    // to look at is passed through this variable.
    int32_t s_StereoKeyword = 0;
}

TEST(ShadowMapRendering, SinglePassStereoIsOffWhileTheMapDraws)
{
    ShaderKitTest test;
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    // Each mode has its own keyword. The rows with false have the mode on and the keyword off, so
    // a restore that simply enabled the mode's keyword would be caught.
    const struct
    {
        int32_t mode, keyword;
        bool on;
    } cases[] = {{1, kKeywordSinglePassStereo, true},  {2, kKeywordStereoInstancing, true},
                 {3, kKeywordStereoMultiview, true},   {3, kKeywordStereoMultiview, false},
                 {1, kKeywordSinglePassStereo, false}};
    LightSharedData* light = NewSharedRecord<LightSharedData>(kMemTempAlloc);
    for (const auto& c : cases)
    {
        ShadowMapJobHeader job;
        MakeJob(job, kLightSpot);
        GlobalShaderState context;
        if (c.on)
            context.keywords.Enable(c.keyword);
        s_StereoKeyword = c.keyword;
        test.device.SetSinglePassStereo(c.mode);
        s_StereoEvents.clear();
        SetLightEventCommandBufferExecutor([](const LightSharedData&, int32_t event, int32_t, GlobalShaderState& state) {
            s_StereoEvents.push_back({event, GetGfxDevice().GetRenderState().singlePassStereo, state.keywords.IsEnabled(s_StereoKeyword)});
        });
        light->AddRef();
        job.light = light;
        RenderTexture* map = RenderShadowMap(job, context, 0);
        // Cleared before the assertion, which would otherwise leave the test with the executor
        // still installed.
        SetLightEventCommandBufferExecutor(nullptr);
        ASSERT_NE(map, nullptr);
        SCOPED_TRACE(testing::Message() << c.mode << (c.on ? " on" : " off"));
        ASSERT_FALSE(s_StereoEvents.empty());
        for (const StereoAtLightEvent& e : s_StereoEvents)
        {
            // The restore comes before the closing event: events 0, 4 and 5 see mode 0 and no
            // keyword, while event 1 already sees the original state.
            const bool after = e.event == kLightEventAfterShadowMap;
            EXPECT_EQ(e.mode, after ? c.mode : 0) << "event " << e.event;
            EXPECT_EQ(e.keyword, after && c.on) << "event " << e.event;
        }
        EXPECT_EQ(test.device.GetRenderState().singlePassStereo, c.mode);
        // Whole sets are compared, so a keyword that the drawing turned on and left behind fails
        // the test too.
        ShaderKeywordSet expected;
        if (c.on)
            expected.Enable(c.keyword);
        EXPECT_TRUE(context.keywords == expected) << "no other keyword changes";
        test.device.SetSinglePassStereo(0);
        GetRenderBufferManager().textures.ReleaseTempBuffer(map);
    }
    ReleaseSharedRecord(light);
}

// While the device renders single-pass stereo the resolve draws both eyes:
// side by side one quad per eye over its half with only that eye active,
// instanced one quad that also carries the second eye's rays; the active
// eyes come back afterwards.
namespace
{
    // A fixed small screen, so that the resolve does not depend on a real window.
    class ResolveScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 64; }
        int GetHeight() const override { return 32; }
    };
}

TEST(ScreenSpaceShadows, StereoDevicesResolveBothEyes)
{
    ShaderKitTest test;
    ResolveScreen screen;
    ScreenManager* previousScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    // One untagged subshader is enough, since the choice falls back to it whatever the filter.
    Shader* resolve = LoadShader(ShaderRecord("Test/StereoResolve", {SubShader({Pass("", nullptr)})}));
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    Object* previous = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    entry.m_Mode = 1;
    entry.m_Shader = ShaderPPtr(resolve->GetInstanceID());
    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *go->QueryComponent<Camera>();
    ShadowMapJobHeader job;
    GlobalShaderState context;
    struct Case
    {
        int32_t mode;
        int32_t quads;
        std::vector<float> u;
        int32_t secondEyeRays;
        std::vector<std::string> activeEyes;
    };
    // Side by side, the first quad covers u from 0 to 0.5 and the second 0.5 to 1. The active eyes
    // go 1, then 2, then back to 3, a bit for each eye. Instanced, one quad covers the full width
    // and its four corners each carry a ray for the second eye.
    const Case cases[] = {
        {0, 1, {0, 1, 1, 0}, 0, {}},
        {1, 2, {0, 0.5f, 0.5f, 0, 0.5f, 1, 1, 0.5f}, 0, {"1", "2", "3"}},
        {2, 1, {0, 1, 1, 0}, 4, {}},
    };
    for (const Case& c : cases)
    {
        test.device.SetSinglePassStereo(c.mode);
        test.device.calls.clear();
        RenderTexture* target = ResolveScreenSpaceShadows(camera, job, nullptr, 1, 1, context, 0);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CountCalls(test.device, "ImmediateBegin"), c.quads);
        // Unit 0 is (u, v, 0): the unit and u lead its arguments.
        std::vector<std::string> u, seen, eyes;
        // The recorder's own formatting builds the expected text, so the comparison does not
        // depend on how it prints a float.
        for (float value : c.u)
            u.push_back(RecordingGfxDevice::FormatArguments(int32_t(0), value));
        int32_t secondEye = 0;
        // The search for a comma starts at 3, after the leading "0, ", so "0, 0.5, 1, 0" is cut to
        // "0, 0.5". Coordinates on unit 2 are the second eye's rays and are only counted.
        for (const auto& call : test.device.calls)
        {
            const std::string name = call.name;
            if (name == "ImmediateTexCoord" && call.arguments.rfind("0, ", 0) == 0)
                seen.push_back(call.arguments.substr(0, call.arguments.find(',', 3)));
            if (name == "ImmediateTexCoord" && call.arguments.rfind("2, ", 0) == 0)
                ++secondEye;
            if (name == "SetStereoActiveEyes")
                eyes.push_back(call.arguments);
        }
        EXPECT_EQ(seen, u);
        EXPECT_EQ(secondEye, c.secondEyeRays);
        EXPECT_EQ(eyes, c.activeEyes);
        // Checked in all three modes: 3 means that both eyes are active, whether or not the
        // resolve changed them.
        EXPECT_EQ(test.device.GetStereoActiveEyes(), 3u);
        if (target != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(target);
    }
    test.device.SetSinglePassStereo(0);
    DestroyObjectHighLevel(go, true);
    SetManagerInSlot(kGraphicsSettingsSlot, previous);
    // The resolve's own clean-up runs before the settings are destroyed. The screen manager is put
    // back last, as its replacement is a local object.
    CleanupScreenSpaceShadows();
    DestroySingleObject(settings);
    SetScreenManager(previousScreen);
}
