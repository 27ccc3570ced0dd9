/*
 * Creates, registers, finds and destroys engine objects. ProduceObjectOfType runs a class's
 * factory, gives the object an id and type index, and normally enters it in two tables: a map from
 * id to object and a pointer set for its exact type. The registry mutex guards changes to both;
 * the map has a second, read-write lock so that look-ups can run without the mutex. Destruction
 * passes through UnregisterObjectInstance, which undoes all this before the memory is freed.
 * InitializeObjectRegistry must run before the first registration, and CleanupObjectRegistry after
 * the last registered object is gone.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

RuntimeTypeRecord Object::s_TypeRecord = {
    nullptr, nullptr, "Object", "", "undefined", 0, (int32_t)sizeof(Object),
    RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 1, 0, 0, 0, nullptr, 0};

RUNTIME_TYPE_RECORD(EditorExtension, &Object::s_TypeRecord, "EditorExtension", "", 18, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

namespace
{
    struct ObjectPointerHasher
    {
        uint32_t operator()(Object* object) const
        {
            // Only the low 32 bits of the address enter the hash. Two objects 4 GiB apart hash
            // alike and are told apart by the key itself.
            return (uint32_t)(uintptr_t)object * 0x5497FDB5u;
        }
    };
    // An empty mapped type, which turns the hash map into a set.
    struct NoValue
    {
    };
    typedef DenseHashMap<Object*, NoValue, ObjectPointerHasher> ObjectPointerSet;

    // The type index field of the flag word is 11 bits wide and reaches 2047. An object whose
    // index is 1024 or more still gets its id entry but belongs to no set, so searches by type do
    // not find it.
    constexpr uint32_t kObjectSetCount = 1024;
    constexpr uint32_t kInitialIDMapBuckets = 65536;

    // Created by a static initialiser, before any registry use.
    Mutex s_RegistryMutex;
    // Guards the id map's table against a reader on the main thread while a
    // loading thread inserts (writers also hold the registry mutex).
    ReadWriteLock s_IDMapLock;

    MemLabelId* s_LabelCell = nullptr;
    // Non-null exactly while the registry is up; the start-up, shut-down and look-up guards test
    // this pointer.
    IntKeyHashMap<Object*>* s_IDMap = nullptr;
    ObjectPointerSet* s_TypeSets = nullptr;

    std::atomic<int64_t> s_InstanceIDCounter{-10};
    std::atomic<uint32_t> s_DisallowedCallFlags{0};

    InitCleanupNode s_RegistryNode;
    // Its constructor runs during static initialisation and only queues the two functions; the
    // registry itself is built when the init list is run.
    struct RegistryNodeRegistrar
    {
        RegistryNodeRegistrar()
        {
            RegisterInitCleanupNode(
                &s_RegistryNode, [](void*) { InitializeObjectRegistry(); }, [](void*) { CleanupObjectRegistry(); },
                kInitOrderObjectRegistry, nullptr);
        }
    } s_RegistryNodeRegistrar;

    // Event nodes come from one pool; destruction may run on a loading thread
    // under the registry lock, so pool access takes its own small lock.
    LazyStatic s_EventPoolHolder(kMemManager, 16);
    Mutex s_EventPoolMutex;

    FixedSizePool& GetEventPool()
    {
        // The caller must hold s_EventPoolMutex, because the first call creates the pool and the
        // pool is changed without any lock of its own here.
        void* pool = s_EventPoolHolder.Get();
        if (pool == nullptr)
        {
            pool = LazyStatic::Create(s_EventPoolHolder, sizeof(FixedSizePool), [](void* memory, MemLabelId label) -> void* {
                FixedSizePool* created = new (memory) FixedSizePool();
                created->Init(label, 32, 4096, 16);
                return created;
            });
        }
        return *static_cast<FixedSizePool*>(pool);
    }

    EventEntry* AllocateEventEntry()
    {
        ScopedMutexLock lock(s_EventPoolMutex);
        return static_cast<EventEntry*>(GetEventPool().AllocateBlock());
    }

    void ReleaseEventEntry(EventEntry* entry)
    {
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference. The list holds one reference and each running InvokeEvent another; whichever
        // lets go last returns the node to the pool.
        if (entry->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        entry->~EventEntry();
        ScopedMutexLock lock(s_EventPoolMutex);
        GetEventPool().Deallocate(entry);
    }

    Object* LookUpUnlocked(InstanceID id)
    {
        // Unlocked refers to the registry mutex; the map's reader lock is still taken. That lock
        // protects the table, not the object found, so the caller must know that nothing destroys
        // the object while it is used.
        s_IDMapLock.ReadLock();
        Object* result = nullptr;
        auto it = s_IDMap->Find(id);
        if (it != s_IDMap->end())
            result = it->second;
        s_IDMapLock.ReadUnlock();
        return result;
    }
}

static_assert(sizeof(EventEntry) <= 32, "event nodes come from a 32-byte pool");

// ---------------------------------------------------------------- events

void EventManager::AddEvent(EventEntry*& head, ObjectEventCallback callback, void* userData)
{
    // The pool has a lock but the list has none, so changes to one object's list must not overlap.
    // The pair is not checked for duplicates: adding it twice makes two nodes and two calls.
    EventEntry* entry = AllocateEventEntry();
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    // The block is raw memory, so the atomic has to be constructed before use. The count of 1
    // stands for the list's own reference.
    new (&entry->referenceCount) std::atomic<int32_t>(1);
    // Adding at the head means the newest callback is called first.
    head = entry;
}

void EventManager::RemoveEvent(EventEntry*& head, ObjectEventCallback callback, void* userData)
{
    // Walking the address of each link lets the head and a middle node be unlinked by the same
    // assignment. Only the first match goes, so a pair added twice needs two removals.
    for (EventEntry** link = &head; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            ReleaseEventEntry(entry);
            return;
        }
    }
}

bool EventManager::HasEvent(const EventEntry* head, ObjectEventCallback callback, void* userData)
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, Object* object, int eventCode)
{
    // The nodes of this moment; a node unlinked meanwhile drops to count 1
    // and is skipped, and our release then returns it to the pool.
    dynamic_array<EventEntry*> nodes(kMemTempAlloc);
    // Callbacks may change the list, so it is copied before the first call. A node added by a
    // callback goes in at the head and is not called until the next event.
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        entry->referenceCount.fetch_add(1, std::memory_order_acq_rel);
        nodes.push_back(entry);
    }
    for (EventEntry* entry : nodes)
    {
        if (entry->referenceCount.load(std::memory_order_acquire) >= 2)
            entry->callback(entry->userData, object, eventCode);
        ReleaseEventEntry(entry);
    }
}

void EventManager::FreeList(EventEntry*& head)
{
    EventEntry* entry = head;
    head = nullptr;
    while (entry != nullptr)
    {
        // Read before the release, which may hand the node back to the pool.
        EventEntry* next = entry->next;
        ReleaseEventEntry(entry);
        entry = next;
    }
}

// ---------------------------------------------------------------- Object

Object::Object(MemLabelId label)
    : m_InstanceID(0)
    , m_Flags(((uint32_t)label.identifier & kMemLabelMask) | (kTypeIndexMask << kTypeIndexShift))
    , m_EventIndex(nullptr)
{
}

// The body is empty because the derived parts are already gone by now. Work that needs virtual
// calls or the id is done earlier, in UnregisterObjectInstance.
Object::~Object()
{
}

void Object::SetHideFlags(uint32_t flags)
{
    // The hide flags fill bits 13 to 19. Without the 0x7F mask a value such as 0xFF would carry
    // its bit 7 into bit 20, the persistent bit.
    m_Flags = (m_Flags & ~kHideFlagsMask) | ((flags & 0x7Fu) << kHideFlagsShift);
}

void Object::SetRuntimeTypeIndexFromRecord()
{
    // Registration and Is read the index from the flag word, so this must run before either. Until
    // then the constructor's value of all ones, 2047, stands there, which lies outside the type
    // sets.
    const uint32_t index = GetTypeRecord()->runtimeTypeIndex & kTypeIndexMask;
    m_Flags = (m_Flags & ~(kTypeIndexMask << kTypeIndexShift)) | (index << kTypeIndexShift);
}

void Object::SetCachedScriptingObject(mrt::Object* managedObject)
{
    if (managedObject != nullptr)
    {
        m_MonoReference.AcquireStrong(managedObject);
        return;
    }
    if (!m_MonoReference.HasTarget())
        return;
    // The peer has to be reached through the handle before the handle is released. Clearing its
    // native pointer keeps managed code from following it to freed memory.
    ScriptingObjectPtr peer = m_MonoReference.Resolve();
    if (peer)
        ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
    m_MonoReference.Release();
}

size_t GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // On a 64-bit platform the virtual table pointer takes the first 8 bytes and m_InstanceID
    // follows as the first field. Moving that field or adding one before it breaks this number.
    return 8;
}

void Object::AssignNewInstanceID(Object* object)
{
    ScopedMutexLock lock(s_RegistryMutex);
    AssignNewInstanceIDNoLock(object);
}

void Object::AssignNewInstanceIDNoLock(Object* object)
{
    // The id and the type index are both set first, because RegisterObjectInstance reads them from
    // the object.
    object->m_InstanceID = GenerateRuntimeInstanceID();
    object->SetRuntimeTypeIndexFromRecord();
    RegisterObjectInstance(object);
}

InstanceID GenerateRuntimeInstanceID()
{
    // fetch_sub returns the old value, so 2 is subtracted again: starting from -10 the first id is
    // -12, then -14. Ids made here are thus negative and even, while InstanceIDToObjectThreadSafe
    // asks the persistent manager to load positive ids only. Relaxed order is enough, since only
    // uniqueness matters.
    const int64_t value = s_InstanceIDCounter.fetch_sub(2, std::memory_order_relaxed) - 2;
    return (InstanceID)(uint32_t)(uint64_t)value;
}

void RegisterObjectInstance(Object* object)
{
    // The caller must hold the registry mutex: the type sets have no other lock, and the iterator
    // returned by the insertion is still read after the map's write lock is released.
    const InstanceID id = object->GetInstanceID();
    s_IDMapLock.WriteLock();
    auto inserted = s_IDMap->Insert(id, object);
    s_IDMapLock.WriteUnlock();
    if (!inserted.second && inserted.first->second != object)
    {
        // The first object keeps the id; the second stays out of the registry
        // so that destroying it cannot erase the first one's entry.
        core::string message = FormatString(
            "Instance ID %d is already registered to another object; the object of type %s is not registered.", id,
            object->GetTypeRecord()->className);
        ErrorString(message);
        return;
    }
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    if (typeIndex < kObjectSetCount)
        s_TypeSets[typeIndex].Insert(object, NoValue());
}

void RegisterObjectInstanceLocked(Object* object)
{
    ScopedMutexLock lock(s_RegistryMutex);
    RegisterObjectInstance(object);
}

void RegisterLoadedObjectInstance(Object* object)
{
    // For an object that already has its id but was left unregistered. Like
    // RegisterObjectInstance, it expects the caller to hold the registry mutex.
    object->SetRuntimeTypeIndexFromRecord();
    RegisterObjectInstance(object);
}

void UnregisterObjectInstance(Object* object)
{
    if (object->m_EventIndex != nullptr)
    {
        // Fired while the object is still registered and whole, so a callback can read its id,
        // type and fields.
        EventManager::InvokeEvent(object->m_EventIndex, object, kObjectEventWillDestroy);
        EventManager::FreeList(object->m_EventIndex);
    }

    const InstanceID id = object->m_InstanceID;
    s_IDMapLock.WriteLock();
    auto it = s_IDMap->Find(id);
    // An object refused for a duplicate id carries the same id as the registered one. Comparing
    // the pointer keeps its destruction from removing the other object's entry.
    const bool registered = it != s_IDMap->end() && it->second == object;
    if (registered)
        s_IDMap->erase(it);
    s_IDMapLock.WriteUnlock();

    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    if (registered && typeIndex < kObjectSetCount)
        s_TypeSets[typeIndex].Erase(object);

    // Called before the destructor so that the override of the derived class still runs, and
    // before the id is cleared so that it can still read it.
    object->CleanupBeforeDestroy();
    object->m_InstanceID = 0;

    // Without the managed-code manager there is no peer to notify, so the handle is left alone.
    if (GetManagerFromSlotOrNull(kMonoManagerSlot) != nullptr && object->m_MonoReference.HasTarget())
        object->SetCachedScriptingObject(nullptr);
}

Object* ProduceObjectOfType(const RuntimeTypeRecord* baseType, const RuntimeTypeRecord* concreteType, InstanceID id,
                            MemLabelId label, ObjectCreationMode mode)
{
    if (concreteType == nullptr || concreteType->factory == nullptr)
        return nullptr;
    Object* object = concreteType->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // A given id is kept. In the mode that does not register, the object receives only its id and
    // type index, and can be entered later through RegisterLoadedObjectInstance.
    if (id != 0)
    {
        object->SetInstanceID(id);
        object->SetRuntimeTypeIndexFromRecord();
        if (mode == kCreateObjectDefaultNoLock)
            RegisterObjectInstance(object);
        else if (mode == kCreateObjectDefault)
            RegisterObjectInstanceLocked(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
        Object::AssignNewInstanceIDNoLock(object);
    else
        Object::AssignNewInstanceID(object);

    // The test compares the type index in the flag word, so it can only come after the steps above
    // have written it.
    if (baseType == nullptr || object->Is(baseType))
        return object;

    object->Reset();
    DestroySingleObject(object);
    return nullptr;
}

namespace
{
    void DestructAndFree(Object* object)
    {
        // The label is stored inside the object and must be read before the destructor runs. The
        // Object pointer is also taken as the start of the allocation, so Object has to stay the
        // first base of each class.
        const MemLabelId label = object->GetMemoryLabel();
        object->~Object();
        FreeWithLabel(object, label);
    }
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    // Done before unregistering, because the manager is given the instance id, which unregistering
    // sets to 0.
    if (object->IsPersistent())
    {
        if (IPersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    DestroyObjectNoPersistentCheck(object);
}

void DestroyObjectNoPersistentCheck(Object* object)
{
    if (object == nullptr)
        return;
    ScopedMutexLock lock(s_RegistryMutex);
    UnregisterObjectInstance(object);
    DestructAndFree(object);
}

void DestroyObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    // Takes no lock itself; the caller must hold the registry mutex, as the tables are changed
    // here.
    UnregisterObjectInstance(object);
    DestructAndFree(object);
}

void DeleteUnregisteredObject(Object* object)
{
    if (object == nullptr)
        return;
    // Skips the event, the table removal and CleanupBeforeDestroy. A registered object must not
    // come this way, or both tables would keep a dangling pointer.
    DestructAndFree(object);
}

// ---------------------------------------------------------------- look-ups

bool IsRegisteredObjectPointer(const Object* object, uint32_t runtimeTypeIndex)
{
    if (object == nullptr || s_TypeSets == nullptr || runtimeTypeIndex >= kObjectSetCount)
        return false;
    const ObjectPointerSet& set = s_TypeSets[runtimeTypeIndex];
    return set.Find(const_cast<Object*>(object)) != set.end();
}

Object* FindObjectInRegistry(InstanceID id)
{
    if (id == 0 || s_IDMap == nullptr)
        return nullptr;
    return LookUpUnlocked(id);
}

Object* InstanceIDToObjectThreadSafe(InstanceID id, bool locked)
{
    // The two paths differ in more than locking: this one may load a missing object, while the
    // locked one only asks for an object that is already being loaded.
    if (!locked)
    {
        Object* object = FindObjectInRegistry(id);
        if (object != nullptr || id == 0)
            return object;
        IPersistentManager* manager = GetPersistentManagerPtr();
        return (manager != nullptr && id > 0) ? manager->LoadObjectForPPtr(id) : nullptr;
    }
    if (id == 0)
        return nullptr;
    {
        // The inner scope releases the registry mutex before the persistent manager is called, so
        // this function does not hold it during that call.
        ScopedMutexLock lock(s_RegistryMutex);
        if (Object* object = LookUpUnlocked(id))
            return object;
    }
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->FindLoadingObject(id) : nullptr;
}

bool IsInstanceIDAvailable(InstanceID id)
{
    if (FindObjectInRegistry(id) != nullptr)
        return true;
    // Answers true for an object that is not in memory but could be loaded, and does not request
    // the load.
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectLoadable(id);
}

void FilterLiveInstanceIDs(InstanceID* ids, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Clears the ids that do have a live object, leaving those still without one in their
        // places. If only 6 is live, the array 6, 8, 0 becomes 0, 8, 0.
        if (ids[i] != 0 && FindObjectInRegistry(ids[i]) != nullptr)
            ids[i] = 0;
    }
}

size_t GetRegisteredObjectCount()
{
    s_IDMapLock.ReadLock();
    const size_t count = s_IDMap ? s_IDMap->size() : 0;
    s_IDMapLock.ReadUnlock();
    return count;
}

namespace
{
    template<class Append>
    void ForEachObjectOfType(const RuntimeTypeRecord* type, Append append)
    {
        dynamic_array<const RuntimeTypeRecord*> types(kMemTempAlloc);
        // Each set holds one exact type, so the derived types are collected and their sets visited
        // one by one.
        FindAllDerivedTypes(type, types, 0);
        // Loading threads register under the registry lock; hold it while
        // the sets are walked.
        ScopedMutexLock lock(s_RegistryMutex);
        for (const RuntimeTypeRecord* t : types)
        {
            if (t->runtimeTypeIndex >= kObjectSetCount)
                continue;
            // The append function runs under the registry mutex in the middle of a set and must
            // not create or destroy objects, which would change the set being walked.
            for (auto& bucket : s_TypeSets[t->runtimeTypeIndex])
                append(bucket.first);
        }
    }
}

void Object::FindObjectsOfType(const RuntimeTypeRecord* type, dynamic_array<Object*>& out, bool sorted)
{
    if (type == nullptr || s_TypeSets == nullptr)
        return;
    // Results are added to what the array already holds, and only the new part is sorted. Ids
    // compare as signed numbers, so -12, 6 and -14 come out as -14, -12, 6, with the newest
    // runtime object first.
    const size_t first = out.size();
    ForEachObjectOfType(type, [&](Object* object) { out.push_back(object); });
    if (sorted)
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::FindAllObjectIDsOfType(const RuntimeTypeRecord* type, dynamic_array<InstanceID>& out, bool sorted)
{
    if (type == nullptr || s_TypeSets == nullptr)
        return;
    const size_t first = out.size();
    ForEachObjectOfType(type, [&](Object* object) { out.push_back(object->GetInstanceID()); });
    if (sorted)
        std::sort(out.begin() + first, out.end());
}

// ---------------------------------------------------------------- events of objects

void Object::AddEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    // Despite its name, m_EventIndex is the head pointer of the object's event list; null means no
    // callbacks.
    EventManager::AddEvent(object->m_EventIndex, callback, userData);
}

void Object::RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    EventManager::RemoveEvent(object->m_EventIndex, callback, userData);
}

bool Object::HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData)
{
    return EventManager::HasEvent(object->m_EventIndex, callback, userData);
}

void Object::InvokeEventCallbacks(Object* object, int eventCode)
{
    if (object->m_EventIndex != nullptr)
        EventManager::InvokeEvent(object->m_EventIndex, object, eventCode);
}

// ---------------------------------------------------------------- switches and lifecycle

bool IsPlayMode()
{
    return true;
}

uint32_t GetDisallowedCallFlags()
{
    return s_DisallowedCallFlags.load(std::memory_order_relaxed);
}

uint32_t SetDisallowedCallFlags(uint32_t flags)
{
    // Returns the previous flags, so a caller can put them back afterwards.
    return s_DisallowedCallFlags.exchange(flags, std::memory_order_relaxed);
}

Mutex& GetObjectRegistryMutex()
{
    // The mutex that AssignNewInstanceIDNoLock, RegisterObjectInstance and DestroyObjectUnlocked
    // expect to be held already.
    return s_RegistryMutex;
}

MemLabelId GetBaseObjectLabel()
{
    // Falls back to the constant label before start-up and after shut-down, when the cell does not
    // exist.
    return s_LabelCell ? *s_LabelCell : kMemBaseObject;
}

bool IsObjectRegistryInitialized()
{
    return s_IDMap != nullptr;
}

void InitializeObjectRegistry()
{
    if (s_IDMap != nullptr)
        return;
    // Comes first because the allocations of the map and the sets read their label from this cell.
    s_LabelCell = new (AllocateWithLabel(sizeof(MemLabelId), kMemBaseObject, 16)) MemLabelId(kMemBaseObject);
    CreateTypeRegistry();
    s_IDMap = new (AllocateWithLabel(sizeof(IntKeyHashMap<Object*>), *s_LabelCell, 16)) IntKeyHashMap<Object*>(*s_LabelCell);
    s_IDMap->Rehash(kInitialIDMapBuckets);
    s_TypeSets = static_cast<ObjectPointerSet*>(AllocateWithLabel(sizeof(ObjectPointerSet) * kObjectSetCount, *s_LabelCell, 16));
    // The array is raw memory, so each set is constructed in place; CleanupObjectRegistry has to
    // call the destructors by hand for the same reason.
    for (uint32_t i = 0; i < kObjectSetCount; ++i)
        new (&s_TypeSets[i]) ObjectPointerSet(kMemHashMap);
    RegisterTypeWithModule(Object::s_TypeRecord, "Core", nullptr);
}

void CleanupObjectRegistry()
{
    if (s_IDMap == nullptr)
        return;
    // Copied out so that the later frees do not depend on the cell, which goes last.
    const MemLabelId label = *s_LabelCell;
    // The map holds plain pointers, so objects still registered are not destroyed with it. They
    // must be gone before this, since UnregisterObjectInstance uses the map without a null test.
    s_IDMap->~IntKeyHashMap<Object*>();
    FreeWithLabel(s_IDMap, label);
    s_IDMap = nullptr;
    for (uint32_t i = 0; i < kObjectSetCount; ++i)
        s_TypeSets[i].~ObjectPointerSet();
    FreeWithLabel(s_TypeSets, label);
    s_TypeSets = nullptr;
    DestroyTypeRegistry();
    FreeWithLabel(s_LabelCell, kMemBaseObject);
    s_LabelCell = nullptr;
}
