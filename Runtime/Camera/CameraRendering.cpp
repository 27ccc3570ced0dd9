/*
 * Carries a camera's render from the request to the finished target. RenderOnDemand prepares the
 * scene, runs the before-render hooks and saves the device state; RenderOnDemandScoped then culls
 * and calls Render, which a caller with its own cull results can also enter directly. Render wraps
 * RenderScene in script messages, callbacks, the choice of target and the final releases, and
 * RenderScene hands the culled scene to the PerformRenderFunction. The steps share the camera's
 * members, above all m_CurrentTargetTexture and the two in-progress flags, and the callback lists,
 * which serve all cameras.
 */
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/GrabPasses.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/FlareManager.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    std::vector<CameraRenderCallback> s_PreRenderCallbacks;
    std::vector<CameraRenderCallback> s_SceneDrawnCallbacks;
    CallbackArray<Camera&> s_BeforeRenderCallbacks;
    CameraRenderCallback s_OnDemandRenderHook = nullptr;

    // A bit of the object's hide flags, set while OnPreRender runs. kRenderFlagNoScriptMessages
    // has the same value, 0x40, but belongs to the render flags; the two sets must not be mixed.
    constexpr uint32_t kHideFlagRendering = 0x40;
    constexpr int32_t kCameraKindPreview = 4;

    // Because of the copy, a callback added during the walk first runs at the next one, and one
    // removed during the walk is still called this time.
    void CallAll(const std::vector<CameraRenderCallback>& callbacks, Camera& camera)
    {
        // A callback may change the list; walk a copy.
        const std::vector<CameraRenderCallback> copy = callbacks;
        for (CameraRenderCallback callback : copy)
            callback(camera);
    }

    // Drops each entry equal to the callback, so one removal undoes several registrations of the
    // same function. A callback that is not in the list changes nothing.
    void Remove(std::vector<CameraRenderCallback>& callbacks, CameraRenderCallback callback)
    {
        callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
    }

    void FireEvent(Camera& camera, int32_t event)
    {
        GlobalShaderState* context = GlobalShaderState::Get();
        if (context == nullptr)
            return;
        // Events outside the render loop draw no culled nodes of their own.
        RenderNodeQueue queue(kMemTempAlloc);
        camera.FireCameraEvent(event, *context, queue);
    }

    void PrepareCapturedRenderState(Camera& camera, uint32_t renderFlags)
    {
        if (GlobalShaderState* context = GlobalShaderState::Get())
            camera.PrepareRenderStateCaptured(*context, renderFlags);
    }

    // Calls nothing when the method is unknown or the camera has no managed wrapper, so renders
    // work before the scripting classes are filled in.
    void InvokeManagedCameraEvent(ScriptingMethodPtr method, Camera& camera)
    {
        if (method == nullptr)
            return;
        const ScriptingObjectPtr managed = ScriptingWrapperForObject(&camera);
        if (managed.Get() == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddObject(managed);
        invocation.Invoke(nullptr);
    }

    // Takes a pointer to the member and not its value, so callers can name the method without
    // first checking that the scripting classes exist.
    ScriptingMethodPtr CameraMethod(ScriptingMethodPtr CoreScriptingClasses::*member)
    {
        CoreScriptingClasses* classes = GetCoreScriptingClassesIfFilled();
        return classes != nullptr ? classes->*member : nullptr;
    }

    // Render asks this more than once, because scripts and callbacks that run in between can
    // disable the camera or deactivate its object.
    bool IsEnabledForRender(const Camera& camera, uint32_t flags)
    {
        if ((flags & kRenderFlagEvenIfDisabled) != 0)
            return true;
        // The object pointer is tested before GetGameObject is used; the order of these operands
        // matters.
        return camera.GetEnabled() && camera.GetGameObjectPtr() != nullptr &&
               camera.GetGameObject().IsActiveInHierarchy();
    }

    // Clears a guard flag on every exit.
    struct FlagScope
    {
        bool& flag;
        // The earlier value is not kept: the flag is true from here and false at the end. Test the
        // flag before making a scope, since a nested one on the same flag would clear it while the
        // outer one still relies on it.
        explicit FlagScope(bool& f) : flag(f) { flag = true; }
        ~FlagScope() { flag = false; }
        FlagScope(const FlagScope&) = delete;
        FlagScope& operator=(const FlagScope&) = delete;
    };
}

