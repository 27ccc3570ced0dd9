#pragma once

// Where new particles are born and which way they leave: a sphere, cone,
// box, circle, edge, donut or rectangle given by numbers, or the surface of
// a mesh, a renderer's mesh or a sprite. Stored right after the start
// settings; the stored types of older versions are converted on a read by
// name.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Random.h"

class Mesh;
class Object;
class ParticleStorage;
class ParticleSystemReadOnlyState;
struct MeshGeometryData;
struct SkinMeshInfo;
struct ParticleSystemState;
struct ShapeBoundsCache;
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

// One birth batch as the core hands it over.
struct ShapeEmission
{
    ParticleStorage* particles = nullptr;
    // Live particles; the new ones run from first up to it.
    size_t count = 0;
    size_t first = 0;
    // Particles emitted by this call.
    std::uint32_t n = 0;
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    // Particle k of the batch is born at fraction clamp(step * (offset + k), 0, 1).
    float step = 0.0f;
    float offset = 0.0f;
    // Columns of the emitter rotation (identity in local space).
    Vector3f emitterRotation[3] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    // The shape sets each particle's axis of rotation.
    bool setAxis = false;
};

// Shape space to emitter space: three scaled rotation columns and the
// translation.
struct ShapeMatrix
{
    Vector3f c[4];
};

// Four particles' values, one lane each.
struct ShapeLanes
{
    float x[4], y[4], z[4];
};

// A triangle or segment of a mesh source; a segment repeats index 1.
struct ShapePrimitive
{
    float weight;
    std::uint32_t index[3];
    std::uint32_t subMesh;
};
static_assert(sizeof(ShapePrimitive) == 20, "a primitive record is 20 bytes");

// A start point of the weighted search: the weight of every record before
// record.
struct ShapePrimitiveLookup
{
    float cumulative;
    std::uint32_t record;
};

// What the tint of one emission call reads.
struct ShapeTextureSampling
{
    const std::uint32_t* texels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t clipChannel = 3;
    // The clip threshold in 0..256.
    std::int32_t threshold = 0;
    bool colorAffects = true;
    bool alphaAffects = true;
    bool bilinear = false;
};

// Four texels of the texture at (s, t), the channel rules applied.
void SampleShapeTexture(const ShapeTextureSampling& sampling, const float s[4], const float t[4], std::uint32_t out[4]);
std::uint32_t ApplyTextureChannelRules(const ShapeTextureSampling& sampling, std::uint32_t texel);
// c * s / 255 rounded to nearest, per byte of the packed colours.
std::uint32_t MultiplyColorBytes(std::uint32_t c, std::uint32_t s);

// One read channel of a mesh source: the first vertex's value and the byte
// step; a step of 0 repeats one constant.
struct ShapeVertexChannel
{
    const std::uint8_t* data = nullptr;
    std::uint32_t stride = 0;
};

// The record holding the fraction f of the total weight, and the place g
// within it; the lookup's entry nearest to f starts the scan.
void FindPrimitiveByWeight(const ShapePrimitive* records, size_t count, const ShapePrimitiveLookup* lookup,
                           size_t lookupCount, float totalWeight, float f, std::uint32_t& record, float& g);

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label = kMemParticles);
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;
    ~ShapeModule() override;

    static const char* GetTypeString() { return "ShapeModule"; }

    void Reset() override { ResetToDefaults(); }
    // Every stored default and the runtime results cleared; the six object
    // references and the random state are kept.
    void ResetToDefaults();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Positions and directions of a new batch by the shape type; the mesh
    // sources need PrepareMeshSource first.
    void GenerateParticles(const ShapeEmission& emission);
    // The vertex, edge or triangle loop of the mesh sources.
    void GenerateMeshParticles(const ShapeEmission& emission);
    // Shape-local p and d of one group into the particles at index.
    void PlaceParticles(const ShapeMatrix& m, const Vector3f emitterRotation[3], ParticleStorage& ps, size_t index,
                        size_t count, ShapeLanes& p, ShapeLanes& d, float ar, float as, float ap, std::uint32_t flags);
    ShapeMatrix BuildShapeMatrix(const Vector3f& emitterScale) const;
    // The columns of m_Rotation's rotation; normalised, a degenerate one is
    // the identity.
    void GetRotationColumns(Vector3f out[3], bool normalise) const;

    // Once per update step: the swept phases move by their speeds.
    void AdvancePhases(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float dt);
    // Grows the system's box by the shape and by where the particles head
    // within distances {near, far}.
    void CalculateBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& emitterScale, const float distances[2]) const;
    // The same, answered from the cache while every value it reads keeps
    // its bits.
    void CalculateBounds(ShapeBoundsCache& cache, Vector3f& boxMin, Vector3f& boxMax, const Vector3f& emitterScale,
                         const float distances[2]) const;
    void CheckConsistency();
    void AwakeAfterLoad(Object* system, const ParticleSystemReadOnlyState& settings);
    // The random state from the system's seed; the phases and the emitted
    // count start again.
    void ReseedRandom(const ParticleSystemReadOnlyState& settings);

    // Texture and mesh sources, made ready on the main thread before an
    // emission and released after it.
    // systemTransform: the system's matrix that a skinned source is skinned
    // for.
    void PrepareMeshSource(Object* system, const Matrix4x4f& systemTransform);
    void ReleaseMeshSource();
    void ResolveMeshSource();
    void BuildPrimitiveTable();
    void ClearCachedMesh() { cachedMesh = nullptr; }
    // Leaves the cached mesh's users list; the system calls it on clean-up.
    void DetachFromMesh() { meshUsersNode.RemoveFromList(); }
    void UpdateSubMeshColors();
    ShapeTextureSampling PrepareTextureSampling() const;
    void TintParticles(const ShapeTextureSampling& sampling, ParticleStorage& ps, size_t index, size_t count,
                       const float s[4], const float t[4]) const;

    // The draws of all four slots: raw words, and floats in [0, 1].
    void DrawRaw(std::uint32_t out[4]);
    void Draw(float out[4]);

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
    Mesh* cachedMesh;
    Sprite* cachedSprite;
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
    // The system recorded at awake; the node links it into the cached
    // mesh's users, who hear when it changes or goes.
    Object* ownerSystem;
    ListNode<Object> meshUsersNode;
    // Held only between PrepareMeshSource and ReleaseMeshSource.
    MeshGeometryData* preparedMeshData;
    SkinMeshInfo* skinData;
    dynamic_array<ShapePrimitive> primitiveTable;
    dynamic_array<ShapePrimitiveLookup> primitiveLookup;
    // One RGBA colour per used sub-mesh.
    dynamic_array<std::uint32_t> subMeshColors;
    // m_Texture's texels with the size they were read at.
    dynamic_array<std::uint32_t> texelCache;
    std::int32_t texelCacheWidth;
    std::int32_t texelCacheHeight;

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
