/*
 * Puts the reflection probe code into a known global state for as long as one ScopedRealtimeProbes
 * object lives. Its constructor saves what the two manager slots and the capture steps held and
 * installs its own; the destructor undoes this in the opposite order. The replacement steps render
 * nothing and append to the one vector behind CaptureSteps(), which outlives the object and is
 * what the tests read.
 */
#pragma once

// Realtime reflection probes switched on in the quality settings, a
// render-settings manager with one bounce, and the capture steps recorded
// as a log: "R<mask>", "F<c>" (filter, its third argument: 1 filter,
// 2 finish) and "P" (published). All of it is put back on destruction,
// after the steps still queued have run.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/QualitySettings.h"

namespace ReflectionProbesTestSupport
{
    inline std::vector<std::string>& CaptureSteps()
    {
        static std::vector<std::string> s_Steps;
        return s_Steps;
    }

    class ScopedRealtimeProbes
    {
    public:
        ScopedRealtimeProbes() : m_PreviousSteps(GetReflectionProbeCaptureSteps())
        {
            quality = CreateObjectOfType<QualitySettings>(kMemManager);
            quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
            quality->GetQualitySettingsList().back().realtimeReflectionProbes = true;
            quality->SetCurrentIndexValue(0);
            m_PreviousQuality = GetManagerFromSlotOrNull(kQualitySettingsSlot);
            SetManagerInSlot(kQualitySettingsSlot, quality);
            settings = CreateObjectOfType<RenderSettings>(kMemManager);
            settings->m_ReflectionBounces = 1;
            m_PreviousSettings = GetManagerFromSlotOrNull(kRenderSettingsSlot);
            SetManagerInSlot(kRenderSettingsSlot, settings);
            ReflectionProbeCaptureSteps steps;
            steps.renderFaces = [](ReflectionProbeCaptureContext&, ReflectionProbe&, int32_t mask, bool) {
                CaptureSteps().push_back("R" + std::to_string(mask));
            };
            steps.filter = [](ReflectionProbeCaptureContext&, int32_t, int32_t, int32_t c, int32_t, int32_t) {
                CaptureSteps().push_back("F" + std::to_string(c));
                return true;
            };
            steps.blend = [](RenderTexture&, Texture&) {
                CaptureSteps().push_back("P");
                return true;
            };
            SetReflectionProbeCaptureSteps(steps);
            // The log is static, so entries recorded under an earlier object are still in it at
            // this point.
            CaptureSteps().clear();
        }
        ~ScopedRealtimeProbes()
        {
            // Leftover steps of one test must not run in the next.
            ReflectionProbes* manager = GetReflectionProbes();
            // The recording steps and the quality level are still installed here, so leftovers
            // only add to the log. Update() leaves the queues as they are while realtime probes
            // are switched off, so the level must have them on again by now, or a non-empty queue
            // keeps this loop going.
            while (!manager->GetImmediateOperations().empty() || !manager->GetTimeSlicedOperations().empty())
                manager->Update();
            // Draining comes first because a context still held by an unfinished capture keeps its
            // textures through this call.
            ReflectionProbes::OnActiveSceneChanged();
            SetReflectionProbeCaptureSteps(m_PreviousSteps);
            // The slot is refilled before the object goes, so it is not left pointing at a
            // destroyed manager.
            SetManagerInSlot(kRenderSettingsSlot, m_PreviousSettings);
            DestroySingleObject(settings);
            SetManagerInSlot(kQualitySettingsSlot, m_PreviousQuality);
            DestroySingleObject(quality);
        }
        // A copy would restore the slots and destroy both managers a second time.
        ScopedRealtimeProbes(const ScopedRealtimeProbes&) = delete;
        ScopedRealtimeProbes& operator=(const ScopedRealtimeProbes&) = delete;

        QualitySettings* quality = nullptr;
        RenderSettings* settings = nullptr;

    private:
        ReflectionProbeCaptureSteps m_PreviousSteps;
        Object* m_PreviousQuality = nullptr;
        Object* m_PreviousSettings = nullptr;
    };
}
