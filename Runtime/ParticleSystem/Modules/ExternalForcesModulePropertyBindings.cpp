// External forces: the flag and the multiplier.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

void ExternalForcesModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::ExternalForces);
}

// The flag and the multiplier both travel as floats: index 0 reads the flag, index 1 the
// multiplier, and a higher index reads as 0.
float ExternalForcesModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    const ExternalForcesModule& m = system.GetModules().externalForces;
    if (index == 0)
        return particle_property::FromBool(m.enabled);
    return index == 1 ? m.multiplier : 0.0f;
}

void ExternalForcesModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    ExternalForcesModule& m = system.GetModules().externalForces;
    // Wait comes before both stores, so a property added here must also be written below it. An
    // index above 1 still makes this call and then changes nothing.
    particle_property::Wait(system, false);
    if (index == 0)
        m.enabled = particle_property::ToBool(value);
    else if (index == 1)
        m.multiplier = value;
}
