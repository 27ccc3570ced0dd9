// Texture sheet: the flag, the frame over time and start frame (below one),
// the frame rate and the speed range (never below 0). Writes also complete
// the pending render fences.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
MinMaxCurve UVModule::* const kUVFrameCurves[] = {&UVModule::frameOverTime, &UVModule::startFrame};
} // namespace

void UVModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::UV);
}

float UVModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const UVModule& m = system.GetModules().uv;
    if (index == 0)
        return FromBool(m.enabled);
    if (index <= 4)
        return ReadCurvePair(m, kUVFrameCurves, index - 1);
    if (index == 5)
        return m.fps;
    return index <= 7 ? Component(m.speedRange, index - 6) : 0.0f;
}

void UVModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    UVModule& m = system.GetModules().uv;
    Wait(system, true);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 4)
        WriteCurvePair(system, true, m, kUVFrameCurves, index - 1, value, CurveClamp::BelowOne);
    else if (index == 5)
        m.fps = Clamp(value, 0.0001f, 100000.0f);
    else if (index <= 7)
        WriteRangeComponent(system, true, m.speedRange, index - 6, value);
}
