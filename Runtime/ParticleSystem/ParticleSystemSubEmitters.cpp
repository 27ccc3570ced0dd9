// Sub-emitters: the children marked out of the normal update, the records
// and contexts of one frame's children, the jobs of a root and its children
// (each after its deepest parent), the triggers of a parent particle's
// events and the spawn of the requested particles with their catch-up.

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>

#include <emmintrin.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/SubEmitterTriggers.h"

// The contexts of one root's updates, kept until its last job has ended:
// a parent's records name its children's contexts, and a child's context
// replaced by a deeper place must outlive the records still naming it.
struct ParticleUpdateTree
{
    std::atomic<int> pendingJobs{0};
    // The root's context comes with its tree: one allocation per root.
    ParticleSystemUpdateContext root;
    // Most trees are a root without sub-emitters: their list needs no
    // allocation of its own.
    ParticleSystemUpdateContext* firstContexts[4];
    dynamic_array<ParticleSystemUpdateContext*> contexts{firstContexts, 0, 4, kMemTempJobAlloc};
    // A lone root's tree is its system's, kept for its next frame.
    bool keptBySystem = false;
};

namespace
{
typedef ParticleStorage S;

void FreeSubEmitterTree(ParticleUpdateTree* tree)
{
    for (ParticleSystemUpdateContext* context : tree->contexts)
    {
        ParticleSystem::ReleaseSubEmitterRecords(*context);
        if (context != &tree->root)
            DeleteWithLabel(context, kMemTempJobAlloc);
    }
    if (!tree->keptBySystem)
    {
        DeleteWithLabel(tree, kMemTempJobAlloc);
        return;
    }
    // Left as a new one would be: what the update took from job memory is
    // given back now, as with a tree of its own.
    tree->~ParticleUpdateTree();
    new (tree) ParticleUpdateTree();
    tree->keptBySystem = true;
}

void FinishTreeJob(ParticleUpdateTree* tree)
{
    if (tree->pendingJobs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeSubEmitterTree(tree);
}

void SubEmitterUpdateJob(void* userData)
{
    ParticleSystemUpdateContext* context = static_cast<ParticleSystemUpdateContext*>(userData);
    ParticleSystem::UpdateWithContext(*context, 0, context->system->GetCollisionRayBudget());
    FinishTreeJob(context->tree);
}

bool SubEmitterQueriesPhysics(const ParticleSystemModules& modules)
{
    return modules.trigger.enabled || (modules.collision.enabled && modules.collision.type == 1);
}

// context: a new one in job memory, or the tree's root.
ParticleSystemUpdateContext* NewSubEmitterContext(ParticleSystem& system, float dt, ParticleUpdateTree* tree,
                                                  ParticleSystemUpdateContext* context = nullptr)
{
    if (context == nullptr)
        context = NewWithLabel<ParticleSystemUpdateContext>(kMemTempJobAlloc, 8);
    context->system = &system;
    context->settings = &system.GetSettings();
    context->state = &system.GetState();
    context->dt = dt;
    context->tree = tree;
    tree->contexts.push_back(context);
    ParticleSystem::PrepareUpdate(*context);
    return context;
}

// The entry of the list that holds child's live context, or -1.
std::ptrdiff_t FindLiveSubEmitterEntry(const dynamic_array<ParticleUpdateHierarchyEntry>& list, const ParticleSystem* child)
{
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].system == child && list[i].context != nullptr)
            return std::ptrdiff_t(i);
    return -1;
}

void MarkSubEmittersFrom(ParticleSystem& system, dynamic_array<ParticleSystem*>& path)
{
    if (!system.GetModules().sub.enabled)
        return;
    path.push_back(&system);
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    system.GetModules().sub.GetSubEmitters(children);
    for (ParticleSystem* child : children)
    {
        ParticleSystemState& state = child->GetState();
        state.emissionStopped = true;
        state.scriptModified = true;
        state.isSubEmitter = true;
        // A chain that comes back to a system on its way is followed once.
        if (child->GetListIndex() < 0 && std::find(path.begin(), path.end(), child) == path.end())
            MarkSubEmittersFrom(*child, path);
    }
    path.pop_back();
}

bool SubEmitterChildIsOnPath(const dynamic_array<ParticleUpdateHierarchyEntry>& list, const ParticleSystem* parent,
                             const ParticleSystem* child)
{
    // Walk up from parent through the entries' parents.
    const ParticleSystem* at = parent;
    for (size_t guard = 0; at != nullptr && guard <= list.size(); ++guard)
    {
        if (at == child)
            return true;
        const std::ptrdiff_t k = FindLiveSubEmitterEntry(list, at);
        at = k >= 0 ? list[size_t(k)].parent : nullptr;
    }
    return false;
}

} // namespace

// --- marking and records -----------------------------------------------------------

void ParticleSystem::MarkSubEmitters(ParticleSystem& system)
{
    dynamic_array<ParticleSystem*> path(kMemTempAlloc);
    MarkSubEmittersFrom(system, path);
}

void ParticleSystem::BuildSubEmitterRecords(ParticleSystemUpdateContext& context)
{
    ParticleSystem& system = *context.system;
    const SubModule& sub = system.m_Modules->sub;
    const int n = sub.GetSubEmittersCount();
    if (n <= 0)
        return;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    dynamic_array<std::int32_t> properties(kMemTempAlloc);
    dynamic_array<float> probabilities(kMemTempAlloc);
    children.resize_uninitialized(size_t(n));
    properties.resize_uninitialized(size_t(n));
    probabilities.resize_uninitialized(size_t(n));
    int counts[kSubEmitterTypeCount] = {};
    const int total = sub.GetSubEmitters(children.data(), properties.data(), probabilities.data(), counts);
    context.subEmitterTotal = total;
    for (int t = 0; t < kSubEmitterTypeCount; ++t)
        context.subEmitterCounts[t] = counts[t];
    if (total > 0)
        context.subEmitterRecords =
            static_cast<SubEmitterRecord*>(AllocateWithLabel(sizeof(SubEmitterRecord) * size_t(total), kMemTempJobAlloc, 16));
    SubEmitterRecord* next = context.subEmitterRecords;
    for (int t = 0; t < kSubEmitterTypeCount; ++t)
    {
        context.subEmittersByType[t] = next;
        next += counts[t];
    }
    for (int i = 0; i < total; ++i)
    {
        ParticleSystem& child = *children[size_t(i)];
        child.UpdateChannels();
        child.m_State->emissionStopped = true;
        child.m_State->scriptModified = true;
        child.m_State->isSubEmitter = true;
        if (child.m_Modules->shape.enabled)
            child.m_Modules->shape.PrepareMeshSource(&child, child.m_State->worldToLocal);
        context.subEmitterRecords[i] = SubEmitterRecord{properties[size_t(i)], probabilities[size_t(i)], &child, nullptr, nullptr};
    }
    if (counts[kSubEmitterBirth] > 0)
        system.m_Particles->EnsureEmitAccumulators(std::min(counts[kSubEmitterBirth], 2));
}

