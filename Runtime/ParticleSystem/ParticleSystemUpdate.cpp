// The per-frame update: the frame's begin and end, one job per root system,
// synchronisation, the sub-steps of one system's update and the fixed order
// of the modules; and the main-thread preparation before particles are
// touched (channels, collision ray budgets, the rigid body's velocity).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleCollisionMessages.h"
#include "Runtime/ParticleSystem/ParticleModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Not owned: the pointed-to times must outlive their use here, until another pointer or null is
// stored. GetParticleSystemTime copies them on each call.
std::atomic<const ParticleSystemTime*> s_TimeOverride{nullptr};
std::atomic<ParticleModuleCallHook> s_ModuleCallHook{nullptr};
ParticleSystemFrameStats s_FrameStats;

// While a frame's begin prepares its systems, the "Rigidbody" type they
// look for is the one found at its start: types are not added mid-frame.
struct FrameBodyType
{
    // Tells a look-up that found no such type (known, with a null type) from no look-up at all, so
    // a project without the type does not search by name for every system.
    bool known = false;
    const RuntimeTypeRecord* type = nullptr;
};
// Kept per thread, so the value a frame's begin holds is not seen by other threads, which look the
// type up themselves.
thread_local FrameBodyType t_FrameBodyType;

const RuntimeTypeRecord* FindRigidbodyType()
{
    return t_FrameBodyType.known ? t_FrameBodyType.type : GetTypeRegistry().FindTypeByName("Rigidbody");
}

// The look-up kept for the scope's systems; the next frame's begin looks again.
class FrameBodyTypeScope
{
public:
    FrameBodyTypeScope()
    {
        t_FrameBodyType.type = GetTypeRegistry().FindTypeByName("Rigidbody");
        t_FrameBodyType.known = true;
    }
    // Clears the value outright instead of restoring an earlier one, so scopes must not be nested:
    // the inner one's end would drop the outer one's look-up. Copying is deleted for the same
    // reason.
    ~FrameBodyTypeScope() { t_FrameBodyType = FrameBodyType(); }
    FrameBodyTypeScope(const FrameBodyTypeScope&) = delete;
    FrameBodyTypeScope& operator=(const FrameBodyTypeScope&) = delete;
};

void Report(const ParticleSystemUpdateContext& context, ParticleModuleCall call)
{
    // The hook is loaded once into a local, so a change on another thread between the test and the
    // call cannot turn it null.
    if (ParticleModuleCallHook hook = s_ModuleCallHook.load(std::memory_order_acquire))
        hook(*context.system, call);
}

bool RotationModulesOn(const ParticleSystemModules& modules)
{
    return modules.rotation.enabled || modules.rotationBySpeed.enabled;
}

bool ShapeFollowsARenderer(const ShapeModule& shape)
{
    return shape.enabled && (shape.type == 13 || shape.type == 14 || shape.type == 20);
}

// Transform data are taken again where they may have changed: always for
// the shapes that follow a renderer, a custom simulation space, a first
// update or a pending refresh; otherwise when the transform chain they were
// taken from no longer holds the same local values. A job still running (a
// second begin without an end between) reads them: it finishes first.
constexpr size_t kPrefetchAhead = 4;

// Works in two stages: the system eight places ahead has its own line fetched, and the one four
// ahead, whose line was asked for four turns earlier, is read for the pointers to its parts. At i
// = 0 these are list[8] and list[4]. Near the end of the list the range tests skip the stages that
// would run past it.
void PrefetchAhead(const dynamic_array<ParticleSystem*>& list, size_t i)
{
    if (i + 2 * kPrefetchAhead < list.size())
        __builtin_prefetch(list[i + 2 * kPrefetchAhead]);
    if (i + kPrefetchAhead < list.size())
        list[i + kPrefetchAhead]->PrefetchForFrameBegin();
}

// Called at the start of BeginUpdateAll, before sub-emitters are marked and jobs are scheduled, so
// that the new jobs find finished matrices. The pending flag is cleared last, because both the
// transform data and the renderer's refresh depend on it.
void RefreshTransforms(dynamic_array<ParticleSystem*>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        PrefetchAhead(list, i);
        ParticleSystem* system = list[i];
        ParticleSystem::SyncJobs(*system, false);
        const ParticleSystemState& state = system->GetState();
        if (ShapeFollowsARenderer(system->GetModules().shape) || system->GetSettings().moveWithTransform == 2 ||
            state.firstUpdate || state.transformRefreshPending || !system->TransformDataAreCurrent())
            system->UpdateTransformData();
        if (system->GetState().transformRefreshPending)
            if (ParticleSystemRenderer* renderer = system->FindRenderer())
                renderer->RefreshSceneData();
        // Stored only when set: the job reads the line.
        if (system->GetState().transformRefreshPending)
            system->GetState().transformRefreshPending = false;
    }
}

// Resets the registry's pending fence without waiting for anything; waiting for a system's job is
// SyncJobs' part.
void CompletePendingFences()
{
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        registry->pendingFence = 0;
}
}

// Order of sources: the override if one is set, then the time manager, then the defaults of
// ParticleSystemTime when there is no manager.
ParticleSystemTime GetParticleSystemTime()
{
    if (const ParticleSystemTime* time = s_TimeOverride.load(std::memory_order_acquire))
        return *time;
    ParticleSystemTime time;
    if (TimeManager* manager = GetTimeManagerPtr())
    {
        time.deltaTime = manager->GetDeltaTime();
        time.unscaledDeltaTime = manager->GetUnscaledDeltaTime();
        time.gameTime = manager->GetCurTime();
        time.fixedDeltaTime = manager->GetFixedDeltaTime();
        // Undoes the time scale: a fixed step of 0.02 at scale 0.5 becomes 0.04. At scale 0 the
        // plain fixed step is returned, which avoids the division by zero.
        time.unscaledFixedDeltaTime = manager->GetTimeScale() > 0.0f ? manager->GetFixedDeltaTime() / manager->GetTimeScale()
                                                                     : manager->GetFixedDeltaTime();
        time.maximumParticleTimestep = manager->GetMaximumParticleTimestep();
    }
    return time;
}

