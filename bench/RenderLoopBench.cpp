// One culled camera of 1,000 mesh renderers with 10 materials drawn by the
// render loop (object lists, pass entries, the sort, the batch renderer) on
// the threaded client with its render thread and on a quiet recording device
// directly, against a plain loop that issues the same pass applications,
// world matrices and DrawBuffers calls on that device. Prints the time per
// object and the ratios.
// Beside it, the player's whole frame (`PlayerRenderFrame` with its present)
// of 4 cameras, one per quarter of a 64 x 64 screen, over the same renderers:
// on the threaded client against the quiet device directly, timed on the main
// thread (processor time: the wait for the render thread is not counted), so
// the ratio is what recording the commands costs against making the calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kObjects = 1000;
constexpr int kMaterials = 10;

// Stands in for a graphics API under both the threaded client and the direct benchmarks. It counts
// the draws that arrive and still runs the base class's DrawBuffers, so each path pays the same
// for a call.
class QuietDevice : public RecordingGfxDevice
{
public:
    QuietDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) { recording = false; }
    // Read only by the benchmarks that own their device; behind the threaded client the device is
    // made by the factory, and its count is not reported.
    int64_t draws = 0;
    // Buffers are handles that are never read: the mesh has something to draw.
    GfxBuffer* CreateBuffer(const GfxBufferDesc*) override { return reinterpret_cast<GfxBuffer*>(&m_BufferHandle); }
    // Nothing to free: every buffer handle is the address of the same member.
    void DeleteBuffer(GfxBuffer*) override {}
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
                     const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override
    {
        ++draws;
        RecordingGfxDevice::DrawBuffers(indexBuffer, topology, streams, streamCount, ranges, rangeCount, declaration);
    }

private:
    uint64_t m_BufferHandle = 0;
};

// An unlit one-pass shader.
Shader* MakeShader()
{
    // The form is filled from the inside out, because push_back copies: a change to a subprogram,
    // pass or subshader after it was added would not reach the shader.
    auto serialized = std::make_unique<SerializedShader>();
    serialized->m_Name = "Bench/Unlit";
    SerializedSubShader sub;
    SerializedPass pass;
    // One bit for each stage that the loop below gives a program; the mask and the loop have to
    // name the same stages.
    pass.m_ProgramMask = (1u << kShaderKitVertexStage) | (1u << kShaderKitFragmentStage);
    for (int stage : {(int)kShaderKitVertexStage, (int)kShaderKitFragmentStage})
    {
        SerializedSubProgram program;
        // GLSL programs, which the recording device makes.
        program.m_GpuProgramType = 5;
        // Positions in.
        program.m_Channels.m_SourceMap = 1;
        pass.m_Programs[stage].m_SubPrograms.push_back(program);
    }
    sub.m_Passes.push_back(pass);
    serialized->m_SubShaders.push_back(sub);
    Shader* shader = CreateObjectOfType<Shader>(kMemShader);
    // The shader takes over the parsed form here, and it must have it before AwakeFromLoad runs.
    shader->SetParsedForm(std::move(serialized));
    shader->AwakeFromLoad();
    return shader;
}

Mesh* MakeMesh()
{
    // A single triangle keeps the mesh small, so the time goes to the calls for each object. The
    // vertices go in before the indices that refer to them.
    Mesh* mesh = CreateObjectOfType<Mesh>();
    const Vector3f positions[] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0, 0.5f, 0)};
    mesh->SetVertices(positions, 3);
    const uint32_t indices[] = {0, 1, 2};
    mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0);
    return mesh;
}

// A camera looking at a grid of renderers; one shader, ten materials.
struct Scene
{
    // The scene owns all of these raw pointers and destroys them itself. The camera's object is
    // the first entry of objects, so it goes with the renderers.
    Shader* shader = nullptr;
    Mesh* mesh = nullptr;
    std::vector<Material*> materials;
    std::vector<GameObject*> objects;
    Camera* camera = nullptr;

