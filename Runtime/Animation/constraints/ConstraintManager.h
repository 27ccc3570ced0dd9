#pragma once

// The engine's one registry and per-frame driver of constraints. Once a
// frame ("PreLateUpdate/ConstraintManagerUpdate") it collects the live
// constraints, orders them so that each runs after the constraints it depends
// on (those listed before it on its game object, those on its parents and
// those that move its sources), evaluates each batch of equal order in one
// parallel job and writes the results back before the next batch gathers.

#include <cstdint>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/DynamicArray.h"

class ConstraintComponent;
class GameObject;

// Every constraint registers under this one key.
inline constexpr int32_t kConstraintManagerKey = 0;

class ConstraintManager : public BaseBehaviourManager
{
public:
    ConstraintManager();
    ~ConstraintManager() override;

    // Main thread only.
    void Update() override;

    // What the last Update did, for tests and tools: each evaluated batch's
    // order and constraints, in evaluation order.
    struct BatchTrace
    {
        int32_t order;
        dynamic_array<const ConstraintComponent*> constraints;
    };
    void SetTrace(dynamic_array<BatchTrace>* trace) { m_Trace = trace; }
    // Evaluates every batch on the calling thread instead of in jobs (the
    // reference of the threaded runs).
    void SetEvaluateOnCallingThread(bool inline_) { m_EvaluateOnCallingThread = inline_; }

    // One batch: gathers a record per constraint in order, evaluates them all
    // from the same starting poses and writes them back in order, so a later
    // constraint's channels win over an earlier one's on the same transform.
    void EvaluateBatch(ConstraintComponent* const* constraints, size_t count);

    static bool IsLiveConstraint(const ConstraintComponent& constraint);

private:
    JobFence m_Fence;
    dynamic_array<BatchTrace>* m_Trace;
    bool m_EvaluateOnCallingThread;
};

// Null before the module's init step and after its clean-up.
ConstraintManager* GetConstraintManagerPtr();
