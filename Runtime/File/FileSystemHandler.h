#pragma once

// The one interface through which the engine reaches files: loose files,
// files inside mounted archives, in-memory files and asset-catalog data all
// look alike behind it. A path is first bound to a FileEntryData (the path
// plus the handler that claims it); the entry is then handed to the
// handler's operations.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class FileEntryData;

enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorFailed = 14,
    kFileSystemErrorNotSupported = 15,
};

// The single errno-to-code mapping every handler uses.
FileSystemError FileSystemErrorFromErrno(int err);

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,      // create and truncate
    kFileOpenReadWrite = 2,  // read and write, created when it cannot be opened
    kFileOpenAppend = 3,     // created when missing, every write appends
};

enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

// Advisory lock kinds, the POSIX flock values.
enum FileLockKind : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Attribute bits of SetAttributes.
enum FileAttributeFlags : uint32_t
{
    kFileAttributeExcludeFromBackup = 0x1,
    kFileAttributeDownloaded = 0x2,
    kFileAttributeFlag4 = 0x4,
    kFileAttributeDoNotBackUp = 0x8,
};

enum FileEnumerationFlags : uint32_t
{
    kEnumerateAll = 0,
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenFolders = 0x04,
    kEnumerateSkipFiles = 0x08,
    kEnumerateSkipFolders = 0x10,
    kEnumerateSkipIgnoredNames = 0x20,
    kEnumerateSkipTempFiles = 0x40,
    kEnumerateSumSizesOnly = 0x80,
};

// True when the enumeration flags hide an entry of this name and kind.
bool FileEnumerationSkipsEntry(const char* name, bool isDirectory, uint32_t flags);

// 100-nanosecond ticks since 0001-01-01 00:00:00 UTC; 0 means no time.
typedef int64_t FileTime;
inline constexpr int64_t kFileTimeTicksPerSecond = 10000000;
inline constexpr int64_t kFileTimeUnixEpochTicks = 621355968000000000LL;
inline FileTime FileTimeFromUnixSeconds(int64_t seconds) { return seconds * kFileTimeTicksPerSecond + kFileTimeUnixEpochTicks; }

// Paths of entries hold at most 1,039 characters and their terminator.
inline constexpr int kFileEntryPathBufferSize = 1040;
inline constexpr int kFileEntryMaxPathLength = kFileEntryPathBufferSize - 1;

// Copies a path into a 1,040-byte buffer, cut to 1,039 characters.
void CopyFileEntryPath(char* destination, const char* source);

struct FileEntryInfo
{
    char path[kFileEntryPathBufferSize];
    uint64_t reserved[4];
    FileTime modificationTime;
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;
};

typedef dynamic_array<FileEntryInfo> FileEntryInfoList;

struct FileEntryValue128
{
    uint32_t words[4];

    bool IsZero() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
};

// The ten operations on an open entry; a FileAccessor uses only these, on the
// entry's I/O handler.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler();

    virtual bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags) = 0;
    virtual bool ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    virtual bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t Tell(FileEntryData& entry) = 0;
    virtual bool Truncate(FileEntryData& entry, uint64_t size) = 0;
    virtual uint64_t Size(FileEntryData& entry) = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool CanHandle(const char* path) = 0;
    virtual core::string ToAbsolute(const char* path) = 0;
    virtual bool IsAbsolute(const char* path) = 0;
    virtual void AttachEntry(FileEntryData& entry) = 0;
    virtual void DetachEntry(FileEntryData& entry) = 0;
    virtual const char* Name() = 0;
    virtual bool GetParentPath(const char* path, core::string& parent) = 0;
    virtual const char* LastComponent(const char* path) = 0;
    virtual bool IsDirectory(FileEntryData& entry) = 0;
    virtual bool HasAttributeFlag4(FileEntryData& entry) = 0;
    virtual bool IsSymLink(FileEntryData& entry) = 0;
    virtual bool IsReadOnly(FileEntryData& entry);
    virtual FileTime ModTime(FileEntryData& entry) = 0;
    virtual bool IsLocked(FileEntryData& entry) = 0;
    virtual bool QueryFlag(FileEntryData& entry, int32_t flag);
    virtual bool SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value) = 0;
    virtual bool CreateFile(FileEntryData& entry) = 0;
    virtual bool MkDir(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileEntryData& entry);
    virtual bool RealPath(FileEntryData& entry, FileEntryData& resolved) = 0;
    virtual bool Lock(FileEntryData& entry, FileLockKind kind) = 0;
    virtual bool SetReadOnly(FileEntryData& entry, bool readOnly);
    virtual bool Copy(FileEntryData& source, FileEntryData& target) = 0;
    virtual bool Move(FileEntryData& source, FileEntryData& target);
    virtual FileEntryValue128 GetEntryValue128(FileEntryData& entry);
    virtual bool ExistsWithOption(FileEntryData& entry, bool option) = 0;
    virtual bool GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size) = 0;
    virtual bool Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags) = 0;
    virtual bool SetModTime(FileEntryData& entry) = 0;
    virtual bool Exists(FileEntryData& entry) = 0;
    virtual bool UnsupportedOperation(FileEntryData& entry);
    virtual bool ResolvesRelativePaths(const char* path);
    virtual core::string ToNativePath(const char* path);
};
