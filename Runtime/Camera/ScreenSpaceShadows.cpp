/*
 * Draws a full-screen quad that turns a cascaded shadow map into a screen-sized texture, then
 * leaves the global keywords set for sampling that texture. ResolveScreenSpaceShadows drives the
 * rest: it gets the cached material, picks a subshader from the filter and projection, computes
 * far-plane corner rays per eye, and passes them as texture coordinates. The material and its
 * shader id are file-wide state shared with CleanupScreenSpaceShadows. Keyword changes, light
 * command buffers and the draw depend on their order.
 */
#include "Runtime/Camera/ScreenSpaceShadows.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowMapJob.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // The material and the id of the shader it was made from change together; a mismatch with the
    // settings' id is what triggers a rebuild.
    Material* s_ScreenSpaceShadowMaterial = nullptr;
    InstanceID s_ScreenSpaceShadowShader = 0;

    // Looks the shader up by id on each call, so a shader that is gone gives null even while a
    // material is cached. The cached material then stays until the id changes or clean-up runs.
    Material* GetScreenSpaceShadowMaterial(const BuiltinShaderSettings& settings)
    {
        const InstanceID id = settings.m_Shader.GetInstanceID();
        Shader* shader = id != 0 ? dynamic_cast<Shader*>(FindObjectInRegistry(id)) : nullptr;
        if (shader == nullptr)
            return nullptr;
        if (s_ScreenSpaceShadowMaterial == nullptr || s_ScreenSpaceShadowShader != id)
        {
            // A material of the previous shader goes with the change.
            if (s_ScreenSpaceShadowMaterial != nullptr)
                DestroySingleObject(s_ScreenSpaceShadowMaterial);
            s_ScreenSpaceShadowMaterial = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
            s_ScreenSpaceShadowShader = id;
        }
        return s_ScreenSpaceShadowMaterial;
    }

    int32_t ShadowMapTextureProperty()
    {
        // The name is looked up on the first call only; later calls reuse the id.
        static const int32_t id = GetPropertyNameId("_ShadowMapTexture");
        return id;
    }
}

// Tries the most specific tag first. With soft and forceInverse set, a shader lacking the inverse
// variant still gets PCF_SOFT, and one lacking both gets subshader 0. Hard shadows without
// forceInverse search for nothing and use 0 directly.
int32_t ChooseScreenSpaceShadowSubShader(const Shader& shader, bool soft, bool forceInverse)
{
    const int32_t tag = GetShaderTagID("ShadowmapFilter");
    int32_t found = -1;
    if (soft)
    {
        if (forceInverse)
            found = shader.FindSubShaderWithTag(tag, GetShaderTagID("PCF_SOFT_FORCE_INV_PROJECTION_IN_PS"));
        if (found < 0)
            found = shader.FindSubShaderWithTag(tag, GetShaderTagID("PCF_SOFT"));
    }
    else if (forceInverse)
        found = shader.FindSubShaderWithTag(tag, GetShaderTagID("HardShadow_FORCE_INV_PROJECTION_IN_PS"));
    return found < 0 ? 0 : found;
}

// An affine projection such as an orthographic one keeps the last row (0, 0, 0, 1) and gives
// false; a usual perspective matrix has (0, 0, -1, 0) there and gives true. A mode other than 0
// gives false whatever the matrix holds.
bool ProjectionNeedsInverseInPixelShader(int32_t projectionMatrixMode, const Matrix4x4f& projection)
{
    return projectionMatrixMode == 0 &&
           (projection.Get(3, 0) != 0.0f || projection.Get(3, 1) != 0.0f || projection.Get(3, 2) != 0.0f ||
            projection.Get(3, 3) != 1.0f);
}

void ComputeScreenSpaceShadowRays(const Camera& camera, Vector3f outRays[4])
{
    const float f = camera.GetFar();
    Matrix4x4f worldToView = camera.GetWorldToCameraMatrix();
    // View space looks down negative z, so the z row is negated to make forward distances
    // positive: a point 10 units ahead has view z -10 and comes out as 10.
    for (int c = 0; c < 4; ++c)
        worldToView.Get(2, c) = -worldToView.Get(2, c);
    const Vector3f corners[4] = {Vector3f(0, 0, f), Vector3f(1, 0, f), Vector3f(1, 1, f), Vector3f(0, 1, f)};
    for (int i = 0; i < 4; ++i)
        outRays[i] = worldToView.MultiplyPoint3(camera.ViewportToWorldPoint(corners[i], 2));
}

