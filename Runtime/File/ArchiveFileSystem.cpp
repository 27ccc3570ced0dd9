/*
 * Serves the nodes inside mounted archives as read-only files. Mounting opens an
 * ArchiveStorageReader and enters its nodes in one sorted table, keyed by mount prefix plus node
 * path; lookups turn a path into such a key with ResolveKey. Open puts an ArchiveReadFile in the
 * entry's handle, and later reads and seeks on that entry go through it to the reader. Mounting
 * and unmounting change the tables under m_Mutex. Readers live by reference count, one for the
 * mount and one for each open file.
 */
#include "Runtime/File/ArchiveFileSystem.h"

#include <xxhash.h>

#include <cstring>

#include "Runtime/File/ArchiveMemory.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Folds only A to Z, without the locale; other bytes must match exactly.
    bool EqualsIgnoringAsciiCase(const char* a, const char* b)
    {
        for (;; ++a, ++b)
        {
            char ca = *a, cb = *b;
            if (ca >= 'A' && ca <= 'Z') ca = (char)(ca + 32);
            if (cb >= 'A' && cb <= 'Z') cb = (char)(cb + 32);
            if (ca != cb)
                return false;
            // Both characters are equal here, so one test finds the end of both strings.
            if (ca == 0)
                return true;
        }
    }

    // The handle is set by Open and nulled by Close, so callers test the result for null before
    // using it.
    ArchiveReadFile* OpenFileOf(FileEntryData& entry) { return static_cast<ArchiveReadFile*>(entry.handle); }

}

// The folder and file flags are tested first because they need no look at the name. Ignored names
// apply to files and folders alike, the temp filter to files only.
bool ArchiveEnumerationSkipsEntry(const char* name, bool isDirectory, uint32_t flags)
{
    if (flags == 0)
        return false;
    if (isDirectory && (flags & kEnumerateSkipFolders))
        return true;
    if (!isDirectory && (flags & kEnumerateSkipFiles))
        return true;
    if (!(flags & (kEnumerateSkipIgnoredNames | kEnumerateSkipTempFiles)))
        return false;
    const size_t length = std::strlen(name);
    if ((flags & kEnumerateSkipIgnoredNames) &&
        (name[0] == '.' || EqualsIgnoringAsciiCase(name, "cvs") || (length > 0 && name[length - 1] == '~')))
        return true;
    // The length test keeps name + length - 4 inside the string. "a.TMP" is skipped, and so is a
    // file named just ".tmp".
    if ((flags & kEnumerateSkipTempFiles) && !isDirectory && length >= 4 && EqualsIgnoringAsciiCase(name + length - 4, ".tmp"))
        return true;
    return false;
}

bool PathStartsWithFolder(const char* path, const core::string& folder)
{
    const size_t n = folder.size();
    if (std::strncmp(path, folder.c_str(), n) != 0)
        return false;
    // After n equal characters path[n] is the next character or the terminator. A folder that ends
    // in '/' is its own boundary, so "/app/" matches "/app/x" although path[n] is 'x'. An empty
    // folder matches only an empty path or one that starts with '/'.
    return path[n] == 0 || path[n] == '/' || (n > 0 && folder[n - 1] == '/');
}

// ---------------------------------------------------------------------------

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
    // A file that cannot be opened is reported by the reader; reads then fail.
    m_Reader->AcquireFile(true);
}

ArchiveReadFile::~ArchiveReadFile() { Close(); }