void ParticleSystem::ReleaseSubEmitterRecords(ParticleSystemUpdateContext& context)
{
    if (context.subEmitterRecords != nullptr)
        FreeWithLabel(context.subEmitterRecords, kMemTempJobAlloc);
    context.subEmitterRecords = nullptr;
    context.subEmitterTotal = 0;
    for (int t = 0; t < kSubEmitterTypeCount; ++t)
    {
        context.subEmittersByType[t] = nullptr;
        context.subEmitterCounts[t] = 0;
    }
}

// --- scheduling ------------------------------------------------------------------------

void ParticleSystem::CollectSubEmitterContexts(ParticleSystemUpdateContext& parent, dynamic_array<ParticleUpdateHierarchyEntry>& list,
                                               int depth, float dt, float udt)
{
    for (int r = 0; r < parent.subEmitterTotal; ++r)
    {
        SubEmitterRecord& record = parent.subEmitterRecords[r];
        ParticleSystem* child = record.child;
        if (child == nullptr)
            continue;
        // A child that leads back to one of its parents would be collected
        // without end: it keeps no context of its own here.
        if (SubEmitterChildIsOnPath(list, parent.system, child))
        {
            record.childContext = nullptr;
            continue;
        }
        const std::ptrdiff_t existing = FindLiveSubEmitterEntry(list, child);
        if (existing >= 0)
        {
            if (list[size_t(existing)].depth >= depth)
            {
                record.childContext = nullptr;
                continue;
            }
            // Kept (unscheduled) with the root's other contexts until the
            // root's jobs have ended.
            list[size_t(existing)].context = nullptr;
        }
        const float dtChild = child->m_State->playState == 1 ? (child->m_Settings->useUnscaledTime ? udt : dt) : 0.0f;
        ParticleSystemUpdateContext* context = NewSubEmitterContext(*child, dtChild, parent.tree);
        list.push_back(ParticleUpdateHierarchyEntry{child, context, parent.system, depth});
        record.childContext = context;
        CollectSubEmitterContexts(*context, list, depth + 1, dt, udt);
    }
}

namespace
{
// Records of parents handled before a child moved deeper spawn into the
// child's context of this frame; a child left without one spawns through a
// context of the spawn's own.
void PointRecordsAtLiveContexts(dynamic_array<ParticleUpdateHierarchyEntry>& list)
{
    for (const ParticleUpdateHierarchyEntry& entry : list)
        if (entry.context != nullptr)
            for (int r = 0; r < entry.context->subEmitterTotal; ++r)
            {
                SubEmitterRecord& record = entry.context->subEmitterRecords[r];
                if (record.childContext != nullptr)
                {
                    const std::ptrdiff_t live = FindLiveSubEmitterEntry(list, record.child);
                    record.childContext = live >= 0 ? list[size_t(live)].context : nullptr;
                }
            }
}
bool RecordsNameSystem(const ParticleSystemUpdateContext& context, const ParticleSystem* system)
{
    for (int r = 0; r < context.subEmitterTotal; ++r)
        if (context.subEmitterRecords[r].child == system)
            return true;
    return false;
}

bool SpawnIntoACommonChild(const ParticleSystemUpdateContext& a, const ParticleSystemUpdateContext& b)
{
    for (int x = 0; x < a.subEmitterTotal; ++x)
        for (int y = 0; y < b.subEmitterTotal; ++y)
            if (a.subEmitterRecords[x].child == b.subEmitterRecords[y].child)
                return true;
    return false;
}
} // namespace

void ParticleSystem::ScheduleUpdateJobs(dynamic_array<ParticleUpdateHierarchyEntry>& list, dynamic_array<JobFence*>& physicsFences,
                                        JobBatchDispatcher* batch, double now, float dt, float udt, ParticleSystemFrameStats& stats)
{
    if (list.empty() || list[0].context == nullptr)
        return;
    ParticleUpdateTree* tree = list[0].context->tree;
    CollectSubEmitterContexts(*list[0].context, list, 0, dt, udt);

    // A child another root's update already scheduled: it is spawned into
    // by another system at its own depth. It runs no second job; what this
    // root's systems spawn into it waits until its first job is done.
    dynamic_array<ParticleSystem*> misplaced(kMemTempAlloc);
    for (size_t i = 1; i < list.size(); ++i)
    {
        ParticleUpdateHierarchyEntry& entry = list[i];
        if (entry.context == nullptr || !entry.system->m_JobPending)
            continue;
        ParticleSystem& child = *entry.system;
        ErrorStringWithInstanceID("Sub-emitters must be children of the system that spawns them",
                                  entry.parent != nullptr ? entry.parent->GetInstanceID() : child.GetInstanceID());
        child.m_JobPending = false;
        // Its job may still sit unkicked in the batch.
        if (batch != nullptr)
        {
            if (batch->GetJobsInBatch() > 0)
                ++stats.kicks;
            batch->KickJobs();
        }
        SyncFence(child.m_UpdateFence);
        for (ParticleUpdateHierarchyEntry& other : list)
            if (other.system == &child)
                other.context = nullptr;
        misplaced.push_back(&child);
    }
    PointRecordsAtLiveContexts(list);

    int jobs = 0;
    for (const ParticleUpdateHierarchyEntry& entry : list)
        jobs += entry.context != nullptr ? 1 : 0;
    tree->pendingJobs.store(jobs, std::memory_order_relaxed);

    // Shallower places first: a parent that reaches a child already placed
    // deeper spawns into it with no context of its own, and must run before
    // the child does. The root leads; the list order breaks ties.
    // (A lone root needs no sort, nor any of the lists: it is all there is.)
    size_t lone = 0;
    dynamic_array<size_t> order(&lone, list.size() == 1 ? 1 : 0, 1, kMemTempAlloc);
    if (list.size() > 1)
    {
        order.resize_uninitialized(0);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].context != nullptr)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            return (x == 0 ? -1 : list[x].depth) < (y == 0 ? -1 : list[y].depth);
        });
    }
    dynamic_array<size_t> scheduled(kMemTempAlloc);
    for (size_t i : order)
    {
        ParticleUpdateHierarchyEntry& entry = list[i];
        ParticleSystem& system = *entry.system;
        if (i > 0)
        {
            system.StartForScriptEmit();
            system.m_State->emissionStopped = true;
            system.m_State->stopTime = now;
        }
        ++stats.jobs;
        if (batch == nullptr)
        {
            // Without workers each system updates in place, in the same order.
            UpdateWithContext(*entry.context, 0, system.m_CollisionRayBudget);
            ApplyUpdateResults(system);
            FinishTreeJob(tree);
            continue;
        }
        if (SubEmitterQueriesPhysics(*system.m_Modules))
            physicsFences.push_back(&system.m_UpdateFence);
        // A misplaced child this system spawns into is waited for through
        // this job. Gathered first: once scheduled, the job may end and
        // free its context at any moment.
        dynamic_array<ParticleSystem*> waitsHere(kMemTempAlloc);
        for (int r = 0; r < entry.context->subEmitterTotal && !misplaced.empty(); ++r)
        {
            ParticleSystem* child = entry.context->subEmitterRecords[r].child;
            if (std::find(misplaced.begin(), misplaced.end(), child) != misplaced.end())
                waitsHere.push_back(child);
        }
        // After every system scheduled before it that spawns into it (its
        // parent among them) or into one of its own children: a child's
        // storage is written by one job at a time. The earlier contexts
        // live until this job too has ended.
        dynamic_array<JobFence> waits(kMemTempAlloc);
        for (size_t j : scheduled)
            if (RecordsNameSystem(*list[j].context, &system) || SpawnIntoACommonChild(*list[j].context, *entry.context))
                waits.push_back(list[j].system->m_UpdateFence);
        JobFence dependsOn;
        CombineJobFences(dependsOn, *batch, waits.data(), int(waits.size()));
        system.m_JobPending = true;
        const int before = batch->GetJobsInBatch();
        batch->ScheduleJobDepends(system.m_UpdateFence, &SubEmitterUpdateJob, entry.context, dependsOn);
        if (batch->GetJobsInBatch() <= before)
            ++stats.kicks;
        if (list.size() > 1)
            scheduled.push_back(i);
        for (ParticleSystem* child : waitsHere)
        {
            child->m_UpdateFence = system.m_UpdateFence;
            child->m_JobPending = true;
        }
    }
}

