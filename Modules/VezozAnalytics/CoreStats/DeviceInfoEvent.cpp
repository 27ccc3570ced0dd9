/*
 * Gathers the facts about the machine, the build and the graphics device, hashes the few that
 * identify an installation's setup, and writes them out as the device information event.
 * Constructing the event reads the sources and then computes the hash; CheckDeviceInfoChange
 * compares both with what the caller remembers and returns the hash to keep. The same event class
 * has a short advertising form, chosen by a non-empty identifier, that skips the sources
 * altogether. The two limit events at the end report an event name reaching its hourly limit and
 * being accepted again.
 */
#include "Modules/VezozAnalytics/CoreStats/DeviceInfoEvent.h"

#include <xxhash.h>

#include "Modules/VezozAnalytics/EventContainer.h"
#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/Utilities/StringFormat.h"

namespace VezozEngine::Analytics
{
    namespace
    {
        DeviceInfoSourcesHook s_DeviceSourcesHook = nullptr;
    }

    void SetDeviceInfoSourcesHook(DeviceInfoSourcesHook hook) { s_DeviceSourcesHook = hook; }

    // Cuts the driver text and the one character before it out of the version. With version "4.6
    // drv 1.2" and driver "drv 1.2" the match is at 4, so 8 characters go from position 3 and
    // "4.6" is left.
    core::string TrimGraphicsVersion(const core::string& version, const core::string& driver)
    {
        if (driver.empty())
            return version;
        const size_t at = version.find(driver);
        // A match at 0 has no character before it, and at - 1 would wrap around; a match at 1
        // would leave no version text in front. Both return the version unchanged.
        if (at == core::string::npos || at < 2)
            return version;
        core::string trimmed = version;
        trimmed.erase(at - 1, driver.size() + 1);
        return trimmed;
    }

