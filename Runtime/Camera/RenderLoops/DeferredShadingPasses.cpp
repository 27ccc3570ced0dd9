/*
 * Draws the lights of the deferred path over a filled G-buffer, prepares the shadow maps they use,
 * and adds the passes around them: the depth copy, the depth-normals texture, the depth of forward
 * objects and the final composition. Shadow culling is gathered into a list first, and the light
 * loop finds a light's entry there by the address of its visible-light entry, so gathering has to
 * come before drawing and over the same list. For each light, control runs from shadow setup
 * through an optional stencil pre-pass to one mesh or full-screen draw. The steps share the
 * device's matrices, stencil and cull state and the pass context's keywords and properties. A step
 * that replaces one of these has to restore it, or the next step has to set it again.
 */
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/GfxDevice/ViewportClears.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace
{
    const Rectf kWholeViewport(0.0f, 0.0f, 1.0f, 1.0f);
    // The built-in temporary of the stack's set the depth is copied into.
    constexpr int32_t kBuiltinDeferredDepth = 5;
}

// Replaces the camera's matrices with an orthographic projection from 0 to the far plane and an
// identity world matrix. Callers go back with SetCameraMatrices once the quad is drawn, since
// meshes drawn under this projection would land in the wrong place.
void LoadViewportProjection(GfxDevice& device, const Camera& camera)
{
    LoadOrthoProjection(device, 0.0f, camera.GetProjectionFar());
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    device.UpdateViewProjectionMatrix();
}

// The quad lies a thousandth beyond the near plane, so that rounding does not clip it: a near
// plane of 0.3 gives a depth of 0.3003, still in front of nearly everything in view.
float QuadDepth(const Camera& camera)
{
    return camera.GetProjectionNear() * 1.001f;
}

// Answers what SetPass answers: the vertex channels the draw needs, or a negative value, on which
// the callers skip the draw. Keywords and properties have to be on the global state before this
// call, which sets the pass up with them.
int32_t ApplyBuiltinPass(Material& material, int32_t pass, GlobalShaderState& global)
{
    const Shader* shader = material.GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetFirstUsableSubShaderIndex() : 0;
    return material.SetPass(pass, global, subShader, false);
}

// Without a render loop context or its node queue the event is skipped silently, because the
// commands hooked to it are given that queue.
void FireDeferredEvent(Camera& camera, GlobalShaderState& global, int32_t event)
{
    const RenderLoopContext* context = camera.GetRenderLoop().context;
    if (context != nullptr && context->nodeQueue != nullptr)
        camera.FireCameraEvent(event, global, *context->nodeQueue);
}

// A null texture, or one whose source cannot be filled, leaves the property as it was instead of
// clearing it. A caller that must replace an earlier binding has to pass a real substitute, as the
// spot cookie and the light buffer do.
void SetGlobalShaderTexture(GlobalShaderState& global, const char* name, const Texture* texture)
{
    SheetTextureSource source;
    if (texture == nullptr || !FillSheetTextureSource(texture->GetInstanceID(), source))
        return;
    global.properties.SetTexture(ShaderTexturePropertyName(GetPropertyNameId(name)), &source);
}

// Null tells the caller that there is no copy: the device does not take this path, there is no
// depth surface, or the temporary could not be had. The copy comes from the camera stack's set of
// built-in temporaries, so it is not released here.
RenderTexture* CopyDeferredDepth(int32_t renderer, CameraStackRenderingState& stack, RenderSurfaceBase* depth, int32_t width,
                                 int32_t height)
{
    if (!DeviceCopiesDeferredDepth(renderer) || depth == nullptr)
        return nullptr;
    RenderTexture* copy = GetTemporaryBuiltinRenderTexture(stack, kBuiltinDeferredDepth, width, height, 2, 1, 1, 0, 1);
    if (copy == nullptr)
        return nullptr;
    copy->SetName("Deferred Depth");
    copy->SetFilterMode(0);
    if (!copy->IsCreated())
        copy->Create();
    // The texture must be created before this, as the resolve writes straight into its depth
    // surface.
    GetGfxDevice().ResolveDepthIntoTexture(depth, copy->GetDepthSurface());
    return copy;
}

