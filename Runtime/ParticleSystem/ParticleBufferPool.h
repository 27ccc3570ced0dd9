#pragma once

// Vertex and index buffers for particle geometry that stay mapped from one
// frame to the next. Each entry is handed out at most once per frame; at the
// end of every frame the pools grow (in size by powers of 1.5, in number by
// one per request that found every entry taken) so that a request that did
// not fit is served in later frames. Only the threaded device front end with
// a renderer that keeps no scratch memory uses them; every other request is
// answered with no buffer and the caller takes a temporary one.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDevice;
struct GfxBuffer;

class ParticleBufferPool
{
public:
    // Pool kinds: 1 vertex buffers, 2 index buffers.
    enum : std::uint32_t
    {
        kVertexPool = 1,
        kIndexPool = 2,
    };
    static constexpr std::uint32_t kInitialVertexBytes = 32768;
    static constexpr std::uint32_t kInitialIndexBytes = 8192;

    struct Entry
    {
        GfxBuffer* buffer = nullptr;
        std::uint32_t size = 0;
        void* mapped = nullptr;
        // One per frame parity.
        std::atomic<std::uint8_t> inUse[2] = {0, 0};
    };

    ParticleBufferPool() = default;
    ~ParticleBufferPool();
    ParticleBufferPool(const ParticleBufferPool&) = delete;
    ParticleBufferPool& operator=(const ParticleBufferPool&) = delete;

    // Whether a device's requests go to the pools: the threaded front end,
    // not a scratch-memory renderer (13, 16 Metal, 18, 21, 22, 23), frame
    // waits at its start (mode 0).
    static bool ServesDevice(GfxDevice& device);
    // The test the pools use; the tests put their own.
    using DeviceTest = bool (*)(GfxDevice&);
    void SetDeviceTest(DeviceTest test) { m_DeviceTest = test; }

    // A mapped buffer of at least bytes of this kind for this frame, or a
    // chunk with no buffer.
    GeometryBufferRef Acquire(GfxDevice& device, std::uint32_t kind, std::uint32_t bytes);
    // Called by the device at the end of every frame, phase 0 then 1.
    void EndOfFrame(GfxDevice& device, int phase);
    // Unmaps and deletes everything (the engine's clean-up); asked by
    // another device than the one the pools were made on, it only forgets
    // their records.
    void ReleaseAll(GfxDevice& device);
    // Puts the process pools' end of frame among the device's frame
    // callbacks once (the process's pools register on their first request).
    static void RegisterFrameCallback(GfxDevice& device);

    bool Exists() const { return m_Created; }
    std::uint32_t GetTargetSize(std::uint32_t kind) const { return m_Pools[PoolIndex(kind)].target.load(); }
    std::uint32_t GetDesiredCount(std::uint32_t kind) const { return m_Pools[PoolIndex(kind)].desired.load(); }
    std::size_t GetEntryCount(std::uint32_t kind) const { return m_Pools[PoolIndex(kind)].entries.size(); }
    const Entry& GetEntry(std::uint32_t kind, std::size_t k) const { return *m_Pools[PoolIndex(kind)].entries[k]; }
    std::size_t GetDeletionQueueSize() const { return m_Deletions.size(); }

    // The size a request of bytes makes the pool grow to:
    // floor(1.5 ^ ceil(ln(bytes) / ln 1.5)), in single precision.
    static std::uint32_t GrowthTarget(std::uint32_t bytes);

private:
    struct Pool
    {
        std::vector<Entry*> entries;
        std::atomic<std::uint32_t> target{0};
        std::atomic<std::uint32_t> desired{1};
    };
    static int PoolIndex(std::uint32_t kind) { return kind == kIndexPool ? 1 : 0; }
    void Create(GfxDevice& device);
    void Forget();
    static bool IsRealDeviceOf(GfxDevice& device, GfxDevice* frontEnd);
    Entry* MakeEntry(GfxDevice& device, std::uint32_t kind, std::uint32_t size);

    Pool m_Pools[2];
    std::shared_mutex m_Lock;
    // Acquisitions wait while the end of the frame replaces buffers.
    std::mutex m_BusyMutex;
    std::condition_variable m_BusyDone;
    std::atomic<bool> m_Busy{false};
    bool m_Released = false;
    bool m_Created = false;
    // The device whose buffers the pools hold.
    GfxDevice* m_Device = nullptr;
    std::atomic<std::uint8_t> m_AcquireParity{0};
    std::uint8_t m_ClearParity = 0;
    std::vector<GfxBuffer*> m_Deletions;
    DeviceTest m_DeviceTest = &ServesDevice;
};

// The process's pools, made on first use.
ParticleBufferPool& GetParticleBufferPool();
