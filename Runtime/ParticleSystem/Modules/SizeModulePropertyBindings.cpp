// Size over lifetime: the flag and the sizes along x ("curve"), y and z.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
MinMaxCurve SizeModule::* const kSizeModuleCurves[] = {&SizeModule::x, &SizeModule::y, &SizeModule::z};
} // namespace

void SizeModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Size);
}

float SizeModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const SizeModule& m = system.GetModules().size;
    if (index == 0)
        return FromBool(m.enabled);
    return index <= 6 ? ReadCurvePair(m, kSizeModuleCurves, index - 1) : 0.0f;
}

void SizeModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    SizeModule& m = system.GetModules().size;
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 6)
        WriteCurvePair(system, false, m, kSizeModuleCurves, index - 1, value, CurveClamp::Rebuild);
}
