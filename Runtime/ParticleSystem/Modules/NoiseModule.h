#pragma once

// The turbulence that moves each particle.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId = kMemParticles) { NoiseModule::Reset(); }

    static const char* GetTypeString() { return "NoiseModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
