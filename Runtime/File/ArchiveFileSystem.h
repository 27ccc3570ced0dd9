#pragma once

// The nodes of mounted archives as read-only files under a root folder.

#include <map>
#include <unordered_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/File/ArchiveStorageReader.h"
#include "Runtime/File/IFile.h"

// One open archive node; keeps its reader alive until closed.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() const override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* destination, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() const override { return m_Node->size; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};

class ArchiveFileSystem : public FileSystemHandler
{
public:
    // claimArchiveFolders: paths in a mounted archive's own folder are served
    // too (the player data). The asset bundles' "archive:" system serves
    // its root only, so loose files beside a bundle stay the local system's.
    ArchiveFileSystem(MemLabelId label, const char* rootPath, bool claimArchiveFolders = true);
    ~ArchiveFileSystem() override;

    // Opens the archive and registers its nodes under prefix + node path; a
    // later archive's node replaces an earlier one of the same key.
    bool MountArchive(const char* archivePath, const char* mountPrefix);
    // Removes the archive's nodes and drops the mount's reader reference;
    // files opened before stay readable until closed. False when the path
    // is not mounted.
    bool UnmountArchive(const char* archivePath);
    // The mounted reader of the archive path (borrowed), or null.
    ArchiveStorageReader* FindArchive(const char* archivePath) const;

    // The node key of a path: the root folder (or a mounted archive's own
    // folder) and one "/" cut from its start. Prefixes count only up to a
    // path boundary.
    core::string ResolveKey(const char* path) const;

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Tell(FileEntryData& entry) override;
    bool Truncate(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override { return CanHandle(path); }
    void AttachEntry(FileEntryData& entry) override;
    void DetachEntry(FileEntryData&) override {}
    const char* Name() override { return "Archive"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntryData& entry) override;
    bool HasAttributeFlag4(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData&) override { return false; }
    FileTime ModTime(FileEntryData&) override { return 0; }
    bool IsLocked(FileEntryData&) override { return false; }
    bool QueryFlag(FileEntryData&, int32_t) override { return false; }
    bool SetAttributes(FileEntryData&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FileEntryData&) override { return false; }
    bool MkDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool DeleteRecursive(FileEntryData&) override { return false; }
    bool RealPath(FileEntryData&, FileEntryData&) override { return false; }
    bool Lock(FileEntryData&, FileLockKind) override { return false; }
    bool Copy(FileEntryData&, FileEntryData&) override { return false; }
    bool ExistsWithOption(FileEntryData&, bool) override { return false; }
    bool GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags) override;
    bool SetModTime(FileEntryData&) override { return false; }
    bool Exists(FileEntryData& entry) override;

    const core::string& GetRootPath() const { return m_RootPath; }
    size_t GetArchiveCount() const { return m_Readers.size(); }

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    struct PathHash
    {
        size_t operator()(const core::string& path) const;
    };
    struct PathEqual
    {
        bool operator()(const core::string& a, const core::string& b) const { return a == b; }
    };
    typedef std::map<core::string, NodeRef, core::StringLess, stl_allocator<std::pair<const core::string, NodeRef>, kMemFileId>> NodeMap;
    typedef std::unordered_map<core::string, ArchiveStorageReader*, PathHash, PathEqual,
                               stl_allocator<std::pair<const core::string, ArchiveStorageReader*>, kMemFileId>> ArchiveMap;

    const NodeRef* FindNode(const core::string& key) const;

    MemLabelId m_Label;
    core::string m_RootPath;
    bool m_ClaimArchiveFolders;
    dynamic_array<ArchiveStorageReader*> m_Readers;
    ArchiveMap m_Archives;
    mutable Mutex m_Mutex;
    NodeMap m_Nodes;
};

// The enumeration filters of the archive and memory file systems.
bool ArchiveEnumerationSkipsEntry(const char* name, bool isDirectory, uint32_t flags);

// True when the path starts with the prefix and the prefix ends at a path
// boundary ("/app/Data" starts "/app/Data/x" and "/app/Data", not "/app/DataX").
bool PathStartsWithFolder(const char* path, const core::string& folder);
