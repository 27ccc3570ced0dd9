/*
 * Owns two process-wide objects behind file-local pointers: start-up builds them in labelled
 * memory with placement new, and shutdown destroys and frees them. The getters hand out the bare
 * pointers, so callers must not keep them past shutdown.
 */
#include "Runtime/ParticleSystem/ParticleModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ParticleSystem/Modules/LightsModule.h"

namespace
{
ParticleSystemRegistry* s_ParticleSystemRegistry = nullptr;
dynamic_array<Vezoz::Component*>* s_ParticleForceFieldList = nullptr;
}

void ParticleModuleStartup()
{
    // The registry pointer stands for both objects, since they are made and cleared together.
    if (s_ParticleSystemRegistry != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(ParticleSystemRegistry), kMemManager, 64);
    ParticleSystemRegistry* registry = new (memory) ParticleSystemRegistry();
    registry->systems.reserve(32);
    GenerateRandomSeed(registry->random);
    s_ParticleSystemRegistry = registry;
    s_ParticleForceFieldList = new (AllocateWithLabel(sizeof(dynamic_array<Vezoz::Component*>), kMemParticles))
        dynamic_array<Vezoz::Component*>(kMemParticles);
}

void ParticleModuleShutdown()
{
    UnregisterParticleLightsCallback();
    if (s_ParticleSystemRegistry != nullptr)
    {
        // Placement new needs the destructor run by hand, before the memory goes back under its
        // allocation label.
        s_ParticleSystemRegistry->~ParticleSystemRegistry();
        FreeWithLabel(s_ParticleSystemRegistry, kMemManager);
        // Null lets a later start-up build afresh.
        s_ParticleSystemRegistry = nullptr;
    }
    if (s_ParticleForceFieldList != nullptr)
    {
        s_ParticleForceFieldList->~dynamic_array<Vezoz::Component*>();
        FreeWithLabel(s_ParticleForceFieldList, kMemParticles);
        s_ParticleForceFieldList = nullptr;
    }
}

ParticleSystemRegistry* GetParticleSystemRegistry()
{
    return s_ParticleSystemRegistry;
}

dynamic_array<Vezoz::Component*>* GetForceFieldList()
{
    return s_ParticleForceFieldList;
}
