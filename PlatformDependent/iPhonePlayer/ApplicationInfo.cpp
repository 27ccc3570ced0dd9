#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

#include <climits>
#include <link.h>
#include <mutex>
#include <unistd.h>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/UrlOpening.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The identity of this player build.
    const IosApplicationIdentity kIdentity = {"com.vezoz.player", "1", "1.0"};

    core::string Text(const char* text) { return core::string(text != nullptr ? text : ""); }

    void FillWhenEmpty(core::string& cache, const core::string& value)
    {
        if (cache.empty())
            cache = value;
    }
}

const char* InstallModeToText(int32_t mode) { return InstallModeText(mode); }

const IosApplicationIdentity& IosPlayerGetApplicationIdentity() { return kIdentity; }

core::string IosPlayerApplicationVersionOf(const IosApplicationIdentity& identity)
{
    return Text(identity.shortVersion != nullptr ? identity.shortVersion : identity.bundleVersion);
}

void IosPlayerGetBundleIdentifier(core::string& cache) { FillWhenEmpty(cache, Text(kIdentity.bundleIdentifier)); }
void IosPlayerGetBundleVersion(core::string& cache) { FillWhenEmpty(cache, Text(kIdentity.bundleVersion)); }

void IosPlayerGetApplicationVersion(core::string& cache)
{
    FillWhenEmpty(cache, IosPlayerApplicationVersionOf(kIdentity));
}

void IosPlayerGetInstallerName(core::string& cache)
{
    if (cache.empty() && IosPlayerGetInstallMode() == kInstallModeStore)
        cache = "Apple Store";
}

InstallMode IosPlayerInstallModeForProfile(const IosProvisioningProfileFacts* profile)
{
    if (profile == nullptr)
        return kInstallModeStore;
    if (profile->provisionsAllDevices)
        return kInstallModeEnterprise;
    if (profile->provisionedDeviceCount > 0)
        return profile->getTaskAllow ? kInstallModeDevRelease : kInstallModeAdhoc;
    return kInstallModeStore;
}

InstallMode IosPlayerGetInstallMode()
{
    // No provisioning profile is ever installed here (see
    // IosPlayerGetProvisioningProfilePlistText), so the profile is none.
    static std::once_flag s_Once;
    static InstallMode s_Mode = kInstallModeUnknown;
    std::call_once(s_Once, [] { s_Mode = IosPlayerInstallModeForProfile(nullptr); });
    return s_Mode;
}

core::string GetDeviceModel() { return Text(IosShellDeviceModel()); }
core::string GetDeviceName() { return Text(IosShellDeviceName()); }
core::string GetSystemName() { return Text(IosShellSystemName()); }
core::string GetSystemVersion() { return Text(IosShellSystemVersion()); }
core::string GetDocumentsPath() { return Text(IosShellDocumentsPath()); }
core::string GetCachesPath() { return Text(IosShellCachesPath()); }

void IosPlayerOpenURL(const core::string& url)
{
    switch (appshell::OpenUrl(url.c_str()))
    {
        case appshell::UrlOpenResult::kOpened:
            break;
        case appshell::UrlOpenResult::kRecorded:
            LogString(FormatString("OpenURL without a display, not opened: %s", url.c_str()));
            break;
        case appshell::UrlOpenResult::kRefused:
            ErrorString(FormatString("OpenURL refused: only http and https URLs are opened: %s", url.c_str()));
            break;
        case appshell::UrlOpenResult::kFailed:
            ErrorString(FormatString("OpenURL could not start the URL opener for: %s", url.c_str()));
            break;
    }
}

core::string IosPlayerGetPasteboardString()
{
    if (!appshell::HasPasteboardText())
        return core::string();
    const std::string text = appshell::GetPasteboardText();
    return NSStringToEngineString(&text);
}

void IosPlayerSetPasteboardString(const core::string& text)
{
    appshell::SetPasteboardText(EngineStringToNSString(&text));
}

const char* IosPlayerGetLaunchStoryboardName() { return IosPlayerReadLaunchStoryboardName(); }

core::string IosPlayerGetExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return core::string();
    return core::string(path, (size_t)length);
}

std::vector<core::string> IosPlayerGetLoadedImages()
{
    std::vector<core::string> images;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            // The loader lists the executable first, under the empty name.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<core::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &images);
    return images;
}

core::string NSStringToEngineString(const std::string* text)
{
    return text != nullptr ? core::string(text->data(), text->size()) : core::string();
}

std::string EngineStringToNSString(const core::string* text)
{
    return text != nullptr ? std::string(text->c_str(), text->size()) : std::string();
}
