/*
 * Holds the defaults, loading and limits of the start values, and applies gravity to the particles
 * in every step. GetGravity supplies the bare vector, which is then scaled by the modifier and the
 * time step and, outside world simulation, turned into the system's frame. Update does this for a
 * range of particles, AddGravity for a single one and GetWholeStepGravity once for all, so the
 * three must keep the same branches and arithmetic. Update also zeroes the animated velocity, so
 * modules that add to it have to run afterwards.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"

namespace
{
// The warning is told once per process, whichever update job reaches it.
std::atomic<bool> s_InitialModuleGravityWarned(false);

// The words of seed 0 in all four streams.
void SeedZeroInAllStreams(SimdRandomState& random)
{
    const std::uint32_t words[4] = {0u, 1u, 1812433254u, 1900727103u};
    // Word w of the four streams lies side by side: w = 2 fills words[8] to words[11]. The streams
    // therefore hold equal state until SetRandomSeed runs.
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k)
            random.words[w * 4 + k] = words[w];
}

// Raises both scalars to at least 0.0001, so a stored 0 or negative lifetime becomes 0.0001. The
// polynomial is refreshed explicitly only where the scalar is kept.
void ClampStartLifetime(MinMaxCurve& lifetime)
{
    if (lifetime.GetScalar() < 0.0001f)
        lifetime.SetScalar(0.0001f);
    else
        lifetime.RefreshPolynomial();
    if (lifetime.GetMinScalar() < 0.0001f)
        lifetime.SetMinScalar(0.0001f);
}
}

InitialModule::InitialModule(MemLabelId label)
    : startLifetime(label), startSpeed(label), startColor(label), startSize(label), startSizeY(label), startSizeZ(label),
      startRotationX(label), startRotationY(label), startRotation(label), gravityModifier(label), randomizeRotationDirection(0.0f),
      maxNumParticles(0), size3D(false), rotation3D(false), random(), inherited(), legacyInheritVelocity(0.0f)
{
    enabled = false;
    SeedZeroInAllStreams(random);
    // The qualified name makes it plain that this class's own Reset runs here, whatever a derived
    // class overrides. It replaces the placeholder values of the initialiser list.
    InitialModule::Reset();
}

// Restores the settings, the inherited record and the legacy share but leaves the generator's
// state alone, which is why the constructor seeds it separately.
void InitialModule::Reset()
{
    enabled = true;
    gravityModifier.Reset(MinMaxCurveMode::Constant, 0.0f);
    startLifetime.Reset(MinMaxCurveMode::Constant, 5.0f);
    startSpeed.Reset(MinMaxCurveMode::Constant, 5.0f);
    startColor.Reset(MinMaxGradientMode::OneColor);
    for (MinMaxCurve* size : {&startSize, &startSizeY, &startSizeZ})
        size->Reset(MinMaxCurveMode::Constant, 1.0f);
    for (MinMaxCurve* rotation : {&startRotationX, &startRotationY, &startRotation})
        rotation->Reset(MinMaxCurveMode::Constant, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = rotation3D = false;
    // The default record is neutral: scales of 1, offsets of 0 and an infinite timeOverride, which
    // means no override.
    inherited = InheritedProperties();
    legacyInheritVelocity = 0.0f;
}

template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Stored as true whatever it held; read as true unless the data says.
    enabled = true;
    TransferEnabled(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    // This clamp and the ones below run when writing as well as reading, so a transfer in either
    // direction also bounds the members in memory.
    ClampStartLifetime(startLifetime);
    transfer.Transfer(startSpeed, "startSpeed");
    startSpeed.ClampScalarsSymmetric100000();
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    startSize.ClampScalarsPositive100000();
    transfer.Transfer(startSizeY, "startSizeY");
    startSizeY.ClampScalarsPositive100000();
    transfer.Transfer(startSizeZ, "startSizeZ");
    startSizeZ.ClampScalarsPositive100000();
    transfer.Transfer(startRotationX, "startRotationX");
    startRotationX.ClampScalarsAngle();
    transfer.Transfer(startRotationY, "startRotationY");
    startRotationY.ClampScalarsAngle();
    transfer.Transfer(startRotation, "startRotation");
    startRotation.ClampScalarsAngle();
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    randomizeRotationDirection = std::clamp(randomizeRotationDirection, 0.0f, 1.0f);
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    maxNumParticles = std::max(maxNumParticles, 0);
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    const bool reading = transfer.IsReading();
    // Version 1 data passes this check and the next one, so it yields the legacy share and then a
    // single gravity number. Version 2 data passes only the next, and writing takes the last
    // branch whatever the version.
    if (reading && transfer.IsVersionAtMost(1))
        transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
    transfer.Align();
    if (reading && transfer.IsVersionAtMost(2))
    {
        // Older data keeps the modifier as one number, taken unclamped.
        float g = 0.0f;
        transfer.Transfer(g, "gravityModifier");
        gravityModifier.Reset(MinMaxCurveMode::Constant, g);
    }
    else
    {
        transfer.Transfer(gravityModifier, "gravityModifier");
        gravityModifier.ClampScalarsSymmetric100000();
    }
}

void InitialModule::SetRandomSeed(const ParticleSystemReadOnlyState& mainSettings)
{
    SimdRandomInit(random, std::uint32_t(mainSettings.randomSeed));
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState&, const ParticleSystemState&) const
{
    // Tested before physics is asked, so a system with a zero modifier neither queries it nor sets
    // off the warning below.
    if (gravityModifier.GetScalar() == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (IPhysics* physics = GetIPhysics())
    {
        float g[3];
        physics->GetGravity(g);
        return Vector3f(g[0], g[1], g[2]);
    }
    // exchange stores true and returns the earlier value in one atomic step, so of several jobs
    // arriving together only one sees false and logs. A separate load and store could let two
    // through.
    if (!s_InitialModuleGravityWarned.exchange(true))
        WarningString("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
                      "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.");
    return Vector3f(0.0f, -9.81f, 0.0f);
}

namespace
{
// Local and custom spaces take gravity's increment into the system's frame.
Vector3f GravityIntoSimulation(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, const Vector3f& v)
{
    // With moveWithTransform at 1 the velocities are in world axes already, so the increment
    // passes unchanged.
    return mainSettings.moveWithTransform != 1 ? state.worldToLocal.MultiplyVector3(v) : v;
}

// These two modes pick a value between two bounds from the particle's seed, so no single increment
// fits all particles.
bool GravityModifierPerParticle(MinMaxCurveMode mode)
{
    return mode == MinMaxCurveMode::TwoCurves || mode == MinMaxCurveMode::TwoConstants;
}
} // namespace

void InitialModule::AddGravity(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, const Vector3f& g,
                               std::uint32_t seed, float step, float v[3]) const
{
    // Update's two ways, one lane of either.
    const float t = state.cycleTime / mainSettings.lengthInSec;
    if (GravityModifierPerParticle(gravityModifier.GetMode()))
    {
        // The order of the products matches Update's, since another grouping could round
        // differently. With g.y = -9.81, a step of 0.02 and no turn of the frame, G.y is -0.1962;
        // a modifier of 0.5 then adds -0.0981.
        const Vector3f G = GravityIntoSimulation(mainSettings, state, g * step);
        const float m = gravityModifier.Evaluate(t, GenerateRandom01(seed + kGravityModifierSalt));
        v[0] += G.x * m;
        v[1] += G.y * m;
        v[2] += G.z * m;
    }
    else if (g.x * g.x + g.y * g.y + g.z * g.z > 1e-8f)
    {
        const Vector3f G = GravityIntoSimulation(mainSettings, state, g * (gravityModifier.Evaluate(t, 0.0f) * step));
        v[0] += G.x;
        v[1] += G.y;
        v[2] += G.z;
    }
}

bool InitialModule::AddsGravity(const Vector3f& g) const
{
    // Repeats the branch conditions of AddGravity, so the two must change together. The limit is
    // on the squared length, which means a vector no longer than 0.0001 counts as none.
    // Per-particle modes answer true whatever g is, as AddGravity doesn't test its length there.
    return GravityModifierPerParticle(gravityModifier.GetMode()) || g.x * g.x + g.y * g.y + g.z * g.z > 1e-8f;
}

bool InitialModule::GetWholeStepGravity(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, float dt,
                                        Vector3f& increment, bool& adds) const
{
    // Returns with increment and adds unwritten, so a caller must check the result before reading
    // either.
    if (GravityModifierPerParticle(gravityModifier.GetMode()))
        return false;
    const float t = state.cycleTime / mainSettings.lengthInSec;
    const Vector3f g = GetGravity(mainSettings, state);
    adds = g.x * g.x + g.y * g.y + g.z * g.z > 1e-8f;
    // Without gravity the increment is still set, to zero, and the function still returns true.
    increment = adds ? GravityIntoSimulation(mainSettings, state, g * (gravityModifier.Evaluate(t, 0.0f) * dt)) : Vector3f(0.0f, 0.0f, 0.0f);
    return true;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                           size_t first, size_t end, const float* deltaTime4, bool clearAngularVelocity)
{
    typedef ParticleStorage S;
    // One normalised time for all particles, taken from the system's cycle and not from a
    // particle's age: 2.5 seconds into a cycle of 5 gives 0.5.
    const float t = state.cycleTime / mainSettings.lengthInSec;
    const Vector3f g = GetGravity(mainSettings, state);
    const auto toSimulation = [&](const Vector3f& v) { return GravityIntoSimulation(mainSettings, state, v); };
    float* vx = storage.Get(S::kVelocityX);
    float* vy = storage.Get(S::kVelocityY);
    float* vz = storage.Get(S::kVelocityZ);
    const MinMaxCurveMode mode = gravityModifier.GetMode();
    if (GravityModifierPerParticle(mode))
    {
        const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
        // Runs over whole blocks, so an end of 6 after a first of 0 still touches lanes 6 and 7.
        // The channels, seeds and deltaTime4 must reach the end of the block; deltaTime4 is
        // indexed by particle slot, not from first.
        for (size_t i = first; i < end; i += 4)
            for (size_t l = i; l < i + 4; ++l)
            {
                const Vector3f G = toSimulation(g * deltaTime4[l]);
                // The draw depends only on the particle's seed and the salt, so a particle keeps
                // the same random share from step to step while t moves along the curves.
                const float m = gravityModifier.Evaluate(t, GenerateRandom01(seeds[l] + kGravityModifierSalt));
                vx[l] += G.x * m;
                vy[l] += G.y * m;
                vz[l] += G.z * m;
            }
    }
    else if (g.x * g.x + g.y * g.y + g.z * g.z > 1e-8f)
    {
        const float m = gravityModifier.Evaluate(t, 0.0f);
        // A whole step gives every lane one time step: its increment is
        // taken into the system's frame once.
        float lastStep = __builtin_nanf("");
        Vector3f G(0.0f, 0.0f, 0.0f);
        // Sixteen bytes hold four floats, and adding a plain float applies it to all four. Copying
        // through memcpy asks no alignment of the channel pointers.
        typedef float GravityFloat4 __attribute__((vector_size(16)));
        const auto add4 = [](float* to, float value) {
            GravityFloat4 v;
            std::memcpy(&v, to, sizeof(v));
            v += value;
            std::memcpy(to, &v, sizeof(v));
        };
        for (size_t i = first; i < end; i += 4)
        {
            // A block of the same step as the last adds one increment to
            // all four lanes.
            if (deltaTime4[i] == lastStep && deltaTime4[i + 1] == lastStep && deltaTime4[i + 2] == lastStep &&
                deltaTime4[i + 3] == lastStep)
            {
                add4(vx + i, G.x);
                add4(vy + i, G.y);
                add4(vz + i, G.z);
                continue;
            }
            for (size_t l = i; l < i + 4; ++l)
            {
                // lastStep starts as NaN, which equals nothing, so the first lane always works out
                // G. Steps of 0.02, 0.02, 0.01, 0.01 then compute it at lanes 0 and 2 and reuse it
                // at 1 and 3.
                if (!(deltaTime4[l] == lastStep))
                {
                    lastStep = deltaTime4[l];
                    G = toSimulation(g * (m * lastStep));
                }
                vx[l] += G.x;
                vy[l] += G.y;
                vz[l] += G.z;
            }
        }
    }
    // Whole blocks, as the passes above.
    const size_t padded = first < end ? first + (end - first + 3) / 4 * 4 : first;
    // Cleared even when gravity added nothing, because later modules accumulate into these
    // channels. A range of 4 to 10 clears slots 4 to 11, and an empty range clears none.
    for (S::FloatChannel c : {S::kAnimatedVelocityX, S::kAnimatedVelocityY, S::kAnimatedVelocityZ})
        std::fill(storage.Get(c) + first, storage.Get(c) + padded, 0.0f);
    if (clearAngularVelocity && storage.Has(S::kHasAngularVelocity))
    {
        // X and Y are touched only when the storage has 3D rotation; Z is cleared in either case.
        const bool rotation3DChannels = storage.Has(S::kHas3DRotation);
        for (S::FloatChannel c : {S::kAngularVelocityX, S::kAngularVelocityY, S::kAngularVelocityZ})
            if (c == S::kAngularVelocityZ || rotation3DChannels)
                std::fill(storage.Get(c) + first, storage.Get(c) + padded, 0.0f);
    }
}

VZ_PARTICLE_TRANSFER_INSTANCES(InitialModule)
