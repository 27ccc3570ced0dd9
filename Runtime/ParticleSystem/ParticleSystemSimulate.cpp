// Advancing a system by any time at once: Simulate over a hierarchy, the
// restart with its fast-forward of whole cycles, and prewarm.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void SimulateWalk(Transform& transform, bool withChildren, std::uint32_t flags, float time, dynamic_array<ParticleSystem*>& visited)
{
    GameObject* go = transform.GetGameObjectPtr();
    ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
    if (system != nullptr && system->GetModules().sub.enabled)
    {
        // Sub-emitters start over with their parent: a restart gives them
        // no time of their own.
        dynamic_array<ParticleSystem*> children(kMemTempAlloc);
        system->GetModules().sub.GetSubEmitters(children);
        const float childTime = (flags & ParticleSystem::kSimulateRestart) != 0 ? 0.0f : time;
        // Sub-emitters are advanced before their parent and put on the list, so the walk passes
        // over them when it later reaches their own transforms.
        for (ParticleSystem* child : children)
        {
            visited.push_back(child);
            // Simulate does not wait for jobs itself, so the walk has to do it before each call.
            ParticleSystem::SyncJobs(*child, true);
            child->Simulate(flags, childTime);
        }
    }
    if (system != nullptr && std::find(visited.begin(), visited.end(), system) == visited.end())
    {
        visited.push_back(system);
        ParticleSystem::SyncJobs(*system, true);
        system->Simulate(flags, time);
    }
    // Without children the walk ends at this object, though the system's sub-emitters have been
    // advanced by then wherever they sit.
    if (!withChildren)
        return;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(int(i)))
            SimulateWalk(*child, true, flags, time, visited);
}
} // namespace

void ParticleSystem::SimulateHierarchy(Transform& transform, bool withChildren, std::uint32_t flags, float time)
{
    // One list serves the whole walk. The 32 is only initial room; the list can grow past it.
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
        // This path does not call Play, so the state is set by hand before the update runs.
        state.playState = 1;
        UpdateImmediate(*this, fixed, 0, time);
    }
    else
    {
        ResetSeeds();
        // These marks and the stop time are set before FinishStop, so that the stop is carried
        // through at once and Play begins a new cycle. The same sequence follows when the
        // fast-forward fails.
        state.needsRestart = true;
        state.emissionStopped = true;
        state.stopTime = GetParticleSystemTime().gameTime;
        FinishStop();
        Play(false);
        // Two ways to spend the time. A system that does not loop puts 3 seconds into the
        // fast-forward and skips the last update. A looping one fast-forwards by 0, which matters
        // for prewarm, and then simulates the 3 seconds in full.
        float w = time == 0.0f || !m_Settings->looping ? time : 0.0f;
        if (w == time && state.cycleTime == 0.0f)
            ConsumeStartDelay(state.startDelayLeft, w);
        float detail = 0.0f;
        // False means that the system is over by then or that its times are too large to step
        // through. It is left stopped, and the method returns before the play state is set to 2.
        if (!ComputeFastForward(detail, w))
        {
            state.needsRestart = true;
            state.emissionStopped = true;
            state.stopTime = GetParticleSystemTime().gameTime;
            FinishStop();
            RefreshSubEmitterBounds();
            return;
        }
        // The analytic update may be used only while the particles follow from the settings alone,
        // so a change made by a script rules it out.
        const std::uint32_t analytic = state.proceduralUpdate && !state.scriptModified ? kParticleUpdateAnalytic : 0u;
        // Only the last stretch is run here; ComputeFastForward has already moved the cycle time
        // and the emission remainder past the rest.
        UpdateImmediate(*this, fixed | analytic, 0, detail);
        if (time != 0.0f && m_Settings->looping)
            UpdateImmediate(*this, fixed, 0, time);
    }
    state.playState = 2;
    // With this cleared, a later Play goes on from the simulated state and does not begin a new
    // cycle.
    state.needsRestart = false;
    RemoveFromList();
    RefreshSubEmitterBounds();
}

