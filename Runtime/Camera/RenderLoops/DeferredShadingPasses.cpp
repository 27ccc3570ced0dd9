#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"

#include <cmath>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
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
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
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

void LoadViewportProjection(GfxDevice& device, const Camera& camera)
{
    LoadOrthoProjection(device, 0.0f, camera.GetProjectionFar());
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    device.UpdateViewProjectionMatrix();
}

float QuadDepth(const Camera& camera)
{
    return camera.GetProjectionNear() * 1.001f;
}

int32_t ApplyBuiltinPass(Material& material, int32_t pass, GlobalShaderState& global)
{
    const Shader* shader = material.GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetFirstUsableSubShaderIndex() : 0;
    return material.SetPass(pass, global, subShader, false);
}

void FireDeferredEvent(Camera& camera, GlobalShaderState& global, int32_t event)
{
    const RenderLoopContext* context = camera.GetRenderLoop().context;
    if (context != nullptr && context->nodeQueue != nullptr)
        camera.FireCameraEvent(event, global, *context->nodeQueue);
}

void SetGlobalShaderTexture(GlobalShaderState& global, const char* name, const Texture* texture)
{
    SheetTextureSource source;
    if (texture == nullptr || !FillSheetTextureSource(texture->GetInstanceID(), source))
        return;
    global.properties.SetTexture(ShaderTexturePropertyName(GetPropertyNameId(name)), &source);
}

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
    GetGfxDevice().ResolveDepthIntoTexture(depth, copy->GetDepthSurface());
    return copy;
}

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
    const Texture* cookie = data.m_HasCookie ? data.m_Cookie.ResolveChecked() : nullptr;
    if (cookie == nullptr && data.m_Type == kLightSpot)
        if (const RenderSettings* settings = GetRenderSettingsOrNull())
            cookie = settings->GetDefaultSpotCookie();
    SetGlobalShaderTexture(global, "_LightTexture0", cookie);
    Matrix4x4f* worldToLight = GetBuiltinMatrix(device, "vezoz_WorldToLight");
    if (worldToLight == nullptr)
        return;
    switch (data.m_Type)
    {
        case kLightDirectional: *worldToLight = DirectionalCookieMatrix(data.m_WorldToLocal, data.m_CookieSize); break;
        case kLightSpot: *worldToLight = SpotCookieMatrix(data.m_WorldToLocal, data.m_CotanHalfSpotAngle, light.range); break;
        default: *worldToLight = data.m_WorldToLocal; break;
    }
}

void RenderDeferredLights(Camera& camera, GlobalShaderState& global, Material& material, const VisibleLightList& lights,
                          const LayerStencilMap& layerStencilMap, bool hdr, int32_t lightPass, bool setsBlend)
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
    if (hdr)
        global.keywords.Enable(kShaderKeywordHDROn);
    else
        global.keywords.Disable(kShaderKeywordHDROn);
    ClearShadowKeywords(global.keywords);
    FireDeferredEvent(camera, global, kCameraEventBeforeLighting);

    // The main light (the list's first entry) is drawn last.
    const size_t count = lights.entries.size();
    const size_t first = lights.hasMainLight && count > 0 ? 1 : 0;
    for (size_t k = 0; k < count; ++k)
    {
        const VisibleLightEntry& light = lights.entries[(first + k) % count];
        if (light.lightData == nullptr)
            continue;
        const LightSharedData& data = *light.lightData;
        if (data.m_Type != kLightDirectional && data.m_Type != kLightPoint && data.m_Type != kLightSpot)
            continue;
        const uint32_t excluded = LightCullingMaskToStencilBits(light.cullingMask, layerStencilMap);
        const int32_t lightingMode = LightingModeForRendering(light);
        DeferredLightDraw draw =
            ChooseDeferredLightDraw(data.m_Type, light.crossesNearPlane, light.crossesFarPlane, lightingMode, excluded);
        const LightShape shape = ChooseLightShape(data.m_Type, draw.asQuad, light.scissorRects[0].height);
        Mesh* volume = shape != kLightShapeQuad ? GetBuiltinResource<Mesh>(LightShapeMeshName(shape)) : nullptr;
        // Without its volume mesh the light covers the screen.
        if (shape != kLightShapeQuad && volume == nullptr)
            draw = ChooseDeferredLightDraw(data.m_Type, true, true, lightingMode, excluded);
        const Matrix4x4f volumeMatrix =
            LightShapeMatrix(data.m_Type, light.position, data.m_LocalToWorld, light.range, data.m_CotanHalfSpotAngle);

        SetCameraMatrices(camera, true);
        if (draw.volumePrePass && volume != nullptr)
        {
            if (Material* stencilWrite = GetStencilWriteMaterial())
            {
                const int32_t channels = ApplyBuiltinPass(*stencilWrite, 0, global);
                if (channels >= 0)
                {
                    SetLightVolumeStencilStates(device, excluded, kStencilNonBackground | kStencilNotLightmapped);
                    DrawMeshImmediate(uint32_t(channels), *volume, volumeMatrix, -1);
                }
                RestoreColorWriteMask(device);
            }
        }

        Vector3f direction = data.m_LocalToWorld.GetAxisZ();
        const float length = Magnitude(direction);
        if (length > 0.0f)
            direction /= length;
        const Vector4f& c = data.m_ShaderRecord.color;
        SetDeferredLightParameters(global, data, light.position, light.range, direction, ColorRGBAf(c.x, c.y, c.z, c.w),
                                   draw.asQuad);
        SetDeferredLightCookie(global, light);
        if (draw.asQuad)
            LoadViewportProjection(device, camera);
        const int32_t channels = ApplyBuiltinPass(material, lightPass, global);
        if (channels < 0)
            continue;
        SetDeferredLightStates(device, draw);
        if (draw.asQuad)
            DrawFullScreenQuad(device, camera, uint32_t(channels), kWholeViewport, QuadDepth(camera));
        else
            DrawMeshImmediate(uint32_t(channels), *volume, volumeMatrix, -1);
    }
    ClearShadowKeywords(global.keywords);
    const GfxStencilState disabled = MakeDisabledStencilState();
    device.SetStencilState(device.CreateStencilState(&disabled), 0);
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
    if (light == nullptr)
        light = GetBuiltinTextureByName(LightBufferFallbackTextureName(false));
    SetGlobalShaderTexture(global, "_LightBuffer", light);
    FireDeferredEvent(camera, global, kCameraEventBeforeFinalPass);
    GfxDevice& device = GetGfxDevice();
    LoadViewportProjection(device, camera);
    const int32_t channels = ApplyBuiltinPass(material, 1, global);
    if (channels >= 0)
        DrawFullScreenQuad(device, camera, uint32_t(channels), kWholeViewport, QuadDepth(camera));
    SetCameraMatrices(camera, true);
    FireDeferredEvent(camera, global, kCameraEventAfterFinalPass);
}
