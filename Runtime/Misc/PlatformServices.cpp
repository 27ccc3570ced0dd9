/*
 * Stores the one table of platform functions the engine calls through, and supplies a complete set
 * of do-nothing answers as its initial value. SetPlatformServices overwrites the whole table by
 * assignment, while GetPlatformServices returns a reference to that same storage. The constant
 * default table is never modified and stays available after a replacement.
 */
#include "Runtime/Misc/PlatformServices.h"

namespace
{
    // A machine without a shell: nothing to report, nothing to open.
    namespace noshell
    {
        void DeliverEvents() {}
        bool DebuggerAttached() { return false; }
        void CreateScreen() {}
        int TouchCount() { return 0; }
        // False means the destination was not written, so a caller must not read it.
        bool Touch(int, IosScriptTouch&) { return false; }
        bool MousePresent() { return false; }
        // The engine's number for an unknown language.
        int32_t Language() { return 42; }
        int32_t Reachability() { return 0; }
        // The cache is left as it came, so an empty one is still empty after the call.
        void ApplicationVersion(core::string&) {}
        void OpenURL(const core::string&) {}
        const char* NoText() { return nullptr; }
        // Unlike the other text entries this one is never null.
        const char* UnknownProcessor() { return "UNKNOWN"; }
        int32_t Zero() { return 0; }
        bool No() { return false; }
        // Neither size is written; a caller that reads them afterwards has to initialise them
        // first.
        void DisplaySize(void*, int32_t*, int32_t*) {}
        // Answers display 0 and leaves both relative coordinates as the caller set them.
        int32_t RelativeMouseAt(int32_t, int32_t, int32_t*, int32_t*) { return 0; }
        // One rather than zero, because display 0 always counts; a loop over the displays then
        // runs once, for index 0.
        int32_t OneDisplay() { return 1; }
        bool NoBackBuffer(int32_t, RenderSurfaceBase**, RenderSurfaceBase**) { return false; }
        void DestroyRecord(void*) {}
        void RecordException(const char*, const char*, const char*) {}
        // No Metal shell: the table stays as given, every entry null.
        void MetalShell(MetalShellServices&) {}
    }

    // Each entry points to a real function, so code that calls through the table needs no null
    // test. A new field in PlatformServices needs an entry here too, since an omitted one would be
    // initialised to null.
    constexpr PlatformServices kNoPlatform = {
        .deliverPlatformEvents = noshell::DeliverEvents,
        .isDebuggerAttached = noshell::DebuggerAttached,
        .createScreenManager = noshell::CreateScreen,
        .touchCount = noshell::TouchCount,
        .getTouch = noshell::Touch,
        .mousePresent = noshell::MousePresent,
        .systemLanguage = noshell::Language,
        .internetReachability = noshell::Reachability,
        .applicationVersion = noshell::ApplicationVersion,
        .openURL = noshell::OpenURL,
        .systemVersion = noshell::NoText,
        .deviceGeneration = noshell::Zero,
        .operatingSystem = noshell::NoText,
        .operatingSystemFamily = noshell::Zero,
        .processorType = noshell::UnknownProcessor,
        .deviceProcessorCount = noshell::Zero,
        .devicePhysicalMemoryMB = noshell::Zero,
        .deviceUniqueIdentifier = noshell::NoText,
        .deviceName = noshell::NoText,
        .deviceModel = noshell::NoText,
        .supportsAccelerometer = noshell::No,
        .gyroAvailable = noshell::No,
        .supportsLocationService = noshell::No,
        .supportsVibration = noshell::No,
        .deviceType = noshell::Zero,
        .displaySystemSize = noshell::DisplaySize,
        .displayRenderingSize = noshell::DisplaySize,
        .relativeMouseAt = noshell::RelativeMouseAt,
        .displayCount = noshell::OneDisplay,
        .displayBackBuffer = noshell::NoBackBuffer,
        .destroyLocalNotification = noshell::DestroyRecord,
        .destroyRemoteNotification = noshell::DestroyRecord,
        .recordManagedException = noshell::RecordException,
        .wideColorGamutActive = noshell::No,
        .fillMetalShellServices = noshell::MetalShell,
    };

    // Constant-initialised, so that code run before main already finds a
    // whole table.
    constinit PlatformServices s_Services = kNoPlatform;
}

// There is no merging: a null entry in the argument replaces a working one. To override only a few
// entries, copy NoPlatformServices(), change those and pass the copy.
void SetPlatformServices(const PlatformServices& services)
{
    s_Services = services;
}

// The reference names the live storage, so one kept across a SetPlatformServices call sees the new
// entries.
const PlatformServices& GetPlatformServices()
{
    return s_Services;
}

const PlatformServices& NoPlatformServices()
{
    return kNoPlatform;
}
