#pragma once

// The road of one culled camera through a frame: guards, "OnPreRender" and
// "OnPostRender", the other subsystems' per-render preparation, the hand-over
// to the render loop, flares and "OnRenderObject", image effects, the GUI
// layer and the camera events around them, each a direct call.

#include <cstdint>

#include "Runtime/Utilities/CallbackArray.h"

class Camera;
class SceneCullResults;
struct Rectf;

enum CameraRenderFlags : uint32_t
{
    kRenderFlagEvenIfDisabled = 0x1,
    kRenderFlagStereoSinglePass = 0x2,
    kRenderFlagSetupTarget = 0x4,
    kRenderFlagKeepDeviceState = 0x10,
    kRenderFlagNoScriptMessages = 0x40,
    kRenderFlagStereoInstancing = 0x100,
    kRenderFlagStereoMultiview = 0x200,
};

enum CameraRenderEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormals = 2,
    kCameraEventAfterDepthNormals = 3,
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeOpaqueImageEffects = 12,
    kCameraEventAfterOpaqueImageEffects = 13,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventBeforeReflections = 21,
    kCameraEventAfterReflections = 22,
    kCameraEventBeforeHaloAndLensFlares = 23,
    kCameraEventAfterHaloAndLensFlares = 24,
};

// Hands the culled scene to the camera's render loop.
class PerformRenderFunction
{
public:
    virtual void Perform(Camera* camera, int32_t renderingPath, SceneCullResults* results) = 0;
    virtual ~PerformRenderFunction() = default;
};

// Calls the camera's render loop (DoRenderLoop) directly.
class DefaultPerformRenderFunction : public PerformRenderFunction
{
public:
    void Perform(Camera* camera, int32_t renderingPath, SceneCullResults* results) override;
};
DefaultPerformRenderFunction& GetDefaultPerformRenderFunction();

// Begins the device's frame unless one is open; true when it did. The walks
// that render cameras (the render manager's, an on-demand render, a cubemap
// render) begin it once, before their first camera; a camera's own render
// expects the frame open.
bool BeginDeviceFrameIfNeeded();

// The global per-camera callbacks: pre-render (every render of a camera)
// and before-render (on-demand renders, the canvases').
typedef void (*CameraRenderCallback)(Camera& camera);
void AddCameraPreRenderCallback(CameraRenderCallback callback);
void RemoveCameraPreRenderCallback(CameraRenderCallback callback);
void AddCameraBeforeRenderCallback(CameraRenderCallback callback);
void RemoveCameraBeforeRenderCallback(CameraRenderCallback callback);
// After the scene of an enabled camera's render is drawn, before its image
// effects (the GI debug view draws over the scene here).
void AddCameraSceneDrawnCallback(CameraRenderCallback callback);
void RemoveCameraSceneDrawnCallback(CameraRenderCallback callback);
// The before-render list itself: a fixed list, so a full one refuses a
// registration with the callback arrays' error.
CallbackArray<Camera&>& GetCameraBeforeRenderCallbacks();
// Runs before the before-render list of an on-demand render (not for
// preview cameras); the UI installs its canvas update here.
void SetCameraOnDemandRenderHook(CameraRenderCallback hook);
// The on-demand hook and the before-render list, as an on-demand render runs
// them (nothing for preview cameras).
void RunCameraBeforeRenderHooks(Camera& camera);

// Every renderer's bounds and scene data brought up to date with its transform.
void UpdateAllRenderers();
// Per-render preparation of other subsystems (renderer updates, lights).
void PrepareCameraRender();
