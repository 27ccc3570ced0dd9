/*
 * Serves files of the device by path and by open descriptor. Open stores a descriptor behind
 * entry.handle, Read, Write, Seek and Tell fetch it through GetLocalFileDescriptor, and Close
 * releases it. Size, Truncate and the queries about a path work on entry.path, so they need no
 * open entry. Several operations report the cause of a failure in entry.error, translated from
 * errno. The folder getters at the end build on one another, so a subclass that overrides one also
 * changes those derived from it.
 */
#include "Runtime/File/LocalFileSystemPosix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // Repeats a POSIX call for as long as a signal interrupts it.
    template<class F>
    auto RetryOnInterrupt(F call) -> decltype(call())
    {
        // The call must signal failure with -1 and set errno. Functions that return a null pointer
        // instead, such as opendir, need a loop of their own. The callable runs again from the
        // start on each round, so it may not have side effects that add up.
        decltype(call()) result;
        do
        {
            result = call();
        }
        while (result == -1 && errno == EINTR);
        return result;
    }

    // One buffer for the whole process, shared by all instances. While it is empty,
    // GetApplicationPath asks the system instead.
    char g_ApplicationPath[kFileEntryPathBufferSize] = "";

    // Joins with a single slash between the parts: "/a/" and "//b" give "/a/b". An empty part adds
    // no slash, so "" and "b" give "b", which stays relative.
    core::string JoinPath(const core::string& a, const char* b)
    {
        if (a.empty())
            return core::string(b);
        if (!*b)
            return a;
        core::string result(a);
        if (result.back() != '/')
            result += '/';
        while (*b == '/')
            ++b;
        result += b;
        return result;
    }

    // The handle points to a heap cell that holds the descriptor, not to the descriptor itself.
    // Descriptor 0 is valid and would look like a null handle if it were stored directly.
    int* HandleCell(const FileEntryData& entry) { return static_cast<int*>(entry.handle); }

    // stat follows a symbolic link to its target, while lstat below describes the link itself.
    // Choosing the wrong one changes what Delete and the queries see.
    bool StatPath(const char* path, struct stat& st) { return RetryOnInterrupt([&] { return ::stat(path, &st); }) == 0; }
    bool LstatPath(const char* path, struct stat& st) { return RetryOnInterrupt([&] { return ::lstat(path, &st); }) == 0; }

    // Gives a fresh entry its path and its handler without opening it. Delete and Enumerate use it
    // for the children they visit.
    void BindToHandler(FileEntryData& entry, const char* path, FileSystemHandler* handler)
    {
        CopyFileEntryPath(entry.path, path);
        handler->AttachEntry(entry);
    }
}

int GetLocalFileDescriptor(const FileEntryData& entry)
{
    // Two states give -1: no cell at all (never opened or already closed) and a cell that holds -1
    // after a failed Open.
    const int* cell = HandleCell(entry);
    return cell ? *cell : -1;
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeFolder(kMemString) {}

// Even a failed Open leaves a cell behind, holding -1. The caller must therefore call Close after
// a failure too, as IsLocked and Lock do, or the cell leaks.
bool LocalFileSystemPosix::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    // Reopening an open entry must not leak its descriptor.
    if (entry.handle)
        Close(entry);

    const char* path = entry.path;
    int fd;
    switch (mode)
    {
        case kFileOpenWrite:
            // Creates a missing file and empties an existing one. The permissions 0666 are reduced
            // by the process umask: with 022 the file gets 0644.
            fd = RetryOnInterrupt([&] { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666); });
            break;
        case kFileOpenReadWrite:
            // The first attempt keeps the content of an existing file. The creating form
            // truncates, so it may only run once the plain open has failed.
            fd = RetryOnInterrupt([&] { return ::open(path, O_RDWR); });
            if (fd == -1)
                fd = RetryOnInterrupt([&] { return ::open(path, O_RDWR | O_CREAT | O_TRUNC, 0666); });
            break;
        case kFileOpenAppend:
            fd = RetryOnInterrupt([&] { return ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0666); });
            // O_APPEND moves to the end at each write, but the position starts at 0. Seeking here
            // makes Tell report the end of the file before the first write.
            if (fd != -1)
                ::lseek(fd, 0, SEEK_END);
            break;
        default:
            fd = RetryOnInterrupt([&] { return ::open(path, O_RDONLY); });
            break;
    }
    // Saved at once because the allocation below may overwrite errno.
    int openErrno = errno;

    // Close frees this cell with the same label, so both places must change together.
    int* cell = static_cast<int*>(AllocateWithLabel(sizeof(int), kMemFile, 16));
    *cell = fd;
    entry.handle = cell;
    entry.handler = this;
    entry.ioHandler = this;
    entry.error = fd == -1 ? FileSystemErrorFromErrno(openErrno) : kFileSystemErrorNone;
    return entry.error == kFileSystemErrorNone;
}

