// Noise: the flag, the three strengths, frequency, damping (set by any
// value but 0), the octave settings, scroll speed, the three remap curves
// and the three amounts.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// The order is part of the property numbering: indices 1 to 6 cover these three curves, two to a
// curve.
MinMaxCurve NoiseModule::* const kNoiseStrengthCurves[] = {&NoiseModule::strength, &NoiseModule::strengthY,
                                                           &NoiseModule::strengthZ};
// scrollSpeed leads because it takes the first of the indices 11 to 18, ahead of the remap curves.
MinMaxCurve NoiseModule::* const kNoiseRemapCurves[] = {&NoiseModule::scrollSpeed, &NoiseModule::remap, &NoiseModule::remapY,
                                                        &NoiseModule::remapZ};
MinMaxCurve NoiseModule::* const kNoiseAmountCurves[] = {&NoiseModule::positionAmount, &NoiseModule::rotationAmount,
                                                         &NoiseModule::sizeAmount};
} // namespace

void NoiseModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Noise);
}

float NoiseModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const NoiseModule& m = system.GetModules().noise;
    // The single values go first, since the range tests below would catch them: index 7 would pass
    // as <= 18, and 7 - 11 wraps round in unsigned arithmetic.
    switch (index)
    {
        case 0: return FromBool(m.enabled);
        case 7: return m.frequency;
        case 8: return FromBool(m.damping);
        case 9: return m.octaveMultiplier;
        case 10: return m.octaveScale;
        default: break;
    }
    if (index <= 6)
        return ReadCurvePair(m, kNoiseStrengthCurves, index - 1);
    // Index 13 becomes offset 2 within the scroll and remap group. Indices above 24 read as 0.
    if (index <= 18)
        return ReadCurvePair(m, kNoiseRemapCurves, index - 11);
    return index <= 24 ? ReadCurvePair(m, kNoiseAmountCurves, index - 19) : 0.0f;
}

void NoiseModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    NoiseModule& m = system.GetModules().noise;
    // Comes before the first store, so no field changes until it has returned.
    Wait(system, false);
    switch (index)
    {
        case 0: m.enabled = ToBool(value); return;
        // The limits here and for the octave values equal those in NoiseModule::Transfer, so an
        // animated value stays within the range a loaded one has. Change both together.
        case 7: m.frequency = Clamp(value, 0.0001f, 100000.0f); return;
        case 8: m.damping = value != 0.0f; return;
        case 9: m.octaveMultiplier = Clamp(value, 0.0f, 1.0f); return;
        case 10: m.octaveScale = Clamp(value, 1.0f, 4.0f); return;
        default: break;
    }
    // Strength, scroll and remap take the symmetric limit that Transfer also puts on them; the
    // amounts have no such limit there and use Rebuild. An index above 24 writes nothing.
    if (index <= 6)
        WriteCurvePair(system, false, m, kNoiseStrengthCurves, index - 1, value, CurveClamp::Symmetric100000);
    else if (index <= 18)
        WriteCurvePair(system, false, m, kNoiseRemapCurves, index - 11, value, CurveClamp::Symmetric100000);
    else if (index <= 24)
        WriteCurvePair(system, false, m, kNoiseAmountCurves, index - 19, value, CurveClamp::Rebuild);
}
