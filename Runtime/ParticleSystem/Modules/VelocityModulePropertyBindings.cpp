// Velocity over lifetime: the flag, the linear, orbital and offset axes, the
// radial speed and the speed modifier.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// The order here fixes the property indices: eleven curves with two properties each fill 1 to 22,
// after the flag at 0. Moving an entry changes which curve an index reaches, and adding one means
// raising the limit of 22 in both the reader and the writer.
MinMaxCurve VelocityModule::* const kVelocityModuleCurves[] = {
    &VelocityModule::x, &VelocityModule::y, &VelocityModule::z, &VelocityModule::orbitalX, &VelocityModule::orbitalY,
    &VelocityModule::orbitalZ, &VelocityModule::orbitalOffsetX, &VelocityModule::orbitalOffsetY,
    &VelocityModule::orbitalOffsetZ, &VelocityModule::radial, &VelocityModule::speedModifier,
};
} // namespace

void VelocityModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Velocity);
}

// An index past the last curve property reads as 0.
float VelocityModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const VelocityModule& m = system.GetModules().velocity;
    if (index == 0)
        return FromBool(m.enabled);
    return index <= 22 ? ReadCurvePair(m, kVelocityModuleCurves, index - 1) : 0.0f;
}

// The wait comes before any field changes, since the curves are edited in place. An index above 22
// still waits but writes nothing.
void VelocityModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    VelocityModule& m = system.GetModules().velocity;
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 22)
        WriteCurvePair(system, false, m, kVelocityModuleCurves, index - 1, value, CurveClamp::Rebuild);
}
