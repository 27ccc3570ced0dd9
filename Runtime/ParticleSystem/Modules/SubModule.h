#pragma once

// The systems that emit where a particle is born, collides or dies.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId = kMemParticles) { SubModule::Reset(); }

    static const char* GetTypeString() { return "SubModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