void AddCameraPreRenderCallback(CameraRenderCallback callback) { s_PreRenderCallbacks.push_back(callback); }
void RemoveCameraPreRenderCallback(CameraRenderCallback callback) { Remove(s_PreRenderCallbacks, callback); }
void AddCameraSceneDrawnCallback(CameraRenderCallback callback) { s_SceneDrawnCallbacks.push_back(callback); }
void RemoveCameraSceneDrawnCallback(CameraRenderCallback callback) { Remove(s_SceneDrawnCallbacks, callback); }
void AddCameraBeforeRenderCallback(CameraRenderCallback callback) { s_BeforeRenderCallbacks.Register(callback); }
void RemoveCameraBeforeRenderCallback(CameraRenderCallback callback) { s_BeforeRenderCallbacks.Unregister(callback); }
CallbackArray<Camera&>& GetCameraBeforeRenderCallbacks() { return s_BeforeRenderCallbacks; }
// There is one slot, so a new hook replaces the previous one, and null removes it.
void SetCameraOnDemandRenderHook(CameraRenderCallback hook) { s_OnDemandRenderHook = hook; }

void RunCameraBeforeRenderHooks(Camera& camera)
{
    if (camera.GetCameraKind() == kCameraKindPreview)
        return;
    if (s_OnDemandRenderHook != nullptr)
        s_OnDemandRenderHook(camera);
    s_BeforeRenderCallbacks.Invoke(camera);
}

// A caller that gets true owes the device the matching EndFrame. Nested callers get false, as does
// a call without a device, and leave the frame to whoever opened it.
bool BeginDeviceFrameIfNeeded()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || device->GetInsideFrameFlag())
        return false;
    device->BeginFrame();
    return true;
}

void DefaultPerformRenderFunction::Perform(Camera* camera, int32_t renderingPath, SceneCullResults* results)
{
    if (camera == nullptr || results == nullptr)
        return;
    // The camera's shadow map cache goes along, so passes of this loop can reuse a map already
    // made for a light.
    DoRenderLoop(camera->GetRenderLoop(), renderingPath, *results, camera->GetShadowMapCache());
}

// The object is built on first use and lives until the program ends; callers share it and must not
// delete it.
DefaultPerformRenderFunction& GetDefaultPerformRenderFunction()
{
    static DefaultPerformRenderFunction s_Default;
    return s_Default;
}

void UpdateAllRenderers()
{
    // Renderers moved since the last update get their matrices and bounds.
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
    {
        RendererUpdateJobData jobData;
        jobData.frameIndex = table->GetFrameIndex();
        table->RunFrameCallbacks(jobData);
        table->UpdateAll(jobData);
    }
}

// An on-demand render comes through here twice: once before culling, and again inside Render,
// because OnPreRender may have moved renderers or lights in the meantime.
void PrepareCameraRender()
{
    UpdateAllRenderers();
    // Lights moved since then refresh their matrices and shader records
    // before any camera culls them. The particle module's interface has no
    // per-render operation; the render manager brings the light-probe proxy
    // volumes up to date before its cameras render.
    if (LightManager* lights = GetLightManager())
        lights->UpdateChangedTransforms();
}

void Camera::RenderOnDemand(uint32_t renderFlags, int32_t replacementShaderID, int32_t replacementTagID,
                            PerformRenderFunction* perform)
{
    // A hook or callback that asks for the same camera again returns here without a message,
    // whereas Render warns in the like case. Other cameras are not held back, since the flag
    // belongs to this one.
    if (m_OnDemandRenderInProgress)
        return;
    FlagScope onDemand(m_OnDemandRenderInProgress);

    PrepareCameraRender();
    RunCameraBeforeRenderHooks(*this);

    // The device state of the frame around the render, unless the caller
    // keeps it itself; restored after the scope below has put back the
    // render manager's camera and stack.
    GlobalShaderState* context = GlobalShaderState::Get();
    std::unique_ptr<SavedCameraRenderState> saved;
    if ((renderFlags & kRenderFlagKeepDeviceState) == 0 && context != nullptr && GetGfxDevicePtr() != nullptr)
    {
        saved = std::make_unique<SavedCameraRenderState>();
        saved->Save(*context, false);
    }
    // A function of its own, so that its CameraRenderScope has ended by the time the device state
    // is restored.
    RenderOnDemandScoped(renderFlags, replacementShaderID, replacementTagID, perform);
    // The state is saved only when the context was found, so a non-null saved also vouches for the
    // context used here.
    if (saved != nullptr)
        saved->Restore(*context);
}

