#pragma once

// The volume or surface new particles start from and the direction they take.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId = kMemParticles) { ShapeModule::Reset(); }

    static const char* GetTypeString() { return "ShapeModule"; }

    void Reset() override { enabled = true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
