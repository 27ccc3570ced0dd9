// Size by speed: the flag, the sizes along x ("curve"), y and z and the speed
// range (never below 0).

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
MinMaxCurve SizeBySpeedModule::* const kSizeBySpeedModuleCurves[] = {
    &SizeBySpeedModule::x, &SizeBySpeedModule::y, &SizeBySpeedModule::z,
};
} // namespace

void SizeBySpeedModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::SizeBySpeed);
}

float SizeBySpeedModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const SizeBySpeedModule& m = system.GetModules().sizeBySpeed;
    if (index == 0)
        return FromBool(m.enabled);
    if (index <= 6)
        return ReadCurvePair(m, kSizeBySpeedModuleCurves, index - 1);
    return index <= 8 ? Component(m.range, index - 7) : 0.0f;
}

void SizeBySpeedModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    SizeBySpeedModule& m = system.GetModules().sizeBySpeed;
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 6)
        WriteCurvePair(system, false, m, kSizeBySpeedModuleCurves, index - 1, value, CurveClamp::Rebuild);
    else if (index <= 8)
        WriteRangeComponent(system, false, m.range, index - 7, value);
}
