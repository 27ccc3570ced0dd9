#pragma once

// The rotation speed of each particle by its speed; the z axis is stored as "curve".

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/AxisCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
struct Particle;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId label = kMemParticles) : x(label), y(label), z(label), separateAxes(false), range(0.0f, 1.0f)
    {
        RotationBySpeedModule::Reset();
    }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }

    void Reset() override
    {
        enabled = false;
        ResetRotationCurves(x, y, z);
        separateAxes = false;
        range = Vector2f(0.0f, 1.0f);
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferRotationCurves(transfer, x, y, z);
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(range, "range");
        ClampSpeedRange(range);
    }

    // Adds the turn at the particles' speeds to their angular velocity.
    void Update(ParticleStorage& particles, float directionThreshold, std::size_t first, std::size_t end) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
    // The lowest and highest speed.
    Vector2f range;
};
