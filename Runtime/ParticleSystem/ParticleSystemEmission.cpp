// New particles within a step, ageing, integration and death, the ring
// buffer and the storage's capacity.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/SubEmitterTriggers.h"

namespace
{
typedef ParticleStorage S;

// Just above 100 percent: dead. Just below: the ring buffer's immortal age.
const float kAgeCap = std::bit_cast<float>(0x42C80001u);
// 0x42C80000 is exactly 100.0f, so these two are its nearest neighbours above and below. The death
// tests are a strict age > 100.0f: an age held at kAgeCap passes them, an age held at
// kAgeCapImmortal does not, and exactly 100 still counts as alive.
const float kAgeCapImmortal = std::bit_cast<float>(0x42C7FFFFu);

// Added to a particle's random seed before its start-speed draw. ApplyStartSpeedAndInheritVelocity
// and EmitIntoFinalSlots must use the same salt, or the same seed would give two different speeds
// depending on the emission path.
constexpr std::uint32_t kStartSpeedSalt = 0x96AA4DE3u;

// Integer arithmetic only, so to must not be 0. RoundUp(5, 4) is 11 / 4 * 4 = 8, RoundUp(8, 4)
// stays 8 and RoundUp(0, 4) stays 0.
size_t RoundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

void RotationColumns(const Quaternionf& q, Vector3f out[3])
{
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    for (int c = 0; c < 3; ++c)
        out[c] = Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c));
}

} // namespace

// Scales the velocities in place, so they must already hold the start direction, and a second call
// with applyStartSpeed would multiply the speed in twice. times is indexed from first (times[0]
// belongs to particle first), while the storage channels are indexed by the particle's own slot.
void ParticleSystem::ApplyStartSpeedAndInheritVelocity(const ParticleSystem& system, ParticleStorage& storage, size_t first,
                                                       size_t end, const float* times, bool inWorld, bool applyStartSpeed,
                                                       const Vector3f& emitterVelocity)
{
    const ParticleSystemModules& modules = system.GetModules();
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    float* v[3] = {storage.Get(S::kVelocityX), storage.Get(S::kVelocityY), storage.Get(S::kVelocityZ)};
    for (size_t i = first; applyStartSpeed && i < end; ++i)
    {
        const float s = modules.initial.startSpeed.Evaluate(times[i - first], GenerateRandom01(seeds[i] + kStartSpeedSalt));
        for (int a = 0; a < 3; ++a)
            v[a][i] *= s;
    }
    // Only world-space particles with the module in mode 0 take the emitter's velocity here; in
    // every other case the velocities keep just the start speed applied above.
    const InheritVelocityModule& inherit = modules.inheritVelocity;
    if (!inWorld || !inherit.enabled || inherit.m_Mode != 0)
        return;
    const MinMaxCurveMode mode = inherit.m_Curve.GetMode();
    const Vector3f ev = emitterVelocity;
    // A constant or a draw between two constants is settled at birth, so its share goes straight
    // into the velocity. The curve modes add nothing to the velocity here; they record the
    // emitter's velocity per particle, provided the storage has the channels for it.
    if (mode == MinMaxCurveMode::Constant || mode == MinMaxCurveMode::TwoConstants)
        for (size_t i = first; i < end; ++i)
        {
            const float k = inherit.m_Curve.Evaluate(times[i - first], GenerateRandom01(seeds[i] + InheritVelocityModule::kSalt));
            v[0][i] += ev.x * k;
            v[1][i] += ev.y * k;
            v[2][i] += ev.z * k;
        }
    else if (storage.Has(S::kHasInheritedVelocity))
        for (size_t i = first; i < end; ++i)
        {
            storage.Get(S::kInheritedVelocityX)[i] = ev.x;
            storage.Get(S::kInheritedVelocityY)[i] = ev.y;
            storage.Get(S::kInheritedVelocityZ)[i] = ev.z;
        }
}

namespace
{

// The variant for particles with a step of their own, as new ones have. steps is indexed by slot,
// like the channels, not from first.
void AdvanceRotation(ParticleStorage& storage, size_t first, size_t end, const float* steps)
{
    if (!storage.Has(S::kHasAngularVelocity))
        return;
    // Without 3D rotation only axis 2, Z, turns, and the X and Y channels are not touched.
    const int firstAxis = storage.Has(S::kHas3DRotation) ? 0 : 2;
    for (int a = firstAxis; a < 3; ++a)
    {
        // The channel is found by adding the axis to the X enumerator, so X, Y and Z of each
        // quantity must stay consecutive in FloatChannel. The same holds for position, velocity
        // and animated velocity below.
        float* r = storage.Get(S::FloatChannel(S::kRotationX + a));
        const float* w = storage.Get(S::FloatChannel(S::kAngularVelocityX + a));
        for (size_t i = first; i < end; ++i)
            r[i] += w[i] * steps[i];
    }
}

// Moves each particle by its own step. The speed modifier scales the distance covered but is not
// written back into the velocity, so it does not build up from step to step.
void Integrate(ParticleStorage& storage, size_t first, size_t end, const float* steps)
{
    const float* modifier = storage.Has(S::kHasSpeedModifier) ? storage.Get(S::kSpeedModifier) : nullptr;
    for (int a = 0; a < 3; ++a)
    {
        float* p = storage.Get(S::FloatChannel(S::kPositionX + a));
        const float* v = storage.Get(S::FloatChannel(S::kVelocityX + a));
        const float* av = storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a));
        for (size_t i = first; i < end; ++i)
            p[i] += (v[i] + av[i]) * steps[i] * (modifier != nullptr ? modifier[i] : 1.0f);
    }
}

// Four lanes of the whole-step loops below, written out: the optimiser at
// this build's level widens no loop that needs a scalar remainder.
typedef float AgeingFloat4 __attribute__((vector_size(16)));
// Comparing two AgeingFloat4 gives lanes of this type, 0 for false and -1 (all bits set) for true,
// which is why the results can serve directly as bit masks.
typedef std::int32_t AgeingInt4 __attribute__((vector_size(16)));

