/*
 * Mounts bundle archives, finds and loads the bundle object inside them, and keeps tables of the
 * loaded bundles by instance id, name and scene. LoadFromFile publishes a record, LoadAsset notes
 * in it what was loaded, and Unload withdraws it from the tables before destroying anything.
 * m_LoadMutex lets one load or unload run at a time, m_Lock guards the tables, and each record's
 * objectsMutex guards its object list; they are taken in that order. Helpers such as
 * FindBundleByName, FindRecord and FindStreamedScene take no lock and rely on the caller for it.
 * The rest creates the process-wide manager on demand and offers it to the engine through a
 * replaceable interface.
 */
#include "Modules/AssetBundle/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
    // The first form names the archive file system itself, the second starts the paths of files
    // inside it.
    const char kArchiveRoot[] = "archive:";
    const char kArchivePrefix[] = "archive:/";

    // Releases the lock on every way out of a block, including the early returns in the lookups
    // below.
    struct ReadScope
    {
        explicit ReadScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~ReadScope() { m_Lock.ReadUnlock(); }
        ReadWriteLock& m_Lock;
    };
    struct WriteScope
    {
        explicit WriteScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~WriteScope() { m_Lock.WriteUnlock(); }
        ReadWriteLock& m_Lock;
    };

    // Returns a lowered copy for use as a key in the scene tables, which makes scene lookups
    // ignore the case of A to Z.
    core::string LowerAscii(const core::string& text)
    {
        core::string lowered(text.c_str(), text.size(), kMemTempAlloc);
        for (size_t i = 0; i < lowered.size(); ++i)
            if (lowered[i] >= 'A' && lowered[i] <= 'Z')
                lowered[i] = (char)(lowered[i] + ('a' - 'A'));
        return lowered;
    }

    bool StartsWithIgnoringCase(const core::string& text, const char* prefix)
    {
        return BeginsWithCaseInsensitive(text.c_str(), prefix);
    }

    bool EndsWithIgnoringCase(const core::string& text, const char* suffix)
    {
        return EndsWithCaseInsensitive(text.c_str(), text.size(), suffix, std::strlen(suffix));
    }

    // Builds an object in labelled memory, aligned to 16 bytes or more if the type asks for it.
    // DeleteWithLabel must later get the same label.
    template<class T, class... Args>
    T* NewWithLabel(MemLabelId label, Args&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16);
        return new (memory) T(static_cast<Args&&>(args)...);
    }

    template<class T>
    void DeleteWithLabel(T* object, MemLabelId label)
    {
        // Null is accepted and ignored.
        if (!object)
            return;
        object->~T();
        FreeWithLabel(object, label);
    }

    // The name a bundle's archive is mounted under: its first serialized
    // file (the builder names it uniquely per bundle), else its first node.
    bool ReadArchiveName(const core::string& path, core::string& name)
    {
        // This reader only looks at the directory and is not mounted. It is counted by reference,
        // so it is given up with Release, on failure as well.
        ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile, kMemFile);
        FileEntryData entry(path.c_str());
        const bool opened = reader->Open(entry, 0, true, true) == 0;
        if (opened)
        {
            for (const ArchiveNode& node : reader->GetNodes())
            {
                if (node.flags & kArchiveNodeSerializedFile)
                {
                    name = node.path;
                    break;
                }
            }
            // Relies on the caller passing an empty name: a name left from before would count as
            // found and suppress this fallback.
            if (name.empty() && !reader->GetNodes().empty())
                name = reader->GetNodes()[0].path;
        }
        reader->Release();
        // True can come with an empty name, when the archive opens but lists no nodes;
        // LoadFromFile checks for that.
        return opened;
    }
}

// ---------------------------------------------------------------------------

AssetBundleManager::AssetBundleManager(MemLabelId label)
    : m_Label(label), m_Archives(nullptr), m_MountedIn(nullptr)
{
    // The archive file system is only created here. It joins the global file system at the first
    // load, in MountArchiveSystem.
    m_Archives = NewWithLabel<ArchiveFileSystem>(kMemFile, kMemFile, kArchiveRoot, false);
}

