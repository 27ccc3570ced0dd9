/*
 * Holds what one view of the scene needs and declares the steps from parameters to picture.
 * Setters store parameters, and MarkProjectionsDirty flags the two cached projections so that a
 * later const query can rebuild them. A culling pass is described by a CameraCullingRequest and
 * fills a SceneCullResults, which Render then takes, so culling has to come first. The serialized
 * target texture is kept apart from the target currently in use, so rendering can be redirected
 * without changing the saved setting. Callbacks can run in the middle of this path, and the
 * in-progress flags tell them which stage the camera is in.
 */
#pragma once

// The camera component: viewing parameters, the matrices derived from them
// (cached behind dirty flags), pixel rectangles, targets, and the entry into
// culling. Main thread only; culling jobs read the parameter record copied
// out of it, never the camera.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/BitField.h"
#include "Runtime/serialize/SerializeTraits.h"

// Tag types for the PPtr members below: they supply the class name of the referenced object
// without its full definition being included here.
struct RenderTextureReferenceType { static const char* GetClassStringStatic() { return "RenderTexture"; } };
struct CameraShaderReferenceType { static const char* GetClassStringStatic() { return "Shader"; } };
// These types appear below only as pointers, references or a declared return type, for which a
// forward declaration is enough. Code that calls GetRenderMatrices, which returns its struct by
// value, must have the full definition of CameraRenderMatrices in view.
class SceneCullResults;
class RenderTexture;
struct RenderSurfaceBase;
class Material;
class RenderNodeQueue;
class GameObject;
struct GlobalShaderState;
struct CameraRenderMatrices;

// Consecutive choices, not bits, in spite of the name. Depth is 3, which equals 1 | 2, so a test
// such as flags & 1 would take a depth-only clear for a skybox clear. Compare with == instead.
// Zero is not a named value.
enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

// Tells where the projection comes from. Only the physical value is tested in this header: it
// makes GetEffectiveFieldOfView return the fitted angle in place of the stored one.
enum CameraProjectionMode : int32_t
{
    kProjectionExplicit = 0,
    kProjectionImplicit = 1,
    kProjectionPhysical = 2,
};

// Chooses how a sensor of one aspect ratio is matched to a view of another. SetGateFit stores the
// number as given, without a range check.
enum CameraGateFit : int32_t
{
    kGateFitNone = 0,
    kGateFitVertical = 1,
    kGateFitHorizontal = 2,
    kGateFitFill = 3,
    kGateFitOverscan = 4,
};

// Real single-bit flags, unlike CameraClearFlags, so they combine with |: occlusion with stereo is
// 0x2 | 0x10 = 0x12, and each can be tested on its own.
enum CameraCullingFlags : uint32_t
{
    kCullFlagForceEvenIfDisabled = 0x1,
    kCullFlagOcclusion = 0x2,
    kCullFlagLights = 0x4,
    kCullFlagOption = 0x8,
    kCullFlagStereo = 0x10,
};

// A colour or depth surface the camera renders into (0: the back buffer).
typedef uintptr_t CameraRenderSurface;
// Sizes both m_ColorSurfaces and m_TargetTextures, so a valid index runs from 0 to 7 and a target
// count may not exceed 8.
inline constexpr int kMaxCameraColorTargets = 8;

// The input of one culling pass, handed by const reference to SendOnPreCull and RunCulling. The
// defaults ask for no replacement shader and set no flags. The camera pointer does not own the
// camera, which must outlive the request.
struct CameraCullingRequest
{
    class Camera* camera = nullptr;
    int32_t replacementShaderID = 0;
    int32_t replacementTagID = 0;
    uint32_t flags = 0;
    void* handedThrough[2] = {nullptr, nullptr};
};