// Copying through memcpy allows any alignment: a range may begin at a slot that is no multiple of
// four, and dereferencing a vector pointer there would not be allowed.
AgeingFloat4 AgeingLoad4(const float* p)
{
    AgeingFloat4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void AgeingStore4(float* p, AgeingFloat4 v)
{
    std::memcpy(p, &v, sizeof(v));
}

// The whole step's integration: one time step for all (the channels never
// overlap).
void IntegrateAll(ParticleStorage& storage, size_t first, size_t end, float dt)
{
    const float* __restrict modifier = storage.Has(S::kHasSpeedModifier) ? storage.Get(S::kSpeedModifier) : nullptr;
    for (int a = 0; a < 3; ++a)
    {
        float* __restrict p = storage.Get(S::FloatChannel(S::kPositionX + a));
        const float* __restrict v = storage.Get(S::FloatChannel(S::kVelocityX + a));
        const float* __restrict av = storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a));
        size_t i = first;
        // The modifier is tested once per axis rather than per particle. The factors stand in the
        // same order as in Integrate, sum of velocities, then time, then modifier, since another
        // order could round differently.
        if (modifier != nullptr)
        {
            for (; i + 4 <= end; i += 4)
                AgeingStore4(p + i, AgeingLoad4(p + i) + (AgeingLoad4(v + i) + AgeingLoad4(av + i)) * dt * AgeingLoad4(modifier + i));
            // Takes up where the groups stopped. With first 4 and end 14 the groups cover 4 to 11,
            // and this loop moves 12 and 13.
            for (; i < end; ++i)
                p[i] += (v[i] + av[i]) * dt * modifier[i];
        }
        else
        {
            for (; i + 4 <= end; i += 4)
                AgeingStore4(p + i, AgeingLoad4(p + i) + (AgeingLoad4(v + i) + AgeingLoad4(av + i)) * dt * 1.0f);
            for (; i < end; ++i)
                p[i] += (v[i] + av[i]) * dt * 1.0f;
        }
    }
}

// AdvanceRotation with a single time step for the whole range, in groups of four with a scalar
// remainder.
void AdvanceRotationAll(ParticleStorage& storage, size_t first, size_t end, float dt)
{
    if (!storage.Has(S::kHasAngularVelocity))
        return;
    const int firstAxis = storage.Has(S::kHas3DRotation) ? 0 : 2;
    for (int a = firstAxis; a < 3; ++a)
    {
        float* __restrict r = storage.Get(S::FloatChannel(S::kRotationX + a));
        const float* __restrict w = storage.Get(S::FloatChannel(S::kAngularVelocityX + a));
        size_t i = first;
        for (; i + 4 <= end; i += 4)
            AgeingStore4(r + i, AgeingLoad4(r + i) + AgeingLoad4(w + i) * dt);
        for (; i < end; ++i)
            r[i] += w[i] * dt;
    }
}

// age = std::min(age + scale x inverse lifetime, cap) for four particles;
// gives the new ages.
AgeingFloat4 AgeFour(float* age, const float* inv, float scale, AgeingFloat4 capLanes)
{
    // scale is the time step times 100, so the sum is in percent of the lifetime. With an inverse
    // lifetime of 0.5 and a step of 0.1, scale is 10 and the age rises by 5.
    const AgeingFloat4 value = AgeingLoad4(age) + scale * AgeingLoad4(inv);
    // std::min(value, cap): cap only where it is below the value.
    const AgeingInt4 below = capLanes < value;
    // The choice is made on the raw bits: cap where the mask is set, the computed value elsewhere.
    // A NaN age compares false, so it stays NaN just as std::min(value, cap) would leave it.
    AgeingInt4 v, c;
    std::memcpy(&v, &value, sizeof(v));
    std::memcpy(&c, &capLanes, sizeof(c));
    const AgeingInt4 bits = (c & below) | (v & ~below);
    AgeingFloat4 aged;
    std::memcpy(&aged, &bits, sizeof(aged));
    AgeingStore4(age, aged);
    return aged;
}

// age = std::min(age + scale x inverse lifetime, cap), four at a time; true
// when any particle of the range is past 100 %.
bool AgeAll(float* __restrict age, const float* __restrict inv, size_t first, size_t end, float scale, float cap)
{
    const AgeingFloat4 capLanes = {cap, cap, cap, cap};
    const AgeingFloat4 full = {100.0f, 100.0f, 100.0f, 100.0f};
    // Gathers the comparison masks of all groups, so the loop needs no branch per particle and the
    // four lanes are looked at once at the end.
    AgeingInt4 dead = {0, 0, 0, 0};
    size_t i = first;
    for (; i + 4 <= end; i += 4)
        dead |= AgeFour(age + i, inv + i, scale, capLanes) > full;
    bool any = (dead[0] | dead[1] | dead[2] | dead[3]) != 0;
    for (; i < end; ++i)
    {
        age[i] = std::min(age[i] + scale * inv[i], cap);
        any |= age[i] > 100.0f;
    }
    return any;
}
}

namespace
{
// One buffer per emission in progress on this thread: a spawn into a child
// starts another emission while its parent's is still running.
struct EmissionStepBuffer
{
    // Takes the buffer of the current nesting level and holds that level until destruction. The
    // buffer only grows and is not cleared, so entries may hold values of an earlier emission
    // until they are written.
    explicit EmissionStepBuffer(size_t end)
    {
        thread_local std::vector<std::vector<float>> levels;
        // The level is claimed before the buffer is chosen: an outermost emission gets level 0, a
        // child's emission started inside it gets level 1. Growing levels moves the inner vectors
        // but not their heap blocks, so the data pointer held by an outer emission stays valid.
        const size_t level = Depth()++;
        if (levels.size() <= level)
            levels.resize(level + 1);
        std::vector<float>& buffer = levels[level];
        const size_t padded = RoundUp(end, 4);
        if (buffer.size() < padded)
            buffer.resize(padded);
        data = buffer.data();
    }
    ~EmissionStepBuffer() { --Depth(); }
    // A copy would lower the depth a second time on destruction, and the next emission would then
    // share a buffer still in use.
    EmissionStepBuffer(const EmissionStepBuffer&) = delete;
    EmissionStepBuffer& operator=(const EmissionStepBuffer&) = delete;
    static size_t& Depth()
    {
        thread_local size_t depth = 0;
        return depth;
    }
    float* data;
};
} // namespace

// One buffer per thread for all callers, unlike EmissionStepBuffer: a later call on the same
// thread gives the same memory, and one with a larger end may move it. The pointer is therefore
// good only until the next call, and the contents are whatever the last user left.
float* ParticleSystem::StepBuffer(size_t end)
{
    thread_local std::vector<float> steps;
    const size_t padded = RoundUp(end, 4);
    if (steps.size() < padded)
        steps.resize(padded);
    return steps.data();
}