    void ReadGraphicsApiAndFlags(uint32_t& api, uint32_t& flags)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // The renderer can only be asked once a device exists; until then the api is reported as
        // 0.
        api = IsGfxDeviceCreated() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0u;
        // Bits 0, 11 and 14 are set unconditionally and the others follow the capabilities. With
        // none of the optional ones the result is 18433; with npotSupport at 2, cubemap rendering
        // and 3D textures it is 26643.
        flags = (1u << 0) | (1u << 11) | (1u << 14) | (caps.npotSupport >= 2 ? 1u << 1 : 0u) |
                (caps.hasRenderToCubemap ? 1u << 4 : 0u) | (caps.has3DTexture ? 1u << 13 : 0u);
    }

    // Fills a freshly constructed record. The device and tag lists are appended to, so passing the
    // same record twice would duplicate their entries.
    void ReadDeviceInfoSources(DeviceInfoSources& s)
    {
        s.operatingSystem = GetPlatformServices().systemVersion();
        GetPlatformServices().applicationVersion(s.appVersion);
        s.engineVersion = "6.4.24f1";
        s.jailbroken = false;
        // The build settings may not be loaded yet. In that case the build counts as non-debug,
        // and the lists and the build version keep their initial values.
        const BuildSettings* build = GetBuildSettingsIfLoaded();
        s.debugBuild = build != nullptr && build->GetIsDebugBuild();
        if (build != nullptr)
        {
            for (const core::string& device : build->enabledVRDevices)
                s.vrDevices.push_back(device);
            for (const core::string& tag : build->buildTags)
                s.buildTags.push_back(tag);
            s.buildVersion = build->m_Version;
        }
        // The device's own name and identity never leave the machine.
        s.model = "Linux";
        s.deviceName = "Linux device";
        s.cpuCount = static_cast<uint32_t>(GetProcessorCount());
        s.ram = static_cast<uint32_t>(GetPhysicalMemoryMB());
        const GraphicsCaps& caps = GetGraphicsCaps();
        s.vram = static_cast<uint32_t>(caps.videoMemoryMB);
        // Without a screen manager the resolution and dpi members keep their initial values.
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            s.screen = FormatString("%u x %u", (unsigned)screen->GetWidth(), (unsigned)screen->GetHeight());
            s.appResolution = s.screen;
            s.dpi = static_cast<uint32_t>(screen->GetDPI());
        }
        s.language = SystemLanguageToCode(GetPlatformServices().systemLanguage());
        s.sensors = (1u << 1) | (1u << 2) | (1u << 7);
        // The literals must stay unsigned, since bit 31 does not fit a signed 32-bit int. The four
        // bits together give 3221227584.
        s.flags = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
        s.gfxDeviceId = caps.rendererID;
        s.gfxVendorId = caps.vendorID;
        s.gfxName = caps.rendererString.c_str();
        s.gfxVendor = caps.vendorString.c_str();
        // The device reports no separate driver text here.
        s.gfxDriver.clear();
        // With the driver text empty, TrimGraphicsVersion returns the full version string as it
        // is.
        s.gfxVersion = TrimGraphicsVersion(caps.fullVersionString.c_str(), s.gfxDriver);
        s.gfxShader = static_cast<uint32_t>(caps.shaderLevel);
        ReadGraphicsApiAndFlags(s.gfxApi, s.gfxFlags);
        s.gfxTex = (1u << 0) | (1u << 4);
        s.gfxRt = 1u << 0;
        s.maxTextureSize = caps.maxTextureSize;
        s.maxCubemapSize = caps.maxCubeMapSize;
        s.renderTargetCount = caps.maxMRTs;
        // The hook runs last so that it can replace any value read above. As the hash is taken
        // after this function returns, it covers the hook's values too.
        if (s_DeviceSourcesHook != nullptr)
            s_DeviceSourcesHook(s);
    }

    core::string DeviceInfoHashInput(const DeviceInfoSources& s)
    {
        return FormatString("%s%s%s%d%d%s%s", s.operatingSystem.c_str(), s.appVersion.c_str(), s.engineVersion.c_str(),
                            s.jailbroken ? 1 : 0, s.debugBuild ? 1 : 0, s.vrDeviceName.c_str(), s.vrDeviceModel.c_str());
    }

    uint32_t DeviceInfoHash(const DeviceInfoSources& s)
    {
        const core::string input = DeviceInfoHashInput(s);
        // The result is compared with a hash kept from earlier, so the seed has to stay the same
        // for unchanged devices to match.
        return XXH32(input.data(), input.size(), EventContainer::kNameHashSeed);
    }

    DeviceInfoEvent::DeviceInfoEvent() : BaseAnalyticsEvent("deviceInfo", 2)
    {
        // The whole read is cheap here; the hash needs only its first seven values.
        ReadDeviceInfoSources(info);
        hash = DeviceInfoHash(info);
    }

    // Leaves the sources unread and the hash uncomputed. The identifier must not be empty, because
    // TransferFields would then choose the full form and write sources that were never filled.
    DeviceInfoEvent::DeviceInfoEvent(const core::string& id, bool trackingEnabled)
        : BaseAnalyticsEvent("deviceInfo", 2), advertisingId(id), adsTracking(trackingEnabled)
    {
    }

    void DeviceInfoEvent::FillDeviceInfo()
    {
        // The sources were read with the hash; nothing further to ask.
    }

    void DeviceInfoEvent::TransferFields(EventWriter& writer) const
    {
        BaseAnalyticsEvent::TransferFields(writer);
        // The identifier alone selects the form: with one, only the base fields, the identifier
        // and the tracking flag are written, and no device details go along with it.
        if (!advertisingId.empty())
        {
            WriteMember(writer, "adsid", advertisingId);
            writer.Key("ads_tracking");
            writer.Bool(adsTracking);
            return;
        }
        const DeviceInfoSources& s = info;
        WriteMember(writer, "os_ver", s.operatingSystem);
        WriteMember(writer, "app_ver", s.appVersion);
        writer.Key("rooted_jailbroken");
        writer.Bool(s.jailbroken);
        writer.Key("debug_build");
        writer.Bool(s.debugBuild);
        // The VR members, the tags and the AR flag are left out when they hold nothing, whereas
        // the members after them are written even when empty or 0. A reader must take absence here
        // as "none".
        if (!s.vrDeviceName.empty())
            WriteMember(writer, "vr_device_name", s.vrDeviceName);
        if (!s.vrDeviceModel.empty())
            WriteMember(writer, "vr_device_model", s.vrDeviceModel);
        if (!s.vrDevices.empty())
            WriteStringListMember(writer, "vr_devices", s.vrDevices);
        if (!s.buildTags.empty())
            WriteStringListMember(writer, "build_tags", s.buildTags);
        if (s.arPluginLoaded)
        {
            writer.Key("ar_plugin_loaded");
            writer.Bool(true);
        }
        WriteUintMember(writer, "device_info_hash", hash);
        WriteMember(writer, "model", s.model);
        WriteMember(writer, "device_name", s.deviceName);
        WriteMember(writer, "cpu", s.cpu);
        WriteUintMember(writer, "cpu_count", s.cpuCount);
        WriteUintMember(writer, "cpu_freq", 0);
        WriteUintMember(writer, "ram", s.ram);
        WriteUintMember(writer, "vram", s.vram);
        WriteMember(writer, "screen", s.screen);
        WriteMember(writer, "app_resolution", s.appResolution);
        WriteUintMember(writer, "dpi", s.dpi);
        WriteMember(writer, "lang", s.language);
        WriteUintMember(writer, "sensors", s.sensors);
        WriteUintMember(writer, "flags", s.flags);
        WriteMember(writer, "app_name", s.appName);
        WriteMember(writer, "app_install_mode", s.installMode);
        WriteMember(writer, "app_install_store", s.installStore);
        WriteMember(writer, "app_build_ver", s.buildVersion);
        WriteMember(writer, "license_type", "personal");
        WriteIntMember(writer, "gfx_device_id", s.gfxDeviceId);
        WriteIntMember(writer, "gfx_device_vendor_id", s.gfxVendorId);
        WriteMember(writer, "gfx_name", s.gfxName);
        WriteMember(writer, "gfx_vendor", s.gfxVendor);
        WriteMember(writer, "gfx_ver", s.gfxVersion);
        WriteMember(writer, "gfx_driver", s.gfxDriver);
        WriteUintMember(writer, "gfx_shader", s.gfxShader);
        WriteUintMember(writer, "gfx_api", s.gfxApi);
        WriteUintMember(writer, "gfx_tex", s.gfxTex);
        WriteUintMember(writer, "gfx_rt", s.gfxRt);
        WriteUintMember(writer, "gfx_flags", s.gfxFlags);
        WriteIntMember(writer, "max_texture_size", s.maxTextureSize);
        WriteUintMember(writer, "copy_texture_support", s.copyTextureSupport);
        WriteIntMember(writer, "max_cubemap_size", s.maxCubemapSize);
        WriteIntMember(writer, "render_target_count", s.renderTargetCount);
    }

    // The flag picks the event name, so limits on custom events and on other events are reported
    // as two different events.
    EventLimitReachedEvent::EventLimitReachedEvent(int32_t maxPerHour, int64_t sinceHourMs, int64_t leftMs,
                                                   const core::string& eventName, bool custom)
        : BaseAnalyticsEvent(custom ? "customLimitReached" : "eventLimitReached", 0), limit(maxPerHour),
          sinceHourStart(sinceHourMs), leftInHour(leftMs), limitedName(eventName)
    {
    }

    void EventLimitReachedEvent::TransferFields(EventWriter& writer) const
    {
        BaseAnalyticsEvent::TransferFields(writer);
        // The limit is held as a signed number and written as unsigned, which restores large
        // values: 4294967295 passed in as -1 is written as 4294967295 again.
        WriteUintMember(writer, "limit", static_cast<uint32_t>(limit));
        writer.Key("time_remaining_in_msec");
        writer.Int64(sinceHourStart);
        writer.Key("limit_reached_in_msec");
        writer.Int64(leftInHour);
        if (!limitedName.empty())
            WriteMember(writer, "name", limitedName);
    }

    // Uses the same flag as the reached event, so the caller has to pass the same value for both
    // halves of a pair to match by name.
    EventLimitResumedEvent::EventLimitResumedEvent(int32_t dropped, const core::string& eventName, bool custom)
        : BaseAnalyticsEvent(custom ? "customLimitResumed" : "eventLimitResumed", 0), droppedEvents(dropped),
          limitedName(eventName)
    {
    }

    void EventLimitResumedEvent::TransferFields(EventWriter& writer) const
    {
        BaseAnalyticsEvent::TransferFields(writer);
        WriteUintMember(writer, "dropped_events", static_cast<uint32_t>(droppedEvents));
        if (!limitedName.empty())
            WriteMember(writer, "name", limitedName);
    }
}

