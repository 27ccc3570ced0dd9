/*
 * Prepares the graphics device for a camera's render and puts it back afterwards.
 * PrepareRenderState chooses the HDR keyword and sRGB write state, binds the target when asked,
 * then loads the matrices and the shader values derived from them. Binding, viewport and depth
 * surface follow m_CurrentTargetTexture; when it is zero, the camera's own surfaces are used, then
 * the back buffer. ClearTarget and DrawSkybox pick the sky through the same lookup, so the clear
 * can leave colour alone where the sky will cover it. SavedCameraRenderState brackets a nested
 * render: Save before it, Restore on the same object after it.
 */
#include "Runtime/Camera/CameraRenderSetup.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ViewportClears.h"
#include "Runtime/Graphics/BillboardParameters.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"

// Save and Restore move the entry as raw bytes through SavedTexture::value, an array of nine ints,
// so a change in the entry's size has to stop the build here.
static_assert(sizeof(SheetTextureValue) == 9 * sizeof(int32_t), "a saved texture value holds the whole entry");

namespace
{
    // The graphics-format usage of render targets.
    const int32_t kFormatUsageRender = 3;

    // Null until an executor is installed; FireCameraEvent tests it on each call.
    CameraEventCommandBufferExecutor s_EventExecutor = nullptr;

    // Id 0 stands for "no texture" and gives null without a lookup.
    RenderTexture* ResolveRenderTexture(int32_t id)
    {
        return id != 0 ? PPtr<RenderTexture>(id).ResolveChecked() : nullptr;
    }

    // Rounds the edges and takes the size from their difference, so rectangles that share an edge
    // stay adjacent in pixels. With x = 10.4 and width = 10.3 the edges become 10 and 21, a width
    // of 11, and a neighbour starting at 20.7 also begins at 21. Rounding the width by itself
    // would give 10 and leave a one-pixel gap.
    RectInt RoundRect(const Rectf& r)
    {
        const int32_t left = (int32_t)std::floor(r.x + 0.5f);
        const int32_t bottom = (int32_t)std::floor(r.y + 0.5f);
        const int32_t right = (int32_t)std::floor(r.x + r.width + 0.5f);
        const int32_t top = (int32_t)std::floor(r.y + r.height + 0.5f);
        return RectInt(left, bottom, right - left, top - bottom);
    }

    // A name for which the device has no built-in slot is skipped silently.
    void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
    {
        if (Matrix4x4f* slot = GetBuiltinMatrix(device, name))
            *slot = value;
    }

    // Whether clears are given in linear space: the devices that render
    // linear whenever the project is linear ask the colour space, the others
    // their sRGB write state.
    bool DeviceRendersLinear(GfxDevice& device)
    {
        const GfxDeviceRenderer renderer = device.GetRenderer();
        if (renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal)
            return GetActiveColorSpace() == 1;
        // PrepareRenderState sets this write state from the colour space, so the answer here
        // depends on what was last set on the device.
        return device.GetSRGBWrite();
    }

    int32_t PropertyId(const char* name)
    {
        return GetPropertyNameId(name);
    }
}

void SetCameraEventCommandBufferExecutor(CameraEventCommandBufferExecutor executor) { s_EventExecutor = executor; }

// ---------------------------------------------------------------------------
// Matrices and set-up

CameraRenderMatrices Camera::GetRenderMatrices() const
{
    // The position is read from the camera-to-world matrix, the inverse direction of the view
    // matrix stored beside it. Callers pass the struct on, so one render works from a single set
    // of values.
    CameraRenderMatrices matrices;
    matrices.worldToCamera = GetWorldToCameraMatrix();
    matrices.projection = GetProjectionMatrix();
    matrices.position = GetCameraToWorldMatrix().GetPosition();
    matrices.stereoSeparation = m_StereoSeparation;
    return matrices;
}

