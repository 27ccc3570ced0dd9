#pragma once

// Small questions the engine asks the system: its language as an engine
// language number, the launch storyboard, internet reachability, the idle
// timer, backup exclusion, the fallback fonts and the provisioning profile.

#include <cstdint>
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

// The engine language number of a language text (42 for none or unknown).
int32_t IosPlayerLanguageFromText(const char* language);
const char* IosPlayerReadLaunchStoryboardName();
// The same answer from the route's flags (appshell::kReachability...); not
// read flags count as not reachable.
int32_t IosPlayerReachabilityFromFlags(bool flagsRead, uint32_t flags);
bool IosPlayerIsIPhone();
bool IosPlayerIsIdleTimerEnabled();
void IosPlayerSetIdleTimerEnabled(bool enabled);
// After the file system changed a file's flags: bits 1 and 8 both mean
// "excluded from backup". Touches the file only when the mask covers them.
bool IosPlayerSetBackupExclusionFlags(const char* path, uint32_t mask, uint32_t flags);
const char* const* IosPlayerGetFallbackFontNames();
// The installed provisioning profile; this platform installs none.
const char* IosPlayerGetProvisioningProfilePath();
const char* IosPlayerGetProvisioningProfileText();
const char* IosPlayerGetProvisioningProfilePlistText();
// The property-list part of a profile's text ("<plist" up to and with
// "</plist>"); false when the text has none.
bool IosPlayerExtractPlistText(const char* text, const char** begin, const char** end);
