// Camera set-up, clears, the sky and the render loop on the OpenGL ES device
// over Mesa's software rasteriser, drawing into 64 x 64 render textures with
// the engine's own shaders from the built player data; every picture is
// compared with one the test computes, the lit scene with a kept reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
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
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Tests/LightProbesTestSupport.h"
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
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/RenderContext.h"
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

namespace CameraRenderSetupOnMesaTestsFile
{
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);

const int kSize = 64;
typedef std::vector<unsigned char> Pixels;

int32_t s_RenderingApi = 3;

uint8_t Byte(float value) { return (uint8_t)std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f); }

// One Mesa context and GLES device for the suite, with the engine's shaders
// loaded from the built data; each test makes its own targets and objects.
class CameraOnMesa : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s = new Suite();
        GlesPictureSupport::InstallFormatServices();
        if (!s->context.Ok())
            return;
        s->savedCaps = GetGraphicsCaps();
        s->savedApi = GetGfxDeviceModuleSlots().renderingApi;
        GetGfxDeviceModuleSlots().renderingApi = [] { return s_RenderingApi; };
        s->device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        InitCallLayerGLES(s->device->GetCallLayer(), s->caps, 4);
        s->device->InitOnPreparedLayer(4);
        GetGraphicsCaps() = s->caps;
        s->previous = SetGfxDevice(s->device);
        if (GlobalShaderState::Get() == nullptr)
            GlobalShaderState::Create();
        s->device->BeginFrame();

        CreatePersistentManager();
        // The built-in resource table (registered by the tests that look up
        // the light volumes' meshes) names the default resources by their
        // player path.
        GetPersistentManager().SetPathRemap("Library/vezoz default resources",
                                            (std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources").c_str());
        s->Load(std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources", 200);
        s->Load(std::string(VZ_PLAYER_DATA_DIR) + "/Resources/vezoz_builtin_extra", 200);
        if (Shader* error = s->Find("Hidden/InternalErrorShader"))
            Shader::SetErrorShader(error);
    }
    static void TearDownTestSuite()
    {
        if (s->device != nullptr)
        {
            ReleaseViewportClearMaterial();
            Shader::SetErrorShader(nullptr);
            Shader::SetClearShader(nullptr);
            RenderTexture::SetActive(nullptr);
            // What the device made (pooled temporaries, the light volumes'
            // meshes) goes with it, before the objects it was made beside.
            EndRenderContextOf(*s->device);
            s->shaders.clear();
            // What else the built-in resource table loaded on demand (the
            // spot lights' default cookie) holds a texture of this device.
            RegisterBuiltinResources();
            DestroyAllBuiltinResources();
            LoadedFileObjects::DestroyAll(s->loaded);
            DestroyPersistentManager();
            s->device->EndFrame();
            SetGfxDevice(s->previous);
            DeleteGfxDevice(s->device);
            SetCurrentCallLayer(nullptr);
            GetGraphicsCaps() = s->savedCaps;
            GetGfxDeviceModuleSlots().renderingApi = s->savedApi;
        }
        delete s;
        s = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s->device, nullptr) << s->context.Error();
        ASSERT_NE(s->Find("Hidden/InternalClear"), nullptr);
        Shader::SetClearShader(s->Find("Hidden/InternalClear"));
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (GameObject* go : m_Objects)
            DestroyObjectHighLevel(go, true);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Objects.clear();
        m_Made.clear();
        GetGraphicsCaps() = m_SavedCaps;
        Shader::SetClearShader(s->Find("Hidden/InternalClear"));
    }

    // Compares with a kept 64 x 64 picture (VZ_REWRITE_REFERENCE_IMAGES=1
    // writes the drawn one there instead): at most one pixel in perPixels
    // (0.1% by default) may differ by more than 2 of 255.
    static void ExpectKeptPicture(const Pixels& got, const std::string& reference, const char* name, int perPixels = 1000)
    {
        const char* rewrite = std::getenv("VZ_REWRITE_REFERENCE_IMAGES");
        if (rewrite != nullptr && std::string(rewrite) == "1")
            GlesPictureSupport::WritePNG(reference, got, kSize, kSize);
        appshell::Image kept;
        std::string error;
        ASSERT_TRUE(appshell::ReadPngImageFile(reference, kept, error)) << error;
        ASSERT_EQ(kept.width, kSize);
        ASSERT_EQ(kept.height, kSize);
        // The file's rows run top-down, the read-back's bottom-up.
        Pixels expected(got.size());
        for (int y = 0; y < kSize; ++y)
            std::copy_n(&kept.rgba[(size_t)(kSize - 1 - y) * kSize * 4], kSize * 4, &expected[(size_t)y * kSize * 4]);
        ExpectAlike(got, expected, name, perPixels);
    }
    // The same rule between two drawn pictures.
    static void ExpectAlike(const Pixels& got, const Pixels& expected, const char* name, int perPixels = 1000)
    {
        ASSERT_EQ(got.size(), expected.size());
        int beyond = 0;
        for (size_t p = 0; p < got.size(); p += 4)
            for (size_t c = 0; c < 4; ++c)
                if (std::abs((int)got[p + c] - (int)expected[p + c]) > 2)
                {
                    ++beyond;
                    break;
                }
        EXPECT_LE(beyond * perPixels, kSize * kSize) << beyond << " pixels differ from " << name;
        if (beyond * perPixels > kSize * kSize)
            GlesPictureSupport::CompareImages(name, got, expected, kSize, kSize, 2);
    }

    GfxDeviceGLES& Device() { return *s->device; }
public:
    // For scene helpers outside the fixture.
    Shader* FindShaderFor(const std::string& name) const { return s->Find(name); }
    Camera* NewCameraFor(RenderTexture* target) { return NewCamera(target); }
    Material* NewMaterialFor(const char* shader) { return NewMaterial(shader); }
    Mesh* BuiltinMeshFor(int64_t localID) { return BuiltinMesh(localID); }
    GameObject* NewMeshObjectFor(Mesh* mesh, Material* material, const Vector3f& position, const Quaternionf& rotation)
    {
        return NewMeshObject(mesh, material, position, rotation);
    }
    Light* NewLightFor(int32_t type, const ColorRGBAf& color, const Vector3f& position, const Quaternionf& rotation)
    {
        return NewLight(type, color, position, rotation);
    }

protected:
    // Destroyed after the test.
    void Keep(Object* object) { m_Made.push_back(object); }
    void Keep(GameObject* go) { m_Objects.push_back(go); }

    RenderTexture* NewTarget(int32_t size, bool mips = false, int32_t colorFormat = 0)
    {
        RenderTexture* t = CreateObjectOfType<RenderTexture>();
        t->Reset();
        t->SetWidth(size);
        t->SetHeight(size);
        t->SetColorFormat(colorFormat);
        t->SetMipMap(mips);
        t->SetGenerateMips(false);
        m_Made.push_back(t);
        EXPECT_TRUE(t->Create());
        return t;
    }

    Camera* NewCamera(RenderTexture* target)
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(go);
        Camera* camera = go->QueryComponent<Camera>();
        camera->SetTargetTexture(target->GetInstanceID());
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);
        return camera;
    }

    Texture2D* SolidTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        m_Made.push_back(texture);
        texture->InitTexture(2, 2, 4, 0, 1, 1);
        ImageReference image;
        texture->GetWriteImage(&image, 0, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                uint8_t* p = image.GetRowPtr(y) + x * 4;
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
        texture->Apply(false, false);
        return texture;
    }

    Material* NewMaterial(const char* shader)
    {
        Shader* found = s->Find(shader);
        EXPECT_NE(found, nullptr) << shader;
        Material* material = Material::CreateMaterial(found, 0);
        m_Made.push_back(material);
        return material;
    }

    // The active target's pixels, bottom row first.
    Pixels Read()
    {
        Image image(kSize, kSize, 4);
        EXPECT_TRUE(Device().ReadbackImage(&image, 0, 0, kSize, kSize, 0, 0));
        return Pixels(image.GetImageData(), image.GetImageData() + kSize * kSize * 4);
    }

    // The scene of the sprite-run pictures: two sprites of one texel colour,
    // tinted, over a solid clear, seen by an orthographic camera of size 1
    // ten units away into a target without depth, with dynamic batching on.
    struct SpriteRunScene
    {
        BuildSettings* build = nullptr;
        Object* previousBuild = nullptr;
        RenderTexture* target = nullptr;
        Camera* camera = nullptr;
        Texture2D* texture = nullptr;
        Sprite* sprite = nullptr;
        SpriteRenderer* renderers[2] = {};
        std::vector<GameObject*> objects;
    };
    SpriteRunScene BeginSpriteRun(const ColorRGBAf& background, const uint8_t (&texel)[3], const ColorRGBAf (&tints)[2])
    {
        SpriteRunScene scene;
        scene.build = CreateObjectOfType<BuildSettings>(kMemManager);
        scene.build->enableDynamicBatching = true;
        scene.previousBuild = GetManagerFromSlotOrNull(kBuildSettingsSlot);
        SetManagerInSlot(kBuildSettingsSlot, scene.build);
        scene.target = NewTarget(kSize);
        scene.target->Release();
        scene.target->SetDepthFormat(0);
        EXPECT_TRUE(scene.target->Create());
        scene.camera = NewCamera(scene.target);
        scene.camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
        scene.camera->SetOrthographic(true);
        scene.camera->SetOrthographicSize(1.0f);
        scene.camera->SetClearFlags(kCameraClearSolidColor);
        scene.camera->SetBackgroundColor(background);
        scene.texture = SolidTexture(texel[0], texel[1], texel[2]);
        scene.sprite = Sprite::Create(scene.texture, Rectf(0, 0, 2, 2), Vector2f(0, 0), 1.0f, 0, 0, Vector4f(0, 0, 0, 0), false);
        Material* material = NewMaterial("Vezoz/Sprite");
        for (int i = 0; i < 2; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
            go->QueryTransform()->SetPosition(i == 0 ? Vector3f(-1, -1, 0) : Vector3f(-0.5f, -0.5f, 0));
            go->QueryTransform()->SetLocalScale(i == 0 ? Vector3f(0.75f, 1, 1) : Vector3f(0.5f, 0.5f, 1));
            SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>();
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->SetSprite(scene.sprite->GetInstanceID());
            renderer->SetColor(tints[i]);
            renderer->SetSortingOrder(i);
            scene.renderers[i] = renderer;
            scene.objects.push_back(go);
        }
        return scene;
    }
    // The vertices batched for one frame of the scene, and its pixels.
    uint64_t DrawSpriteRunFrame(const SpriteRunScene& scene, Pixels& pixels)
    {
        const uint64_t before = Device().GetFrameStats().dynamicBatchedVertices;
        GetRenderManager().RenderTextureCameras();
        const uint64_t batched = Device().GetFrameStats().dynamicBatchedVertices - before;
        RenderTexture::SetActive(scene.target);
        pixels = Read();
        RenderTexture::SetActive(nullptr);
        return batched;
    }
    void EndSpriteRun(SpriteRunScene& scene)
    {
        for (GameObject* go : scene.objects)
            DestroyObjectHighLevel(go, true);
        scene.camera->SetTargetTexture(0);
        DestroySingleObject(scene.sprite);
        SetManagerInSlot(kBuildSettingsSlot, scene.previousBuild);
        DestroySingleObject(scene.build);
    }

    static Pixels Picture(const std::function<void(int, int, unsigned char*)>& texel)
    {
        Pixels out((size_t)kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                texel(x, y, &out[((size_t)y * kSize + x) * 4]);
        return out;
    }

    static void Fill(unsigned char* p, const uint8_t (&c)[4])
    {
        for (int i = 0; i < 4; ++i)
            p[i] = c[i];
    }

    void FillTarget(const ColorRGBAf& color)
    {
        Device().DisableScissor();
        Device().SetViewport(RectInt(0, 0, kSize, kSize));
        Device().Clear(7, color, 1.0f, 0);
    }

    Mesh* BuiltinMesh(int64_t localID)
    {
        const std::string resources = std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources";
        return PPtr<Mesh>(GetPersistentManager().InstanceIDForPathAndLocalID(core::string(resources.c_str()), localID))
            .ResolveChecked();
    }

    GameObject* NewMeshObject(Mesh* mesh, Material* material, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject* go = CreateGameObjectWithComponents("Mesh", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(go);
        go->QueryTransform()->SetPosition(position);
        go->QueryTransform()->SetRotation(rotation);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        return go;
    }

    Light* NewLight(int32_t type, const ColorRGBAf& color, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        m_Objects.push_back(go);
        go->QueryTransform()->SetPosition(position);
        go->QueryTransform()->SetRotation(rotation);
        Light* light = go->QueryComponent<Light>();
        light->SetType(type);
        light->SetColor(color);
        light->SetIntensity(1.0f);
        return light;
    }

    // A cylinder along x from 0 to 2 whose second half follows a bone at
    // x = 1 turned 90 degrees about z, lit by a directional light, drawn
    // through the loop by a camera of its own (m_CylinderCamera, into
    // m_CylinderTarget); null when the lit shader is missing.
    SkinnedMeshRenderer* RenderBentCylinder()
    {
        const int kRound = 16, kRings = 17;
        const float kRadius = 0.3f;
        std::vector<Vector3f> positions, normals;
        std::vector<BoneWeights4> weights;
        for (int ring = 0; ring < kRings; ++ring)
        {
            const float x = 2.0f * float(ring) / float(kRings - 1);
            // Blends from the first bone to the second between x = 0.75 and 1.25.
            const float second = std::min(1.0f, std::max(0.0f, (x - 0.75f) / 0.5f));
            for (int k = 0; k < kRound; ++k)
            {
                const float a = 6.2831853f * float(k) / float(kRound);
                normals.push_back(Vector3f(0, std::cos(a), std::sin(a)));
                positions.push_back(Vector3f(x, kRadius * std::cos(a), kRadius * std::sin(a)));
                BoneWeights4 w;
                w.weight[0] = 1.0f - second, w.boneIndex[0] = 0;
                w.weight[1] = second, w.boneIndex[1] = 1;
                weights.push_back(w);
            }
        }
        std::vector<uint32_t> indices;
        for (int ring = 0; ring + 1 < kRings; ++ring)
            for (int k = 0; k < kRound; ++k)
            {
                const uint32_t a = uint32_t(ring * kRound + k), b = uint32_t(ring * kRound + (k + 1) % kRound);
                for (uint32_t i : {a, b, a + kRound, b, b + kRound, a + kRound})
                    indices.push_back(i);
            }
        Mesh* mesh = CreateObjectOfType<Mesh>();
        Keep(static_cast<Object*>(mesh));
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
        mesh->SetBoneWeights(weights.data(), uint32_t(weights.size()));
        Matrix4x4f poses[2];
        poses[1].SetTranslate(Vector3f(-1, 0, 0));
        mesh->SetBindPoses(poses, 2);

        GameObject* root = CreateGameObjectWithComponents("Bone0", "Transform", nullptr);
        GameObject* elbow = CreateGameObjectWithComponents("Bone1", "Transform", nullptr);
        Keep(root);
        elbow->QueryTransform()->SetParent(root->QueryTransform());
        elbow->QueryTransform()->SetPosition(Vector3f(1, 0, 0));
        elbow->QueryTransform()->SetRotation(FromToRotation(Vector3f(1, 0, 0), Vector3f(0, 1, 0)));
        GameObject* go = CreateGameObjectWithComponents("Skinned", "Transform", "SkinnedMeshRenderer", nullptr);
        Keep(go);
        Material* lit = NewMaterial("Vezoz/Forward Lambert");
        EXPECT_NE(lit, nullptr);
        if (lit == nullptr)
            return nullptr;
        lit->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.9f, 0.8f, 0.6f, 1.0f));
        SkinnedMeshRenderer* renderer = go->QueryComponent<SkinnedMeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(lit->GetInstanceID(), 0);
        renderer->SetMesh(mesh);
        const InstanceID bones[2] = {root->QueryTransform()->GetInstanceID(), elbow->QueryTransform()->GetInstanceID()};
        renderer->SetBones(bones, 2);
        NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f(0, 0, 0),
                 FromToRotation(Vector3f(0, 0, 1), Vector3f(0.5f, -0.7f, 1.0f)));

        RenderTexture* target = m_CylinderTarget = NewTarget(kSize);
        Camera* camera = m_CylinderCamera = NewCamera(target);
        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.7f, 0.9f, -10));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.3f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
        RenderThroughLoop(*camera, target);
        return renderer;
    }
    RenderTexture* m_CylinderTarget = nullptr;
    Camera* m_CylinderCamera = nullptr;

    // Culls the scene for the camera, clears its target and draws the lists
    // through the forward loop; the target stays active for reading.
    void RenderThroughLoop(Camera& camera, RenderTexture* target, int32_t renderingPath = 1)
    {
        SceneCullResults results;
        camera.Cull(results);
        RenderLoop& loop = camera.GetRenderLoop();
        CreateRenderLoopContext(camera, results, &loop.context);
        camera.PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
        camera.ClearTarget(false);
        DoRenderLoop(loop, renderingPath, results, nullptr);
        ReleaseRenderLoopContext(loop);
        RenderTexture::SetActive(target);
    }

    // The picture against Runtime/Camera/Tests/data/<name>.png: more than 2 of
    // 255 in any channel may differ in at most 1 / perPixels of the pixels.
    // VZ_REWRITE_REFERENCE_IMAGES=1 writes the drawn picture there instead.
    // Graphics settings naming the halo and flare shaders, in the slot while it lives.
    struct BuiltinFeatureSettings
    {
        explicit BuiltinFeatureSettings(CameraOnMesa& test)
            : BuiltinFeatureSettings(test, {{kBuiltinShaderLightHalo, "Hidden/Internal-Halo"},
                                            {kBuiltinShaderLensFlare, "Hidden/Internal-Flare"}})
        {
        }
        BuiltinFeatureSettings(CameraOnMesa& test, std::initializer_list<std::pair<int32_t, const char*>> entries)
        {
            previous = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
            settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
            SetManagerInSlot(kGraphicsSettingsSlot, settings);
            for (const auto& entry : entries)
            {
                Shader* shader = test.FindShader(entry.second);
                EXPECT_NE(shader, nullptr) << entry.second;
                if (shader != nullptr)
                    settings->GetBuiltinShaderSettings(entry.first).m_Shader = ShaderPPtr(shader->GetInstanceID());
            }
        }
        ~BuiltinFeatureSettings()
        {
            SetManagerInSlot(kGraphicsSettingsSlot, previous);
            DestroySingleObject(settings);
        }
        Object* previous = nullptr;
        GraphicsSettings* settings = nullptr;
    };

