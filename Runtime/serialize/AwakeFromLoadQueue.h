#pragma once

// Freshly loaded objects are told that loading is complete only once every
// object of the same load exists, and in an order that brings managers,
// assets and game objects up before the components and scripts using them:
// 21 queues by kind, awakened queue by queue.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AwakeQueueItem
{
    Object* object;
    InstanceID instanceID;
    const RuntimeTypeRecord* type;
};

inline constexpr int kAwakeQueueCount = 21;
// The queue number of a type that has none preset.
inline constexpr int kAwakeQueueNone = 21;

class LoadedObjectAwakeQueue
{
public:
    explicit LoadedObjectAwakeQueue(MemLabelId label);
    ~LoadedObjectAwakeQueue();

    LoadedObjectAwakeQueue(const LoadedObjectAwakeQueue&) = delete;
    LoadedObjectAwakeQueue& operator=(const LoadedObjectAwakeQueue&) = delete;

    void Reserve(size_t count);
    void Add(Object& object);
    void RegisterAllInObjectRegistry();
    // Every queued object that still resolves repairs its links; the scene
    // load runs this once the whole scene has been read, before anything awakes.
    void CheckConsistencyAll();
    void AwakeQueueSorted(int queue, int mode);
    void AwakeAllSorted(int mode);
    void AwakeAllInPlace(int mode);
    // Every queued transform without storage gets its root's hierarchy.
    void BuildMissingTransformHierarchies();
    void Free();

    const dynamic_array<AwakeQueueItem>& GetQueue(int queue) const { return m_Queues[queue]; }
    size_t Size() const;

private:
    dynamic_array<AwakeQueueItem> m_Queues[kAwakeQueueCount];
};

// The queue of an engine type: a preset one, else by the type's bases.
int AwakeQueueIndexForType(const RuntimeTypeRecord* type);
// Presets queue numbers (and execution order 0) of the engine types that
// need a fixed place; types this build lacks are ignored.
void PresetAwakeQueues();
// Per type: the queue (kAwakeQueueNone clears it) and the execution order,
// kept in the scripting layer's per-type execution-order table.
void SetAwakeQueueForType(const RuntimeTypeRecord* type, int queue, int32_t executionOrder);
// The execution order of an object: the order of the script it hosts (the
// scripting layer's hook), else its type's order.
int32_t GetAwakeExecutionOrder(const Object& object);
