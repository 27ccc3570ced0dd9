// The persistent manager, in this order:
//   path helpers, the instance-id remapper and load progress
//   file slots: opening, references, results, unloading and retained paths
//   instance ids to and from (file, local id) pairs
//   finding objects: loaded, ready, loading; types of instance ids
//   producing and reading objects, and integrating what was loaded
//   the load entry points: one object, lists, whole files, reload
//   the path-name manager's index and the global manager's creation

#include "Runtime/serialize/PersistentManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/ResourceImage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/ScriptHostHooks.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeConversions.h"

namespace
{
PersistentManager* g_PersistentManager = nullptr;
bool g_TypeTreeConversionsRegistered = false;

const char* const kBuiltinResourcePaths[] = {"library/vezoz default resources", "library/vezoz editor resources"};

bool IsBuiltinResourcePath(const core::string& path)
{
    for (const char* builtin : kBuiltinResourcePaths)
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    return false;
}

core::string ToLowerAscii(const core::string& path) { return StringToLowerCopy(path); }

// Whether a path names a parent folder anywhere ("..", "a/../b").
bool HasParentSegment(const char* path)
{
    const char* segment = path;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return true;
            if (*p == 0)
                return false;
            segment = p + 1;
        }
    }
}
} // namespace

// Takes the locks of `needed` that `held` lacks; releases exactly those.
class PersistentManagerLockScope
{
public:
    PersistentManagerLockScope(PersistentManager& manager, int needed, int held)
        : m_Manager(manager), m_Taken(needed & ~held)
    {
        m_Manager.Lock(m_Taken, 0);
    }
    ~PersistentManagerLockScope() { Release(); }
    void Release()
    {
        m_Manager.Unlock(m_Taken, 0);
        m_Taken = 0;
    }
    int Taken() const { return m_Taken; }

private:
    PersistentManager& m_Manager;
    int m_Taken;
};

// ---------------------------------------------------------------------------
// InstanceIDRemapper

InstanceIDRemapper::InstanceIDRemapper()
    : m_HighestInstanceID(0), m_ReservedFirst(0), m_ReservedLast(0), m_ReservedFileIndex(-1)
{
}

PersistentObjectKey InstanceIDRemapper::KeyForInstanceID(InstanceID id) const
{
    if (m_ReservedFileIndex != -1 && id >= m_ReservedFirst && id <= m_ReservedLast)
        return PersistentObjectKey{m_ReservedFileIndex, (int64_t)(id - m_ReservedFirst) / 2};
    auto found = m_IDToKey.find(id);
    return found != m_IDToKey.end() ? found->second : PersistentObjectKey{};
}

InstanceID InstanceIDRemapper::InstanceIDForKey(const PersistentObjectKey& key)
{
    if (key.fileIndex == -1)
        return 0;
    // Only local ids inside the file's reserved range map into it: a stored
    // reference past it would overflow or land on another object's id.
    if (key.fileIndex == m_ReservedFileIndex && key.localIdentifier >= 0 &&
        key.localIdentifier <= ((int64_t)m_ReservedLast - (int64_t)m_ReservedFirst) / 2)
        return (InstanceID)((int64_t)m_ReservedFirst + 2 * key.localIdentifier);
    auto found = m_KeyToID.find(key);
    if (found != m_KeyToID.end())
        return found->second;
    ReserveInstanceIDs(2);
    const InstanceID id = m_HighestInstanceID;
    m_KeyToID.emplace(key, id);
    m_IDToKey.emplace(id, key);
    return id;
}

bool InstanceIDRemapper::CanReserveInstanceIDs(int64_t count) const
{
    return count >= 0 && (int64_t)m_HighestInstanceID + count <= 2147483647ll;
}

