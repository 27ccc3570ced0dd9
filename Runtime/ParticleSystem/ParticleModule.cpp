#include "Runtime/ParticleSystem/ParticleModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
ParticleSystemRegistry* s_Registry = nullptr;
dynamic_array<Vezoz::Component*>* s_ForceFields = nullptr;
}

void ParticleModuleStartup()
{
    if (s_Registry != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(ParticleSystemRegistry), kMemManager, 64);
    ParticleSystemRegistry* registry = new (memory) ParticleSystemRegistry();
    registry->systems.reserve(32);
    GenerateRandomSeed(registry->random);
    s_Registry = registry;
    s_ForceFields = new (AllocateWithLabel(sizeof(dynamic_array<Vezoz::Component*>), kMemParticles))
        dynamic_array<Vezoz::Component*>(kMemParticles);
}

void ParticleModuleShutdown()
{
    if (s_Registry != nullptr)
    {
        s_Registry->~ParticleSystemRegistry();
        FreeWithLabel(s_Registry, kMemManager);
        s_Registry = nullptr;
    }
    if (s_ForceFields != nullptr)
    {
        s_ForceFields->~dynamic_array<Vezoz::Component*>();
        FreeWithLabel(s_ForceFields, kMemParticles);
        s_ForceFields = nullptr;
    }
}

ParticleSystemRegistry* GetParticleSystemRegistry()
{
    return s_Registry;
}

dynamic_array<Vezoz::Component*>* GetForceFieldList()
{
    return s_ForceFields;
}
