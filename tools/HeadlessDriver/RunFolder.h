#pragma once

// The throwaway data folder of one driver run. It holds a lock file that the
// run keeps locked for as long as its process lives, so a later run can tell
// the folders of runs that were killed (and so never removed theirs) from
// those of runs still going, and removes the former.

#include <string>

namespace driver
{
    // Makes "<parent>/vezoz-drive-XXXXXX" with its lock taken (held until the
    // process ends), after removing the folders of ended runs under the
    // parent. Empty with the reason in error when no folder can be made.
    std::string MakeRunFolder(const std::string& parent, std::string& error);

    // Removes every "vezoz-drive-*" folder of this user under the parent
    // whose lock file no living process holds. A folder without a lock file
    // (one being made, or an older kind of run) is left alone.
    void RemoveEndedRunFolders(const std::string& parent);

    // Makes the folder's "data", "config" and "cache" and points the
    // process's data, configuration and cache folders at them, so saves,
    // preferences and logs go there; false with the reason.
    bool UseDataFolder(const std::string& folder, std::string& error);
}
