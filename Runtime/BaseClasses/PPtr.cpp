/*
 * Turns instance ids into live objects and converts ids to and from the file form that
 * PPtr::Transfer reads and writes. The plain path runs from PPtrResolve through the registry to
 * LoadPersistentObject, and the checked variants add a class test on the result. Loads and id
 * mappings fetch the installed persistent manager on each call and answer null or zero while there
 * is none.
 */
#include "Runtime/BaseClasses/PPtr.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"

Object* LoadPersistentObject(InstanceID id)
{
    // PPtrResolve lets negative ids through, so on that path they name only objects already in the
    // registry.
    if (id <= 0)
        return nullptr;
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->LoadObjectForPPtr(id) : nullptr;
}

Object* LoadObjectOrResolve(InstanceID id, bool load)
{
    if (!load)
        return PPtrResolve(id);
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->LoadObjectByInstanceID(id, 0) : nullptr;
}

Object* PPtrResolve(InstanceID id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = FindObjectInRegistry(id))
        return object;
    return LoadPersistentObject(id);
}

Object* PPtrResolveChecked(InstanceID id, const RuntimeTypeRecord* type)
{
    Object* object = PPtrResolve(id);
    // A null type fails the check instead of skipping it.
    if (object == nullptr || type == nullptr || !object->Is(type))
        return nullptr;
    return object;
}

Object* ResolveReadReference(InstanceID id, const RuntimeTypeRecord* type, uint32_t transferFlags)
{
    if (id == 0)
        return nullptr;
    Object* object = LoadObjectOrResolve(id, (transferFlags & kReadingForLoad) != 0);
    if (object == nullptr || type == nullptr || !object->Is(type))
        return nullptr;
    return object;
}

LocalSerializedObjectIdentifier MapInstanceIDToFileAndPathID(InstanceID id)
{
    IPersistentManager* manager = GetPersistentManagerPtr();
    if (id == 0 || manager == nullptr)
        return LocalSerializedObjectIdentifier();
    return manager->InstanceIDToFileAndPathID(id);
}

InstanceID MapFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    IPersistentManager* manager = GetPersistentManagerPtr();
    // Path id 0 means no object, whatever the file id says.
    if (pathID == 0 || manager == nullptr)
        return 0;
    return manager->FileAndPathIDToInstanceID(fileID, pathID);
}

const char* MakePPtrTypeString(const char* className)
{
    static Mutex mutex;
    ScopedMutexLock lock(mutex);
    // The 7 extra bytes are "PPtr<", ">" and the terminator: "Mesh" takes 11, with ">" at 9.
    const size_t length = std::strlen(className);
    // Type names live for the process: they are handed to type trees.
    char* text = static_cast<char*>(AllocateWithLabel(length + 7, kMemPermanent, 16));
    std::memcpy(text, "PPtr<", 5);
    std::memcpy(text + 5, className, length);
    text[length + 5] = '>';
    text[length + 6] = 0;
    return text;
}