void InstanceIDRemapper::ReserveInstanceIDs(int64_t count)
{
    if (!CanReserveInstanceIDs(count))
    {
        ErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestInstanceID += (InstanceID)count;
}

void InstanceIDRemapper::SetReservedRange(InstanceID first, InstanceID last, int32_t fileIndex)
{
    m_ReservedFirst = first;
    m_ReservedLast = last;
    m_ReservedFileIndex = fileIndex;
}

bool InstanceIDRemapper::AnyInstanceIDOfFile(int32_t fileIndex, bool (*test)(InstanceID, void*), void* userData) const
{
    for (auto it = m_KeyToID.lower_bound(PersistentObjectKey{fileIndex, INT64_MIN});
         it != m_KeyToID.end() && it->first.fileIndex == fileIndex; ++it)
        if (test(it->second, userData))
            return true;
    return false;
}

void InstanceIDRemapper::RemoveInstanceID(InstanceID id)
{
    auto found = m_IDToKey.find(id);
    if (found == m_IDToKey.end())
        return;
    m_KeyToID.erase(found->second);
    m_IDToKey.erase(found);
}

// ---------------------------------------------------------------------------
// Progress and slots

void LoadProgress::Advance()
{
    objectsDone = std::min(objectsDone + 1.0f, totalObjects);
    if (progress)
        *progress = totalObjects == 0.0f ? 1.0f : objectsDone * scale / totalObjects;
}

void LoadProgress::Report(Object* object) const
{
    for (const auto& callback : callbacks)
        callback.first(object, callback.second);
}

bool SerializedFileSlot::IsRemoved(int64_t pathID) const
{
    if (!removedPathIDs)
        return false;
    return std::find(removedPathIDs->begin(), removedPathIDs->end(), pathID) != removedPathIDs->end();
}

// ---------------------------------------------------------------------------
// PersistentManager: construction and locks

PersistentManager::PersistentManager(MemLabelId label)
    : m_Remapper(nullptr), m_FileBeingRead(-1), m_ActiveFileIndex(-1), m_LoadedObjects(label),
      m_LoadDependenciesImmediately(false),
      m_StopLoading(false), m_Label(label), m_ObjectCreatedCallback(nullptr), m_ObjectCreatedUserData(nullptr)
{
    void* memory = AllocateWithLabel(sizeof(InstanceIDRemapper), kMemSerialization, alignof(InstanceIDRemapper));
    m_Remapper = new (memory) InstanceIDRemapper();
}

PersistentManager::~PersistentManager()
{
    {
        ScopedMutexLock lock(m_Lock1);
        for (size_t i = 0; i < m_Slots.size(); ++i)
            UnloadSlot((int32_t)i, true);
        m_Remapper->~InstanceIDRemapper();
        FreeWithLabel(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
    }
    // Objects produced but never integrated belong to nobody else.
    for (auto& entry : m_LoadedObjects)
        if (entry.second.object)
            DeleteUnregisteredObject(entry.second.object);
    m_LoadedObjects.clear();
}

void PersistentManager::Lock(int needed, int /*held*/)
{
    if (needed & kPersistentManagerLock)
        m_Lock1.Lock();
    if (needed & kLoadedObjectTableLock)
        m_Lock2.Lock();
}

void PersistentManager::Unlock(int needed, int /*held*/)
{
    if (needed & kLoadedObjectTableLock)
        m_Lock2.Unlock();
    if (needed & kPersistentManagerLock)
        m_Lock1.Unlock();
}

void PersistentManager::AddFileSlot()
{
    ScopedMutexLock lock(m_Lock1);
    m_Slots.emplace_back();
    m_FileIDMaps.emplace_back();
}

void PersistentManager::SetObjectCreatedCallback(ObjectCreatedCallback callback, void* userData)
{
    m_ObjectCreatedCallback = callback;
    m_ObjectCreatedUserData = userData;
}

void PersistentManager::AddTrustedRoot(const core::string& root)
{
    ScopedMutexLock lock(m_Lock1);
    m_TrustedRoots.push_back(root);
}

bool PersistentManager::IsTrustedExternalPath(const core::string& path) const
{
    const char* text = path.c_str();
    if (path.size() == 0 || HasParentSegment(text))
        return false;
    if (text[0] != '/' && text[0] != '\\' && !(std::strlen(text) > 1 && text[1] == ':'))
        return true;
    for (const core::string& root : m_TrustedRoots)
    {
        const size_t length = root.size();
        if (length == 0 || std::strncmp(text, root.c_str(), length) != 0)
            continue;
        if (root.c_str()[length - 1] == '/' || text[length] == '/')
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// File table

SerializedFileSlot& PersistentManager::GetOrOpenSerializedFileSlot(int32_t index)
{
    ScopedMutexLock lock(m_Lock1);
    SerializedFileSlot& slot = m_Slots[index];
    if (slot.file)
        return slot;
    const core::string recordedPath = PathForIndex(index);
    if (recordedPath.size() == 0)
        return slot;

    core::string openPath;
    bool remapped = false;
    for (const PathRemap& remap : m_PathRemaps)
    {
        if (StrICmp(remap.from.c_str(), recordedPath.c_str()) == 0)
        {
            openPath = remap.to;
            remapped = true;
            break;
        }
    }
    if (!remapped)
        openPath = ToAbsoluteFilePath(recordedPath);
    if (!IsFileCreated(openPath))
        return slot;

    const uint32_t fileOptions = IsBuiltinResourcePath(recordedPath) ? kSerializedFileBuiltinResources : 0;
    SerializedFile* file = CreateSerializedFile(kMemSerialization);

    ResourceImage* images[2] = {nullptr, nullptr};
    const char* const extensions[] = {"resG", "res"};
    for (int i = 0; i < 2; ++i)
    {
        core::string imagePath = openPath;
        imagePath += ".";
        imagePath += extensions[i];
        if (!IsFileCreated(imagePath))
            continue;
        // Images are held in one 32-bit-sized block: larger ones cannot be read.
        if (GetFileLength(imagePath) >= 0xFFFFFFFFull)
        {
            ErrorString("Resource image couldn't be loaded completely");
            continue;
        }
        void* memory = AllocateWithLabel(sizeof(ResourceImage), kMemFile, alignof(ResourceImage));
        ResourceImage* image = new (memory) ResourceImage(imagePath);
        if (!image->IsLoaded())
        {
            // A short read leaves an image that no object may read from.
            image->~ResourceImage();
            FreeWithLabel(image, kMemFile);
            continue;
        }
        images[i] = image;
    }

    slot.loadResult = file->InitializeRead(openPath, images, kPersistentManagerBlockSize, 0, fileOptions, 0, -1);
    if (slot.loadResult != kSerializedFileLoadSuccess)
    {
        file->Release();
        return slot;
    }
    slot.file = file;
    RegisterFileReferences(index, *file);
    return slot;
}

void PersistentManager::RegisterFileReferences(int32_t index, SerializedFile& file)
{
    SerializedFileSlot& slot = m_Slots[index];
    const dynamic_array<ObjectTableEntry>& objects = file.GetObjects();
    slot.highestPathID = std::max(slot.highestPathID, objects.empty() ? (int64_t)0 : objects.back().pathID);
    const size_t externalCount = file.GetExternalCount();
    for (size_t n = 1; n <= externalCount; ++n)
    {
        const ExternalFileReference& external = file.GetExternals()[n - 1];
        // Paths from file data are followed only inside the trusted roots;
        // references through a refused path stay null.
        if (!IsTrustedExternalPath(external.pathName))
        {
            ErrorString(FormatString("Refusing external file reference '%s' of '%s'.", external.pathName.c_str(),
                                     file.GetPathName().c_str()));
            continue;
        }
        FileIdentifier identifier;
        identifier.pathName = external.pathName;
        identifier.type = external.type;
        std::memcpy(identifier.guid, external.guid, sizeof(identifier.guid));
        const int32_t global = IndexForFileIdentifier(identifier, 3);
        if (global < 0)
            continue;
        m_FileIDMaps[index].fileIDToGlobal[(int32_t)n] = global;
        m_FileIDMaps[index].globalToFileID[global] = (int32_t)n;
    }
    m_FileIDMaps[index].fileIDToGlobal[0] = index;
    m_FileIDMaps[index].globalToFileID[index] = 0;
}

SerializedFile* PersistentManager::GetSerializedFile(int32_t index, int lockFlags)
{
    if (index < 0)
        return nullptr;
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    if ((size_t)index >= m_Slots.size())
        return nullptr;
    return GetOrOpenSerializedFileSlot(index).file;
}

SerializedFile* PersistentManager::GetSerializedFileForPath(const core::string& path, int lockFlags)
{
    return GetSerializedFile(IndexForPath(path, true), lockFlags);
}

int PersistentManager::GetFileLoadResult(int32_t index)
{
    ScopedMutexLock lock(m_Lock1);
    return index >= 0 && (size_t)index < m_Slots.size() ? m_Slots[index].loadResult : 0;
}

int32_t PersistentManager::GlobalIndexForFileID(int32_t fileIndex, int32_t fileID)
{
    ScopedMutexLock lock(m_Lock1);
    if (fileIndex < 0 || (size_t)fileIndex >= m_FileIDMaps.size())
        return -1;
    auto found = m_FileIDMaps[fileIndex].fileIDToGlobal.find(fileID);
    return found != m_FileIDMaps[fileIndex].fileIDToGlobal.end() ? found->second : -1;
}

void PersistentManager::ListLoadableObjects(const core::string& path, dynamic_array<int64_t>& outLocalIDs,
                                            dynamic_array<const RuntimeTypeRecord*>* outTypes)
{
    ScopedMutexLock lock(m_Lock1);
    const int32_t index = IndexForPath(path, true);
    SerializedFile* file = GetSerializedFile(index, kPersistentManagerLock);
    if (!file)
        return;
    const SerializedFileSlot& slot = m_Slots[index];
    for (const ObjectTableEntry& entry : file->GetObjects())
    {
        const RuntimeTypeRecord* type = file->GetEngineTypeForObject(entry);
        if (type && type->factory && !slot.IsRemoved(entry.pathID))
        {
            outLocalIDs.push_back(entry.pathID);
            if (outTypes)
                outTypes->push_back(type);
        }
    }
}

void PersistentManager::SetPathRemap(const core::string& from, const core::string& to)
{
    ScopedMutexLock lock(m_Lock1);
    auto same = [&](const PathRemap& r) { return StrICmp(r.from.c_str(), from.c_str()) == 0; };
    if (to.size() == 0)
    {
        m_PathRemaps.erase(std::remove_if(m_PathRemaps.begin(), m_PathRemaps.end(), same), m_PathRemaps.end());
        return;
    }
    if (std::any_of(m_PathRemaps.begin(), m_PathRemaps.end(), same))
        return;
    auto position = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), from, [](const PathRemap& r, const core::string& f) {
        return StrICmp(r.from.c_str(), f.c_str()) < 0;
    });
    m_PathRemaps.insert(position, PathRemap{from, to});
}

void PersistentManager::UnloadSlot(int32_t index, bool freeRemovedList)
{
    SerializedFileSlot& slot = m_Slots[index];
    if (freeRemovedList && slot.removedPathIDs)
    {
        slot.removedPathIDs->~dynamic_array<int64_t>();
        FreeWithLabel(slot.removedPathIDs, kMemSerialization);
        slot.removedPathIDs = nullptr;
    }
    if (slot.file)
    {
        slot.file->Release();
        slot.file = nullptr;
    }
    m_FileIDMaps[index].globalToFileID.clear();
    m_FileIDMaps[index].fileIDToGlobal.clear();
}

bool PersistentManager::IsLiveOrLoading(InstanceID id, void* manager)
{
    return FindObjectInRegistry(id) != nullptr || static_cast<PersistentManager*>(manager)->FindLoadedObject(id, 0) != nullptr;
}

void PersistentManager::UnloadUnusedSerializedFiles()
{
    ScopedMutexLock lock(m_Lock1);
    int unloaded = 0;
    int stillLoaded = 0;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        SerializedFileSlot& slot = m_Slots[i];
        if (!slot.file)
            continue;
        // A file keeps its slot while objects were removed from it, and while
        // objects read from it are still alive, so that their identities and
        // the file-id maps they were read with stay valid.
        if ((slot.removedPathIDs && !slot.removedPathIDs->empty()) ||
            m_Remapper->AnyInstanceIDOfFile((int32_t)i, &IsLiveOrLoading, this))
        {
            ++stillLoaded;
            continue;
        }
        UnloadSlot((int32_t)i, true);
        ++unloaded;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, stillLoaded);
}

void PersistentManager::UnloadSerializedFile(const core::string& path, int mode)
{
    ScopedMutexLock lock(m_Lock1);
    const int32_t index = IndexForPath(path, false);
    if (index < 0 || !m_Slots[index].file)
        return;
    UnloadSlot(index, mode == 1);
    ScopedMutexLock retained(m_Lock3);
    m_RetainedPaths.erase(path);
}

bool PersistentManager::IsRetainedPath(const core::string& path)
{
    ScopedMutexLock lock(m_Lock3);
    return m_RetainedPaths.count(path) != 0;
}

void PersistentManager::RetainPath(const core::string& path, bool retain)
{
    ScopedMutexLock lock(m_Lock3);
    if (retain)
        m_RetainedPaths.insert(path);
    else
        m_RetainedPaths.erase(path);
}

size_t PersistentManager::GetLoadedFileCount()
{
    ScopedMutexLock lock(m_Lock1);
    size_t count = 0;
    for (const SerializedFileSlot& slot : m_Slots)
        count += slot.file ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------
// Identity

int32_t PersistentManager::InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifierInFile)
{
    ScopedMutexLock lock(m_Lock1);
    const int32_t index = IndexForPath(path, true);
    return m_Remapper->InstanceIDForKey(PersistentObjectKey{index, localIdentifierInFile});
}

PersistentObjectKey PersistentManager::KeyForInstanceID(InstanceID id)
{
    ScopedMutexLock lock(m_Lock1);
    return m_Remapper->KeyForInstanceID(id);
}

void PersistentManager::LocalIdentifierToInstanceID(int32_t fileIndex, const LocalSerializedObjectIdentifier& local,
                                                     InstanceID& out, int lockFlags)
{
    out = 0;
    if (local.localIdentifierInFile == 0)
        return;
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    if (fileIndex == -1)
        fileIndex = m_FileBeingRead;
    if (fileIndex < 0 || (size_t)fileIndex >= m_FileIDMaps.size())
        return;
    int32_t global = fileIndex;
    if (local.localSerializedFileIndex != 0)
    {
        const auto& map = m_FileIDMaps[fileIndex].fileIDToGlobal;
        auto found = map.find(local.localSerializedFileIndex);
        if (found == map.end())
            return;
        global = found->second;
    }
    out = m_Remapper->InstanceIDForKey(PersistentObjectKey{global, local.localIdentifierInFile});
    if (out != 0 && m_LoadDependenciesImmediately)
    {
        const InstanceID id = out;
        lock.Release();
        LoadObjectByInstanceID(id, lockFlags & ~lock.Taken());
    }
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToLocalIdentifier(InstanceID id)
{
    LocalSerializedObjectIdentifier result;
    if (id == 0)
        return result;
    ScopedMutexLock lock(m_Lock1);
    const PersistentObjectKey key = m_Remapper->KeyForInstanceID(id);
    if (key.fileIndex == -1)
        return result;
    result.localIdentifierInFile = key.localIdentifier;
    if (m_ActiveFileIndex < 0 || (size_t)m_ActiveFileIndex >= m_FileIDMaps.size())
        return result;
    FileIDMaps& maps = m_FileIDMaps[m_ActiveFileIndex];
    auto found = maps.globalToFileID.find(key.fileIndex);
    if (found != maps.globalToFileID.end())
    {
        result.localSerializedFileIndex = found->second;
        return result;
    }
    SerializedFile* active = m_Slots[m_ActiveFileIndex].file;
    int32_t fileID = (int32_t)maps.globalToFileID.size() + 1;
    if (active)
    {
        ExternalFileReference external;
        external.pathName = PathForIndex(key.fileIndex);
        active->GetExternals().push_back(external);
        fileID = (int32_t)active->GetExternalCount();
    }
    maps.globalToFileID[key.fileIndex] = fileID;
    maps.fileIDToGlobal[fileID] = key.fileIndex;
    result.localSerializedFileIndex = fileID;
    return result;
}

int32_t PersistentManager::FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    InstanceID id = 0;
    LocalIdentifierToInstanceID(-1, LocalSerializedObjectIdentifier{fileID, pathID}, id, 0);
    return id;
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToFileAndPathID(int32_t instanceID)
{
    return InstanceIDToLocalIdentifier(instanceID);
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    ScopedMutexLock lock(m_Lock1);
    Object* object = FindObjectInRegistry(instanceID);
    if (object && !object->IsPersistent())
        return;
    const PersistentObjectKey key = m_Remapper->KeyForInstanceID(instanceID);
    if (mode == 1 && key.fileIndex >= 0 && (size_t)key.fileIndex < m_Slots.size())
    {
        SerializedFileSlot& slot = m_Slots[key.fileIndex];
        if (!slot.removedPathIDs)
        {
            void* memory = AllocateWithLabel(sizeof(dynamic_array<int64_t>), kMemSerialization, alignof(dynamic_array<int64_t>));
            slot.removedPathIDs = new (memory) dynamic_array<int64_t>(kMemSerialization);
        }
        slot.removedPathIDs->push_back(key.localIdentifier);
    }
    m_Remapper->RemoveInstanceID(instanceID);
    if (object)
        object->SetIsPersistent(false);
}

// ---------------------------------------------------------------------------
// Queries

Object* PersistentManager::FindLoadedObject(InstanceID id, int lockFlags)
{
    PersistentManagerLockScope lock(*this, kLoadedObjectTableLock, lockFlags);
    auto found = m_LoadedObjects.find(id);
    return found != m_LoadedObjects.end() ? found->second.object : nullptr;
}

Object* PersistentManager::FindReadyLoadedObject(InstanceID id)
{
    ScopedMutexLock lock(m_Lock2);
    auto found = m_LoadedObjects.find(id);
    return (found != m_LoadedObjects.end() && found->second.readComplete) ? found->second.object : nullptr;
}

Object* PersistentManager::FindLoadingObject(int32_t instanceID) { return FindLoadedObject(instanceID, 0); }

size_t PersistentManager::GetLoadedObjectCount()
{
    ScopedMutexLock lock(m_Lock2);
    return m_LoadedObjects.size();
}

SerializedFile* PersistentManager::GetSerializedFileHoldingObject(const PersistentObjectKey& key)
{
    if (key.fileIndex < 0 || (size_t)key.fileIndex >= m_Slots.size())
        return nullptr;
    SerializedFileSlot& slot = GetOrOpenSerializedFileSlot(key.fileIndex);
    if (!slot.file || !slot.file->FindObject(key.localIdentifier) || slot.IsRemoved(key.localIdentifier))
        return nullptr;
    return slot.file;
}

const RuntimeTypeRecord* PersistentManager::GetEngineTypeForInstanceID(InstanceID id)
{
    ScopedMutexLock lock(m_Lock1);
    const PersistentObjectKey key = m_Remapper->KeyForInstanceID(id);
    SerializedFile* file = GetSerializedFileHoldingObject(key);
    if (!file)
        return nullptr;
    return file->GetEngineTypeForObject(*file->FindObject(key.localIdentifier));
}

void PersistentManager::GetEngineTypesForInstanceIDs(const InstanceID* ids, size_t count, const RuntimeTypeRecord** outTypes,
                                                     PersistentObjectKey* outKeys)
{
    ScopedMutexLock lock(m_Lock1);
    for (size_t i = 0; i < count; ++i)
    {
        const PersistentObjectKey key = m_Remapper->KeyForInstanceID(ids[i]);
        SerializedFile* file = GetSerializedFileHoldingObject(key);
        outTypes[i] = file ? file->GetEngineTypeForObject(*file->FindObject(key.localIdentifier)) : nullptr;
        if (outKeys)
            outKeys[i] = key;
    }
}

bool PersistentManager::IsObjectAvailable(InstanceID id)
{
    const RuntimeTypeRecord* type = GetEngineTypeForInstanceID(id);
    return type && type->factory && !type->IsAbstract();
}

bool PersistentManager::IsObjectLoadable(int32_t instanceID) { return IsObjectAvailable(instanceID); }

// ---------------------------------------------------------------------------
// Producing and reading

Object* PersistentManager::ProduceObject(SerializedFile& file, const PersistentObjectKey& key, InstanceID id)
{
    const ObjectTableEntry* entry = file.FindObject(key.localIdentifier);
    if (!entry)
        return nullptr;
    const RuntimeTypeRecord* type = file.GetEngineTypeForObject(*entry);
    Object* object = nullptr;
    if (type && type->factory)
        object = ProduceObjectOfType(Object::GetTypeStatic(), type, id, file.GetMemoryLabel(), kCreateObjectFromNonMainThread);
    if (!object)
    {
        if (type)
            ErrorString(FormatString("Could not produce class with ID %d.\nThis could be caused by a class being stripped "
                                     "from the build even though it is needed. Try disabling 'Strip Engine Code' in "
                                     "Player Settings.",
                                     type->persistentTypeID));
        else
            ErrorString("Could not produce class with NULL type.");
        return nullptr;
    }
    void* wrapper = m_ObjectCreatedCallback ? m_ObjectCreatedCallback(m_ObjectCreatedUserData, id, type, object) : nullptr;
    const StoredTypeRecord& stored = file.GetTypes()[entry->typeIndex];
    const dynamic_array<ScriptReferenceEntry>& scripts = file.GetScriptReferences();
    ScriptReferenceEntry script{-1, 0};
    if (stored.scriptReferenceIndex >= 0 && (size_t)stored.scriptReferenceIndex < scripts.size())
        script = scripts[stored.scriptReferenceIndex];
    const ScriptHostHooks& hooks = GetScriptHostHooks();
    const bool scriptHost = script.localIdentifier != 0 && TypeHostsManagedObject(type);
    if (!scriptHost || !hooks.createScriptHostInstance)
    {
        // Without the scripting layer's hook a script host loads as a plain object.
        if (wrapper && (script.localIdentifier == 0 || scriptHost))
            object->SetCachedScriptingObject(static_cast<mrt::Object*>(wrapper));
        return object;
    }
    InstanceID scriptID = 0;
    LocalIdentifierToInstanceID(key.fileIndex, LocalSerializedObjectIdentifier{script.fileIndex, script.localIdentifier},
                                scriptID, kPersistentManagerLock);
    Object* scriptObject = FindLoadedObject(scriptID, kPersistentManagerLock);
    if (!scriptObject)
        scriptObject = FindObjectInRegistry(scriptID);
    const RuntimeTypeRecord* monoScript = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName("MonoScript") : nullptr;
    if (scriptObject && !(monoScript && scriptObject->GetTypeRecord()->IsDerivedFrom(monoScript)))
        scriptObject = nullptr;
    hooks.createScriptHostInstance(*object, scriptID, scriptObject, wrapper);
    return object;
}

Object* PersistentManager::FindOrProduceLoadedObject(SerializedFile& file, const PersistentObjectKey& key, InstanceID id,
                                                     bool requested, bool* live)
{
    {
        ScopedMutexLock lock(m_Lock2);
        auto found = m_LoadedObjects.find(id);
        if (found != m_LoadedObjects.end())
        {
            if (requested)
                found->second.requested = true;
            return found->second.object;
        }
        // The main thread takes ready objects out of the table into the
        // registry while this thread reads: one integrated since the caller
        // looked is the object, and a second one of its id would be refused
        // by the registry and belong to nobody. Under the table's lock no
        // integration runs, and only readers holding the manager's lock put
        // objects into the table.
        ScopedMutexLock registry(GetObjectRegistryMutex());
        if (Object* integrated = FindObjectInRegistry(id))
        {
            if (live)
                *live = true;
            return integrated;
        }
    }
    Object* object = ProduceObject(file, key, id);
    if (!object)
        return nullptr;
    ScopedMutexLock lock(m_Lock2);
    LoadedObjectRecord record;
    record.instanceID = id;
    record.object = object;
    record.requested = requested;
    m_LoadedObjects.insert(id, record);
    return object;
}

Object* PersistentManager::LoadObjectByInstanceID(int32_t instanceID, int lockFlags)
{
    {
        ScopedMutexLock registry(GetObjectRegistryMutex());
        if (Object* object = FindObjectInRegistry(instanceID))
            return object;
    }
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    if (Object* object = FindLoadedObject(instanceID, lockFlags))
        return object;
    const PersistentObjectKey key = m_Remapper->KeyForInstanceID(instanceID);
    if (key.fileIndex == -1)
        return nullptr;
    SerializedFile* file = GetSerializedFileHoldingObject(key);
    if (!file)
        return nullptr;
    return FindOrProduceLoadedObject(*file, key, instanceID, false);
}

Object* PersistentManager::ReadAndRecordObject(InstanceID id, const PersistentObjectKey& key, SerializedFile* file,
                                               bool persistent, int lockFlags)
{
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    if (!file)
        file = GetSerializedFileHoldingObject(key);
    if (!file)
        return nullptr;
    bool live = false;
    Object* object = FindOrProduceLoadedObject(*file, key, id, true, &live);
    if (!object || live)
        return object;
    {
        ScopedMutexLock check(m_Lock2);
        auto found = m_LoadedObjects.find(id);
        if (found != m_LoadedObjects.end() && found->second.readComplete)
            return object;
    }
    const TypeTree* tree = nullptr;
    bool throughTree = false;
    const int32_t previous = m_FileBeingRead;
    m_FileBeingRead = key.fileIndex;
    file->ReadObject(key.localIdentifier, 1, persistent, *object, &tree, &throughTree);
    m_FileBeingRead = previous;

    // MarkObjectRead.
    ScopedMutexLock table(m_Lock2);
    object->PostLoadAssetWork();
    auto found = m_LoadedObjects.find(id);
    if (found != m_LoadedObjects.end())
    {
        found->second.storedTypeTree = tree;
        found->second.readThroughTypeTree = throughTree;
        found->second.readComplete = true;
    }
    return object;
}

void PersistentManager::LoadPendingObjects(int lockFlags)
{
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    const int held = lockFlags | kPersistentManagerLock;
    while (!m_StopLoading)
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        {
            ScopedMutexLock table(m_Lock2);
            for (const auto& entry : m_LoadedObjects)
                if (!entry.second.requested)
                    ids.push_back(entry.first);
        }
        if (ids.empty())
            return;
        dynamic_array<ObjectLoadRequest> requests(kMemTempAlloc);
        for (InstanceID id : ids)
        {
            const PersistentObjectKey key = m_Remapper->KeyForInstanceID(id);
            requests.push_back(ObjectLoadRequest{key.fileIndex, key.localIdentifier, key.fileIndex == -1 ? 0u : (uint32_t)id});
        }
        std::sort(requests.begin(), requests.end(), [](const ObjectLoadRequest& a, const ObjectLoadRequest& b) {
            return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.localIdentifier < b.localIdentifier;
        });
        for (const ObjectLoadRequest& request : requests)
            if (request.instanceID != 0)
                ReadAndRecordObject((InstanceID)request.instanceID,
                                    PersistentObjectKey{request.fileIndex, request.localIdentifier}, nullptr, true, held);
        // Every record of this round has been tried: one that could not be
        // read (no key, no file) is not asked for again, so the loop ends.
        ScopedMutexLock table(m_Lock2);
        for (InstanceID id : ids)
        {
            auto found = m_LoadedObjects.find(id);
            if (found != m_LoadedObjects.end())
                found->second.requested = true;
        }
    }
}

void PersistentManager::EraseLoadedObject(IntKeyHashMap<LoadedObjectRecord>::iterator found)
{
    m_LoadedObjects.erase(found);
    ReleaseLoadedObjectTableWhenEmpty();
}

void PersistentManager::ReleaseLoadedObjectTableWhenEmpty()
{
    // A table of the smallest size stays: loads of single objects would
    // otherwise take and free one for each object.
    if (m_LoadedObjects.empty() && m_LoadedObjects.bucket_count() > IntKeyHashMap<LoadedObjectRecord>::kMinimumBucketCount)
        m_LoadedObjects.Destroy();
}

void PersistentManager::IntegrateAllLoadedObjects()
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    {
        ScopedMutexLock table(m_Lock2);
        for (auto& entry : m_LoadedObjects)
            if (entry.second.object)
                queue.Add(*entry.second.object);
        m_LoadedObjects.clear();
        ReleaseLoadedObjectTableWhenEmpty();
    }
    queue.RegisterAllInObjectRegistry();
    queue.AwakeAllSorted(3);
}

