/*
 * Draws a camera's opaque objects twice with the lighting in between: a base pass fills a normals
 * target and the camera target's depth, the lights add up in a light buffer, and a final pass
 * draws the objects again reading that buffer. DoPrePassRenderLoop runs the sequence and hands
 * objects without a pre-pass subshader back to its caller for forward drawing. One
 * DeferredRenderLoop and one scratch serve every geometry pass, so each pass sets the light mode
 * and copies the global shader state into the scratch before it draws. Depth must be finished and
 * published before the lights, and the light buffer before the final pass.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <algorithm>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ViewportClears.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // Kept between frames and shared by all callers of GetLegacyDeferredMaterial, until
    // CleanupLegacyDeferredMaterial destroys it.
    Object* s_LegacyMaterial = nullptr;

    // Built-in temporaries of the stack's set.
    constexpr int32_t kBuiltinBasePassDepth = 6;
    constexpr int32_t kBuiltinNormalsSpec = 7;
    constexpr int32_t kBuiltinLightBuffer = 8;

    // Returns null when the stack has no texture to give, and callers must check for that. The
    // name is set on every call because one built-in type can serve under different names, such as
    // the real and the fake light buffer.
    RenderTexture* MakeBuiltinTarget(CameraStackRenderingState& stack, int32_t type, int32_t width, int32_t height,
                                     int32_t colorFormat, const char* name)
    {
        RenderTexture* texture = GetTemporaryBuiltinRenderTexture(stack, type, width, height, 0, colorFormat, 1, 0, 1);
        if (texture == nullptr)
            return nullptr;
        texture->SetName(name);
        texture->SetFilterMode(0);
        return texture;
    }

    // Pairs the texture's colour surface with a depth surface that belongs to someone else, so a
    // pass can test against depth that is already drawn. The depth may be null, as it is for the
    // fake light buffer. Depth 1 and stencil 0 matter only if the clear mask includes them.
    void BindAndClear(RenderTexture* texture, RenderSurfaceBase* depth, uint32_t clear, uint32_t activation,
                      const ColorRGBAf& color)
    {
        RenderSurfaceBase* surface = texture->GetColorSurface();
        RenderTexture::SetActiveMRT(1, &surface, depth, texture, 0, -1,
                                    StereoDepthSlice(GetGfxDevice().GetRenderState().singlePassStereo), activation);
        GetGfxDevice().Clear(clear, color, 1.0f, 0);
    }

    // Entries without light data or of another type do not count, so a list that is not empty can
    // still give false and lead to the small fake buffer.
    bool AnyDeferredLight(const VisibleLightList& lights)
    {
        for (const VisibleLightEntry& light : lights.entries)
            if (light.lightData != nullptr && (light.type == kLightDirectional || light.type == kLightPoint || light.type == kLightSpot))
                return true;
        return false;
    }
}

// This colour has to mean "no light": when nothing is lit, the final pass reads a buffer that
// holds only this clear. It is black in HDR and white otherwise, and must agree with
// LightBufferFallbackTextureName.
ColorRGBAf LightBufferClearColor(bool hdr)
{
    return hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1);
}

// Stands in when there is no light buffer at all, so its colour matches what LightBufferClearColor
// would have left in one.
const char* LightBufferFallbackTextureName(bool hdr)
{
    return hdr ? "VezozBlack" : "VezozWhite";
}

int32_t PrePassLightPassIndex(bool hdr)
{
    return hdr ? 1 : 0;
}

// Appends to forwardObjects and grows receiverBounds without resetting either, while the flag
// starts afresh. For a pre-pass object A that receives shadows and a forward object B that does
// not, the bounds cover A, the list gains B and the flag stays false.
void CollectPrePassForwardObjects(const dynamic_array<RenderObjectData>& objects, const RenderNode* nodes,
                                  const Vector4f& viewAxis, float shadowDistance,
                                  dynamic_array<RenderObjectData>& forwardObjects, bool& forwardReceiverFlag,
                                  MinMaxAABB& receiverBounds)
{
    // Only a first guess: 160 objects reserve room for 10, and the array grows if more turn out to
    // be forward.
    forwardObjects.reserve(objects.size() / 16);
    forwardReceiverFlag = false;
    for (const RenderObjectData& object : objects)
    {
        const RenderNode& node = nodes[object.nodeIndex];
        const bool receiver = IsDeferredShadowReceiver(node, object.viewDepth, viewAxis, shadowDistance);
        // Done before the skip below, so the bounds cover receivers of both kinds, whereas the
        // flag counts forward ones alone.
        if (receiver)
            EncapsulateBounds(receiverBounds, node.rendererData.worldAABB);
        if (PrePassSubShaderIndex(object) != -1)
            continue;
        forwardObjects.push_back(object);
        forwardReceiverFlag = forwardReceiverFlag || receiver;
    }
}

bool PrePassRendersSeparateDepth(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20;
}

// Repeats the base pass's draws into a texture with its own depth. It borrows the caller's loop
// and scratch, so the scratch range must already be set. On a null return nothing has been bound
// or changed.
RenderTexture* RenderPrePassBaseDepth(CameraStackRenderingState& stack, DeferredRenderLoop& loop,
                                      DeferredRenderLoopScratch& scratch, GlobalShaderState& global, int32_t width, int32_t height)
{
    RenderTexture* texture = GetTemporaryBuiltinRenderTexture(stack, kBuiltinBasePassDepth, width, height, 2, 1, 1, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Deferred BasePassDepth");
    texture->SetFilterMode(0);
    if (!texture->IsCreated())
        texture->Create();
    RenderTexture::SetActive(texture, 0, -1, 0, kActivateKeepViewport);
    ClearRenderTargetsInViewport(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, global);
    if (loop.context != nullptr)
        GetGfxDevice().SetViewMatrix(loop.context->worldToCamera);
    // The loop is shared with the other passes, so both settings are put back once this extra draw
    // is done.
    const int32_t lightMode = loop.passLightMode;
    const bool writesStencil = loop.writesStencil;
    loop.passLightMode = kLightModePrePassBase;
    loop.writesStencil = false;
    scratch.passContext.CopyFrom(global);
    RenderGBufferChunk(scratch, loop);
    loop.passLightMode = lightMode;
    loop.writesStencil = writesStencil;
    return texture;
}

// Prepares the material on each call while graphics settings exist. Without them it returns
// whatever an earlier call left, which is null if there was none.
Object* GetLegacyDeferredMaterial()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred), s_LegacyMaterial, 2);
    return s_LegacyMaterial;
}

void CleanupLegacyDeferredMaterial()
{
    DestroyBuiltinShaderMaterial(s_LegacyMaterial);
}

// Returns null without a material or a buffer, and RenderPrePassFinal then takes the fallback
// texture. With no deferred light it still returns a buffer, a small one holding only the clear
// colour, so the final pass needs no special case.
RenderTexture* RenderPrePassLighting(Camera& camera, GlobalShaderState& global, CameraStackRenderingState& stack,
                                     const VisibleLightList& lights, const LayerStencilMap& layerStencilMap, bool hdr,
                                     RenderSurfaceBase* depth, int32_t width, int32_t height, DeferredLightShadows* shadows)
{
    Material* material = dynamic_cast<Material*>(GetLegacyDeferredMaterial());
    if (material == nullptr)
        return nullptr;
    const bool anyLight = AnyDeferredLight(lights);
    // Only the full-size buffer uses the HDR format; the fake one keeps format 0 even in HDR,
    // since it holds nothing but the clear colour.
    const int32_t format = hdr ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 0;
    RenderTexture* lightBuffer =
        anyLight ? MakeBuiltinTarget(stack, kBuiltinLightBuffer, width, height, format, "Light Buffer")
                 : MakeBuiltinTarget(stack, kBuiltinLightBuffer, kFakeLightBufferSize, kFakeLightBufferSize, 0, "Fake Light Buffer");
    if (lightBuffer == nullptr)
        return nullptr;
    // Colour only: the lights test the base pass's depth and stencil.
    BindAndClear(lightBuffer, anyLight ? depth : nullptr, 1, kActivateKeepViewport, LightBufferClearColor(hdr));
    if (anyLight)
    {
        // The shadow data must know the light target and depth before RenderDeferredLights
        // receives it.
        if (shadows != nullptr)
        {
            shadows->lightTarget = lightBuffer;
            shadows->depth = depth;
        }
        RenderDeferredLights(camera, global, *material, lights, layerStencilMap, hdr, PrePassLightPassIndex(hdr), false, shadows);
        if (shadows != nullptr)
            SetBuiltinVector(GetGfxDevice(), "vezoz_LightmapFade", Vector4f(shadows->fade.x, shadows->fade.y, 1.0f, 1.0f));
    }
    else
    {
        // RenderDeferredLights is skipped here, so the two lighting events are fired by hand and
        // camera hooks still run in a frame without lights.
        FireDeferredEvent(camera, global, kCameraEventBeforeLighting);
        FireDeferredEvent(camera, global, kCameraEventAfterLighting);
    }
    return lightBuffer;
}

void RenderPrePassFinal(Camera& camera, GlobalShaderState& global, DeferredRenderLoop& loop, DeferredRenderLoopScratch& scratch,
                        RenderTexture* target, RenderTexture* lightBuffer, bool hdr)
{
    // Colour cleared only: the objects draw again over their base pass's
    // depth.
    if (target != nullptr)
        RenderTexture::SetActive(target, 0, -1, 0, kActivateKeepViewport);
    camera.ClearTarget(true);
    const Texture* light = lightBuffer;
    if (light == nullptr)
        light = GetBuiltinTextureByName(LightBufferFallbackTextureName(hdr));
    SetGlobalShaderTexture(global, "_LightBuffer", light);
    // Both cases write the keyword, so a value left from earlier rendering cannot leak into this
    // pass. DoPrePassRenderLoop restores the whole keyword set afterwards.
    if (hdr)
        global.keywords.Enable(kShaderKeywordHDROn);
    else
        global.keywords.Disable(kShaderKeywordHDROn);
    SetCameraMatrices(camera, true);
    // Same objects, order and range as the base pass; only the light mode picks other shader
    // passes. The lights have already tested the stencil, so it need not be written again.
    loop.passLightMode = kLightModePrePassFinal;
    loop.writesStencil = false;
    FireDeferredEvent(camera, global, kCameraEventBeforeFinalPass);
    // The light texture, the HDR keyword and the event above all act on the global state, so the
    // copy the chunk draws with has to come after them.
    scratch.passContext.CopyFrom(global);
    RenderGBufferChunk(scratch, loop);
    FireDeferredEvent(camera, global, kCameraEventAfterFinalPass);
}

// Returns false, with nothing drawn, if the camera, stack, shader state or node queue is missing.
// The outputs are reset first, so they are valid even then.
bool DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& opaqueObjects,
                         dynamic_array<RenderObjectData>& forwardObjects, SceneCullResults& cullResults, void*& firstTarget,
                         void*& depthNormalsTexture, bool& depthWasResolved)
{
    firstTarget = nullptr;
    depthNormalsTexture = nullptr;
    depthWasResolved = false;
    Camera* camera = context.camera;
    CameraStackRenderingState* stack = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCameraStack() : nullptr;
    GlobalShaderState* global = GlobalShaderState::Get();
    if (camera == nullptr || stack == nullptr || global == nullptr || context.nodeQueue == nullptr)
        return false;
    const ShaderKeywordSet savedKeywords = global->keywords;
    const RenderNode* nodes = context.nodeQueue->GetNodes();
    GfxDevice& device = GetGfxDevice();

    // Held until the Release at the end, since every pass below draws from it.
    DeferredRenderLoop* loop = GfxDeviceAsyncCommand::NewArg<DeferredRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    // A copy, so sorting leaves the caller's list in its own order.
    loop->objects.assign(opaqueObjects.begin(), opaqueObjects.end());
    // Mode 1 forces front to back. Mode 0 uses it only on GPUs without hidden-surface removal,
    // which gain from early depth rejection; the others discard covered pixels themselves. Any
    // other mode gives false.
    const bool frontToBack =
        context.opaqueSortMode == 1 || (context.opaqueSortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemoval);
    std::sort(loop->objects.begin(), loop->objects.end(), [&](const RenderObjectData& a, const RenderObjectData& b) {
        return ComparePrePassOrder(frontToBack, nodes, a, b);
    });
    const size_t n = loop->objects.size();
    // The objects are already sorted, so the draw order is simply 0, 1, 2 and so on, and no object
    // is flagged as forward.
    loop->order.resize(n);
    for (size_t i = 0; i < n; ++i)
        loop->order[i] = int32_t(i);
    loop->forwardFlags.resize_initialized(n, 0);
    LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
    loop->lightmapsPresent = lightmaps != nullptr && !lightmaps->GetLightmaps().empty();
    FillLightmapRenderingData(loop->lightmapRenderingData, lightmaps, GetRenderSettingsOrNull());
    const VisibleLightList& lights = cullResults.visibleLights;
    // The same map serves the geometry pass through the loop and the lights through
    // RenderPrePassLighting, so both agree on the stencil values of excluded layers.
    BuildLayerStencilMap(loop->layerStencilMap, CombinedExcludedLayers(lights.entries.data(), int32_t(lights.entries.size())));
    loop->legacySubShaders = true;
    DeferredLightShadows shadows;
    shadows.context = &context;
    shadows.cullResults = &cullResults;
    shadows.fade = SetDeferredFadeAndAmbient(cullResults, false);

    RenderTexture* target = RenderTexture::FindByColorSurface(0);
    // The base pass writes into the camera target's own depth, which is what lets the final pass
    // draw over it without clearing depth.
    RenderSurfaceBase* depth = target != nullptr ? target->GetDepthSurface() : nullptr;
    const bool hdr = camera->IsCurrentTargetHDR();
    const Rectf size = camera->GetCameraTargetSize(false, true);
    const int32_t width = int32_t(size.width), height = int32_t(size.height);

    // The base pass.
    const float shadowDistance = GetQualitySettingsOrNull() != nullptr ? QualitySettings::GetShadowDistance() : 0.0f;
    // The third row of the view matrix without its translation: a row of (0, 0, -1, 20) gives the
    // axis (0, 0, -1, 0).
    const Vector4f viewAxis(context.worldToCamera.Get(2, 0), context.worldToCamera.Get(2, 1), context.worldToCamera.Get(2, 2), 0.0f);
    bool forwardReceiverFlag = false;
    // Walks the sorted copy, so the forward objects come out in that order too.
    CollectPrePassForwardObjects(loop->objects, nodes, viewAxis, shadowDistance, forwardObjects, forwardReceiverFlag,
                                 loop->receiverBounds);
    RenderTexture* normals = MakeBuiltinTarget(*stack, kBuiltinNormalsSpec, width, height, 0, "Deferred NormalsSpec");
    DeferredRenderLoopScratch* scratch = GfxDeviceAsyncCommand::NewArg<DeferredRenderLoopScratch>(kMemTempJobAlloc, context);
    // Makes the chunk run to the last object; the later passes reuse this range.
    scratch->end = int32_t(n);
    if (normals != nullptr)
    {
        uint32_t clear = 0, activation = 0;
        GBufferClearFlags(camera->GetClearFlags(), clear, activation);
        // This bind drops the keep-viewport bit, while the later pre-pass binds ask to keep the
        // viewport.
        BindAndClear(normals, depth, clear, activation & ~kActivateKeepViewport, ColorRGBAf(0, 0, 0, 0));
        device.SetViewMatrix(context.worldToCamera);
        FireDeferredEvent(*camera, *global, kCameraEventBeforeGBuffer);
        loop->passLightMode = kLightModePrePassBase;
        scratch->passContext.CopyFrom(*global);
        RenderGBufferChunk(*scratch, *loop);
        FireDeferredEvent(*camera, *global, kCameraEventAfterGBuffer);
        firstTarget = normals;
    }
    // Comes after all receivers are gathered and before the bounds are copied into the shadow
    // data, which the light culling uses.
    GrowReceiverBounds(loop->receiverBounds);
    shadows.receiverBounds = loop->receiverBounds;
    shadows.forwardReceiverFlag = forwardReceiverFlag;

    // The lights, reading the base pass's normals and a copy of its depth; on
    // OpenGL ES 2, which cannot copy depth, the objects' depth drawn again
    // into a texture of its own, which the objects drawn forward join.
    RenderTexture* depthCopy = nullptr;
    if (PrePassRendersSeparateDepth(device.GetRenderer()))
    {
        depthCopy = RenderPrePassBaseDepth(*stack, *loop, *scratch, *global, width, height);
        if (depthCopy != nullptr)
        {
            firstTarget = depthCopy;
            depthWasResolved = true;
            RenderForwardFallbackDepth(*camera, context, lights, forwardObjects, depthCopy, depthCopy->GetDepthSurface(), *global);
        }
    }
    else
    {
        // The forward objects' depth goes in before the copy is made, so the copied depth texture
        // includes them.
        RenderForwardFallbackDepth(*camera, context, lights, forwardObjects, target, depth, *global);
        depthCopy = CopyDeferredDepth(device.GetRenderer(), *stack, depth, width, height);
        depthWasResolved = depthCopy != nullptr;
    }
    // Published before the lights, which read them. Only the keywords are restored at the end, so
    // these textures stay set after the function returns.
    SetGlobalShaderTexture(*global, "_CameraDepthTexture", depthCopy);
    SetGlobalShaderTexture(*global, "_LastCameraDepthTexture", depthCopy);
    SetGlobalShaderTexture(*global, "_CameraNormalsTexture", normals);
    SetGlobalShaderTexture(*global, "_LastCameraNormalsTexture", normals);
    RenderTexture* lightBuffer = nullptr;
    if (normals != nullptr)
    {
        // Every shadowed light's culling before any light is drawn.
        ShadowedLightList shadowedLights;
        GatherDeferredShadowedLights(*camera, shadows, shadowedLights);
        lightBuffer = RenderPrePassLighting(*camera, *global, *stack, lights, loop->layerStencilMap, hdr, depth, width, height,
                                            &shadows);
        ReleaseShadowedLights(shadowedLights);
        // The list ends with this block but the shadow data lives on, so the pointer is cleared
        // rather than left dangling.
        shadows.shadowedLights = nullptr;
    }

    // Runs even when the normals target or light buffer could not be made; the objects are then
    // drawn with the fallback light texture.
    RenderPrePassFinal(*camera, *global, *loop, *scratch, target, lightBuffer, hdr);

    device.SetViewMatrix(context.worldToCamera);
    scratch->ThreadedCleanup();
    loop->Release();
    global->keywords = savedKeywords;
    return true;
}
