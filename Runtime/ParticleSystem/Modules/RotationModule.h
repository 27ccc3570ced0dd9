#pragma once

// The rotation speed of each particle over its lifetime, in radians a second; the z axis
// is stored as "curve" and serves alone unless the axes are separate.

#include "Runtime/ParticleSystem/Modules/AxisCurves.h"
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

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};
