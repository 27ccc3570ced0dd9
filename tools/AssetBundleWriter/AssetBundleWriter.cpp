/*
 * Collects objects, container entries, preload ids and references in memory, and turns them into
 * an archive only when Write is called. Write fills a temporary AssetBundle object from the
 * collected lists, serializes it together with the added objects, and passes the result to
 * ArchiveWriter as the first node. Path ids come from positions in m_Objects, so AddObject and
 * Write must number them alike.
 */
#include "tools/AssetBundleWriter/AssetBundleWriter.h"

#include <cstdio>

#include "Modules/AssetBundle/AssetBundle.h"

AssetBundleWriter::AssetBundleWriter(const std::string& bundleName)
    : m_BundleName(bundleName), m_MainAsset(0), m_MainPreloadIndex(0), m_MainPreloadSize(0), m_StreamedScenes(false),
      m_PathFlags(kAssetBundleDefaultPathFlags), m_ExplicitDataLayout(false)
{
}

std::string AssetBundleWriter::ArchiveNameFor(const std::string& bundleName)
{
    // 64-bit FNV-1a: stable across builds, so bundles can name each other's files.
    uint64_t hash = 14695981039346656037ull;
    // The xor comes before the multiply, which wraps modulo 2^64, and the unsigned char keeps
    // bytes above 127 from being sign-extended. The name "a" gives CAB-af63dc4c8601ec8c. Changing
    // any of this breaks references from bundles already written.
    for (unsigned char c : bundleName)
        hash = (hash ^ c) * 1099511628211ull;
    // The text needs 4 + 16 + 1 = 21 bytes.
    char text[24];
    std::snprintf(text, sizeof(text), "CAB-%016llx", (unsigned long long)hash);
    return text;
}

std::string AssetBundleWriter::GetSerializedFilePath() const
{
    const std::string name = GetArchiveName();
    return "archive:/" + name + "/" + name;
}

int64_t AssetBundleWriter::AddObject(Object& object)
{
    // Adding an object again returns its first id. Only the pointer is kept, so the object must
    // stay alive until the last Write.
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (m_Objects[i] == &object)
            return (int64_t)i + 2;
    m_Objects.push_back(&object);
    return (int64_t)m_Objects.size() + 1;
}

void AssetBundleWriter::AddAsset(const std::string& path, Object& asset, const std::vector<int32_t>& preloadInstanceIDs)
{
    AddObject(asset);
    // Taken before the insert, so it marks where this asset's range begins: with 3 ids in the
    // table and 2 new ones, the entry records index 3 and size 2.
    const int32_t first = (int32_t)m_PreloadTable.size();
    m_PreloadTable.insert(m_PreloadTable.end(), preloadInstanceIDs.begin(), preloadInstanceIDs.end());
    m_Container.push_back(ContainerEntry{path, asset.GetInstanceID(), first, (int32_t)preloadInstanceIDs.size()});
}

void AssetBundleWriter::AddContainerEntry(const std::string& path, int32_t assetInstanceID, int32_t preloadIndex,
                                          int32_t preloadSize)
{
    // The range is stored unchecked, and no object is added for the id.
    m_Container.push_back(ContainerEntry{path, assetInstanceID, preloadIndex, preloadSize});
}

void AssetBundleWriter::AddPreloadEntry(int32_t instanceID) { m_PreloadTable.push_back(instanceID); }

void AssetBundleWriter::SetMainAsset(Object& asset)
{
    AddObject(asset);
    m_MainAsset = asset.GetInstanceID();
    // Copies the range of the first entry for this asset as it stands now, so call AddAsset first;
    // entries added later do not update it.
    for (const ContainerEntry& entry : m_Container)
    {
        if (entry.asset == m_MainAsset)
        {
            m_MainPreloadIndex = entry.preloadIndex;
            m_MainPreloadSize = entry.preloadSize;
            break;
        }
    }
}

void AssetBundleWriter::MapExternalObject(int32_t instanceID, const std::string& otherBundleName, int64_t pathID)
{
    m_Externals.push_back(ExternalObject{instanceID, otherBundleName, pathID});
}

