// What scripts do to a system: read and write its particles, emit a count or
// one given particle, and the main settings they may change.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Clears the two low bits, which gives the first slot of a particle's group of four: 7 becomes 4
// and 8 stays 8. Size updates start there so that they cover whole groups.
size_t RoundDown4(size_t n) { return n & ~size_t(3); }
// Works for any multiple above zero, not only powers of two. With 4, a count of 5 becomes 8, while
// 8 and 0 stay as they are.
size_t RoundUpToMultiple(size_t n, size_t to) { return (n + to - 1) / to * to; }

float LargestSize(const Particle& p) { return std::max(p.startSize[0], std::max(p.startSize[1], p.startSize[2])); }

// Particles given by a script count for the size margin of the bounds, and
// never live longer than they started.
void TakeScriptRecord(Particle& p, ParticleSystemState& state)
{
    p.remainingLifetime = std::min(p.remainingLifetime, p.startLifetime);
    // The margin only grows here: a later, smaller record leaves the largest size seen so far in
    // place.
    state.maxScriptSize = std::max(state.maxScriptSize, LargestSize(p));
}
} // namespace

int ParticleSystem::GetParticles(Particle* out, int arrayLength, int size, int offset)
{
    // Running jobs have to be finished before the count and the channels are touched. The calls
    // here that read particles pass false, those that change the system pass true.
    SyncJobs(*this, false);
    const int count = int(m_Particles->GetCount());
    if (out == nullptr || offset < 0 || offset > count)
        return 0;
    // A negative size asks for as much as the array holds. With 10 live particles, an array of 8,
    // size -1 and offset 5, n starts at 8, is cut to the 5 particles left, and 5 is returned.
    int n = size < 0 ? arrayLength : size;
    if (count < offset + n)
        n = count - offset;
    n = std::min(n, arrayLength);
    if (n <= 0)
        return 0;
    // A record also carries fields kept in optional channels. The same two are made present here
    // as in SetParticles, so that whole records can be read from a system that has not used them
    // yet.
    m_Particles->EnsureAxis();
    m_Particles->EnsureEmitAccumulators(2);
    m_Particles->GetParticleRecords(out, size_t(n), size_t(offset));
    return n;
}

