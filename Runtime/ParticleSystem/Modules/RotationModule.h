#pragma once

// The rotation speed of each particle over its lifetime.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId = kMemParticles) { RotationModule::Reset(); }

    static const char* GetTypeString() { return "RotationModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
