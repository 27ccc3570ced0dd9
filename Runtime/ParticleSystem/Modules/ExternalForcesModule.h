#pragma once

// The effect of force fields and wind zones on the particles.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId = kMemParticles) { ExternalForcesModule::Reset(); }

    static const char* GetTypeString() { return "ExternalForcesModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
