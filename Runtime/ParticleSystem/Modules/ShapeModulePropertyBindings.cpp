// Shape: the flag, radius and arc with their spread and speed, thickness,
// angle and length, the box thickness (kept in 0 … 1 as a whole), the mesh
// settings, the direction and position amounts, the shape's placement and
// the texture clip threshold.

#include <algorithm>

#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace
{
// The three parameters that cycle through their value: radius, arc and
// the mesh spawn.
MultiModeParameter ShapeModule::* const kShapeParameters[] = {&ShapeModule::radius, &ShapeModule::arc,
                                                              &ShapeModule::m_MeshSpawn};
// Each vector takes three consecutive indices from 27 on, so the order here is part of the
// property numbering. Index 31 gives (31 - 27) / 3 = 1 and (31 - 27) % 3 = 1, the second component
// of m_Rotation.
Vector3f ShapeModule::* const kShapePlacement[] = {&ShapeModule::m_Position, &ShapeModule::m_Rotation,
                                                   &ShapeModule::m_Scale};
} // namespace

void ShapeModulePropertyBindings::RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const
{
    AppendModuleProperties(table, ParticlePropertyModule::Shape);
}

// Reads go straight to the module, without the Wait that a write begins with. An index that names
// no property reads as 0.
float ShapeModulePropertyBindings::ReadProperty(const ParticleSystem& system, std::uint32_t index) const
{
    using namespace particle_property;
    const ShapeModule& m = system.GetModules().shape;
    switch (index)
    {
        case 0: return FromBool(m.enabled);
        case 1: return m.radius.value;
        case 2: return m.radius.spread;
        // The higher index of each speed pair passes true, matching the offset == 1 that
        // WriteProperty hands to WriteCurve, so a value is read from the slot it was written to.
        case 3: case 4: return ReadCurve(m.radius.speed, index == 4);
        case 5: return m.radiusThickness;
        case 6: return m.angle;
        case 7: return m.length;
        case 8: case 9: case 10: return Component(m.boxThickness, index - 8);
        case 11: return m.arc.value;
        case 12: return m.arc.spread;
        case 13: case 14: return ReadCurve(m.arc.speed, index == 14);
        case 15: return float(m.m_MeshMaterialIndex);
        case 16: return m.m_MeshNormalOffset;
        case 17: return m.m_MeshSpawn.value;
        case 18: return m.m_MeshSpawn.spread;
        case 19: case 20: return ReadCurve(m.m_MeshSpawn.speed, index == 20);
        case 21: return FromBool(m.alignToDirection);
        case 22: return m.randomDirectionAmount;
        case 23: return m.sphericalDirectionAmount;
        case 24: return m.randomPositionAmount;
        case 25: return FromBool(m.m_UseMeshMaterialIndex);
        case 26: return FromBool(m.m_UseMeshColors);
        case 36: return m.m_TextureClipThreshold;
        default: break;
    }
    if (index >= 27 && index <= 35)
        return Component(m.*kShapePlacement[(index - 27) / 3], (index - 27) % 3);
    return 0.0f;
}

// Simple fields are stored and returned from the switch; spreads, speeds and the placement fall
// through to the range tests after it. An index that matches neither changes nothing.
void ShapeModulePropertyBindings::WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const
{
    using namespace particle_property;
    ShapeModule& m = system.GetModules().shape;
    // Comes ahead of the switch so that every store below follows it, whichever index was given.
    Wait(system, false);
    switch (index)
    {
        case 0: m.enabled = ToBool(value); return;
        // The floor keeps the radius above zero: writing 0 stores 0.0001.
        case 1: m.radius.value = AtLeast(value, 0.0001f); return;
        case 5: m.radiusThickness = Clamp(value, 0.0f, 1.0f); return;
        case 6: m.angle = Clamp(value, 0.0f, 90.0f); return;
        case 7: m.length = AtLeast(value, 0.0f); return;
        case 8: case 9: case 10:
            // The component goes in raw and is limited only by the loop below, which covers all
            // three, so a neighbour already out of range is corrected too. Writing 1.5 to index 9
            // ends as 1.
            Component(m.boxThickness, index - 8) = value;
            Wait(system, false);
            for (std::uint32_t i = 0; i < 3; ++i)
                Component(m.boxThickness, i) = Clamp(Component(m.boxThickness, i), 0.0f, 1.0f);
            return;
        case 11: m.arc.value = Clamp(value, 0.0f, 360.0f); return;
        // The fraction is dropped before the floor is applied: 2.7 selects 2 and -3 selects 0.
        case 15: m.m_MeshMaterialIndex = std::max(Truncate(value), 0); return;
        case 16: m.m_MeshNormalOffset = value; return;
        // Stored as given, unlike the radius and arc values, which are limited.
        case 17: m.m_MeshSpawn.value = value; return;
        case 21: m.alignToDirection = ToBool(value); return;
        case 22: m.randomDirectionAmount = Clamp(value, 0.0f, 1.0f); return;
        case 23: m.sphericalDirectionAmount = Clamp(value, 0.0f, 1.0f); return;
        case 24: m.randomPositionAmount = AtLeast(value, 0.0f); return;
        case 25: m.m_UseMeshMaterialIndex = ToBool(value); return;
        case 26: m.m_UseMeshColors = ToBool(value); return;
        case 36: m.m_TextureClipThreshold = Clamp(value, 0.0f, 1.0f); return;
        // For the spreads, (index - 2) / 8 in whole numbers takes 2, 12 and 18 to 0, 1 and 2, the
        // order of kShapeParameters. Reordering that array or renumbering the properties breaks
        // the match.
        default: break;
    }
    // Spreads and speeds of radius (2-4), arc (12-14) and mesh spawn (18-20).
    if (index == 2 || index == 12 || index == 18)
        (m.*kShapeParameters[(index - 2) / 8]).spread = Clamp(value, 0.0f, 1.0f);
    else if ((index >= 3 && index <= 4) || (index >= 13 && index <= 14) || (index >= 19 && index <= 20))
    {
        // Place within the speed pair, 0 or 1. Index 14 gives 14 - 13 = 1, and the next line picks
        // parameter 1, the arc.
        const std::uint32_t offset = index < 5 ? index - 3 : (index < 15 ? index - 13 : index - 19);
        MinMaxCurve& speed = (m.*kShapeParameters[index < 5 ? 0 : (index < 15 ? 1 : 2)]).speed;
        WriteCurve(system, false, speed, offset == 1, value, CurveClamp::Rebuild);
    }
    else if (index >= 27 && index <= 35)
    {
        // Placement components are not limited; negative and zero values are kept as written.
        Component(m.*kShapePlacement[(index - 27) / 3], (index - 27) % 3) = value;
        // The placement feeds the shape's matrix, which a job may read.
        Wait(system, false);
    }
}
