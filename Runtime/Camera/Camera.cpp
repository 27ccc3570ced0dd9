// The camera component, in this order:
//   helpers: the camera list, implicit values, target release checks
//   life cycle: construction, reset, load, the manager's list, transfer, class set-up
//   matrices: world-to-camera, projection, sky, culling, eyes, near and far
//   rectangles, targets and the rendering path (GetCameraTargetSize .. OnRenderTextureReleased)
//   setters: clip planes, projection, aspect, viewport, physical mode, depth, saved matrices, stereo keywords
//   culling: view width, culling planes and parameters, Cull, OnPreCull, RunCulling
//   type registration

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingPath.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraAnimationBindings.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Camera/RenderTargetReleaseHooks.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Camera, &Behaviour::s_TypeRecord, "Camera", "", 20, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(Camera)

namespace
{
    // Turns half an angle in radians into the whole angle in degrees (2 * 180 / pi): atan(12 / 50)
    // = 0.2355 becomes about 27.
    constexpr float kRadToDegTimesTwo = 114.59156f;
    constexpr float kMinFieldOfView = 0.00001f;
    // Stays below 180 because the tangent of the half angle has no finite value at 90 degrees.
    constexpr float kMaxFieldOfView = 179.0f;

    // The list of constructed cameras, built on first use. It has no dependable order, since
    // removal moves the last entry into the gap.
    dynamic_array<Camera*>& AllCameras()
    {
        static dynamic_array<Camera*> s_AllCameras(kMemManager);
        return s_AllCameras;
    }

    const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);

    // Null when there are no quality settings or no current level; callers then fall back to the
    // camera's far distance and no quality shadows.
    const QualitySetting* CurrentQualityOrNull()
    {
        QualitySettings* quality = GetQualitySettingsOrNull();
        return quality != nullptr ? quality->FindCurrent() : nullptr;
    }

    // True when view x or y feeds into clip depth, which means that the near plane is tilted
    // against the view axis.
    bool IsObliqueMatrix(const Matrix4x4f& m) { return m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f; }

    // The perspective of a physical camera, fitted to the gate.
    void CalculatePhysicalProjection(Matrix4x4f& out, Vector2f sensor, Vector2f shift, int32_t gate, float focal,
                                     float nearPlane, float farPlane, float aspect)
    {
        // The view's aspect divided by the sensor's. A 36 x 24 sensor in a 16:9 view gives 24 *
        // 1.778 / 36 = 1.185, so above 1 the view is wider than the sensor. Fill and overscan are
        // reduced to a horizontal or vertical fit from this value.
        const float g = sensor.y * aspect / sensor.x;
        if (g == 1.0f)
            gate = kGateFitNone;
        else if ((gate == kGateFitFill && g > 1.0f) || (gate == kGateFitOverscan && g < 1.0f))
            gate = kGateFitHorizontal;
        else if (gate == kGateFitFill || gate == kGateFitOverscan)
            gate = kGateFitVertical;
        float fov;
        if (gate == kGateFitHorizontal)
        {
            // The sensor's width is kept and its height follows from the view: 36 / 1.778 = 20.25,
            // which at focal length 50 gives about 22.9 degrees. The vertical shift is a fraction
            // of the height, so it grows by g as the height shrinks.
            fov = std::atan(sensor.x / aspect * 0.5f / focal) * kRadToDegTimesTwo;
            shift.y = g * shift.y;
        }
        else if (gate == kGateFitVertical)
        {
            // The sensor's height is kept and the width becomes sensor.y * aspect, so the
            // horizontal shift is divided by g to stay the same distance on the sensor.
            fov = std::atan(sensor.y * 0.5f / focal) * kRadToDegTimesTwo;
            shift.x = shift.x / g;
        }
        else
        {
            fov = std::atan(sensor.y * 0.5f / focal) * kRadToDegTimesTwo;
            // Without a fit the sensor's own aspect is used, 1.5 for 36 x 24, and the image
            // stretches to a view of another shape.
            aspect = sensor.x / sensor.y;
        }
        out.SetPerspective(fov, aspect, nearPlane, farPlane);
        // Written after SetPerspective so that the shift is not overwritten. The clip range is 2
        // wide, hence the factor: a shift of 0.5 moves the image by 1, half the view.
        out.Get(0, 2) = 2.0f * shift.x;
        out.Get(1, 2) = 2.0f * shift.y;
    }

    // Clips to the area from 0 to width and height. A rectangle at x = -10 with width 50 becomes x
    // = 0 with width 40; one that lies wholly outside gets size 0, not a negative one.
    Rectf IntersectWithTarget(const Rectf& rect, float width, float height)
    {
        const float left = std::max(rect.x, 0.0f);
        const float bottom = std::max(rect.y, 0.0f);
        const float right = std::min(rect.x + rect.width, width);
        const float top = std::min(rect.y + rect.height, height);
        return Rectf(left, bottom, std::max(right - left, 0.0f), std::max(top - bottom, 0.0f));
    }
}

// ---------------------------------------------------------------------------
// Life cycle

Camera::Camera(MemLabelId label)
    : Behaviour(label),
      m_CullingInProgress(false),
      m_RenderInProgress(false),
      m_OnDemandRenderInProgress(false),
      m_StereoEyeInProgress(false),
      m_AddedToManager(false)
{
    // The fields set from here to the Reset call are mostly ones that Reset does not touch, so
    // resetting a camera later keeps its masks, layer distances and stereo state.
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_EventMask = 0xFFFFFFFFu;
    m_AllowDynamicResolution = false;
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
    // While the implicit flags are true the matrices are derived from the transform and lens, so
    // the stored ones need no starting value.
    m_ImplicitWorldToCamera = true;
    m_ImplicitCullingMatrix = true;
    m_ImplicitAspect = true;
    m_StereoViewMatricesExplicit = false;
    m_StereoProjectionsImplicit = true;
    m_UseNonJitteredProjection = false;
    m_StereoUseNonJitteredProjection[0] = m_StereoUseNonJitteredProjection[1] = false;
    // Zero stands for no distance of its own; planar layer culling then uses the far clip
    // distance.
    std::fill(m_LayerFarDistances, m_LayerFarDistances + kCullingLayerCount, 0.0f);
    m_LayerFarDistancesSpherical = false;
    m_WantedDepthTextures = 0;
    m_CameraKind = 1;
    m_OverrideShaderTag = 0;
    m_CurrentTargetTexture = 0;
    std::fill(m_ColorSurfaces, m_ColorSurfaces + kMaxCameraColorTargets, CameraRenderSurface(0));
    std::fill(m_TargetTextures, m_TargetTextures + kMaxCameraColorTargets, 0);
    // One colour slot counts even when it is empty, the same state that SetTargetTexture leaves
    // behind.
    m_ColorSurfaceCount = 1;
    m_DepthSurface = 0;
    m_TargetBuffersExplicit = false;
    m_FittedFieldOfView = 60.0f;
    m_FittedLensShift = Vector2f(0.0f, 0.0f);
    m_Velocity = Vector3f(0, 0, 0);
    m_LastPosition = Vector3f(0, 0, 0);
    // The camera owns the render loop holder and the shadow map cache; the destructor gives both
    // back.
    m_RenderLoop = new CameraRenderLoopHolder();
    m_ShadowMapCache = CameraShadowMapCache::Create();
    m_StereoSinglePassMode = 0;
    m_StereoKeywords = 0;
    // Also marks the projections dirty, so they are first computed when they are read.
    Reset();
    AllCameras().push_back(this);
}