// Runs the three stages of an emission in their required order: ReserveForEmission makes room at a
// group boundary, EmitAndInitialize fills it, FinishEmission closes the gap before it and applies
// the ring buffer.
void ParticleSystem::EmitOverTime(ParticleSystemUpdateContext& context, ParticleStorage& storage, std::uint32_t spread,
                                  std::uint32_t count, float cycleTime, float stepTime, float passesLeft)
{
    if (count == 0)
        return;
    ParticleSystem& system = *context.system;
    ParticleSystemState& state = *context.state;
    const ParticleSystemReadOnlyState& settings = *context.settings;
    size_t oldCount = 0;
    // count goes in as the wish and comes back as what was granted. first is rounded up to a group
    // of four, so with 5 live particles oldCount is 5 and first is 8, and slots 5 to 7 hold
    // nothing yet.
    const size_t first = ReserveForEmission(system, storage, count, oldCount);
    std::uint32_t emitted = count;
    // With nothing granted the start values are skipped, but FinishEmission must still run: the
    // reserve may have rounded the size up, and it puts the size back to oldCount.
    if (count > 0)
    {
        const bool inWorld = settings.moveWithTransform != 0;
        const Vector3f velocitySource = inWorld ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
        const Matrix4x4f emissionMatrix = inWorld ? state.emitterMatrix : Matrix4x4f::identity;
        const float duration = settings.lengthInSec;
        // Both times are fractions of the cycle. The start may be negative when the step began
        // before the cycle did: cycle time 0.1, step 0.3 and duration 5 give -0.04 to 0.02, and
        // the birth times are clamped to 0..1 in the callee.
        EmitAndInitialize(context, state.emissionState, inWorld, velocitySource, emissionMatrix, storage, first, count,
                          (cycleTime - stepTime) / duration, cycleTime / duration, stepTime, passesLeft, spread, emitted, false);
    }
    FinishEmission(context, storage, first, oldCount, emitted, system.m_Modules->initial.maxNumParticles);
}

// Start values come first, since shape, speed and ageing all build on them. Each group then goes
// through speed, early modules, trail, ageing, the shift along the emitter's path, the move,
// rotation, late sizes and birth triggers. Particles that do not outlive the step are removed last
// and taken off emitted.
void ParticleSystem::EmitAndInitialize(ParticleSystemUpdateContext& context, ParticleSystemEmissionState& emission, bool inWorld,
                                       const Vector3f& velocitySource, const Matrix4x4f& emissionMatrix, ParticleStorage& storage,
                                       size_t first, std::uint32_t count, float startTime, float endTime, float stepTime,
                                       float passesLeft, std::uint64_t spread, std::uint32_t& emitted, bool setAxis)
{
    ParticleSystem& system = *context.system;
    ParticleSystemState& state = *context.state;
    const ParticleSystemReadOnlyState& settings = *context.settings;
    ParticleSystemModules& modules = *system.m_Modules;

    // Start values are drawn at the end time of the step for every new particle; only the start
    // speed and inherited velocity below use the particle's own birth time.
    const float times4[4] = {endTime, endTime, endTime, endTime};
    // The whole groups of the new particles (the storage is sized to them
    // by the reserve, or only later for a batch of death spawns).
    modules.initial.GenerateStartValues(storage, emissionMatrix, first, RoundUp(first + count, 4), times4);
    const float r = emission.invCount;
    const float acc = emission.remainder;
    if (modules.shape.enabled)
    {
        ShapeEmission shape;
        shape.particles = &storage;
        shape.first = first;
        // This field receives the end slot, first + count, while n below receives the number of
        // new particles.
        shape.count = first + count;
        shape.n = count;
        shape.emitterScale = state.emitterScale;
        shape.step = r;
        shape.offset = acc;
        shape.setAxis = setAxis;
        if (inWorld)
            RotationColumns(state.emitterRotation, shape.emitterRotation);
        modules.shape.GenerateParticles(shape);
    }
    if (modules.lights.enabled)
        modules.lights.SelectParticles(storage, first, count);

    // The birth triggers below may emit into children on this thread, whose
    // own emission needs a buffer of its own.
    EmissionStepBuffer stepBuffer(first + count);
    float* steps = stepBuffer.data;
    float* pos[3] = {storage.Get(S::kPositionX), storage.Get(S::kPositionY), storage.Get(S::kPositionZ)};
    float* age = storage.Get(S::kAgePercent);
    const float* inv = storage.Get(S::kInvStartLifetime);
    // Dividing by the simulation speed turns the step back into the time over which the emitter
    // itself moved. A speed of 0 gives no shift instead of a division by zero.
    const float back = settings.simulationSpeed > 0.0f ? stepTime / settings.simulationSpeed : 0.0f;
    const bool lateSizes = NeedsLateSizeUpdate(modules);
    for (size_t i = first; i < first + count; i += 4)
    {
        const size_t groupEnd = std::min(first + count, i + 4);
        float b[4], times[4];
        for (size_t l = i; l < groupEnd; ++l)
        {
            const size_t k = l - first;
            // b is the part of the step the particle has already lived, so a higher k was born
            // earlier. With invCount 0.25 and remainder 0.5, k = 2 gives 0.625; a stepTime of 0.02
            // makes its step 0.0125, and a cycle span of 0.10 to 0.14 puts its birth at 0.115.
            // From spread onwards particles are born at the end of the step, with b at the tiny
            // lower limit rather than 0.
            b[l - i] = std::clamp(k < spread ? r * (acc + float(k)) : 0.0f, 0.000001f, 1.0f);
            steps[l] = stepTime * b[l - i];
            times[l - i] = std::clamp(endTime + b[l - i] * (startTime - endTime), 0.0f, 1.0f);
        }
        // The group's start is passed as first because times holds only this group. This precedes
        // the early modules, so they work on velocities that already have the start speed.
        ApplyStartSpeedAndInheritVelocity(system, storage, i, groupEnd, times, inWorld, true, velocitySource);
        UpdateModulesEarlyWithSteps(context, storage, i, groupEnd, steps, false);
        // Done before the shift and the move below, so the trail is given the position from before
        // the particle's first movement.
        if (modules.trail.enabled && modules.trail.mode == 0)
            modules.trail.Update(settings, state, storage, i, groupEnd, 0.0f);
        for (size_t l = i; l < groupEnd; ++l)
        {
            // kAgeCap applies in every ring buffer mode here, so a particle whose lifetime is
            // shorter than its share of the step is found dead by the loop at the end even where
            // older particles are immortal.
            age[l] = std::min(age[l] + steps[l] * 100.0f * inv[l], kAgeCap);
            // The time since birth during which the emitter moved on: this step's share plus
            // passesLeft whole steps. With back 0.02, passesLeft 1 and b 0.5 it is 0.03, so an
            // emitter moving at 10 along X places the particle 0.3 behind.
            const float along = back * (passesLeft + b[l - i]);
            pos[0][l] -= along * velocitySource.x;
            pos[1][l] -= along * velocitySource.y;
            pos[2][l] -= along * velocitySource.z;
        }
        Integrate(storage, i, groupEnd, steps);
        AdvanceRotation(storage, i, groupEnd, steps);
        if (lateSizes)
            UpdateSizes(context, storage, i, groupEnd);
        // Birth triggers run last in the group, once position, rotation and size have reached
        // their values for the end of the step.
        if (modules.sub.enabled)
            SubModule::UpdateBirth(context, storage, i, groupEnd, steps, 0.0f);
    }
    // Born and dead within the same step.
    size_t live = first + count;
    // A kill lowers live and moves another particle into slot i, so i advances only past a living
    // one; otherwise the moved particle would go unexamined. emitted falls with each kill, because
    // FinishEmission needs the number of survivors.
    for (size_t i = first; i < live;)
    {
        if (age[i] > 100.0f)
        {
            KillParticle(&context, storage, i, live);
            --emitted;
        }
        else
            ++i;
    }
}