void Camera::PrepareRenderState(GlobalShaderState& context, const CameraRenderMatrices& matrices, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const RenderTexture* target = ResolveRenderTexture(m_CurrentTargetTexture);
    // Decided from the target's colour format, not from a camera setting. The keyword is switched
    // off explicitly as well, because it lives in the shared context and would otherwise carry
    // over from the previous camera.
    m_CurrentTargetHDR = target != nullptr && IsFloatingPointTargetFormat(target->GetDesc().colorFormat);
    if (m_CurrentTargetHDR)
        context.keywords.Enable(kShaderKeywordHDROn);
    else
        context.keywords.Disable(kShaderKeywordHDROn);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);
    // Without the flag the active target and viewport stay as they are; Restore relies on this and
    // binds its own saved target afterwards.
    if (flags & kCameraSetupBindTarget)
        BindTargetAndViewport();
    // Both matrices go to the device before SetBuiltinCameraValues, which ends by updating the
    // combined view-projection matrix from them.
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetBuiltinCameraValues(context, matrices);
    const QualitySettings* quality = GetQualitySettingsOrNull();
    // The index is checked against the list before GetCurrent is used. With no quality settings,
    // or an index outside the list, billboards do not face the camera position.
    const bool facePosition = quality != nullptr && quality->GetCurrentIndex() >= 0 &&
                              (size_t)quality->GetCurrentIndex() < quality->GetQualitySettingsList().size() &&
                              quality->GetCurrent().billboardsFaceCameraPosition;
    SetBillboardParameters(context.keywords, device.GetBuiltinParamValues(), facePosition, matrices.worldToCamera,
                           matrices.position);
}

void Camera::PrepareRenderStateCaptured(GlobalShaderState& context, uint32_t flags)
{
    PrepareRenderState(context, GetRenderMatrices(), flags);
}

// Creation comes first because BindTargets asks the texture for its surfaces. When it fails, the
// id is cleared and the calls below take the path for a camera without a current texture.
void Camera::BindTargetAndViewport()
{
    if (RenderTexture* target = ResolveRenderTexture(m_CurrentTargetTexture))
    {
        RenderTexture::EnsureCreated(target);
        // A texture whose surfaces could not be made is no target at all.
        if (!target->IsCreated())
            m_CurrentTargetTexture = 0;
    }
    // The viewport depends on what was really bound, so BindTargets has to run before the
    // rectangle is chosen.
    const bool backBuffer = BindTargets();
    const Rectf rect = backBuffer ? GetCameraRect(true) : GetRenderTargetViewport();
    GetGfxDevice().SetViewport(RoundRect(rect));
}

// With a current texture, the camera's own depth surface counts only if the buffers were set
// explicitly, and it may then be null. Without a current texture, a null depth surface is replaced
// by the back buffer's.
RenderSurfaceBase* Camera::GetTargetDepthSurface() const
{
    RenderSurfaceBase* explicitDepth = reinterpret_cast<RenderSurfaceBase*>(m_DepthSurface);
    if (RenderTexture* target = ResolveRenderTexture(m_CurrentTargetTexture))
        return m_TargetBuffersExplicit ? explicitDepth : target->GetDepthSurface();
    return explicitDepth != nullptr ? explicitDepth : GetGfxDevice().GetBackBufferDepthSurface();
}

// Returns whether the first colour target is the back buffer, which BindTargetAndViewport uses to
// pick the viewport.
bool Camera::BindTargets()
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* depth = GetTargetDepthSurface();
    if (RenderTexture* target = ResolveRenderTexture(m_CurrentTargetTexture))
    {
        RenderSurfaceBase* color = target->GetColorSurface();
        RenderTexture::SetActiveMRT(1, &color, depth, target, 0, -1, 0, 0);
    }
    else
    {
        RenderSurfaceBase* colors[kMaxCameraColorTargets] = {};
        // A camera with no colour surfaces still binds one slot, and the null check below fills
        // that slot with the back buffer.
        const int32_t count = m_ColorSurfaceCount > 0 ? m_ColorSurfaceCount : 1;
        for (int32_t i = 0; i < count && i < kMaxCameraColorTargets; ++i)
            colors[i] = reinterpret_cast<RenderSurfaceBase*>(m_ColorSurfaces[i]);
        if (colors[0] == nullptr)
            colors[0] = device.GetBackBufferColorSurface();
        RenderTexture::SetActiveMRT(count, colors, depth, ResolveRenderTexture(m_TargetTextures[0]), 0, -1, 0, 0);
    }
    // Asks the device after binding instead of inferring the answer from the branch taken, since
    // the camera's own surfaces can themselves be back buffer surfaces. No active surface also
    // counts as the back buffer.
    RenderSurfaceBase* first = device.GetActiveRenderColorSurface(0);
    return first == nullptr || first->backBuffer;
}

