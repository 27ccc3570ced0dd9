/*
 * Keeps mapped geometry buffers and lends them out for one frame. Acquire searches the entries
 * under a shared lock and marks the one it takes in the slot of the acquire parity; a request it
 * cannot serve gets no buffer but may raise the pool's target size or desired count. EndOfFrame
 * acts on those numbers: phase 0 switches the acquire parity and holds new requests back, phase 1
 * resizes, adds and maps entries, then wakes the waiting requests. Phase 1 must therefore follow
 * every phase 0 on a live pool.
 */
#include "Runtime/ParticleSystem/ParticleBufferPool.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ParticleBufferPool::~ParticleBufferPool()
{
    // The process's pools are released through the clean-up, with a device;
    // what is left here only frees the records.
    for (Pool& pool : m_Pools)
        for (Entry* e : pool.entries)
            delete e;
}

bool ParticleBufferPool::ServesDevice(GfxDevice& device)
{
    // The pointer form of the cast gives null for another kind of device, which is then refused
    // without an exception.
    const GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&device);
    // A front end that waits for the render thread only when a frame ends
    // may still be drawing from last frame's buffers when this one begins.
    if (client == nullptr || client->GetFrameWaitMode() != GfxDeviceClient::kFrameWaitAtBegin)
        return false;
    switch (int(device.GetRenderer()))
    {
        case 13:
        case 16:
        case 18:
        case 21:
        case 22:
        case 23:
            return false;
        default:
            return true;
    }
}

std::uint32_t ParticleBufferPool::GrowthTarget(std::uint32_t bytes)
{
    if (bytes <= 1)
        return 1;
    // Rounds up to whole steps of 1.5. For 100 bytes, 4.605 / 0.405 is about 11.36, so 12 steps;
    // 1.5^12 is 129.7 and the result 129.
    const float steps = std::ceil(std::log(float(bytes)) / 0.4054651f);
    return std::uint32_t(std::floor(std::pow(1.5f, steps)));
}

ParticleBufferPool::Entry* ParticleBufferPool::MakeEntry(GfxDevice& device, std::uint32_t kind, std::uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kind == kIndexPool ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    Entry* e = new Entry();
    e->buffer = device.CreateBuffer(&desc);
    // No data: the storage is allocated.
    if (e->buffer != nullptr)
        device.UpdateBuffer(e->buffer, nullptr, 0);
    // After a failed creation size 0 keeps the entry from fitting a request; as first entry it
    // also lies below the target, so the next phase 1 tries again.
    e->size = e->buffer != nullptr ? size : 0;
    return e;
}

void ParticleBufferPool::Create(GfxDevice& device)
{
    m_Pools[0].target.store(kInitialVertexBytes);
    m_Pools[1].target.store(kInitialIndexBytes);
    // The entries start without a mapping, and Acquire passes over them until a phase 1 has mapped
    // them.
    for (int p = 0; p < 2; ++p)
    {
        m_Pools[p].desired.store(1);
        m_Pools[p].entries.push_back(MakeEntry(device, p == 0 ? kVertexPool : kIndexPool, m_Pools[p].target.load()));
    }
    m_Created = true;
    m_Device = &device;
}

// Frees the records but leaves the buffers undeleted, queued ones included. With m_Created false,
// the next Acquire builds new pools.
void ParticleBufferPool::Forget()
{
    std::unique_lock<std::shared_mutex> write(m_Lock);
    for (Pool& pool : m_Pools)
    {
        for (Entry* e : pool.entries)
            delete e;
        pool.entries.clear();
    }
    m_Deletions.clear();
    m_Created = false;
    m_Device = nullptr;
}

namespace
{
void ParticleBufferPoolFrameCallback(GfxDevice& device, int32_t phase)
{
    GetParticleBufferPool().EndOfFrame(device, phase);
}
} // namespace