// Seeks and then reads, so the position of the entry ends up behind the bytes read, and threads
// sharing an entry need a lock of their own around this pair of steps. An offset above the int64_t
// range turns negative and makes the seek fail.
bool LocalFileSystemPosix::ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!Seek(entry, (int64_t)offset, kFileSeekBegin))
        return false;
    return Read(entry, size, buffer, bytesRead);
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    int fd = GetLocalFileDescriptor(entry);
    if (fd == -1)
        return false;
    // End of file leaves errno as it was: start from 0 so that it maps to no error.
    errno = 0;
    // A single read may deliver fewer bytes than asked and still succeed, so callers have to look
    // at bytesRead. At the end of the file the result is false with no error set, which tells it
    // apart from a real failure.
    ssize_t n = RetryOnInterrupt([&] { return ::read(fd, buffer, (size_t)size); });
    if (n > 0)
    {
        if (bytesRead)
            *bytesRead = (uint64_t)n;
        return true;
    }
    entry.error = FileSystemErrorFromErrno(n == 0 ? 0 : errno);
    return false;
}

bool LocalFileSystemPosix::WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (!Seek(entry, (int64_t)offset, kFileSeekBegin))
        return false;
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    int fd = GetLocalFileDescriptor(entry);
    if (fd == -1)
        return false;
    const char* bytes = static_cast<const char*>(data);
    uint64_t total = 0;
    // Each round continues behind the bytes already taken. If 10000 bytes are asked for and the
    // first call takes 4096, the next one starts at bytes + 4096 and asks for 5904. A size of 0
    // skips the loop and succeeds.
    while (total < size)
    {
        ssize_t n = RetryOnInterrupt([&] { return ::write(fd, bytes + total, (size_t)(size - total)); });
        if (n < 0)
        {
            entry.error = FileSystemErrorFromErrno(errno);
            break;
        }
        if (n == 0)
        {
            // No progress and no errno: the file cannot take more bytes.
            entry.error = kFileSystemErrorFailed;
            break;
        }
        total += (uint64_t)n;
    }
    // Reported on failure too, so the caller learns how much reached the file before the error.
    if (bytesWritten)
        *bytesWritten = total;
    return total == size;
}

// Can be called repeatedly: the first call clears the handle and later ones return true at once.
bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    int* cell = HandleCell(entry);
    if (!cell)
        return true;
    int fd = *cell;
    FreeWithLabel(cell, kMemFile);
    entry.handle = nullptr;
    // This is the cleanup after a failed Open. It returns before entry.error is reset, so the
    // reason for that failure survives.
    if (fd == -1)
        return true;
    entry.error = kFileSystemErrorNone;
    // close() is not repeated on EINTR: Linux has released the descriptor
    // already, and a second close could hit a descriptor another thread just got.
    if (::close(fd) != 0 && errno != EINTR)
        entry.error = FileSystemErrorFromErrno(errno);
    return entry.error == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    int fd = GetLocalFileDescriptor(entry);
    if (fd == -1)
        return false;
    int whence = origin == kFileSeekCurrent ? SEEK_CUR : origin == kFileSeekEnd ? SEEK_END : SEEK_SET;
    // lseek accepts a position behind the end of the file. A later write there leaves a gap that
    // reads as zeros, whereas MemoryFile::Seek refuses such positions.
    return ::lseek(fd, (off_t)offset, whence) >= 0;
}

