#pragma once

// Camera stacks: consecutive cameras that draw to one target share an
// intermediate render texture, one MSAA and HDR decision and one set of
// temporary built-in render textures. The render manager builds the stacks
// for every walk; a rendering state lives for one stack (or one camera
// rendered by itself) and is told which camera of it renders now.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/DynamicArray.h"

class RenderTexture;

struct CameraStackProperties
{
    Rectf viewport;
    RenderTexture* targetTexture = nullptr;
    CameraRenderSurface colorBuffers[kMaxCameraColorTargets] = {};
    CameraRenderSurface depthBuffer = 0;
    // Colour buffers that are set and are not the back buffer's.
    int32_t targetColorBufferCount = 0;
    bool stereoEnabled = false;
    bool stereoTargetPerCamera = false;
    uint32_t reserved = 0;

    explicit CameraStackProperties(const Camera& camera);
    CameraStackProperties() = default;
    bool operator==(const CameraStackProperties& other) const;
    bool operator!=(const CameraStackProperties& other) const { return !(*this == other); }
};

struct CameraStack
{
    dynamic_array<InstanceID> cameras{kMemDynamicArray};
    CameraStackProperties properties;
    bool forceIntoRT = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool hasCommandBuffers = false;
};

enum CameraStackTargetType : int32_t
{
    kCameraStackTargetIntermediate = 0,
    kCameraStackTargetCamera = 1,
    kCameraStackTargetBackBuffer = 2,
};

inline constexpr int kBuiltinRenderTextureTypeCount = 20;
// The type that answers the render texture of the current colour surface.
inline constexpr int kBuiltinRenderTextureCurrent = 1;

// Whether a camera carries image effects; filled by the image filters.
typedef bool (*CameraImageEffectQuery)(const Camera& camera);
void SetCameraImageEffectQuery(CameraImageEffectQuery query);
bool CameraHasImageEffects(const Camera& camera);

void BuildCameraStacks(const dynamic_array<InstanceID>& cameras, std::vector<CameraStack>& stacks);
int32_t GetQualityMSAASampleCount();
bool GetSoftVegetation();

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() = default;
    ~CameraStackRenderingState();
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    void InitFromStack(const CameraStack& stack, bool firstStackOfFrame);
    void InitForCamera(Camera& camera);

    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }
    Camera* GetCurrentCamera() const;
    void SetExplicitTargetTexture(RenderTexture* texture) { m_ExplicitTarget = texture; }

    int32_t GetTargetType() const { return m_TargetType; }
    RenderTexture* GetTargetTexture(bool forFinalPass) const;
    RenderTexture* GetFinalTargetTexture() const;
    bool IsFirstCamera() const { return m_CurrentCamera != 0 && m_CurrentCamera == m_FirstCamera; }
    bool IsLastCamera() const { return m_CurrentCamera != 0 && m_CurrentCamera == m_LastCamera; }
    bool IsFirstStackOfFrame() const { return m_FirstStack; }
    bool FirstCameraNeedsPreviousContent() const;
    RenderTexture* GetOrCreateIntermediateTarget();
    RenderTextureDesc GetIntermediateTargetDesc() const;
    bool IsDynamicallyScaled() const;
    bool UsesMSAA() const { return m_MSAA; }
    bool UsesHDR() const { return m_HDR; }
    bool IsDeferred() const { return m_Deferred; }
    void ReleaseTextures();

    // The temporary built-in texture cache (see GetTemporaryBuiltinRenderTexture).
    RenderTexture* GetCachedBuiltinTexture(int type) const;
    bool HasTriedBuiltinTexture(int type) const;
    void CacheBuiltinTexture(int type, RenderTexture* texture);

private:
    int32_t DetermineTargetType() const;

    RenderTexture* m_Builtin[kBuiltinRenderTextureTypeCount] = {};
    bool m_BuiltinTried[kBuiltinRenderTextureTypeCount] = {};
    RenderTexture* m_Intermediate = nullptr;
    int32_t m_TargetType = kCameraStackTargetBackBuffer;
    InstanceID m_CurrentCamera = 0;
    InstanceID m_FirstCamera = 0;
    InstanceID m_LastCamera = 0;
    InstanceID m_LeftEyeCamera = 0;
    InstanceID m_RightEyeCamera = 0;
    RenderTexture* m_ExplicitTarget = nullptr;
    CameraStackProperties m_Properties;
    bool m_ForceIntoRT = false;
    bool m_HDR = false;
    bool m_Deferred = false;
    bool m_MSAA = false;
    bool m_DynamicResolution = false;
    bool m_FirstStack = false;
    bool m_HasCommandBuffers = false;
};

RenderTexture* GetTemporaryBuiltinRenderTexture(CameraStackRenderingState& state, int type, int32_t width,
                                                int32_t height, int32_t depthFormat, int32_t colorFormat,
                                                int32_t readWrite, uint32_t flags, int32_t antiAliasing);
RenderTexture* GetCachedBuiltinRenderTexture(const CameraStackRenderingState& state, int type);

// One camera rendered by itself: it becomes the render manager's current
// camera with a stack state of its own for the scope's lifetime.
class CameraRenderScope
{
public:
    explicit CameraRenderScope(Camera& camera);
    ~CameraRenderScope();
    CameraRenderScope(const CameraRenderScope&) = delete;
    CameraRenderScope& operator=(const CameraRenderScope&) = delete;
    CameraStackRenderingState& GetState() { return m_State; }

private:
    Camera* m_SavedCamera;
    CameraStackRenderingState* m_SavedState;
    CameraStackRenderingState m_State;
};

// The render manager's stack filter: every stack renders.
inline bool ShouldRenderCameraStack(const CameraStack&) { return true; }

void GfxSetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
