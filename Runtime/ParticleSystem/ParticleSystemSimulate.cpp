// Advancing a system by any time at once: Simulate over a hierarchy, the
// restart with its fast-forward of whole cycles, and prewarm.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void SimulateWalk(Transform& transform, bool withChildren, std::uint32_t flags, float time, dynamic_array<ParticleSystem*>& visited)
{
    GameObject* go = transform.GetGameObjectPtr();
    ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
    if (system != nullptr && std::find(visited.begin(), visited.end(), system) == visited.end())
    {
        visited.push_back(system);
        ParticleSystem::SyncJobs(*system, true);
        system->Simulate(flags, time);
    }
    if (!withChildren)
        return;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(int(i)))
            SimulateWalk(*child, true, flags, time, visited);
}
} // namespace

void ParticleSystem::SimulateHierarchy(Transform& transform, bool withChildren, std::uint32_t flags, float time)
{
    dynamic_array<ParticleSystem*> visited(kMemTempAlloc);
    visited.reserve(32);
    SimulateWalk(transform, withChildren, flags, time, visited);
}

void ParticleSystem::Simulate(std::uint32_t flags, float time)
{
    ParticleSystemState& state = *m_State;
    const std::uint32_t fixed = flags & kSimulateFixedStep;
    if ((flags & kSimulateRestart) == 0)
    {
        state.playState = 1;
        UpdateImmediate(*this, fixed, 0, time);
    }
    else
    {
        ResetSeeds();
        state.needsRestart = true;
        state.emissionStopped = true;
        state.stopTime = GetParticleSystemTime().gameTime;
        FinishStop();
        Play(false);
        float w = time == 0.0f || !m_Settings->looping ? time : 0.0f;
        if (w == time && state.cycleTime == 0.0f)
            ConsumeStartDelay(state.startDelayLeft, w);
        float detail = 0.0f;
        if (!ComputeFastForward(detail, w))
        {
            state.needsRestart = true;
            state.emissionStopped = true;
            state.stopTime = GetParticleSystemTime().gameTime;
            FinishStop();
            return;
        }
        const std::uint32_t analytic = state.proceduralUpdate && !state.scriptModified ? kParticleUpdateAnalytic : 0u;
        UpdateImmediate(*this, fixed | analytic, 0, detail);
        if (time != 0.0f && m_Settings->looping)
            UpdateImmediate(*this, fixed, 0, time);
    }
    state.playState = 2;
    state.needsRestart = false;
    RemoveFromList();
}

float ParticleSystem::GetSubEmitterLifetimeChain(float) const
{
    // The sub-emitter module names no systems until sub-emitters spawn.
    return 0.0f;
}

bool ParticleSystem::ComputeFastForward(float& detailTime, float x)
{
    const ParticleSystemReadOnlyState& settings = *m_Settings;
    ParticleSystemState& state = *m_State;
    const float a = GetParticleSystemTime().fixedDeltaTime;
    const float lifetime = m_Modules->initial.startLifetime.FindMinMax().upper;
    const float d = settings.lengthInSec;
    if (!settings.looping && lifetime + d < x)
        return false;
    const float e = m_Modules->sub.enabled ? GetSubEmitterLifetimeChain(lifetime) : 0.0f;
    const float c = std::max(lifetime, e);
    const float g = a > 0.0f ? std::fmod(x, a) : 0.0f;
    float h = x - c - g;
    detailTime = g + c;
    if (!settings.prewarm)
    {
        h = std::max(h, 0.0f);
        detailTime = std::min(detailTime, x);
    }
    detailTime = detailTime / std::max(settings.simulationSpeed, 0.001f);
    float m = h >= 0.0f ? h : h + d * std::ceil(-h / d);
    state.cycleTime = std::fmod(m, d);
    const float t = std::fabs(h) + m;
    if (!(t + a > t) || !(m + a > m))
    {
        ErrorStringWithInstanceID("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
                                  GetInstanceID());
        return false;
    }
    // The emission of the skipped span is replayed only for its accumulator.
    ParticleSystemEmissionState replay;
    replay.Reset(std::uint32_t(settings.randomSeed));
    float u = 0.0f;
    if (t > m + 0.0001f)
    {
        const EmissionModule& emission = m_Modules->emission;
        float n;
        do
        {
            n = m + a;
            if (emission.enabled)
            {
                std::uint32_t ratePart = 0;
                EmissionModule::EmitOverDistance(replay, emission.data, Vector3f(0, 0, 0), std::fmod(m, d), a, d);
                EmissionModule::EmitOverTime(replay, emission.data, std::fmod(m, d), std::fmod(n, d), d, ratePart);
            }
            m = n;
        } while (n + 0.0001f < t);
        u = replay.remainder;
    }
    state.emissionState.remainder = (h < 0.0f ? 1.0f - u : u) + 0.0001f;
    return true;
}

void ParticleSystem::PrewarmOnPlay()
{
    if (m_Settings->prewarm && m_Settings->looping)
        Simulate(kSimulateFixedStep | kSimulateRestart, 0.0f);
}
