#pragma once

// Entries that stand for a device's recorded GPU work, recycled through one
// pool per process. An entry handed out is pending until the real device
// reports its recording complete, which the device asks at the end of each
// geometry job frame; the pool then lets go of its reference. Whoever else
// holds the entry (a recorded command on its way to the render thread, its
// owner) keeps it alive: the last reference frees the device's object and
// puts the entry back on the free stack. The stacks are lock-free, as entries
// are handed out on the main thread and released on the render thread.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/RecycledNodes.h"

class GfxDevice;
class GpuRecordingPool;
struct GpuRecordedObject;

struct alignas(16) GpuRecordingEntry
{
    // First, so that a node of the pool's stacks is the entry itself.
    AtomicNode link;
    GpuRecordedObject* deviceObject = nullptr;
    std::atomic<int32_t> referenceCount{0};
    // 1 while the pool waits for the device to finish the recording.
    std::atomic<int32_t> inFlightCount{0};
    // The pool the entry returns to; null once the pool has gone.
    GpuRecordingPool* pool = nullptr;
    // Every entry the pool made, so that its end can reach the ones still held.
    GpuRecordingEntry* nextMade = nullptr;

    void AddReference() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one has the real device release the
    // recorded object and returns the entry to its pool.
    void Release();
};

class GpuRecordingPool
{
public:
    GpuRecordingPool();
    ~GpuRecordingPool();
    GpuRecordingPool(const GpuRecordingPool&) = delete;
    GpuRecordingPool& operator=(const GpuRecordingPool&) = delete;

    // An entry for the device's object, pending, with the pool's reference.
    GpuRecordingEntry* Acquire(GpuRecordedObject* deviceObject);
    // Lets go of the pending entries whose recording the device reports
    // complete; the others stay pending. Any thread may add entries meanwhile.
    void RetireFinished(GfxDevice& device);

    void PushFree(GpuRecordingEntry* entry) { m_Entries.PutBack(entry); }
    // For inspection, never while other threads use the pool.
    uint32_t CountFree() { return m_Entries.CountFree(); }
    uint32_t CountPending();
    uint32_t GetAllocatedCount() const { return m_Entries.GetAllocatedCount(); }

private:
    RecycledNodes<GpuRecordingEntry, GpuRecordingPool> m_Entries;
    AtomicStack* m_Pending;
};

// One per process, made with the graphics device and destroyed after it.
void CreateGpuRecordingPool();
void DestroyGpuRecordingPool();
// Null while no device made one.
GpuRecordingPool* GetGpuRecordingPool();
