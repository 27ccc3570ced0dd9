// Rotation by speed: the flag, the turn speeds about x, y and z ("curve" is z) and
// the speed range (never below 0).

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// Properties 1 to 6 follow this order, so the z curve comes last; reordering the entries would
// send values to another axis.
MinMaxCurve RotationBySpeedModule::* const kRotationBySpeedModuleCurves[] = {
    &RotationBySpeedModule::x, &RotationBySpeedModule::y, &RotationBySpeedModule::z,
};
} // namespace

void RotationBySpeedModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::RotationBySpeed);
}

float RotationBySpeedModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const RotationBySpeedModule& m = system.GetModules().rotationBySpeed;
    // Must be tested before the curve range, because 0 - 1 wraps round to a huge unsigned offset.
    if (index == 0)
        return FromBool(m.enabled);
    if (index <= 6)
        return ReadCurvePair(m, kRotationBySpeedModuleCurves, index - 1);
    // Index 7 is component 0, the lowest speed, and 8 is component 1, the highest; anything above
    // reads as 0.
    return index <= 8 ? Component(m.range, index - 7) : 0.0f;
}

void RotationBySpeedModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    RotationBySpeedModule& m = system.GetModules().rotationBySpeed;
    // Precedes every store below, whichever property is written.
    Wait(system, false);
    // The same index split as in ReadProperty; the two must change together. An index above 8
    // leaves the module as it was.
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 6)
        WriteCurvePair(system, false, m, kRotationBySpeedModuleCurves, index - 1, value, CurveClamp::Rebuild);
    else if (index <= 8)
        WriteRangeComponent(system, false, m.range, index - 7, value);
}
