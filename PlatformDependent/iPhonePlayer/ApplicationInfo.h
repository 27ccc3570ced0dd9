#pragma once

// What the player tells engine code, scripts and analytics about the
// application and the device: identity and versions, how it was installed,
// the device's facts, the standard folders, the pasteboard, URLs to open and
// the loaded images. Mostly forwards to the shell's device services.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/CoreString.h"
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

enum InstallMode : int32_t
{
    kInstallModeUnknown = 0,
    kInstallModeStore = 1,
    kInstallModeDevRelease = 2,
    kInstallModeAdhoc = 3,
    kInstallModeEnterprise = 4,
    kInstallModeEditor = 5,
};
// The analytics text of a mode: "store", "dev_release", "adhoc",
// "enterprise", "editor"; the empty text for unknown and any other value.
const char* InstallModeToText(int32_t mode);

// The application's identity as the player build states it. A null short
// version stands for a build that has none.
struct IosApplicationIdentity
{
    const char* bundleIdentifier;
    const char* bundleVersion;
    const char* shortVersion;
};
const IosApplicationIdentity& IosPlayerGetApplicationIdentity();
// The short version, or the bundle version when there is no short version.
core::string IosPlayerApplicationVersionOf(const IosApplicationIdentity& identity);

// Each fills the caller's cache when it is empty and leaves it alone otherwise.
void IosPlayerGetBundleIdentifier(core::string& cache);
void IosPlayerGetBundleVersion(core::string& cache);
// "Apple Store" for a store install, else the empty text.
void IosPlayerGetInstallerName(core::string& cache);

// What the install mode is decided from: the embedded provisioning profile.
struct IosProvisioningProfileFacts
{
    bool provisionsAllDevices = false;
    int32_t provisionedDeviceCount = 0;
    bool getTaskAllow = false;
};
// Store without a profile; 4 for a profile for all devices; with devices
// listed, 2 when debugging is allowed, else 3; store otherwise.
InstallMode IosPlayerInstallModeForProfile(const IosProvisioningProfileFacts* profile);
// Of the installed profile (this platform installs none); computed once.
InstallMode IosPlayerGetInstallMode();

core::string GetDeviceModel();
core::string GetDeviceName();
core::string GetSystemName();
core::string GetSystemVersion();
core::string GetDocumentsPath();
core::string GetCachesPath();


core::string IosPlayerGetPasteboardString();
void IosPlayerSetPasteboardString(const core::string& text);

const char* IosPlayerGetLaunchStoryboardName();
core::string IosPlayerGetExecutablePath();
// Paths of the loaded shared objects, in the loader's order, without the
// executable itself.
std::vector<core::string> IosPlayerGetLoadedImages();

// Between engine strings and the shell's strings; none gives the empty text.
core::string NSStringToEngineString(const std::string* text);
std::string EngineStringToNSString(const core::string* text);
