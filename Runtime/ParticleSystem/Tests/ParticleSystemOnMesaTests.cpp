// A particle system on screen: four particles at fixed places drawn by the
// camera's render loop with the engine's flat colour shader on the OpenGL ES
// device over Mesa's software rasteriser, compared texel by texel with the
// picture the test computes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppShell/PngImage.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/ProjectorDrawing.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCapture.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ViewportClears.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/Graphics/FlareManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"
#include "testing/EngineTestEnvironment.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/ShaderInstancing.h"

namespace ParticleSystemOnMesaTestsFile
{
// An engine start hook that leaves the options as they are.
void NoAdditions(EngineStartOptions&) {}
// A namespace-scope object, so it is constructed during static initialisation, before the tests
// run.
const EngineTestSetup s_Setup(&NoAdditions);

// Width and height of each picture. The texel ranges in the tests are worked out for 64 and must
// be redone if it changes.
const int kSize = 64;
typedef std::vector<unsigned char> Pixels;

// Installed in the device module's slot during the suite's setup and taken out again in its
// teardown.
int32_t RenderingApi() { return 3; }

// One Mesa context and device with the engine's shaders from the built data.
struct Suite
{
    // Must be usable before a device is made. When it is not, setup stops early and the device
    // pointer stays null.
    GlesTestContext context;
    GraphicsCaps caps;
    // The global capabilities from before the suite, put back at the end so that later suites see
    // what they had.
    GraphicsCaps savedCaps;
    GfxDeviceGLES* device = nullptr;
    GfxDevice* previous = nullptr;
    int32_t (*savedApi)() = nullptr;
    // Looked up by shader name. The pointers do not own the shaders; those go with the loaded
    // objects, and the map is emptied before that.
    std::map<std::string, Shader*> shaders;
    // IDs of the objects loaded from the files, kept so that teardown can destroy them.
    std::vector<InstanceID> loaded;

    // Loads a file, then tries the local IDs from 1 to lastID inclusive and records the shaders
    // among them. IDs with no object, or with an object of another type, are passed over. A shader
    // with a higher ID is not entered in the map, and of two shaders with the same name the later
    // one is kept.
    void Load(const std::string& path, int64_t lastID)
    {
        PersistentManager& manager = GetPersistentManager();
        LoadedFileObjects::LoadFileCompletely(path, loaded);
        for (int64_t id = 1; id <= lastID; ++id)
        {
            Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(core::string(path.c_str()), id));
            if (object != nullptr && object->Is<Shader>())
                shaders[static_cast<Shader*>(object)->GetName()] = static_cast<Shader*>(object);
        }
    }
};

// Four cubes (24 vertices, built here) as mesh particles of size 0.25 at
// (+-0.5, +-0.5), drawn with a vertex colour shader: each covers the texels
// 12..19 or 44..51 both ways in its particle's colour times the mesh's,
// (p x (m + 1)) >> 8 per channel.
struct MeshCubesDraw
{
    // RGBA bytes, 64 x 64 x 4 = 16384 of them, with the bottom row of the view first.
    Pixels got;
    // Taken from the first draw request of the frame. They stay 0 when the frame made no request.
    std::uint32_t vertexCount = 0, indexCount = 0;
    int instancedJobs = 0;
};
// Green is 127, so the factor m + 1 is 128 and the particle's green is halved. The other channels
// have a factor of 256, which the shift by 8 cancels, so they pass unchanged.
const unsigned char kCubeMeshColor[4] = {255, 127, 255, 255};
// In the order of the places used by DrawCubes: lower left, lower right, upper left, upper right.
// The second one, (200, 40, 10), comes out as (200, 20, 10), because 40 x 128 >> 8 is 20.
const unsigned char kCubeParticleColors[4][4] = {{255, 255, 255, 255}, {200, 40, 10, 255}, {20, 220, 90, 255}, {128, 64, 0, 255}};

