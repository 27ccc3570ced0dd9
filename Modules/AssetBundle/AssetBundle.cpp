/*
 * Stores an asset bundle's table of contents and answers lookups in it. One Transfer body serves
 * reading, writing, reference remapping and type trees, and each pass finishes in EndPass, which
 * may adjust the path flags and then rebuilds the lookup tables. Those tables are derived from
 * m_Container and partly point into it, so whoever changes the container must call
 * RebuildLookupTables before the next lookup. FindInContainer turns a path into entries, and
 * CollectPreloadRange turns an entry into the instance ids to be loaded with it.
 */
#include "Modules/AssetBundle/AssetBundle.h"

#include <algorithm>
#include <new>

#include "Runtime/serialize/SerializedMap.h"

#include "Runtime/File/ArchiveStorageReader.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    // Flat lists of pairs that stand in for the maps during a transfer; the member maps are filled
    // from them afterwards.
    typedef SerializedMap<core::string, AssetInfo> StoredContainer;
    typedef SerializedMap<core::string, PPtr<Object> > StoredOldContainer;
    typedef SerializedMap<core::string, core::string> StoredSceneHashes;

    // Changes only A to Z and leaves all other bytes alone, so the length and any multi-byte
    // characters stay intact.
    void LowerAscii(core::string& text)
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c >= 'A' && c <= 'Z')
                text[i] = (char)(c + ('a' - 'A'));
        }
    }
}

RUNTIME_TYPE_RECORD(AssetBundle, &NamedObject::s_TypeRecord, "AssetBundle", "", AssetBundle::kPersistentTypeID, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

AssetBundle::AssetBundle(MemLabelId label)
    : NamedObject(label), m_RuntimeCompatibility(0), m_PreloadTable(label), m_IsStreamedSceneAssetBundle(false),
      m_ExplicitDataLayout(false), m_PathFlags(kAssetBundleDefaultPathFlags), m_Archive(nullptr)
{
    SetHideFlags(0x3D);
}

AssetBundle::~AssetBundle()
{
    // Gives back the reference that SetArchive took.
    SetArchive(nullptr);
}

void AssetBundle::SetArchive(ArchiveStorageReader* archive)
{
    // The new reference is taken before the old one is dropped. If the same archive is set again
    // while this is its only reference, the count goes 1, 2, 1 and never reaches zero.
    if (archive)
        archive->AddRef();
    if (m_Archive)
        m_Archive->Release();
    m_Archive = archive;
}

// ---------------------------------------------------------------------------
// Transfer

template<class TransferFunction>
void AssetBundle::TransferOldLayout(TransferFunction& transfer)
{
    // Version 1 stored just an object for each path. The preload index and size of each entry stay
    // 0, so these entries have an empty preload range.
    StoredOldContainer container;
    if (transfer.Transfer(container, "m_Container"))
    {
        m_Container.clear();
        for (auto& entry : container)
        {
            AssetInfo info;
            info.asset = entry.second;
            m_Container.emplace(entry.first, info);
        }
    }
    PPtr<Object> mainAsset;
    if (transfer.Transfer(mainAsset, "m_MainAsset"))
    {
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
    }
}

template<class TransferFunction>
bool AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    // The false result tells EndPass to leave the path flags alone for this old layout, while the
    // tables are still rebuilt.
    if (transfer.IsReading() && transfer.IsVersion(1))
    {
        TransferOldLayout(transfer);
        return false;
    }

    // Reading and writing share this sequence, so the order of the fields and the Align calls fix
    // the stored layout. Moving one changes both directions at once and no longer fits files
    // already written.
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Align();

    // The remap pass writes the container's references back through the copy.
    const bool takeBack = transfer.IsReading() || TransferFunction::IsRemapPPtrTransfer();
    {
        StoredContainer container;
        // Every pass but reading starts from the current entries; this includes the remap pass,
        // which needs the references in the copy to change them.
        if (!transfer.IsReading())
            for (const auto& entry : m_Container)
                container.push_back({entry.first, entry.second});
        if (transfer.Transfer(container, "m_Container") && takeBack)
        {
            // Without clearing, the multimap would keep the old entries beside the new ones.
            // Entries with equal paths are all kept, in their stored order.
            m_Container.clear();
            for (auto& entry : container)
                m_Container.emplace(entry.first, entry.second);
        }
    }
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    // Version 2 has no such field, so the member keeps the value it had before the pass.
    if (!transfer.IsVersion(2))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");

    {
        core::string name(kMemString);
        if (!transfer.IsReading())
            name = m_AssetBundleName.c_str();
        if (transfer.Transfer(name, "m_AssetBundleName") && transfer.IsReading())
            m_AssetBundleName.Assign(name.c_str(), GetMemoryLabel());
    }
    {
        std::vector<core::string> dependencies;
        if (!transfer.IsReading())
            for (const SharedNameString& dependency : m_Dependencies)
                dependencies.emplace_back(dependency.c_str());
        if (transfer.Transfer(dependencies, "m_Dependencies") && transfer.IsReading())
        {
            m_Dependencies.clear();
            for (const core::string& dependency : dependencies)
                m_Dependencies.emplace_back(dependency.c_str(), GetMemoryLabel());
        }
        transfer.Align();
    }
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    {
        // The flag is stored as a 32-bit integer, and any non-zero value reads as true.
        int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
        if (transfer.Transfer(explicitLayout, "m_ExplicitDataLayout") && transfer.IsReading())
            m_ExplicitDataLayout = explicitLayout != 0;
    }
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    {
        StoredSceneHashes hashes;
        if (!transfer.IsReading())
            for (const auto& entry : m_SceneHashes)
                hashes.push_back({entry.first, entry.second});
        if (transfer.Transfer(hashes, "m_SceneHashes") && transfer.IsReading())
        {
            m_SceneHashes.clear();
            // If a scene path is stored twice, the later file name wins.
            for (auto& entry : hashes)
                m_SceneHashes[entry.first] = entry.second;
        }
    }
    return true;
}

