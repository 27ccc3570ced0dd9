#pragma once

// Motion vectors: the camera's own motion for every pixel (the depth buffer
// reprojected with last frame's view-projection), then the renderers that
// moved, drawn with their previous world matrices, into
// "_CameraMotionVectorsTexture".

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
class Object;
class RenderTexture;
struct GlobalShaderState;
struct RenderLoopContext;
class Material;
class Shader;
class ShaderKitPass;
class SharedMaterialData;
struct RenderNode;
struct RenderObjectData;
struct RendererData;

// Depth texture mode bits.
enum DepthTextureModeBits : uint32_t
{
    kDepthTextureModeDepth = 1,
    kDepthTextureModeDepthNormals = 2,
    kDepthTextureModeMotionVectors = 4,
};

// Renderer motion-vector modes.
enum RendererMotionVectorMode : uint32_t
{
    kMotionVectorsCamera = 0,
    kMotionVectorsObject = 1,
    kMotionVectorsForceNoMotion = 2,
};

// Motion vectors need the depth bit beside their own.
bool CameraRendersMotionVectors(uint32_t depthTextureMode);

uint32_t GetRendererMotionVectorMode(const RendererData& data);

// True when every element differs by less than epsilon.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// Whether a renderer's object motion is drawn: never in camera-only mode;
// a renderer without last-frame positions that was not updated this frame or
// did not move only with its shader's own motion-vector pass or when forced
// to no motion.
bool ShouldDrawObjectMotion(const RendererData& data, uint32_t frameIndex, bool shaderHasOwnPass);

// The camera-motion pass: 2 against the texture's own depth, 1 against the
// camera's.
int32_t CameraMotionPassIndex(bool textureHasOwnDepth);

struct MotionVectorEntry
{
    const SharedMaterialData* materialData;
    const Material* material;
    ShaderKitPass* pass;
    int32_t passIndex;
    int32_t objectIndex;
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousModel;
    Matrix4x4f nonJitteredViewProjection;
    Matrix4x4f stereoPreviousViewProjection[2];
    Matrix4x4f stereoNonJitteredViewProjection[2];
};
static_assert(sizeof(MotionVectorEntry) == 480, "480-byte motion-vector entries");

// The first "MOTIONVECTORS" pass of the subshader (-1: the shader's first
// usable one); -1 and null without one.
int32_t FindMotionVectorPass(const Shader* shader, int32_t subShader, ShaderKitPass*& pass);

// The motion-vector material's pass, drawn for objects whose shaders have
// none of their own.
struct MotionVectorMaterialPass
{
    const SharedMaterialData* materialData = nullptr;
    const Material* material = nullptr;
    ShaderKitPass* pass = nullptr;
    int32_t passIndex = -1;
};
// One entry per object whose motion is drawn, carrying the matrices of the
// template and the node's previous world matrix.
void CollectMotionVectorEntries(const RenderObjectData* objects, int32_t count, const RenderNode* nodes, uint32_t frameIndex,
                                const MotionVectorEntry& matrices, const MotionVectorMaterialPass& fallback,
                                dynamic_array<MotionVectorEntry>& entries);

// a before b: layering key, queue, coarse front to back, instancing key
// descending, nearer first, batch order descending, object index.
bool CompareMotionVectorEntries(const RenderObjectData* objects, const RenderNode* nodes, const MotionVectorEntry& a,
                                const MotionVectorEntry& b);

// The entry template's previous and non-jittered view-projections. Cameras
// here never render in stereo; the OpenGL ES device takes projections as
// they are.
void CalculateMotionMatrices(const Camera& camera, MotionVectorEntry& entry);
// This frame's non-jittered view-projection becomes the camera's previous one.
void StoreMotionMatrices(Camera& camera, const MotionVectorEntry& entry);

// The job ranges of the entries: max(128, entries / workers + 1) each.
void SplitMotionVectorJobs(int32_t entryCount, int32_t workerCount, dynamic_array<int32_t>& starts);

// The per-draw values of one entry.
struct MotionVectorDrawValues
{
    float hasLastPositionData = 0.0f;
    float forceNoMotion = 0.0f;
    float depthBias = 0.0f;
};
MotionVectorDrawValues GetMotionVectorDrawValues(const RendererData& data, bool dynamicBatching);

// The motion-vector material (three passes at least), null without one.
Object* GetMotionVectorMaterial();
// Destroys the material made here and forgets it.
void CleanupMotionVectorMaterial();

// What the device's jobs read, counted and released through the device:
// the context, a copy of the opaque objects, the entries (sorted on a job
// before the device runs the draws) and the motion-vector material's shared
// data, which the loop's destruction releases.
struct MotionVectorRenderLoop : GfxDeviceAsyncCommand::Arg
{
    explicit MotionVectorRenderLoop(MemLabelId memLabel) : Arg(memLabel) {}
    ~MotionVectorRenderLoop() override;

    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    dynamic_array<MotionVectorEntry> entries{kMemTempJobAlloc};
    SharedMaterialData* materialData = nullptr;
};

// One draw job's scratch: its own property sheet and copy of the pass
// context, a counted reference to the render's context, its entry range and
// the queue limits.
struct MotionVectorRenderLoopScratch : GfxDeviceAsyncCommandArg
{
    MotionVectorRenderLoopScratch(MemLabelId memLabel, RenderLoopContext& loopContext);
    // Drops the context reference, then the scratch's own.
    void ThreadedCleanup() override;

    PendingPropertySheet properties{kMemTempJobAlloc};
    GlobalShaderState passContext;
    RenderLoopContext* context;
    int32_t start = 0;
    int32_t end = 0;
    int32_t queueStart = 0;
    int32_t queueEnd = 2501;
};

// The body of one draw job: entries [start, end) of the loop with their
// passes, each with its per-draw values and matrices on the scratch's pass
// context.
void MotionVectorRenderJob(MotionVectorRenderLoopScratch& scratch, const MotionVectorRenderLoop& loop);
// Sorts the entries on a job and has the device run one draw job per range
// of SplitMotionVectorJobs after it; the scratches go with the device, the
// loop's own reference is dropped.
void RunMotionVectorJobs(MotionVectorRenderLoop& loop, const GlobalShaderState& passContext);

// The camera's and the moved objects' motion into "_CameraMotionVectorsTexture"
// (RGHalf, the camera's size), when the camera asks for depth and motion
// vectors and the motion-vector material exists; the camera's target is
// bound again afterwards and this frame's matrices are kept for the next.
// Answers the texture (the caller releases it), null when nothing ran.
RenderTexture* RenderCameraMotionVectors(RenderLoopContext& context);