// Publishes targets 0 to 3 only; the optional fifth is not bound here. A null target, such as
// index 3 when the camera target takes its place, keeps whatever its name was bound to before.
void SetDeferredGlobalTextures(GlobalShaderState& global, RenderTexture* const gbuffers[5], RenderTexture* depthTexture)
{
    static const char* const kNames[4] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
                                          "_CameraGBufferTexture3"};
    for (int32_t i = 0; i < 4; ++i)
        SetGlobalShaderTexture(global, kNames[i], gbuffers[i]);
    SetGlobalShaderTexture(global, "_CameraDepthTexture", depthTexture);
}

void SetDeferredLightCookie(GlobalShaderState& global, const VisibleLightEntry& light)
{
    const LightSharedData& data = *light.lightData;
    GfxDevice& device = GetGfxDevice();
    // A light can have its cookie flag set while the texture no longer resolves. It is then
    // treated like a light without a cookie, so a spot light goes on to the default one.
    const Texture* cookie = data.m_HasCookie ? data.m_Cookie.ResolveChecked() : nullptr;
    if (cookie == nullptr && data.m_Type == kLightSpot)
    {
        if (const RenderSettings* settings = GetRenderSettingsOrNull())
            cookie = settings->GetDefaultSpotCookie();
        // The spot pass always samples a cookie: without the default one a
        // white one keeps the light (its pyramid still bounds it) instead of
        // darkening it or reusing an earlier light's.
        if (cookie == nullptr)
            cookie = GetBuiltinTextureByName("VezozWhite");
    }
    // For a directional or point light without a cookie this call changes nothing, and the texture
    // property keeps its earlier value.
    SetGlobalShaderTexture(global, "_LightTexture0", cookie);
    Matrix4x4f* worldToLight = GetBuiltinMatrix(device, "vezoz_WorldToLight");
    if (worldToLight == nullptr)
        return;
    // The matrix maps world space into the space the cookie is sampled in. A directional light
    // scales by its cookie size and a spot light by its cone and range, while the remaining types
    // need only the light's local space.
    switch (data.m_Type)
    {
        case kLightDirectional: *worldToLight = DirectionalCookieMatrix(data.m_WorldToLocal, data.m_CookieSize); break;
        case kLightSpot: *worldToLight = SpotCookieMatrix(data.m_WorldToLocal, data.m_CotanHalfSpotAngle, light.range); break;
        default: *worldToLight = data.m_WorldToLocal; break;
    }
}

// Only the colour channels are converted for linear rendering. Alpha is passed through in both
// cases, and channels of 0 and 1 come out the same either way.
Vector4f DeferredAmbient(const ColorRGBAf& ambient, bool linear)
{
    if (!linear)
        return Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    return Vector4f(GammaToLinearSpace(ambient.r), GammaToLinearSpace(ambient.g), GammaToLinearSpace(ambient.b), ambient.a);
}

// Publishes the shadow fade and the ambient colour, and answers the fade so that each light can
// later combine it with its own strength.
Vector4f SetDeferredFadeAndAmbient(const SceneCullResults& cullResults, bool gbufferFade)
{
    GfxDevice& device = GetGfxDevice();
    Vector4f centerAndType;
    float distance = 0.0f, fadeRange = 0.0f;
    GetShadowFadeCenterAndType(cullResults.shadowCullData, centerAndType, distance, fadeRange);
    SetBuiltinVector(device, "vezoz_ShadowFadeCenterAndType", centerAndType);
    const Vector4f fade = ComputeLightShadowData(cullResults.shadowCullData.farPlane, 0.0f, distance, fadeRange);
    if (const RenderSettings* settings = GetRenderSettingsOrNull())
        SetBuiltinVector(device, "vezoz_Ambient", DeferredAmbient(settings->GetAmbientSkyColor(), GetActiveColorSpace() == 1));
    // For the G-buffer only x and y carry the fade and the last two components are forced to 1.
    // The returned value is the unforced one in either case.
    SetBuiltinVector(device, "vezoz_LightmapFade", gbufferFade ? Vector4f(fade.x, fade.y, 1.0f, 1.0f) : fade);
    return fade;
}

