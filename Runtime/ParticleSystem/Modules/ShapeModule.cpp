/*
 * Moves the shape settings in and out of storage and supplies their defaults. Transfer passes the
 * fields on in a fixed order and clamps those that have a legal range right after each one. Data
 * of version 5 or older then goes through ConvertOlderTypeTree, which overwrites some fields
 * Transfer has just read, so it has to come last. ResetToDefaults restores the settings and drops
 * the runtime results, and the constructor relies on it for the members it does not initialise
 * itself. The constants shared by all modules are filled and cleared by callbacks that a static
 * object registers.
 */
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
// Into [lower, upper]; a NaN passes.
float ClampFloat(float v, float lower, float upper)
{
    return v < lower ? lower : (v > upper ? upper : v);
}

// Values at or below 0 become 0; a NaN passes.
float ClampNonNegative(float v)
{
    // Testing with <= and not < also turns a negative zero into plain 0.
    return v <= 0.0f ? 0.0f : v;
}

// Each axis is clamped on its own: (0.5, 2, -1) becomes (0.5, 1, 0).
void ClampUnit(Vector3f& v)
{
    v.x = ClampFloat(v.x, 0.0f, 1.0f);
    v.y = ClampFloat(v.y, 0.0f, 1.0f);
    v.z = ClampFloat(v.z, 0.0f, 1.0f);
}

// The floor keeps the radius above zero, which EdgeGroup needs because it divides by it; a stored
// 0 or -3 becomes 0.0001.
void ClampRadius(MultiModeParameter& radius)
{
    if (radius.value < 0.0001f)
        radius.value = 0.0001f;
}

void ClampArc(MultiModeParameter& arc)
{
    // MakeArcRule compares the arc with 360 exactly, and the clamp makes anything larger land on
    // that very value.
    arc.value = ClampFloat(arc.value, 0.0f, 360.0f);
}

// The volume a legacy shell type emits from the surface of; other types
// answer themselves.
std::int32_t LegacyShellVolume(std::int32_t type)
{
    // Box shell and box edge are not mapped: they remain types of their own, which BoxGroup tells
    // apart.
    switch (type)
    {
        case kShapeSphereShellLegacy: return kShapeSphere;
        case kShapeHemisphereShellLegacy: return kShapeHemisphere;
        case kShapeConeShellLegacy: return kShapeCone;
        case kShapeConeVolumeShellLegacy: return kShapeConeVolume;
        case kShapeCircleEdgeLegacy: return kShapeCircle;
        default: return type;
    }
}

ShapeModuleConstants s_ShapeModuleConstants;

void InitShapeModuleConstants(void*)
{
    ShapeModuleStaticInit();
}

void CleanupShapeModuleConstants(void*)
{
    // Assigning a fresh object brings the ids back to -1, so none from before the clean-up stays
    // in use.
    s_ShapeModuleConstants = ShapeModuleConstants();
}

// Declared before the registering object because statics of one file are constructed in order of
// declaration. It is handed over by address, so it must be static too.
InitCleanupNode s_ShapeModuleConstantsNode;
struct RegisterShapeModuleConstants
{
    // Runs during static initialisation, so the callbacks get registered without an explicit call.
    RegisterShapeModuleConstants()
    {
        RegisterInitCleanupNode(&s_ShapeModuleConstantsNode, InitShapeModuleConstants, CleanupShapeModuleConstants,
                                kInitOrderDefault, nullptr);
    }
} s_RegisterShapeModuleConstants;
}

// The other members have initialisers in the class, so value is 0 until the owner sets it.
MultiModeParameter::MultiModeParameter(bool withValue, MemLabelId label) : speed(label), hasValue(withValue)
{
    speed.Reset(MinMaxCurveMode::Constant, 1.0f);
}

// value is left alone; an owner that wants full defaults sets it as well, as ResetToDefaults does
// for radius and arc.
void MultiModeParameter::ResetModes()
{
    mode = 0;
    spread = 0.0f;
    speed.Reset(MinMaxCurveMode::Constant, 1.0f);
}

template<class TransferFunction>
void MultiModeParameter::Transfer(TransferFunction& transfer)
{
    // radius and arc store a value and m_MeshSpawn does not, so the stored layout depends on this
    // flag and a parameter must keep the flag it was written with.
    if (hasValue)
        transfer.Transfer(value, "value");
    transfer.Transfer(mode, "mode");
    // An unknown mode goes to the nearest known one: 7 becomes 3, burst spread.
    mode = std::clamp(mode, 0, 3);
    transfer.Transfer(spread, "spread");
    spread = ClampFloat(spread, 0.0f, 1.0f);
    transfer.Transfer(speed, "speed");
    // The refresh has to follow the transfer of speed, since it works on the curve just read. For
    // TypeTreeBuildVisitor the call is not even compiled.
    if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuildVisitor>)
        speed.RefreshPolynomial();
}

