/*
 * Answers the engine's questions about the platform with one constant table of function pointers,
 * filled from the player shell, the display and system information functions and the notification
 * and crash report calls. The table holds no state of its own, so replacing an answer for the
 * engine means changing its entry here.
 */
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

#include "PlatformDependent/iPhonePlayer/DisplayBindings.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoBindings.h"

namespace
{
    // Designated initialisers follow the order in which PlatformServices declares its members, so
    // a new entry belongs at its member's place. One left out still compiles and takes the
    // member's default, null if it has none, which would break the header's promise that every
    // entry is set.
    constexpr PlatformServices kIosPlayerServices = {
        .deliverPlatformEvents = DeliverIosPlatformEvents,
        .isDebuggerAttached = IsDebuggerAttached,
        .createScreenManager = IosPlayerCreateScreenManager,
        .touchCount = IosPlayerGetTouchCount,
        .getTouch = IosPlayerGetTouch,
        .mousePresent = IosPlayerMousePresent,
        .systemLanguage = IosPlayerGetSystemLanguage,
        .internetReachability = IosPlayerGetInternetReachability,
        .applicationVersion = IosPlayerGetApplicationVersion,
        .openURL = IosPlayerOpenURL,
        .systemVersion = IosShellSystemVersion,
        .deviceGeneration = IosShellDeviceGeneration,
        .operatingSystem = systeminfo::GetOperatingSystem,
        .operatingSystemFamily = systeminfo::GetOperatingSystemFamily,
        .processorType = systeminfo::GetProcessorType,
        .deviceProcessorCount = systeminfo::GetProcessorCount,
        .devicePhysicalMemoryMB = systeminfo::GetPhysicalMemoryMB,
        .deviceUniqueIdentifier = systeminfo::GetDeviceUniqueIdentifier,
        .deviceName = systeminfo::GetDeviceName,
        .deviceModel = systeminfo::GetDeviceModel,
        .supportsAccelerometer = systeminfo::SupportsAccelerometer,
        .gyroAvailable = systeminfo::IsGyroAvailable,
        .supportsLocationService = systeminfo::SupportsLocationService,
        .supportsVibration = systeminfo::SupportsVibration,
        .deviceType = systeminfo::GetDeviceType,
        .displaySystemSize = IosPlayerDisplaySystemSize,
        .displayRenderingSize = IosPlayerDisplayRenderingSize,
        .relativeMouseAt = IosPlayerDisplayRelativeMouseAt,
        .displayCount = IosPlayerDisplayCount,
        .displayBackBuffer = IosPlayerDisplayBackBuffer,
        .destroyLocalNotification = NotificationScripting::DestroyLocal,
        .destroyRemoteNotification = NotificationScripting::DestroyRemote,
        .recordManagedException = IosCrashReportRecordManagedException,
        .wideColorGamutActive = IosPlayerIsWideColorGamutActive,
        .fillMetalShellServices = IosPlayerFillMetalShellServices,
    };
}

const PlatformServices& IosPlayerPlatformServices()
{
    // The table is a constant with static storage, ready before dynamic initialisation, so the
    // reference may be taken early and kept for the life of the process.
    return kIosPlayerServices;
}
