/*
 * Connects the kit's memory, message and task callbacks to the engine's allocator, log and job
 * queue, and keeps the shared records that hold the kit's objects. Kit tasks become jobs that
 * nobody waits on directly; a CompletionTask raises an atomic flag, and its waiter runs queued
 * jobs until it sees it. The records are made by an init callback or by the first reference
 * getter, and a cleanup callback destroys them.
 */
#include "Runtime/Dynamics/PhysicsKitGlue.h"

#include <cstdio>
#include <new>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    // The kit requires 16-byte alignment for its memory.
    return AllocateWithOptions(size, 16, kMemPhysics, 0);
}

void NovodexAllocator::deallocate(void* memory)
{
    FreeWithLabel(memory, kMemPhysics);
}

void ErrorStream::reportError(kit3d::ErrorCode code, const char* message, const char* file, int line)
{
    // Both kinds of warning are dropped. Debug info becomes a plain log entry, and every other
    // code is logged as an error.
    if (code == kit3d::kDebugWarning || code == kit3d::kPerfWarning)
        return;
    // snprintf cuts the text to the buffer and terminates it.
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof(buffer), "%s%s", kPhysicsKitLogPrefix, message != nullptr ? message : "");
    if (code == kit3d::kDebugInfo)
    {
        ReportLogEntry(MakeLogEntry(buffer, kLogModeLog));
        return;
    }
    LogEntry entry = MakeLogEntry(buffer, kLogModeError, line);
    entry.file = file != nullptr ? file : "";
    ReportLogEntry(entry);
}

namespace
{
    void RunKitTask(void* userData)
    {
        kit3d::BaseTask& task = *static_cast<kit3d::BaseTask*>(userData);
        task.run();
        // Must be the last use of the task: once released, its owner may reuse or free it.
        task.release();
    }
}

void PhysxJobDispatcher::submitTask(kit3d::BaseTask& task)
{
    // Relaxed is enough for a plain counter that orders no other memory.
    m_Submitted.fetch_add(1, std::memory_order_relaxed);
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
    {
        // Without a queue the task runs on the submitting thread, before this call returns.
        RunKitTask(&task);
        return;
    }
    // No fence: the kit's own task graph tells when the work is done.
    queue->ScheduleJob(&RunKitTask, &task, JobFence(), kJobScheduleImmediate);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    // One more than the queue's workers: 7 workers are reported as 8, and none as 1.
    return static_cast<uint32_t>(JobQueue::GetWorkerThreadCount() + 1);
}

CompletionTask::~CompletionTask()
{
    mTm = nullptr;
}

// Empty because only the task's place in the chain matters; completion is signalled in release.
void CompletionTask::run()
{
}

// Done is raised last, after the base release has read the continuation: a
// waiter that sees it may prepare the task again or free it.
void CompletionTask::release()
{
    LightCpuTask::release();
    // Pairs with the acquire load in Wait, so a thread that sees true also sees what was written
    // before this store.
    m_Done.store(true, std::memory_order_release);
}

void CompletionTask::Prepare(kit3d::Scene& scene)
{
    m_Scene = &scene;
    // Cleared before the task manager gets the task, so a completion can't be wiped out by a late
    // reset.
    m_Done.store(false, std::memory_order_release);
    setContinuation(*scene.getTaskManager(), nullptr);
}

bool CompletionTask::Wait()
{
    // Running queued jobs lets the waiting thread advance the work it waits for, and it yields
    // when it ran none. There is no timeout, so the task must have been prepared and set going.
    while (!m_Done.load(std::memory_order_acquire))
        if (!ExecuteOneJobQueueJob())
            std::this_thread::yield();
    return true;
}

PhysicsSceneRegistry::PhysicsSceneRegistry() : colliderCounts(kMemPhysics)
{
}

namespace
{
    // Constant-initialized, so the holders are usable even by code that runs during static
    // initialization.
    constinit LazyStatic s_SDKHolder(kMemPhysics, 16);
    constinit LazyStatic s_RegistryHolder(kMemPhysics, 16);

    void* ConstructSDKState(void* memory, MemLabelId) { return new (memory) PhysicsSDKState(); }
    void* ConstructRegistry(void* memory, MemLabelId) { return new (memory) PhysicsSceneRegistry(); }

    void CreateRecords(void*)
    {
        LazyStatic::Create(s_SDKHolder, sizeof(PhysicsSDKState), &ConstructSDKState);
        LazyStatic::Create(s_RegistryHolder, sizeof(PhysicsSceneRegistry), &ConstructRegistry);
    }
    // Destroys in reverse order of creation. The records were built with placement new, so each
    // destructor is called by hand before its memory is released.
    void FreeRecords(void*)
    {
        if (auto* registry = static_cast<PhysicsSceneRegistry*>(s_RegistryHolder.Get()))
        {
            registry->~PhysicsSceneRegistry();
            LazyStatic::Release(s_RegistryHolder);
        }
        if (auto* state = static_cast<PhysicsSDKState*>(s_SDKHolder.Get()))
        {
            state->~PhysicsSDKState();
            LazyStatic::Release(s_SDKHolder);
        }
    }

    struct Registration
    {
        // Registered by address, so it must outlive the registration; the static object below
        // ensures that.
        InitCleanupNode node{};
        Registration() { RegisterInitCleanupNode(&node, &CreateRecords, &FreeRecords, kInitOrderDefault, nullptr); }
    };
    Registration s_Registration;
}

// Creates the record if it is absent, so callers ahead of the init callback still get a valid
// reference.
PhysicsSDKState& GetPhysicsSDKState()
{
    if (void* state = s_SDKHolder.Get())
        return *static_cast<PhysicsSDKState*>(state);
    return *static_cast<PhysicsSDKState*>(LazyStatic::Create(s_SDKHolder, sizeof(PhysicsSDKState), &ConstructSDKState));
}

PhysicsSceneRegistry& GetPhysicsSceneRegistry()
{
    if (void* registry = s_RegistryHolder.Get())
        return *static_cast<PhysicsSceneRegistry*>(registry);
    return *static_cast<PhysicsSceneRegistry*>(
        LazyStatic::Create(s_RegistryHolder, sizeof(PhysicsSceneRegistry), &ConstructRegistry));
}

// Unlike the reference getters, the three pointer getters never create the record. They return
// null without one, so callers must check.
kit3d::Physics* GetKitPhysics()
{
    auto* state = static_cast<PhysicsSDKState*>(s_SDKHolder.Get());
    return state != nullptr ? state->physics : nullptr;
}

kit3d::Foundation* GetKitFoundation()
{
    auto* state = static_cast<PhysicsSDKState*>(s_SDKHolder.Get());
    return state != nullptr ? state->foundation : nullptr;
}

kit3d::Cooking* GetKitCooking()
{
    auto* state = static_cast<PhysicsSDKState*>(s_SDKHolder.Get());
    return state != nullptr ? state->cooking : nullptr;
}
