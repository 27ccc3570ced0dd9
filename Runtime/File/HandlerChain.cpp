/*
 * Makes several handlers answer as one, with the last added taking precedence. Members are
 * combined in three ways: many operations stop at the first member that answers true, size, time
 * and kind go to the first member where the entry exists, and Enumerate merges what all members
 * list. A successful Open leaves the entry with the member that opened it, so the chain's own
 * read, write and seek functions merely report failure. The list has no lock, so members should be
 * added before threads share the chain.
 */
#include "Runtime/File/HandlerChain.h"

#include "Runtime/File/FileEntryData.h"

HandlerChain::HandlerChain(MemLabelId label) : m_Handlers(label) {}

void HandlerChain::Add(FileSystemHandler* handler) { m_Handlers.push_back(handler); }

// Each "first from the last that answers true" operation walks the members
// the same way.
#define CHAIN_FIRST_TRUE(call)                           \
    for (size_t i = m_Handlers.size(); i-- > 0;)         \
    {                                                    \
        if (m_Handlers[i]->call)                         \
            return true;                                 \
    }                                                    \
    return false

bool HandlerChain::Open(FileEntryData& entry, FileOpenMode mode, uint32_t openFlags)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        FileSystemHandler* h = m_Handlers[i];
        if (h->Open(entry, mode, openFlags))
            return true;
        // A member that failed may still have left its open state behind
        // (the local handler keeps a cell holding -1): release it before the
        // next member tries, and give the entry back to the chain.
        FileSystemError error = entry.error;
        if (entry.handle)
            h->Close(entry);
        entry.handler = this;
        entry.ioHandler = this;
        // Close may have changed the error, so the saved one goes back. If all members fail, the
        // caller sees the error of the one asked last: for [local, archive], the local handler's.
        entry.error = error;
    }
    return false;
}

bool HandlerChain::ReadAt(FileEntryData&, uint64_t, uint64_t, void*, uint64_t* bytesRead)
{
    // Zeroing the count, when one was passed, keeps a refused transfer from looking like a partial
    // one.
    if (bytesRead) *bytesRead = 0;
    return false;
}

bool HandlerChain::Read(FileEntryData&, uint64_t, void*, uint64_t* bytesRead)
{
    if (bytesRead) *bytesRead = 0;
    return false;
}

bool HandlerChain::WriteAt(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten) *bytesWritten = 0;
    return false;
}

bool HandlerChain::Write(FileEntryData&, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten) *bytesWritten = 0;
    return false;
}

// Succeeds because the chain keeps no open state that could need releasing.
bool HandlerChain::Close(FileEntryData&) { return true; }
bool HandlerChain::Seek(FileEntryData&, int64_t, FileSeekOrigin) { return false; }
uint64_t HandlerChain::Tell(FileEntryData&) { return 0; }
bool HandlerChain::Truncate(FileEntryData&, uint64_t) { return false; }
bool HandlerChain::SetModTime(FileEntryData&) { return false; }

// Settles on one member before details are asked, so a false or 0 from the member holding the
// entry stands, and an entry of the same path in an earlier-added member does not show through.
FileSystemHandler* HandlerChain::FirstExisting(FileEntryData& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    }
    return nullptr;
}

uint64_t HandlerChain::Size(FileEntryData& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h ? h->Size(entry) : 0;
}

bool HandlerChain::IsDirectory(FileEntryData& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h && h->IsDirectory(entry);
}

bool HandlerChain::HasAttributeFlag4(FileEntryData& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h && h->HasAttributeFlag4(entry);
}

bool HandlerChain::IsSymLink(FileEntryData& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h && h->IsSymLink(entry);
}

FileTime HandlerChain::ModTime(FileEntryData& entry)
{
    FileSystemHandler* h = FirstExisting(entry);
    return h ? h->ModTime(entry) : 0;
}