void ParticleSystem::SetParticles(const Particle* in, int arrayLength, int size, int offset)
{
    SyncJobs(*this, true);
    ParticleStorage& storage = *m_Particles;
    ParticleSystemState& state = *m_State;
    // Writing past the live particles would leave the slots between them
    // unset yet simulated.
    if (offset < 0 || size_t(offset) > storage.GetCount() || (in == nullptr && arrayLength > 0))
        return;
    // No records leave the live particles ending at the offset.
    const int n = std::max(size < 0 ? arrayLength : std::min(size, arrayLength), 0);
    // Set only after the arguments are accepted, so a refused call leaves the mark alone. While it
    // is set, Simulate does not use the analytic update and UpdateCulling does not cull in mode 0.
    state.scriptModified = true;
    bool rotation3D = false, size3D = false, outlive = false;
    // Kept in a local: the records' floats could otherwise be the state's.
    float largest = state.maxScriptSize;
    std::uint32_t flags = 0;
    for (int i = 0; i < n; ++i)
    {
        const Particle& p = in[i];
        largest = std::max(largest, LargestSize(p));
        // The negated comparison is also true when one of the values is NaN, so such a record
        // sends the batch through the copy too.
        outlive |= !(p.remainingLifetime <= p.startLifetime);
        // The bits of the whole batch are gathered, since channels exist for the storage and not
        // for one particle. A single record with bit 2 turns on 3D rotation, one with bit 1 turns
        // on 3D size.
        flags |= p.flags;
    }
    state.maxScriptSize = largest;
    rotation3D = (flags & 2u) != 0;
    size3D = (flags & 1u) != 0;
    // Records read back from the system need no change; only those that
    // would outlive their start are copied to be cut.
    std::vector<Particle> cut;
    const Particle* records = in;
    if (outlive)
    {
        // The input is the caller's array and stays unchanged, so the cut is made in a copy. The
        // whole batch is copied because the records are written below as one run.
        cut.assign(in, in + n);
        for (Particle& p : cut)
            TakeScriptRecord(p, state);
        records = cut.data();
    }
    // The mark in the state keeps the channels from being enabled again on each call. Nothing in
    // this method takes it back when later records are flat.
    if (rotation3D && !state.script3DRotation)
    {
        storage.Enable3DRotation();
        state.script3DRotation = true;
    }
    if (size3D && !state.script3DSize)
    {
        storage.Enable3DSize();
        state.script3DSize = true;
    }
    const size_t end = size_t(offset) + size_t(n);
    // The order matters: first the channels, then the room, then the size, and the records last,
    // because the write needs its channels and slots to exist.
    storage.EnsureAxis();
    storage.EnsureEmitAccumulators(2);
    UpdateChannels();
    // Room is taken in steps of 32, the size is exact: offset 10 with 30 records reserves 64 slots
    // and sets the size to 40. Live particles past that end are dropped.
    storage.Reserve(RoundUpToMultiple(end, 32));
    storage.SetSize(end);
    storage.SetParticleRecords(records, size_t(n), size_t(offset));

    // Records given with no life left go at once.
    size_t count = end;
    // Starts at the group that holds the offset, so offset 6 begins at slot 4 and the size update
    // below gets a whole group.
    const size_t first = RoundDown4(size_t(offset));
    for (size_t i = first; i < count;)
    {
        // KillParticle changes count, and the index stays where it is after a kill, because the
        // slot may now hold another particle that has not been tested.
        if (storage.Get(ParticleStorage::kAgePercent)[i] > 100.0f)
            storage.KillParticle(i, count);
        else
            ++i;
    }
    storage.SetSize(count);
    ParticleSystemUpdateContext context;
    context.system = this;
    context.settings = m_Settings;
    context.state = m_State;
    if (first < count)
        UpdateSizes(context, storage, first, count);
    UpdateBounds();
    // This happens whether or not the system is playing, so particles set on a stopped system can
    // be drawn too. The transform data is refreshed before rendering is switched on.
    if (ParticleSystemRenderer* renderer = FindRenderer())
    {
        UpdateTransformData();
        renderer->SetRendering(true);
    }
}

int ParticleSystem::GetScriptParticleCount()
{
    SyncJobs(*this, false);
    return int(m_Particles->GetCount());
}

void ParticleSystem::EmitCount(int count)
{
    SyncJobs(*this, true);
    if (count <= 0)
        return;
    // Comes after the test of the count, so a count of 0 or less does not start the system.
    StartForScriptEmit();
    UpdateChannels();
    ParticleSystemState& state = *m_State;
    // The emission sees the transform as it is now; the update's matrices
    // come back afterwards.
    const Matrix4x4f localToWorld = state.localToWorld;
    // These seven copies are the counterpart of the seven assignments at the end. A value that
    // UpdateTransformData learns to change needs a line in both places, or a script's emission
    // would alter what the running update works with.
    const Matrix4x4f worldToLocal = state.worldToLocal;
    const Matrix4x4f emitterMatrix = state.emitterMatrix;
    const Quaternionf emitterRotation = state.emitterRotation;
    const Matrix3x3f localRotation = state.localRotation;
    const Vector3f shapeScale = state.shapeScale;
    const Vector3f emitterScale = state.emitterScale;
    UpdateTransformData();
    // Has to follow UpdateTransformData, because it is given the fresh worldToLocal. The release
    // at the end is under the same condition.
    if (m_Modules->shape.enabled)
        m_Modules->shape.PrepareMeshSource(this, state.worldToLocal);

    ParticleStorage& storage = *m_Particles;
    const size_t before = storage.GetCount();
    ParticleSystemUpdateContext context;
    context.system = this;
    context.settings = m_Settings;
    context.state = m_State;
    EmitOverTime(context, storage, 0, std::uint32_t(count), state.cycleTime, 0.0f, 0.0f);
    // With 6 particles before and 10 after, slots 4 to 9 are updated, so the group that was only
    // partly filled is done again as a whole.
    if (!NeedsLateSizeUpdate(*m_Modules) && RoundDown4(before) < storage.GetCount())
        UpdateSizes(context, storage, RoundDown4(before), storage.GetCount());

    state.localToWorld = localToWorld;
    state.worldToLocal = worldToLocal;
    state.emitterMatrix = emitterMatrix;
    state.emitterRotation = emitterRotation;
    state.localRotation = localRotation;
    state.shapeScale = shapeScale;
    state.emitterScale = emitterScale;
    // The restored matrices no longer belong to the transform that UpdateTransformData last read,
    // so its remembered inputs are dropped with them.
    ForgetTransformInputs();
    if (m_Modules->shape.enabled)
        m_Modules->shape.ReleaseMeshSource();
}