public:
    // For settings helpers outside the fixture.
    typedef BuiltinFeatureSettings FeatureSettings;

protected:

    Camera* DarkCamera(RenderTexture* target)
    {
        Camera* camera = NewCamera(target);
        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -4));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.02f, 0.02f, 0.05f, 1.0f));
        return camera;
    }

    // The dark camera before a black cube of white specular colour at the
    // origin, which shows only what it reflects.
    Camera* ShinyCubeCamera(RenderTexture* target)
    {
        Camera* camera = DarkCamera(target);
        Material* shiny = NewMaterial("Vezoz/Forward Lambert");
        shiny->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0, 0, 0, 1));
        shiny->SetColor(GetPropertyNameId("_SpecColor"), ColorRGBAf(1, 1, 1, 1));
        NewMeshObject(BuiltinMesh(10202), shiny, Vector3f(0, 0, 0), Quaternionf::identity());
        return camera;
    }

    // A white disc fading to its rim, 16 x 16.
    Texture2D* BlobTexture()
    {
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        KeepObject(texture);
        texture->InitTexture(16, 16, 4, 0, 1, 1);
        ImageReference image;
        texture->GetWriteImage(&image, 0, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const float dx = (x + 0.5f) / 8.0f - 1.0f, dy = (y + 0.5f) / 8.0f - 1.0f;
                const float v = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                uint8_t* p = image.GetRowPtr(y) + x * 4;
                p[0] = p[1] = p[2] = p[3] = Byte(v);
            }
        texture->Apply(false, false);
        return texture;
    }

    // A 4 x 4 cube map of one colour per face (+x, -x, +y, -y, +z, -z),
    // destroyed when the test ends.
    Cubemap* FacesCubemap(const float (&faces)[6][3])
    {
        Cubemap* cube = CreateObjectOfType<Cubemap>(kMemTexture);
        KeepObject(cube);
        EXPECT_TRUE(cube->InitTexture(4, 4, 4, 0, 6, 1));
        for (int face = 0; face < 6; ++face)
        {
            ImageReference image;
            EXPECT_TRUE(cube->GetWriteImage(&image, face, 0));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    uint8_t* t = image.GetRowPtr(y) + x * 4;
                    t[0] = Byte(faces[face][0]), t[1] = Byte(faces[face][1]), t[2] = Byte(faces[face][2]), t[3] = 255;
                }
        }
        cube->Apply(false, false);
        return cube;
    }

    Shader* FindShader(const std::string& name) const { return s->Find(name); }
    // Destroyed when the test ends.
    void KeepObject(Object* object) { m_Made.push_back(object); }

    // A picture kept under the tests' data by its name.
    void ExpectMatchesReference(const std::string& name, const Pixels& got, int perPixels)
    {
        ExpectKeptPicture(got, std::string(VZ_TEST_DATA_DIR) + "/" + name + ".png", name.c_str(), perPixels);
    }

private:
    struct Suite
    {
        GlesTestContext context;
        GraphicsCaps caps;
        GraphicsCaps savedCaps;
        ConsoleCapture console;
        GfxDeviceGLES* device = nullptr;
        GfxDevice* previous = nullptr;
        int32_t (*savedApi)() = nullptr;
        std::map<std::string, Shader*> shaders;
        std::vector<InstanceID> loaded;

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
            // The built-in shaders sit at their fixed local ids.
            for (int64_t id : {17, 68, 69, 10101})
            {
                Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(core::string(path.c_str()), id));
                if (object != nullptr && object->Is<Shader>())
                    shaders[static_cast<Shader*>(object)->GetName()] = static_cast<Shader*>(object);
            }
        }
        Shader* Find(const std::string& name) const
        {
            const auto found = shaders.find(name);
            return found != shaders.end() ? found->second : nullptr;
        }
    };
    static inline Suite* s = nullptr;

    GraphicsCaps m_SavedCaps;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Made;
};

TEST_F(CameraOnMesa, CamerasClearTheirRectangleWithTheirFlagsAndTheBackgroundInLinearSpace)
{
    RenderTexture* target = NewTarget(kSize);
    const ColorRGBAf before(1.0f, 0.0f, 0.0f, 1.0f);
    const uint8_t red[4] = {255, 0, 0, 255};
    struct Case
    {
        const char* name;
        uint32_t clearFlags;
        ColorRGBAf background;
        Rectf viewport;
        int colorSpace;
        uint8_t cleared[4];
        bool touched;
    };
    // Linear 0.5 is about 0.214 (55 of 255); alpha stays 0.3 (77).
    const Case cases[] = {
        {"clear-sky-without-material", 1, ColorRGBAf(0, 0, 0, 0), Rectf(0, 0, 1, 1), 1, {0, 0, 0, 0}, true},
        {"clear-linear", 2, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.3f), Rectf(0, 0, 1, 1), 1, {55, 55, 55, 77}, true},
        {"clear-gamma", 2, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.3f), Rectf(0, 0, 1, 1), 0, {128, 128, 128, 77}, true},
        {"clear-right-half", 2, ColorRGBAf(0, 0, 1, 1), Rectf(0.5f, 0, 0.5f, 1), 0, {0, 0, 255, 255}, true},
        {"clear-depth-only", 3, ColorRGBAf(0, 0, 1, 1), Rectf(0, 0, 1, 1), 0, {0, 0, 0, 0}, false},
        {"clear-nothing", 4, ColorRGBAf(0, 0, 1, 1), Rectf(0, 0, 1, 1), 0, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        LightingTest::ScopedColorSpace space(c.colorSpace);
        Camera* camera = NewCamera(target);
        camera->SetClearFlags(c.clearFlags);
        camera->SetBackgroundColor(c.background);
        camera->SetNormalizedViewportRect(c.viewport);
        RenderTexture::SetActive(target);
        FillTarget(before);
        camera->PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
        camera->ClearTarget(false);
        const int firstX = (int)std::lround(c.viewport.x * kSize);
        const Pixels expected = Picture([&](int x, int, unsigned char* p) {
            Fill(p, c.touched && x >= firstX ? c.cleared : red);
        });
        EXPECT_LE(GlesPictureSupport::CompareImages(c.name, Read(), expected, kSize, kSize, 1), 1) << c.name;
        EXPECT_FALSE(Device().IsScissorEnabled()) << c.name;
    }
}

TEST_F(CameraOnMesa, TheCameraValuesCarryTheDepthRangeAndScreenSize)
{
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    RenderTexture::SetActive(target);
    camera->PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
    const Vector4f z = GetBuiltinVector(Device(), "_ZBufferParams");
    EXPECT_NEAR(z.x, -3332.33f, 0.01f);
    EXPECT_NEAR(z.y, 3333.33f, 0.01f);
    EXPECT_NEAR(z.z, -3.332f, 0.001f);
    EXPECT_NEAR(z.w, 3.333f, 0.001f);
    const Vector4f screen = GetBuiltinVector(Device(), "_ScreenParams");
    EXPECT_EQ(screen.x, 64.0f);
    EXPECT_EQ(screen.y, 64.0f);
    EXPECT_FLOAT_EQ(screen.z, 1.0f + 1.0f / 64.0f);
    const Vector4f projection = GetBuiltinVector(Device(), "_ProjectionParams");
    EXPECT_FLOAT_EQ(projection.y, 0.3f);
    EXPECT_FLOAT_EQ(projection.w, 0.001f);
    EXPECT_EQ(Device().GetViewport().width, kSize);
}

TEST_F(CameraOnMesa, AViewportOffsetByOnePixelClearsOnlyItselfByScissorOrByTheClearQuad)
{
    RenderTexture* target = NewTarget(kSize);
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    const Pixels expected = Picture([&](int x, int y, unsigned char* p) {
        Fill(p, x >= 1 && y >= 1 && x < kSize - 1 && y < kSize - 1 ? green : red);
    });
    for (bool quad : {false, true})
    {
        GetGraphicsCaps().requiresQuadClears = quad;
        RenderTexture::SetActive(target);
        FillTarget(ColorRGBAf(1, 0, 0, 1));
        Device().SetViewport(RectInt(1, 1, kSize - 2, kSize - 2));
        EXPECT_FALSE(ViewportCoversRenderTarget(Device()));
        ClearRenderTargetsInViewport(7, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, *GlobalShaderState::Get());
        EXPECT_FALSE(Device().IsScissorEnabled());
        EXPECT_EQ(GlesPictureSupport::CompareImages(quad ? "clear-by-quad" : "clear-by-scissor", Read(), expected, kSize, kSize, 0), 0);
    }

    // Without the clear shader the quad path leaves the target as it was, silently.
    ConsoleCapture console;
    Shader::SetClearShader(nullptr);
    RenderTexture::SetActive(target);
    FillTarget(ColorRGBAf(1, 0, 0, 1));
    Device().SetViewport(RectInt(1, 1, kSize - 2, kSize - 2));
    ClearViewportWithQuad(7, ColorRGBAf(0, 1, 0, 1), *GlobalShaderState::Get());
    EXPECT_EQ(GlesPictureSupport::CompareImages("clear-without-shader", Read(),
                                                Picture([&](int, int, unsigned char* p) { Fill(p, red); }), kSize, kSize, 0),
              0);
    EXPECT_TRUE(console.lines.empty()) << console.lines.front();
}

TEST_F(CameraOnMesa, TheWholeMipLevelOfALargerTargetTakesThePlainClear)
{
    RenderTexture* target = NewTarget(256, true);
    GetGraphicsCaps().hasScissoredClears = false;
    GetGraphicsCaps().requiresQuadClears = false;
    Shader::SetClearShader(nullptr);
    RenderTexture::SetActive(target, 2);
    ASSERT_EQ(Device().GetViewport().width, kSize);
    EXPECT_TRUE(ViewportCoversRenderTarget(Device()));
    ClearRenderTargetsInViewport(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0, *GlobalShaderState::Get());
    const uint8_t blue[4] = {0, 0, 255, 255};
    EXPECT_EQ(GlesPictureSupport::CompareImages("clear-mip-2", Read(), Picture([&](int, int, unsigned char* p) { Fill(p, blue); }),
                                                kSize, kSize, 0),
              0);
}

TEST_F(CameraOnMesa, ASixSidedSkyShowsEachFaceAlongItsAxis)
{
    RenderTexture* target = NewTarget(kSize);
    Material* sky = NewMaterial("Skybox/6 Sided");
    ASSERT_NE(sky, nullptr);
    struct Face
    {
        const char* property;
        uint8_t color[4];
        Vector3f axis;
    };
    const Face faces[] = {
        {"_FrontTex", {255, 0, 0, 255}, Vector3f(0, 0, 1)},   {"_BackTex", {0, 255, 0, 255}, Vector3f(0, 0, -1)},
        {"_LeftTex", {0, 0, 255, 255}, Vector3f(1, 0, 0)},    {"_RightTex", {255, 255, 0, 255}, Vector3f(-1, 0, 0)},
        {"_UpTex", {0, 255, 255, 255}, Vector3f(0, 1, 0)},    {"_DownTex", {255, 0, 255, 255}, Vector3f(0, -1, 0)},
    };
    for (const Face& f : faces)
        sky->SetTexture(GetPropertyNameId(f.property), SolidTexture(f.color[0], f.color[1], f.color[2])->GetInstanceID());

    for (bool orthographic : {false, true})
        for (const Face& f : faces)
        {
            Camera* camera = NewCamera(target);
            camera->SetOrthographic(orthographic);
            camera->SetFieldOfView(90.0f);
            Transform& transform = *camera->GetGameObject().QueryComponent<Transform>();
            transform.SetPosition(Vector3f(3.0f, -2.0f, 7.0f));
            transform.SetRotation(f.axis.z < -0.5f ? Quaternionf(0.0f, 1.0f, 0.0f, 0.0f)
                                                   : FromToRotation(Vector3f(0, 0, 1), f.axis));
            RenderTexture::SetActive(target);
            FillTarget(ColorRGBAf(0, 0, 0, 0));
            camera->PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
            RenderSkybox(sky, *camera);
            const Pixels pixels = Read();
            const unsigned char* centre = &pixels[((size_t)(kSize / 2) * kSize + kSize / 2) * 4];
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(centre[i], f.color[i], 1) << f.property << (orthographic ? " orthographic" : "") << " channel " << i;
            if (!orthographic)
            {
                // A perspective camera of 90 degrees sees one face across the whole view.
                const Pixels expected = Picture([&](int, int, unsigned char* p) { Fill(p, f.color); });
                EXPECT_LE(GlesPictureSupport::CompareImages(std::string("sky-") + f.property, pixels, expected, kSize, kSize, 1), 1);
            }
        }
}

