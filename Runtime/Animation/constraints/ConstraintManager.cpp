/*
 * Runs the live constraints once per update, in an order that lets a constraint read sources other
 * constraints have already moved. Update collects them, builds an integer order for each in three
 * passes, sorts the largest first and groups equal orders into batches. EvaluateBatch gathers a
 * batch into records, evaluates them on job workers or the calling thread, and writes the results
 * back before returning, so the next batch sees the moved transforms. The manager is created and
 * destroyed through a registered init and cleanup node, and its constructor hooks it into the
 * player loop.
 */
#include "Runtime/Animation/constraints/ConstraintManager.h"

#include <algorithm>
#include <new>
#include "Runtime/Animation/AnimatedValueWriters.h"
#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Animation/constraints/ConstraintEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    const char* const kConstraintManagerSystem = "PreLateUpdate/ConstraintManagerUpdate";

    LazyStatic s_ConstraintManagerHolder(kMemAnimation, 16);
    InitCleanupNode s_ConstraintManagerNode;

    // Builds the manager by placement new in memory it is handed, which is why cleanup has to call
    // the destructor by hand.
    void* ConstructConstraintManager(void* memory, MemLabelId) { return new (memory) ConstraintManager(); }

    void CreateConstraintManagerAtInit(void*)
    {
        LazyStatic::SetNames(s_ConstraintManagerHolder, "Animation", "ConstraintManager");
        LazyStatic::Create(s_ConstraintManagerHolder, sizeof(ConstraintManager), ConstructConstraintManager);
    }

    void DestroyConstraintManagerAtCleanup(void*)
    {
        if (ConstraintManager* manager = static_cast<ConstraintManager*>(s_ConstraintManagerHolder.Get()))
        {
            // Comes before the release because the destructor still clears the player loop
            // callback and waits on the fence.
            manager->~ConstraintManager();
            LazyStatic::Release(s_ConstraintManagerHolder);
        }
    }

    // Its one instance is defined after the node in the same source file, so the node is
    // constructed before it is registered and still exists when it is unregistered.
    struct ConstraintManagerNodeRegistrar
    {
        ConstraintManagerNodeRegistrar()
        {
            RegisterInitCleanupNode(&s_ConstraintManagerNode, CreateConstraintManagerAtInit,
                                    DestroyConstraintManagerAtCleanup, kInitOrderDefault, nullptr);
        }
        ~ConstraintManagerNodeRegistrar() { UnregisterInitCleanupNode(&s_ConstraintManagerNode); }
    } s_ConstraintManagerNodeRegistrar;

    // Looks the manager up on each call and does nothing when there is none.
    void ConstraintManagerUpdateCallback()
    {
        if (ConstraintManager* manager = GetConstraintManagerPtr())
            manager->Update();
    }

    struct ConstraintPointerHasher
    {
        uint32_t operator()(const void* p) const
        {
            // The low four address bits are dropped, as they tend to be equal for aligned objects.
            // Bits 36 and up are folded in, so pointers that differ only in their upper part can
            // still hash apart.
            const uint64_t bits = (uint64_t)(uintptr_t)p;
            return ComputeIntHash((uint32_t)(bits >> 4) ^ (uint32_t)(bits >> 36));
        }
    };
    // Open-addressing sets and maps keyed by pointer: no allocation per
    // entry, and clear() keeps the table for the next constraint.
    struct ConstraintSet : DenseHashMap<const ConstraintComponent*, uint8_t, ConstraintPointerHasher>
    {
        ConstraintSet() : DenseHashMap(kMemTempAlloc) {}
        // Returns true only when the constraint was not yet in the set;
        // CollectConstraintDependencies relies on that to stop at constraints it has seen.
        bool insert(const ConstraintComponent* c) { return Insert(c, 1).second; }
    };
    struct GameObjectCounterMap : DenseHashMap<const GameObject*, int32_t, ConstraintPointerHasher>
    {
        GameObjectCounterMap() : DenseHashMap(kMemTempAlloc) {}
    };

    struct CollectedConstraint
    {
        // A larger value runs earlier.
        int32_t evaluationOrder;
        ConstraintComponent* constraint;
    };

    struct ConstraintBatch
    {
        int32_t order;
        dynamic_array<ConstraintComponent*> constraints{kMemTempAlloc};
    };

    // The type is tested before the cast because a game object holds other components too. As out
    // is a set, a constraint reached by two routes counts once.
    void AddLiveConstraintsOf(GameObject& gameObject, ConstraintSet& out)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && component->Is(ConstraintComponent::GetTypeStatic()))
            {
                const ConstraintComponent& constraint = *static_cast<const ConstraintComponent*>(component);
                if (ConstraintManager::IsLiveConstraint(constraint))
                    out.insert(&constraint);
            }
        }
    }

    // The live constraints of an active game object, then of every game
    // object below it (each of those only when active itself).
    void CollectSubtreeConstraints(GameObject& gameObject, ConstraintSet& out)
    {
        // An explicit stack, so a deep hierarchy does not deepen the call stack. The visiting
        // order does not matter, because the result is a set.
        dynamic_array<GameObject*> pending(kMemTempAlloc);
        pending.push_back(&gameObject);
        while (!pending.empty())
        {
            GameObject* current = pending.back();
            pending.pop_back();
            if (current->IsActiveInHierarchy())
                AddLiveConstraintsOf(*current, out);
            // Outside the activity test: the children of an inactive object are still pushed and
            // then tested for themselves.
            if (Transform* transform = current->QueryComponent<Transform>())
                for (Transform* child : transform->GetChildren())
                    if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                        pending.push_back(child->GetGameObjectPtr());
        }
    }

    // The live constraints on the game objects of a transform and its
    // ancestors that are active in the hierarchy.
    void CollectConstraintsUpTheHierarchy(Transform* transform, ConstraintSet& out)
    {
        // Ancestors count because moving one of them moves the source as well.
        for (Transform* t = transform; t != nullptr; t = t->GetParent())
            if (GameObject* gameObject = t->GetGameObjectPtr(); gameObject != nullptr && gameObject->IsActiveInHierarchy())
                AddLiveConstraintsOf(*gameObject, out);
    }

    // The transitive closure over sources and their ancestors, each
    // constraint visited once (cycles included). A work list in place of
    // recursion: long chains of constraints stay off the stack.
    void CollectConstraintDependencies(const ConstraintComponent& constraint, ConstraintSet& dependencies,
                                       ConstraintSet& local)
    {
        // The starting constraint is not put into dependencies up front. It turns up there only if
        // its sources lead back to it, through a cycle or a source at or below its own game
        // object.
        dynamic_array<const ConstraintComponent*> pending(kMemTempAlloc);
        pending.push_back(&constraint);
        while (!pending.empty())
        {
            const ConstraintComponent* current = pending.back();
            pending.pop_back();
            // Holds the finds for one constraint at a time. It must be a different set from
            // dependencies, which grows while local is being iterated.
            local.clear();
            for (const ConstraintSource& source : current->GetSources())
                if (Transform* transform = source.sourceTransform.ResolveChecked())
                    CollectConstraintsUpTheHierarchy(transform, local);
            for (const auto& found : local)
                if (dependencies.insert(found.first))
                    pending.push_back(found.first);
        }
    }

    // The setter takes a full TRS, so channels missing from the mask are filled with the current
    // local values. A rotation result therefore keeps the transform's position and scale.
    void WriteBackConstraintResults(const dynamic_array<ConstraintEvaluationRecord>& records,
                                    const dynamic_array<ConstraintOutput>& outputs, const dynamic_array<int32_t>& masks)
    {
        TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
        for (size_t k = 0; k < records.size(); ++k)
        {
            const TransformAccess& access = records[k].constrainedTransform;
            if (access.hierarchy == nullptr)
                continue;
            TransformHierarchy& h = *access.hierarchy;
            // Refers into the array about to be written, so the three values below are copied out
            // before the set call.
            const TransformTRS& current = h.localTransforms[access.index];
            const int32_t mask = masks[k];
            const Vector3f position = (mask & kConstraintChannelTranslation) ? outputs[k].position : current.GetPosition();
            const Quaternionf rotation = (mask & kConstraintChannelRotation) ? outputs[k].rotation : current.q;
            const Vector3f scale = (mask & kConstraintChannelScale) ? outputs[k].scale : current.GetScale();
            // The set call stands first in the condition so that it runs even without a dispatch.
            // The hierarchy is queued only when that call returns true.
            if (SetLocalTRSAndMarkChanged(h, (int32_t)access.index, position, rotation, scale, 0) && dispatch != nullptr)
                dispatch->QueueHierarchy(h);
        }
    }
} // namespace

