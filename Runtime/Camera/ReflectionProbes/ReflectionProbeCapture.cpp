/*
 * Renders what a reflection probe sees with the manager's one hidden camera, then filters and
 * copies the result. The manager reaches this code through the step table that the last function
 * fills: faces go into texture A of a capture context, the filter works on A with B, and the blend
 * step copies A to the texture the probe provides. Captures share the camera, so each path sets
 * the projection, pose and clear state it relies on; values of the previous capture are still
 * there. Scope guards undo the rendering depth and the shadow distance.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCapture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

namespace
{

    // Raised for the length of a capture, lowered on every exit.
    struct CaptureDepth
    {
        CaptureDepth() { BeginReflectionProbeRendering(); }
        ~CaptureDepth() { EndReflectionProbeRendering(); }
    };

    // The quality level's shadow distance, replaced for a capture.
    struct ShadowDistanceOverride
    {
        // Without quality settings m_Level stays null and nothing is restored. The pointer leads
        // into the settings list itself, so the list must not be resized while a capture runs.
        explicit ShadowDistanceOverride(float distance)
        {
            QualitySettings* quality = GetQualitySettingsOrNull();
            if (quality == nullptr || quality->GetQualitySettingsList().empty())
                return;
            m_Level = &quality->GetQualitySettingsList()[(size_t)quality->GetCurrentIndex()];
            m_Saved = m_Level->shadowDistance;
            m_Level->shadowDistance = std::max(distance, 0.0f);
        }
        ~ShadowDistanceOverride()
        {
            // Restores the level that was changed, even if the current quality index has moved
            // since.
            if (m_Level != nullptr)
                m_Level->shadowDistance = m_Saved;
        }
        QualitySetting* m_Level = nullptr;
        float m_Saved = 0.0f;
    };

    // Captures see the background as an 8-bit colour, opaque.
    ColorRGBAf QuantizedBackground(const ColorRGBAf& c)
    {
        // 0.5 gives round(127.5) / 255 = 128 / 255, about 0.502; 1.7 is clamped to 1 first.
        auto channel = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
        return ColorRGBAf(channel(c.r), channel(c.g), channel(c.b), 1.0f);
    }

    // Pose, projection and aspect are left to the callers, since cube faces and cards differ in
    // them.
    void ApplyProbeSettings(Camera& camera, const ReflectionProbe& probe)
    {
        camera.SetBackgroundColor(QuantizedBackground(probe.m_BackGroundColor));
        camera.SetNear(probe.m_NearClip);
        camera.SetFar(probe.m_FarClip);
        camera.SetClearFlags(probe.m_ClearFlags);
        camera.SetCullingMask(probe.m_CullingMask.m_Bits);
    }

    bool BlendStep(RenderTexture& source, Texture& destination)
    {
        if (!destination.Is<RenderTexture>())
            return false;
        // Both inputs are the same texture, so the blend amounts to a copy of the source.
        return BlendCubemaps(&source, &source, static_cast<RenderTexture*>(&destination), 1.0f);
    }

    void RenderFacesStep(ReflectionProbeCaptureContext& context, ReflectionProbe& probe, int32_t faceMask, bool occlusion)
    {
        RenderReflectionProbeCapture(context, &probe, faceMask, occlusion);
    }
}

void RenderReflectionProbeCapture(ReflectionProbeCaptureContext& context, ReflectionProbe* probe, int32_t faceMask,
                                  bool occlusionCulling)
{
    if (context.textureA == nullptr)
        return;
    if (probe == nullptr || probe->m_Type == 0)
        RenderReflectionProbeCubeFaces(probe, *context.textureA, faceMask, occlusionCulling);
    else if (probe->m_Type == 1)
        RenderReflectionProbeCard(*probe, *context.textureA, occlusionCulling);
}

void RenderReflectionProbeCubeFaces(ReflectionProbe* probe, RenderTexture& target, int32_t faceMask, bool occlusionCulling)
{
    ReflectionProbes* manager = GetReflectionProbes();
    Camera* camera = manager != nullptr ? manager->GetProbeCamera() : nullptr;
    if (camera == nullptr)
        return;
    // Colour may be dropped only when all six faces are redrawn (63 has the six low bits set).
    // With a partial mask the faces rendered by earlier steps must survive.
    RenderTexture::DiscardContents(&target, faceMask == 63, true);
    Transform& transform = *camera->GetGameObject().QueryTransform();
    // Cube faces are captured along the world axes; the probe's own rotation is ignored.
    transform.SetRotation(Quaternionf::identity());
    camera->SetOrthographic(false);
    camera->SetUseOcclusionCulling(occlusionCulling);
    camera->SetHDR(IsFloatingPointTargetFormat(target.GetResolvedColorFormat()) || IsFloatingPointTargetFormat(target.GetDesc().colorFormat));
    CaptureDepth depth;
    if (probe == nullptr)
    {
        // The sky alone: nothing passes the culling mask.
        transform.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        camera->SetClearFlags(1);
        // The zero mask is undone after the render, while the clear flags stay on the camera until
        // ApplyProbeSettings sets them again.
        const uint32_t savedMask = camera->GetCullingMask();
        camera->SetCullingMask(0);
        camera->SetAspect(1.0f);
        camera->RenderIntoCubemap(&target, faceMask, nullptr, nullptr, 1, 2);
        camera->SetCullingMask(savedMask);
        return;
    }
    const Transform* probeTransform = probe->GetGameObjectPtr() != nullptr ? probe->GetGameObject().QueryTransform() : nullptr;
    transform.SetPosition(probeTransform != nullptr ? probeTransform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f));
    // Lives to the end of the function, so the render below runs with the probe's shadow distance.
    // The sky path above returns before it and keeps the quality level's own.
    ShadowDistanceOverride shadows(probe->m_ShadowDistance);
    ApplyProbeSettings(*camera, *probe);
    camera->SetAspect(1.0f);
    camera->RenderIntoCubemap(&target, faceMask, nullptr, nullptr, 1, 2);
}

// Renders a flat view of the probe's card, looking back at it from the front. Unlike the cube
// path, which falls back to the world origin, it renders nothing without a transform.
void RenderReflectionProbeCard(ReflectionProbe& probe, RenderTexture& target, bool occlusionCulling)
{
    ReflectionProbes* manager = GetReflectionProbes();
    Camera* camera = manager != nullptr ? manager->GetProbeCamera() : nullptr;
    const Transform* probeTransform = probe.GetGameObjectPtr() != nullptr ? probe.GetGameObject().QueryTransform() : nullptr;
    if (camera == nullptr || probeTransform == nullptr)
        return;
    // The axes come from the rotation: a zero scale must not undo them.
    const Quaternionf probeRotation = probeTransform->GetRotation();
    const Vector3f scale = probeTransform->GetWorldScaleLossy();
    const Vector3f position = probeTransform->GetPosition();
    const Vector3f forward = RotateVectorByQuat(probeRotation, Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f up = RotateVectorByQuat(probeRotation, Vector3f(0.0f, 1.0f, 0.0f));
    Transform& transform = *camera->GetGameObject().QueryTransform();
    // Moving ahead by the near clip puts the near plane on the probe itself: with a near clip of
    // 0.3, a probe at the origin facing +Z gets a camera at z = 0.3 looking towards -Z, its near
    // plane at z = 0.
    transform.SetPosition(position + forward * probe.m_NearClip);
    Quaternionf rotation = Quaternionf::identity();
    // Negating both axes is a half turn about the probe's right axis, which therefore keeps its
    // direction.
    LookRotationToQuaternion(-forward, -up, &rotation);
    transform.SetRotation(rotation);
    ShadowDistanceOverride shadows(probe.m_ShadowDistance);
    ApplyProbeSettings(*camera, probe);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    // The lower limit keeps the division below valid for zero or negative scales. The orthographic
    // size is half the view's height, so a scale of (2, 0.5) gives size 0.5 and aspect 4: a view 4
    // wide and 1 high.
    const float sx = std::max(scale.x, 0.01f), sy = std::max(scale.y, 0.01f);
    camera->SetOrthographicSize(sy);
    camera->SetAspect(sx / sy);
    camera->SetUseOcclusionCulling(occlusionCulling);
    camera->SetTargetTexture(target.GetInstanceID());
    CaptureDepth depth;
    camera->RenderOnDemandScoped(kRenderFlagSetupTarget, 0, 0, &GetDefaultPerformRenderFunction());
}

bool FilterReflectionProbeCapture(ReflectionProbeCaptureContext& context, int32_t a, int32_t b, int32_t c, int32_t d,
                                  int32_t e)
{
    if (context.textureA == nullptr || (context.textureA->GetDesc().flags & kRTFlagMipMap) == 0)
        return false;
    // Any result other than 1 counts as failure; the five numbers pass through unchanged.
    return BlurCubemapMips(context.textureA, context.textureB, a, b, c, d, e) == 1;
}

void InstallReflectionProbeCaptureSteps()
{
    ReflectionProbeCaptureSteps steps;
    steps.renderFaces = &RenderFacesStep;
    steps.filter = &FilterReflectionProbeCapture;
    steps.blend = &BlendStep;
    SetReflectionProbeCaptureSteps(steps);
}