ShapeModule::ShapeModule(MemLabelId label)
    : m_MeshSpawn(false, label), radius(true, label), arc(true, label), cachedMesh(nullptr), cachedSprite(nullptr),
      cachedTexture(nullptr), ownerSystem(nullptr), preparedMeshData(nullptr), skinData(nullptr), primitiveTable(label),
      primitiveLookup(label), subMeshColors(label), texelCache(label), texelCacheWidth(0), texelCacheHeight(0)
{
    enabled = false;
    // ResetToDefaults does not touch the generators, so they get a starting state here, the same
    // for all four slots, until ReseedRandom derives one from the system's seed.
    for (RandomState& slot : shapeRandom)
        slot = RandomState{0u, 1u, 0x6C078966u, 0x714ACB3Fu};
    ShapeModule::ResetToDefaults();
}

ShapeModule::~ShapeModule()
{
    ReleaseMeshSource();
    // The system detaches first; a module that goes on its own must not
    // leave its node in the mesh's list.
    DetachFromMesh();
}

void ShapeModule::ResetToDefaults()
{
    enabled = true;
    type = kShapeCone;
    angle = 25.0f;
    length = 5.0f;
    boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    m_Rotation = Vector3f(0.0f, 0.0f, 0.0f);
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    placementMode = 0;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_MeshSpawn.ResetModes();
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    alignToDirection = false;
    m_TextureClipChannel = 3;
    m_TextureClipThreshold = 0.0f;
    m_TextureUVChannel = 0;
    m_TextureColorAffectsParticles = true;
    m_TextureAlphaAffectsParticles = true;
    m_TextureBilinearFiltering = false;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    radius.value = 1.0f;
    radius.ResetModes();
    arc.value = 360.0f;
    arc.ResetModes();

    // Results go together with the settings they were computed from. With primitiveTable empty,
    // GenerateParticles emits nothing for a mesh source until the table is built again.
    totalWeight = 0.0f;
    verticesPerPrimitive = 3;
    cachedMesh = nullptr;
    cachedSprite = nullptr;
    cachedTexture = nullptr;
    meshBoundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    meshBoundsExtents = Vector3f(0.0f, 0.0f, 0.0f);
    cachedMeshMaterialIndex = 0;
    cachedUseMeshMaterialIndex = false;
    cachedUseMeshColors = false;
    radiusPhase[0] = radiusPhase[1] = 0.0f;
    arcPhase[0] = arcPhase[1] = 0.0f;
    meshSpawnPhase[0] = meshSpawnPhase[1] = 0.0f;
    emittedCount = 0;
    primitiveTable.clear();
    primitiveLookup.clear();
    subMeshColors.clear();
    texelCache.clear();
    texelCacheWidth = texelCacheHeight = 0;
}

template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    // Out-of-range types go to the nearest end: 25 becomes 20, -1 becomes 0. The legacy shell
    // numbers lie inside the range and pass, because ConvertOlderTypeTree still has to see them.
    type = std::clamp(type, 0, static_cast<std::int32_t>(kShapeSpriteRenderer));
    transfer.Transfer(angle, "angle");
    angle = ClampFloat(angle, 0.0f, 90.0f);
    transfer.Transfer(length, "length");
    length = ClampNonNegative(length);
    transfer.Transfer(boxThickness, "boxThickness");
    ClampUnit(boxThickness);
    transfer.Transfer(radiusThickness, "radiusThickness");
    radiusThickness = ClampFloat(radiusThickness, 0.0f, 1.0f);
    transfer.Transfer(donutRadius, "donutRadius");
    if (donutRadius < 0.0001f)
        donutRadius = 0.0001f;
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(placementMode, "placementMode");
    placementMode = std::clamp(placementMode, 0, 2);
    transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    m_MeshMaterialIndex = std::max(m_MeshMaterialIndex, 0);
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_MeshSpawn, "m_MeshSpawn");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_SpriteRenderer, "m_SpriteRenderer");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(alignToDirection, "alignToDirection");
    // Pads after the run of three bools so that the next field starts aligned; a bool added to the
    // run belongs before this call.
    transfer.Align();
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_TextureClipChannel, "m_TextureClipChannel");
    m_TextureClipChannel = std::clamp(m_TextureClipChannel, 0, 3);
    transfer.Transfer(m_TextureClipThreshold, "m_TextureClipThreshold");
    m_TextureClipThreshold = ClampFloat(m_TextureClipThreshold, 0.0f, 1.0f);
    transfer.Transfer(m_TextureUVChannel, "m_TextureUVChannel");
    m_TextureUVChannel = std::clamp(m_TextureUVChannel, 0, 7);
    transfer.Transfer(m_TextureColorAffectsParticles, "m_TextureColorAffectsParticles");
    transfer.Transfer(m_TextureAlphaAffectsParticles, "m_TextureAlphaAffectsParticles");
    transfer.Transfer(m_TextureBilinearFiltering, "m_TextureBilinearFiltering");
    transfer.Align();
    transfer.Transfer(randomDirectionAmount, "randomDirectionAmount");
    randomDirectionAmount = ClampFloat(randomDirectionAmount, 0.0f, 1.0f);
    transfer.Transfer(sphericalDirectionAmount, "sphericalDirectionAmount");
    sphericalDirectionAmount = ClampFloat(sphericalDirectionAmount, 0.0f, 1.0f);
    transfer.Transfer(randomPositionAmount, "randomPositionAmount");
    randomPositionAmount = ClampNonNegative(randomPositionAmount);

    // Older data needs type, m_Scale, radiusThickness and randomDirectionAmount already read,
    // because the conversion tests the first and may replace all four. radius and arc are left to
    // it entirely, since their stored form depends on the version.
    if (transfer.IsReading() && transfer.IsVersionAtMost(5))
        ConvertOlderTypeTree(transfer);
    else
    {
        transfer.Transfer(radius, "radius");
        ClampRadius(radius);
        transfer.Transfer(arc, "arc");
        ClampArc(arc);
    }
}

