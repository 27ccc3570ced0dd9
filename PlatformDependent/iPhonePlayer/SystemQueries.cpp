#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <atomic>
#include <cstring>

#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/DeviceServices.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"

namespace
{
    struct LanguageCode
    {
        const char* code;
        int32_t number;
    };

    const LanguageCode kPrefixes[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
    const LanguageCode kTwoLetter[] = {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31}, {"cs", 7},
        {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15},
        {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21},
        {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28},
        {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36},
        {"tr", 37}, {"uk", 38}, {"vi", 39}};
    const int32_t kUnknownLanguage = 42;
}

int32_t IosPlayerLanguageFromText(const char* language)
{
    if (language == nullptr)
        return kUnknownLanguage;
    for (const LanguageCode& prefix : kPrefixes)
        if (std::strncmp(language, prefix.code, std::strlen(prefix.code)) == 0)
            return prefix.number;
    if (std::strlen(language) < 2)
        return kUnknownLanguage;
    for (const LanguageCode& code : kTwoLetter)
        if (language[0] == code.code[0] && language[1] == code.code[1])
            return code.number;
    return kUnknownLanguage;
}

int32_t IosPlayerGetSystemLanguage()
{
    static std::atomic<int32_t> s_Language{-1};
    int32_t language = s_Language.load(std::memory_order_relaxed);
    if (language < 0)
    {
        language = IosPlayerLanguageFromText(IosShellPreferredLanguage());
        s_Language.store(language, std::memory_order_relaxed);
    }
    return language;
}

const char* IosPlayerReadLaunchStoryboardName()
{
    // The bundle table's entry, which the player leaves absent: null.
    const std::string& name = appshell::GetBundleInfo().launchStoryboardName;
    return name.empty() ? nullptr : name.c_str();
}

int32_t IosPlayerReachabilityFromFlags(bool flagsRead, uint32_t flags)
{
    if (!flagsRead || (flags & appshell::kReachabilityReachable) == 0)
        return 0;
    const bool cellular = (flags & appshell::kReachabilityIsCellular) != 0;
    // A route that must first bring a connection up is not counted, unless
    // the carrier network brings it up by itself.
    if ((flags & appshell::kReachabilityConnectionRequired) != 0 && !cellular)
        return 0;
    return cellular ? 1 : 2;
}

int32_t IosPlayerGetInternetReachability()
{
    uint32_t flags = 0;
    const bool read = appshell::GetReachabilityFlags(flags);
    return IosPlayerReachabilityFromFlags(read, flags);
}

bool IosPlayerIsIPhone()
{
    // The model text itself is decided once (per model set); the test is a
    // prefix compare.
    const char* model = IosShellDeviceModel();
    return model != nullptr && std::strncmp(model, "iPhone", 6) == 0;
}

bool IosPlayerIsIdleTimerEnabled()
{
    return !appshell::IsIdleTimerDisabled();
}

void IosPlayerSetIdleTimerEnabled(bool enabled)
{
    appshell::SetIdleTimerDisabled(!enabled);
}

bool IosPlayerSetBackupExclusionFlags(const char* path, uint32_t mask, uint32_t flags)
{
    // Clearing either bit clears the exclusion: a flag cleared by the file
    // system must not leave the file out of backups.
    const uint32_t kExcluded = 1 | 8;
    if ((mask & kExcluded) != 0)
        return IosShellSetExcludeFromBackup(path, (flags & kExcluded) != 0);
    return true;
}

const char* const* IosPlayerGetFallbackFontNames()
{
    return IosShellFallbackFontNames();
}

const char* IosPlayerGetProvisioningProfilePath() { return nullptr; }
const char* IosPlayerGetProvisioningProfileText() { return nullptr; }

const char* IosPlayerGetProvisioningProfilePlistText()
{
    // Without a profile text there is no property list in it.
    return nullptr;
}

bool IosPlayerExtractPlistText(const char* text, const char** begin, const char** end)
{
    if (text == nullptr)
        return false;
    const char* start = std::strstr(text, "<plist");
    if (start == nullptr)
        return false;
    const char* close = std::strstr(start, "</plist>");
    if (close == nullptr)
        return false;
    *begin = start;
    *end = close + std::strlen("</plist>");
    return true;
}
