/*
 * Follows worker jobs that fill vertex, index and compute data, from getting the target memory to
 * handing it to the device. A Schedule call turns job ids into plain indices, grows the entry
 * array, maps or allocates the target, then schedules the work with an entry or runs it at once.
 * SyncJob and CompleteAll wait for the fence and let FinishEntry end the writes. Resizing takes
 * the write lock, using an element takes the read lock so that it cannot move, and m_FinishLock
 * keeps two threads from finishing one entry.
 */
#include "Runtime/GfxDevice/GeometryJobTable.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
// Growing in steps spares the write lock for most new ids: id 128 needs 129 entries and gets 256.
const uint32_t kEntryStep = 128;

struct ReadLocked
{
    explicit ReadLocked(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~ReadLocked() { m_Lock.ReadUnlock(); }
    ReadWriteSpinLock& m_Lock;
};

// What a scheduled buffer or copy job runs: the caller's function on its own
// copy of the record.
struct BufferJob
{
    GfxGeometryJobFunc* function;
    GfxGeometryJobData data;
    uint32_t index;
};

// The record is a heap copy made when the job was scheduled, so the caller's array is not read
// here. Nothing else holds the copy, so the job deletes it.
void RunBufferJob(void* userData)
{
    BufferJob* job = static_cast<BufferJob*>(userData);
    job->function(&job->data, job->index);
    delete job;
}

struct ForEachJob
{
    GfxDynamicGeometryJobFunc* function;
    GfxDynamicGeometryCombineFunc* combine;
    void* userData;
};

void RunForEachPart(void* userData, unsigned index)
{
    ForEachJob* job = static_cast<ForEachJob*>(userData);
    job->function(job->userData, index);
}

// Scheduled even when the caller gave no combine function, because this step also frees the record
// that the parts share.
void RunForEachCombine(void* userData)
{
    ForEachJob* job = static_cast<ForEachJob*>(userData);
    if (job->combine != nullptr)
        job->combine(job->userData);
    delete job;
}

// The multiple need not be a power of two: 96 with multiple 20 gives 115 / 20 * 20 = 100. A
// multiple of 0 returns the value unchanged instead of dividing by zero.
uint32_t RoundUpTo(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

// Where a for-each job writes one area of bytes; mapped names the buffer
// whose write the table ends (null when there is none to end).
uint8_t* MapForEachArea(GfxDevice& device, const GeometryBufferRef& ref, uint32_t bytes, GfxBuffer*& mapped)
{
    mapped = nullptr;
    if (bytes == 0)
        return nullptr;
    // This memory was mapped by someone else, so mapped stays null and FinishEntry does not end
    // that write.
    if (ref.mapped != nullptr)
        return static_cast<uint8_t*>(ref.mapped);
    // The buffer and its offset are looked up for the calling thread, so a shared dynamic chunk
    // has to be mapped on the thread that took it.
    const GeometryBufferRef buffer = ResolveGeometryBufferRef(ref);
    if (buffer.buffer == nullptr)
        return nullptr;
    uint8_t* area = static_cast<uint8_t*>(device.BeginBufferWrite(buffer.buffer, uint32_t(GetGeometryBufferRefOffset(ref)), bytes));
    if (area != nullptr)
        mapped = buffer.buffer;
    return area;
}
}

GeometryJobTable::GeometryJobTable() : m_Entries(kMemGfxDevice), m_Remap(kMemGfxDevice)
{
}

GeometryJobTable::~GeometryJobTable() = default;

GeometryJobTable& GetGeometryJobTable()
{
    static GeometryJobTable table;
    return table;
}

// The first id after CompleteAll restarts the counter is 0. Masking bit 31 keeps a plain id from
// reading as a deferred one.
int32_t GeometryJobTable::NewPlainId()
{
    ReadLocked lock(m_Lock);
    return int32_t(uint32_t(m_NextId.fetch_add(1)) & ~kGeometryJobDeferredBit);
}

int32_t GeometryJobTable::AllocateJobId(bool deferredAllowed)
{
    // The deferred counter is not atomic, so other threads get a plain id even when they allow
    // deferred ones. The third deferred id after a reset is 0x80000002.
    if (deferredAllowed && CurrentThread::IsMainThread())
        return int32_t(uint32_t(m_DeferredCounter++) | kGeometryJobDeferredBit);
    return NewPlainId();
}

int32_t GeometryJobTable::ResolveId(int32_t id)
{
    if ((uint32_t(id) & kGeometryJobDeferredBit) == 0)
        return id;
    const uint32_t index = uint32_t(id) & ~kGeometryJobDeferredBit;
    ReadLocked lock(m_Lock);
    return index < m_Remap.size() ? m_Remap[index] : -1;
}

void GeometryJobTable::ResolveIds(int32_t* ids, int32_t count)
{
    if (count <= 0)
        return;
    // Ids are compared without the deferred bit, and the largest one decides for the whole batch.
    // A batch must therefore be all plain or all deferred.
    int32_t largest = 0;
    for (int32_t i = 1; i < count; ++i)
        if ((uint32_t(ids[i]) & ~kGeometryJobDeferredBit) > (uint32_t(ids[largest]) & ~kGeometryJobDeferredBit))
            largest = i;
    int32_t plainLargest = ids[largest];
    if ((uint32_t(ids[largest]) & kGeometryJobDeferredBit) != 0)
    {
        const uint32_t needed = (uint32_t(ids[largest]) & ~kGeometryJobDeferredBit) + 1;
        m_Lock.WriteLock();
        if (m_Remap.size() < needed)
            m_Remap.resize_initialized(needed, -1);
        m_Lock.WriteUnlock();
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t deferred = uint32_t(ids[i]) & ~kGeometryJobDeferredBit;
            const int32_t plain = NewPlainId();
            {
                // Writing one slot needs only the read lock, which keeps another thread from
                // resizing the table and moving the slot.
                ReadLocked lock(m_Lock);
                m_Remap[deferred] = plain;
            }
            ids[i] = plain;
        }
        plainLargest = ids[count - 1];
    }
    const uint32_t needed = uint32_t(plainLargest) + 1;
    if (m_Entries.size() < needed)
    {
        m_Lock.WriteLock();
        // The size is tested again under the lock: another thread may have grown the array
        // further, and resizing to a smaller need would cut entries off.
        if (m_Entries.size() < needed)
            m_Entries.resize_initialized(RoundUpTo(needed, kEntryStep));
        m_Lock.WriteUnlock();
    }
}

