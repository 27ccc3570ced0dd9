/*
 * Fills the scene-load and start-up events and writes their fields as JSON members. The setters
 * store the values in the event, and TransferFields later streams them through an EventWriter
 * after the base event's own fields. The two events treat zero differently: the scene event writes
 * its times regardless, the start-up event leaves out times that are 0.
 */
#include "Modules/PerformanceReporting/PerformanceEvents.h"

#include <utility>

namespace VezozEngine::Analytics
{
    void SceneLoadTimeEvent::Set(const core::string& name, int32_t index, uint64_t background, uint64_t integrate,
                                 uint64_t tsIntegrate, uint64_t total)
    {
        sceneName = name;
        sceneIndex = index;
        backgroundTime = background;
        integrateTime = integrate;
        tsIntegrateTime = tsIntegrate;
        totalTime = total;
    }

    void SceneLoadTimeEvent::TransferFields(EventWriter& writer) const
    {
        // The base fields come first, so they lead the object; leaving the call out would drop
        // them from the event.
        BaseAnalyticsEvent::TransferFields(writer);
        WriteMember(writer, "scene_name", sceneName);
        writer.Key("scene_index");
        writer.Int(sceneIndex);
        // Pairing key and value in one table keeps them together and fixes the output order. A
        // time of 0 is still written here.
        const std::pair<const char*, uint64_t> times[] = {{"background_time", backgroundTime},
                                                           {"integrate_time", integrateTime},
                                                           {"ts_integrate_time", tsIntegrateTime},
                                                           {"total_time", totalTime}};
        for (const auto& time : times)
        {
            writer.Key(time.first);
            writer.Uint64(time.second);
        }
    }

    void StartupTimeEvent::SetGraphicsTimes(uint64_t beforeInit, uint64_t initialized, uint64_t done)
    {
        times.gfxBeforeInit = beforeInit;
        times.gfxInitialized = initialized;
        times.gfxDone = done;
    }

    void StartupTimeEvent::SetAssemblyTimes(uint64_t assemblies, uint64_t domain)
    {
        times.assembliesDone = assemblies;
        times.domainDone = domain;
    }

    void StartupTimeEvent::SetSceneTimes(uint64_t first, uint64_t init, uint64_t done)
    {
        times.firstScene = first;
        times.sceneInit = init;
        times.sceneDone = done;
    }

    void StartupTimeEvent::SetSplashTimes(uint64_t begin, uint64_t fadingOut, uint64_t done)
    {
        times.splashBegin = begin;
        times.splashFadingOut = fadingOut;
        times.splashDone = done;
    }

    // Goes through the four group setters, which between them cover the eleven times, so a new
    // record field needs a setter argument as well.
    void StartupTimeEvent::Set(const StartupTimeRecord& r)
    {
        SetGraphicsTimes(r.gfxBeforeInit, r.gfxInitialized, r.gfxDone);
        SetAssemblyTimes(r.assembliesDone, r.domainDone);
        SetSceneTimes(r.firstScene, r.sceneInit, r.sceneDone);
        SetSplashTimes(r.splashBegin, r.splashFadingOut, r.splashDone);
    }

    void StartupTimeEvent::TransferFields(EventWriter& writer) const
    {
        BaseAnalyticsEvent::TransferFields(writer);
        const StartupTimeRecord& r = times;
        const std::pair<const char*, uint64_t> fields[] = {
            {"gfx_before_init", r.gfxBeforeInit}, {"gfx_initialized", r.gfxInitialized}, {"gfx_done", r.gfxDone},
            {"assemblies_done", r.assembliesDone}, {"domain_done", r.domainDone},       {"first_scene", r.firstScene},
            {"scene_init", r.sceneInit},           {"scene_done", r.sceneDone},         {"splash_begin", r.splashBegin},
            {"splash_fading_out", r.splashFadingOut}, {"splash_done", r.splashDone},
        };
        // Zero is also the record's default, so a stage that was never timed leaves no key. With
        // gfxDone at 0, the text goes from gfx_initialized straight to assemblies_done.
        for (const auto& field : fields)
            if (field.second != 0)
            {
                writer.Key(field.first);
                writer.Uint64(field.second);
            }
    }
}