namespace
{
    void SetDisabledStencil(GfxDevice& device)
    {
        const GfxStencilState disabled = MakeDisabledStencilState();
        device.SetStencilState(device.CreateStencilState(&disabled), 0);
    }

    // A light's shadow before its draw: its gathered map of another pass of
    // this render, or one rendered now from its gathered culling (a
    // directional light's resolved into the screen-space texture); its keywords, texture and parameters go on the pass
    // context. Answers the map to release after the light: null when the
    // light has none or the cache keeps it for the objects drawn forward.
    RenderTexture* SetupDeferredLightShadow(Camera& camera, GlobalShaderState& global, DeferredLightShadows& shadows,
                                            const VisibleLightEntry& light, int32_t lightingMode)
    {
        // Keywords live on the shared pass context, so the previous light's are dropped first.
        // Every early return below then leaves this light unshadowed instead of inheriting a
        // shadow variant.
        ClearShadowKeywords(global.keywords);
        const LightSharedData& data = *light.lightData;
        const QualitySettings* qualitySettings = GetQualitySettingsOrNull();
        const QualitySetting* quality = qualitySettings != nullptr ? qualitySettings->FindCurrent() : nullptr;
        const BuildSettings* build = GetBuildSettingsIfLoaded();
        const ShadowedLight* entry = shadows.shadowedLights != nullptr ? shadows.shadowedLights->Find(light) : nullptr;
        if (quality == nullptr || build == nullptr || shadows.context == nullptr || entry == nullptr)
            return nullptr;
        CameraShadowMapCache* cache = shadows.context->shadowCache;
        const CachedShadowMap* cached = entry->cached;
        // A cached map wins over gathered culling, so a non-null job means that the map is
        // rendered here and has to be released or handed over. A null job past the type check
        // means that the map is borrowed.
        ShadowMapJobHeader* job = cached == nullptr ? entry->culling : nullptr;
        const bool directional = data.m_Type == kLightDirectional;
        const int32_t type =
            DeferredLightShadowType(data.m_Shadows.m_Type, directional, build->hasLocalLightShadows, quality->shadows,
                                    job != nullptr, cached != nullptr);
        if (type == 0)
            return nullptr;

        GfxDevice& device = GetGfxDevice();
        SetDeferredShadowKeywords(global.keywords, type, data.m_Type, quality->shadowProjection);
        RenderTexture* map = nullptr;
        Matrix4x4f worldToShadow;
        worldToShadow.SetIdentity();
        // Rendering the shadow map switches targets and viewport. The viewport is saved here and
        // set again once the light target is bound.
        const RectInt viewport = device.GetViewport();
        if (cached != nullptr)
        {
            map = cached->shadowMap;
            worldToShadow = cached->worldToShadow[0];
        }
        else
        {
            // The previous light may have left its own view matrix and stencil test on the device.
            // The shadow map starts from the camera's view with the stencil off.
            device.SetViewMatrix(shadows.context->worldToCamera);
            SetDisabledStencil(device);
            map = RenderShadowMap(*job, global, 0);
            // The fence is waited on before the job's matrices and cascade splits are read below,
            // since the job may still be writing them.
            SyncFence(job->fence);
            // A spot light keeps its matrix in a field of its own; other types use the first slot,
            // which for a directional light is the first cascade.
            worldToShadow = data.m_Type == kLightSpot ? job->spotWorldToShadow : job->worldToShadow[0];
            if (map != nullptr && directional)
            {
                SetCascadeShaderGlobals(device, job->worldToShadow, job->cascadeCount, job->splitDistances, job->splitSpheres,
                                        global);
                // The resolve reads the first cascade's matrix and the
                // G-buffer's depth, and gives the map back to the pool.
                if (Matrix4x4f* m = GetBuiltinMatrix(device, "vezoz_WorldToShadow0"))
                    *m = worldToShadow;
                RenderTexture* collected =
                    ResolveScreenSpaceShadows(camera, *job, map, type, quality->shadowProjection, global, 0);
                // The light pass samples only the screen-space form.
                if (collected == nullptr)
                    GetRenderBufferManager().textures.ReleaseTempBuffer(map);
                // From here on the map is the screen-space texture. When the resolve failed it is
                // null, and the light falls through to the unshadowed return below.
                map = collected;
            }
        }

        // The light target and depth are bound again for the light's draw, since the shadow passes
        // above left other targets active. This also runs for a cached map, where it changes
        // nothing the draw depends on.
        RenderSurfaceBase* color = shadows.lightTarget != nullptr ? shadows.lightTarget->GetColorSurface() : nullptr;
        RenderTexture::SetActiveMRT(1, &color, shadows.depth, shadows.lightTarget, 0, -1,
                                    StereoDepthSlice(device.GetRenderState().singlePassStereo), kActivateKeepViewport);
        device.SetViewport(viewport);
        if (map == nullptr)
        {
            // The shadow keywords were enabled before the map was known to exist. Left on, they
            // would make the light pass sample a shadow texture that was never set.
            ClearShadowKeywords(global.keywords);
            return nullptr;
        }
        // A directional light's map is the screen-space one, cached or not.
        if (directional)
        {
            // The keywords chosen earlier suit rendering and resolving a depth map. The light pass
            // itself samples the screen-space result, so the depth keyword is exchanged for the
            // screen one.
            global.keywords.Disable(kKeywordShadowsDepth);
            global.keywords.Enable(kKeywordShadowsScreen);
        }
        Vector4f lightmapFade, shadowData;
        DeferredLightFadeValues(shadows.fade, data.m_Shadows.m_Strength, lightingMode, lightmapFade, shadowData);
        SetupShadowMapParameters(device, global, data, map, worldToShadow, shadowData);
        // Without a job the map belongs to the cache. Null keeps the caller from giving it back to
        // the pool.
        if (job == nullptr)
            return nullptr;

        // The objects drawn forward after this path read the map again.
        GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
        const bool tierCascades =
            graphics != nullptr && graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
        RenderTexture* release = map;
        // The map is kept only if a cache exists and some forward object receives shadows. A
        // directional map also needs cascades in the active graphics tier; without them it is
        // released after the light, as are all maps when no forward receiver exists.
        if (cache != nullptr && shadows.forwardReceiverFlag && !(directional && !tierCascades))
        {
            CacheShadowMapOfJob(*cache, map, *job, data, data.m_Type == kLightSpot ? &worldToShadow : nullptr);
            // Ownership has passed to the cache. Returning the map as well would put it back into
            // the pool while forward objects still need it.
            release = nullptr;
        }
        return release;
    }