// The fixture builds one device and one set of shaders for the whole suite, and each test makes
// and destroys its own view and objects. The tests begin by asserting that the device exists,
// because setup cannot fail a test by itself when the context is missing.
class ParticlesOnMesa : public ::testing::Test
{
protected:
    // The order matters throughout: global state is saved before it is replaced, the device is
    // current before shaders are loaded, and the persistent manager exists before files are read.
    static void SetUpTestSuite()
    {
        s = new Suite();
        GlesPictureSupport::InstallFormatServices();
        // Returns with the device still null. The tests then fail on their first assertion with
        // the context's error, and teardown skips the device part.
        if (!s->context.Ok())
            return;
        s->savedCaps = GetGraphicsCaps();
        s->savedApi = GetGfxDeviceModuleSlots().renderingApi;
        // Put in place before the device is created; the old function was saved on the line above.
        GetGfxDeviceModuleSlots().renderingApi = &RenderingApi;
        s->device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        // The device's call layer is initialised next and fills in caps; InitOnPreparedLayer then
        // works on that prepared layer, so these three calls cannot be reordered.
        InitCallLayerGLES(s->device->GetCallLayer(), s->caps, 4);
        s->device->InitOnPreparedLayer(4);
        // Code that asks for the global capabilities must see those of this device, so they are
        // published before the device is made current.
        GetGraphicsCaps() = s->caps;
        // What device creation does after the capabilities: the instancing
        // the render loops may use follows from them.
        InitInstancingCaps(s->caps, kGfxRendererOpenGLES3x);
        // The device that was current is kept, to be put back in teardown.
        s->previous = SetGfxDevice(s->device);
        // The global shader state may already exist from an earlier suite, so it is created only
        // when there is none.
        if (GlobalShaderState::Get() == nullptr)
            GlobalShaderState::Create();
        // Opens one frame that stays open for the whole suite; teardown closes it with EndFrame.
        s->device->BeginFrame();
        CreatePersistentManager();
        // References to the default resources use this library path. The remap sends them to the
        // file in the built player data, so it has to be set before the loads below.
        GetPersistentManager().SetPathRemap("Library/vezoz default resources",
                                            (std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources").c_str());
        // The two files supply the shaders that the tests look up by name, such as the clear
        // shader and the flat colour shader.
        s->Load(std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources", 200);
        s->Load(std::string(VZ_PLAYER_DATA_DIR) + "/Resources/vezoz_builtin_extra", 200);
    }
    // Undoes the setup. Objects that hold device resources are destroyed while the device is still
    // alive and current, then the previous device returns, and the saved global values follow.
    static void TearDownTestSuite()
    {
        // Null when there was no usable context. In that case nothing global was replaced and
        // there is just the suite object to delete.
        if (s->device != nullptr)
        {
            ReleaseViewportClearMaterial();
            // The clear shader is one of the loaded shaders, so the global pointer to it is
            // dropped before they are destroyed.
            Shader::SetClearShader(nullptr);
            RenderTexture::SetActive(nullptr);
            // What the device made (pooled temporaries, the sky's geometry)
            // goes with it, before the objects it was made beside.
            EndRenderContextOf(*s->device);
            // Emptied before the shaders themselves go, so that no pointer to a destroyed shader
            // stays in the map.
            s->shaders.clear();
            RegisterBuiltinResources();
            DestroyAllBuiltinResources();
            LoadedFileObjects::DestroyAll(s->loaded);
            // After the objects that were loaded through it.
            DestroyPersistentManager();
            ReleaseAllDynamicGeometry(*s->device);
            s->device->EndFrame();
            // The global pointer moves to the previous device before this one is deleted, so it
            // does not point at a deleted device.
            SetGfxDevice(s->previous);
            DeleteGfxDevice(s->device);
            // The call layer belonged to the deleted device, so it must not stay current.
            SetCurrentCallLayer(nullptr);
            GetGraphicsCaps() = s->savedCaps;
            // The instancing choice was derived from this device's capabilities, so restoring the
            // capabilities means deriving it again.
            InitInstancingCaps(s->savedCaps, kGfxRendererNull);
            GetGfxDeviceModuleSlots().renderingApi = s->savedApi;
        }
        // Outside the condition, because the suite object exists even when no device was made.
        delete s;
        s = nullptr;
    }
    // Shared with the fixture derived from this one. Each test suite runs the inherited setup and
    // teardown for itself, one suite after the other, so the pointer belongs to one suite at a
    // time.
    static inline Suite* s = nullptr;

    // A 64 x 64 target seen by an orthographic camera of size 1 ten units
    // back, cleared to (51, 102, 153), and a material of the flat colour
    // shader in (204, 153, 51).
    struct View
    {
        // The three pointers are filled by MakeView and released by Destroy, which a test calls by
        // hand at its end; there is no destructor that does it.
        RenderTexture* target = nullptr;
        GameObject* cameraObject = nullptr;
        Material* material = nullptr;
        void Destroy()
        {
            // The target is detached from the camera and made inactive first, so that neither the
            // camera nor the device still refers to it when it is destroyed at the end.
            cameraObject->QueryComponent<Camera>()->SetTargetTexture(0);
            RenderTexture::SetActive(nullptr);
            DestroyObjectHighLevel(cameraObject, true);
            DestroySingleObject(material);
            DestroySingleObject(target);
        }
    };
    // Returns false when a needed shader was not loaded or the target could not be created.
    // Callers assert on the result before they use the view.
    static bool MakeView(View& view)
    {
        const auto clear = s->shaders.find("Hidden/InternalClear");
        const auto unlit = s->shaders.find("Unlit/Color");
        if (clear == s->shaders.end() || unlit == s->shaders.end())
            return false;
        // The camera's clear to the background colour may draw with this shader, so it is set
        // before a frame is rendered.
        Shader::SetClearShader(clear->second);
        view.target = CreateObjectOfType<RenderTexture>();
        view.target->Reset();
        view.target->SetWidth(kSize);
        view.target->SetHeight(kSize);
        view.target->SetColorFormat(0);
        // One level and no mip generation: the test reads back exactly what was drawn.
        view.target->SetMipMap(false);
        view.target->SetGenerateMips(false);
        if (!view.target->Create())
            return false;
        view.cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        Camera* camera = view.cameraObject->QueryComponent<Camera>();
        // The camera is given the target by instance ID, not by pointer. Having a target is also
        // what makes RenderTextureCameras draw it.
        camera->SetTargetTexture(view.target->GetInstanceID());
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);
        // The particles lie around z = 0, so they are ten units in front of the camera, well
        // between the near plane at 0.3 and the far plane at 1000.
        view.cameraObject->QueryTransform()->SetPosition(Vector3f(0, 0, -10));
        camera->SetOrthographic(true);
        // The size is half the height of the view, so two units cover 64 texels and one unit is
        // 32. A place at 0.5 is therefore texel 32 + 16 = 48.
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        // Whole numbers over 255, so an 8-bit target holds exactly 51, 102 and 153 and the
        // expected pictures can use those bytes.
        camera->SetBackgroundColor(ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));
        view.material = Material::CreateMaterial(unlit->second, 0);
        view.material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(204 / 255.0f, 153 / 255.0f, 51 / 255.0f, 1.0f));
        return true;
    }