std::vector<int32_t> GeometryJobTable::ScheduleBufferJobs(GfxDevice& device, GfxGeometryJobFunc* function, GfxGeometryJobData* jobs,
                                                          int32_t count, bool asynchronous)
{
    if (count <= 0)
        return {};
    std::vector<int32_t> ids(count);
    for (int32_t i = 0; i < count; ++i)
        ids[i] = jobs[i].jobId;
    ResolveIds(ids.data(), count);
    ReadLocked lock(m_Lock);
    for (int32_t i = 0; i < count; ++i)
    {
        GfxGeometryJobData& job = jobs[i];
        job.jobId = ids[i];
        // Work that runs at once uses a local entry, so SyncJob and CompleteAll find nothing left
        // to finish.
        GeometryJobEntry local;
        GeometryJobEntry& entry = asynchronous ? m_Entries[ids[i]] : local;
        entry.kind = 0;
        GfxGeometryJobOutput* output = job.output;
        if (job.bufferA != nullptr)
        {
            void* mapped = device.BeginBufferWrite(job.bufferA, job.offsetA, job.sizeA);
            // Only a buffer that mapped is recorded, so FinishEntry never ends a write for one
            // that refused.
            if (mapped != nullptr)
            {
                entry.bufferA = job.bufferA;
                entry.bytesA = job.sizeA;
            }
            if (output != nullptr)
            {
                output->vertexData = mapped;
                output->vertexSize = mapped != nullptr ? job.sizeA : 0;
            }
        }
        if (job.bufferB != nullptr)
        {
            void* mapped = device.BeginBufferWrite(job.bufferB, job.offsetB, job.sizeB);
            if (mapped != nullptr)
            {
                entry.bufferB = job.bufferB;
                entry.bytesB = job.sizeB;
            }
            if (output != nullptr)
            {
                output->indexData = mapped;
                output->indexSize = mapped != nullptr ? job.sizeB : 0;
            }
        }
        if (asynchronous)
        {
            entry.active = 1;
            ScheduleJob(entry.fence, RunBufferJob, new BufferJob{function, job, uint32_t(i)});
        }
        else
        {
            function(&job, uint32_t(i));
            FinishEntry(device, entry);
        }
    }
    return ids;
}