Camera::~Camera()
{
    delete m_RenderLoop;
    CameraShadowMapCache::Destroy(m_ShadowMapCache);
    // A camera destroyed without its clean-up still leaves the list.
    dynamic_array<Camera*>& all = AllCameras();
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i] == this)
        {
            // The last entry fills the gap, which avoids shifting the list and also works when
            // this camera is itself the last one.
            all[i] = all.back();
            all.pop_back();
            break;
        }
    }
}

// Gives the lens, viewport, clearing and display settings their defaults. The target texture, the
// culling mask and an explicit world-to-camera matrix stay as they are.
void Camera::Reset()
{
    Behaviour::Reset();
    m_SensorSize = Vector2f(36.0f, 24.0f);
    m_LensShift = Vector2f(0.0f, 0.0f);
    m_FocalLength = 50.0f;
    m_GateFitMode = kGateFitHorizontal;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_ImplicitSkyboxProjection = true;
    m_BackGroundColor = kDefaultBackground;
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUseGraphicsSettings;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_HDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    const GraphicsSettings* settings = GetGraphicsSettingsOrNull();
    // The graphics settings may not exist yet; sort mode 0 and the z axis then stand in.
    m_TransparencySortMode = settings != nullptr ? settings->GetTransparencySortMode() : 0;
    m_TransparencySortAxis = settings != nullptr ? settings->GetTransparencySortAxis() : Vector3f(0, 0, 1);
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kCameraClearSkybox;
    MarkProjectionsDirty();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
}

void Camera::CleanupBeforeDestroy()
{
    m_CommandBuffers = CameraEventCommandBuffers();
    // Data kept under this camera's instance ID in other systems is dropped before the base class
    // clean-up runs.
    m_ShadowMapCache->Clear();
    if (LODGroupManager* lod = GetLODGroupManager())
        lod->RemoveCamera(GetInstanceID());
    GetPerCameraIntermediateRenderers().RemoveCamera(GetInstanceID());
    // Leaving the list here keeps the release callbacks below from reaching a camera that is being
    // torn down. The destructor's own search then finds nothing.
    dynamic_array<Camera*>& all = AllCameras();
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i] == this)
        {
            all[i] = all.back();
            all.pop_back();
            break;
        }
    }
    Behaviour::CleanupBeforeDestroy();
}

void Camera::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // A camera already in the manager is taken out and added again, so that the manager files it
    // by the values just loaded.
    if ((mode & 1) == 0 && m_AddedToManager)
    {
        RemoveFromManager();
        AddToManager();
    }
    // Needed besides the next call, which marks nothing when the aspect was set explicitly.
    MarkProjectionsDirty();
    ResetImplicitAspect();
}

void Camera::AddToManager()
{
    m_AddedToManager = true;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(*this);
    ResetImplicitAspect();
    // The velocity is measured from this position, so the first TrackVelocity after adding does
    // not report a jump from an old place.
    if (const Transform* transform = GetTransformPtr())
        m_LastPosition = transform->GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    // Comes after the aspect update because it reads the projection matrix.
    InitViewProjectionHistory();
}

void Camera::RemoveFromManager()
{
    // The queued intermediate renderers are cleared even when there is no manager to leave.
    GetPerCameraIntermediateRenderers().ClearCamera(GetInstanceID(), 0);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(*this);
    m_AddedToManager = false;
}

// Brings loaded or edited values into usable ranges. The order matters: far is checked against the
// corrected near, and the field of view is clamped after the physical lens may have rewritten it.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp<int32_t>(m_RenderingPath, kRenderPathUseGraphicsSettings, kRenderPathDeferredShading);
    // Only a perspective view needs a positive near distance; an orthographic one may start at or
    // behind the camera.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // With near at 0.01 and far at 0, far becomes 0.02, so the depth range never collapses.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    if (m_Orthographic)
    {
        // An orthographic camera loses an explicit projection here but keeps the physical mode.
        if (m_ProjectionMatrixMode != kProjectionPhysical)
            m_ProjectionMatrixMode = kProjectionImplicit;
        m_ImplicitSkyboxProjection = true;
    }
    if (IsPhysicalMode())
    {
        // Both sizes are used as divisors in the gate fit, so neither may be zero.
        m_SensorSize.x = std::max(m_SensorSize.x, 0.1f);
        m_SensorSize.y = std::max(m_SensorSize.y, 0.1f);
        ResetImplicitAspect();
        ApplyFocalLengthToFieldOfView();
    }
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        m_ImplicitSkyboxProjection = true;
    m_FieldOfView = std::clamp(m_FieldOfView, kMinFieldOfView, kMaxFieldOfView);
    MarkProjectionsDirty();
}

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order, the names and the Align calls make up the stored form, so changing any of them
    // changes how existing data is read. Names with spaces, such as "near clip plane", are stored
    // names and do not follow the member names.
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_ProjectionMatrixMode, "m_projectionMatrixMode");
    transfer.Align();
    transfer.Transfer(m_SensorSize, "m_SensorSize");
    transfer.Transfer(m_LensShift, "m_LensShift");
    transfer.Transfer(m_GateFitMode, "m_GateFitMode");
    transfer.Transfer(m_FocalLength, "m_FocalLength", kFieldMetaNotBindable);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kFieldMetaNotBindable);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath", kFieldMetaNotBindable);
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kFieldMetaNotBindable);
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_AllowDynamicResolution, "m_AllowDynamicResolution", kFieldMetaNotBindable);
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

namespace
{
    // Command buffers name the rendering camera's textures by built-in type.
    bool FillCommandBufferBuiltinTargets(RenderTexture** targets)
    {
        // Without a current camera the array is left unwritten and the result is false; otherwise
        // each type gets an entry, which may be null.
        RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        for (int32_t type = 0; type < kCommandBufferBuiltinCount; ++type)
            targets[type] = camera->GetTextureForBuiltinType(type);
        return true;
    }
}

