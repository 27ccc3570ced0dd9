#pragma once

// The player shell's answers to what the engine asks of the platform, and
// the table of them (Runtime/Misc/PlatformServices.h) that the player
// and every program on the whole stack hand the engine before it starts.

#include <cstdint>

#include "Runtime/Misc/PlatformServices.h"

// Every entry set, answered by this shell.
const PlatformServices& IosPlayerPlatformServices();

// The published touch table (TouchTable.cpp).
int IosPlayerGetTouchCount();
bool IosPlayerGetTouch(int index, IosScriptTouch& destination);
bool IosPlayerMousePresent();

// The engine language number of the shell's preferred language; computed once.
int32_t IosPlayerGetSystemLanguage();
// 0 not reachable, 1 through the carrier network, 2 through the local network.
int32_t IosPlayerGetInternetReachability();

// Fills the caller's cache when it is empty and leaves it alone otherwise.
void IosPlayerGetApplicationVersion(core::string& cache);
// Hands the URL to the shell: http and https URLs open with the desktop's
// opener, or are logged and recorded when there is no display; others are
// refused with an error.
void IosPlayerOpenURL(const core::string& url);
const char* IosShellSystemVersion();
int32_t IosShellDeviceGeneration();

namespace NotificationScripting
{
    // The release calls of the managed notification objects: the record's
    // contents go, then the record itself. A zero handle does nothing.
    void DestroyLocal(void* handle);
    void DestroyRemote(void* handle);
}

// Keeps copies of the three texts, marks the record as holding a managed
// exception and writes it to standard error, where the crash report of this
// platform is collected.
void IosCrashReportRecordManagedException(const char* type, const char* message, const char* stackTrace);

// The player-loop step "EarlyUpdate/DeliverIosPlatformEvents" (PlatformEvents.cpp).
void DeliverIosPlatformEvents();
// True while a debugger is tracing the process (ConsoleOutputToSystemLog.cpp).
bool IsDebuggerAttached();
// Makes this platform's screen manager when there is none (ScreenManagerIPhone.cpp).
void IosPlayerCreateScreenManager();

// major * 10000 + minor * 100 + patch of a system version text.
int32_t OSVersionNumberFromText(const char* version);
// Whether the main display is set up for the wide colour gamut.
bool IosPlayerIsWideColorGamutActive();
// The Metal device's table: the shell and its Metal surface answer
// (Classes/Vezoz/MetalShellTable.cpp).
void IosPlayerFillMetalShellServices(MetalShellServices& services);
