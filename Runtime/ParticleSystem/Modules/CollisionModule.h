#pragma once

// Collisions of the particles with planes or the world.
// So far only its switch: its settings come with its behaviour.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class CollisionModule : public ParticleSystemModule
{
public:
    explicit CollisionModule(MemLabelId = kMemParticles) { CollisionModule::Reset(); }

    static const char* GetTypeString() { return "CollisionModule"; }

    void Reset() override { enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }
};