void Camera::InitializeClass()
{
    // The rename "is ortho graphic" -> "orthographic" is in the engine's
    // rename table.
    RegisterCameraAnimationBindings();
    InstallCameraRenderTargetReleaseChecks();
    SetCommandBufferBuiltinTargetsQuery(&FillCommandBufferBuiltinTargets);
}

// Takes back what InitializeClass installed. The query goes to null so that command buffers stop
// calling into the camera code.
void Camera::CleanupClass()
{
    UnregisterCameraAnimationBindings();
    RemoveCameraRenderTargetReleaseChecks();
    SetCommandBufferBuiltinTargetsQuery(nullptr);
}

RenderTexture* Camera::GetTextureForBuiltinType(int32_t type) const
{
    // Types 2 to 4 are this camera's target, depth and depth-normals textures; other types come
    // from the camera stack's cache.
    switch (type)
    {
        case 2:
        {
            // Looked up by ID at each call and checked for its type, so a target that is gone or
            // is no render texture gives null instead of a bad cast.
            Object* target = m_CurrentTargetTexture != 0 ? FindObjectInRegistry(m_CurrentTargetTexture) : nullptr;
            return target != nullptr && target->Is<RenderTexture>() ? static_cast<RenderTexture*>(target) : nullptr;
        }
        case 3: return GetCameraDepthTexture(*this);
        case 4: return GetCameraDepthNormalsTexture(*this);
        default:
        {
            // The stack is the manager's current one, not one looked up from this camera.
            const RenderManager* manager = GetRenderManagerPtr();
            const CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
            return stack != nullptr ? stack->GetCachedBuiltinTexture(type) : nullptr;
        }
    }
}

const dynamic_array<Camera*>& Camera::GetAllCameras() { return AllCameras(); }

const Transform* Camera::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
}

// ---------------------------------------------------------------------------
// Matrices

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    // View space looks down negative z, so z is flipped after the transform's inverse: a point 5
    // units in front gets view z = -5. Scale is left out, so scaling the object does not distort
    // the view. Without a transform only the flip remains.
    if (m_ImplicitWorldToCamera)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Transform* transform = GetTransformPtr();
        m_WorldToCameraMatrix = transform != nullptr ? flip * transform->GetWorldToLocalMatrixNoScale() : flip;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    // A full inverse, because a matrix given to SetWorldToCameraMatrix need not be a plain
    // rotation and translation.
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

void Camera::ComputeProjection(Matrix4x4f& out) const
{
    // The physical mode is tested first, so it wins when the orthographic flag is set as well. In
    // the orthographic case size 5 with aspect 2 covers -10 to 10 across and -5 to 5 up.
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        CalculatePhysicalProjection(out, m_SensorSize, m_LensShift, m_GateFitMode, m_FocalLength, m_NearClip, m_FarClip,
                                    m_AspectRatio);
    else if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize,
                     m_OrthographicSize, m_NearClip, m_FarClip);
    else
        out.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClip, m_FarClip);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // The matrix is rebuilt only on the first read after a change. In explicit mode the stored
    // matrix is kept and just the flag is cleared. The returned reference is to the cache, so its
    // contents change with a later rebuild.
    if (m_DirtyProjection)
    {
        if (m_ProjectionMatrixMode != kProjectionExplicit)
            ComputeProjection(m_ProjectionMatrix);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetSkyboxProjection() const
{
    // The sky has its own matrix and dirty flag, because an explicit oblique projection is not
    // taken over for it.
    if (m_ImplicitSkyboxProjection && m_DirtySkyboxProjection)
    {
        ComputeProjection(m_SkyboxProjectionMatrix);
        m_DirtySkyboxProjection = false;
    }
    return m_SkyboxProjectionMatrix;
}

void Camera::GetSkyProjection(Matrix4x4f& out, float nearPlane) const
{
    // Works on a copy, so the cached sky projection keeps its own depth range.
    out = GetSkyboxProjection();
    out.AdjustDepthRange(nearPlane, m_FarClip);
}

Matrix4x4f Camera::GetViewProjectionMatrix() const
{
    // The view matrix stands on the right because it is applied to the point first.
    m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
    return m_WorldToClipMatrix;
}

const Matrix4x4f& Camera::GetCullingMatrix() const
{
    // Derived again at each call while implicit, so it follows a moving camera without a dirty
    // flag.
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetViewProjectionMatrix();
    return m_CullingMatrix;
}

const Matrix4x4f& Camera::GetNonJitteredProjectionMatrix() const
{
    return m_UseNonJitteredProjection ? m_NonJitteredProjection : GetProjectionMatrix();
}

Matrix4x4f Camera::GetEyeViewMatrix(int eye) const
{
    // Both eyes share the camera's own view matrix unless stereo matrices were given.
    return m_StereoViewMatricesExplicit ? m_StereoViewMatrices[eye] : GetWorldToCameraMatrix();
}

Matrix4x4f Camera::GetEyeProjectionMatrix(int eye) const
{
    return m_StereoProjectionsImplicit ? GetProjectionMatrix() : m_StereoProjectionMatrices[eye];
}

Matrix4x4f Camera::GetEyeViewProjectionMatrix(int eye) const { return GetEyeProjectionMatrix(eye) * GetEyeViewMatrix(eye); }

bool Camera::IsProjectionOblique() const { return IsObliqueMatrix(GetProjectionMatrix()); }

float Camera::GetProjectionNear() const
{
    // In this mode the matrix is built from the clip distances, so nothing has to be extracted.
    if (m_ProjectionMatrixMode == kProjectionImplicit)
        return m_NearClip;
    const Matrix4x4f& p = GetProjectionMatrix();
    // A lens shift or an oblique plane leaves values off the diagonal; the clip setting is
    // returned for those matrices.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && p.Get(r, c) != 0.0f)
                return m_NearClip;
    // The near plane is the sum of the matrix's last two rows, and dividing by its normal's length
    // gives a distance. With near n and far f, a perspective matrix has the normal length 2f / (f
    // - n) and the offset -2fn / (f - n), which gives n.
    const Vector3f n(p.Get(3, 0) + p.Get(2, 0), p.Get(3, 1) + p.Get(2, 1), p.Get(3, 2) + p.Get(2, 2));
    return -(p.Get(3, 3) + p.Get(2, 3)) / Magnitude(n);
}

float Camera::GetProjectionFar() const
{
    if (m_ProjectionMatrixMode == kProjectionImplicit)
        return m_FarClip;
    const Matrix4x4f& p = GetProjectionMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && p.Get(r, c) != 0.0f)
                return m_FarClip;
    // The far plane is the difference of the same two rows: 2fn / (f - n) divided by 2n / (f - n)
    // gives f.
    const Vector3f n(p.Get(3, 0) - p.Get(2, 0), p.Get(3, 1) - p.Get(2, 1), p.Get(3, 2) - p.Get(2, 2));
    return (p.Get(3, 3) - p.Get(2, 3)) / Magnitude(n);
}