Rectf Camera::GetRenderTargetViewport() const
{
    const int32_t current = m_CurrentTargetTexture;
    // A current texture that is neither of the camera's own targets is an intermediate one and is
    // covered whole. For the camera's own targets the camera rectangle applies, so a camera
    // limited to part of its target stays inside that part.
    if (current != 0 && current != m_TargetTexture.GetInstanceID() && current != m_TargetTextures[0])
    {
        if (const RenderTexture* texture = ResolveRenderTexture(current))
            return Rectf(0.0f, 0.0f, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    return GetCameraRect(true);
}

void Camera::SetBuiltinCameraValues(GlobalShaderState& context, const CameraRenderMatrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    SetShaderTimeParams(-1.0f);

    const Vector3f& p = matrices.position;
    SetBuiltinVector(device, "_WorldSpaceCameraPos", Vector4f(p.x, p.y, p.z, 0.0f));

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    // A far plane of zero yields 1 here instead of a division by zero.
    const float inverseFar = farPlane != 0.0f ? 1.0f / farPlane : 1.0f;
    // The first component is the sign of the projection: -1 while the device flips it, 1
    // otherwise.
    SetBuiltinVector(device, "_ProjectionParams",
                     Vector4f(device.GetInvertProjectionFlag() ? -1.0f : 1.0f, nearPlane, farPlane, inverseFar));

    const Rectf screen = GetCameraRect(true);
    // The last two components are one plus the size of a pixel: a width of 1920 gives about
    // 1.00052.
    SetBuiltinVector(device, "_ScreenParams",
                     Vector4f(screen.width, screen.height, 1.0f + 1.0f / screen.width, 1.0f + 1.0f / screen.height));

    // The first two components turn a depth d into a fraction of the far distance, 1 / (x * d +
    // y). With near 1 and far 1000 the ratio is 1000. Reversed depth gives x = 999, y = 1, so d =
    // 1 (near) yields 0.001 and d = 0 (far) yields 1. Normal depth gives x = -999, y = 1000, so d
    // = 0 yields 0.001 and d = 1 yields 1. The last two components are the same pair divided by
    // the far plane.
    const float ratio = farPlane / nearPlane;
    const Vector4f zBuffer = GetGraphicsCaps().usesReverseZ
                                 ? Vector4f(ratio - 1.0f, 1.0f, (ratio - 1.0f) / farPlane, 1.0f / farPlane)
                                 : Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane);
    SetBuiltinVector(device, "_ZBufferParams", zBuffer);

    // Judged by the matrix's last row (0, 0, 0, 1), so a projection passed in by the caller is
    // classified by what it does. The sizes below are written for perspective cameras too; the
    // fourth component tells shaders which case holds.
    const Matrix4x4f& projection = matrices.projection;
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    SetBuiltinVector(device, "vezoz_OrthoParams",
                     Vector4f(m_OrthographicSize * m_AspectRatio, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));

    // The camera's own space looks down +z; the view matrix down -z.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Multiplying from the left negates the z row: a point at view z = -5 comes out at +5. The
    // inverse below is taken from this flipped matrix, so the two published matrices undo each
    // other. The device keeps the unflipped view matrix.
    const Matrix4x4f worldToCamera = flipZ * matrices.worldToCamera;
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4Full(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, "vezoz_WorldToCamera", worldToCamera);
    SetBuiltinMatrix(device, "vezoz_CameraToWorld", cameraToWorld);
    Matrix4x4f inverseProjection;
    InvertMatrix4x4Full(projection, inverseProjection);
    SetBuiltinMatrix(device, "vezoz_CameraProjection", projection);
    SetBuiltinMatrix(device, "vezoz_CameraInvProjection", inverseProjection);

    // Clearing the translation leaves a transform for directions, independent of where the camera
    // stands.
    Matrix4x4f reflection = worldToCamera;
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
    reflection.Scale(Vector3f(1.0f, -1.0f, 1.0f));
    context.properties.SetMatrix(PropertyId("_Reflection"), reflection, 0);

    device.UpdateViewProjectionMatrix();
}

// ---------------------------------------------------------------------------
// Clear and skybox

Material* Camera::GetSkyboxMaterial() const
{
    // Cameras carry no sky component of their own here: the scene's sky.
    const RenderSettings* settings = GetRenderSettingsOrNull();
    // Null for missing settings or an unset material; ClearTarget then uses the background colour
    // and DrawSkybox draws nothing.
    if (settings == nullptr)
        return nullptr;
    const int32_t id = settings->m_SkyboxMaterial.GetInstanceID();
    return id != 0 ? PPtr<Material>(id).ResolveChecked() : nullptr;
}

void Camera::ClearTarget(bool colorOnly)
{
    // Only a skybox camera looks for a sky. If none is found, the branch below supplies the
    // background colour and keeps the camera's own mode, which ClearTargetRect turns into a full
    // clear.
    Material* sky = m_ClearFlags == kCameraClearSkybox ? GetSkyboxMaterial() : nullptr;
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    uint32_t mode = kCameraClearSkybox;
    if (sky == nullptr)
    {
        color = m_BackGroundColor;
        // Only red, green and blue are converted; alpha passes through unchanged.
        if (DeviceRendersLinear(GetGfxDevice()))
        {
            color.r = GammaToLinearSpace(color.r);
            color.g = GammaToLinearSpace(color.g);
            color.b = GammaToLinearSpace(color.b);
        }
        mode = m_ClearFlags;
    }
    ClearTargetRect(mode, color, sky != nullptr, colorOnly, GetRenderTargetViewport());
}

// Bit 1 of the flags is colour and the bits of 6 are depth and stencil. Modes not named below keep
// the full clear, 7.
void ClearTargetRect(uint32_t mode, const ColorRGBAf& color, bool hasSkyboxMaterial, bool colorOnly, const Rectf& rect)
{
    uint32_t flags = 7;
    // Colour can be left out only when a sky will be drawn over it and the device does not demand
    // a full clear along with it.
    if (mode == kCameraClearSkybox)
        flags = hasSkyboxMaterial && !GetGraphicsCaps().requiresFullClearWithSkybox ? 6 : 7;
    else if (mode == kCameraClearNothing)
        return;
    else if (mode == kCameraClearDepth)
        flags = 6;
    // Reduces 7 to 1. A skybox clear that was already down to 6 becomes 0, so no buffer is
    // selected.
    if (colorOnly)
        flags &= ~6u;

    GfxDevice& device = GetGfxDevice();
    // The scissor confines the clear to the rectangle and is switched off again at the end, so
    // that later draws are not cut to it.
    device.SetScissorRect(RoundRect(rect));
    device.BeginFrameStatsTimer();
    ClearRenderTargetsInViewport(flags, color, 1.0f, 0, *GlobalShaderState::Get());
    device.EndFrameStatsTimer();
    device.DisableScissor();
}

// Both events fire only when a sky is really drawn: the two early returns skip them together with
// the drawing.
void Camera::DrawSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    Material* sky = GetSkyboxMaterial();
    if (sky == nullptr)
        return;
    GlobalShaderState& context = *GlobalShaderState::Get();
    // Stays empty; FireCameraEvent needs a queue to hand to the command buffer executor.
    RenderNodeQueue queue(kMemTempAlloc);
    FireCameraEvent(14, context, queue);
    RenderSkybox(sky, *this);
    FireCameraEvent(15, context, queue);
}