void ParticleSystem::RefreshSubEmitterBounds()
{
    if (!m_Modules->sub.enabled)
        return;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    m_Modules->sub.GetSubEmitters(children);
    // A system can name itself as its own sub-emitter; its bounds are not refreshed here.
    for (ParticleSystem* child : children)
        if (child != this)
        {
            child->UpdateBounds();
            if (ParticleSystemRenderer* renderer = child->FindRenderer())
                renderer->RefreshSceneData();
        }
}

float ParticleSystem::GetSubEmitterLifetimeChain(float time) const
{
    dynamic_array<const ParticleSystem*> path(kMemTempAlloc);
    return LifetimeChainFrom(time, path);
}

float ParticleSystem::LifetimeChainFrom(float time, dynamic_array<const ParticleSystem*>& path) const
{
    // A system that names itself (or an ancestor) further down would make
    // the chain endless: it counts once.
    path.push_back(this);
    float longest = 0.0f;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    m_Modules->sub.GetSubEmitters(children);
    for (const ParticleSystem* child : children)
    {
        if (std::find(path.begin(), path.end(), child) != path.end())
            continue;
        // The latest moment at which a particle of the child can still live, if it was born as its
        // parent died. From a time of 2, a child lifetime of 3 gives 5, and a grandchild lifetime
        // of 1 makes it 6.
        const float l = time + child->m_Modules->initial.startLifetime.FindMinMax().upper;
        longest = std::max(longest, std::max(l, child->LifetimeChainFrom(l, path)));
    }
    // The path holds only the present branch, so a system used in two separate branches counts in
    // both.
    path.pop_back();
    return longest;
}

bool ParticleSystem::ComputeFastForward(float& detailTime, float x)
{
    const ParticleSystemReadOnlyState& settings = *m_Settings;
    ParticleSystemState& state = *m_State;
    const float a = GetParticleSystemTime().fixedDeltaTime;
    const float lifetime = m_Modules->initial.startLifetime.FindMinMax().upper;
    const float d = settings.lengthInSec;
    // With a duration of 5 and a lifetime of 2, nothing is left alive after 7 seconds, so a
    // request for 8 ends here.
    if (!settings.looping && lifetime + d < x)
        return false;
    const float e = m_Modules->sub.enabled ? GetSubEmitterLifetimeChain(lifetime) : 0.0f;
    // How far back from the target a particle, or one of its sub-emitters' particles, can have
    // been born and still be alive. Only that stretch needs a real simulation.
    const float c = std::max(lifetime, e);
    const float g = a > 0.0f ? std::fmod(x, a) : 0.0f;
    // The part to skip. With a fixed step of 0.02, a target of 10.01 and c at 3, g is about 0.01,
    // so 7 seconds are skipped and about 3.01 are simulated.
    float h = x - c - g;
    detailTime = g + c;
    // Without prewarm nothing exists before time zero: with a target of 1 and c at 3, h rises from
    // -2 to 0 and only 1 second is simulated. With prewarm h may stay negative.
    if (!settings.prewarm)
    {
        h = std::max(h, 0.0f);
        detailTime = std::min(detailTime, x);
    }
    // A stretch of 3 at speed 2 becomes 1.5. The lower limit keeps a speed of 0 from dividing by
    // zero.
    detailTime = detailTime / std::max(settings.simulationSpeed, 0.001f);
    // A negative start is lifted by whole cycles: with a duration of 5, -3 becomes 2 and -7
    // becomes 3. The cycle time below then falls inside one cycle.
    float m = h >= 0.0f ? h : h + d * std::ceil(-h / d);
    state.cycleTime = std::fmod(m, d);
    // Makes the replay from m to t as long as the distance of h from zero: h at 7 runs from 7 to
    // 14, and h at -3 with a duration of 5 runs from 2 to 5.
    const float t = std::fabs(h) + m;
    // The loop below moves on by a. If t is so large that adding a changes nothing, as with
    // 1000000 and 0.02 in float, it would not end. A fixed step of 0 is caught here too.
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
    // The small margin skips the loop when there is nothing to replay. The same margin at the
    // loop's end keeps a rounding error from adding one more step.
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
                // Both times are wrapped into the cycle, so the second can be the smaller one:
                // with a duration of 5, a step from 4.99 to 5.01 is given as 4.99 and 0.01.
                EmissionModule::EmitOverTime(replay, emission.data, std::fmod(m, d), std::fmod(n, d), d, ratePart);
            }
            m = n;
        } while (n + 0.0001f < t);
        u = replay.remainder;
    }
    // For a negative h the replay ran from the starting point forward to the cycle's end, so its
    // remainder is turned round to get the one to start with.
    state.emissionState.remainder = (h < 0.0f ? 1.0f - u : u) + 0.0001f;
    return true;
}

