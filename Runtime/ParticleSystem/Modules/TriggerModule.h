#pragma once

// What happens to particles inside or outside a set of colliders.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class TriggerModule : public ParticleSystemModule
{
public:
    explicit TriggerModule(MemLabelId = kMemParticles) { TriggerModule::Reset(); }

    static const char* GetTypeString() { return "TriggerModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
