// Collision: the flag, dampen, bounce and energy loss, the kill speeds, the
// dynamic-collider switch (a float property held as a bool), the radius
// scale and the push on colliders.

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// Each curve takes two consecutive property indices from 1 to 6, so the order here fixes which
// index reaches which curve: 1 and 2 dampen, 3 and 4 bounce, 5 and 6 energy loss.
MinMaxCurve CollisionModule::* const kCollisionCurves[] = {&CollisionModule::m_Dampen, &CollisionModule::m_Bounce,
                                                           &CollisionModule::m_EnergyLossOnCollision};
// Runs parallel to kCollisionCurves; reordering one table without the other would clamp a curve
// with its neighbour's range.
const particle_property::CurveClamp kCollisionCurveClamps[] = {particle_property::CurveClamp::Unit,
                                                               particle_property::CurveClamp::ZeroToTwo,
                                                               particle_property::CurveClamp::Unit};
} // namespace

void CollisionModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Collision);
}

// The case numbers must stay the same as in WriteProperty, or a value written through one index
// would be read back from another field.
float CollisionModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const CollisionModule& m = system.GetModules().collision;
    switch (index)
    {
        case 0: return FromBool(m.enabled);
        case 1: case 2: case 3: case 4: case 5: case 6: return ReadCurvePair(m, kCollisionCurves, index - 1);
        case 7: return m.minKillSpeed;
        case 8: return m.maxKillSpeed;
        case 9: return FromBool(m.collidesWithDynamic);
        case 10: return m.radiusScale;
        case 11: return m.colliderForce;
        default: return 0.0f;
    }
}

void CollisionModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    CollisionModule& m = system.GetModules().collision;
    // Stands ahead of the switch so that it runs before a field changes.
    Wait(system, false);
    switch (index)
    {
        case 0: m.enabled = ToBool(value); break;
        case 1: case 2: case 3: case 4: case 5: case 6:
            // Index 4 gives pair position 3 and clamp entry 3 / 2 = 1, so m_Bounce is held to
            // ZeroToTwo.
            WriteCurvePair(system, false, m, kCollisionCurves, index - 1, value, kCollisionCurveClamps[(index - 1) / 2]);
            break;
        // FillQueryParameters squares the kill speeds, so a negative one would act as its
        // positive: -3 and 3 both give 9.
        case 7: m.minKillSpeed = AtLeast(value, 0.0f); break;
        case 8: m.maxKillSpeed = AtLeast(value, 0.0f); break;
        case 9: m.collidesWithDynamic = ToBool(value); break;
        // The floor stays above zero because the scale multiplies the particle's size to give its
        // collision radius.
        case 10: m.radiusScale = AtLeast(value, 0.0001f); break;
        case 11: m.colliderForce = AtLeast(value, 0.0f); break;
        default: break;
    }
}