void ParticleSystem::PrewarmOnPlay()
{
    // The time of 0 still simulates a stretch. With a lifetime of 3, a duration of 5, speed 1 and
    // no sub-emitters, it starts at cycle time 2 and runs 3 seconds, arriving at the start of a
    // cycle with its particles in place.
    if (m_Settings->prewarm && m_Settings->looping)
        Simulate(kSimulateFixedStep | kSimulateRestart, 0.0f);
}

size_t ParticleSystem::GetPendingEmissionCount() const
{
    return m_PendingEmissions.size();
}

void ParticleSystem::AddPendingEmission(std::uint64_t spread, std::uint64_t count, float cycleTime, float stepTime)
{
    if (count == 0)
        return;
    std::uint64_t recorded = 0;
    for (const PendingEmission& record : m_PendingEmissions)
        recorded += record.count;
    std::uint64_t total = count + recorded;
    // The limit covers the recorded particles and the new ones together: with a maximum of 100 and
    // 90 recorded, a count of 20 gives a record of 10. At the limit no record is added. Other ring
    // buffer modes are not limited here.
    if (m_Settings->ringBufferMode == 0)
        total = std::min<std::uint64_t>(total, std::uint64_t(std::max(m_Modules->initial.maxNumParticles, 0)));
    if (total <= recorded)
        return;
    const ParticleSystemEmissionState& emission = m_State->emissionState;
    m_PendingEmissions.push_back(
        PendingEmission{cycleTime, 0.0f, emission.remainder, emission.invCount * stepTime, total - recorded, spread});
}

