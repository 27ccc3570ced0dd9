#pragma once

// The limit and drag on each particle's speed over its lifetime.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId = kMemParticles) { ClampVelocityModule::Reset(); }

    static const char* GetTypeString() { return "ClampVelocityModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