ConstraintManager* GetConstraintManagerPtr()
{
    return static_cast<ConstraintManager*>(s_ConstraintManagerHolder.Get());
}

ConstraintManager::ConstraintManager() : m_Fence(), m_Trace(nullptr), m_EvaluateOnCallingThread(false)
{
    SetPlayerLoopSystemCallback(kConstraintManagerSystem, &ConstraintManagerUpdateCallback);
}

ConstraintManager::~ConstraintManager()
{
    // Unhooked before the wait, so the player loop no longer holds the callback while the manager
    // is being torn down.
    SetPlayerLoopSystemCallback(kConstraintManagerSystem, nullptr);
    SyncFence(m_Fence);
}

// Returns only once the results are in the hierarchies, which Update depends on to run the next
// batch.
void ConstraintManager::EvaluateBatch(ConstraintComponent* const* constraints, size_t constraintCount)
{
    // The records' per-source arrays are slices of four batch-wide buffers.
    size_t sourceCount = 0;
    for (size_t i = 0; i < constraintCount; ++i)
        sourceCount += constraints[i]->GetSources().size();
    // These buffers are declared before records, so they are destroyed after the records that
    // point into them.
    dynamic_array<TransformAccess> transforms(kMemDynamicArray);
    dynamic_array<float> weights(kMemDynamicArray);
    dynamic_array<Vector3f> translationOffsets(kMemDynamicArray), rotationOffsets(kMemDynamicArray);
    // Left uninitialised because each record starts its slice at size 0 and pushes what it keeps.
    transforms.resize_uninitialized(sourceCount);
    weights.resize_uninitialized(sourceCount);
    translationOffsets.resize_uninitialized(sourceCount);
    rotationOffsets.resize_uninitialized(sourceCount);
    dynamic_array<ConstraintEvaluationRecord> records(kMemDynamicArray);
    // Makes room for the whole batch up front, so appending does not move records already
    // gathered.
    records.reserve(constraintCount);
    size_t used = 0;
    for (size_t i = 0; i < constraintCount; ++i)
    {
        const size_t n = constraints[i]->GetSources().size();
        // Constraints with 2 and 3 sources get entries 0 to 1 and 2 to 4 of five. A slice cannot
        // overflow, since at most n sources are kept; dropped ones leave its tail unused.
        const ConstraintSourceStorage storage{transforms.data() + used, weights.data() + used,
                                              translationOffsets.data() + used, rotationOffsets.data() + used, n};
        GatherConstraint(records, *constraints[i], &storage);
        used += n;
    }
    // Can be lower than constraintCount, because GatherConstraint appends nothing for a type it
    // does not handle.
    const int count = (int)records.size();
    if (count == 0)
        return;
    dynamic_array<ConstraintOutput> outputs(kMemDynamicArray);
    outputs.resize_initialized((size_t)count,
                               ConstraintOutput{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)});
    dynamic_array<int32_t> masks(kMemDynamicArray);
    // A zero mask means no result, so a record the evaluator leaves alone keeps its transform's
    // values.
    masks.resize_initialized((size_t)count, 0);

    // Lives in this stack frame and is handed to the job by address, so the fence has to be synced
    // before the function returns.
    ConstraintJobData data;
    data.records = records.data();
    data.outputs = outputs.data();
    data.masks = masks.data();
    data.rangeCount = ConfigureBlockRangesWithMinIndicesPerJob(data.ranges, count, 1);
    if (GetJobQueue() != nullptr && !m_EvaluateOnCallingThread)
    {
        ScheduleJobForEach(m_Fence, EvaluateConstraintsJob, &data, data.rangeCount, nullptr);
        if (!m_Fence.IsEmpty())
            SyncFence(m_Fence);
    }
    else
        for (int r = 0; r < data.rangeCount; ++r)
            EvaluateConstraintsJob(&data, (unsigned)r);
    // Waits for the whole batch, because writing sooner would change hierarchies that other
    // records of the batch are still reading.
    WriteBackConstraintResults(records, outputs, masks);
}

