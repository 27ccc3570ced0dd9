// Triggers: the flag and the radius scale.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

void TriggerModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Trigger);
}

// Index 0 is the flag and 1 the radius scale; any other index reads as 0 and is ignored on write.
float TriggerModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    const TriggerModule& m = system.GetModules().trigger;
    if (index == 0)
        return particle_property::FromBool(m.enabled);
    return index == 1 ? m.radiusScale : 0.0f;
}

void TriggerModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    TriggerModule& m = system.GetModules().trigger;
    // Waits before either field changes.
    particle_property::Wait(system, false);
    if (index == 0)
        m.enabled = particle_property::ToBool(value);
    else if (index == 1)
        m.radiusScale = particle_property::AtLeast(value, 0.0001f);
}
