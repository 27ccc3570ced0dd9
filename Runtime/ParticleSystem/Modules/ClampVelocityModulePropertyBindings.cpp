// Limit velocity: the flag, the four limits (never below 0), the dampen
// share and the drag.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// The order fixes the property indexes: each curve takes two in a row, so x has 1 and 2 and
// magnitude has 7 and 8. Reordering would bind existing indexes to other curves.
MinMaxCurve ClampVelocityModule::* const kClampVelocityLimitCurves[] = {&ClampVelocityModule::x, &ClampVelocityModule::y,
                                                                       &ClampVelocityModule::z, &ClampVelocityModule::magnitude};
// An array of one, so the drag goes through the same pair helpers as the limits.
MinMaxCurve ClampVelocityModule::* const kClampVelocityDragCurve[] = {&ClampVelocityModule::drag};
} // namespace

void ClampVelocityModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::ClampVelocity);
}

// An index past 11 reads as 0. separateAxis, inWorldSpace and the two drag flags have no index.
float ClampVelocityModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const ClampVelocityModule& m = system.GetModules().clampVelocity;
    if (index == 0)
        return FromBool(m.enabled);
    if (index <= 8)
        return ReadCurvePair(m, kClampVelocityLimitCurves, index - 1);
    if (index == 9)
        return m.dampen;
    return index <= 11 ? ReadCurvePair(m, kClampVelocityDragCurve, index - 10) : 0.0f;
}

void ClampVelocityModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    ClampVelocityModule& m = system.GetModules().clampVelocity;
    // Comes before any field is changed, and runs even for an index that then matches nothing.
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 8)
        WriteCurvePair(system, false, m, kClampVelocityLimitCurves, index - 1, value, CurveClamp::AtLeastZero);
    else if (index == 9)
        m.dampen = Clamp(value, 0.0f, 1.0f);
    else if (index <= 11)
        WriteCurvePair(system, false, m, kClampVelocityDragCurve, index - 10, value, CurveClamp::Positive100000);
}
