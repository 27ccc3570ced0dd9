#pragma once

// The limit and drag on each particle's speed over its lifetime: per axis
// or on the speed as a whole, with the share of the excess removed.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label = kMemParticles)
        : x(label), y(label), z(label), magnitude(label), drag(label)
    {
        ClampVelocityModule::Reset();
    }

    static const char* GetTypeString() { return "ClampVelocityModule"; }

    static constexpr std::uint32_t kLimitSalt = 0x13371337u;
    static constexpr std::uint32_t kDragSalt = 0xA6790296u;

    // Particles [first, end): the speed limit, then drag, on the total of
    // velocity and animated velocity, written back into the velocity.
    void Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                std::size_t first, std::size_t end, const float* deltaTime4) const;

    // The four limits keep their values.
    void Reset() override
    {
        enabled = false;
        drag.Reset(MinMaxCurveMode::Constant, 0.0f);
        inWorldSpace = false;
        separateAxis = false;
        multiplyDragByParticleSize = true;
        multiplyDragByParticleVelocity = true;
        dampen = 0.0f;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        for (auto [curve, name] : {std::pair<MinMaxCurve*, const char*>{&x, "x"}, {&y, "y"}, {&z, "z"}, {&magnitude, "magnitude"}})
        {
            transfer.Transfer(*curve, name);
            curve->ClampScalarsNonNegative();
        }
        // Stored in another order than held.
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(multiplyDragByParticleSize, "multiplyDragByParticleSize");
        transfer.Transfer(multiplyDragByParticleVelocity, "multiplyDragByParticleVelocity");
        transfer.Align();
        TransferFloatClampUnit(dampen, transfer, "dampen");
        transfer.Transfer(drag, "drag");
        drag.ClampScalarsPositive100000();
    }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    MinMaxCurve drag;
    bool inWorldSpace;
    bool separateAxis;
    bool multiplyDragByParticleSize;
    bool multiplyDragByParticleVelocity;
    float dampen;
};
