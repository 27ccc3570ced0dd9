/*
 * Sorts freshly loaded objects into queues by type and then tells them, queue by queue, that
 * loading is complete. Add picks the queue from a preset in the execution-order table, else from
 * the type's bases, and stores pointer, id and type. The awake passes and the consistency pass
 * look objects up by id, so an object has to be in the registry by then or it is passed over. The
 * registry, the disallowed-call flags and the execution-order table are shared state outside the
 * queue object.
 */
#include "Runtime/serialize/AwakeFromLoadQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeExecutionOrder.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ScriptHostHooks.h"

namespace
{

// The game-object queue: messages are refused while game objects awake.
constexpr int kGameObjectQueue = 1;
// Has to agree with the number AwakeQueueIndexForType returns for Transform types.
constexpr int kTransformQueue = 2;
// The last index of the 21 queues, so scripts awake after everything else.
constexpr int kScriptQueue = 20;
// The awake mode of objects integrated after a load.
constexpr int kThreadedAwakeFromLoad = 3;
constexpr uint32_t kInAwakeCallFlags = 4;

// The lookup is by name alone and the namespace is compared afterwards; a null namespace counts as
// the empty one. Null comes back without a registry, for an unknown name or on a namespace
// mismatch.
const RuntimeTypeRecord* TypeNamed(const char* name, const char* nameSpace = "")
{
    if (!HasTypeRegistry())
        return nullptr;
    const RuntimeTypeRecord* type = GetTypeRegistry().FindTypeByName(name);
    if (type && std::strcmp(type->classNamespace ? type->classNamespace : "", nameSpace) != 0)
        return nullptr;
    return type;
}

// A base that is not registered gives false, so the caller just moves on to its next test. The
// type itself must not be null.
bool DerivesFrom(const RuntimeTypeRecord* type, const char* baseName, const char* nameSpace = "")
{
    const RuntimeTypeRecord* base = TypeNamed(baseName, nameSpace);
    return base && type->IsDerivedFrom(base);
}

// Looks the object up again by id, so one destroyed since it was queued is skipped and its stale
// pointer is not touched.
void AwakeItem(const AwakeQueueItem& item, int mode)
{
    Object* object = FindObjectInRegistry(item.instanceID);
    if (!object)
        return;
    object->AwakeAfterLoad(mode);
}
} // namespace

void SetAwakeQueueForType(const RuntimeTypeRecord* type, int queue, int32_t executionOrder)
{
    // The scripting layer's per-type table holds the queues too; a loader
    // that fills it before start-up made it creates it.
    if (!HasTypeExecutionOrderTable())
        CreateTypeExecutionOrderTable();
    SetTypeExecutionOrder(type, queue, executionOrder);
}

void PresetAwakeQueues()
{
    struct Preset
    {
        const char* name;
        const char* nameSpace;
        int queue;
    };
    static const Preset kPresets[] = {
        {"Animator", "", 17}, {"GameObject", "", 1},      {"Material", "", 5},       {"Rigidbody", "", 11},
        {"Shader", "", 4},    {"Canvas", "UI", 8},        {"ParticleSystem", "", 15}, {"Rigidbody2D", "", 11},
    };
    for (const Preset& preset : kPresets)
        SetAwakeQueueForType(TypeNamed(preset.name, preset.nameSpace), preset.queue, 0);
}

// The order of the tests decides: a preset beats the bases, and a type that hosts a managed object
// goes to 20 even if a later test would also match. A null type, or one that matches nothing, gets
// 7.
int AwakeQueueIndexForType(const RuntimeTypeRecord* type)
{
    if (!type)
        return 7;
    const int preset = GetTypeExecutionOrder(type).awakeQueue;
    // Accepts 0 to 20; 21 means no preset and falls through to the tests on bases.
    if (preset >= 0 && preset < kAwakeQueueNone)
        return preset;
    if (DerivesFrom(type, "Transform"))
        return 2;
    if (TypeHostsManagedObject(type))
        return kScriptQueue;
    if (DerivesFrom(type, "Collider2D") || DerivesFrom(type, "Collider"))
        return 13;
    if (DerivesFrom(type, "Component", "Vezoz"))
        return 16;
    if (DerivesFrom(type, "GameManager"))
        return 0;
    if (DerivesFrom(type, "Texture"))
        return 3;
    return 7;
}

// The hook is optional, and its order counts only when it returns true.
int32_t GetAwakeExecutionOrder(const Object& object)
{
    int32_t scriptOrder = 0;
    if (GetScriptHostHooks().getScriptExecutionOrder && GetScriptHostHooks().getScriptExecutionOrder(object, scriptOrder))
        return scriptOrder;
    return GetTypeExecutionOrder(object.GetTypeRecord()).order;
}

LoadedObjectAwakeQueue::LoadedObjectAwakeQueue(MemLabelId label)
{
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        queue.set_memory_label(label);
}

LoadedObjectAwakeQueue::~LoadedObjectAwakeQueue() { Free(); }

void LoadedObjectAwakeQueue::Reserve(size_t count)
{
    // The count applies to each queue: Reserve(100) makes room for 2100 items in all.
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        queue.reserve(count);
}

