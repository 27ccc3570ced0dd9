#pragma once

// Writes asset bundles as the engine's asset-bundle module loads them: an
// archive whose first node is a serialized file named after the bundle
// ("CAB-" and a hash of the bundle name) holding the AssetBundle object at
// path id 1 and the bundle's objects after it. Further archive nodes (the
// files of scene bundles) are given by the caller.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/ArchiveWriter/ArchiveWriter.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

class Object;

class AssetBundleWriter
{
public:
    explicit AssetBundleWriter(const std::string& bundleName);

    // The archive's first node, and the path other bundles refer to it by.
    static std::string ArchiveNameFor(const std::string& bundleName);
    std::string GetArchiveName() const { return ArchiveNameFor(m_BundleName); }
    std::string GetSerializedFilePath() const;

    // An object written into the bundle's file; path ids follow the order
    // objects are added, from 2. Returns its path id.
    int64_t AddObject(Object& object);
    // A container entry for an object (added when it is not yet), with the
    // objects to load with it as its preload range.
    void AddAsset(const std::string& path, Object& asset, const std::vector<int32_t>& preloadInstanceIDs = {});
    // A container entry with a given range of the preload table (damaged
    // fixtures, scene entries without an object).
    void AddContainerEntry(const std::string& path, int32_t assetInstanceID, int32_t preloadIndex, int32_t preloadSize);
    void AddPreloadEntry(int32_t instanceID);
    void SetMainAsset(Object& asset);

    // References to an object of another bundle: stored through that
    // bundle's file as an external file.
    void MapExternalObject(int32_t instanceID, const std::string& otherBundleName, int64_t pathID);

    void AddDependency(const std::string& bundleName) { m_Dependencies.push_back(bundleName); }
    void SetStreamedSceneBundle(bool streamed) { m_StreamedScenes = streamed; }
    void AddSceneHash(const std::string& scenePath, const std::string& fileName) { m_SceneHashes[scenePath] = fileName; }
    void SetPathFlags(int32_t flags) { m_PathFlags = flags; }
    void SetExplicitDataLayout(bool explicitLayout) { m_ExplicitDataLayout = explicitLayout; }
    // Another archive node, written after the bundle's file.
    void AddArchiveFile(const std::string& path, const ArchiveWriter::Bytes& data, uint32_t flags);

    ArchiveWriter::Bytes Write(const ArchiveWriter::Options& archive = ArchiveWriter::Options(),
                               const SerializedFileWriterOptions& file = SerializedFileWriterOptions()) const;
    bool WriteFile(const std::string& path, const ArchiveWriter::Options& archive = ArchiveWriter::Options(),
                   const SerializedFileWriterOptions& file = SerializedFileWriterOptions()) const;

private:
    struct ContainerEntry
    {
        std::string path;
        int32_t asset;
        int32_t preloadIndex;
        int32_t preloadSize;
    };
    struct ExternalObject
    {
        int32_t instanceID;
        std::string bundleName;
        int64_t pathID;
    };

    std::string m_BundleName;
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_PreloadTable;
    std::vector<ContainerEntry> m_Container;
    int32_t m_MainAsset;
    int32_t m_MainPreloadIndex;
    int32_t m_MainPreloadSize;
    std::vector<ExternalObject> m_Externals;
    std::vector<std::string> m_Dependencies;
    bool m_StreamedScenes;
    std::map<std::string, std::string> m_SceneHashes;
    int32_t m_PathFlags;
    bool m_ExplicitDataLayout;
    std::vector<ArchiveWriter::Entry> m_Files;
};
