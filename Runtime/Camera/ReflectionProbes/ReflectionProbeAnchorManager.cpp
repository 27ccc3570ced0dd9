#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
    ReflectionProbeAnchorManager* s_Anchors = nullptr;
    TransformChangeSystemHandle s_ChangeSystem = -1;
    TransformHierarchyChangeSystemHandle s_HierarchyChangeSystem = -1;

    Transform* FindLoadedTransform(int32_t id)
    {
        Object* object = FindObjectInRegistry(id);
        return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
    }
}

void ReflectionProbeAnchorManager::Initialize()
{
    if (s_Anchors != nullptr)
        return;
    s_Anchors = new ReflectionProbeAnchorManager();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        s_ChangeSystem = dispatch->RegisterSystem("ReflectionProbeAnchorManager::kChangeSystem", 1);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        s_HierarchyChangeSystem = dispatch->RegisterSystem("ReflectionProbeAnchorManager::kHierarchyChangeSystem", 40,
                                                           &ReflectionProbeAnchorManager::OnHierarchyChanged);
}

void ReflectionProbeAnchorManager::Cleanup()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && s_ChangeSystem != -1)
        dispatch->UnregisterSystem(s_ChangeSystem);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
        dispatch != nullptr && s_HierarchyChangeSystem != -1)
        dispatch->UnregisterSystem(s_HierarchyChangeSystem);
    s_ChangeSystem = -1;
    s_HierarchyChangeSystem = -1;
    delete s_Anchors;
    s_Anchors = nullptr;
}

ReflectionProbeAnchorManager* ReflectionProbeAnchorManager::Get() { return s_Anchors; }

void ReflectionProbeAnchorManager::Bind(Transform& transform, bool on)
{
    TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && s_ChangeSystem != -1)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_ChangeSystem, on);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
        dispatch != nullptr && s_HierarchyChangeSystem != -1)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_HierarchyChangeSystem, on);
}

void ReflectionProbeAnchorManager::AddAnchor(int32_t transformID)
{
    if (transformID == 0)
        return;
    auto found = m_Anchors.find(transformID);
    if (found == m_Anchors.end())
    {
        AnchorEntry entry;
        if (Transform* transform = FindLoadedTransform(transformID))
        {
            Bind(*transform, true);
            entry.position = transform->GetPosition();
        }
        else
        {
            entry.pending = 1;
            m_Pending.Insert(transformID, 0);
        }
        found = m_Anchors.Insert(transformID, entry).first;
    }
    ++found->second.referenceCount;
}

void ReflectionProbeAnchorManager::RemoveAnchor(int32_t transformID)
{
    if (transformID == 0)
        return;
    auto found = m_Anchors.find(transformID);
    if (found == m_Anchors.end() || --found->second.referenceCount > 0)
        return;
    if (found->second.pending != 0)
        m_Pending.erase(transformID);
    else if (Transform* transform = FindLoadedTransform(transformID))
        Bind(*transform, false);
    m_Anchors.erase(transformID);
}

void ReflectionProbeAnchorManager::Update()
{
    std::vector<int32_t> resolved;
    for (auto& pending : m_Pending)
    {
        Transform* transform = FindLoadedTransform(pending.first);
        if (transform == nullptr)
            continue;
        Bind(*transform, true);
        auto entry = m_Anchors.find(pending.first);
        if (entry != m_Anchors.end())
        {
            entry->second.position = transform->GetPosition();
            entry->second.pending = 0;
        }
        resolved.push_back(pending.first);
    }
    for (int32_t id : resolved)
        m_Pending.erase(id);
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || s_ChangeSystem == -1)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetAndClearChangedTransforms(s_ChangeSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        if (transform == nullptr)
            continue;
        auto entry = m_Anchors.find(transform->GetInstanceID());
        if (entry != m_Anchors.end())
            entry->second.position = access.hierarchy->GetWorldPosition(int32_t(access.index));
    }
}

void ReflectionProbeAnchorManager::OnHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    if (s_Anchors == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
        if (transform == nullptr)
            continue;
        auto entry = s_Anchors->m_Anchors.find(transform->GetInstanceID());
        if (entry == s_Anchors->m_Anchors.end())
            continue;
        s_Anchors->Bind(*transform, false);
        entry->second.pending = 1;
        s_Anchors->m_Pending.Insert(transform->GetInstanceID(), 0);
    }
}

bool ReflectionProbeAnchorManager::HasAnchor(const Transform& transform) const
{
    return m_Anchors.contains(transform.GetInstanceID());
}

Vector3f ReflectionProbeAnchorManager::GetAnchorPosition(const Transform& transform) const
{
    auto found = m_Anchors.find(transform.GetInstanceID());
    return found != m_Anchors.end() ? found->second.position : Vector3f(0.0f, 0.0f, 0.0f);
}

int32_t ReflectionProbeAnchorManager::GetReferenceCount(int32_t transformID) const
{
    auto found = m_Anchors.find(transformID);
    return found != m_Anchors.end() ? found->second.referenceCount : 0;
}

