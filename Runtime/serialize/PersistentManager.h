#pragma once

// The persistent manager: every serialized file it has heard of by a small
// file index, the translation between (file, local id) keys and instance
// ids, and the loading of objects from their files, on demand on the main
// thread or in batches on the loading thread.
//
// Locks: 1 the manager lock (file table, remapper, every object read), 2 the
// loaded-object table, 3 the retained path set. Lock 1 is always taken before
// lock 2. Operations taking lockFlags are told which locks the caller holds
// and take and release only the missing ones.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

class SerializedFile;
class TypeTree;
class LoadedObjectAwakeQueue;

enum PersistentManagerLockFlags : int
{
    kPersistentManagerNoLock = 0,
    kPersistentManagerLock = 1,
    kLoadedObjectTableLock = 2,
};

// Options of LoadObjectsOfFile.
enum LoadObjectsOfFileOptions : int
{
    // Give the file's objects ids from one range reserved for it.
    kLoadReserveInstanceIDs = 1 << 1,
    // Objects referenced while reading are produced and read too.
    kLoadDependenciesImmediately = 1 << 2,
};

struct PersistentObjectKey
{
    int32_t fileIndex = -1;
    int64_t localIdentifier = 0;

    friend bool operator<(const PersistentObjectKey& a, const PersistentObjectKey& b)
    {
        return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.localIdentifier < b.localIdentifier;
    }
    friend bool operator==(const PersistentObjectKey& a, const PersistentObjectKey& b)
    {
        return a.fileIndex == b.fileIndex && a.localIdentifier == b.localIdentifier;
    }
};

struct FileIdentifier
{
    core::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

class InstanceIDRemapper
{
public:
    InstanceIDRemapper();

    // {-1, 0} when the id has no key.
    PersistentObjectKey KeyForInstanceID(InstanceID id) const;
    // 0 for file index -1; a new id for a new key.
    InstanceID InstanceIDForKey(const PersistentObjectKey& key);
    // False when count more ids would pass the largest instance id.
    bool CanReserveInstanceIDs(int64_t count) const;
    // Logs the overflow error and ends the process when the ids run out.
    void ReserveInstanceIDs(int64_t count);
    void SetReservedRange(InstanceID first, InstanceID last, int32_t fileIndex);
    void ClearReservedRange() { SetReservedRange(0, 0, -1); }
    void RemoveInstanceID(InstanceID id);
    InstanceID GetHighestInstanceID() const { return m_HighestInstanceID; }
    // Whether any id mapped to a key of the file passes the test.
    bool AnyInstanceIDOfFile(int32_t fileIndex, bool (*test)(InstanceID, void*), void* userData) const;
    size_t GetMappedCount() const { return m_KeyToID.size(); }

private:
    typedef std::pair<const PersistentObjectKey, InstanceID> KeyEntry;
    typedef std::pair<const InstanceID, PersistentObjectKey> IDEntry;
    std::map<PersistentObjectKey, InstanceID, std::less<PersistentObjectKey>, stl_allocator<KeyEntry, kMemSerializationId> >
        m_KeyToID;
    std::map<InstanceID, PersistentObjectKey, std::less<InstanceID>, stl_allocator<IDEntry, kMemSerializationId> > m_IDToKey;
    InstanceID m_HighestInstanceID;
    InstanceID m_ReservedFirst;
    InstanceID m_ReservedLast;
    int32_t m_ReservedFileIndex;
};

struct LoadedObjectRecord
{
    InstanceID instanceID = 0;
    const TypeTree* storedTypeTree = nullptr;
    Object* object = nullptr;
    bool readThroughTypeTree = false;
    bool readComplete = false;
    bool requested = false;
};

struct ObjectLoadRequest
{
    int32_t fileIndex;
    int64_t localIdentifier;
    // 0: skip.
    uint32_t instanceID;
};

typedef void (*LoadProgressCallback)(Object* object, void* userData);

struct LoadProgress
{
    float* progress = nullptr;
    float scale = 1.0f;
    float totalObjects = 0.0f;
    float objectsDone = 0.0f;
    std::vector<std::pair<LoadProgressCallback, void*>, stl_allocator<std::pair<LoadProgressCallback, void*>, kMemSerializationId> >
        callbacks;

    void Advance();
    void Report(Object* object) const;
};

struct SerializedFileSlot
{
    SerializedFile* file = nullptr;
    int64_t highestPathID = 0;
    dynamic_array<int64_t>* removedPathIDs = nullptr;
    int loadResult = 0;

