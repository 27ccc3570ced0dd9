/*
 * Sets up the process-wide device objects while statics are initialised. One static object's
 * constructor records the running thread, builds the device mutex and registers a create and
 * destroy pair for each of the three pools. The pools themselves come into being only when the
 * init pass calls CreatePool with its holder, so their getters answer null before that and again
 * after DestroyPool.
 */
#include "Runtime/GfxDevice/GfxDeviceStartup.h"

#include <new>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // Raw storage has no destructor to run at exit, so the mutex outlives every other static.
    alignas(Mutex) unsigned char s_MutexStorage[sizeof(Mutex)];
    Mutex* s_DeviceMutex = nullptr;
    ThreadId s_ModuleThread{};

    struct RendererPool
    {
        alignas(FixedSizePool) unsigned char storage[sizeof(FixedSizePool)];
        FixedSizePool* pool = nullptr;
        InitCleanupNode node;
        uint32_t blockSize = kIntermediateRendererBlockSize;
        // 20992 bytes are exactly 64 blocks of 328.
        uint32_t pageSize = kIntermediateRendererPageSize;
    };
    RendererPool s_InstancedPool;
    RendererPool s_IndirectPool;
    // The mesh intermediate renderers' pool; no renderer kind here takes
    // blocks from it.
    RendererPool s_MeshPool{{}, nullptr, {}, kMeshIntermediateRendererBlockSize, kMeshIntermediateRendererPageSize};

    void CreatePool(void* userData)
    {
        RendererPool& holder = *static_cast<RendererPool*>(userData);
        if (holder.pool != nullptr)
            return;
        holder.pool = new (holder.storage) FixedSizePool();
        holder.pool->Init(kMemPoolAlloc, holder.blockSize, holder.pageSize, 16);
    }
    void DestroyPool(void* userData)
    {
        RendererPool& holder = *static_cast<RendererPool*>(userData);
        if (holder.pool == nullptr)
            return;
        holder.pool->Destroy();
        holder.pool->~FixedSizePool();
        // Null makes the getters answer null again and lets a later CreatePool build a new pool in
        // the same storage.
        holder.pool = nullptr;
    }

    // The module's static start-up; the device mutex and the thread are kept
    // for the whole process.
    struct StartModule
    {
        // The holders are declared above s_StartModule, so they are already initialised when their
        // addresses are registered here.
        StartModule()
        {
            s_ModuleThread = CurrentThread::GetID();
            s_DeviceMutex = new (s_MutexStorage) Mutex();
            RegisterInitCleanupNode(&s_InstancedPool.node, CreatePool, DestroyPool, -1, &s_InstancedPool);
            RegisterInitCleanupNode(&s_IndirectPool.node, CreatePool, DestroyPool, -1, &s_IndirectPool);
            RegisterInitCleanupNode(&s_MeshPool.node, CreatePool, DestroyPool, -1, &s_MeshPool);
        }
    } s_StartModule;
}

Mutex& GetGfxDeviceMutex() { return *s_DeviceMutex; }
ThreadId GetGfxDeviceModuleThread() { return s_ModuleThread; }
FixedSizePool* GetInstancedMeshIntermediateRendererPool() { return s_InstancedPool.pool; }
FixedSizePool* GetIndirectMeshIntermediateRendererPool() { return s_IndirectPool.pool; }
FixedSizePool* GetMeshIntermediateRendererPool() { return s_MeshPool.pool; }
