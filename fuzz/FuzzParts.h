#pragma once

// Small pieces the fuzz targets of the player's files share: an input split
// into parts at NUL bytes, and a data folder of the process's own.

#include <cstdlib>
#include <string>
#include <string_view>

namespace FuzzParts
{
    // The next part of the input up to a NUL byte, or the rest.
    inline std::string_view NextPart(std::string_view& rest)
    {
        const size_t end = rest.find('\0');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return part;
    }

    // The process's own folder, made at the first call from a mkdtemp
    // pattern ("/tmp/vz-fuzz-saves-XXXXXX"); later calls return it.
    inline const std::string& Folder(const char* pattern)
    {
        static const std::string* s_Folder = [pattern] {
            std::string name = pattern;
            if (!mkdtemp(name.data()))
                std::abort();
            return new std::string(name);
        }();
        return *s_Folder;
    }
}