uint64_t LocalFileSystemPosix::Tell(FileEntryData& entry)
{
    int fd = GetLocalFileDescriptor(entry);
    if (fd == -1)
        return 0;
    return (uint64_t)(int64_t)::lseek(fd, 0, SEEK_CUR);
}

bool LocalFileSystemPosix::Truncate(FileEntryData& entry, uint64_t size)
{
    // Works on the path and leaves the position of an open descriptor where it was. Growing a file
    // fills the new part with zeros.
    return RetryOnInterrupt([&] { return ::truncate(entry.path, (off_t)size); }) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntryData& entry)
{
    struct stat st;
    // A missing file and an empty file both give 0; use Exists to tell them apart.
    return StatPath(entry.path, st) ? (uint64_t)st.st_size : 0;
}

// Accepts any path, so this handler has to be asked after the more specific ones, or they would
// never get a turn.
bool LocalFileSystemPosix::CanHandle(const char*) { return true; }

const core::string& LocalFileSystemPosix::GetHomeFolder()
{
    // Looked up on first use and then kept, so a later change of HOME has no effect on this
    // object. If neither source gives a folder the string stays empty and the next call tries
    // again.
    if (m_HomeFolder.empty())
    {
        const char* home = std::getenv("HOME");
        if (home)
            m_HomeFolder = home;
        else if (const passwd* pw = getpwuid(getuid()))
        {
            if (pw->pw_dir)
                m_HomeFolder = pw->pw_dir;
        }
    }
    return m_HomeFolder;
}

// Three cases: "/a" is returned as it is, "~/a" becomes the home folder followed by "/a", and
// anything else is joined to the current directory. Without a global file system the current
// directory is empty and the path stays relative. A null path gives the current directory.
core::string LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return core::string(path, kMemFile);
    if (path && path[0] == '~')
        return GetHomeFolder() + (path + 1);
    GlobalFileSystem* fs = GetFileSystem();
    core::string current = fs ? fs->GetCurrentDirectory() : core::string();
    return JoinPath(current, path ? path : "");
}

bool LocalFileSystemPosix::IsAbsolute(const char* path) { return path && path[0] == '/'; }

// Sets both handlers to this object, so path operations and I/O on the entry come here. The handle
// is left alone.
void LocalFileSystemPosix::AttachEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.ioHandler = this;
}

// Leaves the descriptor open; an open entry still needs Close.
void LocalFileSystemPosix::DetachEntry(FileEntryData&) {}

// Backslashes count as separators and trailing ones are dropped: "/a/b/" gives "/a". For "/a" the
// parent is an empty string with result true, while "a" has no separator and returns false with
// parent untouched.
bool LocalFileSystemPosix::GetParentPath(const char* path, core::string& parent)
{
    core::string copy(path, kMemFile);
    for (size_t i = 0; i < copy.size(); ++i)
        if (copy[i] == '\\')
            copy[i] = '/';
    size_t end = copy.size();
    while (end > 0 && (copy[end - 1] == '/' || copy[end - 1] == '\\'))
        --end;
    copy.resize(end);
    size_t slash = copy.rfind('/');
    if (slash == core::string::npos)
        return false;
    parent = copy.substr(0, slash);
    return true;
}

