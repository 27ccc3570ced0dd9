// The meta pass on the real device (OpenGL ES on Mesa, EGL surfaceless): a
// quad covering the realtime lightmap drawn with "Standard"'s meta pass gives
// its albedo and emission, and a refreshed system hands that albedo to the kit.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIModule.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace MetaPassOnMesaTestsFile
{
using namespace BlitTestSupport;

class MetaPassOnMesa : public ::testing::Test, public MesaEngine
{
protected:
    void SetUp() override
    {
        StartMesaEngine();
        if (HasFatalFailure())
            return;
        // An unset albedo texture samples the built-in white one.
        InitializeBuiltinTextures();
        // Two triangles over the unit square, its realtime lightmap UVs the
        // positions themselves.
        quad = NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)}, {0, 1, 2, 0, 2, 3});
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        quad->SetUVs(0, uvs, 2, 4);
        quad->SetUVs(1, uvs, 2, 4);
        quad->SetUVs(2, uvs, 2, 4);
        material = NewMaterial("Standard");
        ASSERT_NE(material, nullptr);
        material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(1, 0, 0, 1));
        object = CreateGameObjectWithComponents("Surface", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        object->QueryComponent<MeshFilter>()->SetSharedMesh(quad);
        renderer = object->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        MetaRendererRecord record;
        record.instanceID = renderer->GetInstanceID();
        list.push_back(record);
    }
    void TearDown() override
    {
        if (object != nullptr)
            DestroyObjectHighLevel(object, true);
        if (quad != nullptr)
            DestroyMesh(quad);
        // The debug materials are made on the suite's shaders.
        DestroyGIDebugMaterials();
        StopMesaEngine();
    }

    Mesh* quad = nullptr;
    Material* material = nullptr;
    GameObject* object = nullptr;
    MeshRenderer* renderer = nullptr;
    MetaRendererList list{kMemTempAlloc};
};

TEST_F(MetaPassOnMesa, AFlatRedMaterialRendersRedAlbedoAtMostTheMaximumOutput)
{
    EXPECT_EQ(GetMetaPassIndex(material), 2) << "Standard's last pass";
    std::vector<uint8_t> albedo(16 * 16 * 4, 0);
    ASSERT_TRUE(RenderAlbedoImage(32, 32, list, albedo.data(), 1, 1, kMetaPassAlbedo, true, nullptr));
    const ShaderPropertySheet& globals = GlobalShaderState::Get()->properties;
    const int32_t maxIndex = globals.FindFloatIndex(GetPropertyNameId("vezoz_MaxOutputValue"));
    ASSERT_GE(maxIndex, 0);
    EXPECT_FLOAT_EQ(globals.GetFloat(maxIndex), 0.97f);
    // In gamma colour space the target takes the shader's 0.97 as it is.
    int worst = 0;
    for (size_t i = 0; i < albedo.size(); i += 4)
    {
        worst = std::max(worst, std::abs(int(albedo[i]) - 247));
        ASSERT_EQ(albedo[i + 1], 0);
        ASSERT_EQ(albedo[i + 2], 0);
        ASSERT_EQ(albedo[i + 3], 255);
    }
    EXPECT_LE(worst, 1);
}

TEST_F(MetaPassOnMesa, RealtimeEmissionDrawsOnlyMaterialsThatEmitInRealtime)
{
    material->SetColor(GetPropertyNameId("_EmissionColor"), ColorRGBAf(0, 2, 0, 1));
    struct Case
    {
        uint32_t flags;
        float green;
    };
    // 1 realtime emissive; 5 adds "emissive is black"; 4 alone is black.
    for (const Case c : {Case{1, 2.0f}, Case{5, 0.0f}, Case{4, 0.0f}})
    {
        material->SetLightmapFlags(c.flags);
        std::vector<uint16_t> emission(8 * 8 * 4, 0);
        ASSERT_TRUE(RenderEmissionImage(8, 8, list, emission.data(), 0, 0, kMetaPassRealtimeEmission, true, nullptr));
        EXPECT_EQ(HalfToFloat(emission[1]), c.green) << "flags " << c.flags;
        EXPECT_EQ(HalfToFloat(emission[3]), 1.0f) << "cleared to opaque black";
    }
}

