/*
 * Picks the handler that serves a path: mounted handlers are asked from the newest back, and
 * m_Root takes a path that none of them claims. m_Root starts as the local file system and becomes
 * a chain of local files and archive once MountPlayerDataArchive gets past its existence check. A
 * reader-writer lock guards the mount list and the root and archive pointers, while m_Local and
 * m_Memory are set in the constructor and read without it.
 */
#include "Runtime/File/GlobalFileSystem.h"

#include <new>

#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/LocalFileSystemiPhone.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
    GlobalFileSystem* g_FileSystem = nullptr;
    // Set during start-up, before other threads read paths; no lock.
    char g_CurrentDirectory[kFileEntryPathBufferSize] = "";

    // Pairs with DeleteWithLabel, which must be given the same label. Blocks are aligned to at
    // least 16 bytes: a type aligned to 8 gets 16, one aligned to 64 gets 64.
    template<class T, class... Args>
    T* NewWithLabel(MemLabelId label, Args&&... args)
    {
        void* p = AllocateWithLabel(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16);
        return new (p) T(static_cast<Args&&>(args)...);
    }

    template<class T>
    void DeleteWithLabel(T* p, MemLabelId label)
    {
        if (!p)
            return;
        p->~T();
        FreeWithLabel(p, label);
    }

    struct ReadLockScope
    {
        explicit ReadLockScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~ReadLockScope() { m_Lock.ReadUnlock(); }
        ReadWriteLock& m_Lock;
    };

    struct WriteLockScope
    {
        explicit WriteLockScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~WriteLockScope() { m_Lock.WriteUnlock(); }
        ReadWriteLock& m_Lock;
    };
}

GlobalFileSystem::GlobalFileSystem(MemLabelId label)
    : m_Label(label), m_Root(nullptr), m_Local(nullptr), m_RootChain(nullptr), m_PlayerData(nullptr),
      m_Memory(nullptr), m_Mounted(label),
      m_Lock(nullptr), m_Mutex(nullptr)
{
    m_Lock = NewWithLabel<ReadWriteLock>(label);
    m_Mutex = NewWithLabel<Mutex>(label);
    m_Local = NewWithLabel<LocalFileSystemiPhone>(label);
    m_Root = m_Local;
    // Mounted first, so that handlers mounted later are asked before it.
    m_Memory = NewWithLabel<MemoryFileSystem>(label, "mem:/");
    m_Mounted.push_back(m_Memory);
}

// m_Root is not deleted because it aliases m_Local or m_RootChain. Handlers mounted by others are
// left alone, and the chain can go after its members since its destruction does not touch them.
GlobalFileSystem::~GlobalFileSystem()
{
    DeleteWithLabel(m_Memory, m_Label);
    DeleteWithLabel(m_PlayerData, m_Label);
    DeleteWithLabel(m_Local, m_Label);
    DeleteWithLabel(m_RootChain, m_Label);
    DeleteWithLabel(m_Lock, m_Label);
    DeleteWithLabel(m_Mutex, m_Label);
}

FileSystemHandler* GlobalFileSystem::HandlerFor(const char* path)
{
    // The lock covers the search, not later use of the result, so a handler has to outlive the
    // calls made through it.
    ReadLockScope lock(*m_Lock);
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->CanHandle(path))
            return m_Mounted[i];
    }
    return m_Root;
}

core::string GlobalFileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadLockScope lock(*m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            FileSystemHandler* h = m_Mounted[i];
            // Each handler gets both questions before an older one is asked, so a newer handler
            // that resolves relative paths wins over an older one that calls the path absolute.
            if (h->IsAbsolute(path))
                return core::string(path, m_Label);
            if (h->ResolvesRelativePaths(path))
                return h->ToAbsolute(path);
        }
    }
    return m_Local->ToAbsolute(path);
}

bool GlobalFileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadLockScope lock(*m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            if (m_Mounted[i]->IsAbsolute(path))
                return true;
        }
    }
    return m_Local->IsAbsolute(path);
}