    // Entries without light data are rejected here, which GatherShadowedLight relies on when it
    // reads the owner ID. Directional lights pass whatever the build setting says; point and spot
    // lights need local light shadows in the build.
    bool CastsDeferredShadows(const VisibleLightEntry& light, bool localLightShadows)
    {
        if (light.lightData == nullptr || light.lightData->m_Shadows.m_Type == 0)
            return false;
        const int32_t type = light.lightData->m_Type;
        if (type == kLightDirectional)
            return true;
        return (type == kLightPoint || type == kLightSpot) && localLightShadows;
    }

    // Looks for a cached map first and prepares a new shadow job only when there is none. The
    // entry may come back with neither, for instance when nothing receives shadows.
    ShadowedLight GatherShadowedLight(const VisibleLightEntry& light, SceneCullResults* cullResults,
                                      const CameraShadowMapCache* shadowCache, const ShadowedLightContext& lightContext)
    {
        ShadowedLight entry;
        // The address is the key for later lookups, so the visible-light list must stay alive and
        // must not be reallocated while this entry is in use.
        entry.light = &light;
        if (shadowCache != nullptr)
            entry.cached = shadowCache->Find(light.lightData->m_OwnerID);
        // Empty bounds are recognised by an inverted x range: a minimum of 3 with a maximum of 1
        // holds no receiver, while equal values still count as a box.
        const bool hasReceivers = lightContext.receiverBounds.m_Min.x <= lightContext.receiverBounds.m_Max.x;
        if (entry.cached == nullptr && light.shadowIndex >= 0 && lightContext.shadowsEnabled && hasReceivers &&
            cullResults != nullptr)
            entry.culling = PrepareShadowMapJob(*cullResults, light, lightContext.receiverBounds, lightContext.viewWidth,
                                                lightContext.viewHeight);
        return entry;
    }
}

