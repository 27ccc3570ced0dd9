#pragma once

// The colour of each particle by its speed.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId = kMemParticles) { ColorBySpeedModule::Reset(); }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
