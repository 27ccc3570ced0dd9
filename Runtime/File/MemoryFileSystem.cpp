/*
 * Keeps a tree of files and folders in one sorted map, where a folder is an entry without contents
 * and the nesting exists only in the "/" of the keys. A path-based call turns its path into a key
 * with KeyOf and looks that up under m_Mutex. Open puts a MemoryFile over the entry's contents
 * into the handle, and reads, writes and seeks then go through that handle without the map, until
 * Close deletes it. Contents are reference-counted, so open files and copied entries can share
 * them; Copy only marks the sharing, and the clone waits for the next open for writing. Find,
 * CreateEntry and FreeEntry take no lock themselves, so their callers hold m_Mutex, except in the
 * constructor and destructor.
 */
#include "Runtime/File/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/ArchiveMemory.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Changes ASCII letters only and keeps the length. Move relies on that when it cuts a cased
    // path at an offset measured on the lowered key.
    char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }

    MemoryFile* MemoryFileOf(FileEntryData& entry) { return static_cast<MemoryFile*>(entry.handle); }

}

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root ? root : "", kMemFile)
{
    // Stored without its final "/", so "mem:/" becomes "mem:" and FindRoot matches both "mem:" and
    // "mem:/a".
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    // The empty key is the root folder itself. With this entry the root exists, is a directory and
    // is found as the parent of top-level paths; Delete and Move refuse the empty key, so it
    // stays.
    CreateEntry("", core::string(kMemFile), false);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : m_Entries)
        FreeEntry(item.second);
    m_Entries.clear();
}

// Returns an offset into path: with the root "mem:", "mem:/a" gives 4 and "/x/mem:/a" gives 7. The
// match is case-sensitive, although keys are lowered afterwards. An empty root has to be turned
// away first, because strstr finds an empty string in every path.
ptrdiff_t MemoryFileSystem::FindRoot(const char* path) const
{
    if (!path || m_Root.empty())
        return -1;
    const size_t rootLength = m_Root.size();
    for (const char* at = std::strstr(path, m_Root.c_str()); at; at = std::strstr(at + 1, m_Root.c_str()))
    {
        // The root counts only as a whole path component: "/x/mem:/a" is a
        // memory path, "/x/notmem:/a" and "mem:x" are not.
        const bool startsComponent = at == path || at[-1] == '/';
        const char after = at[rootLength];
        if (startsComponent && (after == 0 || after == '/'))
            return (at - path) + (ptrdiff_t)rootLength;
    }
    return -1;
}

// Gives the key in its original letter case. Leading slashes and one trailing slash go, so
// "mem:/Dir/" with rootEnd 4 becomes "Dir" and "mem:/" becomes the empty root key. With a negative
// rootEnd the whole path is used.
static core::string CasedKeyOf(const char* path, ptrdiff_t rootEnd)
{
    const char* rest = rootEnd >= 0 ? path + rootEnd : path;
    while (*rest == '/')
        ++rest;
    size_t n = std::strlen(rest);
    if (n > 0 && rest[n - 1] == '/')
        --n;
    return core::string(rest, n, kMemFile);
}

core::string MemoryFileSystem::KeyOf(const char* path) const
{
    core::string key = CasedKeyOf(path ? path : "", FindRoot(path ? path : ""));
    for (char& c : key)
        c = Lower(c);
    return key;
}

MemoryFileSystem::Entry* MemoryFileSystem::Find(const core::string& key)
{
    auto it = m_Entries.find(key);
    return it == m_Entries.end() ? nullptr : it->second;
}

// The caller must have checked that the key is absent: the map assignment would replace an
// existing pointer without freeing its entry. Parent folders are neither checked nor created.
MemoryFileSystem::Entry* MemoryFileSystem::CreateEntry(const char* path, const core::string& key, bool isFile)
{
    Entry* e = NewFileObject<Entry>(kMemFile);
    e->contents = isFile ? NewFileObject<MultiBlocksMemoryFileData>(kMemFile, kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize) : nullptr;
    e->modificationTime = 0;
    e->state = kStateIdle;
    e->attributes = 0;
    e->copyOnWrite = false;
    e->givenPath = core::string(kMemFile);
    // The cased form is kept only when it differs, so an empty givenPath means the key already has
    // the right case. "Dir/A.txt" is stored beside the key "dir/a.txt", while "dir/a.txt" leaves
    // it empty.
    core::string cased = CasedKeyOf(path, FindRoot(path));
    if (cased != key)
        e->givenPath = cased;
    m_Entries[key] = e;
    return e;
}

