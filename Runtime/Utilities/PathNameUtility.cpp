/*
 * Joins, splits and rewrites path text. Functions that return a string build a new one or hand
 * back a copy of an input, while the two separator converters change their argument in place.
 * Splitting knows '/' alone, so text with '\' has to be converted first, as ReplacePathPrefix does
 * with its own copies before it compares them and joins the result through AppendPathName.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

core::string AppendPathName(const core::string& a, const core::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;

    core::string result(kMemString);
    // Room for both texts and one added separator, the longest result possible.
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    const bool aEndsWithSlash = IsPathSeparator(a.back());
    const bool bStartsWithSlash = IsPathSeparator(b.front());
    // Both sides bring a separator, so b gives up its first: "a/" and "/b" make "a/b". b is not
    // empty here, so size() - 1 cannot wrap.
    if (aEndsWithSlash && bStartsWithSlash)
        result.append(b.c_str() + 1, b.size() - 1);
    else
    {
        if (!aEndsWithSlash && !bStartsWithSlash)
            result.push_back('/');
        result.append(b);
    }
    return result;
}

core::string AppendPathNameExtension(const core::string& name, const core::string& extension)
{
    if (extension.empty())
        return name;
    core::string result(kMemString);
    result.reserve(name.size() + 1 + extension.size());
    result.append(name);
    result.push_back('.');
    result.append(extension);
    return result;
}

core::string GetPathNameExtension(const core::string& path)
{
    const char* text = path.c_str();
    // i stays one past the character looked at, so the unsigned index can stop at 0 and text + i
    // is already the text behind the dot. A '/' met first ends the search: "a.b/c" has no
    // extension.
    for (size_t i = path.size(); i > 0; --i)
    {
        const char c = text[i - 1];
        if (c == '.')
            return core::string(text + i, path.size() - i, kMemString);
        if (IsPathSeparator(c))
            break;
    }
    return core::string(kMemString);
}

core::string DeletePathNameExtension(const core::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // The dot counts only behind the last '/': "a.b/c" has its dot at 1 and slash at 3 and comes
    // back whole, while "a/b.c" is cut at 3 to "a/b".
    if (dot != core::string::npos && (slash == core::string::npos || slash < dot))
        return core::string(path.c_str(), dot, kMemString);
    return path;
}

core::string GetLastPathNameComponent(const core::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == core::string::npos)
        return path;
    return core::string(path.c_str() + slash + 1, path.size() - slash - 1, kMemString);
}

core::string DeleteLastPathNameComponent(const core::string& path)
{
    const char* text = path.c_str();
    // Signed indices: -1 means "none" in each of the three scans.
    long a = (long)path.size() - 1;
    // The scans run from the end: a stops on the last component's final character, b on the
    // separator before it, c on the parent's final character. For "x/y//z/" they are 5, 4 and 2,
    // which gives "x/y".
    while (a >= 0 && IsPathSeparator(text[a]))
        --a;
    if (a < 0)
        return core::string(kMemString);
    long b = a;
    while (b >= 0 && !IsPathSeparator(text[b]))
        --b;
    if (b < 0)
        return core::string(kMemString);
    long c = b;
    while (c >= 0 && IsPathSeparator(text[c]))
        --c;
    if (c < 0)
        return core::string("/", kMemString);
    return core::string(text, (size_t)c + 1, kMemString);
}

core::string DeleteFirstPathNameComponent(const core::string& path)
{
    const size_t slash = path.find('/');
    if (slash == core::string::npos)
        return core::string(kMemString);
    return core::string(path.c_str() + slash + 1, path.size() - slash - 1, kMemString);
}

core::string RemoveLeadingSlash(const core::string& path)
{
    // "/" alone is too short for this test and is returned as it is, like "//x".
    if (path.size() >= 2 && IsPathSeparator(path[0]) && !IsPathSeparator(path[1]))
        return core::string(path.c_str() + 1, path.size() - 1, kMemString);
    return path;
}

char* ConvertSeparatorsToForwardSlash(char* path)
{
    char* p = path;
    for (; *p != 0; ++p)
    {
        if (*p == '\\')
            *p = '/';
    }
    return p;
}

void ConvertSeparatorsToForwardSlash(core::string& path)
{
    // Leaves shared or external text alone when there is nothing to change.
    if (path.find('\\') == core::string::npos)
        return;
    char* text = path.MutableData();
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (text[i] == '\\')
            text[i] = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored)
{
    const char* position;
    if (anchored)
    {
        if (StrNCmp(path, prefix, prefixLength) != 0)
            return path;
        position = path + prefixLength;
    }
    else
    {
        // The search matches prefix up to its terminating zero but the skip uses prefixLength, so
        // the two must agree.
        const char* found = StrStr(path, prefix);
        if (found == nullptr)
            return path;
        position = found + prefixLength;
    }
    while (IsPathSeparator(*position))
        ++position;
    return position;
}

core::string ReplacePathPrefix(const core::string& path, const core::string& oldPrefix, const core::string& newPrefix)
{
    // Matching on converted copies lets "a\b" meet the prefix "a/b"; when nothing matches, the
    // caller gets path back with its own separators.
    core::string rest(path);
    core::string oldCopy(oldPrefix);
    core::string newCopy(newPrefix);
    ConvertSeparatorsToForwardSlash(rest);
    ConvertSeparatorsToForwardSlash(oldCopy);
    ConvertSeparatorsToForwardSlash(newCopy);
    // Erasing a prefix that is not there would cut into the path itself.
    if (!rest.starts_with(StringRef(oldCopy.c_str(), oldCopy.size())))
        return path;
    rest.erase(0, oldCopy.size());
    return AppendPathName(newCopy, rest);
}
