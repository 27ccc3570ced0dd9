#pragma once

// The lights that follow a share of the particles.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId = kMemParticles) { LightsModule::Reset(); }

    static const char* GetTypeString() { return "LightsModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
