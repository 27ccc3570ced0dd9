#pragma once

// The rotation speed of each particle over its lifetime, in radians a second; the z axis
// is stored as "curve" and serves alone unless the axes are separate.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/Modules/AxisCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
struct Particle;

class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId label = kMemParticles) : x(label), y(label), z(label), separateAxes(false)
    {
        RotationModule::Reset();
    }

    static const char* GetTypeString() { return "RotationModule"; }

    void Reset() override
    {
        enabled = false;
        ResetRotationCurves(x, y, z);
        separateAxes = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferRotationCurves(transfer, x, y, z);
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    // Adds this step's turn at the particles' ages to their angular
    // velocity over [first, end), backwards for direction draws at or below
    // directionThreshold.
    void Update(ParticleStorage& particles, float directionThreshold, std::size_t first, std::size_t end) const;
    // Adds the whole turn from birth to the current age to every live
    // particle's rotation.
    void UpdateProcedural(ParticleStorage& particles, float directionThreshold) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};
