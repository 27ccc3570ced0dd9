#pragma once

// Platform events the shell reports from its own callbacks, delivered from a
// fixed step of the next frame, and the engine's questions about the system.

#include <cstdint>
#include <string>

#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"
#include "Runtime/GfxDevice/GraphicsMemoryEstimate.h"

void MarkDisplayListChanged();
void MarkPausePending();
void MarkResumePending();
bool IsPausePending();
bool IsResumePending();
void ClearIosPlatformEvents();

std::string GetOperatingSystem();
// major * 10000 + minor * 100 + patch of the system version text; cached.
int32_t GetOSVersionNumber();
std::string GetProcessorType();
bool IsARKitLoaded();
int32_t GetGraphicsMemoryEstimateMB();
int32_t GetSystemLanguage();
bool SupportsVibration();
// On the main thread: recorded for the crash report, then the process ends
// with status 1. On any other thread: logged, and the call returns.
void HandleUnhandledManagedException(const char* name, const char* message, const char* stackTrace);
