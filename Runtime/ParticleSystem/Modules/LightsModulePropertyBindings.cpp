// Lights: the flag, the share of lit particles, the four switches and the
// range and intensity curves (never below 0).

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// Order is part of the index layout: rangeCurve answers to 6 (scalar) and 7 (minimum scalar),
// intensityCurve to 8 and 9.
MinMaxCurve LightsModule::* const kLightsCurves[] = {&LightsModule::rangeCurve, &LightsModule::intensityCurve};
// Entry n answers to property index n + 2, so index 4 reaches sizeAffectsRange; reordering the
// entries would rebind the properties.
bool LightsModule::* const kLightsSwitches[] = {&LightsModule::randomDistribution, &LightsModule::useParticleColor,
                                               &LightsModule::sizeAffectsRange, &LightsModule::alphaAffectsIntensity};
} // namespace

void LightsModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Lights);
}

float LightsModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const LightsModule& m = system.GetModules().lights;
    if (index == 0)
        return FromBool(m.enabled);
    if (index == 1)
        return m.ratio;
    // Indices 0 and 1 have returned by now, so the unsigned index - 2 cannot wrap and stays within
    // 0 to 3.
    if (index <= 5)
        return FromBool(m.*kLightsSwitches[index - 2]);
    // Index 9 gives offset 3: curve 1, odd, hence intensityCurve's minimum scalar. Later indices
    // read as 0.
    return index <= 9 ? ReadCurvePair(m, kLightsCurves, index - 6) : 0.0f;
}

void LightsModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    LightsModule& m = system.GetModules().lights;
    // Must precede every store below, and is the first wait WriteCurve counts on; false leaves
    // render fences out.
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index == 1)
        m.ratio = Clamp(value, 0.0f, 1.0f);
    else if (index <= 5)
        m.*kLightsSwitches[index - 2] = ToBool(value);
    else if (index <= 9)
        WriteCurvePair(system, false, m, kLightsCurves, index - 6, value, CurveClamp::AtLeastZero);
}
