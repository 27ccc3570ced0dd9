// The main settings' looping, simulation speed and start delay, then the
// initial module's start values: lifetime, speed, size, rotation, colour,
// the rotation direction share and gravity. The initial module has no flag
// of its own to animate.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// The order here sets the property indices, two to a curve starting at 3, and the clamp table
// below must follow it. Index 9 gives (9 - 3) / 2 = 3, which is startSizeY.
MinMaxCurve InitialModule::* const kInitialCurves[] = {
    &InitialModule::startLifetime, &InitialModule::startSpeed,     &InitialModule::startSize,
    &InitialModule::startSizeY,    &InitialModule::startSizeZ,     &InitialModule::startRotationX,
    &InitialModule::startRotationY, &InitialModule::startRotation,
};
// The clamp of each curve above, by its place.
const particle_property::CurveClamp kInitialCurveClamps[] = {
    particle_property::CurveClamp::AtLeastTenThousandth, particle_property::CurveClamp::Symmetric100000,
    particle_property::CurveClamp::Positive100000,       particle_property::CurveClamp::Positive100000,
    particle_property::CurveClamp::Positive100000,       particle_property::CurveClamp::Angle,
    particle_property::CurveClamp::Angle,                particle_property::CurveClamp::Angle,
};
// Kept apart from the table above because its indices, 28 and 29, come after those of the colour
// and the direction share.
MinMaxCurve InitialModule::* const kInitialGravityCurve[] = {&InitialModule::gravityModifier};
} // namespace

void InitialModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Initial);
}

float InitialModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const InitialModule& m = system.GetModules().initial;
    // The first three indices belong to the system itself and return here, so index - 3 below
    // can't wrap.
    switch (index)
    {
        case 0: return FromBool(system.GetLooping());
        case 1: return system.GetSimulationSpeed();
        case 2: return system.GetStartDelay();
        default: break;
    }
    if (index <= 18)
        return ReadCurvePair(m, kInitialCurves, index - 3);
    // Eight indices, 19 to 26, address the start colour as positions 0 to 7.
    if (index <= 26)
        return ReadGradientColor(m.startColor, index - 19);
    if (index == 27)
        return m.randomizeRotationDirection;
    // Anything past 29 reads as 0, and WriteProperty drops it.
    return index <= 29 ? ReadCurvePair(m, kInitialGravityCurve, index - 28) : 0.0f;
}

void InitialModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    InitialModule& m = system.GetModules().initial;
    // The main settings too: a running update job reads them.
    Wait(system, false);
    // The ranges must mirror those in ReadProperty, or a value would be written to one property
    // and read back from another.
    switch (index)
    {
        case 0: system.SetLooping(ToBool(value)); return;
        case 1: system.SetSimulationSpeed(value); return;
        case 2: system.SetStartDelay(value); return;
        default: break;
    }
    // Halving the position finds the curve's clamp, as both indices of a pair share one: index 13
    // gives 10 / 2 = 5, the angle clamp of startRotationX. These limits, like the 0 to 1 range of
    // the direction share, correspond to those InitialModule::Transfer applies, so animated and
    // loaded values obey the same bounds.
    if (index <= 18)
        WriteCurvePair(system, false, m, kInitialCurves, index - 3, value, kInitialCurveClamps[(index - 3) / 2]);
    else if (index <= 26)
        WriteGradientColor(m.startColor, index - 19, value);
    else if (index == 27)
        m.randomizeRotationDirection = Clamp(value, 0.0f, 1.0f);
    else if (index <= 29)
        WriteCurvePair(system, false, m, kInitialGravityCurve, index - 28, value, CurveClamp::Symmetric100000);
}
