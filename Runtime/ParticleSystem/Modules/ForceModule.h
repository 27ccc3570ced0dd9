#pragma once

// The force that accelerates each particle over its lifetime, optionally
// drawn anew every step from the module's own generator (not stored).

#include <cstddef>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/Random.h"

class Matrix4x4f;
class ParticleStorage;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct Vector3f;

class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label = kMemParticles) : x(label), y(label), z(label), inWorldSpace(false), randomizePerFrame(false)
    {
        // The words of seed 0 in all four streams.
        const std::uint32_t words[4] = {0u, 1u, 1812433254u, 1900727103u};
        for (int w = 0; w < 4; ++w)
            for (int k = 0; k < 4; ++k)
                random.words[w * 4 + k] = words[w];
        ForceModule::Reset();
    }

    static const char* GetTypeString() { return "ForceModule"; }

    static constexpr std::uint32_t kSalt = 0x12460F3Bu;

    // Particles [first, end): the force times each particle's time step into
    // its velocity. Draws of the module's generator advance it.
    void Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                std::size_t first, std::size_t end, const float* deltaTime4);
    // The generator's four streams from the system's seed.
    void SetRandomSeed(const ParticleSystemReadOnlyState& mainSettings);
    // Every live particle at its age: the velocity and displacement the
    // force gave it since birth.
    void UpdateProcedural(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                          ParticleStorage& storage) const;
    // The box the force can carry a particle within a lifetime of longest.
    void GetProceduralBounds(const Matrix4x4f& worldToLocal, float longest, Vector3f& lower, Vector3f& upper) const;

    void Reset() override
    {
        enabled = false;
        for (MinMaxCurve* curve : {&x, &y, &z})
            curve->Reset(MinMaxCurveMode::Constant, 0.0f);
        inWorldSpace = false;
        randomizePerFrame = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    SimdRandomState random;
};

class VelocityModule;

// The analytic box widened by the reach of the velocity and then the force,
// each while enabled: a lower end below 0 widens the minimum, an upper end
// above 0 the maximum.
void AddMotionModuleBounds(const VelocityModule& velocity, const ForceModule& force, const Matrix4x4f& worldToLocal, float longest,
                           Vector3f& lower, Vector3f& upper);
