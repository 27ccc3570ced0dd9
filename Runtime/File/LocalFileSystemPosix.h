#pragma once
// The device's own files, through POSIX calls.
#include "Runtime/File/FileSystemHandler.h"

// Base of the handlers for the device's own files.
class LocalFileSystemHandler : public FileSystemHandler
{
};

// The device's own files through POSIX calls; every path no mounted handler
// claims ends here. Calls that can fail with EINTR are repeated.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Writes every byte or fails: a short write is continued, never reported
    // as success.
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
    void DetachEntry(FileEntryData& entry) override;
    const char* Name() override { return "Local"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool HasAttributeFlag4(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    bool IsReadOnly(FileEntryData& entry) override;
    FileTime ModTime(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntryData& entry) override;
    bool MkDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool RealPath(FileEntryData& entry, FileEntryData& resolved) override;
    bool Lock(FileEntryData& entry, FileLockKind kind) override;
    bool SetReadOnly(FileEntryData& entry, bool readOnly) override;
    bool Copy(FileEntryData& source, FileEntryData& target) override;
    bool Move(FileEntryData& source, FileEntryData& target) override;
    bool ExistsWithOption(FileEntryData& entry, bool option) override;
    bool GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags) override;
    bool SetModTime(FileEntryData& entry) override;
    bool Exists(FileEntryData& entry) override;
    bool ResolvesRelativePaths(const char* path) override;
    core::string ToNativePath(const char* path) override;

    // The application's standard folders.
    virtual core::string GetApplicationPath();
    virtual core::string GetApplicationContentsPath();
    virtual core::string GetManagedPath();
    virtual core::string GetDataPath();
    virtual core::string GetInstallPath();
    virtual core::string GetCachesPath();
    virtual core::string GetLibraryPath();
    virtual core::string GetUserConfigPath();
    virtual core::string GetOptionalPath();
    virtual core::string GetLastErrorText();
    virtual int32_t GetOptionalValue();
    virtual bool GetFreeSpace(const char* path, uint64_t& bytes);

    // The process-wide application path; empty means the running executable.
    static void SetApplicationPath(const char* path);

    // The cached home folder: HOME, else the user's password entry.
    const core::string& GetHomeFolder();

private:
    core::string m_HomeFolder;
};

// The POSIX descriptor of an open entry, -1 when it has none.
int GetLocalFileDescriptor(const FileEntryData& entry);
