/*
 * Gives a run a folder of its own and clears away those left by runs that have ended, telling the
 * two apart by an flock on a file inside. MakeRunFolder sweeps the parent before it creates and
 * locks a new folder; UseDataFolder then points the XDG variables into whatever folder it is
 * given.
 */
#include "tools/HeadlessDriver/RunFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace driver
{
    namespace
    {
        const char kPrefix[] = "vezoz-drive-";
        const char kLockName[] = "run.lock";

        bool IsOwnRealFolder(const std::string& path)
        {
            // lstat does not follow links, so a symbolic link with a matching name is refused and
            // its target is not taken for a run's folder.
            struct stat info;
            return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
        }

        // True when the lock could be taken: no living run holds it.
        bool RunHasEnded(const std::string& folder)
        {
            const std::string lock = folder + "/" + kLockName;
            const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                return false;
            // LOCK_NB makes flock fail at once while a run holds the lock, instead of waiting for
            // that run to end. A lock won here goes again with the close below.
            const bool ended = flock(fd, LOCK_EX | LOCK_NB) == 0;
            close(fd);
            return ended;
        }
    }

    void RemoveEndedRunFolders(const std::string& parent)
    {
        DIR* dir = opendir(parent.c_str());
        if (dir == nullptr)
            return;
        // The paths are gathered first and deleted after closedir, so the parent does not change
        // while readdir walks it.
        std::vector<std::string> ended;
        while (const dirent* entry = readdir(dir))
        {
            if (std::strncmp(entry->d_name, kPrefix, sizeof(kPrefix) - 1) != 0)
                continue;
            const std::string folder = parent + "/" + entry->d_name;
            if (IsOwnRealFolder(folder) && RunHasEnded(folder))
                ended.push_back(folder);
        }
        closedir(dir);
        for (const std::string& folder : ended)
        {
            // With an error code remove_all does not throw on a file it cannot delete, and the
            // loop goes on to the next folder.
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }

    std::string MakeRunFolder(const std::string& parent, std::string& error)
    {
        RemoveEndedRunFolders(parent);
        std::string pattern = parent + "/" + kPrefix + "XXXXXX";
        // mkdtemp writes the chosen name over the six X's in place, so from here on pattern is the
        // real path.
        if (mkdtemp(pattern.data()) == nullptr)
        {
            error = parent + ": " + std::strerror(errno);
            return {};
        }
        // Locked under another name first and then renamed, so no other run
        // ever finds the lock file unlocked.
        const std::string made = pattern + "/" + kLockName + ".new";
        const std::string lock = pattern + "/" + kLockName;
        const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || rename(made.c_str(), lock.c_str()) != 0)
        {
            error = lock + ": " + std::strerror(errno);
            if (fd >= 0)
                close(fd);
            std::error_code ec;
            std::filesystem::remove_all(pattern, ec);
            return {};
        }
        // The descriptor stays open: the lock is the run's for as long as
        // its process lives, and ends with it however it ends.
        return pattern;
    }

    bool UseDataFolder(const std::string& folder, std::string& error)
    {
        for (const char* sub : {"data", "config", "cache"})
        {
            const std::string path = folder + "/" + sub;
            std::error_code ec;
            std::filesystem::create_directories(path, ec);
            if (ec || !std::filesystem::is_directory(path, ec))
            {
                error = "cannot make the folder " + path;
                return false;
            }
        }
        // The variables are set only once all three folders exist, so a failure above leaves the
        // environment as it was. The 1 replaces a value already set.
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        return true;
    }
}