bool HandlerChain::CanHandle(const char* path) { CHAIN_FIRST_TRUE(CanHandle(path)); }
bool HandlerChain::IsAbsolute(const char* path) { CHAIN_FIRST_TRUE(IsAbsolute(path)); }
bool HandlerChain::GetParentPath(const char* path, core::string& parent) { CHAIN_FIRST_TRUE(GetParentPath(path, parent)); }
bool HandlerChain::IsLocked(FileEntryData& entry) { CHAIN_FIRST_TRUE(IsLocked(entry)); }
bool HandlerChain::QueryFlag(FileEntryData& entry, int32_t flag) { CHAIN_FIRST_TRUE(QueryFlag(entry, flag)); }
bool HandlerChain::SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value) { CHAIN_FIRST_TRUE(SetAttributes(entry, mask, value)); }
bool HandlerChain::CreateFile(FileEntryData& entry) { CHAIN_FIRST_TRUE(CreateFile(entry)); }
bool HandlerChain::MkDir(FileEntryData& entry) { CHAIN_FIRST_TRUE(MkDir(entry)); }
// Stops at the first member that reports success, so an entry of the same path in an earlier-added
// member stays and can become visible afterwards.
bool HandlerChain::Delete(FileEntryData& entry, bool recursive) { CHAIN_FIRST_TRUE(Delete(entry, recursive)); }
bool HandlerChain::RealPath(FileEntryData& entry, FileEntryData& resolved) { CHAIN_FIRST_TRUE(RealPath(entry, resolved)); }
bool HandlerChain::Lock(FileEntryData& entry, FileLockKind kind) { CHAIN_FIRST_TRUE(Lock(entry, kind)); }
// Both entries go to one member at a time, which has to cope with source and target itself.
bool HandlerChain::Copy(FileEntryData& source, FileEntryData& target) { CHAIN_FIRST_TRUE(Copy(source, target)); }
bool HandlerChain::Move(FileEntryData& source, FileEntryData& target) { CHAIN_FIRST_TRUE(Move(source, target)); }
bool HandlerChain::ExistsWithOption(FileEntryData& entry, bool option) { CHAIN_FIRST_TRUE(ExistsWithOption(entry, option)); }
bool HandlerChain::GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size) { CHAIN_FIRST_TRUE(GetFileLocation(entry, path, offset, size)); }
bool HandlerChain::Exists(FileEntryData& entry) { CHAIN_FIRST_TRUE(Exists(entry)); }

#undef CHAIN_FIRST_TRUE

const char* HandlerChain::LastComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        // Null passes the question on, while an empty string counts as an answer.
        if (const char* c = m_Handlers[i]->LastComponent(path))
            return c;
    }
    return nullptr;
}

FileEntryValue128 HandlerChain::GetEntryValue128(FileEntryData& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        FileEntryValue128 v = m_Handlers[i]->GetEntryValue128(entry);
        if (!v.IsZero())
            return v;
    }
    return FileEntryValue128{{0, 0, 0, 0}};
}

core::string HandlerChain::ToAbsolute(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        core::string absolute = m_Handlers[i]->ToAbsolute(path);
        // Text equal to the input counts as declining, since ToAbsolute has no other way to say
        // so. A path that all members return unchanged comes back as a plain copy.
        if (absolute != path)
            return absolute;
    }
    return core::string(path, kMemFile);
}

bool HandlerChain::Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(folder, list, recursive, sizeCounter, flags);
    // True when at least one member succeeded. Nothing here removes duplicates, so a name listed
    // by two members can appear twice.
    return any;
}

// Runs through the chain's own Delete, so members are asked for Delete with recursive set, not for
// their DeleteRecursive.
bool HandlerChain::DeleteRecursive(FileEntryData& entry) { return Delete(entry, true); }

void HandlerChain::AttachEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.ioHandler = this;
}

// Empty because AttachEntry stores nothing in the chain.
void HandlerChain::DetachEntry(FileEntryData&) {}