void AssetBundle::ApplyPathFlagRule()
{
    // Lower-case lookup is switched on unless the layout is explicit and neither name table is
    // wanted. With an explicit layout, flags 0x1 become 0x5 and flags 0 stay 0; without one, 0
    // becomes 0x4. Bits are only added.
    if ((m_PathFlags & (kAssetBundleNameMap | kAssetBundleFileNameMap)) != 0 || !m_ExplicitDataLayout)
        m_PathFlags |= kAssetBundleLowerCasePaths;
}

void AssetBundle::EndPass(bool applyRule)
{
    if (applyRule)
        ApplyPathFlagRule();
    // Needed even when the flags did not change: a pass may have replaced m_Container, and
    // m_PreloadByAsset holds pointers to its entries.
    RebuildLookupTables();
}

void AssetBundle::TransferBinaryWrite(BinaryWriteVisitor& transfer) { EndPass(Transfer(transfer)); }
void AssetBundle::TransferBinaryRead(BinaryReadVisitor& transfer) { EndPass(Transfer(transfer)); }
void AssetBundle::TransferRemapPPtrs(PPtrRemapVisitor& transfer) { EndPass(Transfer(transfer)); }
void AssetBundle::TransferTypeTreeBuild(TypeTreeBuildVisitor& transfer) { EndPass(Transfer(transfer)); }
void AssetBundle::TransferTypeTreeRead(TypeTreeReadVisitor& transfer)
{
    // Fields a stored layout lacks keep these.
    m_RuntimeCompatibility = 0;
    m_PathFlags = kAssetBundleDefaultPathFlags;
    EndPass(Transfer(transfer));
}

// ---------------------------------------------------------------------------
// Lookups