ParticleSystemUpdateContext* ParticleSystem::CreateRootUpdateContext(ParticleSystem& system, float dt)
{
    // Without sub-emitters the root is all its tree holds: the system keeps
    // one for its frames instead of taking a new one from job memory.
    ParticleUpdateTree* tree = nullptr;
    if (system.m_Modules->sub.enabled)
        tree = NewWithLabel<ParticleUpdateTree>(kMemTempJobAlloc, 64);
    else
    {
        if (system.m_LoneUpdateTree == nullptr)
        {
            system.m_LoneUpdateTree = NewWithLabel<ParticleUpdateTree>(kMemParticles, 64);
            system.m_LoneUpdateTree->keptBySystem = true;
        }
        tree = system.m_LoneUpdateTree;
    }
    return NewSubEmitterContext(system, dt, tree, &tree->root);
}

void ParticleSystem::DeleteLoneUpdateTree(ParticleUpdateTree* tree)
{
    DeleteWithLabel(tree, kMemParticles);
}

// --- spawning ---------------------------------------------------------------------------

// What every spawn into a child shares while its transform stays: its
// forward and up axes in world space and whether its localRotation and
// emitterScale change nothing.
struct SubEmitterChildFrame
{
    Vector3f forward;
    Vector3f up;
    bool identityRotation = false;
    bool unitScale = false;
};

// One child's share of a parent's kill loop: its death spawns grow its
// storage only within the reserve, and its count is kept here until the
// loop ends.
struct SubEmitterSpawnBatch
{
    ParticleSystem* child = nullptr;
    SubEmitterRecord* record = nullptr;
    bool open = false;
    size_t count = 0;
    // The spawn context: the child's own for this frame, else one for the
    // whole loop (a spawn's own would be alike for each death).
    ParticleSystemUpdateContext* context = nullptr;
    std::optional<ParticleSystemUpdateContext> local;
    // What every spawn of the loop shares.
    float catchUpTime = 0.0f;
    bool tooLate = false;
    bool sizes = false;
    bool intoFinalSlots = false;
    SubEmitterChildFrame frame;
    // The child's gravity and one start colour, read at the loop's first
    // spawn for all of them.
    Vector3f gravity = Vector3f(0.0f, 0.0f, 0.0f);
    ColorRGBA32 oneColor;
    bool hasOneColor = false;
    bool constantsRead = false;
    // A spawn into final slots whose burst draws nothing (sure to fire, a
    // constant count) needs no generator of its own: every death's request
    // is this one with its own place, motion and ribbon.
    bool drawless = false;
    ParticleSystemEmissionState emission;
    SubEmitterSpawnRequest request;
    // Such deaths wait here in their order and are spawned a run at a
    // time: their look axes, each a chain of roots and quotients, are then
    // worked out side by side. Spawned before any other spawn into the
    // child and before the batch closes.
    struct PendingSpawn
    {
        Vector3f position;
        Vector3f velocity;
        std::uint32_t ribbonId;
    };
    static constexpr int kPendingRun = 32;
    PendingSpawn pending[kPendingRun];
    int pendingCount = 0;
};

namespace
{
bool IsIdentityRotation(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!(m.Get(r, c) == (r == c ? 1.0f : 0.0f)))
                return false;
    return true;
}

SubEmitterChildFrame GetSubEmitterChildFrame(const ParticleSystemState& state)
{
    SubEmitterChildFrame frame;
    frame.forward = state.localToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    frame.up = state.localToWorld.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    frame.identityRotation = IsIdentityRotation(state.localRotation);
    frame.unitScale = state.emitterScale == Vector3f(1.0f, 1.0f, 1.0f);
    return frame;
}

// The axes of a rotation that looks along the parent particle's motion, up
// taken from the child's own up (f, u0) as far as the motion allows; false
// where that fails and the rotation is the identity. The look axes go into
// the matrix as they are: the rotation is only asked to look along dir with
// up, which they do without a round trip through a quaternion. dir is a
// unit already; an up along it, or axes that come out short of a rotation,
// leave the identity.
bool SubEmitterLookAxes(const SubEmitterSpawnRequest& request, const SubEmitterChildFrame& frame, Vector3f& right, Vector3f& lookUp,
                        Vector3f& dir)
{
    const Vector3f& f = frame.forward;
    const Vector3f& u0 = frame.up;
    const float speed = Magnitude(request.velocity);
    const bool moving = speed > 0.00001f;
    dir = moving ? request.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float k = std::fabs(Dot(f, dir));
    const Vector3f up = u0 * k + f * (1.0f - k);
    right = Cross(up, dir);
    const float rightLength = Magnitude(right);
    if (!(moving && rightLength >= 1e-5f))
        return false;
    right /= rightLength;
    lookUp = Cross(dir, right);
    return !(std::fabs(SqrMagnitude(lookUp) - 1.0f) > 1e-6f);
}

