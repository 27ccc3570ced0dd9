#pragma once

// One camera's culling results and the pass that fills them: renderer jobs
// over the six renderer lists, the visible-renderer filtering, visible lights
// with their screen rectangles and fades, and the shadow casters of each
// shadow-casting light. Created by the caller of the camera's cull, filled on
// the main thread and the job workers, read by the render loops.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/CullingKernels.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderingPath.h"
#include "Runtime/Camera/RendererLightLists.h"
#include "Runtime/Camera/SceneProbeContext.h"
#include "Runtime/Camera/SharedLightingRecord.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/DynamicArray.h"

class BaseRenderer;
class Camera;
class LightSharedData;

inline constexpr int kRendererListCount = 6;
inline constexpr int kVisibleRendererTypeCount = 14;

enum RendererListIndex
{
    kRendererListStatic = 0,
    kRendererListDynamic = 1,
    kRendererListSceneIntermediate = 2,
    kRendererListCameraIntermediate = 3,
};

struct RendererCullingList
{
    const AABB* boxes = nullptr;
    const RendererSceneNode* nodes = nullptr;
    int32_t count = 0;
};

struct VisibleLightEntry
{
    LightSharedData* lightData = nullptr;
    int32_t bakingOutput[4] = {};
    int32_t isBaked = 0;
    int32_t shadowIndex = -1;
    bool castsVisibleShadows = false;
    bool onScreen = false;
    int32_t effectiveBakeType = 0;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds;
    Rectf scissorRects[2];
    int32_t eyeMask = 0;
    bool hasCookie = false;
    int32_t renderMode = 0;
    int32_t type = 0;
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;
    float luminance = 0.0f;
    int32_t offScreen = 0;
    float fade = 1.0f;
};

class VisibleLightList
{
public:
    VisibleLightList() = default;
    ~VisibleLightList() { Clear(); }
    VisibleLightList(const VisibleLightList&) = delete;
    VisibleLightList& operator=(const VisibleLightList&) = delete;

    // Takes a reference on the entry's light data.
    void AppendEntry(const VisibleLightEntry& entry);
    // Drops every light reference and the counts.
    void Clear();
    // The group counts and flags only.
    void ClearGroups();

    dynamic_array<VisibleLightEntry> entries{kMemTempJobAlloc};
    bool hasMainLight = false;
    int32_t directionalCount = 0;
    int32_t visibleSpotCount = 0;
    int32_t visiblePointCount = 0;
    int32_t offScreenSpotCount = 0;
    int32_t offScreenPointCount = 0;
    bool anyDirectionalShadows = false;
    bool directionalMixedShadowmask = false;
    bool spotPointMixedShadowmask = false;
};

// What culling reads of the camera, copied once per cull.
struct CameraCullingSnapshot
{
    int32_t cameraType = 1;
    Matrix4x4f givenMatrix;
    Matrix4x4f worldToCamera;
    Matrix4x4f cullingMatrix;
    Quaternionf rotation;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 1);
    // The camera's own velocity (world units a second); still for probes.
    Vector3f velocity = Vector3f(0, 0, 0);
    float viewWidthAtReference = 0.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    bool orthographic = false;
    bool fromProbe = false;

    static CameraCullingSnapshot FromCamera(const Camera& camera, const CameraCullingParameters& parameters);
    static CameraCullingSnapshot FromProbe(const struct CullingViewDescription& view);
};

// A view that is not a camera's: a probe render, or a light's view of its
// shadow casters.
struct CullingViewDescription
{
    // Affine; the view looks along its z axis.
    Matrix4x4f viewToWorld;
    // Radians, in the scripting order.
    Vector3f eulerAngles = Vector3f(0, 0, 0);
    Matrix4x4f givenMatrix;
    Matrix4x4f cullingMatrix;
    float viewWidthAtReference = 0.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    bool orthographic = false;
};

struct ShadowCullData
{
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 1);
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f cullingMatrix;
    Matrix4x4f shadowClipToWorld;
    Plane cameraPlanes[6];
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    float layerShadowDistances[kCullingLayerCount] = {};
    bool sphericalLayerDistances = false;
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 1e15f;
    float sphereRadiusSquared = 1e30f;
    bool spherical = false;
};

// One shadow-casting light's casters.
struct ShadowCasterLight
{
    int32_t lightIndex = -1;
    MinMaxAABB casterBounds;
    RendererCullingParameters parameters;
    dynamic_array<int32_t> casters[kRendererListCount];
    JobFence fence;
};

