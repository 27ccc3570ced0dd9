#pragma once

// A writable file system whose files and folders live only in memory, under
// a root such as "mem:/". Keys are the paths below the root, lowered.

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/File/MemoryFile.h"

class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* root = "mem:/");
    ~MemoryFileSystem() override;

    enum EntryState : int32_t
    {
        kStateOpenForReading = 1,
        kStateOpenForWriting = 2,
        kStateIdle = 8,
    };

    struct Entry
    {
        MemoryFileData* contents;  // null for a folder
        FileTime modificationTime;
        int32_t state;
        uint32_t attributes;
        // The contents are shared with another entry and are cloned before
        // either entry is written.
        bool copyOnWrite;
        core::string givenPath;  // the key's original letter case, when it differs
    };

    // The key of a path: what follows the root (at a path boundary), without
    // leading and trailing "/", lowered. The path itself when it holds no root.
    core::string KeyOf(const char* path) const;
    // Where the text after the root starts, or -1 when the path holds no root
    // at a path boundary.
    ptrdiff_t FindRoot(const char* path) const;

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Tell(FileEntryData& entry) override;
    bool Truncate(FileEntryData& entry, uint64_t size) override;
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntryData& entry) override;
    void DetachEntry(FileEntryData&) override {}
    const char* Name() override { return "Memory"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool HasAttributeFlag4(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData&) override { return false; }
    FileTime ModTime(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool QueryFlag(FileEntryData&, int32_t) override { return false; }
    bool SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntryData& entry) override;
    bool MkDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool DeleteRecursive(FileEntryData&) override { return false; }
    bool RealPath(FileEntryData&, FileEntryData&) override { return false; }
    bool Lock(FileEntryData& entry, FileLockKind kind) override;
    bool Copy(FileEntryData& source, FileEntryData& target) override;
    bool Move(FileEntryData& source, FileEntryData& target) override;
    bool ExistsWithOption(FileEntryData&, bool) override { return false; }
    bool GetFileLocation(FileEntryData&, core::string&, uint64_t&, uint64_t&) override { return false; }
    bool Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags) override;
    bool SetModTime(FileEntryData& entry) override;
    bool Exists(FileEntryData& entry) override;

    const core::string& GetRoot() const { return m_Root; }

private:
    typedef std::map<core::string, Entry*, core::StringLess,
                     stl_allocator<std::pair<const core::string, Entry*>, kMemFileId>> EntryMap;

    Entry* Find(const core::string& key);
    Entry* CreateEntry(const char* path, const core::string& key, bool isFile);
    void FreeEntry(Entry* entry);

    EntryMap m_Entries;
    Mutex m_Mutex;
    core::string m_Root;
};