    bool IsRemoved(int64_t pathID) const;
};

// Returns a managed wrapper to connect to a freshly produced object, or null.
typedef void* (*ObjectCreatedCallback)(void* userData, InstanceID id, const RuntimeTypeRecord* type, Object* object);

class PersistentManager : public IPersistentManager
{
public:
    explicit PersistentManager(MemLabelId label);
    ~PersistentManager() override;

    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    virtual int32_t IndexForFileIdentifier(const FileIdentifier& identifier, int options) = 0;
    virtual int32_t IndexForPath(const core::string& path, bool create) = 0;
    virtual core::string PathForIndex(int32_t index) const = 0;
    virtual FileIdentifier FileIdentifierForIndex(int32_t index) const = 0;

    // The object model's entry points.
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override;
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) override;
    int32_t InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifierInFile) override;
    Object* FindLoadingObject(int32_t instanceID) override;
    bool IsObjectLoadable(int32_t instanceID) override;
    Object* LoadObjectByInstanceID(int32_t instanceID, int lockFlags) override;
    Object* LoadObjectForPPtr(int32_t instanceID) override;
    int LoadFileCompletely(const core::string& path) override;
    void LoadObjectList(const int32_t* instanceIDs, size_t count) override;
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;

    // Identity.
    void LocalIdentifierToInstanceID(int32_t fileIndex, const LocalSerializedObjectIdentifier& local, InstanceID& out,
                                     int lockFlags);
    LocalSerializedObjectIdentifier InstanceIDToLocalIdentifier(InstanceID id);
    PersistentObjectKey KeyForInstanceID(InstanceID id);
    InstanceIDRemapper& GetRemapper() { return *m_Remapper; }
    void SetActiveFileIndex(int32_t index) { m_ActiveFileIndex = index; }

    // Loading.
    Object* LoadPersistentObject(InstanceID id);
    void LoadObjectsByInstanceIDs(const InstanceID* ids, size_t count, LoadProgress* progress, bool sort, int lockFlags);
    // True when the file cannot be opened.
    bool LoadObjectsOfFile(const core::string& path, const int64_t* localIDs, InstanceID* outIDs, int count,
                           int options, LoadProgress* progress, int lockFlags);
    bool LoadFileCompletelyAndIntegrate(const core::string& path);
    bool ReloadFromDisk(Object& object);
    void LoadPendingObjects(int lockFlags);
    void LoadAndIntegratePending(int lockFlags);
    // The loading lock (recursive). A load on another thread that reads a file
    // and then takes its objects out of the table holds it across both: a
    // load of the main thread in between would integrate them all.
    Mutex& LoadingLock() { return m_Lock1; }

    // Integration (main thread).
    void IntegrateAllLoadedObjects();
    void IntegrateLoadedObjects(const InstanceID* ids, size_t count, LoadedObjectAwakeQueue& queue, int lockFlags);
    void CollectLoadedObjectsInAwakeOrder(dynamic_array<InstanceID>& out, int lockFlags);
    bool TryLockLoadedObjects();
    // The table's lock comes before the object registry's: whoever needs
    // both takes this one first.
    void LockLoadedObjects();
    void UnlockLoadedObjects();
    // Called with lock 2 held; releases it.
    void IntegrateLoadedObject(InstanceID id);

    // Queries.
    Object* FindLoadedObject(InstanceID id, int lockFlags);
    Object* FindReadyLoadedObject(InstanceID id);
    const RuntimeTypeRecord* GetEngineTypeForInstanceID(InstanceID id);
    // Per id its stored type (null when unknown) and, when asked, its key.
    void GetEngineTypesForInstanceIDs(const InstanceID* ids, size_t count, const RuntimeTypeRecord** outTypes,
                                      PersistentObjectKey* outKeys = nullptr);
    bool IsObjectAvailable(InstanceID id);
    size_t GetLoadedObjectCount();

    // File table.
    SerializedFileSlot& GetOrOpenSerializedFileSlot(int32_t index);
    SerializedFile* GetSerializedFile(int32_t index, int lockFlags);
    SerializedFile* GetSerializedFileForPath(const core::string& path, int lockFlags);
    void ListLoadableObjects(const core::string& path, dynamic_array<int64_t>& outLocalIDs,
                             dynamic_array<const RuntimeTypeRecord*>* outTypes = nullptr);
    void SetPathRemap(const core::string& from, const core::string& to);
    void UnloadUnusedSerializedFiles();
    void UnloadSerializedFile(const core::string& path, int mode);
    bool IsRetainedPath(const core::string& path);
    void RetainPath(const core::string& path, bool retain);
    size_t GetLoadedFileCount();
    int GetFileLoadResult(int32_t index);
    // The global file index that file id fileID of file index refers to, -1 when none.
    int32_t GlobalIndexForFileID(int32_t fileIndex, int32_t fileID);

    // External-file paths found in file data are followed only when they
    // are relative without ".." segments, or absolute under one of these roots.
    void AddTrustedRoot(const core::string& root);
    bool IsTrustedExternalPath(const core::string& path) const;

    void SetObjectCreatedCallback(ObjectCreatedCallback callback, void* userData);
    void SetStopLoading(bool stop) { m_StopLoading = stop; }

