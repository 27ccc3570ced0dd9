/*
 * Checks the render setup around a camera: target clears, skybox draws, camera events and the
 * choice of target format. The fixture makes a recording device the current one, so a test calls a
 * render function and then reads which draws, clears and projections reached the device. Device
 * capabilities, the shader name lookup and the current device are shared beyond the fixture, so it
 * saves or resets them around a test. Skies are built on demand from fixture shaders whose pass
 * count and light mode steer the path that RenderSkybox takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "testing/EngineTestEnvironment.h"

namespace CameraRenderSetupTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // Keeps each draw's first range and the projection it was drawn with.
    class DrawDevice : public RecordingGfxDevice
    {
    public:
        DrawDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) {}
        // The projection is copied, so a later SetProjectionMatrix leaves recorded draws as they
        // were.
        struct Draw
        {
            uint32_t firstVertex;
            uint32_t vertexCount;
            Matrix4x4f projection;
        };
        std::vector<Draw> draws;
        std::vector<uint32_t> clears;
        // The last matrix the device was given. DrawBuffers copies it into the draw, and after
        // RenderSkybox it shows what the device was left with.
        Matrix4x4f projection;

    private:
        uint64_t m_BufferNames[8] = {};
        int m_NextName = 0;

    public:

        // Buffers are only names here.
        GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
        {
            // The base call keeps the recording but its result is dropped; the caller gets a
            // non-null address instead. Names repeat after eight: the ninth buffer gets the first
            // slot's address again.
            RecordingGfxDevice::CreateBuffer(desc);
            return reinterpret_cast<GfxBuffer*>(&m_BufferNames[m_NextName++ % 8]);
        }
        void SetProjectionMatrix(const Matrix4x4f& matrix) override
        {
            projection = matrix;
            RecordingGfxDevice::SetProjectionMatrix(matrix);
        }
        void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
                         const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override
        {
            // A call without ranges has no first range to read, so it adds no entry. A call with
            // several ranges adds one entry, which makes draws.size() a count of calls, not of
            // ranges.
            if (rangeCount > 0)
                draws.push_back(Draw{ranges[0].firstVertex, ranges[0].vertexCount, projection});
            RecordingGfxDevice::DrawBuffers(indexBuffer, topology, streams, streamCount, ranges, rangeCount, declaration);
        }
        void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
        {
            // Flags are kept even when they are 0, so a clear with no flags can be told from no
            // clear at all.
            clears.push_back(flags);
            RecordingGfxDevice::Clear(flags, color, depth, stencil);
        }
    };

    // The draw device as the current one, running program type 5, with the
    // fixture shaders found by name.
    class CameraRenderSetupTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Saved whole before the first change, because tests also write to other fields, such
            // as formatUsage, and TearDown puts the full record back.
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().gles.gpuProgramTypes = {5};
            GetGraphicsCaps().activeTier = 2;
            m_Previous = SetGfxDevice(&device);
            ShaderKitFixtures::NameTable().clear();
            SetShaderNameLookup(&ShaderKitFixtures::LookUp);
            SetGlobalMaximumShaderLOD(2147483647);
            // TearDown leaves this state alive, so a later test may find it already created.
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
            m_Objects.push_back(go);
            camera = go->QueryComponent<Camera>();
            // The sky projection test derives its expected near term from this 0.5, so change the
            // two together.
            camera->SetNear(0.5f);
            camera->SetFar(200.0f);
        }
        void TearDown() override
        {
            // The sky geometry goes while the test device is still current; after
            // SetGfxDevice(m_Previous) the release would run against another device.
            ReleaseSkyboxGeometry();
            for (GameObject* go : m_Objects)
                DestroyObjectHighLevel(go, true);
            // Materials go before the shaders in the name table that they were created from.
            for (Object* object : m_Made)
                DestroySingleObject(object);
            for (auto& entry : ShaderKitFixtures::NameTable())
                DestroySingleObject(entry.second);
            // The loop above leaves pointers to destroyed shaders in the table, so it must be
            // emptied before another name is looked up.
            ShaderKitFixtures::NameTable().clear();
            SetShaderNameLookup(nullptr);
            SetGfxDevice(m_Previous);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // A sky material whose shader has the passes, each of the light mode.
        Material* SkyMaterial(int passes, const char* lightMode = nullptr)
        {
            std::vector<SerializedPass> list;
            for (int p = 0; p < passes; ++p)
                list.push_back(ShaderKitFixtures::Pass("", lightMode));
            // The name encodes both inputs, so equal requests share a shader: 6 passes give
            // "Test/Sky6", 2 ShadowCaster passes give "Test/Sky2ShadowCaster".
            const std::string name = "Test/Sky" + std::to_string(passes) + (lightMode != nullptr ? lightMode : "");
            // One shader per name: the name table ends what it holds, and a
            // second load under the name would drop the first from it.
            Shader* shader = ShaderKitFixtures::LookUp(name.c_str());
            if (shader == nullptr)
                shader = ShaderKitFixtures::LoadShader(ShaderKitFixtures::ShaderRecord(name.c_str(), {ShaderKitFixtures::SubShader(list)}));
            Material* material = Material::CreateMaterial(shader, 0);
            m_Made.push_back(material);
            return material;
        }

        DrawDevice device;
        Camera* camera = nullptr;

    private:
        GraphicsCaps m_SavedCaps;
        GfxDevice* m_Previous = nullptr;
        std::vector<GameObject*> m_Objects;
        std::vector<Object*> m_Made;
    };
}

TEST_F(CameraRenderSetupTest, ClearModesChooseTheDeviceFlags)
{
    // Mode 1 expects 7 without a sky, 6 with one, and 7 again when the device needs a full clear.
    // With colorOnly just bit 1 is left: 7 becomes 1, and 6 becomes 0, which still counts as one
    // Clear call.
    struct Case
    {
        uint32_t mode;
        bool sky;
        bool colorOnly;
        bool fullClearWithSky;
        int flags;
    };
    // -1: no clear at all.
    const Case cases[] = {
        {1, false, false, false, 7}, {1, true, false, false, 6}, {1, true, false, true, 7}, {2, false, false, false, 7},
        {3, false, false, false, 6}, {4, false, false, false, -1}, {2, false, true, false, 1}, {1, true, true, false, 0},
        {0, false, false, false, 7},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().requiresFullClearWithSkybox = c.fullClearWithSky;
        // Emptied for each case, because the comparison is with a one-element list: a leftover or
        // second clear would fail it.
        device.clears.clear();
        ClearTargetRect(c.mode, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), c.sky, c.colorOnly, Rectf(2.4f, 3.6f, 10.0f, 20.0f));
        if (c.flags < 0)
            EXPECT_TRUE(device.clears.empty()) << c.mode;
        else
            EXPECT_EQ(device.clears, std::vector<uint32_t>{uint32_t(c.flags)}) << c.mode << " " << c.sky << " " << c.colorOnly;
    }
}

TEST_F(CameraRenderSetupTest, SixPassSkiesDrawTheCubeFaceByFaceAndOthersTheSphere)
{
    Material* six = SkyMaterial(6);
    RenderSkybox(six, *camera);
    // Asserted because the loop indexes six draws. Face 0 starts at vertex 0 and face 5 at vertex
    // 30.
    ASSERT_EQ(device.draws.size(), 6u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(device.draws[face].firstVertex, face * 6);
        EXPECT_EQ(device.draws[face].vertexCount, 6u);
    }

    // Counts on either side of six show that the cube needs exactly six passes; these skies draw
    // the whole sphere once per pass.
    for (int passes : {5, 7})
    {
        device.draws.clear();
        RenderSkybox(SkyMaterial(passes), *camera);
        ASSERT_EQ(device.draws.size(), size_t(passes)) << passes;
        for (const DrawDevice::Draw& draw : device.draws)
            EXPECT_EQ(draw.vertexCount, GetSkyboxSphereVertexCount());
    }
    // Only always, vertex and forward-base passes draw the sphere.
    device.draws.clear();
    RenderSkybox(SkyMaterial(2, "ShadowCaster"), *camera);
    EXPECT_TRUE(device.draws.empty());
    device.draws.clear();
    RenderSkybox(SkyMaterial(3, "ForwardBase"), *camera);
    EXPECT_EQ(device.draws.size(), 3u);
    // The list is not cleared before this call, so a count still at 3 shows that a null material
    // draws nothing.
    RenderSkybox(nullptr, *camera);
    EXPECT_EQ(device.draws.size(), 3u);
}

TEST_F(CameraRenderSetupTest, TheSkyIsDrawnAtInfinityAndOrthographicCamerasStartFromTheIdentity)
{
    const float epsilon = 1e-6f;
    // A hundredth of the camera's near plane: 0.01 * 0.5 = 0.005.
    const float nearPlane = 0.01f * 0.5f;
    for (bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        device.draws.clear();
        RenderSkybox(SkyMaterial(6), *camera);
        ASSERT_FALSE(device.draws.empty());
        const Matrix4x4f& p = device.draws[0].projection;
        // With w = -z, a point at z = -1000 gets depth (999.999 - 0.01) / 1000 = 0.999989, and the
        // limit for distant points is 1 - epsilon. The sky thus stays just inside the far end of
        // the depth range, whatever the camera's far plane.
        EXPECT_FLOAT_EQ(p.Get(2, 2), epsilon - 1.0f);
        EXPECT_FLOAT_EQ(p.Get(3, 2), -1.0f);
        EXPECT_FLOAT_EQ(p.Get(2, 3), nearPlane * (epsilon - 2.0f));
        if (orthographic)
        {
            Matrix4x4f expected;
            expected.SetIdentity();
            expected.Get(2, 2) = epsilon - 1.0f;
            expected.Get(3, 2) = -1.0f;
            expected.Get(2, 3) = nearPlane * (epsilon - 2.0f);
            EXPECT_EQ(p, expected);
        }
        else
            EXPECT_FLOAT_EQ(p.Get(1, 1), camera->GetProjectionMatrix().Get(1, 1));
        // The device's own projection is back once the sky is drawn.
        EXPECT_FALSE(device.projection == p);
    }
}

TEST_F(CameraRenderSetupTest, CameraEventsRunTheirNativeHooksAndSkipRemovedCallbacks)
{
    struct Seen
    {
        std::vector<std::string> calls;
    } seen;
    // The lambdas capture nothing, so they convert to plain function pointers; the list reaches
    // them through the void pointer.
    camera->AddNativeRenderHook(1, [](Camera&, void* d) { static_cast<Seen*>(d)->calls.push_back("kind1"); }, &seen);
    camera->AddNativeRenderHook(2, [](Camera&, void* d) { static_cast<Seen*>(d)->calls.push_back("kind2"); }, &seen);
    const int32_t first = camera->AddNativeCallback([](Camera&, void* d) { static_cast<Seen*>(d)->calls.push_back("a"); }, &seen);
    camera->AddNativeCallback([](Camera&, void* d) { static_cast<Seen*>(d)->calls.push_back("b"); }, &seen);
    camera->RemoveNativeCallback(first);
    RenderNodeQueue queue(kMemTempAlloc);
    // Five events must leave exactly three entries in this order. Removing "a" by its handle must
    // not take "b" along.
    for (int32_t event : {0, 10, 16, 17, 14})
        camera->FireCameraEvent(event, *GlobalShaderState::Get(), queue);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"kind1", "b", "kind2"}));
}

TEST_F(CameraRenderSetupTest, TargetFormatsTakeTheTierHDRModeThenTheWideFormatThenTheDefault)
{
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    Object* previous = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    struct Case
    {
        bool hdrWanted, flagB, useHDR;
        int32_t hdrMode;
        bool renders22, renders8;
        int32_t expected;
    };
    // With hdrWanted and useHDR both set, mode 2 gives 22 if that format renders and 2 if not;
    // modes 0 and 1 give 2 here. In the other rows flagB gives 7, and without it 8 is taken when
    // it renders and 7 when it does not.
    const Case cases[] = {
        {true, false, true, 1, true, true, 2},    {true, false, true, 2, true, true, 22},
        {true, false, true, 2, false, true, 2},   {true, true, true, 0, true, true, 2},
        {true, false, false, 1, true, true, 8},   {false, false, true, 1, true, true, 8},
        {false, true, true, 1, true, true, 7},    {false, false, true, 1, true, false, 7},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        TierGraphicsSettings& tier = settings->GetTierSettings(caps.activeTier);
        tier.useHDR = c.useHDR;
        tier.hdrMode = c.hdrMode;
        for (int32_t format : {2, 22, 8})
        {
            const bool renders = format == 2 || (format == 22 ? c.renders22 : c.renders8);
            uint32_t& usage = caps.formatUsage[GetRenderTextureGraphicsFormat(format, false)];
            // Changes bit 3 alone and keeps the format's other usage bits. It is written in both
            // directions, so no case inherits support from the one before.
            usage = renders ? (usage | (1u << 3)) : (usage & ~(1u << 3));
        }
        EXPECT_EQ(GetCameraTargetFormat(c.hdrWanted, false, c.flagB), c.expected)
            << c.hdrWanted << c.flagB << c.useHDR << c.hdrMode << c.renders22 << c.renders8;
    }
    // The slot is given back before the settings are destroyed, so it does not point to a dead
    // object.
    SetManagerInSlot(kGraphicsSettingsSlot, previous);
    DestroySingleObject(settings);
}
}
