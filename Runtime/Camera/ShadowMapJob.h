#pragma once

// Shadow-map jobs: whether a visible shadow-casting light gets a map, its
// size and format, the directional split distances, and the job that fits
// the cascades (or cube faces, or the spot frustum) and culls the casters per
// split. One counted header per light and camera render; the preparing
// thread and the job each hold a reference.

#include <atomic>
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class BaseRenderer;
class LightSharedData;
class Shader;
struct RenderNode;

inline constexpr int kMaxShadowCascades = 4;

// Render texture formats a shadow map is made in.
enum ShadowMapFormat : int32_t
{
    kShadowMapFormatARGB32 = 0,
    kShadowMapFormatDepth = 1,
    kShadowMapFormatShadowmap = 3,
    kShadowMapFormatRGFloat = 12,
    kShadowMapFormatRFloat = 14,
    kShadowMapFormatRHalf = 15,
};

// What the shadow set-up reads of the quality level, the graphics tier, the
// build and the device; gathered once per camera render.
struct ShadowJobSettings
{
    int32_t shadows = 2;
    int32_t shadowResolution = 1;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 150.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split = Vector3f(0.0667f, 0.2f, 0.467f);
    bool tierCascades = true;
    bool tierPrefers32BitShadowMaps = false;
    bool buildHasShadows = true;
    bool buildHasSoftShadows = true;
    float videoMemoryMB = 512.0f;
    int32_t maxRenderBufferSize = 16384;
    int32_t maxCubeMapSize = 16384;
    bool pointLightShadows = true;
    bool nativeShadowMaps = true;
    bool nativeCubeShadowMaps = false;
    bool encodeDepthInColor = false;
    bool rgba8Renders = true;
    bool rFloatRenders = true;
    bool rgFloatRenders = true;
    bool rHalfRenders = true;
    bool reversedDepth = false;
};
ShadowJobSettings GatherShadowJobSettings();

// The camera as the shadow jobs see it.
struct ShadowCameraView
{
    ShadowCullData cullData;
    // Viewport in pixels.
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    Matrix4x4f cameraToWorld;
    // A stereo camera's map serves the eye that needs the larger one.
    bool stereo = false;
    Vector2f secondEyeProjectedSize = Vector2f(0, 0);
};

struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f lightView;
    Matrix4x4f projection;
    Matrix4x4f textureMatrix;
    Matrix4x4f worldToCascade;
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = -1e9f;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float orthoNear = 0.0f;
    float orthoFar = 0.0f;
};

struct ShadowCasterNodeRange
{
    int32_t nodeIndex;
    int32_t firstEntry;
    int32_t endEntry;
};

struct ShadowCasterEntry
{
    int32_t subsetIndex;
    int32_t subShaderIndex;
    const void* shader;
    const void* material;
};

class ShadowMapJobHeader
{
public:
    ShadowMapJobHeader();
    virtual ~ShadowMapJobHeader();
    ShadowMapJobHeader(const ShadowMapJobHeader&) = delete;
    ShadowMapJobHeader& operator=(const ShadowMapJobHeader&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_seq_cst); }
    // The last reference destroys the header.
    void Release();

    std::atomic<int32_t> refCount{1};
    LightSharedData* light = nullptr;
    MinMaxAABB receiverBounds;

    int32_t width = 0;
    int32_t height = 0;
    bool cube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = -1;
    float nearPlaneOffset = 0.0f;
    int32_t renderTextureFormat = kShadowMapFormatShadowmap;
    int32_t depthFormat = 1;
    int32_t projectionMode = 0;
    Matrix4x4f cameraProjection;
    Matrix4x4f cameraToWorld;
    ShadowCullData cullData;

    // The caster nodes (prepared on the main thread; none when the header
    // was made from bounds alone), their world bounds (one per caster) and
    // the extra bounds the culling context adds.
    RenderNodeQueue casterQueue{kMemTempJobAlloc};
    dynamic_array<AABB> casterBoxes{kMemTempJobAlloc};
    const AABB* extraCasterBounds = nullptr;
    int32_t extraCasterCount = 0;
    dynamic_array<ShadowCasterNodeRange> nodeRanges{kMemTempJobAlloc};
    // Bit c: the caster node is seen by cascade or face c.
    dynamic_array<uint8_t> nodeVisibility{kMemTempJobAlloc};
    dynamic_array<ShadowCasterEntry> entries{kMemTempJobAlloc};
    // Bit c: the extra bounds are seen by cascade or face c.
    dynamic_array<uint8_t> extraVisibility{kMemTempJobAlloc};

    // Light values copied by the job.
    int32_t lightType = 0;
    float lightRange = 0.0f;
    int32_t shadowType = 0;
    float shadowBias = 0.0f;
    float shadowNormalBias = 0.0f;
    float shadowNearPlane = 0.0f;
    float spotAngle = 30.0f;
    Vector3f lightPosition = Vector3f(0, 0, 0);
    Vector3f lightForward = Vector3f(0, 0, 1);
    Vector3f lightRight = Vector3f(1, 0, 0);
    Vector3f lightUp = Vector3f(0, 1, 0);
    Matrix4x4f lightWorldToLocal;

    // The bounds of the casters that can reach the view (directional).
    MinMaxAABB casterBounds;
    JobFence fence;

    ShadowCascadeInfo cascades[kMaxShadowCascades];
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    int32_t cascadeCount = 1;
    int32_t atlasColumns = 1;
    int32_t atlasRows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;

    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    Matrix4x4f spotWorldToShadow;

    bool tierCascades = false;
    bool buildHasShadows = false;
    bool buildHasSoftShadows = false;
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0.0f;
    bool reversedDepth = false;
};