bool ArchiveReadFile::Close()
{
    if (m_Reader)
    {
        // The file use is given back before the reference, because Release may destroy the reader.
        // Nulling m_Reader makes a second Close, such as the destructor's, do nothing.
        m_Reader->ReleaseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

// Moves the file position as well, so a following Read continues after these bytes. A position
// equal to the size is accepted and reads nothing; one beyond it fails.
bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_Reader || position > m_Node->size)
        return false;
    // Clamped to the node, so a read cannot run on into whatever follows it in the archive: with a
    // size of 100, asking for 50 bytes at 90 reads 10. The subtraction cannot wrap after the check
    // above.
    size = std::min(size, m_Node->size - position);
    uint64_t read = 0;
    bool ok = m_Reader->Read(m_Node->offset + position, size, destination, &read);
    // After a failed read the position stays at the start of the request, not after the bytes that
    // did arrive.
    m_Position = ok ? position + read : position;
    if (bytesRead)
        *bytesRead = read;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* destination, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, destination, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    // Offsets come from the caller's data: an overflowing target is refused
    // like any other outside the node.
    int64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = offset; break;
        case kFileSeekCurrent:
            if (__builtin_add_overflow((int64_t)m_Position, offset, &target))
                return false;
            break;
        // The offset counts backwards from the end: with a size of 100, an offset of 10 goes to
        // 90.
        case kFileSeekEnd:
            if (__builtin_sub_overflow((int64_t)m_Node->size, offset, &target))
                return false;
            break;
        default: return false;
    }
    // The target must lie on an existing byte, so a seek to exactly the end is refused, and in an
    // empty node every seek is. A refused seek leaves the position unchanged.
    if (target < 0 || (uint64_t)target >= m_Node->size)
        return false;
    m_Position = (uint64_t)target;
    return true;
}

// ---------------------------------------------------------------------------

size_t ArchiveFileSystem::PathHash::operator()(const core::string& path) const
{
    // Hashes the whole path by length, in step with PathEqual, which compares whole strings.
    return XXH32(path.c_str(), path.size(), 0x8f37154b);
}

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* rootPath, bool claimArchiveFolders)
    : m_Label(label), m_RootPath(rootPath ? rootPath : "", label), m_ClaimArchiveFolders(claimArchiveFolders),
      m_Readers(label)
{
    // The root is kept without its closing slash, so that the folder itself matches too:
    // "/app/Data" does not start with "/app/Data/".
    if (!m_RootPath.empty() && m_RootPath.back() == '/')
        m_RootPath.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Drops the mount's reference only. A reader with files still open lives on until the last of
    // them closes.
    for (auto& item : m_Archives)
        item.second->Release();
    m_Archives.clear();
    m_Nodes.clear();
    m_Readers.clear();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    ArchiveStorageReader* reader = NewFileObject<ArchiveStorageReader>(kMemFile, kMemFile);
    FileEntryData entry(archivePath);
    // On success Open leaves the archive file acquired, and the ReleaseFile below gives that use
    // back. On failure, dropping the only reference destroys the reader.
    if (reader->Open(entry, 0, true, true) != 0)
    {
        reader->Release();
        return false;
    }
    const core::string prefix(mountPrefix ? mountPrefix : "", kMemFile);
    reader->SetMountPrefix(prefix);
    // The archive file stays closed until a read needs it. Closed before the
    // table lock: a read takes the file's lock first and then, opening the
    // file through the handler chain, this table's.
    reader->ReleaseFile();

    ScopedMutexLock lock(m_Mutex);
    core::string path(archivePath, kMemFile);
    // An archive path can be mounted once. A second mount of the same text drops its new reader
    // and leaves the first mount as it was.
    if (!m_Archives.emplace(path, reader).second)
    {
        reader->Release();
        return false;
    }
    // "/app/Data/x.bin" gives the folder "/app/Data"; a path without a slash gives an empty
    // folder, which ResolveKey and CanHandle pass over.
    size_t slash = path.rfind("/");
    reader->SetArchiveDirectory(core::string(path.c_str(), slash == core::string::npos ? 0 : slash, kMemTempAlloc));
    m_Readers.push_back(reader);
    // Prefix and node path are joined as they are, so a prefix that names a folder must bring its
    // own slash: "a/" and "b" give "a/b". The table points into the reader's node array, which
    // must therefore not be refilled while mounted.
    for (const ArchiveNode& node : reader->GetNodes())
        m_Nodes[prefix + node.path] = NodeRef{ reader, &node };
    return true;
}

