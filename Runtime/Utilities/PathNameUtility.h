#pragma once

// Text operations on engine paths, where '/' is the only separator, and a few
// conveniences that create or delete entries through the file system. The
// text operations never touch the file system.

#include <cstddef>

#include "Runtime/Utilities/CoreString.h"

inline bool IsPathSeparator(char c)
{
    return c == '/';
}

// a + "/" + b with exactly one separator between them; either alone when the
// other is empty.
core::string AppendPathName(const core::string& a, const core::string& b);
// name + "." + extension; the name alone when the extension is empty.
core::string AppendPathNameExtension(const core::string& name, const core::string& extension);
// The text after the last '.' of the last component, or empty.
core::string GetPathNameExtension(const core::string& path);
core::string DeletePathNameExtension(const core::string& path);
// The text after the last '/', or the whole path without one.
core::string GetLastPathNameComponent(const core::string& path);
// The parent path: trailing separators are ignored, and the run of separators
// before the last component goes with it; "/" for "/name".
core::string DeleteLastPathNameComponent(const core::string& path);
// The text after the first '/', or empty.
core::string DeleteFirstPathNameComponent(const core::string& path);
// Drops one leading '/' unless the path starts with two.
core::string RemoveLeadingSlash(const core::string& path);

// Every '\' becomes '/'; returns the end of the text.
char* ConvertSeparatorsToForwardSlash(char* path);
void ConvertSeparatorsToForwardSlash(core::string& path);

// The position behind the prefix (at the start when anchored, else its first
// occurrence) and any '/' that follow it; the path itself when the prefix is
// not there.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored);

// The new prefix joined to what follows the old prefix. A path that does not
// start with the old prefix is returned unchanged.
core::string ReplacePathPrefix(const core::string& path, const core::string& oldPrefix, const core::string& newPrefix);