// Returns a hash that differs from storedHash exactly when the device information counts as
// changed, so the caller can detect a change by comparing the two. The cache is brought up to date
// in either case, which makes the next call compare with this event.
uint32_t CheckDeviceInfoChange(DeviceInfoCache& cache, VezozEngine::Analytics::DeviceInfoEvent& event, uint32_t storedHash,
                               bool includeAppVersion)
{
    const VezozEngine::Analytics::DeviceInfoSources& s = event.info;
    const bool osChanged = cache.operatingSystem != s.operatingSystem;
    cache.operatingSystem = s.operatingSystem;
    bool appChanged = false;
    // Without this flag the app version is neither compared nor cached, so a difference in it
    // alone does not count as a change, although it still alters the event's hash.
    if (includeAppVersion)
    {
        appChanged = cache.appVersion != s.appVersion;
        cache.appVersion = s.appVersion;
    }
    const bool engineChanged = cache.engineVersion != s.engineVersion;
    cache.engineVersion = s.engineVersion;
    const bool flagsSame = cache.jailbroken == (s.jailbroken ? 1 : 0) && cache.debugBuild == (s.debugBuild ? 1 : 0);
    cache.jailbroken = s.jailbroken ? 1 : 0;
    cache.debugBuild = s.debugBuild ? 1 : 0;
    // A change needs both a differing cached value and a differing hash. With 500 stored, a fresh
    // cache and an event hash of 500 returns 500, so an empty cache alone reports nothing; a
    // changed system with hash 700 returns 700. If no cached value differs, 500 is returned even
    // for hash 700.
    if ((!osChanged && !appChanged && !engineChanged && flagsSame) || event.hash == storedHash)
        return storedHash;
    // Runs only for an event that counts as changed, which makes it the place for any reading too
    // costly to do on each check.
    event.FillDeviceInfo();
    return event.hash;
}
