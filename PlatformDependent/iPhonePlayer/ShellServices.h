#pragma once

// Services the application shell offers the engine about the device and the
// application. Every text is computed on first use and kept for the life of
// the process, so callers never free it; null stands for "none".

#include <cstdint>
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

const char* IosShellBundlePath();
const char* IosShellDocumentsPath();
const char* IosShellLibraryPath();
const char* IosShellCachesPath();
// Marks or unmarks the file as excluded from backups; true when the system
// call succeeded.
bool IosShellSetExcludeFromBackup(const char* path, bool exclude);
const char* IosShellPreferredLanguage();
// The fallback font names, ended by a null entry; the first four are ordered
// for the preferred language, chosen once.
const char* const* IosShellFallbackFontNames();
// The font order for a language text (null for none), without caching.
const char* const* IosShellFallbackFontNamesForLanguage(const char* language);
const char* IosShellVendorIdentifier();
const char* IosShellDeviceName();
const char* IosShellSystemName();
// The model text follows appshell::SetDeviceModel; each text stays valid for
// the whole process.
const char* IosShellDeviceModel();
int32_t IosShellProcessorCount();
int32_t IosShellPhysicalMemoryMB();

// Device generation of a machine identifier: a known model's number,
// 10001/10002/10003 for an unknown iPhone/iPad/iPod, 0 for anything else.
int32_t IosShellDeviceGenerationForModel(const char* machine);
// Dots per inch of a device generation (0 when unknown).
int32_t IosShellScreenDpiForGeneration(int32_t generation);
bool IosShellDeviceSupportsUpsideDown();
// Bit n stands for orientation n: 30 all four, 26 all but upside down.
int32_t IosShellSupportedOrientations();
bool IosShellDeviceSupportsStylus();
bool IosShellHasWideColorDisplay();
int32_t IosShellScreenDpi();
int32_t IosShellMaxFramesPerSecond();

// Life-cycle notifications an object may ask for: each non-null function is
// registered for its notification, with the object as its user data.
struct IosShellLifeCycleListener
{
    void (*didFinishLaunching)(void* object) = nullptr;
    void (*didBecomeActive)(void* object) = nullptr;
    void (*willResignActive)(void* object) = nullptr;
    void (*didEnterBackground)(void* object) = nullptr;
    void (*willEnterForeground)(void* object) = nullptr;
    void (*willTerminate)(void* object) = nullptr;
};
void IosShellRegisterLifeCycleListener(const IosShellLifeCycleListener& listener, void* object);

// The process entry's feature set-up: gyroscope and precise stylus off.
void IosShellRegisterFeatures();
bool IosShellGyroscopeFeatureEnabled();
void IosShellSetGyroscopeFeature(bool enabled);
bool IosShellPreciseStylusFeatureEnabled();

// The analytics platform status: no text and false.
const char* IosShellStatusText();
bool IosShellStatusFlag();
// A managed exception reported by a native-to-managed call is logged and the
// call returns; the process does not abort.
bool IosShellAbortOnScriptException();