void ParticleSystem::EmitParticleRecord(const Particle& given)
{
    SyncJobs(*this, true);
    ParticleSystemState& state = *m_State;
    Particle record = given;
    state.scriptModified = true;
    // Runs before the test below, so even a record that is then refused counts for the size
    // margin. A record with 5 left of a start lifetime of 0 is cut to 0 and refused.
    TakeScriptRecord(record, state);
    if (!(record.remainingLifetime > 0.0f))
        return;
    StartForScriptEmit();
    UpdateChannels();
    ParticleStorage& storage = *m_Particles;
    auto nonZero = [](const float (&v)[3]) { return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f; };
    if (nonZero(record.angularVelocity))
        storage.EnsureAngularVelocity();
    // Here the record's own bits decide about the 3D channels; EmitWithParams looks at the
    // rotation and size values instead.
    if ((record.flags & 2u) != 0)
    {
        storage.Enable3DRotation();
        state.script3DRotation = true;
    }
    if ((record.flags & 1u) != 0)
    {
        storage.Enable3DSize();
        state.script3DSize = true;
    }
    if (nonZero(record.axis))
        storage.EnsureAxis();
    std::uint32_t n = 1;
    size_t oldCount = 0;
    // n goes in as the wish and comes back as what there is room for. At 0 nothing is written.
    ReserveForEmission(*this, storage, n, oldCount);
    if (n == 0)
        return;
    const size_t first = oldCount;
    const Vector3f inherited = m_Settings->moveWithTransform == 1 ? state.emitterVelocity : Vector3f(0, 0, 0);
    record.inheritedVelocity[0] = inherited.x;
    record.inheritedVelocity[1] = inherited.y;
    record.inheritedVelocity[2] = inherited.z;
    // The group of four is filled with copies so that 4-wide readers see a
    // live particle.
    const size_t groupEnd = RoundUpToMultiple(first + 1, 4);
    storage.SetSize(groupEnd);
    for (size_t slot = first; slot < groupEnd; ++slot)
        storage.SetParticleRecords(&record, 1, slot);
    ParticleSystemUpdateContext context;
    context.system = this;
    context.settings = m_Settings;
    context.state = m_State;
    UpdateSizes(context, storage, first, groupEnd);
    storage.SetSize(first + 1);
    if (!IsPlaying())
        UpdateBounds();
}