// Drops only the entry's own reference to the contents. A file still open on them holds another,
// so it can go on using them after the entry is gone.
void MemoryFileSystem::FreeEntry(Entry* entry)
{
    if (!entry)
        return;
    if (entry->contents)
        entry->contents->Release();
    DeleteFileObject(entry, kMemFile);
}

// ---------------------------------------------------------------------------

bool MemoryFileSystem::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    ScopedMutexLock lock(m_Mutex);
    core::string key = KeyOf(entry.path);
    Entry* e = Find(key);
    MemoryFile* file = nullptr;
    if (mode == kFileOpenRead)
    {
        // A file being written can't be opened again, for reading or writing, but open readers
        // don't keep a writer out. A folder passes this test and opens as an empty file.
        if (!e || (e->contents && e->state == kStateOpenForWriting))
            return false;
        e->state = kStateOpenForReading;
        if (e->contents)
        {
            file = NewFileObject<MemoryFile>(kMemFile, kMemFile, e->contents, kFileOpenRead);
        }
        else
        {
            MemoryFileData* empty = NewFileObject<MultiBlocksMemoryFileData>(kMemFile, kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
            file = NewFileObject<MemoryFile>(kMemFile, kMemFile, empty, kFileOpenRead);
            // The new contents start with one reference and the file adds its own; giving up the
            // first leaves the file as sole owner, so they go when it does.
            empty->Release();
        }
    }
    else if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
    {
        if (!e)
            e = CreateEntry(entry.path, key, true);
        // Writing needs a file, so a folder is refused here, and so is a second writer.
        if (!e->contents || e->state == kStateOpenForWriting)
            return false;
        // The clone has to come before the MemoryFile is made and before SetLength(0) below, or
        // the truncation and later writes would reach the other entry that shares these contents.
        // Readers already open stay on the old contents through their own reference.
        if (e->copyOnWrite)
        {
            MemoryFileData* clone = e->contents->Clone();
            e->contents->Release();
            e->contents = clone;
            e->copyOnWrite = false;
        }
        e->state = kStateOpenForWriting;
        file = NewFileObject<MemoryFile>(kMemFile, kMemFile, e->contents, mode);
        if (mode == kFileOpenWrite)
            file->SetLength(0);
        else if (mode == kFileOpenAppend)
            file->Seek(0, kFileSeekEnd);
    }
    else
    {
        return false;
    }
    entry.handler = this;
    entry.ioHandler = this;
    entry.handle = file;
    return true;
}

// This and the other handle calls take no m_Mutex, since they touch only the MemoryFile and not
// the map. Without a handle they fail and leave the byte count unset.
bool MemoryFileSystem::ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f && f->ReadAt(offset, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f && f->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f && f->WriteAt(offset, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f && f->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f && f->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Tell(FileEntryData& entry)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f ? f->GetPosition() : 0;
}

bool MemoryFileSystem::Truncate(FileEntryData& entry, uint64_t size)
{
    MemoryFile* f = MemoryFileOf(entry);
    return f && f->SetLength(size);
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    // The file must go first, as it holds a reference to the contents. A count of 1 below then
    // means that only the entry is left holding them and it can become idle again.
    DeleteFileObject(MemoryFileOf(entry), kMemFile);
    entry.handle = nullptr;
    entry.error = kFileSystemErrorNone;
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    if (e && (!e->contents || e->contents->GetRefCount() == 1))
        e->state = kStateIdle;
    return true;
}

uint64_t MemoryFileSystem::Size(FileEntryData& entry)
{
    if (MemoryFile* f = MemoryFileOf(entry))
        return f->Size();
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    return e && e->contents ? e->contents->Length() : 0;
}

// ---------------------------------------------------------------------------

bool MemoryFileSystem::CanHandle(const char* path) { return FindRoot(path) >= 0; }

core::string MemoryFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root, core::string(path ? path : "", kMemFile));
}

// True only when the path starts with the root: "/x/mem:/a" gives 7 rather than 4, so it can be
// handled here but isn't absolute.
bool MemoryFileSystem::IsAbsolute(const char* path) { return FindRoot(path) == (ptrdiff_t)m_Root.size(); }

void MemoryFileSystem::AttachEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.ioHandler = this;
}

