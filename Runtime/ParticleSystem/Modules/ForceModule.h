#pragma once

// The force that accelerates each particle over its lifetime, optionally
// drawn anew every step from the module's own generator (not stored).

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/Random.h"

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
