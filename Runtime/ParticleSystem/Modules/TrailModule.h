#pragma once

// The trails drawn behind the particles.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class TrailModule : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId = kMemParticles) { TrailModule::Reset(); }

    static const char* GetTypeString() { return "TrailModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