void GeometryJobTable::ScheduleCopyJobs(GfxDevice& device, GfxGeometryJobFunc* function, GfxGeometryAfterScheduleFunc* afterSchedule,
                                        void* afterData, GfxGeometryJobData* jobs, int32_t count, bool asynchronous)
{
    if (count <= 0)
        return;
    std::vector<int32_t> ids(count);
    for (int32_t i = 0; i < count; ++i)
        ids[i] = jobs[i].jobId;
    ResolveIds(ids.data(), count);
    ReadLocked lock(m_Lock);
    for (int32_t i = 0; i < count; ++i)
    {
        GfxGeometryJobData& job = jobs[i];
        job.jobId = ids[i];
        GeometryJobEntry local;
        GeometryJobEntry& entry = asynchronous ? m_Entries[ids[i]] : local;
        entry.kind = 1;
        entry.bufferA = job.bufferA;
        entry.bytesA = job.sizeA;
        // For copy jobs bufferB is temporary memory, not a device buffer. FinishEntry uploads it
        // to bufferA and frees it, so it must live until the job is done.
        entry.bufferB = job.sizeA != 0 ? AllocateWithOptions(job.sizeA, 16, kMemTempJobAlloc, 0) : nullptr;
        if (job.output != nullptr)
        {
            job.output->vertexData = entry.bufferB;
            job.output->vertexSize = entry.bufferB != nullptr ? job.sizeA : 0;
        }
        if (asynchronous)
        {
            entry.active = 1;
            ScheduleJob(entry.fence, RunBufferJob, new BufferJob{function, job, uint32_t(i)});
            if (afterSchedule != nullptr)
                afterSchedule(afterData, entry.fence);
        }
        else
        {
            function(&job, uint32_t(i));
            if (afterSchedule != nullptr)
                afterSchedule(afterData, JobFence());
            FinishEntry(device, entry);
        }
    }
}

// One entry and one fence cover the parts together. The scheduled job keeps the functions and
// userData but not the sub-job array, so a part reaches its pointers through userData.
void GeometryJobTable::ScheduleForEachJobs(GfxDevice& device, const GfxDynamicGeometryJobs& jobs, bool asynchronous)
{
    // Lay the parts out back to back, each on a whole element of its own.
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    for (uint32_t i = 0; i < jobs.subJobCount; ++i)
    {
        GfxDynamicGeometrySubJob& part = jobs.subJobs[i];
        // An offset that is a multiple of the part's stride is a whole vertex number: after 3
        // vertices of 32 bytes, a part with stride 20 starts at byte 100, its vertex 5.
        part.vertexOffset = RoundUpTo(vertexTotal, part.vertexStride);
        vertexTotal = part.vertexOffset + part.vertexCount * part.vertexStride;
        part.indexOffset = RoundUpTo(indexTotal, part.indexSize);
        indexTotal = part.indexOffset + part.indexCount * part.indexSize;
    }
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint8_t* vertices = MapForEachArea(device, jobs.vertexBuffer, vertexTotal, vertexBuffer);
    uint8_t* indices = MapForEachArea(device, jobs.indexBuffer, indexTotal, indexBuffer);
    for (uint32_t i = 0; i < jobs.subJobCount; ++i)
    {
        GfxDynamicGeometrySubJob& part = jobs.subJobs[i];
        part.vertexData = vertices != nullptr && part.vertexCount != 0 ? vertices + part.vertexOffset : nullptr;
        part.indexData = indices != nullptr && part.indexCount != 0 ? indices + part.indexOffset : nullptr;
    }
    int32_t id = jobs.jobId;
    ResolveIds(&id, 1);
    ReadLocked lock(m_Lock);
    GeometryJobEntry local;
    GeometryJobEntry& entry = asynchronous ? m_Entries[id] : local;
    entry.kind = 0;
    entry.bufferA = vertexBuffer;
    entry.bytesA = vertexTotal;
    entry.bufferB = indexBuffer;
    entry.bytesB = indexTotal;
    if (asynchronous)
    {
        entry.active = 1;
        ForEachJob* job = new ForEachJob{jobs.jobFunction, jobs.combineFunction, jobs.userData};
        ScheduleJobForEach(entry.fence, RunForEachPart, job, int(jobs.subJobCount), RunForEachCombine);
        if (jobs.afterSchedule != nullptr)
            jobs.afterSchedule(jobs.userData, entry.fence);
        return;
    }
    if (jobs.afterSchedule != nullptr)
        jobs.afterSchedule(jobs.userData, JobFence());
    for (uint32_t i = 0; i < jobs.subJobCount; ++i)
        jobs.jobFunction(jobs.userData, i);
    if (jobs.combineFunction != nullptr)
        jobs.combineFunction(jobs.userData);
    FinishEntry(device, entry);
}