// ---------------------------------------------------------------------------
// Rectangles, targets, rendering path

Rectf Camera::GetCameraTargetSize(bool /*stereo*/, bool /*scaled*/) const
{
    // A target texture that no longer resolves falls through to the screen size, and without a
    // screen manager the size is zero.
    if (m_CurrentTargetTexture != 0)
    {
        // No dynamic resolution on this platform: scaled and stored agree.
        if (const Texture* texture = PPtr<Texture>(m_CurrentTargetTexture).ResolveChecked())
            return Rectf(0.0f, 0.0f, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
        return Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
    return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

Rectf Camera::GetCameraRect(bool scaled) const
{
    const Rectf target = GetCameraTargetSize(false, scaled);
    const Rectf& v = m_NormalizedViewPortRect;
    // The viewport is a fraction of the target. On 1920 x 1080, x = 0.5 with width 1 gives 960 and
    // 1920, which is then cut to a width of 960.
    const Rectf rect(target.width * v.x, target.height * v.y, target.width * v.width, target.height * v.height);
    return IntersectWithTarget(rect, target.width, target.height);
}

Rectf Camera::GetPixelRectRounded(bool scaled) const
{
    const Rectf r = GetCameraRect(scaled);
    // The edges are rounded, not the size, so that neighbouring viewports meet. Halves of a 101
    // pixel target share the edge at 51 and get widths of 51 and 50.
    const float left = std::floor(r.x + 0.5f);
    const float bottom = std::floor(r.y + 0.5f);
    const float right = std::floor(r.x + r.width + 0.5f);
    const float top = std::floor(r.y + r.height + 0.5f);
    return Rectf(left, bottom, right - left, top - bottom);
}

bool Camera::CanRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    // The viewport lies wholly beside the target, so there would be no pixel to draw.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // A perspective view needs a near distance above zero and an angle that is not zero; an
    // orthographic one needs only a size that is not zero.
    if (!m_Orthographic)
        return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
    return std::fabs(m_OrthographicSize) >= 0.000001f;
}

int32_t Camera::ResolveRenderingPath() const
{
    int32_t path = m_RenderingPath;
    // The project's setting is resolved first so that it passes the same fallback checks as a path
    // set on the camera.
    if (path == kRenderPathUseGraphicsSettings)
    {
        GraphicsSettings* settings = GetGraphicsSettingsOrNull();
        path = settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).renderingPath : kRenderPathForward;
    }
    if (path == kRenderPathLegacyDeferred && !GetGraphicsCaps().hasDeferredLighting)
        return kRenderPathForward;
    if (path == kRenderPathDeferredShading && !GetGraphicsCaps().hasDeferredShading)
        return kRenderPathForward;
    // Even on a capable device, an orthographic or oblique projection takes the forward path.
    if (IsDeferredRenderingPath(path) && (m_Orthographic || IsProjectionOblique()))
        return kRenderPathForward;
    return path;
}

bool Camera::TargetIsDynamicallyScaled() const
{
    // The device reports no dynamic resolution on this platform.
    return false;
}

void Camera::ResetImplicitAspect()
{
    // An aspect given through SetAspect stays until RestoreImplicitAspect.
    if (!m_ImplicitAspect)
        return;
    const Rectf rect = GetCameraRect(false);
    // A target or viewport without height gives 1 instead of a division by zero; 1920 x 1080 gives
    // 1.778.
    m_AspectRatio = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionsDirty();
    // The gate fit depends on the aspect, so the fitted values have to follow it.
    if (IsPhysicalMode())
        ApplyGateFit();
}

void Camera::SetTargetTexture(int32_t textureID)
{
    const CameraRenderSurface none = 0;
    // An empty surface in one colour slot replaces whatever SetTargetBuffers had set.
    AssignTargets(textureID, 1, &none, 0, &textureID);
    // Cleared here and not in AssignTargets, which may return early when nothing changes.
    m_TargetBuffersExplicit = false;
}

void Camera::SetTargetBuffers(int32_t count, const CameraRenderSurface* colors, CameraRenderSurface depth)
{
    // All zero: explicit buffers come without texture IDs, and the target texture is cleared along
    // with them.
    const int32_t textures[kMaxCameraColorTargets] = {};
    AssignTargets(0, count, colors, depth, textures);
    m_TargetBuffersExplicit = true;
}

void Camera::AssignTargets(int32_t textureID, int32_t count, const CameraRenderSurface* colors,
                           CameraRenderSurface depth, const int32_t* textures)
{
    count = std::clamp(count, 0, kMaxCameraColorTargets);
    // A texture is identified by its ID alone. ID 0 stands both for the screen and for explicit
    // buffers, so there the surfaces must match as well before the call can be skipped.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool same = depth == m_DepthSurface && count == m_ColorSurfaceCount;
        for (int32_t i = 0; same && i < count; ++i)
            same = colors[i] == m_ColorSurfaces[i];
        if (textureID != 0 || same)
            return;
    }
    m_TargetTexture.SetInstanceID(textureID);
    m_CurrentTargetTexture = textureID;
    for (int32_t i = 0; i < kMaxCameraColorTargets; ++i)
    {
        // Slots beyond the count are emptied so that no surface of the previous target stays
        // behind.
        m_ColorSurfaces[i] = i < count ? colors[i] : 0;
        m_TargetTextures[i] = i < count ? textures[i] : 0;
    }
    m_ColorSurfaceCount = count;
    m_DepthSurface = depth;
    // Runs once the current target is set, because the aspect is read from that target's size.
    ResetImplicitAspect();
    if (m_AddedToManager)
    {
        // Re-adding moves the camera between the on- and off-screen lists.
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::OnRenderSurfaceReleased(CameraRenderSurface surface, int32_t textureID)
{
    for (Camera* camera : AllCameras())
    {
        bool uses = (textureID != 0 && camera->m_TargetTexture.GetInstanceID() == textureID) ||
                    camera->m_ColorSurfaces[0] == surface || camera->m_DepthSurface == surface;
        for (int32_t i = 0; !uses && i < camera->m_ColorSurfaceCount; ++i)
            uses = camera->m_ColorSurfaces[i] == surface;
        // With neither a surface nor a texture named, the empty slots of a camera would count as a
        // match.
        if (surface == 0 && textureID == 0)
            uses = false;
        if (!uses)
            continue;
        // Worked out before the slots are cleared, since the test looks for the released surface
        // in them.
        const bool wasExplicit = camera->m_TargetBuffersExplicit &&
                                 (camera->m_DepthSurface == surface ||
                                  std::find(camera->m_ColorSurfaces, camera->m_ColorSurfaces + camera->m_ColorSurfaceCount,
                                            surface) != camera->m_ColorSurfaces + camera->m_ColorSurfaceCount);
        // Back to one empty colour slot and no depth surface, so the camera no longer refers to
        // the released surface.
        camera->m_ColorSurfaces[0] = 0;
        camera->m_DepthSurface = 0;
        camera->m_ColorSurfaceCount = 1;
        if (textureID != 0 && camera->m_CurrentTargetTexture == textureID)
            camera->m_CurrentTargetTexture = 0;
        if (wasExplicit && camera->m_TargetTexture.GetInstanceID() == 0 && camera->GetEnabled())
            WarningStringWithInstanceID(
                FormatString("Releasing a render texture which is being used as a camera target (via "
                             "Camera.SetTargetBuffers) for camera with name '%s'.",
                             camera->GetName())
                    .c_str(),
                camera->GetInstanceID());
    }
}

void Camera::OnRenderTextureReleased(int32_t textureID)
{
    // ID 0 means no target texture and would match the cameras that have none.
    if (textureID == 0)
        return;
    for (size_t i = 0; i < AllCameras().size(); ++i)
    {
        Camera* camera = AllCameras()[i];
        if (camera->m_TargetTexture.GetInstanceID() != textureID)
            continue;
        // Sends the camera back to the screen, which also updates its aspect and its place in the
        // manager.
        camera->SetTargetTexture(0);
        if (camera->GetEnabled())
            ErrorStringWithInstanceID("Releasing render texture that is set as Camera.targetTexture!",
                                      camera->GetInstanceID());
    }
}

// ---------------------------------------------------------------------------
// Setters

void Camera::SetNear(float value)
{
    // Stored as given. CheckConsistency corrects the range, and until then CanRender refuses a far
    // distance that is not beyond near.
    m_NearClip = value;
    MarkProjectionsDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionsDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionsDirty();
}

void Camera::SetOrthographic(bool value)
{
    // An unchanged value returns before the mode is touched, so an explicit or physical projection
    // survives it.
    if (value == m_Orthographic)
        return;
    m_Orthographic = value;
    m_ProjectionMatrixMode = kProjectionImplicit;
    MarkProjectionsDirty();
}

void Camera::SetFieldOfView(float degrees)
{
    // No eye device controls the field of view on this platform.
    m_FieldOfView = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
    MarkProjectionsDirty();
    // The inverse of the lens formula, which keeps focal length and angle in step: 60 degrees on a
    // 24 high sensor gives 12 / tan(30) = 20.8.
    if (IsPhysicalMode())
        m_FocalLength = (m_SensorSize.y * 0.5f) / std::tan(m_FieldOfView * 0.5f * float(M_PI) / 180.0f);
}

void Camera::SetFieldOfViewForScript(float degrees)
{
    // In physical mode the focal length rules the angle, so the script's value is ignored.
    if (!IsPhysicalMode())
        SetFieldOfView(degrees);
}

float Camera::GetFieldOfViewForScript() const
{
    // Taken from the sensor's height and focal length alone, without the gate fit: 24 and 50 give
    // about 27 degrees.
    if (IsPhysicalMode())
        return std::atan(m_SensorSize.y * 0.5f / m_FocalLength) * kRadToDegTimesTwo;
    return m_FieldOfView;
}

void Camera::SetAspect(float aspect)
{
    m_AspectRatio = aspect;
    // From now on changes of viewport or target no longer alter the aspect.
    m_ImplicitAspect = false;
    MarkProjectionsDirty();
    if (IsPhysicalMode())
        ApplyGateFit();
}

void Camera::RestoreImplicitAspect()
{
    m_ImplicitAspect = true;
    ResetImplicitAspect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    ResetImplicitAspect();
    if (IsPhysicalMode())
        ApplyFocalLengthToFieldOfView();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // Moving the transform no longer changes the view. ExtractCullingPlanes also reads this flag
    // and then, unless forced, keeps the planes of the matrix.
    m_ImplicitWorldToCamera = false;
}

void Camera::ResetWorldToCameraMatrix() { m_ImplicitWorldToCamera = true; }

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionMatrixMode = kProjectionExplicit;
    // The given matrix is already current, so nothing has to be rebuilt.
    m_DirtyProjection = false;
    // A tilted near plane is of no use to the sky, so an oblique matrix leaves the sky projection
    // as it was.
    if (!IsObliqueMatrix(matrix))
    {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjection = false;
    }
}

void Camera::RestoreImplicitProjection()
{
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_ImplicitSkyboxProjection = true;
    MarkProjectionsDirty();
}

void Camera::SetPhysicalMode(bool on)
{
    if (on)
    {
        if (IsPhysicalMode())
            return;
        m_ProjectionMatrixMode = kProjectionPhysical;
        // The physical projection is a perspective one, so the orthographic flag is dropped.
        m_Orthographic = false;
        MarkProjectionsDirty();
        // The field of view now follows from the focal length. Switching back to implicit keeps
        // that angle instead of bringing back the earlier one.
        ApplyFocalLengthToFieldOfView();
    }
    else if (IsPhysicalMode())
    {
        m_ProjectionMatrixMode = kProjectionImplicit;
        MarkProjectionsDirty();
    }
}

void Camera::SetFocalLength(float millimetres)
{
    // Outside physical mode the value is only stored; it is clamped and applied once that mode is
    // switched on.
    m_FocalLength = millimetres;
    if (IsPhysicalMode())
        ApplyFocalLengthToFieldOfView();
}

void Camera::ApplyGateFit()
{
    // The fitted values are kept apart from m_LensShift, so each new fit starts from the lens as
    // set and corrections do not pile up.
    m_FittedLensShift = m_LensShift;
    const float g = m_AspectRatio * m_SensorSize.y / m_SensorSize.x;
    if ((m_GateFitMode == kGateFitFill && g > 1.0f) || m_GateFitMode == kGateFitHorizontal ||
        (g < 1.0f && m_GateFitMode == kGateFitOverscan))
    {
        // The same horizontal fit as in CalculatePhysicalProjection: 36 x 24 at focal length 50
        // and 16:9 gives about 22.9 degrees.
        m_FittedFieldOfView = std::atan(m_SensorSize.x / m_AspectRatio * 0.5f / m_FocalLength) * kRadToDegTimesTwo;
        m_FittedLensShift.y = m_LensShift.y * g;
    }
    else
    {
        m_FittedLensShift.x = m_LensShift.x / g;
        m_FittedFieldOfView = std::atan(m_SensorSize.y * 0.5f / m_FocalLength) * kRadToDegTimesTwo;
    }
}

void Camera::ApplyFocalLengthToFieldOfView()
{
    const float b = m_SensorSize.y * 0.5f;
    // The limits are the focal lengths at which the angle reaches 179 and 0.00001 degrees. For a
    // 24 high sensor b is 12, so the shortest is 12 / 114.588 = 0.105.
    m_FocalLength = std::clamp(m_FocalLength, b / 114.58831f, b / 8.726646e-8f);
    m_FieldOfView = std::atan(b / m_FocalLength) * kRadToDegTimesTwo;
    MarkProjectionsDirty();
    // Comes last because the fit divides by the focal length just clamped.
    ApplyGateFit();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // A camera in use is added again so that the manager sees the new depth; otherwise the value
    // waits for the next AddToManager.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled() && m_AddedToManager)
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetLayerCullDistances(const float distances[kCullingLayerCount])
{
    std::copy(distances, distances + kCullingLayerCount, m_LayerFarDistances);
}

void Camera::SetReplacementShader(int32_t shaderID, int32_t tagID)
{
    // Kept as an ID. RunCulling uses it only when the request brings no replacement shader and
    // this one still resolves.
    m_OverrideShader.SetInstanceID(shaderID);
    m_OverrideShaderTag = tagID;
}

void Camera::TrackVelocity()
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // Distance over time: 0.5 units at an inverse delta time of 50 gives 25 per second. Without a
    // time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;
}

void Camera::InitViewProjectionHistory()
{
    m_CurrentViewProjection = GetProjectionMatrix() * GetWorldToCameraMatrix();
    // Both start equal, so the first frame shows no camera motion.
    m_PreviousViewProjection = m_CurrentViewProjection;
}

// Has to run before the current matrix is replaced, or the old one is lost.
void Camera::StorePreviousViewProjection() { m_PreviousViewProjection = m_CurrentViewProjection; }

Camera::SavedMatrices Camera::SaveMatrices() const
{
    SavedMatrices saved;
    // The getters bring stale matrices up to date before they are copied.
    saved.worldToCamera = GetWorldToCameraMatrix();
    saved.projection = GetProjectionMatrix();
    saved.skyboxProjection = GetSkyboxProjection();
    saved.implicitWorldToCamera = m_ImplicitWorldToCamera;
    saved.projectionMode = m_ProjectionMatrixMode;
    saved.implicitSkyboxProjection = m_ImplicitSkyboxProjection;
    return saved;
}

void Camera::RestoreMatrices(const SavedMatrices& saved)
{
    m_WorldToCameraMatrix = saved.worldToCamera;
    m_ProjectionMatrix = saved.projection;
    m_SkyboxProjectionMatrix = saved.skyboxProjection;
    m_ImplicitWorldToCamera = saved.implicitWorldToCamera;
    m_ProjectionMatrixMode = saved.projectionMode;
    m_ImplicitSkyboxProjection = saved.implicitSkyboxProjection;
    // Matrices in implicit modes are rebuilt from the camera's present settings, while explicit
    // ones keep the restored values, because the getters do not recompute those.
    MarkProjectionsDirty();
}

bool Camera::ApplyStereoKeywords(uint32_t renderFlags)
{
    // Render flags: 0x2 single pass, 0x100 instancing, 0x200 multiview.
    if (renderFlags & 0x2)
        m_StereoSinglePassMode = 1;
    else if (renderFlags & 0x100)
        m_StereoSinglePassMode = 2;
    else if (renderFlags & 0x200)
        m_StereoSinglePassMode = 1;
    else
        return false;
    // All the matching bits are kept, though only the first decides the mode: flags 0x102 give
    // mode 1 and keywords 0x102. With none of the bits set, the earlier state stays.
    m_StereoKeywords = renderFlags & (0x2 | 0x100 | 0x200);
    return true;
}

void Camera::RemoveStereoKeywords(uint32_t /*renderFlags*/)
{
    if (m_StereoSinglePassMode != 0)
    {
        m_StereoSinglePassMode = 0;
        m_StereoKeywords = 0;
    }
}

// ---------------------------------------------------------------------------
// Culling

float Camera::GetViewWidthAtDistance(float distance) const
{
    // The width is the same at every distance: size 5 with aspect 1.6 gives 16.
    if (m_Orthographic)
        return 2.0f * m_OrthographicSize * m_AspectRatio;
    // Grows with the distance: 60 degrees, distance 10 and aspect 1 give 2 * 10 * tan(30) = 11.5.
    return 2.0f * distance * std::tan(GetEffectiveFieldOfView() * 0.5f * float(M_PI) / 180.0f) * m_AspectRatio;
}

void Camera::ExtractCullingPlanes(Plane planes[6], const Matrix4x4f& cullingMatrix, float& baseDistance, bool force,
                                  float farDistance) const
{
    // Gives all six planes from the matrix. For an implicit view or a forced call, near and far
    // are then rebuilt from distances, so that a caller can pass a shorter far distance than the
    // matrix has.
    ExtractProjectionPlanes(cullingMatrix, planes);
    if (!m_ImplicitWorldToCamera && !force)
    {
        // Chosen so that baseDistance plus the far distance gives back the extracted far plane.
        baseDistance = planes[5].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Transform* transform = GetTransformPtr();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // The camera's z axis points backwards. It is brought to length 1, or to zero when it is too
    // short to divide by.
    Vector3f b = cameraToWorld.GetAxisZ();
    const float length = Magnitude(b);
    b = length > 0.00001f ? b / length : Vector3f(0, 0, 0);
    const float pb = Dot(p, b);
    // With the camera at z = 10 looking along +z, b is (0, 0, -1) and pb is -10. Near 0.3 keeps
    // points with z >= 10.3, far 1000 keeps z <= 1010, and baseDistance becomes 10.
    planes[4] = Plane(-b, pb - m_NearClip);
    planes[5] = Plane(b, -pb + farDistance);
    baseDistance = -pb;
}

bool Camera::FillCullingParameters(CameraCullingParameters& out) const
{
    // Nothing has been written to the output at this point.
    if (!CanRender())
        return false;
    out.noValue = -1.0f;

    // The base fill.
    const Transform* transform = GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Matrix4x4f cullingMatrix = GetCullingMatrix();
    out.baseWorldToClip = cullingMatrix;
    out.basePosition = position;
    out.position = position;
    float base = 0.0f;
    Plane planes[6];
    ExtractCullingPlanes(planes, cullingMatrix, base, false, m_FarClip);
    out.lodParameters.cameraPosition = position;
    out.lodParameters.fieldOfView = GetEffectiveFieldOfView();
    out.lodParameters.orthographic = m_Orthographic;
    out.lodParameters.orthoSize = m_OrthographicSize;
    // A stored rectangle can be anything: a height that is not a number or
    // beyond the integers counts as none instead of an undefined conversion.
    const float pixelHeight = GetCameraRect(false).height;
    out.lodParameters.cameraPixelHeight =
        std::isfinite(pixelHeight) && std::fabs(pixelHeight) < 2.0e9f ? int32_t(pixelHeight) : 0;
    SetCullingPlanes(out, out.lodParameters, m_CullingMask.m_Bits, uint64_t(1) << 63, planes, 6);
    out.cameraPlaneNormal = planes[5].normal;
    if (m_LayerFarDistancesSpherical)
    {
        // Spherical distances are measured from the camera itself, so they are copied without the
        // plane offset.
        std::copy(m_LayerFarDistances, m_LayerFarDistances + kCullingLayerCount, out.layerCullDistances);
        out.layerCullType = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < kCullingLayerCount; ++i)
        {
            // Planar distances become offsets of the far plane: with base 10, a layer distance of
            // 50 gives 60. Zero falls back to the far clip distance.
            const float d = m_LayerFarDistances[i] != 0.0f ? m_LayerFarDistances[i] : m_FarClip;
            out.layerCullDistances[i] = base + d;
        }
        out.layerCullType = kLayerCullPlanar;
    }

    out.cullFarDistance = m_FarClip;
    out.reserved = 0;
    out.flags |= kCullParamsLights | kCullParamsOption;
    out.cullingMaskAgain = m_CullingMask.m_Bits;
    out.cameraInstanceID = GetInstanceID();
    out.zero = 0;

    out.pixelRect = GetCameraRect(true);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // Negated because the camera-to-world z axis points behind the camera.
    Vector3f view = -cameraToWorld.GetAxisZ();
    const float viewLength = Magnitude(view);
    out.viewDirection = viewLength > 0.0f ? view / viewLength : view;
    // These come from the matrix and can differ from the clip settings stored next, for example
    // with an explicit projection.
    out.projectionNear = GetProjectionNear();
    out.projectionFar = GetProjectionFar();
    out.nearClip = m_NearClip;
    out.farClip = m_FarClip;
    // Without a gate fit the physical projection uses the sensor's aspect, and this has to agree
    // with it.
    out.aspect = (m_ProjectionMatrixMode == kProjectionPhysical && m_GateFitMode == kGateFitNone)
                     ? m_SensorSize.x / m_SensorSize.y
                     : m_AspectRatio;

    out.worldToCamera = GetWorldToCameraMatrix();
    out.worldToClip = GetViewProjectionMatrix();
    InvertMatrix4x4Full(out.worldToCamera, out.cameraToWorld);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(out.worldToClip, clipToWorld);

    if (transform != nullptr)
    {
        // World up is taken into camera space, loses its depth part and is turned back. The result
        // is perpendicular to the view direction and ignores the camera's roll.
        const Vector3f localUp = transform->InverseTransformDirection(Vector3f(0, 1, 0));
        out.up = Normalize(transform->TransformDirection(Vector3f(localUp.x, localUp.y, 0.0f)));
        out.forward = transform->TransformDirection(Vector3f(0, 0, 1));
        out.right = Normalize(Cross(out.up, out.forward));
        out.angles = QuaternionToEuler(transform->GetRotation(), RotationOrder(4));
    }
    out.cameraKind = m_CameraKind;
    out.cameraDepth = m_Depth;
    out.occlusionCulling = m_OcclusionCulling;
    out.farPlaneWidth = GetViewWidthAtDistance(m_FarClip);

    // Standard projection for the projection's own near and far.
    if (m_Orthographic)
        out.standardProjection.SetOrtho(-m_OrthographicSize * out.aspect, m_OrthographicSize * out.aspect,
                                        -m_OrthographicSize, m_OrthographicSize, out.projectionNear, out.projectionFar);
    else
        out.standardProjection.SetPerspective(GetEffectiveFieldOfView(), out.aspect, out.projectionNear,
                                              out.projectionFar);

    // A frustum that does not pass through the camera (oblique or custom)
    // culls with the standard one instead.
    bool throughCamera = true;
    // If the edges meet at the camera, a far corner is the near corner's offset times far / near,
    // about 3333 for 0.3 and 1000. Parallel orthographic edges generally fail this and take the
    // standard orthographic matrix.
    const float k = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4 && throughCamera; ++i)
    {
        Vector3f ends[2];
        for (int e = 0; e < 2; ++e)
        {
            const Vector4f c = clipToWorld.MultiplyVector4(Vector4f(kCorners[i][0], kCorners[i][1], e == 0 ? -1.0f : 1.0f, 1.0f));
            // A w close to zero has no finite point, so the origin is used instead of dividing.
            ends[e] = std::fabs(c.w) <= 1e-7f ? Vector3f(0, 0, 0) : Vector3f(c.x / c.w, c.y / c.w, c.z / c.w);
        }
        const Vector3f predicted = position + (ends[0] - position) * k;
        // Both sides are squared, so 0.01 allows a miss of a tenth of the edge's length: 10 units
        // on an edge of 100.
        throughCamera = SqrMagnitude(predicted - ends[1]) <= 0.01f * SqrMagnitude(ends[1] - ends[0]);
    }
    if (throughCamera)
    {
        out.cullingWorldToClip = out.worldToClip;
        out.clipToWorld = clipToWorld;
    }
    else
    {
        // The clip-to-world matrix is inverted again so that it belongs to the culling matrix
        // actually used.
        out.cullingWorldToClip = out.standardProjection * out.worldToCamera;
        InvertMatrix4x4Full(out.cullingWorldToClip, out.clipToWorld);
    }
    out.obliqueProjection = IsProjectionOblique();
    out.explicitProjection = m_ProjectionMatrixMode != kProjectionExplicit;

    // The shadowed range.
    const QualitySetting* quality = CurrentQualityOrNull();
    const GraphicsSettings* settings = GetGraphicsSettingsOrNull();
    // With a custom render pipeline that resolves, the quality level does not limit shadows: the
    // range is the full culling distance and casters are requested.
    if (settings != nullptr && settings->GetCustomRenderPipelineID() != 0 &&
        PPtr<Object>(settings->GetCustomRenderPipelineID()).Resolve() != nullptr)
    {
        out.shadowRange = out.cullFarDistance;
        out.flags |= kCullParamsShadowCasters;
    }
    else
    {
        // The nearer limit wins: far 1000 with a shadow distance of 150 gives 150.
        out.shadowRange = quality != nullptr ? std::min(out.cullFarDistance, quality->shadowDistance) : out.cullFarDistance;
        if (quality != nullptr && quality->shadows != 0)
            out.flags |= kCullParamsShadowCasters;
    }
    // With an implicit view matrix the far plane moves in to the shadow range, while the sides
    // stay those of the culling frustum.
    ExtractCullingPlanes(out.shadowCullPlanes, out.cullingWorldToClip, out.shadowPlaneValue, false, out.shadowRange);
    std::copy(out.shadowCullPlanes, out.shadowCullPlanes + 6, out.shadowCullPlanesCopy);

    std::copy(m_LayerFarDistances, m_LayerFarDistances + kCullingLayerCount, out.rawLayerCullDistances);
    out.layerCullSpherical = m_LayerFarDistancesSpherical;
    out.stereoWorldToClip[0] = GetEyeViewProjectionMatrix(0);
    out.stereoWorldToClip[1] = GetEyeViewProjectionMatrix(1);
    out.targetEye = m_TargetEye;
    return true;
}

