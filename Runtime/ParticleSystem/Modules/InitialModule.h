#pragma once

// The start values of every new particle (lifetime, speed, colour, size,
// rotation, the share spinning the other way), the gravity it applies each
// step and the largest particle count. Always runs: its "enabled" flag only
// gates the 3D channels and the analytic-mode check elsewhere. Also carries
// the generator all start values are drawn from and the values a
// sub-emitter spawn hands on to the particles it creates.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/Random.h"

class ParticleStorage;
struct EmitParams;
struct Particle;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

// What a parent particle hands to the particles a spawn creates next.
struct InheritedProperties
{
    std::uint32_t color = 0xFFFFFFFFu;
    float sizeScale[3] = {1.0f, 1.0f, 1.0f};
    float rotationOffset[3] = {0.0f, 0.0f, 0.0f};
    float axis[3] = {0.0f, 0.0f, 1.0f};
    float lifetimeScale = 1.0f;
    // Not +infinity: the normalised time all start curves are evaluated at.
    float timeOverride = __builtin_inff();
    std::uint32_t ribbonId = 0;
};
static_assert(sizeof(InheritedProperties) == 13 * 4, "thirteen words");

// Salt of the per-particle gravity modifier.
inline constexpr std::uint32_t kGravityModifierSalt = 0xE2B7C3C3u;
// Salt of the start rotation's direction.
inline constexpr std::uint32_t kRotationDirectionSalt = 0xFF2BB1A4u;

// One pass's emission kept for later, while a system steps without
// simulating its particles.
struct PendingEmission
{
    // The cycle time at the end of the emitting pass.
    float cycleTime;
    // Time since that pass.
    float age;
    // The fractional index of the first particle.
    float accumulator;
    // Seconds between two particles spread over the pass.
    float interval;
    std::uint64_t count;
    // How many of count are spread over the pass (the rest are bursts).
    std::uint64_t spread;
};

class InitialModule : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label = kMemParticles);

    static const char* GetTypeString() { return "InitialModule"; }

    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Stream k from randomSeed + 367 k.
    void SetRandomSeed(const ParticleSystemReadOnlyState& mainSettings);
    void SetInheritedProperties(const InheritedProperties& record) { inherited = record; }
    // The bare gravity vector (callers scale it by the modifier); zero when
    // the modifier's scalar is 0.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state) const;
    // Gravity, the cleared animated velocity and, when asked, the cleared
    // angular velocity of particles [first, end), in blocks of four.
    void Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                size_t first, size_t end, const float* deltaTime4, bool clearAngularVelocity);
    // What Update adds to one particle's velocity v over step, g being
    // GetGravity's vector.
    void AddGravity(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, const Vector3f& g,
                    std::uint32_t seed, float step, float v[3]) const;
    // Whether AddGravity with GetGravity's g changes a velocity at all.
    bool AddsGravity(const Vector3f& g) const;
    // What Update adds to every velocity in a whole step of dt, where the
    // modifier is one value for all particles (false otherwise); adds is
    // false when gravity adds nothing.
    bool GetWholeStepGravity(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, float dt,
                             Vector3f& increment, bool& adds) const;

    // Start values of particles [first, count) of the storage, first a
    // multiple of 4, at normalised time time4 (unless the inherited record
    // overrides it), with the inherited properties applied.
    void GenerateStartValues(ParticleStorage& storage, const Matrix4x4f& emitterTransform, size_t first, const float* time4);
    // The same for the groups of [first, end) (end a multiple of 4).
    void GenerateStartValues(ParticleStorage& storage, const Matrix4x4f& emitterTransform, size_t first, size_t end, const float* time4);
    // The start values GenerateStartValues gives the first lanes of one
    // group, lane l written at slots[l] rather than in the group's own
    // place, with the given inherited properties (the override block is
    // not read), for an emitter transform of that position and z axis.
    // Draws as for a whole group. For a storage without light bits, trigger
    // bits, custom data or trail history. direction: the z axis made a
    // unit as StartDirection makes it (worked out once for all a spawn's
    // groups). oneColor: the start colour packed when it is one colour
    // (OneStartColor's, worked out once for a run of spawns), else null.
    void GenerateStartValuesAt(ParticleStorage& storage, const Vector3f& position, const Vector3f& direction,
                               const InheritedProperties& from, float time, const size_t slots[4], int lanes,
                               const ColorRGBA32* oneColor = nullptr);
    // Whether the start colour is one colour for every particle (a mode
    // that names none takes it too); its packed value goes to color.
    bool OneStartColor(ColorRGBA32& color) const;
    // The start direction of an emitter transform's z axis: the axis made a
    // unit, or zero for an axis too short to have one.
    static Vector3f StartDirection(const Vector3f& zAxis);
    // The particles of one pending emission appended at runningCount; groups
    // of four that would all be dead already are left out.
    void GenerateStartValuesForPendingEmission(const ParticleSystemReadOnlyState& mainSettings, ParticleStorage& storage,
                                               const Matrix4x4f& emitterTransform, const Vector3f& inheritedVelocity,
                                               const PendingEmission& record, size_t& runningCount);

    // The start values of count script records the emission does not give,
    // at the cycle's normalised time, one property after the other over all
    // groups; records keep every word no step writes. Whole groups of four
    // are written: the buffer holds count rounded up to a multiple of 4.
    void GenerateStartValuesForRecords(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                                       const ParticleStorage& storage, const Matrix4x4f& emitterTransform,
                                       const EmitParams& emitParams, Particle* records, size_t count);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    float randomizeRotationDirection;
    std::int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    SimdRandomState random;
    InheritedProperties inherited;
    // Read only from version-1 data; moved into the inherit-velocity module
    // after the load.
    float legacyInheritVelocity;
};