void ParticleBufferPool::RegisterFrameCallback(GfxDevice& device)
{
    // A second registration would run each phase twice per frame, and the two parity flips of
    // phase 0 would cancel out.
    for (GfxDeviceCallback callback : device.GetRegisteredCallbacks())
        if (callback == &ParticleBufferPoolFrameCallback)
            return;
    device.RegisterCallback(&ParticleBufferPoolFrameCallback);
}

GeometryBufferRef ParticleBufferPool::Acquire(GfxDevice& device, std::uint32_t kind, std::uint32_t bytes)
{
    GeometryBufferRef none;
    none.kind = kind;
    // The process's pools end their frames with the device's frame.
    if (this == &GetParticleBufferPool())
        RegisterFrameCallback(device);
    if (m_DeviceTest == nullptr || !m_DeviceTest(device))
        return none;
    // Buffers of a device that is no longer the one asking are not ours to
    // hand out (nor to delete through another device).
    if (m_Created && m_Device != &device)
        Forget();
    if (!m_Created)
        Create(device);
    {
        // This mutex is released before m_Lock is taken. Phase 1 likewise never holds both, so the
        // two cannot deadlock.
        std::unique_lock<std::mutex> wait(m_BusyMutex);
        m_BusyDone.wait(wait, [this] { return !m_Busy.load(std::memory_order_acquire); });
    }
    std::shared_lock<std::shared_mutex> read(m_Lock);
    Pool& pool = m_Pools[PoolIndex(kind)];
    // Read once, so that the test and the claim below use the same slot.
    const std::uint8_t parity = m_AcquireParity.load(std::memory_order_acquire);
    bool allTaken = true;
    for (Entry* e : pool.entries)
    {
        if (e->inUse[parity].load(std::memory_order_acquire) != 0)
            continue;
        // A free entry that is too small or unmapped still counts as not taken: the pool then
        // needs larger buffers, not more of them.
        allTaken = false;
        if (e->mapped == nullptr || e->size < bytes)
            continue;
        std::uint8_t expected = 0;
        // Other threads may search under the same shared lock; the exchange lets one of them win
        // the entry, and the losers look further.
        if (!e->inUse[parity].compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            continue;
        GeometryBufferRef chunk;
        chunk.buffer = e->buffer;
        chunk.isExplicit = 1;
        chunk.kind = kind;
        chunk.mapped = e->mapped;
        return chunk;
    }
    // With one mapped entry of sufficient size, three requests in a frame raise desired from 1 to
    // 3, and phase 1 adds two entries.
    if (allTaken)
        pool.desired.fetch_add(1, std::memory_order_acq_rel);
    if (!pool.entries.empty() && pool.entries[0]->size < bytes)
    {
        const std::uint32_t grown = GrowthTarget(bytes);
        std::uint32_t target = pool.target.load();
        // Raises the target without ever lowering it: a failed exchange reloads target, and the
        // loop ends once another thread has stored as much or more.
        while (target < grown && !pool.target.compare_exchange_weak(target, grown))
            ;
    }
    return none;
}

void ParticleBufferPool::EndOfFrame(GfxDevice& device, int phase)
{
    // The threaded front end runs phase 1 with its real device on the
    // render thread; any other device's frame is not the pools'.
    if (!m_Created || (&device != m_Device && !IsRealDeviceOf(device, m_Device)))
        return;
    if (phase == 0)
    {
        // From a fresh start both parities are 0: the first frame marks slot 0, this flip sends
        // later marks to slot 1, and phase 1 clears slot 0.
        m_AcquireParity.fetch_xor(1u, std::memory_order_acq_rel);
        m_Busy.store(true, std::memory_order_release);
        return;
    }
    // These were queued by an earlier phase 1; buffers replaced below wait in the queue for the
    // next one.
    for (GfxBuffer* buffer : m_Deletions)
        device.DeleteBuffer(buffer);
    m_Deletions.clear();
    const std::uint8_t clear = m_ClearParity;
    for (int p = 0; p < 2; ++p)
    {
        Pool& pool = m_Pools[p];
        const std::uint32_t kind = p == 0 ? kVertexPool : kIndexPool;
        const std::uint32_t target = pool.target.load();
        // The first entry's size decides for the whole pool, whose entries are all replaced
        // together.
        if (!m_Released && !pool.entries.empty() && pool.entries[0]->size < target)
        {
            std::unique_lock<std::shared_mutex> write(m_Lock);
            for (Entry*& e : pool.entries)
            {
                if (e->buffer != nullptr)
                {
                    // Ends the write only for entries not handed out; the same test guards the
                    // release path below.
                    if (e->mapped != nullptr && e->inUse[clear].load() == 0)
                        device.EndBufferWrite(e->buffer, 0);
                    m_Deletions.push_back(e->buffer);
                }
                // The new record has no mapping, so the mapping loop further down maps it within
                // this same phase.
                Entry* fresh = MakeEntry(device, kind, target);
                delete e;
                e = fresh;
            }
        }
        if (!m_Released && pool.entries.size() < pool.desired.load())
        {
            std::unique_lock<std::shared_mutex> write(m_Lock);
            while (pool.entries.size() < pool.desired.load())
                pool.entries.push_back(MakeEntry(device, kind, target));
        }
    }
    {
        // Held for writing: an acquisition that passed the busy wait just
        // before this frame's end may still be reading the entries.
        std::unique_lock<std::shared_mutex> write(m_Lock);
        for (Pool& pool : m_Pools)
            for (Entry* e : pool.entries)
            {
                if (m_Released)
                {
                    if (e->mapped != nullptr && e->inUse[clear].load() == 0)
                        device.EndBufferWrite(e->buffer, 0);
                    e->mapped = nullptr;
                }
                else if (e->buffer != nullptr && (e->inUse[clear].load() != 0 || e->mapped == nullptr))
                {
                    e->mapped = device.BeginBufferWrite(e->buffer, 0, e->size);
                    e->inUse[clear].store(0, std::memory_order_release);
                }
            }
    }
    m_ClearParity ^= 1u;
    m_Released = false;
    {
        // Cleared under the mutex so that a request between testing m_Busy and falling asleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_BusyMutex);
        m_Busy.store(false, std::memory_order_release);
    }
    m_BusyDone.notify_all();
}

void ParticleBufferPool::ReleaseAll(GfxDevice& device)
{
    if (!m_Created)
        return;
    if (&device != m_Device)
    {
        Forget();
        return;
    }
    {
        // The lock must be dropped before EndOfFrame, which takes m_Lock itself; the mutex is not
        // recursive.
        std::unique_lock<std::shared_mutex> write(m_Lock);
        m_Released = true;
    }
    // With m_Released set, this pass unmaps instead of growing or mapping, and resets the flag at
    // its end.
    EndOfFrame(device, 1);
    // Waits for the device to reach the fence before the entries' buffers are deleted.
    device.WaitOnCPUFence(device.InsertCPUFence());
    for (GfxBuffer* buffer : m_Deletions)
        device.DeleteBuffer(buffer);
    m_Deletions.clear();
    for (Pool& pool : m_Pools)
    {
        for (Entry* e : pool.entries)
        {
            if (e->buffer != nullptr)
                device.DeleteBuffer(e->buffer);
            delete e;
        }
        pool.entries.clear();
    }
    m_Created = false;
    m_Device = nullptr;
}

bool ParticleBufferPool::IsRealDeviceOf(GfxDevice& device, GfxDevice* frontEnd)
{
    const GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(frontEnd);
    return client != nullptr && client->GetRealDevice() == &device;
}

ParticleBufferPool& GetParticleBufferPool()
{
    // Never deleted, so the destructor does not run at process exit and the registered callback
    // keeps a valid object.
    static ParticleBufferPool* pool = new ParticleBufferPool();
    return *pool;
}