// Returns a pointer into the caller's string, valid only as long as that string. Backslashes are
// considered only when the path has no slash, and "/a/b/" gives an empty component.
const char* LocalFileSystemPosix::LastComponent(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(FileEntryData& entry)
{
    struct stat st;
    // Follows links, so a link to a folder counts as a folder. Delete relies on IsSymLink to tell
    // the two apart.
    return StatPath(entry.path, st) && S_ISDIR(st.st_mode);
}

bool LocalFileSystemPosix::HasAttributeFlag4(FileEntryData&) { return false; }

bool LocalFileSystemPosix::IsSymLink(FileEntryData& entry)
{
    struct stat st;
    return LstatPath(entry.path, st) && S_ISLNK(st.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileEntryData& entry)
{
    struct stat st;
    // Looks at the owner's write bit alone: 0444 is read-only, 0644 is not. A path that cannot be
    // examined returns false.
    return LstatPath(entry.path, st) && (st.st_mode & 0200) == 0;
}

FileTime LocalFileSystemPosix::ModTime(FileEntryData& entry)
{
    struct stat st;
    return StatPath(entry.path, st) ? FileTimeFromUnixSeconds((int64_t)st.st_mtime) : 0;
}

// A folder counts as locked as soon as one of its children does, and a path that does not exist is
// never locked.
bool LocalFileSystemPosix::IsLocked(FileEntryData& entry)
{
    core::string path(entry.path, kMemFile);
    if (IsDirectoryCreated(path))
    {
        FolderContentsSet contents;
        GetFolderContentsAtPath(path, 0, contents, kFolderContentsAsEnumerated);
        for (const core::string& child : contents)
        {
            if (IsFileLocked(child))
                return true;
        }
        return false;
    }
    if (IsFileCreated(path))
    {
        FileEntryData probe(entry);
        AttachEntry(probe);
        // A file that cannot be opened for reading is reported as locked.
        if (!Open(probe, kFileOpenRead, 0))
        {
            Close(probe);
            return true;
        }
        int fd = GetLocalFileDescriptor(probe);
        // Tests by trying to take the exclusive lock itself; LOCK_NB makes the call return instead
        // of waiting. flock locks belong to the open file description, so a lock held through
        // another descriptor of this same process is noticed as well.
        bool locked = RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0;
        // The lock was taken only for the test and is given back at once, so that others are
        // blocked as briefly as possible.
        if (!locked)
            ::flock(fd, LOCK_UN | LOCK_NB);
        Close(probe);
        return locked;
    }
    return false;
}

// Accepts any attributes without storing them. LocalFileSystemiPhone starts from this result and
// adds the backup flags.
bool LocalFileSystemPosix::SetAttributes(FileEntryData&, uint32_t, uint32_t) { return true; }

bool LocalFileSystemPosix::CreateFile(FileEntryData& entry)
{
    // Needed because mode "w" below would empty an existing file.
    if (Exists(entry))
        return false;
    FILE* f = std::fopen(entry.path, "w");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool LocalFileSystemPosix::MkDir(FileEntryData& entry)
{
    // Creates one level only: a missing parent or an existing folder is a failure, with the cause
    // in entry.error.
    int result = RetryOnInterrupt([&] { return ::mkdir(entry.path, 0755); });
    entry.error = FileSystemErrorFromErrno(result == 0 ? 0 : errno);
    return result == 0;
}

// Children go first because rmdir accepts only empty folders. Failures of single children are not
// collected; they show up when the rmdir of their parent fails.
bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        const bool link = IsSymLink(entry);
        // A link to a folder is not entered, since that would delete the content of its target. It
        // is removed below with unlink, like a file.
        if (recursive && !link)
        {
            FileEntryInfoList children(kMemFile);
            uint64_t counter = 0;
            // Lists one level without filter flags. The recursion comes from Delete itself, and
            // the directory stream is already closed when the children are removed.
            Enumerate(entry, children, false, counter, 0);
            for (size_t i = 0; i < children.size(); ++i)
            {
                FileEntryData child;
                BindToHandler(child, children[i].path, this);
                Delete(child, true);
            }
        }
        if (!link)
            return RetryOnInterrupt([&] { return ::rmdir(entry.path); }) == 0;
    }
    return RetryOnInterrupt([&] { return ::unlink(entry.path); }) == 0;
}

bool LocalFileSystemPosix::RealPath(FileEntryData& entry, FileEntryData& resolved)
{
    // The allocating form: a fixed buffer shorter than PATH_MAX could overflow.
    char* result = ::realpath(entry.path, nullptr);
    if (!result)
        return false;
    // Measured before copying, so a path too long for an entry gives false and leaves resolved
    // unchanged rather than cut short.
    bool fits = std::strlen(result) <= (size_t)kFileEntryMaxPathLength;
    if (fits)
        resolved.SetPath(result);
    std::free(result);
    return fits;
}

// The descriptor carries the lock, so the entry stays open while it is held, and closing the entry
// drops the lock. An entry that is not open is opened here for reading and writing, which creates
// a missing file.
bool LocalFileSystemPosix::Lock(FileEntryData& entry, FileLockKind kind)
{
    if (kind == kFileLockUnlock)
    {
        int fd = GetLocalFileDescriptor(entry);
        if (fd == -1)
            return false;
        if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_UN); }) != 0)
            return false;
        return Close(entry);
    }
    if (GetLocalFileDescriptor(entry) == -1)
    {
        if (!Open(entry, kFileOpenReadWrite, 1))
        {
            Close(entry);
            return false;
        }
    }
    int fd = GetLocalFileDescriptor(entry);
    // The kind goes to flock unchanged, so the values of FileLockKind must match flock's
    // operations. A lock held elsewhere gives false at once, and the entry is closed, even if the
    // caller had opened it.
    if (RetryOnInterrupt([&] { return ::flock(fd, (int)kind | LOCK_NB); }) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntryData& entry, bool readOnly)
{
    struct stat st;
    if (!LstatPath(entry.path, st))
        return false;
    mode_t mode = st.st_mode & 07777;
    // Read-only clears the write bit for owner, group and others, but writable restores only the
    // owner's: 0666 becomes 0444 and then 0644.
    mode = readOnly ? (mode & ~(mode_t)0222) : (mode | 0200);
    return RetryOnInterrupt([&] { return ::chmod(entry.path, mode); }) == 0;
}

