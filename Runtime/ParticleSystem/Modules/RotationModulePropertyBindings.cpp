// Rotation over lifetime: the flag and the turn speeds about x, y and z ("curve" is z).

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// Indices 1 to 6 follow this order, two to a curve, so z answers to 5 and 6.
MinMaxCurve RotationModule::* const kRotationModuleCurves[] = {
    &RotationModule::x, &RotationModule::y, &RotationModule::z,
};
} // namespace

void RotationModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Rotation);
}

float RotationModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const RotationModule& m = system.GetModules().rotation;
    // Index 0 is taken out first, as index - 1 would wrap round for it. Anything above 6 reads as
    // 0.
    if (index == 0)
        return FromBool(m.enabled);
    return index <= 6 ? ReadCurvePair(m, kRotationModuleCurves, index - 1) : 0.0f;
}

void RotationModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    RotationModule& m = system.GetModules().rotation;
    // Stands ahead of the stores, so neither the flag nor a curve changes before it returns.
    Wait(system, false);
    // An index above 6 matches neither branch and changes nothing, in step with the 0 that
    // ReadProperty gives.
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 6)
        WriteCurvePair(system, false, m, kRotationModuleCurves, index - 1, value, CurveClamp::Rebuild);
}