// Produces in one pass what EmitAndInitialize and FinishEmission's gap closing give together,
// writing each particle straight to its final slot. It runs no shape, lights, early modules,
// trails, late sizes or birth triggers, removes no dead particles and leaves the storage's size
// alone, so it suits only emissions that need none of that here.
void ParticleSystem::EmitIntoFinalSlots(ParticleSystemUpdateContext& context, const ParticleSystemEmissionState& emission,
                                        const Vector3f& velocitySource, const Vector3f& position, const Vector3f& direction,
                                        const Vector3f& gravity, const ColorRGBA32* oneColor, const InheritedProperties& inherited,
                                        ParticleStorage& storage, size_t oldCount, size_t first, std::uint32_t count, float startTime,
                                        float endTime, float stepTime, std::uint64_t spread)
{
    const ParticleSystemReadOnlyState& settings = *context.settings;
    const ParticleSystemState& state = *context.state;
    InitialModule& initial = context.system->m_Modules->initial;
    // The emission's end moves the last min(count, first - oldCount) of the
    // new particles into the gap before first; the others stay.
    const size_t stay = count - std::min<size_t>(count, first - oldCount);
    // With oldCount 5, first 8 and count 4, three particles fill the gap and one stays: k = 0 goes
    // to slot 8, and k = 1, 2, 3 go to 5, 6 and 7. FinishEmission's copies would end in the same
    // order, and the two must change together.
    const auto slotOf = [&](size_t k) { return k < stay ? first + k : oldCount + (k - stay); };
    // EmitAndInitialize's per-particle steps. With a span of 0 nothing ages
    // past its end; the step is still formed and applied as there, so that
    // every zero and its sign come out alike.
    const float passesLeft = 0.0f;
    const float r = emission.invCount;
    const float acc = emission.remainder;
    const float back = settings.simulationSpeed > 0.0f ? stepTime / settings.simulationSpeed : 0.0f;
    const Vector3f& g = gravity;
    // (A constant is the curve's value at any time and draw.)
    const bool startSpeedConstant = initial.startSpeed.GetMode() == MinMaxCurveMode::Constant;
    const bool addsGravity = initial.AddsGravity(g);
    const bool rotates = storage.Has(S::kHasAngularVelocity);
    const int firstAxis = storage.Has(S::kHas3DRotation) ? 0 : 2;
    for (size_t group = 0; group < count; group += 4)
    {
        // The last group may have fewer than four particles; count 6 gives groups of 4 and 2.
        const int lanes = int(std::min<size_t>(4, count - group));
        size_t slots[4];
        for (int l = 0; l < lanes; ++l)
            slots[l] = slotOf(group + size_t(l));
        initial.GenerateStartValuesAt(storage, position, direction, inherited, endTime, slots, lanes, oneColor);
        float* pos[3] = {storage.Get(S::kPositionX), storage.Get(S::kPositionY), storage.Get(S::kPositionZ)};
        float* vel[3] = {storage.Get(S::kVelocityX), storage.Get(S::kVelocityY), storage.Get(S::kVelocityZ)};
        float* animated[3] = {storage.Get(S::kAnimatedVelocityX), storage.Get(S::kAnimatedVelocityY), storage.Get(S::kAnimatedVelocityZ)};
        float* age = storage.Get(S::kAgePercent);
        const float* inv = storage.Get(S::kInvStartLifetime);
        const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
        const float* modifier = storage.Has(S::kHasSpeedModifier) ? storage.Get(S::kSpeedModifier) : nullptr;
        for (int l = 0; l < lanes; ++l)
        {
            const size_t k = group + size_t(l);
            const size_t p = slots[l];
            // The same birth fraction, step and birth time as in EmitAndInitialize. k is the order
            // of emission, not the slot, so the spacing in time is unaffected by where the
            // particle is stored.
            const float b = std::clamp(k < spread ? r * (acc + float(k)) : 0.0f, 0.000001f, 1.0f);
            const float step = stepTime * b;
            const float time = std::clamp(endTime + b * (startTime - endTime), 0.0f, 1.0f);
            const float speed = startSpeedConstant ? initial.startSpeed.GetScalar()
                                                   : initial.startSpeed.Evaluate(time, GenerateRandom01(seeds[p] + kStartSpeedSalt));
            // The stored velocity is still the start direction here. Speed and then gravity are
            // applied to a local copy, which is written back once and also drives the move below.
            float v[3] = {vel[0][p] * speed, vel[1][p] * speed, vel[2][p] * speed};
            if (addsGravity)
                initial.AddGravity(settings, state, g, seeds[p], step, v);
            age[p] = std::min(age[p] + step * 100.0f * inv[p], kAgeCap);
            const float along = back * (passesLeft + b);
            const float m = modifier != nullptr ? modifier[p] : 1.0f;
            for (int a = 0; a < 3; ++a)
            {
                vel[a][p] = v[a];
                animated[a][p] = 0.0f;
                // The animated velocity just cleared still takes its part.
                const float moved = pos[a][p] - along * velocitySource[a];
                // The shift along the emitter's path is taken off first and the move added
                // afterwards, as two separate roundings. Adding 0.0f turns a -0 velocity into +0,
                // as adding the cleared animated velocity does in Integrate.
                pos[a][p] = moved + (v[a] + 0.0f) * step * m;
            }
            for (int a = firstAxis; rotates && a < 3; ++a)
                storage.Get(S::FloatChannel(S::kRotationX + a))[p] += storage.Get(S::FloatChannel(S::kAngularVelocityX + a))[p] * step;
        }
    }
}

