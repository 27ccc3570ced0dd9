#pragma once

// What the application framework tells the engine about the device and the
// application on Linux: standard folders (XDG, one folder per application
// id), system name and version (uname), device name (host name), memory
// (sysinfo), the preferred language (LANG), network reachability, the
// backup-exclusion mark of files, the idle timer and the life-cycle
// notifications. Results are computed on every call; callers cache.

#include <cstdint>
#include <string>

namespace appshell
{
    // The application id names the application's folders and keys its
    // vendor identifier. Set once at start, before other threads ask. An id
    // that is empty, ".", ".." or holds a '/' is refused (false) and the old
    // one kept: it would name a folder outside the application's own.
    bool SetApplicationId(const char* id);
    const std::string& GetApplicationId();

    // The folder of the running executable (the application bundle).
    std::string GetBundleFolder();
    // "$XDG_DATA_HOME/<id>/Documents", "$XDG_DATA_HOME/<id>/Library" and
    // "$XDG_CACHE_HOME/<id>", with the XDG defaults under $HOME when a
    // variable is unset or not absolute. Created when missing; empty when
    // there is no home folder.
    std::string GetDocumentsFolder();
    std::string GetLibraryFolder();
    std::string GetCachesFolder();

    std::string GetSystemName();     // uname: "Linux"
    std::string GetSystemVersion();  // uname: the kernel release
    std::string GetMachineName();    // uname: "x86_64", "aarch64"
    // The device model text: the machine name unless one was set (tests, or
    // a run that stands in for a given device, such as "iPad8,1"). Setting
    // null or the empty text goes back to the machine name. Every set counts
    // up the revision, so that callers who keep derived answers know when to
    // work them out again.
    void SetDeviceModel(const char* model);
    std::string GetDeviceModel();
    uint32_t GetDeviceModelRevision();
    std::string GetHostName();
    // Processors this process may run on (its affinity mask), at least 1.
    int32_t GetProcessorCount();
    uint64_t GetPhysicalMemoryBytes();

    // The preferred language as a language tag from LANG ("en_US.UTF-8" gives
    // "en-US"); empty when LANG is unset, empty, "C" or "POSIX".
    std::string GetPreferredLanguage();
    std::string LanguageTagFromLocale(const char* locale);

    // An identifier of this machine for this application: a keyed hash of
    // the machine id with the application id, as UUID text. The machine id
    // itself is never handed out.
    std::string GetVendorIdentifier();
    std::string VendorIdentifierFor(const std::string& machineId, const std::string& applicationId);

    // 2 when a network interface other than loopback is up with an address,
    // else 0 (there is no carrier network to report as 1).
    int32_t GetInternetReachability();

    // Reachability flags of the any-address route, in the bits the player's
    // reachability rule reads: reachable (2), a connection is required first
    // (4) and the route goes through a carrier data network (0x40000). An
    // interface that is up with an address makes the route reachable; one
    // named "wwan..." counts as the carrier network. False when the
    // interfaces cannot be read.
    enum : uint32_t
    {
        kReachabilityReachable = 0x2,
        kReachabilityConnectionRequired = 0x4,
        kReachabilityIsCellular = 0x40000,
    };
    bool GetReachabilityFlags(uint32_t& flags);

    // The backup-exclusion mark is a user extended attribute of this name.
    extern const char* const kExcludeFromBackupAttribute;
    // Sets (one byte 1) or removes the mark. Removing a mark that is not there
    // and a file system without user attributes both count as success; a
    // missing file or another failure of the system call is false.
    bool SetExcludeFromBackup(const char* path, bool exclude);
    bool IsExcludedFromBackup(const char* path);

    // The application's idle timer (the screen's sleep after inactivity).
    bool IsIdleTimerDisabled();
    void SetIdleTimerDisabled(bool disabled);

    // Frames per second the display can show; the headless display shows 60.
    int32_t GetDisplayMaxFramesPerSecond();

    enum class LifeCycleEvent
    {
        kDidFinishLaunching,
        kDidBecomeActive,
        kWillResignActive,
        kDidEnterBackground,
        kWillEnterForeground,
        kWillTerminate,
        kCount
    };
    typedef void (*LifeCycleObserver)(void* userData);
    // Observers run on the thread that posts, in the order they were added.
    void AddLifeCycleObserver(LifeCycleEvent event, LifeCycleObserver observer, void* userData);
    void RemoveLifeCycleObservers(void* userData);
    void PostLifeCycleEvent(LifeCycleEvent event);
}
