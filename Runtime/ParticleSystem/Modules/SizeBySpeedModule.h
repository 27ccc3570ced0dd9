#pragma once

// The size of each particle by its speed; the x axis is stored as "curve".

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/AxisCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label = kMemParticles) : x(label), y(label), z(label), range(0.0f, 1.0f), separateAxes(false)
    {
        SizeBySpeedModule::Reset();
    }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }

    void Reset() override
    {
        enabled = false;
        ResetSizeCurves(x, y, z);
        range = Vector2f(0.0f, 1.0f);
        separateAxes = false;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferSizeCurves(transfer, x, y, z);
        transfer.Transfer(range, "range");
        ClampSpeedRange(range);
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    // The lowest and highest speed.
    Vector2f range;
    bool separateAxes;
};
