#pragma once

// The size of each particle over its lifetime.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId = kMemParticles) { SizeModule::Reset(); }

    static const char* GetTypeString() { return "SizeModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