// The job must be done before this runs. Clearing the pointers makes a second call on the same
// entry harmless, and the fence is left for the caller to clear.
void GeometryJobTable::FinishEntry(GfxDevice& device, GeometryJobEntry& entry)
{
    if (entry.kind == 1)
    {
        if (entry.bufferA != nullptr && entry.bufferB != nullptr && entry.bytesA != 0)
            device.SetComputeBufferData(entry.bufferA, entry.bufferB, entry.bytesA, 0);
        if (entry.bufferB != nullptr)
            FreeWithLabel(entry.bufferB, kMemTempJobAlloc);
    }
    else if (entry.kind == 0)
    {
        if (entry.bufferA != nullptr)
            device.EndBufferWrite(entry.bufferA, entry.bytesA);
        if (entry.bufferB != nullptr)
            device.EndBufferWrite(static_cast<GfxBuffer*>(entry.bufferB), entry.bytesB);
    }
    entry.bufferA = nullptr;
    entry.bufferB = nullptr;
    entry.active = 0;
}

void GeometryJobTable::SyncJob(GfxDevice& device, int32_t id)
{
    const int32_t plain = ResolveId(id);
    if (plain < 0)
        return;
    JobFence fence;
    {
        ReadLocked lock(m_Lock);
        if (uint32_t(plain) >= m_Entries.size() || m_Entries[plain].active == 0)
            return;
        fence = m_Entries[plain].fence;
    }
    // Waits on a copy of the fence with no lock held, so a long job does not block a thread that
    // has to resize.
    SyncFenceNoClear(fence);
    ReadLocked lock(m_Lock);
    ScopedMutexLock finishing(m_FinishLock);
    // The entry is looked up anew because the array may have moved during the wait, and active is
    // tested again because another thread may have finished it.
    GeometryJobEntry& entry = m_Entries[plain];
    if (entry.active != 0)
    {
        FinishEntry(device, entry);
        ClearFence(entry.fence);
    }
}

void GeometryJobTable::CompleteAll(GfxDevice& device)
{
    // No id handed out since the last pass: no entry to finish, no lock.
    if (m_NextId.load(std::memory_order_acquire) == 0)
        return;
    std::vector<GeometryJobEntry> pending;
    {
        ReadLocked lock(m_Lock);
        ScopedMutexLock finishing(m_FinishLock);
        // Plain ids given out so far end here, as the counter restarts. Ids can be handed out
        // without being scheduled, so the count is capped: 200 ids with 128 entries checks 128.
        const uint32_t used = std::min<uint32_t>(uint32_t(m_NextId.exchange(0)), uint32_t(m_Entries.size()));
        for (uint32_t i = 0; i < used; ++i)
        {
            if (m_Entries[i].active == 0)
                continue;
            // Copying and resetting under the locks lets the waiting below run without them, while
            // a later SyncJob finds this entry inactive.
            pending.push_back(m_Entries[i]);
            m_Entries[i] = GeometryJobEntry();
        }
    }
    for (GeometryJobEntry& entry : pending)
    {
        SyncFenceNoClear(entry.fence);
        FinishEntry(device, entry);
    }
}

GeometryJobEntry GeometryJobTable::GetEntry(int32_t id)
{
    const int32_t plain = ResolveId(id);
    ReadLocked lock(m_Lock);
    return plain >= 0 && uint32_t(plain) < m_Entries.size() ? m_Entries[plain] : GeometryJobEntry();
}
