/*
 * Tests how built canvas batches become per-camera renderers and render nodes, how an overlay
 * canvas is drawn directly, and when shared data is let go. A test describes its elements as a
 * Scene, builds them into the batch data of the fixture's canvas, emits them for a camera and
 * reads that camera's list back. Buffers and property sheets are reference counted, so several
 * checks are exact counts of the batch data plus the emitted renderers. The camera lists are
 * global, which is why tests and fixture empty them before the cameras go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/Tests/CanvasTestSupport.h"

namespace CanvasBatchDrawingTestsFile
{
using namespace CanvasTestSupport;

// A world-space canvas whose batch data the test fills with its own entries.
class CanvasEmissionTest : public CanvasBatchingTest
{
protected:
    CanvasEmissionTest()
    {
        m_Objects.push_back(CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr));
        canvas = m_Objects.back()->QueryComponent<UI::Canvas>();
        canvas->SetRenderMode(UI::kRenderModeWorld);
        for (Camera*& camera : cameras)
        {
            m_Objects.push_back(CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr));
            camera = m_Objects.back()->QueryComponent<Camera>();
        }
    }
    // Runs after a failed ASSERT too, so an early return still cleans up. The order matters: the
    // lists are found by the cameras' instance IDs and the batch data belongs to the canvas, so
    // both are dealt with before the game objects are destroyed.
    ~CanvasEmissionTest() override
    {
        for (Camera* camera : cameras)
            GetPerCameraIntermediateRenderers().RemoveCamera(camera->GetInstanceID());
        ReleaseCanvasBatches(canvas->GetBatchData());
        for (GameObject* go : m_Objects)
            DestroyObjectHighLevel(go, true);
    }

    // Builds the scene's entries into the canvas's own batch data.
    void BuildInto(Scene& scene)
    {
        CanvasBatchData& data = canvas->GetBatchData();
        BuildCanvasBatches(data, int32_t(scene.entries.size()), scene.entries.data(), int32_t(scene.vertexTotal),
                           int32_t(scene.indexTotal), scene.options);
        // The build reads the scene's entries, so it has to be over before the caller looks at the
        // results or lets the scene go.
        WaitForCanvasBatches(data);
        // Emission skips a canvas with empty bounds, so the bounds have to be worked out again
        // after the entries change.
        canvas->MarkBoundsDirtyUpwards();
    }

    // A camera without a list gives an empty vector. The cast is unchecked and holds because these
    // tests put nothing but canvas batches into the lists. The pointers are borrowed from the
    // list, so they are not to be used once it has been cleared.
    std::vector<CanvasBatchIntermediateRenderer*> Emitted(Camera* camera)
    {
        std::vector<CanvasBatchIntermediateRenderer*> out;
        IntermediateRenderers* list = GetPerCameraIntermediateRenderers().Find(camera->GetInstanceID());
        for (size_t i = 0; list != nullptr && i < list->GetSize(); ++i)
            out.push_back(static_cast<CanvasBatchIntermediateRenderer*>(list->GetSceneNodes()[i].renderer));
        return out;
    }

    // Borrowed from the game objects in m_Objects, which the destructor destroys.
    UI::Canvas* canvas = nullptr;
    Camera* cameras[2] = {};

private:
    std::vector<GameObject*> m_Objects;
};

// A canvas switched off while its batches are still being built (every
// worker busy, as on a loaded machine, and no drawn frame waited for them)
// waits for the build before it lets its entries go: the build reads them.
TEST_F(CanvasEmissionTest, ACanvasSwitchedOffWaitsForItsBatchBuildStillInTheQueue)
{
    const int32_t workers = GetJobQueue() != nullptr ? JobQueue::GetWorkerThreadCount() : 0;
    if (workers <= 0)
        GTEST_SKIP() << "the job system has no workers";
    const int32_t m = NewMaterialId();
    std::vector<ElementSpec> specs;
    for (int i = 0; i < 64; ++i)
        specs.push_back(Image('A', m, 1, float(i) * 7, 0));
    Scene scene(*this, specs);

    // Lives on the stack while the holder jobs point to it, so each of those jobs must end before
    // the test returns.
    struct Hold
    {
        std::atomic<int32_t> started{0};
        std::atomic<bool> release{false};
    } hold;
    // One job per worker. Each counts itself as started and then spins until the release, so a
    // worker that has taken one can take no other job.
    std::vector<JobFence> holders(static_cast<size_t>(workers));
    for (JobFence& fence : holders)
        ScheduleJob(
            fence,
            [](void* data) {
                Hold& h = *static_cast<Hold*>(data);
                ++h.started;
                while (!h.release.load())
                    std::this_thread::yield();
            },
            &hold);
    // The wait has a limit, so a worker that never takes its job makes the test fail instead of
    // hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hold.started.load() < workers && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    const bool held = hold.started.load() == workers;

    CanvasBatchData& data = canvas->GetBatchData();
    bool queued = false;
    bool doneWhenOff = false;
    if (held)
    {
        BuildCanvasBatchesWithWorkers(data, int32_t(scene.entries.size()), scene.entries.data(), scene.vertexTotal, scene.indexTotal,
                                      scene.options, workers);
        // A copy, so the later check asks about this very build whatever switching off the canvas
        // does to data.fence.
        const JobFence build = data.fence;
        queued = !IsFenceDone(build);
        // No worker is free here, so the build can be over after this call only if the waiting
        // thread runs it itself. The fence is read before the workers are released; later it would
        // prove nothing.
        canvas->SetEnabled(false);
        doneWhenOff = IsFenceDone(build);
    }
    // The release and the waits come before the assertions, since a failed ASSERT returns at once
    // and would leave the workers spinning on a dead stack object.
    hold.release = true;
    for (JobFence& fence : holders)
        SyncFence(fence);
    WaitForCanvasBatches(data);
    ASSERT_TRUE(held) << "the workers were not all held";
    ASSERT_TRUE(queued) << "the build did not wait for a worker";
    EXPECT_TRUE(doneWhenOff) << "the canvas let its entries go while its batches were still being built";
}

// The sorting layer fills the high 16 bits and the order the low 16, each raised by 32768 so that
// signed values compare correctly as unsigned ones. Layer 0 with order 32767 gives 0x8000FFFF,
// still below 0x80010000, which is layer 1 with order -32768.
TEST(CanvasBatchDrawing, LayeringKeysOfTheSortingRoot)
{
    EXPECT_EQ(MakeCanvasLayeringKey(-32768, -32768), 0u);
    EXPECT_EQ(MakeCanvasLayeringKey(0, 32767), (32768u << 16) + 65535u);
    EXPECT_EQ(MakeCanvasLayeringKey(0, 0), 0x80008000u);
}

TEST_F(CanvasEmissionTest, EachCameraGetsARendererPerBatchNumberedAcrossTheEmission)
{
    const int32_t a = NewMaterialId();
    const int32_t b = NewMaterialId();
    // Different materials cannot share a batch, so the two images make two batches.
    Scene scene(*this, {Image('A', a, 1, 0, 0), Image('B', b, 1, 50, 0)});
    BuildInto(scene);
    ASSERT_EQ(canvas->GetBatchData().batches.size(), 2u);

    // The counter belongs to the caller and runs on across the canvases of one camera. Two
    // emissions of two batches leave it at 4, with renderers numbered from 1; the second camera
    // starts again with its own counter.
    uint16_t counter = 0;
    EmitCanvasBatches(*canvas, cameras[0], counter, false);
    EmitCanvasBatches(*canvas, cameras[0], counter, false); // a second canvas of the same call
    EXPECT_EQ(counter, 4);
    uint16_t second = 0;
    EmitCanvasBatches(*canvas, cameras[1], second, false);

    const std::vector<CanvasBatchIntermediateRenderer*> first = Emitted(cameras[0]);
    const std::vector<CanvasBatchIntermediateRenderer*> other = Emitted(cameras[1]);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(other.size(), 2u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i]->GetBatchNumber(), i + 1);
    EXPECT_EQ(other[0]->GetBatchNumber(), 1);
    EXPECT_EQ(other[1]->GetBatchNumber(), 2);
    const uint64_t sorting = other[0]->GetSortingData();
    EXPECT_EQ(uint32_t(sorting), MakeCanvasLayeringKey(canvas->GetSortingLayerValue(), canvas->GetSortingOrder()));
    EXPECT_EQ(uint32_t(sorting >> 32), 0xFFFFF000u) << "top 20 bits set, low 12 clear";
    EXPECT_EQ(other[0]->GetMaterialID(0), canvas->GetBatchData().batches[0].material);

    // Every renderer holds the buffers and its sheets until its camera's list
    // is cleared, then returns them.
    const CanvasBatchData& data = canvas->GetBatchData();
    // The batch data holds one reference and the six renderers one each, which makes 7. The first
    // batch's sheet is held by the batch data, two renderers of the first camera and one of the
    // second, which makes 4. Clearing the first camera's list takes off four and two.
    EXPECT_EQ(data.buffers->refCount, 7);
    EXPECT_EQ(data.subBatches[0].sheet->GetRefCount(), 4);
    GetPerCameraIntermediateRenderers().ClearCamera(cameras[0]->GetInstanceID(), 0);
    EXPECT_EQ(data.buffers->refCount, 3);
    EXPECT_EQ(data.subBatches[0].sheet->GetRefCount(), 2);

    // A canvas release drops the sub-batches of every renderer still listed.
    ReleaseCanvasBatches(canvas->GetBatchData());
    // Only the second camera's renderers are still listed, so only they may be read here. They
    // outlive the release but no longer point into the batch data.
    EXPECT_TRUE(other[0]->GetSubBatches().empty());
    EXPECT_FALSE(other[0]->IsLinked());
}

TEST_F(CanvasEmissionTest, NothingIsEmittedForEmptyBoundsADisabledCameraOrAnUnfilledBuild)
{
    const int32_t a = NewMaterialId();
    struct Case
    {
        const char* name;
        bool emptyBounds;
        bool cameraDisabled;
        bool force;
        bool refuseMemory;
        size_t expected;
    };
    const Case cases[] = {
        {"drawn", false, false, false, false, 1},
        {"no drawn item gives empty bounds", true, false, false, false, 0},
        {"a disabled camera", false, true, false, false, 0},
        {"a disabled camera, forced", false, true, true, false, 1},
        {"the geometry got no memory", false, false, false, true, 0},
    };
    for (const Case& c : cases)
    {
        ElementSpec e = Image('A', a, 1, 0, 0);
        Scene scene(*this, {e});
        // A default box is the empty one, as if the entry covered nothing.
        if (c.emptyBounds)
            scene.entries[0].canvasBounds = MinMaxAABB();
        BuildInto(scene);
        // The device refuses a particular buffer, so the build above has to make it first. The
        // second build finds it unshared and large enough, tries to map the same one and gets no
        // memory.
        if (c.refuseMemory)
        {
            device.refuseToMap = canvas->GetBatchData().buffers->vertexBuffer;
            BuildInto(scene);
            device.refuseToMap = nullptr;
        }
        cameras[0]->SetEnabled(!c.cameraDisabled);
        uint16_t counter = 0;
        EmitCanvasBatches(*canvas, cameras[0], counter, c.force);
        EXPECT_EQ(Emitted(cameras[0]).size(), c.expected) << c.name;
        // Each case has to start with an empty list, an enabled camera and no batches, or its
        // count would include the case before.
        GetPerCameraIntermediateRenderers().ClearCamera(cameras[0]->GetInstanceID(), 0);
        cameras[0]->SetEnabled(true);
        ReleaseCanvasBatches(canvas->GetBatchData());
    }
}

// Two cameras prepare the nodes of one batch at once; the material keeps
// its own keyword state and each node draws the batch's.
TEST_F(CanvasEmissionTest, NodePreparationSettlesTheClipKeywordWithoutWritingTheMaterial)
{
    // The keyword is on in the material while the element does not clip. A node that simply took
    // over the material's keywords would therefore be caught.
    Material* material = CreateObjectOfType<Material>();
    material->EnableKeyword("VEZOZ_UI_CLIP_RECT");
    ElementSpec e = Image('A', material->GetInstanceID(), 1, 0, 0);
    Scene scene(*this, {e});
    BuildInto(scene);
    uint16_t counter = 0;
    EmitCanvasBatches(*canvas, cameras[0], counter, false);
    counter = 0;
    EmitCanvasBatches(*canvas, cameras[1], counter, false);
    CanvasBatchIntermediateRenderer* renderers[2] = {Emitted(cameras[0])[0], Emitted(cameras[1])[0]};

    const int32_t keyword = GetShaderKeywordIndex("VEZOZ_UI_CLIP_RECT", kShaderKeywordTypeUserDefined);
    // Each thread has its own node array and scratch page, so the two share only the canvas's
    // batch data and the material.
    RenderNode nodes[2][1];
    alignas(16) static uint8_t pages[2][4096];
    std::thread threads[2];
    uint32_t indices[2] = {};
    // t is captured by value because the loop goes on changing it; everything else is captured by
    // reference and stays alive until the joins below.
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t]() {
            RenderNodeScratch scratch;
            scratch.page = pages[t];
            scratch.capacity = sizeof(pages[t]);
            RenderNodeArgs args;
            args.scratch = &scratch;
            indices[t] = renderers[t]->AddAsRenderNode(nodes[t], args);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(material->IsKeywordEnabled("VEZOZ_UI_CLIP_RECT"));
    for (int t = 0; t < 2; ++t)
    {
        ASSERT_EQ(indices[t], 0u);
        RenderNode& node = nodes[t][0];
        EXPECT_EQ(node.reserved1, 1);
        ASSERT_NE(node.materials, nullptr);
        ASSERT_NE(node.materials[0].sharedMaterial, nullptr);
        EXPECT_FALSE(node.materials[0].sharedMaterial->keywords.IsEnabled(keyword)) << "the batch does not clip";
        EXPECT_NE(node.drawCallback, nullptr);
        // Returns what the node holds. Without it the sheet count below would be above 3, the
        // batch data and one renderer for each camera.
        ReleaseRenderNode(node);
    }
    EXPECT_EQ(canvas->GetBatchData().subBatches[0].sheet->GetRefCount(), 3) << "the nodes gave their sheets back";
    for (Camera* camera : cameras)
        GetPerCameraIntermediateRenderers().ClearCamera(camera->GetInstanceID(), 0);
    ReleaseCanvasBatches(canvas->GetBatchData());
    DestroySingleObject(material);
}
// A shader of two passes whose first one the device cannot use.
struct TwoPassRuntime
{
    static int32_t PassCount(Shader&) { return 2; }
    // The pass is recorded before the answer, so refused passes are listed too. -1 refuses a pass;
    // the default unusablePass of -1 matches none.
    static int32_t Apply(Shader&, int32_t, int32_t pass, const ShaderPropertySheet&, GlobalShaderState&, uint32_t, bool)
    {
        applied.push_back(pass);
        return pass == unusablePass ? -1 : 0;
    }
    // The runtime is a table of plain functions with no object behind it, so what they record has
    // to be static and be cleared for each case.
    static inline std::vector<int32_t> applied;
    static inline int32_t unusablePass = -1;
};
const MaterialShaderRuntime kTwoPassRuntime = {nullptr, nullptr, &TwoPassRuntime::PassCount, &TwoPassRuntime::Apply,
                                               nullptr, nullptr, nullptr};

TEST_F(CanvasEmissionTest, AnOverlayDrawSkipsAPassTheMaterialCannotApply)
{
    canvas->SetRenderMode(UI::kRenderModeOverlay);
    // The runtime and the shader state are global. Both are put back at the end as they were
    // found, so that later tests are not affected.
    const MaterialShaderRuntime* previous = GetMaterialShaderRuntime();
    SetMaterialShaderRuntime(&kTwoPassRuntime);
    const bool hadGlobals = GlobalShaderState::Get() != nullptr;
    GlobalShaderState::Create();
    Shader* shader = CreateObjectOfType<Shader>();
    Material* material = Material::CreateMaterial(shader, 0);
    Scene scene(*this, {Image('A', material->GetInstanceID(), 1, 0, 0)});
    BuildInto(scene);

    // Each case: the pass the material refuses, the passes tried, the draws made.
    struct Case
    {
        int32_t unusable;
        std::vector<int32_t> tried;
        size_t draws;
    };
    // A refused pass costs its own draw and no more: with pass 0 unusable, passes 0 and 1 are both
    // tried and one draw is made.
    for (const Case& c : {Case{-1, {0, 1}, 2}, Case{0, {0, 1}, 1}, Case{1, {0, 1}, 1}})
    {
        TwoPassRuntime::applied.clear();
        TwoPassRuntime::unusablePass = c.unusable;
        device.draws.clear();
        DrawCanvasImmediate(*canvas);
        EXPECT_EQ(TwoPassRuntime::applied, c.tried) << "unusable pass " << c.unusable;
        EXPECT_EQ(device.draws.size(), c.draws) << "unusable pass " << c.unusable;
    }

    // Undone in the reverse order of the set-up, so nothing goes while something made from it is
    // still there.
    ReleaseCanvasBatches(canvas->GetBatchData());
    DestroySingleObject(material);
    DestroySingleObject(shader);
    if (!hadGlobals)
        GlobalShaderState::Destroy();
    SetMaterialShaderRuntime(previous);
}
}