bool ArchiveFileSystem::UnmountArchive(const char* archivePath)
{
    ScopedMutexLock lock(m_Mutex);
    auto found = m_Archives.find(core::string(archivePath ? archivePath : "", kMemFile));
    if (found == m_Archives.end())
        return false;
    ArchiveStorageReader* reader = found->second;
    m_Archives.erase(found);
    // Matched by reader and not by key, since a key of this archive may by now belong to one
    // mounted later, whose node has to stay.
    for (auto it = m_Nodes.begin(); it != m_Nodes.end();)
    {
        if (it->second.reader == reader)
            it = m_Nodes.erase(it);
        else
            ++it;
    }
    for (size_t i = 0; i < m_Readers.size(); ++i)
    {
        if (m_Readers[i] == reader)
        {
            m_Readers.erase(m_Readers.begin() + i);
            break;
        }
    }
    // Last, because this may destroy the reader and with it the nodes that the table entries
    // pointed to.
    reader->Release();
    return true;
}

ArchiveStorageReader* ArchiveFileSystem::FindArchive(const char* archivePath) const
{
    ScopedMutexLock lock(m_Mutex);
    auto found = m_Archives.find(core::string(archivePath ? archivePath : "", kMemFile));
    return found == m_Archives.end() ? nullptr : found->second;
}

// The root is tried first, then the archive folders in mount order, and the first match wins. With
// the root "/app/Data", "/app/Data/a/b" becomes "a/b". A path that matches none of them is taken
// as a key already.
core::string ArchiveFileSystem::ResolveKey(const char* path) const
{
    const char* rest = nullptr;
    if (PathStartsWithFolder(path, m_RootPath))
    {
        rest = path + m_RootPath.size();
    }
    else if (m_ClaimArchiveFolders)
    {
        for (ArchiveStorageReader* reader : m_Readers)
        {
            const core::string& directory = reader->GetArchiveDirectory();
            if (!directory.empty() && PathStartsWithFolder(path, directory))
            {
                rest = path + directory.size();
                break;
            }
        }
    }
    if (!rest)
        rest = path;
    if (*rest == '/')
        ++rest;
    return core::string(rest, kMemFile);
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const core::string& key) const
{
    auto it = m_Nodes.find(key);
    return it == m_Nodes.end() ? nullptr : &it->second;
}

bool ArchiveFileSystem::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    // Any other mode is refused before the table is searched.
    if (mode != kFileOpenRead)
        return false;
    ArchiveStorageReader* reader = nullptr;
    const ArchiveNode* node = nullptr;
    {
        ScopedMutexLock lock(m_Mutex);
        const NodeRef* ref = FindNode(ResolveKey(entry.path));
        if (!ref)
            return false;
        reader = ref->reader;
        node = ref->node;
        // Keeps the reader and its nodes alive past an unmount on another thread.
        reader->AddRef();
    }
    // Not under the table lock: opening the archive file takes the reader's
    // file lock, and a reader holding that lock may come back through the
    // handler chain to this table.
    ArchiveReadFile* file = NewFileObject<ArchiveReadFile>(kMemFile, reader, node);
    // Drops the reference taken under the lock; the new file holds its own by now.
    reader->Release();
    entry.handler = this;
    entry.ioHandler = this;
    entry.handle = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    return f && f->ReadAt(offset, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    return f && f->Read(size, buffer, bytesRead);
}

// Reaches ArchiveReadFile::WriteAt, which refuses every write.
bool ArchiveFileSystem::WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    return f && f->WriteAt(offset, size, data, bytesWritten);
}

bool ArchiveFileSystem::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    return f && f->Write(size, data, bytesWritten);
}

bool ArchiveFileSystem::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    return f && f->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Tell(FileEntryData& entry)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    return f ? f->GetPosition() : 0;
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    ArchiveReadFile* f = OpenFileOf(entry);
    if (!f)
        return false;
    // The label must be the one Open allocated with. Destroying the file closes it, which gives
    // back its use of the archive file and its reader reference.
    DeleteFileObject(f, kMemFile);
    entry.error = kFileSystemErrorNone;
    // With the handle null, a second Close returns false and does not free the file again.
    entry.handle = nullptr;
    return true;
}