// The release store pairs with the acquire load in GetParticleSystemTime: a thread that sees the
// pointer also sees the times written before it was set. Null ends the override.
void SetParticleSystemTimeOverride(const ParticleSystemTime* time)
{
    s_TimeOverride.store(time, std::memory_order_release);
}

void SetParticleModuleCallHook(ParticleModuleCallHook hook)
{
    s_ModuleCallHook.store(hook, std::memory_order_release);
}

const ParticleSystemFrameStats& GetParticleSystemFrameStats()
{
    return s_FrameStats;
}

// --- the frame --------------------------------------------------------------

void ParticleSystem::SyncJobs(ParticleSystem& system, bool completeFences)
{
    if (system.m_JobPending)
    {
        // Cleared before the wait and the results. Applying the results sends messages, and a
        // receiver that syncs the same system again then finds nothing pending instead of applying
        // them a second time.
        system.m_JobPending = false;
        SyncFence(system.m_UpdateFence);
        const ParticleSystemTime time = GetParticleSystemTime();
        // Which delta counts depends on the system's own setting. When it is zero the results are
        // not applied, so no events go out and previousEmitterPosition keeps its value.
        if ((system.m_Settings->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime) != 0.0f)
            ApplyUpdateResults(system);
    }
    if (completeFences)
        CompletePendingFences();
}

// Uses an index and reads the size again on each turn, since the events sent by SyncJobs may run
// code that changes the list.
void ParticleSystem::SyncAllSystems()
{
    if (dynamic_array<ParticleSystem*>* list = GetSystemList())
        for (size_t i = 0; i < list->size(); ++i)
            SyncJobs(*(*list)[i], false);
}

// Sends the collision and trigger messages of a finished update, then empties the trigger lists.
// The lists are emptied even when nothing was delivered, so old entries do not turn up in a later
// update. The collision events stay until the next UpdateWithContext clears them.
void ParticleSystem::DispatchEvents(ParticleSystem& system)
{
    ParticleStorage& storage = *system.m_Particles;
    const ParticleSystemModules& modules = *system.m_Modules;
    GameObject* go = system.GetGameObjectPtr();
    // Nothing is delivered while the game object is being deactivated.
    if (go != nullptr && (go->GetActivationState() & kGameObjectDeactivatingComponents) == 0 &&
        ((modules.collision.enabled && modules.collision.collisionMessages) || modules.trigger.enabled))
    {
        // Immediate destruction is forbidden while receivers run, because the system and its
        // storage are still in use here. The previous flags are put back afterwards, rather than
        // the bit being cleared, so an outer restriction survives.
        const std::uint32_t previous = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
        if (modules.collision.enabled && modules.collision.collisionMessages)
            SendCollisionMessages(storage.collisionEvents, system);
        if (modules.trigger.enabled)
            SendTriggerMessages(system, storage);
        SetDisallowedCallFlags(previous);
    }
    for (dynamic_array<std::uint32_t>& list : storage.triggerLists)
        list.resize_uninitialized(0);
}

// Hands the forces collected during the update to 3D and 2D physics. The lists are emptied even
// when the physics interface is absent; otherwise they would grow from frame to frame.
void ParticleSystem::ApplyCollisionForces(dynamic_array<ParticleSystem*>& list)
{
    for (ParticleSystem* system : list)
    {
        CollisionModule& collision = system->m_Modules->collision;
        if (!collision.forces3D.empty())
        {
            if (IRaycast* raycast = GetIRaycast())
                raycast->ApplyParticleForces(collision.forces3D);
            collision.forces3D.resize_uninitialized(0);
        }
        if (!collision.forces2D.empty())
        {
            if (IPhysics2D* physics = GetIPhysics2D())
                physics->ApplyParticleForces(collision.forces2D.data(), collision.forces2D.size());
            collision.forces2D.resize_uninitialized(0);
        }
    }
}

// Runs once an update has finished, from SyncJobs for a job and directly from UpdateImmediate.
// Events go first, so receivers still see the previous emitter position of the update they hear
// about.
void ParticleSystem::ApplyUpdateResults(ParticleSystem& system)
{
    DispatchEvents(system);
    // The renderer's switch comes with the particle renderer.
    // Cameras ask the lights modules for their lights from the first update
    // that has one on.
    if (system.m_Modules->lights.enabled)
        RegisterParticleLightsCallback();
    if (system.IsStopped())
        system.SetTransformInterests(false);
    // Stored only when its bits change (a resting emitter's stay): the job
    // reads the line.
    const Vector3f current = system.m_State->emitterMatrix.GetPosition();
    // The next update measures the emitter's velocity from this position, so it may move on only
    // after the update that used the old one. The comparison is by bits: a NaN position equals
    // itself here and is not stored again.
    if (std::memcmp(&current, &system.m_State->previousEmitterPosition, sizeof(current)) != 0)
        system.m_State->previousEmitterPosition = current;
}

