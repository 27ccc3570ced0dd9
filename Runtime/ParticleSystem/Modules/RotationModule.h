#pragma once

// The rotation speed of each particle over its lifetime, in radians a second; the z axis
// is stored as "curve" and serves alone unless the axes are separate.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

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
        x.Reset(MinMaxCurveMode::Constant, 0.0f);
        y.Reset(MinMaxCurveMode::Constant, 0.0f);
        // 45 degrees a second.
        z.Reset(MinMaxCurveMode::Constant, 0.7853982f);
        separateAxes = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};