// Nothing checks for duplicates: an object added twice is awakened twice.
void LoadedObjectAwakeQueue::Add(Object& object)
{
    const RuntimeTypeRecord* type = object.GetTypeRecord();
    int queue = AwakeQueueIndexForType(type);
    if (queue < 0 || queue >= kAwakeQueueCount)
        queue = 7;
    m_Queues[queue].push_back(AwakeQueueItem{&object, object.GetInstanceID(), type});
}

size_t LoadedObjectAwakeQueue::Size() const
{
    size_t size = 0;
    for (const dynamic_array<AwakeQueueItem>& queue : m_Queues)
        size += queue.size();
    return size;
}

void LoadedObjectAwakeQueue::RegisterAllInObjectRegistry()
{
    // One lock covers the whole batch.
    ScopedMutexLock lock(GetObjectRegistryMutex());
    for (const dynamic_array<AwakeQueueItem>& queue : m_Queues)
        for (const AwakeQueueItem& item : queue)
            RegisterLoadedObjectInstance(item.object);
}

void LoadedObjectAwakeQueue::CheckConsistencyAll()
{
    const uint32_t previousFlags = SetDisallowedCallFlags(kInAwakeCallFlags);
    for (const dynamic_array<AwakeQueueItem>& queue : m_Queues)
        for (const AwakeQueueItem& item : queue)
            if (Object* object = FindObjectInRegistry(item.instanceID))
                object->CheckConsistency();
    SetDisallowedCallFlags(previousFlags);
}

// Ascending instance ids make the order independent of the order of Add calls. The flags are
// swapped only for the game-object queue and put back after its last item.
void LoadedObjectAwakeQueue::AwakeQueueSorted(int queueIndex, int mode)
{
    dynamic_array<AwakeQueueItem>& queue = m_Queues[queueIndex];
    std::sort(queue.begin(), queue.end(),
              [](const AwakeQueueItem& a, const AwakeQueueItem& b) { return a.instanceID < b.instanceID; });
    uint32_t previousFlags = 0;
    if (queueIndex == kGameObjectQueue)
        previousFlags = SetDisallowedCallFlags(kInAwakeCallFlags);
    if (mode == kThreadedAwakeFromLoad)
    {
        // Activity is worked out again for the loaded hierarchy.
        for (const AwakeQueueItem& item : queue)
            if (item.type && item.type->IsDerivedFrom(GameObject::GetTypeStatic()))
                static_cast<GameObject*>(item.object)->InvalidateActiveCache();
    }
    // Runs after the loop above has finished, so every cache in this queue is invalidated before
    // its first object awakes.
    for (const AwakeQueueItem& item : queue)
        AwakeItem(item, mode);
    if (queueIndex == kGameObjectQueue)
        SetDisallowedCallFlags(previousFlags);
}

void LoadedObjectAwakeQueue::AwakeAllSorted(int mode)
{
    for (int queue = 0; queue < kAwakeQueueCount; ++queue)
        AwakeQueueSorted(queue, mode);
}

// Only the script queue is sorted; the others keep the order of Add. Scripts go by execution
// order, then by higher id first: orders 0, 0, -5 with ids 12, 14, 10 awake as 10, 14, 12.
void LoadedObjectAwakeQueue::AwakeAllInPlace(int mode)
{
    dynamic_array<AwakeQueueItem>& scripts = m_Queues[kScriptQueue];
    std::stable_sort(scripts.begin(), scripts.end(), [](const AwakeQueueItem& a, const AwakeQueueItem& b) {
        // Resolved by id: an object may have been destroyed since it was queued.
        const Object* objectA = FindObjectInRegistry(a.instanceID);
        const Object* objectB = FindObjectInRegistry(b.instanceID);
        // An object that no longer resolves counts as order 0, so the comparison stays consistent;
        // AwakeItem skips it later.
        const int32_t orderA = objectA ? GetAwakeExecutionOrder(*objectA) : 0;
        const int32_t orderB = objectB ? GetAwakeExecutionOrder(*objectB) : 0;
        if (orderA != orderB)
            return orderA < orderB;
        return a.instanceID > b.instanceID;
    });
    for (const dynamic_array<AwakeQueueItem>& queue : m_Queues)
        for (const AwakeQueueItem& item : queue)
            AwakeItem(item, mode);
}

void LoadedObjectAwakeQueue::BuildMissingTransformHierarchies()
{
    const RuntimeTypeRecord* transformType = Transform::GetTypeStatic();
    if (transformType->runtimeTypeIndex == RuntimeTypeRecord::kUndefinedRuntimeTypeIndex)
        return;
    for (const AwakeQueueItem& item : m_Queues[kTransformQueue])
    {
        // A preset can place other types in this queue, so the cast below needs this test.
        if (!item.type || !item.type->IsDerivedFrom(transformType))
            continue;
        Transform* transform = static_cast<Transform*>(item.object);
        // Building one root's hierarchy covers every transform below it.
        if (!transform->HasHierarchy())
        {
            Transform::SettleLoadedLinks(*transform);
            Transform::RebuildTransformHierarchy(*transform);
        }
    }
}

// Releases the item arrays only; the queued objects are not destroyed.
void LoadedObjectAwakeQueue::Free()
{
    for (dynamic_array<AwakeQueueItem>& queue : m_Queues)
        queue.clear_dealloc();
}