// Compares addresses, not contents: a copy of a visible-light entry is not found. Null means that
// the light was not gathered as a shadow caster.
const ShadowedLight* ShadowedLightList::Find(const VisibleLightEntry& light) const
{
    if (hasMainLight && mainLight.light == &light)
        return &mainLight;
    for (const ShadowedLight& entry : lights)
        if (entry.light == &light)
            return &entry;
    return nullptr;
}

// Refills the list from scratch. The jobs it still holds are released first, because overwriting
// their pointers would lose the references.
void GatherShadowedLights(ShadowedLightList& out, const VisibleLightList& lights, SceneCullResults* cullResults,
                          const CameraShadowMapCache* shadowCache, const ShadowedLightContext& lightContext)
{
    ReleaseShadowedLights(out);
    const size_t count = lights.entries.size();
    const size_t first = lights.hasMainLight && count > 0 ? 1 : 0;
    if (first == 1 && CastsDeferredShadows(lights.entries[0], lightContext.localLightShadows))
    {
        out.mainLight = GatherShadowedLight(lights.entries[0], cullResults, shadowCache, lightContext);
        out.hasMainLight = true;
    }
    for (size_t i = first; i < count; ++i)
        if (CastsDeferredShadows(lights.entries[i], lightContext.localLightShadows))
            out.lights.push_back(GatherShadowedLight(lights.entries[i], cullResults, shadowCache, lightContext));
}

// Gives back the culling jobs only; cached maps belong to the cache and are left alone. The list
// ends up empty, so a second call has nothing to release.
void ReleaseShadowedLights(ShadowedLightList& list)
{
    for (ShadowedLight& entry : list.lights)
        if (entry.culling != nullptr)
            entry.culling->Release();
    if (list.hasMainLight && list.mainLight.culling != nullptr)
        list.mainLight.culling->Release();
    list.lights.clear();
    list.mainLight = ShadowedLight();
    list.hasMainLight = false;
}

// Collects the settings that decide on shadows and gathers the lights under them. The shadow
// record keeps a pointer to the given list, which must therefore outlive the drawing of the
// lights.
void GatherDeferredShadowedLights(Camera& camera, DeferredLightShadows& shadows, ShadowedLightList& out)
{
    ShadowedLightContext lightContext;
    lightContext.receiverBounds = shadows.receiverBounds;
    const Rectf pixels = camera.GetPixelRectRounded(true);
    lightContext.viewWidth = pixels.width;
    lightContext.viewHeight = pixels.height;
    const QualitySettings* qualitySettings = GetQualitySettingsOrNull();
    const QualitySetting* quality = qualitySettings != nullptr ? qualitySettings->FindCurrent() : nullptr;
    // This switch only stops new maps from being prepared. Maps already in the cache are still
    // looked up and recorded.
    lightContext.shadowsEnabled = quality != nullptr && quality->shadows != 0 && AreShadowsEnabledForCamera(true);
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    lightContext.localLightShadows = build != nullptr && build->hasLocalLightShadows;
    const CameraShadowMapCache* cache = shadows.context != nullptr ? shadows.context->shadowCache : nullptr;
    // Without cull results the list is emptied rather than left alone, so that no entry of an
    // earlier render is matched.
    if (shadows.cullResults != nullptr)
        GatherShadowedLights(out, shadows.cullResults->visibleLights, shadows.cullResults, cache, lightContext);
    else
        ReleaseShadowedLights(out);
    shadows.shadowedLights = &out;
}