void ComputeStereoScreenSpaceShadowRays(const Camera& camera, int32_t eye, Vector3f outRays[4])
{
    const float f = camera.GetFar();
    if (camera.GetProjectionMatrixMode() != 0)
    {
        // Half the vertical field of view gives the half height at distance 1. With 90 degrees,
        // aspect 2 and far 100, t is 1 and the first corner is (-200, -100, 100). The eye index is
        // not read on this path, so both eyes get equal rays.
        const float t = std::tan(camera.GetFieldOfView() * 0.5f * float(M_PI) / 180.0f), a = camera.GetAspect();
        outRays[0] = Vector3f(-a * t * f, -t * f, f);
        outRays[1] = Vector3f(a * t * f, -t * f, f);
        outRays[2] = Vector3f(a * t * f, t * f, f);
        outRays[3] = Vector3f(-a * t * f, t * f, f);
        return;
    }
    Matrix4x4f inverse;
    InvertMatrix4x4Full(camera.GetStereoProjectionMatrix(eye), inverse);
    // Clip-space corners in the same order as the mono rays: bottom-left, bottom-right, top-right,
    // top-left. The quad's vertices rely on this order.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const Vector4f p = inverse.MultiplyVector4(Vector4f(corners[i][0], corners[i][1], 0.95f, 1.0f));
        // The divide undoes the perspective and z is flipped to point forward. A w close to zero
        // gives the zero vector instead of a huge or infinite point.
        Vector3f point = std::fabs(p.w) > 1e-7f ? Vector3f(p.x / p.w, p.y / p.w, -p.z / p.w) : Vector3f(0, 0, 0);
        // Stretches the point along its ray until z equals the far distance: (2, 1, 50) with far
        // 100 becomes (4, 2, 100). A zero z is left alone to avoid dividing by it.
        outRays[i] = point.z != 0.0f ? point * (f / point.z) : point;
    }
}

