#pragma once

// What the scripting bindings ask of the platform: touches and input
// queries, the application's facts, the notification records' release and
// the crash report of a managed exception. The player's platform layer
// answers (PlatformDependent/iPhonePlayer/TouchTable.cpp, SystemQueries.cpp,
// ApplicationInfo.cpp, ShellServices.cpp, Notifications.cpp, CrashReport.cpp).

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"

// The touch as scripts see it, copied as one block.
struct IosScriptTouch
{
    int32_t fingerId;
    // Screen pixels, origin bottom-left.
    Vector2f position;
    // Points in the touch's view, origin top-left, unconverted.
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(IosScriptTouch) == 68, "scripts read the touch as 68 bytes");

// The published touch table.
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
