#pragma once

// The read-only file system of the application's data assets: every path
// that begins with the prefix ("res:") names the data asset after it, with
// the slashes that follow the prefix skipped. On this platform the data
// assets are the files of one folder of the data folder. Names come from
// scripts and data: a name that is absolute, holds a ".." component, or
// resolves (through links) outside that folder names no asset.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/File/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    AssetCatalogFileSystemHandler(const char* prefix, const char* assetFolder);
    ~AssetCatalogFileSystemHandler() override;

    // The asset name of a path: the prefix and the slashes after it skipped.
    std::string AssetNameOf(const char* path) const;
    // The file that serves a name, or the empty text for a refused or
    // missing asset.
    std::string ResolveAsset(const std::string& name) const;

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags) override;
    bool ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Tell(FileEntryData& entry) override;
    bool Truncate(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntryData& entry) override;
    void DetachEntry(FileEntryData&) override {}
    const char* Name() override { return "AssetCatalog"; }
    bool GetParentPath(const char*, core::string&) override { return false; }
    const char* LastComponent(const char* path) override;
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
    bool Lock(FileEntryData&, FileLockKind) override { return true; }
    bool Copy(FileEntryData&, FileEntryData&) override { return false; }
    bool ExistsWithOption(FileEntryData& entry, bool) override { return Exists(entry); }
    bool GetFileLocation(FileEntryData& entry, core::string&, uint64_t&, uint64_t&) override;
    bool Enumerate(FileEntryData&, FileEntryInfoList&, bool, uint64_t&, uint32_t) override { return false; }
    bool SetModTime(FileEntryData&) override { return false; }
    bool Exists(FileEntryData& entry) override;

    const core::string& GetPrefix() const { return m_Prefix; }

private:
    struct OpenAsset
    {
        std::vector<uint8_t> data;
        uint64_t position = 0;
    };
    // False for a refused or missing asset.
    bool LoadAsset(const char* path, std::vector<uint8_t>& data) const;

    core::string m_Prefix;
    std::string m_Folder;
};
