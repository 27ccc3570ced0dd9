#pragma once

// The velocity added to each particle over its lifetime: linear, orbital
// about an offset centre, radial, and a factor on the whole movement.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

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
