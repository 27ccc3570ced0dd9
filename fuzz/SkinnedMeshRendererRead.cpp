// Reads arbitrary bytes as a stored skinned mesh renderer, through the
// binary reader or the class's own type tree (the first byte picks: bit 0
// the type tree, bit 1 the other byte order, bit 2 a skinned mesh of the
// target's own with two bones instead of the stored mesh, bit 3 two bone
// transforms of its own, the first also the root), then wakes it,
// refreshes its bounds and lets it skin itself into a render node. Stored
// bone and mesh references may name anything or nothing; they must be
// checked, never trusted.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/Tests/MemoryGfxDevice.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    // Buffers of plain memory, so that skinning really writes vertices.
    MemoryDevice* s_Device = nullptr;
    Mesh* s_Mesh = nullptr;
    InstanceID s_Bones[2] = {0, 0};

    void NoWork(void*) {}

    // The job system keeps the records of finished jobs in a cache per
    // thread (up to 1024 each) and makes new ones while those fill: a
    // skinning input would make records, and so look like a leak (a scan of
    // the whole heap after it), for thousands of inputs. Enough empty jobs
    // once at the start bring the caches to where they stay.
    void WarmJobRecords()
    {
        JobQueue* queue = GetJobQueue();
        if (queue == nullptr)
            return;
        const int jobs = 1024 * (queue->GetThreadCount() + 2);
        JobFence fences[64];
        for (int done = 0; done < jobs; done += 64)
        {
            for (JobFence& fence : fences)
                ScheduleJob(fence, &NoWork, nullptr);
            WaitForFences(fences, 64);
            for (JobFence& fence : fences)
                SyncFence(fence);
        }
    }

    void Initialize()
    {
        if (s_Device != nullptr)
            return;
        StartProgramEngine();
        WarmJobRecords();
        s_Device = new MemoryDevice();
        SetGfxDevice(s_Device);
        // Three vertices on two bones, one of them with an index past the
        // bind poses half of the time (the reader flips it).
        s_Mesh = CreateObjectOfType<Mesh>();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
        s_Mesh->SetVertices(positions, 3);
        const uint32_t indices[3] = {0, 1, 2};
        s_Mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0);
        BoneWeights4 weights[3];
        for (int v = 0; v < 3; ++v)
        {
            weights[v].weight[0] = 0.5f;
            weights[v].weight[1] = 0.5f;
            weights[v].boneIndex[1] = v == 2 ? 1 : 0;
        }
        s_Mesh->SetBoneWeights(weights, 3);
        Matrix4x4f poses[2];
        s_Mesh->SetBindPoses(poses, 2);
        for (InstanceID& bone : s_Bones)
        {
            GameObject* go = CreateGameObject("Bone", true, 0, "Transform", nullptr);
            go->QueryTransform()->SetPosition(Vector3f(float(&bone - s_Bones), 0, 0));
            bone = go->QueryTransform()->GetInstanceID();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size == 0)
        return 0;
    SkinnedMeshRenderer* renderer = CreateObjectOfType<SkinnedMeshRenderer>();
    ReadStoredObject(*renderer, data, size);
    // The stored game object is not this one's owner.
    renderer->SetGameObject(nullptr);
    renderer->CheckConsistency();
    renderer->AwakeAfterLoad(0);
    if (data[0] & 4)
        renderer->SetMesh(s_Mesh);
    if (data[0] & 8)
    {
        renderer->SetRootBone(s_Bones[0]);
        renderer->SetBones(s_Bones, 2);
    }
    renderer->GetActiveBlendShapeCount();
    (void)renderer->GetBonesPerVertex(true);
    renderer->UpdateTransformInfo();
    FillAndReleaseRenderNode(*renderer);
    DestroySingleObject(renderer);
    // The frame's end: the skinning jobs' fences the device keeps until then go.
    s_Device->EndGeometryJobFrame();
    return 0;
}
