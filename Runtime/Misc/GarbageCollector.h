#pragma once

// The unused-asset collection: a mark and sweep over every live object, with
// the scene's components, the global managers, objects flagged never to be
// unloaded and whatever other systems report as roots. The found objects are
// unregistered on the main thread and destroyed on the thread
// "BatchDeleteObjects".

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

class GarbageCollectorThreadState
{
public:
    // Entry bits beside the runtime type index.
    static constexpr uint32_t kTypeIndexMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;
    static constexpr uint32_t kRootBit = 1u << 31;

    struct Entry
    {
        Object* object;
        uint32_t bits;
    };

    GarbageCollectorThreadState();

    // Marks the id's entry when it is a candidate not yet marked; an entry
    // that can hold references is then traversed. Any other id is ignored.
    void MarkInstanceID(InstanceID id);

private:
    friend void CollectUnusedAssets(bool, bool);

    void Mark(uint32_t index);

    dynamic_array<Entry> m_Entries;
    IntKeyHashMap<uint32_t> m_Mapping;
    dynamic_array<uint32_t> m_Pending;
    // Types whose objects refer to nothing: marked, never traversed.
    dynamic_array<const RuntimeTypeRecord*> m_LeafTypes;
};

// The second flag makes every non-persistent object a root; the first has no
// effect on the result.
void CollectUnusedAssets(bool firstFlag, bool secondFlag);

// The deletion thread, from engine start-up to shut-down. While it is not
// running the found objects are destroyed on the calling thread.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Objects per deletion command.
constexpr size_t kBatchDeleteMaxObjects = 256;

// Called on the collecting thread with the size of every deletion command.
typedef void (*BatchDeleteCommandObserver)(size_t objectCount);
void SetBatchDeleteCommandObserver(BatchDeleteCommandObserver observer);
// Blocks until the deletion thread has destroyed everything submitted so far.
void WaitForBatchDeleteThreadIdle();
