/*
 * Carries a particle system component through its life: it builds and frees the four memory
 * blocks, starts and stops playing, and handles systems that have finished at the end of a frame.
 * Play and the script-emit path put a system on the registry's list, where each entry knows its
 * own index. EndUpdateAll waits for the listed systems' jobs, then takes off those that are empty
 * and no longer emitting and runs their stop actions. Settings, modules and state are shared with
 * the update job, so the code waits for that job before changing or freeing them. The last part
 * connects all this to the player loop, the transform dispatchers, mesh messages and scene
 * loading.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ParticleSystem, &Vezoz::Component::s_TypeRecord, "ParticleSystem", "", 198, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

namespace
{
// Handed to the particle storage together with the modules block, so the modules are destroyed
// through the storage and not by this component directly.
void DestroyModules(void* block, MemLabelId label)
{
    ParticleSystemModules* modules = static_cast<ParticleSystemModules*>(block);
    DeleteWithLabel(modules, label);
}

bool ProceduralCheckOfSettings(const ParticleSystemReadOnlyState& settings, const ParticleSystemModules& modules)
{
    return ParticleSystem::ProceduralCheck(settings, modules);
}

// Fits the closed-form update: constants, or curves the polynomial holds.
bool FitsPolynomial(const MinMaxCurve& curve)
{
    const MinMaxCurveMode mode = curve.GetMode();
    return mode == MinMaxCurveMode::Constant || mode == MinMaxCurveMode::TwoConstants || curve.IsPolynomialValid();
}

bool ActiveInHierarchy(const ParticleSystem& system)
{
    GameObject* go = system.GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees what
// was written before it was set. While it is null, stop action 2 destroys nothing.
std::atomic<ParticleSystemDestroyFunction> s_DestroyFunction{nullptr};
// Both handles are -1 until start-up registers them, and again after cleanup; code that uses them
// tests for that first.
TransformChangeSystemHandle s_TRSSystem = -1;
TransformHierarchyChangeSystemHandle s_HierarchySystem = -1;

void OnHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // A change arrives as a hierarchy and an index into it, and the hierarchy's transforms
        // array turns that pair into the Transform. Entries without either are skipped.
        Transform* transform = accesses[i].hierarchy != nullptr ? accesses[i].hierarchy->transforms[accesses[i].index] : nullptr;
        if (transform != nullptr)
            ParticleSystem::HierarchyChanged(&transform, 1);
    }
}

double GameTime()
{
    return GetParticleSystemTime().gameTime;
}
}

ParticleSystem::ParticleSystem(MemLabelId label)
    : Vezoz::Component(label), m_Particles(nullptr), m_Settings(nullptr), m_State(nullptr), m_Modules(nullptr)
{
    try
    {
        m_State = NewWithLabel<ParticleSystemState>(label, alignof(ParticleSystemState));
        m_Settings = NewWithLabel<ParticleSystemReadOnlyState>(label, 8, label);
        m_Modules = NewWithLabel<ParticleSystemModules>(label, 16, label);
        m_Particles = ParticleStorage::Create(label);
        // From here on the storage owns the modules block, and FreeBlocks must not delete it
        // separately.
        m_Particles->AttachSharedBlock(m_Modules, &DestroyModules);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor threw, so the blocks made so
        // far are freed here. The nulls from the initialiser list mark those not yet created.
        FreeBlocks();
        throw;
    }
}

// Ownership of the modules depends on how far construction came. With a storage, releasing it
// takes the modules along through DestroyModules; without one they are still this object's own and
// are deleted directly. Doing both would free them twice.
void ParticleSystem::FreeBlocks()
{
    const MemLabelId label = GetMemoryLabel();
    DeleteWithLabel(m_State, label);
    DeleteWithLabel(m_Settings, label);
    if (m_Particles != nullptr)
        ParticleStorage::Release(m_Particles, label);
    else
        DeleteWithLabel(m_Modules, label);
    m_Particles = nullptr;
    m_Modules = nullptr;
}

ParticleSystem::~ParticleSystem()
{
    // The job works on the blocks freed below, so it must have ended first. Its results are not
    // applied, since nothing will read them.
    if (m_JobPending)
        SyncFence(m_UpdateFence);
    DeleteLoneUpdateTree(m_LoneUpdateTree);
    // Leaves the list while the object is still whole; otherwise the list would keep a pointer to
    // a destroyed system.
    RemoveFromList();
    FreeBlocks();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_Settings->CheckConsistency();
    m_Modules->shape.CheckConsistency();
    // Takes the duration from the settings, which is why the settings are checked before it.
    m_Modules->emission.CheckConsistency(m_Settings->lengthInSec);
    m_Modules->uv.CheckConsistency();
    m_Modules->customData.CheckConsistency();
}

void ParticleSystem::CleanupBeforeDestroy()
{
    // The job may be reading the mesh and light data that the next lines let go of.
    SyncJobs(*this, false);
    m_Modules->shape.DetachFromMesh();
    m_Modules->shape.ClearCachedMesh();
    m_Modules->lights.Cleanup();
    Super::CleanupBeforeDestroy();
}

void ParticleSystem::ResetToDefaults()
{
    SyncJobs(*this, false);
    m_Settings->Reset();
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
    {
        // Draws one number from the generator shared through the registry and writes the advanced
        // state back; without the write-back the next system would draw the same seed. With no
        // registry, the seed stays as Reset left it.
        ParticleRandom random{registry->random.x, registry->random.y, registry->random.z, registry->random.w};
        m_Settings->randomSeed = std::int32_t(random.Next());
        registry->random = {random.x, random.y, random.z, random.w};
    }
    m_Modules->Reset();
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading overwrites settings and modules that a pending job may be using, so only that
    // direction has to wait.
    if (transfer.IsReading())
        SyncJobs(*this, false);
    TransferParticleSystem(transfer, *m_Settings, *m_Modules, *m_State, &ProceduralCheckOfSettings);
}

void ParticleSystem::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // In modes 16 and 0, or on an inactive object, nothing below runs: no seeding, no play on
    // awake and no place on the list.
    if (mode == 16 || mode == 0 || m_GameObject == nullptr || !m_GameObject->IsActiveInHierarchy())
        return;
    m_Modules->initial.SetRandomSeed(*m_Settings);
    // Reseeds, and joins the users of a mesh source so edits reach it.
    m_Modules->shape.AwakeAfterLoad(this, *m_Settings);
    m_Modules->force.SetRandomSeed(*m_Settings);
    m_Modules->collision.SetRandomSeed(*m_Settings);
    m_Modules->lights.SeedRandom(std::uint32_t(m_Settings->randomSeed));
    m_Modules->noise.ResetScroll();
    m_State->maxScriptSize = 0.0f;
    m_State->scriptModified = m_State->script3DRotation = m_State->script3DSize = false;
    if (IsPlayMode() && m_Settings->playOnAwake)
        Play(true);
    // A system with no particles that is not playing needs no per-frame work and stays off the
    // list.
    if (m_Particles->GetCount() == 0 && !IsPlaying())
        return;
    AddToList();
}

void ParticleSystem::Deactivate(int mode)
{
    Super::Deactivate(mode);
    SyncJobs(*this, true);
    m_State->needsRestart = true;
    // Has to be set before FinishStop, which resets playState and releases the lights only when
    // emission has stopped. needsRestart makes the next Play start a new cycle instead of
    // resuming.
    m_State->emissionStopped = true;
    m_State->stopTime = GameTime();
    FinishStop();
    RemoveFromList();
    SetTransformInterests(false);
}

void ParticleSystem::SetTransformInterests(bool on)
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->QueryTransform() : nullptr;
    const TransformAccess access = transform != nullptr ? transform->GetTransformAccessNoSync() : TransformAccess();
    TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (access.hierarchy == nullptr || hierarchy == nullptr || changes == nullptr || s_HierarchySystem == -1 || s_TRSSystem == -1)
        return;
    // Both dispatchers are switched together below, so asking one of them answers for both, and a
    // repeated call changes nothing.
    if (hierarchy->IsSystemInterested(*access.hierarchy, access.index, s_HierarchySystem) == on)
        return;
    changes->SetSystemInterested(*access.hierarchy, access.index, s_TRSSystem, on);
    hierarchy->SetSystemInterested(*access.hierarchy, access.index, s_HierarchySystem, on);
}

std::uint64_t ParticleSystem::GetTRSInterestMask()
{
    // The handle is a bit position: handle 3 gives mask 8. An unregistered system gives 0, which
    // also avoids shifting by -1.
    return s_TRSSystem >= 0 ? std::uint64_t(1) << s_TRSSystem : 0;
}

// --- the list -------------------------------------------------------------

dynamic_array<ParticleSystem*>* ParticleSystem::GetSystemList()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    return registry != nullptr ? &registry->systems : nullptr;
}

void ParticleSystem::AddToList()
{
    dynamic_array<ParticleSystem*>* list = GetSystemList();
    // An index other than -1 means the system is already listed, so callers may add it repeatedly
    // without making duplicates.
    if (list == nullptr || m_ListIndex != -1)
        return;
    m_ListIndex = std::int32_t(list->size());
    list->push_back(this);
}

// Removes in constant time by moving the last entry into the gap, so list order is not kept. From
// [A, B, C, D], removing B puts D in slot 1, sets D's index to 1 and leaves [A, D, C]. Code that
// walks the live list while removing would therefore miss the moved entry.
void ParticleSystem::RemoveFromList()
{
    dynamic_array<ParticleSystem*>* list = GetSystemList();
    if (list == nullptr || m_ListIndex == -1)
        return;
    const size_t index = size_t(m_ListIndex);
    m_ListIndex = -1;
    ParticleSystem* last = list->back();
    (*list)[index] = last;
    // When this system is itself the last entry, its index must keep the -1 set above.
    if (last != this)
        last->m_ListIndex = std::int32_t(index);
    list->pop_back();
}

// --- play states ----------------------------------------------------------

void ParticleSystem::ResetSeeds()
{
    ResetOwnSeeds();
    if (!m_Modules->sub.enabled)
        return;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    m_Modules->sub.GetSubEmitters(children);
    // Children get only their own reset, not their children's, so sub-emitters that refer to each
    // other cannot recurse without end. A system listed as its own sub-emitter is skipped, having
    // been reset already.
    for (ParticleSystem* child : children)
        if (child != this)
            child->ResetOwnSeeds();
}

void ParticleSystem::ResetOwnSeeds()
{
    // Without autoRandomSeed the stored seed is used again, so each restart repeats the same
    // random sequence.
    std::uint32_t seed = std::uint32_t(m_Settings->randomSeed);
    if (m_Settings->autoRandomSeed)
        if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        {
            ParticleRandom random{registry->random.x, registry->random.y, registry->random.z, registry->random.w};
            seed = random.Next();
            registry->random = {random.x, random.y, random.z, random.w};
            // The new seed is stored before the modules are seeded, because most of them read it
            // from the settings and not from the local variable.
            m_Settings->randomSeed = std::int32_t(seed);
        }
    m_State->emissionState.Reset(seed);
    m_Modules->initial.SetRandomSeed(*m_Settings);
    // Reseeds, and joins the users of a mesh source so edits reach it.
    m_Modules->shape.AwakeAfterLoad(this, *m_Settings);
    m_Modules->force.SetRandomSeed(*m_Settings);
    m_Modules->collision.SetRandomSeed(*m_Settings);
    m_Modules->lights.SeedRandom(seed);
    // A restarted system finds its contacts afresh.
    m_Modules->collision.ClearCache();
    m_Modules->noise.ResetScroll();
}

void ParticleSystem::EvaluateStartDelay()
{
    // Uses a generator of its own, seeded afresh, so evaluating again under the same seed gives
    // the same random factor and disturbs no other random sequence. On a restart it must follow
    // ResetSeeds, which may replace the seed.
    ParticleRandom random;
    random.Seed(std::uint32_t(m_Settings->randomSeed));
    m_State->startDelayLeft = m_Settings->startDelay.Evaluate(0.0f, random.Get01());
}

void ParticleSystem::Play(bool withPrewarm)
{
    if (!ActiveInHierarchy(*this))
        return;
    SyncJobs(*this, false);
    EnsureCapacity();
    ParticleSystemState& state = *m_State;
    // A sub-emitter is only marked as playing and listed. It skips seeding, start delay and
    // prewarm, and if it is already playing nothing changes.
    if (state.isSubEmitter)
    {
        if (state.playState == 1)
            return;
        state.playState = 1;
        state.needsRestart = true;
        state.transformRefreshPending = true;
        AddToList();
        return;
    }
    // Only a system flagged for restart goes back to cycle time 0 with new seeds; otherwise Play
    // resumes where the system stood.
    if (state.needsRestart)
    {
        state.playState = 1;
        state.cycleTime = 0.0f;
        state.loopCount = 0;
        state.scriptModified = state.script3DRotation = state.script3DSize = false;
        state.proceduralUpdate = ProceduralCheck();
        state.pendingTime = 0.0f;
        ResetSeeds();
        // A prewarmed system has no start delay: it starts as if it had
        // run a whole cycle already.
        if (!m_Settings->prewarm)
            EvaluateStartDelay();
        else
            state.startDelayLeft = 0.0f;
        // With withPrewarm false, a prewarmed system still loses its start delay but is not
        // simulated ahead.
        if (withPrewarm && m_Settings->prewarm)
            PrewarmOnPlay();
    }
    if (!ActiveInHierarchy(*this))
        return;
    state.playState = 1;
    state.emissionStopped = false;
    state.firstUpdate = true;
    state.startTime = GameTime();
    UpdateTransformData();
    SetTransformInterests(true);
    if (state.needsRestart && state.proceduralUpdate && !state.scriptModified)
        UpdateBounds();
    if (!state.culled)
        AddToList();
    else
    {
        if (ParticleSystemRenderer* renderer = FindRenderer())
            renderer->SetRendering(true);
        Cull();
    }
}

void ParticleSystem::PlayHierarchy(Transform& transform, bool withChildren)
{
    // Holds the sub-emitters named by the systems met so far, not the systems already walked. A
    // parent is handled before its children, so a sub-emitter placed below its owner is in here by
    // the time the walk reaches it.
    dynamic_array<ParticleSystem*> visited(kMemTempAlloc);
    visited.reserve(32);
    struct Walk
    {
        static void Run(Transform& t, bool children, dynamic_array<ParticleSystem*>& visited)
        {
            GameObject* go = t.GetGameObjectPtr();
            ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
            // An inactive object's own system is passed over, but the walk still goes on to its
            // children.
            if (system != nullptr && go->IsActiveInHierarchy())
            {
                // Sub-emitters of a played system are refreshed, not played.
                if (system->m_Modules->sub.enabled)
                {
                    dynamic_array<ParticleSystem*> subs(kMemTempAlloc);
                    system->m_Modules->sub.GetSubEmitters(subs);
                    visited.insert(visited.end(), subs.begin(), subs.end());
                }
                const bool isVisited = std::find(visited.begin(), visited.end(), system) != visited.end();
                SyncJobs(*system, false);
                if (!isVisited)
                    system->Play(true);
                else
                {
                    system->UpdateTransformData();
                    system->SetTransformInterests(true);
                }
            }
            if (children)
                for (size_t i = 0; i < t.GetChildrenCount(); ++i)
                    Run(*t.GetChild(int(i)), children, visited);
        }
    };
    Walk::Run(transform, withChildren, visited);
}

// With clearIfDone false the particles are removed at once. With true, living particles play out:
// FinishStop runs here only if none are left, and otherwise EndUpdateAll finishes the system once
// its count reaches 0.
void ParticleSystem::StopEmitting(bool clearIfDone)
{
    m_State->needsRestart = true;
    m_State->emissionStopped = true;
    m_State->stopTime = GameTime();
    if (!clearIfDone || m_Particles->GetCount() == 0)
        FinishStop();
}

// Also works as a plain clear. If emission has not been stopped, the particles go but playState
// and the lights stay as they are.
void ParticleSystem::FinishStop()
{
    ClearParticles();
    if (m_State->emissionStopped)
    {
        m_State->playState = 0;
        m_Modules->lights.ReleaseLights();
    }
    m_State->proceduralUpdate = ProceduralCheck();
    UpdateBounds();
}

void ParticleSystem::ClearParticles()
{
    m_Particles->SetSize(0);
    m_Particles->collisionEvents.resize_uninitialized(0);
    // Emissions still pending here would otherwise be turned into particles by a later update,
    // after the clear.
    m_PendingEmissions.resize_uninitialized(0);
    m_State->startTime = 0.0;
    m_State->stopTime = 0.0;
    m_State->ringIndex = 0;
}

// Judges by the clock alone, without looking at particles. With length 5, lifetime 2, start time
// 10 and cycle time 1, a non-looping system is alive up to time 16, where 6 + 1 equals 5 + 2. One
// that stopped emitting at 12 lives until 14. A looping system that still emits does not expire,
// nor does one with infinite lifetime.
bool ParticleSystem::IsAliveByTime(double now) const
{
    const float lifetime = m_Modules->initial.startLifetime.GetScalar();
    if (!m_Settings->looping && (now - m_State->startTime) + m_State->cycleTime > double(m_Settings->lengthInSec) + lifetime)
        return false;
    if (m_State->emissionStopped && now - m_State->stopTime > lifetime)
        return false;
    return true;
}

bool ParticleSystem::IsPlaying() const
{
    // A culled system is off the list and its playState can lag behind, so the clock decides
    // whether its life has run out in the meantime.
    if (m_State->culled)
        return IsAliveByTime(GameTime()) && m_State->playState == 1;
    return m_State->playState == 1;
}

bool ParticleSystem::IsStopped() const
{
    if (m_State->culled)
        return !IsAliveByTime(GameTime()) || m_State->playState == 0;
    // A playState other than 0 and 1 is neither playing nor stopped, so for a system that is not
    // culled this is not simply the opposite of IsPlaying.
    return m_State->playState == 0;
}

void ParticleSystem::StartForScriptEmit()
{
    if (!ActiveInHierarchy(*this))
        return;
    if (m_State->playState != 1)
    {
        m_State->playState = 1;
        // Playing with emission stopped: the system's own emission stays off, and EndUpdateAll
        // takes it off the list when the emitted particles have died.
        m_State->emissionStopped = true;
        m_State->firstUpdate = true;
        if (!m_State->isSubEmitter && m_State->needsRestart)
            ResetSeeds();
        SetTransformInterests(true);
        m_State->proceduralUpdate = ProceduralCheck();
    }
    AddToList();
}

bool ParticleSystem::ProceduralCheck() const
{
    return ProceduralCheck(*m_Settings, *m_Modules);
}

// The closed form needs a particle's state to follow from its birth values and age alone. Each
// test rules out a setting that breaks this or needs work at every step, and one such setting is
// enough to answer false.
bool ParticleSystem::ProceduralCheck(const ParticleSystemReadOnlyState& settings, const ParticleSystemModules& modules)
{
    if (settings.moveWithTransform != 0 || settings.stopAction != 0)
        return false;
    // Emission over distance depends on the path the emitter takes, which elapsed time alone does
    // not give.
    if (modules.emission.data.rateOverDistance.GetScalar() != 0.0f)
        return false;
    if (modules.externalForces.enabled || modules.clampVelocity.enabled || modules.rotationBySpeed.enabled ||
        modules.collision.enabled || modules.trigger.enabled || modules.sub.enabled || modules.noise.enabled)
        return false;
    if (modules.trail.enabled && modules.trail.mode == 0)
        return false;
    // Gravity has to be a constant, and an infinite start lifetime is refused as well.
    if (modules.initial.enabled &&
        (modules.initial.gravityModifier.GetMode() != MinMaxCurveMode::Constant ||
         modules.initial.startLifetime.GetScalar() == __builtin_inff()))
        return false;
    if (modules.shape.enabled)
    {
        const std::int32_t type = modules.shape.type;
        if ((type == 4 || type == 8 || type == 10 || type == 17) && modules.shape.arc.mode != 0)
            return false;
        if (type == 12 && modules.shape.radius.mode != 0)
            return false;
    }
    // The x and y curves matter only with separateAxes; without it, a curve there that does not
    // fit is ignored.
    if (modules.rotation.enabled &&
        (!FitsPolynomial(modules.rotation.z) ||
         (modules.rotation.separateAxes && (!FitsPolynomial(modules.rotation.x) || !FitsPolynomial(modules.rotation.y)))))
        return false;
    // Orbital and radial speeds act relative to the particle's current position, so they must be
    // zero even when x, y and z all fit.
    if (modules.velocity.enabled &&
        (!FitsPolynomial(modules.velocity.x) || !FitsPolynomial(modules.velocity.y) || !FitsPolynomial(modules.velocity.z) ||
         modules.velocity.orbitalX.GetScalar() != 0.0f || modules.velocity.orbitalY.GetScalar() != 0.0f ||
         modules.velocity.orbitalZ.GetScalar() != 0.0f || modules.velocity.radial.GetScalar() != 0.0f))
        return false;
    if (modules.force.enabled &&
        (!FitsPolynomial(modules.force.x) || !FitsPolynomial(modules.force.y) || !FitsPolynomial(modules.force.z) ||
         modules.force.randomizePerFrame))
        return false;
    return true;
}

void ParticleSystem::HierarchyChanged(Transform* const* transforms, size_t count)
{
    struct Copy
    {
        static void Below(Transform& t, bool playOnAwake)
        {
            for (size_t i = 0; i < t.GetChildrenCount(); ++i)
            {
                Transform& child = *t.GetChild(int(i));
                GameObject* go = child.GetGameObjectPtr();
                ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
                // The copy stops at the first child without a particle system, so systems further
                // below such a gap keep their own value. Along an unbroken chain every level gets
                // the value of the changed transform's system.
                if (system == nullptr)
                    continue;
                system->GetSettings().playOnAwake = playOnAwake;
                Below(child, playOnAwake);
            }
        }
    };
    for (size_t i = 0; i < count; ++i)
    {
        GameObject* go = transforms[i] != nullptr ? transforms[i]->GetGameObjectPtr() : nullptr;
        ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
        if (system != nullptr)
            Copy::Below(*transforms[i], system->GetSettings().playOnAwake);
    }
}

// --- end of the frame ------------------------------------------------------

void ParticleSystem::EndUpdateAll()
{
    dynamic_array<ParticleSystem*>* list = GetSystemList();
    // Without a playing system there is no snapshot to take.
    if (list == nullptr || list->empty())
        return;
    // A stop action may destroy, deactivate or message anything, including
    // other listed systems: every system is synchronised first and the walk
    // runs over a snapshot, each entry checked against the live list.
    // Each system's lines asked for a few systems ahead: the workers wrote
    // most of them, and the finished check below reads them again.
    constexpr size_t kAhead = 4;
    // Prefetching runs in two stages. At i = 0 the object of system 8 is requested, and the lines
    // reached through system 4's pointers; system 4's own object was requested four rounds before
    // its pointers are needed, except for the first few entries.
    for (size_t i = 0; i < list->size(); ++i)
    {
        if (i + 2 * kAhead < list->size())
            __builtin_prefetch((*list)[i + 2 * kAhead]);
        if (i + kAhead < list->size())
            (*list)[i + kAhead]->PrefetchForFrameEnd();
        SyncJobs(*(*list)[i], false);
    }
    struct Entry
    {
        // An id can still be looked up after its object is gone, whereas the pointer would then
        // dangle.
        InstanceID id;
        ParticleSystem* system;
    };
    dynamic_array<Entry> snapshot(kMemTempAlloc);
    snapshot.reserve(list->size());
    for (ParticleSystem* system : *list)
        snapshot.push_back(Entry{system->GetInstanceID(), system});
    // Until the first finished system is handled nothing can have changed
    // the list or destroyed a system: the snapshot's pointers are the
    // objects the ids name.
    bool handledOne = false;
    for (const Entry& entry : snapshot)
    {
        // Once a system has been handled, the pointers are no longer relied on and the id is
        // looked up; a destroyed system gives null.
        ParticleSystem* system = handledOne ? dynamic_cast<ParticleSystem*>(FindObjectInRegistry(entry.id)) : entry.system;
        // An index of -1 means an earlier stop action already took this system off the list, so it
        // is not finished a second time.
        if (system == nullptr || system->m_ListIndex == -1)
            continue;
        if (system->m_Particles->GetCount() != 0 || !system->m_State->emissionStopped)
            continue;
        handledOne = true;
        system->m_State->playState = 0;
        system->m_Modules->lights.ReleaseLights();
        // This reorders the live list, which the snapshot is not affected by.
        system->RemoveFromList();
        const std::int32_t action = system->m_Settings->stopAction;
        // The system has already been stopped and unlisted here; sub-emitters, and systems outside
        // play mode, just get no stop action.
        if (action == 0 || system->m_State->isSubEmitter || !IsPlayMode())
            continue;
        GameObject* go = system->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        // The action may destroy the system, so nothing after it in this pass touches the system
        // again.
        switch (action)
        {
            case 1:
                go->Deactivate(0);
                break;
            case 2:
                if (ParticleSystemDestroyFunction destroy = s_DestroyFunction.load(std::memory_order_acquire))
                    destroy(go, -100.0f);
                break;
            case 3:
            {
                MessageData data;
                system->SendMessageAny(kMsgOnParticleSystemStopped, data);
                break;
            }
            default:
            {
                const LogEntry entry = MakeLogEntry("Unexpected ParticleSystemStopAction", 1, 0, system->GetInstanceID());
                ReportLogEntry(entry);
                break;
            }
        }
    }
}

// --- start-up ----------------------------------------------------------------

namespace
{
// The engine's view of the particle module: cameras wait for the systems
// before they read particles.
class ParticlesModule : public IParticleSystem
{
public:
    void SyncAllSystems() override { ParticleSystem::SyncAllSystems(); }
};
ParticlesModule s_ParticlesModule;

const char* const kBeginUpdateAll = "PreLateUpdate/ParticleSystemBeginUpdateAll";
const char* const kEndUpdateAll = "PostLateUpdate/ParticleSystemEndUpdateAll";

// A scene just loaded has its systems advanced at once, one whole frame.
void UpdateAfterSceneLoad(int)
{
    ParticleSystem::BeginUpdateAll(1.0f);
    // Waits for the jobs just scheduled, so their results are applied before the callback returns.
    ParticleSystem::EndUpdateAll();
}

// The shape module hears its mesh through the system: an edit rebuilds the
// primitive table, a deletion forgets the mesh. A running job may still
// read the table.
ShapeModule* ShapeHearing(void* receiver, const MessageData& data)
{
    // The receiver was passed as an Object turned into void*, so it goes back through Object
    // before the downcast; a direct cast would skip any pointer adjustment.
    ParticleSystem& system = *static_cast<ParticleSystem*>(static_cast<Object*>(receiver));
    ShapeModule& shape = system.GetModules().shape;
    // Messages about other meshes are turned away before the wait, so they do not stall on the
    // job.
    if (shape.cachedMesh == nullptr || data.value.pointerValue != static_cast<void*>(shape.cachedMesh))
        return nullptr;
    ParticleSystem::SyncJobs(system, false);
    return &shape;
}
void OnShapeMeshChanged(void* receiver, int, MessageData& data)
{
    if (ShapeModule* shape = ShapeHearing(receiver, data))
        shape->BuildPrimitiveTable();
}
void OnShapeMeshDeleted(void* receiver, int, MessageData& data)
{
    if (ShapeModule* shape = ShapeHearing(receiver, data))
        shape->ClearCachedMesh();
}

void ParticleSystemStaticInitialize()
{
    ParticleModuleStartup();
    RegisterParticleSystemScriptBindings();
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        s_TRSSystem = changes->RegisterSystem("gParticleSystemTRSInterest", 7);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        s_HierarchySystem = hierarchy->RegisterSystem("gParticleSystemHierarchyInterest", kHierarchyChildrenChanged, &OnHierarchyChanged);
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(ParticleSystem::GetTypeStatic(), kMsgOnDidModifyMeshDelete, &OnShapeMeshDeleted, nullptr);
    messages.RegisterMessageCallback(ParticleSystem::GetTypeStatic(), kMsgOnDidModifyMesh, &OnShapeMeshChanged, nullptr);
    SetPlayerLoopSystemCallback(kBeginUpdateAll, &ParticleSystem::BeginUpdateAllCallback);
    SetPlayerLoopSystemCallback(kEndUpdateAll, &ParticleSystem::EndUpdateAllCallback);
    SetParticlesModule(&s_ParticlesModule);
    GlobalCallbackList<kGlobalCallbackDidLoadScene>::Type& sceneLoaded = GetGlobalCallbacks().Get<kGlobalCallbackDidLoadScene>();
    // Unregistering first keeps a single registration even if start-up runs more than once.
    sceneLoaded.Unregister(&UpdateAfterSceneLoad);
    sceneLoaded.Register(&UpdateAfterSceneLoad);
    // Clips animate systems only when an animation module is present.
    CreateParticleSystemPropertyBinding();
}

void ParticleSystemStaticCleanup()
{
    // Clears the slot only if it still holds this module, leaving another one set in the meantime
    // in place.
    if (GetParticlesModule() == &s_ParticlesModule)
        SetParticlesModule(nullptr);
    SetPlayerLoopSystemCallback(kBeginUpdateAll, nullptr);
    SetPlayerLoopSystemCallback(kEndUpdateAll, nullptr);
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadScene>().Unregister(&UpdateAfterSceneLoad);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch(); changes != nullptr && s_TRSSystem != -1)
        changes->UnregisterSystem(s_TRSSystem);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_HierarchySystem != -1)
        hierarchy->UnregisterSystem(s_HierarchySystem);
    // With the handles back at -1, SetTransformInterests does nothing and GetTRSInterestMask
    // answers 0.
    s_TRSSystem = -1;
    s_HierarchySystem = -1;
    DestroyParticleSystemPropertyBinding();
    ParticleModuleShutdown();
}
}

void SetParticleSystemDestroyFunction(ParticleSystemDestroyFunction destroy)
{
    s_DestroyFunction.store(destroy, std::memory_order_release);
}

ParticleSystemDestroyFunction GetParticleSystemDestroyFunction()
{
    return s_DestroyFunction.load(std::memory_order_acquire);
}

void RegisterParticleSystemType()
{
    // Start-up and cleanup are not called here; they are passed along with the type as its
    // callbacks.
    RegisterTypeWithModule(ParticleSystem::s_TypeRecord, "ParticleSystem", ProduceHelper<ParticleSystem>,
                           &ParticleSystemStaticInitialize, nullptr, &ParticleSystemStaticCleanup);
}
