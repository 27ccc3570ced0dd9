// Colour by speed: the flag, the gradient's two colours and the speed range
// (never below 0). Writes also complete the pending render fences.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

void ColorBySpeedModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::ColorBySpeed);
}

float ColorBySpeedModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    // Index layout: 0 is the flag, 1 to 8 the gradient's colour components, 9 and 10 the range.
    const ColorBySpeedModule& m = system.GetModules().colorBySpeed;
    if (index == 0)
        return FromBool(m.enabled);
    // Index 0 has already returned, so the unsigned subtraction cannot wrap; index 6 reads colour
    // component 5.
    if (index <= 8)
        return ReadGradientColor(m.gradient, index - 1);
    // 9 and 10 become range components 0 and 1; a higher index reads as 0.
    return index <= 10 ? Component(m.range, index - 9) : 0.0f;
}

void ColorBySpeedModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    ColorBySpeedModule& m = system.GetModules().colorBySpeed;
    // Comes before the first change to the module, and runs even for an index above 10, which then
    // writes nothing.
    Wait(system, true);
    // The bounds must match those in ReadProperty, or a value would be read back from another
    // field.
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 8)
        WriteGradientColor(m.gradient, index - 1, value);
    else if (index <= 10)
        WriteRangeComponent(system, true, m.range, index - 9, value);
}