AssetBundleManager::~AssetBundleManager()
{
    // CloseRecord deletes each record but leaves the tables alone, so the loop's iterator stays
    // valid; the maps are cleared afterwards because their pointers are then dead.
    for (auto& item : m_LoadedBundles)
        CloseRecord(item.second);
    m_LoadedBundles.clear();
    m_BundlesByName.clear();
    m_ScenesByPath.clear();
    m_BundlesBySceneName.clear();
    // Unmounts only from the file system it was mounted in, and only while that is still the
    // current one, since the stored pointer could otherwise be stale. This comes before the
    // archive system itself is deleted.
    if (m_MountedIn && m_MountedIn == GetFileSystem())
        m_MountedIn->Unmount(m_Archives);
    DeleteWithLabel(m_Archives, kMemFile);
}

AssetBundle* AssetBundleManager::FindBundleByName(const core::string& name) const
{
    // A binary search, which depends on AddBundleTables keeping the list sorted by the same strcmp
    // order.
    auto found = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                                  [](const NamedBundle& entry, const core::string& key) {
                                      return std::strcmp(entry.first.c_str(), key.c_str()) < 0;
                                  });
    if (found == m_BundlesByName.end() || std::strcmp(found->first.c_str(), name.c_str()) != 0)
        return nullptr;
    return found->second;
}

LoadedAssetBundle* AssetBundleManager::FindRecord(const AssetBundle* bundle) const
{
    if (!bundle)
        return nullptr;
    // The id finds the record and the pointer confirms it, so a different bundle object under the
    // same id is not mistaken for this one. The bundle must still be alive, as its id is read from
    // it.
    auto found = m_LoadedBundles.find(bundle->GetInstanceID());
    return found == m_LoadedBundles.end() || found->second->bundle != bundle ? nullptr : found->second;
}

size_t AssetBundleManager::GetLoadedBundleCount()
{
    ReadScope lock(m_Lock);
    return m_LoadedBundles.size();
}

// ---------------------------------------------------------------------------
// Streamed scenes

bool AssetBundleManager::FindStreamedScene(const core::string& name, AssetBundle*& bundle, core::string& scenePath) const
{
    // The outputs are reset first: GetStreamedSceneFiles ignores the result and tells failure by
    // the null bundle.
    bundle = nullptr;
    scenePath.clear();
    // A name without a slash is a bare scene name and is looked up without regard to case.
    if (name.find('/') == core::string::npos)
    {
        auto found = m_BundlesBySceneName.find(LowerAscii(name));
        if (found == m_BundlesBySceneName.end())
            return false;
        bundle = found->second.bundle;
        // The container is walked to get the path in its stored spelling, because FindSceneFile
        // compares exactly. If no entry matches, the path stays empty and the result is still
        // true.
        for (const auto& entry : bundle->m_Container)
        {
            const core::string sceneName = DeletePathNameExtension(GetLastPathNameComponent(entry.first));
            if (sceneName.size() == name.size() && StrICmp(sceneName.c_str(), name.c_str()) == 0)
            {
                scenePath = entry.first;
                break;
            }
        }
        return true;
    }

    core::string path(name.c_str(), name.size(), kMemTempAlloc);
    if (!(StartsWithIgnoringCase(path, "Assets/") && EndsWithIgnoringCase(path, ".vezoz")))
    {
        // Completes a partial path: "Levels/Intro" becomes "Assets/Levels/Intro.vezoz". The two
        // parts are checked separately, so a path that has one of them gets only the other.
        if (!StartsWithIgnoringCase(path, "Assets/"))
            path = "Assets/" + path;
        if (!EndsWithIgnoringCase(path, ".vezoz"))
            path += ".vezoz";
    }
    auto found = m_ScenesByPath.find(LowerAscii(path));
    if (found == m_ScenesByPath.end())
        return false;
    bundle = found->second.bundle;
    scenePath = found->second.scenePath;
    return true;
}

