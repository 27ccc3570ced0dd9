#pragma once

// Renderers that make geometry every frame let worker jobs write vertices and
// indices straight into device buffers. The table hands out a job id per
// piece of work, remembers the job's fence and the buffers it writes, and
// ends the buffer writes once the job is done: when a draw needs the data
// (SyncJob) or when the device completes the frame's jobs (CompleteAll).
//
// Ids: a plain id (bit 31 clear) indexes the entries; a deferred id (bit 31
// set, main thread only) is given a plain id when it is scheduled.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DynamicArray.h"

inline constexpr uint32_t kGeometryJobDeferredBit = 0x80000000u;

// Where a buffer job writes: the mapped pointers and sizes (null when the
// buffer refused to map).
struct GfxGeometryJobOutput
{
    void* vertexData = nullptr;
    uint32_t vertexSize = 0;
    void* indexData = nullptr;
    uint32_t indexSize = 0;
};

// One buffer job (ScheduleGeometryJobs); the job function gets the record and
// its index in the call. A copy job (kind 1) uses bufferA as the target and
// sizeA as the byte size of its temporary memory.
struct GfxGeometryJobData
{
    int32_t jobId = 0;
    GfxBuffer* bufferA = nullptr;
    uint32_t offsetA = 0;
    uint32_t sizeA = 0;
    GfxBuffer* bufferB = nullptr;
    uint32_t offsetB = 0;
    uint32_t sizeB = 0;
    GfxGeometryJobOutput* output = nullptr;
    void* userData = nullptr;
};

// One part of a for-each job; the table fills the pointers and offsets.
struct GfxDynamicGeometrySubJob
{
    uint32_t vertexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t indexCount = 0;
    uint32_t indexSize = 0;
    uint8_t* vertexData = nullptr;
    uint8_t* indexData = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
};

typedef void GfxDynamicGeometryJobFunc(void* userData, uint32_t subJob);
typedef void GfxDynamicGeometryCombineFunc(void* userData);
// Receives the fence of the scheduled work (empty when it ran at once).
typedef void GfxGeometryAfterScheduleFunc(void* userData, const JobFence& fence);

// A for-each job: one id for an array of sub-jobs sharing two buffers. A
// buffer with a write pointer of its own (mapped) is written there; a chunk
// of the shared dynamic geometry from the chunk's start; any other buffer
// from its start.
struct GfxDynamicGeometryJobs
{
    int32_t jobId = 0;
    GfxDynamicGeometryJobFunc* jobFunction = nullptr;
    GfxDynamicGeometryCombineFunc* combineFunction = nullptr;
    GfxGeometryAfterScheduleFunc* afterSchedule = nullptr;
    void* userData = nullptr;
    GfxDynamicGeometrySubJob* subJobs = nullptr;
    uint32_t subJobCount = 0;
    GeometryBufferRef vertexBuffer;
    GeometryBufferRef indexBuffer;
};

struct GeometryJobEntry
{
    // 0 mapped device buffers, 1 temporary memory copied into a compute
    // buffer; other kinds need no finishing.
    int32_t kind = 0;
    JobFence fence;
    uint8_t active = 0;
    GfxBuffer* bufferA = nullptr;
    void* bufferB = nullptr;
    uint32_t bytesA = 0;
    uint32_t bytesB = 0;
};

class GeometryJobTable
{
public:
    GeometryJobTable();
    ~GeometryJobTable();
    GeometryJobTable(const GeometryJobTable&) = delete;
    GeometryJobTable& operator=(const GeometryJobTable&) = delete;

    int32_t AllocateJobId(bool deferredAllowed);
    // Returns the resolved job ids: a scheduled job may free its record
    // (jobs) before this returns.
    std::vector<int32_t> ScheduleBufferJobs(GfxDevice& device, GfxGeometryJobFunc* function, GfxGeometryJobData* jobs, int32_t count,
                                            bool asynchronous);
    void ScheduleCopyJobs(GfxDevice& device, GfxGeometryJobFunc* function, GfxGeometryAfterScheduleFunc* afterSchedule, void* afterData,
                          GfxGeometryJobData* jobs, int32_t count, bool asynchronous);
    void ScheduleForEachJobs(GfxDevice& device, const GfxDynamicGeometryJobs& jobs, bool asynchronous);
    void SyncJob(GfxDevice& device, int32_t id);
    void CompleteAll(GfxDevice& device);

    // The device's frame-end work starts deferred ids afresh.
    void ResetDeferredIds() { m_DeferredCounter = 0; }
    int32_t PeekNextId() const { return m_NextId.load(); }
    // The plain id a job id stands for (-1 for a deferred id not yet scheduled).
    int32_t ResolveId(int32_t id);
    // A copy of the entry of a job id, for tests.
    GeometryJobEntry GetEntry(int32_t id);

private:
    int32_t NewPlainId();
    // Gives deferred ids their plain ids and makes room for the largest.
    void ResolveIds(int32_t* ids, int32_t count);
    void FinishEntry(GfxDevice& device, GeometryJobEntry& entry);

    dynamic_array<GeometryJobEntry> m_Entries;
    dynamic_array<int32_t> m_Remap;
    int32_t m_DeferredCounter = 0;
    std::atomic<int32_t> m_NextId{0};
    ReadWriteSpinLock m_Lock;
    Mutex m_FinishLock;
};

// The process's table (made with the graphics-device module).
GeometryJobTable& GetGeometryJobTable();
