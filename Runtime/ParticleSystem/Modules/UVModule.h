#pragma once

// The texture-sheet animation of each particle.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class UVModule : public ParticleSystemModule
{
public:
    explicit UVModule(MemLabelId = kMemParticles) { UVModule::Reset(); }

    static const char* GetTypeString() { return "UVModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