// The spawn's matrix and velocity in the child's space: the look rotation
// (then the child's localRotation) placed at the event, scaled.
Matrix4x4f SubEmitterSpawnMatrix(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                 const SubEmitterSpawnRequest& request, const SubEmitterChildFrame& frame, Vector3f& velocity)
{
    Matrix3x3f look;
    Vector3f right, lookUp, dir;
    if (SubEmitterLookAxes(request, frame, right, lookUp, dir))
    {
        look.SetColumn(0, right);
        look.SetColumn(1, lookUp);
        look.SetColumn(2, dir);
    }
    // (An identity localRotation leaves the look as it is.)
    Matrix4x4f matrix(frame.identityRotation ? look : look * state.localRotation);
    matrix.Get(0, 3) = request.position.x;
    matrix.Get(1, 3) = request.position.y;
    matrix.Get(2, 3) = request.position.z;
    velocity = request.velocity;
    if (settings.moveWithTransform != 1)
    {
        Matrix4x4f toLocal;
        MultiplyMatrices4x4(state.worldToLocal, matrix, toLocal);
        matrix = toLocal;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    if (!frame.unitScale)
        matrix.Scale(state.emitterScale);
    return matrix;
}

// What the spawn matrix gives a spawn without a shape: its position and its
// z axis. In world space, with a localRotation and emitterScale that change
// nothing, they are the event's position and the look's z axis as they are.
void SubEmitterSpawnPlace(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          const SubEmitterSpawnRequest& request, const SubEmitterChildFrame& frame, Vector3f& position, Vector3f& zAxis,
                          Vector3f& velocity)
{
    if (settings.moveWithTransform == 1 && frame.identityRotation && frame.unitScale)
    {
        Vector3f right, lookUp, dir;
        zAxis = SubEmitterLookAxes(request, frame, right, lookUp, dir) ? dir : Vector3f(0.0f, 0.0f, 1.0f);
        position = request.position;
        velocity = request.velocity;
        return;
    }
    const Matrix4x4f matrix = SubEmitterSpawnMatrix(settings, state, request, frame, velocity);
    position = matrix.GetPosition();
    zAxis = matrix.GetAxisZ();
}

// The catch-up step for a catch-up time m.
float SubEmitterCatchUpStep(const ParticleSystemReadOnlyState& settings, float m)
{
    float n = ParticleSystem::GetSimulationStep(true, settings.useUnscaledTime, m);
    if (m > 10.0f && n <= 1.0f)
        n = std::min(settings.lengthInSec, 1.0f);
    else if (m > 5.0f && m <= 10.0f && n <= 0.2f)
        n = std::min(settings.lengthInSec, 0.2f);
    return n;
}

bool ZeroAxis(const InheritedProperties& inherited)
{
    return inherited.axis[0] == 0.0f && inherited.axis[1] == 0.0f && inherited.axis[2] == 0.0f;
}

size_t RoundUpTo(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

bool SubEmitterSpawnsPlainly(const ParticleSystem& child, const ParticleSystem& parent)
{
    const ParticleSystemModules& m = child.GetModules();
    const ParticleStorage& s = child.GetParticles();
    if (&child == &parent || child.GetSettings().ringBufferMode != 0)
        return false;
    if (m.sub.enabled || m.lights.enabled || m.trail.enabled)
        return false;
    if (m.externalForces.enabled || m.rotation.enabled || m.velocity.enabled || m.noise.enabled || m.inheritVelocity.enabled ||
        m.force.enabled || m.clampVelocity.enabled || m.rotationBySpeed.enabled || m.customData.enabled)
        return false;
    return !s.Has(ParticleStorage::kHasCustomData0) && !s.Has(ParticleStorage::kHasCustomData1) &&
           !s.Has(ParticleStorage::kHasLightBits) && !s.Has(ParticleStorage::kHasTriggerBits) &&
           !s.Has(ParticleStorage::kHasTrailHistory);
}

bool SubEmitterSpawnsIntoFinalSlots(const ParticleSystem& child)
{
    const ParticleSystemModules& m = child.GetModules();
    return !m.shape.enabled && !m.size.enabled && !m.sizeBySpeed.enabled && !m.collision.enabled && !m.trigger.enabled;
}

namespace
{
// SubEmitterSpawnPlace's z axis and its start direction for four spawns
// in world space with a localRotation and emitterScale that change nothing:
// SubEmitterLookAxes's and InitialModule::StartDirection's operations in
// their order, lane by lane, so each lane's bits are the scalar steps'.
void PlaceFourInWorld(const SubEmitterChildFrame& frame, const SubEmitterSpawnBatch::PendingSpawn* spawns,
                      SubEmitterSpawnPlacement* out)
{
    const auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
    const auto sub = [](__m128 a, __m128 b) { return _mm_sub_ps(a, b); };
    const auto mul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    const auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 vx = _mm_setr_ps(spawns[0].velocity.x, spawns[1].velocity.x, spawns[2].velocity.x, spawns[3].velocity.x);
    const __m128 vy = _mm_setr_ps(spawns[0].velocity.y, spawns[1].velocity.y, spawns[2].velocity.y, spawns[3].velocity.y);
    const __m128 vz = _mm_setr_ps(spawns[0].velocity.z, spawns[1].velocity.z, spawns[2].velocity.z, spawns[3].velocity.z);
    const __m128 fx = _mm_set1_ps(frame.forward.x), fy = _mm_set1_ps(frame.forward.y), fz = _mm_set1_ps(frame.forward.z);
    const __m128 ux = _mm_set1_ps(frame.up.x), uy = _mm_set1_ps(frame.up.y), uz = _mm_set1_ps(frame.up.z);

    const __m128 speed = _mm_sqrt_ps(add(add(mul(vx, vx), mul(vy, vy)), mul(vz, vz)));
    const __m128 moving = _mm_cmpgt_ps(speed, _mm_set1_ps(0.00001f));
    const __m128 dx = _mm_div_ps(vx, speed), dy = _mm_div_ps(vy, speed), dz = _mm_div_ps(vz, speed);
    const __m128 k = _mm_and_ps(add(add(mul(fx, dx), mul(fy, dy)), mul(fz, dz)), absMask);
    const __m128 rest = sub(one, k);
    const __m128 upx = add(mul(ux, k), mul(fx, rest)), upy = add(mul(uy, k), mul(fy, rest)), upz = add(mul(uz, k), mul(fz, rest));
    __m128 rx = sub(mul(upy, dz), mul(upz, dy)), ry = sub(mul(upz, dx), mul(upx, dz)), rz = sub(mul(upx, dy), mul(upy, dx));
    const __m128 rightLength = _mm_sqrt_ps(add(add(mul(rx, rx), mul(ry, ry)), mul(rz, rz)));
    const __m128 turns = _mm_and_ps(moving, _mm_cmpge_ps(rightLength, _mm_set1_ps(1e-5f)));
    rx = _mm_div_ps(rx, rightLength);
    ry = _mm_div_ps(ry, rightLength);
    rz = _mm_div_ps(rz, rightLength);
    const __m128 lx = sub(mul(dy, rz), mul(dz, ry)), ly = sub(mul(dz, rx), mul(dx, rz)), lz = sub(mul(dx, ry), mul(dy, rx));
    const __m128 lookUpError = _mm_and_ps(sub(add(add(mul(lx, lx), mul(ly, ly)), mul(lz, lz)), one), absMask);
    const __m128 looks = _mm_andnot_ps(_mm_cmpgt_ps(lookUpError, _mm_set1_ps(1e-6f)), turns);
    const __m128 zx = select(looks, dx, zero), zy = select(looks, dy, zero), zz = select(looks, dz, one);

    const __m128 lengthSq = add(add(mul(zx, zx), mul(zy, zy)), mul(zz, zz));
    const __m128 degenerate = _mm_cmple_ps(lengthSq, _mm_set1_ps(1e-30f));
    const __m128 length = _mm_sqrt_ps(lengthSq);
    float ex[4], ey[4], ez[4];
    _mm_storeu_ps(ex, select(degenerate, zero, _mm_div_ps(zx, length)));
    _mm_storeu_ps(ey, select(degenerate, zero, _mm_div_ps(zy, length)));
    _mm_storeu_ps(ez, select(degenerate, zero, _mm_div_ps(zz, length)));
    for (int l = 0; l < 4; ++l)
    {
        out[l].position = spawns[l].position;
        out[l].direction = Vector3f(ex[l], ey[l], ez[l]);
        out[l].velocity = spawns[l].velocity;
    }
}

void SpawnPendingDeaths(SubEmitterSpawnBatch& batch)
{
    const int n = batch.pendingCount;
    if (n == 0)
        return;
    batch.pendingCount = 0;
    const ParticleSystem& child = *batch.child;
    SubEmitterSpawnRequest& request = batch.request;
    SubEmitterSpawnPlacement placed[SubEmitterSpawnBatch::kPendingRun];
    int j = 0;
    if (child.GetSettings().moveWithTransform == 1 && batch.frame.identityRotation && batch.frame.unitScale)
        for (; j + 4 <= n; j += 4)
            PlaceFourInWorld(batch.frame, batch.pending + j, placed + j);
    for (; j < n; ++j)
    {
        request.position = batch.pending[j].position;
        request.velocity = batch.pending[j].velocity;
        Vector3f zAxis;
        SubEmitterSpawnPlace(child.GetSettings(), child.GetState(), request, batch.frame, placed[j].position, zAxis, placed[j].velocity);
        placed[j].direction = InitialModule::StartDirection(zAxis);
    }
    for (int j = 0; j < n; ++j)
    {
        request.position = batch.pending[j].position;
        request.velocity = batch.pending[j].velocity;
        request.inherited.ribbonId = batch.pending[j].ribbonId;
        ParticleSystem::SpawnIntoBatch(batch, request, &placed[j]);
    }
}

void CloseSpawnBatch(SubEmitterSpawnBatch& batch)
{
    if (!batch.open)
        return;
    SpawnPendingDeaths(batch);
    batch.open = false;
    batch.record->deathBatch = nullptr;
    batch.child->GetParticles().SetSize(batch.count);
}
} // namespace

DeathSpawnBatches::DeathSpawnBatches(ParticleSystemUpdateContext& context)
{
    const int n = context.subEmitterCounts[kSubEmitterDeath];
    if (n <= 0)
        return;
    m_Count = n;
    m_Batches = static_cast<SubEmitterSpawnBatch*>(
        AllocateWithLabel(sizeof(SubEmitterSpawnBatch) * size_t(n), kMemTempJobAlloc, alignof(SubEmitterSpawnBatch)));
    for (int k = 0; k < n; ++k)
        new (m_Batches + k) SubEmitterSpawnBatch();
    const float m = context.state->pendingTime;
    for (int k = 0; k < n; ++k)
    {
        SubEmitterRecord& record = context.subEmittersByType[kSubEmitterDeath][k];
        SubEmitterSpawnBatch& batch = m_Batches[k];
        ParticleSystem& child = *record.child;
        if (!SubEmitterSpawnsPlainly(child, *context.system))
        {
            m_AllPlain = false;
            continue;
        }
        const ParticleSystemReadOnlyState& settings = child.GetSettings();
        const float step = SubEmitterCatchUpStep(settings, m);
        if (step > 0.0001f && !(step > m))
            continue;
        batch.child = &child;
        batch.record = &record;
        batch.catchUpTime = m;
        batch.tooLate = IsPlayMode() && m >= child.GetModules().initial.startLifetime.FindMinMax().upper;
        batch.sizes = step > 0.0001f && !ParticleSystem::NeedsLateSizeUpdate(child.GetModules());
        batch.intoFinalSlots = SubEmitterSpawnsIntoFinalSlots(child);
        batch.frame = GetSubEmitterChildFrame(child.GetState());
        batch.count = child.GetParticles().GetCount();
        const ParticleSystemEmissionData& data = child.GetModules().emission.data;
        if (batch.intoFinalSlots && record.properties == 0)
        {
            batch.emission.invCount = 0.0f;
            batch.emission.remainder = 0.0f;
            std::uint64_t fixedCount = 0;
            batch.drawless = data.burstCount <= 0;
            if (!batch.drawless)
            {
                const ParticleSystemEmissionBurst& burst = data.bursts[0];
                batch.drawless = (burst.probability == 0.0f || !(burst.probability < 1.0f)) &&
                                 burst.countCurve.GetMode() == MinMaxCurveMode::Constant;
                if (batch.drawless)
                    fixedCount = std::uint64_t(std::max(burst.GetCount(batch.emission, 1.0f), 0));
            }
            SubEmitterSpawnRequest& request = batch.request;
            request.span = 0.0f;
            request.startTime = 1.0f;
            request.endTime = 1.0f;
            request.catchUpTime = m;
            request.batch = &batch;
            request.emission = &batch.emission;
            request.count = fixedCount;
            request.spread = 0;
        }
        if (record.childContext != nullptr)
            batch.context = record.childContext;
        else
        {
            batch.local.emplace();
            batch.local->system = &child;
            batch.local->settings = &child.GetSettings();
            batch.local->state = &child.GetState();
            batch.local->dt = 0.0f;
            batch.context = &*batch.local;
        }
        batch.open = true;
        record.deathBatch = &batch;
    }
}

DeathSpawnBatches::~DeathSpawnBatches()
{
    if (m_Batches == nullptr)
        return;
    for (int k = 0; k < m_Count; ++k)
    {
        CloseSpawnBatch(m_Batches[k]);
        m_Batches[k].~SubEmitterSpawnBatch();
    }
    FreeWithLabel(m_Batches, kMemTempJobAlloc);
}

void ParticleSystem::SpawnFromSubEmitterEvent(ParticleSystem& child, ParticleSystemUpdateContext* childContext,
                                              const SubEmitterSpawnRequest& request)
{
    if (request.count == 0)
        return;
    SubEmitterSpawnBatch* batch = request.batch;
    if (batch != nullptr)
        SpawnPendingDeaths(*batch);
    if (batch != nullptr && batch->open && !(request.span == 0.0f && request.catchUpTime == batch->catchUpTime))
        CloseSpawnBatch(*batch);
    if (batch != nullptr && batch->open)
    {
        SpawnIntoBatch(*batch, request);
        return;
    }
    ParticleSystemModules& modules = *child.m_Modules;
    const ParticleSystemReadOnlyState& settings = *child.m_Settings;
    const ParticleSystemState& state = *child.m_State;
    if (IsPlayMode() && request.catchUpTime >= modules.initial.startLifetime.FindMinMax().upper)
        return;
    // A context of the spawn's own only for a child without one this frame
    // (most spawns go into the child's job context).
    std::optional<ParticleSystemUpdateContext> local;
    if (childContext == nullptr)
    {
        local.emplace();
        local->system = &child;
        local->settings = child.m_Settings;
        local->state = child.m_State;
        local->dt = request.span;
    }
    ParticleSystemUpdateContext& context = childContext != nullptr ? *childContext : *local;

    Vector3f velocity;
    const Matrix4x4f matrix = SubEmitterSpawnMatrix(settings, state, request, GetSubEmitterChildFrame(state), velocity);

    float m = request.catchUpTime;
    float n = SubEmitterCatchUpStep(settings, m);

    ParticleStorage& storage = *child.m_Particles;
    modules.initial.SetInheritedProperties(request.inherited);
    std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(request.count, 0xFFFFFFFFu));
    size_t oldCount = 0;
    const size_t first = ReserveForEmission(child, storage, count, oldCount);
    std::uint32_t emitted = count;
    if (count > 0)
        EmitAndInitialize(context, *request.emission, true, velocity, matrix, storage, first, count, request.startTime,
                          request.endTime, request.span, 0.0f, request.spread, emitted, ZeroAxis(request.inherited));
    modules.initial.SetInheritedProperties(InheritedProperties());

    if (n > 0.0001f && emitted > 0 && n > m)
    {
        // No pass: the sizes of the new particles only. The storage keeps
        // its whole group until the emission ends, which sizes it anyway.
        if (!NeedsLateSizeUpdate(modules))
            UpdateSizes(context, storage, first, first + emitted);
    }
    else if (n > 0.0001f && emitted > 0)
    {
        // Only the new particles take the passes: the others are the
        // child's own update's.
        storage.SetSize(first + emitted);
        while (n <= m && storage.GetCount() > first)
        {
            const size_t end = storage.GetCount();
            UpdateModulesEarly(context, storage, first, end, n, false);
            std::uint32_t alive = std::uint32_t(end - first);
            AgeAndIntegrate(context, storage, first, n, &alive);
            UpdateModulesLate(context, storage, first, storage.GetCount(), n);
            m -= n;
        }
        if (!NeedsLateSizeUpdate(modules))
            UpdateSizes(context, storage, first, storage.GetCount());
        emitted = std::uint32_t(storage.GetCount() > first ? storage.GetCount() - first : 0);
    }
    FinishEmission(context, storage, first, oldCount, emitted, modules.initial.maxNumParticles);
}

void ParticleSystem::SpawnIntoBatch(SubEmitterSpawnBatch& batch, const SubEmitterSpawnRequest& request, const SubEmitterSpawnPlacement* placed)
{
    if (batch.tooLate)
        return;
    ParticleSystem& child = *batch.child;
    ParticleSystemModules& modules = *child.m_Modules;
    ParticleSystemUpdateContext& context = *batch.context;

    // The reserve of the usual spawn without its sizing: the storage keeps
    // its size until the batch closes, and the count is the batch's.
    ParticleStorage& storage = *child.m_Particles;
    const size_t a = batch.count;
    const size_t maxParticles = size_t(std::max(modules.initial.maxNumParticles, 0));
    if (a >= maxParticles)
        return;
    std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(request.count, 0xFFFFFFFFu));
    count = std::uint32_t(std::min<size_t>(std::min(maxParticles, a + count) - a, count));
    const size_t first = RoundUpTo(a, 4);
    // A storage about to move keeps what it holds only up to its size: it is
    // sized to the batch's particles first.
    if (storage.GetCapacity() < RoundUpTo(first + count, 32))
        storage.SetSize(a);
    storage.Reserve(RoundUpTo(first + count, 32));

    Vector3f velocity;
    if (batch.intoFinalSlots)
    {
        // Nothing of the spawn reads or writes the slots of the usual
        // emission's group: each particle is made where the gap's closing
        // would put it.
        Vector3f position, direction;
        if (placed != nullptr)
        {
            position = placed->position;
            direction = placed->direction;
            velocity = placed->velocity;
        }
        else
        {
            Vector3f zAxis;
            SubEmitterSpawnPlace(*child.m_Settings, *child.m_State, request, batch.frame, position, zAxis, velocity);
            direction = InitialModule::StartDirection(zAxis);
        }
        if (!batch.constantsRead)
        {
            batch.gravity = modules.initial.GetGravity(*child.m_Settings, *child.m_State);
            batch.hasOneColor = modules.initial.OneStartColor(batch.oneColor);
            batch.constantsRead = true;
        }
        EmitIntoFinalSlots(context, *request.emission, velocity, position, direction, batch.gravity,
                           batch.hasOneColor ? &batch.oneColor : nullptr, request.inherited, storage, a, first, count,
                           request.startTime, request.endTime, request.span, request.spread);
        batch.count = a + count;
        return;
    }
    const Matrix4x4f matrix = SubEmitterSpawnMatrix(*child.m_Settings, *child.m_State, request, batch.frame, velocity);
    modules.initial.SetInheritedProperties(request.inherited);
    std::uint32_t emitted = count;
    EmitAndInitialize(context, *request.emission, true, velocity, matrix, storage, first, count, request.startTime, request.endTime,
                      request.span, 0.0f, request.spread, emitted, ZeroAxis(request.inherited));
    modules.initial.SetInheritedProperties(InheritedProperties());
    if (batch.sizes && emitted > 0)
        UpdateSizes(context, storage, first, first + emitted);
    // The gap before the new particles closed as the emission's end does.
    const size_t copies = std::min<size_t>(emitted, first - a);
    for (size_t j = 0; j < copies; ++j)
        storage.CopyParticle(a + j, first + emitted - copies + j);
    batch.count = a + emitted;
}

