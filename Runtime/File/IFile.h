#pragma once

// An open file as an object: archive nodes and memory files implement it,
// and IFileAdapter lets any of them be opened through a FileAccessor.

#include <cstdint>

#include "Runtime/File/FileEntryData.h"

class IFile
{
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() {}

    virtual bool IsOpen() const = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* destination, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* source, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetLength(uint64_t size) = 0;
    virtual uint64_t Size() const = 0;
    virtual bool IsValid() const { return true; }
};

// The I/O handler of an entry made by CreateIFileEntry: forwards the file
// operations to its IFile. Closing deletes the adapter (and the file when
// the adapter owns it). Entries hold their I/O handler as a full handler, so
// the adapter answers the path operations with false.
class IFileAdapter : public FileSystemHandler
{
public:
    IFileAdapter(IFile* file, MemLabelId label, bool ownsFile);
    ~IFileAdapter() override;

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

    bool CanHandle(const char*) override { return false; }
    core::string ToAbsolute(const char* path) override { return core::string(path, kMemFile); }
    bool IsAbsolute(const char*) override { return false; }
    void AttachEntry(FileEntryData&) override {}
    void DetachEntry(FileEntryData&) override {}
    const char* Name() override { return "IFileAdapter"; }
    bool GetParentPath(const char*, core::string&) override { return false; }
    const char* LastComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntryData&) override { return false; }
    bool HasAttributeFlag4(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData&) override { return false; }
    FileTime ModTime(FileEntryData&) override { return 0; }
    bool IsLocked(FileEntryData&) override { return false; }
    bool SetAttributes(FileEntryData&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FileEntryData&) override { return false; }
    bool MkDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool RealPath(FileEntryData&, FileEntryData&) override { return false; }
    bool Lock(FileEntryData&, FileLockKind) override { return false; }
    bool Copy(FileEntryData&, FileEntryData&) override { return false; }
    bool ExistsWithOption(FileEntryData&, bool) override { return false; }
    bool GetFileLocation(FileEntryData&, core::string&, uint64_t&, uint64_t&) override { return false; }
    bool Enumerate(FileEntryData&, FileEntryInfoList&, bool, uint64_t&, uint32_t) override { return false; }
    bool SetModTime(FileEntryData&) override { return false; }
    bool Exists(FileEntryData&) override { return m_File != nullptr; }

private:
    IFile* m_File;
    MemLabelId m_Label;
    bool m_OwnsFile;
};

// An entry whose I/O handler is a new adapter over the file; open it with a
// FileAccessor. The entry has no owning handler, so it is never re-attached.
FileEntryData CreateIFileEntry(MemLabelId label, IFile* file, bool ownsFile);