void Camera::RenderOnDemandScoped(uint32_t renderFlags, int32_t replacementShaderID, int32_t replacementTagID,
                                  PerformRenderFunction* perform)
{
    // The scope keeps the render manager's current camera and stack and
    // gives this camera a one-camera stack of its own.
    CameraRenderScope scope(*this);
    // An aspect ratio that was set explicitly is left alone; an implicit one is refreshed before
    // culling depends on the projection.
    if (m_ImplicitAspect)
        RestoreImplicitAspect();

    const bool beganFrame = BeginDeviceFrameIfNeeded();
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && !device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        return;
    }
    TrackVelocity();

    {
        // The enclosing block destroys the cull results before the device's frame is ended below.
        SceneCullResults results;
        CullForced(replacementShaderID, replacementTagID, results);
        // A replacement shader adds 0x41, which is 0x1 | 0x40: render even if disabled, and send
        // no script messages. Render flags of 0x4 become 0x45 with a replacement shader and 0x5
        // without one.
        const uint32_t flags = renderFlags | (replacementShaderID != 0 ? 0x41u : 0x1u);
        Render(results, nullptr, flags, perform, nullptr);
        // Reached also when Render returned early, so this camera's intermediate renderers do not
        // pile up over refused renders.
        GetPerCameraIntermediateRenderers().ClearCamera(GetInstanceID(), 0);
    }

    if (beganFrame && device != nullptr)
        device->EndFrame();
}

// Draws from results the caller has culled for this camera and keeps alive during the call. An
// incomplete cull, or a camera that cannot render, returns without a message.
void Camera::Render(SceneCullResults& results, const Matrix4x4f* matrices, uint32_t renderFlags,
                    PerformRenderFunction* perform, void (*callback)(Camera&))
{
    (void)matrices; // the render captures the camera's own matrices
    if (!CanRender() || !results.complete)
        return;
    const char* name = GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "";
    // This test must stay ahead of the FlagScope below. If the scope came first, a refused inner
    // call would clear the flag of the outer render on its way out.
    if (m_RenderInProgress)
    {
        WarningStringWithInstanceID(
            FormatString("Attempting to render from camera '%s' that is currently being used to render. Create a copy "
                         "of the camera (Camera.CopyFrom) if you wish to do this.",
                         name),
            GetInstanceID());
        return;
    }

    // Cleared on every exit, so a camera left invalid by a script renders
    // again once it is valid.
    FlagScope inProgress(m_RenderInProgress);
    CallAll(s_PreRenderCallbacks, *this);
    // Systems that prepare their renderers per view hear what this one sees.
    CameraRenderParams viewParams;
    viewParams.cameraID = GetInstanceID();
    // Points into the caller's results, so the view is valid only as long as they are.
    viewParams.view = &results.snapshot;
    InvokeRendererTypeCallbacks(results, &viewParams);

    if ((renderFlags & kRenderFlagNoScriptMessages) == 0)
    {
        const uint32_t hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | kHideFlagRendering);
        // Remembered because a component may redirect the camera during OnPreRender; if it did,
        // the render state is prepared for the new target before the managed event runs.
        const int32_t targetBefore = m_CurrentTargetTexture;
        if (GetGameObjectPtr() != nullptr)
        {
            MessageData data;
            GetGameObject().SendMessageAny(kMsgOnPreRender, data);
        }
        if (m_CurrentTargetTexture != targetBefore)
            PrepareCapturedRenderState(*this, kRenderFlagSetupTarget);
        InvokeManagedCameraEvent(CameraMethod(&CoreScriptingClasses::camera_FireOnPreRender), *this);
        // The bit is removed only if it was not set on entry, and from the current flags, so that
        // changes made by scripts survive. With 0x1 on entry the flags become 0x41; a script that
        // adds 0x2 makes 0x43, and clearing 0x40 leaves 0x3.
        if ((hideFlags & kHideFlagRendering) == 0)
            SetHideFlags(GetHideFlags() & ~kHideFlagRendering);
    }

    if (!CanRender())
    {
        WarningStringWithInstanceID(
            FormatString("After executing OnPreRender callback, Camera '%s' is no longer valid to use for rendering.",
                         name),
            GetInstanceID());
        return;
    }

    PrepareCameraRender();
    // Read after the scripts have run, so a target texture assigned in OnPreRender counts for this
    // very render.
    const int32_t targetID = m_TargetTexture.GetInstanceID();
    m_CurrentTargetTexture = targetID;
    UpdateCameraDepthTextures(*this, results, renderFlags);
    // Omni-directional stereo reads each pixel's world position.
    if (const GlobalShaderState* passContext = GlobalShaderState::Get())
        if (passContext->keywords.IsEnabled(kKeywordStereoCubemapRender))
            DrawODSWorldTexture(*this, results, renderFlags);

    CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
    if (stack != nullptr)
    {
        // The intermediate target is made before the stack is asked for a texture, so that it is
        // there to be chosen.
        stack->GetOrCreateIntermediateTarget();
        // A camera with image effects draws into the stack's texture, also
        // as the stack's last camera: its effects write the final target.
        RenderTexture* target = stack->GetTargetTexture(CameraHasImageEffects(*this));
        m_CurrentTargetTexture = target != nullptr ? target->GetInstanceID() : 0;
    }
    // Comes after the target is settled; the stack may just have replaced the camera's own one.
    PrepareCapturedRenderState(*this, renderFlags);

    // Checked a third time, because the depth passes and the state setup have run since the last
    // check. A refusal skips the scene but still reaches the releases at the end.
    if (CanRender())
        RenderScene(results, renderFlags, perform);

    if (IsEnabledForRender(*this, renderFlags))
    {
        // Flares and OnRenderObject are left out of a replacement render; the scene-drawn
        // callbacks and image effects still run.
        if (results.replacementShaderID == 0)
            RenderFlaresAndOnRenderObject(renderFlags, callback);
        CallAll(s_SceneDrawnCallbacks, *this);
        RenderImageEffects(GetRenderLoop(), false);
    }

    // While one eye of a stereo pair is being drawn the target stays as it is. Otherwise the field
    // names the camera's own target again before the GUI layer and the last event.
    if (!m_StereoEyeInProgress)
        m_CurrentTargetTexture = targetID;
    // Lowered before the GUI layer and the last event, not at the end of the function; the
    // FlagScope later just writes false once more.
    m_RenderInProgress = false;

    if (IsEnabledForRender(*this, renderFlags))
    {
        // The GUI layer hangs on the same flag as the script messages, so a replacement render,
        // which carries 0x40, draws none.
        if ((renderFlags & kRenderFlagNoScriptMessages) == 0)
            DrawGUILayer(renderFlags);
        FireEvent(*this, kCameraEventAfterEverything);
    }
    // The releases wait until after the last camera event, whose commands may still use what this
    // render made.
    ReleaseRenderLoopContext(GetRenderLoop());
    // The grab passes' textures go back to the pool with the camera's frame.
    ReleaseGrabTextures();
    ReleaseCameraTemporaryTextures(*this);
}

