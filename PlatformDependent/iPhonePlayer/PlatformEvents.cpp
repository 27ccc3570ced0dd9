/*
 * Holds platform events as flags until the frame step delivers them, and answers questions about
 * the system. Marking an event only sets its flag, so repeated marks before a delivery become one
 * event. Most of the system questions pass straight to other services, while the numeric OS
 * version is worked out once and kept. Unhandled managed exceptions also end up here and are
 * handled by the thread they came from.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include <cstdio>
#include <string>

#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/CrashReport.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoBindings.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
    bool s_DisplayListChanged = false;
    bool s_PausePending = false;
    bool s_ResumePending = false;
    int32_t s_OSVersionNumber = 0;

    void SendPause(bool paused)
    {
        MessageData data;
        data.type = &kMessageParameterBool;
        data.value.boolValue = paused;
        SendMessageToAllActiveGameObjects(kMsgOnApplicationPause, data);
    }
}

void MarkDisplayListChanged() { s_DisplayListChanged = true; }
void MarkPausePending() { s_PausePending = true; }
void MarkResumePending() { s_ResumePending = true; }
bool IsPausePending() { return s_PausePending; }
bool IsResumePending() { return s_ResumePending; }

// Drops pending events without delivering them; the cached OS version stays.
void ClearIosPlatformEvents()
{
    s_DisplayListChanged = false;
    s_PausePending = false;
    s_ResumePending = false;
}

void DeliverIosPlatformEvents()
{
    if (s_DisplayListChanged)
    {
        // Each flag is cleared before its handler runs, so a mark made by that handler survives
        // for the next delivery instead of being wiped.
        s_DisplayListChanged = false;
        IosPlayerDisplayListChanged();
    }
    // Pause goes before resume: with both pending, scripts get true and then false in the same
    // call.
    if (s_PausePending)
    {
        s_PausePending = false;
        SendPause(true);
    }
    if (s_ResumePending)
    {
        s_ResumePending = false;
        SendPause(false);
    }
}

std::string GetOperatingSystem()
{
    return systeminfo::GetOperatingSystem();
}

int32_t OSVersionNumberFromText(const char* version)
{
    // Parts that are absent stay 0, since sscanf stops at the first mismatch: "12.4.1" gives
    // 120401, "15.2" gives 150200, and null or unreadable text gives 0.
    int major = 0, minor = 0, patch = 0;
    if (version != nullptr)
        std::sscanf(version, "%d.%d.%d\n", &major, &minor, &patch);
    return major * 10000 + minor * 100 + patch;
}

int32_t GetOSVersionNumber()
{
    // 0 doubles as "not known yet", so a version that could not be read is asked for again on the
    // next call.
    if (s_OSVersionNumber == 0)
        s_OSVersionNumber = OSVersionNumberFromText(IosShellSystemVersion());
    return s_OSVersionNumber;
}

std::string GetProcessorType()
{
    return systeminfo::GetProcessorType();
}

bool IsARKitLoaded()
{
    // Matches anywhere in the image's text, so a folder name containing ARKit counts as well.
    for (const core::string& image : IosPlayerGetLoadedImages())
        if (std::string(image.c_str()).find("ARKit") != std::string::npos)
            return true;
    return false;
}

int32_t GetGraphicsMemoryEstimateMB()
{
    return GraphicsMemoryEstimateForPhysicalMB(IosShellPhysicalMemoryMB());
}

int32_t GetSystemLanguage()
{
    return IosPlayerGetSystemLanguage();
}

bool SupportsVibration()
{
    return IosPlayerIsIPhone();
}

void HandleUnhandledManagedException(const char* name, const char* message, const char* stackTrace)
{
    // Null parts become empty strings, because building a std::string from a null pointer is
    // undefined.
    const char* type = name != nullptr ? name : "";
    const char* text = message != nullptr ? message : "";
    const char* trace = stackTrace != nullptr ? stackTrace : "";
    if (!CurrentThread::IsMainThread())
    {
        // The crash report belongs to the main thread; the exception is
        // still kept in the log rather than lost.
        std::string line = std::string("Unhandled managed exception on a worker thread: ") + type + ": " + text + "\n" + trace;
        ErrorString(line.c_str());
        return;
    }
    IosCrashReportRecordManagedException(type, text, trace);
    ExitPlayerProcess(1);
}