TEST_F(CameraOnMesa, TheProceduralSkyDrawsItsSphereWithTheSunOffDuringProbeCaptures)
{
    RenderTexture* target = NewTarget(kSize);
    Material* sky = NewMaterial("Skybox/Procedural");
    ASSERT_NE(sky, nullptr);
    Camera* camera = NewCamera(target);
    camera->SetFieldOfView(60.0f);
    RenderTexture::SetActive(target);
    FillTarget(ColorRGBAf(0, 0, 0, 0));
    camera->PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
    RenderSkybox(sky, *camera);
    // Level with the horizon the sky is the middle of its gradient, opaque, everywhere.
    const Pixels pixels = Read();
    int opaque = 0;
    for (size_t p = 3; p < pixels.size(); p += 4)
        opaque += pixels[p] == 255 ? 1 : 0;
    EXPECT_EQ(opaque, kSize * kSize);


    // The scene's sun: its colour and the direction it shines from, none
    // while a reflection probe is being rendered.
    GameObject* sunObject = CreateGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
    sunObject->QueryComponent<Transform>()->SetRotation(FromToRotation(Vector3f(0, 0, 1), Vector3f(0, 1, 0)));
    Light* sun = sunObject->QueryComponent<Light>();
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    RenderSettings* settings = CreateObjectOfType<RenderSettings>(kMemManager);
    settings->Reset();
    settings->m_Sun = PPtr<Light>(sun->GetInstanceID());
    Object* previousSettings = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    SetManagerInSlot(kRenderSettingsSlot, settings);
    SetupSkyboxSun(*camera, Device());
    const Vector4f lit = GetBuiltinVector(Device(), "_LightColor0");
    const Vector4f from = GetBuiltinVector(Device(), "_WorldSpaceLightPos0");
    BeginReflectionProbeRendering();
    SetupSkyboxSun(*camera, Device());
    const Vector4f capturing = GetBuiltinVector(Device(), "_LightColor0");
    EndReflectionProbeRendering();
    SetManagerInSlot(kRenderSettingsSlot, previousSettings);
    DestroySingleObject(settings);
    DestroyObjectHighLevel(sunObject, true);

    EXPECT_GT(lit.x, 0.0f);
    EXPECT_GT(lit.x, lit.y);
    EXPECT_NEAR(from.y, -1.0f, 1e-5f);
    EXPECT_EQ(from.w, 0.0f);
    EXPECT_EQ(capturing.x, 0.0f);
    EXPECT_EQ(capturing.y, 0.0f);
    EXPECT_EQ(capturing.w, 0.0f);
}

TEST_F(CameraOnMesa, ASavedRenderStateBringsBackTheTargetViewportAndMatrices)
{
    RenderTexture* first = NewTarget(kSize);
    RenderTexture* second = NewTarget(32);
    RenderTexture::SetActive(first);
    Device().SetViewport(RectInt(3, 4, 20, 30));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Device().SetViewMatrix(view);
    GlobalShaderState& context = *GlobalShaderState::Get();
    // The depth texture with its scale-offset and texel-size vectors.
    ShaderTexturePropertyName depthName(GetPropertyNameId("_CameraDepthTexture"));
    const float scale[2] = {0.5f, 0.25f}, offset[2] = {0.125f, 0.0f};
    context.properties.SetTextureIdWithSize(depthName, first->GetInstanceID(), 64, 64, 1.0f / 64, 1.0f / 64);
    context.properties.SetTextureScaleOffset(depthName, scale, offset);
    auto vector = [&](const char* name) { return context.properties.GetVector(context.properties.FindVectorIndex(GetPropertyNameId(name))); };
    const Vector4f savedScaleOffset = vector("_CameraDepthTexture_ST"), savedTexelSize = vector("_CameraDepthTexture_TexelSize");
    ASSERT_EQ(savedScaleOffset, Vector4f(0.5f, 0.25f, 0.125f, 0.0f));
    SavedCameraRenderState saved;
    saved.Save(context, false);

    Camera* camera = NewCamera(second);
    camera->PrepareRenderStateCaptured(context, kCameraSetupBindTarget);
    const float otherScale[2] = {1.0f, 1.0f}, otherOffset[2] = {0.0f, 0.0f};
    context.properties.SetTextureIdWithSize(depthName, second->GetInstanceID(), 32, 32, 1.0f / 32, 1.0f / 32);
    context.properties.SetTextureScaleOffset(depthName, otherScale, otherOffset);
    ASSERT_EQ(Device().GetActiveRenderColorSurface(0), second->GetColorSurface());
    EXPECT_EQ(Device().GetViewport().width, 32);

    saved.Restore(context);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), first->GetColorSurface());
    const RectInt viewport = Device().GetViewport();
    EXPECT_EQ(viewport.x, 3);
    EXPECT_EQ(viewport.y, 4);
    EXPECT_EQ(viewport.width, 20);
    EXPECT_EQ(viewport.height, 30);
    EXPECT_EQ(Device().GetViewMatrix(), view);
    EXPECT_EQ(vector("_CameraDepthTexture_ST"), savedScaleOffset);
    EXPECT_EQ(vector("_CameraDepthTexture_TexelSize"), savedTexelSize);
    const int32_t depthOffset = context.properties.FindProperty(depthName.name);
    ASSERT_GE(depthOffset, 0);
    EXPECT_EQ(context.properties.GetTextureValue(depthOffset).textureId, first->GetInstanceID());
}

// The render-check scene through the render manager's walk of its off-screen
// cameras: an orthographic camera of size 1 ten units before the built-in
// cube with an unlit material. The cube's face covers the middle 32 x 32
// pixels of the 64 x 64 target; every pixel at least one pixel away from its
// edges is the background or the cube colour. VZ_WRITE_RENDER_CHECK=<file>
// saves the drawn picture as a PNG for a look.
TEST_F(CameraOnMesa, TheRenderManagersWalkDrawsTheRenderCheckCubeOverTheBackground)
{
    const uint8_t background[4] = {51, 102, 153, 255};
    const uint8_t cubeColor[4] = {230, 128, 26, 255};
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));

    const std::string resources = std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources";
    Mesh* cube = PPtr<Mesh>(GetPersistentManager().InstanceIDForPathAndLocalID(core::string(resources.c_str()), 10202))
                     .ResolveChecked();
    ASSERT_NE(cube, nullptr);
    Material* material = NewMaterial("Unlit/Color");
    material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(230 / 255.0f, 128 / 255.0f, 26 / 255.0f, 1.0f));
    GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go->QueryComponent<MeshFilter>()->SetSharedMesh(cube);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);

    GetRenderManager().RenderTextureCameras();
    RenderTexture::SetActive(target);
    const Pixels got = Read();
    // The pixels on either side of the face's edges keep what was drawn.
    auto edge = [](int v) { return v == 15 || v == 16 || v == 47 || v == 48; };
    const Pixels expected = Picture([&](int x, int y, unsigned char* p) {
        if (x >= 15 && x <= 48 && y >= 15 && y <= 48 && (edge(x) || edge(y)))
            std::copy_n(&got[((size_t)y * kSize + x) * 4], 4, p);
        else
            Fill(p, x >= 16 && x < 48 && y >= 16 && y < 48 ? cubeColor : background);
    });
    if (std::getenv("VZ_WRITE_RENDER_CHECK") != nullptr)
        GlesPictureSupport::WritePNG(std::getenv("VZ_WRITE_RENDER_CHECK"), got, kSize, kSize);
    EXPECT_LE(GlesPictureSupport::CompareImages("render-check-walk", got, expected, kSize, kSize, 1), 1);
    camera->SetTargetTexture(0);
    DestroyObjectHighLevel(go, true);
}
// The render-check scene's sprite through the same walk: a 2 x 2 texture at
// 8 pixels per unit, pivot at its lower left, at (-0.875, -0.875) covers
// pixels 4 to 11 both ways beside the cube.
TEST_F(CameraOnMesa, TheRenderManagersWalkDrawsASpriteRenderer)
{
    const uint8_t background[4] = {51, 102, 153, 255};
    const uint8_t spriteColor[4] = {26, 204, 77, 255};
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));

    Texture2D* texture = SolidTexture(spriteColor[0], spriteColor[1], spriteColor[2]);
    Sprite* sprite = Sprite::Create(texture, Rectf(0, 0, 2, 2), Vector2f(0, 0), 8.0f, 0, 0, Vector4f(0, 0, 0, 0), false);
    Material* material = NewMaterial("Vezoz/Sprite");
    GameObject* go = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
    go->QueryTransform()->SetPosition(Vector3f(-0.875f, -0.875f, 0));
    SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetSprite(sprite->GetInstanceID());

    GetRenderManager().RenderTextureCameras();
    RenderTexture::SetActive(target);
    const Pixels got = Read();
    auto edge = [](int v) { return v == 3 || v == 4 || v == 11 || v == 12; };
    const Pixels expected = Picture([&](int x, int y, unsigned char* p) {
        if (x >= 3 && x <= 12 && y >= 3 && y <= 12 && (edge(x) || edge(y)))
            std::copy_n(&got[((size_t)y * kSize + x) * 4], 4, p);
        else
            Fill(p, x >= 4 && x < 12 && y >= 4 && y < 12 ? spriteColor : background);
    });
    EXPECT_LE(GlesPictureSupport::CompareImages("render-check-sprite", got, expected, kSize, kSize, 1), 1);
    camera->SetTargetTexture(0);
    DestroyObjectHighLevel(go, true);
    DestroySingleObject(sprite);
}

// Three sprites of one white texture batched into one run, at 32 pixels a
// unit: an opaque wall over the whole view, a translucent green panel over
// its left half, an opaque red square over the middle. The square hides
// parts of both earlier sprites, which the batch cuts away (the run writes
// the wall's four pieces and the panel's three beside the three sprites'
// own four corners each) while the picture stays the one painted in order.
// With the renderers' own tint at half alpha nothing hides anything.
TEST_F(CameraOnMesa, StackedSpritesDrawTheSamePictureWithTheirHiddenPartsCutAway)
{
    const float background[3] = {0.0f, 0.0f, 0.0f};
    const float wall[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float panel[4] = {0.1f, 0.8f, 0.3f, 0.5f};
    const float square[4] = {0.8f, 0.1f, 0.3f, 1.0f};
    BuildSettings* build = CreateObjectOfType<BuildSettings>(kMemManager);
    build->enableDynamicBatching = true;
    Object* previousBuild = GetManagerFromSlotOrNull(kBuildSettingsSlot);
    SetManagerInSlot(kBuildSettingsSlot, build);
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(background[0], background[1], background[2], 1));
    Texture2D* texture = SolidTexture(255, 255, 255);
    Sprite* sprite = Sprite::Create(texture, Rectf(0, 0, 2, 2), Vector2f(0, 0), 1.0f, 0, 0, Vector4f(0, 0, 0, 0), false);
    Material* material = NewMaterial("Vezoz/Sprite");

    struct Case
    {
        const char* name;
        float ownTintAlpha;  // 1: no tint of the renderers' own
        uint64_t vertices;
    } cases[] = {{"opaque", 1.0f, 3 * 4 + 7 * 4}, {"own tint at half alpha", 0.5f, 3 * 4}};
    for (const Case& c : cases)
    {
        struct Placed
        {
            Vector3f at, scale;
            const float* color;
        } placed[] = {
            {Vector3f(-1, -1, 0), Vector3f(1, 1, 1), wall},
            {Vector3f(-1, -1, 0), Vector3f(0.5f, 1, 1), panel},
            {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 1), square},
        };
        std::vector<GameObject*> objects;
        for (int i = 0; i < 3; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
            go->QueryTransform()->SetPosition(placed[i].at);
            go->QueryTransform()->SetLocalScale(placed[i].scale);
            SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>();
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->SetSprite(sprite->GetInstanceID());
            const float* color = placed[i].color;
            renderer->SetColor(ColorRGBAf(color[0], color[1], color[2], color[3]));
            renderer->SetSortingOrder(i);
            if (c.ownTintAlpha != 1.0f)
                renderer->GetCustomPropertiesForWrite()->SetVector(GetPropertyNameId("_Color"), Vector4f(1, 1, 1, c.ownTintAlpha), 0);
            objects.push_back(go);
        }

        const uint64_t verticesBefore = Device().GetFrameStats().dynamicBatchedVertices;
        GetRenderManager().RenderTextureCameras();
        EXPECT_EQ(Device().GetFrameStats().dynamicBatchedVertices - verticesBefore, c.vertices) << c.name;
        RenderTexture::SetActive(target);
        const Pixels got = Read();
        auto edge = [](int v) { return v == 15 || v == 16 || v == 31 || v == 32 || v == 47 || v == 48; };
        const Pixels expected = Picture([&](int x, int y, unsigned char* p) {
            if (edge(x) || edge(y))
            {
                std::copy_n(&got[((size_t)y * kSize + x) * 4], 4, p);
                return;
            }
            // Painted in order, premultiplied over what lies below.
            float out[3] = {background[0], background[1], background[2]};
            auto over = [&](const float* color) {
                const float a = color[3] * c.ownTintAlpha;
                for (int i = 0; i < 3; ++i)
                    out[i] = color[i] * a + out[i] * (1.0f - a);
            };
            over(wall);
            if (x < 32)
                over(panel);
            if (x >= 16 && x < 48 && y >= 16 && y < 48)
                over(square);
            for (int i = 0; i < 3; ++i)
                p[i] = Byte(out[i]);
            p[3] = got[((size_t)y * kSize + x) * 4 + 3];
        });
        EXPECT_LE(GlesPictureSupport::CompareImages(std::string("stacked-sprites ") + c.name, got, expected, kSize, kSize, 2), 2) << c.name;
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
    }
    camera->SetTargetTexture(0);
    DestroySingleObject(sprite);
    SetManagerInSlot(kBuildSettingsSlot, previousBuild);
    DestroySingleObject(build);
}

// A wall over the left three quarters of the view and a square over its
// middle, one run drawn straight onto the camera's clear of a target without
// depth: from the third unchanged frame on, the run is copied from the
// picture the second frame took (nothing is batched) and the pixels stay
// those painted. Every change to what the run draws (a sprite moved or
// tinted, the background, the texture's texels uploaded or copied on the
// device) draws it again; a camera that clears nothing never takes the
// picture.
TEST_F(CameraOnMesa, AnUnchangedSpriteRunOverTheClearIsCopiedFromItsPicture)
{
    float background[3] = {0.0f, 0.0f, 0.5f};
    uint8_t texel[3] = {255, 255, 255};
    float wall[3] = {0.2f, 0.4f, 0.6f};
    float square[3] = {0.8f, 0.1f, 0.3f};
    int squareX = 16;
    SpriteRunScene scene = BeginSpriteRun(ColorRGBAf(background[0], background[1], background[2], 1), texel,
                                          {ColorRGBAf(wall[0], wall[1], wall[2], 1), ColorRGBAf(square[0], square[1], square[2], 1)});
    Camera* camera = scene.camera;
    Texture2D* texture = scene.texture;
    SpriteRenderer* const* renderers = scene.renderers;
    const std::vector<GameObject*>& objects = scene.objects;
    auto frame = [&](Pixels& pixels) { return DrawSpriteRunFrame(scene, pixels); };
    auto expected = [&](const Pixels& got) {
        auto edge = [&](int v) { return v == 47 || v == 48 || v == squareX - 1 || v == squareX || v == squareX + 31 || v == squareX + 32; };
        return Picture([&](int x, int y, unsigned char* p) {
            if (edge(x) || edge(y) || y == 15 || y == 16 || y == 47 || y == 48)
            {
                std::copy_n(&got[((size_t)y * kSize + x) * 4], 4, p);
                return;
            }
            const float* color = x >= squareX && x < squareX + 32 && y >= 16 && y < 48 ? square : x < 48 ? wall : nullptr;
            for (int i = 0; i < 3; ++i)
                p[i] = Byte(color != nullptr ? color[i] * texel[i] / 255.0f : background[i]);
            p[3] = 255;
        });
    };
    auto expectCopiedOnTheThirdFrame = [&](const char* after) {
        Pixels first, second, third;
        EXPECT_GT(frame(first), 0u) << after;
        EXPECT_LE(GlesPictureSupport::CompareImages(std::string("picture of the run after ") + after, first, expected(first), kSize, kSize, 2), 2)
            << after;
        EXPECT_GT(frame(second), 0u) << after;
        EXPECT_EQ(frame(third), 0u) << "copied from the picture, " << after;
        // The frame that takes the picture shows it too.
        EXPECT_TRUE(first == second) << after;
        EXPECT_TRUE(first == third) << after;
    };
    expectCopiedOnTheThirdFrame("the first frames");

    struct Change
    {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"a sprite moved",
         [&] {
             squareX = 8;
             objects[1]->QueryTransform()->SetPosition(Vector3f(-0.75f, -0.5f, 0));
         }},
        {"a sprite tinted",
         [&] {
             wall[1] = 0.9f;
             renderers[0]->SetColor(ColorRGBAf(wall[0], wall[1], wall[2], 1));
         }},
        {"the background changed",
         [&] {
             background[0] = 0.6f;
             camera->SetBackgroundColor(ColorRGBAf(background[0], background[1], background[2], 1));
         }},
        {"the texture uploaded again",
         [&] {
             texel[2] = 128;
             ImageReference image;
             texture->GetWriteImage(&image, 0, 0);
             for (int y = 0; y < 2; ++y)
                 for (int x = 0; x < 2; ++x)
                     std::copy_n(texel, 3, image.GetRowPtr(y) + x * 4);
             texture->Apply(false, false);
         }},
        {"a texture copied into it on the device",
         [&] {
             texel[0] = 64;
             ASSERT_TRUE(CopyTexture(SolidTexture(texel[0], texel[1], texel[2]), texture));
         }},
    };
    for (const Change& change : changes)
    {
        change.apply();
        expectCopiedOnTheThirdFrame(change.name);
    }

    camera->SetClearFlags(kCameraClearNothing);
    for (int i = 0; i < 3; ++i)
    {
        Pixels pixels;
        EXPECT_GT(frame(pixels), 0u) << "a camera that clears nothing, frame " << i;
    }
    EndSpriteRun(scene);
}

