// Force over lifetime: the flag, the three axis curves and the per-frame
// draw.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// Place in this table fixes the property index: each curve takes two indices, so y, at place 1,
// answers to 3 and 4.
MinMaxCurve ForceModule::* const kForceCurves[] = {&ForceModule::x, &ForceModule::y, &ForceModule::z};
} // namespace

void ForceModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Force);
}

float ForceModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const ForceModule& m = system.GetModules().force;
    if (index == 0)
        return FromBool(m.enabled);
    // Index 0 has already returned, so the unsigned subtraction can't wrap; 1 to 6 become 0 to 5.
    if (index <= 6)
        return ReadCurvePair(m, kForceCurves, index - 1);
    // An index past 7 reads as 0, and WriteProperty ignores it in the same way.
    return index == 7 ? FromBool(m.randomizePerFrame) : 0.0f;
}

void ForceModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    ForceModule& m = system.GetModules().force;
    // Must come before the first store, because an update job that is still running may be reading
    // these members.
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 6)
        WriteCurvePair(system, false, m, kForceCurves, index - 1, value, CurveClamp::Rebuild);
    else if (index == 7)
        m.randomizePerFrame = ToBool(value);
}