// Reduces n to what may be emitted, gives the live count in oldCount and returns the first slot to
// fill. With a maximum of 10, 7 live and 5 asked for, n becomes 3, the result is 8, room is
// reserved for 32 and the size becomes 12. Every call must be followed by closing the gap between
// oldCount and the result.
size_t ParticleSystem::ReserveForEmission(const ParticleSystem& system, ParticleStorage& storage, std::uint32_t& n, size_t& oldCount)
{
    const size_t a = storage.GetCount();
    const std::int32_t mode = system.m_Settings->ringBufferMode;
    const size_t maxParticles = size_t(std::max(system.m_Modules->initial.maxNumParticles, 0));
    size_t c;
    // The ring buffer modes may go past the maximum for now, since FinishEmission places the
    // surplus. Without a ring buffer the request is cut to the free room, and a full storage
    // grants nothing and is left untouched.
    if (mode != 0)
    {
        // A request beyond the buffer would only overwrite itself.
        n = std::uint32_t(std::min<size_t>(n, maxParticles));
        c = a + n;
    }
    else if (a >= maxParticles)
    {
        n = 0;
        oldCount = a;
        return RoundUp(a, 4);
    }
    else
        c = std::min(maxParticles, a + n);
    n = std::uint32_t(std::min<size_t>(c - a, n));
    const size_t s = RoundUp(a, 4);
    // The second ring-buffer mode swaps through one slot past the end.
    storage.Reserve(RoundUp(s + n + (mode == 2 ? 4 : 0), 32));
    // The size now covers whole groups, including the empty slots between a and s and any spare
    // lanes at the end, so four-lane writes stay inside the storage.
    storage.SetSize(RoundUp(s + n, 4));
    oldCount = a;
    return s;
}

// n is the number of new particles still alive, lying together from first. After the gap is closed
// the storage holds oldCount + n particles without holes, and only then is the ring buffer
// applied.
void ParticleSystem::FinishEmission(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t oldCount,
                                    std::uint32_t n, std::int32_t maxParticles)
{
    ParticleSystemState& state = *context.state;
    if (first != oldCount)
    {
        // The gap is at most three slots, and it is filled from the end of the new block so that
        // the rest need not move. With oldCount 6, first 8 and n 5, slots 11 and 12 go to 6 and 7,
        // leaving 11 particles in slots 0 to 10.
        const size_t copies = std::min<size_t>(n, first - oldCount);
        for (size_t j = 0; j < copies; ++j)
            storage.CopyParticle(oldCount + j, first + n - copies + j);
    }
    size_t size = oldCount + n;
    storage.SetSize(size);
    const std::int32_t mode = context.settings->ringBufferMode;
    const size_t maxCount = size_t(std::max(maxParticles, 0));
    if (mode == 0 || size <= maxCount)
        return;
    if (mode == 1)
    {
        // With no room at all, every particle counts as dead and fires its death triggers. Leaving
        // here also keeps the modulo below from dividing by zero.
        if (maxCount == 0)
        {
            for (size_t i = 0; i < size; ++i)
                TriggerDeathSubEmitters(context, storage, i);
            state.ringIndex = 0;
            storage.SetSize(0);
            return;
        }
        // Each surplus particle replaces the one at ringIndex, which then moves on and wraps. With
        // a maximum of 4, a size of 6 and ringIndex 2, particle 4 goes to slot 2, particle 5 to
        // slot 3, and the index ends at 0.
        for (size_t i = maxCount; i < size; ++i)
        {
            // Triggered before the copy, while the slot still holds the particle being replaced.
            TriggerDeathSubEmitters(context, storage, size_t(state.ringIndex));
            storage.CopyParticle(size_t(state.ringIndex), i);
            state.ringIndex = std::int32_t((size_t(state.ringIndex) + 1) % maxCount);
        }
        storage.SetSize(maxCount);
        return;
    }
    if (maxCount == 0)
    {
        state.ringIndex = 0;
        return;
    }
    // One extra slot serves as the temporary for the swaps; ReserveForEmission allowed for it in
    // this mode. The final SetSize drops it again.
    storage.SetSize(size + 1);
    // The replaced particle is not killed but swapped out to the new one's slot. With a maximum of
    // 4, ringIndex 1 and a new particle in slot 4, the old one from slot 1 ends in slot 4. There
    // it is past the maximum, so its age no longer loops and it can run out and die.
    for (size_t i = oldCount; i < size; ++i)
    {
        const size_t slot = size_t(state.ringIndex);
        if (slot != i)
        {
            storage.CopyParticle(size, slot);
            storage.CopyParticle(slot, i);
            storage.CopyParticle(i, size);
        }
        state.ringIndex = std::int32_t((slot + 1) % maxCount);
    }
    storage.SetSize(size);
}

namespace
{
// Trails that outlive their particle keep a dead particle in place while it
// has points left.
bool KeepsDeadParticlesForTrails(const ParticleSystemModules& modules, const ParticleStorage& storage)
{
    return modules.trail.enabled && modules.trail.mode == 0 && !modules.trail.dieWithParticles && storage.Has(S::kHasTrailHistory);
}
} // namespace

