/*
 * Checks the light probe proxy volumes: their resolution and support rules as free functions, then
 * whole volumes driven through a manager. The fixture puts a volume on a game object of its own,
 * registers it with a private manager and forces that manager on, so a test only sets fields on
 * `volume`, calls Update and reads the result back from the volume, its texture or the manager's
 * render data. Because Update is what carries changed fields into bounds, texture and record,
 * expectations always follow a call to it. The scene's lightmap settings are the one piece of
 * state shared with other code, and the test that changes them puts them back.
 */
#include "Runtime/Camera/LightProbeProxyVolumeManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Tests/LightProbesTestSupport.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace LightProbeProxyVolumeTestsFile
{

namespace
{
    // A test volume on a game object of its own, with a manager of the test's.
    class ProxyVolumeTest : public ::testing::Test
    {
    protected:
        // The game object is assigned and positioned before AddVolume, so the manager never holds
        // a volume without its owner. The override of 1 makes Update fill textures without
        // depending on whatever else would enable a frame.
        void SetUp() override
        {
            go = CreateGameObjectWithComponents("Volume", "Transform", nullptr);
            go->QueryTransform()->SetPosition(Vector3f(3.0f, 4.0f, 5.0f));
            volume.gameObject = go;
            manager.AddVolume(volume);
            manager.SetEnabledThisFrameOverride(1);
        }
        // Reverse order of SetUp: the volume leaves the manager while its game object still
        // exists, so the manager is not left with a volume whose owner is gone.
        void TearDown() override
        {
            manager.RemoveVolume(volume);
            DestroyObjectHighLevel(go, true);
        }
        GameObject* go = nullptr;
        LightProbeProxyVolume volume;
        LightProbeProxyVolumeManager manager;
    };
}

TEST(ProxyVolumeResolution, CustomAndAutomaticAxes)
{
    // Custom axes are only clamped to 1..32, each on its own: 0 and -5 become 1, 40 and 33 become
    // 32. 3 and 7 stay as they are, so unlike automatic axes they are not rounded to a power of
    // two.
    struct Custom
    {
        int32_t in[3], out[3];
    };
    const Custom custom[] = {{{0, 1, 40}, {1, 1, 32}}, {{2, 3, 32}, {2, 3, 32}}, {{-5, 33, 7}, {1, 32, 7}}};
    for (const Custom& c : custom)
    {
        int32_t r[3];
        GetCustomProxyVolumeResolution(c.in, r);
        EXPECT_EQ(r[0], c.out[0]);
        EXPECT_EQ(r[1], c.out[1]);
        EXPECT_EQ(r[2], c.out[2]);
    }
    struct Automatic
    {
        Vector3f size;
        float density;
        int32_t out[3];
    };
    // c = trunc(size x d + 0.5): 6 lies between 4 and 8 with a tie going up; 3 ties between 2 and 4 (up).
    const Automatic automatic[] = {{Vector3f(6, 3, 1), 1.0f, {8, 4, 1}},
                                   {Vector3f(5, 12, 100), 1.0f, {4, 16, 32}},
                                   {Vector3f(10, 10, 10), 5.0f, {8, 8, 8}},
                                   {Vector3f(10, 10, 10), 0.0f, {1, 1, 1}}};
    for (const Automatic& a : automatic)
    {
        int32_t r[3];
        GetAutomaticProxyVolumeResolution(a.size, a.density, r);
        EXPECT_EQ(r[0], a.out[0]) << a.size.x;
        EXPECT_EQ(r[1], a.out[1]) << a.size.y;
        EXPECT_EQ(r[2], a.out[2]) << a.size.z;
    }
}

TEST(ProxyVolumeSupport, TheRendererListAnd3DTextures)
{
    struct Case
    {
        int32_t renderer;
        bool textures3D, format52, supported;
    };
    // 11 is the OpenGL ES device, 8 its ES 2 form: neither is on the list.
    const Case cases[] = {{11, true, true, false}, {8, true, true, false}, {16, true, true, true},
                          {2, true, true, true},   {22, true, true, true}, {16, false, true, false},
                          {16, true, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsLightProbeProxyVolumeSupportedBy(c.renderer, c.textures3D, c.format52), c.supported) << c.renderer;
}

TEST_F(ProxyVolumeTest, AnAutomaticWorldVolumeWithoutRenderersGetsAUnitBoxOnItsTransform)
{
    volume.boundingBoxMode = 1;
    manager.Update();
    EXPECT_EQ(volume.boundsCenter, Vector3f(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(volume.boundsExtents, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(volume.resolution[0], 1);
    EXPECT_EQ(volume.volumeIndex, 0);
    // A false return comes with an identity matrix: this box is already expressed in world space,
    // centred on the transform's position, so there is nothing to convert.
    Matrix4x4f toWorld;
    EXPECT_FALSE(GetVolumeToWorldMatrix(volume, toWorld));
    EXPECT_EQ(toWorld, Matrix4x4f::identity);
}

TEST_F(ProxyVolumeTest, RefreshModesDecideWhenTheTexturesAreFilled)
{
    volume.boundingBoxMode = 2;
    volume.customBoxSize = Vector3f(4.0f, 2.0f, 2.0f);
    volume.resolutionMode = 1;
    volume.customResolution[0] = 4;
    volume.customResolution[1] = 2;
    volume.customResolution[2] = 2;
    // The steps run on one volume and `refreshes` is a running total, so their order matters. The
    // first step counts 1 without a change because nothing has been filled yet. The fourth changes
    // the bounds under mode 2 and must stay at 2; the sixth raises it to 3 through the flag alone.
    struct Step
    {
        int32_t mode;
        bool changeBounds;
        bool flag;
        int32_t refreshes;
    };
    // Mode 0 refreshes on a bounds change; mode 2 only when flagged; mode 1 every frame.
    const Step steps[] = {{0, false, false, 1}, {0, false, false, 1}, {0, true, false, 2}, {2, true, false, 2},
                          {2, false, false, 2}, {2, false, true, 3},  {1, false, false, 4}, {1, false, false, 5}};
    for (const Step& s : steps)
    {
        volume.refreshMode = s.mode;
        if (s.changeBounds)
            volume.customBoxSize.x += 1.0f;
        if (s.flag)
            volume.dirty = true;
        manager.Update();
        EXPECT_EQ(volume.refreshCount, s.refreshes) << "mode " << s.mode;
    }
    const Texture3D* texture = volume.combined[volume.currentBuffer];
    ASSERT_NE(texture, nullptr);
    // 4 cells on x times 4 texels gives 16. The box grew during the steps, but the custom
    // resolution does not depend on its size.
    EXPECT_EQ(texture->GetDataWidth(), 16) << "four texels of each cell side by side";
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_EQ(texture->GetDepth(), 2);
    EXPECT_EQ(std::string(texture->GetName()), "LPPV_CombinedSHCoefficients");
    EXPECT_NE(volume.combined[volume.currentBuffer ^ 1], nullptr) << "double-buffered";

    // A disabled frame only updates bounds.
    manager.SetEnabledThisFrameOverride(0);
    manager.Update();
    // The mode is still 1, which refreshes on each enabled frame, so only the override keeps the
    // count from reaching 6.
    EXPECT_EQ(volume.refreshCount, 5);
}

TEST_F(ProxyVolumeTest, AVolumeOverTheScenesBakedProbesFillsTheirCoefficients)
{
    // Baked probes are found through the lightmap settings in the global manager slot. When the
    // slot is empty the test installs its own object and remembers it in `own`, so that the end of
    // the test removes only what was added here.
    LightmapSettings* own = nullptr;
    if (GetLightmapSettingsOrNull() == nullptr)
    {
        own = CreateObjectOfType<LightmapSettings>(kMemManager);
        SetManagerInSlot(kLightmapSettingsSlot, own);
    }
    LightmapSettings& lightmaps = *GetLightmapSettingsOrNull();
    Object* previous = lightmaps.GetLightProbes();

    volume.boundingBoxMode = 2;
    volume.customBoxSize = Vector3f(2.0f, 2.0f, 2.0f);
    volume.resolutionMode = 1;
    volume.customResolution[0] = volume.customResolution[1] = volume.customResolution[2] = 2;
    volume.refreshMode = 1;
    // Every cell holds the shader constants of `sh`: cell (x, y, z) keeps
    // row k at texel x + k * 2 of its row of 8.
    auto expectCells = [this](const SphericalHarmonicsL2& sh, const char* what) {
        // ASSERT leaves only this lambda, not the test, but it still guards the reads of `data`
        // below.
        const Texture3D* texture = volume.combined[volume.currentBuffer];
        ASSERT_TRUE(texture != nullptr && texture->GetPixelData() != nullptr);
        const float* data = reinterpret_cast<const float*>(texture->GetPixelData());
        Vector4f constants[7];
        sh.GetShaderConstants(constants);
        const Vector4f rows[4] = {constants[0], constants[1], constants[2], constants[6]};
        for (int cell = 0; cell < 8; ++cell)
            for (int row = 0; row < 4; ++row)
            {
                // Cells count x first, then y, then z, and one texture row is 2 cells x 4 texels =
                // 8 texels. Cell 5 is (1, 0, 1); its row 2 sits at 1 + 4 + 8 * 2 = texel 21, which
                // is float 84.
                const float* texel = data + (cell % 2 + row * 2 + 8 * (cell / 2)) * 4;
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(texel[c], rows[row][c], 1e-4f) << what << ": cell " << cell << " row " << row;
            }
    };

    SphericalHarmonicsL2 none;
    none.SetZero();
    lightmaps.SetLightProbes(nullptr);
    manager.Update();
    expectCells(none, "without scene probes");

    // Every probe of a lattice around the volume holds the same light, so
    // each cell reads exactly its constants, in and outside the cells alike.
    LightProbes* probes = CreateObjectOfType<LightProbes>();
    // Spacing 5 stretches the lattice from 0 to 10 on each axis, well around the volume's object
    // at (3, 4, 5).
    LightProbesTest::BuildLattice(probes->m_Data, 2, 5.0f);
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    // Channels 0 and 2 get different values and channel 1 stays zero, so mixed-up channels would
    // show.
    for (int k = 0; k < 9; ++k)
    {
        sh.GetCoefficient(0, k) = 0.5f + 0.1f * k;
        sh.GetCoefficient(2, k) = 0.25f;
    }
    probes->m_BakedCoefficients.resize_initialized(probes->m_Data.m_Positions.size());
    for (SphericalHarmonicsL2& baked : probes->m_BakedCoefficients)
        baked = sh;
    lightmaps.SetLightProbes(probes);
    manager.Update();
    expectCells(sh, "over baked probes");
    Vector4f constants[7];
    sh.GetShaderConstants(constants);
    // Without a difference from zero light, the second check could pass on a texture left over
    // from the first.
    ASSERT_NE(constants[0].w, 0.0f) << "the light differs from none";

    // The settings let go of the test's probes before these are destroyed, and the slot is cleared
    // before `own` is, so neither keeps a pointer to a dead object.
    lightmaps.SetLightProbes(previous);
    DestroySingleObject(probes);
    if (own != nullptr)
    {
        SetManagerInSlot(kLightmapSettingsSlot, nullptr);
        DestroySingleObject(own);
    }
}

TEST_F(ProxyVolumeTest, AVolumeWithoutACombinedTexturePublishesTheDefaultRecord)
{
    // The volume is registered but never filled, since the first Update runs disabled. It still
    // gets a record.
    manager.SetEnabledThisFrameOverride(0);
    manager.Update();
    ASSERT_EQ(manager.GetRenderData().size(), 1u);
    const ProxyVolumeRenderData& d = manager.GetRenderData()[0];
    EXPECT_EQ(d.combinedTexture, d.realtimeTexture);
    EXPECT_EQ(d.combinedSampling, 1);
    EXPECT_EQ(d.samplingCenter, Vector3f(0, 0, 0));
    EXPECT_TRUE(std::isinf(d.samplingSize.x) && std::isinf(d.samplingSize.y) && std::isinf(d.samplingSize.z));
    EXPECT_EQ(d.worldToVolume, Matrix4x4f::identity);
    EXPECT_TRUE(d.ownFrame);
    EXPECT_TRUE(d.quality);

    // Filled: its own texture and the sampling bounds grown by n / (n - 1).
    volume.resolutionMode = 1;
    volume.customResolution[0] = 4;
    volume.customResolution[1] = 1;
    volume.customResolution[2] = 2;
    manager.SetEnabledThisFrameOverride(1);
    manager.Update();
    const ProxyVolumeRenderData& filled = manager.GetRenderData()[0];
    EXPECT_EQ(filled.combinedTexture, (int32_t)volume.combined[volume.currentBuffer]->GetTextureID().m_ID);
    EXPECT_FALSE(filled.quality);
    Vector3f centre, extents;
    GetProxyVolumeSamplingBounds(volume, centre, extents);
    // With n cells, growing by n / (n - 1) puts the outermost texel centres on the box's faces:
    // for n = 4 the extent 0.5 becomes 0.6667, a texel is 0.3333 wide and the first centre lies at
    // -0.6667 + 0.1667 = -0.5. For n = 2 it doubles to 1.0. One cell would divide by zero and is
    // exempt.
    EXPECT_FLOAT_EQ(extents.x, 0.5f * 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(extents.y, 0.5f) << "one cell keeps its extent";
    EXPECT_FLOAT_EQ(extents.z, 1.0f);
}

}  // namespace LightProbeProxyVolumeTestsFile