// The per-camera holders of resources whose types arrive with the render
// loops; created empty.
struct CameraRenderLoopHolder
{
    // The camera's render loop, made on first use (RenderLoop.cpp).
    struct RenderLoop* loop = nullptr;
    CameraRenderLoopHolder() = default;
    // The holder keeps a raw pointer and has its own destructor. A copy would leave two
    // destructors dealing with the same loop, so copying is ruled out at compile time.
    CameraRenderLoopHolder(const CameraRenderLoopHolder&) = delete;
    CameraRenderLoopHolder& operator=(const CameraRenderLoopHolder&) = delete;
    // RenderLoop is only declared at this point, so the destructor's body belongs where the type
    // is complete; deleting through an incomplete type would not run the loop's own destructor
    // properly.
    ~CameraRenderLoopHolder();
};
struct CameraShadowMapCache;
// One counter per camera event, indexed from 0 to 24 and zero at the start.
struct CameraEventCommandBuffers
{
    static constexpr int kEventCount = 25;
    int32_t counts[kEventCount] = {};
};

// No member is guarded by a lock. Const queries are no exception to the main-thread rule, because
// they may rewrite the mutable matrices and dirty flags: two threads that only read could still
// race.
class Camera : public Behaviour
{
    DECLARE_RUNTIME_TYPE(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Camera(MemLabelId label);
    ~Camera() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The two overrides only forward, so the registration work stays in AddToManager and
    // RemoveFromManager, which other code can also call directly. IsAddedToManager reports the
    // recorded state.
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }
    void AddToManager();
    void RemoveFromManager();
    bool IsAddedToManager() const { return m_AddedToManager; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Matrices ---------------------------------------------------------------
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    // Returned by reference, unlike the by-value matrices around it. A caller that needs the value
    // to survive a later parameter change or query should copy it.
    const Matrix4x4f& GetProjectionMatrix() const;
    Matrix4x4f GetViewProjectionMatrix() const;
    const Matrix4x4f& GetCullingMatrix() const;
    void GetSkyProjection(Matrix4x4f& out, float nearPlane) const;
    const Matrix4x4f& GetSkyboxProjection() const;
    const Matrix4x4f& GetNonJitteredProjectionMatrix() const;
    Matrix4x4f GetEyeViewMatrix(int eye) const;
    Matrix4x4f GetEyeProjectionMatrix(int eye) const;
    Matrix4x4f GetEyeViewProjectionMatrix(int eye) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    bool IsProjectionOblique() const;
    bool IsWorldToCameraImplicit() const { return m_ImplicitWorldToCamera; }
    bool IsSkyboxProjectionImplicit() const { return m_ImplicitSkyboxProjection; }

    // Rectangles and targets ---------------------------------------------------
    Rectf GetCameraTargetSize(bool stereo, bool scaled) const;
    Rectf GetCameraRect(bool scaled) const;
    Rectf GetPixelRectRounded(bool scaled) const;
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    bool CanRender() const;
    int32_t ResolveRenderingPath() const;
    bool TargetIsDynamicallyScaled() const;
    // Constant on this platform, so a caller that branches on it takes the non-stereo path even
    // though the stereo separation, convergence and matrices are still stored.
    bool RendersInStereo() const { return false; }
    void SetTargetTexture(int32_t textureID);
    void SetTargetBuffers(int32_t count, const CameraRenderSurface* colors, CameraRenderSurface depth);
    // Describes the whole target in one call. Both colour arrays in the camera have a fixed size,
    // so count has to stay within kMaxCameraColorTargets.
    void AssignTargets(int32_t textureID, int32_t count, const CameraRenderSurface* colors, CameraRenderSurface depth,
                       const int32_t* textures);
    // This is the serialized setting, while GetCurrentTargetTextureID gives the target in use. The
    // two can differ for as long as a render is redirected.
    int32_t GetTargetTextureID() const { return m_TargetTexture.GetInstanceID(); }
    int32_t GetCurrentTargetTextureID() const { return m_CurrentTargetTexture; }
    // The texture a command buffer names by built-in type: 2 the current
    // target, 3 the depth texture, 4 the depth-normals texture, any other the
    // current camera stack's; null when there is none.
    RenderTexture* GetTextureForBuiltinType(int32_t type) const;
    // The index is not checked. It must lie within 0 to 7, and the entries in use are those below
    // GetColorSurfaceCount. A result of 0 is a valid answer, the back buffer, and not an error.
    CameraRenderSurface GetColorSurface(int index) const { return m_ColorSurfaces[index]; }
    CameraRenderSurface GetDepthSurface() const { return m_DepthSurface; }
    int32_t GetColorSurfaceCount() const { return m_ColorSurfaceCount; }
    // Reports the first display whatever was saved. With a stored value of 2 this still returns 0,
    // and only GetStoredTargetDisplay returns 2.
    int32_t GetTargetDisplay() const { return 0; }
    int32_t GetStoredTargetDisplay() const { return m_TargetDisplay; }

    // The render-target release checks the render textures call.
    static void OnRenderSurfaceReleased(CameraRenderSurface surface, int32_t textureID);
    static void OnRenderTextureReleased(int32_t textureID);

    // Setters ------------------------------------------------------------------
    void SetNear(float value);
    void SetFar(float value);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetOrthographicSize(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographic(bool value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetFieldOfView(float degrees);
    // The stored angle, even in physical mode. The angle that GetEffectiveFieldOfView picks in
    // that mode is the one from GetFittedFieldOfView.
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfViewForScript(float degrees);
    float GetFieldOfViewForScript() const;
    float GetFittedFieldOfView() const { return m_FittedFieldOfView; }
    Vector2f GetFittedLensShift() const { return m_FittedLensShift; }
    void SetAspect(float aspect);
    float GetAspect() const { return m_AspectRatio; }
    void RestoreImplicitAspect();
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void RestoreImplicitProjection();
    int32_t GetProjectionMatrixMode() const { return m_ProjectionMatrixMode; }
    void SetPhysicalMode(bool on);
    bool IsPhysicalMode() const { return m_ProjectionMatrixMode == kProjectionPhysical; }
    void SetFocalLength(float millimetres);
    float GetFocalLength() const { return m_FocalLength; }
    void SetSensorSize(const Vector2f& size) { m_SensorSize = size; }
    const Vector2f& GetSensorSize() const { return m_SensorSize; }
    void SetLensShift(const Vector2f& shift) { m_LensShift = shift; }
    void SetGateFit(int32_t mode) { m_GateFitMode = mode; }
    int32_t GetGateFit() const { return m_GateFitMode; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    // Replaces all the bits instead of merging them. To add one, read the mask first: 0x5 | 0x8
    // gives 0xD, whereas setting 0x8 alone would drop the two bits already there.
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    void SetDepth(float depth);
    float GetDepth() const { return m_Depth; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    // An array parameter is really a pointer, so the compiler does not enforce the bound: the
    // caller must supply kCullingLayerCount floats. The getter below returns a pointer into the
    // camera, valid only while the camera lives.
    void SetLayerCullDistances(const float distances[kCullingLayerCount]);
    const float* GetLayerCullDistances() const { return m_LayerFarDistances; }
    void SetLayerCullSpherical(bool spherical) { m_LayerFarDistancesSpherical = spherical; }
    void SetReplacementShader(int32_t shaderID, int32_t tagID);
    int32_t GetReplacementShaderID() const { return m_OverrideShader.GetInstanceID(); }
    int32_t GetTargetEye() const { return m_TargetEye; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    // Eye 0 left, 1 right.
    const Matrix4x4f& GetStereoProjectionMatrix(int32_t eye) const { return m_StereoProjectionMatrices[eye != 0 ? 1 : 0]; }
    int32_t GetCameraKind() const { return m_CameraKind; }
    void SetCameraKind(int32_t kind) { m_CameraKind = kind; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void TrackVelocity();

    // View-projection history ---------------------------------------------------
    void InitViewProjectionHistory();
    // Has to run before SetCurrentViewProjection, which overwrites the current matrix outright. In
    // the other order the previous frame's matrix is lost and both entries of the history describe
    // the same frame.
    void StorePreviousViewProjection();
    void SetCurrentViewProjection(const Matrix4x4f& matrix) { m_CurrentViewProjection = matrix; }
    const Matrix4x4f& GetPreviousViewProjection() const { return m_PreviousViewProjection; }
    void SetPreviousViewProjection(const Matrix4x4f& matrix) { m_PreviousViewProjection = matrix; }
    const Matrix4x4f& GetCurrentViewProjection() const { return m_CurrentViewProjection; }

    // Each matrix travels with the flag or mode that governs it. Putting back a matrix without its
    // flag could let an explicit one be taken for a derived one and recomputed. The culling,
    // non-jittered and stereo matrices are not part of the snapshot, and neither are parameters
    // such as the field of view.
    struct SavedMatrices
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f skyboxProjection;
        bool implicitWorldToCamera;
        int32_t projectionMode;
        bool implicitSkyboxProjection;
    };
    SavedMatrices SaveMatrices() const;
    void RestoreMatrices(const SavedMatrices& saved);

    // Stereo: no eye device on this platform, so these only keep their state.
    bool ApplyStereoKeywords(uint32_t renderFlags);
    void RemoveStereoKeywords(uint32_t renderFlags);
    bool CanCullBothEyesOnce() const { return false; }

    // Culling ---------------------------------------------------------------
    void Cull(SceneCullResults& results, uint32_t extraFlags = 0);
    void CullForced(int32_t replacementShaderID, int32_t replacementTagID, SceneCullResults& results);
    // The last argument controls the pre-cull callback. A caller that has already gone through
    // SendOnPreCull passes false, so that scripts are not called twice for one pass.
    void RunCulling(const CameraCullingRequest& request, SceneCullResults& results, bool sendOnPreCull);
    bool SendOnPreCull(const CameraCullingRequest& request);
    // Check the result before using the record; false means that it should not be handed on to
    // culling.
    bool FillCullingParameters(CameraCullingParameters& parameters) const;
    // The matrix is an argument, so planes can be extracted for a view other than the camera's
    // own. The caller provides room for six planes, and baseDistance is passed by reference as a
    // further output.
    void ExtractCullingPlanes(Plane planes[6], const Matrix4x4f& cullingMatrix, float& baseDistance, bool force,
                              float farDistance) const;
    // Render-loop entry (RenderLoop.cpp): the camera's loop and the sort
    // settings of its transparent objects (mode 0 defers to the graphics
    // settings).
    struct RenderLoop& GetRenderLoop();
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }

    // Only the top bit is set, 0x8000000000000000, and it is the same for every camera. The cast
    // comes before the shift because a plain int is too narrow to be shifted by 63. This mask is
    // separate from the 32-bit culling mask above.
    uint64_t GetCullingSceneMask() const { return uint64_t(1) << 63; }
    bool IsCullingInProgress() const { return m_CullingInProgress; }

    // Rendering road (CameraRendering.cpp): the render of a culled camera,
    // the on-demand render of scripts, and the stack-related reads -----------
    void Render(SceneCullResults& results, const Matrix4x4f* matrices, uint32_t renderFlags,
                class PerformRenderFunction* perform, void (*callback)(Camera&));
    void RenderOnDemand(uint32_t renderFlags, int32_t replacementShaderID, int32_t replacementTagID,
                        class PerformRenderFunction* perform);
    void RenderOnDemandScoped(uint32_t renderFlags, int32_t replacementShaderID, int32_t replacementTagID,
                              class PerformRenderFunction* perform);
    void RenderScene(SceneCullResults& results, uint32_t renderFlags, class PerformRenderFunction* perform);
    // The masked faces around the camera's position into a readable Cubemap
    // or a cube RenderTexture (CameraRenderToCubemap.cpp); the camera's own
    // settings are back as they were afterwards. Eye 2 is an ordinary render.
    bool RenderIntoCubemap(class Texture* texture, int32_t faceMask, void* cullingCallback, void* userData,
                           int32_t sizeMultiplier, int32_t stereoEye);
    void SendOnPostRender(uint32_t renderFlags);
    void RenderFlaresAndOnRenderObject(uint32_t renderFlags, void (*callback)(Camera&));
    void DrawGUILayer(uint32_t renderFlags);
    bool IsRenderInProgress() const { return m_RenderInProgress; }
    bool IsOnDemandRenderInProgress() const { return m_OnDemandRenderInProgress; }
    // Changes the ID alone. The colour and depth surfaces, their count and the serialized
    // m_TargetTexture stay as they were, so code that redirects a render must deal with those
    // itself.
    void SetCurrentTargetTextureID(int32_t textureID) { m_CurrentTargetTexture = textureID; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool allow) { m_AllowMSAA = allow; }
    bool GetAllowDynamicResolution() const { return m_AllowDynamicResolution; }
    bool GetForceIntoRT() const { return m_ForceIntoRT; }
    void SetForceIntoRT(bool force) { m_ForceIntoRT = force; }
    uint32_t GetWantedDepthTextures() const { return m_WantedDepthTextures; }
    // The shadow maps of the render in progress, by light.
    CameraShadowMapCache* GetShadowMapCache() const { return m_ShadowMapCache; }
    void SetWantedDepthTextures(uint32_t wanted) { m_WantedDepthTextures = wanted; }
    const CameraEventCommandBuffers& GetCommandBufferCounts() const { return m_CommandBuffers; }
    // Gives direct write access to the counters. The caller keeps the index within 0 to 24 and the
    // counts in step with the buffers they stand for.
    CameraEventCommandBuffers& GetCommandBufferCounts() { return m_CommandBuffers; }
    bool IsAspectImplicit() const { return m_ImplicitAspect; }

    // Render setup, clear, skybox and camera events (CameraRenderSetup.cpp);
    // coordinate conversions and raycasts (CameraConversions.cpp) ----------
    typedef void (*NativeCallbackFunction)(Camera& camera, void* userData);
    // The userData pointer is kept as a bare address and nothing here owns it, so whoever
    // registers the callback must keep the data alive for as long as the entry can run.
    struct NativeCallback
    {
        NativeCallbackFunction function = nullptr;
        void* userData = nullptr;
        // Marking leaves later entries in place. With callbacks at 0, 1 and 2, removing 1 keeps
        // index 2 valid for its holder; erasing the entry would shift that callback to 1.
        bool removed = false;
    };
    CameraRenderMatrices GetRenderMatrices() const;
    void PrepareRenderState(GlobalShaderState& context, const CameraRenderMatrices& matrices, uint32_t flags);
    void PrepareRenderStateCaptured(GlobalShaderState& context, uint32_t flags);
    void BindTargetAndViewport();
    // True when the active colour target is the back buffer.
    bool BindTargets();
    // The depth surface the camera's current target binds with: its explicit
    // depth buffer, else the target texture's, else the back buffer's.
    RenderSurfaceBase* GetTargetDepthSurface() const;
    Rectf GetRenderTargetViewport() const;
    void SetBuiltinCameraValues(GlobalShaderState& context, const CameraRenderMatrices& matrices);
    void ClearTarget(bool colorOnly);
    void DrawSkybox();
    Material* GetSkyboxMaterial() const;
    void FireCameraEvent(int32_t event, GlobalShaderState& context, RenderNodeQueue& queue);
    // Describes the target in use, whereas GetHDR returns the camera's own setting. A camera that
    // allows HDR may still be drawing into a target without it.
    bool IsCurrentTargetHDR() const { return m_CurrentTargetHDR; }
    // Kind 1 runs on event 10, kind 2 on event 17.
    void AddNativeRenderHook(int32_t kind, NativeCallbackFunction function, void* userData);
    // Event 16's callbacks; removal marks the entry and keeps the indices.
    int32_t AddNativeCallback(NativeCallbackFunction function, void* userData);
    void RemoveNativeCallback(int32_t index);

    Vector3f WorldToScreenPoint(const Vector3f& position, int32_t eye, bool* outOk = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& position, int32_t eye) const;
    Vector3f ViewportToWorldPoint(const Vector3f& position, int32_t eye) const;
    Vector3f ScreenToWorldPoint(const Vector3f& position, int32_t eye) const;
    // Takes no eye, unlike the world conversions: screen and viewport positions differ by the
    // camera's pixel rectangle, not by a view or projection matrix.
    Vector3f ScreenToViewportPoint(const Vector3f& position) const;
    Vector3f ViewportToScreenPoint(const Vector3f& position) const;
    Ray ScreenPointToRay(const Vector2f& position, int32_t eye) const;
    Vector3f ViewportToCameraPoint(const Vector3f& position, int32_t eye) const;
    // Writes four corners, so the array passed in needs room for four; the bound in the signature
    // is not enforced.
    void GetFrustumCornersAtDistance(const Rectf& viewport, int32_t eye, float distance, Vector3f outCorners[4]) const;
    Vector2f GetFrustumSizeAtDistance(float distance) const;
    float GetFrustumWidthAtFar() const;
    GameObject* RaycastTry(const Ray& ray, float distance, int32_t layerMask) const;
    GameObject* RaycastTry2D(const Ray& ray, float distance, int32_t layerMask) const;

    // A reference to the shared list, not a copy. Code that may add or remove cameras while
    // walking it, for instance through script callbacks, should work on its own copy.
    static const dynamic_array<Camera*>& GetAllCameras();
    static void InitializeClass();
    static void CleanupClass();

private:
    // Both projections depend on the same viewing parameters, so they go stale together. Only
    // flags are set here, which means that changing near, far and aspect in a row costs one
    // rebuild at the next query and not three.
    void MarkProjectionsDirty()
    {
        m_DirtyProjection = true;
        m_DirtySkyboxProjection = true;
    }
    void ResetImplicitAspect();
    void ApplyGateFit();
    void ApplyFocalLengthToFieldOfView();
    void ComputeProjection(Matrix4x4f& out) const;
    // With a stored angle of 60 and a fitted one of 40, physical mode yields 40 and the other
    // modes 60. The fitted value must therefore be up to date before a projection is computed in
    // physical mode.
    float GetEffectiveFieldOfView() const { return IsPhysicalMode() ? m_FittedFieldOfView : m_FieldOfView; }
    const class Transform* GetTransformPtr() const;
    float GetViewWidthAtDistance(float distance) const;

    // Serialized.
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    // Kept as a plain integer, like the gate fit below, so loaded data can carry a number that the
    // enum does not name. Code that switches on it needs a path for such values.
    int32_t m_ProjectionMatrixMode;
    Vector2f m_SensorSize;
    Vector2f m_LensShift;
    int32_t m_GateFitMode;
    float m_FocalLength;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    int32_t m_RenderingPath;
    // Refers to the texture by instance ID and does not own it, so the reference can outlast the
    // texture.
    PPtr<RenderTextureReferenceType> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_AllowDynamicResolution;
    bool m_ForceIntoRT;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    // Matrices and their flags (mutable: queries recompute lazily).
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_SkyboxProjectionMatrix;
    Matrix4x4f m_StereoViewMatrices[2];
    // GetStereoProjectionMatrix sends any nonzero eye to entry 1, so eye 2 reads the right eye's
    // matrix and does not run past the end.
    Matrix4x4f m_StereoProjectionMatrices[2];
    mutable Matrix4x4f m_CullingMatrix;
    Matrix4x4f m_PreviousViewProjection;
    Matrix4x4f m_CurrentViewProjection;
    Matrix4x4f m_StereoPreviousViewProjection[2];
    Matrix4x4f m_StereoCurrentViewProjection[2];
    Matrix4x4f m_NonJitteredProjection;
    Matrix4x4f m_StereoNonJitteredProjection[2];
    // Dirty and implicit answer different questions. A dirty flag says that the cached matrix is
    // out of date; the implicit flags below say whether a matrix is derived from the camera at all
    // or was supplied by a caller.
    mutable bool m_DirtyProjection;
    mutable bool m_DirtySkyboxProjection;
    bool m_ImplicitWorldToCamera;
    bool m_ImplicitSkyboxProjection;
    bool m_ImplicitCullingMatrix;
    bool m_ImplicitAspect;
    bool m_StereoViewMatricesExplicit;
    bool m_StereoProjectionsImplicit;
    bool m_UseNonJitteredProjection;
    bool m_StereoUseNonJitteredProjection[2];

    // Fields without an initialiser, here and above, hold whatever was in memory until the
    // constructor sets them, so a new field of this kind needs its own line there.
    float m_AspectRatio;
    uint32_t m_EventMask;
    float m_LayerFarDistances[kCullingLayerCount];
    bool m_LayerFarDistancesSpherical;
    uint32_t m_WantedDepthTextures;
    int32_t m_CameraKind;
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;
    PPtr<CameraShaderReferenceType> m_OverrideShader;
    int32_t m_OverrideShaderTag;

    int32_t m_CurrentTargetTexture;
    CameraRenderSurface m_ColorSurfaces[kMaxCameraColorTargets];
    int32_t m_ColorSurfaceCount;
    CameraRenderSurface m_DepthSurface;
    int32_t m_TargetTextures[kMaxCameraColorTargets];
    // Needed as a flag of its own because a surface of 0 already means the back buffer, so the
    // surface values alone cannot tell whether buffers were chosen explicitly.
    bool m_TargetBuffersExplicit;

    // Derived values that sit outside the serialized group, so they have to be worked out again
    // after a load.
    float m_FittedFieldOfView;
    Vector2f m_FittedLensShift;
    // The two belong together: TrackVelocity takes no arguments, so the earlier position that a
    // velocity is measured from has to be kept in the camera.
    Vector3f m_Velocity;
    Vector3f m_LastPosition;

    CameraEventCommandBuffers m_CommandBuffers;
    // The loop is two steps away: the holder can exist while its loop pointer is still null, so go
    // through GetRenderLoop instead of reading the pointer directly.
    CameraRenderLoopHolder* m_RenderLoop;
    CameraShadowMapCache* m_ShadowMapCache;
    uint32_t m_StereoSinglePassMode;
    uint32_t m_StereoKeywords;

    // Plain flags with no scope guard in their type. Each path out of a pass, early returns
    // included, has to clear what it set, or the camera goes on reporting that it is busy.
    bool m_CullingInProgress;
    bool m_RenderInProgress;
    bool m_OnDemandRenderInProgress;
    bool m_StereoEyeInProgress;
    bool m_AddedToManager;

    // Render setup (CameraRenderSetup.cpp).
    bool m_CurrentTargetHDR = false;
    // Two lists for the hook kinds 1 and 2, so a kind is not itself an index: kind 2 would point
    // past the end and has to be mapped to entry 1. Each list is given its memory label
    // explicitly.
    dynamic_array<NativeCallback> m_NativeRenderHooks[2] = {dynamic_array<NativeCallback>(kMemCamera),
                                                           dynamic_array<NativeCallback>(kMemCamera)};
    // Removed entries stay in the list, so code that walks it must test the removed mark before
    // calling, and its length is not the number of live callbacks.
    dynamic_array<NativeCallback> m_NativeCallbacks{kMemCamera};
};

void RegisterCameraType();