// Ages, then moves, then kills the particles from first onwards by one common step. Moving before
// killing means death triggers find the particle where the step took it. emitted may be null;
// otherwise it is lowered for each kill.
void ParticleSystem::AgeAndIntegrate(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, float dt,
                                     std::uint32_t* emitted)
{
    const ParticleSystemReadOnlyState& settings = *context.settings;
    const ParticleSystemModules& modules = *context.system->m_Modules;
    size_t n = storage.GetCount();
    if (first >= n)
        return;
    const std::int32_t mode = settings.ringBufferMode;
    const size_t maxCount = size_t(std::max(modules.initial.maxNumParticles, 0));
    const float loopStart = settings.ringBufferLoopRange.x * 100.0f;
    const float loopEnd = settings.ringBufferLoopRange.y * 100.0f;
    // In mode 1 ages stop just below 100, so no particle dies of age; it goes only when
    // FinishEmission overwrites it.
    const float cap = mode == 1 ? kAgeCapImmortal : kAgeCap;
    float* __restrict age = storage.Get(S::kAgePercent);
    const float* __restrict inv = storage.Get(S::kInvStartLifetime);
    const float scale = dt * 100.0f;
    if (mode == 2)
        for (size_t i = first; i < n; ++i)
        {
            float value = age[i] + scale * inv[i];
            // Particles in the ring go back by one loop span when they reach its end. With a range
            // of 0.2 to 0.6, an age of 58 that gains 5 becomes 63 and then 23. Slots from maxCount
            // on age normally towards the cap.
            if (i < maxCount && value >= loopEnd)
                value -= loopEnd - loopStart;
            age[i] = std::min(value, cap);
        }
    bool anyDead = false;
    if (mode != 2)
        anyDead = AgeAll(age, inv, first, n, scale, cap);

    const bool keepTrails = KeepsDeadParticlesForTrails(modules, storage);
    // A dead particle that stays for its trail must not drift, so its velocities are cleared after
    // ageing has shown it dead and before the move.
    if (keepTrails)
        for (size_t i = first; i < n; ++i)
            if (age[i] > 100.0f)
                for (S::FloatChannel c : {S::kVelocityX, S::kVelocityY, S::kVelocityZ, S::kAnimatedVelocityX, S::kAnimatedVelocityY,
                                          S::kAnimatedVelocityZ})
                    storage.Get(c)[i] = 0.0f;
    IntegrateAll(storage, first, n, dt);

    if (mode == 2)
        for (size_t i = first; i < n; ++i)
            anyDead |= age[i] > 100.0f;
    // anyDead only says whether the search for dead particles is worth making; each particle is
    // tested again there.
    KillDeadAndTurn(context, storage, first, dt, anyDead, emitted);
}

// Must hold before AgeWholeStepInOnePass is used. That pass does not loop ages as mode 2 needs,
// and it does not stop dead particles kept for their trails before moving them.
bool ParticleSystem::CanAgeWholeStepInOnePass(const ParticleSystemReadOnlyState& settings, const ParticleSystemModules& modules,
                                             const ParticleStorage& storage)
{
    return settings.ringBufferMode != 2 && !KeepsDeadParticlesForTrails(modules, storage);
}

namespace
{
// Eleven streams at once (eight with av null: the animated velocity not
// read) are more than the hardware's prefetch follows: at every line of
// particles, each is asked for a few lines ahead.
void PrefetchWholeStepStreams(size_t i, const float* age, const float* inv, float* __restrict const* p, float* __restrict const* v,
                              float* __restrict const* av)
{
    // Sixteen floats fill a 64-byte line, so the requests go out on every fourth group only.
    if ((i & 15) != 0)
        return;
    // 64 particles are 256 bytes, four lines ahead in each stream. Near the end this reaches past
    // the particles, which is harmless because a prefetch is a hint and does not fault.
    constexpr size_t kAhead = 64;
    __builtin_prefetch(age + i + kAhead, 1);
    __builtin_prefetch(inv + i + kAhead, 0);
    for (int a = 0; a < 3; ++a)
    {
        __builtin_prefetch(p[a] + i + kAhead, 1);
        __builtin_prefetch(v[a] + i + kAhead, 1);
        if (av != nullptr)
            __builtin_prefetch(av[a] + i + kAhead, 1);
    }
}
} // namespace

#if defined(__SSE2__)
namespace
{
// Whether two groups of four differ in the bits of any lane.
bool AnyLaneChanged(__m128 a, __m128 b)
{
    // Compared as integers, so -0 and +0 count as different and a NaN equals itself. The mask has
    // one bit per byte, and 0xFFFF means all sixteen bytes match.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))) != 0xFFFF;
}

// The whole groups of four of the one-pass step; true when a particle is
// past 100 %. min(cap, x) is std::min(x, cap), NaN lanes included. A group
// whose values would not change is not stored, so that no line is written
// back for nothing: a cleared animated velocity already 0, gravity's +0 on
// an axis (which changes only a -0 lane). Without kAnimated the animated
// velocity is known to be +0 throughout and is not read at all.
template<bool kGravity, bool kModifier, bool kAnimated>
bool AgeWholeGroups(size_t groups, float* __restrict age, const float* __restrict inv, float* __restrict const* p,
                    float* __restrict const* v, float* __restrict const* av, const float* __restrict modifier, const float* g,
                    float scale, float dt, float cap)
{
    const __m128 capLanes = _mm_set1_ps(cap);
    const __m128 full = _mm_set1_ps(100.0f);
    const __m128 scaleLanes = _mm_set1_ps(scale);
    const __m128 dtLanes = _mm_set1_ps(dt);
    const __m128 zero = _mm_setzero_ps();
    // The gravity values are added to the velocity as they are, without the time step, so they
    // must already be the change of velocity for the whole step.
    const __m128 gravity[3] = {_mm_set1_ps(g[0]), _mm_set1_ps(g[1]), _mm_set1_ps(g[2])};
    __m128 dead = zero;
    for (size_t i = 0; i < groups * 4; i += 4)
    {
        PrefetchWholeStepStreams(i, age, inv, p, v, kAnimated ? av : nullptr);
        const __m128 aged = _mm_min_ps(capLanes, _mm_add_ps(_mm_loadu_ps(age + i), _mm_mul_ps(scaleLanes, _mm_loadu_ps(inv + i))));
        _mm_storeu_ps(age + i, aged);
        dead = _mm_or_ps(dead, _mm_cmpgt_ps(aged, full));
        if (kAnimated)
        {
            // The three axes are ORed as bits, so one test covers twelve values. Any set bit, even
            // the sign of a -0, makes all three axes be rewritten as +0.
            const __m128 animated = _mm_or_ps(_mm_or_ps(_mm_loadu_ps(av[0] + i), _mm_loadu_ps(av[1] + i)), _mm_loadu_ps(av[2] + i));
            if (AnyLaneChanged(animated, zero))
                for (int a = 0; a < 3; ++a)
                    _mm_storeu_ps(av[a] + i, zero);
        }
        const __m128 m = kModifier ? _mm_loadu_ps(modifier + i) : zero;
        for (int a = 0; a < 3; ++a)
        {
            __m128 velocity = _mm_loadu_ps(v[a] + i);
            if (kGravity)
            {
                const __m128 moved = _mm_add_ps(velocity, gravity[a]);
                if (AnyLaneChanged(moved, velocity))
                    _mm_storeu_ps(v[a] + i, moved);
                velocity = moved;
            }
            // Adding zero stands for the cleared animated velocity: it changes nothing but a -0,
            // which becomes +0 as it does in the separate passes.
            __m128 step = _mm_mul_ps(_mm_add_ps(velocity, zero), dtLanes);
            if (kModifier)
                step = _mm_mul_ps(step, m);
            _mm_storeu_ps(p[a] + i, _mm_add_ps(_mm_loadu_ps(p[a] + i), step));
        }
    }
    return _mm_movemask_ps(dead) != 0;
}
} // namespace
#endif

