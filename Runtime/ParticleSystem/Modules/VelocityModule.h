#pragma once

// The velocity added to each particle over its lifetime.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId = kMemParticles) { VelocityModule::Reset(); }

    static const char* GetTypeString() { return "VelocityModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