void PersistentManager::LoadAndIntegratePending(int lockFlags)
{
    while (GetLoadedObjectCount() != 0)
    {
        LoadPendingObjects(lockFlags);
        IntegrateAllLoadedObjects();
    }
}

void PersistentManager::IntegrateLoadedObjects(const InstanceID* ids, size_t count, LoadedObjectAwakeQueue& queue,
                                               int lockFlags)
{
    PersistentManagerLockScope lock(*this, kLoadedObjectTableLock, lockFlags);
    for (size_t i = 0; i < count; ++i)
    {
        auto found = m_LoadedObjects.find(ids[i]);
        if (found == m_LoadedObjects.end())
            continue;
        if (found->second.object)
            queue.Add(*found->second.object);
        EraseLoadedObject(found);
    }
}

void PersistentManager::CollectLoadedObjectsInAwakeOrder(dynamic_array<InstanceID>& out, int lockFlags)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    {
        PersistentManagerLockScope lock(*this, kLoadedObjectTableLock, lockFlags);
        // Table order is hash order: ids ascend within a queue instead.
        dynamic_array<Object*> objects(kMemTempAlloc);
        for (auto& entry : m_LoadedObjects)
            if (entry.second.object)
                objects.push_back(entry.second.object);
        std::sort(objects.begin(), objects.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        for (Object* object : objects)
            queue.Add(*object);
    }
    for (int q = 0; q < kAwakeQueueCount; ++q)
        for (const AwakeQueueItem& item : queue.GetQueue(q))
            out.push_back(item.instanceID);
}

