// Custom data: the flag, the four curves of each stream's numbers and each
// stream's two colours.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

void CustomDataModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::CustomData);
}

// Index 0 is the flag, 1 to 16 are two values for each of eight curves, and 17 to 32 are eight
// values for each of two colours. WriteProperty uses the same layout, so both must change
// together.
float CustomDataModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const CustomDataModule& m = system.GetModules().customData;
    if (index == 0)
        return FromBool(m.enabled);
    if (index <= 16)
    {
        // Index 12 gives curve 5, which is vector[1][1], and the odd remainder selects the second
        // value of that curve's pair.
        const std::uint32_t curve = (index - 1) / 2;
        return ReadCurve(m.vector[curve / 4][curve % 4], ((index - 1) & 1u) != 0);
    }
    // Index 30 is 13 past the first colour value, so it reaches value 5 of color[1].
    if (index <= 32)
        return ReadGradientColor(m.color[(index - 17) / 8], (index - 17) % 8);
    return 0.0f;
}

void CustomDataModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    CustomDataModule& m = system.GetModules().customData;
    // The wait comes before the first change to the module.
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 16)
    {
        const std::uint32_t curve = (index - 1) / 2;
        WriteCurve(system, false, m.vector[curve / 4][curve % 4], ((index - 1) & 1u) != 0, value, CurveClamp::Rebuild);
    }
    else if (index <= 32)
        WriteGradientColor(m.color[(index - 17) / 8], (index - 17) % 8, value);
}
