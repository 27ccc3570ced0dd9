#pragma once
// A path bound to the file-system handler that claims it.
#include "Runtime/File/FileSystemHandler.h"

// One path bound to the handler that claims it. A value type: copies are
// bound to the same handlers but never share the open state.
class FileEntryData
{
public:
    FileEntryData();
    explicit FileEntryData(const char* path);
    FileEntryData(const FileEntryData& other);
    FileEntryData& operator=(const FileEntryData& other) { Assign(other); return *this; }
    ~FileEntryData();

    void Assign(const FileEntryData& other);
    // Stores the path (cut to 1,039 characters, backslashes as "/") and binds
    // it to the handler the global file system picks for it.
    void SetPath(const char* path);
    const char* GetPath() const { return path; }

    bool Exists();
    bool IsDir();
    bool IsExistingDirectory();
    bool CreateFile();
    bool CreateDirectory();
    bool Delete(bool recursive);
    bool SetAttributes(uint32_t mask, uint32_t value);
    bool IsLocked();
    bool GetFileLocation(core::string& outPath, uint64_t& offset, uint64_t& size);
    // Asks the I/O handler, not the owning one.
    uint64_t Size();
    // On success, an accessor given here takes over this entry and its open
    // handle so that the caller can use the locked file through it.
    bool Lock(FileLockKind kind, class FileAccessor* accessor);

    // Fields are public: handlers fill them while they attach and open entries.
    char path[kFileEntryPathBufferSize];
    FileSystemHandler* handler;
    FileSystemHandler* ioHandler;
    uint64_t reserved;
    void* handle;
    FileSystemError error;
};
