#pragma once

// A camera's render-loop entry: the culled render nodes become one record per
// renderer and material slot, split into the opaque list (queues up to 2500)
// and the transparent list, which the forward loop draws around the skybox.
// The context of one render is counted: the camera's loop and every job
// scratch that still draws hold it.

#include <atomic>
#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
struct GlobalShaderState;
class RenderTexture;
class RenderNodeQueue;
class SceneCullResults;
class Shader;
class SharedMaterialData;
class SharedSceneRenderData;
struct CameraShadowMapCache;
struct RenderNode;

inline constexpr int32_t kQueueOpaqueLast = 2500;
inline constexpr int32_t kQueueTransparentFirst = 2501;
inline constexpr int32_t kQueueLimit = 5000;

struct RenderObjectData
{
    Shader* shader;
    SharedMaterialData* material;
    uint32_t sortKey;
    uint32_t nodeIndex;
    int16_t queue;
    uint16_t subMesh;
    int16_t subshader;
    int32_t priority;
    uint16_t materialSlot;
    float sortDistance;
    float viewDepth;
    uint32_t meshKey;
    uint32_t sortingKey;
    uint32_t sortingGroup;
};

// Transparency sort modes once resolved.
enum TransparencySortMode : int32_t
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
    kTransparencySortCustomAxis = 3,
};

struct RenderLoopContext
{
    explicit RenderLoopContext(MemLabelId memLabel);
    RenderLoopContext(const RenderLoopContext&) = delete;
    RenderLoopContext& operator=(const RenderLoopContext&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    Camera* camera = nullptr;
    CameraCullingParameters cullingParameters;
    CameraShadowMapCache* shadowCache = nullptr;
    Matrix4x4f worldToCamera;
    Vector4f viewVector = Vector4f(0, 0, 0, 0);
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f sortAxis = Vector3f(0, 0, 0);
    float sortValue = -1.0f;
    int32_t transparencySortMode = 0;
    bool hasReplacementShader = false;
    int32_t globalCount = 0;
    // Opaque front-to-back choice: 0 default (only without hidden-surface
    // removal), 1 always, 2 never.
    int32_t opaqueSortMode = 0;
    void* renderManager = nullptr;
    SceneCullResults* cullResults = nullptr;
    SharedSceneRenderData* sharedData = nullptr;
    RenderNodeQueue* nodeQueue = nullptr;
    RenderNodeQueue* auxiliaryQueue = nullptr;
    dynamic_array<RenderObjectData> opaqueObjects{kMemTempJobAlloc};
    dynamic_array<RenderObjectData> transparentObjects{kMemTempJobAlloc};
    RenderLoopContext** ownerSlot = nullptr;
};

// One per camera.
struct RenderLoop
{
    RenderLoopContext* context = nullptr;
    // The camera's image effects.
    ImageFilters imageFilters;
    // The last "_CameraMotionVectorsTexture", a temporary held until the
    // camera's next render or the loop's end.
    RenderTexture* motionVectors = nullptr;
};

RenderLoop* CreateRenderLoop();
void DestroyRenderLoop(RenderLoop* renderLoop);
void ReleaseMotionVectorsTexture(RenderLoop& renderLoop);
ImageFilters& GetImageFilters(RenderLoop& renderLoop);

// Allocates the context, takes a reference on the results' shared data and
// stores itself into slot; answers the render manager value.
void* CreateRenderLoopContext(Camera& camera, SceneCullResults& cullResults, RenderLoopContext** slot);
void ReleaseRenderLoopContext(RenderLoop& renderLoop);
void ReleaseRenderLoopContext(RenderLoopContext* context);
void DestroyRenderLoopContext(RenderLoopContext& context);

void UpdateContextViewData(RenderLoop& renderLoop, bool hasReplacementShader);
// Larger sort distances are nearer.
void ComputeSortDistance(const RenderLoopContext& context, const Vector3f& position, float& sortDistance, float& viewZ,
                         float sortingFudge);

// The replacement shader's subshader for the material's shader: the first
// usable one without a tag, else the one whose tag value matches; -1 none.
int32_t FindReplacementSubShader(const Shader& replacement, int32_t tag, const Shader* original);
// Appends the node's records to the two lists.
void AddRenderObjects(RenderLoopContext& context, const RenderNode& node, uint32_t nodeIndex, Shader* replacementShader,
                      int32_t replacementTag);
// Fills the lists from the context's node queue.
void BuildRenderObjectLists(RenderLoopContext& context);

void DoRenderLoop(RenderLoop& renderLoop, int32_t renderingPath, SceneCullResults& cullResults,
                  CameraShadowMapCache* shadowCache);

// The camera's opaque image effects (between events 12 and 13) or its final
// ones (18 and 19) over the camera stack's current texture; their result
// becomes the camera's current target, which is then bound again.
void RenderImageEffects(RenderLoop& renderLoop, bool opaqueOnly);
void RenderHalos(SceneCullResults& cullResults, Camera& camera);
void SetCameraMatrices(Camera& camera, bool jittered);
// The objects a deferred path left are drawn forward (path 3 without fog)
// and join the path's depth-normals texture.
void RenderForwardLeftovers(int32_t path, RenderLoopContext& context, SceneCullResults& cullResults, bool depthWasResolved,
                            RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                            dynamic_array<RenderObjectData>& list);
// Adds the list to the depth texture (unless skipDepth) and to the
// depth-normals texture, as the camera wants them; nothing without a depth
// texture.
void RenderForwardIntoDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                    const dynamic_array<RenderObjectData>& list, bool depthWasResolved, bool skipDepth,
                                    bool leftovers, GlobalShaderState& passContext);