RenderTexture* ResolveScreenSpaceShadows(Camera& camera, const ShadowMapJobHeader& job, RenderTexture* shadowMap,
                                         int32_t shadowType, int32_t projectionMode, GlobalShaderState& context,
                                         uint32_t targetFlags)
{
    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    Material* material = nullptr;
    bool enabled = false;
    if (graphics != nullptr)
    {
        const BuiltinShaderSettings& settings = graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
        material = GetScreenSpaceShadowMaterial(settings);
        enabled = settings.m_Mode != 0;
    }
    if (!enabled || material == nullptr)
    {
        // The caller samples the map directly, so it stays with the caller
        // (returned to the pool with the camera's shadow maps).
        LogMessageOnce("Screenspace cascaded shadow map support is disabled in graphics settings",
                       kLogModeScriptingWarning, 0);
        return nullptr;
    }

    ShaderKeywordSet& keywords = context.keywords;
    // Clears what an earlier light left behind, then selects the depth-map variant that the
    // resolve pass itself needs. The keywords for later sampling are set only after the quad is
    // drawn.
    for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSplitSpheres; ++bit)
        keywords.Disable(bit);
    keywords.Enable(kKeywordShadowsDepth);
    if (shadowType != 0 && projectionMode == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);

    const uint32_t flags = camera.TargetIsDynamicallyScaled() ? kTempParamDynamicScale : 0u;
    RenderTexture* target = GetRenderBufferManager().textures.GetTempBufferFromParams(-1, -1, 1, 0, 0, 0, flags, 1, 0);
    if (target != nullptr)
        target->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(target, 0, -1, 0, targetFlags);

    GfxDevice& device = GetGfxDevice();
    // Colour only.
    device.Clear(1, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);
    LoadOrthoProjection(device, -1.0f, 100.0f);
    if (shadowMap != nullptr)
        material->SetTexture(ShadowMapTextureProperty(), shadowMap->GetInstanceID());

    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const QualitySettings* quality = GetQualitySettingsOrNull();
    const QualitySetting* level = quality != nullptr ? quality->FindCurrent() : nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Every condition must hold for the soft subshader: the light asks for it, the build includes
    // it, the current quality level allows it with a positive distance, and the device can filter
    // it. Missing build or quality settings mean hard filtering.
    const bool soft = shadowType == 2 && build != nullptr && build->hasShadows && build->hasSoftShadows &&
                      level != nullptr && level->shadows > 1 && level->shadowDistance > 0.0f && !caps.forcesHardShadows &&
                      caps.hasSoftShadowFiltering;
    const bool forceInverse = ProjectionNeedsInverseInPixelShader(camera.GetProjectionMatrixMode(), camera.GetProjectionMatrix());
    const int32_t subShader = ChooseScreenSpaceShadowSubShader(*material->GetShader(), soft, forceInverse);

    // Two eyes while the device renders single-pass stereo.
    const int32_t stereoMode = device.GetRenderState().singlePassStereo;
    // The second row is filled only in stereo, so it may be read only when stereoMode is not off.
    Vector3f rays[2][4];
    if (stereoMode != kSinglePassStereoOff)
        for (int32_t eye = 0; eye < 2; ++eye)
            ComputeStereoScreenSpaceShadowRays(camera, eye, rays[eye]);
    else
        ComputeScreenSpaceShadowRays(camera, rays[0]);
    // Maps the unit square onto the whole target, so the quad's corners can be given as 0 and 1.
    // View and world are identity to keep those coordinates unchanged.
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    device.UpdateViewProjectionMatrix();
    // Runs with the target already active and the depth keywords on. SetPass follows, so the
    // pass's own state is in place for the quad.
    ExecuteLightCommandBuffers(job.light, kLightEventBeforeScreenspaceMask, -1, context);
    const int32_t channels = material->SetPass(0, context, subShader, false);
    // A negative result means there is no pass to draw with; the quad is skipped, but the map and
    // keywords are still handled below.
    if (channels >= 0)
    {
        // One quad; side by side one per eye, each over its half with only
        // that eye active; instanced and multiview eyes read the second
        // eye's ray from a third coordinate.
        const uint32_t activeEyes = device.GetStereoActiveEyes();
        const int32_t quads = stereoMode == kSinglePassStereoSideBySide ? 2 : 1;
        for (int32_t q = 0; q < quads; ++q)
        {
            const float offset = stereoMode == kSinglePassStereoSideBySide ? 0.5f * float(q) : 0.0f;
            const float width = stereoMode == kSinglePassStereoSideBySide ? 0.5f : 1.0f;
            if (stereoMode == kSinglePassStereoSideBySide)
                device.SetStereoActiveEyes(1u << q);
            const Vector3f* eyeRays = rays[q];
            const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Only the horizontal texture coordinate is narrowed for side by side: eye 0 reads 0
            // to 0.5 and eye 1 reads 0.5 to 1, while the vertices still span 0 to 1.
            const float u[4] = {offset, offset + width, offset + width, offset};
            device.ImmediateBegin(kImmediateQuads, uint32_t(channels));
            for (int i = 0; i < 4; ++i)
            {
                device.ImmediateTexCoord(0, u[i], xy[i][1], 0.0f);
                device.ImmediateTexCoord(1, eyeRays[i].x, eyeRays[i].y, eyeRays[i].z);
                if (stereoMode == kSinglePassStereoInstancing || stereoMode == kSinglePassStereoMultiview)
                    device.ImmediateTexCoord(2, rays[1][i].x, rays[1][i].y, rays[1][i].z);
                device.ImmediateVertex(xy[i][0], xy[i][1], 0.1f);
            }
            device.ImmediateEnd();
        }
        // The loop leaves only the second eye active, so the mask saved before it is put back.
        if (stereoMode == kSinglePassStereoSideBySide)
            device.SetStereoActiveEyes(activeEyes);
    }

    // A stereo camera's eyes share the map: it goes back with the camera's
    // shadow maps at the end of the render.
    CameraShadowMapCache* cache = camera.GetShadowMapCache();
    // The map is given up only after the draw that samples it. Once released to the pool it may be
    // reused, so the caller must not touch it after a resolve.
    if (shadowMap != nullptr && camera.RendersInStereo() && cache != nullptr)
        cache->KeepUntilClear(shadowMap);
    else if (shadowMap != nullptr)
        GetRenderBufferManager().textures.ReleaseTempBuffer(shadowMap);

    if (shadowType == 2)
        keywords.Enable(kKeywordShadowsSoft);
    else
        keywords.Disable(kKeywordShadowsSoft);
    // When the condition holds, the split-spheres keyword stays on from the setup above.
    if (!(projectionMode == 1 && shadowType != 0))
        keywords.Disable(kKeywordShadowsSplitSpheres);
    for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsCube; ++bit)
        keywords.Disable(bit);
    // Enabled after the loop, so that the loop cannot switch it off again. The after-screenspace
    // command buffers then run with the final keywords.
    keywords.Enable(kKeywordShadowsScreen);
    ExecuteLightCommandBuffers(job.light, kLightEventAfterScreenspaceMask, -1, context);
    return target;
}

// Clears the pointer and the id as well, so a later resolve builds a new material instead of using
// a destroyed one.
void CleanupScreenSpaceShadows()
{
    if (s_ScreenSpaceShadowMaterial != nullptr)
        DestroySingleObject(s_ScreenSpaceShadowMaterial);
    s_ScreenSpaceShadowMaterial = nullptr;
    s_ScreenSpaceShadowShader = 0;
}