TEST_F(MetaPassOnMesa, ARefreshedSystemSendsTheRenderedAlbedo)
{
    using namespace gitest;
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    EnlightenSceneMapping& mapping = scene.Mapping();
    EnlightenRendererInformation entry;
    entry.renderer = PPtr<Object>(renderer->GetInstanceID());
    entry.systemId = 0;
    mapping.m_Renderers.push_back(entry);
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 1;
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    manager->Update();
    EXPECT_TRUE(manager->GetMaterialUpdateQueue().empty());
    EXPECT_TRUE(manager->GetAlbedoApplyQueue().empty()) << "rendered and sent";
    Enlighten::BaseSystem* system = manager->FindSystemInKit(Key(10));
    ASSERT_NE(system, nullptr);
    float mean[3] = {0, 0, 0};
    ASSERT_TRUE(Enlighten::GetAlbedoBufferMean(system->GetAlbedoData().m_AlbedoBuffer, mean));
    EXPECT_NEAR(mean[0], 247.0f / 255.0f, 1.0f / 255.0f);
    EXPECT_NEAR(mean[1], 0.0f, 1.0f / 255.0f);
    EXPECT_NEAR(mean[2], 0.0f, 1.0f / 255.0f);

    // Without realtime lightmaps no emission is rendered: the data is zero.
    RadiosityData* data = manager->FindLoadedSystemData(Key(10));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(manager->RenderSystemMaterials(Key(20), mapping, false));
    const uint8_t* emissive = data->GetEmissiveTextureData();
    bool zeros = true;
    for (int i = 0; i < 8 * 8 * 8; ++i)
        zeros = zeros && emissive[i] == 0;
    EXPECT_TRUE(zeros);
}

class FixedGIDebugScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kSize; }
    int GetHeight() const override { return kSize; }
};

// The view as a camera would draw it over its scene: the system's irradiance
// in a white frame with the renderer's realtime UVs over it, into a 64 x 64
// target cleared to dark blue. VZ_KEEP_TEST_IMAGES keeps the picture.
TEST_F(MetaPassOnMesa, TheDebugOverlayFramesTheIrradianceAndItsUVLayout)
{
    using namespace gitest;
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    EnlightenSceneMapping& mapping = scene.Mapping();
    EnlightenRendererInformation entry;
    entry.renderer = PPtr<Object>(renderer->GetInstanceID());
    mapping.m_Renderers.push_back(entry);
    mapping.m_Systems[0].rendererSize = 1;
    mapping.RebuildRendererLookup();
    // The renderer covers the left half of the system's realtime lightmap.
    renderer->GetRendererData().dynamicLightmapST = Vector4f(0.5f, 1, 0, 0);
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    ASSERT_TRUE(manager->SetEnvironmentData(UniformEnvironment(0.5f, 0.25f, 0.125f)));
    manager->Update();
    manager->Update();

    GIDebugViewState state;
    state.m_ShownObjectInstanceID = renderer->GetInstanceID();
    state.m_SystemId = Key(20);
    state.m_TextureType = 3;
    RefreshGIDebugTexture(state);
    ASSERT_NE(state.m_Texture, nullptr);

    FixedGIDebugScreen screen;
    ScreenManager* previousScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    RenderTexture* target = NewTarget();
    ClearTarget(target, ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
    DrawGITextureOverlay(state.m_Texture, renderer, state.m_TextureType, 1.0f);
    const Pixels pixels = Read(target);
    SetScreenManager(previousScreen);
    DestroySingleObject(state.m_Texture);
    if (std::getenv("VZ_KEEP_TEST_IMAGES") != nullptr)
        GlesPictureSupport::WritePNG("gi-debug-overlay.png", pixels, kSize, kSize);

    auto at = [&](int x, int y) {
        const unsigned char* p = &pixels[(size_t(y) * kSize + size_t(x)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // The inner rectangle is (5, 5, 54, 54), its frame one pixel around it.
    EXPECT_EQ(at(1, 1), (std::array<int, 4>{0, 0, 64, 255})) << "outside: the clear colour";
    EXPECT_EQ(at(4, 30), (std::array<int, 4>{255, 255, 255, 255})) << "the frame";
    EXPECT_EQ(at(59, 30), (std::array<int, 4>{255, 255, 255, 255}));
    // The right half shows the texture alone, one colour; the renderer's
    // charts tint the left half with the highlight colour (GL ES draws no
    // polygon outlines, so the charts show filled and translucent).
    const std::array<int, 4> inner = at(45, 40);
    EXPECT_NE(inner, at(1, 1));
    EXPECT_GT(inner[0], inner[2]) << "the environment is reddest";
    for (int y = 8; y < 56; y += 6)
        for (int x = 36; x < 56; x += 6)
            EXPECT_EQ(at(x, y), inner) << x << ", " << y;
    const std::array<int, 4> chart = at(15, 30);
    EXPECT_GT(chart[1], inner[1] + 20) << "yellow over the texture";
    EXPECT_EQ(at(15, 10), chart);
}
}
