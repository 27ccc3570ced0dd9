/*
 * Groups cameras into stacks that share a draw target, and settles whether a stack draws to the
 * back buffer, to the camera's own target or into a temporary intermediate texture.
 * BuildCameraStacks merges the settings of neighbouring cameras into one stack; a
 * CameraStackRenderingState copies the merged result on initialisation and fixes its target type
 * there and then. That type steers the later target queries and decides whether an intermediate is
 * created at all. The state holds its temporary textures until ReleaseTextures hands them back to
 * the render buffer manager, and CameraRenderScope wraps this life cycle around a single camera.
 */
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderingPath.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Null until SetCameraImageEffectQuery installs a function; until then CameraHasImageEffects
    // answers false for every camera.
    CameraImageEffectQuery s_ImageEffectQuery = nullptr;

    RenderTexture* ResolveTargetTexture(const Camera& camera)
    {
        return static_cast<RenderTexture*>(PPtrResolve(camera.GetTargetTextureID()));
    }

    // Null when there are no graphics settings, so each caller carries a fallback: HDR counts as
    // off, the rendering path becomes forward and the intermediate's colour format becomes 0.
    const TierGraphicsSettings* ActiveTier()
    {
        GraphicsSettings* settings = GetGraphicsSettingsOrNull();
        return settings != nullptr ? &settings->GetTierSettings(GetGraphicsCaps().activeTier) : nullptr;
    }
    bool TierAllowsHDR()
    {
        const TierGraphicsSettings* tier = ActiveTier();
        return tier != nullptr && tier->useHDR;
    }

    bool IsDeferredPath(const Camera& camera)
    {
        int32_t path = camera.GetRenderingPath();
        // A camera can leave its path to the active tier, so that value is resolved first and the
        // deferred test sees the path in effect.
        if (path == kRenderPathUseGraphicsSettings)
        {
            const TierGraphicsSettings* tier = ActiveTier();
            path = tier != nullptr ? tier->renderingPath : kRenderPathForward;
        }
        return IsDeferredRenderingPath(path);
    }

    bool HasCommandBuffers(const Camera& camera)
    {
        const CameraEventCommandBuffers& buffers = camera.GetCommandBufferCounts();
        int32_t total = 0;
        for (int32_t count : buffers.counts)
            total += count;
        return total > 0;
    }

    bool IsFloatFormat(int32_t format)
    {
        switch (format)
        {
            case 2: case 11: case 12: case 13: case 14: case 15: case 22: return true;
            default: return false;
        }
    }

    bool IsUsable(Camera* camera)
    {
        // The order of the tests matters: the GameObject pointer is checked before GetGameObject()
        // is called, so a camera without an object is rejected and not queried.
        return camera != nullptr && camera->GetGameObjectPtr() != nullptr &&
               camera->GetGameObject().IsActiveInHierarchy() && camera->GetEnabled();
    }
}

void SetCameraImageEffectQuery(CameraImageEffectQuery query) { s_ImageEffectQuery = query; }
bool CameraHasImageEffects(const Camera& camera) { return s_ImageEffectQuery != nullptr && s_ImageEffectQuery(camera); }

CameraStackProperties::CameraStackProperties(const Camera& camera)
    : viewport(camera.GetNormalizedViewportRect()), targetTexture(ResolveTargetTexture(camera)),
      depthBuffer(camera.GetDepthSurface())
{
    for (int i = 0; i < kMaxCameraColorTargets; ++i)
    {
        colorBuffers[i] = camera.GetColorSurface(i);
        // Empty slots are skipped, not treated as the end of the list: surfaces set in the first
        // and third slot give a count of 2.
        if (colorBuffers[i] != 0)
            ++targetColorBufferCount;
    }
}

