#pragma once

// The three events performance reporting sends under the prefix "perf":
// "renderingInfo" (frame statistics with the context that ended them),
// "sceneLoadingTime" (one scene load's timings) and "startupTime" (the
// player's start-up timings, once a run).

#include <cstdint>

#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"

namespace VezozEngine::Analytics
{
    // The eleven start-up times, microseconds since start-up.
    struct StartupTimeRecord
    {
        uint64_t gfxBeforeInit = 0;
        uint64_t gfxInitialized = 0;
        uint64_t gfxDone = 0;
        uint64_t assembliesDone = 0;
        uint64_t domainDone = 0;
        uint64_t firstScene = 0;
        uint64_t sceneInit = 0;
        uint64_t sceneDone = 0;
        uint64_t splashBegin = 0;
        uint64_t splashFadingOut = 0;
        uint64_t splashDone = 0;
    };

    // Its parameters are the context's members, then the statistics',
    // written into the event's own object.
    class RenderingInfoEvent2 final : public BaseAnalyticsEventWithParam
    {
    public:
        static constexpr uint32_t kVersion = 3;
        RenderingInfoEvent2() : BaseAnalyticsEventWithParam("renderingInfo", 0) {}
    };

    class SceneLoadTimeEvent final : public BaseAnalyticsEvent
    {
    public:
        static constexpr uint32_t kVersion = 1;
        SceneLoadTimeEvent() : BaseAnalyticsEvent("sceneLoadingTime", 0) {}
        void Set(const core::string& name, int32_t index, uint64_t background, uint64_t integrate, uint64_t tsIntegrate,
                 uint64_t total);
        // The base's, then every field in order.
        void TransferFields(EventWriter& writer) const override;

        core::string sceneName;
        int32_t sceneIndex = 0;
        uint64_t backgroundTime = 0;
        uint64_t integrateTime = 0;
        uint64_t tsIntegrateTime = 0;
        uint64_t totalTime = 0;
    };

    class StartupTimeEvent final : public BaseAnalyticsEvent
    {
    public:
        static constexpr uint32_t kVersion = 1;
        StartupTimeEvent() : BaseAnalyticsEvent("startupTime", 1) {}
        // In the record's four groups: graphics, assemblies and domain,
        // scenes, splash screen.
        void SetGraphicsTimes(uint64_t beforeInit, uint64_t initialized, uint64_t done);
        void SetAssemblyTimes(uint64_t assemblies, uint64_t domain);
        void SetSceneTimes(uint64_t first, uint64_t init, uint64_t done);
        void SetSplashTimes(uint64_t begin, uint64_t fadingOut, uint64_t done);
        void Set(const StartupTimeRecord& record);
        // The base's, then each time that is not 0.
        void TransferFields(EventWriter& writer) const override;

        StartupTimeRecord times;
    };
}
