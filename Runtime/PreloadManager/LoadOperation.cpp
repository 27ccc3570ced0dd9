#include "Runtime/PreloadManager/LoadOperation.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
// The share of the progress the read takes; integration brings the rest.
constexpr float kReadProgressCeiling = 0.9f;

// Asset kinds whose integration may start before the whole read is done.
bool IntegratesEarly(const RuntimeTypeRecord* type)
{
    if (!type || !HasTypeRegistry())
        return false;
    for (const char* name : {"AnimationClip", "Texture", "AudioClip", "Mesh"})
    {
        const RuntimeTypeRecord* base = GetTypeRegistry().FindTypeByName(name);
        if (base && type->IsDerivedFrom(base))
            return true;
    }
    return false;
}
} // namespace

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_ObjectIds(label), m_IdsInFileOrder(true), m_IntegrateIds(nullptr), m_DebugName(label)
{
    void* memory = AllocateWithLabel(sizeof(ThreadedObjectQueue<InstanceID>), kMemSerialization,
                                     alignof(ThreadedObjectQueue<InstanceID>));
    m_IntegrateIds = new (memory) ThreadedObjectQueue<InstanceID>(kMemSerialization);
}

LoadOperation::~LoadOperation() { DestroyQueues(); }

void LoadOperation::DestroyQueues()
{
    if (!m_IntegrateIds)
        return;
    m_IntegrateIds->~ThreadedObjectQueue<InstanceID>();
    FreeWithLabel(m_IntegrateIds, kMemSerialization);
    m_IntegrateIds = nullptr;
}

void LoadOperation::ClassifyLoadedObject(Object* object, void* userData)
{
    ReadContext* context = static_cast<ReadContext*>(userData);
    context->operation->SetProgress(context->fraction);
    if (object && IntegratesEarly(object->GetTypeRecord()))
        context->integrateIds->Push(object->GetInstanceID());
}

void LoadOperation::PrepareReadProgress(LoadProgress& progress, ReadContext& context, float totalObjects)
{
    context = ReadContext{this, m_IntegrateIds, 0.0f};
    progress.progress = &context.fraction;
    progress.scale = kReadProgressCeiling;
    progress.totalObjects = totalObjects;
    progress.callbacks.push_back({&LoadOperation::ClassifyLoadedObject, &context});
}

void LoadOperation::Perform()
{
    ReadContext context{};
    LoadProgress progress;
    PrepareReadProgress(progress, context, (float)m_ObjectIds.size());
    PersistentManager& manager = GetPersistentManager();
    manager.LoadObjectsByInstanceIDs(m_ObjectIds.data(), m_ObjectIds.size(), &progress, !m_IdsInFileOrder, 0);

    // Hand over everything the read left for integration, in awake order;
    // ids queued early come again and are skipped then.
    dynamic_array<InstanceID> ordered(kMemTempAlloc);
    manager.CollectLoadedObjectsInAwakeOrder(ordered, 0);
    for (InstanceID id : ordered)
        m_IntegrateIds->Push(id);
    m_ObjectIds.clear();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int timeSliceMs)
{
    if (!m_IntegrateIds)
        return true;
    PersistentManager& manager = GetPersistentManager();
    const uint64_t start = GetPreloadTicks();
    InstanceID id = 0;
    while ((int64_t)PreloadTicksToMilliseconds(GetPreloadTicks() - start) < (int64_t)timeSliceMs)
    {
        if (!m_IntegrateIds->Peek(id))
            break;
        // The loading thread may hold the table; try again next update.
        if (!manager.TryLockLoadedObjects())
            return false;
        manager.IntegrateLoadedObject(id);
        m_IntegrateIds->Commit();
    }
    return m_IntegrateIds->IsEmpty();
}

void LoadOperation::IntegrateMainThread() { DestroyQueues(); }