namespace
{
    // Made on first use and kept for later frames, hidden.
    InstanceID s_CombineDepthNormalsMaterial = 0;
    constexpr int32_t kBuiltinCameraDepthNormals = 4;
}

RenderTexture* RenderDeferredDepthNormals(Camera& camera, CameraStackRenderingState& stack, GlobalShaderState& global,
                                          RenderTexture* normals)
{
    // Only the instance ID is kept, so a material destroyed elsewhere is looked up as null and
    // made again instead of leaving a dangling pointer.
    Material* material = s_CombineDepthNormalsMaterial != 0
                             ? dynamic_cast<Material*>(FindObjectInRegistry(s_CombineDepthNormalsMaterial))
                             : nullptr;
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr || normals == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
        s_CombineDepthNormalsMaterial = material->GetInstanceID();
    }
    const Rectf size = camera.GetCameraTargetSize(false, true);
    RenderTexture* texture =
        GetTemporaryBuiltinRenderTexture(stack, kBuiltinCameraDepthNormals, int32_t(size.width), int32_t(size.height), 0, 0, 0, 0, 1);
    if (texture == nullptr || normals == nullptr)
        return nullptr;
    texture->SetName("Camera DepthNormals");
    if (!texture->IsCreated())
        texture->Create();
    // The target is bound and cleared before the blit, so that pixels the blit does not write hold
    // a defined value.
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    ClearRenderTargetsInViewport(1, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, global);
    BlitWithMaterial(global, normals, texture, 0, *material, 0, kBlitSetRenderTarget, -1, Vector2f(1, 1), Vector2f(0, 0));
    // Both names get the same texture, so shaders that read either one see this camera's result.
    SetGlobalShaderTexture(global, "_CameraDepthNormalsTexture", texture);
    SetGlobalShaderTexture(global, "_LastCameraDepthNormalsTexture", texture);
    return texture;
}

// The ID is reset even if the material is already gone, and the next use then makes a new one.
void CleanupDeferredDepthNormals()
{
    if (Object* material = s_CombineDepthNormalsMaterial != 0 ? FindObjectInRegistry(s_CombineDepthNormalsMaterial) : nullptr)
        DestroySingleObject(material);
    s_CombineDepthNormalsMaterial = 0;
}

// Adds the depth of objects drawn forward, which the G-buffer pass left out. It runs only when
// something will read that depth: the camera asks for a depth texture, or the main light is a
// shadowed directional one.
void RenderForwardFallbackDepth(Camera& camera, RenderLoopContext& context, const VisibleLightList& lights,
                                const dynamic_array<RenderObjectData>& forwardObjects, RenderTexture* target,
                                RenderSurfaceBase* depth, GlobalShaderState& global)
{
    if (!GetGraphicsCaps().gles.hasDepthTextures || forwardObjects.empty() || context.nodeQueue == nullptr)
        return;
    const bool wantsDepth = (camera.GetWantedDepthTextures() & kDepthTextureModeDepth) != 0;
    // The main light, when there is one, is the first entry of the list; the flag alone is not
    // trusted on an empty list.
    const VisibleLightEntry* main = lights.hasMainLight && !lights.entries.empty() ? &lights.entries[0] : nullptr;
    const bool sunShadows = main != nullptr && main->lightData != nullptr && main->lightData->m_Type == kLightDirectional &&
                            main->lightData->m_Shadows.m_Type != 0 && AreShadowsEnabledForCamera(true);
    if (!wantsDepth && !sunShadows)
        return;
    RenderSurfaceBase* color = target != nullptr ? target->GetColorSurface() : nullptr;
    RenderTexture::SetActiveMRT(1, &color, depth, target, 0, -1, 0, kActivateKeepViewport);
    RenderForwardObjectsDepth(*context.nodeQueue, forwardObjects.data(), int32_t(forwardObjects.size()), wantsDepth,
                              context.worldToCamera, global);
    // Bound a second time because the depth rendering may switch targets, and the caller goes on
    // drawing into this one.
    RenderTexture::SetActiveMRT(1, &color, depth, target, 0, -1, 0, kActivateKeepViewport);
}