bool GlobalFileSystem::Mount(FileSystemHandler* handler)
{
    if (!handler)
        return false;
    WriteLockScope lock(*m_Lock);
    // Mounting a handler twice is refused and leaves the order as it was; to have it asked first
    // again, unmount it and then mount it.
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
            return false;
    }
    m_Mounted.push_back(handler);
    return true;
}

bool GlobalFileSystem::Unmount(FileSystemHandler* handler)
{
    WriteLockScope lock(*m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

bool GlobalFileSystem::Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t flags)
{
    FileSystemHandler* handler = HandlerFor(path);
    FileEntryData entry;
    CopyFileEntryPath(entry.path, path);
    // AttachEntry decides which handler the entry is bound to, so the listing goes through
    // entry.handler, and an entry left unbound gives false.
    handler->AttachEntry(entry);
    uint64_t sizeCounter = 0;
    return entry.handler && entry.handler->Enumerate(entry, list, recursive, sizeCounter, flags);
}

core::string GlobalFileSystem::GetCurrentDirectory()
{
    return core::string(g_CurrentDirectory, kMemString);
}

core::string GlobalFileSystem::SetCurrentDirectory(const char* path)
{
    // Copied before the overwrite, so the caller can pass it back later to restore the old
    // directory.
    core::string previous(g_CurrentDirectory, kMemString);
    CopyFileEntryPath(g_CurrentDirectory, path);
    return previous;
}

core::string GlobalFileSystem::GetApplicationContentsPath() { return m_Local->GetApplicationContentsPath(); }

core::string GlobalFileSystem::GetLastErrorText() { return m_Local->GetLastErrorText(); }

bool GlobalFileSystem::InstallRootChain(FileSystemHandler* second)
{
    if (!second)
        return false;
    WriteLockScope lock(*m_Lock);
    // Testing this under the write lock keeps two callers from each building a chain.
    if (m_RootChain)
        return false;
    HandlerChain* chain = NewWithLabel<HandlerChain>(m_Label, m_Label);
    chain->Add(m_Local);
    chain->Add(second);
    m_RootChain = chain;
    m_Root = chain;
    return true;
}

ArchiveFileSystem* GlobalFileSystem::GetPlayerDataArchive()
{
    ReadLockScope lock(*m_Lock);
    return m_PlayerData;
}

// Nothing is created unless the archive exists. The archive handler is made once and reused, so
// dataFolder matters only on the call that creates it; if MountArchive then fails, the handler and
// the chain stay in place.
bool GlobalFileSystem::MountPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileEntryData entry(archivePath);
    if (!entry.handler || !entry.handler->Exists(entry))
        return false;
    PrintConsole("Loading player data from %s\n", archivePath);
    ArchiveFileSystem* archives;
    {
        // This scope ends before InstallRootChain, which takes the same lock itself.
        WriteLockScope lock(*m_Lock);
        if (!m_PlayerData)
            m_PlayerData = NewWithLabel<ArchiveFileSystem>(m_Label, m_Label, dataFolder);
        archives = m_PlayerData;
    }
    // Only the first call builds the chain [local, archive].
    InstallRootChain(archives);
    if (!archives->MountArchive(archivePath, nullptr))
    {
        PrintConsole("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

FileSystemHandler* GlobalFileSystem::GetRoot()
{
    ReadLockScope lock(*m_Lock);
    return m_Root;
}

void CreateGlobalFileSystem()
{
    if (g_FileSystem)
        return;
    g_FileSystem = NewWithLabel<GlobalFileSystem>(kMemFile, kMemFile);
}

void DestroyGlobalFileSystem()
{
    // The global is cleared first, so GetFileSystem gives null while the object is torn down; a
    // repeated call passes null on, which does nothing.
    GlobalFileSystem* fs = g_FileSystem;
    g_FileSystem = nullptr;
    DeleteWithLabel(fs, kMemFile);
}

GlobalFileSystem* GetFileSystem() { return g_FileSystem; }
