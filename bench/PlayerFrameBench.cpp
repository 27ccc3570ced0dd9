// The frame time of the windowed player: one `PlayerRenderFrame` with its
// present (the player's own frame hooks) on the OpenGL ES device over one EGL
// surfaceless context on Mesa's software rasteriser. The cameras draw into one
// 64 x 64 render texture (a surfaceless context has no screen the device's
// back-buffer surfaces stand for); the references draw into a 64 x 64
// framebuffer of the same context.
// Two scenes, each drawn with the engine's "Unlit/Color" shader and built-in
// cube from the built data:
// - the render-check scene: one orthographic camera clearing to a colour and
//   one cube;
// - 4 cameras, one per quarter of the screen, each seeing 1,000 cubes of 10
//   materials.
// References on the same context: a bare frame that only clears the back
// buffer and presents (the device's clear and present calls, nothing else),
// and for the 1,000-cube frame a raw GL loop of the same draws (one program,
// the cube's vertices and indices in buffers of their own, per draw one
// matrix upload and one glDrawElements). Every frame ends with glFinish, so
// the rasteriser's work is in the time. Prints ms per frame and the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/LoadedFileObjects.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "bench/BenchMain.h"
#include "bench/GlesBenchTarget.h"

namespace
{
    constexpr int kSide = 64;
    constexpr int kCameras = 4;
    constexpr int kRenderers = 1000;
    constexpr int kMaterials = 10;
    // The built-in cube's local id in the default resources.
    constexpr int64_t kCubeMeshID = 10202;