bool PersistentManager::TryLockLoadedObjects() { return m_Lock2.TryLock(); }
void PersistentManager::LockLoadedObjects() { m_Lock2.Lock(); }
void PersistentManager::UnlockLoadedObjects() { m_Lock2.Unlock(); }

void PersistentManager::IntegrateLoadedObject(InstanceID id)
{
    Object* object = nullptr;
    auto found = m_LoadedObjects.find(id);
    if (found != m_LoadedObjects.end() && found->second.readComplete)
    {
        object = found->second.object;
        EraseLoadedObject(found);
        if (object)
        {
            ScopedMutexLock registry(GetObjectRegistryMutex());
            RegisterLoadedObjectInstance(object);
        }
    }
    m_Lock2.Unlock();
    if (object)
        object->AwakeAfterLoad(3);
}

Object* PersistentManager::LoadObjectNow(InstanceID id)
{
    {
        ScopedMutexLock table(m_Lock2);
        auto found = m_LoadedObjects.find(id);
        if (found != m_LoadedObjects.end() && found->second.requested)
            return found->second.object;
    }
    const PersistentObjectKey key = m_Remapper->KeyForInstanceID(id);
    if (key.fileIndex == -1)
        return nullptr;
    Object* object = ReadAndRecordObject(id, key, nullptr, true, kPersistentManagerLock);
    if (object)
        LoadAndIntegratePending(kPersistentManagerLock);
    return object;
}