// Order matters throughout: running jobs are finished and transforms refreshed, sub-emitters are
// told from roots, ray budgets are shared out, one update per root is scheduled, and last come the
// waits for physics queries and the collision forces. timeFactor scales the step of each playing
// system.
void ParticleSystem::BeginUpdateAll(float timeFactor)
{
    dynamic_array<ParticleSystem*>* list = GetSystemList();
    if (list == nullptr)
        return;
    if (list->empty())
    {
        // What the pass below leaves behind when it has no system: no fence
        // pending and a frame without jobs.
        CompletePendingFences();
        s_FrameStats = ParticleSystemFrameStats();
        return;
    }
    RefreshTransforms(*list);
    const ParticleSystemTime time = GetParticleSystemTime();
    for (size_t i = 0; i < list->size(); ++i)
    {
        // The flag is cleared for all systems before any is marked below. Done in one loop, a
        // child later in the list than its parent would lose the mark it had just been given.
        SyncJobs(*(*list)[i], false);
        // Stored only when set: the job reads the line.
        if ((*list)[i]->m_State->isSubEmitter)
            (*list)[i]->m_State->isSubEmitter = false;
    }
    for (size_t i = 0; i < list->size(); ++i)
        MarkSubEmitters(*(*list)[i]);
    // Sub-emitters get no job of their own. Their roots stand for them, and scheduling them here
    // as well would update them twice.
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    roots.reserve(list->size());
    for (ParticleSystem* system : *list)
        if (!system->m_State->isSubEmitter)
            roots.push_back(system);
    // Needs the particle counts of finished updates, so it comes after the SyncJobs loop and
    // before new jobs are scheduled.
    UpdateCollisionBudgets();
    CompletePendingFences();

    // Counted here and published once: the published copy's line is shared
    // with what the jobs read.
    ParticleSystemFrameStats stats;
    constexpr int kMaxJobsPerKick = 100;
    // Without workers (a tool's process) the systems update in place.
    std::optional<JobBatchDispatcher> batch;
    if (GetJobQueue() != nullptr)
        batch.emplace(0, kMaxJobsPerKick);
    JobBatchDispatcher* dispatcher = batch ? &*batch : nullptr;
    dynamic_array<JobFence*> physicsFences(kMemTempAlloc);
    dynamic_array<ParticleUpdateHierarchyEntry> hierarchy(kMemTempAlloc);
    std::optional<FrameBodyTypeScope> bodyType;
    if (IsPlayMode())
        bodyType.emplace();
    for (size_t i = 0; i < roots.size(); ++i)
    {
        PrefetchAhead(roots, i);
        ParticleSystem* system = roots[i];
        // A system that is not playing is still scheduled, with a step of zero, so its channels
        // are kept up to date although its particles do not advance.
        const float dt = system->m_State->playState == 1
                             ? (system->m_Settings->useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime) * timeFactor
                             : 0.0f;
        // The list is reused from root to root; emptying it keeps the previous root's entries out
        // of this one.
        hierarchy.resize_uninitialized(0);
        hierarchy.push_back(ParticleUpdateHierarchyEntry{system, CreateRootUpdateContext(*system, dt), nullptr, 0});
        ScheduleUpdateJobs(hierarchy, physicsFences, dispatcher, time.gameTime, time.deltaTime, time.unscaledDeltaTime, stats);
    }
    if (dispatcher != nullptr)
    {
        // The batch count is read before KickJobs, which sends the batch off. The last, partly
        // filled batch waits for that call.
        if (dispatcher->GetJobsInBatch() > 0)
            ++stats.kicks;
        dispatcher->KickJobs();
    }
    s_FrameStats = stats;
    // Systems that query physics finish before the physics scene moves on.
    for (size_t i = physicsFences.size(); i-- > 0;)
        SyncFence(*physicsFences[i]);
    // Comes after the waits above, because it reads and empties force lists that a running
    // collision update could still be using.
    ApplyCollisionForces(*list);
}

void ParticleSystem::EndUpdateAllCallback()
{
    EndUpdateAll();
}

void ParticleSystem::BeginUpdateAllCallback()
{
    BeginUpdateAll(1.0f);
}

// --- one system's update ------------------------------------------------------

void ParticleSystem::PrefetchForFrameBegin() const
{
    // Fetches what RefreshTransforms and the scheduling loop will touch. Reading m_State,
    // m_Settings and m_Modules loads the system's own line, which is why PrefetchAhead asks for
    // that line four systems earlier.
    const ParticleSystemState* state = m_State;
    __builtin_prefetch(state);
    __builtin_prefetch(&state->rigidbodyValid);
    __builtin_prefetch(&state->transformRefreshPending);
    __builtin_prefetch(&m_Settings->useUnscaledTime);
    __builtin_prefetch(&m_Settings->moveWithTransform);
    __builtin_prefetch(&m_Modules->shape.enabled);
    __builtin_prefetch(&m_Modules->sub.enabled);
    __builtin_prefetch(&m_TransformInputs);
    __builtin_prefetch(&m_TransformInputs.values[0]);
}

void ParticleSystem::PrefetchForFrameEnd() const
{
    // The fence's group is worth fetching when a job is pending, since only then does SyncJobs
    // wait on it.
    if (m_JobPending && m_UpdateFence.group != nullptr)
        __builtin_prefetch(m_UpdateFence.group);
    const ParticleSystemState* state = m_State;
    __builtin_prefetch(state);
    __builtin_prefetch(&state->previousEmitterPosition);
    __builtin_prefetch(&state->emitterMatrix.m_Data[12]);
    const ParticleStorage* storage = m_Particles;
    __builtin_prefetch(&storage->GetArray(ParticleStorage::kPositionX));
    __builtin_prefetch(&storage->triggerLists[0]);
    __builtin_prefetch(&storage->triggerLists[3]);
    __builtin_prefetch(&m_Modules->collision.enabled);
    __builtin_prefetch(&m_Modules->trigger.enabled);
    __builtin_prefetch(&m_Modules->lights.enabled);
}

