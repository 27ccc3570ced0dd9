#pragma once
// The registry of loaded asset bundles and the engine-core interface it answers.
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"

// The module's registry of loaded asset bundles and the engine-core
// interface answered from it. Readers (scene loading on the loading thread,
// the unused-asset collector, dependency collection) hold the reader side of
// the manager's lock; loading and unloading bundles hold the writer side.
//
// Loading here is the least the engine needs until the loading thread's
// operations exist: a bundle file is mounted under "archive:/<name>/", its
// AssetBundle object is read through the persistent manager, assets are
// read on request with their preload objects, and unloading undoes all of
// it.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/SharedNameString.h"

class AssetBundle;
class ArchiveFileSystem;
class GlobalFileSystem;
struct RuntimeTypeRecord;

// One loaded bundle: where it came from and the objects it keeps alive.
struct LoadedAssetBundle
{
    explicit LoadedAssetBundle(MemLabelId label) : objects(label) {}

    AssetBundle* bundle = nullptr;
    core::string archivePath;
    core::string archiveName;
    // "archive:/<name>/<node>" of every serialized file of the archive.
    std::vector<core::string> serializedFiles;
    Mutex objectsMutex;
    dynamic_array<int32_t> objects;
};

class AssetBundleManager
{
public:
    explicit AssetBundleManager(MemLabelId label);
    ~AssetBundleManager();

    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // Exact byte-wise match; the caller holds the lock for reading.
    AssetBundle* FindBundleByName(const core::string& name) const;

    // The engine-core questions (IAssetBundle).
    bool GetStreamedSceneFiles(const core::string& sceneNameOrPath, core::string& scenePath, core::string& sceneFile,
                               core::string& sharedAssetsFile);
    void CollectDependencies(const StringVector& bundleNames, dynamic_array<int32_t>& ids, int sortFlag);
    void CollectLoadedBundleObjects(dynamic_array<int32_t>& ids);

    // Loading and unloading. A failed load logs why and returns null.
    AssetBundle* LoadFromFile(const core::string& path);
    // The first asset under the path (of the type or derived from it, when
    // a type is given), read with its preload objects; null when none.
    Object* LoadAsset(AssetBundle& bundle, const core::string& path, const RuntimeTypeRecord* type = nullptr);
    // Destroys the bundle object; with unloadAllLoadedObjects also every
    // object read through it. The archive is unmounted and its files closed.
    void Unload(AssetBundle* bundle, bool unloadAllLoadedObjects);

    size_t GetLoadedBundleCount();
    // The "archive:" file system the bundles are mounted in.
    ArchiveFileSystem* GetArchiveFileSystem() const { return m_Archives; }

    ReadWriteLock& GetLock() { return m_Lock; }

private:
    struct SceneRecord
    {
        core::string scenePath;
        AssetBundle* bundle;
    };
    typedef std::pair<SharedNameString, AssetBundle*> NamedBundle;
    typedef std::unordered_map<core::string, SceneRecord, std::hash<core::string>, std::equal_to<core::string>,
                               stl_allocator<std::pair<const core::string, SceneRecord>, kMemManagerId> >
        SceneMap;

    LoadedAssetBundle* FindRecord(const AssetBundle* bundle) const;
    bool FindStreamedScene(const core::string& name, AssetBundle*& bundle, core::string& scenePath) const;
    void AddBundleTables(LoadedAssetBundle* record);
    void RemoveBundleTables(LoadedAssetBundle* record);
    bool MountArchiveSystem();
    void CloseRecord(LoadedAssetBundle* record);

    MemLabelId m_Label;
    // Sorted by name, byte-wise.
    std::vector<NamedBundle, stl_allocator<NamedBundle, kMemManagerId> > m_BundlesByName;
    std::unordered_map<int32_t, LoadedAssetBundle*, std::hash<int32_t>, std::equal_to<int32_t>,
                       stl_allocator<std::pair<const int32_t, LoadedAssetBundle*>, kMemManagerId> >
        m_LoadedBundles;
    // Keys lower-cased (ASCII): scenes are asked for in any letter case.
    SceneMap m_ScenesByPath;
    SceneMap m_BundlesBySceneName;
    mutable ReadWriteLock m_Lock;

    ArchiveFileSystem* m_Archives;
    GlobalFileSystem* m_MountedIn;
    // Serialises loads and unloads with each other (the tables have m_Lock).
    Mutex m_LoadMutex;
};

// Created on first use; destroyed by the engine's clean-up pass.
AssetBundleManager& GetAssetBundleManager();
AssetBundleManager* GetAssetBundleManagerIfExists();
void DestroyAssetBundleManager();

// The interface the module installs for the engine core.
class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    const char* GetArchivePathPrefix() override { return "archive:/"; }
    bool GetStreamedSceneFiles(const core::string& sceneNameOrPath, core::string& scenePath, core::string& sceneFile,
                               core::string& sharedAssetsFile) override;
    void CollectDependencies(const StringVector& bundleNames, dynamic_array<int32_t>& ids, int sortFlag) override;
    void CollectLoadedBundleObjects(dynamic_array<int32_t>& ids) override;
    bool IsAssetBundleType(const RuntimeTypeRecord* type) override;
    bool CollectPreloadDataForPath(Object* bundle, const core::string& path, dynamic_array<int32_t>& ids) override;
};

// The static module registration: an empty native-type pair list and the
// three lifecycle callbacks (install the interface, nothing, remove it).
void RegisterAssetBundleModule();
namespace AssetBundleModule
{
    // The module's requirement record: an empty list, {null, 0}.
    const ModuleComponentRequirements* GetModuleComponentRequirements();
    void ModuleLifecycleNoOp();
}
bool IsAssetBundleInterfaceInstalled();

// Orders instance ids as their objects lie in their files (file, then
// local id); ids of no file keep their order at the end.
void SortInstanceIDsInFileLoadOrder(dynamic_array<int32_t>& ids, int sortFlag);
