/*
 * Binds a path to its handlers and forwards operations to them. SetPath asks the global file
 * system for a handler, whose AttachEntry completes the binding; Assign and the copy constructor
 * take over an existing binding and attach the new entry as well. Each change of binding detaches
 * the old handler first, and the destructor detaches the last one. The open handle is not copied;
 * only Lock passes it on.
 */
#include "Runtime/File/FileEntryData.h"

#include <cstring>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"

FileEntryData::FileEntryData()
    : handler(nullptr), ioHandler(nullptr), reserved(0), handle(nullptr), error(kFileSystemErrorNone)
{
    path[0] = 0;
}

// Delegating first gives the fields defined values, since SetPath reads the old handler in order
// to detach it.
FileEntryData::FileEntryData(const char* p) : FileEntryData()
{
    SetPath(p);
}

FileEntryData::FileEntryData(const FileEntryData& other)
    : handler(other.handler), ioHandler(other.ioHandler), reserved(0), handle(nullptr), error(kFileSystemErrorNone)
{
    std::memcpy(path, other.path, sizeof(path));
    if (handler)
        handler->AttachEntry(*this);
}

FileEntryData::~FileEntryData()
{
    if (handler)
        handler->DetachEntry(*this);
}

void FileEntryData::Assign(const FileEntryData& other)
{
    // Going on with itself would detach the entry and lose its open handle.
    if (&other == this)
        return;
    // The old handler must see the entry before its fields are overwritten.
    if (handler)
        handler->DetachEntry(*this);
    std::memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    ioHandler = other.ioHandler;
    reserved = 0;
    handle = nullptr;
    error = kFileSystemErrorNone;
    if (handler)
        handler->AttachEntry(*this);
}

void FileEntryData::SetPath(const char* p)
{
    // Detaches and empties the entry, so p must not point into this entry's own path.
    Assign(FileEntryData());
    CopyFileEntryPath(path, p);
    for (char* c = path; *c; ++c)
        if (*c == '\\')
            *c = '/';
    // Without a global file system nothing can claim the path: the entry
    // stays unbound and every operation on it answers false.
    GlobalFileSystem* fs = GetFileSystem();
    FileSystemHandler* h = fs ? fs->HandlerFor(p ? p : "") : nullptr;
    if (h)
        h->AttachEntry(*this);
}

bool FileEntryData::Exists() { return handler && handler->Exists(*this); }
bool FileEntryData::IsDir() { return handler && handler->IsDirectory(*this); }
bool FileEntryData::IsExistingDirectory() { return handler && handler->IsDirectory(*this) && handler->Exists(*this); }
bool FileEntryData::CreateFile() { return handler && handler->CreateFile(*this); }
bool FileEntryData::CreateDirectory() { return handler && handler->MkDir(*this); }
bool FileEntryData::Delete(bool recursive) { return handler && handler->Delete(*this, recursive); }
bool FileEntryData::SetAttributes(uint32_t mask, uint32_t value) { return handler && handler->SetAttributes(*this, mask, value); }
bool FileEntryData::IsLocked() { return handler && handler->IsLocked(*this); }

bool FileEntryData::GetFileLocation(core::string& outPath, uint64_t& offset, uint64_t& size)
{
    return handler && handler->GetFileLocation(*this, outPath, offset, size);
}

uint64_t FileEntryData::Size() { return ioHandler ? ioHandler->Size(*this) : 0; }

bool FileEntryData::Lock(FileLockKind kind, FileAccessor* accessor)
{
    if (!handler || !handler->Lock(*this, kind))
        return false;
    if (accessor)
    {
        // Assign nulls the accessor's handle, so the handle is passed on afterwards. Clearing it
        // here leaves a single owner; without an accessor it stays in this entry.
        accessor->m_Entry.Assign(*this);
        accessor->m_Entry.handle = handle;
        handle = nullptr;
    }
    return true;
}