// The parent is filled in even when the result is false, which means that no such entry exists.
// For "mem:/a" it is "mem:", whose key is empty and finds the root folder.
bool MemoryFileSystem::GetParentPath(const char* path, core::string& parent)
{
    const char* slash = std::strrchr(path, '/');
    parent = slash ? core::string(path, (size_t)(slash - path), kMemFile) : core::string(kMemFile);
    ScopedMutexLock lock(m_Mutex);
    return Find(KeyOf(parent.c_str())) != nullptr;
}

// A backslash counts only when the path has no "/" at all, so "a/b\\c" gives "b\\c". The result
// points into path and lives no longer than it does.
const char* MemoryFileSystem::LastComponent(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool MemoryFileSystem::IsDirectory(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    return e && !e->contents;
}

bool MemoryFileSystem::HasAttributeFlag4(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    return e && (e->attributes & kFileAttributeFlag4);
}

FileTime MemoryFileSystem::ModTime(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    return e ? e->modificationTime : 0;
}

bool MemoryFileSystem::IsLocked(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    return e && e->contents && e->state == kStateOpenForWriting;
}

bool MemoryFileSystem::SetAttributes(FileEntryData& entry, uint32_t mask, uint32_t value)
{
    ScopedMutexLock lock(m_Mutex);
    Entry* e = Find(KeyOf(entry.path));
    if (!e)
        return false;
    // Clears the bits in mask, then sets those in value: attributes 6 with mask 2 and value 0
    // become 4.
    e->attributes = value | (e->attributes & ~mask);
    return true;
}

bool MemoryFileSystem::CreateFile(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    core::string key = KeyOf(entry.path);
    if (Find(key))
        return false;
    CreateEntry(entry.path, key, true);
    return true;
}

bool MemoryFileSystem::MkDir(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    core::string key = KeyOf(entry.path);
    if (Find(key))
    {
        entry.error = kFileSystemErrorAlreadyExists;
        return false;
    }
    CreateEntry(entry.path, key, false);
    entry.error = kFileSystemErrorNone;
    return true;
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    ScopedMutexLock lock(m_Mutex);
    core::string key = KeyOf(entry.path);
    if (key.empty())
        return false;
    auto self = m_Entries.find(key);
    if (self == m_Entries.end())
        return false;
    if (!self->second->contents)
    {
        // Children first; a key that continues with anything but "/" is a
        // sibling that only shares the name as a prefix.
        auto it = std::next(self);
        // Siblings such as "a.b" sort between "a" and "a/b", because "." comes before "/". The
        // loop therefore has to step over them and can stop only where the shared prefix ends.
        while (it != m_Entries.end() && BeginsWith(it->first, key))
        {
            if (it->first[key.size()] != '/')
            {
                ++it;
                continue;
            }
            // Without recursive, the first child ends the call before anything has been freed.
            if (!recursive)
                return false;
            FreeEntry(it->second);
            it = m_Entries.erase(it);
        }
    }
    FreeEntry(self->second);
    m_Entries.erase(self);
    return true;
}

bool MemoryFileSystem::Lock(FileEntryData&, FileLockKind)
{
    ScopedMutexLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::SetModTime(FileEntryData&)
{
    ScopedMutexLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntryData& source, FileEntryData& target)
{
    ScopedMutexLock lock(m_Mutex);
    Entry* from = Find(KeyOf(source.path));
    if (!from || !from->contents || from->state == kStateOpenForWriting)
        return false;
    core::string targetKey = KeyOf(target.path);
    Entry* to = Find(targetKey);
    if (to == from)
        return true;
    if (!to)
        to = CreateEntry(target.path, targetKey, false);
    // This reference belongs to the target entry. No bytes are copied here, and the modification
    // time and attributes are not carried over, unlike in Move.
    from->contents->AddRef();
    if (to->contents)
        to->contents->Release();
    to->contents = from->contents;
    // Both sides share the contents now: whichever is written first gets its
    // own copy, so neither sees the other's writes.
    to->copyOnWrite = true;
    from->copyOnWrite = true;
    return true;
}

bool MemoryFileSystem::Move(FileEntryData& source, FileEntryData& target)
{
    ScopedMutexLock lock(m_Mutex);
    core::string sourceKey = KeyOf(source.path);
    core::string targetKey = KeyOf(target.path);
    if (sourceKey.empty())
        return false;
    // An existing target folder is refused, while an existing target file is replaced unless it is
    // open for writing.
    Entry* to = Find(targetKey);
    if (to && !to->contents)
        return false;
    Entry* from = Find(sourceKey);
    if (!from)
        return false;
    if (to && (to == from || to->state == kStateOpenForWriting))
        return false;

    // The keys are copied out first because the move below inserts into and erases from the map,
    // which would disturb a walk over it.
    dynamic_array<core::string> keys(kMemFile);
    keys.push_back(sourceKey);
    if (!from->contents)
    {
        core::string prefix = sourceKey + "/";
        for (auto it = m_Entries.upper_bound(sourceKey); it != m_Entries.end() && BeginsWith(it->first, sourceKey); ++it)
            if (BeginsWith(it->first, prefix))
                keys.push_back(it->first);
    }
    // Every entry is checked before the first one moves, so a file open for writing deep in the
    // folder fails the call with the tree unchanged.
    for (const core::string& k : keys)
    {
        Entry* e = Find(k);
        if (e->contents && e->state == kStateOpenForWriting)
            return false;
    }

    core::string casedTarget = CasedKeyOf(target.path, FindRoot(target.path));
    for (const core::string& k : keys)
    {
        Entry* old = Find(k);
        // Moving "Dir" to "New" turns the key "dir/a.txt" into "new" + "/a.txt", and its given
        // path "Dir/A.txt" into "New" + "/A.txt". For the moved entry itself both rests are empty.
        core::string rest = k.substr(sourceKey.size());
        core::string newKey = targetKey + rest;
        core::string restCased = (old->givenPath.empty() ? k : old->givenPath).substr(sourceKey.size());
        core::string newCased = casedTarget + restCased;
        Entry* dest = Find(newKey);
        if (dest)
        {
            if (dest->contents)
                dest->contents->Release();
            dest->contents = nullptr;
            dest->copyOnWrite = false;
        }
        else
        {
            dest = CreateEntry(newCased.c_str(), newKey, false);
        }
        // The reference passes to the new entry without a change in count, so the old pointer must
        // be cleared before FreeEntry, which would otherwise release it. copyOnWrite goes along
        // because another entry may still share these contents.
        dest->contents = old->contents;
        dest->modificationTime = old->modificationTime;
        dest->attributes = old->attributes;
        dest->copyOnWrite = old->copyOnWrite;
        old->contents = nullptr;
        FreeEntry(old);
        m_Entries.erase(k);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t&, uint32_t flags)
{
    const bool absolute = IsAbsolute(folder.path);
    core::string prefix = KeyOf(folder.path);
    ScopedMutexLock lock(m_Mutex);
    auto it = m_Entries.begin();
    size_t childStart = 0;
    if (!prefix.empty())
    {
        it = m_Entries.find(prefix);
        if (it == m_Entries.end())
            return false;
        ++it;
        // Skips the prefix and its "/". For the folder "a" the search starts at 2, so "a/b" has no
        // further slash and is listed, while "a/b/c" has one at 3 and appears only in a recursive
        // listing.
        childStart = prefix.size() + 1;
    }
    else if (it != m_Entries.end() && it->first.empty())
    {
        // The empty key sorts first, so this steps over the root folder, which is not its own
        // child.
        ++it;
    }
    for (; it != m_Entries.end() && BeginsWith(it->first, prefix); ++it)
    {
        const core::string& key = it->first;
        if (!prefix.empty() && key[prefix.size()] != '/')
            continue;
        if (!recursive && key.find('/', childStart) != core::string::npos)
            continue;
        const Entry* e = it->second;
        const core::string& shown = e->givenPath.empty() ? key : e->givenPath;
        // A folder given by an absolute path gets absolute results, such as "mem:/Dir/A.txt".
        // Otherwise they are relative to the root, not to the folder: "Dir/A.txt".
        core::string reported = absolute ? m_Root + "/" + shown : shown;
        const char* slash = std::strrchr(reported.c_str(), '/');
        const char* name = slash ? slash + 1 : reported.c_str();
        const bool isDirectory = e->contents == nullptr;
        if (ArchiveEnumerationSkipsEntry(name, isDirectory, flags))
            continue;
        FileEntryInfo& info = list.push_back();
        std::memset(&info, 0, sizeof(info));
        CopyFileEntryPath(info.path, reported.c_str());
        info.isDirectory = isDirectory;
        info.modificationTime = e->modificationTime;
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    return Find(KeyOf(entry.path)) != nullptr;
}
