/*
 * Supplies the parts of the file interface that do not depend on where files live: the errno
 * mapping, the name filter for folder listings, the bounded path copy and the defaults for
 * operations a handler may leave out. Apart from DeleteRecursive, which forwards to Delete, the
 * defaults answer false, zero or an empty string, and several also record
 * kFileSystemErrorNotSupported in the entry.
 */
#include "Runtime/File/FileSystemHandler.h"

#include <cerrno>
#include <cstring>

#include "Runtime/File/FileEntryData.h"

FileSystemError FileSystemErrorFromErrno(int err)
{
    switch (err)
    {
        case 0: return kFileSystemErrorNone;
        case ENOENT: return kFileSystemErrorNotFound;
        case EEXIST: return kFileSystemErrorAlreadyExists;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case EXDEV: return kFileSystemErrorCrossDevice;
        default: return kFileSystemErrorFailed;
    }
}

// Folds A to Z by hand, so the result does not depend on the locale; other bytes must match
// exactly. A shorter string stops the loop at its terminator, so neither is read past its end.
static bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = (char)(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = (char)(cb + 32);
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

static bool EndsWithIgnoringAsciiCase(const char* text, const char* suffix)
{
    size_t n = std::strlen(text), m = std::strlen(suffix);
    // The length test keeps the start inside the text: for "a.TMP" and ".tmp", n is 5 and m is 4,
    // so comparison begins at index 1.
    return n >= m && EqualsIgnoringAsciiCase(text + n - m, suffix);
}

bool FileEnumerationSkipsEntry(const char* name, bool isDirectory, uint32_t flags)
{
    if (flags == 0)
        return false;
    const bool hidden = name[0] == '.';
    if (isDirectory)
    {
        if (hidden && (flags & kEnumerateSkipHiddenFolders)) return true;
        if (!hidden && (flags & kEnumerateSkipFolders)) return true;
    }
    else
    {
        // Hidden and plain files have separate bits: 0x08 alone keeps ".a", and dropping both
        // kinds takes 0x08 | 0x02 = 0x0A.
        if (hidden && (flags & kEnumerateSkipHiddenFiles)) return true;
        if (!hidden && (flags & kEnumerateSkipFiles)) return true;
    }
    if (flags & kEnumerateSkipIgnoredNames)
    {
        size_t length = std::strlen(name);
        if (hidden || EqualsIgnoringAsciiCase(name, "cvs") || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((flags & kEnumerateSkipTempFiles) && !isDirectory && EndsWithIgnoringAsciiCase(name, ".tmp"))
        return true;
    return false;
}

void CopyFileEntryPath(char* destination, const char* source)
{
    // A null source gives an empty path. With 2,000 characters n becomes 1,039, and the terminator
    // lands in the buffer's last byte.
    size_t n = source ? std::strlen(source) : 0;
    if (n > (size_t)kFileEntryMaxPathLength)
        n = kFileEntryMaxPathLength;
    if (n)
        std::memcpy(destination, source, n);
    destination[n] = 0;
}

FileAccessorHandler::~FileAccessorHandler() {}

bool FileSystemHandler::IsReadOnly(FileEntryData& entry)
{
    entry.error = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::QueryFlag(FileEntryData&, int32_t) { return false; }

bool FileSystemHandler::DeleteRecursive(FileEntryData& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::SetReadOnly(FileEntryData& entry, bool)
{
    entry.error = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::Move(FileEntryData& source, FileEntryData&)
{
    source.error = kFileSystemErrorNotSupported;
    return false;
}

FileEntryValue128 FileSystemHandler::GetEntryValue128(FileEntryData&)
{
    // HandlerChain reads four zero words as "no value" and asks its next member.
    return FileEntryValue128{{0, 0, 0, 0}};
}

bool FileSystemHandler::UnsupportedOperation(FileEntryData& entry)
{
    entry.error = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::ResolvesRelativePaths(const char*) { return false; }

core::string FileSystemHandler::ToNativePath(const char*) { return core::string(kMemFile); }
