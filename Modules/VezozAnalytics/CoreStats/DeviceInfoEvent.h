#pragma once

// "deviceInfo": the device, its system, graphics hardware and the build,
// sent when the device-information hash changes; and the events that tell
// an event reached its hourly limit and, an hour later, how many were
// dropped.

#include <cstdint>
#include <vector>

#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Runtime/Utilities/CoreString.h"

namespace VezozEngine::Analytics
{
    // What the device event reads of the engine and the platform. The
    // player fills it from its own sources; tests give their own.
    struct DeviceInfoSources
    {
        core::string operatingSystem;
        core::string appVersion;
        core::string engineVersion;
        bool jailbroken = false;
        bool debugBuild = false;
        core::string vrDeviceName;
        core::string vrDeviceModel;
        std::vector<core::string> vrDevices;
        std::vector<core::string> buildTags;
        core::string model;
        core::string deviceName;
        core::string cpu;
        uint32_t cpuCount = 0;
        uint32_t ram = 0;
        uint32_t vram = 0;
        core::string screen;
        core::string appResolution;
        uint32_t dpi = 0;
        core::string language;
        uint32_t sensors = 0;
        uint32_t flags = 0;
        core::string appName;
        core::string installMode;
        core::string installStore;
        core::string buildVersion;
        bool arPluginLoaded = false;
        int32_t gfxDeviceId = 0;
        int32_t gfxVendorId = 0;
        core::string gfxName;
        core::string gfxVendor;
        core::string gfxVersion;
        core::string gfxDriver;
        uint32_t gfxShader = 0;
        uint32_t gfxApi = 0;
        uint32_t gfxTex = 0;
        uint32_t gfxRt = 0;
        uint32_t gfxFlags = 0;
        int32_t maxTextureSize = 0;
        uint32_t copyTextureSupport = 0;
        int32_t maxCubemapSize = 0;
        int32_t renderTargetCount = 0;
    };

    // The device's rendering API ("gfx_api", 0 without a device) and its
    // feature flags ("gfx_flags").
    void ReadGraphicsApiAndFlags(uint32_t& api, uint32_t& flags);
    // Reads the engine's sources; the hook, when set, may change the result.
    void ReadDeviceInfoSources(DeviceInfoSources& sources);
    typedef void (*DeviceInfoSourcesHook)(DeviceInfoSources& sources);
    void SetDeviceInfoSourcesHook(DeviceInfoSourcesHook hook);

    // The version text without the driver text: when the driver text
    // occurs at position 2 or later, it and the character before it go.
    core::string TrimGraphicsVersion(const core::string& version, const core::string& driver);
    // "%s%s%s%d%d%s%s" of the seven hash values.
    core::string DeviceInfoHashInput(const DeviceInfoSources& s);
    uint32_t DeviceInfoHash(const DeviceInfoSources& s);

    class DeviceInfoEvent final : public BaseAnalyticsEvent
    {
    public:
        // The full form: the seven hash values and the hash.
        DeviceInfoEvent();
        // The advertising form.
        DeviceInfoEvent(const core::string& advertisingId, bool trackingEnabled);

        void FillDeviceInfo();
        void TransferFields(EventWriter& writer) const override;

        DeviceInfoSources info;
        uint32_t hash = 0;
        core::string advertisingId;
        bool adsTracking = false;
    };

    class EventLimitReachedEvent final : public BaseAnalyticsEvent
    {
    public:
        EventLimitReachedEvent(int32_t maxPerHour, int64_t sinceHourMs, int64_t leftMs, const core::string& eventName, bool custom);
        void TransferFields(EventWriter& writer) const override;

        int32_t limit;
        int64_t sinceHourStart;
        int64_t leftInHour;
        core::string limitedName;
    };

    class EventLimitResumedEvent final : public BaseAnalyticsEvent
    {
    public:
        EventLimitResumedEvent(int32_t dropped, const core::string& eventName, bool custom);
        void TransferFields(EventWriter& writer) const override;

        int32_t droppedEvents;
        core::string limitedName;
    };
}

// The values the previous device check of this process saw.
struct DeviceInfoCache
{
    core::string operatingSystem;
    core::string appVersion;
    core::string engineVersion;
    uint8_t jailbroken = 0;
    uint8_t debugBuild = 0;
};

// The hash to store: the stored one when nothing the cache tracks changed
// or the hash is the stored one, else the event's (after filling it).
uint32_t CheckDeviceInfoChange(DeviceInfoCache& cache, VezozEngine::Analytics::DeviceInfoEvent& event, uint32_t storedHash,
                               bool includeAppVersion);