void ParticleSystem::MaterializePendingEmissions(ParticleSystemUpdateContext& context, ParticleStorage& storage)
{
    typedef ParticleStorage S;
    ParticleSystem& system = *context.system;
    dynamic_array<PendingEmission>& records = system.m_PendingEmissions;
    // Without records the storage is left as it is; with them its content is replaced altogether.
    if (records.empty())
        return;
    const ParticleSystemReadOnlyState& settings = *context.settings;
    const ParticleSystemState& state = *context.state;
    ParticleSystemModules& modules = *system.m_Modules;
    const bool inWorld = settings.moveWithTransform == 1;

    Vector3f gravity = modules.initial.GetGravity(settings, state) * modules.initial.gravityModifier.GetScalar();
    // The particles of a system in local space move in its own axes, so gravity is turned into
    // them before it is used below.
    if (!inWorld)
        gravity = state.worldToLocal.MultiplyVector3(gravity);

    std::uint64_t total = 0;
    for (const PendingEmission& record : records)
        total += record.count;
    // The room is worked out from the total plus 3, so it covers the size rounded up to a group of
    // four: 30 particles get a size of 32 and room for 64.
    const size_t capacity = size_t((total + 3 + 31) / 32 * 32);
    storage.SetSize(0);
    storage.Reserve(capacity);
    storage.SetSize(size_t((total + 3) & ~std::uint64_t(3)));
    const Matrix4x4f emissionMatrix = inWorld ? state.emitterMatrix : Matrix4x4f::identity;
    const Vector3f inherited = inWorld ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    // Where each record's particles begin and end, for the emission times.
    dynamic_array<size_t> ends(kMemTempAlloc);
    size_t generated = 0;
    for (const PendingEmission& record : records)
    {
        // Each record goes on where the last one ended, and generated moves along with it. Records
        // giving 10, 0 and 5 particles leave the ends 10, 10 and 15.
        modules.initial.GenerateStartValuesForPendingEmission(settings, storage, emissionMatrix, inherited, record, generated);
        ends.push_back(generated);
    }
    storage.SetSize(generated);

    if (modules.shape.enabled && generated > 0)
    {
        // A generator of its own from the seed, as a fresh cycle would have.
        RandomState kept[4];
        // The particles are built anew from the records on each pass, so the shape has to draw the
        // same numbers each time. The module's own sequence and count are put back afterwards.
        std::copy(modules.shape.shapeRandom, modules.shape.shapeRandom + 4, kept);
        const std::uint32_t emittedBefore = modules.shape.emittedCount;
        SimdRandomState seeded;
        SimdRandomInit(seeded, std::uint32_t(settings.randomSeed));
        for (int i = 0; i < 4; ++i)
            modules.shape.shapeRandom[i] = RandomState{seeded.words[i], seeded.words[4 + i], seeded.words[8 + i], seeded.words[12 + i]};
        ShapeEmission shape;
        shape.particles = &storage;
        shape.first = 0;
        shape.count = generated;
        shape.n = std::uint32_t(generated);
        shape.emitterScale = state.emitterScale;
        if (inWorld)
        {
            Matrix4x4f m;
            QuaternionToMatrix(state.emitterRotation, m);
            for (int c = 0; c < 3; ++c)
                shape.emitterRotation[c] = Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c));
        }
        modules.shape.GenerateParticles(shape);
        std::copy(kept, kept + 4, modules.shape.shapeRandom);
        modules.shape.emittedCount = emittedBefore;
    }
    if (modules.lights.enabled)
        modules.lights.SelectParticles(storage, 0, generated);

    // The age of each particle is what its start values left of its life:
    // the record's age plus its place within the pass.
    float* pos[3] = {storage.Get(S::kPositionX), storage.Get(S::kPositionY), storage.Get(S::kPositionZ)};
    float* vel[3] = {storage.Get(S::kVelocityX), storage.Get(S::kVelocityY), storage.Get(S::kVelocityZ)};
    const float* agePercent = storage.Get(S::kAgePercent);
    const float* inv = storage.Get(S::kInvStartLifetime);
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float duration = settings.lengthInSec;
    size_t begin = 0;
    for (size_t r = 0; r < records.size(); ++r)
    {
        const float emissionTime = duration > 0.0f ? records[r].cycleTime / duration : 0.0f;
        for (size_t i = begin; i < ends[r]; ++i)
        {
            // Turns the percentage back into seconds: 40 percent with an inverse lifetime of 0.5,
            // which is 2 seconds, gives 0.8. An inverse of 0 gives age 0.
            const float age = inv[i] > 0.0f ? agePercent[i] * 0.01f / inv[i] : 0.0f;
            // The random part comes from the particle's own seed, so a particle keeps its speed
            // from one pass to the next.
            const float s = modules.initial.startSpeed.Evaluate(emissionTime, GenerateRandom01(seeds[i] + 0x96AA4DE3u));
            const float g[3] = {gravity.x, gravity.y, gravity.z};
            for (int a = 0; a < 3; ++a)
            {
                // Until now the velocity channel holds only a direction, which is read before it
                // is overwritten. With speed 5, direction 1, gravity -10 and age 2, the position
                // moves by 10 - 20 = -10 and the velocity becomes -15.
                const float direction = vel[a][i];
                pos[a][i] += s * direction * age + 0.5f * g[a] * age * age;
                vel[a][i] = s * direction + g[a] * age;
            }
        }
        begin = ends[r];
    }
    // A record that gave no particle goes; the last one takes its place.
    dynamic_array<size_t> produced(kMemTempAlloc);
    begin = 0;
    for (size_t r = 0; r < records.size(); ++r)
    {
        // Worked out before any record is removed: the ends are running totals and fit only the
        // records in their first order.
        produced.push_back(ends[r] - begin);
        begin = ends[r];
    }
    for (size_t r = 0; r < records.size();)
    {
        if (produced[r] == 0)
        {
            // The index stays, so the record moved in from the back is tested as well. Both lists
            // change together to stay in step.
            records[r] = records.back();
            produced[r] = produced.back();
            records.pop_back();
            produced.pop_back();
        }
        else
            ++r;
    }

    size_t count = storage.GetCount();
    // Removal waits until the records' ranges have been used, because a kill can change which
    // particle sits in a slot.
    for (size_t i = 0; i < count;)
    {
        if (storage.Get(S::kAgePercent)[i] > 100.0f)
            storage.KillParticle(i, count);
        else
            ++i;
    }
    storage.SetSize(count);

    // The modules below work after the motion loop, which overwrites the velocity channels and
    // would wipe out what they add. Sizes come last, for the particles that remain.
    if (modules.rotation.enabled)
        modules.rotation.UpdateProcedural(storage, modules.initial.randomizeRotationDirection);
    if (modules.velocity.enabled)
        modules.velocity.UpdateProcedural(settings, state, storage);
    if (modules.force.enabled)
        modules.force.UpdateProcedural(settings, state, storage);
    if (storage.GetCount() > 0)
        UpdateSizes(context, storage, 0, storage.GetCount());
}