// ---------------------------------------------------------------------------
// Camera events

void Camera::AddNativeRenderHook(int32_t kind, NativeCallbackFunction function, void* userData)
{
    // Kind 1 goes to list 0, run at event 10; kind 2 goes to list 1, run at event 17. Other kinds
    // are ignored.
    if (kind != 1 && kind != 2)
        return;
    NativeCallback entry;
    entry.function = function;
    entry.userData = userData;
    m_NativeRenderHooks[kind - 1].push_back(entry);
}

// The returned index is the handle for RemoveNativeCallback. It stays valid because entries are
// appended and merely marked on removal, never erased here.
int32_t Camera::AddNativeCallback(NativeCallbackFunction function, void* userData)
{
    NativeCallback entry;
    entry.function = function;
    entry.userData = userData;
    m_NativeCallbacks.push_back(entry);
    return (int32_t)m_NativeCallbacks.size() - 1;
}

void Camera::RemoveNativeCallback(int32_t index)
{
    // Marking instead of erasing keeps the other handles correct and lets a callback remove itself
    // while FireCameraEvent walks the list. Unknown indices are ignored.
    if (index >= 0 && (size_t)index < m_NativeCallbacks.size())
        m_NativeCallbacks[(size_t)index].removed = true;
}

void Camera::FireCameraEvent(int32_t event, GlobalShaderState& context, RenderNodeQueue& queue)
{
    // Only events 10, 16 and 17 have native lists; for other events the pointer stays null and
    // just the executor runs.
    const dynamic_array<NativeCallback>* list = nullptr;
    if (event == 17)
        list = &m_NativeRenderHooks[1];
    else if (event == 10)
        list = &m_NativeRenderHooks[0];
    else if (event == 16)
        list = &m_NativeCallbacks;
    if (list != nullptr)
    {
        // A callback may add entries: walk by index over the entries present now.
        const size_t count = list->size();
        for (size_t i = 0; i < count; ++i)
        {
            // Copied because a callback that adds an entry may make the array reallocate, which
            // would leave a reference dangling. It is read when its turn comes, so an entry
            // removed by an earlier callback of the same event is skipped.
            const NativeCallback entry = (*list)[i];
            if (!entry.removed && entry.function != nullptr)
                entry.function(*this, entry.userData);
        }
    }
    // Runs after the native callbacks, so command buffers see whatever state those left behind.
    if (s_EventExecutor != nullptr)
        s_EventExecutor(*this, event, context, queue);
}

