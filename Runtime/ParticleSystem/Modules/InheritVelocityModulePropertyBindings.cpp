// Inherit velocity: the flag and the share's curve.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// A table of one, because the curve pair helpers take a table and a position in it; property
// indices 1 and 2 become positions 0 and 1.
MinMaxCurve InheritVelocityModule::* const kInheritVelocityCurve[] = {&InheritVelocityModule::m_Curve};
} // namespace

void InheritVelocityModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::InheritVelocity);
}

float InheritVelocityModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const InheritVelocityModule& m = system.GetModules().inheritVelocity;
    if (index == 0)
        return FromBool(m.enabled);
    // Index 0 has returned above, so the subtraction can't wrap. Anything past 2 reads as 0, and
    // m_Mode has no index here.
    return index <= 2 ? ReadCurvePair(m, kInheritVelocityCurve, index - 1) : 0.0f;
}

void InheritVelocityModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    InheritVelocityModule& m = system.GetModules().inheritVelocity;
    // Waits before any store, since an update job may be reading the module. The curve is then
    // held to the same symmetric range that Transfer applies.
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 2)
        WriteCurvePair(system, false, m, kInheritVelocityCurve, index - 1, value, CurveClamp::Symmetric100000);
}