// Gathers what the update needs from outside the particle system, and must run before
// UpdateWithContext. The shape's mesh source is prepared with worldToLocal, so the transform data
// have to be current already. The mesh source is released at the end of UpdateWithContext, the
// sub-emitter records by the caller.
void ParticleSystem::PrepareUpdate(ParticleSystemUpdateContext& context)
{
    ParticleSystem& system = *context.system;
    system.UpdateRigidbodyVelocity();
    if (system.m_Modules->sub.enabled)
        BuildSubEmitterRecords(context);
    if (system.m_Modules->collision.enabled)
        system.m_Modules->collision.PrepareUpdate(*system.m_Settings, *system.m_State);
    if (system.m_Modules->externalForces.enabled)
        system.m_Modules->externalForces.PrepareForces(context.externalForces);
    if (system.m_Modules->shape.enabled)
        system.m_Modules->shape.PrepareMeshSource(&system, system.m_State->worldToLocal);
    if (system.m_Modules->lights.enabled)
        system.m_Modules->lights.PrepareLights(system);
}

// Does the whole update on the calling thread. A job still running is finished first, since both
// would write the same particles. The results are applied directly, without the test for a zero
// delta that SyncJobs makes.
void ParticleSystem::UpdateImmediate(ParticleSystem& system, std::uint32_t flags, std::int32_t rayBudget, float dt)
{
    SyncJobs(system, false);
    ParticleSystemUpdateContext context;
    context.system = &system;
    context.settings = system.m_Settings;
    context.state = system.m_State;
    context.dt = system.m_State->playState == 1 ? dt : 0.0f;
    system.UpdateTransformData();
    PrepareUpdate(context);
    UpdateWithContext(context, flags, rayBudget);
    // Must follow UpdateWithContext, which still goes through these records at its end to release
    // the children's mesh sources.
    ReleaseSubEmitterRecords(context);
    ApplyUpdateResults(system);
}

// Chooses the length of one sub-step. In fixed mode that is the fixed time step in play mode and a
// constant otherwise; else the frame's time is split evenly so that no sub-step exceeds the
// maximum.
float ParticleSystem::GetSimulationStep(bool fixedStep, bool unscaled, float dtSim)
{
    const ParticleSystemTime time = GetParticleSystemTime();
    if (fixedStep)
        return IsPlayMode() ? (unscaled ? time.unscaledFixedDeltaTime : time.fixedDeltaTime) : kDefaultFixedDeltaTimeSeconds;
    const float m = time.maximumParticleTimestep;
    // A maximum of zero, below zero or NaN means no splitting, and a frame within the maximum
    // needs none.
    if (!(m > 0.0f) || dtSim <= m)
        return dtSim;
    // Rounding the number of steps up keeps them equal and within the limit: 0.1 s with a maximum
    // of 0.03 gives 4 steps of 0.025, not three of 0.03 and a short remainder.
    return dtSim / std::ceil(dtSim / m);
}

// Runs one system's update on prepared data, in a job or in place. Channels are set up before any
// particle is stepped, the bounds are taken after the last step, and the mesh sources are released
// even when no step was run.
void ParticleSystem::UpdateWithContext(ParticleSystemUpdateContext& context, std::uint32_t flags, std::int32_t rayBudget)
{
    ParticleSystem& system = *context.system;
    ParticleSystemState& state = *context.state;
    const ParticleSystemReadOnlyState& settings = *context.settings;
    ParticleStorage& storage = *system.m_Particles;
    // Rounded up to a multiple of four, so 5 becomes 8 while 0 stays 0. The sum is done in 64 bits
    // because adding 3 near the largest 32-bit value would overflow.
    state.collisionRayBudget = (std::uint64_t(std::max(rayBudget, 0)) + 3u) & ~std::uint64_t(3);
    const Vector3f current = state.emitterMatrix.GetPosition();
    // On a first update the emitter counts as having stood still; otherwise its velocity would be
    // measured from a position it never had.
    if (state.firstUpdate)
    {
        state.previousEmitterPosition = current;
        state.firstUpdate = false;
    }
    // Very short steps, a paused system's zero among them, keep the last emitter velocity instead
    // of dividing by almost nothing.
    if (context.dt > 0.0001f)
    {
        // With a body, its own velocity is used and the emitter's movement relative to the body is
        // added. If in 0.5 s the body moves 1 and the emitter 1.5, at a body velocity of 2, the
        // result is 0.5 / 0.5 + 2 = 3.
        if (state.rigidbodyValid)
            state.emitterVelocity = ((state.rigidbodyPreviousPosition - state.previousEmitterPosition) -
                                     (state.rigidbodyPosition - current)) /
                                        context.dt +
                                    state.rigidbodyVelocity;
        else
            state.emitterVelocity = (current - state.previousEmitterPosition) / context.dt;
    }
    storage.collisionEvents.resize_uninitialized(0);
    system.UpdateChannels();

    const float dtSim = context.dt * std::max(settings.simulationSpeed, 0.0f);
    const float step = GetSimulationStep((flags & kParticleUpdateFixedStep) != 0, settings.useUnscaledTime, dtSim);
    // A zero frame time ends here in variable mode. In fixed mode the step itself is not zero, so
    // the block is entered, UpdateStepped returns for want of pending time, and the bounds are
    // still refreshed.
    if (step >= 0.00001f)
    {
        state.pendingTime += dtSim;
        const EmissionModule& emission = system.m_Modules->emission;
        if (!state.emissionStopped && emission.enabled && emission.data.rateOverDistance.GetScalar() > 0.0f)
        {
            // pendingTime already includes this frame. With a length of 5, a cycle time of 4.9 and
            // 0.3 pending, a looping system gets 0.2 and a non-looping one is held at 5.
            float t = state.pendingTime + state.cycleTime;
            t = settings.looping ? std::fmod(t, settings.lengthInSec) : std::min(settings.lengthInSec, t);
            const std::uint32_t k =
                EmissionModule::EmitOverDistance(state.emissionState, emission.data, state.emitterVelocity, t, dtSim, settings.lengthInSec);
            EmitOverTime(context, storage, k, k, t, dtSim, 0.0f);
        }
        UpdateStepped(context, storage, flags, step);
        // An analytic update has so far just recorded its emissions. They become particles here,
        // before UpdateBounds reads the count and positions.
        if ((flags & kParticleUpdateAnalytic) != 0)
            MaterializePendingEmissions(context, storage);
        system.UpdateBounds();
    }
    for (int i = 0; i < context.subEmitterTotal; ++i)
    {
        ShapeModule& childShape = context.subEmitterRecords[i].child->GetModules().shape;
        if (childShape.enabled)
            childShape.ReleaseMeshSource();
    }
    if (system.m_Modules->shape.enabled)
        system.m_Modules->shape.ReleaseMeshSource();
}

