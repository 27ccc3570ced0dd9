/*
 * Checks how a rendering snapshot is filled from the render settings, the lightmap settings and
 * the light probes. The first two tests create the managers on a scoped device, write their fields
 * directly and compare what FillLightmapRenderingData produces; both fill one snapshot twice, so
 * values left over from the first fill show up. The last test hands arrays straight to
 * SetLightmapRenderingProbes.
 */
#include "Runtime/Camera/RenderLoops/LightmapRenderingData.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "testing/EngineTestEnvironment.h"

namespace LightmapRenderingDataTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);
}

TEST(LightmapRenderingData, SnapshotPacksTheAmbientProbeAndHasNoProbesWithoutLightProbes)
{
    LightingTest::ScopedDevice scoped;
    RenderSettings* render = CreateObjectOfType<RenderSettings>(kMemManager);
    LightmapSettings* lightmaps = CreateObjectOfType<LightmapSettings>(kMemManager);
    render->Reset();
    // Mode 4 takes the stored probe unchanged for rendering.
    render->m_AmbientMode = 4;
    // Each float gets a value of its own, so a swapped channel or coefficient changes a result
    // below.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        render->m_AmbientProbe.sh[i] = 0.5f + (float)i;
    render->UpdateAmbientProbe();
    lightmaps->GetGISettings().m_IndirectOutputScale = 2.5f;

    LightmapRenderingData data;
    // Junk in the flags makes the later check for 0 prove that the fill writes them even without
    // probes.
    data.flags = 0xFF;
    FillLightmapRenderingData(data, lightmaps, render);

    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(data.ambientSH.sh[i], 0.5f + (float)i) << i;
    // Channel c's coefficient k is 0.5 + 9c + k.
    for (int c = 0; c < 3; ++c)
    {
        const float b = 0.5f + 9.0f * (float)c;
        const Vector4f& a = data.shConstants[c];
        const Vector4f& s = data.shConstants[3 + c];
        EXPECT_EQ(a.x, b + 3);
        EXPECT_EQ(a.y, b + 1);
        EXPECT_EQ(a.z, b + 2);
        // With consecutive values this is -6 in each channel; for channel 0 it is 0.5 - 6.5.
        EXPECT_EQ(a.w, b - (b + 6));
        EXPECT_EQ(s.x, b + 4);
        EXPECT_EQ(s.y, b + 5);
        // For channel 0 this is 3 * 6.5 = 19.5; the same coefficient is subtracted from the
        // constant term above.
        EXPECT_EQ(s.z, 3.0f * (b + 6));
        EXPECT_EQ(s.w, b + 7);
        EXPECT_EQ(data.shConstants[6][c], b + 8);
    }
    EXPECT_EQ(data.shConstants[6].w, 1.0f);
    EXPECT_EQ(data.indirectScale, 2.5f);
    EXPECT_EQ(data.tetrahedra, nullptr);
    EXPECT_EQ(data.bakedCoefficients, nullptr);
    EXPECT_EQ(data.occlusion, nullptr);
    EXPECT_EQ(data.realtimeCoefficients, nullptr);
    EXPECT_EQ(data.flags, 0);

    // Without managers: zero ambient (SHC.w still 1) and the default scale.
    FillLightmapRenderingData(data, nullptr, nullptr);
    // After the first fill this held 3.5 and the scale 2.5, so null managers must lead to fresh
    // defaults, not to skipped writes.
    EXPECT_EQ(data.shConstants[0].x, 0.0f);
    EXPECT_EQ(data.shConstants[6].w, 1.0f);
    EXPECT_EQ(data.indirectScale, 1.0f);

    DestroySingleObject(lightmaps);
    DestroySingleObject(render);
}

// The snapshot reads the light probes the lightmap settings name.
TEST(LightmapRenderingData, TheSnapshotTakesTheLightmapSettingsProbes)
{
    LightingTest::ScopedDevice scoped;
    LightmapSettings* lightmaps = CreateObjectOfType<LightmapSettings>(kMemManager);
    LightProbes* probes = CreateObjectOfType<LightProbes>();
    for (int i = 0; i < 4; ++i)
    {
        // The positions are the origin and one unit along each axis, with one set of baked
        // coefficients per position.
        probes->m_Data.m_Positions.push_back(Vector3f(float(i == 1), float(i == 2), float(i == 3)));
        probes->m_BakedCoefficients.push_back(SphericalHarmonicsL2());
    }
    Tetrahedron cell;
    probes->m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    lightmaps->SetLightProbes(probes);

    LightmapRenderingData data;
    FillLightmapRenderingData(data, lightmaps, nullptr);
    EXPECT_EQ(data.flags, kLightmapDataHasProbes | kLightmapDataHasTetrahedra);
    EXPECT_EQ(data.probeCount, 4);
    EXPECT_EQ(data.tetrahedronCount, 1);
    EXPECT_EQ(data.bakedCoefficients, probes->m_BakedCoefficients.data());
    EXPECT_EQ(data.occlusion, nullptr) << "no occlusion records";

    // The probes are detached before they are destroyed, and the second fill must clear the flags
    // set by the first.
    lightmaps->SetLightProbes(nullptr);
    FillLightmapRenderingData(data, lightmaps, nullptr);
    EXPECT_EQ(data.flags, 0);
    DestroySingleObject(probes);
    DestroySingleObject(lightmaps);
}

TEST(LightmapRenderingData, ProbeArraysAndFlagsFollowTheCounts)
{
    Tetrahedron cells[2] = {};
    SphericalHarmonicsL2 baked[3];
    LightProbeOcclusion occlusion[3];
    SphericalHarmonicsL2 realtime[3];
    // The pointers follow the tetrahedron count alone, while both flags need probes: 0 probes with
    // 2 tetrahedra give pointers but flags 0, and 3 probes without tetrahedra give the probe flag
    // but null pointers.
    const struct
    {
        int32_t probeCount, tetrahedronCount;
        bool pointers;
        uint8_t flags;
    } cases[] = {
        {3, 2, true, kLightmapDataHasProbes | kLightmapDataHasTetrahedra},
        // Probes without tetrahedra serve custom-probe renderers only.
        {3, 0, false, kLightmapDataHasProbes},
        {0, 0, false, 0},
        {0, 2, true, 0},
    };
    for (const auto& c : cases)
    {
        LightProbeArrays arrays;
        arrays.tetrahedra = cells;
        arrays.tetrahedronCount = c.tetrahedronCount;
        arrays.bakedCoefficients = baked;
        arrays.occlusion = occlusion;
        arrays.realtimeCoefficients = realtime;
        arrays.probeCount = c.probeCount;
        LightmapRenderingData data;
        SetLightmapRenderingProbes(data, &arrays);
        EXPECT_EQ(data.flags, c.flags) << c.probeCount << " " << c.tetrahedronCount;
        EXPECT_EQ(data.tetrahedra, c.pointers ? cells : nullptr);
        EXPECT_EQ(data.bakedCoefficients, c.pointers ? baked : nullptr);
        EXPECT_EQ(data.occlusion, c.pointers ? occlusion : nullptr);
        EXPECT_EQ(data.realtimeCoefficients, c.pointers ? realtime : nullptr);
        EXPECT_EQ(data.tetrahedronCount, c.pointers ? c.tetrahedronCount : 0);
    }
}
}
