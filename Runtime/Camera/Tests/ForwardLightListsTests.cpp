/*
 * Checks how the lights culled for one renderer are split into a main light, pixel lights, vertex
 * lights and a spherical harmonics remainder, and what shader values come out of that split. The
 * fixture turns short light specs into visible-light entries and scored candidates, and Build
 * packs them into a block at the end of a shared byte buffer. A block refers to the entries by
 * pointer, so lights must be in place before it is built and stay put while it is read. Later
 * tests pass blocks or plain light records to the setup functions and read the results back from
 * the device and the keyword state.
 */
#include "Runtime/Camera/ForwardLightLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/RendererLightLists.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "testing/EngineTestEnvironment.h"

namespace ForwardLightListsTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    constexpr int32_t kVertexLightOn = 21;
    // The SH mode shares one byte with the single-bit flags, shifted above them, so a mode can be
    // OR-ed with a flag such as the one that turns vertex lights off.
    constexpr uint8_t kMode2 = 2 << kForwardLightsSHModeShift;
    constexpr uint8_t kMode5 = 5 << kForwardLightsSHModeShift;

    // A light as culling lists it: P point, D directional, C directional
    // with a cookie, F forced pixel point, V forced vertex point.
    struct LightSpec
    {
        // An 'S' makes a spot light; anything that is not D, C or S becomes a point light.
        char kind;
        float score;
        int32_t offScreen = 0;
        // The occlusion channel, 0 to 3. With -1 the light has none, and its occlusion stays 1.
        int32_t channel = -1;
    };

    // An exact comparison is enough: when nothing was added to the SH, the coefficients are still
    // the zeros they started as.
    bool IsZero(const SphericalHarmonicsL2& sh)
    {
        for (float v : sh.sh)
            if (v != 0.0f)
                return false;
        return true;
    }

    // Light probes that answer one sample everywhere.
    class FixedProbes : public RenderNodeProbeContext
    {
    public:
        // The 27 values are nine coefficients for each of three colours. The tetrahedron is
        // written through the reference as well, so a caller's hint changes to 7, and the four
        // occlusion values differ so that a mixed-up channel would show.
        void Interpolate(const Vector3f& position, uint32_t& tetrahedron, LightProbeSample& out) const override
        {
            for (int i = 0; i < 27; ++i)
                out.sh[i] = 0.25f;
            const float occlusion[4] = {0.1f, 0.2f, 0.3f, 0.4f};
            std::memcpy(out.occlusion, occlusion, sizeof(occlusion));
            out.tetrahedron = tetrahedron = 7;
            ++calls;
            lastPosition = position;
        }
        mutable int calls = 0;
        mutable Vector3f lastPosition;
    };

    // The renderer keeps a pointer to the bounds member, so both have to live in the same fixture.
    // Tests that run several cases clear the lights and candidates between them, while the buffer
    // keeps growing.
    class ForwardLightsTest : public ::testing::Test
    {
    protected:
        ForwardLightsTest() : bounds(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)) { renderer.bounds = &bounds; }

        // Appends to both lists at once: an entry for the light and a candidate that refers to it
        // by index. Candidates are passed on in the order of the specs without sorting, and the
        // specs here are written with the highest score first.
        void AddLights(const std::vector<LightSpec>& specs)
        {
            for (const LightSpec& spec : specs)
            {
                LightSharedData* data = NewSharedRecord<LightSharedData>(kMemDefault);
                const bool directional = spec.kind == 'D' || spec.kind == 'C';
                data->m_Type = directional ? kLightDirectional : (spec.kind == 'S' ? kLightSpot : kLightPoint);
                data->m_Range = 10.0f;
                data->m_HasCookie = spec.kind == 'C';
                // The entry's index sets its x position, so a shader value can be traced to its
                // light: entry 2 stands at x = 3 and entry 3 at x = 4.
                const float n = (float)lights.entries.size();
                data->m_LocalToWorld.SetTranslate(Vector3f(1.0f + n, 2.0f, 3.0f));
                data->m_FinalColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
                data->m_BakingOutput.occlusionMaskChannel = spec.channel;
                // The shader record is derived from the light's data, so it comes after the fields
                // above are filled in.
                ComputeLightShaderRecord(*data, data->m_ShaderRecord);
                VisibleLightEntry entry;
                entry.lightData = data;
                entry.type = data->m_Type;
                entry.hasCookie = data->m_HasCookie;
                entry.renderMode = spec.kind == 'F' ? 1 : (spec.kind == 'V' ? 2 : 0);
                entry.cullingMask = 0xFFFFFFFFu;
                entry.offScreen = spec.offScreen;
                lights.AppendEntry(entry);
                // Gives up the reference from creation. The list has to keep the data alive from
                // here on, since tests still reach it through the entry.
                ReleaseSharedRecord(data);
                candidates.push_back(RendererLightEntry{(int32_t)lights.entries.size() - 1, spec.score});
            }
        }

        // The returned reference points into the growing buffer, so a block must be read before
        // the next Build, which may move the storage. Each call appends two blocks, an empty one
        // and then the one under test.
        const ForwardLightBlock& Build(uint8_t bits, int32_t maxPixel, bool dropOffScreen = false,
                                       const ShaderPropertySheet* sheet = nullptr, float occlusionOffset = 0.0f,
                                       uint8_t secondFlags = 0)
        {
            ForwardLightFlags flags;
            flags.flags = bits;
            flags.maxPixelLights = maxPixel;
            flags.rendererSH = rendererSH;
            flags.secondFlags = secondFlags;
            // A block ahead of this one shows that offsets are honoured.
            BuildForwardLightBlock(buffer, nullptr, 0, lights, renderer, nullptr, false, ForwardLightFlags(), 0.0f, probeContext);
            const size_t offset = BuildForwardLightBlock(buffer, candidates.data(), (int32_t)candidates.size(), lights,
                                                         renderer, sheet, dropOffScreen, flags, occlusionOffset, probeContext);
            // The block must end exactly where the buffer does, which ties the size it reports to
            // the bytes that were really appended.
            EXPECT_EQ(buffer.size(), offset + GetForwardLightBlock(buffer, offset).GetByteSize());
            return GetForwardLightBlock(buffer, offset);
        }

        // The visible-light indices of a block's pixel or vertex lights.
        std::vector<int32_t> Listed(const ForwardLightBlock& block, bool vertex) const
        {
            std::vector<int32_t> out;
            // Pixel lights come first in the block's one light array and vertex lights follow
            // directly, so the vertex lights start at the pixel count. Subtracting the start of
            // the entries turns each pointer into its index.
            const int32_t first = vertex ? block.pixelLightCount : 0;
            const int32_t count = vertex ? block.vertexLightCount : block.pixelLightCount;
            for (int32_t i = 0; i < count; ++i)
                out.push_back((int32_t)(block.GetLights()[first + i] - lights.entries.data()));
            return out;
        }
        int32_t MainIndex(const ForwardLightBlock& block) const
        {
            // -1 stands for no main light, which keeps it apart from entry 0.
            return block.mainLight != nullptr ? (int32_t)(block.mainLight - lights.entries.data()) : -1;
        }

        // Declared ahead of the device and the lights, so the colour space is set before they are
        // made and is restored after they are gone.
        LightingTest::ScopedColorSpace linear{1};
        LightingTest::ScopedDevice scoped;
        AABB bounds;
        ForwardRendererLighting renderer;
        ForwardLightProbeContext probeContext;
        const float* rendererSH = nullptr;
        VisibleLightList lights;
        std::vector<RendererLightEntry> candidates;
        dynamic_array<uint8_t> buffer{kMemTempAlloc};
    };

    // Scores fall by 1000 from one light to the next. At that distance the fades stay at 1 and no
    // light is listed twice, so the cases can test the split alone.
    std::vector<LightSpec> Points(int count)
    {
        std::vector<LightSpec> out;
        for (int i = 0; i < count; ++i)
            out.push_back({'P', 1000.0f * (float)(count - i)});
        return out;
    }
}

