#include "Runtime/GfxDevice/GfxDeviceStartup.h"

#include <new>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    alignas(Mutex) unsigned char s_MutexStorage[sizeof(Mutex)];
    Mutex* s_DeviceMutex = nullptr;
    ThreadId s_ModuleThread{};

    struct RendererPool
    {
        alignas(FixedSizePool) unsigned char storage[sizeof(FixedSizePool)];
        FixedSizePool* pool = nullptr;
        InitCleanupNode node;
    };
    RendererPool s_InstancedPool;
    RendererPool s_IndirectPool;

    void CreatePool(void* userData)
    {
        RendererPool& holder = *static_cast<RendererPool*>(userData);
        if (holder.pool != nullptr)
            return;
        holder.pool = new (holder.storage) FixedSizePool();
        holder.pool->Init(kMemPoolAlloc, kIntermediateRendererBlockSize, kIntermediateRendererPageSize, 16);
    }
    void DestroyPool(void* userData)
    {
        RendererPool& holder = *static_cast<RendererPool*>(userData);
        if (holder.pool == nullptr)
            return;
        holder.pool->Destroy();
        holder.pool->~FixedSizePool();
        holder.pool = nullptr;
    }

    // The module's static start-up; the device mutex and the thread are kept
    // for the whole process.
    struct StartModule
    {
        StartModule()
        {
            s_ModuleThread = CurrentThread::GetID();
            s_DeviceMutex = new (s_MutexStorage) Mutex();
            RegisterInitCleanupNode(&s_InstancedPool.node, CreatePool, DestroyPool, -1, &s_InstancedPool);
            RegisterInitCleanupNode(&s_IndirectPool.node, CreatePool, DestroyPool, -1, &s_IndirectPool);
        }
    } s_StartModule;
}

Mutex& GetGfxDeviceMutex() { return *s_DeviceMutex; }
ThreadId GetGfxDeviceModuleThread() { return s_ModuleThread; }
FixedSizePool* GetInstancedMeshIntermediateRendererPool() { return s_InstancedPool.pool; }
FixedSizePool* GetIndirectMeshIntermediateRendererPool() { return s_IndirectPool.pool; }