void ParticleSystem::ConsumeStartDelay(float& delay, float& dt)
{
    if (!(delay > 0.0f))
        return;
    delay -= dt;
    dt = delay < 0.0f ? -delay : 0.0f;
    delay = std::max(delay, 0.0f);
}

// Works off the pending time in passes of length d. Each pass advances the cycle, moves the
// existing particles and then emits, so particles born in a pass are not moved by that pass's full
// step as well.
void ParticleSystem::UpdateStepped(ParticleSystemUpdateContext& context, ParticleStorage& storage, std::uint32_t flags, float step)
{
    ParticleSystem& system = *context.system;
    ParticleSystemState& state = *context.state;
    const ParticleSystemReadOnlyState& settings = *context.settings;
    const bool fixed = (flags & kParticleUpdateFixedStep) != 0;
    const float duration = settings.lengthInSec;
    const float first = state.cycleTime;
    float p = state.pendingTime;
    // Fixed mode waits until a whole step has gathered. At a step of 0.02, 0.05 pending gives two
    // passes and leaves about 0.01 for the next frame; in variable mode a shorter third pass uses
    // it up.
    if (p < (fixed ? step : 0.000001f))
        return;
    float d = step;
    for (;;)
    {
        // A long backlog is worked off in coarser passes. With 12 s pending, a step of 0.02 and a
        // duration of 5, passes last 1 s until 5 s are left, since the middle case does not
        // shorten d, and then 0.02 s. The duration caps the raised lengths, though not a step that
        // is longer already.
        if (p > 10.0f)
            d = d > 1.0f ? d : std::min(duration, 1.0f);
        else if (p <= 5.0f)
            d = std::min(p, step);
        else
            d = d > 0.2f ? d : std::min(duration, 0.2f);
        const float c0 = state.cycleTime;
        float c1 = c0;
        // The cycle moves by just the part of the pass that lies beyond the start delay: a delay
        // of 0.05 in a pass of 0.1 advances it by 0.05. While the delay covers the pass, c1 stays
        // equal to c0.
        if (state.startDelayLeft < d)
        {
            state.AdvanceCycleTime(settings, d - state.startDelayLeft);
            c1 = state.cycleTime;
        }
        if (!settings.looping && c1 >= duration && !state.emissionStopped)
            system.StopEmitting(true);
        // In analytic mode the passes do not touch particles. Records of earlier emissions grow
        // older by d, and this pass's emission is recorded afterwards, so it does not receive the
        // whole pass as age.
        const bool analytic = (flags & kParticleUpdateAnalytic) != 0;
        if (analytic)
            for (PendingEmission& record : system.m_PendingEmissions)
                record.age += d;
        else
            UpdateStep(context, storage, 0, storage.GetCount(), d);
        if (!state.emissionStopped)
        {
            // Emission works with its own copy of the step, because the delay may use up part of
            // it while the time bookkeeping below still needs the full d.
            float e = d;
            if (first == 0.0f)
                ConsumeStartDelay(state.startDelayLeft, e);
            const EmissionModule& emission = system.m_Modules->emission;
            if (e > 0.0f && emission.enabled)
            {
                // The last argument of EmitOverTime below is the number of passes still to come at
                // this length. p has not been reduced yet, hence the minus one: 0.1 pending at
                // 0.02 leaves 4.
                std::uint32_t rate = 0;
                const std::uint32_t n = EmissionModule::EmitOverTime(state.emissionState, emission.data,
                                                                     d < duration ? c0 : c0 + 0.000001f, c1, duration, rate);
                if (analytic)
                    system.AddPendingEmission(rate, n, c1, e);
                else
                    EmitOverTime(context, storage, rate, n, c1, e, std::max(p / d - 1.0f, 0.0f));
            }
        }
        // Kept to detect that subtracting d changed nothing. A float near 2^24 cannot show a small
        // step, and without that test the loop would not end.
        const float before = state.pendingTime;
        p = before - d;
        state.pendingTime = p;
        if (!analytic && d <= p && system.m_Modules->externalForces.enabled)
            system.UpdateBounds();
        // Above 2^24 s a pass may no longer change the pending time.
        if (!(p < before) || !(p >= (fixed ? d : 0.000001f)))
            break;
    }
    // When no module needs sizes within the passes, one calculation after the last pass is enough,
    // and it also covers the particles emitted on the way.
    if (!NeedsLateSizeUpdate(*system.m_Modules))
        UpdateSizes(context, storage, 0, storage.GetCount());
}

