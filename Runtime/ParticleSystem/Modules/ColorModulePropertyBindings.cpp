// Colour over lifetime: the flag and the gradient's two colours. Writes also
// complete the pending render fences.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

void ColorModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Color);
}

float ColorModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const ColorModule& m = system.GetModules().color;
    // Index layout: 0 is the flag and 1 to 8 the gradient's colour components, passed on as 0 to
    // 7.
    if (index == 0)
        return FromBool(m.enabled);
    // An index above 8 reads as 0. Index 0 has returned by now, so the subtraction cannot wrap
    // below zero.
    return index <= 8 ? ReadGradientColor(m.gradient, index - 1) : 0.0f;
}

void ColorModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    ColorModule& m = system.GetModules().color;
    // Must stay ahead of the writes below, since they change module state directly. It also runs
    // for an index above 8, which then changes nothing.
    Wait(system, true);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 8)
        WriteGradientColor(m.gradient, index - 1, value);
}