// nextPow2(x): the smallest power of two >= x.
int32_t ShadowNextPowerOfTwo(int32_t value);
int32_t GetShadowMapMaxSize(const ShadowJobSettings& settings, int32_t lightType, int32_t customResolution,
                            int32_t qualityShift);
// projectedSize: the light's screen size as fractions of the viewport.
int32_t CalculateShadowMapSize(const ShadowJobSettings& settings, const ShadowCameraView& camera, int32_t lightType,
                               const Vector2f& projectedSize, int32_t qualityShift, int32_t customResolution);
// Split distances and fractions; entries past the last split grow by 1%.
void CalculateShadowSplits(const ShadowJobSettings& settings, int32_t lightType, bool orthographic, float rangeStart,
                           float rangeEnd, int32_t& outCascadeCount, float outDistances[5], float outFractions[5]);
// A copy; with reversed depth the third row negated.
void ApplyReversedDepthToProjection(bool reversed, const Matrix4x4f& in, Matrix4x4f& out);

// Null when the light gets no map: empty receivers, no caster and no extra
// bounds, or a format the device cannot render. The job is scheduled.
ShadowMapJobHeader* PrepareShadowMapJob(const ShadowJobSettings& settings, const ShadowCameraView& camera,
                                        LightSharedData& light, const Vector2f& projectedSize,
                                        const MinMaxAABB& receiverBounds, const AABB* casterBoxes, int32_t casterCount,
                                        const AABB* extraBounds, int32_t extraCount,
                                        BaseRenderer* const* casterRenderers = nullptr);
// The camera's culling output form: the light's caster lists of the results.
ShadowMapJobHeader* PrepareShadowMapJob(SceneCullResults& results, const VisibleLightEntry& light,
                                        const MinMaxAABB& receiverBounds, float viewWidth, float viewHeight);

void ShadowMapCullAndFitJob(ShadowMapJobHeader* header);

// One node per caster renderer, added by the renderers themselves (main
// thread).
void PrepareShadowCasterNodes(RenderNodeQueue& queue, BaseRenderer* const* renderers, int32_t count);
// Hands the casters of each renderer type whose will-render list has
// listeners to that list, seen from the light (before their nodes are made).
void DispatchShadowCastersByRendererType(BaseRenderer* const* casters, int32_t count, const ShadowMapJobHeader& header,
                                         const LightSharedData& light);
// The shadow-caster subsets of one node: one entry per material slot whose
// subshader has a caster pass, and the node's range when there is any.
bool CollectShadowCasterSubsets(dynamic_array<ShadowCasterNodeRange>& ranges, dynamic_array<ShadowCasterEntry>& entries,
                                const RenderNode& node, int32_t nodeIndex, Shader* replacement, int32_t replacementTag);

// Directional cascade culling: per caster a byte with bit c set when the
// caster's shadow capsule reaches cascade c.
void CullCastersForCascades(uint8_t* outBits, const AABB* boxes, int32_t casterCount, const ShadowMapJobHeader& header);