void Camera::Cull(SceneCullResults& results, uint32_t extraFlags)
{
    CameraCullingRequest request;
    request.camera = this;
    request.flags = extraFlags | kCullFlagLights | kCullFlagOption | (m_OcclusionCulling ? kCullFlagOcclusion : 0u);
    RunCulling(request, results, true);
}

void Camera::CullForced(int32_t replacementShaderID, int32_t replacementTagID, SceneCullResults& results)
{
    CameraCullingRequest request;
    request.camera = this;
    request.replacementShaderID = replacementShaderID;
    // A tag has no meaning without its shader, so it is dropped then.
    request.replacementTagID = replacementShaderID != 0 ? replacementTagID : 0;
    // The force flag lets SendOnPreCull accept a disabled or inactive camera; CanRender still
    // applies.
    request.flags = kCullFlagForceEvenIfDisabled | kCullFlagLights | kCullFlagOption |
                    (m_OcclusionCulling ? kCullFlagOcclusion : 0u);
    RunCulling(request, results, true);
}

bool Camera::SendOnPreCull(const CameraCullingRequest& request)
{
    // The object's own components hear of the culling first, then the managed event.
    if (GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        GetGameObject().SendMessageAny(kMsgOnPreCull, data);
    }
    // The managed pre-cull event, once the managed core classes are there.
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().camera_FireOnPreCull)
    {
        const ScriptingObjectPtr managed = ScriptingWrapperForObject(this);
        if (managed.Get() != nullptr)
        {
            ScriptingInvocation invocation(method);
            invocation.AddObject(managed);
            invocation.Invoke(nullptr);
        }
    }
    // Checked after both callbacks, since either of them may have disabled the camera or
    // deactivated its object.
    const bool usable = GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && GetEnabled();
    return usable || (request.flags & kCullFlagForceEvenIfDisabled) != 0;
}

