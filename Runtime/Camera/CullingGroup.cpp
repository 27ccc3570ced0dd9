/*
 * Computes a state byte per bounding sphere on job workers and sends the changed ones to managed
 * code. CullCullingGroups drives one camera's pass: it destroys groups queued by finalisers,
 * copies each eligible group into a work record, splits the spheres into chunks, waits on the
 * fence, then reports. In a chunk the distance kernel writes the whole byte before the visibility
 * kernel sets or clears bit 7. Jobs write straight into a group's state array, so its spheres,
 * bands and lifetime must hold until the fence completes. The pending queue has a lock; the active
 * list has none.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"

std::atomic<int> CullingGroup::s_LiveCount{0};

namespace
{
    // Allocated by the static initialiser, freed by the matching clean-up.
    struct CullingGroupListHolder
    {
        // Exists only between static initialisation and static clean-up, which is the span in
        // which GetCullingGroupList may be used.
        dynamic_array<CullingGroup*>* list;
        CullingGroupListHolder()
        {
            void* memory = AllocateWithLabel(sizeof(dynamic_array<CullingGroup*>), kMemCulling,
                                             alignof(dynamic_array<CullingGroup*>));
            list = new (memory) dynamic_array<CullingGroup*>(kMemDynamicArray);
        }
        ~CullingGroupListHolder()
        {
            // Placement new built the array in labelled memory, so it takes an explicit destructor
            // call and then a free under the same label.
            list->~dynamic_array<CullingGroup*>();
            FreeWithLabel(list, kMemCulling);
            list = nullptr;
        }
    };
    CullingGroupListHolder s_List;

    // Groups whose last managed release came off the main thread.
    Mutex& PendingMutex()
    {
        // Created on first use and not deleted, so a finaliser that runs during process exit still
        // finds the mutex, and likewise the list below.
        static Mutex* mutex = new Mutex();
        return *mutex;
    }
    std::vector<CullingGroup*>& PendingGroups()
    {
        static std::vector<CullingGroup*>* pending = new std::vector<CullingGroup*>();
        return *pending;
    }

    // Counterpart of CreateCullingGroup: the memory came from the label allocator, so a plain
    // delete would not match it.
    void DestroyAndFree(CullingGroup* group)
    {
        if (group != nullptr)
            group->~CullingGroup();
        FreeWithLabel(group, kMemCulling);
    }

    // Job compares for an exact match with 3 to add the distance pass; the visibility pass runs in
    // both modes.
    enum CullingGroupMode
    {
        kCullingModeVisibility = 1,
        kCullingModeVisibilityAndDistance = 3,
    };
}

CullingGroup::CullingGroup() : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_BandDistances(kMemCulling)
{
    s_LiveCount.fetch_add(1, std::memory_order_relaxed);
}

CullingGroup::~CullingGroup()
{
    // Without this the active list would keep a pointer to freed memory, which the next Schedule
    // would read.
    SetActive(false);
    m_ManagedHandle.Release();
    m_SecondHandle.Release();
    s_LiveCount.fetch_sub(1, std::memory_order_relaxed);
}

void CullingGroup::SetActive(bool active)
{
    // Also guards the removal below, which would otherwise index the list with -1.
    if (active == IsActive())
        return;
    dynamic_array<CullingGroup*>& list = GetCullingGroupList();
    if (active)
    {
        m_ListIndex = (int32_t)list.size();
        list.push_back(this);
        return;
    }
    // Removal moves the last group into the vacated slot, so it takes constant time but does not
    // keep the order. With A, B, C listed, removing A leaves C, B and gives C index 0.
    CullingGroup* last = list.back();
    list[(size_t)m_ListIndex] = last;
    list.pop_back();
    // When this group is itself the last, this writes its own old index back, so -1 has to be
    // stored afterwards.
    last->m_ListIndex = m_ListIndex;
    m_ListIndex = -1;
}

void CullingGroup::SetManagedObject(mrt::Object* managed) { m_ManagedHandle.AcquireWeak(managed); }

void CullingGroup::SetBoundingSpheres(const float* spheres, int32_t count)
{
    // The jobs read four floats per sphere through this pointer, so the caller's array must stay
    // alive and in place while the group uses it. A null pointer or a negative count gives zero
    // spheres.
    m_Spheres = spheres;
    m_SphereCount = spheres != nullptr ? std::max(count, 0) : 0;
    // Both arrays restart at 0 together, so a sphere whose first computed state is 0 reports
    // nothing, while one that comes out visible reports a change from 0.
    m_States.clear();
    m_States.resize_initialized((size_t)m_SphereCount, 0);
    m_PreviousStates.clear();
    m_PreviousStates.resize_initialized((size_t)m_SphereCount, 0);
}

void CullingGroup::SetBoundingDistances(const float* distances, int32_t count)
{
    m_BandDistances.clear();
    for (int32_t i = 0; distances != nullptr && i < count; ++i)
        m_BandDistances.push_back(Vector4f(distances[i], distances[i], distances[i], distances[i]));
    // Zero here, from a null pointer or a count of 0 or less, makes FillRecord choose the
    // visibility-only mode.
    m_BandCount = (int64_t)m_BandDistances.size();
}

// FillRecord calls this while scheduling, so workers read a copied point and do not touch the
// Transform. An id of 0, or one that no longer resolves, falls back to the stored point.
Vector3f CullingGroup::GetDistanceReferencePoint() const
{
    if (m_ReferenceTransform != 0)
        if (Transform* transform = PPtr<Transform>(m_ReferenceTransform).Resolve())
            return transform->GetPosition();
    return m_ReferencePoint;
}

// Takes spheres that are visible now and whose byte differs in any bit, so a band change while
// visible counts too: 0x01 to 0x81 and 0x81 to 0x82 both go out here, while 0x81 to 0x01 is left
// for ReportOtherChanges.
void CullingGroup::ReportBecameVisible()
{
    dynamic_array<CullingStateChange> changes(kMemTempAlloc);
    changes.reserve((size_t)m_SphereCount);
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t state = m_States[(size_t)i];
        if ((state & kCullingStateVisible) == 0 || state == m_PreviousStates[(size_t)i])
            continue;
        changes.push_back(CullingStateChange{i, m_PreviousStates[(size_t)i], state, {0, 0}});
        // Recorded before sending, so that ReportOtherChanges does not pick up the same entry
        // again.
        m_PreviousStates[(size_t)i] = state;
    }
    // Sending comes last because the managed handler may dispose this group; no member is touched
    // after it.
    SendStateChanges(changes.data(), (int32_t)changes.size());
}

// Relies on ReportBecameVisible having run first: this loop tests for a difference, not for the
// visible bit, so on its own it would also take the newly visible spheres.
void CullingGroup::ReportOtherChanges()
{
    dynamic_array<CullingStateChange> changes(kMemTempAlloc);
    changes.reserve((size_t)m_SphereCount);
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t state = m_States[(size_t)i];
        if (state == m_PreviousStates[(size_t)i])
            continue;
        changes.push_back(CullingStateChange{i, m_PreviousStates[(size_t)i], state, {0, 0}});
        m_PreviousStates[(size_t)i] = state;
    }
    SendStateChanges(changes.data(), (int32_t)changes.size());
}

void CullingGroup::SendStateChanges(const CullingStateChange* changes, int32_t count)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().cullingGroup_SendEvents;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(m_ManagedHandle.Resolve());
    // The records sit in the caller's temporary array, so the managed side has to read them before
    // the call returns.
    invocation.AddIntPtr(const_cast<CullingStateChange*>(changes));
    invocation.AddInt(count);
    invocation.Invoke(nullptr);
}

CullingGroup* CreateCullingGroup()
{
    void* memory = AllocateWithLabel(sizeof(CullingGroup), kMemCulling, alignof(CullingGroup));
    return new (memory) CullingGroup();
}

dynamic_array<CullingGroup*>& GetCullingGroupList() { return *s_List.list; }

// ---------------------------------------------------------------------------
// Kernels

namespace
{
    // Four spheres read from their quadruples into one lane each of x, y, z, r.
    struct SpheresFourWide
    {
        float x[4], y[4], z[4], r[4];
    };

    // Turns sphere order into lane order: quads[4] to quads[7], the second sphere, land in x[1],
    // y[1], z[1] and r[1]. It reads 16 floats, so a shorter tail needs a padded block.
    void Transpose(const float* quads, SpheresFourWide& out)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            out.x[lane] = quads[lane * 4 + 0];
            out.y[lane] = quads[lane * 4 + 1];
            out.z[lane] = quads[lane * 4 + 2];
            out.r[lane] = quads[lane * 4 + 3];
        }
    }

    // A sphere's band is the number of band distances it lies wholly beyond, compared in squares
    // to avoid a root. With radius 1, bands 10 and 20 and a centre 15 away, 225 exceeds 11 * 11 =
    // 121 but not 21 * 21 = 441, giving band 1.
    void BandsFourWide(const SpheresFourWide& s, const Vector3f& p, const Vector4f* bands, int64_t bandCount,
                       uint8_t out[4])
    {
        float distanceSq[4];
        uint8_t band[4] = {0, 0, 0, 0};
        for (int lane = 0; lane < 4; ++lane)
        {
            const float dx = s.x[lane] - p.x, dy = s.y[lane] - p.y, dz = s.z[lane] - p.z;
            distanceSq[lane] = dx * dx + dy * dy + dz * dz;
        }
        for (int64_t k = 0; k < bandCount; ++k)
            for (int lane = 0; lane < 4; ++lane)
            {
                const float reach = s.r[lane] + bands[k][lane];
                band[lane] += distanceSq[lane] > reach * reach ? 1 : 0;
            }
        std::memcpy(out, band, 4);
    }
}

// Replaces each state byte, visible bit included, so visibility has to be computed after it.
void CullingGroupDistanceBands(const float* spheres, int32_t count, const Vector3f& reference,
                               const Vector4f* bandDistances, int64_t bandCount, uint8_t* states)
{
    SpheresFourWide lanes;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Transpose(spheres + (size_t)i * 4, lanes);
        BandsFourWide(lanes, reference, bandDistances, bandCount, states + i);
    }
    if (i == count)
        return;
    // With 6 spheres the loop handles 0 to 3 and two remain: their 8 floats go into the zeroed
    // block and only 2 result bytes come back. Working on the arrays directly would read past the
    // spheres and write past this range's states.
    float block[16] = {};
    std::memcpy(block, spheres + (size_t)i * 4, sizeof(float) * 4 * (size_t)(count - i));
    Transpose(block, lanes);
    uint8_t results[4];
    BandsFourWide(lanes, reference, bandDistances, bandCount, results);
    std::memcpy(states + i, results, (size_t)(count - i));
}

// Changes bit 7 alone and leaves the band bits as they were. Each sphere is tested against four
// planes at a time.
void CullingGroupVisibility(const float* spheres, int32_t count, const RendererCullingParameters& parameters,
                            uint8_t* states)
{
    PlanesFourWide planes[(kMaxCullingPlanes + 3) / 4];
    const int padded = PreparePlanesFourWide(parameters.cullingPlanes, parameters.cullingPlaneCount, planes);
    for (int32_t i = 0; i < count; ++i)
    {
        const float* s = spheres + (size_t)i * 4;
        if (IntersectSpherePlanesFourWide(Sphere(Vector3f(s[0], s[1], s[2]), s[3]), planes, padded))
            states[i] |= kCullingStateVisible;
        else
            states[i] &= (uint8_t)~kCullingStateVisible;
    }
}

// ---------------------------------------------------------------------------
// Jobs

struct CullingGroupScheduling
{
    // What a job needs from one group, copied so that workers do not read the CullingGroup itself.
    // The pointers still lead into the group's and the caller's arrays.
    struct WorkRecord
    {
        const float* spheres;
        int32_t sphereCount;
        int32_t mode;
        Vector3f referencePoint;
        const Vector4f* bandDistances;
        int64_t bandCount;
        bool beyond;
        uint8_t* states;
        int64_t firstChunk;
        int64_t chunkCount;
    };

    // Shared by all jobs of one Schedule call and released by Cleanup. Entry c of chunkOwners is
    // the index in records of the group that chunk c belongs to.
    struct JobData
    {
        dynamic_array<BlockRange> chunks{kMemTempJobAlloc};
        dynamic_array<int64_t> chunkOwners{kMemTempJobAlloc};
        dynamic_array<BatchedRangeBuilder::JobRecord> jobs{kMemTempJobAlloc};
        WorkRecord* records = nullptr;
        int32_t recordCount = 0;
        RendererCullingParameters parameters;
    };

    static void FillRecord(WorkRecord& record, CullingGroup& group)
    {
        record = WorkRecord();
        record.spheres = group.m_Spheres;
        record.sphereCount = group.m_SphereCount;
        record.states = group.m_States.data();
        if (group.m_BandCount != 0)
        {
            record.mode = kCullingModeVisibilityAndDistance;
            record.referencePoint = group.GetDistanceReferencePoint();
            record.bandDistances = group.m_BandDistances.data();
            record.bandCount = group.m_BandCount;
            record.beyond = !group.m_KeepBeyond;
        }
        else
        {
            record.mode = kCullingModeVisibility;
            record.bandCount = 0;
            record.beyond = false;
        }
    }

    static void Job(void* userData, unsigned index)
    {
        const JobData& data = *static_cast<const JobData*>(userData);
        const BatchedRangeBuilder::JobRecord& job = data.jobs[index];
        for (int64_t c = job.firstRangeIndex; c < job.firstRangeIndex + job.rangeCount; ++c)
        {
            const BlockRange& chunk = data.chunks[(size_t)c];
            const WorkRecord& record = data.records[data.chunkOwners[(size_t)c]];
            // startIndex counts spheres, so it advances four floats here and one byte in the
            // states.
            const float* spheres = record.spheres + chunk.startIndex * 4;
            uint8_t* states = record.states + chunk.startIndex;
            const int32_t count = (int32_t)chunk.rangeSize;
            if (record.mode == kCullingModeVisibilityAndDistance)
                CullingGroupDistanceBands(spheres, count, record.referencePoint, record.bandDistances,
                                          record.bandCount, states);
            CullingGroupVisibility(spheres, count, data.parameters, states);
            // A band equal to bandCount means past the last distance: with two bands, band 2 loses
            // its visible bit here. This has to follow the visibility pass, which would set the
            // bit again.
            if (record.beyond)
                for (int32_t i = 0; i < count; ++i)
                    if ((states[i] & kCullingStateBandMask) >= record.bandCount)
                        states[i] &= (uint8_t)~kCullingStateVisible;
        }
    }

    // Runs on three paths: no spheres to cull, jobs run inline, and completion of the scheduled
    // jobs.
    static void Cleanup(void* userData)
    {
        JobData* data = static_cast<JobData*>(userData);
        FreeWithLabel(data->records, kMemTempJobAlloc);
        data->~JobData();
        FreeWithLabel(data, kMemTempJobAlloc);
    }

    static void Schedule(JobFence& fence, dynamic_array<CullingGroup*>& list, const RendererCullingParameters& parameters,
                         int32_t cameraInstanceID, const JobFence& dependency)
    {
        if (list.empty())
            return;
        JobData* data = new (AllocateWithLabel(sizeof(JobData), kMemTempJobAlloc, alignof(JobData))) JobData();
        data->parameters = parameters;
        data->records = static_cast<WorkRecord*>(
            AllocateWithLabel(sizeof(WorkRecord) * list.size(), kMemTempJobAlloc, alignof(WorkRecord)));
        int64_t sum = 0;
        for (CullingGroup* group : list)
        {
            // Bound to another camera that still exists: not this camera's to cull.
            const int32_t target = group->m_TargetCamera;
            // A target of 0 passes for any camera, and so does the id of a camera that no longer
            // resolves.
            if (target != 0 && target != cameraInstanceID && PPtr<Object>(target).Resolve() != nullptr)
                continue;
            FillRecord(data->records[data->recordCount++], *group);
            sum += group->m_SphereCount;
        }
        if (sum == 0)
        {
            Cleanup(data);
            return;
        }
        const int jobCount = std::max(1, CalculateJobCountWithMinIndicesPerJob((int)sum, 256));
        // Spheres per job, rounded up so that the jobs cover the sum: 1000 spheres over 3 jobs
        // give 334 each.
        const int64_t quota = (int64_t)std::ceil((float)sum / (float)jobCount);
        data->chunks.reserve((size_t)(jobCount + data->recordCount));
        data->chunkOwners.reserve((size_t)(jobCount + data->recordCount));
        // The single-precision quota may round up, never past one job more.
        data->jobs.resize_initialized((size_t)jobCount + 1);
        BatchedRangeBuilder builder;
        builder.jobs = data->jobs.data();
        builder.capacity = std::max<int64_t>(quota, 1);
        for (int32_t r = 0; r < data->recordCount; ++r)
        {
            const BatchedRangeResult added =
                AddItems(builder, data->records[r].sphereCount, data->chunks, data->chunkOwners);
            data->records[r].firstChunk = added.firstRangeIndex;
            data->records[r].chunkCount = added.rangesAdded;
        }
        const int scheduled = (int)builder.currentJobIndex + 1;
        if (GetJobQueue() == nullptr)
        {
            // Without a job queue the work runs on the calling thread and the fence stays
            // untouched, so Cleanup is called by hand.
            for (int j = 0; j < scheduled; ++j)
                Job(data, (unsigned)j);
            Cleanup(data);
            return;
        }
        // Cleanup is handed over as the completion step, so data must not be used after this call.
        ScheduleJobForEachDepends(fence, &Job, data, scheduled, dependency, &Cleanup);
    }
};

void ScheduleCullingGroupJobs(JobFence& fence, dynamic_array<CullingGroup*>& list,
                              const RendererCullingParameters& parameters, int32_t cameraInstanceID,
                              const JobFence& dependency)
{
    CullingGroupScheduling::Schedule(fence, list, parameters, cameraInstanceID, dependency);
}

void CullCullingGroups(dynamic_array<CullingGroup*>& list, const RendererCullingParameters& parameters,
                       int32_t cameraInstanceID, const JobFence& dependency)
{
    // Has to precede scheduling: the destructor takes a group off the active list, so no work
    // record is made for it.
    DestroyPendingCullingGroups();
    JobFence fence;
    ScheduleCullingGroupJobs(fence, list, parameters, cameraInstanceID, dependency);
    SyncFence(fence);
    // Indexed: a report's managed handler may dispose a group.
    for (size_t i = 0; i < list.size(); ++i)
    {
        CullingGroup* group = list[i];
        if (group->GetTargetCamera() != cameraInstanceID)
            continue;
        group->ReportBecameVisible();
        // The first report may have disposed the group, leaving another one in this slot or a
        // shorter list, so the pointer is compared before it is used again.
        if (i < list.size() && list[i] == group)
            group->ReportOtherChanges();
    }
}

void DestroyPendingCullingGroups()
{
    std::vector<CullingGroup*> pending;
    {
        ScopedMutexLock lock(PendingMutex());
        // Swapping keeps the lock short; the destructors then run without it, and a finaliser can
        // queue further groups meanwhile.
        pending.swap(PendingGroups());
    }
    for (CullingGroup* group : pending)
        DestroyAndFree(group);
}

namespace CullingGroup_Bindings
{
    void Dispose(CullingGroup* group) { DestroyAndFree(group); }

    void FinalizerFailure(CullingGroup* group)
    {
        ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                    "likely result in a crash.");
        // Null needs no hand-over, so it takes the direct path on any thread.
        if (group == nullptr || CurrentThread::IsMainThread())
        {
            Dispose(group);
            return;
        }
        // Another thread: a culling job may be reading the group right now.
        ScopedMutexLock lock(PendingMutex());
        // Until the next DestroyPendingCullingGroups the group stays allocated and, if active,
        // stays listed.
        PendingGroups().push_back(group);
    }
}