void ParticleSystem::EmitWithParams(const EmitParams& params, int count)
{
    SyncJobs(*this, true);
    if (count <= 0)
        return;
    ParticleSystemState& state = *m_State;
    ParticleSystemModules& modules = *m_Modules;
    ParticleStorage& storage = *m_Particles;
    state.scriptModified = true;
    StartForScriptEmit();
    UpdateChannels();
    // The refreshed matrices stay in the state, unlike in EmitCount, which puts the earlier ones
    // back.
    UpdateTransformData();

    const Particle& given = params.particle;
    auto nonZero = [](const float (&v)[3]) { return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f; };
    if (nonZero(given.angularVelocity))
        storage.EnsureAngularVelocity();
    // Only X and Y are tested: rotation about Z alone is the plain one-axis case and needs no 3D
    // channels.
    if (given.rotation[0] != 0.0f || given.rotation[1] != 0.0f || given.angularVelocity[0] != 0.0f || given.angularVelocity[1] != 0.0f)
    {
        storage.Enable3DRotation();
        state.script3DRotation = true;
    }
    // A size of (2, 2, 2) fits the single size channel, while (1, 1, 2) needs one for each axis.
    if (given.startSize[0] != given.startSize[1] || given.startSize[1] != given.startSize[2])
    {
        storage.Enable3DSize();
        state.script3DSize = true;
    }
    if (nonZero(given.axis))
        storage.EnsureAxis();

    const bool inWorld = m_Settings->moveWithTransform == 1;
    const Vector3f inherited = inWorld ? state.emitterVelocity : Vector3f(0, 0, 0);
    // A count of 5 makes 8 copies, so the record generator has a full last group to work on. Only
    // the first 5 are counted and cut to their lifetime.
    const size_t padded = RoundUpToMultiple(size_t(count), 4);
    std::vector<Particle> copies(padded, given);
    for (Particle& p : copies)
    {
        p.inheritedVelocity[0] = inherited.x;
        p.inheritedVelocity[1] = inherited.y;
        p.inheritedVelocity[2] = inherited.z;
    }
    const Matrix4x4f emissionMatrix = inWorld ? state.emitterMatrix : Matrix4x4f::identity;
    modules.initial.GenerateStartValuesForRecords(*m_Settings, state, storage, emissionMatrix, params, copies.data(), size_t(count));
    for (size_t i = 0; i < size_t(count); ++i)
        TakeScriptRecord(copies[i], state);

    std::uint32_t n = std::uint32_t(count);
    size_t oldCount = 0;
    // n can come back smaller than count. From here on n is used: if 10 were asked for and 4 fit,
    // only the first 4 copies are stored.
    const size_t first = ReserveForEmission(*this, storage, n, oldCount);
    ParticleSystemUpdateContext context;
    context.system = this;
    context.settings = m_Settings;
    context.state = m_State;
    if (n > 0)
    {
        const size_t end = first + n;
        storage.SetParticleRecords(copies.data(), n, first);
        // 4-wide readers see live particles in the group's spare slots.
        for (size_t slot = end; slot < RoundUpToMultiple(end, 4); ++slot)
            storage.SetParticleRecords(copies.data(), 1, slot);

        // The shape places the particles when no position was given, or moves a given one when the
        // caller asks for that.
        if ((!params.positionSet || params.applyShapeToPosition) && modules.shape.enabled)
        {
            // A generator of its own from the seed: the module's sequence
            // for the emission over time stays as it was.
            RandomState kept[4];
            std::copy(modules.shape.shapeRandom, modules.shape.shapeRandom + 4, kept);
            const std::uint32_t emittedBefore = modules.shape.emittedCount;
            SimdRandomState seeded;
            SimdRandomInit(seeded, std::uint32_t(m_Settings->randomSeed));
            // The seeded words are laid out by word first and by lane second, so lane 1 takes
            // words 1, 5, 9 and 13.
            for (int i = 0; i < 4; ++i)
                modules.shape.shapeRandom[i] = RandomState{seeded.words[i], seeded.words[4 + i], seeded.words[8 + i], seeded.words[12 + i]};
            modules.shape.PrepareMeshSource(this, state.worldToLocal);
            ShapeEmission shape;
            shape.particles = &storage;
            shape.first = first;
            // This is the end index and not a number of particles: with first 6 and n 4 it is 10.
            shape.count = end;
            shape.n = n;
            shape.emitterScale = state.emitterScale;
            shape.setAxis = !params.axisOfRotationSet;
            if (inWorld)
            {
                Matrix4x4f m;
                QuaternionToMatrix(state.emitterRotation, m);
                // Each vector is one column of the rotation matrix. They are set only for world
                // space; otherwise the emission keeps its initial rotation.
                for (int c = 0; c < 3; ++c)
                    shape.emitterRotation[c] = Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c));
            }
            modules.shape.GenerateParticles(shape);
            modules.shape.ReleaseMeshSource();
            std::copy(kept, kept + 4, modules.shape.shapeRandom);
            modules.shape.emittedCount = emittedBefore;
            // The shape writes a velocity of its own, so one given by the caller is written back
            // over it. The start speed is then left out below through the same flag.
            if (params.velocitySet)
                for (size_t i = first; i < end; ++i)
                {
                    storage.Get(ParticleStorage::kVelocityX)[i] = given.velocity[0];
                    storage.Get(ParticleStorage::kVelocityY)[i] = given.velocity[1];
                    storage.Get(ParticleStorage::kVelocityZ)[i] = given.velocity[2];
                }
        }
        if (modules.lights.enabled)
            modules.lights.SelectParticles(storage, first, n);
        // The slots may have belonged to earlier particles, whose trail points must not carry over
        // to the new ones.
        if (modules.trail.enabled && modules.trail.mode == 0 && storage.Has(ParticleStorage::kHasTrailHistory))
            for (size_t i = first; i < end; ++i)
                storage.trailHistory.ResetParticle(i);
        // The new particles are inside no trigger shape yet and carry no
        // custom data.
        if (modules.trigger.enabled)
        {
            storage.SetUseTriggerBits(true);
            storage.triggerBits.Grow(end);
            for (size_t i = first; i < end; ++i)
                storage.triggerBits.Set(i, false);
        }
        if (modules.customData.enabled)
            for (int stream = 0; stream < 2; ++stream)
                if (storage.Has(stream == 0 ? ParticleStorage::kHasCustomData0 : ParticleStorage::kHasCustomData1))
                    for (int c = 0; c < 4; ++c)
                        std::fill(storage.GetCustomData(stream, c) + first, storage.GetCustomData(stream, c) + end, 0.0f);

        // The emission's place in the cycle as a fraction: 2.5 seconds of 5 gives 0.5. A length of
        // 0 gives 0 instead of a division by zero. The particles share it, since they are emitted
        // at one moment.
        const float t = m_Settings->lengthInSec > 0.0f ? state.cycleTime / m_Settings->lengthInSec : 0.0f;
        std::vector<float> times(n, t);
        ApplyStartSpeedAndInheritVelocity(*this, storage, first, end, times.data(), inWorld, !params.velocitySet,
                                          m_State->emitterVelocity);
        // The end is rounded up to a whole group only when the storage counts that many slots;
        // otherwise the update stops at the last new particle.
        UpdateSizes(context, storage, RoundDown4(first), RoundUpToMultiple(end, 4) <= storage.GetCount() ? RoundUpToMultiple(end, 4) : end);
    }
    // Also reached when no particle fitted, with n at 0.
    FinishEmission(context, storage, first, oldCount, n, modules.initial.maxNumParticles);
    if (!IsPlaying())
        UpdateBounds();
}