void RenderDeferredLights(Camera& camera, GlobalShaderState& global, Material& material, const VisibleLightList& lights,
                          const LayerStencilMap& layerStencilMap, bool hdr, int32_t lightPass, bool setsBlend,
                          DeferredLightShadows* shadows)
{
    GfxDevice& device = GetGfxDevice();
    if (setsBlend)
    {
        static const int32_t s_SrcBlend = GetPropertyNameId("_SrcBlend");
        static const int32_t s_DstBlend = GetPropertyNameId("_DstBlend");
        int32_t source = 1, destination = 1;
        DeferredLightBlend(hdr, source, destination);
        global.properties.SetFloat(s_SrcBlend, 0, float(source));
        global.properties.SetFloat(s_DstBlend, 0, float(destination));
    }
    // The keyword is set in both directions because it stays on the shared context: a camera
    // without HDR would otherwise keep the variant of an HDR camera drawn before it.
    if (hdr)
        global.keywords.Enable(kShaderKeywordHDROn);
    else
        global.keywords.Disable(kShaderKeywordHDROn);
    ClearShadowKeywords(global.keywords);
    FireDeferredEvent(camera, global, kCameraEventBeforeLighting);

    // The main light (the list's first entry) is drawn last.
    const size_t count = lights.entries.size();
    const size_t first = lights.hasMainLight && count > 0 ? 1 : 0;
    // With three entries and a main light, first is 1 and the indices run 1, 2, 0; without a main
    // light they run 0, 1, 2. An empty list never enters the loop, so the remainder never divides
    // by zero.
    for (size_t k = 0; k < count; ++k)
    {
        const VisibleLightEntry& light = lights.entries[(first + k) % count];
        if (light.lightData == nullptr)
            continue;
        const LightSharedData& data = *light.lightData;
        if (data.m_Type != kLightDirectional && data.m_Type != kLightPoint && data.m_Type != kLightSpot)
            continue;
        // The layers that the light's culling mask leaves out become stencil bits, by which the
        // draw skips the pixels of objects on those layers.
        const uint32_t excluded = LightCullingMaskToStencilBits(light.cullingMask, layerStencilMap);
        const int32_t lightingMode = LightingModeForRendering(light);
        DeferredLightDraw draw =
            ChooseDeferredLightDraw(data.m_Type, light.crossesNearPlane, light.crossesFarPlane, lightingMode, excluded);
        const LightShape shape = ChooseLightShape(data.m_Type, draw.asQuad, light.scissorRects[0].height);
        Mesh* volume = GetLightVolumeMesh(device, shape);
        // Without its volume mesh the light covers the screen.
        if (shape != kLightShapeQuad && volume == nullptr)
            draw = ChooseDeferredLightDraw(data.m_Type, true, true, lightingMode, excluded);
        const Matrix4x4f volumeMatrix =
            LightShapeMatrix(data.m_Type, light.position, data.m_LocalToWorld, light.range, data.m_CotanHalfSpotAngle);

        // This has to come before the light's matrices and pass, since rendering a shadow map
        // changes targets, view and stencil state on the way.
        RenderTexture* releaseShadow =
            shadows != nullptr ? SetupDeferredLightShadow(camera, global, *shadows, light, lightingMode) : nullptr;
        if (shadows != nullptr)
        {
            // Set for every light when shadow data is given, also when the setup returned early.
            // An unshadowed light would otherwise be drawn with the fade and strength of the light
            // before it.
            Vector4f lightmapFade, shadowData;
            DeferredLightFadeValues(shadows->fade, data.m_Shadows.m_Strength, lightingMode, lightmapFade, shadowData);
            SetBuiltinVector(device, "vezoz_LightmapFade", lightmapFade);
            SetBuiltinVector(device, "_LightShadowData", shadowData);
        }
        // Undoes the full-screen projection of a preceding quad light and the view used for the
        // shadow map, so that the volume meshes are placed by the camera.
        SetCameraMatrices(camera, true);
        if (draw.volumePrePass && volume != nullptr)
        {
            if (Material* stencilWrite = GetStencilWriteMaterial())
            {
                const int32_t channels = ApplyBuiltinPass(*stencilWrite, 0, global);
                if (channels >= 0)
                {
                    // The first draw of the volume only marks stencil, limited to shaded pixels
                    // outside the excluded layers; the light's draw further down then tests these
                    // marks.
                    SetLightVolumeStencilStates(device, excluded, kStencilNonBackground | kStencilNotLightmapped);
                    DrawMeshImmediate(uint32_t(channels), *volume, volumeMatrix, -1);
                }
                // Runs even if the pass could not be set, so that the light's draw never starts
                // with colour writes masked off.
                RestoreColorWriteMask(device);
            }
        }

        Vector3f direction = data.m_LocalToWorld.GetAxisZ();
        const float length = Magnitude(direction);
        // Scale on the light's transform lengthens the axis: (0, 0, 2) becomes (0, 0, 1). A zero
        // axis is left as it is, which avoids a division by zero.
        if (length > 0.0f)
            direction /= length;
        const Vector4f& c = data.m_ShaderRecord.color;
        SetDeferredLightParameters(global, data, light.position, light.range, direction, ColorRGBAf(c.x, c.y, c.z, c.w),
                                   draw.asQuad);
        SetDeferredLightCookie(global, light);
        // A flipped projection turns the quad's winding over: its back-face
        // culling would drop the whole light.
        if (draw.asQuad && device.GetInvertProjectionFlag())
            device.SetForceCullMode(0);
        if (draw.asQuad)
            LoadViewportProjection(device, camera);
        const int32_t channels = ApplyBuiltinPass(material, lightPass, global);
        if (channels >= 0)
        {
            // The light's own states follow the pass, because setting up a pass applies the states
            // of the material, which would replace them.
            SetDeferredLightStates(device, draw);
            if (draw.asQuad)
                DrawFullScreenQuad(device, camera, uint32_t(channels), kWholeViewport, QuadDepth(camera));
            else
                DrawMeshImmediate(uint32_t(channels), *volume, volumeMatrix, -1);
        }
        // Lifts the culling override for every light, so that it does not reach the next light's
        // volume mesh.
        device.SetForceCullMode(-1);
        // Only after the draw: a map returned earlier could be handed out again while the light
        // still samples it.
        if (releaseShadow != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(releaseShadow);
    }
    // Leaves the context and device without this loop's shadow keywords, stencil test and
    // projection before the commands of the after-lighting event run.
    ClearShadowKeywords(global.keywords);
    SetDisabledStencil(device);
    SetCameraMatrices(camera, true);
    FireDeferredEvent(camera, global, kCameraEventAfterLighting);
}

void RenderDeferredFinalPass(Camera& camera, GlobalShaderState& global, Material& material, RenderTexture* lightBuffer)
{
    static const int32_t s_StencilNonBackground = GetPropertyNameId("_StencilNonBackground");
    global.properties.SetFloat(s_StencilNonBackground, 0, float(kStencilNonBackground));
    // Colour only: the pass reads the G-buffer's stencil.
    camera.ClearTarget(true);
    const Texture* light = lightBuffer;
    // A missing light buffer is replaced by a built-in texture, since binding null would leave an
    // earlier light buffer in place.
    if (light == nullptr)
        light = GetBuiltinTextureByName(LightBufferFallbackTextureName(false));
    SetGlobalShaderTexture(global, "_LightBuffer", light);
    // Fired after the clear and before the quad, so that what the event's commands draw into the
    // target is not wiped.
    FireDeferredEvent(camera, global, kCameraEventBeforeFinalPass);
    GfxDevice& device = GetGfxDevice();
    LoadViewportProjection(device, camera);
    const int32_t channels = ApplyBuiltinPass(material, 1, global);
    if (channels >= 0)
        DrawFullScreenQuad(device, camera, uint32_t(channels), kWholeViewport, QuadDepth(camera));
    // The quad's projection is replaced again before the closing event, whose commands expect the
    // camera's matrices.
    SetCameraMatrices(camera, true);
    FireDeferredEvent(camera, global, kCameraEventAfterFinalPass);
}