void AssetBundle::RebuildLookupTables()
{
    m_NameMap.clear();
    m_FileNameMap.clear();
    m_PreloadByAsset.clear();
    m_TypeByAsset.clear();

    dynamic_array<InstanceID> assets(kMemTempAlloc);
    for (const auto& entry : m_Container)
    {
        const InstanceID id = entry.second.asset.GetInstanceID();
        assets.push_back(id);
        if (m_PathFlags & (kAssetBundleNameMap | kAssetBundleFileNameMap))
        {
            // An entry "assets/ui/icon.png" is listed as "icon" in the first table and as
            // "icon.png" in the second. Files of the same name in different folders all stay in
            // the multimap.
            const core::string fileName = GetLastPathNameComponent(entry.first);
            if (m_PathFlags & kAssetBundleNameMap)
                m_NameMap.emplace(DeletePathNameExtension(fileName), entry.second);
            if (m_PathFlags & kAssetBundleFileNameMap)
                m_FileNameMap.emplace(fileName, entry.second);
        }
        // An asset listed under several paths keeps its first entry, since emplace does not
        // replace. The pointer is valid as long as that entry stays in m_Container.
        m_PreloadByAsset.emplace(id, &entry.second);
    }

    // Without a manager no types are known, and GetStoredTypeOfAsset returns null for every asset.
    if (PersistentManager* manager = GetPersistentManagerIfExists())
    {
        for (InstanceID id : assets)
            if (const RuntimeTypeRecord* type = manager->GetEngineTypeForInstanceID(id))
                m_TypeByAsset.emplace(id, type);
    }
}

AssetBundle::AssetRange AssetBundle::FindInContainer(const core::string& path) const
{
    // Works on a copy: "UI\Icon.png" becomes "ui/icon.png" when lower-case paths are on. Only the
    // key is lowered; the tables hold the paths as stored.
    core::string key(path.c_str(), path.size(), kMemTempAlloc);
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] == '\\')
            key[i] = '/';
    if (m_PathFlags & kAssetBundleLowerCasePaths)
        LowerAscii(key);

    // A key with a slash is a full path and gets no second try by file name.
    AssetRange found = m_Container.equal_range(key);
    if (found.first != found.second || key.find('/') != core::string::npos)
        return found;
    // The result may come from any of three maps, so a caller can compare its two iterators only
    // with each other, not with m_Container.end().
    found = m_NameMap.equal_range(key);
    if (found.first != found.second)
        return found;
    return m_FileNameMap.equal_range(key);
}

void AssetBundle::CollectPreloadRange(const AssetInfo& info, dynamic_array<InstanceID>& out) const
{
    // Ranges come from the bundle's file: only the part inside the table counts.
    const int64_t tableSize = (int64_t)m_PreloadTable.size();
    const int64_t first = std::max<int64_t>(info.preloadIndex, 0);
    // The sum is formed in 64 bits so that a large index and size cannot overflow. With a table of
    // 10, index 8 and size 5 give entries 8 and 9, while index -2 and size 5 give 0 to 2. A
    // negative size gives nothing.
    const int64_t last = std::min<int64_t>((int64_t)info.preloadIndex + (int64_t)info.preloadSize, tableSize);
    for (int64_t i = first; i < last; ++i)
        out.push_back(m_PreloadTable[(size_t)i].GetInstanceID());
}

bool AssetBundle::CollectPreloadForAsset(InstanceID asset, dynamic_array<InstanceID>& out) const
{
    auto found = m_PreloadByAsset.find(asset);
    // Nothing is appended for an unknown asset. A known one returns true even if its range is
    // empty.
    if (found == m_PreloadByAsset.end())
        return false;
    CollectPreloadRange(*found->second, out);
    return true;
}

bool AssetBundle::FindSceneFile(const core::string& scenePath, core::string& fileName) const
{
    // The path must match the stored one exactly, including case.
    auto found = m_SceneHashes.find(scenePath);
    if (found == m_SceneHashes.end())
        return false;
    fileName = found->second;
    return true;
}

const RuntimeTypeRecord* AssetBundle::GetStoredTypeOfAsset(InstanceID asset) const
{
    auto found = m_TypeByAsset.find(asset);
    return found == m_TypeByAsset.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------

Object* CreateAssetBundleObject(MemLabelId label, ObjectCreationMode)
{
    // The object is built with placement new in labelled memory, so it must not be released with a
    // plain delete.
    void* memory = AllocateWithLabel(sizeof(AssetBundle), label, 8);
    return new (memory) AssetBundle(label);
}

void RegisterAssetBundleType(const char* moduleName)
{
    RegisterTypeWithModule(AssetBundle::s_TypeRecord, moduleName, CreateAssetBundleObject);
}