void ParticleSystem::UpdateCulling()
{
    ParticleSystemState& state = *m_State;
    const ParticleSystemRenderer* renderer = FindRenderer();
    if (renderer == nullptr || !renderer->IsInScene() || state.culled)
        return;
    const std::int32_t mode = m_Settings->cullingMode;
    // Mode 3 is not culled, and modes 1 and 2 are. Mode 0 is culled only when the system loops,
    // can be updated procedurally and has not been changed by a script.
    if (mode != 3 && (mode != 0 || (m_Settings->looping && state.proceduralUpdate && !state.scriptModified)))
        Cull();
}

ParticleSystemRenderer* ParticleSystem::FindRenderer() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::Cull()
{
    m_State->culled = true;
    // The start time is reused for the moment of culling; Uncull measures the missed time from it.
    m_State->startTime = GetParticleSystemTime().gameTime;
    RemoveFromList();
}

void ParticleSystem::Uncull()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    if (!IsPlaying())
        return;
    const double now = GetParticleSystemTime().gameTime;
    // Nothing would be left to show by now, so the system is stopped without a catch-up.
    if (!IsAliveByTime(now))
    {
        state.needsRestart = true;
        state.emissionStopped = true;
        state.stopTime = now;
        FinishStop();
        return;
    }
    const bool looping = m_Settings->looping;
    const float duration = m_Settings->lengthInSec;
    // Whole cycles are left out for a looping system: 12.5 seconds with a duration of 5 become
    // 2.5. Without looping the full time is kept.
    auto wrap = [&](float t) { return looping && duration > 0.0f ? std::fmod(t, duration) : t; };
    // Only this mode makes up for the missed time; the others go on from where they were culled.
    if (m_Settings->cullingMode == 1)
    {
        float elapsed = float(now - state.startTime);
        // The missed time is split at the stop. Without looping, a system culled at 10, stopped at
        // 14 and shown at 20 runs 4 seconds with emission and then 6 without.
        if (state.stopTime > state.startTime)
        {
            // Emission stopped while culled: it ran until then.
            state.emissionStopped = false;
            const float part = wrap(float(state.stopTime - state.startTime));
            Simulate(kSimulateFixedStep, part);
            state.emissionStopped = true;
            elapsed = wrap(elapsed - part);
            Simulate(kSimulateFixedStep, elapsed);
        }
        else if (elapsed > 0.0f)
            Simulate(kSimulateFixedStep, wrap(elapsed));
    }
    // Playing again from where the catch-up left it, not from a new cycle.
    const bool needsRestart = state.needsRestart;
    const bool emissionStopped = state.emissionStopped;
    const double stopTime = state.stopTime;
    state.needsRestart = false;
    Play(true);
    state.needsRestart = needsRestart;
    state.emissionStopped = emissionStopped;
    state.stopTime = stopTime;
}