    Scene()
    {
        shader = MakeShader();
        mesh = MakeMesh();
        for (int m = 0; m < kMaterials; ++m)
            materials.push_back(Material::CreateMaterial(shader, 0));
        // The null ends the list of component names.
        GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        objects.push_back(cameraObject);
        camera = cameraObject->QueryComponent<Camera>();
        // Well behind the renderers, which stand at depths 30 to 36.
        camera->SetFar(500.0f);
        for (int i = 0; i < kObjects; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Object", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            objects.push_back(go);
            // A grid of 40 columns and 25 rows, just enough for 1,000 objects: object 0 is at
            // (-20, -12, 30) and object 999 at (19, 12, 35). With more objects the rows would
            // start again from the first.
            go->QueryTransform()->SetPosition(Vector3f(float(i % 40 - 20), float(i / 40 % 25 - 12), 30.0f + float(i % 7)));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
            // The slot has to exist before material 0 is set. Materials go round in turn, so each
            // serves 100 objects and neighbours in creation order differ, which leaves the sort
            // something to group.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(materials[size_t(i % kMaterials)]->GetInstanceID(), 0);
        }
    }
    ~Scene()
    {
        // Users go before what they use: the renderers first, then the materials, then the mesh
        // and the shader.
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        for (Material* material : materials)
            DestroySingleObject(material);
        DestroySingleObject(mesh);
        DestroySingleObject(shader);
    }
};

Scene& GetScene()
{
    // The recording device makes programs of the types the caps list.
    GetGraphicsCaps().gles.gpuProgramTypes = {5};
    // Built on the first call and shared by all benchmarks, after the caps list holds the program
    // type that MakeShader asks for. The callers fetch it before they make their own device
    // current, so it does not depend on a device that ends with one benchmark.
    static Scene scene;
    return scene;
}

// Makes a device current for a scope and puts the previous one back. Declare it after the device
// it names, so that the device is no longer current when it is destroyed.
struct CurrentDevice
{
    explicit CurrentDevice(GfxDevice& device) : previous(SetGfxDevice(&device)) {}
    ~CurrentDevice() { SetGfxDevice(previous); }
    GfxDevice* previous;
};

// One camera render: the context, the loop, the release.
void RenderOnce(Camera& camera, SceneCullResults& results)
{
    // The loop belongs to the camera and is used again for every frame, so the context made here
    // is released before the next call makes another. The cull results come from the caller, which
    // keeps culling out of the measurement.
    RenderLoop& loop = camera.GetRenderLoop();
    CreateRenderLoopContext(camera, results, &loop.context);
    DoRenderLoop(loop, 1, results, nullptr);
    ReleaseRenderLoopContext(loop);
}