// ---------------------------------------------------------------------------
// Saved state

namespace
{
    // The vectors that travel with a saved global texture.
    const char* const kSavedVectorSuffix[2] = {"_ST", "_TexelSize"};
}

// Only reads: neither the device nor the properties are changed. It must run before the nested
// render binds its target or publishes its depth textures.
void SavedCameraRenderState::Save(GlobalShaderState& context, bool keepDevice)
{
    (void)keepDevice;
    GfxDevice& device = GetGfxDevice();
    m_Color = device.GetActiveRenderColorSurface(0);
    m_Depth = device.GetActiveRenderDepthSurface();
    m_BackBuffer = device.IsActiveRenderTargetBackBuffer();
    const RenderTexture* owner = RenderTexture::FindByColorSurface(0);
    // The texture and the camera are kept as ids and looked up again in Restore, not held as
    // pointers across the nested render.
    m_RenderTextureID = owner != nullptr ? owner->GetInstanceID() : 0;
    m_SRGBWrite = device.GetSRGBWrite();
    m_Viewport = device.GetViewport();
    m_ProjectionFlipped = device.GetInvertProjectionFlag();
    // The render manager's rendering camera and stack (none without it).
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    m_CameraID = camera != nullptr ? camera->GetInstanceID() : 0;
    m_Stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetSourceProjectionMatrix();

    // Copies one global texture entry and notes whether it existed, so Restore does not write a
    // value that was never read.
    auto remember = [&](const char* name, SavedTexture& saved) {
        const int32_t offset = context.properties.FindProperty(PropertyId(name));
        saved.present = offset >= 0;
        if (saved.present)
            std::memcpy(saved.value, &context.properties.GetTextureValue(offset), sizeof(saved.value));
        for (int i = 0; i < 2; ++i)
        {
            // Looks up names such as "_CameraDepthTexture_ST". Each vector has its own flag
            // because the sheet may hold one without the other.
            const int32_t index = context.properties.FindVectorIndex(PropertyId((std::string(name) + kSavedVectorSuffix[i]).c_str()));
            saved.hasVector[i] = index >= 0;
            if (saved.hasVector[i])
            {
                const Vector4f v = context.properties.GetVector(index);
                saved.vector[i][0] = v.x, saved.vector[i][1] = v.y, saved.vector[i][2] = v.z, saved.vector[i][3] = v.w;
            }
        }
    };
    remember("_CameraDepthTexture", m_DepthTexture);
    remember("_CameraDepthNormalsTexture", m_DepthNormalsTexture);
}