// An open entry answers from its own node, even after an unmount. Otherwise the path is looked up,
// and an unknown path gives 0, just like an empty file.
uint64_t ArchiveFileSystem::Size(FileEntryData& entry)
{
    if (ArchiveReadFile* f = OpenFileOf(entry))
        return f->Size();
    ScopedMutexLock lock(m_Mutex);
    const NodeRef* ref = FindNode(ResolveKey(entry.path));
    return ref ? ref->node->size : 0;
}

bool ArchiveFileSystem::CanHandle(const char* path)
{
    if (PathStartsWithFolder(path, m_RootPath))
        return true;
    if (!m_ClaimArchiveFolders)
        return false;
    for (ArchiveStorageReader* reader : m_Readers)
    {
        const core::string& directory = reader->GetArchiveDirectory();
        if (!directory.empty() && PathStartsWithFolder(path, directory))
            return true;
    }
    return false;
}

core::string ArchiveFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_RootPath, core::string(path ? path : "", kMemFile));
}

void ArchiveFileSystem::AttachEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.ioHandler = this;
}

// "a/b/c" gives the parent "a/b", and a path without a slash gives an empty one. The parent is
// filled in even when the result is false, which only says that no such node is mounted.
bool ArchiveFileSystem::GetParentPath(const char* path, core::string& parent)
{
    const char* slash = std::strrchr(path, '/');
    parent = slash ? core::string(path, (size_t)(slash - path), kMemFile) : core::string(kMemFile);
    ScopedMutexLock lock(m_Mutex);
    return FindNode(ResolveKey(parent.c_str())) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    const NodeRef* ref = FindNode(ResolveKey(entry.path));
    return ref && (ref->node->flags & kArchiveNodeDirectory);
}

bool ArchiveFileSystem::Exists(FileEntryData& entry)
{
    ScopedMutexLock lock(m_Mutex);
    return FindNode(ResolveKey(entry.path)) != nullptr;
}

bool ArchiveFileSystem::GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    // Held through the query: an unmount may release the reader.
    ScopedMutexLock lock(m_Mutex);
    const NodeRef* ref = FindNode(ResolveKey(entry.path));
    return ref && ref->reader->GetFileLocation(*ref->node, path, offset, size);
}

// Walks the sorted table from the folder's own node for as long as keys begin with its path. A
// folder without a node of its own fails; an empty prefix lists from the start of the table.
bool ArchiveFileSystem::Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t&, uint32_t flags)
{
    const bool absolute = IsAbsolute(folder.path);
    core::string prefix = ResolveKey(folder.path);
    if (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    ScopedMutexLock lock(m_Mutex);
    auto it = m_Nodes.begin();
    size_t childStart = 0;
    if (!prefix.empty())
    {
        it = m_Nodes.find(prefix);
        if (it == m_Nodes.end())
            return false;
        // Steps over the folder itself. The keys that follow are longer than the prefix, so
        // key[prefix.size()] below is a real character.
        ++it;
        childStart = prefix.size() + 1;
    }
    for (; it != m_Nodes.end() && BeginsWith(it->first, prefix); ++it)
    {
        const core::string& key = it->first;
        // "dir-x" sorts among the children of "dir" but is its sibling.
        if (!prefix.empty() && key[prefix.size()] != '/')
            continue;
        // For "dir" childStart is 4: "dir/a" has no slash from there on and is listed, while
        // "dir/a/b" has one at 5 and is left to recursive calls.
        if (!recursive && key.find('/', childStart) != core::string::npos)
            continue;
        core::string reported = absolute ? it->second.reader->GetArchiveDirectory() + "/" + key : key;
        const char* slash = std::strrchr(reported.c_str(), '/');
        const char* name = slash ? slash + 1 : reported.c_str();
        const bool isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        if (ArchiveEnumerationSkipsEntry(name, isDirectory, flags))
            continue;
        FileEntryInfo& info = list.push_back();
        // Fields that are not set below read as zero.
        std::memset(&info, 0, sizeof(info));
        CopyFileEntryPath(info.path, reported.c_str());
        info.isDirectory = isDirectory;
    }
    return true;
}