TEST_F(ForwardLightsTest, MainPixelVertexAndSHLights)
{
    // Outside vertex-lit mode four vertex slots follow the pixel slots: of eight points with two
    // pixel slots, 0 and 1 are pixel lights, 2 to 5 vertex lights, and 6 and 7 go into the SH. A
    // forced pixel light does not use up the limit, which is why one slot yields {1, 2}. A
    // directional light that is not the main one skips the vertex slots and is folded. Lights
    // turned off by a flag are dropped, not folded.
    const struct
    {
        const char* name;
        std::vector<LightSpec> specs;
        bool hasMainLight;
        uint8_t bits;
        int32_t maxPixel;
        bool dropOffScreen;
        int32_t main;
        std::vector<int32_t> pixel, vertex;
        bool shFolded;
    } cases[] = {
        {"four points, two pixel slots", Points(4), false, 0, 2, false, -1, {0, 1}, {2, 3}, false},
        {"six points", Points(6), false, 0, 2, false, -1, {0, 1}, {2, 3, 4, 5}, false},
        {"eight points: the last two fold into the SH", Points(8), false, 0, 2, false, -1, {0, 1}, {2, 3, 4, 5}, true},
        {"the list's main light", {{'D', 9000}, {'P', 5000}, {'P', 3000}}, true, 0, 1, false, 0, {1}, {2}, false},
        {"a cookie never makes the main light", {{'C', 9000}, {'P', 5000}}, true, 0, 2, false, -1, {0, 1}, {}, false},
        {"the first plain directional becomes main", {{'P', 9000}, {'D', 5000}, {'D', 3000}}, false, 0, 1, false, 1, {0}, {},
         true},
        {"forced pixel and forced vertex", {{'V', 9000}, {'P', 5000}, {'F', 3000}}, false, 0, 1, false, -1, {1, 2}, {0}, false},
        {"no vertex lights", Points(4), false, kForwardLightsNoVertexLights, 2, false, -1, {0, 1}, {}, false},
        {"no pixel lights", Points(4), false, kForwardLightsNoPixelLights, 2, false, -1, {}, {0, 1, 2, 3}, false},
        {"no lights but the main one", {{'D', 9000}, {'P', 5000}}, true, kForwardLightsNoLights, 2, false, 0, {}, {}, false},
        {"vertex-lit lists eight", Points(12), true, kForwardLightsVertexLit, 2, false, -1, {}, {0, 1, 2, 3, 4, 5, 6, 7}, false},
        {"off-screen lights dropped", {{'P', 9000}, {'P', 7000, 1}, {'P', 5000}, {'P', 3000}}, false, 0, 2, true, -1, {0, 2}, {3},
         false},
        {"off-screen lights kept", {{'P', 9000}, {'P', 7000, 1}, {'P', 5000}}, false, 0, 2, false, -1, {0, 1}, {2}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lights.Clear();
        candidates.clear();
        AddLights(c.specs);
        // Only says that the list may offer its first entry as the main light. A cookie or a light
        // that is not directional still leaves the block without one.
        lights.hasMainLight = c.hasMainLight;
        const ForwardLightBlock& block = Build(c.bits, c.maxPixel, c.dropOffScreen);
        EXPECT_EQ(MainIndex(block), c.main);
        EXPECT_EQ(Listed(block, false), c.pixel);
        EXPECT_EQ(Listed(block, true), c.vertex);
        EXPECT_EQ(!IsZero(block.sh), c.shFolded);
        EXPECT_EQ(block.lastPixelLightFade, 1.0f);
        EXPECT_EQ(block.lastVertexLightFade, 1.0f);
        EXPECT_EQ(block.mainLightOcclusion, 1.0f);
        // None of these specs has an occlusion channel and no probe occlusion is requested, so
        // each listed light must read 1.
        for (int32_t i = 0; i < block.GetLightCount(); ++i)
            EXPECT_EQ(block.GetLightOcclusion()[i], 1.0f);
    }
}

TEST_F(ForwardLightsTest, FadesBetweenNeighbouringScores)
{
    // The fade is the gap to the next score over the gap between both neighbours plus 0.001. With
    // 10, 9, 8 and two pixel slots, light 1 gets (9 - 8) / (10 - 8 + 0.001) = 1 / 2.001. The last
    // vertex light of the third case, score 6 between 7 and 5.5, gets 0.5 / 1.501. Scores a
    // thousand apart give a plain 1 instead.
    const struct
    {
        const char* name;
        std::vector<LightSpec> specs;
        int32_t maxPixel;
        float pixelFade, vertexFade;
        std::vector<int32_t> pixel, vertex;
        bool shFolded;
    } cases[] = {
        // The light in the last pixel slot also enters as first vertex light.
        {"10, 9, 8", {{'P', 10}, {'P', 9}, {'P', 8}}, 2, 1.0f / 2.001f, 1.0f, {0, 1}, {1, 2}, false},
        {"a thousand apart", {{'P', 3000}, {'P', 2000}, {'P', 1000}}, 2, 1.0f, 1.0f, {0, 1}, {2}, false},
        {"the last vertex light", {{'P', 10}, {'P', 9}, {'P', 8}, {'P', 7}, {'P', 6}, {'P', 5.5f}}, 1, 1.0f, 0.5f / 1.501f, {0},
         {1, 2, 3, 4}, true},
        // The insertion finds the vertex lights full: the last drops out
        // and the vertex fade moves one place up.
        {"full vertex lights", {{'P', 10}, {'P', 9}, {'P', 8}, {'P', 7}, {'P', 6}, {'P', 5}, {'P', 4}}, 2, 1.0f / 2.001f,
         1.0f / 2.001f, {0, 1}, {1, 2, 3, 4}, true},
        // A directional pixel light fades into the SH instead.
        {"directional at the last slot", {{'P', 10}, {'C', 9}, {'P', 8}}, 2, 1.0f / 2.001f, 1.0f, {0, 1}, {2}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lights.Clear();
        candidates.clear();
        AddLights(c.specs);
        const ForwardLightBlock& block = Build(0, c.maxPixel);
        EXPECT_NEAR(block.lastPixelLightFade, c.pixelFade, 1e-6f);
        EXPECT_NEAR(block.lastVertexLightFade, c.vertexFade, 1e-6f);
        EXPECT_EQ(Listed(block, false), c.pixel);
        EXPECT_EQ(Listed(block, true), c.vertex);
        EXPECT_EQ(!IsZero(block.sh), c.shFolded);
    }
    EXPECT_NEAR(1.0f / 2.001f, 0.49975f, 1e-6f);
}

TEST_F(ForwardLightsTest, SHSourcesAndOcclusion)
{
    // With one pixel slot the block lists entries 1, 2 and 3 after the main light. Their channels
    // are 1, 3 and none, which fixes the occlusion expected for each place below.
    AddLights({{'D', 9000, 0, 0}, {'P', 5000, 0, 1}, {'P', 3000, 0, 3}, {'P', 1000}});
    lights.hasMainLight = true;
    float own[27];
    for (int i = 0; i < 27; ++i)
        own[i] = 0.5f;
    // Stays set for the rest of the test, so a mode that wrongly fell back to the renderer's SH
    // would show 0.5.
    rendererSH = own;
    FixedProbes probes;
    uint32_t hint = 3;
    probeContext.probes = &probes;
    probeContext.tetrahedronHint = &hint;
    renderer.probeAnchorPosition = Vector3f(4, 5, 6);

    // Modes 0 and 1 take the renderer's SH and touch no probes.
    const ForwardLightBlock& own0 = Build(1 << kForwardLightsSHModeShift, 1);
    EXPECT_EQ(own0.shMode, 1);
    EXPECT_EQ(own0.sh.sh[0], 0.5f);
    EXPECT_EQ(probes.calls, 0);

    // Mode 2 adds the probes at the anchor (not the renderer's SH) and,
    // when asked, takes their occlusion per light channel.
    const ForwardLightBlock& probed = Build(kMode2, 1, false, nullptr, 0.0f, kForwardLightsProbeOcclusion);
    // The probes' 0.25 alone; adding the renderer's SH would make it 0.75.
    EXPECT_EQ(probed.sh.sh[5], 0.25f);
    EXPECT_EQ(probes.calls, 1);
    // The hint went in as 3 and comes back as the tetrahedron the probes found, ready for the next
    // lookup.
    EXPECT_EQ(hint, 7u);
    EXPECT_EQ(probes.lastPosition.x, 4.0f);
    // The probes answer 0.1, 0.2, 0.3, 0.4. The main light on channel 0 takes 0.1, the next two
    // take channels 1 and 3, and the light without a channel keeps 1.
    EXPECT_FLOAT_EQ(probed.mainLightOcclusion, 0.1f);
    ASSERT_EQ(probed.GetLightCount(), 3);
    EXPECT_FLOAT_EQ(probed.GetLightOcclusion()[0], 0.2f);
    EXPECT_FLOAT_EQ(probed.GetLightOcclusion()[1], 0.4f);
    EXPECT_FLOAT_EQ(probed.GetLightOcclusion()[2], 1.0f);
    // The same mode without the second flag still samples the SH but leaves the occlusion alone.
    EXPECT_EQ(Build(kMode2, 1).GetLightOcclusion()[0], 1.0f);

    // A proxy volume replaces the probes.
    renderer.useProxyVolume = true;
    renderer.proxyVolumeIndex = 2;
    // The callback writes its output even when it returns false. A caller therefore has to go by
    // the result: for index 1 the SH must stay zero although 1 was written to it.
    probeContext.sampleProxyVolume = [](int32_t index, const Vector3f&, SphericalHarmonicsL2& out) {
        out.sh[0] = (float)index;
        return index == 2;
    };
    EXPECT_EQ(Build(kMode2, 1).sh.sh[0], 2.0f);
    renderer.proxyVolumeIndex = 1;
    // No fallback to the probes either, as their 0.25 would make this fail.
    EXPECT_TRUE(IsZero(Build(kMode2 | kForwardLightsNoVertexLights, 1).sh));
    renderer.useProxyVolume = false;

    // Mode 5: SH and occlusion come from the renderer's sheet, offset and
    // clamped.
    SphericalHarmonicsL2 custom;
    // All 27 values differ, from 0.125 to 3.375, so a coefficient that changed places while being
    // packed into shader constants and unpacked again would be noticed.
    for (int i = 0; i < 27; ++i)
        custom.sh[i] = 0.125f * (float)(i + 1);
    Vector4f packed[kSHShaderConstantCount];
    custom.GetShaderConstants(packed);
    ShaderPropertySheet sheet(kMemTempAlloc);
    for (int i = 0; i < kSHShaderConstantCount; ++i)
        sheet.SetVector(GetPropertyNameId(kSHShaderConstantNames[i]), packed[i], 0);
    sheet.SetVector(GetPropertyNameId("vezoz_ProbesOcclusion"), Vector4f(0.2f, 0.4f, 0.6f, 0.8f), 0);
    const int callsBefore = probes.calls;
    const ForwardLightBlock& fromSheet = Build(kMode5, 1, false, &sheet, 0.5f);
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(fromSheet.sh.sh[i], custom.sh[i], 1e-6f) << i;
    // The offset 0.5 is added to the sheet's value for the channel: 0.2 gives 0.7 and 0.4 gives
    // 0.9, while 0.8 would give 1.3 and is held at 1. The light without a channel stays at 1.
    EXPECT_FLOAT_EQ(fromSheet.mainLightOcclusion, 0.7f);
    EXPECT_FLOAT_EQ(fromSheet.GetLightOcclusion()[0], 0.9f);
    EXPECT_FLOAT_EQ(fromSheet.GetLightOcclusion()[1], 1.0f);
    EXPECT_FLOAT_EQ(fromSheet.GetLightOcclusion()[2], 1.0f);
    EXPECT_EQ(probes.calls, callsBefore);
}

TEST_F(ForwardLightsTest, LightsFoldedIntoSH)
{
    struct Case
    {
        const char* name;
        int32_t type;
        Vector3f position;
        Vector3f extent;
        float range, weight;
        Vector3f direction;
        float attenuation;
    };
    // Attenuation is 1 / (1 + 25 d² / range²). At distance 5 of range 10 that is 1 / (1 + 6.25) =
    // 1 / 7.25. For the wide bounds the squared extent 300 replaces d², giving 1 / 76, and the
    // light is scaled by 100 / 300 besides. A light exactly at the centre has no direction, so a
    // zero vector is passed, yet it must still add something.
    const Case cases[] = {
        {"directional", kLightDirectional, Vector3f(5, 0, 0), Vector3f(1, 1, 1), 10, 0.5f, Vector3f(0, 0, -1), 1.0f},
        {"point at 5 of range 10", kLightPoint, Vector3f(0, 5, 0), Vector3f(0, 0, 0), 10, 1.0f, Vector3f(0, 1, 0),
         1.0f / 7.25f},
        // Bounds wider than the range take the extent as the distance and
        // a share of the light.
        {"bounds beyond the range", kLightPoint, Vector3f(3, 0, 0), Vector3f(10, 10, 10), 10, 1.0f, Vector3f(1, 0, 0),
         1.0f / 76.0f * (100.0f / 300.0f)},
        {"light at the centre", kLightPoint, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 10, 1.0f, Vector3f(0, 0, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightSharedData* light = NewSharedRecord<LightSharedData>(kMemDefault);
        light->m_Type = c.type;
        light->m_Range = c.range;
        light->m_LocalToWorld.SetTranslate(c.position);
        light->m_FinalColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        SphericalHarmonicsL2 sh;
        AddLightToSH(AABB(Vector3f(0, 0, 0), c.extent), *light, sh, c.weight);
        SphericalHarmonicsL2 expected;
        // Weight and attenuation scale the colour before it is projected, so one directional light
        // of the scaled colour must match all 27 coefficients.
        const float s = c.weight * c.attenuation;
        const float color[4] = {1.0f * s, 0.5f * s, 0.25f * s, 1.0f * s};
        expected.AddDirectionalLight(c.direction, color);
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(sh.sh[i], expected.sh[i], 1e-6f) << i;
        EXPECT_FALSE(IsZero(sh));
        ReleaseSharedRecord(light);
    }
}

TEST_F(ForwardLightsTest, FourLightBasePassValues)
{
    GfxDevice& device = scoped.device;
    GlobalShaderState context;
    // Entry 0 is the main light, 1 and 2 fill the pixel slots, and 9 lies so close to 8 that entry
    // 2 is also the first vertex light. That is why {2, 3} is expected.
    AddLights({{'D', 9000}, {'P', 10}, {'P', 9}, {'P', 8}});
    lights.hasMainLight = true;
    // The second vertex light reaches less far.
    lights.entries[3].lightData->m_Range = 5.0f;
    const ForwardLightBlock& block = Build(0, 2);
    ASSERT_EQ(Listed(block, true), (std::vector<int32_t>{2, 3}));
    SetupForwardVertexLights(block, context, device, nullptr, nullptr);

    // The pixel pass shows entry 2 at its fade, so the vertex pass adds the rest, 1 - 1 / 2.001,
    // or about 0.5. The red of 0.5 thus arrives as about 0.25.
    const float first = 1.0f - block.lastPixelLightFade;
    const Vector4f c0 = GetBuiltinVector(device, "vezoz_LightColor0");
    EXPECT_NEAR(c0.x, 0.5f * first, 1e-6f);
    EXPECT_NEAR(c0.z, 1.0f * first, 1e-6f);
    EXPECT_FLOAT_EQ(GetBuiltinVector(device, "vezoz_LightColor1").y, 0.25f);
    EXPECT_EQ(GetBuiltinVector(device, "vezoz_LightColor2").x, 0.0f);
    const Vector4f x = GetBuiltinVector(device, "vezoz_4LightPosX0");
    // One vector holds the x of all four lights: entries 2 and 3 at 3 and 4, then zeros for the
    // empty slots.
    EXPECT_TRUE(x.x == 3.0f && x.y == 4.0f && x.z == 0.0f && x.w == 0.0f);
    EXPECT_EQ(GetBuiltinVector(device, "vezoz_4LightPosY0").y, 2.0f);
    // 25 / range²: 25 / 100 = 0.25 for entry 2 and 25 / 25 = 1 for entry 3. Empty slots hold 1
    // too.
    const Vector4f atten = GetBuiltinVector(device, "vezoz_4LightAtten0");
    EXPECT_TRUE(atten.x == 0.25f && atten.y == 1.0f && atten.z == 1.0f && atten.w == 1.0f);
    EXPECT_TRUE(context.keywords.IsEnabled(kVertexLightOn));
    // The main light: its direction, colour and keyword.
    const Vector4f position = GetBuiltinVector(device, "_WorldSpaceLightPos0");
    // The light is unrotated and shines along +z; the shader gets the direction towards it, -z,
    // with w = 0 to mark a direction.
    EXPECT_TRUE(position.x == 0.0f && position.z == -1.0f && position.w == 0.0f);
    EXPECT_FLOAT_EQ(GetBuiltinVector(device, "_LightColor0").y, 0.25f);
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordDirectional));

    // Without vertex lights nothing of the four is written; without a main
    // light its values are zeroed.
    lights.Clear();
    candidates.clear();
    // A marker value: if the setup wrote the four-light constants without vertex lights, the 9
    // would be gone.
    SetBuiltinVector(device, "vezoz_4LightPosX0", Vector4f(9, 9, 9, 9));
    const ForwardLightBlock& empty = Build(0, 2);
    SetupForwardVertexLights(empty, context, device, nullptr, nullptr);
    EXPECT_EQ(GetBuiltinVector(device, "vezoz_4LightPosX0").x, 9.0f);
    EXPECT_FALSE(context.keywords.IsEnabled(kVertexLightOn));
    EXPECT_EQ(GetBuiltinVector(device, "_LightColor0").y, 0.0f);
    EXPECT_EQ(GetBuiltinVector(device, "_WorldSpaceLightPos0").z, 0.0f);
}

TEST_F(ForwardLightsTest, EightLightVertexLitValues)
{
    GfxDevice& device = scoped.device;
    GlobalShaderState context;
    // A pure translation, so it shows which values are moved into view space: positions with w = 1
    // shift by (1, 2, 3), directions with w = 0 do not.
    device.GetBuiltinParamValues().matrices[kShaderMatView].SetTranslate(Vector3f(1, 2, 3));
    LightShaderRecord records[3];
    records[0].type = kLightDirectional;
    records[0].positionOrDirection = Vector4f(0, 0, 1, 0);
    records[0].color = Vector4f(1, 1, 1, 1);
    records[1].type = kLightPoint;
    records[1].positionOrDirection = Vector4f(1, 1, 1, 1);
    records[1].range = 4.0f;
    records[1].attenuationFactor = 25.0f / 16.0f;
    records[2].type = kLightSpot;
    records[2].positionOrDirection = Vector4f(0, 0, 0, 1);
    records[2].spotDirection = Vector4f(0, 1, 0, 0);
    records[2].spotAngle = 60.0f;
    records[2].range = 2.0f;
    records[2].attenuationFactor = 6.25f;
    SetupVertexLitLights(3, records, context, device);

    auto expect = [&](const char* name, const Vector4f& e) {
        const Vector4f v = GetBuiltinVector(device, name);
        EXPECT_NEAR(v.x, e.x, 1e-4f) << name;
        EXPECT_NEAR(v.y, e.y, 1e-4f) << name;
        EXPECT_NEAR(v.z, e.z, 1e-4f) << name;
        EXPECT_NEAR(v.w, e.w, 1e-4f) << name;
    };
    expect("vezoz_LightPosition0", Vector4f(0, 0, -1, 0));
    // (1, 1, 1) shifted by the view's (1, 2, 3). The directional light above is only negated.
    expect("vezoz_LightPosition1", Vector4f(2, 3, 4, 1));
    // Lights other than spots get -1 and 1 in the two cone terms; then come the attenuation factor
    // and the squared range, 4 x 4 = 16.
    expect("vezoz_LightAtten1", Vector4f(-1, 1, 25.0f / 16.0f, 16));
    expect("vezoz_SpotDirection1", Vector4f(0, 0, 1, 0));
    expect("vezoz_SpotDirection2", Vector4f(0, -1, 0, 0));
    // cos(30 degrees) and 1 / (cos(15 degrees) - cos(30 degrees)).
    expect("vezoz_LightAtten2", Vector4f(0.8660254f, 10.00997f, 6.25f, 4));
    // All eight slots are written even for three lights. Unused ones get a black colour and the
    // direction (0, 0, 1, 0), so nothing from an earlier draw stays behind.
    expect("vezoz_LightColor3", Vector4f(0, 0, 0, 0));
    expect("vezoz_LightPosition7", Vector4f(0, 0, 1, 0));
    expect("vezoz_VertexLightParams", Vector4f(3, 0, 1, 0));
    // One spot among the lights is enough to select the spot keyword, and the point keyword stays
    // off although a point light is present.
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordSpot));
    EXPECT_FALSE(context.keywords.IsEnabled(kLightKeywordPoint));

    // Collected from a vertex-lit block: colour by the entry's fade, alpha 1.
    context.keywords.Enable(kLightKeywordDirectional);
    AddLights(Points(3));
    // Entry 1's colour (0.5, 0.25, 1) is halved to (0.25, 0.125, 0.5), while its alpha stays 1.
    // The fade is set before Build, as the block refers to this entry.
    lights.entries[1].fade = 0.5f;
    CollectVertexLitLights(Build(kForwardLightsVertexLit, 0), context, device);
    expect("vezoz_LightColor1", Vector4f(0.25f, 0.125f, 0.5f, 1.0f));
    expect("vezoz_VertexLightParams", Vector4f(3, 0, 1, 0));
    // With only point lights left the point keyword takes over, and the directional one enabled by
    // hand beforehand must have been switched off.
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordPoint));
    EXPECT_FALSE(context.keywords.IsEnabled(kLightKeywordDirectional));
}
}
