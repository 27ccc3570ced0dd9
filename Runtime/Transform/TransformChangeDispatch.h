#pragma once

// Lets up to 64 systems learn which transforms changed since they last asked.
// Each system owns one bit; setters OR the bits of interested systems into the
// elements' changed masks and queue the hierarchy; a system later collects its
// changes in one job-parallel sweep that clears its bits.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

typedef int32_t TransformChangeSystemHandle;

enum TransformChangeKind : uint32_t
{
    kTransformChangePosition = 1,
    kTransformChangeRotation = 2,
    kTransformChangeScale = 4,
    kTransformChangeRendererMark = 8,
    kTransformChangeParent = 16,
    kTransformChangeSiblingOrder = 32,
    kTransformChangeAnimated = 64,
    kTransformChangeSelf = 128,
    kTransformChangeNone = 256,
};

class TransformChangeDispatch
{
public:
    static constexpr int kMaxSystems = 64;
    static constexpr int kKindCount = 9;
    // The changes of one hierarchy, or of at most this many hierarchies of at
    // most this many elements in all, are gathered on the calling thread.
    static constexpr int kInlineGatherHierarchies = 8;
    static constexpr uint32_t kInlineGatherElements = 512;

    // Called from worker threads with up to 32 entries.
    typedef void (*BatchFunction)(void* userData, int jobIndex, const TransformAccess* accesses, const uint64_t* masks,
                                  int count);

    TransformChangeDispatch();
    ~TransformChangeDispatch();

    TransformChangeSystemHandle RegisterSystem(const char* name, uint32_t kinds);
    TransformChangeSystemHandle RegisterSystemForType(const char* name, const RuntimeTypeRecord* type, uint32_t kinds);
    void UnregisterSystem(TransformChangeSystemHandle& handle);
    uint64_t GetSystemMaskForInterests(uint32_t kinds) const;
    // Systems whose bits alone never queue a hierarchy.
    void SetPollOnlySystem(TransformChangeSystemHandle handle, bool pollOnly);
    uint64_t GetTypeBoundSystems() const { return m_TypeBoundSystems; }
    bool HasTypeMask(const RuntimeTypeRecord* type) const;
    const char* GetSystemName(TransformChangeSystemHandle handle) const;

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t index, TransformChangeSystemHandle system, bool on);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t index, TransformChangeSystemHandle system) const;
    void OnComponentAdded(TransformHierarchy& hierarchy, uint32_t index, const RuntimeTypeRecord* type);
    void OnComponentRemoved(TransformHierarchy& hierarchy, uint32_t index, const RuntimeTypeRecord* type);
    void RecomputeInterest(TransformHierarchy& hierarchy, uint32_t index);
    void CopyKindMasks(TransformHierarchy& hierarchy) const;

    void QueueHierarchy(TransformHierarchy& hierarchy);
    void DequeueHierarchy(TransformHierarchy& hierarchy);
    size_t GetQueuedHierarchyCount() const { return m_ChangedHierarchies.size(); }
    uint64_t GetChangedSystems() const { return m_ChangedSystems; }

    size_t GetAndClearChangedTransforms(TransformChangeSystemHandle system, dynamic_array<TransformAccess>& out);
    size_t GetAndClearChangedTransformsPair(uint64_t systems, dynamic_array<TransformAccess>& out,
                                            dynamic_array<uint64_t>& outMasks);
    bool AnyChanged(uint64_t systems);

    size_t CountChangedTransforms(uint64_t systems);
    void GatherChanged(uint64_t systems, BatchFunction function, void* userData);

private:
    uint64_t TypeMaskOf(const RuntimeTypeRecord* type) const;
    bool IsSmallGather(uint64_t systems) const;

    uint64_t m_ChangedSystems;
    dynamic_array<TransformHierarchy*> m_ChangedHierarchies;
    uint64_t m_KindMasks[kKindCount];
    uint64_t m_UsedSystems;
    core::string m_Names[kMaxSystems];
    uint64_t m_TypeBoundSystems;
    IntKeyHashMap<uint64_t> m_TypeMasks;
    uint64_t m_PollOnlySystems;
};

// After a collection: packs the hierarchies each range kept (at the start of
// its range) into the front of the queue; returns how many there are.
int64_t CompactKeptHierarchies(TransformHierarchy** queue, const BlockRange* ranges, const int32_t* keptCounts,
                               int rangeCount, BatchedRangeBuilder::JobRecord* scratch);

// The process's dispatch (created by its init/clean-up node); null before.
TransformChangeDispatch* GetTransformChangeDispatch();
// Explicit creation for programs that do not run the init list.
void CreateTransformChangeDispatch();
void DestroyTransformChangeDispatch();
