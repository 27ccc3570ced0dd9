// Trails: the flag, the share of particles with a trail, the point
// lifetime, the distance between points, the four switches, the colour over
// the particle's lifetime, the width and colour along the trail and the
// shadow bias. Writes also complete the pending render fences.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// One-entry arrays let the curve helpers shared with other bindings take the member to use, and
// the index offset of 0 or 1 then picks one value of that curve's pair.
MinMaxCurve TrailModule::* const kTrailLifetimeCurve[] = {&TrailModule::lifetime};
MinMaxCurve TrailModule::* const kTrailWidthCurve[] = {&TrailModule::widthOverTrail};
// The order is part of the binding: property 5 + n is entry n, so index 7 reaches
// sizeAffectsLifetime. Reordering the entries would redirect both reads and writes.
bool TrailModule::* const kTrailSwitches[] = {&TrailModule::dieWithParticles, &TrailModule::sizeAffectsWidth,
                                             &TrailModule::sizeAffectsLifetime, &TrailModule::inheritParticleColor};
} // namespace

void TrailModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Trail);
}

// The index numbers here and in WriteProperty must stay in step, or a value would be read from one
// field and written to another. An index that no branch takes reads as 0.
float TrailModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const TrailModule& m = system.GetModules().trail;
    switch (index)
    {
        case 0: return FromBool(m.enabled);
        case 1: return m.ratio;
        case 2: case 3: return ReadCurvePair(m, kTrailLifetimeCurve, index - 2);
        case 4: return m.minVertexDistance;
        case 5: case 6: case 7: case 8: return FromBool(m.*kTrailSwitches[index - 5]);
        case 17: case 18: return ReadCurvePair(m, kTrailWidthCurve, index - 17);
        case 27: return m.shadowBias;
        default: break;
    }
    // Each gradient takes eight consecutive indices, handed on as 0 to 7: index 12 is component 3
    // of colorOverLifetime, and index 19 is component 0 of colorOverTrail.
    if (index >= 9 && index <= 16)
        return ReadGradientColor(m.colorOverLifetime, index - 9);
    if (index >= 19 && index <= 26)
        return ReadGradientColor(m.colorOverTrail, index - 19);
    return 0.0f;
}

void TrailModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    TrailModule& m = system.GetModules().trail;
    // The wait comes before any field is stored. Mode and worldSpace are not among the properties
    // below, so a write does not raise clearRequested as Transfer can.
    Wait(system, true);
    switch (index)
    {
        case 0: m.enabled = ToBool(value); return;
        // The limits repeat those of Transfer, so a written ratio of 1.5 is stored as 1, just as a
        // loaded one would be. The curves follow suit: unit range for the lifetime, not below zero
        // for the width.
        case 1: m.ratio = Clamp(value, 0.0f, 1.0f); return;
        case 2: case 3: WriteCurvePair(system, true, m, kTrailLifetimeCurve, index - 2, value, CurveClamp::Unit); return;
        case 4: m.minVertexDistance = AtLeast(value, 0.0f); return;
        case 5: case 6: case 7: case 8: m.*kTrailSwitches[index - 5] = ToBool(value); return;
        case 17: case 18: WriteCurvePair(system, true, m, kTrailWidthCurve, index - 17, value, CurveClamp::AtLeastZero); return;
        case 27: m.shadowBias = AtLeast(value, 0.0f); return;
        default: break;
    }
    if (index >= 9 && index <= 16)
        WriteGradientColor(m.colorOverLifetime, index - 9, value);
    else if (index >= 19 && index <= 26)
        WriteGradientColor(m.colorOverTrail, index - 19, value);
}