void Camera::RenderScene(SceneCullResults& results, uint32_t renderFlags, PerformRenderFunction* perform)
{
    // The render loop's context of this render, released at its end.
    RenderLoop& loop = GetRenderLoop();
    // Frees what an earlier render may have left in the loop before the context is created anew in
    // the same place.
    ReleaseRenderLoopContext(loop);
    CreateRenderLoopContext(*this, results, &loop.context);
    // A stack's first camera that keeps what its target held draws over what
    // the stack's intermediate held: the final target is not copied in.
    if (perform != nullptr)
        perform->Perform(this, results.renderingPath, &results);
    // Sent even when perform is null and no scene was drawn, so scripts get their OnPostRender
    // after OnPreRender.
    SendOnPostRender(renderFlags);
}

void Camera::SendOnPostRender(uint32_t renderFlags)
{
    if ((renderFlags & kRenderFlagNoScriptMessages) == 0)
    {
        if (GetGameObjectPtr() != nullptr)
        {
            MessageData data;
            GetGameObject().SendMessageAny(kMsgOnPostRender, data);
        }
        InvokeManagedCameraEvent(CameraMethod(&CoreScriptingClasses::camera_FireOnPostRender), *this);
    }
    // Outside the condition on purpose of order: the winding is reset whether or not the messages
    // were sent, so a flip does not carry over into the flares and effects that follow.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetFlipWinding(false);
}

void Camera::RenderFlaresAndOnRenderObject(uint32_t renderFlags, void (*callback)(Camera&))
{
    (void)renderFlags;
    FireEvent(*this, kCameraEventBeforeHaloAndLensFlares);
    DrawCameraFlares(*this);
    // Runs between the two flare events, after the flares themselves. The on-demand and cubemap
    // renders pass null here.
    if (callback != nullptr)
        callback(*this);
    FireEvent(*this, kCameraEventAfterHaloAndLensFlares);
    GetRenderManager().InvokeOnRenderObject();
}

void Camera::DrawGUILayer(uint32_t renderFlags)
{
    (void)renderFlags;
    GlobalShaderState* context = GlobalShaderState::Get();
    GUILayer* layer = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<GUILayer>() : nullptr;
    // A camera whose object has no GUILayer, or a disabled one, draws nothing; the culling mask is
    // handed on for the elements.
    if (context != nullptr && layer != nullptr && layer->GetEnabled())
        layer->DrawElements(GetCullingMask(), *context, GetCameraRect(true));
}
