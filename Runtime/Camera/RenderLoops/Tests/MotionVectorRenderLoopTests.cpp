/*
 * Checks object motion vectors from the decision what to draw to the running of the draw jobs.
 * Hand-made data covers the camera bits, the per-object decision, the draw values, the entry order
 * and the job ranges. Two further tests follow a camera through calculated and stored matrices,
 * and loaded shaders through pass lookup and entry collection. The last one runs the sort and draw
 * jobs on a recording device, then checks the order, the number of jobs and the reference counts.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/Graphics/RenderNode.h"

namespace MotionVectorRenderLoopTestsFile
{
TEST(MotionVectorRenderLoop, CamerasNeedTheDepthBitBesideTheMotionBit)
{
    EXPECT_FALSE(CameraRendersMotionVectors(kDepthTextureModeMotionVectors));
    EXPECT_FALSE(CameraRendersMotionVectors(kDepthTextureModeDepth));
    // Depth-normals does not stand in for plain depth; the depth bit itself is needed.
    EXPECT_FALSE(CameraRendersMotionVectors(kDepthTextureModeDepthNormals | kDepthTextureModeMotionVectors));
    EXPECT_TRUE(CameraRendersMotionVectors(kDepthTextureModeDepth | kDepthTextureModeMotionVectors));
    EXPECT_TRUE(CameraRendersMotionVectors(7));
    EXPECT_EQ(CameraMotionPassIndex(true), 2);
    EXPECT_EQ(CameraMotionPassIndex(false), 1);
}

TEST(MotionVectorRenderLoop, ObjectsAreDrawnWhenTheyMovedOrAskForIt)
{
    const uint32_t frame = 12;
    struct Case
    {
        const char* what;
        uint32_t mode;
        bool lastPositions;
        uint32_t updateFrame;
        float moved;
        bool ownPass;
        bool drawn;
    };
    // Mode 1 draws an object whose transform was updated in this very frame and changed enough, so
    // a move of 0.5 recorded in frame 11 does not count in frame 12. Last positions or an own
    // shader pass lift the need for movement. Mode 2 draws still and moved objects alike, and mode
    // 0 draws nothing even with all other conditions met.
    const Case cases[] = {
        {"camera motion only", 0, true, frame, 1.0f, true, false},
        {"per object, moved", 1, false, frame, 0.5f, false, true},
        {"per object, moved less than 1e-5", 1, false, frame, 5e-6f, false, false},
        {"... unless the shader has its own pass", 1, false, frame, 5e-6f, true, true},
        {"per object, not updated this frame", 1, false, frame - 1, 0.5f, false, false},
        {"per object, with last positions", 1, true, frame - 1, 0.0f, false, true},
        {"force no motion, still", 2, false, frame - 1, 0.0f, false, true},
        {"force no motion, moved", 2, false, frame, 1.0f, false, true},
    };
    for (const Case& c : cases)
    {
        RendererData data(1);
        data.flags = (data.flags & ~kRendererMotionVectorsMask) | (c.mode << kRendererMotionVectorsShift);
        if (c.lastPositions)
            data.flags |= kRendererSkinnedMotionVectors;
        else
            data.flags &= ~kRendererSkinnedMotionVectors;
        data.updateFrame = c.updateFrame;
        data.previousLocalToWorld.SetIdentity();
        data.localToWorld.SetIdentity();
        // Element (0, 3) is the x translation; the previous matrix stays identity, so the two
        // differ by the case's distance.
        data.localToWorld.Get(0, 3) += c.moved;
        EXPECT_EQ(ShouldDrawObjectMotion(data, frame, c.ownPass), c.drawn) << c.what;
    }
}

TEST(MotionVectorRenderLoop, DrawValuesMarkForcedNoMotionAndLastPositions)
{
    RendererData data(1);
    data.flags = (data.flags & ~kRendererMotionVectorsMask) | (2u << kRendererMotionVectorsShift);
    data.flags &= ~kRendererSkinnedMotionVectors;
    MotionVectorDrawValues values = GetMotionVectorDrawValues(data, false);
    EXPECT_EQ(values.forceNoMotion, 1.0f);
    EXPECT_EQ(values.hasLastPositionData, 0.0f);
    EXPECT_EQ(values.depthBias, 0.0f);
    // The mode bits are replaced, not merged: adding 1 to the 2 set above would read as 3, another
    // mode.
    data.flags = (data.flags & ~kRendererMotionVectorsMask) | (1u << kRendererMotionVectorsShift) | kRendererSkinnedMotionVectors;
    values = GetMotionVectorDrawValues(data, true);
    EXPECT_EQ(values.forceNoMotion, 0.0f);
    EXPECT_EQ(values.hasLastPositionData, 1.0f);
    EXPECT_EQ(values.depthBias, -0.001f);
}

TEST(MotionVectorRenderLoop, EntriesSortCoarselyFrontToBackAndSplitIntoJobs)
{
    std::vector<RenderNode> nodes(4);
    std::vector<RenderObjectData> objects(4, RenderObjectData{});
    for (uint32_t i = 0; i < 4; ++i)
        objects[i].nodeIndex = i;
    // 0: far; 1 and 2: near with different instancing keys; 3: later queue.
    objects[0].sortDistance = -1000.0f;
    objects[1].sortDistance = -2.0f;
    objects[2].sortDistance = -2.5f;
    objects[2].meshKey = 7;
    objects[3].queue = 1;
    objects[3].sortDistance = -1.0f;
    std::vector<MotionVectorEntry> entries(4);
    for (int32_t i = 0; i < 4; ++i)
        entries[size_t(i)].objectIndex = 3 - i;
    std::sort(entries.begin(), entries.end(), [&](const MotionVectorEntry& a, const MotionVectorEntry& b) {
        return CompareMotionVectorEntries(objects.data(), nodes.data(), a, b);
    });
    // Object 3 is nearest, but its queue 1 puts it behind queue 0. Objects 2 and 1 count as
    // equally far in the coarse distance, so the larger mesh key, 7 against 0, goes first although
    // -2.5 is farther than -2. Object 0 at -1000 follows them.
    const int32_t expected[] = {2, 1, 0, 3};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].objectIndex, expected[i]) << i;

    struct Case
    {
        int32_t entries, workers;
        std::vector<int32_t> starts;
    };
    // The list holds one boundary more than there are jobs. 1000 entries on 4 workers give ranges
    // of 251, 251, 251 and 247; 100 entries stay one job, no workers still give one job, and no
    // entries give one empty range.
    const Case cases[] = {
        {0, 4, {0, 0}},
        {100, 4, {0, 100}},
        {1000, 4, {0, 251, 502, 753, 1000}},
        {300, 0, {0, 300}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<int32_t> starts(kMemTempAlloc);
        SplitMotionVectorJobs(c.entries, c.workers, starts);
        EXPECT_EQ(std::vector<int32_t>(starts.begin(), starts.end()), c.starts) << c.entries << " " << c.workers;
    }
}
namespace
{
    // Divides by w and maps -1..1 to the viewport's 0..1, so an x/w of -0.1 becomes 0.45.
    Vector2f ToViewport(const Matrix4x4f& viewProjection, const Vector3f& world)
    {
        const Vector4f clip = viewProjection.MultiplyVector4(Vector4f(world.x, world.y, world.z, 1.0f));
        return Vector2f((clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f);
    }
}

TEST(MotionVectorRenderLoop, AMovedCameraSeesTheAnalyticMotionThroughItsStoredMatrices)
{
    RenderLoopsTest::ScopedCamera scoped;
    Camera& camera = *scoped.camera;
    Transform& transform = *scoped.transform;

    // Last frame the camera stood at the origin; this frame one unit to the
    // right. A point 10 ahead moves 1/10 of the half-view to the left:
    // 0.05 of the viewport.
    MotionVectorEntry entry;
    // Calculating fills the entry from the camera's present pose, and storing makes it the history
    // that the next calculation returns as previous, so the camera may move only after the store.
    CalculateMotionMatrices(camera, entry);
    StoreMotionMatrices(camera, entry);
    transform.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    MotionVectorEntry moved;
    CalculateMotionMatrices(camera, moved);
    const Vector3f point(0.0f, 0.0f, 10.0f);
    const Vector2f now = ToViewport(moved.nonJitteredViewProjection, point);
    const Vector2f before = ToViewport(moved.previousViewProjection, point);
    // At 90 degrees and aspect 1 the half-width at depth 10 is 10. The point now lies 1 to the
    // left of the camera, so x/w is -0.1, or 0.45 in the viewport, against 0.5 before.
    EXPECT_NEAR(now.x - before.x, -0.05f, 1e-5f);
    EXPECT_NEAR(now.y - before.y, 0.0f, 1e-6f);

    // Without motion the two agree.
    StoreMotionMatrices(camera, moved);
    MotionVectorEntry still;
    CalculateMotionMatrices(camera, still);
    EXPECT_TRUE(MatricesNearlyEqual(still.previousViewProjection, still.nonJitteredViewProjection, 1e-6f));
}
TEST(MotionVectorRenderLoop, EntriesTakeTheShadersOwnPassOrTheMaterialsAndSkipStillObjects)
{
    using namespace ShaderKitFixtures;
    ShaderKitTest kit;
    Shader* own = LoadShader(ShaderRecord("Test/OwnMotion", {SubShader({Pass("base", "ForwardBase"), Pass("mv", "MotionVectors")})}));
    Shader* plain = LoadShader(ShaderRecord("Test/Plain", {SubShader({Pass("base", "ForwardBase")})}));
    ShaderKitPass* pass = nullptr;
    EXPECT_EQ(FindMotionVectorPass(own, -1, pass), 1);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->lightMode, int32_t(kLightModeMotionVectors));
    // The variable still holds the motion pass found above, so the null check that follows proves
    // that a failed lookup clears it.
    EXPECT_EQ(FindMotionVectorPass(plain, -1, pass), -1);
    EXPECT_EQ(pass, nullptr);
    EXPECT_EQ(FindMotionVectorPass(nullptr, -1, pass), -1);
    EXPECT_EQ(FindMotionVectorPass(own, 3, pass), -1);

    // Node 0 still in per-object mode, 1 still but forced to no motion,
    // 2 moved this frame, 3 in camera-only mode.
    const uint32_t frame = 5;
    std::vector<RenderNode> nodes(4);
    const uint32_t modes[4] = {1, 2, 1, 0};
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        RendererData& data = nodes[i].rendererData;
        // Clearing the last-positions flag too keeps it from forcing still nodes to be drawn.
        data.flags = (data.flags & ~(kRendererMotionVectorsMask | kRendererSkinnedMotionVectors)) |
                     (modes[i] << kRendererMotionVectorsShift);
        data.updateFrame = frame;
        data.localToWorld.SetIdentity();
        data.previousLocalToWorld.SetIdentity();
    }
    nodes[2].rendererData.previousLocalToWorld.SetTranslate(Vector3f(0, 1, 0));

    struct Case
    {
        const char* what;
        Shader* shader;
        std::vector<int32_t> objects;
        bool ownPass;
    };
    // Node 0 is still and is left out unless the shader has its own pass. Node 1 is drawn because
    // of its mode and node 2 because it moved, while mode 0 keeps node 3 out of both lists.
    const Case cases[] = {
        {"a shader without its own pass", plain, {1, 2}, false},
        {"a shader with its own pass draws still objects too", own, {0, 1, 2}, true},
    };
    MotionVectorMaterialPass fallback;
    // No pass lies at this address; it is a marker to compare with, so collecting may copy it but
    // not read through it.
    ShaderKitPass* fallbackPass = reinterpret_cast<ShaderKitPass*>(uintptr_t(0x40));
    fallback.pass = fallbackPass;
    fallback.passIndex = 0;
    // Serves as a template: its translation of 7 must reach each collected entry, beside that
    // entry's own model matrix.
    MotionVectorEntry matrices;
    matrices.previousViewProjection.SetTranslate(Vector3f(7, 7, 7));
    for (const Case& c : cases)
    {
        std::vector<RenderObjectData> objects(4, RenderObjectData{});
        for (uint32_t i = 0; i < 4; ++i)
        {
            objects[i].nodeIndex = i;
            objects[i].shader = c.shader;
            objects[i].subshader = -1;
        }
        dynamic_array<MotionVectorEntry> entries(kMemTempAlloc);
        CollectMotionVectorEntries(objects.data(), 4, nodes.data(), frame, matrices, fallback, entries);
        ASSERT_EQ(entries.size(), c.objects.size()) << c.what;
        for (size_t e = 0; e < entries.size(); ++e)
        {
            EXPECT_EQ(entries[e].objectIndex, c.objects[e]) << c.what;
            EXPECT_EQ(entries[e].passIndex, c.ownPass ? 1 : 0) << c.what;
            EXPECT_EQ(entries[e].pass == fallbackPass, !c.ownPass) << c.what;
            EXPECT_EQ(entries[e].previousViewProjection.Get(0, 3), 7.0f) << c.what;
            EXPECT_EQ(entries[e].previousModel.Get(1, 3), c.objects[e] == 2 ? 1.0f : 0.0f) << c.what;
        }
    }
}
} // namespace MotionVectorRenderLoopTestsFile

// The object pass as the device runs it: the entries are sorted on a job,
// then one draw job per range runs after it, each scratch dropping its
// context reference once it has run.
TEST(MotionVectorRenderLoop, TheDeviceRunsTheDrawJobsAfterTheSortJob)
{
    constexpr int32_t kCount = 300;
    RenderNodeQueue queue{kMemTempJobAlloc};
    RenderLoopContext context{kMemTempJobAlloc};
    context.nodeQueue = &queue;
    const int32_t firstNode = queue.AppendExtraNodes(kCount);
    MotionVectorRenderLoop* loop = GfxDeviceAsyncCommand::NewArg<MotionVectorRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    for (int32_t i = 0; i < kCount; ++i)
    {
        RenderObjectData object{};
        object.nodeIndex = uint32_t(firstNode + i);
        // 37 and 300 share no factor, so the 300 distances all differ and come scrambled: 0, -37,
        // -74 and so on to -296, then -33.
        object.sortDistance = -float((i * 37) % kCount);
        loop->objects.push_back(object);
        MotionVectorEntry entry{};
        entry.objectIndex = i;
        loop->entries.push_back(entry);
    }
    // Kept past the run to look at its entries.
    loop->AddRef();

    RecordingGfxDevice device;
    // The recording device is installed for the run alone, and the previous one is put back before
    // the checks.
    GfxDevice* previous = SetGfxDevice(&device);
    GlobalShaderState passContext;
    RunMotionVectorJobs(*loop, passContext);
    SetGfxDevice(previous);

    dynamic_array<int32_t> starts(kMemTempAlloc);
    // Repeats the split to learn the job count, which depends on the machine's worker threads. One
    // ExecuteAsync call is expected, with that count as the text before its first comma.
    SplitMotionVectorJobs(kCount, std::max(1, JobQueue::GetWorkerThreadCount()), starts);
    std::vector<std::string> executed;
    for (const RecordingGfxDevice::Call& call : device.calls)
        if (std::string(call.name) == "ExecuteAsync")
            executed.push_back(call.arguments.substr(0, call.arguments.find(',')));
    EXPECT_EQ(executed, std::vector<std::string>{std::to_string(starts.size() - 1)});
    const RenderNode* nodes = queue.GetNodes();
    EXPECT_TRUE(std::is_sorted(loop->entries.begin(), loop->entries.end(), [&](const MotionVectorEntry& a, const MotionVectorEntry& b) {
        return CompareMotionVectorEntries(loop->objects.data(), nodes, a, b);
    }));
    EXPECT_EQ(context.refCount.load(), 1) << "every scratch dropped its context";
    EXPECT_EQ(loop->refCount.load(), 1) << "the run dropped its own reference";
    // Gives back the reference added before the run; the checks above still read the loop, so this
    // comes last.
    loop->Release();
}
