/*
 * Draws one camera's view from its culled render nodes. CreateRenderLoopContext must have filled
 * the loop's context first, since DoRenderLoop uses it unchecked. DoRenderLoop refreshes the view
 * data, sorts every visible node's material slots into an opaque and a transparent list, and draws
 * the opaque list through a deferred path or the forward loop. Motion vectors, skybox, halos and
 * opaque image effects follow, then the transparent list. The final image effects are a separate
 * RenderImageEffects call. The reference-counted context carries the lists, matrices and sort
 * settings between these steps.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderingPath.h"

#include "Runtime/Camera/HaloManager.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

// The label is kept because ReleaseRenderLoopContext frees the block with it, so it has to be the
// one the memory was allocated with.
RenderLoopContext::RenderLoopContext(MemLabelId memLabel) : label(memLabel)
{
    worldToCamera.SetIdentity();
}

// A camera that was never asked for its loop still holds null here, which DestroyRenderLoop
// accepts.
CameraRenderLoopHolder::~CameraRenderLoopHolder()
{
    DestroyRenderLoop(loop);
}

// Creates the loop on first use, so later calls answer the same object until the holder destroys
// it.
RenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop->loop == nullptr)
        m_RenderLoop->loop = CreateRenderLoop();
    return *m_RenderLoop->loop;
}

RenderLoop* CreateRenderLoop()
{
    // Raw labelled memory plus placement new: the counterpart is the explicit destructor call and
    // FreeWithLabel with kMemDefault in DestroyRenderLoop, not a plain delete.
    void* memory = AllocateWithLabel(sizeof(RenderLoop), kMemDefault);
    return new (memory) RenderLoop();
}

// Hands the temporary back to the pool and clears the pointer, so a second call does nothing. It
// runs both when the loop is destroyed and in DoRenderLoop just before the next texture is made.
void ReleaseMotionVectorsTexture(RenderLoop& renderLoop)
{
    if (renderLoop.motionVectors == nullptr)
        return;
    GetRenderBufferManager().textures.ReleaseTempBuffer(renderLoop.motionVectors);
    renderLoop.motionVectors = nullptr;
    // The global must not name the pooled texture once it went back.
    if (GlobalShaderState* global = GlobalShaderState::Get())
    {
        const SheetTextureSource none;
        global->properties.SetTexture(ShaderTexturePropertyName(GetPropertyNameId("_CameraMotionVectorsTexture")), &none);
    }
}

void DestroyRenderLoop(RenderLoop* renderLoop)
{
    if (renderLoop == nullptr)
        return;
    // The texture and the context are held by raw pointers that RenderLoop's destructor does not
    // release, so both go back before it runs.
    ReleaseMotionVectorsTexture(*renderLoop);
    ReleaseRenderLoopContext(*renderLoop);
    renderLoop->~RenderLoop();
    FreeWithLabel(renderLoop, kMemDefault);
}

ImageFilters& GetImageFilters(RenderLoop& renderLoop)
{
    return renderLoop.imageFilters;
}

// The new context starts with a count of 1, and that reference belongs to whoever holds the slot.
// ReleaseRenderLoopContext gives it up again.
void* CreateRenderLoopContext(Camera& camera, SceneCullResults& cullResults, RenderLoopContext** slot)
{
    void* memory = AllocateWithLabel(sizeof(RenderLoopContext), kMemTempJobAlloc);
    RenderLoopContext* context = new (memory) RenderLoopContext(kMemTempJobAlloc);
    context->camera = &camera;
    context->cullResults = &cullResults;
    context->sharedData = cullResults.GetSharedRenderData();
    // nodeQueue points inside the shared data, so this reference must last as long as the context
    // uses the queue.
    context->sharedData->AddRef();
    context->nodeQueue = &context->sharedData->nodeQueue;
    context->ownerSlot = slot;
    if (slot != nullptr)
        *slot = context;
    return context->renderManager;
}

// Runs once the last reference is gone. The queue pointer is cleared along with the shared data
// because it points into it.
void DestroyRenderLoopContext(RenderLoopContext& context)
{
    // The results' node queue and lights are freed with their last holder.
    ReleaseSharedRecord(context.sharedData);
    context.sharedData = nullptr;
    context.nodeQueue = nullptr;
    context.opaqueObjects.clear_dealloc();
    context.transparentObjects.clear_dealloc();
}

// fetch_sub answers the count before the decrement, so 1 marks the last holder. With the camera's
// loop and one job scratch holding the context, the first release reads 2 and returns, the second
// reads 1 and destroys. The acquire-release order lets the last holder see the other holders'
// writes before it tears the context down.
void ReleaseRenderLoopContext(RenderLoopContext* context)
{
    if (context == nullptr || context->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    DestroyRenderLoopContext(*context);
    // Copied out first, because the context's own fields may not be read after its destructor has
    // run.
    const MemLabelId label = context->label;
    context->~RenderLoopContext();
    FreeWithLabel(context, label);
}

// The loop forgets the context before its reference is dropped. A job that still holds a reference
// keeps the context alive, but the loop no longer reaches it.
void ReleaseRenderLoopContext(RenderLoop& renderLoop)
{
    RenderLoopContext* context = renderLoop.context;
    renderLoop.context = nullptr;
    ReleaseRenderLoopContext(context);
}

// Needs the culling parameters already copied into the context, because the view vector is taken
// from their viewDirection.
void UpdateContextViewData(RenderLoop& renderLoop, bool hasReplacementShader)
{
    RenderLoopContext& context = *renderLoop.context;
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    if (camera.GetGameObjectPtr() != nullptr)
        if (const Transform* transform = camera.GetGameObject().QueryTransform())
            context.cameraPosition = transform->GetPosition();
    const Vector3f& forward = context.cullingParameters.viewDirection;
    // A w of 0 makes this a direction: a four-component dot product with it takes no offset from
    // the other vector's w.
    context.viewVector = Vector4f(forward.x, forward.y, forward.z, 0.0f);
    context.sortValue = camera.GetDepth();
    // The sort mode is settled in three steps: the camera's own, then the graphics settings', then
    // one picked by projection type. The axis is taken from the settings only together with their
    // mode, so a camera with its own mode keeps its own axis. If both modes are 0, an orthographic
    // camera ends with 2 and a perspective one with 1.
    int32_t mode = camera.GetTransparencySortMode();
    Vector3f axis = camera.GetTransparencySortAxis();
    if (mode == kTransparencySortDefault)
        if (const GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        {
            mode = settings->GetTransparencySortMode();
            axis = settings->GetTransparencySortAxis();
        }
    if (mode == kTransparencySortDefault)
        mode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
    context.transparencySortMode = mode;
    context.sortAxis = axis;
    context.hasReplacementShader = hasReplacementShader;
}

// Both results come from one position. viewZ is the third row of the world-to-camera matrix
// applied to it, and is negative in front of the camera. A positive sortingFudge makes an object
// sort as if it were farther away, in every mode.
void ComputeSortDistance(const RenderLoopContext& context, const Vector3f& position, float& sortDistance, float& viewZ,
                         float sortingFudge)
{
    const Matrix4x4f& m = context.worldToCamera;
    viewZ = m.Get(2, 0) * position.x + m.Get(2, 1) * position.y + m.Get(2, 2) * position.z + m.Get(2, 3);
    switch (context.transparencySortMode)
    {
    case kTransparencySortCustomAxis:
        // Objects further along the axis count as farther. With axis (0, 1, 0) and no fudge, y = 3
        // gives -3 and y = 1 gives -1, so the second is nearer.
        sortDistance = -(Dot(position, context.sortAxis) + sortingFudge);
        break;
    case kTransparencySortOrthographic:
        // No negation is needed, as viewZ already grows toward the camera: a viewZ of -10 with a
        // fudge of 2 gives -12.
        sortDistance = viewZ - sortingFudge;
        break;
    default:
    {
        // Squared distances keep the order and spare the square root while there is no fudge.
        const float squared = SqrMagnitude(position - context.cameraPosition);
        if (sortingFudge == 0.0f)
            sortDistance = -squared;
        else
        {
            // The fudge is in world units, so it is added to the real distance, and the sum is
            // squared again to stay comparable with unfudged objects. Distance 3 with fudge 2
            // gives -25, the same as distance 5. Squaring would lose a negative sum's sign, so it
            // is put back: distance 3 with fudge -5 gives s = -2 and a result of 4, nearer than an
            // object at the camera itself.
            const float s = std::sqrt(squared) + sortingFudge;
            sortDistance = -(s * s * (s < 0.0f ? -1.0f : 1.0f));
        }
        break;
    }
    }
}

namespace
{
    Shader* ResolveShader(InstanceID id)
    {
        // Null comes back for id 0, for an id that is not registered and for an object that is not
        // a Shader.
        return id != 0 ? dynamic_cast<Shader*>(FindObjectInRegistry(id)) : nullptr;
    }

    // The sort value of a material's state: equal render states group.
    uint32_t GetMaterialSortValue(const SharedMaterialData& material)
    {
        // Keeps the top 12 bits of the hash, which AddRenderObjects shifts back to the top of the
        // sort key. Different hashes can share these bits, so the value groups states but does not
        // identify them.
        return material.stateHash >> 20;
    }

    // subShader is non-negative only when a replacement shader chose one, and then that
    // subshader's queue counts instead of the shader's. Without a usable shader the answer is
    // 2000, which lands in the opaque list.
    int32_t GetShaderQueue(const Shader* shader, int32_t subShader)
    {
        const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
        if (kit == nullptr)
            return 2000;
        if (subShader >= 0)
            return kit->GetSubShaderQueue(subShader);
        return kit->queue;
    }
}

int32_t FindReplacementSubShader(const Shader& replacement, int32_t tag, const Shader* original)
{
    if (tag == 0)
        return replacement.GetFirstUsableSubShaderIndex();
    // The tag's value is read from the material's own shader and then looked up in the
    // replacement. A missing shader or tag gives 0 and so -1, which makes AddRenderObjects drop
    // the slot.
    const ShaderKitShader* kit = original != nullptr ? original->GetShaderKitShader() : nullptr;
    const int32_t value = kit != nullptr ? kit->FindTag(tag, true) : 0;
    if (value == 0)
        return -1;
    return replacement.FindSubShaderWithTag(tag, value);
}

void AddRenderObjects(RenderLoopContext& context, const RenderNode& node, uint32_t nodeIndex, Shader* replacementShader,
                      int32_t replacementTag)
{
    const RendererData& data = node.rendererData;
    // The sort position is the centre of the world bounds, so all material slots of a node share
    // one distance, computed once before the loop.
    const Vector3f position = data.worldAABB.m_Center;
    const uint32_t sortingKey = data.sortingKey;
    float sortDistance = 0.0f;
    float viewZ = 0.0f;
    ComputeSortDistance(context, position, sortDistance, viewZ, node.sortingFudge);

    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        const RenderNodeMaterial& entry = node.materials[slot];
        SharedMaterialData* material = entry.sharedMaterial;
        Shader* materialShader = material != nullptr ? ResolveShader(material->shader) : nullptr;
        Shader* shader = materialShader;
        int32_t subShader = -1;
        if (replacementShader != nullptr)
        {
            subShader = FindReplacementSubShader(*replacementShader, replacementTag, materialShader);
            if (subShader < 0)
                continue;
            shader = replacementShader;
        }
        // A custom queue of 0 or more wins over the shader's queue, also when a replacement shader
        // draws the slot.
        const int32_t queue = entry.customRenderQueue >= 0 ? entry.customRenderQueue : GetShaderQueue(shader, subShader);
        const bool instancing = material != nullptr && (material->flags & kSharedMaterialInstancing) != 0;

        RenderObjectData object;
        object.shader = shader;
        object.material = material;
        // Upper 12 bits: the material state. Lower 20 bits: bits 1 to 20 of the node's custom
        // properties word. State 0xABC with word 0x7 gives 0xABC00003. Instanced materials leave
        // the lower part 0, so their records with equal state share a key whatever their custom
        // properties are.
        object.sortKey = (material != nullptr ? GetMaterialSortValue(*material) << 20 : 0u) |
                         (instancing ? 0u : (node.customPropertiesWord >> 1) & 0xFFFFFu);
        object.nodeIndex = nodeIndex;
        object.queue = int16_t(queue);
        // Each slot draws the submesh at the same offset, and surplus slots draw the last submesh
        // again. With first submesh 2 and a count of 3, slot 1 gives 3, while slot 5 gives 7 and
        // is clamped to 4. A count of 0 skips the clamp, which would otherwise wrap below zero.
        uint32_t subMesh = uint32_t(data.firstSubMesh) + uint32_t(slot);
        if (data.subMeshCount != 0 && subMesh > uint32_t(data.firstSubMesh) + data.subMeshCount - 1)
            subMesh = uint32_t(data.firstSubMesh) + data.subMeshCount - 1;
        object.subMesh = uint16_t(subMesh);
        object.subshader = int16_t(subShader);
        object.priority = data.rendererPriority;
        // The slot is stored from bit 1 upward, so slot 3 becomes 6 and bit 0 stays clear.
        object.materialSlot = uint16_t(slot << 1);
        object.sortDistance = sortDistance;
        object.viewDepth = -viewZ;
        // The batching id goes above the low 16 bits that hold the submesh: id 5 with submesh 2
        // gives 0x50002. Objects without instancing get 0.
        object.meshKey = instancing ? (node.meshBatchingID << 16) | subMesh : 0u;
        object.sortingKey = sortingKey;
        object.sortingGroup = data.sortingGroupWord;
        (queue <= kQueueOpaqueLast ? context.opaqueObjects : context.transparentObjects).push_back(object);
    }
}

void BuildRenderObjectLists(RenderLoopContext& context)
{
    // Both lists are emptied before the queue is checked, so a context without a queue draws
    // nothing rather than the previous lists.
    context.opaqueObjects.clear();
    context.transparentObjects.clear();
    if (context.nodeQueue == nullptr)
        return;
    Shader* replacement = nullptr;
    int32_t replacementTag = 0;
    if (context.cullResults != nullptr && context.cullResults->replacementShaderID != 0)
    {
        replacement = ResolveShader(context.cullResults->replacementShaderID);
        replacementTag = context.cullResults->replacementTagID;
    }
    const RenderNode* nodes = context.nodeQueue->GetNodes();
    const int32_t count = context.nodeQueue->GetNodeCount();
    // Only a starting size: a node adds one record per material slot, so the list can still grow.
    context.opaqueObjects.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Shadows-only renderers never draw in the camera's view.
        if (nodes[i].rendererData.GetShadowCastingMode() == 3)
            continue;
        // The index counts skipped nodes too, because the records use it to find their node in the
        // queue again.
        AddRenderObjects(context, nodes[i], uint32_t(i), replacement, replacementTag);
    }
}

void SetCameraMatrices(Camera& camera, bool jittered)
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(jittered ? camera.GetProjectionMatrix() : camera.GetNonJitteredProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

void RenderHalos(SceneCullResults& cullResults, Camera& camera)
{
    HaloManager* halos = GetHaloManager();
    GlobalShaderState* state = GlobalShaderState::Get();
    if (halos == nullptr || state == nullptr)
        return;
    halos->RenderHalos(false, *state, camera.GetWorldToCameraMatrix(), camera.GetCullingMask(),
                       camera.GetCameraToWorldMatrix().GetPosition(), cullResults.stereo);
}

void RenderImageEffects(RenderLoop& renderLoop, bool opaqueOnly)
{
    GlobalShaderState* global = GlobalShaderState::Get();
    if (renderLoop.context == nullptr || renderLoop.context->camera == nullptr || global == nullptr)
        return;
    Camera& camera = *renderLoop.context->camera;
    // The keyword is switched off while the effects run and restored at the end. The early return
    // stands before this point, so it cannot leave the keyword off.
    const bool stereoCubemap = global->keywords.IsEnabled(kKeywordStereoCubemapRender);
    global->keywords.Disable(kKeywordStereoCubemapRender);

    // The camera draws into the texture its stack gave it (its current
    // target), and the effects filter that texture in place.
    ImageFilterStackState state;
    state.source = dynamic_cast<RenderTexture*>(FindObjectInRegistry(camera.GetCurrentTargetTextureID()));
    state.destination = state.source;
    state.currentTarget = state.source;
    CameraStackRenderingState* stack = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCameraStack() : nullptr;
    if (stack != nullptr)
    {
        state.lastCameraOfStack = stack->IsLastCamera();
        state.lastCameraPixelRect = RoundRectToPixels(camera.GetCameraRect(true));
        state.lastCameraTargetTexture = dynamic_cast<RenderTexture*>(FindObjectInRegistry(camera.GetTargetTextureID()));
        // The stack's last camera drew into a texture of the stack: its
        // effects (or, without any, a plain copy) take the image to the
        // camera's own target.
        if (!opaqueOnly && state.lastCameraOfStack)
            state.destination = state.lastCameraTargetTexture;
    }

    RenderNodeQueue queue(kMemTempAlloc);
    camera.FireCameraEvent(opaqueOnly ? kCameraEventBeforeOpaqueImageEffects : kCameraEventBeforeImageEffects, *global, queue);
    RenderTexture* result = opaqueOnly ? RenderOpaqueImageFilters(renderLoop.imageFilters, *global, state)
                                       : RenderFinalImageFilters(renderLoop.imageFilters, *global, state);
    camera.FireCameraEvent(opaqueOnly ? kCameraEventAfterOpaqueImageEffects : kCameraEventAfterImageEffects, *global, queue);
    // The new target has to be stored before the call below, which binds the camera's target again
    // after the effects have bound their own.
    camera.SetCurrentTargetTextureID(result != nullptr ? result->GetInstanceID() : 0);
    camera.PrepareRenderStateCaptured(*global, kCameraSetupBindTarget);
    if (stereoCubemap)
        global->keywords.Enable(kKeywordStereoCubemapRender);
}

namespace
{
    // The texture's colour with the depth the camera's target binds with.
    void BindWithCameraTargetDepth(Camera& camera, RenderTexture& texture)
    {
        RenderSurfaceBase* color = texture.GetColorSurface();
        RenderTexture::SetActiveMRT(1, &color, camera.GetTargetDepthSurface(), &texture, 0, -1, 0, 0);
    }
}

void RenderForwardIntoDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                    const dynamic_array<RenderObjectData>& list, bool depthWasResolved, bool skipDepth,
                                    bool leftovers, GlobalShaderState& passContext)
{
    if (depthTexture == nullptr || list.empty() || context.camera == nullptr || context.nodeQueue == nullptr)
        return;
    Camera& camera = *context.camera;
    const uint32_t wanted = camera.GetWantedDepthTextures();
    // After the transparent list also bit 5 (flags 36).
    const uint32_t setupFlags = leftovers ? kCameraSetupBindTarget : kCameraSetupBindTarget | 0x20u;
    if (!skipDepth && GetGraphicsCaps().gles.hasDepthTextures && (wanted & kDepthTextureModeDepth) != 0)
    {
        // A resolved depth texture has a depth buffer of its own.
        if (depthWasResolved)
            RenderTexture::SetActive(depthTexture, 0, -1, 0, 0);
        else
            BindWithCameraTargetDepth(camera, *depthTexture);
        RenderDepthPass(*context.nodeQueue, list.data(), int32_t(list.size()), context.worldToCamera, nullptr, 0, false,
                        passContext);
        // The pass above left the depth texture bound, so the camera's target is bound again. Each
        // of the two passes restores it for itself, and when neither runs the state stays
        // untouched.
        camera.PrepareRenderStateCaptured(passContext, setupFlags);
    }
    if (depthNormalsTexture == nullptr || (wanted & kDepthTextureModeDepthNormals) == 0)
        return;
    Shader* shader = GetDepthNormalsShader();
    if (shader == nullptr)
        return;
    BindWithCameraTargetDepth(camera, *depthNormalsTexture);
    RenderReplacementPass(*context.nodeQueue, list.data(), int32_t(list.size()), context.worldToCamera, *shader,
                          GetShaderTagID("RenderType"), passContext);
    camera.PrepareRenderStateCaptured(passContext, setupFlags);
}

void RenderForwardLeftovers(int32_t path, RenderLoopContext& context, SceneCullResults& cullResults, bool depthWasResolved,
                            RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                            dynamic_array<RenderObjectData>& list)
{
    if (list.empty())
        return;
    // settings stays null for every path but deferred shading, so the null checks below also keep
    // the other paths' fog setting as it is.
    RenderSettings* settings = path == kRenderPathDeferredShading ? GetRenderSettingsOrNull() : nullptr;
    const bool fog = settings != nullptr && settings->GetFogEnabled();
    if (settings != nullptr)
        settings->SetFogEnabled(false);
    // clearCamera is not set here, unlike in DoRenderLoop's forward case, because the deferred
    // path's image is already in the target.
    ForwardRenderOptions options;
    options.opaque = true;
    options.cameraSetupFlags = 128;
    DoForwardShaderRenderLoop(context, list, cullResults, options);
    if (GlobalShaderState* global = GlobalShaderState::Get())
        RenderForwardIntoDepthTextures(context, depthTexture, depthNormalsTexture, list, depthWasResolved, true, true, *global);
    if (settings != nullptr)
        settings->SetFogEnabled(fog);
}

void DoRenderLoop(RenderLoop& renderLoop, int32_t renderingPath, SceneCullResults& cullResults, CameraShadowMapCache* shadowCache)
{
    RenderLoopContext& context = *renderLoop.context;
    // Has to precede UpdateContextViewData, which reads the view direction from this copy.
    context.cullingParameters = cullResults.parameters;
    context.shadowCache = shadowCache;
    context.globalCount = 0;

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    UpdateContextViewData(renderLoop, cullResults.replacementShaderID != 0);
    BuildRenderObjectLists(context);

    // The deferred paths draw what they can and hand the rest back; without
    // their material (deferred shading) or targets every object is drawn
    // forward.
    bool deferred = false;
    // Both textures stay null when no deferred path supplies them, and
    // RenderForwardIntoDepthTextures then returns at once for the transparent list.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthWasResolved = false;
    if (IsDeferredRenderingPath(renderingPath))
    {
        // Filled by the deferred loop's prepare job on a worker thread, so
        // from the job allocator: a thread's own temporary stack cannot take
        // blocks grown on another thread.
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        void* firstOutput = nullptr;
        void* depthNormalsOutput = nullptr;
        deferred = renderingPath == kRenderPathDeferredShading
                       ? DoDeferredRenderLoop(context, context.opaqueObjects, leftovers, cullResults, firstOutput, depthNormalsOutput,
                                              depthWasResolved)
                       : DoPrePassRenderLoop(context, context.opaqueObjects, leftovers, cullResults, firstOutput, depthNormalsOutput,
                                             depthWasResolved);
        // The path's first output stands for its depth texture.
        depthTexture = static_cast<RenderTexture*>(firstOutput);
        depthNormalsTexture = static_cast<RenderTexture*>(depthNormalsOutput);
        // Leftovers are drawn only if the path ran. Otherwise the forward branch below draws the
        // whole opaque list, which already includes them.
        if (deferred)
            RenderForwardLeftovers(renderingPath, context, cullResults, depthWasResolved, depthTexture, depthNormalsTexture,
                                   leftovers);
    }
    if (!deferred)
    {
        ForwardRenderOptions options;
        options.opaque = true;
        options.clearCamera = true;
        DoForwardShaderRenderLoop(context, context.opaqueObjects, cullResults, options);
    }

    Camera& camera = *context.camera;
    // The previous render's texture goes back first, so the pool can hand it out again for the new
    // one.
    ReleaseMotionVectorsTexture(renderLoop);
    renderLoop.motionVectors = RenderCameraMotionVectors(context);
    // The skybox, halos and opaque effects come between the two lists, so transparent objects
    // blend over them and the opaque effects do not filter transparent objects.
    camera.DrawSkybox();
    RenderHalos(cullResults, camera);
    RenderImageEffects(renderLoop, true);

    // Sets the camera's jittered projection and view again, whatever matrices the halos and
    // effects left on the device.
    SetCameraMatrices(camera, true);
    DoForwardShaderRenderLoop(context, context.transparentObjects, cullResults, ForwardRenderOptions{});
    if (GlobalShaderState* global = GlobalShaderState::Get())
        RenderForwardIntoDepthTextures(context, depthTexture, depthNormalsTexture, context.transparentObjects, depthWasResolved,
                                       false, false, *global);
    SetCameraMatrices(camera, true);
    // Puts back the wireframe state read at the start if a step in between changed it.
    if (device.GetWireframe() != wireframe)
        device.SetWireframe(wireframe);
}