namespace
{
// The early modules that run between the initial module and the ageing.
bool EarlyModulesBeyondInitialOn(const ParticleSystemModules& modules)
{
    return modules.externalForces.enabled || modules.rotation.enabled || modules.velocity.enabled || modules.noise.enabled ||
           modules.inheritVelocity.enabled || modules.force.enabled || modules.clampVelocity.enabled ||
           modules.rotationBySpeed.enabled || modules.customData.enabled;
}
} // namespace

// Carries the particles from first to end through one step: early modules, ageing and movement,
// late modules. A fast path merges the first two when it covers the whole storage and no other
// early module is on.
void ParticleSystem::UpdateStep(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt)
{
    ParticleSystemModules& modules = *context.system->m_Modules;
    Vector3f gravity;
    bool gravityAdds = false;
    // With the initial module alone before the ageing, its pass and the
    // ageing's run as one over the particles (each read from memory once).
    if (first == 0 && end == storage.GetCount() && first < end && !EarlyModulesBeyondInitialOn(modules) &&
        CanAgeWholeStepInOnePass(*context.settings, modules, storage) &&
        modules.initial.GetWholeStepGravity(*context.settings, *context.state, dt, gravity, gravityAdds))
    {
        // UpdateModulesEarly normally advances the shape's phases. The fast path does not call it,
        // so it must do so itself or moving shapes would stand still.
        if (modules.shape.enabled)
            modules.shape.AdvancePhases(*context.settings, *context.state, dt);
        Report(context, ParticleModuleCall::Initial);
        AgeWholeStepInOnePass(context, storage, dt, gravityAdds ? &gravity : nullptr);
    }
    else
    {
        UpdateModulesEarly(context, storage, first, end, dt, true);
        AgeAndIntegrate(context, storage, first, dt, nullptr);
    }
    UpdateModulesLate(context, storage, first, end, dt);
}

// Spreads a single step length over the per-particle buffer that the modules take. The shape's
// phases advance here and not in UpdateModulesEarlyWithSteps, so they also move on when there are
// no particles yet.
void ParticleSystem::UpdateModulesEarly(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                                        float dt, bool wholeStep)
{
    float* steps = StepBuffer(end);
    // Filled up to a multiple of four, so for an end of 5 slots 5 to 7 hold dt too and a read of
    // four steps at a time finds valid values.
    std::fill(steps + first, steps + ((end + 3) & ~size_t(3)), dt);
    if (wholeStep && context.system->m_Modules->shape.enabled)
        context.system->m_Modules->shape.AdvancePhases(*context.settings, *context.state, dt);
    UpdateModulesEarlyWithSteps(context, storage, first, end, steps, wholeStep);
}

// Applies the early modules in a fixed order, with a separate step length for each particle.
// Clamping comes after velocity, noise, inherited velocity and force, so it meets what those have
// set; moving it up would let their share escape the limit. The range test comes first, so an
// empty range reports no module calls.
void ParticleSystem::UpdateModulesEarlyWithSteps(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first,
                                                 size_t end, const float* steps, bool wholeStep)
{
    ParticleSystemModules& modules = *context.system->m_Modules;
    if (first >= end)
        return;
    Report(context, ParticleModuleCall::Initial);
    modules.initial.Update(*context.settings, *context.state, storage, first, end, steps, RotationModulesOn(modules));
    if (modules.externalForces.enabled)
    {
        Report(context, ParticleModuleCall::ExternalForces);
        modules.externalForces.ApplyForces(context.externalForces, *context.settings, *context.state, storage, first, end, steps);
    }
    if (modules.rotation.enabled)
    {
        Report(context, ParticleModuleCall::Rotation);
        modules.rotation.Update(storage, modules.initial.randomizeRotationDirection, first, end);
    }
    if (modules.velocity.enabled)
    {
        Report(context, ParticleModuleCall::Velocity);
        modules.velocity.Update(*context.settings, *context.state, storage, first, end, steps);
    }
    if (modules.noise.enabled)
    {
        Report(context, ParticleModuleCall::Noise);
        modules.noise.Update(*context.settings, storage, first, end, steps, wholeStep, context.state->cycleTime);
    }
    if (modules.inheritVelocity.enabled)
    {
        Report(context, ParticleModuleCall::InheritVelocity);
        modules.inheritVelocity.Update(*context.settings, *context.state, storage, first, end);
    }
    if (modules.force.enabled)
    {
        Report(context, ParticleModuleCall::Force);
        modules.force.Update(*context.settings, *context.state, storage, first, end, steps);
    }
    if (modules.clampVelocity.enabled)
    {
        Report(context, ParticleModuleCall::ClampVelocity);
        modules.clampVelocity.Update(*context.settings, *context.state, storage, first, end, steps);
    }
    if (modules.rotationBySpeed.enabled)
    {
        Report(context, ParticleModuleCall::RotationBySpeed);
        modules.rotationBySpeed.Update(storage, modules.initial.randomizeRotationDirection, first, end);
    }
    if (modules.customData.enabled)
    {
        Report(context, ParticleModuleCall::CustomData);
        modules.customData.Update(storage, first, end);
    }
}

