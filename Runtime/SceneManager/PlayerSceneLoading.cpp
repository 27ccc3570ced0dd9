#include "Runtime/SceneManager/PlayerSceneLoading.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Delayed calls that wait for a scene load.
    constexpr int32_t kDelayedCallAfterLoad = 16;

    PlayerRenderFrameHooks s_RenderFrameHooks;
}

void SetPlayerRenderFrameHooks(const PlayerRenderFrameHooks& hooks) { s_RenderFrameHooks = hooks; }

LoadSceneOperation* PlayerLoadFirstSceneIfAllowed(bool asyncLoad)
{
    GetSceneManager().CreateAndActivateEmptyScene();
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeFirstSceneLoad>().Invoke();
    return PlayerLoadFirstScene(asyncLoad);
}

LoadSceneOperation* PlayerLoadFirstScene(bool asyncLoad)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    SceneRecord* kept = scenes.GetDontDestroyOnLoadScene();
    while (ListNode<Transform>* node = kept->GetRoots().first())
        RemoveTransformFromSceneRoots(*node->owner);
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();

    BuildSettings* settings = GetBuildSettingsIfLoaded();
    const core::string path = settings && !settings->GetScenes().empty() ? settings->GetScenes()[0] : core::string();
    SceneLoadParameters parameters;
    parameters.mode = kSceneLoadFirstScene;
    if (asyncLoad)
        return scenes.StartSceneLoad(path, "level0", "sharedassets0.assets", 0, parameters, nullptr);
    // Without a splash screen the scene is there before the first frame.
    parameters.mustCompleteNextFrame = true;
    scenes.LoadSceneSync(path, "level0", "sharedassets0.assets", 0, parameters);
    return nullptr;
}

namespace
{
    // The splash draws from its first frame on; the first drawing that finds
    // it finished lets its logo go, and after that nothing is drawn.
    bool s_SplashEnded = false;

    void DrawSplashScreenWhileShowing()
    {
        if (!EngineSplashScreen::IsEnabled())
            return;
        const bool finished = EngineSplashScreen::GetState() == EngineSplashScreen::kFinished;
        if (finished && s_SplashEnded)
            return;
        EngineSplashScreen::Render();
        s_SplashEnded = finished;
    }
}

namespace
{
    // A display's cameras, then its overlay and, with sRGB writing off, its
    // GUI (and the splash screen of the player's own frames).
    void RenderDisplay(GfxDevice& device, int32_t displayIndex, bool withSplash)
    {
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->RenderDisplayCameras(displayIndex, nullptr);
        const PlayerRenderFrameHooks& hooks = s_RenderFrameHooks;
        if (hooks.displayOverlay != nullptr)
            hooks.displayOverlay(displayIndex);
        const bool sRGBWrite = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        if (hooks.displayGUI != nullptr)
            hooks.displayGUI(displayIndex);
        if (withSplash)
            DrawSplashScreenWhileShowing();
        device.SetSRGBWrite(sRGBWrite);
    }
}

void PlayerRenderDisplay(int32_t displayIndex)
{
    if (GfxDevice* device = GetGfxDevicePtr())
        RenderDisplay(*device, displayIndex, false);
}

void PlayerRenderFrame(bool present)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    device->SetSRGBWrite(GetActiveColorSpace() == 1);

    // One step of the realtime reflection probes' captures per rendered
    // frame, through the managed reflection system.
    TickRealtimeReflectionProbes();
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager != nullptr)
        renderManager->RenderTextureCameras();
    RenderTexture::SetActive(nullptr, 0, -1);
    if (!device->GetInsideFrameFlag())
        device->BeginFrame();

    // One display on this platform; the shell keeps its back buffer bound.
    RenderDisplay(*device, 0, true);

    RenderTexture::SetActive(nullptr, 0, -1);
    const PlayerRenderFrameHooks& hooks = s_RenderFrameHooks;
    if (hooks.setPresentPending != nullptr)
        hooks.setPresentPending(true);
    if (present)
    {
        device->EndFrame();
        if (hooks.present != nullptr)
            hooks.present();
    }
}

void PlayerDidLoadScene(int argument)
{
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadScene>().Invoke(argument);
    // Render buffers, the device's cached state and renderer bounds belong
    // to the graphics device, absent from this build; the managed runtime
    // counts references and has no heap to collect.
    if (Object* physics = GetManagerFromSlotOrNull(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(0);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kDelayedCallAfterLoad);
}