Object* PersistentManager::LoadPersistentObject(InstanceID id)
{
    Object* ready = nullptr;
    {
        ScopedMutexLock table(m_Lock2);
        auto found = m_LoadedObjects.find(id);
        if (found != m_LoadedObjects.end() && found->second.readComplete)
        {
            ready = found->second.object;
            EraseLoadedObject(found);
            if (ready)
            {
                ScopedMutexLock registry(GetObjectRegistryMutex());
                RegisterLoadedObjectInstance(ready);
            }
        }
    }
    if (ready)
    {
        ready->AwakeAfterLoad(3);
        return ready;
    }
    ScopedMutexLock lock(m_Lock1);
    if (m_FileBeingRead != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors "
                    "of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    return LoadObjectNow(id);
}

Object* PersistentManager::LoadObjectForPPtr(int32_t instanceID) { return LoadPersistentObject(instanceID); }

void PersistentManager::LoadObjectsByInstanceIDs(const InstanceID* ids, size_t count, LoadProgress* progress, bool sort,
                                                 int lockFlags)
{
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    const int held = lockFlags | kPersistentManagerLock;
    dynamic_array<ObjectLoadRequest> requests(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        InstanceID id = ids[i];
        if (FindLoadedObject(id, held) || FindObjectInRegistry(id))
            id = 0;
        const PersistentObjectKey key = m_Remapper->KeyForInstanceID(id);
        if (key.fileIndex == -1)
            id = 0;
        requests.push_back(ObjectLoadRequest{key.fileIndex, key.localIdentifier, (uint32_t)id});
    }
    if (sort)
        std::sort(requests.begin(), requests.end(), [](const ObjectLoadRequest& a, const ObjectLoadRequest& b) {
            return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.localIdentifier < b.localIdentifier;
        });
    for (const ObjectLoadRequest& request : requests)
    {
        if (m_StopLoading)
            break;
        if (progress)
            progress->Advance();
        if (request.instanceID == 0)
            continue;
        Object* object = ReadAndRecordObject((InstanceID)request.instanceID,
                                             PersistentObjectKey{request.fileIndex, request.localIdentifier}, nullptr, true,
                                             held);
        if (progress)
            progress->Report(object);
    }
    LoadPendingObjects(held);
}

void PersistentManager::LoadObjectList(const int32_t* instanceIDs, size_t count)
{
    LoadObjectsByInstanceIDs(instanceIDs, count, nullptr, true, 0);
}

bool PersistentManager::LoadObjectsOfFile(const core::string& path, const int64_t* localIDs, InstanceID* outIDs, int count,
                                          int options, LoadProgress* progress, int lockFlags)
{
    PersistentManagerLockScope lock(*this, kPersistentManagerLock, lockFlags);
    const int held = lockFlags | kPersistentManagerLock;
    const bool previousImmediate = m_LoadDependenciesImmediately;
    if (options & kLoadDependenciesImmediately)
        m_LoadDependenciesImmediately = true;
    struct RestoreFlag
    {
        bool& flag;
        bool value;
        ~RestoreFlag() { flag = value; }
    } restore{m_LoadDependenciesImmediately, previousImmediate};

    const int32_t index = IndexForPath(path, true);
    SerializedFile* file = GetSerializedFile(index, held);
    if (!file)
        return true;

    dynamic_array<int64_t> ids(kMemTempAlloc);
    if (count == -1)
    {
        const SerializedFileSlot& slot = m_Slots[index];
        for (const ObjectTableEntry& entry : file->GetObjects())
        {
            const RuntimeTypeRecord* type = file->GetEngineTypeForObject(entry);
            if (type && type->factory && !slot.IsRemoved(entry.pathID))
                ids.push_back(entry.pathID);
        }
        if (progress)
            progress->totalObjects += (float)ids.size();
    }
    else
        ids.assign(localIDs, localIDs + std::max(count, 0));

    const bool reserve = (options & kLoadReserveInstanceIDs) != 0;
    dynamic_array<InstanceID> instanceIDs(ids.size(), 0, kMemTempAlloc);
    if (reserve)
    {
        int64_t largest = 0, smallest = 0;
        for (int64_t id : ids)
        {
            largest = std::max(largest, id);
            smallest = std::min(smallest, id);
        }
        // A local id from the file may be too large for the id range, or
        // below it (its id would fall outside the reserved range, among
        // other files' objects): refuse the file rather than run the
        // remapper out of ids or give two objects one id.
        if (smallest < 0 || largest > 0x3FFFFFFFll || !m_Remapper->CanReserveInstanceIDs(2 + 2 * largest))
        {
            ErrorString(FormatString("The local ids of '%s' do not fit the instance id range; the file is not loaded.",
                                     path.c_str()));
            return true;
        }
        m_Remapper->ReserveInstanceIDs(2);
        const InstanceID first = m_Remapper->GetHighestInstanceID();
        m_Remapper->ReserveInstanceIDs(2 * largest);
        m_Remapper->SetReservedRange(first, m_Remapper->GetHighestInstanceID(), index);
        for (size_t i = 0; i < ids.size(); ++i)
            instanceIDs[i] = (InstanceID)(first + 2 * ids[i]);
    }
    else
    {
        for (size_t i = 0; i < ids.size(); ++i)
        {
            InstanceID id = m_Remapper->InstanceIDForKey(PersistentObjectKey{index, ids[i]});
            if (FindLoadedObject(id, held) || FindObjectInRegistry(id))
                id = 0;
            instanceIDs[i] = id;
        }
    }

    // Whole-file reads go through a larger block.
    void* memory = AllocateWithLabel(sizeof(FileCacherRead), kMemTempAlloc, alignof(FileCacherRead));
    FileCacherRead* bigReader = new (memory) FileCacherRead(kMemTempAlloc, file->GetPathName(), kWholeFileBlockSize, true);
    CacheReaderBase* previousReader = file->ExchangeBlockReader(bigReader);

    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (m_StopLoading)
            break;
        if (progress)
            progress->Advance();
        if (outIDs)
            outIDs[i] = instanceIDs[i];
        if (instanceIDs[i] == 0)
            continue;
        // An object read earlier in this pass may have brought this one in
        // already (a script host resolves its script while it is made): it is
        // live, and reading it again would make a second object for its id.
        if (FindObjectInRegistry(instanceIDs[i]) != nullptr)
            continue;
        Object* object = ReadAndRecordObject(instanceIDs[i], PersistentObjectKey{index, ids[i]}, file, !reserve, held);
        if (progress)
            progress->Report(object);
    }

    file->ExchangeBlockReader(previousReader);
    bigReader->~FileCacherRead();
    FreeWithLabel(bigReader, kMemTempAlloc);

    LoadPendingObjects(held);
    if (reserve)
        m_Remapper->ClearReservedRange();
    return false;
}