// Runs after the ageing, which can shorten the storage. That is why the end is cut to the present
// count; without it the modules would work on slots that no longer hold particles.
void ParticleSystem::UpdateModulesLate(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                                       float dt)
{
    ParticleSystemModules& modules = *context.system->m_Modules;
    end = std::min(end, storage.GetCount());
    if (modules.collision.enabled)
    {
        Report(context, ParticleModuleCall::Collision);
        modules.collision.Update(context, storage, first, end, dt);
    }
    if (modules.trigger.enabled)
    {
        Report(context, ParticleModuleCall::Trigger);
        modules.trigger.Update(context, storage, first, end, dt);
    }
    if (modules.lights.enabled)
    {
        Report(context, ParticleModuleCall::Lights);
        modules.lights.UpdateLights(context, storage, first, end);
    }
    // If the trail module is off or in another mode while the history channel still exists, the
    // branch below resets the history of every particle, not just the range, so that old points do
    // not show when trails are turned on again.
    if (modules.trail.enabled && modules.trail.mode == 0)
    {
        Report(context, ParticleModuleCall::Trail);
        modules.trail.Update(*context.settings, *context.state, storage, first, end, dt);
    }
    else if (storage.Has(ParticleStorage::kHasTrailHistory))
        for (size_t i = 0; i < storage.GetCount(); ++i)
            storage.trailHistory.ResetParticle(i);
    if (NeedsLateSizeUpdate(modules))
        UpdateSizes(context, storage, first, end);
    if (modules.sub.enabled)
    {
        Report(context, ParticleModuleCall::Sub);
        SubModule::UpdateBirth(context, storage, first, end, nullptr, dt);
    }
}

// True when an enabled module needs sizes brought up to date in every step; UpdateStepped then
// leaves out its single calculation at the end. Lights count just when size affects their range,
// and drag just when it is not zero and is multiplied by size.
bool ParticleSystem::NeedsLateSizeUpdate(const ParticleSystemModules& modules)
{
    return (modules.clampVelocity.enabled && modules.clampVelocity.drag.GetScalar() != 0.0f &&
            modules.clampVelocity.multiplyDragByParticleSize) ||
           modules.collision.enabled || (modules.lights.enabled && modules.lights.sizeAffectsRange) ||
           (modules.trail.enabled && modules.trail.sizeAffectsLifetime) || modules.trigger.enabled;
}

void ParticleSystem::UpdateSizes(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end)
{
    // The size modules, then the noise's share of the size.
    Report(context, ParticleModuleCall::Sizes);
    const ParticleSystemModules& modules = *context.system->m_Modules;
    if (modules.size.enabled)
        modules.size.Update(storage, first, end);
    // The last argument says whether the size module has already written sizes in this pass.
    // ApplySizeAmount below is told the same about both size modules, which is why the order of
    // the three calls is fixed.
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.Update(storage, first, end, modules.size.enabled);
    if (modules.noise.enabled)
        modules.noise.ApplySizeAmount(storage, modules.size.enabled || modules.sizeBySpeed.enabled, first, end);
}

// --- preparation -------------------------------------------------------------------

void ParticleSystem::UpdateChannels()
{
    // Creates the optional channels that the enabled modules write to. UpdateWithContext calls it
    // before any step, and a module turned on without its channel here would find no storage.
    ParticleStorage& storage = *m_Particles;
    const ParticleSystemModules& modules = *m_Modules;
    bool rotation3D = modules.initial.rotation3D;
    bool size3D = modules.initial.size3D;
    // Separate axes in a module, or a shape that aligns particles to their direction, need all
    // three rotation channels even when the start rotation has one axis.
    rotation3D |= modules.shape.enabled && modules.shape.alignToDirection;
    rotation3D |= (modules.rotation.enabled && modules.rotation.separateAxes) ||
                  (modules.rotationBySpeed.enabled && modules.rotationBySpeed.separateAxes);
    if (RotationModulesOn(modules))
        storage.EnsureAngularVelocity();
    size3D |= (modules.size.enabled && modules.size.separateAxes) || (modules.sizeBySpeed.enabled && modules.sizeBySpeed.separateAxes);
    if (rotation3D)
        storage.Enable3DRotation();
    if (size3D)
        storage.Enable3DSize();
    if (modules.inheritVelocity.enabled && modules.inheritVelocity.m_Mode == 0 &&
        (modules.inheritVelocity.m_Curve.GetMode() == MinMaxCurveMode::Curve ||
         modules.inheritVelocity.m_Curve.GetMode() == MinMaxCurveMode::TwoCurves))
        storage.EnsureInheritedVelocity();
    if (modules.size.enabled || modules.sizeBySpeed.enabled)
        storage.EnsureSize();
    if (modules.noise.enabled && modules.noise.sizeAmount.GetScalar() > 0.0f)
    {
        storage.EnsureNoiseB();
        storage.EnsureSize();
    }
    // A constant modifier of exactly 1 changes nothing, so the channel is left out; any other
    // constant or a curve needs it.
    if (modules.velocity.enabled &&
        !(modules.velocity.speedModifier.GetMode() == MinMaxCurveMode::Constant && modules.velocity.speedModifier.GetScalar() == 1.0f))
        storage.EnsureSpeedModifier();
    if (modules.trail.enabled && modules.trail.mode == 0)
        storage.EnsureTrailHistory();
    if (modules.lights.enabled)
        storage.EnsureLightBits();
    if (modules.customData.enabled)
        for (int s = 0; s < 2; ++s)
            if (modules.customData.mode[s] != 0)
                storage.EnsureCustomData(s);
    if (modules.trail.enabled && modules.trail.splitSubEmitterRibbons)
        storage.EnsureRibbonId();
    // The extra axes are given up when neither a module nor a script uses them. Without the script
    // flags, values set by a script on a system with plain settings would be lost here.
    if (!size3D && !m_State->script3DSize)
        storage.Disable3DSize();
    if (!rotation3D && !m_State->script3DRotation)
        storage.Disable3DRotation();
}

