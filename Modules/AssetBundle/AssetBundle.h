#pragma once

// The table of contents of an asset bundle: which assets it holds under
// which paths, the objects each asset needs loaded with it (a range of the
// preload table), its main asset, the bundles it depends on and, for
// bundles of scenes, the scenes' files. After every transfer pass the
// lookup tables are rebuilt so that an asset is found by its full path, by
// its file name with or without extension, and its preload range by its
// instance id.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/SharedNameString.h"

class ArchiveStorageReader;

// One asset of the bundle and its range of the preload table.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// Lookup options of m_PathFlags.
enum AssetBundlePathFlags : int32_t
{
    kAssetBundleNameMap = 0x1,
    kAssetBundleFileNameMap = 0x2,
    kAssetBundleLowerCasePaths = 0x4,
    kAssetBundleDefaultPathFlags = 0x7,
};

class AssetBundle : public NamedObject
{
    DECLARE_RUNTIME_TYPE(AssetBundle, NamedObject)
public:
    static constexpr int32_t kPersistentTypeID = 142;
    static constexpr int kClassVersion = 3;

    typedef std::multimap<core::string, AssetInfo, core::StringLess,
                          stl_allocator<std::pair<const core::string, AssetInfo>, kMemFileId> >
        AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> AssetRange;

    explicit AssetBundle(MemLabelId label);
    ~AssetBundle() override;

    bool HasClassFlag() const override { return true; }

    // Each pass ends with the path-flag rule and RebuildLookupTables.
    DECLARE_OBJECT_SERIALIZE()

    // The container entries under the path; when the path names no entry
    // and holds no "/", the entries of that file name (without, then with
    // its extension). Possibly empty.
    AssetRange FindInContainer(const core::string& path) const;
    // Appends the instance ids of the asset's preload range; false when the
    // asset is not in the bundle.
    bool CollectPreloadForAsset(InstanceID asset, dynamic_array<InstanceID>& out) const;
    // Appends the preload range of one entry; parts outside the table are
    // left out.
    void CollectPreloadRange(const AssetInfo& info, dynamic_array<InstanceID>& out) const;
    bool FindSceneFile(const core::string& scenePath, core::string& fileName) const;
    void RebuildLookupTables();

    // The stored class of a container asset, null when not known.
    const RuntimeTypeRecord* GetStoredTypeOfAsset(InstanceID asset) const;

    // The archive the bundle was loaded from; one reference is held.
    ArchiveStorageReader* GetArchive() const { return m_Archive; }
    void SetArchive(ArchiveStorageReader* archive);

    // Serialized state.
    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object> > m_PreloadTable;
    AssetMap m_Container;
    SharedNameString m_AssetBundleName;
    std::vector<SharedNameString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
    bool m_ExplicitDataLayout;
    int32_t m_PathFlags;
    // Scene path -> the name of its file inside the bundle.
    std::map<core::string, core::string, core::StringLess,
             stl_allocator<std::pair<const core::string, core::string>, kMemHashMapId> >
        m_SceneHashes;

private:
    template<class TransferFunction>
    bool Transfer(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferOldLayout(TransferFunction& transfer);
    void ApplyPathFlagRule();
    void EndPass(bool applyRule);

    AssetMap m_NameMap;
    AssetMap m_FileNameMap;
    std::unordered_map<InstanceID, const AssetInfo*, std::hash<InstanceID>, std::equal_to<InstanceID>,
                       stl_allocator<std::pair<const InstanceID, const AssetInfo*>, kMemHashMapId> >
        m_PreloadByAsset;
    std::unordered_map<InstanceID, const RuntimeTypeRecord*, std::hash<InstanceID>, std::equal_to<InstanceID>,
                       stl_allocator<std::pair<const InstanceID, const RuntimeTypeRecord*>, kMemHashMapId> >
        m_TypeByAsset;
    ArchiveStorageReader* m_Archive;
};

Object* CreateAssetBundleObject(MemLabelId label, ObjectCreationMode mode);
// Registers the class (persistent id 142, base NamedObject) under the module.
void RegisterAssetBundleType(const char* moduleName);