// What the render loops of one camera render share across threads: the node
// queue, a copy of the visible lights, each node's light and reflection-probe
// lists and the probes the nodes were filled from. Counted: render-thread
// work may hold it past the results.
class SharedSceneRenderData : public SharedLightingRecord
{
public:
    explicit SharedSceneRenderData(MemLabelId label) : SharedLightingRecord(label), nodeQueue(label) {}

    RenderNodeQueue nodeQueue;
    VisibleLightList visibleLights;
    RendererLightLists lightLists;
    dynamic_array<VisibleReflectionProbe> visibleReflectionProbes{kMemTempJobAlloc};
    RendererProbeLists probeLists;
    SceneProbeContext probes;
    // The scene's default reflection (the manager's default record).
    ReflectionProbeDefaultRecord defaultReflection;
};

// Job data that lives until the results' jobs are complete.
struct CullJobRecord
{
    virtual ~CullJobRecord() {}
};

class SceneCullResults
{
public:
    SceneCullResults();
    ~SceneCullResults();
    SceneCullResults(const SceneCullResults&) = delete;
    SceneCullResults& operator=(const SceneCullResults&) = delete;

    // Completes renderer, filtering, light and shadow jobs, in that order.
    void WaitForJobs();
    // Built on the first call: the node queue, the lights and the per-node
    // light lists.
    SharedSceneRenderData* GetSharedRenderData();

