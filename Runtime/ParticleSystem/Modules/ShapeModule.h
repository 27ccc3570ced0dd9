#pragma once

// Where new particles are born and which way they leave: a sphere, cone,
// box, circle, edge, donut or rectangle given by numbers, or the surface of
// a mesh, a renderer's mesh or a sprite. Stored right after the start
// settings; the stored types of older versions are converted on a read by
// name.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/Random.h"

class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Sprite;
class SpriteRenderer;
class Texture2D;

// A value chosen at random or swept over time.
struct MultiModeParameter
{
    MultiModeParameter(bool withValue, MemLabelId label);

    static const char* GetTypeString() { return "MultiModeParameter"; }
    // value (when the parameter has one), mode, spread and speed; the owner
    // clamps value after it.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Mode random, no spread, speed constant 1.
    void ResetModes();

    float value = 0.0f;
    // 0 random, 1 loop, 2 ping-pong, 3 burst spread.
    std::int32_t mode = 0;
    float spread = 0.0f;
    MinMaxCurve speed;
    // Whether value is stored; fixed at construction.
    bool hasValue;
};

enum ShapeModuleType : std::int32_t
{
    kShapeSphere = 0,
    kShapeSphereShellLegacy = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShellLegacy = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShellLegacy = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShellLegacy = 9,
    kShapeCircle = 10,
    kShapeCircleEdgeLegacy = 11,
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxShell = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeRectangle = 18,
    kShapeSprite = 19,
    kShapeSpriteRenderer = 20,
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label = kMemParticles);

    static const char* GetTypeString() { return "ShapeModule"; }

    void Reset() override { ResetToDefaults(); }
    // Every stored default and the runtime results cleared; the six object
    // references and the random state are kept.
    void ResetToDefaults();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::int32_t type;
    float angle;
    float length;
    Vector3f boxThickness;
    float radiusThickness;
    float donutRadius;
    Vector3f m_Position;
    Vector3f m_Rotation;
    Vector3f m_Scale;
    // 0 vertex, 1 edge, 2 triangle.
    std::int32_t placementMode;
    std::int32_t m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    MultiModeParameter m_MeshSpawn;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    PPtr<Sprite> m_Sprite;
    PPtr<SpriteRenderer> m_SpriteRenderer;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;
    bool alignToDirection;
    PPtr<Texture2D> m_Texture;
    // 0 red, 1 green, 2 blue, 3 alpha.
    std::int32_t m_TextureClipChannel;
    float m_TextureClipThreshold;
    std::int32_t m_TextureUVChannel;
    bool m_TextureColorAffectsParticles;
    bool m_TextureAlphaAffectsParticles;
    bool m_TextureBilinearFiltering;
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    float randomPositionAmount;
    MultiModeParameter radius;
    MultiModeParameter arc;

    // Results of the last source resolution and primitive table build.
    float totalWeight;
    std::int32_t verticesPerPrimitive;
    const Mesh* cachedMesh;
    const Sprite* cachedSprite;
    const Texture2D* cachedTexture;
    Vector3f meshBoundsCenter;
    Vector3f meshBoundsExtents;
    std::int32_t cachedMeshMaterialIndex;
    bool cachedUseMeshMaterialIndex;
    bool cachedUseMeshColors;
    // One generator per particle of a group of four.
    RandomState shapeRandom[4];
    // {current, previous} of the swept parameters.
    float radiusPhase[2];
    float arcPhase[2];
    float meshSpawnPhase[2];
    std::uint32_t emittedCount;

private:
    template<class TransferFunction>
    void ConvertOlderTypeTree(TransferFunction& transfer);
};

// The shader property ids and the colour the mesh-renderer sources read,
// set up at start-up.
struct ShapeModuleConstants
{
    std::int32_t colorProperty = -1;
    std::int32_t tintColorProperty = -1;
    std::uint32_t white = 0xFFFFFFFFu;
};
const ShapeModuleConstants& GetShapeModuleConstants();
void ShapeModuleStaticInit();
