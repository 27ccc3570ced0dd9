#pragma once

// The systems that emit where a particle is born, collides or dies. So far
// its switch and the list of its sub-emitter systems as the engine and the
// scripts set it; the stored settings come with the spawning behaviour.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"

class ParticleSystem;

struct SubEmitterEntry
{
    PPtr<ParticleSystem> emitter;
    // 0 birth, 1 collision, 2 death, 3 trigger, 4 manual.
    std::int32_t type = 0;
    std::int32_t properties = 0;
    float emitProbability = 1.0f;
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label = kMemParticles) : subEmitters(label) { SubModule::Reset(); }

    static const char* GetTypeString() { return "SubModule"; }

    void Reset() override
    {
        enabled = false;
        subEmitters.clear();
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
    }

    // The systems named by the entries that still exist, in entry order.
    void GetSubEmitters(dynamic_array<ParticleSystem*>& out) const;

    dynamic_array<SubEmitterEntry> subEmitters;
};
