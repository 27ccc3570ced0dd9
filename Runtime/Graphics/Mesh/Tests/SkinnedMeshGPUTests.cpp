/*
 * Checks what a skinned mesh renderer asks of the device when it skins on the GPU, using a device
 * that writes the requests down. Each test installs that device, switches GPU skinning on in the
 * player settings and sets the skinning caps, then skins and reads the recorded lists. The caps
 * choose the path: compute, which also applies blend shapes on the GPU, or transform feedback,
 * which leaves renderers with blend shapes to a CPU job. Since SkinOnGPU and the compute calls are
 * only recorded, the tests look at buffers, sizes and order and not at skinned positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinningTestSupport.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

namespace SkinnedMeshGPUTestsFile
{

namespace
{
// Writes down what the renderer asks of the device's GPU path.
class GPUSkinTestDevice : public SkinTestDevice
{
public:
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        // Called for the base class's own bookkeeping; its result is not used.
        SkinTestDevice::CreateGPUSkinPoseBuffer();
        return givesPoseObjects ? reinterpret_cast<GPUSkinPoseBuffer*>(&poseObjects[poseObjectCount++ % 4]) : nullptr;
    }
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, SkinPoseData* pose) override
    {
        // The bone count is copied before the base call is given the pose, so the record does not
        // depend on the pose still being alive afterwards.
        uploads.push_back({poseBuffer, pose->boneCount});
        SkinTestDevice::UpdateSkinPoseBuffer(poseBuffer, pose);
    }
    void UpdateSkinBonePosesCompute(GfxBuffer* buffer, SkinPoseData* pose) override
    {
        computeUploads.push_back({buffer, pose->boneCount});
        SkinTestDevice::UpdateSkinBonePosesCompute(buffer, pose);
    }
    void SkinOnGPU(const GPUSkinningInfo& info) override { feedback.push_back(info); }
    // The structure is copied, so the record stays good after the caller's own has gone.
    void SkinOnGPUCompute(const GPUSkinningInfo* info) override { compute.push_back(*info); }
    void ApplyBlendShapesCompute(const GPUBlendShapeInfo* info) override { blends.push_back(*info); }
    // Source first, destination second; the tests follow the chain of copies by this order.
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override { copies.push_back({source, destination}); }

    struct Upload
    {
        // Either a pose object or a compute buffer, depending on the list the entry is in; it is
        // used for comparing pointers.
        void* target;
        uint64_t bones;
    };
    // Set to false to play a device that fails to make pose objects.
    bool givesPoseObjects = true;
    int poseObjectCount = 0;
    uint64_t poseObjects[4] = {};
    std::vector<Upload> uploads, computeUploads;
    std::vector<GPUSkinningInfo> feedback, compute;
    std::vector<GPUBlendShapeInfo> blends;
    std::vector<std::pair<GfxBuffer*, GfxBuffer*>> copies;
};

using ScopedGPUSkinDevice = ScopedDeviceOf<GPUSkinTestDevice>;

// Player settings with GPU skinning on for one test.
class ScopedGPUSkinningSetting
{
public:
    // The manager in the slot may be null; it is kept as it is and put back that way.
    ScopedGPUSkinningSetting() : m_Previous(GetManagerFromSlotOrNull(kPlayerSettingsSlot))
    {
        settings = CreateObjectOfType<PlayerSettings>(kMemManager);
        settings->gpuSkinning = true;
        SetManagerInSlot(kPlayerSettingsSlot, settings);
    }
    ~ScopedGPUSkinningSetting()
    {
        // The slot is restored before the settings are destroyed, so it does not point at a
        // destroyed object in between.
        SetManagerInSlot(kPlayerSettingsSlot, m_Previous);
        DestroySingleObject(settings);
    }
    PlayerSettings* settings;

private:
    Object* m_Previous;
};

// The caps of the two devices that skin: the Metal device's compute
// skinning and the OpenGL ES device's transform feedback.
constexpr uint32_t kComputeCaps = kGPUSkinningAvailable | kGPUSkinningCompute | kGPUSkinningBlendShapes;
// Has neither the compute bit nor the blend-shape bit, so skinning goes by feedback and blend
// shapes stay with the CPU.
constexpr uint32_t kFeedbackCaps = kGPUSkinningAvailable;

class SkinnedMeshGPUTest : public MeshKeepingTest
{
protected:
    void TearDown() override
    {
        // The renderers go before the base class cleans up, because they use the meshes that it
        // keeps.
        DestroyRendererObjects(objects);
        MeshKeepingTest::TearDown();
    }
    SkinnedMeshRenderer* MakeRenderer(Mesh* mesh)
    {
        objects.push_back(MakeRendererObject("skinned", {SkinnedMeshRenderer::GetTypeStatic()}));
        SkinnedMeshRenderer* r = Get<SkinnedMeshRenderer>(objects.back());
        r->SetMesh(mesh);
        return r;
    }
    // A two-bone strip with normals, its bones made and assigned.
    SkinnedMeshRenderer* MakeBonedRenderer(int blendChannels = 0)
    {
        SkinMeshSpec spec;
        spec.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
        spec.normals = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
        // The first vertex follows bone 0, the last follows bone 1, and the middle one takes half
        // of each.
        spec.weights = {Influence(1, 0), Influence(0.5f, 0, 0.5f, 1), Influence(1, 1)};
        spec.bindPoseCount = 2;
        spec.indices = {0, 1, 2};
        Mesh* mesh = Keep(NewSkinMesh(spec));
        // Channel c moves the single vertex c % 3 and reaches its full shape at weight 100.
        for (int c = 0; c < blendChannels; ++c)
            AddBlendChannel(*mesh, {{100, {uint32_t(c % 3)}, Vector3f(0, 0, 1)}});
        SkinnedMeshRenderer* r = MakeRenderer(mesh);
        InstanceID bones[2];
        for (InstanceID& bone : bones)
        {
            objects.push_back(MakeRendererObject("bone", {}));
            bone = objects.back()->QueryTransform()->GetInstanceID();
        }
        // Two bones for two bind poses; the counts have to agree with each other and with the
        // indices in the weights.
        r->SetBones(bones, 2);
        // Half of the full weight of 100, which reaches the device as 0.5.
        for (int c = 0; c < blendChannels; ++c)
            r->SetBlendShapeWeight(uint32_t(c), 50);
        return r;
    }
    // A triangle without bone weights whose one channel moves vertices 1 and 2, so there is
    // blending to do but nothing to skin.
    Mesh* ShapedMesh()
    {
        Mesh* mesh = Keep(NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2}));
        AddBlendChannel(*mesh, {{100, {1, 2}, Vector3f(0, 0, 1)}});
        return mesh;
    }
    std::vector<GameObject*> objects;
};

struct NodeScratch
{
    // Each part points at the one before it: linear at the pool, scratch at linear, args at
    // scratch. The members must therefore stay declared in this order, and the struct must not be
    // copied or moved.
    NodeScratch() : pool("SkinnedGPUTestNodes", kMemTempJobAlloc), linear(pool), scratch{nullptr, 0, 0, &linear} { args.scratch = &scratch; }
    PageAllocator pool;
    LinearPageAllocator linear;
    RenderNodeScratch scratch;
    RenderNodeArgs args;
};

// Counts deleted buffers too, as the device keeps them in its list. A result of zero thus means
// that no such buffer was ever made, not that it was freed again.
int32_t CountTarget(const GPUSkinTestDevice& device, uint32_t target)
{
    int32_t n = 0;
    for (const auto& buffer : device.buffers)
        n += buffer->desc.target == target;
    return n;
}
}

TEST_F(SkinnedMeshGPUTest, OnComputeBlendShapesWithoutBonesGoStraightIntoTheSkinnedBufferAndWithBonesThroughTwoTemporaries)
{
    ScopedGPUSkinDevice scoped;
    ScopedGPUSkinningSetting setting;
    ScopedSkinningCaps caps(kComputeCaps, true);
    GPUSkinTestDevice& device = scoped.device;

    SkinnedMeshRenderer* shaped = MakeRenderer(ShapedMesh());
    shaped->SetBlendShapeWeight(0, 50);
    ASSERT_TRUE(SkinnedMeshRenderer::SkinNow(*shaped));
    GfxBuffer* skinned = shaped->GetSkinnedVertexBuffer();
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->desc.target, kGfxBufferTargetComputeVertex | kGfxBufferTargetBlendShapesBit);
    ASSERT_EQ(device.copies.size(), 1u);
    EXPECT_EQ(device.copies[0].second, skinned) << "the mesh's vertices copied straight in";
    ASSERT_EQ(device.blends.size(), 1u);
    EXPECT_EQ(device.blends[0].vertices, skinned);
    EXPECT_NE(device.blends[0].blendShapes, nullptr);
    EXPECT_EQ(device.blends[0].firstVertex, 0u);
    // The channel's two moved vertices, not the mesh's three.
    EXPECT_EQ(device.blends[0].vertexCount, 2u);
    EXPECT_FLOAT_EQ(device.blends[0].weight, 0.5f);
    EXPECT_EQ(CountTarget(device, 24) + CountTarget(device, 28) + CountTarget(device, 9), 0) << "no temporary buffer";
    EXPECT_TRUE(device.compute.empty() && device.feedback.empty()) << "nothing to skin";
    EXPECT_EQ(device.mapped, 0) << "nothing written by the CPU";

    // Emptied so that the second renderer's requests start at index 0.
    device.copies.clear();
    device.blends.clear();
    SkinnedMeshRenderer* boned = MakeBonedRenderer(1);
    ASSERT_TRUE(SkinnedMeshRenderer::SkinNow(*boned));
    // With bones the data takes two steps before skinning: the mesh's vertices are copied into one
    // temporary and blended there, then copied into a second one that the skinning reads.
    ASSERT_EQ(device.copies.size(), 2u);
    GfxBuffer* blended = device.copies[0].second;
    GfxBuffer* input = device.copies[1].second;
    EXPECT_EQ(blended->desc.target, 24u);
    EXPECT_EQ(input->desc.target, 9u);
    EXPECT_EQ(device.copies[1].first, blended);
    ASSERT_EQ(device.blends.size(), 1u);
    EXPECT_EQ(device.blends[0].vertices, blended);
    ASSERT_EQ(device.compute.size(), 1u);
    const GPUSkinningInfo& info = device.compute[0];
    EXPECT_EQ(info.sourceVertices, input);
    EXPECT_EQ(info.output, boned->GetSkinnedVertexBuffer());
    EXPECT_EQ(info.bones, boned->GetComputeSkinPoseBuffer());
    ASSERT_NE(info.sourceSkin, nullptr);
    // Each influence takes 8 bytes, so four make 32 for a vertex and 96 for the mesh.
    EXPECT_EQ(info.sourceSkin->desc.size, 32u * 3) << "four influences a vertex";
    EXPECT_EQ(info.sourceSkin->desc.target, kGfxBufferTargetComputeVertex);
    EXPECT_EQ(info.bonesPerVertex, 4u);
    EXPECT_EQ(info.channelFlags, 3u);
    EXPECT_EQ(info.vertexCount, 3u);
    // The buffers can still be looked at here because the test device flags a deleted buffer and
    // does not free it.
    EXPECT_TRUE(blended->deleted && input->deleted) << "the temporaries go back";
    ASSERT_EQ(device.computeUploads.size(), 1u);
    EXPECT_EQ(device.computeUploads[0].bones, 2u);
}

TEST_F(SkinnedMeshGPUTest, ComputePoseBuffersAreKeptForTheSameBoneCountAndFailedPoseObjectsSkipTheRenderer)
{
    ScopedGPUSkinDevice scoped;
    ScopedGPUSkinningSetting setting;
    GPUSkinTestDevice& device = scoped.device;
    SkinnedMeshRenderer* r = MakeBonedRenderer();
    {
        ScopedSkinningCaps caps(kComputeCaps, true);
        SkinPoseData* two = SkinPoseData::Create(2);
        // The pose's reference goes with the call, so the caller neither releases the pose nor
        // uses it again.
        ASSERT_TRUE(SkinnedMeshRenderer::UploadSkinPose(*r, device, two, true));
        GfxBuffer* first = r->GetComputeSkinPoseBuffer();
        ASSERT_NE(first, nullptr);
        // 64 bytes for each bone, which is also the stride.
        EXPECT_EQ(first->desc.size, 128u);
        EXPECT_EQ(first->desc.target, 16u);
        EXPECT_EQ(first->desc.stride, 64u);
        EXPECT_NE(first->desc.bufferID, 0u);
        // Taken after the first upload, so that an unchanged count proves the second made no
        // buffer.
        const int32_t created = device.created;
        ASSERT_TRUE(SkinnedMeshRenderer::UploadSkinPose(*r, device, SkinPoseData::Create(2), true));
        EXPECT_EQ(r->GetComputeSkinPoseBuffer(), first) << "reused";
        EXPECT_EQ(device.created, created);
        // Three bones need 3 * 64 = 192 bytes, so the buffer for two cannot be kept.
        ASSERT_TRUE(SkinnedMeshRenderer::UploadSkinPose(*r, device, SkinPoseData::Create(3), true));
        ASSERT_NE(r->GetComputeSkinPoseBuffer(), first);
        EXPECT_TRUE(first->deleted);
        EXPECT_EQ(r->GetComputeSkinPoseBuffer()->desc.size, 192u);
        // The id moves on to the new buffer, so whatever refers to the buffer by its id needs no
        // change.
        EXPECT_EQ(r->GetComputeSkinPoseBuffer()->desc.bufferID, first->desc.bufferID) << "the old buffer's id";
        ASSERT_EQ(device.computeUploads.size(), 3u);
        EXPECT_EQ(device.computeUploads[2].target, r->GetComputeSkinPoseBuffer());
    }

    // Transform feedback on a device that makes no pose object: logged, the
    // pose's reference dropped, and the renderer neither skinned nor drawn.
    ScopedSkinningCaps caps(kFeedbackCaps, false);
    device.givesPoseObjects = false;
    RendererLogCapture log;
    SkinPoseData* pose = SkinPoseData::Create(2);
    // A reference of the test's own, so that the count can still be read after the call has
    // dropped the other: 2 before, 1 after.
    pose->refCount.fetch_add(1);
    EXPECT_FALSE(SkinnedMeshRenderer::UploadSkinPose(*r, device, pose, false));
    EXPECT_EQ(log.Count("Failed to create GPU skin pose buffer!"), 1);
    EXPECT_EQ(pose->refCount.load(), 1);
    pose->Release();
    EXPECT_FALSE(SkinnedMeshRenderer::SkinNow(*r));
    // The count is 2 because the capture is the same one; skinning tried to make the object again
    // and failed again.
    EXPECT_EQ(log.Count("Failed to create GPU skin pose buffer!"), 2);
    ASSERT_EQ(device.feedback.size(), 1u) << "the pass still ends, skinning nothing";
    EXPECT_EQ(device.feedback[0].output, nullptr);
    EXPECT_EQ(device.feedback[0].poseBuffer, nullptr);
    // The closing entry is sent even though nothing was queued, since the last entry is what runs
    // the queue.
    EXPECT_TRUE(device.feedback[0].last);
    NodeScratch holder;
    RenderNode node;
    // The value that stands for no node added.
    EXPECT_EQ(r->AddAsRenderNode(&node, holder.args), 0xFFFFFFFFu);

    // It tries again at its next skinning.
    device.givesPoseObjects = true;
    // The failure leaves no lasting mark, so the next skinning asks the device again and succeeds.
    EXPECT_TRUE(SkinnedMeshRenderer::SkinNow(*r));
    EXPECT_NE(r->GetGPUSkinPoseBuffer(), nullptr);
    ASSERT_EQ(device.feedback.size(), 2u);
    EXPECT_EQ(device.feedback[1].poseBuffer, r->GetGPUSkinPoseBuffer());
}

TEST_F(SkinnedMeshGPUTest, AFrameSkinsBonedRenderersByFeedbackWithTheirPoseObjectsAndBlendShapesOnTheCPU)
{
    ScopedGPUSkinDevice scoped;
    ScopedGPUSkinningSetting setting;
    ScopedSkinningCaps caps(kFeedbackCaps, false);
    GPUSkinTestDevice& device = scoped.device;
    SkinnedMeshRenderer* a = MakeBonedRenderer();
    SkinnedMeshRenderer* shaped = MakeBonedRenderer(1);
    SkinnedMeshRenderer* b = MakeBonedRenderer();
    // Two influences a vertex in place of four, which halves the skin stream's stride from 32 to
    // 16 bytes.
    b->SetQuality(2);
    EXPECT_FALSE(shaped->CanSkinOnGPU()) << "blend shapes need the device's blend-shape bit";
    // A bone index past the bind poses: refused, as on the CPU.
    SkinnedMeshRenderer* bad = MakeRenderer(Keep(NewSkinMesh({{Vector3f(0, 0, 0)}, {}, {}, {Influence(1, 3)}, 2, {0, 0, 0}})));
    // Borrowed so that the bone count matches the two bind poses, which leaves the weight's bone
    // index 3 as the one thing wrong.
    const InstanceID bones[2] = {a->GetBones()[0].GetInstanceID(), a->GetBones()[1].GetInstanceID()};
    bad->SetBones(bones, 2);
    RendererLogCapture log;
    // The CPU-skinned renderer stands between the two GPU ones and the refused one comes last, so
    // the checks show that neither upsets the order or the closing of the queue.
    SkinnedMeshRenderer* list[4] = {a, shaped, b, bad};
    SkinnedMeshRenderer::SkinRenderers(list, 4);
    EXPECT_EQ(log.Count("Bone weights do not match bones."), 1);
    int32_t job = shaped->GetGeometryJobID();
    // The shaped renderer's vertices are written by a job, which has to be finished before the
    // test reads what it did.
    device.SyncGeometryJob(&job);

    ASSERT_EQ(device.feedback.size(), 2u);
    const SkinnedMeshRenderer* order[2] = {a, b};
    for (int i = 0; i < 2; ++i)
    {
        const GPUSkinningInfo& info = device.feedback[size_t(i)];
        EXPECT_EQ(info.poseBuffer, order[i]->GetGPUSkinPoseBuffer());
        EXPECT_NE(info.poseBuffer, nullptr);
        EXPECT_EQ(info.output, order[i]->GetSkinnedVertexBuffer());
        EXPECT_EQ(info.output->desc.usage, 3u) << "written by transform feedback";
        // Falls to b although the refused renderer follows it in the list: the last is chosen
        // among those that are really skinned.
        EXPECT_EQ(info.last, i == 1) << "the last renderer runs the queue";
        EXPECT_EQ(info.streamCount, 2);
        // Stream 0 carries the mesh's vertices and stream 1 the bone weights and indices.
        EXPECT_EQ(info.streams[1].buffer, info.sourceSkin);
        EXPECT_EQ(info.streams[1].stride, i == 0 ? 32u : 16u);
        EXPECT_EQ(info.bonesPerVertex, i == 0 ? 4u : 2u);
        EXPECT_EQ(info.channelFlags, 3u);
        EXPECT_EQ(info.streams[0].buffer, info.sourceVertices);
        EXPECT_NE(info.sourceVertices, nullptr);
    }
    // Each renderer has its own pose object, so a queue that runs late does not read another
    // renderer's bones.
    EXPECT_NE(a->GetGPUSkinPoseBuffer(), b->GetGPUSkinPoseBuffer());
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].target, a->GetGPUSkinPoseBuffer());
    EXPECT_EQ(device.uploads[0].bones, 2u);
    // One mapping for four renderers: the two skinned by feedback and the refused one map nothing.
    EXPECT_EQ(device.mapped, 1) << "the shaped renderer is written by its CPU job";
    EXPECT_EQ(shaped->GetSkinnedVertexBuffer()->desc.usage, uint32_t(kGfxBufferUsageDynamic));
}

}
