#pragma once

// The process-wide object that decides which handler serves a path, owns the
// local file system and converts paths to absolute form.

#include "Runtime/File/FileSystemHandler.h"

class LocalFileSystemiPhone;
class HandlerChain;
class ArchiveFileSystem;
class MemoryFileSystem;
class ReadWriteLock;
class Mutex;

class GlobalFileSystem
{
public:
    explicit GlobalFileSystem(MemLabelId label = kMemFile);
    ~GlobalFileSystem();

    GlobalFileSystem(const GlobalFileSystem&) = delete;
    GlobalFileSystem& operator=(const GlobalFileSystem&) = delete;

    // The handler that serves the path; never null.
    FileSystemHandler* HandlerFor(const char* path);
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // Mounted handlers belong to whoever mounted them; the last one mounted is
    // asked first.
    bool Mount(FileSystemHandler* handler);
    bool Unmount(FileSystemHandler* handler);

    bool Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t flags);

    // The process-wide current directory (1,039 characters at most).
    core::string GetCurrentDirectory();
    core::string SetCurrentDirectory(const char* path);

    core::string GetApplicationContentsPath();
    core::string GetLastErrorText();

    // Makes a chain of [local, second] the root handler, under the writer
    // lock, so that the second handler is asked first and the local files
    // answer what it does not hold. Only the first call builds the chain.
    // The player-data mount uses it; the chain lives as long as this object.
    bool InstallRootChain(FileSystemHandler* second);

    // Mounts the player-data archive over the data folder, so that its nodes
    // answer first and loose files second; false (silently) without one.
    bool MountPlayerDataArchive(const char* dataFolder, const char* archivePath);
    ArchiveFileSystem* GetPlayerDataArchive();
    // Serves every path under "mem:/"; created with this object.
    MemoryFileSystem* GetMemoryFileSystem() const { return m_Memory; }

    LocalFileSystemiPhone* GetLocalFileSystem() const { return m_Local; }
    FileSystemHandler* GetRoot();
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    FileSystemHandler* m_Root;
    LocalFileSystemiPhone* m_Local;
    HandlerChain* m_RootChain;
    ArchiveFileSystem* m_PlayerData;
    MemoryFileSystem* m_Memory;
    dynamic_array<FileSystemHandler*> m_Mounted;
    ReadWriteLock* m_Lock;
    Mutex* m_Mutex;
};

void CreateGlobalFileSystem();
void DestroyGlobalFileSystem();
// Null before CreateGlobalFileSystem and after DestroyGlobalFileSystem.
GlobalFileSystem* GetFileSystem();
