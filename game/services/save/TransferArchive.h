#pragma once

// The zip archive a save travels in: named entries, deflated. Reading takes
// bytes from outside (a downloaded archive), so every size is bounded before
// anything is inflated and a damaged archive is refused with a reason.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Game
{
    struct TransferArchive
    {
        static constexpr size_t kMaxArchiveBytes = 16u * 1024u * 1024u;
        static constexpr size_t kMaxEntryBytes = 16u * 1024u * 1024u;
        static constexpr size_t kMaxEntries = 16;

        using Entry = std::pair<std::string, std::string>;

        // The entries in this order; empty when the archive could not be made.
        static std::string Write(const std::vector<Entry>& entries);
        // Every entry in archive order, or false with the reason.
        static bool Read(const std::string& bytes, std::vector<Entry>& entries, std::string& error);
    };
}