void BM_RenderLoopThroughTheThreadedClient(benchmark::State& state)
{
    Scene& scene = GetScene();
    // The factory and the threading mode must be set before the client is made, so that a quiet
    // device is what ends up behind it.
    GetGfxDeviceModuleSlots().createGLESDevice = [](GfxDeviceRenderer) { return static_cast<GfxDevice*>(NewGfxDevice<QuietDevice>()); };
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = MakeGfxDeviceClient(kGfxRendererOpenGLES3x, 0);
    {
        // This inner scope ends before the device is destroyed: the cull results go first, then
        // the previous device becomes current again.
        CurrentDevice current(*device);
        SceneCullResults results;
        scene.camera->Cull(results);
        for (auto _ : state)
        {
            device->BeginFrame();
            RenderOnce(*scene.camera, results);
            device->EndFrame();
            // The frame ends when the render thread has run it.
            device->Finish();
        }
    }
    // The client may be registered as the real device. Exactly one of the two branches destroys
    // it, so it is never deleted twice.
    if (GetRealGfxDevicePtr() == device)
        DestroyRealGfxDevice();
    else
        DeleteGfxDevice(device);
    // The mode is process-wide, and the benchmarks on the plain recording device run in the same
    // process.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RenderLoopOnTheRecordingDevice(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Declared before its CurrentDevice and the cull results, so it is destroyed after both.
    QuietDevice device;
    CurrentDevice current(device);
    SceneCullResults results;
    scene.camera->Cull(results);
    for (auto _ : state)
        RenderOnce(*scene.camera, results);
    // Draws for one pass over the scene. Compare it with the same counter of BM_PlainDrawLoop to
    // see whether both issue the same number of draws.
    state.counters["draws"] = double(device.draws) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The same pass applications, world matrices and draws, straight from a
// table made once.
void BM_PlainDrawLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    QuietDevice device;
    CurrentDevice current(device);
    SceneCullResults results;
    scene.camera->Cull(results);
    // The items below point into this queue, so results must stay alive and unchanged for the
    // whole benchmark.
    const RenderNodeQueue& queue = results.GetSharedRenderData()->nodeQueue;
    struct Item
    {
        const SharedMaterialData* material;
        const RenderNode* node;
    };
    std::vector<Item> items;
    // Slot 0 is enough, since every renderer in the scene has one material.
    for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
        items.push_back({queue.GetNodes()[i].materials[0].sharedMaterial, &queue.GetNodes()[i]});
    // Comparing addresses is enough to bring equal materials together, so the pass is applied once
    // per group and not at each change from object to object. Which material comes first does not
    // matter, and the stable sort keeps the queue's order within a group.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.material < b.material; });
    ShaderKitPass* pass = scene.shader->GetShaderKitShader()->GetSubShader(0).GetPass(0);
    GlobalShaderState& context = *GlobalShaderState::Get();
    for (auto _ : state)
    {
        // Reset for every frame, so that the first item applies its pass again and channels is set
        // before a draw range is asked for.
        const SharedMaterialData* last = nullptr;
        int32_t channels = 0;
        for (const Item& item : items)
        {
            if (item.material != last)
            {
                // The result tells which vertex channels the pass reads, and the draw range of
                // each following item with this material is looked up with it.
                channels = pass->ApplyPass(item.material->stateHash, &item.material->properties, context, scene.shader, nullptr,
                                           nullptr, nullptr);
                last = item.material;
            }
            device.SetWorldMatrixAndType(item.node->rendererData.localToWorld, item.node->rendererData.transformType);
            // The cast holds because the scene has no renderers but mesh renderers.
            const MeshRenderData& data = *static_cast<const MeshRenderData*>(item.node->perTypeData);
            MeshDrawRange range;
            MeshDrawBuffers buffers;
            // False means there is nothing to draw for this item; it is passed over and not
            // counted.
            if (!GetSubMeshDrawRange(range, buffers, false, data, uint32_t(channels), 0, 0))
                continue;
            // The mesh's range is copied field by field into the device's own struct, and each
            // call hands over one range, so no objects are batched.
            GfxDrawRange draw;
            draw.topology = range.topology;
            draw.firstIndexByte = range.firstByte;
            draw.indexCount = range.indexCount;
            draw.baseVertex = range.baseVertex;
            draw.firstVertex = range.firstVertex;
            draw.vertexCount = range.vertexCount;
            device.DrawBuffers(buffers.indexBuffer, range.topology, buffers.streams, int32_t(buffers.streamCount), &draw, 1,
                               buffers.vertexDeclaration);
        }
    }
    state.counters["draws"] = double(device.draws) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
}

namespace
{
// A screen of fixed size, so that each camera's quarter is 32 x 32 pixels whatever the machine's
// display.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 64; }
};

// Four cameras on the screen's quarters in place of the scene's one, a
// screen and a quality level, while a frame benchmark runs.
struct FrameScene
{
    // Held by value because the screen manager slot points to it; the destructor puts the previous
    // manager back before this member ends.
    FixedScreen screen;
    ScreenManager* previousScreen = nullptr;
    QualitySettings* quality = nullptr;
    QualitySettings* previousQuality = nullptr;
    std::vector<GameObject*> cameras;