template<class TransferFunction>
void ShapeModule::ConvertOlderTypeTree(TransferFunction& transfer)
{
    if (transfer.IsVersionAtMost(4))
    {
        // The box size and the mesh scale had fields of their own.
        if (type == kShapeBox || type == kShapeBoxShell || type == kShapeBoxEdge)
        {
            float size[3] = {1.0f, 1.0f, 1.0f};
            transfer.Transfer(size[0], "boxX");
            transfer.Transfer(size[1], "boxY");
            transfer.Transfer(size[2], "boxZ");
            // Replaces the m_Scale read earlier. BoxGroup makes a unit box, so a box of 2 by 1 by
            // 4 is now that box scaled by (2, 1, 4).
            m_Scale = Vector3f(size[0], size[1], size[2]);
        }
        else if (type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
        {
            float scale = 1.0f;
            transfer.Transfer(scale, "m_MeshScale");
            m_Scale = Vector3f(scale, scale, scale);
        }
        // The shell types are their volumes emitting from the surface only.
        const std::int32_t volume = LegacyShellVolume(type);
        // A cone shell, 7, becomes a cone, 4, with thickness 0, which puts every birth on the rim.
        // For types without a shell meaning the volume equals the type and the stored thickness
        // stays.
        if (volume != type)
        {
            type = volume;
            radiusThickness = 0.0f;
        }
    }
    if (transfer.IsVersionAtMost(3))
    {
        // Up to version 3 both were plain floats under the same names, so they are read as floats
        // and given default modes. Versions 4 and 5 already hold whole parameters.
        float storedRadius = 1.0f, storedArc = 360.0f;
        transfer.Transfer(storedRadius, "radius");
        transfer.Transfer(storedArc, "arc");
        radius.value = storedRadius;
        radius.ResetModes();
        arc.value = storedArc;
        arc.ResetModes();
    }
    else
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
    // Placed after both branches so that either stored form ends up within the limits.
    ClampRadius(radius);
    ClampArc(arc);
    // Spheres had no arc.
    if (type == kShapeSphere || type == kShapeHemisphere)
    {
        // For data up to version 4 the shell types were converted above, so former sphere and
        // hemisphere shells are caught here too.
        arc.value = 360.0f;
        arc.ResetModes();
    }
    if (transfer.IsVersionAtMost(2))
    {
        bool randomDirection = false;
        transfer.Transfer(randomDirection, "randomDirection");
        // The old switch maps to the two ends of the amount and overrides what Transfer read for
        // it.
        randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
    }
}

const ShapeModuleConstants& GetShapeModuleConstants()
{
    return s_ShapeModuleConstants;
}

void ShapeModuleStaticInit()
{
    FastPropertyName::Init(s_ShapeModuleConstants.colorProperty, "_Color");
    FastPropertyName::Init(s_ShapeModuleConstants.tintColorProperty, "_TintColor");
    s_ShapeModuleConstants.white = 0xFFFFFFFFu;
}

// The Transfer templates are defined in this source file and not in the header, so other
// translation units can only link to instantiations made here.
VZ_PARTICLE_TRANSFER_INSTANCES(ShapeModule)
VZ_PARTICLE_TRANSFER_INSTANCES(MultiModeParameter)