bool AssetBundleManager::GetStreamedSceneFiles(const core::string& name, core::string& scenePath, core::string& sceneFile,
                                               core::string& sharedAssetsFile)
{
    // The strings needed after the lock are copied out inside the block, so the paths can be put
    // together without holding it.
    core::string fileName;
    core::string prefix;
    {
        ReadScope lock(m_Lock);
        AssetBundle* bundle = nullptr;
        FindStreamedScene(name, bundle, scenePath);
        ArchiveStorageReader* archive = bundle ? bundle->GetArchive() : nullptr;
        if (!archive || !archive->IsDirectoryLoaded() || archive->GetNodes().empty())
            return false;
        core::string archiveName = archive->GetMountPrefix();
        // The mount prefix was given with a closing slash in LoadFromFile; it is removed to leave
        // the bare archive name.
        if (!archiveName.empty() && archiveName.back() == '/')
            archiveName.pop_back();
        prefix = AppendPathName(core::string(kArchivePrefix), archiveName);
        // A scene without a stored file name falls back to a built one: "Levels/Intro.vezoz" gives
        // "BuildPlayer-Intro". The extension is dropped only if it is the scene extension, so a
        // dot inside a scene name survives.
        if (scenePath.empty() || !bundle->FindSceneFile(scenePath, fileName))
        {
            core::string last = GetLastPathNameComponent(name);
            if (StrICmp(GetPathNameExtension(last).c_str(), "vezoz") == 0)
                last = DeletePathNameExtension(last);
            fileName = "BuildPlayer-" + last;
        }
    }
    // "archive:/" joined with a name already ends in "/"; AppendPathName
    // keeps exactly one separator.
    sceneFile = AppendPathName(prefix, fileName);
    sharedAssetsFile = AppendPathNameExtension(sceneFile, "sharedAssets");
    return true;
}

// ---------------------------------------------------------------------------
// Dependencies and loaded objects

void AssetBundleManager::CollectDependencies(const StringVector& bundleNames, dynamic_array<int32_t>& ids, int sortFlag)
{
    if (ids.empty())
        return;
    // An object still to be expanded, the bundle whose preload list named it, and the names of the
    // bundles to search if that one does not hold it.
    struct Pending
    {
        int32_t id;
        AssetBundle* bundle;
        StringVector names;
    };
    // This set does two jobs: it is the final result, and it stops an object from being expanded
    // twice, which ends the walk when bundles or objects refer to each other in a circle.
    std::set<int32_t> visited;
    std::vector<Pending> pending;

    auto visit = [&](int32_t id, AssetBundle* bundle, const StringVector& names) {
        if (!visited.insert(id).second)
            return;
        bool live;
        {
            // An object that is already live stays in the result but is not expanded, so its
            // preload list is not followed. The registry mutex is held just for this one lookup.
            ScopedMutexLock registry(GetObjectRegistryMutex());
            live = FindObjectInRegistry(id) != nullptr;
        }
        if (!live)
            pending.push_back(Pending{id, bundle, names});
    };

    // The starting objects have no bundle yet and are searched in the names the caller gave.
    for (int32_t id : ids)
        visit(id, nullptr, bundleNames);

    dynamic_array<int32_t> collected(kMemTempAlloc);
    while (!pending.empty())
    {
        // Moved out before the pop, since visit adds to the same vector later in this round and
        // could move its elements.
        Pending top = std::move(pending.back());
        pending.pop_back();
        collected.clear();
        AssetBundle* holder = nullptr;
        {
            ReadScope lock(m_Lock);
            // The bundle that listed the object is tried first, then the named ones in order. A
            // failed try appends nothing, so the next starts with an empty list.
            if (top.bundle && top.bundle->CollectPreloadForAsset(top.id, collected))
                holder = top.bundle;
            else
            {
                for (const core::string& name : top.names)
                {
                    AssetBundle* candidate = FindBundleByName(name);
                    if (candidate && candidate->CollectPreloadForAsset(top.id, collected))
                    {
                        holder = candidate;
                        break;
                    }
                }
            }
        }
        // An object that none of these bundles holds remains in the result without anything added
        // for it.
        if (!holder)
            continue;
        StringVector dependencies;
        for (const SharedNameString& dependency : holder->m_Dependencies)
            dependencies.emplace_back(dependency.c_str());
        // The objects found may live in the holder or in its direct dependencies, so those names
        // travel with them. If A depends on B and an asset of A preloads object 7, then 7 is
        // searched in A and then in B, and what B adds is searched in B and B's own dependencies.
        for (int32_t id : collected)
            visit(id, holder, dependencies);
    }

    // The caller's list is replaced, not extended. Its original ids are in the set and so come
    // back, each once.
    ids.clear();
    for (int32_t id : visited)
        ids.push_back(id);
    SortInstanceIDsInFileLoadOrder(ids, sortFlag);
}