// The picture of a sprite run holds a pooled texture, which can go while it
// is held (at exit every object goes before the device does): the picture
// then lets go of it, the run is drawn again and pictured anew, and letting
// go of the picture touches nothing that went.
TEST_F(CameraOnMesa, ASpriteRunsPictureWhoseTextureWentDrawsTheRunAgain)
{
    SpriteRunScene scene =
        BeginSpriteRun(ColorRGBAf(0.0f, 0.0f, 0.5f, 1), {255, 255, 255}, {ColorRGBAf(0.2f, 0.4f, 0.6f, 1), ColorRGBAf(0.8f, 0.1f, 0.3f, 1)});
    auto frame = [&](Pixels& pixels) { return DrawSpriteRunFrame(scene, pixels); };
    // The pooled texture the picture holds: the one of its name that is lent.
    auto held = [] {
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindObjectsOfType(RenderTexture::GetTypeStatic(), textures, true);
        for (Object* object : textures)
        {
            RenderTexture* t = static_cast<RenderTexture*>(object);
            const std::vector<RenderTexture*> free = GetRenderBufferManager().textures.GetFreeTextures(t->GetDesc());
            if (std::string(t->GetName()) == "Covered Sprite Run" && std::find(free.begin(), free.end(), t) == free.end())
                return t;
        }
        return static_cast<RenderTexture*>(nullptr);
    };

    Pixels first, second, third;
    EXPECT_GT(frame(first), 0u);
    EXPECT_GT(frame(second), 0u);
    EXPECT_EQ(frame(third), 0u) << "copied from the picture";
    RenderTexture* picture = held();
    ASSERT_NE(picture, nullptr);

    DestroySingleObject(picture);
    // The same run came the frame before: the frame that draws it again
    // takes its picture again too.
    Pixels again[2];
    EXPECT_GT(frame(again[0]), 0u) << "the picture went: the run is drawn";
    EXPECT_EQ(frame(again[1]), 0u) << "and copied from a new picture";
    for (const Pixels& pixels : again)
        EXPECT_TRUE(pixels == first);
    ASSERT_NE(held(), nullptr);

    DestroySingleObject(held());
    GfxLogCapture log;
    ReleaseCoveredRunPicture();
    EXPECT_EQ(log.messages, std::vector<std::string>{});
    EXPECT_EQ(held(), nullptr);
    EndSpriteRun(scene);
}

// An opaque unlit cube half behind a transparent quad of alpha 0.5, seen by
// an orthographic camera of size 1 ten units away: the cube covers pixels
// 16..47 both ways, the quad 32..63. Pixels next to either shape's edges
// are not compared.
TEST_F(CameraOnMesa, TheRenderLoopDrawsAnOpaqueCubeBehindATransparentQuad)
{
    const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float cubeColor[4] = {0.9f, 0.5f, 0.1f, 1.0f};
    const float quadColor[4] = {0.1f, 0.8f, 0.3f, 0.5f};
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(background[0], background[1], background[2], background[3]));
    Material* opaque = NewMaterial("Unlit/Color");
    Material* transparent = NewMaterial("Vezoz/Unlit Transparent Color");
    ASSERT_NE(transparent, nullptr);
    opaque->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(cubeColor[0], cubeColor[1], cubeColor[2], cubeColor[3]));
    transparent->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(quadColor[0], quadColor[1], quadColor[2], quadColor[3]));
    // The quad is drawn first in the scene and nearer, so only the sorting
    // puts it after the cube.
    NewMeshObject(BuiltinMesh(10210), transparent, Vector3f(0.5f, 0.5f, -2.0f), Quaternionf::identity());
    NewMeshObject(BuiltinMesh(10202), opaque, Vector3f(0, 0, 0), Quaternionf::identity());

    RenderThroughLoop(*camera, target);
    const Pixels got = Read();
    auto inside = [](int v, int first, int end) { return v >= first && v < end; };
    auto edge = [&](int x, int y, int first, int end) {
        return inside(x, first - 1, end + 1) && inside(y, first - 1, end + 1) &&
               !(inside(x, first + 1, end - 1) && inside(y, first + 1, end - 1));
    };
    const Pixels expected = Picture([&](int x, int y, unsigned char* p) {
        if (edge(x, y, 16, 48) || edge(x, y, 32, 64))
        {
            std::copy_n(&got[((size_t)y * kSize + x) * 4], 4, p);
            return;
        }
        float c[4];
        std::copy_n(inside(x, 16, 48) && inside(y, 16, 48) ? cubeColor : background, 4, c);
        if (inside(x, 32, 64) && inside(y, 32, 64))
            for (int i = 0; i < 4; ++i)
                c[i] = quadColor[i] * quadColor[3] + c[i] * (1.0f - quadColor[3]);
        for (int i = 0; i < 4; ++i)
            p[i] = Byte(c[i]);
    });
    EXPECT_LE(GlesPictureSupport::CompareImages("loop-cube-and-quad", got, expected, kSize, kSize, 2), 2);
}

// The same scene lit: a cube turned to show three faces, a directional light
// from the upper left and a red point light by the right face, with a
// transparent quad in front; the lights need a quality level with four pixel
// lights, which lives as long as the scene.
struct LitScene
{
    LitScene(CameraOnMesa& test, RenderTexture* target)
    {
        camera = test.NewCameraFor(target);
        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -4));
        camera->SetFieldOfView(40.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
        lit = test.NewMaterialFor("Vezoz/Forward Lambert");
        lit->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
        Material* transparent = test.NewMaterialFor("Vezoz/Unlit Transparent Color");
        transparent->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.1f, 0.8f, 0.3f, 0.5f));
        turned = FromToRotation(Vector3f(0, 0, -1), Vector3f(0.6f, 0.55f, -1.0f));
        test.NewMeshObjectFor(test.BuiltinMeshFor(10202), lit, Vector3f(0, 0, 0), turned);
        test.NewMeshObjectFor(test.BuiltinMeshFor(10210), transparent, Vector3f(0.6f, -0.6f, -1.5f), Quaternionf::identity());
        test.NewLightFor(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f(0, 0, 0),
                         FromToRotation(Vector3f(0, 0, 1), Vector3f(1.0f, -1.0f, 1.0f)));
        Light* point =
            test.NewLightFor(kLightPoint, ColorRGBAf(1.0f, 0.2f, 0.1f, 1.0f), Vector3f(1.3f, 0.2f, -0.9f), Quaternionf::identity());
        point->SetRange(2.5f);

        quality = CreateObjectOfType<QualitySettings>(kMemManager);
        quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
        quality->GetQualitySettingsList().back().pixelLightCount = 4;
        quality->SetCurrentIndexValue(0);
        previousQuality = GetManagerFromSlotOrNull(kQualitySettingsSlot);
        SetManagerInSlot(kQualitySettingsSlot, quality);
    }
    ~LitScene()
    {
        SetManagerInSlot(kQualitySettingsSlot, previousQuality);
        DestroySingleObject(quality);
    }
    Camera* camera = nullptr;
    Material* lit = nullptr;
    Quaternionf turned;
    QualitySettings* quality = nullptr;
    Object* previousQuality = nullptr;
};

// The lit scene through the diffuse shader's base and additive passes,
// compared with the kept picture Runtime/Camera/Tests/data/forward-lit-cube.png.
// VZ_REWRITE_REFERENCE_IMAGES=1 writes the drawn picture there instead.
TEST_F(CameraOnMesa, TheRenderLoopLightsTheSceneWithABasePassAndAnAddedPointLight)
{
    RenderTexture* target = NewTarget(kSize);
    LitScene scene(*this, target);
    RenderThroughLoop(*scene.camera, target);
    const Pixels got = Read();
    ExpectKeptPicture(got, std::string(VZ_TEST_DATA_DIR) + "/forward-lit-cube.png", "forward-lit-cube");
}

// The built-in resource table for a scope: registered at the start and
// forgotten at the end. The light volumes' meshes it names are the device's
// (loaded for it on first use, destroyed when it ends).
class BuiltinResourceScope
{
public:
    BuiltinResourceScope() { RegisterBuiltinResources(); }
    ~BuiltinResourceScope() { GetBuiltinResourceManager().ForgetResources(); }
    BuiltinResourceScope(const BuiltinResourceScope&) = delete;
    BuiltinResourceScope& operator=(const BuiltinResourceScope&) = delete;
};

// Graphics settings naming the shaders of the deferred paths, in the slot
// while they live, and the built-in resource table (the light volumes'
// meshes), forgotten again afterwards.
struct DeferredSettings
{
    explicit DeferredSettings(CameraOnMesa& test)
        : features(test, {{kBuiltinShaderDeferred, "Hidden/Internal-DeferredShading"},
                          {kBuiltinShaderDeferredReflections, "Hidden/Internal-DeferredReflections"},
                          {kBuiltinShaderLegacyDeferred, "Hidden/Internal-PrePassLighting"}})
    {
    }
    ~DeferredSettings()
    {
        CleanupDeferredMaterials();
        CleanupLegacyDeferredMaterial();
    }
    CameraOnMesa::FeatureSettings features;
    BuiltinResourceScope resources;
};

// The camera rendered with a stack state of its own, which holds the
// G-buffer's temporaries until the scope ends; the camera keeps its target.
struct StackScope
{
    explicit StackScope(Camera& camera)
        : savedCamera(GetRenderManager().GetCurrentCamera()), savedState(GetRenderManager().GetCurrentCameraStack())
    {
        GetRenderManager().SetCurrentCameraAndStack(&camera, &state);
    }
    ~StackScope()
    {
        state.ReleaseTextures();
        GetRenderManager().SetCurrentCameraAndStack(savedCamera, savedState);
    }
    Camera* savedCamera;
    CameraStackRenderingState* savedState;
    CameraStackRenderingState state;
};

// The centre pixel sees the cube's local -z face, turned; its normal packed
// into 0 .. 1.
void ExpectPackedFaceNormal(const Pixels& pixels, const Quaternionf& turned)
{
    const size_t centre = ((size_t)(kSize / 2) * kSize + kSize / 2) * 4;
    const Vector3f normal = RotateVectorByQuat(turned, Vector3f(0, 0, -1));
    const float expected[3] = {normal.x, normal.y, normal.z};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pixels[centre + c], Byte(expected[c] * 0.5f + 0.5f), 1) << c;
}

// The lit scene drawn by a deferred shading camera: the cube goes into the
// G-buffer, the two lights are added over it (the directional light as a
// screen quad, the point light as its volume), the LDR light buffer is
// decoded into the target and the transparent quad is drawn forward after.
// Compared with Runtime/Camera/Tests/data/deferred-lit-cube.png
// (VZ_REWRITE_REFERENCE_IMAGES=1 writes it again); the G-buffer holds the
// material's albedo and the cube's face normals where the cube covers the
// screen.
TEST_F(CameraOnMesa, ADeferredShadingCameraLightsTheSceneOverItsGBuffer)
{
    RenderTexture* target = NewTarget(kSize);
    LitScene scene(*this, target);
    DeferredSettings settings(*this);
    StackScope scope(*scene.camera);
    GfxLogCapture log;
    RenderThroughLoop(*scene.camera, target, 3);
    // The objects handed back to the forward pass are gathered on a worker
    // thread; freeing them must not trouble the allocators.
    for (const std::string& message : log.messages)
        EXPECT_EQ(message.find("Invalid memory pointer"), std::string::npos) << message;
    const Pixels got = Read();
    ExpectMatchesReference("deferred-lit-cube", got, 200);

    RenderTexture* albedo = GetCachedBuiltinRenderTexture(scope.state, 10);
    RenderTexture* normals = GetCachedBuiltinRenderTexture(scope.state, 12);
    ASSERT_NE(albedo, nullptr);
    ASSERT_NE(normals, nullptr);
    EXPECT_STREQ(albedo->GetName(), "Deferred GBuffer");
    RenderTexture::SetActive(albedo);
    const Pixels albedoPixels = Read();
    RenderTexture::SetActive(normals);
    const Pixels normalPixels = Read();
    const size_t centre = ((size_t)(kSize / 2) * kSize + kSize / 2) * 4;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(albedoPixels[centre + c], Byte(0.9f), 1) << c;
    ExpectPackedFaceNormal(normalPixels, scene.turned);
    // Outside the cube the G-buffer keeps its clear.
    EXPECT_EQ(albedoPixels[0], 0);
    RenderTexture::SetActive(target);
}

// The shader mapper names "Hidden/Internal-CombineDepthNormals", which the
// deferred loops find by name, while it lives; the combine material goes
// with it.
struct CombineShaderMapper
{
    explicit CombineShaderMapper(CameraOnMesa& test) : previous(GetManagerFromSlotOrNull(kScriptMapperSlot))
    {
        Shader* combine = test.FindShaderFor("Hidden/Internal-CombineDepthNormals");
        EXPECT_NE(combine, nullptr);
        mapper = CreateObjectOfType<ScriptMapper>();
        if (combine != nullptr)
            mapper->GetShaders().Add(combine->GetInstanceID(), combine->GetName());
        mapper->GetShaders().RebuildNameMap();
        SetManagerInSlot(kScriptMapperSlot, mapper);
    }
    ~CombineShaderMapper()
    {
        SetManagerInSlot(kScriptMapperSlot, previous);
        DestroySingleObject(mapper);
        CleanupDeferredDepthNormals();
    }
    Object* previous;
    ScriptMapper* mapper = nullptr;
};