// --- triggers -------------------------------------------------------------------------------

void ComputeSubEmitterOrigin(Vector3f& position, Vector3f& velocity, const ParticleStorage& storage, size_t i,
                             const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state)
{
    position = Vector3f(storage.Get(S::kPositionX)[i], storage.Get(S::kPositionY)[i], storage.Get(S::kPositionZ)[i]);
    velocity = Vector3f(storage.Get(S::kVelocityX)[i] + storage.Get(S::kAnimatedVelocityX)[i],
                        storage.Get(S::kVelocityY)[i] + storage.Get(S::kAnimatedVelocityY)[i],
                        storage.Get(S::kVelocityZ)[i] + storage.Get(S::kAnimatedVelocityZ)[i]);
    if (mainSettings.moveWithTransform == 1)
        return;
    position = state.localToWorld.MultiplyPoint3(position);
    velocity = state.localToWorld.MultiplyVector3(velocity);
}

void ApplyInheritedProperties(InheritedProperties& out, std::int32_t flags, const ParticleStorage& storage, size_t i,
                              const ParticleSystem& system, float d)
{
    Particle record;
    storage.GetParticleRecords(&record, 1, i);
    const ParticleSystemModules& modules = system.GetModules();
    if ((flags & kSubEmitterInheritColor) != 0)
    {
        ColorRGBA32 color(record.color);
        if (modules.color.enabled)
            modules.color.UpdateSingle(record, color);
        if (modules.colorBySpeed.enabled)
            modules.colorBySpeed.UpdateSingle(record, color);
        out.color = color.GetUInt32();
    }
    if ((flags & kSubEmitterInheritSize) != 0)
    {
        const bool threeAxes = storage.Has(S::kHas3DSize);
        float size[3] = {record.startSize[0], threeAxes ? record.startSize[1] : record.startSize[0],
                         threeAxes ? record.startSize[2] : record.startSize[0]};
        if (modules.size.enabled)
            modules.size.UpdateSingle(record, threeAxes, size);
        if (modules.sizeBySpeed.enabled)
        {
            Particle sized = record;
            std::copy(size, size + 3, sized.startSize);
            modules.sizeBySpeed.UpdateSingle(sized, threeAxes, size);
        }
        if (!threeAxes)
            size[1] = size[2] = size[0];
        std::copy(size, size + 3, out.sizeScale);
    }
    if ((flags & kSubEmitterInheritRotation) != 0)
    {
        std::copy(record.rotation, record.rotation + 3, out.rotationOffset);
        std::copy(record.axis, record.axis + 3, out.axis);
    }
    if ((flags & kSubEmitterInheritLifetime) != 0)
    {
        const float inv = storage.Get(S::kInvStartLifetime)[i];
        const float startLifetime = 1.0f / inv;
        out.lifetimeScale = startLifetime * (storage.Get(S::kAgePercent)[i] * -0.01f + 1.0f);
    }
    if ((flags & kSubEmitterInheritDuration) != 0)
        out.timeOverride = d;
}

