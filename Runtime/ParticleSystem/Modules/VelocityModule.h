#pragma once

// The velocity added to each particle over its lifetime: linear, orbital
// about an offset centre, radial, and a factor on the whole movement.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class Matrix4x4f;
class ParticleStorage;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct Vector3f;

class VelocityModule : public ParticleSystemModule
{
public:
    // The orbital, offset and radial curves always carry the particles' label.
    explicit VelocityModule(MemLabelId label = kMemParticles)
        : x(label), y(label), z(label), orbitalX(kMemParticles), orbitalY(kMemParticles), orbitalZ(kMemParticles),
          orbitalOffsetX(kMemParticles), orbitalOffsetY(kMemParticles), orbitalOffsetZ(kMemParticles), radial(kMemParticles),
          speedModifier(label), inWorldSpace(false)
    {
        VelocityModule::Reset();
    }

    static const char* GetTypeString() { return "VelocityModule"; }

    static constexpr std::uint32_t kLinearSalt = 0xE0FBD834u;
    static constexpr std::uint32_t kSpeedModifierSalt = 0xBA821F34u;

    // Particles [first, end) with one time step per particle: the speed
    // modifier, then the linear, orbital and radial velocity into the
    // animated velocity.
    void Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                std::size_t first, std::size_t end, const float* deltaTime4) const;
    // Every live particle at its age: the linear velocity's displacement
    // since birth into the position, its value into the animated velocity.
    void UpdateProcedural(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                          ParticleStorage& storage) const;
    // The box the linear velocity can carry a particle within a lifetime of
    // longest, in the system's local space.
    void GetProceduralBounds(const Matrix4x4f& worldToLocal, float longest, Vector3f& lower, Vector3f& upper) const;

    void Reset() override
    {
        enabled = false;
        for (MinMaxCurve* curve : {&x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ, &radial})
            curve->Reset(MinMaxCurveMode::Constant, 0.0f);
        speedModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
        inWorldSpace = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(orbitalX, "orbitalX");
        transfer.Transfer(orbitalY, "orbitalY");
        transfer.Transfer(orbitalZ, "orbitalZ");
        transfer.Transfer(orbitalOffsetX, "orbitalOffsetX");
        transfer.Transfer(orbitalOffsetY, "orbitalOffsetY");
        transfer.Transfer(orbitalOffsetZ, "orbitalOffsetZ");
        transfer.Transfer(radial, "radial");
        transfer.Transfer(speedModifier, "speedModifier");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace;
};