// Covers the whole storage from slot 0. gravity is null when there is none to add; otherwise it is
// the step's finished change of velocity. The speed modifier again scales only the distance moved.
void ParticleSystem::AgeWholeStepInOnePass(ParticleSystemUpdateContext& context, ParticleStorage& storage, float dt,
                                           const Vector3f* gravity)
{
    const size_t n = storage.GetCount();
    const float cap = context.settings->ringBufferMode == 1 ? kAgeCapImmortal : kAgeCap;
    const float scale = dt * 100.0f;
    float* __restrict age = storage.Get(S::kAgePercent);
    const float* __restrict inv = storage.Get(S::kInvStartLifetime);
    const float* __restrict modifier = storage.Has(S::kHasSpeedModifier) ? storage.Get(S::kSpeedModifier) : nullptr;
    float* __restrict p[3];
    float* __restrict v[3];
    float* __restrict av[3];
    for (int a = 0; a < 3; ++a)
    {
        p[a] = storage.Get(S::FloatChannel(S::kPositionX + a));
        v[a] = storage.Get(S::FloatChannel(S::kVelocityX + a));
        av[a] = storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a));
    }
    const float g[3] = {gravity != nullptr ? gravity->x : 0.0f, gravity != nullptr ? gravity->y : 0.0f,
                        gravity != nullptr ? gravity->z : 0.0f};
    // Per particle, what the separate passes do in turn: gravity, the
    // animated velocity cleared, ageing, then the move by (v + av) dt with
    // av = 0 just written.
    // Nothing wrote the animated velocity since this pass last cleared it:
    // the whole groups hold +0 already, and clearing them would store
    // nothing. The last, partial group and its spare lanes are cleared below
    // either way.
    const bool animated = storage.IsAnimatedVelocityWritten();
    size_t i = 0;
#if defined(__SSE2__)
    // Gravity, modifier and animated velocity are fixed for the whole pass, so each combination
    // gets its own loop without those tests inside. The template arguments cannot be deduced from
    // a call, hence the explicit operator() below.
    const auto groups = [&]<bool kGravity, bool kModifier>() {
        return animated ? AgeWholeGroups<kGravity, kModifier, true>(n / 4, age, inv, p, v, av, modifier, g, scale, dt, cap)
                        : AgeWholeGroups<kGravity, kModifier, false>(n / 4, age, inv, p, v, av, modifier, g, scale, dt, cap);
    };
    bool anyDead;
    if (gravity != nullptr)
        anyDead = modifier != nullptr ? groups.operator()<true, true>() : groups.operator()<true, false>();
    else
        anyDead = modifier != nullptr ? groups.operator()<false, true>() : groups.operator()<false, false>();
    // Continues after the whole groups. With 10 particles two groups are done, the scalar loop
    // takes 8 and 9, and the spare lanes are 10 and 11.
    i = n / 4 * 4;
#else
    const AgeingFloat4 capLanes = {cap, cap, cap, cap};
    const AgeingFloat4 full = {100.0f, 100.0f, 100.0f, 100.0f};
    const AgeingFloat4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const AgeingFloat4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    AgeingInt4 dead = {0, 0, 0, 0};
    for (; i + 4 <= n; i += 4)
    {
        PrefetchWholeStepStreams(i, age, inv, p, v, animated ? av : nullptr);
        const AgeingFloat4 m = modifier != nullptr ? AgeingLoad4(modifier + i) : one;
        dead |= AgeFour(age + i, inv + i, scale, capLanes) > full;
        for (int a = 0; a < 3; ++a)
        {
            AgeingFloat4 velocity = AgeingLoad4(v[a] + i);
            if (gravity != nullptr)
            {
                velocity += g[a];
                AgeingStore4(v[a] + i, velocity);
            }
            // Lanes already +0 are left as they are: no line is written
            // back for nothing.
            AgeingInt4 lanes = {0, 0, 0, 0};
            // Read as integers so that a -0 also counts as something to clear. When nothing was
            // written the lanes stay 0 and the store is skipped.
            if (animated)
                std::memcpy(&lanes, av[a] + i, sizeof(lanes));
            if ((lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0)
                AgeingStore4(av[a] + i, zero);
            AgeingStore4(p[a] + i, AgeingLoad4(p[a] + i) + (velocity + zero) * dt * m);
        }
    }
    bool anyDead = (dead[0] | dead[1] | dead[2] | dead[3]) != 0;
#endif
    // The remaining particles go through the same steps in the same order as the groups, except
    // that the animated velocity is cleared without being looked at first.
    for (; i < n; ++i)
    {
        age[i] = std::min(age[i] + scale * inv[i], cap);
        anyDead |= age[i] > 100.0f;
        const float m = modifier != nullptr ? modifier[i] : 1.0f;
        for (int a = 0; a < 3; ++a)
        {
            if (gravity != nullptr)
                v[a][i] += g[a];
            av[a][i] = 0.0f;
            p[a][i] += (v[a][i] + 0.0f) * dt * m;
        }
    }
    // The spare lanes of the last group take gravity and the cleared
    // animated velocity as the whole-group passes give them.
    for (; i < ((n + 3) & ~size_t(3)); ++i)
        for (int a = 0; a < 3; ++a)
        {
            if (gravity != nullptr)
                v[a][i] += g[a];
            av[a][i] = 0.0f;
        }
    // Comes only after every slot up to the rounded count has been cleared. The next pass relies
    // on this mark to leave the animated velocity unread.
    storage.ClearAnimatedVelocityWritten();
    KillDeadAndTurn(context, storage, 0, dt, anyDead, nullptr);
}