void ReflectionProbeAnchorManager::GetProbeSampleBounds(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds,
                                                        int32_t& outProbe, int32_t& outImportance) const
{
    outBounds = rendererBounds;
    outProbe = -1;
    outImportance = -1;
    if (anchor == nullptr)
        return;
    const GameObject* go = anchor->GetGameObjectPtr();
    const ReflectionProbe* probe = go != nullptr ? go->QueryComponent<ReflectionProbe>() : nullptr;
    if (probe != nullptr && probe->m_Type == 0 && probe->m_DataIndex != -1)
    {
        outProbe = (int16_t)probe->m_DataIndex;
        outImportance = probe->m_Importance;
        return;
    }
    outBounds = AABB(GetAnchorPosition(*anchor), rendererBounds.m_Extent);
}

// ---------------------------------------------------------------------------
// Probe culling

namespace
{
    constexpr int32_t kMinimumBlock = 16;

    struct CullJob
    {
        std::vector<Plane> planes;
        const ReflectionProbeDataBlock* data;
        const int32_t* candidates;
        int32_t count;
        int32_t blockSize;
        std::vector<std::vector<int32_t> > blockOutputs;
        int32_t* output;
        int32_t* outputCount;
    };

    void CullBlock(void* userData, unsigned block)
    {
        CullJob& job = *static_cast<CullJob*>(userData);
        const int32_t begin = (int32_t)block * job.blockSize;
        const int32_t end = std::min(job.count, begin + job.blockSize);
        std::vector<int32_t>& out = job.blockOutputs[block];
        ScopedMutexLock lock(job.data->mutex);
        for (int32_t i = begin; i < end; ++i)
        {
            const int32_t candidate = job.candidates[i];
            if (candidate < 0 || (size_t)candidate >= job.data->records.size())
                continue;
            const ReflectionProbeRecord& record = job.data->records[(size_t)candidate];
            const ReflectionProbeBox& box = job.data->boxes[(size_t)candidate];
            const Matrix4x4f& m = record.localToWorld;
            const Vector3f c0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
            const Vector3f c1(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
            const Vector3f c2(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
            const Vector3f p(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
            bool visible = true;
            for (const Plane& plane : job.planes)
            {
                const Vector3f n = plane.normal;
                const Vector3f moved(Dot(n, c0), Dot(n, c1), Dot(n, c2));
                const float length = Magnitude(moved);
                if (length == 0.0f)
                    continue;
                const float s = 1.0f / length;
                const Plane local(moved * s, s * (plane.distance + Dot(p, n) - Dot(p, moved)));
                if (!IntersectAABBPlanes(AABB(box.center, box.extents), &local, 1))
                {
                    visible = false;
                    break;
                }
            }
            if (visible)
                out.push_back(candidate);
        }
    }

    void CombineBlocks(void* userData)
    {
        CullJob* job = static_cast<CullJob*>(userData);
        int32_t total = 0;
        for (const std::vector<int32_t>& block : job->blockOutputs)
            for (int32_t index : block)
                job->output[total++] = index;
        *job->outputCount = total;
        delete job;
    }
}

void CullReflectionProbes(JobFence& fence, const Plane* planes, int32_t planeCount, const ReflectionProbeDataBlock& data,
                          const int32_t* candidates, int32_t count, int32_t* output, int32_t* outputCount)
{
    *outputCount = 0;
    if (count <= 0)
        return;
    CullJob* job = new CullJob();
    job->planes.assign(planes, planes + std::max(planeCount, 0));
    job->data = &data;
    job->candidates = candidates;
    job->count = count;
    job->blockSize = kMinimumBlock;
    const int32_t blocks = (count + kMinimumBlock - 1) / kMinimumBlock;
    job->blockOutputs.resize((size_t)blocks);
    job->output = output;
    job->outputCount = outputCount;
    if (GetJobQueue() == nullptr)
    {
        for (int32_t block = 0; block < blocks; ++block)
            CullBlock(job, unsigned(block));
        CombineBlocks(job);
        return;
    }
    ScheduleJobForEach(fence, &CullBlock, job, blocks, &CombineBlocks);
}

void CollectVisibleReflectionProbes(dynamic_array<VisibleReflectionProbe>& out, const ReflectionProbeDataBlock& data,
                                    const int32_t* visible, int32_t count, const int32_t* bitIndices, int32_t bitCount)
{
    ScopedMutexLock lock(data.mutex);
    out.reserve(out.size() + (size_t)std::max(count, 0));
    std::vector<bool> bits;
    for (int32_t i = 0; i < bitCount; ++i)
        if (bitIndices[i] >= 0)
        {
            if ((size_t)bitIndices[i] >= bits.size())
                bits.resize((size_t)bitIndices[i] + 1, false);
            bits[(size_t)bitIndices[i]] = true;
        }
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = visible[i];
        if (index < 0 || (size_t)index >= data.records.size())
            continue;
        VisibleReflectionProbe entry;
        entry.record = data.records[(size_t)index];
        entry.box = data.boxes[(size_t)index];
        entry.index = index;
        entry.inBitSet = (size_t)index < bits.size() && bits[(size_t)index];
        out.push_back(entry);
    }
}