    class FixedScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return kSide; }
        int GetHeight() const override { return kSide; }
    };

    const char* const kRawVertex =
        "#version 300 es\n"
        "uniform highp mat4 u_MVP;\n"
        "in highp vec4 in_POSITION0;\n"
        "void main() { gl_Position = u_MVP * in_POSITION0; }\n";
    const char* const kRawFragment =
        "#version 300 es\n"
        "precision mediump float;\n"
        "uniform mediump vec4 u_Color;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = u_Color; }\n";

    struct Setup
    {
        GlesEglShell shell;
        FixedScreen screen;
        GfxDeviceGLES* device = nullptr;
        GlesBenchTarget backBuffer;
        std::vector<InstanceID> loaded;
        Mesh* cube = nullptr;
        RenderTexture* target = nullptr;
        GameObject* renderCheck = nullptr;
        GameObject* crowd = nullptr;
        std::vector<Camera*> crowdCameras;
        std::vector<Matrix4x4f> crowdWorlds;
        // The raw loop's program and buffers.
        GLuint rawProgram = 0, rawVertices = 0, rawIndices = 0, rawArray = 0;
        GLint rawMVP = -1, rawColor = -1;
        GLsizei rawIndexCount = 0;
        bool ok = false;

        Setup()
        {
            device = CreateGlesBenchDevice(backBuffer, kSide, true);
            if (device == nullptr)
                return;
            SetGfxDevice(device);
            SetScreenManager(&screen);
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            QualitySettings* quality = CreateObjectOfType<QualitySettings>(kMemManager);
            SetManagerInSlot(kQualitySettingsSlot, quality);
            quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
            quality->SetCurrentIndexValue(0);

            GlesApi& gl = device->GetCallLayer().api;

            // The engine start installed the player's frame hooks (display
            // overlay, GUI, present), which the frame runs as in the player.

            CreatePersistentManager();
            const std::string resources = std::string(VZ_PLAYER_DATA_DIR) + "/vezoz default resources";
            LoadedFileObjects::LoadFileCompletely(resources, loaded);
            LoadedFileObjects::LoadFileCompletely(std::string(VZ_PLAYER_DATA_DIR) + "/Resources/vezoz_builtin_extra", loaded);
            cube = PPtr<Mesh>(GetPersistentManager().InstanceIDForPathAndLocalID(core::string(resources.c_str()), kCubeMeshID)).ResolveChecked();
            Shader* unlit = nullptr;
            for (InstanceID id : loaded)
                if (Object* object = FindObjectInRegistry(id); object != nullptr && object->Is<Shader>() &&
                                                               std::string(static_cast<Shader*>(object)->GetName()) == "Unlit/Color")
                    unlit = static_cast<Shader*>(object);
            if (cube == nullptr || unlit == nullptr)
            {
                std::fprintf(stderr, "the built data has no cube or no \"Unlit/Color\" (build player_data)\n");
                return;
            }

            // Every camera draws into one 64 x 64 target: the back buffer of a
            // surfaceless context is not the framebuffer the device binds for
            // the screen, so the frame's cameras are its off-screen ones.
            target = CreateObjectOfType<RenderTexture>();
            target->Reset();
            target->SetWidth(kSide);
            target->SetHeight(kSide);
            target->SetMipMap(false);
            if (!target->Create())
            {
                std::fprintf(stderr, "no render target\n");
                return;
            }

            std::vector<Material*> materials;
            for (int m = 0; m < kMaterials; ++m)
            {
                Material* material = Material::CreateMaterial(unlit, 0);
                material->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(0.1f * float(m), 0.5f, 1.0f - 0.1f * float(m), 1.0f));
                materials.push_back(material);
            }

            // The render-check scene.
            renderCheck = CreateGameObjectWithComponents("RenderCheck", "Transform", nullptr);
            {
                GameObject* cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
                cameraObject->QueryTransform()->SetParent(renderCheck->QueryTransform());
                cameraObject->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
                Camera* camera = cameraObject->QueryComponent<Camera>();
                camera->SetOrthographic(true);
                camera->SetOrthographicSize(1.0f);
                camera->SetClearFlags(kCameraClearSolidColor);
                camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
                camera->SetHDR(false);
                camera->SetTargetTexture(target->GetInstanceID());
                AddRenderer(renderCheck, Vector3f(0.0f, 0.0f, 0.0f), 1.0f, materials[0]);
            }

            // Four cameras on the quarters, every cube in view of each.
            crowd = CreateGameObjectWithComponents("Crowd", "Transform", nullptr);
            for (int c = 0; c < kCameras; ++c)
            {
                GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
                cameraObject->QueryTransform()->SetParent(crowd->QueryTransform());
                cameraObject->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
                Camera* camera = cameraObject->QueryComponent<Camera>();
                camera->SetClearFlags(kCameraClearSolidColor);
                camera->SetNormalizedViewportRect(Rectf(0.5f * float(c % 2), 0.5f * float(c / 2), 0.5f, 0.5f));
                camera->SetDepth(float(c));
                camera->SetHDR(false);
                camera->SetTargetTexture(target->GetInstanceID());
                crowdCameras.push_back(camera);
            }
            for (int i = 0; i < kRenderers; ++i)
            {
                const Vector3f position(float(i % 40) * 0.4f - 8.0f, float(i / 40) * 0.4f - 5.0f, 10.0f);
                AddRenderer(crowd, position, 0.2f, materials[size_t(i % kMaterials)]);
                Matrix4x4f world;
                world.SetIdentity();
                world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = 0.2f;
                world.Get(0, 3) = position.x;
                world.Get(1, 3) = position.y;
                world.Get(2, 3) = position.z;
                crowdWorlds.push_back(world);
            }
            renderCheck->SetActive(false);
            crowd->SetActive(false);
            ok = MakeRawLoop(gl);
        }

        void AddRenderer(GameObject* parent, const Vector3f& position, float scale, Material* material)
        {
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            go->QueryTransform()->SetParent(parent->QueryTransform());
            go->QueryTransform()->SetPosition(position);
            go->QueryTransform()->SetLocalScale(Vector3f(scale, scale, scale));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(cube);
            MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        bool MakeRawLoop(GlesApi& gl)
        {
            auto compile = [&](GLenum type, const char* source) {
                const GLuint shader = gl.glCreateShader(type);
                gl.glShaderSource(shader, 1, &source, nullptr);
                gl.glCompileShader(shader);
                GLint compiled = 0;
                gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
                return compiled != 0 ? shader : 0u;
            };
            const GLuint vs = compile(GL_VERTEX_SHADER, kRawVertex), fs = compile(GL_FRAGMENT_SHADER, kRawFragment);
            if (vs == 0 || fs == 0)
                return false;
            rawProgram = gl.glCreateProgram();
            gl.glAttachShader(rawProgram, vs);
            gl.glAttachShader(rawProgram, fs);
            gl.glBindAttribLocation(rawProgram, 0, "in_POSITION0");
            gl.glLinkProgram(rawProgram);
            GLint linked = 0;
            gl.glGetProgramiv(rawProgram, GL_LINK_STATUS, &linked);
            if (linked == 0)
                return false;
            rawMVP = gl.glGetUniformLocation(rawProgram, "u_MVP");
            rawColor = gl.glGetUniformLocation(rawProgram, "u_Color");

            std::vector<Vector3f> positions(cube->GetVertexCount());
            cube->GetPositions(positions.data());
            dynamic_array<uint32_t> indices(kMemTempAlloc);
            cube->GetIndices(indices, 0, true);
            rawIndexCount = GLsizei(indices.size());
            gl.glGenVertexArrays(1, &rawArray);
            gl.glBindVertexArray(rawArray);
            gl.glGenBuffers(1, &rawVertices);
            gl.glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
            gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(Vector3f)), positions.data(), GL_STATIC_DRAW);
            gl.glEnableVertexAttribArray(0);
            gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3f), nullptr);
            gl.glGenBuffers(1, &rawIndices);
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
            gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
            gl.glBindVertexArray(0);
            return true;
        }
    };

    Setup& GetSetup()
    {
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    // Shows one scene for the duration of a benchmark.
    struct Showing
    {
        explicit Showing(GameObject* scene) : scene(scene)
        {
            if (scene != nullptr)
                scene->SetActive(true);
        }
        ~Showing()
        {
            if (scene != nullptr)
                scene->SetActive(false);
        }
        GameObject* scene;
    };

    void Frames(benchmark::State& state, GameObject* scene)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device or data");
            return;
        }
        Showing showing(scene);
        GlesApi& gl = s.device->GetCallLayer().api;
        // The other benchmarks' raw GL calls bypassed the device's cache.
        s.device->GetFramebufferCache()->SetBackBuffer(GLContextObject{s.backBuffer.framebuffer, s.device->GetCallLayer().GetCurrentContextHandle()});
        s.device->InvalidateState();
        // The measured frames come after the programs and buffers of the
        // scene are made.
        for (int i = 0; i < 3; ++i)
            PlayerRenderFrame(true);
        for (auto _ : state)
        {
            PlayerRenderFrame(true);
            gl.glFinish();
        }
        // The frame drew the scene: some pixel differs from the corner's
        // background.
        RenderTexture::SetActive(s.target);
        Image image(kSide, kSide, 4);
        const bool read = s.device->ReadbackImage(&image, 0, 0, kSide, kSide, 0, 0);
        RenderTexture::SetActive(nullptr);
        const std::vector<uint8_t> pixels(image.GetImageData(), image.GetImageData() + size_t(kSide) * kSide * 4);
        int drawn = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            drawn += pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
        if (!read || drawn == 0)
            state.SkipWithError("the frame shows no cube");
    }

    void BM_RenderCheckFrame(benchmark::State& state) { Frames(state, GetSetup().renderCheck); }
    void BM_ThousandRenderersFrame(benchmark::State& state) { Frames(state, GetSetup().crowd); }

    void BM_BareFrame(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device or data");
            return;
        }
        GlesApi& gl = s.device->GetCallLayer().api;
        for (auto _ : state)
        {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, s.backBuffer.framebuffer);
            gl.glViewport(0, 0, kSide, kSide);
            gl.glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            s.device->PresentFrame();
            gl.glFinish();
        }
        // The device's cached state no longer holds.
        s.device->InvalidateState();
    }

    // The same draws in plain GL: per camera its quarter and its clear, per
    // cube one matrix and one indexed draw.
    void BM_ThousandRenderersRawGL(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device or data");
            return;
        }
        GlesApi& gl = s.device->GetCallLayer().api;
        Matrix4x4f viewProjection[kCameras];
        {
            Showing showing(s.crowd);
            for (int c = 0; c < kCameras; ++c)
                MultiplyMatrices4x4(s.crowdCameras[size_t(c)]->GetProjectionMatrix(), s.crowdCameras[size_t(c)]->GetWorldToCameraMatrix(),
                                    viewProjection[c]);
        }
        const int half = kSide / 2;
        for (auto _ : state)
        {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, s.backBuffer.framebuffer);
            gl.glUseProgram(s.rawProgram);
            gl.glBindVertexArray(s.rawArray);
            gl.glEnable(GL_DEPTH_TEST);
            gl.glEnable(GL_SCISSOR_TEST);
            const float rawColor[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            gl.glUniform4fv(s.rawColor, 1, rawColor);
            for (int c = 0; c < kCameras; ++c)
            {
                gl.glViewport((c % 2) * half, (c / 2) * half, half, half);
                gl.glScissor((c % 2) * half, (c / 2) * half, half, half);
                gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                for (const Matrix4x4f& world : s.crowdWorlds)
                {
                    Matrix4x4f mvp;
                    MultiplyMatrices4x4(viewProjection[c], world, mvp);
                    gl.glUniformMatrix4fv(s.rawMVP, 1, GL_FALSE, mvp.GetPtr());
                    gl.glDrawElements(GL_TRIANGLES, s.rawIndexCount, GL_UNSIGNED_INT, nullptr);
                }
            }
            gl.glDisable(GL_SCISSOR_TEST);
            gl.glBindVertexArray(0);
            s.device->PresentFrame();
            gl.glFinish();
        }
        s.device->InvalidateState();
    }

    BENCHMARK(BM_RenderCheckFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BareFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ThousandRenderersFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ThousandRenderersRawGL)->UseRealTime()->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_RenderCheckFrame", "BM_BareFrame", "BM_ThousandRenderersFrame", "BM_ThousandRenderersRawGL"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.3f ms per frame\n", name, seconds * 1000.0);
        }
        reporter.PrintRatio("BM_RenderCheckFrame", "BM_BareFrame", "(goal: within 1.3x the bare frame)");
        reporter.PrintRatio("BM_ThousandRenderersFrame", "BM_BareFrame", "(4 cameras, 1,000 cubes each)");
        reporter.PrintRatio("BM_ThousandRenderersFrame", "BM_ThousandRenderersRawGL", "(goal: within 2x the raw GL loop)");
    });
}
