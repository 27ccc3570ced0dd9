#include "Runtime/PreloadManager/LoadOperation.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
AsyncUploadHooks s_UploadHooks;

// The share of the progress the read takes; integration brings the rest.
constexpr float kReadProgressCeiling = 0.9f;

// Asset kinds whose integration may start before the whole read is done,
// looked up once per read (the type registry is only read after start-up).
void FindEarlyIntegrationTypes(const RuntimeTypeRecord* (&types)[4])
{
    const char* const names[4] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};
    for (size_t i = 0; i < 4; ++i)
        types[i] = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(names[i]) : nullptr;
}

bool IntegratesEarly(const RuntimeTypeRecord* type, const RuntimeTypeRecord* const (&bases)[4])
{
    if (!type)
        return false;
    for (const RuntimeTypeRecord* base : bases)
        if (base && type->IsDerivedFrom(base))
            return true;
    return false;
}

template<class T>
ThreadedObjectQueue<T>* NewQueue()
{
    void* memory = AllocateWithLabel(sizeof(ThreadedObjectQueue<T>), kMemSerialization, alignof(ThreadedObjectQueue<T>));
    return new (memory) ThreadedObjectQueue<T>(kMemSerialization);
}

template<class T>
void DeleteQueue(ThreadedObjectQueue<T>*& queue)
{
    if (!queue)
        return;
    queue->~ThreadedObjectQueue<T>();
    FreeWithLabel(queue, kMemSerialization);
    queue = nullptr;
}

InstanceID IdOf(InstanceID id) { return id; }
InstanceID IdOf(const LoadOperation::UploadWait& wait) { return wait.instanceID; }
bool UploadDone(InstanceID) { return true; }
bool UploadDone(const LoadOperation::UploadWait& wait)
{
    return !s_UploadHooks.isUploadComplete || s_UploadHooks.isUploadComplete(wait.upload);
}
} // namespace

void SetAsyncUploadHooks(const AsyncUploadHooks& hooks) { s_UploadHooks = hooks; }

bool GetPendingAsyncUpload(Object& object, AsyncUploadHandle& upload)
{
    // Asked on the loading thread: only looks.
    upload = GetAsyncUploadHandle(&object);
    const AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    return upload.command != nullptr && manager != nullptr && !manager->IsComplete(upload);
}

bool IsAsyncUploadComplete(const AsyncUploadHandle& upload)
{
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (upload.command == nullptr || manager == nullptr || manager->IsComplete(upload))
        return true;
    // The device does the uploads on the main thread between frames; a load
    // that waits for one, perhaps without frames (waiting for every load),
    // gives the device a time slice for them.
    UpdateAsyncUploadSettings();
    return manager->IsComplete(upload);
}

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_ObjectIds(label), m_IdsInFileOrder(true), m_IntegrateIds(NewQueue<InstanceID>()),
      m_UploadWaits(NewQueue<UploadWait>()), m_DebugName(label)
{
}

LoadOperation::~LoadOperation() { DestroyQueues(); }

void LoadOperation::DestroyQueues()
{
    DeleteQueue(m_IntegrateIds);
    DeleteQueue(m_UploadWaits);
}

void LoadOperation::ClassifyLoadedObject(Object* object, void* userData)
{
    ReadContext* context = static_cast<ReadContext*>(userData);
    context->operation->SetProgress(context->fraction);
    if (!object)
        return;
    UploadWait wait{AsyncUploadHandle(), object->GetInstanceID()};
    if (s_UploadHooks.getPendingUpload && s_UploadHooks.getPendingUpload(*object, wait.upload))
        context->uploadWaits->Push(wait);
    else if (IntegratesEarly(object->GetTypeRecord(), context->earlyTypes))
        context->integrateIds->Push(object->GetInstanceID());
}

void LoadOperation::PrepareReadProgress(LoadProgress& progress, ReadContext& context, float totalObjects)
{
    context = ReadContext{this, m_IntegrateIds, m_UploadWaits, 0.0f, {}};
    FindEarlyIntegrationTypes(context.earlyTypes);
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

template<class Item>
bool LoadOperation::IntegrateQueue(ThreadedObjectQueue<Item>& queue, uint64_t start, int timeSliceMs)
{
    PersistentManager& manager = GetPersistentManager();
    Item item;
    while ((int64_t)PreloadTicksToMilliseconds(GetPreloadTicks() - start) < (int64_t)timeSliceMs)
    {
        if (!queue.Peek(item))
            break;
        if (!UploadDone(item))
            return false;
        // The loading thread may hold the table; try again next update.
        if (!manager.TryLockLoadedObjects())
            return false;
        manager.IntegrateLoadedObject(IdOf(item));
        queue.Commit();
    }
    return true;
}

bool LoadOperation::IntegrateTimeSliced(int timeSliceMs)
{
    if (!m_IntegrateIds)
        return true;
    const uint64_t start = GetPreloadTicks();
    if (!IntegrateQueue(*m_UploadWaits, start, timeSliceMs))
        return false;
    if (!IntegrateQueue(*m_IntegrateIds, start, timeSliceMs))
        return false;
    return m_UploadWaits->IsEmpty() && m_IntegrateIds->IsEmpty();
}

void LoadOperation::IntegrateMainThread() { DestroyQueues(); }