// The cube lit by light probes alone, under a sky that is bright above and
// dim below: the forward base pass adds the probes' light and a deferred
// shading camera writes it as the G-buffer's emission, so both draw the same
// picture (the LDR light buffer's encoding rounds within 2 of 255).
// VZ_WRITE_PROBE_PICTURES=<folder> writes both there for looking at.
TEST_F(CameraOnMesa, AnObjectLitOnlyByLightProbesLooksTheSameDeferredAsForward)
{
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -4));
    camera->SetFieldOfView(40.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
    Material* lit = NewMaterial("Vezoz/Forward Lambert");
    ASSERT_NE(lit, nullptr);
    lit->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
    const Quaternionf turned = FromToRotation(Vector3f(0, 0, -1), Vector3f(0.6f, 0.55f, -1.0f));
    GameObject* cube = NewMeshObject(BuiltinMesh(10202), lit, Vector3f(0, 0, 0), turned);
    RendererData& renderer = cube->QueryComponent<MeshRenderer>()->GetRendererData();
    renderer.flags = (renderer.flags & ~kRendererLightProbeMask) | (1u << kRendererLightProbeShift);

    // Eight probes at the corners of a 4 m box around the cube, one sky each.
    LightProbes* probes = CreateObjectOfType<LightProbes>();
    KeepObject(probes);
    LightProbesTest::BuildLattice(probes->m_Data, 1, 4.0f);
    // Inner cells' weights do not depend on where the lattice stands.
    for (Vector3f& position : probes->m_Data.m_Positions)
        position -= Vector3f(2, 2, 2);
    SphericalHarmonicsL2 sky;
    sky.AddAmbient(Vector3f(0.1f, 0.1f, 0.12f));
    const float fromAbove[4] = {0.35f, 0.4f, 0.55f, 1.0f};
    sky.AddDirectionalLight(Vector3f(0.3f, 1.0f, -0.2f), fromAbove);
    probes->m_BakedCoefficients.resize_initialized(probes->m_Data.m_Positions.size(), sky);
    LightmapSettings* lightmaps = CreateObjectOfType<LightmapSettings>(kMemManager);
    KeepObject(lightmaps);
    lightmaps->SetLightProbes(probes);
    Object* previousLightmaps = GetManagerFromSlotOrNull(kLightmapSettingsSlot);
    SetManagerInSlot(kLightmapSettingsSlot, lightmaps);

    RenderThroughLoop(*camera, target, 1);
    const Pixels forward = Read();
    Pixels deferred;
    {
        DeferredSettings settings(*this);
        StackScope scope(*camera);
        RenderThroughLoop(*camera, target, 3);
        deferred = Read();
    }
    SetManagerInSlot(kLightmapSettingsSlot, previousLightmaps);
    if (const char* folder = std::getenv("VZ_WRITE_PROBE_PICTURES"))
    {
        GlesPictureSupport::WritePNG(std::string(folder) + "/probe-lit-forward.png", forward, kSize, kSize);
        GlesPictureSupport::WritePNG(std::string(folder) + "/probe-lit-deferred.png", deferred, kSize, kSize);
    }

    // The probes light the face turned to the sky and leave the others in
    // the dim ambient, below the background's blue.
    int skyLit = 0, shaded = 0;
    for (size_t p = 0; p < forward.size(); p += 4)
    {
        skyLit += forward[p + 2] > Byte(0.25f) ? 1 : 0;
        shaded += forward[p + 2] < Byte(0.12f) ? 1 : 0;
    }
    EXPECT_GT(skyLit, 100);
    EXPECT_GT(shaded, 50);
    EXPECT_LE(GlesPictureSupport::CompareImages("probe-lit-deferred", deferred, forward, kSize, kSize, 2) * 200, kSize * kSize);
}

// A deferred camera that wants depth-normals makes them from its G-buffer:
// where the cube covers the screen the texture holds the turned face's
// normal in the camera's view space (looking down -z), packed as the
// depth-normals pass packs it, and a depth between the near and far planes.
TEST_F(CameraOnMesa, ADeferredCameraCombinesItsGBufferIntoDepthNormals)
{
    RenderTexture* target = NewTarget(kSize);
    LitScene scene(*this, target);
    DeferredSettings settings(*this);
    CombineShaderMapper mapper(*this);
    scene.camera->SetWantedDepthTextures(kDepthTextureModeDepthNormals);
    {
        StackScope scope(*scene.camera);
        RenderThroughLoop(*scene.camera, target, 3);
        RenderTexture* depthNormals = GetCachedBuiltinRenderTexture(scope.state, 4);
        ASSERT_NE(depthNormals, nullptr);
        EXPECT_STREQ(depthNormals->GetName(), "Camera DepthNormals");
        RenderTexture::SetActive(depthNormals);
        const Pixels pixels = Read();
        const size_t centre = ((size_t)(kSize / 2) * kSize + kSize / 2) * 4;
        // The camera looks down +z unturned: view space is world space with z negated.
        Vector3f n = RotateVectorByQuat(scene.turned, Vector3f(0, 0, -1));
        n.z = -n.z;
        const float scale = 1.7777f * (n.z + 1.0f);
        EXPECT_NEAR(pixels[centre + 0], Byte(n.x / scale * 0.5f + 0.5f), 2);
        EXPECT_NEAR(pixels[centre + 1], Byte(n.y / scale * 0.5f + 0.5f), 2);
        const float depth = pixels[centre + 2] / 255.0f + pixels[centre + 3] / (255.0f * 255.0f);
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 0.5f);
        // Outside the cube the far depth of the clear depth buffer.
        EXPECT_GT(pixels[2] / 255.0f + pixels[3] / (255.0f * 255.0f), 0.99f);
        RenderTexture::SetActive(target);
    }
}

// An object whose shader has no deferred pass is drawn forward after the
// G-buffer, and its depth and normal join the depth-normals texture made
// from the G-buffer: where it covers the screen the texture holds its front
// face's normal (facing the camera, packed to the middle) and a near depth,
// not the clear. VZ_WRITE_DEPTH_PICTURES=<folder> saves the texture as
// deferred-depth-normals.png.
TEST_F(CameraOnMesa, AnObjectDrawnForwardJoinsTheDeferredDepthNormals)
{
    RenderTexture* target = NewTarget(kSize);
    LitScene scene(*this, target);
    DeferredSettings settings(*this);
    CombineShaderMapper mapper(*this);
    Shader* depthNormals = FindShader("Hidden/Internal-DepthNormalsTexture");
    ASSERT_NE(depthNormals, nullptr);
    settings.features.settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader =
        ShaderPPtr(depthNormals->GetInstanceID());
    Material* unlit = NewMaterial("Unlit/Color");
    ASSERT_NE(unlit, nullptr);
    unlit->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.2f, 0.4f, 0.9f, 1.0f));
    // Upper left, clear of the turned cube; its front face at z = 0.
    NewMeshObject(BuiltinMesh(10202), unlit, Vector3f(-1.0f, 0.8f, 0.5f), Quaternionf::identity());
    scene.camera->SetWantedDepthTextures(kDepthTextureModeDepthNormals);
    {
        StackScope scope(*scene.camera);
        RenderThroughLoop(*scene.camera, target, 3);
        const Pixels colour = Read();
        RenderTexture* texture = GetCachedBuiltinRenderTexture(scope.state, 4);
        ASSERT_NE(texture, nullptr);
        RenderTexture::SetActive(texture);
        const Pixels pixels = Read();
        if (const char* folder = std::getenv("VZ_WRITE_DEPTH_PICTURES"))
            GlesPictureSupport::WritePNG(std::string(folder) + "/deferred-depth-normals.png", pixels, kSize, kSize);
        // The face's centre projects to about (10, 50) of the read-back.
        const size_t at = ((size_t)50 * kSize + 10) * 4;
        ASSERT_GT(colour[at + 2], colour[at + 0] + 100) << "the object is drawn there";
        EXPECT_NEAR(pixels[at + 0], 128, 2);
        EXPECT_NEAR(pixels[at + 1], 128, 2);
        const float depth = pixels[at + 2] / 255.0f + pixels[at + 3] / (255.0f * 255.0f);
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 0.5f);
        // Where nothing is drawn, the clear's far depth.
        const size_t beside = ((size_t)62 * kSize + 40) * 4;
        EXPECT_GT(pixels[beside + 2] / 255.0f + pixels[beside + 3] / (255.0f * 255.0f), 0.99f);
        RenderTexture::SetActive(target);
    }
}

// The same scene through an HDR target: the target itself is G-buffer 3,
// the lights add into it (one, one) and no final pass decodes anything.
// The picture is the LDR one's but for the LDR light buffer's rounding and
// the light above 1 that the transparent quad blends over; it is kept as
// Runtime/Camera/Tests/data/deferred-lit-cube-hdr.png
// (VZ_REWRITE_REFERENCE_IMAGES=1 writes it again).
TEST_F(CameraOnMesa, AnHDRDeferredCameraAddsItsLightsIntoItsOwnTarget)
{
    RenderTexture* target = NewTarget(kSize, false, 2);
    LitScene scene(*this, target);
    DeferredSettings settings(*this);
    StackScope scope(*scene.camera);
    RenderThroughLoop(*scene.camera, target, 3);
    ASSERT_TRUE(scene.camera->IsCurrentTargetHDR());
    const Pixels got = Read();
    ExpectMatchesReference("deferred-lit-cube-hdr", got, 200);
    EXPECT_EQ(GetCachedBuiltinRenderTexture(scope.state, 13), nullptr) << "no light buffer of its own";
}

// The camera events of the deferred paths, in the order they run: the
// G-buffer (or base pass), the reflections, the lighting and the final pass;
// an HDR camera has no final pass of its own but still runs its events.
TEST_F(CameraOnMesa, TheDeferredPathsRunTheirCameraEventsInOrder)
{
    static std::vector<int32_t> s_Events;
    SetCameraEventCommandBufferExecutor(
        [](Camera&, int32_t event, GlobalShaderState&, RenderNodeQueue&) { s_Events.push_back(event); });
    struct Case
    {
        const char* what;
        int32_t path;
        int32_t colorFormat;
        std::vector<int32_t> events;
    };
    const Case cases[] = {
        {"deferred shading", 3, 0, {4, 5, 21, 22, 6, 7, 8, 9}},
        {"deferred shading in HDR", 3, 2, {4, 5, 21, 22, 6, 7, 8, 9}},
        {"legacy deferred lighting", 2, 0, {4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        RenderTexture* target = NewTarget(kSize, false, c.colorFormat);
        LitScene scene(*this, target);
        DeferredSettings settings(*this);
        StackScope scope(*scene.camera);
        s_Events.clear();
        RenderThroughLoop(*scene.camera, target, c.path);
        std::vector<int32_t> deferred;
        for (int32_t event : s_Events)
            if ((event >= 4 && event <= 9) || event == 21 || event == 22)
                deferred.push_back(event);
        EXPECT_EQ(deferred, c.events) << c.what;
    }
    SetCameraEventCommandBufferExecutor(nullptr);
}

// A black cube with a white specular colour under a deferred camera
// without lights shows the scene's default reflection alone: a cube map of
// one colour, reflected wherever the cube covers the screen, added to the
// emission through the reflections buffer. Without the default reflection
// the buffer stays cleared and the cube black.
TEST_F(CameraOnMesa, ADeferredCameraAddsTheDefaultReflectionOverItsGBuffer)
{
    if (GetReflectionProbes() == nullptr)
        ReflectionProbes::Create();
    const float colour[3] = {0.2f, 0.6f, 0.4f};
    const float faces[6][3] = {{0.2f, 0.6f, 0.4f}, {0.2f, 0.6f, 0.4f}, {0.2f, 0.6f, 0.4f},
                               {0.2f, 0.6f, 0.4f}, {0.2f, 0.6f, 0.4f}, {0.2f, 0.6f, 0.4f}};
    Cubemap* sky = FacesCubemap(faces);

    RenderTexture* target = NewTarget(kSize);
    Camera* camera = ShinyCubeCamera(target);
    DeferredSettings settings(*this);
    const size_t centre = ((size_t)(kSize / 2) * kSize + kSize / 2) * 4;
    for (bool withDefault : {true, false})
    {
        GetReflectionProbes()->SetDefaultReflection(withDefault ? sky->GetInstanceID() : 0, 1.0f);
        StackScope scope(*camera);
        RenderThroughLoop(*camera, target, 3);
        const Pixels got = Read();
        RenderTexture* reflections = GetCachedBuiltinRenderTexture(scope.state, 14);
        ASSERT_NE(reflections, nullptr);
        EXPECT_STREQ(reflections->GetName(), "Deferred Reflections");
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[centre + c], withDefault ? Byte(colour[c]) : 0, 3) << c << (withDefault ? " reflected" : " dark");
        EXPECT_EQ(got[0], Byte(0.02f)) << "the background stays";
    }
    GetReflectionProbes()->SetDefaultReflection(0, 1.0f);
}

// A probe of six face colours over a shiny cube facing a deferred camera:
// the centre pixel's reflected ray runs back along -z. Without box projection
// the probe's -z face shows; with it the ray is followed to the box's wall
// at z = -5 and looked up from the probe's position, which sees that point
// along -x, so the -x face shows.
TEST_F(CameraOnMesa, ABoxProjectedProbeReflectsWhereTheRayLeavesItsBox)
{
    if (GetReflectionProbes() == nullptr)
        ReflectionProbes::Create();
    // Faces +x, -x, +y, -y, +z, -z.
    const float faces[6][3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.8f, 0.1f}, {0.1f, 0.1f, 0.9f},
                               {0.8f, 0.8f, 0.1f}, {0.1f, 0.8f, 0.8f}, {0.8f, 0.1f, 0.8f}};
    Cubemap* sky = FacesCubemap(faces);

    RenderTexture* target = NewTarget(kSize);
    Camera* camera = ShinyCubeCamera(target);
    GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
    go->QueryTransform()->SetPosition(Vector3f(4.0f, 0.0f, -4.5f));
    ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
    probe->m_Mode = kReflectionProbeCustom;
    probe->m_CustomBakedTexture = PPtr<Texture>(sky->GetInstanceID());
    // The box is centred on the cube, 10 units wide.
    probe->m_BoxOffset = Vector3f(-4.0f, 0.0f, 4.5f);
    probe->m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    DeferredSettings settings(*this);
    const size_t centre = ((size_t)(kSize / 2) * kSize + kSize / 2) * 4;
    for (bool boxProjection : {false, true})
    {
        probe->m_BoxProjection = boxProjection;
        probe->RemoveFromManager();
        probe->AddToManager();
        GetReflectionProbes()->Update();
        StackScope scope(*camera);
        RenderThroughLoop(*camera, target, 3);
        const Pixels got = Read();
        const float* expected = faces[boxProjection ? 1 : 5];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[centre + c], Byte(expected[c]), 3) << c << (boxProjection ? " box projected" : " plain");
        if (const char* folder = std::getenv("VZ_WRITE_SHADOW_PICTURES"))
            GlesPictureSupport::WritePNG(std::string(folder) + (boxProjection ? "/box-projected.png" : "/box-plain.png"), got, kSize,
                                         kSize);
    }
    DestroyObjectHighLevel(go, true);
    ReflectionProbes::OnActiveSceneChanged();
}

// The lit scene drawn by a legacy deferred camera: the cube's base pass
// writes its normals, the lights gather in the LDR light buffer, the final
// pass multiplies the colour in, and the transparent quad is drawn forward.
// Compared with Runtime/Camera/Tests/data/legacy-deferred-lit-cube.png
// (VZ_REWRITE_REFERENCE_IMAGES=1 writes it again); the normals buffer holds
// the face normal where the cube covers the screen.
TEST_F(CameraOnMesa, ALegacyDeferredCameraGathersTheLightsBeforeItsFinalPass)
{
    RenderTexture* target = NewTarget(kSize);
    LitScene scene(*this, target);
    DeferredSettings settings(*this);
    StackScope scope(*scene.camera);
    RenderThroughLoop(*scene.camera, target, 2);
    const Pixels got = Read();
    ExpectMatchesReference("legacy-deferred-lit-cube", got, 200);

    RenderTexture* normals = GetCachedBuiltinRenderTexture(scope.state, 7);
    ASSERT_NE(normals, nullptr);
    EXPECT_STREQ(normals->GetName(), "Deferred NormalsSpec");
    RenderTexture::SetActive(normals);
    const Pixels normalPixels = Read();
    ExpectPackedFaceNormal(normalPixels, scene.turned);
    RenderTexture::SetActive(target);
}

// Without lights the final pass still reads a light buffer: the 16 x 16
// placeholder cleared to the LDR encoding of no light, so the cube is black
// over the background (a light buffer left uncleared would decode to
// anything).
TEST_F(CameraOnMesa, ALegacyDeferredSceneWithoutLightsReadsThePlaceholderLightBuffer)
{
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = DarkCamera(target);
    Material* lit = NewMaterial("Vezoz/Forward Lambert");
    lit->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.5f, 0.25f, 0.75f, 1.0f));
    NewMeshObject(BuiltinMesh(10202), lit, Vector3f(0, 0, 0), Quaternionf::identity());
    DeferredSettings settings(*this);
    StackScope scope(*camera);
    RenderThroughLoop(*camera, target, 2);
    const Pixels got = Read();
    RenderTexture* placeholder = GetCachedBuiltinRenderTexture(scope.state, 8);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_STREQ(placeholder->GetName(), "Fake Light Buffer");
    EXPECT_EQ(placeholder->GetDataWidth(), 16);
    const size_t centre = ((size_t)(kSize / 2) * kSize + kSize / 2) * 4;
    const uint8_t background[3] = {Byte(0.02f), Byte(0.02f), Byte(0.05f)};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(got[centre + c], 0) << c;
        EXPECT_EQ(got[c], background[c]) << c;
    }
}