    // Builds a unit cube around the origin from six separate faces: 6 x 4 = 24 vertices and 6 x 6
    // = 36 indices. The vertex and index counts expected by the expanded mesh test are four times
    // these.
    static Mesh* MakeCube()
    {
        // Four corners per face, one colour for all.
        Mesh* cube = CreateObjectOfType<Mesh>();
        std::vector<Vector3f> corners;
        std::vector<std::uint32_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
            {
                // Index of the face's first corner, taken before the four corners are added.
                const std::uint32_t base = std::uint32_t(corners.size());
                const float quad[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
                for (const auto& q : quad)
                {
                    Vector3f v;
                    // The face is flat along axis, and the other two coordinates take the quad's
                    // corners. For axis 0 and side -0.5 the corners are (-0.5, q0, q1). Both sides
                    // of an axis get the same winding, so culling by winding would keep or drop
                    // the two together.
                    v[axis] = side;
                    v[(axis + 1) % 3] = q[0];
                    v[(axis + 2) % 3] = q[1];
                    corners.push_back(v);
                }
                // Two triangles over the corners 0, 1, 2 and 0, 2, 3 of this face.
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
        // Colours are given per vertex, so the one colour is repeated 24 times to match the vertex
        // count.
        std::vector<unsigned char> colors;
        for (size_t v = 0; v < corners.size(); ++v)
            colors.insert(colors.end(), kCubeMeshColor, kCubeMeshColor + 4);
        cube->SetVertices(corners.data(), std::uint32_t(corners.size()));
        cube->SetColors32(colors.data(), std::uint32_t(corners.size()));
        cube->SetIndices(indices.data(), std::uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
        return cube;
    }

    // Draws the four cubes in one frame and hands back the picture and the draw counts. It returns
    // void with an out parameter because the fatal ASSERT macros need a void function. Everything
    // it needs is made and destroyed inside, so two calls with different settings do not share
    // objects.
    static void DrawCubes(const char* shaderName, bool instancing, MeshCubesDraw& out)
    {
        View view;
        ASSERT_TRUE(MakeView(view));
        const auto shader = s->shaders.find(shaderName);
        ASSERT_NE(shader, s->shaders.end()) << shaderName;
        Material* material = Material::CreateMaterial(shader->second, 0);
        Mesh* cube = MakeCube();
        GameObject* go = CreateGameObjectWithComponents("Cubes", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        ParticleSystem* system = go->QueryComponent<ParticleSystem>();
        ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(system, nullptr);
        ASSERT_NE(renderer, nullptr);
        // Slot 0 is the particles' material and slot 1 the trail's. Here only slot 0 is filled.
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        renderer->SetRenderMode(kParticleRenderMesh);
        // World alignment keeps the cubes square to the axes, so each one projects to a plain
        // square on the screen.
        renderer->EditSettings().m_RenderAlignment = kParticleAlignWorld;
        // The one setting that separates the expanded draw from the instanced draw in the tests.
        renderer->SetEnableGPUInstancing(instancing);
        renderer->SetMesh(0, cube);
        system->GetSettings().moveWithTransform = 1;
        ParticleStorage& storage = system->GetParticles();
        // Sized before the channels are written, since Get returns arrays that are indexed up to
        // this size.
        storage.SetSize(4);
        // The order has to match kCubeParticleColors and the index worked out in ExpectedCubes.
        const float places[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i)
        {
            // Sets each float channel that is present to 0, so rotation, velocity and the like
            // cannot affect the picture. Channels that are not present are skipped. The values
            // that matter are filled in afterwards, so this loop must come first.
            for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
                if (storage.IsPresent(ParticleStorage::FloatChannel(c)))
                    storage.Get(ParticleStorage::FloatChannel(c))[i] = 0.0f;
            storage.Get(ParticleStorage::kPositionX)[i] = places[i][0];
            storage.Get(ParticleStorage::kPositionY)[i] = places[i][1];
            // 0.25 units are 8 texels, so a particle centred on texel 16 covers 12 to 19.
            storage.Get(ParticleStorage::kStartSizeX)[i] = 0.25f;
            std::uint32_t packed = 0;
            // Copying the bytes keeps red, green, blue and alpha in that order in memory, whatever
            // the byte order of the machine.
            std::memcpy(&packed, kCubeParticleColors[i], 4);
            storage.Get(ParticleStorage::kColor)[i] = packed;
            storage.Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i);
        }
        // The particles were placed by hand and not simulated, so the transform data and the
        // bounds are brought up to date here. The bounds depend on the positions and sizes, so
        // this comes after the loop.
        system->UpdateTransformData();
        system->UpdateBounds();

        GetRenderManager().RenderTextureCameras();
        // The statistics are those of the latest frame, so they are read straight after the render
        // and before another frame can replace them.
        const ParticlePreparationStats& stats = GetLastParticlePreparationStats();
        out.instancedJobs = stats.instancedJobs;
        // Guards the access to the first request; without one the counts in out keep their 0.
        if (!stats.requests.empty())
        {
            out.vertexCount = stats.requests[0].vertexCount;
            out.indexCount = stats.requests[0].indexCount;
        }
        RenderTexture::SetActive(view.target);
        Image image(kSize, kSize, 4);
        // A failed read-back is recorded but does not return, so the objects below are still
        // destroyed.
        EXPECT_TRUE(s->device->ReadbackImage(&image, 0, 0, kSize, kSize, 0, 0));
        out.got.assign(image.GetImageData(), image.GetImageData() + kSize * kSize * 4);

        // The particle object goes before the mesh and the material that its renderer refers to.
        DestroyObjectHighLevel(go, true);
        DestroySingleObject(cube);
        DestroySingleObject(material);
        view.Destroy();
    }

    // Computes the picture in whole numbers, apart from the renderer, so a mistake in the drawing
    // code cannot also hide in the expectation.
    static Pixels ExpectedCubes()
    {
        // Says which column or row of cubes a texel belongs to: 0 for 12 to 19, 1 for 44 to 51,
        // and -1 for the background.
        auto cell = [](int v) { return v >= 12 && v < 20 ? 0 : (v >= 44 && v < 52 ? 1 : -1); };
        Pixels expected(size_t(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                unsigned char* p = &expected[(size_t(y) * kSize + x) * 4];
                const unsigned char background[4] = {51, 102, 153, 255};
                std::memcpy(p, background, 4);
                if (cell(x) < 0 || cell(y) < 0)
                    continue;
                // Row 0 of the read-back is the bottom of the view.
                const int i = cell(x) + 2 * cell(y);
                // The texel x = 45, y = 14 has cells 1 and 0, so i is 1, the lower right particle,
                // and the result is (200, 20, 10, 255).
                for (int k = 0; k < 4; ++k)
                    p[k] = (unsigned char)((kCubeParticleColors[i][k] * (kCubeMeshColor[k] + 1)) >> 8);
            }
        return expected;
    }
};

// An orthographic camera of size 1 ten units away sees two units across 64
// texels: 32 texels a unit. Particles of size 0.25 at (+-0.5, +-0.5) cover
// the texels 12..19 and 44..51 both ways, their edges on texel borders.
TEST_F(ParticlesOnMesa, FourParticlesDrawFourFlatQuads)
{
    // Prints the context's own error, which is the usual reason for a missing device.
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    View view;
    ASSERT_TRUE(MakeView(view));
    RenderTexture* target = view.target;
    Material* material = view.material;
    GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ParticleSystem* system = go->QueryComponent<ParticleSystem>();
    ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(renderer, nullptr);
    // The second slot is for the trail's material and stays empty in this test.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    system->GetSettings().moveWithTransform = 1;
    ParticleStorage& storage = system->GetParticles();
    // Storage is filled directly rather than by emission, so the places are the same in each run.
    storage.SetSize(4);
    const float places[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
            if (storage.IsPresent(ParticleStorage::FloatChannel(c)))
                storage.Get(ParticleStorage::FloatChannel(c))[i] = 0.0f;
        storage.Get(ParticleStorage::kPositionX)[i] = places[i][0];
        storage.Get(ParticleStorage::kPositionY)[i] = places[i][1];
        storage.Get(ParticleStorage::kStartSizeX)[i] = 0.25f;
        // White with full alpha. The expected colour is the material's alone.
        storage.Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
        storage.Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i);
    }
    system->UpdateTransformData();
    // Needed once, because the particles do not move between the two frames drawn below.
    system->UpdateBounds();

    // Visible outside the mask with no mask drawn (stencil 0): everywhere.
    for (std::int32_t mask : {0, 2})
    {
        SCOPED_TRACE(mask);
        // Changed on the same renderer between frames. The second frame must give the same four
        // quads, since no mask has been drawn for the particles to avoid.
        renderer->SetMaskInteraction(mask);
        GetRenderManager().RenderTextureCameras();
        // The read-back takes the active target, so the view's texture is made active after the
        // camera has rendered.
        RenderTexture::SetActive(target);
        Image image(kSize, kSize, 4);
        ASSERT_TRUE(s->device->ReadbackImage(&image, 0, 0, kSize, kSize, 0, 0));
        const Pixels got(image.GetImageData(), image.GetImageData() + kSize * kSize * 4);
        // The ranges exclude their upper end: 12 <= v < 20 are the 8 texels around 16, and 44 <= v
        // < 52 those around 48.
        auto inside = [](int v) { return (v >= 12 && v < 20) || (v >= 44 && v < 52); };
        Pixels expected(got.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                unsigned char* p = &expected[(size_t(y) * kSize + x) * 4];
                const bool particle = inside(x) && inside(y);
                // The flat colour (204, 153, 51) inside a quad and the camera's background (51,
                // 102, 153) elsewhere. Alpha is 255 in both.
                p[0] = particle ? 204 : 51;
                p[1] = particle ? 153 : 102;
                p[2] = particle ? 51 : 153;
                p[3] = 255;
            }
        // The picture is written to disk only when the variable is set, under a different name for
        // each mask so that the second does not replace the first.
        if (std::getenv("VZ_KEEP_PICTURES") != nullptr)
            GlesPictureSupport::WritePNG(mask == 0 ? "ParticlesOnMesa_four.png" : "ParticlesOnMesa_four_outside_mask.png", got, kSize, kSize);
        EXPECT_EQ(GlesPictureSupport::CompareImages(mask == 0 ? "ParticlesOnMesa_four" : "ParticlesOnMesa_four_outside_mask", got, expected, kSize, kSize, 0), 0);
    }

    DestroyObjectHighLevel(go, true);
    view.Destroy();
}

// The other quad modes drawn through the same frame: particles at fixed
// places, each mode seen by a camera that shows its shape, compared with
// the texel rectangles the test works out (edges on texel borders).
struct PlacedParticle
{
    // World position. DrawAndCompare copies the coordinates one by one into the storage channels.
    Vector3f position;
    float size;
    // Affects the picture only for stretched quads; the other cases leave it at 0.
    Vector3f velocity;
};
struct TexelRect
{
    // Texel bounds with the upper end excluded, so {12, 20, 44, 52} is a square of 8 by 8 texels.
    // Row numbers count from the bottom of the view.
    int x0, x1, y0, y1;
};
// One camera, one render mode and the rectangles it should fill. The tests write these as brace
// lists, so the order of the fields is part of each case.
struct QuadModeCase
{
    // Also the end of the picture's name, so each case needs its own.
    const char* name;
    std::uint16_t mode;
    Vector3f cameraPosition;
    // In radians: the cases use 1.5707964, a quarter turn.
    Vector3f cameraEuler;
    // Units of length per unit of speed for stretched quads. The length scale is not part of the
    // case; DrawAndCompare fixes it at 2.
    float velocityScale;
    std::vector<PlacedParticle> particles;
    // The drawn area is the union of these. A texel outside them must have the background colour,
    // so stray drawing fails as well.
    std::vector<TexelRect> covered;
};

// Inherits the device setup and the view, and adds one routine that runs a case from start to
// finish.
class QuadModesOnMesa : public ParticlesOnMesa
{
protected:
    // Makes the scene from the case, renders one frame and compares it with the picture made from
    // the rectangles. Being void, it can use fatal assertions; these leave the routine but not the
    // calling test.
    void DrawAndCompare(const QuadModeCase& c)
    {
        SCOPED_TRACE(c.name);
        View view;
        ASSERT_TRUE(MakeView(view));
        Transform* cameraTransform = view.cameraObject->QueryTransform();
        // MakeView placed the camera at (0, 0, -10) looking along z. Here it is moved and turned
        // to face the shape of this mode.
        cameraTransform->SetPosition(c.cameraPosition);
        cameraTransform->SetRotation(EulerToQuaternion(c.cameraEuler, kOrderDefault));
        GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        ParticleSystem* system = go->QueryComponent<ParticleSystem>();
        ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(system, nullptr);
        ASSERT_NE(renderer, nullptr);
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(view.material->GetInstanceID(), 0);
        renderer->SetRenderMode(c.mode);
        renderer->EditSettings().m_VelocityScale = c.velocityScale;
        // Multiplies the particle's size into the length of a stretched quad: 0.25 x 2 adds 0.5
        // units.
        renderer->EditSettings().m_LengthScale = 2.0f;
        system->GetSettings().moveWithTransform = 1;
        ParticleStorage& storage = system->GetParticles();
        storage.SetSize(c.particles.size());
        for (size_t i = 0; i < c.particles.size(); ++i)
        {
            for (int k = 0; k < ParticleStorage::kFloatChannelCount; ++k)
                if (storage.IsPresent(ParticleStorage::FloatChannel(k)))
                    storage.Get(ParticleStorage::FloatChannel(k))[i] = 0.0f;
            const PlacedParticle& q = c.particles[i];
            for (int a = 0; a < 3; ++a)
            {
                // Adding a to the X channel relies on the X, Y and Z channels following one
                // another in the enumeration.
                storage.Get(ParticleStorage::FloatChannel(ParticleStorage::kPositionX + a))[i] = q.position[a];
                storage.Get(ParticleStorage::FloatChannel(ParticleStorage::kVelocityX + a))[i] = q.velocity[a];
            }
            storage.Get(ParticleStorage::kStartSizeX)[i] = q.size;
            storage.Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
            storage.Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i);
        }
        system->UpdateTransformData();
        system->UpdateBounds();

        GetRenderManager().RenderTextureCameras();
        // Tells a frame in which no particles were prepared apart from one that drew them in the
        // wrong place.
        ASSERT_FALSE(GetLastParticlePreparationStats().requests.empty());
        RenderTexture::SetActive(view.target);
        Image image(kSize, kSize, 4);
        ASSERT_TRUE(s->device->ReadbackImage(&image, 0, 0, kSize, kSize, 0, 0));
        const Pixels got(image.GetImageData(), image.GetImageData() + kSize * kSize * 4);
        Pixels expected(got.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                unsigned char* p = &expected[(size_t(y) * kSize + x) * 4];
                bool particle = false;
                // A texel covered by more than one rectangle counts once.
                for (const TexelRect& r : c.covered)
                    particle = particle || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
                p[0] = particle ? 204 : 51;
                p[1] = particle ? 153 : 102;
                p[2] = particle ? 51 : 153;
                p[3] = 255;
            }
        const std::string picture = std::string("ParticlesOnMesa_") + c.name;
        if (std::getenv("VZ_KEEP_PICTURES") != nullptr)
            GlesPictureSupport::WritePNG(picture + ".png", got, kSize, kSize);
        EXPECT_EQ(GlesPictureSupport::CompareImages(picture, got, expected, kSize, kSize, 0), 0);

        DestroyObjectHighLevel(go, true);
        view.Destroy();
    }
};

// 32 texels a unit, the view's centre on texel border 32; read-back row 0
// is the bottom of the view. A horizontal or vertical quad of size h has
// edges of h / sqrt(2): sizes 0.35355339 and 0.70710678 give 8 and 16
// texels.
const float kEightTexels = 0.35355339f, kSixteenTexels = 0.70710678f;

// Horizontal quads lie in the world's x-z plane: seen from above (screen
// right = world x, screen up = world z) they are squares.
TEST_F(QuadModesOnMesa, HorizontalBillboardsLieFlatUnderACameraLookingDown)
{
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    // The first particle is at x = -0.5 and z = 0.5, so its centre is column 16, row 48, and its 8
    // texels run from 12 to 19 and from 44 to 51. The second, at column 48 and row 16 with 16
    // texels, runs from 40 to 55 and from 8 to 23. Different sizes and places reveal a swapped or
    // mirrored axis.
    DrawAndCompare({"horizontal", kParticleRenderHorizontal, Vector3f(0, 10, 0), Vector3f(1.5707964f, 0, 0), 0.0f,
                    {{Vector3f(-0.5f, 0, 0.5f), kEightTexels, Vector3f(0, 0, 0)}, {Vector3f(0.5f, 0, -0.5f), kSixteenTexels, Vector3f(0, 0, 0)}},
                    {{12, 20, 44, 52}, {40, 56, 8, 24}}});
}

// Vertical quads stand upright and turn with a camera turned about the
// world's up axis: seen from +x (screen right = world z) they face it.
TEST_F(QuadModesOnMesa, VerticalBillboardsStandUprightFacingATurnedCamera)
{
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    // World z now gives the column and world y the row. The particle at y = 0.5 and z = -0.5 lands
    // on column 16, row 48, and the other on column 48, row 16, so the rectangles equal those of
    // the horizontal case.
    DrawAndCompare({"vertical", kParticleRenderVertical, Vector3f(10, 0, 0), Vector3f(0, -1.5707964f, 0), 0.0f,
                    {{Vector3f(0, 0.5f, -0.5f), kEightTexels, Vector3f(0, 0, 0)}, {Vector3f(0, -0.5f, 0.5f), kSixteenTexels, Vector3f(0, 0, 0)}},
                    {{12, 20, 44, 52}, {40, 56, 8, 24}}});
}

// Stretched quads reach back from the particle against its velocity, as
// long as speed x 0.25 + size x 2 and as wide as the particle: speed 1 and
// size 0.25 give 0.75 units (24 texels), one along x and one along -y.
TEST_F(QuadModesOnMesa, StretchedBillboardsReachBackAlongTheirVelocity)
{
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    // The quad ends at the particle's centre and extends behind it. The first has its centre at
    // column 48 and moves right, so it covers columns 24 to 47. The second has its centre at row
    // 32 - 24 = 8 and moves down, so it covers rows 8 to 31. Across the velocity each is 8 texels
    // wide.
    DrawAndCompare({"stretched", kParticleRenderStretched, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 0.25f,
                    {{Vector3f(0.5f, 0.5f, 0), 0.25f, Vector3f(1, 0, 0)}, {Vector3f(-0.5f, -0.75f, 0), 0.25f, Vector3f(0, -1, 0)}},
                    {{24, 48, 44, 52}, {12, 20, 8, 32}}});
}

// One horizontal ribbon through three particles at x = -0.75, 0 and 0.75,
// 1 unit wide, drawn with the flat colour shader as the renderer's second
// material (its particles not drawn): the texels 8..55 across and the rows
// 16..47, nothing else.
TEST_F(ParticlesOnMesa, ARibbonOfThreeParticlesCoversItsRows)
{
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    View view;
    ASSERT_TRUE(MakeView(view));
    RenderTexture* target = view.target;
    Material* material = view.material;
    GameObject* go = CreateGameObjectWithComponents("Ribbon", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ParticleSystem* system = go->QueryComponent<ParticleSystem>();
    ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(renderer, nullptr);
    renderer->SetMaterialCount(2);
    // Index 1 is the trail's material. Slot 0 stays empty, which is fine here because the render
    // mode below draws no particles.
    renderer->SetMaterial(material->GetInstanceID(), 1);
    renderer->SetRenderMode(kParticleRenderNone);
    system->GetSettings().moveWithTransform = 1;
    // A reference to the system's own module, so the two settings below act on it directly.
    TrailModule& trail = system->GetModules().trail;
    trail.enabled = true;
    // Mode 1 joins the particles into a ribbon, instead of a trail behind each one.
    trail.mode = 1;
    ParticleStorage& storage = system->GetParticles();
    storage.SetSize(3);
    for (int i = 0; i < 3; ++i)
    {
        for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
            if (storage.IsPresent(ParticleStorage::FloatChannel(c)))
                storage.Get(ParticleStorage::FloatChannel(c))[i] = 0.0f;
        // Gives -0.75, 0 and 0.75, which are columns 8, 32 and 56, the two ends and the middle of
        // the ribbon.
        storage.Get(ParticleStorage::kPositionX)[i] = -0.75f + 0.75f * float(i);
        // The size sets the ribbon's width: 1 unit is 32 texels, 16 on either side of the centre
        // row 32.
        storage.Get(ParticleStorage::kStartSizeX)[i] = 1.0f;
        // The oldest first: left to right.
        storage.Get(ParticleStorage::kAgePercent)[i] = 30.0f - 10.0f * float(i);
        // With the zero left by the loop above, the particle would have no usable lifetime; 1
        // gives it a lifetime of one.
        storage.Get(ParticleStorage::kInvStartLifetime)[i] = 1.0f;
        storage.Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
        storage.Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i);
    }
    system->UpdateTransformData();
    system->UpdateBounds();

    GetRenderManager().RenderTextureCameras();
    // One request for the whole ribbon, not one for each particle or segment.
    EXPECT_EQ(GetLastParticlePreparationStats().trailRequests, 1);
    RenderTexture::SetActive(target);
    Image image(kSize, kSize, 4);
    ASSERT_TRUE(s->device->ReadbackImage(&image, 0, 0, kSize, kSize, 0, 0));
    const Pixels got(image.GetImageData(), image.GetImageData() + kSize * kSize * 4);
    Pixels expected(got.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            unsigned char* p = &expected[(size_t(y) * kSize + x) * 4];
            // Columns 8 to 55 lie between the outer particles, so the ribbon must not reach past
            // its end points.
            const bool ribbon = x >= 8 && x < 56 && y >= 16 && y < 48;
            p[0] = ribbon ? 204 : 51;
            p[1] = ribbon ? 153 : 102;
            p[2] = ribbon ? 51 : 153;
            p[3] = 255;
        }
    if (std::getenv("VZ_KEEP_PICTURES") != nullptr)
        GlesPictureSupport::WritePNG("ParticlesOnMesa_ribbon.png", got, kSize, kSize);
    EXPECT_EQ(GlesPictureSupport::CompareImages("ParticlesOnMesa_ribbon", got, expected, kSize, kSize, 0), 0);

    DestroyObjectHighLevel(go, true);
    view.Destroy();
}

// Expanded copies with the vertex colour of the clear shader.
TEST_F(ParticlesOnMesa, FourMeshParticlesDrawExpandedCubes)
{
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    MeshCubesDraw draw;
    // A fatal failure inside DrawCubes returns only from that function. This wrapper stops the
    // test too, so the checks below do not run on a half-filled result.
    ASSERT_NO_FATAL_FAILURE(DrawCubes("Hidden/InternalClear", false, draw));
    // Four copies of the cube in one request: 4 x 24 vertices, and 4 x 36 = 144 indices on the
    // next line.
    EXPECT_EQ(96u, draw.vertexCount);
    EXPECT_EQ(144u, draw.indexCount);
    if (std::getenv("VZ_KEEP_PICTURES") != nullptr)
        GlesPictureSupport::WritePNG("ParticlesOnMesa_mesh_cubes.png", draw.got, kSize, kSize);
    EXPECT_EQ(GlesPictureSupport::CompareImages("ParticlesOnMesa_mesh_cubes", draw.got, ExpectedCubes(), kSize, kSize, 1), 0);
}

// The particle shader's instanced variant: the same cubes drawn as four
// instances of the mesh from their instance records give the picture of
// the expanded copies of the same shader.
TEST_F(ParticlesOnMesa, InstancedMeshParticlesDrawTheExpandedPicture)
{
    ASSERT_NE(s->device, nullptr) << s->context.Error();
    // Each result comes from its own call with its own scene; shader, mesh and particles are the
    // same and only the instancing switch differs.
    MeshCubesDraw expanded, instanced;
    ASSERT_NO_FATAL_FAILURE(DrawCubes("Particles/Vertex Color", false, expanded));
    ASSERT_NO_FATAL_FAILURE(DrawCubes("Particles/Vertex Color", true, instanced));
    // The job counts prove that the two draws took different paths. Without them a silent fall
    // back to expanded copies would still give equal pictures.
    EXPECT_EQ(0, expanded.instancedJobs);
    EXPECT_EQ(96u, expanded.vertexCount);
    EXPECT_EQ(1, instanced.instancedJobs);
    if (std::getenv("VZ_KEEP_PICTURES") != nullptr)
    {
        GlesPictureSupport::WritePNG("ParticlesOnMesa_mesh_cubes_expanded.png", expanded.got, kSize, kSize);
        GlesPictureSupport::WritePNG("ParticlesOnMesa_mesh_cubes_instanced.png", instanced.got, kSize, kSize);
    }
    // The expanded picture is checked against the computed one first. The instanced picture is
    // then compared with the expanded one, so a failure in the second check alone points to the
    // instanced path.
    EXPECT_EQ(GlesPictureSupport::CompareImages("ParticlesOnMesa_mesh_cubes_expanded", expanded.got, ExpectedCubes(), kSize, kSize, 1), 0);
    EXPECT_EQ(GlesPictureSupport::CompareImages("ParticlesOnMesa_mesh_cubes_instanced", instanced.got, expanded.got, kSize, kSize, 1), 0);
}

}
