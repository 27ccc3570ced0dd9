#pragma once
// The engine's side of the kit's update manager: the manager whose system
// factory makes atlased systems, the atlas records those systems share, and
// the thread group whose "EnlightenWorker" threads run the kit's task batches.
#include <atomic>
#include <cstdint>

#include "Platform/GIKit/EnlightenWorker.h"
#include "Runtime/Utilities/DynamicArray.h"

class Thread;
class Semaphore;
class VezozGPUTexture;

// One atlas's three textures (0 irradiance, 1 directionality, 2 the systems'
// RGBX copies), shared by the systems that lie in it. The worker sets the
// changed and ready flags as it commits output; the main thread uploads and
// clears them, so they are atomics.
struct AtlasTextureEntry
{
    int32_t m_TextureIds[3] = {0, 0, 0};
    std::atomic<bool> m_Changed[3] = {false, false, false};
    std::atomic<bool> m_Ready[3] = {false, false, false};
    std::atomic<int32_t> m_InUseCount{0};
    std::atomic<int32_t> m_SecondCount{0};
};

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem(const Geo::GeoGuid& guid, const Enlighten::RadSystemCore* core) : Enlighten::CpuSystem(guid, core) {}
    // Drops its two references on the atlas entry and releases its textures.
    ~AtlasedSystem() override;

    void CommitOutput() override;

    AtlasTextureEntry* GetAtlasEntry() const { return m_AtlasEntry.load(std::memory_order_acquire); }
    void SetAtlasEntry(AtlasTextureEntry* entry) { m_AtlasEntry.store(entry, std::memory_order_release); }
    VezozGPUTexture* GetOutputTexture(int32_t kind) const { return m_OutputTextures[kind == 1 ? 1 : 0]; }
    void SetOutputTexture(int32_t kind, VezozGPUTexture* texture) { m_OutputTextures[kind == 1 ? 1 : 0] = texture; }

private:
    std::atomic<AtlasTextureEntry*> m_AtlasEntry{nullptr};
    VezozGPUTexture* m_OutputTextures[2] = {nullptr, nullptr};
};

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Made through the kit's allocator; null when out of memory.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties) : Enlighten::MultithreadCpuUpdateManager(properties) {}

    // Destroys and frees the manager through the kit's allocator.
    void Release();
    Enlighten::CpuSystem* CreateSystem(const Geo::GeoGuid& guid, const Enlighten::RadSystemCore* core) override;
    void ReleaseSystem(Enlighten::BaseSystem* system) override;
};

// The threads the kit's solve hands its per-system tasks to: task record i
// goes to thread i, and ExecuteTasks returns when every thread ran its record.
class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // Allocated with the "GI" label.
    static HLRTThreadGroup* Create(int32_t threadCount);
    explicit HLRTThreadGroup(int32_t threadCount);
    ~HLRTThreadGroup() override;

    void Release() override;
    bool CreateThreads() override;
    void DestroyThreads() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    void ExecuteTasks(Enlighten::ITaskRunner& runner, Enlighten::IStopQuery* stopQuery) override;

    struct WorkerRecord;
    const dynamic_array<Thread*>& GetThreads() const { return m_Threads; }

private:
    void StartEnlightenWorkers();

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<WorkerRecord*> m_Workers;
};

// The processor count times the active tier's "realtimeGICPUUsage" percent,
// truncated, at most the processor count; below 2 gives 1.
int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount);
int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount, int32_t usagePercent);