    CameraCullingParameters parameters;
    CameraCullingSnapshot snapshot;
    ShadowCullData shadowCullData;
    // The worker count the job splits are computed for (the main queue's).
    int32_t workerCount;
    RendererCullingList lists[kRendererListCount];
    dynamic_array<int32_t> visible[kRendererListCount];
    int32_t visibleCounts[kRendererListCount] = {};
    VisibleLightList visibleLights;
    // The probes of the manager's data the camera sees, in data order;
    // complete once probeFinishFence is.
    dynamic_array<VisibleReflectionProbe> visibleReflectionProbes{kMemTempJobAlloc};
    dynamic_array<ShadowCasterLight*> shadowLights{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> willRenderObject{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> visibleByType[kVisibleRendererTypeCount];
    // The level-of-detail tables of every manager index.
    const uint8_t* lodTables[4] = {};
    const float* lodFades[4] = {};
    void* handedThrough[2] = {nullptr, nullptr};
    int32_t renderingPath = kRenderPathForward;
    int32_t replacementShaderID = 0;
    int32_t replacementTagID = 0;
    bool cullLights = false;
    // The camera's further culling option (always set by camera culling):
    // reflection probes are culled too.
    bool cullOption = false;
    bool stereo = false;
    bool computeShadows = true;
    bool complete = false;
    // The lists come from the renderer scene, which hears what became visible.
    bool reportToScene = false;
    // Lights forced to full screen rectangles (probe renders).
    bool fullScreenLights = false;
    // Ranges the last pass used (renderer jobs per list, filtering ranges
    // per list, light blocks).
    int32_t rendererRanges[kRendererListCount] = {};
    int32_t filterRanges[kRendererListCount] = {};

    JobFence rendererFences[kRendererListCount];
    JobFence filterFences[kRendererListCount];
    JobFence lightFence;
    JobFence probeCullFence;
    JobFence probeFinishFence;
    std::vector<std::unique_ptr<CullJobRecord>> jobRecords;
    // Systems that add nodes of their own to the node queue; released with
    // the results.
    RenderNodeProviderList renderNodeProviders;

private:
    SharedSceneRenderData* m_SharedRenderData = nullptr;
};

// Clears the visible-light group counts and flags (the entries stay).
void ResetCullingOutputs(SceneCullResults& results);
// One output index array per renderer list, as long as the list.
void AllocateRendererListOutputs(SceneCullResults& results);
// How many of the six lists have renderers.
int32_t CountNonEmptyLists(const RendererCullingList* lists);
// The viewer's level-of-detail values, the planes (at most 10), the masks;
// clears the further filtering callback.
void SetCullingPlanes(RendererCullingParameters& parameters, const CullingLODParameters& viewer, uint32_t cullingMask,
                      uint64_t sceneMask, const Plane* planes, int32_t planeCount);

// Hands the visible renderers of each renderer type to the will-render
// lists of that type, one call per type that has any.
void InvokeRendererTypeCallbacks(const dynamic_array<BaseRenderer*>* perTypeLists, const CameraRenderParams* params);
void InvokeRendererTypeCallbacks(const SceneCullResults& results, const CameraRenderParams* params);

// Systems that add lights of their own to a camera's visible lights: called
// for spot lights, then for point lights, with (camera parameters, results,
// the block to append entries to, the number appended so far, light type).
typedef CallbackArray<const CameraCullingParameters&, SceneCullResults&, VisibleLightList&, int32_t&, int32_t>
    LightCullingCallbackList;
LightCullingCallbackList& GetLightCullingCallbacks();
// The entry of a spot or point light as the visible-light list holds it;
// rect points at the eyes' rectangles (the second read when bit 1 of the
// eye mask is set).
void FillSpotPointEntry(const SceneCullResults& results, VisibleLightEntry& entry, LightSharedData* light,
                        const Sphere& sphere, bool onScreen, float fade, const Rectf* rect, int32_t eyeMask);

// Fills the renderer lists from the renderer scene and the camera's
// intermediate renderers, sizes the outputs and takes the LOD tables.
void PrepareSceneCullResults(SceneCullResults& results, int32_t cameraID);
void SetupShadowCullData(SceneCullResults& results, bool stableFit, float shadowDistance);
float GetShadowCullSphereOffset(bool orthographic, float fieldOfView);
// "vezoz_ShadowFadeCenterAndType" (the cull sphere's centre, 1 when
// spherical), the shadowed range end and the fade range (the sphere's radius
// when spherical, else the range end).
void GetShadowFadeCenterAndType(const ShadowCullData& data, Vector4f& outCenterAndType, float& outDistance,
                                float& outFadeRange);
// "_LightShadowData": (1 - strength, far plane / distance, 1 / (0.2 distance),
// -(fade range - 0.2 distance) / (0.2 distance)); without a fade range
// (1 - strength, infinity, 0, 1). Shadows fade as d z + w over the last fifth.
Vector4f ComputeLightShadowData(float farPlane, float strength, float distance, float fadeRange);

// The whole pass after the parameters are filled.
void CullScene(SceneCullResults& results);
void ScheduleRendererCulling(SceneCullResults& results);
// Visible lights (gathering, main light, per-light jobs, assembly).
void CullLights(SceneCullResults& results);
// The manager's probes whose mask meets the camera's culling mask, tested
// against its culling planes; nothing is scheduled without candidates.
void ScheduleReflectionProbeCulling(SceneCullResults& results);
void AssignShadowSlots(SceneCullResults& results, int32_t first, int32_t last);
void ScheduleShadowCasterCulling(SceneCullResults& results);

// Index of the main directional light among `lights`, or -1: the highest of
// intensity x luminance (x 16 with shadows), render mode 2 never, ties keep
// the earlier.
int32_t ChooseMainLight(const LightSharedData* const* lights, int32_t count);
float ComputeLightLuminance(const LightSharedData& light);
// Whether a light can light anything under the culling mask: not fully
// baked, bright enough, with a usable range and cone.
bool IsLightValidForCulling(const LightSharedData& light, uint32_t cullingMask);
// The main directional light among the listed lights of the scenes in the
// mask (the main-light rule above); with onlyValidLights, lights that cannot
// light anything are left out. Null when there is none.
class Light;
Light* FindMainDirectionalLight(bool onlyValidLights, uint64_t sceneMask);
// The light's (0..1 viewport) scissor rectangle; false when none is visible.
bool ComputeLightScissorRect(const LightSharedData& light, const Matrix4x4f& worldToClip, Rectf& out);

// Job splits.
int32_t CalculateFilterRangeCount(int32_t visibleCount, int32_t workerCount);
int32_t CalculateRendererRangeCount(int32_t rendererCount, int32_t workerCount);
int32_t CalculateShadowCasterRangeCount(int32_t candidateCount, int32_t workerCount);

// At most 10 planes bounding where casters of this light can throw shadows
// into the view.
int32_t BuildShadowCasterCullingPlanes(bool orthographic, const Plane cameraPlanes[6], const Matrix4x4f& clipToWorld,
                                       const Vector3f& cameraPosition, bool directional, const Vector3f& lightVector,
                                       Plane* outPlanes, uint32_t excludedPlanes, float nearFactor, float farFactor);

// Point lights: bit j of a caster's word is set when its box passes the
// planes of cube face j.
void CullCastersForCubeFaces(uint8_t* outBits, const AABB* boxes, const int32_t* casters, int32_t casterCount,
                             const Matrix4x4f faceViews[6], const Matrix4x4f faceProjections[6]);
// One list per split: the casters whose bit of that split is set, in order.
void BuildPerSplitCasterLists(dynamic_array<int32_t>* outLists, const uint8_t* bits, const int32_t* casters,
                              int32_t casterCount, int32_t splitCount);

void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
