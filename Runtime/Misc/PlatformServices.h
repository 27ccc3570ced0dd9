#pragma once

// What the engine asks of the platform it runs on, as one table. The
// player's shell fills it and hands it to the engine before the engine
// starts (SetPlatformServices); the engine calls only through it and never
// names the shell, so the engine links as a library of its own. Until a
// table is handed in, every entry gives the answer of a machine without a
// shell: no touches, no displays, nothing to open, no device facts.
//
// Machine facts the layers below the engine answer (processors, memory, the
// process clock, the preference store) are not here: the engine reads them
// itself (Runtime/Utilities/PlatformSystemInfo.h, PlayerPrefs.h).

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"

struct MetalShellServices;
struct RenderSurfaceBase;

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

struct PlatformServices
{
    // --- The player's start-up and loop.
    // The player-loop step "EarlyUpdate/DeliverIosPlatformEvents": the pause,
    // resume and display-list events the shell reported since the last frame.
    void (*deliverPlatformEvents)();
    // True while a debugger is tracing the process.
    bool (*isDebuggerAttached)();
    // Makes the platform's screen manager (SetScreenManager) when there is none.
    void (*createScreenManager)();

    // --- Touches and input facts scripts read.
    // The published touch table.
    int (*touchCount)();
    bool (*getTouch)(int index, IosScriptTouch& destination);
    bool (*mousePresent)();
    // The engine language number of the preferred language; computed once.
    int32_t (*systemLanguage)();
    // 0 not reachable, 1 through the carrier network, 2 through the local network.
    int32_t (*internetReachability)();

    // --- The application and the device.
    // Fills the caller's cache when it is empty and leaves it alone otherwise.
    void (*applicationVersion)(core::string& cache);
    // Hands the URL to the shell to open.
    void (*openURL)(const core::string& url);
    // Texts live as long as the process; null stands for "none".
    const char* (*systemVersion)();
    int32_t (*deviceGeneration)();
    // "<system name> <system version>".
    const char* (*operatingSystem)();
    int32_t (*operatingSystemFamily)();
    const char* (*processorType)();
    // The device's facts as scripts read them, from the shell's device services.
    int32_t (*deviceProcessorCount)();
    int32_t (*devicePhysicalMemoryMB)();
    const char* (*deviceUniqueIdentifier)();
    const char* (*deviceName)();
    const char* (*deviceModel)();
    bool (*supportsAccelerometer)();
    bool (*gyroAvailable)();
    bool (*supportsLocationService)();
    bool (*supportsVibration)();
    int32_t (*deviceType)();

    // --- Displays, by the shell's native display handle (never null here).
    void (*displaySystemSize)(void* nativeDisplay, int32_t* width, int32_t* height);
    void (*displayRenderingSize)(void* nativeDisplay, int32_t* width, int32_t* height);
    // The display under a screen position and the position on it.
    int32_t (*relativeMouseAt)(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
    // The frame's displays by index (at least one: display 0, whose back
    // buffer is the device's own) and, for an active one of the others, the
    // buffers it shows; false for a display that is not active.
    int32_t (*displayCount)();
    bool (*displayBackBuffer)(int32_t index, RenderSurfaceBase** color, RenderSurfaceBase** depth);

    // --- Records the managed objects wrap, and the crash report.
    // The release calls of the managed notification objects: the record's
    // contents go, then the record itself. A zero handle does nothing.
    void (*destroyLocalNotification)(void* handle);
    void (*destroyRemoteNotification)(void* handle);
    // Keeps copies of the three texts and marks the crash report as holding
    // a managed exception.
    void (*recordManagedException)(const char* type, const char* message, const char* stackTrace);

    // --- What the graphics devices ask.
    // Whether the main display is set up for the wide colour gamut.
    bool (*wideColorGamutActive)();
    // The Metal device's table of the shell (Runtime/GfxDevice/metal/MetalShell.h).
    void (*fillMetalShellServices)(MetalShellServices& services);
};

// Copies the table; every entry must be set. The player hands its shell's
// table in first thing, test programs theirs or a stand-in.
void SetPlatformServices(const PlatformServices& services);
// The table in force.
const PlatformServices& GetPlatformServices();
// The answers of a machine without a shell, a stand-in's starting point.
const PlatformServices& NoPlatformServices();