// Goes from general to specific: the camera's set-up first, then the saved device values over it.
// PrepareRenderState also writes the sRGB state, projection and view, so calling it last would
// lose the saved ones.
void SavedCameraRenderState::Restore(GlobalShaderState& context)
{
    GfxDevice& device = GetGfxDevice();
    Camera* camera = m_CameraID != 0 ? PPtr<Camera>(m_CameraID).ResolveChecked() : nullptr;
    // The camera may be null here, which puts back the state of no camera rendering.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCameraAndStack(camera, static_cast<CameraStackRenderingState*>(m_Stack));
    // Recomputes the keywords and built-in shader values that Save does not store. Flag 0 leaves
    // the target alone, as it is bound just below.
    if (camera != nullptr)
        camera->PrepareRenderState(context, camera->GetRenderMatrices(), 0);

    RenderTexture* texture = m_RenderTextureID != 0 ? PPtr<RenderTexture>(m_RenderTextureID).ResolveChecked() : nullptr;
    // A saved back buffer is passed as null surfaces instead of the pointers recorded at the time.
    RenderSurfaceBase* color = m_BackBuffer ? nullptr : m_Color;
    RenderTexture::SetActiveMRT(1, &color, m_BackBuffer ? nullptr : m_Depth, texture, 0, -1, 0, 0);
    device.SetSRGBWrite(m_SRGBWrite);
    device.SetViewport(m_Viewport);
    device.SetProjectionMatrix(m_Projection);
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    // Needed after the three matrices above, since the update in PrepareRenderState used the
    // camera's values and not the saved ones.
    device.UpdateViewProjectionMatrix();

    auto restore = [&](const char* name, const SavedTexture& saved) {
        if (!saved.present)
            return;
        SheetTextureValue value;
        std::memcpy(&value, saved.value, sizeof(value));
        // Puts the whole entry back in one call; its vectors are separate properties and follow
        // one by one.
        context.properties.SetTextureEntry(PropertyId(name), value);
        for (int i = 0; i < 2; ++i)
            if (saved.hasVector[i])
                context.properties.SetVector(PropertyId((std::string(name) + kSavedVectorSuffix[i]).c_str()),
                                             Vector4f(saved.vector[i][0], saved.vector[i][1], saved.vector[i][2], saved.vector[i][3]), 0);
    };
    restore("_CameraDepthTexture", m_DepthTexture);
    restore("_CameraDepthNormalsTexture", m_DepthNormalsTexture);
}

// ---------------------------------------------------------------------------
// Target format

int32_t GetCameraTargetFormat(bool hdrWanted, bool flagA, bool flagB)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tests whether the device can render to the format, in its non-sRGB variant.
    auto renders = [&](int32_t format) {
        return caps.IsFormatSupported(GetRenderTextureGraphicsFormat(format, false), kFormatUsageRender, 0);
    };
    GraphicsSettings* settings = GetGraphicsSettingsOrNull();
    const GfxDevice* device = GetGfxDevicePtr();
    const bool gles2 = device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES20;
    // HDR needs the settings object and the caller's wish; flagA rules it out only on OpenGL ES 2.
    if (settings != nullptr && hdrWanted && !(gles2 && flagA))
    {
        const TierGraphicsSettings& tier = settings->GetTierSettings(caps.activeTier);
        if (tier.useHDR)
        {
            // The tier's preferred format is tried first, then format 2 as the common fallback.
            // With hdrMode 2, if 22 cannot be rendered but 2 can, the result is 2. If neither can,
            // control falls through to the formats below even though HDR was wanted.
            if (tier.hdrMode == 1 && renders(2))
                return 2;
            if (tier.hdrMode == 2 && renders(22))
                return 22;
            if (renders(2))
                return 2;
        }
    }
    if (!flagB && renders(8))
        return 8;
    // The last resort is returned without a support test.
    return 7;
}

// Includes both HDR results of GetCameraTargetFormat, 2 and 22, but not 7 or 8, so
// PrepareRenderState enables the HDR keyword only for the former. An HDR format newly returned
// there has to be listed here too.
bool IsFloatingPointTargetFormat(int32_t format)
{
    switch (format)
    {
        case 2: case 11: case 12: case 13: case 14: case 15: case 22:
            return true;
        default:
            return false;
    }
}