bool PersistentManager::LoadFileCompletelyAndIntegrate(const core::string& path)
{
    ScopedMutexLock lock(m_Lock1);
    LoadProgress progress;
    const bool failed = LoadObjectsOfFile(path, nullptr, nullptr, -1, 0, &progress, kPersistentManagerLock);
    IntegrateAllLoadedObjects();
    return failed;
}

int PersistentManager::LoadFileCompletely(const core::string& path) { return LoadFileCompletelyAndIntegrate(path) ? 1 : 0; }

bool PersistentManager::ReloadFromDisk(Object& object)
{
    ScopedMutexLock lock(m_Lock1);
    const PersistentObjectKey key = m_Remapper->KeyForInstanceID(object.GetInstanceID());
    if (key.fileIndex == -1)
    {
        ErrorStringWithInstanceID("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file = GetSerializedFileHoldingObject(key);
    if (!file)
    {
        ErrorStringWithInstanceID("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    m_FileBeingRead = key.fileIndex;
    file->ReadObject(key.localIdentifier, 1, true, object, nullptr, nullptr);
    object.PostLoadAssetWork();
    m_FileBeingRead = -1;
    object.AwakeAfterLoad(3);
    LoadAndIntegratePending(kPersistentManagerLock);
    return true;
}

// ---------------------------------------------------------------------------
// PathNamePersistentManager

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label) : PersistentManager(label) {}

PathNamePersistentManager::~PathNamePersistentManager() {}

int32_t PathNamePersistentManager::IndexForPath(const core::string& path, bool create)
{
    const core::string lower = ToLowerAscii(path);
    // Lock 1 first: the new index and its slot are added together.
    ScopedMutexLock managerLock(ManagerLock());
    {
        ScopedMutexLock lock(m_PathLock);
        auto found = m_PathToIndex.find(lower);
        if (found != m_PathToIndex.end())
            return found->second;
        if (!create)
            return -1;
        const int32_t index = (int32_t)m_Paths.size();
        m_PathToIndex.emplace(lower, index);
        m_Paths.push_back(path);
    }
    AddFileSlot();
    return (int32_t)m_Paths.size() - 1;
}

int32_t PathNamePersistentManager::IndexForFileIdentifier(const FileIdentifier& identifier, int options)
{
    return IndexForPath(identifier.pathName, (options & 1) != 0);
}

core::string PathNamePersistentManager::PathForIndex(int32_t index) const
{
    ScopedMutexLock lock(m_PathLock);
    return index >= 0 && (size_t)index < m_Paths.size() ? m_Paths[index] : core::string();
}

FileIdentifier PathNamePersistentManager::FileIdentifierForIndex(int32_t index) const
{
    FileIdentifier identifier;
    identifier.pathName = PathForIndex(index);
    return identifier;
}

// ---------------------------------------------------------------------------
// The process-wide instance

void CreatePersistentManager()
{
    if (g_PersistentManager)
        return;
    void* memory = AllocateWithLabel(sizeof(PathNamePersistentManager), kMemManager, alignof(PathNamePersistentManager));
    g_PersistentManager = new (memory) PathNamePersistentManager(kMemManager);
    SetPersistentManager(g_PersistentManager);
    // The types are registered by now; files may name their former ids.
    BuildClassIDRemapTable();
    if (!g_TypeTreeConversionsRegistered)
    {
        g_TypeTreeConversionsRegistered = true;
        RegisterAllowedTypeConversions();
    }
}

PersistentManager& GetPersistentManager() { return *g_PersistentManager; }
PersistentManager* GetPersistentManagerIfExists() { return g_PersistentManager; }

void DestroyPersistentManager()
{
    if (!g_PersistentManager)
        return;
    SetPersistentManager(nullptr);
    ClearClassIDRemapTable();
    g_PersistentManager->~PersistentManager();
    FreeWithLabel(g_PersistentManager, kMemManager);
    g_PersistentManager = nullptr;
}
