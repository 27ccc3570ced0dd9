// Emission: the flag, the two rates, and per burst of the fixed eight its
// count, time, cycles, repeat interval and probability; the number of
// bursts in use.

#include <algorithm>

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// Indices 1 to 4 reach the pair helpers as 0 to 3 together with this table, so reordering it would
// change which rate an index means.
MinMaxCurve ParticleSystemEmissionData::* const kEmissionRateCurves[] = {&ParticleSystemEmissionData::rateOverTime,
                                                                         &ParticleSystemEmissionData::rateOverDistance};
} // namespace

void EmissionModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Emission);
}

// After the flag and the rates, the burst values are grouped by kind and not by burst: 5 to 20
// counts, 21 to 28 times, 29 to 36 cycles, 37 to 44 intervals, 45 to 52 probabilities. Index 53 is
// the burst count. Each test relies on the ones before it having taken the lower indices.
float EmissionModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const EmissionModule& m = system.GetModules().emission;
    const ParticleSystemEmissionData& data = m.data;
    if (index == 0)
        return FromBool(m.enabled);
    if (index <= 4)
        return ReadCurvePair(data, kEmissionRateCurves, index - 1);
    // Counts take two indices per burst: index 10 is 5 past the start, which gives the second
    // value of bursts[2].
    if (index <= 20)
        return ReadCurve(data.bursts[(index - 5) / 2].countCurve, ((index - 5) & 1u) != 0);
    // All eight bursts can be read and written here, whatever burstCount is; index 23 is the time
    // of bursts[2].
    if (index <= 28)
        return data.bursts[index - 21].time;
    if (index <= 36)
        return float(data.bursts[index - 29].cycleCount);
    if (index <= 44)
        return data.bursts[index - 37].repeatInterval;
    if (index <= 52)
        return data.bursts[index - 45].probability;
    // An index above 53 reads as 0.
    return index == 53 ? float(data.burstCount) : 0.0f;
}

// The ranges must match ReadProperty. Each value is limited as it is written, because animation
// does not pass through the limits in Transfer. A burst time is only kept from going below 0 here;
// the cap at the duration is in EmissionModule::CheckConsistency.
void EmissionModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    EmissionModule& m = system.GetModules().emission;
    ParticleSystemEmissionData& data = m.data;
    Wait(system, false);
    if (index == 0)
        m.enabled = ToBool(value);
    else if (index <= 4)
        WriteCurvePair(system, false, data, kEmissionRateCurves, index - 1, value, CurveClamp::Positive10000000);
    else if (index <= 20)
        WriteCurve(system, false, data.bursts[(index - 5) / 2].countCurve, ((index - 5) & 1u) != 0, value,
                   CurveClamp::AtLeastZero);
    else if (index <= 28)
        data.bursts[index - 21].time = AtLeast(value, 0.0f);
    else if (index <= 36)
        data.bursts[index - 29].cycleCount = std::max(Truncate(value), 0);
    else if (index <= 44)
        data.bursts[index - 37].repeatInterval = AtLeast(value, 0.0001f);
    else if (index <= 52)
        data.bursts[index - 45].probability = Clamp(value, 0.0f, 1.0f);
    else if (index == 53)
    {
        // The clamp keeps the loop below inside the fixed array: a value of 12 becomes 8.
        data.burstCount = std::clamp(Truncate(value), 0, ParticleSystemEmissionData::kMaxBursts);
        // Bursts out of use are kept cleared, with no repeat interval: one
        // brought into use must not repeat without pause.
        for (int i = 0; i < data.burstCount; ++i)
            data.bursts[i].repeatInterval = AtLeast(data.bursts[i].repeatInterval, 0.0001f);
    }
}
