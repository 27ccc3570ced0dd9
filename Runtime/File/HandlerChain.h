/*
 * Lets a list of handlers stand where a single FileSystemHandler is expected, as GlobalFileSystem
 * does with its root. An attached entry points at the chain until a member opens it; from then on
 * file I/O goes to that member through the entry's I/O handler. Operations not overridden here,
 * such as IsReadOnly, SetReadOnly and ToNativePath, keep the base answers and do not reach the
 * members.
 */
#pragma once
// File-system handlers combined into one.
#include "Runtime/File/FileSystemHandler.h"

// Several handlers combined into one. Members are asked from the last added
// to the first; the chain does not own them and is never the I/O handler of
// an open file (the member that opens a file binds the entry to itself).
class HandlerChain : public FileSystemHandler
{
public:
    explicit HandlerChain(MemLabelId label = kMemFile);

    // The pointer is stored unchecked: it must not be null and must stay valid while the chain is
    // in use. A handler added twice is asked twice.
    void Add(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return m_Handlers.size(); }

    bool Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags) override;
    // From here through Truncate, a call that reaches the chain itself has no opened member behind
    // it, so it fails or reports 0; Close alone succeeds.
    bool ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t Tell(FileEntryData& entry) override;
    bool Truncate(FileEntryData& entry, uint64_t size) override;
    // Unlike the calls above, this is forwarded, to the member FirstExisting picks.
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void AttachEntry(FileEntryData& entry) override;
    void DetachEntry(FileEntryData& entry) override;
    const char* Name() override { return "Chain"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override;
    bool IsDirectory(FileEntryData& entry) override;
    bool HasAttributeFlag4(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    FileTime ModTime(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool QueryFlag(FileEntryData& entry, int32_t flag) override;
    bool SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntryData& entry) override;
    bool MkDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool DeleteRecursive(FileEntryData& entry) override;
    bool RealPath(FileEntryData& entry, FileEntryData& resolved) override;
    bool Lock(FileEntryData& entry, FileLockKind kind) override;
    bool Copy(FileEntryData& source, FileEntryData& target) override;
    bool Move(FileEntryData& source, FileEntryData& target) override;
    FileEntryValue128 GetEntryValue128(FileEntryData& entry) override;
    bool ExistsWithOption(FileEntryData& entry, bool option) override;
    bool GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags) override;
    // Refused by the chain itself; no member is asked.
    bool SetModTime(FileEntryData& entry) override;
    bool Exists(FileEntryData& entry) override;

private:
    // The member, from the last, whose Exists is true for the entry.
    FileSystemHandler* FirstExisting(FileEntryData& entry);

    // Kept in the order of adding and searched from the back, so index 0 is the last resort.
    dynamic_array<FileSystemHandler*> m_Handlers;
};