void Camera::RunCulling(const CameraCullingRequest& request, SceneCullResults& results, bool sendOnPreCull)
{
    // A pre-cull callback can ask the same camera to cull again. The flag stops that before the
    // results in progress are touched.
    if (m_CullingInProgress)
    {
        ErrorStringWithInstanceID(
            FormatString("Recursive culling with the same camera is not possible for camera with name '%s'.", GetName())
                .c_str(),
            GetInstanceID());
        return;
    }
    if (!CanRender())
        return;
    m_CullingInProgress = true;
    if (sendOnPreCull && !SendOnPreCull(request))
    {
        // Every way out after the flag is raised must lower it, or this camera could never cull
        // again.
        m_CullingInProgress = false;
        return;
    }

    // Occlusion data is not built on this platform.
    results.parameters = CameraCullingParameters();
    FillCullingParameters(results.parameters);
    results.handedThrough[0] = request.handedThrough[0];
    results.handedThrough[1] = request.handedThrough[1];
    results.cullLights = (request.flags & kCullFlagLights) != 0;
    results.cullOption = (request.flags & kCullFlagOption) != 0;
    results.stereo = (request.flags & kCullFlagStereo) != 0;
    // Resolved after the callbacks, so a path or projection they change is taken into account.
    results.renderingPath = ResolveRenderingPath();
    results.snapshot = CameraCullingSnapshot::FromCamera(*this, results.parameters);

    // Runs once the parameters and the snapshot are in the results.
    PrepareSceneCullResults(results, GetInstanceID());

    // The request's shader goes before the camera's own. A camera shader that no longer resolves
    // counts as none.
    if (request.replacementShaderID != 0)
    {
        results.replacementShaderID = request.replacementShaderID;
        results.replacementTagID = request.replacementTagID;
    }
    else if (m_OverrideShader.GetInstanceID() != 0 && PPtr<Object>(m_OverrideShader.GetInstanceID()).Resolve() != nullptr)
    {
        results.replacementShaderID = m_OverrideShader.GetInstanceID();
        results.replacementTagID = m_OverrideShaderTag;
    }
    else
    {
        results.replacementShaderID = 0;
        results.replacementTagID = 0;
    }

    if (results.cullLights)
    {
        const QualitySetting* quality = CurrentQualityOrNull();
        // Shadows reach no further than the camera sees, even when the quality level allows more.
        const float shadowDistance =
            quality != nullptr ? std::min(m_FarClip, quality->shadowDistance) : m_FarClip;
        SetupShadowCullData(results, quality != nullptr && quality->shadowProjection == 1, shadowDistance);
    }
    CullScene(results);
    // The jobs have to finish before the culling groups run and the results are marked complete.
    results.WaitForJobs();
    CullCullingGroups(GetCullingGroupList(), results.parameters, GetInstanceID());
    // Set last, so the early returns above never mark results as complete.
    results.complete = true;
    m_CullingInProgress = false;
}

// ---------------------------------------------------------------------------

void RegisterCameraType()
{
    // The two class functions are handed over as a pair, since the second takes back the hooks
    // that the first installs.
    RegisterTypeWithModule(Camera::s_TypeRecord, "Core", ProduceHelper<Camera>, &Camera::InitializeClass, nullptr,
                           &Camera::CleanupClass);
}