// targetColorBufferCount is left out because it is derived from colorBuffers: equal buffers imply
// an equal count. A new field that should split stacks has to be added here as well, or cameras
// that differ in it will be merged.
bool CameraStackProperties::operator==(const CameraStackProperties& other) const
{
    if (reserved != other.reserved || stereoEnabled != other.stereoEnabled ||
        stereoTargetPerCamera != other.stereoTargetPerCamera || !(viewport == other.viewport) ||
        targetTexture != other.targetTexture || depthBuffer != other.depthBuffer)
        return false;
    return std::equal(colorBuffers, colorBuffers + kMaxCameraColorTargets, other.colorBuffers);
}

int32_t GetQualityMSAASampleCount()
{
    if (!GetGraphicsCaps().gles.hasMSAA)
        return 1;
    QualitySettings* quality = GetQualitySettingsOrNull();
    const QualitySetting* level = quality != nullptr ? quality->FindCurrent() : nullptr;
    // The level's setting is clamped to 1..8, so a setting of 0 comes back as 1 and callers can
    // test for MSAA with a plain "greater than 1".
    return level != nullptr ? std::clamp(level->antiAliasing, 1, 8) : 1;
}

bool GetSoftVegetation()
{
    QualitySettings* quality = GetQualitySettingsOrNull();
    const QualitySetting* level = quality != nullptr ? quality->FindCurrent() : nullptr;
    return level != nullptr && level->softVegetation;
}

