#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/GraphicsSettings.h"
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

    void SetShadowMapTexture(GlobalShaderState& context, RenderTexture* texture)
    {
        SheetTextureSource source;
        if (texture == nullptr || !FillSheetTextureSource(texture->GetInstanceID(), source))
            return;
        static const int32_t id = GetPropertyNameId("_ShadowMapTexture");
        context.properties.SetTexture(ShaderTexturePropertyName(id), &source);
    }
}

void PrepareForwardShadowLights(ForwardShaderRenderLoop& loop, RenderLoopContext& context, SceneCullResults& results)
{
    loop.hasMainShadowLight = false;
    if (!loop.opaque || loop.vertexLit || !AreShadowsEnabledForCamera(true))
        return;
    const VisibleLightList& lights = results.visibleLights;
    if (!lights.hasMainLight || lights.entries.empty())
        return;
    const VisibleLightEntry& main = lights.entries[0];
    if (main.lightData == nullptr || main.lightData->m_Shadows.m_Type == 0 || main.shadowIndex < 0 || context.nodeQueue == nullptr)
        return;

    MinMaxAABB receivers;
    const RenderNode* nodes = context.nodeQueue->GetNodes();
    for (const RenderObjectData& object : loop.objects)
    {
        const RenderNode& node = nodes[object.nodeIndex];
        if ((node.rendererData.flags & kRendererReceiveShadows) == 0)
            continue;
        receivers.Encapsulate(node.rendererData.worldAABB.GetMin());
        receivers.Encapsulate(node.rendererData.worldAABB.GetMax());
    }
    if (receivers.m_Min.x > receivers.m_Max.x)
        return;

    ForwardShadowLight& shadow = loop.mainShadowLight;
    shadow = ForwardShadowLight();
    shadow.worldToShadow.SetIdentity();
    shadow.light = &main;
    shadow.receiverBounds = receivers;
    const int32_t lightID = main.lightData->m_OwnerID;
    if (context.shadowCache != nullptr)
        shadow.cachedShadow = context.shadowCache->Find(lightID);
    if (shadow.cachedShadow == nullptr)
    {
        const Vector3f grow(0.01f, 0.01f, 0.01f);
        const MinMaxAABB widened(receivers.m_Min - grow, receivers.m_Max + grow);
        float width = 0.0f, height = 0.0f;
        if (context.camera != nullptr)
        {
            const Rectf pixels = context.camera->GetPixelRectRounded(true);
            width = pixels.width;
            height = pixels.height;
        }
        shadow.cullResult = PrepareShadowMapJob(results, main, widened, width, height);
    }
    loop.hasMainShadowLight = shadow.cachedShadow != nullptr || shadow.cullResult != nullptr;
}

bool RenderForwardShadowMaps(ForwardShaderRenderLoop& loop)
{
    loop.mainShadowKeywords = 0;
    GlobalShaderState* global = GlobalShaderState::Get();
    if (global == nullptr || !loop.hasMainShadowLight)
        return false;
    ClearShadowKeywords(*global);
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const QualitySettings* qualitySettings = GetQualitySettingsOrNull();
    const QualitySetting* quality = qualitySettings != nullptr ? qualitySettings->FindCurrent() : nullptr;
    const bool soft = build != nullptr && quality != nullptr &&
                      AreSoftShadowsAllowed(build->hasShadows, build->hasSoftShadows, quality->shadows, quality->shadowDistance);
    if (soft)
        loop.flags |= kForwardLoopSoftShadows;

    GfxDevice& device = GetGfxDevice();
    ForwardShadowLight& shadow = loop.mainShadowLight;
    const LightSharedData& light = *shadow.light->lightData;
    SetShadowKeywords(*global, light.m_Type, light.m_Shadows.m_Type, loop.shadowProjection, false, soft);
    device.SetViewMatrix(loop.context->worldToCamera);

    const CachedShadowMap* cached = static_cast<const CachedShadowMap*>(shadow.cachedShadow);
    ShadowMapJobHeader* job = JobOf(shadow);
    RenderTexture* map = nullptr;
    if (cached != nullptr)
    {
        map = cached->shadowMap;
        shadow.worldToShadow = cached->worldToShadow[0];
    }
    else if (job != nullptr)
    {
        map = RenderShadowMap(*job, *global, 0);
        SyncFence(job->fence);
        shadow.worldToShadow = light.m_Type == kLightSpot ? job->spotWorldToShadow : job->worldToShadow[0];
        if (light.m_Type == kLightDirectional)
            SetCascadeShaderGlobals(device, job->worldToShadow, job->cascadeCount, job->splitDistances, job->splitSpheres,
                                    *global);
    }
    shadow.shadowMap = map;
    // Before the screen-space resolve, which reads it.
    if (Matrix4x4f* m = GetBuiltinMatrix(device, "vezoz_WorldToShadow0"))
        *m = shadow.worldToShadow;

    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    const bool tierCascades =
        graphics != nullptr && graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
    RenderTexture* published = map;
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
        shadow.shadowMap = published;
    }
    SetShadowMapTexture(*global, published);

    if (cached == nullptr && job != nullptr && loop.context->shadowCache != nullptr && published != nullptr)
    {
        CachedShadowMap entry;
        entry.shadowMap = published;
        for (int k = 0; k < 4; ++k)
        {
            entry.worldToShadow[k] = job->worldToShadow[k];
            entry.splitDistances[k] = job->splitDistances[k];
            entry.splitSpheres[k] = job->splitSpheres[k];
        }
        entry.cascadeCount = job->cascadeCount;
        entry.shadowType = light.m_Shadows.m_Type;
        loop.context->shadowCache->Insert(entry, light.m_OwnerID);
    }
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

void ReleaseForwardShadows(ForwardShaderRenderLoop& loop)
{
    if (ShadowMapJobHeader* job = JobOf(loop.mainShadowLight))
    {
        SyncFence(job->fence);
        job->Release();
    }
    loop.mainShadowLight.cullResult = nullptr;
}