// Graphics settings naming the motion-vector shader, in the slot while they
// live.
struct MotionVectorSettings
{
    explicit MotionVectorSettings(CameraOnMesa& test)
        : features(test, {{kBuiltinShaderMotionVectors, "Hidden/Internal-MotionVectors"}})
    {
    }
    ~MotionVectorSettings() { CleanupMotionVectorMaterial(); }
    CameraOnMesa::FeatureSettings features;
};

// A camera asking for depth and motion vectors looks at a wall filling its
// view and moves sideways between two frames: nothing in the scene moves, so
// "_CameraMotionVectorsTexture" holds the camera's motion alone, the same
// over the wall, -dx cot(fov / 2) / (2 aspect depth) in x and 0 in y.
TEST_F(CameraOnMesa, ACameraMovedSidewaysLeavesItsAnalyticMotionInTheMotionVectorsTexture)
{
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = DarkCamera(target);
    camera->SetWantedDepthTextures(kDepthTextureModeDepth | kDepthTextureModeMotionVectors);
    // Its shadow-caster pass draws it into the camera depth texture.
    Material* wall = NewMaterial("Vezoz/Forward Lambert");
    GameObject* quad = NewMeshObject(BuiltinMesh(10210), wall, Vector3f(0, 0, 0), Quaternionf::identity());
    quad->QueryTransform()->SetLocalScale(Vector3f(20, 20, 1));
    MotionVectorSettings settings(*this);
    StackScope scope(*camera);

    const float dx = 0.1f, depth = 4.0f;
    Image motion(kSize, kSize, 19);
    for (int frame = 0; frame < 2; ++frame)
    {
        if (frame == 1)
            camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(dx, 0, -depth));
        SceneCullResults results;
        camera->Cull(results);
        UpdateCameraDepthTextures(*camera, results, kCameraSetupBindTarget);
        RenderLoop& loop = camera->GetRenderLoop();
        CreateRenderLoopContext(*camera, results, &loop.context);
        camera->PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
        camera->ClearTarget(false);
        DoRenderLoop(loop, 1, results, nullptr);
        ReleaseRenderLoopContext(loop);
        ASSERT_NE(loop.motionVectors, nullptr);
        RenderTexture::SetActive(loop.motionVectors);
        ASSERT_TRUE(Device().ReadbackImage(&motion, 0, 0, kSize, kSize, 0, 0));
        ReleaseCameraTemporaryTextures(*camera);
    }
    RenderTexture::SetActive(target);
    const float expected = -dx * camera->GetProjectionMatrix().Get(0, 0) / (2.0f * depth);
    const float* texels = reinterpret_cast<const float*>(motion.GetImageData());
    for (int y = 4; y < kSize; y += 8)
        for (int x = 4; x < kSize; x += 8)
        {
            const float* t = texels + ((size_t)y * kSize + x) * 2;
            ASSERT_NEAR(t[0], expected, 1.0f / 255.0f) << x << "," << y;
            ASSERT_NEAR(t[1], 0.0f, 1.0f / 255.0f) << x << "," << y;
        }
}

// A cylinder along x from 0 to 2 whose second half follows a bone at x = 1
// turned 90 degrees about z, skinned on the CPU and lit by a directional
// light, compared with the kept picture
// Runtime/Graphics/Mesh/Tests/data/skinned-bent-cylinder.png
// (VZ_REWRITE_REFERENCE_IMAGES=1 writes it again).
TEST_F(CameraOnMesa, ACylinderBentByTwoBonesIsSkinnedOnTheCPU)
{
    SkinnedMeshRenderer* renderer = RenderBentCylinder();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetSkinnedVertexBuffer(), nullptr) << "drawn from its own skinned buffer";
    ExpectKeptPicture(Read(), std::string(VZ_SOURCE_DIR) + "/Runtime/Graphics/Mesh/Tests/data/skinned-bent-cylinder.png",
                      "skinned-bent-cylinder");
}

// The same cylinder skinned by the device's transform feedback, then again by
// the CPU from the same bones: the two pictures agree as the kept one does.
TEST_F(CameraOnMesa, ACylinderBentByTwoBonesIsSkinnedOnTheGPUAsOnTheCPU)
{
    if ((GetGraphicsCaps().gpuSkinningCaps & kGPUSkinningAvailable) == 0)
        GTEST_SKIP() << "the context skins nothing on the GPU";
    PlayerSettings* settings = CreateObjectOfType<PlayerSettings>(kMemManager);
    Keep(static_cast<Object*>(settings));
    settings->gpuSkinning = true;
    Object* previousSettings = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
    SetManagerInSlot(kPlayerSettingsSlot, settings);
    struct RestoreSettings
    {
        Object* previous;
        ~RestoreSettings() { SetManagerInSlot(kPlayerSettingsSlot, previous); }
    } restore{previousSettings};

    SkinnedMeshRenderer* renderer = RenderBentCylinder();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetGPUSkinPoseBuffer(), nullptr) << "skinned by transform feedback";
    EXPECT_EQ(AsBufferGLES(renderer->GetSkinnedVertexBuffer())->usage, 3u) << "the feedback's exact-size buffer";
    // The feedback reads the mesh's own streams, made for skinning with an id.
    const MeshBufferEntry& source = renderer->GetMesh()->GetGpuBuffers().streams[0];
    ASSERT_NE(source.buffer, nullptr);
    EXPECT_EQ(AsBufferGLES(source.buffer)->target, 17u);
    EXPECT_NE(source.desc.bufferID, 0u);
    const Pixels gpu = Read();
    if (const char* out = std::getenv("VZ_SKINNED_GPU_PICTURE"))
        GlesPictureSupport::WritePNG(out, gpu, kSize, kSize);

    settings->gpuSkinning = false;
    ASSERT_TRUE(SkinnedMeshRenderer::SkinNow(*renderer));
    RenderThroughLoop(*m_CylinderCamera, m_CylinderTarget);
    EXPECT_EQ(AsBufferGLES(renderer->GetSkinnedVertexBuffer())->usage, 1u) << "remade for the CPU's writes";
    ExpectAlike(gpu, Read(), "skinned-bent-cylinder-gpu");
    ExpectKeptPicture(gpu, std::string(VZ_SOURCE_DIR) + "/Runtime/Graphics/Mesh/Tests/data/skinned-bent-cylinder.png",
                      "skinned-bent-cylinder-gpu-kept");
}
}

namespace CameraRenderSetupOnMesaTestsFile
{
// A script mapper with the blit copy and the cube filters' shaders.
template<class MakeMaterial>
ScriptMapper* MakeFilterShaderMapper(MakeMaterial make)
{
    ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
    for (const char* name : {"Hidden/BlitCopy", "Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"})
    {
        Material* material = make(name);
        if (material == nullptr)
        {
            DestroySingleObject(mapper);
            return nullptr;
        }
        mapper->GetShaders().Add(material->GetShader()->GetInstanceID(), material->GetShader()->GetName());
    }
    mapper->GetShaders().RebuildNameMap();
    return mapper;
}

// Mesh renderers fill their nodes in the preparation jobs; one whose mesh
// waits for an upload is handed to the main thread, which uploads it first.
TEST_F(CameraOnMesa, MeshNodesAreFilledInJobsAndPendingMeshesOnTheMainThread)
{
    Mesh* uploaded = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    uploaded->UploadToDevice();
    Mesh* pending = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    ASSERT_NE(pending->GetDirtyFlags() & kMeshDirtyVertices, 0);
    Keep(static_cast<Object*>(uploaded));
    Keep(static_cast<Object*>(pending));
    Material* material = NewMaterial("Vezoz/Forward Lambert");
    for (int i = 0; i < 300; ++i)
        NewMeshObject(i == 150 ? pending : uploaded, material,
                      Vector3f(float(i % 10) - 5.0f, float(i / 10 % 10) - 5.0f, 30.0f + float(i / 100)), Quaternionf::identity());
    Camera* camera = NewCamera(NewTarget(kSize));
    SceneCullResults results;
    results.workerCount = 4;
    camera->Cull(results);
    SharedSceneRenderData* shared = results.GetSharedRenderData();
    ASSERT_EQ(shared->nodeQueue.GetNodeCount(), 300);
    std::set<int32_t> seen;
    for (int32_t n = 0; n < 300; ++n)
    {
        const RenderNode& node = shared->nodeQueue.GetNodes()[n];
        seen.insert(node.instanceID);
        EXPECT_NE(node.perTypeData, nullptr);
        EXPECT_EQ(node.drawCallback, &DrawMeshNode);
    }
    EXPECT_EQ(seen.size(), 300u) << "every renderer once";
    EXPECT_EQ(pending->GetDirtyFlags() & (kMeshDirtyVertices | kMeshDirtyIndices), 0) << "uploaded on the main thread";
    results.WaitForJobs();
}

// A realtime probe inside a room whose six walls have six colours (a sky of
// six flat faces): each face of its capture shows the wall along its axis.
TEST_F(CameraOnMesa, ARealtimeProbeCapturesEachWallOnItsCubeFace)
{
    Material* sky = NewMaterial("Skybox/6 Sided");
    ASSERT_NE(sky, nullptr);
    struct Wall
    {
        const char* property;
        uint8_t color[4];
        int face;
    };
    const Wall walls[] = {
        {"_LeftTex", {0, 0, 255, 255}, 0},  {"_RightTex", {255, 255, 0, 255}, 1}, {"_UpTex", {0, 255, 255, 255}, 2},
        {"_DownTex", {255, 0, 255, 255}, 3}, {"_FrontTex", {255, 0, 0, 255}, 4},  {"_BackTex", {0, 255, 0, 255}, 5},
    };
    for (const Wall& w : walls)
        sky->SetTexture(GetPropertyNameId(w.property), SolidTexture(w.color[0], w.color[1], w.color[2])->GetInstanceID());

    RenderSettings* settings = CreateObjectOfType<RenderSettings>(kMemManager);
    settings->Reset();
    settings->m_SkyboxMaterial = PPtr<MaterialReferenceType>(sky->GetInstanceID());
    settings->m_ReflectionBounces = 1;
    Object* previousSettings = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    SetManagerInSlot(kRenderSettingsSlot, settings);
    QualitySettings* quality = CreateObjectOfType<QualitySettings>(kMemManager);
    quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
    quality->GetQualitySettingsList().back().realtimeReflectionProbes = true;
    quality->GetQualitySettingsList().back().shadowDistance = 40.0f;
    quality->SetCurrentIndexValue(0);
    Object* previousQuality = GetManagerFromSlotOrNull(kQualitySettingsSlot);
    SetManagerInSlot(kQualitySettingsSlot, quality);

    // The faces are copied in, filtered and published with the shaders the
    // script mapper finds.
    ScriptMapper* mapper = MakeFilterShaderMapper([&](const char* name) { return NewMaterial(name); });
    ASSERT_NE(mapper, nullptr);
    Object* previousMapper = GetManagerFromSlotOrNull(kScriptMapperSlot);
    SetManagerInSlot(kScriptMapperSlot, mapper);

    GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
    go->QueryTransform()->SetPosition(Vector3f(3.0f, -2.0f, 7.0f));
    ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
    probe->m_Mode = kReflectionProbeRealtime;
    probe->m_RefreshMode = 2;
    probe->m_Resolution = kSize;
    probe->m_HDR = false;
    probe->m_ShadowDistance = -5.0f;
    ReflectionProbe::RequestRefresh(*probe, 2, 0, 0);
    GetReflectionProbes()->Update();
    EXPECT_EQ(quality->GetCurrent().shadowDistance, 40.0f) << "the capture restores the quality level's shadow distance";

    RenderTexture* captured = nullptr;
    for (ReflectionProbeCaptureContext* context : GetReflectionProbes()->GetCaptureContexts())
        captured = context->textureA;
    ASSERT_NE(captured, nullptr);
    ASSERT_EQ(captured->GetDimension(), 4);
    for (const Wall& w : walls)
    {
        RenderTexture::SetActive(captured, 0, w.face);
        const Pixels pixels = Read();
        const unsigned char* centre = &pixels[((size_t)(kSize / 2) * kSize + kSize / 2) * 4];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(centre[i], w.color[i], 2) << "face " << w.face << " channel " << i;
    }
    // The published texture's last level: the six walls' mean on every face.
    ASSERT_TRUE(probe->m_RealtimeTextureValid);
    RenderTexture* published = probe->m_RealtimeTexture;
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(probe->GetTexture(), published->GetInstanceID());
    int lastLevel = 0;
    for (int size = kSize; size > 1; size /= 2)
        ++lastLevel;
    float mean[3] = {0, 0, 0};
    for (const Wall& w : walls)
        for (int i = 0; i < 3; ++i)
            mean[i] += w.color[i] / 6.0f;
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(published, lastLevel, face);
        Image texel(1, 1, 4);
        ASSERT_TRUE(Device().ReadbackImage(&texel, 0, 0, 1, 1, 0, 0));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(texel.GetImageData()[i], mean[i], 2.0f) << "last level, face " << face << " channel " << i;
    }

    // A mirror sphere at the probe, seen from in front through the forward
    // loop, shows the walls the probe captured: the front wall in its middle,
    // the side walls and floor and ceiling towards its rim. Compared with
    // Runtime/Camera/Tests/data/probe-reflection-sphere.png
    // (VZ_REWRITE_REFERENCE_IMAGES=1 writes it again).
    Material* mirror = NewMaterial("Vezoz/Probe Reflection");
    ASSERT_NE(mirror, nullptr);
    NewMeshObject(BuiltinMesh(10200), mirror, Vector3f(3.0f, -2.0f, 7.0f), Quaternionf::identity());
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = NewCamera(target);
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f, -2.0f, 5.5f));
    camera->SetFieldOfView(40.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    RenderThroughLoop(*camera, target);
    ExpectKeptPicture(Read(), std::string(VZ_TEST_DATA_DIR) + "/probe-reflection-sphere.png", "probe-reflection-sphere", 200);

    RenderTexture::SetActive(nullptr);
    DestroyObjectHighLevel(go, true);
    ReflectionProbes::OnActiveSceneChanged();
    CleanupBlitMaterials();
    CleanupCubemapFilterMaterials();
    SetManagerInSlot(kScriptMapperSlot, previousMapper);
    DestroySingleObject(mapper);
    SetManagerInSlot(kQualitySettingsSlot, previousQuality);
    DestroySingleObject(quality);
    SetManagerInSlot(kRenderSettingsSlot, previousSettings);
    DestroySingleObject(settings);
}
}

namespace CameraRenderSetupOnMesaTestsFile
{
// What each camera render of a capture saw: the face (from the view's
// direction), the camera's settings and the quality level's shadow distance.
struct SeenRender
{
    Vector3f forward;
    float fieldOfView, aspect, orthographicSize, nearClip, farClip, shadowDistance;
    bool orthographic;
    ColorRGBAf background;
    uint32_t clearFlags, cullingMask;
};
std::vector<SeenRender> s_Seen;
void RecordRender(Camera& camera)
{
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    const QualitySettings* quality = GetQualitySettingsOrNull();
    s_Seen.push_back(SeenRender{Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2)), camera.GetFieldOfView(),
                                camera.GetAspect(), camera.GetOrthographicSize(), camera.GetNear(), camera.GetFar(),
                                quality != nullptr ? quality->GetCurrent().shadowDistance : -1.0f, camera.GetOrthographic(),
                                camera.GetBackgroundColor(), camera.GetClearFlags(), camera.GetCullingMask()});
}

// What a stereo eye's face render sees: its view, the keyword and the eye.
struct SeenEye
{
    Vector3f forward;
    bool keyword;
    float eye;
};
std::vector<SeenEye> s_SeenEyes;
void RecordEye(Camera& camera)
{
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    int32_t eyeIndex = -1;
    FindBuiltinVectorParam("vezoz_StereoEyeIndex", &eyeIndex);
    s_SeenEyes.push_back(SeenEye{Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2)),
                                 GlobalShaderState::Get()->keywords.IsEnabled(kKeywordStereoCubemapRender),
                                 GetGfxDevice().GetBuiltinParamValues().vectors[eyeIndex].x});
}

