#pragma once

// The colour of each particle over its lifetime.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId = kMemParticles) { ColorModule::Reset(); }

    static const char* GetTypeString() { return "ColorModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