void TriggerSubEmitter(ParticleSystemEmissionState& random, ParticleSystemUpdateContext& context, ParticleStorage& storage, int type,
                       int entryIndex, size_t i, float a, float b, float c, float d, float e)
{
    SubEmitterRecord& entry = context.subEmittersByType[type][entryIndex];
    if (entry.emitProbability == 0.0f)
        return;
    const std::uint32_t seed = storage.Get(S::kRandomSeed)[i];
    if (GenerateRandom01(seed + kSubEmitterProbabilitySalt) > entry.emitProbability)
        return;
    Vector3f position, velocity;
    ComputeSubEmitterOrigin(position, velocity, storage, i, *context.settings, *context.state);

    ParticleSystem& child = *entry.child;
    const ParticleSystemEmissionData& data = child.GetModules().emission.data;
    std::uint64_t distanceCount = 0;
    std::uint64_t count = 0;
    std::uint64_t spread = 0;
    ParticleSystemEmissionState copy = random;
    if (type == kSubEmitterBirth)
    {
        distanceCount = EmissionModule::EmitOverDistance(random, data, velocity, b, b - a, e);
        copy = random;
        std::uint32_t ratePart = 0;
        count = EmissionModule::EmitOverTime(random, data, a, b, e, ratePart);
        spread = ratePart;
    }
    else if (data.burstCount > 0)
        count = std::uint64_t(std::max(data.bursts[0].GetCount(random, d), 0));
    if (distanceCount == 0 && count == 0)
        return;

    InheritedProperties inherited;
    if (entry.properties != 0)
        ApplyInheritedProperties(inherited, entry.properties, storage, i, *context.system, d);
    inherited.ribbonId = seed;

    SubEmitterSpawnRequest request;
    request.position = position;
    request.velocity = velocity;
    request.inherited = inherited;
    request.span = b - a;
    request.startTime = c;
    request.endTime = d;
    request.catchUpTime = context.state->pendingTime;
    request.batch = entry.deathBatch;
    request.emission = &copy;
    request.count = distanceCount;
    request.spread = distanceCount;
    ParticleSystem::SpawnFromSubEmitterEvent(child, entry.childContext, request);
    request.emission = &random;
    request.count = count;
    request.spread = spread;
    ParticleSystem::SpawnFromSubEmitterEvent(child, entry.childContext, request);
}

