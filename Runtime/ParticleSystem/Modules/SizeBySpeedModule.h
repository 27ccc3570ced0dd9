#pragma once

// The size of each particle by its speed.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId = kMemParticles) { SizeBySpeedModule::Reset(); }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