// Decides how many collision rays each system may cast this frame. Quality below 1 gives one ray
// per particle outside the common budget; the other systems share the budget of the current
// quality setting, first evenly and then by giving out what is left.
void ParticleSystem::UpdateCollisionBudgets()
{
    dynamic_array<ParticleSystem*>* list = GetSystemList();
    if (list == nullptr)
        return;
    dynamic_array<ParticleSystem*> sharing(kMemTempAlloc);
    for (ParticleSystem* system : *list)
    {
        const CollisionModule& collision = system->m_Modules->collision;
        const std::int32_t q = collision.quality;
        if (q != system->m_CollisionQuality)
        {
            // With quality 2 the counter runs 4, 3, 2, 1 without rays and reaches 0 on the fifth
            // frame, which gets them; then it starts at 4 again. Other qualities have a period of
            // 0 and are considered in every frame.
            system->m_CollisionSkipPeriod = system->m_CollisionSkipCounter = q == 2 ? 4 : 0;
            system->m_CollisionQuality = q;
        }
        // Stored only when they change: the job reads the system's line.
        if (system->m_CollisionRayBudget != 0)
            system->m_CollisionRayBudget = 0;
        // An inactive system, or one sitting out this frame, stays out of the sharing list, so it
        // does not make the others' shares smaller. Its counter below still runs.
        if (collision.enabled && collision.type == 1 && system->m_CollisionSkipCounter == 0 && system->GetGameObjectPtr() != nullptr && system->GetGameObjectPtr()->IsActiveInHierarchy())
        {
            if (q < 1)
                system->m_CollisionRayBudget = std::int32_t(std::min<size_t>(system->GetParticleCount(), 0x7FFFFFFF));
            else
                sharing.push_back(system);
        }
        if (system->m_CollisionSkipCounter != 0)
            --system->m_CollisionSkipCounter;
        else if (system->m_CollisionSkipPeriod != 0)
            system->m_CollisionSkipCounter = system->m_CollisionSkipPeriod;
    }
    if (sharing.empty())
        return;
    std::int64_t budget = 0;
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        if (const QualitySetting* current = quality->FindCurrent())
            budget = current->particleRaycastBudget;
    budget = std::max<std::int64_t>(budget, 0);
    // For a budget of 100 and systems of 10, 50 and 80 particles the share is 33. They take 10, 33
    // and 33, which leaves 24 for the loop below.
    const std::int64_t share = budget / std::int64_t(sharing.size());
    if (share >= 1)
        for (ParticleSystem* system : sharing)
        {
            const std::int64_t given = std::min<std::int64_t>(share, std::int64_t(system->GetParticleCount()));
            system->m_CollisionRayBudget = std::int32_t(given);
            budget -= given;
        }
    // Gives the rest out in list order, up to one ray per particle: the 24 left become 17 for the
    // second system and 7 for the third. When there are fewer rays than systems the share is 0,
    // and this loop alone serves the first ones in the list.
    for (ParticleSystem* system : sharing)
    {
        const std::int64_t more =
            std::min<std::int64_t>(budget, std::int64_t(system->GetParticleCount()) - system->m_CollisionRayBudget);
        if (more <= 0)
            continue;
        system->m_CollisionRayBudget += std::int32_t(more);
        budget -= more;
    }
}

// Records the position and velocity of the nearest rigid body for the emitter velocity in
// UpdateWithContext. PrepareUpdate calls it ahead of the update, so the update itself can work
// from the copied values in the state.
void ParticleSystem::UpdateRigidbodyVelocity()
{
    ParticleSystemState& state = *m_State;
    bool found = false;
    // Outside play mode, or with the setting off, the type stays null. The walk is then skipped
    // and any body recorded earlier is marked invalid below.
    const RuntimeTypeRecord* bodyType =
        IsPlayMode() && m_Settings->useRigidbodyForVelocity ? FindRigidbodyType() : nullptr;
    if (m_GameObject != nullptr && bodyType != nullptr)
        for (Transform* t = m_GameObject->QueryTransform(); t != nullptr && !found; t = t->GetParent())
        {
            GameObject* go = t->GetGameObjectPtr();
            Vezoz::Component* body = go != nullptr ? go->QueryComponentByType(bodyType) : nullptr;
            if (body == nullptr)
                continue;
            // The walk starts at the system's own object and ends at the first body, usable or
            // not: an unusable one is not passed over in favour of a body further up.
            found = true;
            IPhysics* physics = GetIPhysics();
            if (physics == nullptr || physics->IsRigidbodyUnusableForVelocity(*body))
            {
                state.rigidbodyValid = false;
                break;
            }
            float v[3] = {0.0f, 0.0f, 0.0f};
            physics->GetRigidbodyVelocity(*body, v);
            state.rigidbodyVelocity = Vector3f(v[0], v[1], v[2]);
            const Vector3f p = t->GetPosition();
            // Has to be set before the two lines below overwrite the flag and the position it
            // reads. For a body just found, both positions are equal, so it counts as not having
            // moved; an old position would show up as a jump in the emitter's velocity.
            state.rigidbodyPreviousPosition = state.firstUpdate || !state.rigidbodyValid ? p : state.rigidbodyPosition;
            state.rigidbodyValid = true;
            state.rigidbodyPosition = p;
        }
    // Stored only when it changes: the line is read by the job.
    if (!found && state.rigidbodyValid)
        state.rigidbodyValid = false;
    if (m_Modules->inheritVelocity.enabled && m_Modules->inheritVelocity.m_Mode == 0)
        m_Particles->EnsureInheritedVelocity();
}
