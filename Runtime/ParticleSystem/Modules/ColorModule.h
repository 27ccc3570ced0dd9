#pragma once

// The colour of each particle over its lifetime, as a factor of its start colour.

#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label = kMemParticles) : gradient(label)
    {
        ColorModule::Reset();
    }

    static const char* GetTypeString() { return "ColorModule"; }

    void Reset() override
    {
        enabled = false;
        gradient.Reset(MinMaxGradientMode::OneGradient);
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};