void AssetBundleWriter::AddArchiveFile(const std::string& path, const ArchiveWriter::Bytes& data, uint32_t flags)
{
    ArchiveWriter::Entry entry;
    entry.path = path;
    entry.data = data;
    entry.flags = flags;
    m_Files.push_back(entry);
}

ArchiveWriter::Bytes AssetBundleWriter::Write(const ArchiveWriter::Options& archive,
                                              const SerializedFileWriterOptions& file) const
{
    // The AssetBundle class must be registered with the type registry.
    AssetBundle* bundle = CreateObjectOfType<AssetBundle>(kMemFile);
    // Without an object the result is empty, which WriteFile reports as failure.
    if (!bundle)
        return ArchiveWriter::Bytes();
    bundle->SetName(m_BundleName.c_str());
    bundle->m_AssetBundleName.Assign(m_BundleName.c_str(), kMemFile);
    for (const std::string& dependency : m_Dependencies)
        bundle->m_Dependencies.emplace_back(dependency.c_str(), kMemFile);
    for (int32_t id : m_PreloadTable)
        bundle->m_PreloadTable.push_back(PPtr<Object>(id));
    for (const ContainerEntry& entry : m_Container)
    {
        AssetInfo info;
        info.preloadIndex = entry.preloadIndex;
        info.preloadSize = entry.preloadSize;
        info.asset = PPtr<Object>(entry.asset);
        bundle->m_Container.emplace(core::string(entry.path.c_str()), info);
    }
    bundle->m_MainAsset.asset = PPtr<Object>(m_MainAsset);
    bundle->m_MainAsset.preloadIndex = m_MainPreloadIndex;
    bundle->m_MainAsset.preloadSize = m_MainPreloadSize;
    bundle->m_IsStreamedSceneAssetBundle = m_StreamedScenes;
    bundle->m_ExplicitDataLayout = m_ExplicitDataLayout;
    bundle->m_PathFlags = m_PathFlags;
    for (const auto& hash : m_SceneHashes)
        bundle->m_SceneHashes[core::string(hash.first.c_str())] = core::string(hash.second.c_str());

    SerializedFileWriter writer(file);
    std::map<std::string, int32_t> externalFiles;
    // External files are numbered from 1 in order of first use, since 0 means this file.
    // References into bundles A, B and A get file indices 1, 2 and 1, with two AddExternal calls.
    for (const ExternalObject& external : m_Externals)
    {
        auto found = externalFiles.find(external.bundleName);
        if (found == externalFiles.end())
        {
            const std::string name = ArchiveNameFor(external.bundleName);
            // Must match what GetSerializedFilePath returns for the other bundle.
            writer.AddExternal(core::string(("archive:/" + name + "/" + name).c_str()));
            found = externalFiles.emplace(external.bundleName, (int32_t)externalFiles.size() + 1).first;
        }
        writer.MapReference(external.instanceID, found->second, external.pathID);
    }
    // Every reference is mapped before the first AddObject, so objects can refer to ones added
    // after them. The ids here and in the AddObject calls below have to agree.
    writer.MapReference(bundle->GetInstanceID(), 0, 1);
    for (size_t i = 0; i < m_Objects.size(); ++i)
        writer.MapReference(m_Objects[i]->GetInstanceID(), 0, (int64_t)i + 2);
    writer.AddObject(1, *bundle);
    for (size_t i = 0; i < m_Objects.size(); ++i)
        writer.AddObject((int64_t)i + 2, *m_Objects[i]);
    DestroySingleObject(bundle);

    std::vector<ArchiveWriter::Entry> entries;
    ArchiveWriter::Entry main;
    main.path = GetArchiveName();
    main.data = writer.Write();
    main.flags = ArchiveWriter::kNodeSerializedFile;
    entries.push_back(main);
    // Caller's files follow the serialized file, which has to stay the first node.
    entries.insert(entries.end(), m_Files.begin(), m_Files.end());
    return ArchiveWriter::WriteVezozFS(entries, archive);
}

bool AssetBundleWriter::WriteFile(const std::string& path, const ArchiveWriter::Options& archive,
                                  const SerializedFileWriterOptions& file) const
{
    const ArchiveWriter::Bytes bytes = Write(archive, file);
    // A failed Write leaves the target path untouched.
    return !bytes.empty() && ArchiveWriter::WriteFile(path, bytes);
}