    FrameScene()
    {
        Scene& scene = GetScene();
        // Left enabled, the scene's own camera would add a fifth view to each frame.
        scene.camera->SetEnabled(false);
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        // Both previous managers are read before they are replaced, for the destructor to restore;
        // the quality settings may be null.
        previousQuality = GetQualitySettingsOrNull();
        quality = CreateObjectOfType<QualitySettings>(kMemManager);
        SetManagerInSlot(kQualitySettingsSlot, quality);
        // The list needs a level before index 0 can be made the current one.
        quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
        quality->SetCurrentIndexValue(0);
        for (int c = 0; c < 4; ++c)
        {
            GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
            cameras.push_back(go);
            Camera* camera = go->QueryComponent<Camera>();
            camera->SetFar(500.0f);
            camera->SetHDR(false);
            // Different depths give the four cameras a definite order.
            camera->SetDepth(float(c));
            // Camera 0 starts at (0, 0), 1 at (0.5, 0), 2 at (0, 0.5) and 3 at (0.5, 0.5), so
            // together they cover the screen without overlap.
            camera->SetNormalizedViewportRect(Rectf(0.5f * float(c % 2), 0.5f * float(c / 2), 0.5f, 0.5f));
        }
    }
    ~FrameScene()
    {
        // The cameras go while the quality settings and the screen are still in place.
        for (GameObject* go : cameras)
            DestroyObjectHighLevel(go, true);
        // The slot is given back before the object is destroyed, so it never points to a dead
        // manager.
        SetManagerInSlot(kQualitySettingsSlot, previousQuality);
        DestroySingleObject(quality);
        SetScreenManager(previousScreen);
        GetScene().camera->SetEnabled(true);
    }
};

void BM_FrameThroughTheThreadedClient(benchmark::State& state)
{
    // Made before the device and destroyed after it, so its cameras go when the previous device is
    // current again.
    FrameScene frame;
    GetGfxDeviceModuleSlots().createGLESDevice = [](GfxDeviceRenderer) { return static_cast<GfxDevice*>(NewGfxDevice<QuietDevice>()); };
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = MakeGfxDeviceClient(kGfxRendererOpenGLES3x, 0);
    {
        CurrentDevice current(*device);
        for (auto _ : state)
        {
            PlayerRenderFrame(true);
            // Each frame waits for the render thread, so commands of earlier frames do not pile
            // up. Waiting costs the main thread hardly any processor time, which is what this
            // benchmark counts.
            device->Finish();
        }
    }
    if (GetRealGfxDevicePtr() == device)
        DestroyRealGfxDevice();
    else
        DeleteGfxDevice(device);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

void BM_FrameOnTheRecordingDevice(benchmark::State& state)
{
    FrameScene frame;
    QuietDevice device;
    CurrentDevice current(device);
    for (auto _ : state)
    {
        PlayerRenderFrame(true);
        // Keeps the calls of this loop the same as those of the threaded one.
        device.Finish();
    }
    // Draws of a whole frame, all four cameras together.
    state.counters["draws"] = double(device.draws) / double(state.iterations());
}
}

// Wall time, because much of the work happens on the render thread, which the main thread's
// processor time would miss.
BENCHMARK(BM_RenderLoopThroughTheThreadedClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RenderLoopOnTheRecordingDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDrawLoop)->Unit(benchmark::kMicrosecond);
// No UseRealTime here: the default processor time of the main thread is the figure wanted, the
// cost of recording the commands.
BENCHMARK(BM_FrameThroughTheThreadedClient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOnTheRecordingDevice)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // The names must match the registered functions. One iteration covers all 1,000 objects,
        // so 0.0002 s becomes 200 ns per object.
        for (const char* name : {"BM_RenderLoopThroughTheThreadedClient", "BM_RenderLoopOnTheRecordingDevice", "BM_PlainDrawLoop"})
        {
            const double seconds = r.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.1f ns per object\n", name, seconds * 1e9 / kObjects);
        }
        r.PrintRatio("BM_RenderLoopOnTheRecordingDevice", "BM_PlainDrawLoop", "(1,000 mesh renderers, 10 materials)");
        r.PrintRatio("BM_RenderLoopThroughTheThreadedClient", "BM_PlainDrawLoop", "(the same through the threaded client)");
        for (const char* name : {"BM_FrameThroughTheThreadedClient", "BM_FrameOnTheRecordingDevice"})
        {
            const double seconds = r.Seconds(name);
            // A time that is not above zero prints no line.
            if (seconds > 0)
                std::printf("%s: %.0f ns per frame\n", name, seconds * 1e9);
        }
        // The goal is only part of the printed text; the program's result does not depend on it.
        r.PrintRatio("BM_FrameThroughTheThreadedClient", "BM_FrameOnTheRecordingDevice",
                     "(4 cameras over 1,000 renderers, main thread; goal: within 1.5x)");
    });
}
