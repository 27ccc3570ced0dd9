/*
 * Checks the lighting values chosen for each drawn object: probe light and occlusion, probe
 * volumes, LOD fades, reflection pairs and colour vectors. The first tests query hand-built probe
 * data with known weights, so each expected sum can be worked out on paper. The later ones let the
 * per-object states write through a recording device and a pending property sheet, then compare
 * the device values and the number of pending entries. That count matters because each state
 * remembers what it wrote last and skips a repeated write. The final test ties the built-in
 * parameter numbers to their shader names.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/LightmapRenderingData.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Camera/Tests/LightProbesTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace PerObjectLightingTestsFile
{

// Probe i has every red coefficient i + 1; the cells are a tetrahedron of
// probes 0 to 3 and an outer triangle of probes 1, 2, 4.
struct TestProbes
{
    // Owns the probes object for the length of a test, also when an ASSERT leaves the test early.
    TestProbes() : probes(CreateObjectOfType<LightProbes>()) {}
    ~TestProbes() { DestroySingleObject(probes); }
    // Two holders of one pointer would destroy the same object twice.
    TestProbes(const TestProbes&) = delete;
    TestProbes& operator=(const TestProbes&) = delete;
    LightProbes* operator->() const { return probes; }
    LightProbes* probes;
};

// Fills the probes' arrays directly, without a bake. Positions, coefficients and occlusion must
// stay parallel, as a cell's probe indices are used for all of them.
void MakeProbes(TestProbes& out)
{
    LightProbes& probes = *out.probes;
    const Vector3f positions[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 5; ++i)
    {
        probes.m_Data.m_Positions.push_back(positions[i]);
        SphericalHarmonicsL2 sh;
        // Channel 0 alone is filled, so another channel must come out as zero in any weighted sum.
        for (int k = 0; k < 9; ++k)
            sh.GetCoefficient(0, k) = float(i + 1);
        probes.m_BakedCoefficients.push_back(sh);
        // Each probe knows light 10 with occlusion 0.5 in channel 0 and light 11 with 0.25 in
        // channel 2. Entries of -1 are unused.
        LightProbeOcclusion occlusion{{10, 11, -1, -1}, {0.5f, 0.25f, 1, 1}, {0, 2, -1, -1}};
        probes.m_BakedLightOcclusion.push_back(occlusion);
    }
    Tetrahedron inner{{0, 1, 2, 3}, {-1, -1, -1, -1}, {}};
    // The position lookup gets its weights from this matrix, so it must be computed after the
    // positions are filled.
    LightProbesTest::SetInnerMatrix(inner, probes.m_Data.m_Positions);
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(inner);
    // A fourth probe index of -1 marks the cell as an outer triangle.
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(Tetrahedron{{1, 2, 4, -1}, {-1, -1, -1, 0}, {}});
}

TEST(PerObjectLighting, WithoutProbesQueriesFindNothingAndGiveNoLight)
{
    LightProbeQuery query;
    EXPECT_FALSE(FindLightProbe(nullptr, Vector3f(0, 0, 0), 0, query));
    EXPECT_EQ(query.index, -1);
    TestProbes empty;
    // An object without any probes has to behave like a null pointer.
    EXPECT_FALSE(FindLightProbe(empty.probes, Vector3f(0, 0, 0), 0, query));
    SphericalHarmonicsL2 sh;
    // Set beforehand so that the zero below shows that the function clears its output when there
    // are no probes.
    sh.GetCoefficient(0, 0) = 5.0f;
    GetProbeSH(nullptr, query, 2, 0.5f, sh);
    EXPECT_EQ(sh.GetCoefficient(0, 0), 0.0f);
    // 1 means unoccluded, so a light stays fully visible where there is no probe data.
    EXPECT_EQ(GetProbeOcclusion(nullptr, query, 3), 1.0f);
    const Vector4f all = GetProbesOcclusion(nullptr, query);
    EXPECT_TRUE(all.x == 1 && all.y == 1 && all.z == 1 && all.w == 1);
    Vector4f zero[7];
    GetZeroSHConstants(zero);
    // The constants are zero except for the last w, which is 1.
    EXPECT_EQ(zero[6].w, 1.0f);
    EXPECT_EQ(zero[0].w + zero[6].x, 0.0f);
}

TEST(PerObjectLighting, ProbeQueriesWeighTheirCellsProbes)
{
    TestProbes probes;
    MakeProbes(probes);
    LightProbeQuery query;
    // The point has weights 1 - 0.75 = 0.25 for the probe at the origin and 0.25 for each of the
    // other three. With values 1 to 4 that gives 2.5.
    ASSERT_TRUE(FindLightProbe(probes.probes, Vector3f(0.25f, 0.25f, 0.25f), -1, query));
    EXPECT_EQ(query.index, 0);
    EXPECT_TRUE(query.interpolated);
    SphericalHarmonicsL2 sh;
    GetProbeSH(probes.probes, query, 2, 0.5f, sh);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 4), 0.25f * (1 + 2 + 3 + 4));

    // An outer cell: the fourth weight must not bring a fourth probe in.
    LightProbeQuery outer;
    // The query is filled by hand to control the weights. Cell 1 uses probes 1, 2 and 4 with
    // values 2, 3 and 5, so the sum is 0.4 + 0.9 + 2.5 = 3.8. The fourth weight of 0.9 belongs to
    // no probe and would spoil the sum if it were used.
    outer.interpolated = true;
    outer.index = 1;
    const float weights[4] = {0.2f, 0.3f, 0.5f, 0.9f};
    std::memcpy(outer.weights, weights, sizeof(weights));
    GetProbeSH(probes.probes, outer, 2, 0.5f, sh);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), 0.2f * 2 + 0.3f * 3 + 0.5f * 5);
    EXPECT_EQ(sh.GetCoefficient(1, 0), 0.0f);

    struct ModeCase
    {
        // Mode 1 gives no light, 2 the baked coefficients, 3 the realtime ones and 4 both. Probe 2
        // has a baked value of 3 and a realtime value of 10, scaled by 0.5 to 5, so mode 4 gives
        // 8.
        int32_t mode;
        float expected;
    };
    // One entry for each of the five probes, since the realtime coefficients are picked by the
    // same probe index as the baked ones.
    dynamic_array<SphericalHarmonicsL2> realtime(5, kMemTempAlloc);
    for (SphericalHarmonicsL2& r : realtime)
        r.GetCoefficient(0, 0) = 10.0f;
    TestProbes withRealtime;
    MakeProbes(withRealtime);
    withRealtime->SetRealtimeCoefficients(&realtime);
    const ModeCase modes[] = {{1, 0.0f}, {2, 3.0f}, {3, 5.0f}, {4, 8.0f}};
    for (const ModeCase& m : modes)
    {
        LightProbeQuery single;
        // Selects probe 2 alone, without a cell or interpolation.
        InitProbeQuery(2, single);
        GetProbeSH(withRealtime.probes, single, m.mode, 0.5f, sh);
        EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), m.expected) << "mode " << m.mode;
    }
    GetSingleProbeSH(probes.probes, 99, 2, 1.0f, sh);
    EXPECT_EQ(sh.GetCoefficient(0, 0), 0.0f) << "a probe out of range gives nothing";
}

TEST(PerObjectLighting, OcclusionSumsMappedChannelsAndLeavesOthersAtOne)
{
    TestProbes probes;
    MakeProbes(probes);
    LightProbeQuery query;
    ASSERT_TRUE(FindLightProbe(probes.probes, Vector3f(0.25f, 0.25f, 0.25f), 0, query));
    // All probes carry the same occlusion and the weights add up to 1, so the weighted sum must
    // return the stored 0.5 and 0.25 unchanged.
    const Vector4f channels = GetProbesOcclusion(probes.probes, query);
    EXPECT_FLOAT_EQ(channels.x, 0.5f);
    EXPECT_EQ(channels.y, 1.0f) << "no probe maps channel 1";
    EXPECT_FLOAT_EQ(channels.z, 0.25f);
    EXPECT_EQ(channels.w, 1.0f);
    EXPECT_FLOAT_EQ(GetProbeOcclusion(probes.probes, query, 11), 0.25f);
    EXPECT_FLOAT_EQ(GetProbeOcclusion(probes.probes, query, 12), 1.0f) << "a light no probe knows";
    // -1 also fills the unused entries of each probe, so it must not be taken for a light that the
    // probe knows.
    EXPECT_EQ(GetProbeOcclusion(probes.probes, query, -1), 1.0f);
    LightProbeQuery single;
    InitProbeQuery(1, single);
    // A query for one probe returns that probe's own occlusion with no weighting.
    EXPECT_EQ(GetProbeOcclusion(probes.probes, single, 10), 0.5f);
}

TEST(PerObjectLighting, ProbeVolumesLODFadesAndReflectionsReachDeviceAndSheet)
{
    RecordingGfxDevice device;
    PendingPropertySheet sheet(kMemTempAlloc);
    RenderNodeQueue queue(kMemTempAlloc);
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    ProbeVolumeState volumes;
    ProbeVolumeRecord volume;
    volume.center = Vector3f(1, 2, 3);
    volume.textureIds[0] = 5;
    volume.textureIds[1] = 6;
    volume.texelSize = 0.125f;
    volume.flag = true;
    InitProbeVolumeState(volumes, &batch, device, &sheet, volume);
    EXPECT_EQ(sheet.GetPendingCount(), 0u) << "the scene default goes to the device only";
    // The check also updates the state. It starts at volume -1 with mode 4, so asking for that
    // reports no change. Mode 1 is reported once and then remembered, and volume 0 under the same
    // mode counts as a change again.
    EXPECT_FALSE(ProbeVolumeChanged(volumes, -1, 4));
    EXPECT_TRUE(ProbeVolumeChanged(volumes, -1, 1));
    EXPECT_FALSE(ProbeVolumeChanged(volumes, -1, 1));
    EXPECT_TRUE(ProbeVolumeChanged(volumes, 0, 1));
    SetObjectProbeVolume(volumes, volume, 3, true);
    // The extents are still zero here, and dividing by them would give infinity.
    EXPECT_EQ(values.vectors[kBuiltinVecProbeVolumeSizeInv].x, 1.0f) << "zero extents keep the unit inverse";
    volume.extents = Vector3f(2, 4, 0.5f);
    SetObjectProbeVolume(volumes, volume, 3, true);
    // Extents are half sizes, so each component is 1 / (2 * extent): 2 gives 0.25, 4 gives 0.125
    // and 0.5 gives 1.
    const Vector4f sizeInv = values.vectors[kBuiltinVecProbeVolumeSizeInv];
    EXPECT_TRUE(sizeInv.x == 0.25f && sizeInv.y == 0.125f && sizeInv.z == 1.0f && sizeInv.w == 0.0f);
    const Vector4f params = values.vectors[kBuiltinVecProbeVolumeParams];
    // x says that a volume is in use, y carries the record's flag and z its texel size.
    EXPECT_TRUE(params.x == 1 && params.y == 1 && params.z == 0.125f);
    // Centre minus extent: 1 - 2 = -1.
    EXPECT_EQ(values.vectors[kBuiltinVecProbeVolumeMin].x, -1.0f);
    int32_t head[2];
    // A texture value starts with the id, followed by the dimension.
    std::memcpy(head, &values.textures[kBuiltinTexProbeVolumeSH], sizeof(head));
    EXPECT_EQ(head[0], 6) << "mode 3 samples the second texture";
    EXPECT_EQ(head[1], kTexDim3D);
    EXPECT_GT(sheet.GetPendingCount(), 0u);

    LODFadeState fades;
    InitLODFadeState(fades, &batch, device, &sheet);
    // The volume values are taken out of the way first, so the counts below come from the fades.
    sheet.CommitPending();
    sheet.Clear(true);
    // Fades are reduced to steps of 1/16, and a step equal to the last one writes nothing. 0.26
    // and 0.30 are 4.16 and 4.8 sixteenths, both step 4, so the second is skipped and 0.25 is
    // stored. The two zeros count as equal despite their signs.
    const float sequence[] = {-0.5000005f, -0.5f, -0.0f, 0.0f, 0.26f, 0.30f};
    const bool writes[] = {true, false, true, false, true, false};
    for (size_t i = 0; i < 6; ++i)
    {
        const size_t before = sheet.GetPendingCount();
        SetObjectLODFade(fades, sequence[i]);
        EXPECT_EQ(sheet.GetPendingCount() != before, writes[i]) << "fade " << sequence[i];
    }
    EXPECT_EQ(values.vectors[kBuiltinVecLODFade].y, 0.25f);
    GlobalShaderState context;
    // 0.99 is 15.84 sixteenths and is cut to 15. This call writes to the device directly and
    // switches the crossfade keyword on as well.
    SetDeviceLODFade(device, context, 0.99f);
    EXPECT_EQ(values.vectors[kBuiltinVecLODFade].y, 15.0f / 16.0f) << "the step stops at 15/16";
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLODFadeCrossfade));

    ReflectionState reflections;
    InitReflectionState(reflections, &batch, device, &sheet);
    ReflectionProbePair pair;
    pair.probes[0].center = Vector3f(1, 1, 1);
    pair.probes[0].extents = Vector3f(1, 2, 3);
    pair.probes[0].textureId = 9;
    pair.probes[1].textureId = 10;
    pair.blend = 0.4f;
    const size_t before = sheet.GetPendingCount();
    SetObjectReflectionPair(reflections, pair);
    EXPECT_EQ(sheet.GetPendingCount(), before + 8);
    // The box runs from centre minus extents to centre plus extents: 1 - 2 = -1 in y, and 1 + 3 =
    // 4 in z. The w of the first probe's minimum carries the blend between the two.
    const Vector4f boxMin = values.vectors[kBuiltinVecSpecCube0BoxMin];
    const Vector4f boxMax = values.vectors[kBuiltinVecSpecCube0BoxMax];
    EXPECT_TRUE(boxMin.x == 0 && boxMin.y == -1 && boxMin.z == -2 && boxMin.w == 0.4f);
    EXPECT_TRUE(boxMax.x == 2 && boxMax.z == 4 && boxMax.w == 1);
    EXPECT_EQ(values.vectors[kBuiltinVecSpecCube1BoxMin].w, 1.0f);
    std::memcpy(head, &values.textures[kBuiltinTexSpecCube1], sizeof(head));
    EXPECT_EQ(head[0], 10);
    EXPECT_EQ(head[1], kTexDimCube);
    // The state compares the pair with the last one it wrote, so objects that share their
    // reflections add nothing to the sheet.
    SetObjectReflectionPair(reflections, pair);
    EXPECT_EQ(sheet.GetPendingCount(), before + 8) << "the same pair writes nothing";
}

// A node that uses its proxy volume draws with the volume's published
// record; others with the scene default, written only when the volume or the
// mode changes; a scene without probes writes no volume values per draw.
TEST(PerObjectLighting, DeferredDrawsTakeTheirProxyVolumesRecordOrTheDefault)
{
    RecordingGfxDevice device;
    PendingPropertySheet sheet(kMemTempAlloc);
    RenderNodeQueue queue(kMemTempAlloc);
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    GlobalShaderState context;
    // Not const, because the test plants values in the device to detect draws that write nothing.
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    ProxyVolumeRenderData published{};
    published.combinedTexture = 41;
    published.realtimeTexture = 42;
    published.combinedSampling = 1;
    published.samplingCenter = Vector3f(1, 1, 1);
    // A full size, unlike the extents of a probe volume record. The inverse is thus 1 / size, 0.25
    // for x, and the minimum is 1 - 4 / 2 = -1.
    published.samplingSize = Vector3f(4, 2, 8);
    published.ownFrame = false;
    published.worldToVolume = Matrix4x4f::identity;
    const std::vector<ProxyVolumeRenderData> volumes = {published};
    RenderNode inVolume, plain;
    // The probe usage is a bit field inside the flags, so its old bits are cleared before the 2
    // that selects the proxy volume goes in. The plain node keeps 0 there.
    inVolume.rendererData.flags = (inVolume.rendererData.flags & ~kRendererLightProbeMask) | (2u << kRendererLightProbeShift);
    inVolume.lightProbeProxyVolumeIndex = 0;
    plain.rendererData.flags &= ~kRendererLightProbeMask;

    for (const bool hasProbes : {true, false})
    {
        LightmapRenderingData data;
        data.flags = hasProbes ? kLightmapDataHasProbes : 0;
        ObjectProbeLighting probes(batch, device, context, sheet, data, &volumes);
        // No draw here would write 7, so finding it afterwards means that the device value was
        // left alone.
        const Vector4f sentinel(7, 7, 7, 7);
        values.vectors[kBuiltinVecProbeVolumeParams] = sentinel;
        // Mode 4 takes the combined texture, 41. The later call with mode 3 takes the realtime
        // one, 42.
        probes.ApplyProbeVolume(inVolume, 4);
        if (!hasProbes)
        {
            EXPECT_EQ(values.vectors[kBuiltinVecProbeVolumeParams].x, 7.0f) << "no probes, no volume values";
            continue;
        }
        const Vector4f params = values.vectors[kBuiltinVecProbeVolumeParams];
        EXPECT_TRUE(params.x == 1 && params.y == 0 && params.z == 1) << "enabled, in world space";
        const Vector4f sizeInv = values.vectors[kBuiltinVecProbeVolumeSizeInv];
        EXPECT_TRUE(sizeInv.x == 0.25f && sizeInv.y == 0.5f && sizeInv.z == 0.125f) << "from the sampling size";
        EXPECT_EQ(values.vectors[kBuiltinVecProbeVolumeMin].x, -1.0f);
        int32_t head[2];
        std::memcpy(head, &values.textures[kBuiltinTexProbeVolumeSH], sizeof(head));
        EXPECT_EQ(head[0], 41);
        probes.ApplyProbeVolume(inVolume, 3);
        std::memcpy(head, &values.textures[kBuiltinTexProbeVolumeSH], sizeof(head));
        EXPECT_EQ(head[0], 42) << "a lightmapped object reads the realtime coefficients";

        values.vectors[kBuiltinVecProbeVolumeParams] = sentinel;
        // The mode is still 3, so the write comes from the change of volume alone.
        probes.ApplyProbeVolume(plain, 3);
        EXPECT_EQ(values.vectors[kBuiltinVecProbeVolumeParams].x, 0.0f) << "the default, disabled";
        // Planted again so that the second draw of the same node can be seen to skip the write.
        values.vectors[kBuiltinVecProbeVolumeParams] = sentinel;
        probes.ApplyProbeVolume(plain, 3);
        EXPECT_EQ(values.vectors[kBuiltinVecProbeVolumeParams].x, 7.0f) << "unchanged volume and mode write nothing";
    }
}

TEST(PerObjectLighting, DrawVectorsAppendOrReuseAndLinearizeColours)
{
    // Colours are converted in linear colour space, so the gamma flag would have no visible effect
    // without this.
    LightingTest::ScopedColorSpace linear(1);
    PendingPropertySheet sheet(kMemTempAlloc);
    const int32_t name = 12345;
    SetDrawVector(sheet, name, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kSheetFlagGamma);
    // Overwrites the entry still pending under this name. Without the gamma flag the vector is
    // stored as given.
    SetDrawVector(sheet, name, Vector4f(1.0f, 0.0f, 0.0f, 0.5f), 0);
    EXPECT_EQ(sheet.GetPendingCount(), 1u) << "the pending entry is reused";
    Vector4f stored;
    std::memcpy(&stored, sheet.GetPendingValue(0), sizeof(stored));
    EXPECT_EQ(stored.x, 1.0f);
    EXPECT_EQ(stored.w, 0.5f);
    // With the no-lookup flag the search for a pending entry is skipped, so the same name gets a
    // second one. Converting 0.5 from gamma to linear gives about 0.214.
    SetDrawVector(sheet, name, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kSheetFlagGamma | kSheetFlagNoLookup);
    ASSERT_EQ(sheet.GetPendingCount(), 2u);
    std::memcpy(&stored, sheet.GetPendingValue(1), sizeof(stored));
    EXPECT_NEAR(stored.x, 0.214f, 0.001f) << "a colour is linearised";
    EXPECT_EQ(stored.w, 0.5f) << "alpha stays";

    RecordingGfxDevice device;
    SetWorldTransformFlip(device, true);
    // The flip is passed to shaders as a sign in w.
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecWorldTransformParams].w, -1.0f);
    GlobalShaderState context;
    Vector4f sh[7];
    GetZeroSHConstants(sh);
    sh[0].x = 3.0f;
    SetObjectSH(device, context, sh, true);
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLightProbeSH));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecSHAr].x, 3.0f);
    ObjectSHState state;
    // Starting the state puts the zero constants back, which is why w is 1 again, and turns off
    // the keyword that the previous call switched on.
    InitObjectSHState(state, nullptr, device, context);
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordLightProbeSH));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecSHC].w, 1.0f);
}

TEST(PerObjectLighting, BuiltinNumbersNameTheirValues)
{
    // Fills the name tables that the lookups by number read.
    BuiltinShaderParamNames::Initialize();
    struct Case
    {
        int32_t number;
        const char* name;
    };
    const Case vectors[] = {
        {kBuiltinVecLightColor0, "_LightColor0"},
        {kBuiltinVecWorldTransformParams, "vezoz_WorldTransformParams"},
        {kBuiltinVecProbesOcclusion, "vezoz_ProbesOcclusion"},
        {kBuiltinVecLODFade, "vezoz_LODFade"},
        {kBuiltinVecLightmapST, "vezoz_LightmapST"},
        {kBuiltinVecDynamicLightmapST, "vezoz_DynamicLightmapST"},
        {kBuiltinVecSHAr, "vezoz_SHAr"},
        {kBuiltinVecSHC, "vezoz_SHC"},
        {kBuiltinVecSpecCube0HDR, "vezoz_SpecCube0_HDR"},
        {kBuiltinVecSpecCube0BoxMax, "vezoz_SpecCube0_BoxMax"},
        {kBuiltinVecSpecCube0BoxMin, "vezoz_SpecCube0_BoxMin"},
        {kBuiltinVecSpecCube0ProbePosition, "vezoz_SpecCube0_ProbePosition"},
        {kBuiltinVecSpecCube1HDR, "vezoz_SpecCube1_HDR"},
        {kBuiltinVecSpecCube1BoxMax, "vezoz_SpecCube1_BoxMax"},
        {kBuiltinVecSpecCube1BoxMin, "vezoz_SpecCube1_BoxMin"},
        {kBuiltinVecSpecCube1ProbePosition, "vezoz_SpecCube1_ProbePosition"},
        {kBuiltinVecProbeVolumeMin, "vezoz_ProbeVolumeMin"},
        {kBuiltinVecProbeVolumeSizeInv, "vezoz_ProbeVolumeSizeInv"},
        {kBuiltinVecProbeVolumeParams, "vezoz_ProbeVolumeParams"},
    };
    // The numbers index the device's value arrays, while shaders ask by name. If the two drift
    // apart, a value silently reaches the wrong parameter.
    for (const Case& c : vectors)
        EXPECT_STREQ(GetBuiltinVectorParamName(c.number), c.name);
    EXPECT_STREQ(GetBuiltinMatrixParamName(kBuiltinMatLightmapMatrix), "vezoz_LightmapMatrix");
    EXPECT_STREQ(GetBuiltinMatrixParamName(kBuiltinMatProbeVolumeWorldToObject), "vezoz_ProbeVolumeWorldToObject");
    EXPECT_STREQ(GetBuiltinTextureParamName(kBuiltinTexSpecCube0), "vezoz_SpecCube0");
    EXPECT_STREQ(GetBuiltinTextureParamName(kBuiltinTexSpecCube1), "vezoz_SpecCube1");
    EXPECT_STREQ(GetBuiltinTextureParamName(kBuiltinTexProbeVolumeSH), "vezoz_ProbeVolumeSH");
}

}  // namespace PerObjectLightingTestsFile