// Makes one pass over the usable cameras in the given order and opens a new stack whenever the
// properties change. Only neighbours are merged: cameras with targets A, A, B, A give three
// stacks, which preserves the drawing order. The tier and quality limits are applied afterwards,
// once each stack's flags are complete.
void BuildCameraStacks(const dynamic_array<InstanceID>& cameras, std::vector<CameraStack>& stacks)
{
    stacks.clear();
    std::vector<Camera*> usable;
    for (InstanceID id : cameras)
    {
        Camera* camera = PPtr<Camera>(id).ResolveChecked();
        if (IsUsable(camera))
            usable.push_back(camera);
    }
    const bool deviceScales = false; // no dynamic resolution on this platform
    CameraStackProperties previous;
    for (size_t i = 0; i < usable.size(); ++i)
    {
        Camera& camera = *usable[i];
        const CameraStackProperties properties(camera);
        // The test for i == 0 is needed because the first camera may equal the default-constructed
        // previous; without it no stack would exist when stacks.back() is called.
        if (i == 0 || properties != previous)
            stacks.emplace_back();
        previous = properties;
        CameraStack& stack = stacks.back();
        stack.cameras.push_back(camera.GetInstanceID());
        stack.properties = properties;
        // The flags are joined with OR, so a single camera that wants HDR, MSAA or a render
        // texture sets it for the whole stack.
        stack.forceIntoRT |= CameraHasImageEffects(camera) || camera.GetForceIntoRT();
        stack.hdr |= camera.GetHDR();
        stack.deferred |= IsDeferredPath(camera);
        stack.msaa |= camera.GetAllowMSAA();
        stack.dynamicResolution |= camera.GetAllowDynamicResolution() && deviceScales;
        stack.hasCommandBuffers |= HasCommandBuffers(camera);
    }
    const int32_t samples = GetQualityMSAASampleCount();
    const bool tierHDR = TierAllowsHDR();
    for (CameraStack& stack : stacks)
    {
        // One deferred camera switches MSAA off for all cameras of its stack. This has to wait
        // until the loop above has seen every camera, since the deferred one may come last.
        if (stack.deferred || samples <= 1)
            stack.msaa = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

CameraStackRenderingState::~CameraStackRenderingState() { ReleaseTextures(); }

Camera* CameraStackRenderingState::GetCurrentCamera() const { return PPtr<Camera>(m_CurrentCamera).ResolveChecked(); }

// Copies the stack's merged decisions and makes its first camera current; the intermediate is not
// created here. The target type is computed last, from the fields set before it. An explicit
// target influences that type only if SetExplicitTargetTexture was called beforehand, as later
// calls do not recompute it.
void CameraStackRenderingState::InitFromStack(const CameraStack& stack, bool firstStackOfFrame)
{
    m_ForceIntoRT = stack.forceIntoRT;
    m_HDR = stack.hdr;
    m_Deferred = stack.deferred;
    m_MSAA = stack.msaa;
    m_DynamicResolution = stack.dynamicResolution;
    m_HasCommandBuffers = stack.hasCommandBuffers;
    m_FirstStack = firstStackOfFrame;
    m_Properties = stack.properties;
    m_FirstCamera = stack.cameras.empty() ? 0 : stack.cameras.front();
    m_LastCamera = stack.cameras.empty() ? 0 : stack.cameras.back();
    m_LeftEyeCamera = m_RightEyeCamera = 0;
    const size_t count = stack.cameras.size();
    // Only the last two cameras can become the eye cameras: with five cameras the indices 3 and 4
    // are checked. The count >= 2 test keeps the unsigned subtraction from wrapping around for
    // shorter stacks.
    for (size_t i = count >= 2 ? count - 2 : 0; i < count; ++i)
    {
        Camera* camera = PPtr<Camera>(stack.cameras[i]).ResolveChecked();
        if (camera != nullptr && camera->GetTargetEye() == 1)
            m_LeftEyeCamera = stack.cameras[i];
        else if (camera != nullptr && camera->GetTargetEye() == 2)
            m_RightEyeCamera = stack.cameras[i];
    }
    m_CurrentCamera = m_FirstCamera;
    m_TargetType = DetermineTargetType();
}

// Makes the same decisions as BuildCameraStacks, but for one camera that is both first and last.
// Unlike InitFromStack it also obtains the intermediate at once and records its ID on the camera,
// or 0 when there is no texture.
void CameraStackRenderingState::InitForCamera(Camera& camera)
{
    m_FirstStack = true;
    m_ForceIntoRT = CameraHasImageEffects(camera) || camera.GetForceIntoRT();
    m_HDR = camera.GetHDR() && TierAllowsHDR();
    m_Deferred = IsDeferredPath(camera);
    m_MSAA = !m_Deferred && camera.GetAllowMSAA() && GetQualityMSAASampleCount() > 1;
    m_DynamicResolution = false;
    m_HasCommandBuffers = HasCommandBuffers(camera);
    m_Properties = CameraStackProperties(camera);
    m_CurrentCamera = m_FirstCamera = m_LastCamera = camera.GetInstanceID();
    m_TargetType = DetermineTargetType();
    RenderTexture* target = GetOrCreateIntermediateTarget();
    camera.SetCurrentTargetTextureID(target != nullptr ? target->GetInstanceID() : 0);
}

// Tries the cases from most to least specific: a target texture, then the camera's own colour
// buffers, then the back buffer. The intermediate is what remains when none of them can take the
// output directly.
int32_t CameraStackRenderingState::DetermineTargetType() const
{
    RenderTexture* explicitTarget = m_ExplicitTarget != nullptr ? m_ExplicitTarget : m_Properties.targetTexture;
    if (explicitTarget != nullptr)
    {
        const RenderTextureDesc& desc = explicitTarget->GetDesc();
        const int32_t format = desc.colorFormat;
        // An HDR stack cannot draw straight into a target whose format is neither floating point
        // nor one of the listed exceptions: format 0 with HDR on gives the intermediate.
        if (!IsFloatFormat(format) && format != 9 && m_HDR && format != 1 && format != 3)
            return kCameraStackTargetIntermediate;
        // Deferred rendering goes straight to the target only if that is not multisampled: with
        // antiAliasing 4 a deferred stack uses the intermediate, a forward one the target itself.
        return !m_Deferred || desc.antiAliasing <= 1 ? kCameraStackTargetCamera : kCameraStackTargetIntermediate;
    }
    if (!m_Deferred && m_Properties.targetColorBufferCount > 0)
        return kCameraStackTargetCamera;
    // The back buffer is used only when its sample count suits the stack. If quality asks for 4
    // samples but the cameras do not allow MSAA, the stack goes to an intermediate, which
    // GetIntermediateTargetDesc then describes with 1 sample.
    if (!m_ForceIntoRT && !m_HDR && !m_Deferred && !m_DynamicResolution && (m_MSAA || GetQualityMSAASampleCount() == 1))
        return kCameraStackTargetBackBuffer;
    return kCameraStackTargetIntermediate;
}

RenderTexture* CameraStackRenderingState::GetTargetTexture(bool forFinalPass) const
{
    Camera* current = GetCurrentCamera();
    switch (m_TargetType)
    {
        case kCameraStackTargetBackBuffer:
            return nullptr;
        case kCameraStackTargetCamera:
            // The camera's own target texture; a camera with target buffers
            // and no texture draws into its buffers (null here).
            if (m_ExplicitTarget != nullptr)
                return m_ExplicitTarget;
            return current != nullptr ? ResolveTargetTexture(*current) : nullptr;
        default:
            // The last camera leaves the intermediate and is given its real target, unless the
            // caller asks for the final pass. With cameras A, B and C, A and B get m_Intermediate,
            // while C gets it only when forFinalPass is true. m_Intermediate is null until
            // GetOrCreateIntermediateTarget has run.
            if (!forFinalPass && IsLastCamera())
                return current != nullptr ? ResolveTargetTexture(*current) : nullptr;
            return m_Intermediate;
    }
}

RenderTexture* CameraStackRenderingState::GetFinalTargetTexture() const
{
    if (m_TargetType == kCameraStackTargetBackBuffer)
        return nullptr;
    Camera* current = GetCurrentCamera();
    return current != nullptr ? ResolveTargetTexture(*current) : nullptr;
}

// Matters only for the intermediate, which does not start with what the real target already shows.
// A first camera that clears only depth, or nothing, would otherwise draw over unrelated colours.
bool CameraStackRenderingState::FirstCameraNeedsPreviousContent() const
{
    if (m_TargetType == kCameraStackTargetCamera || m_TargetType == kCameraStackTargetBackBuffer || !IsFirstCamera())
        return false;
    Camera* current = GetCurrentCamera();
    return current != nullptr &&
           (current->GetClearFlags() == kCameraClearDepth || current->GetClearFlags() == kCameraClearNothing);
}

RenderTextureDesc CameraStackRenderingState::GetIntermediateTargetDesc() const
{
    RenderTextureDesc desc;
    desc.width = -1;
    desc.height = -1;
    desc.antiAliasing = m_MSAA ? GetQualityMSAASampleCount() : 1;
    desc.volumeDepth = 1;
    const TierGraphicsSettings* tier = ActiveTier();
    // A floating-point format needs both the tier and the stack to use HDR. The tier's hdrMode is
    // then used as the format, with 2 in place of an unset mode: 0 gives 2, 11 gives 11.
    desc.colorFormat = tier != nullptr && tier->useHDR && m_HDR ? (tier->hdrMode != 0 ? tier->hdrMode : 2) : 0;
    desc.depthFormat = 2;
    desc.dimension = 2;
    desc.flags = 134 | (IsDynamicallyScaled() ? kRTFlagDynamicScale : 0u);
    return desc;
}

RenderTexture* CameraStackRenderingState::GetOrCreateIntermediateTarget()
{
    if (m_TargetType == kCameraStackTargetCamera)
        return m_ExplicitTarget;
    if (m_TargetType == kCameraStackTargetBackBuffer)
        return nullptr;
    if (m_Intermediate == nullptr)
    {
        // A size of -1 is the current camera's target size.
        RenderTextureDesc desc = GetIntermediateTargetDesc();
        m_Intermediate = GetRenderBufferManager().textures.GetTempBuffer(desc);
    }
    return m_Intermediate;
}

bool CameraStackRenderingState::IsDynamicallyScaled() const
{
    // Neither textures nor surfaces scale dynamically on this platform.
    return m_DynamicResolution;
}

// Can be called repeatedly, since each pointer is cleared after its release; CameraRenderScope
// relies on this because the state's own destructor calls it again. Resetting the tried flags lets
// a texture that failed earlier be requested anew.
void CameraStackRenderingState::ReleaseTextures()
{
    for (int i = 0; i < kBuiltinRenderTextureTypeCount; ++i)
    {
        if (m_Builtin[i] != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(m_Builtin[i]);
        m_Builtin[i] = nullptr;
        m_BuiltinTried[i] = false;
    }
    if (m_Intermediate != nullptr)
        GetRenderBufferManager().textures.ReleaseTempBuffer(m_Intermediate);
    m_Intermediate = nullptr;
}

RenderTexture* CameraStackRenderingState::GetCachedBuiltinTexture(int type) const
{
    return type >= 0 && type < kBuiltinRenderTextureTypeCount ? m_Builtin[type] : nullptr;
}
bool CameraStackRenderingState::HasTriedBuiltinTexture(int type) const
{
    return type >= 0 && type < kBuiltinRenderTextureTypeCount && m_BuiltinTried[type];
}
void CameraStackRenderingState::CacheBuiltinTexture(int type, RenderTexture* texture)
{
    if (type < 0 || type >= kBuiltinRenderTextureTypeCount)
        return;
    m_Builtin[type] = texture;
    m_BuiltinTried[type] = true;
}

// Creates each built-in texture at most once per state for the types the cache covers. The cache
// is keyed by type alone, so a second request with another size or format gets the first texture
// until ReleaseTextures runs.
RenderTexture* GetTemporaryBuiltinRenderTexture(CameraStackRenderingState& state, int type, int32_t width,
                                                int32_t height, int32_t depthFormat, int32_t colorFormat,
                                                int32_t readWrite, uint32_t flags, int32_t antiAliasing)
{
    // Looked up on each call and kept out of the cache, because the answer follows the current
    // colour surface.
    if (type == kBuiltinRenderTextureCurrent)
        return RenderTexture::FindByColorSurface(0);
    if (state.HasTriedBuiltinTexture(type))
        return state.GetCachedBuiltinTexture(type);
    if (state.IsDynamicallyScaled())
        flags |= kTempParamDynamicScale;
    RenderTexture* texture = GetRenderBufferManager().textures.GetTempBufferFromParams(
        width, height, 1, depthFormat, colorFormat, readWrite, flags, antiAliasing, 0);
    if (texture == nullptr)
        ErrorString(FormatString("Failed to create temporary builtin render texture (type %i size %ix%i color format %i "
                                 "depth format %i)",
                                 type, width, height, colorFormat, depthFormat));
    // A null result is cached too, so a failed creation logs its error once and is not attempted
    // again for each later request.
    state.CacheBuiltinTexture(type, texture);
    return texture;
}

RenderTexture* GetCachedBuiltinRenderTexture(const CameraStackRenderingState& state, int type)
{
    return state.GetCachedBuiltinTexture(type);
}

CameraRenderScope::CameraRenderScope(Camera& camera)
    : m_SavedCamera(GetRenderManager().GetCurrentCamera()), m_SavedState(GetRenderManager().GetCurrentCameraStack())
{
    // The camera and state are registered before InitForCamera, because that may create an
    // intermediate of size -1, which is resolved against the current camera.
    GetRenderManager().SetCurrentCameraAndStack(&camera, &m_State);
    m_State.InitForCamera(camera);
}

CameraRenderScope::~CameraRenderScope()
{
    // The textures go back while this camera and state are still the current ones; only then is
    // the outer pair restored, which lets scopes nest.
    m_State.ReleaseTextures();
    GetRenderManager().SetCurrentCameraAndStack(m_SavedCamera, m_SavedState);
}

void GfxSetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}