void AssetBundleManager::CollectLoadedBundleObjects(dynamic_array<int32_t>& ids)
{
    ReadScope lock(m_Lock);
    if (m_LoadedBundles.empty())
        return;
    // The set removes repeats between bundles. Ids that were already in the caller's array are not
    // compared.
    std::set<int32_t> all;
    for (const auto& item : m_LoadedBundles)
    {
        // m_Lock alone is not enough here, because LoadAsset extends the list while holding only
        // the record's own mutex.
        ScopedMutexLock objects(item.second->objectsMutex);
        all.insert(item.second->objects.begin(), item.second->objects.end());
    }
    for (int32_t id : all)
        ids.push_back(id);
}

void SortInstanceIDsInFileLoadOrder(dynamic_array<int32_t>& ids, int)
{
    PersistentManager* manager = GetPersistentManagerIfExists();
    // Without a manager there are no file positions to sort by, and the order stays as it is.
    if (!manager)
        return;
    // The keys are fetched once before sorting, so the comparison does not have to ask the manager
    // again.
    std::vector<std::pair<PersistentObjectKey, int32_t> > keyed;
    keyed.reserve(ids.size());
    for (int32_t id : ids)
        keyed.emplace_back(manager->KeyForInstanceID(id), id);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Objects with a file come first, in key order; those without one (a negative file index)
        // follow in the order they had. File indices 2, -1, 0 come out as 0, 2, -1. Two objects
        // without a file compare as equal, which the stable sort needs to keep their order.
        const bool aFiled = a.first.fileIndex >= 0, bFiled = b.first.fileIndex >= 0;
        if (aFiled != bFiled)
            return aFiled;
        return aFiled && a.first < b.first;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        ids[i] = keyed[i].second;
}

// ---------------------------------------------------------------------------
// Tables

void AssetBundleManager::AddBundleTables(LoadedAssetBundle* record)
{
    // The caller must hold the write lock, and the bundle must already be read, since its name,
    // container and scene flag are used here.
    AssetBundle* bundle = record->bundle;
    m_LoadedBundles[bundle->GetInstanceID()] = record;
    NamedBundle named(bundle->m_AssetBundleName, bundle);
    // Inserting at the lower bound keeps the list sorted for the search in FindBundleByName.
    auto position = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), named,
                                     [](const NamedBundle& a, const NamedBundle& b) {
                                         return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
                                     });
    m_BundlesByName.insert(position, named);
    if (!bundle->m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle->m_Container)
    {
        // Assignment replaces an entry of the same key, so when two bundles hold the same scene
        // the one loaded last is found.
        m_ScenesByPath[LowerAscii(entry.first)] = SceneRecord{entry.first, bundle};
        const core::string sceneName = DeletePathNameExtension(GetLastPathNameComponent(entry.first));
        m_BundlesBySceneName[LowerAscii(sceneName)] = SceneRecord{entry.first, bundle};
    }
}

