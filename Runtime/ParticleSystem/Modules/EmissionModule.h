#pragma once

// How many particles a system emits over time, over distance and in bursts.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId = kMemParticles) { EmissionModule::Reset(); }

    static const char* GetTypeString() { return "EmissionModule"; }

    void Reset() override { enabled = true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
