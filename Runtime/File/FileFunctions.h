#pragma once

// The file functions most engine code uses: each makes its path absolute
// through the global file system, binds an entry and calls one handler
// operation. They return false or 0 on failure and never throw.

#include <set>

#include "Runtime/File/FileSystemHandler.h"

core::string ToAbsoluteFilePath(const core::string& path);
bool IsAbsoluteFilePath(const core::string& path);
bool IsFileCreated(const core::string& path);
bool IsDirectoryCreated(const core::string& path);
bool IsPathCreated(const core::string& path);
uint64_t GetFileLength(const core::string& path);
bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t value);
bool CreateDirectory(const core::string& path);
// True when the directory exists afterwards; false for an existing file.
bool CreateDirectoryIfMissing(const char* path, bool recursive = false);
// Creates the missing parents first.
bool CreateDirectoryRecursive(const core::string& path);
// True when a file exists afterwards; false for an existing directory.
bool CreateFileIfMissing(const char* path);
// False when nothing exists at the path.
bool DeleteFileOrDirectory(const char* path, bool recursive);

// The path is used as given (not made absolute).
bool ReadFromFile(const core::string& path, void* destination, uint64_t position, uint64_t size);
// True only when every byte was written and the file was closed cleanly.
bool WriteBytesToFile(const void* data, uint64_t size, const core::string& path);

enum FolderContentsMode : int32_t
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsAsEnumerated = 2,
};

typedef std::set<core::string, core::StringLess> FolderContentsSet;
bool GetFolderContentsAtPath(const core::string& path, uint32_t flags, FolderContentsSet& paths,
                             FolderContentsMode mode = kFolderContentsRelativeToCurrentDirectory,
                             const core::string& base = core::string());

core::string GetCurrentDirectory();
void SetCurrentDirectory(const core::string& path);

// The path is used as given (not made absolute).
bool IsFileLocked(const core::string& path);
