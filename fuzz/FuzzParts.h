#pragma once

// Small pieces the fuzz targets of the player's files share: an input split
// into parts at NUL bytes, and a data folder of the process's own.

#include <cstdlib>
#include <filesystem>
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

    // The process's own folder, made at the first call as <name>-XXXXXX
    // (a mkdtemp pattern) and removed when the process ends; later calls
    // return it. It is made in memory (/dev/shm) where the system has that,
    // else in /tmp: the stores flush every file they write to the disk, and
    // on a disk those waits were most of an input's time.
    inline const std::string& Folder(const char* name)
    {
        static const std::string* s_Folder = [name] {
            std::error_code ec;
            const char* base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/" : "/tmp/";
            std::string path = std::string(base) + name + "-XXXXXX";
            if (!mkdtemp(path.data()))
            {
                path = std::string("/tmp/") + name + "-XXXXXX";
                if (!mkdtemp(path.data()))
                    std::abort();
            }
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(*s_Folder, ignored);
            });
            return new std::string(path);
        }();
        return *s_Folder;
    }
}
