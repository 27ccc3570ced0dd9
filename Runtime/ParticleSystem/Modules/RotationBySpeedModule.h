#pragma once

// The rotation speed of each particle by its speed.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId = kMemParticles) { RotationBySpeedModule::Reset(); }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