protected:
    // Appends an empty slot and file-id maps for a new index (under lock 1).
    void AddFileSlot();
    // Lock 1, for path look-ups that create indices.
    Mutex& ManagerLock() { return m_Lock1; }

private:
    // Takes an integrated object's record out of the loaded-object table
    // (its lock held); the table's buckets go once a load larger than the
    // smallest table has been integrated whole, instead of staying at the
    // largest load's size while nothing is loading.
    void EraseLoadedObject(IntKeyHashMap<LoadedObjectRecord>::iterator found);
    void ReleaseLoadedObjectTableWhenEmpty();

    // The file table and its maps live under the manager's label (the
    // process-wide manager is made under Manager).
    typedef std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemManagerId> >
        FileIDMap;
    struct FileIDMaps
    {
        FileIDMap globalToFileID;
        FileIDMap fileIDToGlobal;
    };
    struct PathRemap
    {
        core::string from;
        core::string to;
    };

    SerializedFile* GetSerializedFileHoldingObject(const PersistentObjectKey& key);
    // The object of the id in the read table, else the live one (`live` set),
    // else a new one recorded in the table.
    Object* FindOrProduceLoadedObject(SerializedFile& file, const PersistentObjectKey& key, InstanceID id, bool requested,
                                      bool* live = nullptr);
    Object* ProduceObject(SerializedFile& file, const PersistentObjectKey& key, InstanceID id);
    Object* ReadAndRecordObject(InstanceID id, const PersistentObjectKey& key, SerializedFile* file, bool persistent,
                                int lockFlags);
    Object* LoadObjectNow(InstanceID id);
    void RegisterFileReferences(int32_t index, SerializedFile& file);
    void UnloadSlot(int32_t index, bool freeRemovedList);
    static bool IsLiveOrLoading(InstanceID id, void* manager);
    void Lock(int needed, int held);
    void Unlock(int needed, int held);

    friend class PersistentManagerLockScope;

    // Deques: slots are handed out by reference while new ones are appended.
    std::deque<SerializedFileSlot, stl_allocator<SerializedFileSlot, kMemManagerId> > m_Slots;
    std::deque<FileIDMaps, stl_allocator<FileIDMaps, kMemManagerId> > m_FileIDMaps;
    InstanceIDRemapper* m_Remapper;
    int32_t m_FileBeingRead;
    int32_t m_ActiveFileIndex;
    IntKeyHashMap<LoadedObjectRecord> m_LoadedObjects;
    Mutex m_Lock1;
    Mutex m_Lock2;
    Mutex m_Lock3;
    bool m_LoadDependenciesImmediately;
    bool m_StopLoading;
    MemLabelId m_Label;
    ObjectCreatedCallback m_ObjectCreatedCallback;
    void* m_ObjectCreatedUserData;
    std::vector<PathRemap, stl_allocator<PathRemap, kMemSerializationId> > m_PathRemaps;
    std::set<core::string, core::StringLess, stl_allocator<core::string, kMemSerializationId> > m_RetainedPaths;
    std::vector<core::string, stl_allocator<core::string, kMemSerializationId> > m_TrustedRoots;
};

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label);
    ~PathNamePersistentManager() override;

    int32_t IndexForFileIdentifier(const FileIdentifier& identifier, int options) override;
    int32_t IndexForPath(const core::string& path, bool create) override;
    core::string PathForIndex(int32_t index) const override;
    FileIdentifier FileIdentifierForIndex(int32_t index) const override;

private:
    mutable Mutex m_PathLock;
    std::map<core::string, int32_t, core::StringLess, stl_allocator<std::pair<const core::string, int32_t>, kMemManagerId> >
        m_PathToIndex;
    std::vector<core::string, stl_allocator<core::string, kMemManagerId> > m_Paths;
};

// The process-wide manager: created at engine start without graphics,
// destroyed at player clean-up. Also installed as the object model's
// persistent manager.
void CreatePersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerIfExists();
void DestroyPersistentManager();

inline constexpr uint64_t kPersistentManagerBlockSize = 7168;
inline constexpr uint64_t kWholeFileBlockSize = 0x10000;