void TriggerDeathSubEmitters(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t i)
{
    const int n = context.subEmitterCounts[kSubEmitterDeath];
    for (int k = 0; k < n; ++k)
    {
        SubEmitterRecord& entry = context.subEmittersByType[kSubEmitterDeath][k];
        SubEmitterSpawnBatch* batch = entry.deathBatch;
        if (batch != nullptr && batch->drawless && batch->open && context.state->pendingTime == batch->catchUpTime)
        {
            // TriggerSubEmitter's steps for such a batch, less what the
            // batch already holds.
            if (entry.emitProbability == 0.0f)
                continue;
            const std::uint32_t seed = storage.Get(S::kRandomSeed)[i];
            if (entry.emitProbability < 1.0f && GenerateRandom01(seed + kSubEmitterProbabilitySalt) > entry.emitProbability)
                continue;
            if (batch->request.count == 0)
                continue;
            SubEmitterSpawnBatch::PendingSpawn& spawn = batch->pending[batch->pendingCount];
            ComputeSubEmitterOrigin(spawn.position, spawn.velocity, storage, i, *context.settings, *context.state);
            spawn.ribbonId = seed;
            if (++batch->pendingCount == SubEmitterSpawnBatch::kPendingRun)
                SpawnPendingDeaths(*batch);
            continue;
        }
        ParticleSystemEmissionState random;
        random.invCount = 0.0f;
        random.remainder = 0.0f;
        random.random.Seed(storage.Get(S::kRandomSeed)[i] + context.state->emissionState.random.x);
        TriggerSubEmitter(random, context, storage, kSubEmitterDeath, k, i, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    }
}

// --- the module's list and birth pass ----------------------------------------------------

namespace
{
bool SubEmitterEntryLess(const void* a, const void* b)
{
    const SubEmitterData& x = *static_cast<const SubEmitterData*>(a);
    const SubEmitterData& y = *static_cast<const SubEmitterData*>(b);
    if (x.type != y.type)
        return x.type < y.type;
    return std::int32_t(x.emitter.GetInstanceID()) < std::int32_t(y.emitter.GetInstanceID());
}

ParticleSystem* ResolveActiveSubEmitter(const SubEmitterData& entry)
{
    ParticleSystem* system = entry.emitter.ResolveChecked();
    if (system == nullptr)
        return nullptr;
    const GameObject* go = system->GetGameObjectPtr();
    return go != nullptr && go->IsActive() ? system : nullptr;
}
} // namespace

int SubModule::GetSubEmitters(ParticleSystem** children, std::int32_t* properties, float* probabilities,
                              int counts[kSubEmitterTypeCount]) const
{
    if (counts != nullptr)
        for (int t = 0; t < kSubEmitterTypeCount; ++t)
            counts[t] = 0;
    const size_t n = subEmitters.size();
    if (n == 0)
        return 0;
    dynamic_array<const void*> live(kMemTempAlloc);
    dynamic_array<ParticleSystem*> resolved(kMemTempAlloc);
    live.reserve(n);
    for (const SubEmitterData& entry : subEmitters)
        if (ResolveActiveSubEmitter(entry) != nullptr)
            live.push_back(&entry);
    SortPointerRange(live.data(), live.data() + live.size(), std::ptrdiff_t(live.size()), &SubEmitterEntryLess);
    int written = 0;
    const SubEmitterData* previous = nullptr;
    for (const void* p : live)
    {
        const SubEmitterData& entry = *static_cast<const SubEmitterData*>(p);
        if (previous != nullptr && previous->type == entry.type && previous->emitter.GetInstanceID() == entry.emitter.GetInstanceID())
            continue;
        previous = &entry;
        if (children != nullptr)
            children[written] = ResolveActiveSubEmitter(entry);
        if (properties != nullptr)
            properties[written] = entry.properties;
        if (probabilities != nullptr)
            probabilities[written] = entry.emitProbability;
        if (counts != nullptr)
            ++counts[entry.type];
        ++written;
    }
    return written;
}

void SubModule::GetSubEmitters(dynamic_array<ParticleSystem*>& out) const
{
    out.resize_uninitialized(subEmitters.size());
    const int n = GetSubEmitters(out.data(), nullptr, nullptr, nullptr);
    out.resize_uninitialized(size_t(n));
}

int SubModule::GetSubEmittersCount() const
{
    if (subEmitters.size() == 1 && subEmitters[0].emitter.ResolveChecked() == nullptr)
        return 0;
    return int(subEmitters.size());
}

void SubModule::UpdateBirth(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                            const float* steps, float dt)
{
    const int births = context.subEmitterCounts[kSubEmitterBirth];
    const SubEmitterRecord* records = context.subEmittersByType[kSubEmitterBirth];
    const std::uint32_t stateWord = context.state->emissionState.random.x;
    for (int i = 0; i < births; ++i)
    {
        const ParticleSystem& child = *records[i].child;
        const ParticleSystemReadOnlyState& childSettings = child.GetSettings();
        const float duration = childSettings.looping ? FLT_MAX : childSettings.lengthInSec;
        const ParticleSystemEmissionData& childEmission = child.GetModules().emission.data;
        for (size_t g = first & ~size_t(3); g < end; g += 4)
        {
            // Fetched per group: a spawn may grow the parent's channels no
            // more than the reserved capacity, but re-reading is cheap.
            const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
            const float* age = storage.Get(S::kAgePercent);
            const float* inv = storage.Get(S::kInvStartLifetime);
            float delay[4], t1[4], bigT1[4];
            bool active[4];
            bool any = false;
            for (int l = 0; l < 4; ++l)
            {
                const size_t p = g + size_t(l);
                const float r = GenerateRandom01(seeds[p] + kSubEmitterStartDelaySalt);
                delay[l] = childSettings.startDelay.Evaluate(0.0f, r);
                t1[l] = age[p] * 0.01f - inv[p] * delay[l];
                bigT1[l] = t1[l] / inv[p];
                active[l] = p >= first && p < end && t1[l] >= 0.0f && bigT1[l] < duration && t1[l] < 1.0f;
                any |= active[l];
            }
            if (!any)
                continue;
            for (int l = 0; l < 4; ++l)
            {
                const size_t p = g + size_t(l);
                if (!active[l])
                    continue;
                const float step = steps != nullptr ? steps[p] : dt;
                const float t0 = (age[p] - inv[p] * step * 100.0f) * 0.01f - inv[p] * delay[l];
                const float bigT0 = t0 / inv[p];
                ParticleSystemEmissionState random;
                random.invCount = 0.0f;
                if (i < 2)
                    random.remainder = storage.Get(S::FloatChannel(S::kEmitAccumulator0 + i))[p];
                else
                {
                    const Vector3f v(storage.Get(S::kVelocityX)[p] + storage.Get(S::kAnimatedVelocityX)[p],
                                     storage.Get(S::kVelocityY)[p] + storage.Get(S::kAnimatedVelocityY)[p],
                                     storage.Get(S::kVelocityZ)[p] + storage.Get(S::kAnimatedVelocityZ)[p]);
                    const float x = bigT1[l] * (childEmission.rateOverTime.GetScalar() +
                                                Magnitude(v) * childEmission.rateOverDistance.GetScalar());
                    random.remainder = x - std::floor(x);
                }
                random.random.Seed(seeds[p] + stateWord);
                TriggerSubEmitter(random, context, storage, kSubEmitterBirth, i, p, bigT0, bigT1[l], t0, t1[l], duration);
                if (i < 2)
                    storage.Get(S::FloatChannel(S::kEmitAccumulator0 + i))[p] = random.remainder;
            }
        }
    }
}
