/*
 * Finds the lights that cast shadows on a forward loop's objects, gets a shadow map for each, and
 * sets the shader values that let draws sample them. PrepareForwardShadowLights gathers receiver
 * bounds and gives each light a cached map or a shadow job. RenderForwardShadowMaps then turns
 * those into textures and packs the main light's keywords into a mask. During drawing, the Apply
 * functions switch keywords and values per object or light, and RestoreMainShadowTexture puts the
 * main light's back. ReleaseForwardShadows drops the jobs last. These steps share state in
 * ForwardShaderRenderLoop, so their order matters.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include <algorithm>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ForwardLightLists.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace
{
    ShadowMapJobHeader* JobOf(const ForwardShadowLight& light) { return static_cast<ShadowMapJobHeader*>(light.cullResult); }

    // Binds the map under the global shadow texture name. With a null texture, or one that yields
    // no source, the texture bound before stays in place.
    void SetShadowMapTexture(GlobalShaderState& context, RenderTexture* texture)
    {
        SheetTextureSource source;
        if (texture == nullptr || !FillSheetTextureSource(texture->GetInstanceID(), source))
            return;
        static const int32_t id = GetPropertyNameId("_ShadowMapTexture");
        context.properties.SetTexture(ShaderTexturePropertyName(id), &source);
    }
}

namespace
{
    // The light's shadow job from the culling output, or another camera's
    // cached map this frame; false when it has neither.
    bool PrepareShadowLight(ForwardShadowLight& shadow, RenderLoopContext& context, SceneCullResults& results,
                            const VisibleLightEntry& light, const MinMaxAABB& receivers)
    {
        // Resets the whole entry first, since the caller may pass a slot that still holds an
        // earlier light's pointers.
        shadow = ForwardShadowLight();
        shadow.worldToShadow.SetIdentity();
        shadow.light = &light;
        shadow.receiverBounds = receivers;
        if (context.shadowCache != nullptr)
            shadow.cachedShadow = context.shadowCache->Find(light.lightData->m_OwnerID);
        // The cache is asked first and a job is prepared only on a miss, so an entry holds either
        // a cached shadow or a job, not both.
        if (shadow.cachedShadow == nullptr)
        {
            // Widens the bounds by 0.01 on each side so that flat receivers still have volume: a
            // floor with y from 0 to 0 becomes -0.01 to 0.01.
            const Vector3f grow(0.01f, 0.01f, 0.01f);
            const MinMaxAABB widened(receivers.m_Min - grow, receivers.m_Max + grow);
            float width = 0.0f, height = 0.0f;
            if (context.camera != nullptr)
            {
                const Rectf pixels = context.camera->GetPixelRectRounded(true);
                width = pixels.width;
                height = pixels.height;
            }
            shadow.cullResult = PrepareShadowMapJob(results, light, widened, width, height);
        }
        return shadow.cachedShadow != nullptr || shadow.cullResult != nullptr;
    }

    float CameraFarPlane(const ForwardShaderRenderLoop& loop)
    {
        return loop.context->cullResults != nullptr ? loop.context->cullResults->shadowCullData.farPlane : 0.0f;
    }

    // A light counts when it has shared data, a shadow type other than 0 and a shadow index that
    // isn't negative. Null gives false, which lets callers pass a missing main light.
    bool CastsShadowsThisFrame(const VisibleLightEntry* light)
    {
        return light != nullptr && light->lightData != nullptr && light->lightData->m_Shadows.m_Type != 0 &&
               light->shadowIndex >= 0;
    }

    // Adding both corners is enough to enclose the box, and it turns the empty starting bounds,
    // whose minimum lies above their maximum, into valid ones.
    void Grow(MinMaxAABB& bounds, const RenderNode& node)
    {
        bounds.Encapsulate(node.rendererData.worldAABB.GetMin());
        bounds.Encapsulate(node.rendererData.worldAABB.GetMax());
    }
}

// Walks the loop's objects once to build the receiver bounds of the main and further lights, then
// prepares each light. Earlier results are cleared before the early returns, so a loop that is not
// eligible ends with no shadow lights and RenderForwardShadowMaps returns false for it.
void PrepareForwardShadowLights(ForwardShaderRenderLoop& loop, RenderLoopContext& context, SceneCullResults& results)
{
    loop.hasMainShadowLight = false;
    loop.shadowedLights.clear();
    if (!loop.opaque || loop.vertexLit || !AreShadowsEnabledForCamera(true) || context.nodeQueue == nullptr)
        return;
    const VisibleLightList& lights = results.visibleLights;
    if (lights.entries.empty())
        return;
    const VisibleLightEntry* main = lights.hasMainLight ? &lights.entries[0] : nullptr;
    if (!CastsShadowsThisFrame(main))
        main = nullptr;
    // Spot and point lights cast shadows only when the build has them.
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const bool localShadows = build != nullptr && build->hasLocalLightShadows;

    // Receivers of the main light and of each further shadowed pixel light.
    MinMaxAABB receivers;
    dynamic_array<MinMaxAABB> additionalReceivers(kMemTempJobAlloc);
    dynamic_array<const VisibleLightEntry*> additional(kMemTempJobAlloc);
    const RenderNode* nodes = context.nodeQueue->GetNodes();
    for (size_t i = 0; i < loop.objects.size(); ++i)
    {
        const RenderNode& node = nodes[loop.objects[i].nodeIndex];
        if ((node.rendererData.flags & kRendererReceiveShadows) == 0)
            continue;
        if (main != nullptr)
            Grow(receivers, node);
        // The offsets run parallel to the objects: entry i names the light block of object i. An
        // object past their end, or marked with no block, has no further lights to add.
        if (!localShadows || loop.lightBlocks.empty() || i >= loop.lightOffsets.size() || loop.lightOffsets[i] == kNoLightBlock)
            continue;
        const ForwardLightBlock& block = GetForwardLightBlock(loop.lightBlocks, loop.lightOffsets[i]);
        for (int32_t l = 0; l < block.pixelLightCount; ++l)
        {
            const VisibleLightEntry* light = block.GetLights()[l];
            // The main light has its own bounds, and further directional lights get no map here,
            // so both are skipped.
            if (!CastsShadowsThisFrame(light) || light == main || light->lightData->m_Type == kLightDirectional)
                continue;
            // A linear search gives each light one slot shared by the two parallel arrays. If
            // lights A, B, A arrive in turn, the third finds slot 0 again and only grows its
            // bounds.
            size_t at = 0;
            while (at < additional.size() && additional[at] != light)
                ++at;
            if (at == additional.size())
            {
                additional.push_back(light);
                additionalReceivers.push_back(MinMaxAABB());
            }
            Grow(additionalReceivers[at], node);
        }
    }

    // The bounds stay inverted when no object receives shadows, so the comparison on x keeps the
    // main light from being prepared for nothing.
    if (main != nullptr && receivers.m_Min.x <= receivers.m_Max.x)
        loop.hasMainShadowLight = PrepareShadowLight(loop.mainShadowLight, context, results, *main, receivers);
    for (size_t i = 0; i < additional.size(); ++i)
    {
        ForwardShadowLight shadow;
        // A light with neither a cached map nor a job is left out of the list, and its draws go
        // unshadowed.
        if (PrepareShadowLight(shadow, context, results, *additional[i], additionalReceivers[i]))
            loop.shadowedLights.push_back(shadow);
    }
}

namespace
{
    // Renders (or takes from the cache) one further light's map and enters
    // a new one in the cache.
    // The light's map: another camera's this frame, or rendered from its job;
    // with the first world-to-shadow matrix. Keywords and view are set for
    // drawing its casters.
    RenderTexture* RenderOrTakeShadowMap(const ForwardShaderRenderLoop& loop, ForwardShadowLight& shadow,
                                         GlobalShaderState& global, bool soft)
    {
        const LightSharedData& light = *shadow.light->lightData;
        SetShadowKeywords(global, light.m_Type, light.m_Shadows.m_Type, loop.shadowProjection, false, soft);
        GetGfxDevice().SetViewMatrix(loop.context->worldToCamera);
        if (const CachedShadowMap* cached = static_cast<const CachedShadowMap*>(shadow.cachedShadow))
        {
            shadow.worldToShadow = cached->worldToShadow[0];
            return cached->shadowMap;
        }
        ShadowMapJobHeader* job = JobOf(shadow);
        if (job == nullptr)
            return nullptr;
        RenderTexture* map = RenderShadowMap(*job, global, 0);
        // The job must have finished before its matrices are read below. Spot lights have a matrix
        // of their own; the other types use the first entry of the cascade array.
        SyncFence(job->fence);
        shadow.worldToShadow = light.m_Type == kLightSpot ? job->spotWorldToShadow : job->worldToShadow[0];
        return map;
    }

    // Renders (or takes from the cache) one further light's map and enters
    // a new one in the cache.
    void RenderAdditionalShadowMap(ForwardShaderRenderLoop& loop, ForwardShadowLight& shadow, GlobalShaderState& global,
                                   bool soft)
    {
        RenderTexture* map = RenderOrTakeShadowMap(loop, shadow, global, soft);
        // Only a map rendered here is entered; one taken from the cache is already there.
        if (shadow.cachedShadow == nullptr && map != nullptr && loop.context->shadowCache != nullptr)
        {
            CachedShadowMap entry;
            entry.shadowMap = map;
            entry.worldToShadow[0] = shadow.worldToShadow;
            entry.cascadeCount = 1;
            entry.shadowType = shadow.light->lightData->m_Shadows.m_Type;
            loop.context->shadowCache->Insert(entry, shadow.light->lightData->m_OwnerID);
        }
        shadow.shadowMap = map;
        ClearShadowKeywords(global);
    }
}

bool RenderForwardShadowMaps(ForwardShaderRenderLoop& loop)
{
    loop.mainShadowKeywords = 0;
    GlobalShaderState* global = GlobalShaderState::Get();
    if (global == nullptr || (!loop.hasMainShadowLight && loop.shadowedLights.empty()))
        return false;
    ClearShadowKeywords(*global);
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const QualitySettings* qualitySettings = GetQualitySettingsOrNull();
    const QualitySetting* quality = qualitySettings != nullptr ? qualitySettings->FindCurrent() : nullptr;
    // Soft shadows need both the build and the current quality level; if either can't be read,
    // they are off. The loop flag keeps the answer so that ApplyAdditionalLightShadow picks
    // matching keywords later.
    const bool soft = build != nullptr && quality != nullptr &&
                      AreSoftShadowsAllowed(build->hasShadows, build->hasSoftShadows, quality->shadows, quality->shadowDistance);
    if (soft)
        loop.flags |= kForwardLoopSoftShadows;

    GfxDevice& device = GetGfxDevice();
    // Must run before shadow data is computed, since the distance and range written into the loop
    // here are inputs of the later ComputeLightShadowData calls.
    if (loop.context->cullResults != nullptr)
    {
        // The fade values every receiver's shadow data is made from.
        Vector4f fadeCenter;
        GetShadowFadeCenterAndType(loop.context->cullResults->shadowCullData, fadeCenter, loop.shadowFadeDistance,
                                   loop.shadowFadeRange);
        SetBuiltinVector(device, "vezoz_ShadowFadeCenterAndType", fadeCenter);
    }
    // Further lights go first so that the main light's values are written last and remain in the
    // globals.
    for (ForwardShadowLight& additional : loop.shadowedLights)
        RenderAdditionalShadowMap(loop, additional, *global, soft);
    if (!loop.hasMainShadowLight)
    {
        if (loop.context->camera != nullptr)
            loop.context->camera->PrepareRenderStateCaptured(*global, loop.cameraSetupFlags | 4u);
        ClearShadowKeywords(*global);
        return true;
    }
    ForwardShadowLight& shadow = loop.mainShadowLight;
    const LightSharedData& light = *shadow.light->lightData;
    SetBuiltinVector(device, "_LightShadowData", ComputeLightShadowData(CameraFarPlane(loop), light.m_Shadows.m_Strength,
                                                                        loop.shadowFadeDistance, loop.shadowFadeRange));
    const CachedShadowMap* cached = static_cast<const CachedShadowMap*>(shadow.cachedShadow);
    ShadowMapJobHeader* job = JobOf(shadow);
    RenderTexture* map = RenderOrTakeShadowMap(loop, shadow, *global, soft);
    // Cascade globals come from a job's splits and spheres, so they are set just for a directional
    // map rendered in this call, not for a cached one.
    if (cached == nullptr && job != nullptr && light.m_Type == kLightDirectional)
        SetCascadeShaderGlobals(device, job->worldToShadow, job->cascadeCount, job->splitDistances, job->splitSpheres,
                                *global);
    shadow.shadowMap = map;
    // Before the screen-space resolve, which reads it.
    if (Matrix4x4f* m = GetBuiltinMatrix(device, "vezoz_WorldToShadow0"))
        *m = shadow.worldToShadow;

    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    const bool tierCascades =
        graphics != nullptr && graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
    RenderTexture* published = map;
    // The keywords are cleared unless the tier uses cascades and a directional light has a map. A
    // map from a new job is then resolved to screen space when there is a camera, while a cached
    // one keeps the keywords set when it was taken.
    if (!tierCascades || map == nullptr || light.m_Type != kLightDirectional)
        ClearShadowKeywords(*global);
    else if (cached == nullptr && job != nullptr && loop.context->camera != nullptr)
    {
        SetShadowKeywords(*global, kLightDirectional, light.m_Shadows.m_Type, loop.shadowProjection, true, soft);
        RenderTexture* collected = ResolveScreenSpaceShadows(*loop.context->camera, *job, map, light.m_Shadows.m_Type,
                                                             loop.shadowProjection, *global, 0);
        // Without the resolve the map stays and is sampled directly.
        if (collected != nullptr)
            published = collected;
        // Records the texture that gets bound, resolved or raw, because RestoreMainShadowTexture
        // binds this field again after further lights.
        shadow.shadowMap = published;
    }
    SetShadowMapTexture(*global, published);

    // Stores the published texture, not the raw map, so a later cache hit binds the same texture
    // as this render.
    if (cached == nullptr && job != nullptr && loop.context->shadowCache != nullptr && published != nullptr)
        CacheShadowMapOfJob(*loop.context->shadowCache, published, *job, light, nullptr);
    // Packs the enabled shadow keywords into a mask with kKeywordShadowsDepth at bit 0: if that
    // keyword and the one two above it are on, the mask is 1 + 4 = 5. The globals are cleared
    // afterwards, and ApplyReceiverShadowKeywords sets them per object from the mask.
    loop.mainShadowKeywords = 0;
    if (published != nullptr)
        for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSingleCascade; ++bit)
            if (global->keywords.IsEnabled(bit))
                loop.mainShadowKeywords |= 1u << (bit - kKeywordShadowsDepth);
    if (loop.context->camera != nullptr)
        loop.context->camera->PrepareRenderStateCaptured(*global, loop.cameraSetupFlags | 4u);
    ClearShadowKeywords(*global);
    return true;
}

// Writes each keyword in the range both ways, enabling set bits and disabling the others, so
// nothing left by the previous object survives.
void ApplyReceiverShadowKeywords(const ForwardShaderRenderLoop& loop, GlobalShaderState& context, bool receives)
{
    const uint32_t bits = receives ? loop.mainShadowKeywords : 0u;
    for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSingleCascade; ++bit)
    {
        if (bits & (1u << (bit - kKeywordShadowsDepth)))
            context.keywords.Enable(bit);
        else
            context.keywords.Disable(bit);
    }
}

void ApplyAdditionalLightShadow(const ForwardShaderRenderLoop& loop, GlobalShaderState& context, GfxDevice& device,
                                const VisibleLightEntry& light, bool receives)
{
    // Matches by shared light data, not by the address of the visible entry, and passes over
    // entries whose map is null.
    const ForwardShadowLight* shadow = nullptr;
    if (receives)
        for (const ForwardShadowLight& entry : loop.shadowedLights)
            if (entry.light != nullptr && entry.light->lightData == light.lightData && entry.shadowMap != nullptr)
                shadow = &entry;
    if (shadow == nullptr)
    {
        ClearShadowKeywords(context);
        return;
    }
    const LightSharedData& data = *light.lightData;
    const RenderTexture* map = static_cast<const RenderTexture*>(shadow->shadowMap);
    SetupShadowMapParameters(device, context, data, const_cast<RenderTexture*>(map), shadow->worldToShadow,
                             ComputeLightShadowData(CameraFarPlane(loop), data.m_Shadows.m_Strength,
                                                    loop.shadowFadeDistance, loop.shadowFadeRange));
    SetShadowKeywords(context, data.m_Type, data.m_Shadows.m_Type, loop.shadowProjection, false,
                      (loop.flags & kForwardLoopSoftShadows) != 0);
}

void RestoreMainShadowTexture(const ForwardShaderRenderLoop& loop, GlobalShaderState& context)
{
    // Keywords stay cleared even when the main map is bound again; ApplyReceiverShadowKeywords
    // decides them for the next object.
    ClearShadowKeywords(context);
    if (!loop.hasMainShadowLight || loop.mainShadowLight.shadowMap == nullptr)
        return;
    // A further light's shadow set its own matrix, data and offsets: the
    // main light's go back with its map, for the receivers that sample it.
    const ForwardShadowLight& shadow = loop.mainShadowLight;
    const LightSharedData& light = *shadow.light->lightData;
    SetupShadowMapParameters(GetGfxDevice(), context, light, static_cast<RenderTexture*>(shadow.shadowMap), shadow.worldToShadow,
                             ComputeLightShadowData(CameraFarPlane(loop), light.m_Shadows.m_Strength, loop.shadowFadeDistance,
                                                    loop.shadowFadeRange));
}

void SetupShadowMapParameters(GfxDevice& device, GlobalShaderState& context, const LightSharedData& light,
                              RenderTexture* shadowMap, const Matrix4x4f& worldToShadow, const Vector4f& lightShadowData)
{
    if (Matrix4x4f* m = GetBuiltinMatrix(device, "vezoz_WorldToShadow0"))
        *m = worldToShadow;
    SetShadowMapTexture(context, shadowMap);
    if (light.m_Type == kLightPoint)
    {
        // The far plane sits 1% past the range, and the near plane is at least the smaller of 1%
        // of the range and 0.1. For range 10 and near 0.2, f is 10.1 and n is 0.2, so the first
        // two projection values are 10.1 / -9.9 = -1.0202 and 2.02 / -9.9 = -0.2040. The range
        // must not be 0, as its reciprocal is passed.
        const float range = light.GetLightRange();
        const Vector3f position = light.m_LocalToWorld.GetPosition();
        const float f = range * 1.01f;
        const float n = std::max(light.m_Shadows.m_NearPlane, std::min(0.01f * range, 0.1f));
        SetBuiltinVector(device, "_LightPositionRange", Vector4f(position.x, position.y, position.z, 1.0f / range));
        SetBuiltinVector(device, "_LightProjectionParams", Vector4f(f / (n - f), f * n / (n - f), light.m_Shadows.m_Bias, 0.97f));
    }
    SetBuiltinVector(device, "_LightShadowData", lightShadowData);
    SetBuiltinVector(device, "vezoz_LightmapFade", lightShadowData);
    // Half a texel in texture coordinates: a 1024 wide map gives 0.5 / 1024 = 0.000488. Without a
    // map, or with a zero size, all four offsets are 0.
    const float h = shadowMap != nullptr && shadowMap->GetDataWidth() > 0 ? 0.5f / float(shadowMap->GetDataWidth()) : 0.0f;
    const float v = shadowMap != nullptr && shadowMap->GetDataHeight() > 0 ? 0.5f / float(shadowMap->GetDataHeight()) : 0.0f;
    static const char* const kOffsets[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3"};
    const Vector4f offsets[4] = {Vector4f(-h, -v, 0, 0), Vector4f(h, -v, 0, 0), Vector4f(-h, v, 0, 0), Vector4f(h, v, 0, 0)};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kOffsets[i], offsets[i]);
}

// Reads the job's matrices, so its fence must be synced first; in RenderForwardShadowMaps,
// RenderOrTakeShadowMap has done that.
void CacheShadowMapOfJob(CameraShadowMapCache& cache, RenderTexture* shadowMap, const ShadowMapJobHeader& job,
                         const LightSharedData& light, const Matrix4x4f* worldToShadow)
{
    CachedShadowMap entry;
    entry.shadowMap = shadowMap;
    for (int k = 0; k < 4; ++k)
    {
        entry.worldToShadow[k] = job.worldToShadow[k];
        entry.splitDistances[k] = job.splitDistances[k];
        entry.splitSpheres[k] = job.splitSpheres[k];
    }
    if (worldToShadow != nullptr)
        entry.worldToShadow[0] = *worldToShadow;
    entry.cascadeCount = job.cascadeCount;
    entry.shadowType = light.m_Shadows.m_Type;
    // The owner ID is the key that PrepareShadowLight looks up.
    cache.Insert(entry, light.m_OwnerID);
}

void ReleaseForwardShadows(ForwardShaderRenderLoop& loop)
{
    // Found by its job pointer, not by hasMainShadowLight. The fence is synced before the release
    // because the job may still be running and using its memory.
    if (ShadowMapJobHeader* job = JobOf(loop.mainShadowLight))
    {
        SyncFence(job->fence);
        job->Release();
    }
    // Null pointers make a second call do nothing; lights that used a cached map have no job and
    // are passed over.
    loop.mainShadowLight.cullResult = nullptr;
    for (ForwardShadowLight& shadow : loop.shadowedLights)
        if (ShadowMapJobHeader* job = JobOf(shadow))
        {
            SyncFence(job->fence);
            job->Release();
            shadow.cullResult = nullptr;
        }
}
