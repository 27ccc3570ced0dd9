#pragma once

// The particle module's process-wide state: the registry of systems that
// need per-frame work and the list of force fields, from start-up to
// shutdown.

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Random.h"

namespace Vezoz
{
class Component;
}
class ParticleSystem;

struct ParticleSystemRegistry
{
    dynamic_array<ParticleSystem*> systems{kMemParticles};
    // Render-thread work not yet waited for.
    std::uint64_t pendingFence = 0;
    // Supplies the systems' fresh random seeds; filled from the clock.
    RandomState random{0u, 1u, 1812433254u, 1900727103u};
};

// Creates the registry (room for 32 systems) and the empty force-field list;
// a second call changes nothing.
void ParticleModuleStartup();
// Frees both and clears their pointers.
void ParticleModuleShutdown();

// Null outside start-up and shutdown.
ParticleSystemRegistry* GetParticleSystemRegistry();
dynamic_array<Vezoz::Component*>* GetForceFieldList();