TEST_F(CameraOnMesa, RenderingIntoACubeMapChecksItsTargetAndRestoresTheCamera)
{
    std::vector<Object*> made;
    RenderTexture* own = NewTarget(kSize);
    Camera* camera = NewCamera(own);
    camera->GetGameObject().SetName("Eye");
    camera->SetFieldOfView(35.0f);
    camera->SetAspect(1.7f);
    camera->SetRenderingPath(2);

    RenderTexture* flat = NewTarget(16);
    Cubemap* unreadable = CreateObjectOfType<Cubemap>(kMemTexture);
    made.push_back(unreadable);
    unreadable->InitTexture(16, 16, 4, 0, 6, 1);
    unreadable->SetIsReadable(false);
    Texture2D* notCube = SolidTexture(1, 2, 3);
    struct Case
    {
        Texture* target;
        const char* error;
    };
    const Case cases[] = {
        {unreadable, "Unable to render to cubemap for camera with name 'Eye'. Make sure it's marked as 'Readable'."},
        {flat, "Render texture must be a cubemap for camera with name 'Eye'"},
        {notCube, "A valid cubemap texture or render texture must be provided for camera with name 'Eye'."},
        {nullptr, "A valid cubemap texture or render texture must be provided for camera with name 'Eye'."},
    };
    for (const Case& c : cases)
    {
        LightingTest::LogRecorder log;
        EXPECT_FALSE(camera->RenderIntoCubemap(c.target, 63, nullptr, nullptr, 1, 2));
        EXPECT_EQ(log.Count(c.error), 1) << c.error;
    }

    RenderTexture* cube = CreateObjectOfType<RenderTexture>();
    made.push_back(cube);
    cube->Reset();
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(4);
    ASSERT_TRUE(cube->Create());
    AddCameraPreRenderCallback(&RecordRender);
    struct MaskCase
    {
        int32_t mask;
        std::vector<Vector3f> faces;
    };
    const MaskCase masks[] = {
        {0x3F, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}},
        {0x10, {{0, 0, 1}}},
    };
    for (const MaskCase& m : masks)
    {
        s_Seen.clear();
        EXPECT_TRUE(camera->RenderIntoCubemap(cube, m.mask, nullptr, nullptr, 1, 2));
        ASSERT_EQ(s_Seen.size(), m.faces.size()) << "mask " << m.mask;
        for (size_t i = 0; i < s_Seen.size(); ++i)
        {
            EXPECT_NEAR(Dot(s_Seen[i].forward, m.faces[i]), 1.0f, 1e-5f) << "mask " << m.mask << " face " << i;
            EXPECT_EQ(s_Seen[i].fieldOfView, 90.0f);
            EXPECT_EQ(s_Seen[i].aspect, 1.0f);
        }
    }
    RemoveCameraPreRenderCallback(&RecordRender);

    // A stereo eye turns the faces with the camera, and its renders see the
    // keyword and the eye index; eye 2 keeps world-aligned faces.
    camera->GetGameObject().QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0, 1.57079633f, 0), RotationOrder(4)));
    AddCameraPreRenderCallback(&RecordEye);
    struct EyeCase
    {
        int32_t eye;
        Vector3f forward;
        bool keyword;
    };
    const EyeCase eyes[] = {{1, {1, 0, 0}, true}, {0, {1, 0, 0}, true}, {2, {0, 0, 1}, false}};
    for (const EyeCase& e : eyes)
    {
        s_SeenEyes.clear();
        EXPECT_TRUE(camera->RenderIntoCubemap(cube, 0x10, nullptr, nullptr, 1, e.eye));
        ASSERT_EQ(s_SeenEyes.size(), 1u) << "eye " << e.eye;
        EXPECT_NEAR(Dot(s_SeenEyes[0].forward, e.forward), 1.0f, 1e-5f) << "eye " << e.eye;
        EXPECT_EQ(s_SeenEyes[0].keyword, e.keyword) << "eye " << e.eye;
        if (e.keyword)
        {
            EXPECT_EQ(s_SeenEyes[0].eye, float(e.eye));
        }
        EXPECT_FALSE(GlobalShaderState::Get()->keywords.IsEnabled(kKeywordStereoCubemapRender)) << "removed after the face";
    }
    RemoveCameraPreRenderCallback(&RecordEye);
    EXPECT_EQ(camera->GetFieldOfView(), 35.0f);
    EXPECT_EQ(camera->GetAspect(), 1.7f);
    EXPECT_EQ(camera->GetRenderingPath(), 2) << "a legacy deferred camera renders its faces forward and keeps its path";
    EXPECT_TRUE(camera->IsWorldToCameraImplicit());
    EXPECT_EQ(camera->GetTargetTextureID(), own->GetInstanceID());
    for (Object* object : made)
        DestroySingleObject(object);
}

TEST_F(CameraOnMesa, ProbeCapturesSetTheProbeCameraFromTheProbe)
{
    QualitySettings* quality = CreateObjectOfType<QualitySettings>(kMemManager);
    quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
    quality->GetQualitySettingsList().back().shadowDistance = 40.0f;
    quality->SetCurrentIndexValue(0);
    Object* previousQuality = GetManagerFromSlotOrNull(kQualitySettingsSlot);
    SetManagerInSlot(kQualitySettingsSlot, quality);

    std::vector<Object*> made;
    GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
    ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
    probe->m_BackGroundColor = ColorRGBAf(0.5f, 0.25f, 0.1f, 0.3f);
    probe->m_ShadowDistance = -5.0f;
    probe->m_NearClip = 0.5f;
    probe->m_FarClip = 50.0f;
    probe->m_ClearFlags = 2;
    probe->m_CullingMask.m_Bits = 0x0Fu;
    ReflectionProbeCaptureContext context;
    context.textureA = CreateObjectOfType<RenderTexture>();
    made.push_back(context.textureA);
    context.textureA->Reset();
    context.textureA->SetWidth(16);
    context.textureA->SetHeight(16);
    context.textureA->SetDimension(4);
    ASSERT_TRUE(context.textureA->Create());

    AddCameraPreRenderCallback(&RecordRender);
    s_Seen.clear();
    RenderReflectionProbeCapture(context, probe, 1, true);
    ASSERT_EQ(s_Seen.size(), 1u);
    const SeenRender& cube = s_Seen[0];
    EXPECT_FLOAT_EQ(cube.background.r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(cube.background.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(cube.background.b, 26.0f / 255.0f);
    EXPECT_EQ(cube.background.a, 1.0f);
    EXPECT_EQ(cube.shadowDistance, 0.0f);
    EXPECT_EQ(cube.nearClip, 0.5f);
    EXPECT_EQ(cube.farClip, 50.0f);
    EXPECT_EQ(cube.clearFlags, 2u);
    EXPECT_EQ(cube.cullingMask, 0x0Fu);
    EXPECT_EQ(quality->GetCurrent().shadowDistance, 40.0f) << "restored";

    // A card probe of scale (0, 0, 1): the smallest orthographic view.
    RenderTexture* card = NewTarget(16);
    context.textureA = card;
    probe->m_Type = 1;
    go->QueryTransform()->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    s_Seen.clear();
    RenderReflectionProbeCapture(context, probe, 63, false);
    ASSERT_EQ(s_Seen.size(), 1u);
    EXPECT_TRUE(s_Seen[0].orthographic);
    EXPECT_FLOAT_EQ(s_Seen[0].orthographicSize, 0.01f);
    EXPECT_FLOAT_EQ(s_Seen[0].aspect, 1.0f);
    EXPECT_EQ(s_Seen[0].shadowDistance, 0.0f);
    EXPECT_EQ(quality->GetCurrent().shadowDistance, 40.0f);
    RemoveCameraPreRenderCallback(&RecordRender);

    // Filtering a capture without mips reports false.
    EXPECT_FALSE(FilterReflectionProbeCapture(context, 1, 63, 1, 1, 0));

    DestroyObjectHighLevel(go, true);
    SetManagerInSlot(kQualitySettingsSlot, previousQuality);
    DestroySingleObject(quality);
    for (Object* object : made)
        DestroySingleObject(object);
}
}

namespace CameraRenderSetupOnMesaTestsFile
{
TEST_F(CameraOnMesa, CubeMapsBlendAndBlurTheirMipChains)
{
    ScriptMapper* mapper = MakeFilterShaderMapper([&](const char* name) { return NewMaterial(name); });
    ASSERT_NE(mapper, nullptr);
    Object* previousMapper = GetManagerFromSlotOrNull(kScriptMapperSlot);
    SetManagerInSlot(kScriptMapperSlot, mapper);
    std::vector<Object*> made;
    auto newCube = [&](int32_t size, bool mips) {
        RenderTexture* cube = CreateObjectOfType<RenderTexture>();
        made.push_back(cube);
        cube->Reset();
        cube->SetWidth(size);
        cube->SetHeight(size);
        cube->SetDimension(4);
        cube->SetMipMap(mips);
        cube->SetGenerateMips(false);
        EXPECT_TRUE(cube->Create());
        return cube;
    };
    const ColorRGBAf colors[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    auto fillFaces = [&](RenderTexture* cube, int32_t size) {
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(cube, 0, face);
            Device().DisableScissor();
            Device().SetViewport(RectInt(0, 0, size, size));
            Device().Clear(7, colors[face], 1.0f, 0);
        }
    };
    auto texelAt = [&](RenderTexture* cube, int level, int face) {
        RenderTexture::SetActive(cube, level, face);
        Image texel(1, 1, 4);
        EXPECT_TRUE(Device().ReadbackImage(&texel, 0, 0, 1, 1, 0, 0));
        return std::vector<int>(texel.GetImageData(), texel.GetImageData() + 4);
    };

    // A 1 x 1 destination: six quads, at level 0 only.
    RenderTexture* source = newCube(16, false);
    fillFaces(source, 16);
    RenderTexture* tiny = newCube(1, true);
    const uint64_t before = GetCubemapFilterQuadCount();
    EXPECT_TRUE(BlendCubemaps(source, source, tiny, 1.0f));
    EXPECT_EQ(GetCubemapFilterQuadCount() - before, 6u);
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<int> t = texelAt(tiny, 0, face);
        EXPECT_NEAR(t[0], colors[face].r * 255.0f, 1) << "face " << face;
        EXPECT_NEAR(t[1], colors[face].g * 255.0f, 1) << "face " << face;
    }

    // A 128 cube blurred from level 1 to 7: the chain is done with face 5.
    struct BlurCase
    {
        int32_t mask;
        int32_t expected;
    };
    for (const BlurCase& c : {BlurCase{0x3F, 1}, BlurCase{0x1F, 0}})
    {
        RenderTexture* a = newCube(128, true);
        RenderTexture* b = newCube(128, true);
        fillFaces(a, 128);
        EXPECT_EQ(BlurCubemapMips(a, b, 1, c.mask, 1, 7, 1), c.expected) << "mask " << c.mask;
        if (c.expected == 1)
            for (int level = 1; level <= 7; ++level)
            {
                const std::vector<int> t = texelAt(a, level, 0);
                EXPECT_GT(t[0] + t[1] + t[2], 0) << "level " << level << " filled";
            }
    }
    EXPECT_EQ(BlurCubemapMips(nullptr, source, 1, 63, 1, 7, 1), -1);

    RenderTexture::SetActive(nullptr);
    for (Object* object : made)
        DestroySingleObject(object);
    CleanupCubemapFilterMaterials();
    SetManagerInSlot(kScriptMapperSlot, previousMapper);
    DestroySingleObject(mapper);
}
}

namespace CameraRenderSetupOnMesaTestsFile
{

// Halos and lens flares draw with the built-in shaders the graphics settings
// name; the test's settings name the data folder's "Hidden/Internal-Halo" and
// "Hidden/Internal-Flare" while it runs. (The suite's one device serves them:
// the vertex declarations that layouts keep belong to it.)
TEST_F(CameraOnMesa, APointLightsHaloMatchesItsPicture)
{
    BuiltinFeatureSettings features(*this);
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = DarkCamera(target);
    Light* light = NewLight(kLightPoint, ColorRGBAf(1.0f, 0.8f, 0.4f, 1.0f), Vector3f(0.5f, 0.3f, 0), Quaternionf::identity());
    light->SetRange(3.0f);
    light->UnshareData();
    const_cast<LightSharedData&>(light->GetLightData()).m_DrawHalo = true;
    light->RecalculateDerivedData();
    ASSERT_NE(light->GetHaloHandle(), 0);
    RenderThroughLoop(*camera, target);
    const Pixels got = Read();
    // The disc is lit at its centre and dark beyond its rim.
    const size_t centre = ((size_t)(kSize / 2 + 3) * kSize + kSize / 2 + 5) * 4;
    EXPECT_GT(got[centre], 100);
    EXPECT_LT(got[4 * 2], 20) << "the corner keeps the background";
    ExpectMatchesReference("halo-point-light", got, 200);
}

TEST_F(CameraOnMesa, ADirectionalLightsThreeElementFlareMatchesItsPicture)
{
    BuiltinFeatureSettings features(*this);
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = DarkCamera(target);
    ASSERT_NE(AddComponentByName(camera->GetGameObject(), "FlareLayer", nullptr), nullptr);
    Flare* flare = CreateObjectOfType<Flare>();
    KeepObject(flare);
    flare->m_FlareTexture = PPtr<Texture>(BlobTexture()->GetInstanceID());
    flare->m_TextureLayout = 2;
    flare->m_UseFog = false;
    FlareElement glow, ring, far;
    glow.m_Size = 40.0f;
    glow.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ring.m_Position = 0.6f;
    ring.m_Size = 20.0f;
    ring.m_UseLightColor = 0;
    ring.m_Color = ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f);
    far.m_Position = 1.4f;
    far.m_Size = 25.0f;
    far.m_UseLightColor = 0;
    far.m_Color = ColorRGBAf(0.2f, 0.4f, 1.0f, 1.0f);
    flare->m_Elements = {glow, ring, far};
    Light* sun = NewLight(kLightDirectional, ColorRGBAf(1.0f, 0.9f, 0.7f, 1.0f), Vector3f(0, 0, 0),
                          FromToRotation(Vector3f(0, 0, 1), Vector3f(0.35f, 0.25f, 1.0f)));
    sun->SetFlare(FlarePPtr(flare->GetInstanceID()));
    ASSERT_GE(sun->GetFlareHandle(), 0);
    // The camera's own road draws the flares after its render loop.
    camera->RenderOnDemand(kRenderFlagSetupTarget, 0, 0, &GetDefaultPerformRenderFunction());
    RenderTexture::SetActive(target);
    const Pixels got = Read();
    ExpectMatchesReference("flare-directional-light", got, 200);
}

// A test projector with a blob-shadow material, looking down +z at a lit
// quad: the quad is drawn by the loop, then the projector's node draws it
// again with the blob multiplied in.
TEST_F(CameraOnMesa, AProjectorsBlobShadowOverAPlaneMatchesItsPicture)
{
    RenderTexture* target = NewTarget(kSize);
    Camera* camera = DarkCamera(target);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    Material* ground = NewMaterial("Unlit/Color");
    ASSERT_NE(ground, nullptr);
    ground->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.8f, 0.7f, 0.5f, 1.0f));
    GameObject* plane = NewMeshObject(BuiltinMesh(10210), ground, Vector3f(0, 0, 0), Quaternionf::identity());
    plane->QueryTransform()->SetLocalScaleNotify(Vector3f(3.0f, 3.0f, 1.0f));
    RenderThroughLoop(*camera, target);

    GameObject* projectorObject = CreateGameObjectWithComponents("Projector", "Transform", nullptr);
    projectorObject->QueryTransform()->SetPosition(Vector3f(0.3f, 0.2f, -2.0f));
    Material* blob = NewMaterial("Hidden/Projector-BlobShadow");
    ASSERT_NE(blob, nullptr);
    ProjectorDescription projector;
    projector.gameObject = projectorObject;
    projector.material = blob->GetInstanceID();
    projector.orthographic = true;
    projector.orthographicSize = 0.8f;
    projector.aspectRatio = 1.0f;
    projector.nearClipPlane = 0.1f;
    projector.farClipPlane = 5.0f;

    RenderNodeQueue queue(kMemTempJobAlloc);
    LinearPageAllocator pages(queue.GetPageAllocator());
    RenderNodeScratch scratch;
    scratch.pageAllocator = &pages;
    RenderNodeArgs args;
    args.scratch = &scratch;
    queue.AddExtraNode();
    ASSERT_EQ(plane->QueryComponent<MeshRenderer>()->AddAsRenderNode(queue.GetNodes(), args), 0u);
    ASSERT_TRUE(AddProjectorRenderNode(0, projector, queue));
    camera->PrepareRenderStateCaptured(*GlobalShaderState::Get(), kCameraSetupBindTarget);
    DrawProjectorNode(queue, 1, 0, 0);
    const Pixels got = Read();
    for (int32_t i = 0; i < queue.GetExtraNodeCount(); ++i)
        if (queue.GetNodes()[i].cleanupCallback != nullptr)
            queue.GetNodes()[i].cleanupCallback(queue.GetNodes()[i]);
    DestroyObjectHighLevel(projectorObject, true);
    ExpectMatchesReference("projector-blob-shadow", got, 200);
}

