#pragma once

// The force that accelerates each particle over its lifetime.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId = kMemParticles) { ForceModule::Reset(); }

    static const char* GetTypeString() { return "ForceModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