float ParticleSystem::GetParticleCurrentSize(const Particle& particle) const
{
    const bool threeAxes = (particle.flags & 1u) != 0;
    float size[3] = {particle.startSize[0], particle.startSize[1], particle.startSize[2]};
    if (m_Modules->size.enabled)
        m_Modules->size.UpdateSingle(particle, threeAxes, size);
    if (m_Modules->sizeBySpeed.enabled)
    {
        Particle sized = particle;
        // The second module gets the size the first one left, not the start size, so the two
        // effects build on each other. The answer is the X size alone, even for a particle with
        // three axes.
        std::copy(size, size + 3, sized.startSize);
        m_Modules->sizeBySpeed.UpdateSingle(sized, threeAxes, size);
    }
    return size[0];
}

ColorRGBA32 ParticleSystem::GetParticleCurrentColor(const Particle& particle) const
{
    ColorRGBA32 color(particle.color);
    if (m_Modules->color.enabled)
        m_Modules->color.UpdateSingle(particle, color);
    if (m_Modules->colorBySpeed.enabled)
        m_Modules->colorBySpeed.UpdateSingle(particle, color);
    return color;
}

void ParticleSystem::SetScalingMode(int mode)
{
    m_Settings->scalingMode = std::clamp(mode, 0, 2);
    m_State->scriptModified = true;
    // The mode affects the transform data, which is not rebuilt here but marked for a later
    // refresh.
    m_State->transformRefreshPending = true;
}

void ParticleSystem::SetSimulationSpeed(float speed)
{
    // Zero is allowed, so code that divides by the speed, as ComputeFastForward does, needs a
    // lower limit of its own.
    m_Settings->simulationSpeed = std::clamp(speed, 0.0f, 100.0f);
}

void ParticleSystem::SetLooping(bool looping)
{
    m_Settings->looping = looping;
}

void ParticleSystem::SetStartDelay(float delay)
{
    m_Settings->startDelay.SetScalar(delay);
    EvaluateStartDelay();
}