void AssetBundleManager::RemoveBundleTables(LoadedAssetBundle* record)
{
    AssetBundle* bundle = record->bundle;
    m_LoadedBundles.erase(bundle->GetInstanceID());
    // Compares the pointer, not the name, so removal does not depend on the name still being the
    // one it was sorted under.
    m_BundlesByName.erase(std::remove_if(m_BundlesByName.begin(), m_BundlesByName.end(),
                                         [&](const NamedBundle& entry) { return entry.second == bundle; }),
                          m_BundlesByName.end());
    // Only entries that still point to this bundle go; one that a later bundle has taken over
    // stays. Erasing returns the next iterator, so the loop does not step over an element.
    for (SceneMap* map : {&m_ScenesByPath, &m_BundlesBySceneName})
        for (auto it = map->begin(); it != map->end();)
            it = it->second.bundle == bundle ? map->erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// Loading

bool AssetBundleManager::MountArchiveSystem()
{
    GlobalFileSystem* fs = GetFileSystem();
    if (!fs)
        return false;
    // Repeated calls for the same file system do nothing. If the global file system has been
    // exchanged, the archives are mounted in the new one.
    if (m_MountedIn == fs)
        return true;
    fs->Mount(m_Archives);
    m_MountedIn = fs;
    return true;
}

AssetBundle* AssetBundleManager::LoadFromFile(const core::string& path)
{
    // Held through the whole load, so no second load can come between the checks for duplicates
    // and the mounting.
    ScopedMutexLock loading(m_LoadMutex);
    PersistentManager* persistent = GetPersistentManagerIfExists();
    if (!persistent || !MountArchiveSystem())
    {
        ErrorString(FormatString("Unable to load the AssetBundle '%s': the file system is not running.", path.c_str()));
        return nullptr;
    }
    // The absolute form lets the same file be recognized when it is asked for under two relative
    // paths.
    const core::string archivePath = ToAbsoluteFilePath(path);
    if (m_Archives->FindArchive(archivePath.c_str()))
    {
        ErrorString(FormatString("The AssetBundle '%s' can't be loaded because it is already loaded.", path.c_str()));
        return nullptr;
    }
    core::string archiveName;
    if (!ReadArchiveName(archivePath, archiveName))
    {
        ErrorString(FormatString("Unable to read the AssetBundle '%s'.", path.c_str()));
        return nullptr;
    }
    // The name becomes a single folder under the archive root, so it may neither be empty nor
    // contain a slash.
    if (archiveName.empty() || archiveName.find('/') != core::string::npos)
    {
        ErrorString(FormatString("The AssetBundle '%s' holds no files it could be mounted under.", path.c_str()));
        return nullptr;
    }
    {
        // Catches a copy of a loaded bundle at another path: the path check above does not see it,
        // but its files would be mounted under the same name.
        ReadScope lock(m_Lock);
        for (const auto& item : m_LoadedBundles)
        {
            if (item.second->archiveName == archiveName)
            {
                ErrorString(FormatString("The AssetBundle '%s' can't be loaded because another AssetBundle with the "
                                         "same files is already loaded.",
                                         path.c_str()));
                return nullptr;
            }
        }
    }
    if (!m_Archives->MountArchive(archivePath.c_str(), (archiveName + "/").c_str()))
    {
        ErrorString(FormatString("Unable to read the AssetBundle '%s'.", path.c_str()));
        return nullptr;
    }
    ArchiveStorageReader* archive = m_Archives->FindArchive(archivePath.c_str());

    // From here on the archive is mounted, so each failure must go through CloseRecord, which
    // unmounts it and deletes the record.
    LoadedAssetBundle* record = NewWithLabel<LoadedAssetBundle>(m_Label, m_Label);
    record->archivePath = archivePath;
    record->archiveName = archiveName;
    // For an archive named after its first serialized file "main", that file becomes
    // "archive:/main/main".
    const core::string prefix = kArchivePrefix + archiveName + "/";
    InstanceID bundleID = 0;
    for (const ArchiveNode& node : archive->GetNodes())
    {
        if (!(node.flags & kArchiveNodeSerializedFile))
            continue;
        const core::string filePath = prefix + node.path;
        // Every serialized file is noted, also after the bundle object has been found, because
        // CloseRecord must close them all.
        record->serializedFiles.push_back(filePath);
        SerializedFile* file = persistent->GetSerializedFileForPath(filePath, 0);
        if (!file || bundleID != 0)
            continue;
        for (const ObjectTableEntry& object : file->GetObjects())
        {
            const RuntimeTypeRecord* type = file->GetEngineTypeForObject(object);
            // Takes the first object whose type is exactly AssetBundle; the later files are opened
            // but no longer searched.
            if (type == AssetBundle::GetTypeStatic())
            {
                bundleID = persistent->InstanceIDForPathAndLocalID(filePath, object.pathID);
                break;
            }
        }
    }

    Object* loaded = bundleID != 0 ? persistent->LoadPersistentObject(bundleID) : nullptr;
    AssetBundle* bundle = loaded && loaded->Is<AssetBundle>() ? static_cast<AssetBundle*>(loaded) : nullptr;
    if (!bundle)
    {
        ErrorString(FormatString("The file '%s' is not a valid AssetBundle.", path.c_str()));
        // An object that was loaded but is no bundle is destroyed before its file is closed.
        if (loaded)
            DestroyObjectNoPersistentCheck(loaded);
        CloseRecord(record);
        return nullptr;
    }
    record->bundle = bundle;
    // The bundle takes its own reference to the archive, which its destructor gives back.
    bundle->SetArchive(archive);

    bool duplicate;
    {
        WriteScope lock(m_Lock);
        // The bundle's own name is known only now that the object has been read. Check and
        // insertion share one write lock, so readers never see two bundles of one name.
        duplicate = FindBundleByName(core::string(bundle->m_AssetBundleName.c_str())) != nullptr;
        if (!duplicate)
        {
            for (const core::string& file : record->serializedFiles)
                persistent->RetainPath(file, true);
            AddBundleTables(record);
        }
    }
    if (duplicate)
    {
        ErrorString(FormatString("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files "
                                 "is already loaded.",
                                 path.c_str()));
        // The bundle goes first because it still holds a reference to the archive that CloseRecord
        // unmounts.
        DestroyObjectNoPersistentCheck(bundle);
        CloseRecord(record);
        return nullptr;
    }
    return bundle;
}

Object* AssetBundleManager::LoadAsset(AssetBundle& bundle, const core::string& path, const RuntimeTypeRecord* type)
{
    // The record stays valid: unloading waits for this.
    ScopedMutexLock loading(m_LoadMutex);
    LoadedAssetBundle* record;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    InstanceID assetID = 0;
    {
        ReadScope lock(m_Lock);
        // A bundle this manager did not load, or has already unloaded, has no record and yields
        // null.
        record = FindRecord(&bundle);
        if (!record)
            return nullptr;
        const AssetBundle::AssetRange range = bundle.FindInContainer(path);
        for (auto it = range.first; it != range.second; ++it)
        {
            const InstanceID candidate = it->second.asset.GetInstanceID();
            const RuntimeTypeRecord* stored = bundle.GetStoredTypeOfAsset(candidate);
            // When a type is asked for, an asset whose stored type is not known is passed over
            // too.
            if (type && !(stored && stored->IsDerivedFrom(type)))
                continue;
            assetID = candidate;
            // Only the first fitting entry is used. Several assets may share a path, and the type
            // then decides between them.
            bundle.CollectPreloadRange(it->second, ids);
            break;
        }
    }
    if (assetID == 0)
        return nullptr;
    // The asset is sorted in with its preload objects, so it is not necessarily the last to load.
    // It may appear twice if its own range lists it.
    ids.push_back(assetID);
    SortInstanceIDsInFileLoadOrder(ids, 0);
    // Loading runs without m_Lock, so other threads can go on using the tables meanwhile.
    for (int32_t id : ids)
        PPtr<Object>(id).Resolve();
    {
        // Remembers what was loaded so that Unload can destroy it. The search keeps each id once,
        // also over repeated loads of assets that share objects.
        ScopedMutexLock objects(record->objectsMutex);
        for (int32_t id : ids)
            if (std::find(record->objects.begin(), record->objects.end(), id) == record->objects.end())
                record->objects.push_back(id);
    }
    return PPtr<Object>(assetID).Resolve();
}

void AssetBundleManager::CloseRecord(LoadedAssetBundle* record)
{
    // Expects the record to be out of the tables, or about to be dropped with them, and does not
    // touch the bundle object.
    PersistentManager* persistent = GetPersistentManagerIfExists();
    if (persistent)
    {
        for (const core::string& file : record->serializedFiles)
        {
            persistent->RetainPath(file, false);
            persistent->UnloadSerializedFile(file, 1);
        }
    }
    // The serialized files are closed before this because they are read from the archive. The
    // record goes last, as its path is still needed here.
    m_Archives->UnmountArchive(record->archivePath.c_str());
    DeleteWithLabel(record, m_Label);
}

void AssetBundleManager::Unload(AssetBundle* bundle, bool unloadAllLoadedObjects)
{
    ScopedMutexLock loading(m_LoadMutex);
    LoadedAssetBundle* record;
    {
        WriteScope lock(m_Lock);
        record = FindRecord(bundle);
        if (!record)
            return;
        // Taken out of the tables first, so that no lookup by name or scene can reach the bundle
        // while it is being destroyed. If the flag below is false, the objects loaded from it stay
        // alive.
        RemoveBundleTables(record);
    }
    if (unloadAllLoadedObjects)
    {
        // Destroyed without leaving the file's table: loading the bundle
        // again reads them again.
        ScopedMutexLock objects(record->objectsMutex);
        // Works on a copy, to which the ids from the files are added; an id may therefore appear
        // twice.
        std::vector<int32_t> ids(record->objects.begin(), record->objects.end());
        // Also whatever else was read from the bundle's files (an object a
        // reference loaded, or one a damaged preload list left out): kept
        // alive, it would point at the objects destroyed here.
        if (PersistentManager* persistent = GetPersistentManagerIfExists())
            for (const core::string& file : record->serializedFiles)
                if (SerializedFile* serialized = persistent->GetSerializedFileForPath(file, 0))
                    for (const ObjectTableEntry& entry : serialized->GetObjects())
                        ids.push_back(persistent->InstanceIDForPathAndLocalID(file, entry.pathID));
        DetachGameObjectsForUnload(ids.data(), ids.size());
        // Each id is looked up again right before use, so one whose object is already gone is
        // skipped. The bundle is left out because it is destroyed below and is still needed for
        // this comparison.
        for (int32_t id : ids)
            if (id != bundle->GetInstanceID())
                if (Object* object = FindObjectInRegistry(id))
                    DestroyObjectNoPersistentCheck(object);
        // The mutex is released at the end of this block, which must come before CloseRecord
        // deletes the record that contains it.
        record->objects.clear();
    }
    // Destroying the bundle drops its reference to the archive before the files are closed and the
    // archive is unmounted.
    DestroyObjectNoPersistentCheck(bundle);
    CloseRecord(record);
}

// ---------------------------------------------------------------------------
// The process-wide manager

namespace
{
    // Holds the memory of the manager, which is not built until GetAssetBundleManager is first
    // called.
    LazyStatic s_ManagerHolder(kMemManager, 16);
    InitCleanupNode s_ManagerNode;

    void* ConstructManager(void* memory, MemLabelId label) { return new (memory) AssetBundleManager(label); }

    void DestroyManagerAtCleanup(void*) { DestroyAssetBundleManager(); }

    // Its constructor adds the cleanup node during static initialization and its destructor takes
    // the node out again, so the node is not left registered after its storage ends.
    struct ManagerNodeRegistrar
    {
        ManagerNodeRegistrar()
        {
            RegisterInitCleanupNode(&s_ManagerNode, nullptr, DestroyManagerAtCleanup, kInitOrderDefault, nullptr);
        }
        ~ManagerNodeRegistrar() { UnregisterInitCleanupNode(&s_ManagerNode); }
    } s_ManagerNodeRegistrar;
}

AssetBundleManager& GetAssetBundleManager()
{
    void* manager = s_ManagerHolder.Get();
    if (!manager)
    {
        LazyStatic::SetNames(s_ManagerHolder, "Managers", "AssetBundleManager");
        manager = LazyStatic::Create(s_ManagerHolder, sizeof(AssetBundleManager), ConstructManager);
    }
    return *static_cast<AssetBundleManager*>(manager);
}

// Unlike GetAssetBundleManager this creates nothing and may return null, which lets the cleanup
// run without building a manager just to destroy it.
AssetBundleManager* GetAssetBundleManagerIfExists() { return static_cast<AssetBundleManager*>(s_ManagerHolder.Get()); }

void DestroyAssetBundleManager()
{
    if (AssetBundleManager* manager = GetAssetBundleManagerIfExists())
    {
        // The destructor is called by hand, since the object was built with placement new; the
        // holder then releases the memory. Without a manager nothing happens, so a second call is
        // allowed.
        manager->~AssetBundleManager();
        LazyStatic::Release(s_ManagerHolder);
    }
}

// ---------------------------------------------------------------------------
// The interface and the module

bool AssetBundleInterfaceImpl::GetStreamedSceneFiles(const core::string& name, core::string& scenePath,
                                                     core::string& sceneFile, core::string& sharedAssetsFile)
{
    return GetAssetBundleManager().GetStreamedSceneFiles(name, scenePath, sceneFile, sharedAssetsFile);
}

void AssetBundleInterfaceImpl::CollectDependencies(const StringVector& bundleNames, dynamic_array<int32_t>& ids,
                                                   int sortFlag)
{
    GetAssetBundleManager().CollectDependencies(bundleNames, ids, sortFlag);
}

void AssetBundleInterfaceImpl::CollectLoadedBundleObjects(dynamic_array<int32_t>& ids)
{
    GetAssetBundleManager().CollectLoadedBundleObjects(ids);
}

bool AssetBundleInterfaceImpl::IsAssetBundleType(const RuntimeTypeRecord* type)
{
    // An exact comparison: a type derived from AssetBundle does not count.
    return type == AssetBundle::GetTypeStatic();
}

bool AssetBundleInterfaceImpl::CollectPreloadDataForPath(Object* object, const core::string& path,
                                                         dynamic_array<int32_t>& ids)
{
    if (!object || !object->Is<AssetBundle>())
        return false;
    const AssetBundle& bundle = *static_cast<AssetBundle*>(object);
    const AssetBundle::AssetRange range = bundle.FindInContainer(path);
    // Gathers the ranges of all entries under the path, whereas LoadAsset uses only the first that
    // fits. The asset ids themselves are not added, and the result is true even if all ranges are
    // empty.
    for (auto it = range.first; it != range.second; ++it)
        bundle.CollectPreloadRange(it->second, ids);
    return range.first != range.second;
}

namespace
{
    AssetBundleInterfaceImpl s_Interface;
    // Installed by this module (not by someone else's SetIAssetBundle).
    bool s_Installed = false;
    // No component of this module requires another.
    ModuleComponentRequirements s_Requirements = {nullptr, 0};

    void InitializeModule()
    {
        // The flag makes a repeated start harmless: an interface set by someone else in the
        // meantime is not overwritten.
        if (s_Installed)
            return;
        SetIAssetBundle(&s_Interface);
        s_Installed = true;
    }
    void CleanupModule()
    {
        if (!s_Installed)
            return;
        // Removes the interface only if it is still this one, so a replacement installed later
        // survives the module's cleanup.
        if (GetIAssetBundle() == &s_Interface)
            SetIAssetBundle(nullptr);
        s_Installed = false;
    }
}

const ModuleComponentRequirements* AssetBundleModule::GetModuleComponentRequirements()
{
    // Returns the same static record on each call, set back to "no requirements" first; the caller
    // does not own it.
    s_Requirements.requirements = nullptr;
    s_Requirements.count = 0;
    return &s_Requirements;
}

void AssetBundleModule::ModuleLifecycleNoOp()
{
}

void RegisterAssetBundleModule()
{
    // Only registers the functions. The interface is set later, when InitializeModule is called.
    RegisterModuleLifecycle(AssetBundleModule::GetModuleComponentRequirements(), &AssetBundleModule::ModuleLifecycleNoOp, InitializeModule,
                            CleanupModule);
}

// Both parts are needed: the flag alone would still be true after another interface has replaced
// this one.
bool IsAssetBundleInterfaceInstalled() { return s_Installed && GetIAssetBundle() == &s_Interface; }