// Copies the bytes first and the permissions last, since a read-only mode set earlier could get in
// the way of writing. A failure midway leaves a partial target behind.
bool LocalFileSystemPosix::Copy(FileEntryData& source, FileEntryData& target)
{
    FileAccessor in, out;
    if (!in.Open(source, kFileOpenRead) || !out.Open(target, kFileOpenWrite))
        return false;

    const uint64_t size = in.Size();
    if (size != 0)
    {
        // A small file gets a buffer of just its size, a larger one is copied in pieces of up to
        // 65536 bytes. For 100000 bytes that is one piece of 65536 and one of 34464.
        const uint64_t chunk = size < 65536 ? size : 65536;
        char* buffer = static_cast<char*>(AllocateWithLabel((size_t)chunk, kMemTempAlloc, 16));
        uint64_t written = 0;
        bool ok = true;
        // Ends only when exactly the size measured at the start has been written. A failed read
        // before that point makes the whole copy fail.
        while (written != size)
        {
            uint64_t n = 0, m = 0;
            if (!in.Read(chunk, buffer, &n))
            {
                ok = false;
                break;
            }
            bool wrote = out.Write(n, buffer, &m);
            written += m;
            if (!wrote)
            {
                ok = false;
                break;
            }
        }
        FreeWithLabel(buffer, kMemTempAlloc);
        if (!ok)
            return false;
    }
    // A target that cannot be closed cleanly may not hold the bytes.
    if (!out.Close())
        return false;

    struct stat st;
    if (!StatPath(source.path, st))
    {
        source.error = FileSystemErrorFromErrno(errno);
        return false;
    }
    // Passes on the permission bits of the source, including set-user-ID, set-group-ID and sticky.
    if (RetryOnInterrupt([&] { return ::chmod(target.path, st.st_mode & 07777); }) != 0)
    {
        target.error = FileSystemErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Move(FileEntryData& source, FileEntryData& target)
{
    core::string from = ToAbsolute(source.path);
    core::string to = ToAbsolute(target.path);
    // rename replaces an existing target file in one step, but cannot move between file systems:
    // that fails and the cause is stored in source.error.
    int result = RetryOnInterrupt([&] { return ::rename(from.c_str(), to.c_str()); });
    source.error = FileSystemErrorFromErrno(result == 0 ? 0 : errno);
    return result == 0;
}

bool LocalFileSystemPosix::ExistsWithOption(FileEntryData& entry, bool option)
{
    // With the option set the answer is false, whether or not the file exists.
    return !option && Exists(entry);
}

bool LocalFileSystemPosix::GetFileLocation(FileEntryData& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    if (!Exists(entry))
        return false;
    // A local file is its own container, so its data starts at offset 0. The size comes from the
    // handler attached to the entry, which need not be this one.
    path = entry.path;
    offset = 0;
    size = entry.handler ? entry.handler->Size(entry) : Size(entry);
    return true;
}

// Adds a folder to the list before its content. With kEnumerateSumSizesOnly the list stays
// untouched and only sizeCounter grows; it is never reset here, so the caller sets the starting
// value. A subfolder that cannot be opened ends the whole walk with false, and the entries found
// so far remain in the list.
bool LocalFileSystemPosix::Enumerate(FileEntryData& folder, FileEntryInfoList& list, bool recursive, uint64_t& sizeCounter, uint32_t flags)
{
    DIR* dir;
    do
    {
        dir = ::opendir(folder.path);
    }
    while (!dir && errno == EINTR);
    if (!dir)
        return false;

    // One string serves for all children: each name is appended behind the slash and cut off again
    // at the end of the round. Any path through the loop that appends must therefore reach the
    // resize.
    core::string base(folder.path, kMemFile);
    if (base.empty() || base.back() != '/')
        base += '/';
    const size_t baseLength = base.size();

    bool ok = true;
    while (const dirent* d = ::readdir(dir))
    {
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        size_t nameLength = std::strlen(name);
        base.append(name, nameLength > 1024 ? 1024 : nameLength);

        struct stat st;
        // Follows links, so a link to a folder is listed and entered as a folder. A dangling link
        // fails here and is listed as a file with modification time 0.
        bool statOk = StatPath(base.c_str(), st);
        const bool isDirectory = statOk && S_ISDIR(st.st_mode);
        const bool hidden = name[0] == '.';
        // Paths that no longer fit an entry are not entered: that also ends
        // a walk that a symbolic link to a parent folder would make endless.
        const bool canEnter = base.size() <= (size_t)kFileEntryMaxPathLength;

        // A folder that the flags filter out is not entered either, so its whole subtree is
        // missing from the result.
        if (!FileEnumerationSkipsEntry(name, isDirectory, flags))
        {
            bool enter = isDirectory && recursive && canEnter;
            if (flags & kEnumerateSumSizesOnly)
            {
                if (!isDirectory && statOk)
                    sizeCounter += (uint64_t)st.st_size;
            }
            else
            {
                FileEntryInfo info;
                std::memset(&info, 0, sizeof(info));
                CopyFileEntryPath(info.path, base.c_str());
                info.isDirectory = isDirectory;
                info.isHidden = hidden;
                info.isSymbolicLink = false;
                info.modificationTime = statOk ? FileTimeFromUnixSeconds((int64_t)st.st_mtime) : 0;
                list.push_back(info);
            }
            if (enter)
            {
                FileEntryData child;
                BindToHandler(child, base.c_str(), this);
                if (!Enumerate(child, list, true, sizeCounter, flags))
                {
                    ok = false;
                    break;
                }
            }
        }
        base.resize(baseLength);
    }
    ::closedir(dir);
    return ok;
}

bool LocalFileSystemPosix::SetModTime(FileEntryData& entry)
{
    // A null time argument sets both access and modification time to the current time.
    return RetryOnInterrupt([&] { return ::utime(entry.path, nullptr); }) == 0;
}

// Follows links: a link whose target is gone does not exist by this test.
bool LocalFileSystemPosix::Exists(FileEntryData& entry) { return ::access(entry.path, F_OK) == 0; }

bool LocalFileSystemPosix::ResolvesRelativePaths(const char*) { return true; }

core::string LocalFileSystemPosix::ToNativePath(const char* path) { return core::string(path, kMemFile); }

void LocalFileSystemPosix::SetApplicationPath(const char* path) { CopyFileEntryPath(g_ApplicationPath, path); }

core::string LocalFileSystemPosix::GetApplicationPath()
{
    if (g_ApplicationPath[0] == 0)
    {
        char buffer[kFileEntryPathBufferSize];
        // readlink does not terminate the string. One byte is held back for the zero written
        // below.
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n > 0)
        {
            buffer[n] = 0;
            return core::string(buffer, kMemFile);
        }
    }
    return core::string(g_ApplicationPath, kMemFile);
}

core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    // The folder that holds the executable: "/opt/app/run" gives "/opt/app". GetDataPath then
    // gives "/opt/app/Data" and GetManagedPath "/opt/app/Data/Managed".
    core::string path = GetApplicationPath();
    size_t slash = path.rfind('/');
    return slash == core::string::npos ? core::string(kMemFile) : path.substr(0, slash);
}