// The sources need only be listed, not resolved. If none resolves, the constraint still runs and
// evaluates to its rest pose.
bool ConstraintManager::IsLiveConstraint(const ConstraintComponent& constraint)
{
    return constraint.IsActive() && !constraint.GetSources().empty();
}

void ConstraintManager::Update()
{
    IntegratePendingLists();
    // Cleared before the early returns, so an update with nothing to run leaves an empty trace and
    // not the previous one.
    if (m_Trace != nullptr)
        m_Trace->clear();
    if (m_Lists.empty())
        return;

    // Collect.
    dynamic_array<CollectedConstraint> collected(kMemTempAlloc);
    for (BucketMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        if (it->second.live == nullptr)
            continue;
        SafeListIterator iterator;
        SafeListIterator::Begin(iterator, *it->second.live);
        while (BehaviourListNode* node = SafeListIterator::Next(iterator))
        {
            Behaviour* behaviour = node->owner;
            if (behaviour == nullptr || !behaviour->Is(ConstraintComponent::GetTypeStatic()))
                continue;
            ConstraintComponent* constraint = static_cast<ConstraintComponent*>(behaviour);
            // The order 0 is a placeholder; the next pass raises each entry to at least 1.
            if (IsLiveConstraint(*constraint))
                collected.push_back(CollectedConstraint{0, constraint});
        }
    }
    if (collected.empty())
        return;

    // Same-object order: the last listed on a game object gets 1, the one
    // before it 2, and so on.
    {
        // Constraints listed as A, B and C on one object get 3, 2 and 1. As larger orders run
        // first, they start out in list order.
        GameObjectCounterMap counters;
        for (size_t i = collected.size(); i-- > 0;)
            collected[i].evaluationOrder = ++counters[collected[i].constraint->GetGameObjectPtr()];
    }

    // Subtree order: after every constraint below its game object. The sets
    // keep their buckets from one constraint to the next.
    ConstraintSet scratch, dependencies;
    dynamic_array<int32_t> subtreeOrders(kMemTempAlloc);
    subtreeOrders.resize_initialized(collected.size(), 0);
    for (size_t i = 0; i < collected.size(); ++i)
    {
        GameObject* own = collected[i].constraint->GetGameObjectPtr();
        if (own != nullptr)
        {
            // Another name for scratch, which the dependency loop reuses, so its contents must not
            // be needed after this iteration.
            ConstraintSet& below = scratch;
            below.clear();
            CollectSubtreeConstraints(*own, below);
            for (const auto& other : below)
                if (other.first->GetGameObjectPtr() != own)
                    collected[i].evaluationOrder += 1;
        }
        // A snapshot, because the next loop changes evaluationOrder while it is still adding these
        // values. With the snapshot, the sums do not depend on the order of that loop.
        subtreeOrders[i] = collected[i].evaluationOrder;
    }

    // Dependency order: whatever moves a constraint's sources runs first.
    for (size_t i = 0; i < collected.size(); ++i)
    {
        dependencies.clear();
        // Each constraint found is raised by this one's snapshot order, which is at least 1. In a
        // chain where C follows B and B follows A, all starting at 1, A ends at 1 + 1 + 1 = 3, B
        // at 2 and C at 1, so they run A, B, C. The closure has to be transitive for A to end
        // above B.
        CollectConstraintDependencies(*collected[i].constraint, dependencies, scratch);
        for (const auto& dependency : dependencies)
            for (CollectedConstraint& entry : collected)
                if (entry.constraint == dependency.first)
                {
                    entry.evaluationOrder += subtreeOrders[i];
                    break;
                }
    }

    // Larger orders first; equal orders keep their collected order.
    std::stable_sort(collected.begin(), collected.end(), [](const CollectedConstraint& a, const CollectedConstraint& b) {
        return a.evaluationOrder > b.evaluationOrder;
    });
    dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
    // The entries arrive sorted, so the batches are created in descending order and can be run
    // from front to back.
    for (const CollectedConstraint& entry : collected)
    {
        ConstraintBatch* batch = nullptr;
        for (ConstraintBatch& candidate : batches)
            if (candidate.order == entry.evaluationOrder)
            {
                batch = &candidate;
                break;
            }
        if (batch == nullptr)
        {
            // The pointer is used up before the next emplace_back, which may move the batches.
            batch = &batches.emplace_back();
            batch->order = entry.evaluationOrder;
        }
        batch->constraints.push_back(entry.constraint);
    }

    // Each batch gathers only after the one before it is written back.
    for (const ConstraintBatch& batch : batches)
    {
        EvaluateBatch(batch.constraints.data(), batch.constraints.size());
        if (m_Trace != nullptr)
        {
            // Entries are added in the order the batches ran, each after its evaluation.
            BatchTrace& trace = m_Trace->emplace_back();
            trace.order = batch.order;
            for (ConstraintComponent* constraint : batch.constraints)
                trace.constraints.push_back(constraint);
        }
    }
}
