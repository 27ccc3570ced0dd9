#pragma once

// The small objects through which the 3D physics kit allocates, reports its
// errors and runs its tasks in the engine, and the two process-wide records
// the physics module keeps: the kit objects (PhysicsSDKState) and the
// physics scenes with their shared caches (PhysicsSceneRegistry).

#include <atomic>
#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Dynamics/Public/PhysicsSceneHandle.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/DenseHashMap.h"

class PhysicsSceneData;

// The kit's allocations, 16-byte aligned, under the Physics label.
class NovodexAllocator : public kit3d::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* memory) override;
};

// The prefix of every kit report the engine logs.
inline constexpr const char* kPhysicsKitLogPrefix = "[Physics.PhysX] ";

// Kit reports into the engine's log. Called on the main thread or on a job
// worker during a step: it keeps nothing but its stack buffer.
class ErrorStream : public kit3d::ErrorCallback
{
public:
    static constexpr int kBufferSize = 10240;
    void reportError(kit3d::ErrorCode code, const char* message, const char* file, int line) override;
};

// The kit's tasks as jobs on the engine's job queue.
class PhysxJobDispatcher : public kit3d::CpuDispatcher
{
public:
    // One job, runnable at once, that runs the task and then its release.
    void submitTask(kit3d::BaseTask& task) override;
    // The job queue's workers and the thread that waits for the step.
    uint32_t getWorkerCount() const override;

    // Tasks submitted so far (the dispatcher's state is read across threads).
    uint64_t GetSubmittedCount() const { return m_Submitted.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_Submitted{0};
};

// Ends a step: the kit's last task of the step releases the last reference,
// a worker runs it and it raises the done flag the main thread waits on.
class CompletionTask : public kit3d::LightCpuTask
{
public:
    ~CompletionTask() override;
    void run() override;
    void release() override;
    const char* getName() const override { return "Completion Task"; }

    // One reference (the caller's), no continuation, the scene's task manager.
    void Prepare(kit3d::Scene& scene);
    // Runs jobs on the calling thread until the task has run and been
    // released; true.
    bool Wait();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    kit3d::Scene* GetScene() const { return m_Scene; }

private:
    // Written by whichever thread runs the task, read by the waiting thread.
    std::atomic<bool> m_Done{false};
    kit3d::Scene* m_Scene = nullptr;
};

// The scene-query object other engine modules reach through IRaycast.
class PhysXRaycast : public IRaycast
{
public:
    bool Raycast(int sceneHandle, const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override;
    void RaycastAll(int sceneHandle, const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                    dynamic_array<RaycastHit>& hits, float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;
    void ParticleWorldCollision(int sceneHandle, const float step[4], const ParticleWorldCollisionBlock* blocks, int blockCount,
                                int particleLimit, const ParticleCollisionParams& params, dynamic_array<ParticleCollisionHit>& hits,
                                dynamic_array<ParticleCollisionForce>& forces) override;
    void ApplyParticleForces(const dynamic_array<ParticleCollisionForce>& forces) override;
    void ParticleColliderOverlap(ParticleColliderTestBlock* blocks, int blockCount, Vezoz::Component* const* colliders,
                                 int colliderCount) override;
};

// The kit objects. The dispatcher comes first: the scene description hands
// the record's address to the kit as its dispatcher.
struct PhysicsSDKState
{
    PhysxJobDispatcher dispatcher;
    ErrorStream errorStream;
    NovodexAllocator allocator;
    kit3d::Foundation* foundation = nullptr;
    kit3d::Physics* physics = nullptr;
    kit3d::Cooking* cooking = nullptr;
    void* visualDebuggerTransport = nullptr;
    kit3d::Pvd* visualDebugger = nullptr;
    uintptr_t spare = 0;
    // The backend these objects came from.
    kit3d::Kit* kit = nullptr;
};

// The physics scenes and the caches the collision callbacks reuse.
struct PhysicsSceneRegistry
{
    PhysicsSceneRegistry();

    CompletionTask completionTask;
    IntKeyHashMap<int32_t> colliderCounts;
    IntKeyHashMap<PhysicsSceneData*>* scenes = nullptr;
    PhysicsSceneHandle defaultScene = kInvalidPhysicsSceneHandle;
    // The default scene's record while it is in the map, else null: set
    // when the scene is made, cleared when its record is destroyed. Each
    // fixed step asks for it.
    PhysicsSceneData* defaultSceneData = nullptr;
    PhysicsSceneHandle nextScene = 0;
    bool initialized = false;
    void* cachedCollision = nullptr;
    ScriptingGCHandle cachedCollisionHandle;
    void* cachedContacts = nullptr;
    ScriptingGCHandle cachedContactsHandle;
};

// Created on first use, freed by the engine's clean-up list.
PhysicsSDKState& GetPhysicsSDKState();
PhysicsSceneRegistry& GetPhysicsSceneRegistry();

// The kit objects, null while none exists. A null physics object means
// physics did not load; the module's operations then do nothing.
kit3d::Physics* GetKitPhysics();
kit3d::Foundation* GetKitFoundation();
kit3d::Cooking* GetKitCooking();
inline bool IsPhysicsLoaded() { return GetKitPhysics() != nullptr; }
