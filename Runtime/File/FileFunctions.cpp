/*
 * Offers path-based helpers that bind a temporary entry or accessor for the length of one call.
 * Most make the path absolute first, then ask the entry. The directory creators build on each
 * other: CreateDirectoryIfMissing can hand over to CreateDirectoryRecursive, which makes the
 * parents and ends in CreateDirectory. Without a global file system, paths pass through unchanged
 * and entries stay unbound, so queries answer false, 0 or an empty string.
 */
#include "Runtime/File/FileFunctions.h"

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"

core::string ToAbsoluteFilePath(const core::string& path)
{
    GlobalFileSystem* fs = GetFileSystem();
    return fs ? fs->ToAbsolutePath(path.c_str()) : path;
}

bool IsAbsoluteFilePath(const core::string& path)
{
    GlobalFileSystem* fs = GetFileSystem();
    return fs && fs->IsAbsolutePath(path.c_str());
}

bool IsFileCreated(const core::string& path)
{
    FileEntryData entry(ToAbsoluteFilePath(path).c_str());
    // A directory also exists, so it has to be ruled out for the path to count as a file.
    return !entry.IsDir() && entry.Exists();
}

bool IsDirectoryCreated(const core::string& path)
{
    FileEntryData entry(ToAbsoluteFilePath(path).c_str());
    return entry.IsExistingDirectory();
}

bool IsPathCreated(const core::string& path)
{
    // An empty path is turned down before it can be made absolute and stand for some real
    // directory.
    if (path.empty())
        return false;
    FileEntryData entry(ToAbsoluteFilePath(path).c_str());
    return entry.Exists();
}

uint64_t GetFileLength(const core::string& path)
{
    FileEntryData entry(ToAbsoluteFilePath(path).c_str());
    // An unbound entry also gives 0, so 0 does not prove that an empty file is there.
    return entry.Size();
}

bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t value)
{
    FileEntryData entry(ToAbsoluteFilePath(path).c_str());
    return entry.SetAttributes(mask, value);
}

bool CreateDirectory(const core::string& path)
{
    core::string absolute = ToAbsoluteFilePath(path);
    FileEntryData entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDir();
    if (entry.CreateDirectory())
        return true;
    // Someone else may have made the directory between the check above and this call; if it is
    // there now, the caller has what it asked for.
    if (entry.error == kFileSystemErrorAlreadyExists && entry.IsDir())
        return true;
    GlobalFileSystem* fs = GetFileSystem();
    // The error text is fetched before any other call to the file system could replace it.
    core::string errorText = fs ? fs->GetLastErrorText() : core::string();
    core::string current = fs ? fs->GetCurrentDirectory() : core::string();
    PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(), errorText.c_str(), current.c_str());
    return false;
}

bool ReadFromFile(const core::string& path, void* destination, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.OpenPath(path.c_str(), kFileOpenRead))
        return false;
    uint64_t bytesRead = 0;
    // A size of 0 skips the read, so the result then says only whether the file could be opened.
    bool ok = size == 0 || accessor.ReadAt(position, size, destination, &bytesRead);
    accessor.Close();
    // A read that stops short leaves part of the destination unread.
    return ok && (size == 0 || bytesRead == size);
}

bool WriteBytesToFile(const void* data, uint64_t size, const core::string& path)
{
    core::string absolute = ToAbsoluteFilePath(path);
    FileAccessor accessor;
    if (!accessor.OpenPath(absolute.c_str(), kFileOpenWrite))
        return false;
    uint64_t written = 0;
    bool ok = size == 0 || accessor.Write(size, data, &written);
    // A short write counts as a failure even if the handler reported success.
    ok = ok && written == size;
    // Buffered data can still be lost at close; that is a failed save too.
    bool closed = accessor.Close();
    return ok && closed;
}

// Adds to the set without clearing it, so several folders can be gathered in one set and equal
// paths merge. The result is true even when there is no file system, so it does not tell whether
// anything was found.
bool GetFolderContentsAtPath(const core::string& path, uint32_t flags, FolderContentsSet& paths,
                             FolderContentsMode mode, const core::string& base)
{
    GlobalFileSystem* fs = GetFileSystem();
    if (!fs)
        return true;
    core::string absolute = ToAbsoluteFilePath(path);
    FileEntryInfoList list(kMemFile);
    fs->Enumerate(absolute.c_str(), list, false, flags);

    core::string prefix;
    if (mode == kFolderContentsRelativeToCurrentDirectory)
        prefix = fs->GetCurrentDirectory();
    else if (mode == kFolderContentsRelativeToBase)
        prefix = base;

    for (size_t i = 0; i < list.size(); ++i)
    {
        core::string entryPath(list[i].path, kMemFile);
        if (mode != kFolderContentsAsEnumerated && !prefix.empty() && entryPath.starts_with(StringRef(prefix.c_str(), prefix.size())))
        {
            // With the prefix "/game", "/game/Data/a.txt" is cut after 5 characters, the slash is
            // skipped, and "Data/a.txt" remains. Paths that do not start with the prefix go in
            // whole.
            size_t cut = prefix.size();
            while (cut < entryPath.size() && entryPath[cut] == '/')
                ++cut;
            entryPath = entryPath.substr(cut);
        }
        paths.insert(entryPath);
    }
    return true;
}

core::string GetCurrentDirectory()
{
    GlobalFileSystem* fs = GetFileSystem();
    return fs ? fs->GetCurrentDirectory() : core::string();
}

void SetCurrentDirectory(const core::string& path)
{
    if (GlobalFileSystem* fs = GetFileSystem())
        fs->SetCurrentDirectory(path.c_str());
}

bool IsFileLocked(const core::string& path)
{
    FileEntryData entry(path.c_str());
    return entry.IsLocked();
}

bool CreateDirectoryIfMissing(const char* path, bool recursive)
{
    const core::string absolute = ToAbsoluteFilePath(core::string(path));
    FileEntryData entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDir();
    if (recursive)
        return CreateDirectoryRecursive(core::string(path));
    // This asks the handler directly, without the already-exists check and the console message of
    // the CreateDirectory function.
    return entry.CreateDirectory();
}

// For "a/b/c" with only "a" present, the call for "a/b" finds its parent and creates it, then "c"
// follows. The recursion ends at an existing or empty parent. If a parent fails, nothing below it
// is tried, and parents already created stay.
bool CreateDirectoryRecursive(const core::string& path)
{
    if (!path.empty())
    {
        const core::string parent = DeleteLastPathNameComponent(path);
        if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
            return false;
    }
    return CreateDirectory(path);
}

bool CreateFileIfMissing(const char* path)
{
    const core::string absolute = ToAbsoluteFilePath(core::string(path));
    FileEntryData entry(absolute.c_str());
    // An existing file is left as it is, with its contents.
    if (entry.Exists())
        return !entry.IsDir();
    return entry.CreateFile();
}

bool DeleteFileOrDirectory(const char* path, bool recursive)
{
    const core::string absolute = ToAbsoluteFilePath(core::string(path));
    FileEntryData entry(absolute.c_str());
    if (!entry.Exists())
        return false;
    // The flag is only passed on; how a directory with contents is treated is up to the handler.
    return entry.Delete(recursive);
}