// Removes the dead from first onwards, then turns the survivors. The rotation comes last so that
// no work goes into particles that have just been removed.
void ParticleSystem::KillDeadAndTurn(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, float dt,
                                     bool anyDead, std::uint32_t* emitted)
{
    const ParticleSystemReadOnlyState& settings = *context.settings;
    const ParticleSystemModules& modules = *context.system->m_Modules;
    size_t n = storage.GetCount();
    const std::int32_t mode = settings.ringBufferMode;
    const size_t maxCount = size_t(std::max(modules.initial.maxNumParticles, 0));
    const bool keepTrails = KeepsDeadParticlesForTrails(modules, storage);
    const float* age = storage.Get(S::kAgePercent);
    if (mode != 1 && anyDead)
    {
        const DeathSpawnBatches batches(context);
        // Spawns that cannot reach this storage leave its channels where
        // they are: the kills copy through one gathering of them.
        ParticleStorage::CopyPlan plan;
        if (batches.AllPlain())
            storage.MakeCopyPlan(plan);
        const bool hasDeathChildren = context.subEmitterCounts[kSubEmitterDeath] > 0;
        const auto dead = [&](size_t i) {
            // Written as a negated comparison, so a NaN age counts as alive. In mode 2 the slots
            // below the maximum belong to the ring and are not killed here.
            if (!(age[i] > 100.0f) || (mode == 2 && i < maxCount))
                return false;
            // With lasting trails a dead particle stays until its number of trail points has
            // dropped to 0, and a later step then removes it.
            return !(keepTrails && storage.trailHistory.numbers[i] > 0);
        };
        // Groups of four, each from its last particle; the particle moved
        // into a freed slot is examined in turn.
        for (size_t g = first & ~size_t(3); g < n; g += 4)
            for (size_t j = std::min(g + 4, n); j > std::max(g, first);)
            {
                --j;
                // A kill lowers n and may put a particle from the end into slot j, so the slot is
                // tested until a living one is there. j < n ends the loop when the last particle
                // itself was removed.
                while (j < n && dead(j))
                {
                    if (!plan.whole)
                        KillParticle(&context, storage, j, n);
                    else
                    {
                        // This branch calls the storage directly and so must fire the triggers
                        // itself, before the slot is overwritten; the KillParticle overload above
                        // does both.
                        if (hasDeathChildren)
                            TriggerDeathSubEmitters(context, storage, j);
                        storage.KillParticle(j, n, plan);
                    }
                    // The count is unsigned, so the test for 0 keeps it from wrapping.
                    if (emitted != nullptr && *emitted > 0)
                        --*emitted;
                }
            }
        storage.SetSize(n);
    }
    AdvanceRotationAll(storage, first, n, dt);
}

// Estimates the most particles alive at once: lifetime times rate, plus the largest cluster of
// bursts within one lifetime. Rate over distance is simply added, as if the emitter moved one unit
// per second. A lifetime of 2 with 10 per second and no distance rate gives 20.
std::uint64_t ParticleSystem::EstimateMaxParticles() const
{
    const ParticleSystemModules& modules = *m_Modules;
    const float lifetime = modules.initial.startLifetime.FindMinMax().upper;
    const float rate = modules.emission.data.rateOverTime.FindMinMax().upper;
    const float distance = modules.emission.data.rateOverDistance.FindMinMax().upper;
    const double estimate = std::ceil(double(lifetime) * (double(rate) + double(distance)));
    // Infinite lifetimes or rates ask for everything the cap allows.
    const std::uint64_t base = !(estimate > 0.0) ? 0 : estimate >= 1e18 ? std::uint64_t(1e18) : std::uint64_t(estimate);
    // The negated test above also sends a NaN, such as a lifetime of 0 times an infinite rate, to
    // 0. The 1e18 limit is checked before the cast, because converting a double too large for the
    // integer is undefined.
    const ParticleSystemEmissionData& data = modules.emission.data;
    const int bursts = std::clamp(data.burstCount, 0, ParticleSystemEmissionData::kMaxBursts);
    const auto countOf = [&](int i) {
        const float c = data.bursts[i].countCurve.GetScalar();
        // Negative and NaN counts become 0, and the upper limit keeps the cast within range.
        return c > 0.0f ? std::uint64_t(std::min(c, 2147483647.0f)) : std::uint64_t(0);
    };
    std::uint64_t largest = 0;
    // For each burst, adds up those that follow within one lifetime and keeps the largest sum.
    // Times 0, 1 and 5 with counts 10, 20 and 5 and a lifetime of 2 give 30, 20 and 5, so 30
    // counts. The inner loop stops at the first burst out of reach, which relies on the bursts
    // being sorted by time.
    for (int i = 0; i < bursts; ++i)
    {
        std::uint64_t m = countOf(i);
        for (int j = i + 1; j < bursts && data.bursts[j].time <= data.bursts[i].time + lifetime; ++j)
            m += countOf(j);
        largest = std::max(largest, m);
    }
    return base + largest;
}

// Reserves ahead so that ordinary emission seldom has to; ReserveForEmission still asks for
// whatever it needs, so a low estimate loses no particles.
void ParticleSystem::EnsureCapacity()
{
    std::uint64_t b = std::min<std::uint64_t>(EstimateMaxParticles(), 50000);
    // Only without a ring buffer is the maximum a hard limit on the count. The ring modes can pass
    // it for a while, so they keep the plain estimate, up to 50000.
    if (m_Settings->ringBufferMode == 0)
        b = std::min<std::uint64_t>(b, std::uint64_t(std::max(m_Modules->initial.maxNumParticles, 0)));
    m_Particles->Reserve(RoundUp(size_t(b), 32));
}

// The triggers must come before the storage's kill, which frees the slot for another particle. A
// null context kills without triggers. count is the caller's own live count and is lowered here;
// the callers set the storage's size once their kills are done.
void ParticleSystem::KillParticle(ParticleSystemUpdateContext* context, ParticleStorage& storage, size_t index, size_t& count)
{
    if (context != nullptr)
        TriggerDeathSubEmitters(*context, storage, index);
    storage.KillParticle(index, count);
}