// The shadow settings of a scene drawn with shadows: shadows in the build,
// one quality level of the given shadow type and cascade count, cascades
// resolved into the screen-space map by the built screen-space shader.
class ShadowSettingsForTest
{
public:
    ShadowSettingsForTest(Shader* screenSpace, int32_t shadows, int32_t cascades)
    {
        m_Build = CreateObjectOfType<BuildSettings>(kMemManager);
        m_Build->hasShadows = m_Build->hasSoftShadows = m_Build->hasLocalLightShadows = true;
        m_Quality = CreateObjectOfType<QualitySettings>(kMemManager);
        QualitySetting level = QualitySettings::MakeDefaultLevel(0);
        level.shadows = shadows;
        level.shadowCascades = cascades;
        level.shadowDistance = 12.0f;
        level.shadowResolution = 3;
        level.shadowProjection = 1;
        m_Quality->GetQualitySettingsList().push_back(level);
        m_Quality->SetCurrentIndexValue(0);
        m_Graphics = CreateObjectOfType<GraphicsSettings>(kMemManager);
        m_Graphics->ResetDefaults();
        m_Graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = ShaderPPtr(screenSpace->GetInstanceID());
        for (int32_t tier = 0; tier < 3; ++tier)
        {
            m_Graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
            m_Graphics->GetTierSettings(tier).renderingPath = 1;
        }
        m_Previous[0] = GetManagerFromSlotOrNull(kBuildSettingsSlot);
        m_Previous[1] = GetManagerFromSlotOrNull(kQualitySettingsSlot);
        m_Previous[2] = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
        SetManagerInSlot(kBuildSettingsSlot, m_Build);
        SetManagerInSlot(kQualitySettingsSlot, m_Quality);
        SetManagerInSlot(kGraphicsSettingsSlot, m_Graphics);
    }
    ~ShadowSettingsForTest()
    {
        SetManagerInSlot(kBuildSettingsSlot, m_Previous[0]);
        SetManagerInSlot(kQualitySettingsSlot, m_Previous[1]);
        SetManagerInSlot(kGraphicsSettingsSlot, m_Previous[2]);
        CleanupScreenSpaceShadows();
        DestroySingleObject(m_Build);
        DestroySingleObject(m_Quality);
        DestroySingleObject(m_Graphics);
    }

private:
    BuildSettings* m_Build;
    QualitySettings* m_Quality;
    GraphicsSettings* m_Graphics;
    Object* m_Previous[3];
};

// A cube standing on a ground slab, seen from above and in front, casts
// the shadow of a directional light from the upper left onto the slab: with
// one cascade and hard shadows and with four cascades and soft ones, each
// compared with its kept picture (VZ_REWRITE_REFERENCE_IMAGES=1 writes them
// again; VZ_WRITE_SHADOW_PICTURES=<folder> also writes the drawn pictures
// there for looking at). The cube stands 6 to 7 units from the camera, past
// 12 squared over 30 (shadow distance and far plane): a caster volume whose
// far edges were pulled in to that distance would drop it.
struct ShadowPictureCase
{
    const char* picture;
    int32_t shadows;
    int32_t cascades;
};

// The shadow pictures' scene: a unit cube on a 10 x 10 slab of one lit
// material, seen from (0, 5, -5) looking down at 45 degrees.
class ShadowSceneOnMesa : public CameraOnMesa
{
protected:
    // Null when the lit shader is missing.
    Camera* CubeOnSlab(RenderTexture* target)
    {
        Camera* camera = NewCamera(target);
        camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 5, -5));
        camera->GetGameObject().QueryTransform()->SetRotation(FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(0, -1, 1))));
        camera->SetFieldOfView(40.0f);
        camera->SetFar(30.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
        Material* lit = NewMaterial("Vezoz/Forward Lambert");
        if (lit == nullptr)
            return nullptr;
        lit->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
        NewMeshObject(BuiltinMesh(10202), lit, Vector3f(0, 0.5f, 0), Quaternionf::identity());
        GameObject* ground = NewMeshObject(BuiltinMesh(10202), lit, Vector3f(0, -0.05f, 0), Quaternionf::identity());
        ground->QueryTransform()->SetLocalScale(Vector3f(10.0f, 0.1f, 10.0f));
        return camera;
    }

    // One frame of the render manager; at most 0.5% of the pixels may differ
    // from the kept picture by more than 2 of 255.
    void RenderAndCompare(Camera& camera, RenderTexture* target, const char* picture)
    {
        GetRenderManager().RenderTextureCameras();
        RenderTexture::SetActive(target);
        const Pixels got = Read();
        if (const char* folder = std::getenv("VZ_WRITE_SHADOW_PICTURES"))
            GlesPictureSupport::WritePNG(std::string(folder) + "/" + picture + ".png", got, kSize, kSize);
        ExpectMatchesReference(picture, got, 200);
        camera.SetTargetTexture(0);
    }

    // The sun from the upper left with the given shadow type.
    void AddShadowSun(int32_t shadowType)
    {
        Light* sun = NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f(0, 0, 0),
                              FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(1.0f, -1.0f, 0.3f))));
        // Lights have no shadow setter; the shared record is the light's own.
        const_cast<LightSharedData&>(sun->GetLightData()).m_Shadows.m_Type = shadowType;
        sun->NotifyChanged();
    }

    // A faint sun without shadows and a spot or point light above and to
    // the left with hard shadows, in a quality level of four pixel lights.
    void AddShadowLocalLight(int32_t lightType)
    {
        QualitySettings* quality = GetQualitySettingsOrNull();
        ASSERT_NE(quality, nullptr);
        quality->GetQualitySettingsList()[0].pixelLightCount = 4;
        NewLight(kLightDirectional, ColorRGBAf(0.15f, 0.15f, 0.2f, 1.0f), Vector3f(0, 0, 0),
                 FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(-0.3f, -1.0f, 0.4f))));
        const Vector3f position(-1.6f, 2.4f, -0.4f);
        Light* light = NewLight(lightType, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), position,
                                FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(0.6f, 0, 0.2f) - position)));
        light->SetRange(8.0f);
        light->UnshareData();
        LightSharedData& data = const_cast<LightSharedData&>(light->GetLightData());
        data.m_SpotAngle = 120.0f;
        data.m_Shadows.m_Type = 1;
        light->NotifyChanged();
    }

    // The forward picture of the sun with the given shadow type, or of a
    // further spot or point light with hard shadows (the faint sun lights
    // the base passes).
    void DrawForwardShadowPicture(const char* picture, int32_t lightType, int32_t shadows, int32_t cascades)
    {
        Shader* screenSpace = FindShader("Hidden/Internal-ScreenSpaceShadows");
        ASSERT_NE(screenSpace, nullptr);
        ShadowSettingsForTest settings(screenSpace, shadows, cascades);
        GetGraphicsCaps().hasShadows = true;

        RenderTexture* target = NewTarget(kSize);
        Camera* camera = CubeOnSlab(target);
        ASSERT_NE(camera, nullptr);
        if (lightType == kLightDirectional)
            AddShadowSun(shadows);
        else
            AddShadowLocalLight(lightType);

        const size_t lentBefore = GetRenderBufferManager().textures.GetLentCount();
        RenderAndCompare(*camera, target, picture);
        EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), lentBefore)
            << "the shadow maps and the screen-space shadows went back to the pool with the camera's render";
    }
};

class ShadowPicturesOnMesa : public ShadowSceneOnMesa, public ::testing::WithParamInterface<ShadowPictureCase>
{
};

TEST_P(ShadowPicturesOnMesa, ADirectionalLightsCubeShadowFallsOnTheGround)
{
    const ShadowPictureCase& c = GetParam();
    DrawForwardShadowPicture(c.picture, kLightDirectional, c.shadows, c.cascades);
}

// The same cube and slab lit only by a spot light or a point light above
// and to the left, a further (additive) light whose hard shadow falls to the
// lower right; the spot light's 120 degree cone ends on the slab's left,
// which stays dark past it. Compared with the kept pictures "shadow-spot"
// and "shadow-point" (VZ_REWRITE_REFERENCE_IMAGES=1 writes them again).
struct LocalShadowPictureCase
{
    const char* picture;
    int32_t lightType;
};

class LocalShadowPicturesOnMesa : public ShadowSceneOnMesa, public ::testing::WithParamInterface<LocalShadowPictureCase>
{
};

TEST_P(LocalShadowPicturesOnMesa, AFurtherLightsCubeShadowFallsOnTheGround)
{
    const LocalShadowPictureCase& c = GetParam();
    DrawForwardShadowPicture(c.picture, c.lightType, 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Shadows, LocalShadowPicturesOnMesa,
                         ::testing::Values(LocalShadowPictureCase{"shadow-spot", kLightSpot},
                                           LocalShadowPictureCase{"shadow-point", kLightPoint}),
                         [](const ::testing::TestParamInfo<LocalShadowPictureCase>& info) {
                             return std::string(info.param.lightType == kLightSpot ? "Spot" : "Point");
                         });

INSTANTIATE_TEST_SUITE_P(Shadows, ShadowPicturesOnMesa,
                         ::testing::Values(ShadowPictureCase{"shadow-directional-hard", 1, 1},
                                           ShadowPictureCase{"shadow-directional-soft-cascades", 2, 4}),
                         [](const ::testing::TestParamInfo<ShadowPictureCase>& info) {
                             return std::string(info.param.shadows == 1 ? "HardOneCascade" : "SoftFourCascades");
                         });
// The shadow scenes under the deferred paths: each shadowed light's map is
// rendered just before the light is added over the G-buffer (or the legacy
// normals), a directional light's resolved into the screen-space texture
// from the G-buffer's depth first. The sun's shadow is the forward path's
// picture; the spot and point pictures are kept of their own (the LDR light
// buffer rounds the two lights' sum, and the spot light's round cone comes
// from the default cookie's soft edge where the forward pass computes a
// narrower one). VZ_REWRITE_REFERENCE_IMAGES=1
// writes the kept pictures again, VZ_WRITE_SHADOW_PICTURES=<folder> writes
// the drawn ones there for looking at.
struct DeferredShadowCase
{
    const char* name;
    int32_t path;
    int32_t lightType;
    const char* picture;
};

// The deferred pictures' scene, drawn by one frame of the given case.
class DeferredShadowSceneOnMesa : public ShadowSceneOnMesa
{
protected:
    void DrawDeferredShadowPicture(const DeferredShadowCase& c)
    {
        Shader* screenSpace = FindShader("Hidden/Internal-ScreenSpaceShadows");
        ASSERT_NE(screenSpace, nullptr);
        ShadowSettingsForTest settings(screenSpace, 1, 1);
        GraphicsSettings& graphics = GetGraphicsSettings();
        const std::pair<int32_t, const char*> shaders[] = {{kBuiltinShaderDeferred, "Hidden/Internal-DeferredShading"},
                                                           {kBuiltinShaderLegacyDeferred, "Hidden/Internal-PrePassLighting"}};
        for (const auto& entry : shaders)
        {
            Shader* shader = FindShader(entry.second);
            ASSERT_NE(shader, nullptr) << entry.second;
            graphics.GetBuiltinShaderSettings(entry.first).m_Shader = ShaderPPtr(shader->GetInstanceID());
        }
        graphics.GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Mode = 0;
        for (int32_t tier = 0; tier < 3; ++tier)
            graphics.GetTierSettings(tier).renderingPath = c.path;
        RegisterBuiltinResources();
        const bool madeTextures = !AreBuiltinTexturesInitialized();
        if (madeTextures)
            InitializeBuiltinTextures();
        // The scene's settings, as the player's first scene has them: a spot
        // light without a cookie of its own takes the built-in "Soft.psd".
        RenderSettings* renderSettings = CreateObjectOfType<RenderSettings>(kMemManager);
        renderSettings->Reset();
        Object* previousSettings = GetManagerFromSlotOrNull(kRenderSettingsSlot);
        SetManagerInSlot(kRenderSettingsSlot, renderSettings);
        EXPECT_NE(renderSettings->GetDefaultSpotCookie(), nullptr) << "the player data holds the default spot cookie";
        GetGraphicsCaps().hasShadows = true;

        RenderTexture* target = NewTarget(kSize);
        Camera* camera = CubeOnSlab(target);
        ASSERT_NE(camera, nullptr);
        if (c.lightType == kLightDirectional)
            AddShadowSun(1);
        else
            AddShadowLocalLight(c.lightType);
        ASSERT_EQ(camera->ResolveRenderingPath(), c.path);

        GetRenderManager().RenderTextureCameras();
        RenderTexture::SetActive(target);
        const Pixels got = Read();
        if (const char* folder = std::getenv("VZ_WRITE_SHADOW_PICTURES"))
            GlesPictureSupport::WritePNG(std::string(folder) + "/deferred-" + c.name + ".png", got, kSize, kSize);
        ExpectMatchesReference(c.picture, got, 200);
        camera->SetTargetTexture(0);
        SetManagerInSlot(kRenderSettingsSlot, previousSettings);
        DestroySingleObject(renderSettings);
        CleanupDeferredMaterials();
        CleanupLegacyDeferredMaterial();
        GetBuiltinResourceManager().ForgetResources();
        if (madeTextures)
            DestroyBuiltinTextures();
    }
};

class DeferredShadowPicturesOnMesa : public DeferredShadowSceneOnMesa, public ::testing::WithParamInterface<DeferredShadowCase>
{
};

TEST_P(DeferredShadowPicturesOnMesa, EachLightsShadowFallsOnTheGroundAsInTheForwardPath)
{
    DrawDeferredShadowPicture(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shadows, DeferredShadowPicturesOnMesa,
                         ::testing::Values(DeferredShadowCase{"directional", 3, kLightDirectional, "shadow-directional-hard"},
                                           DeferredShadowCase{"spot", 3, kLightSpot, "deferred-shadow-spot"},
                                           DeferredShadowCase{"point", 3, kLightPoint, "deferred-shadow-point"},
                                           DeferredShadowCase{"legacy-directional", 2, kLightDirectional,
                                                              "shadow-directional-hard"},
                                           DeferredShadowCase{"legacy-spot", 2, kLightSpot, "legacy-deferred-shadow-spot"}),
                         [](const ::testing::TestParamInfo<DeferredShadowCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 if (*p != '-')
                                     name += *p;
                             return name;
                         });

// The forward sun picture on one device, then the device gone and a new one
// made, as between test suites: the deferred picture on the new device takes
// nothing the first device's frame left in the pool of temporaries.
class DeferredShadowPictureOnANewDevice : public DeferredShadowSceneOnMesa,
                                          public ::testing::WithParamInterface<DeferredShadowCase>
{
};

TEST_P(DeferredShadowPictureOnANewDevice, EqualsItsPictureAfterAForwardFrameOnTheOldDevice)
{
    DrawForwardShadowPicture("shadow-directional-hard", kLightDirectional, 1, 1);
    TearDown();
    TearDownTestSuite();
    SetUpTestSuite();
    SetUp();
    DrawDeferredShadowPicture(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shadows, DeferredShadowPictureOnANewDevice,
                         ::testing::Values(DeferredShadowCase{"directional", 3, kLightDirectional, "shadow-directional-hard"}),
                         [](const ::testing::TestParamInfo<DeferredShadowCase>& info) { return std::string(info.param.name); });
}