core::string LocalFileSystemPosix::GetManagedPath() { return JoinPath(GetDataPath(), "Managed"); }
core::string LocalFileSystemPosix::GetDataPath() { return JoinPath(GetApplicationContentsPath(), "Data"); }
core::string LocalFileSystemPosix::GetInstallPath() { return GetApplicationPath(); }

// Creates the folder as a side effect. Without a library path it returns an empty string, so that
// no "Caches" folder appears in the current directory.
core::string LocalFileSystemPosix::GetCachesPath()
{
    core::string library = GetLibraryPath();
    if (library.empty())
        return core::string(kMemFile);
    core::string caches = JoinPath(library, "Caches");
    CreateDirectory(caches);
    return caches;
}

core::string LocalFileSystemPosix::GetLibraryPath() { return GetUserConfigPath(); }

// Creates the folder on first use, the parent first because mkdir makes one level only. Mode 0700
// keeps it private to the user. The path is returned even if creating it failed, and it is empty
// when HOME is not set.
core::string LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return core::string(kMemFile);
    core::string configParent = JoinPath(core::string(home), ".config");
    core::string config = JoinPath(configParent, "vezoz3d");
    if (!IsDirectoryCreated(config))
    {
        PrintConsole("Creating user config folder: %s\n", config.c_str());
        if (!IsDirectoryCreated(configParent))
            ::mkdir(configParent.c_str(), 0700);
        ::mkdir(config.c_str(), 0700);
    }
    return config;
}

core::string LocalFileSystemPosix::GetOptionalPath() { return core::string(kMemFile); }
core::string LocalFileSystemPosix::GetLastErrorText() { return core::string(kMemFile); }
int32_t LocalFileSystemPosix::GetOptionalValue() { return 0; }

bool LocalFileSystemPosix::GetFreeSpace(const char* path, uint64_t& bytes)
{
    struct statvfs sv;
    if (RetryOnInterrupt([&] { return ::statvfs(path, &sv); }) != 0)
    {
        PrintConsole("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000 bytes. Widening before the multiplication avoids overflow where the fields
    // have 32 bits.
    bytes = (uint64_t)sv.f_bavail * (uint64_t)sv.f_frsize;
    return true;
}
