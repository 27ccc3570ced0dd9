/*
 * Answers questions about the device and the application from the environment, the user database,
 * /proc, uname, sysinfo, the interface list and extended attributes. The folder getters share one
 * path: a base folder is picked from an XDG variable or the home folder, the application id is
 * appended and the result is created, so the id has to be set before a folder is first asked for.
 * Little state is kept between calls: the id, the device model with its revision, the idle-timer
 * flag and the observer list. The model and the observers each have their own mutex, the flag and
 * the revision are atomics, and the id has no lock.
 */
#include "Platform/AppShell/DeviceServices.h"

#include "Platform/AppShell/Sha256.h"
#include "Platform/AppShell/Views.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <limits.h>
#include <mutex>
#include <net/if.h>
#include <pwd.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace appshell
{
    // The "user." prefix is the namespace Linux opens to ordinary processes. Files already marked
    // carry this exact name, so changing it would make their marks invisible.
    const char* const kExcludeFromBackupAttribute = "user.vezoz.exclude-from-backup";

    namespace
    {
        // A static inside the function is built on first use, so the id is ready even for a caller
        // that runs during static initialization. Callers get a reference to the one string, not a
        // copy.
        std::string& ApplicationId()
        {
            static std::string s_Id = "vezoz-player";
            return s_Id;
        }

        // An absolute $HOME wins over the user database; the empty text means that neither gave an
        // absolute path.
        std::string HomeFolder()
        {
            const char* home = std::getenv("HOME");
            if (home != nullptr && home[0] == '/')
                return home;
            passwd* entry = getpwuid(getuid());
            if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
                return entry->pw_dir;
            return std::string();
        }

        // The XDG rule: a variable that is unset, empty or relative is ignored.
        std::string XdgFolder(const char* variable, const char* fallbackUnderHome)
        {
            // Looking at the first character covers the empty and the relative value together.
            // With HOME=/home/u, XDG_CACHE_HOME=cache is passed over and the fallback gives
            // /home/u/.cache.
            const char* value = std::getenv(variable);
            if (value != nullptr && value[0] == '/')
                return value;
            const std::string home = HomeFolder();
            return home.empty() ? home : home + "/" + fallbackUnderHome;
        }

        // mkdir -p; the folders of the application are private to the user.
        bool MakeFolders(const std::string& path)
        {
            // The search starts at 1 to step over the leading slash, whose prefix would be the
            // empty path that mkdir refuses. "/a/b" makes "/a", then "/a/b", and ends when no
            // slash is left.
            for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
            {
                const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
                // EEXIST is the normal case for the upper folders. It also comes back when the
                // name belongs to a plain file, which is why the finished path is checked with
                // stat below.
                if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                    return false;
                if (slash == std::string::npos)
                    break;
            }
            struct stat info;
            return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }

        // A null leaf stands for the application's own folder. The empty text means no base folder
        // was found; the path is returned whether or not the folders could be made.
        std::string ApplicationFolder(const char* variable, const char* fallback, const char* leaf)
        {
            const std::string base = XdgFolder(variable, fallback);
            if (base.empty())
                return base;
            std::string path = base + "/" + ApplicationId();
            if (leaf != nullptr)
                path += std::string("/") + leaf;
            MakeFolders(path);
            return path;
        }

        // Reads at most the first 256 bytes. A file that holds nothing but white space counts as
        // unreadable, so that a caller moves on to its next source.
        bool ReadTextFile(const char* path, std::string& out)
        {
            FILE* file = std::fopen(path, "r");
            if (file == nullptr)
                return false;
            char buffer[256];
            const size_t length = std::fread(buffer, 1, sizeof(buffer), file);
            std::fclose(file);
            out.assign(buffer, length);
            // The trailing newline must not stay: GetVendorIdentifier hashes this text, and one
            // more byte would give another identifier.
            while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\r' || out.back() == '\t'))
                out.pop_back();
            return !out.empty();
        }

        std::string UnameField(int which)
        {
            utsname names;
            if (uname(&names) != 0)
                return std::string();
            switch (which)
            {
                case 0: return names.sysname;
                case 1: return names.release;
                default: return names.machine;
            }
        }

        // One registration. The same function may be registered several times and then runs once
        // for each; userData is also the key by which registrations are removed.
        struct Observer
        {
            LifeCycleEvent event;
            LifeCycleObserver function;
            void* userData;
        };
        // Guards the list returned by Observers(). It is not recursive, so no observer may be
        // called while it is held.
        std::mutex s_ObserverMutex;
        std::vector<Observer>& Observers()
        {
            static std::vector<Observer> s_Observers;
            return s_Observers;
        }

        // The flag stands alone and publishes no other data, so relaxed access is enough.
        std::atomic<bool> s_IdleTimerDisabled{false};

        std::mutex s_DeviceModelMutex;
        std::string s_DeviceModel;
        std::atomic<uint32_t> s_DeviceModelRevision{0};
    }

    bool SetApplicationId(const char* id)
    {
        if (id == nullptr || id[0] == '\0' || std::strchr(id, '/') != nullptr || std::strcmp(id, ".") == 0 ||
            std::strcmp(id, "..") == 0)
            return false;
        ApplicationId() = id;
        return true;
    }

    const std::string& GetApplicationId() { return ApplicationId(); }

    std::string GetBundleFolder()
    {
        char path[PATH_MAX];
        // readlink writes no terminator, so the string is built from the returned length.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return std::string();
        std::string text(path, (size_t)length);
        // "/opt/app/player" gives "/opt/app". For "/player" the slash is at 0, and one character
        // is kept so that the root folder does not turn into the empty text.
        const size_t slash = text.rfind('/');
        return slash == std::string::npos ? std::string() : text.substr(0, slash == 0 ? 1 : slash);
    }

    std::string GetDocumentsFolder() { return ApplicationFolder("XDG_DATA_HOME", ".local/share", "Documents"); }
    std::string GetLibraryFolder() { return ApplicationFolder("XDG_DATA_HOME", ".local/share", "Library"); }
    std::string GetCachesFolder() { return ApplicationFolder("XDG_CACHE_HOME", ".cache", nullptr); }

    std::string GetSystemName() { return UnameField(0); }
    std::string GetSystemVersion() { return UnameField(1); }
    std::string GetMachineName() { return UnameField(2); }

    void SetDeviceModel(const char* model)
    {
        std::lock_guard<std::mutex> lock(s_DeviceModelMutex);
        s_DeviceModel = model != nullptr ? model : "";
        // Counted after the text has changed and still under the lock: whoever sees the new
        // revision also gets the new text. A caller that keeps derived answers should read the
        // revision first and the model second, or it could file an old answer under a new
        // revision.
        s_DeviceModelRevision.fetch_add(1, std::memory_order_release);
    }

    std::string GetDeviceModel()
    {
        {
            std::lock_guard<std::mutex> lock(s_DeviceModelMutex);
            if (!s_DeviceModel.empty())
                return s_DeviceModel;
        }
        return GetMachineName();
    }

    uint32_t GetDeviceModelRevision() { return s_DeviceModelRevision.load(std::memory_order_acquire); }

    std::string GetHostName()
    {
        char name[HOST_NAME_MAX + 1];
        if (gethostname(name, sizeof(name)) != 0)
            return std::string();
        // A name cut to fit may come back without a terminator.
        name[HOST_NAME_MAX] = '\0';
        return name;
    }

    int32_t GetProcessorCount()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        // A process pinned to 2 of 8 processors gets 2. The call fails when the kernel's mask is
        // larger than cpu_set_t; the count of online processors then stands in.
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? (int32_t)online : 1;
    }

    uint64_t GetPhysicalMemoryBytes()
    {
        struct sysinfo info;
        if (sysinfo(&info) != 0)
            return 0;
        // totalram counts units of mem_unit bytes. Both factors are widened first, since the
        // product may not fit the 32-bit long of a smaller machine.
        return (uint64_t)info.totalram * (uint64_t)(info.mem_unit ? info.mem_unit : 1);
    }

    std::string LanguageTagFromLocale(const char* locale)
    {
        if (locale == nullptr)
            return std::string();
        std::string tag;
        // The encoding and the modifier are cut off: "de_DE@euro" gives "de-DE".
        for (const char* c = locale; *c != '\0' && *c != '.' && *c != '@'; ++c)
            tag.push_back(*c == '_' ? '-' : *c);
        // Compared after the cut, so that "C.UTF-8" also counts as no language.
        if (tag == "C" || tag == "POSIX")
            return std::string();
        return tag;
    }

    std::string GetPreferredLanguage() { return LanguageTagFromLocale(std::getenv("LANG")); }

    std::string VendorIdentifierFor(const std::string& machineId, const std::string& applicationId)
    {
        uint8_t digest[32];
        // The order of the two texts is part of the result: swapping them would change the
        // identifier of every installation.
        HmacSha256(applicationId.data(), applicationId.size(), machineId.data(), machineId.size(), digest);
        // A name-derived UUID: version and variant bits set as for version 5.
        digest[6] = (uint8_t)((digest[6] & 0x0f) | 0x50);
        // The top two bits become binary 10 and the lower six stay: 0xC7 turns into 0x87. The
        // fourth group of the text therefore starts with 8, 9, A or B.
        digest[8] = (uint8_t)((digest[8] & 0x3f) | 0x80);
        // 32 hex digits, 4 hyphens and the terminator. Only the first 16 of the 32 digest bytes
        // are used.
        char text[37];
        std::snprintf(text, sizeof(text),
                      "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", digest[0], digest[1],
                      digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8], digest[9],
                      digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
        return text;
    }

    std::string GetVendorIdentifier()
    {
        std::string machine;
        // The second file is read only when the first gives nothing. With the host name as the
        // last resort, renaming the host changes the identifier.
        if (!ReadTextFile("/etc/machine-id", machine) && !ReadTextFile("/var/lib/dbus/machine-id", machine))
            machine = GetHostName();
        return VendorIdentifierFor(machine, ApplicationId());
    }

    int32_t GetInternetReachability()
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return 0;
        int32_t result = 0;
        for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        {
            // An interface without an address has a null ifa_addr, so this test must come before
            // sa_family is read. The family test below passes over entries such as packet sockets,
            // which carry a hardware address.
            if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
                continue;
            const int family = entry->ifa_addr->sa_family;
            if (family == AF_INET || family == AF_INET6)
            {
                result = 2;
                break;
            }
        }
        freeifaddrs(list);
        return result;
    }

    bool GetReachabilityFlags(uint32_t& flags)
    {
        flags = 0;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return false;
        // Walks the whole list, unlike GetInternetReachability, because a later interface can
        // still add the cellular bit: eth0 and wwan0 both up give 0x40002.
        for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        {
            if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
                continue;
            const int family = entry->ifa_addr->sa_family;
            if (family != AF_INET && family != AF_INET6)
                continue;
            flags |= kReachabilityReachable;
            if (entry->ifa_name != nullptr && std::strncmp(entry->ifa_name, "wwan", 4) == 0)
                flags |= kReachabilityIsCellular;
        }
        freeifaddrs(list);
        return true;
    }

    bool SetExcludeFromBackup(const char* path, bool exclude)
    {
        if (path == nullptr)
            return false;
        int result;
        if (exclude)
        {
            const uint8_t one = 1;
            // Flags of 0 create or replace the attribute, so marking a file twice succeeds.
            result = setxattr(path, kExcludeFromBackupAttribute, &one, 1, 0);
        }
        else
        {
            result = removexattr(path, kExcludeFromBackupAttribute);
            if (result != 0 && errno == ENODATA)
                return true;
        }
        if (result != 0 && errno == ENOTSUP)
        {
            // No user attributes here: nothing is backed up by mark either.
            struct stat info;
            return stat(path, &info) == 0;
        }
        return result == 0;
    }

    bool IsExcludedFromBackup(const char* path)
    {
        uint8_t value = 0;
        // With room for one byte, a longer value makes getxattr fail and an empty one returns 0;
        // neither counts as the mark.
        return path != nullptr && getxattr(path, kExcludeFromBackupAttribute, &value, 1) == 1 && value == 1;
    }

    bool IsIdleTimerDisabled() { return s_IdleTimerDisabled.load(std::memory_order_relaxed); }
    void SetIdleTimerDisabled(bool disabled) { s_IdleTimerDisabled.store(disabled, std::memory_order_relaxed); }

    int32_t GetDisplayMaxFramesPerSecond() { return GetMainScreen().GetMaximumFramesPerSecond(); }

    void AddLifeCycleObserver(LifeCycleEvent event, LifeCycleObserver observer, void* userData)
    {
        if (observer == nullptr || event >= LifeCycleEvent::kCount)
            return;
        std::lock_guard<std::mutex> lock(s_ObserverMutex);
        Observers().push_back(Observer{event, observer, userData});
    }

    void RemoveLifeCycleObservers(void* userData)
    {
        std::lock_guard<std::mutex> lock(s_ObserverMutex);
        std::vector<Observer>& observers = Observers();
        // The index stays put after an erase because the next entry has moved into its place.
        // Registrations for all events go, and a null userData removes those that were added with
        // null.
        for (size_t i = 0; i < observers.size();)
        {
            if (observers[i].userData == userData)
                observers.erase(observers.begin() + (ptrdiff_t)i);
            else
                ++i;
        }
    }

    void PostLifeCycleEvent(LifeCycleEvent event)
    {
        // A copy: an observer may add or remove observers while it runs.
        std::vector<Observer> snapshot;
        {
            std::lock_guard<std::mutex> lock(s_ObserverMutex);
            snapshot = Observers();
        }
        // The lock is released by now, so observers may call back into these functions. An
        // observer removed during the round still runs from the snapshot, so its userData has to
        // outlive the round; one added during it waits for the next post.
        for (const Observer& observer : snapshot)
            if (observer.event == event)
                observer.function(observer.userData);
    }
}
