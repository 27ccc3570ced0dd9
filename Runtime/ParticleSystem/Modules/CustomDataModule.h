#pragma once

// The two custom data streams of each particle.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId = kMemParticles) { CustomDataModule::Reset(); }

    static const char* GetTypeString() { return "CustomDataModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
