/*
 * Draws the depth, depth-normals and ODS world-position textures of a camera and publishes them as
 * global shader textures. UpdateCameraDepthTextures collects the camera, quality and device state,
 * lets DecideCameraDepthTextures choose from it, and draws what was chosen, while
 * DrawODSWorldTexture is an entry point of its own. The textures are temporary buffers kept per
 * camera in Targets(), which the getters at the end read. ReleaseCameraTemporaryTextures has to be
 * called once the render is done with them, as it is what hands them all back.
 */
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/RenderingPath.h"

#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace
{
    // A null slot means that no such texture is held. A non-null one is a borrowed temporary
    // buffer that must go back through ReleaseTarget.
    struct CameraDepthTargets
    {
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        RenderTexture* odsWorld = nullptr;
    };
    // By camera instance id, for the render in progress.
    std::map<int32_t, CameraDepthTargets>& Targets()
    {
        static std::map<int32_t, CameraDepthTargets> targets;
        return targets;
    }

    // The world-position shader, found once.
    InstanceID s_ODSWorldShader = 0;

    // Takes the slot by reference and nulls it, so calling it twice can't return the same buffer
    // twice.
    void ReleaseTarget(RenderTexture*& texture)
    {
        if (texture != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(texture);
        texture = nullptr;
    }

    void SetGlobalTexture(GlobalShaderState& context, const char* name, RenderTexture* texture)
    {
        SheetTextureSource source;
        // When there is no texture, or its source can't be filled, the property keeps the value it
        // had before.
        if (texture == nullptr || !FillSheetTextureSource(texture->GetInstanceID(), source))
            return;
        ShaderTexturePropertyName property(GetPropertyNameId(name));
        context.properties.SetTexture(property, &source);
    }

    // The camera's hooks and command buffers of one event, over the
    // culled nodes (none before the scene was culled).
    void FireEvent(Camera& camera, SceneCullResults& results, GlobalShaderState& context, int32_t event)
    {
        if (SharedSceneRenderData* data = results.GetSharedRenderData())
        {
            camera.FireCameraEvent(event, context, data->nodeQueue);
            return;
        }
        // Hooks still fire without culled nodes; they are given an empty queue that lives only for
        // this call.
        RenderNodeQueue none(kMemTempAlloc);
        camera.FireCameraEvent(event, context, none);
    }

    // Releases a texture left from before, takes a new one (linear,
    // single-sampled, point-filtered) and makes it the target; null when
    // none could be taken.
    RenderTexture* TakeDepthTarget(Camera& camera, RenderTexture*& slot, int32_t colorFormat, const char* name)
    {
        // Returning the old buffer first keeps a camera to one buffer per slot, even if it is
        // drawn again before its textures are released.
        ReleaseTarget(slot);
        const uint32_t flags = camera.TargetIsDynamicallyScaled() ? kTempParamDynamicScale : 0u;
        RenderTexture* texture = GetRenderBufferManager().textures.GetTempBufferFromParams(-1, -1, 1, 2, colorFormat, 1,
                                                                                          flags, 1, 0);
        if (texture == nullptr)
            return nullptr;
        texture->SetName(name);
        texture->SetFilterMode(0);
        // Stored only after success; on failure the slot stays null, which is what the getters
        // then report.
        slot = texture;
        RenderTexture::SetActive(texture, 0, -1, 0, 0);
        return texture;
    }

    // Clears the bound target and sets the camera's state up for it:
    // without flag 4 (the target set-up) the texture stays active.
    void ClearAndPrepare(Camera& camera, const ColorRGBAf& clearColor, GlobalShaderState& context, uint32_t renderFlags)
    {
        GetGfxDevice().Clear(7, clearColor, 1.0f, 0);
        camera.PrepareRenderStateCaptured(context, renderFlags & ~0x4u);
        camera.ApplyStereoKeywords(renderFlags);
    }

    // Counterpart of ClearAndPrepare: pass the same renderFlags, so that the stereo keywords
    // removed are the ones that were applied.
    void EndDepthTarget(Camera& camera, uint32_t renderFlags)
    {
        camera.RemoveStereoKeywords(renderFlags);
        GetGfxDevice().SetFlipWinding(false);
    }

    // Clears, fires the before event, draws the nodes, publishes the texture and fires the after
    // event, in that order. Both hooks therefore run with the texture already taken and cleared.
    void DrawDepthTexture(Camera& camera, SceneCullResults& results, GlobalShaderState& context, CameraDepthTargets& targets,
                          uint32_t renderFlags)
    {
        RenderTexture* texture = TakeDepthTarget(camera, targets.depth, 1, "Camera DepthTexture");
        if (texture == nullptr)
            return;
        // Pixels that no node covers keep this clear value of 1.
        ClearAndPrepare(camera, ColorRGBAf(1, 1, 1, 1), context, renderFlags);
        FireEvent(camera, results, context, kCameraEventBeforeDepthTexture);
        // Without culled nodes the texture is still published, holding just the clear value and
        // whatever the hooks drew.
        SharedSceneRenderData* data = results.GetSharedRenderData();
        if (data != nullptr)
            RenderDepthPassAllNodes(data->nodeQueue, camera.GetWorldToCameraMatrix(), nullptr, 0, false, context);
        EndDepthTarget(camera, renderFlags);
        // Set before the after event, so that its hooks already find the new texture in the
        // context.
        SetGlobalTexture(context, "_CameraDepthTexture", texture);
        SetGlobalTexture(context, "_LastCameraDepthTexture", texture);
        FireEvent(camera, results, context, kCameraEventAfterDepthTexture);
    }

    void DrawDepthNormalsTexture(Camera& camera, SceneCullResults& results, GlobalShaderState& context,
                                 CameraDepthTargets& targets, uint32_t renderFlags)
    {
        // Looked up before a buffer is taken, so a disabled or missing shader costs nothing and
        // leaves the slot untouched.
        Shader* shader = GetDepthNormalsShader();
        if (shader == nullptr)
            return;
        RenderTexture* texture = TakeDepthTarget(camera, targets.depthNormals, 0, "Camera DepthNormalsTexture");
        if (texture == nullptr)
            return;
        DrawWithReplacementIntoTexture(camera, results, context, renderFlags, *shader, texture, "_CameraDepthNormalsTexture",
                                       ColorRGBAf(0.5f, 0.5f, 1, 1), "_LastCameraDepthNormalsTexture",
                                       kCameraEventBeforeDepthNormals, kCameraEventAfterDepthNormals);
    }
}

// Common drawing path of the depth-normals and ODS textures. The texture must already be the
// active target, as TakeDepthTarget leaves it: the parameter is used only to publish it under the
// two property names, not to bind it.
void DrawWithReplacementIntoTexture(Camera& camera, SceneCullResults& results, GlobalShaderState& context, uint32_t renderFlags,
                                    Shader& shader, RenderTexture* texture, const char* propertyA, const ColorRGBAf& clearColor,
                                    const char* propertyB, int32_t eventBefore, int32_t eventAfter)
{
    ClearAndPrepare(camera, clearColor, context, renderFlags);
    FireEvent(camera, results, context, eventBefore);
    if (SharedSceneRenderData* data = results.GetSharedRenderData())
        RenderReplacementPassAllNodes(data->nodeQueue, camera.GetWorldToCameraMatrix(), shader, GetShaderTagID("RenderType"),
                                      context);
    EndDepthTarget(camera, renderFlags);
    SetGlobalTexture(context, propertyA, texture);
    SetGlobalTexture(context, propertyB, texture);
    FireEvent(camera, results, context, eventAfter);
}

// Doesn't go through the decision function: it draws whenever a shader and a buffer can be had. It
// doesn't make the camera's own target active again afterwards.
void DrawODSWorldTexture(Camera& camera, SceneCullResults& results, uint32_t renderFlags)
{
    GlobalShaderState* context = GlobalShaderState::Get();
    if (context == nullptr)
        return;
    // The shader is remembered by instance id, not by pointer, so an id that no longer resolves to
    // a Shader leads to a new search instead of a dangling pointer.
    Shader* shader = s_ODSWorldShader != 0 ? dynamic_cast<Shader*>(FindObjectInRegistry(s_ODSWorldShader)) : nullptr;
    if (shader == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-ODSWorldTexture") : nullptr;
        if (shader == nullptr)
        {
            ErrorString("Unable to find ODSWorldTexture shader");
            // The fallback's id is remembered like the real one, so the error isn't repeated while
            // that shader exists. With no mapper the id stays 0, and the next call searches and
            // logs again.
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
        }
        s_ODSWorldShader = shader != nullptr ? shader->GetInstanceID() : 0;
    }
    if (shader == nullptr)
        return;
    // Creates the camera's entry if it has none; the entry stays, with an empty slot, even if no
    // buffer can be taken.
    CameraDepthTargets& targets = Targets()[camera.GetInstanceID()];
    RenderTexture* texture = TakeDepthTarget(camera, targets.odsWorld, 11, "Camera ODSWorldTexture");
    if (texture == nullptr)
        return;
    // Both property names are the same, so one global is set twice. The events are those of the
    // depth-normals texture, so hooks attached there run for this one too.
    DrawWithReplacementIntoTexture(camera, results, *context, renderFlags, *shader, texture, "_CameraODSWorldTexture",
                                   ColorRGBAf(0, 0, 0, 1), "_CameraODSWorldTexture", kCameraEventBeforeDepthNormals,
                                   kCameraEventAfterDepthNormals);
}

// Null when the settings are absent, the mode is 0, or the id is unset or doesn't resolve to a
// Shader; the depth-normals texture is then skipped.
Shader* GetDepthNormalsShader()
{
    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    if (graphics == nullptr)
        return nullptr;
    const BuiltinShaderSettings& settings = graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    if (settings.m_Mode == 0)
        return nullptr;
    const InstanceID id = settings.m_Shader.GetInstanceID();
    return id != 0 ? dynamic_cast<Shader*>(FindObjectInRegistry(id)) : nullptr;
}

// Depends on nothing but its input and changes no state. The order matters: requests are added
// first, the deferred path then strips some, and the device and camera checks come last.
CameraDepthTextureDecision DecideCameraDepthTextures(const CameraDepthTextureInputs& in)
{
    CameraDepthTextureDecision out;
    const bool soft = !in.orthographic && in.softParticles;
    const bool deferred = IsDeferredRenderingPath(in.renderingPath);
    // Set ahead of the early return below, so a deferred camera gets the keyword even when no
    // texture is to be drawn.
    if (soft && deferred)
        out.softParticlesKeyword = true;
    uint32_t want = in.wanted;
    // The deferred path adds the depth texture itself, without the camera having asked for it.
    if (deferred && !in.deferredWithoutDepthTexture)
        want |= kCameraDepthTextureDepth;
    // Outside the deferred path, screen-space shadows of the main directional light need scene
    // depth. All of these conditions must hold, as missing just one means no such shadows will be
    // drawn.
    if (!deferred && in.replacementAllowsShadowDepth && in.tierCascades && in.screenSpaceShadowsEnabled &&
        in.mainDirectionalShadows && in.shadowsEnabled)
        want |= kCameraDepthTextureDepth;
    if (deferred)
    {
        // This also removes a depth texture the camera asked for. For example, a deferred camera
        // with this flag that wants depth and depth-normals loses both, want becomes 0 and nothing
        // is drawn.
        if (in.deferredWithoutDepthTexture)
            want &= ~kCameraDepthTextureDepth;
        want &= ~kCameraDepthTextureDepthNormals;
    }
    if (want == 0 || !in.depthFormatRenders || !in.cameraCanRender)
        return out;
    // Soft particles don't request the depth texture themselves. Outside the deferred path they
    // are enabled only when something else has already caused it to be drawn.
    if ((want & kCameraDepthTextureDepth) != 0 && soft)
        out.softParticlesKeyword = true;
    out.textures = want;
    return out;
}

// Needs the results of culling, since the light list and the nodes come from them. The keyword is
// settled before drawing, and the textures are drawn with the same renderFlags as given here.
void UpdateCameraDepthTextures(Camera& camera, SceneCullResults& results, uint32_t renderFlags)
{
    GlobalShaderState* context = GlobalShaderState::Get();
    if (context == nullptr)
        return;
    // The keyword is global and may still be on from an earlier camera, so it is cleared first and
    // enabled again only if the decision asks for it.
    context->keywords.Disable(kKeywordSoftParticles);

    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySettings* quality = GetQualitySettingsOrNull();
    // With no quality settings or no current level, this is null and both soft particles and
    // shadows count as off.
    const QualitySetting* level = quality != nullptr ? quality->FindCurrent() : nullptr;
    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    CameraDepthTextureInputs in;
    in.wanted = camera.GetWantedDepthTextures();
    in.orthographic = camera.GetOrthographic();
    in.softParticles = level != nullptr && level->softParticles;
    in.renderingPath = camera.ResolveRenderingPath();
    // A replacement shader suppresses the shadows' depth texture.
    in.replacementAllowsShadowDepth = results.replacementShaderID == 0;
    in.tierCascades = graphics != nullptr && graphics->GetTierSettings(caps.activeTier).useCascadedShadowMaps;
    in.screenSpaceShadowsEnabled =
        graphics != nullptr && graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode != 0;
    const VisibleLightList& lights = results.visibleLights;
    // The main light is expected in the first entry. The list is tested for emptiness and the
    // light for null before either is read, so the order of these tests must stay.
    in.mainDirectionalShadows = lights.hasMainLight && !lights.entries.empty() && lights.entries[0].lightData != nullptr &&
                                lights.entries[0].lightData->m_Type == kLightDirectional &&
                                lights.entries[0].lightData->m_Shadows.m_Type != 0;
    in.shadowsEnabled = level != nullptr && level->shadows != 0 && level->shadowDistance > 0.0f && DeviceSupportsShadows(caps);
    in.depthFormatRenders = (caps.formatUsage[144] & kFormatUsageRenderBit) != 0;
    in.cameraCanRender = camera.CanRender();
    const CameraDepthTextureDecision decision = DecideCameraDepthTextures(in);
    if (decision.softParticlesKeyword)
        context->keywords.Enable(kKeywordSoftParticles);
    // Leaves before the map is touched, so a camera without such textures gets no entry.
    if (decision.textures == 0)
        return;

    CameraDepthTargets& targets = Targets()[camera.GetInstanceID()];
    if (decision.textures & kCameraDepthTextureDepth)
        DrawDepthTexture(camera, results, *context, targets, renderFlags);
    if (decision.textures & kCameraDepthTextureDepthNormals)
        DrawDepthNormalsTexture(camera, results, *context, targets, renderFlags);
    // The camera's own target again for the scene.
    if (targets.depth == nullptr && targets.depthNormals == nullptr)
        return;
    const int32_t renderer = GetGfxDevice().GetRenderer();
    if (renderer == 8 || renderer == 11 || renderer == 17)
    {
        // The target is looked up again by id because drawing made the depth textures active. An
        // id that doesn't resolve to a RenderTexture makes SetActive receive null.
        Object* target = FindObjectInRegistry(camera.GetCurrentTargetTextureID());
        RenderTexture::SetActive(dynamic_cast<RenderTexture*>(target), 0, -1, 0, 0);
    }
}

// May be called for a camera that holds nothing: the map part is then skipped, but the shadow map
// cache is still cleared.
void ReleaseCameraTemporaryTextures(Camera& camera)
{
    auto it = Targets().find(camera.GetInstanceID());
    if (it != Targets().end())
    {
        ReleaseTarget(it->second.depth);
        ReleaseTarget(it->second.depthNormals);
        ReleaseTarget(it->second.odsWorld);
        // The buffers must be returned before the entry goes, because erasing it only drops the
        // pointers.
        Targets().erase(it);
    }
    if (CameraShadowMapCache* cache = camera.GetShadowMapCache())
        cache->Clear();
}

// The pointer is borrowed: it is valid until the camera's textures are released or this one is
// taken again. Null means the texture wasn't drawn.
RenderTexture* GetCameraDepthTexture(const Camera& camera)
{
    const auto it = Targets().find(camera.GetInstanceID());
    return it != Targets().end() ? it->second.depth : nullptr;
}

RenderTexture* GetCameraDepthNormalsTexture(const Camera& camera)
{
    // Uses find and not the index operator, so asking about a camera doesn't create an entry for
    // it.
    const auto it = Targets().find(camera.GetInstanceID());
    return it != Targets().end() ? it->second.depthNormals : nullptr;
}

// Filled by DrawODSWorldTexture alone; UpdateCameraDepthTextures leaves this slot as it is.
RenderTexture* GetCameraODSWorldTexture(const Camera& camera)
{
    const auto it = Targets().find(camera.GetInstanceID());
    return it != Targets().end() ? it->second.odsWorld : nullptr;
}
