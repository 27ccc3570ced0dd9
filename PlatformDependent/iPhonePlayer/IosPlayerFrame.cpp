// One frame of the player, and its pause, resume and focus.

#include "PlatformDependent/iPhonePlayer/IosPlayer.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchScreenKeyboard.h"
#include "Runtime/Input/NativeInputSystemBackend.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace ios_player_detail
{
    extern bool s_FirstSceneLoaded;
    extern LoadSceneOperation* s_FirstSceneOperation;
}

namespace
{
    using namespace ios_player_detail;

    bool s_PauseMessageDelivered = false;
    bool s_SensorsStarted = false;

    std::mutex s_CallsMutex;
    std::vector<std::function<void()>> s_MainThreadCalls;
    // Set with each posted call, cleared when the list is taken (both under
    // the lock): the frames without one take no lock.
    std::atomic<bool> s_AnyMainThreadCall{false};

    // The splash screen of the player settings: the first scene may activate
    // once it reaches its fade; sensors and input wait until it is over.
    bool IsSplashScreenEnding() { return EngineSplashScreen::GetState() > EngineSplashScreen::kShowingLogos; }
    bool IsSplashScreenOver()
    {
        if (!EngineSplashScreen::IsEnabled())
            return true;
        EngineSplashScreen::Update();
        return EngineSplashScreen::GetState() == EngineSplashScreen::kFinished;
    }
    void SetSplashScreenClockHeld(bool held) { EngineSplashScreen::SetPaused(held); }

    void ReadMotionSensors()
    {
        IosShellReadDeviceMotion();
        IosShellReadAccelerometer();
    }

    // Pause state and messages to game objects belong to the main thread: a
    // call from elsewhere is reported and carried out there, before the
    // shell's next frame. True when the call was posted.
    bool PostedToMainThread(std::function<void()> call)
    {
        if (CurrentThread::IsMainThread())
            return false;
        std::printf("Warning: Calling VezozPause functions should be done on the main thread!");
        std::fflush(stdout);
        std::lock_guard<std::mutex> lock(s_CallsMutex);
        s_MainThreadCalls.push_back(std::move(call));
        s_AnyMainThreadCall.store(true, std::memory_order_release);
        return true;
    }

    void SendPause(bool paused)
    {
        MessageData data;
        data.type = &kMessageParameterBool;
        data.value.boolValue = paused;
        SendMessageToAllActiveGameObjects(kMsgOnApplicationPause, data);
    }

    void ReleaseFirstSceneOperation()
    {
        if (s_FirstSceneOperation != nullptr)
        {
            s_FirstSceneOperation->Release();
            s_FirstSceneOperation = nullptr;
        }
    }
}

void IosPlayerLoop()
{
    IosPlayerFrame(false);
}

void IosPlayerFrame(bool batchMode)
{
    SetBatchMode(batchMode);
    SetPlayerFrameActiveFlag(!batchMode);
    if (s_FirstSceneLoaded)
        PlayerLoop();
    else if (IsSplashScreenEnding() && s_FirstSceneOperation != nullptr)
    {
        if (!s_FirstSceneOperation->GetAllowSceneActivation())
        {
            s_FirstSceneOperation->SetAllowSceneActivation(true);
            SetSplashScreenClockHeld(true);
        }
        GetPreloadManager().UpdatePreloading();
        if (s_FirstSceneOperation->IsDone())
        {
            ReleaseFirstSceneOperation();
            s_FirstSceneLoaded = true;
            SetSplashScreenClockHeld(false);
            PlayerLoop();
        }
        else
            PlayerRenderFrame(true);
    }
    else
    {
        GetPreloadManager().UpdatePreloading();
        PlayerRenderFrame(true);
    }

    // Nothing here drains the event backend; its buffers stay bounded.
    if (NativeInputSystemBackend* backend = GetNativeInputSystemBackendIfCreated())
        backend->FinishFrame();

    InputManager* input = GetInputManagerPtr();
    // Player data found damaged while the game runs (an object read late)
    // ends it as a damaged start does.
    if (input != nullptr && IosPlayerReportDamagedData())
        input->SetShouldQuit(true, 1);
    if (input != nullptr && input->ShouldQuit())
    {
        // A quit asked with a status (a failed start-up) ends the process with it.
        const int status = input->GetExitCode();
        IosPlayerQuit();
        IosShellQuit(status);
    }
}

void IosPlayerPollSensors()
{
    if (GetPlayerPauseState() != kPlayerRunning || !IsSplashScreenOver())
        return;
    if (!s_SensorsStarted)
    {
        IosPlayerResetTouches();
        s_SensorsStarted = true;
    }
    ReadMotionSensors();
    IosPlayerUpdateInput();
}

void IosPlayerUpdateScreenRequests() { ApplyPendingShellRequests(); }

void VezozPause(int pause)
{
    if (PostedToMainThread([pause] { VezozPause(pause); }))
        return;
    if (!s_PauseMessageDelivered)
        SendPause(pause == 1);
    s_PauseMessageDelivered = false;
    PlayerSetPauseState(pause == 1 ? kPlayerPaused : kPlayerRunning, true);
    PlayerPrefs::Sync();
}

bool IosPlayerIsPaused()
{
    return GetPlayerPauseState() == kPlayerPaused;
}

void IosPlayerWillPause()
{
    if (PostedToMainThread([] { IosPlayerWillPause(); }))
        return;
    if (GetPlayerPauseState() == kPlayerPaused)
        return;
    if (!IsResumePending())
    {
        s_PauseMessageDelivered = true;
        MarkPausePending();
    }
}

void IosPlayerWillResume()
{
    if (PostedToMainThread([] { IosPlayerWillResume(); }))
        return;
    if (GetPlayerPauseState() != kPlayerPaused)
        return;
    if (!IsPausePending())
    {
        s_PauseMessageDelivered = true;
        MarkResumePending();
    }
}

void IosPlayerRunMainThreadCalls()
{
    if (!s_AnyMainThreadCall.load(std::memory_order_acquire))
        return;
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(s_CallsMutex);
        calls.swap(s_MainThreadCalls);
        s_AnyMainThreadCall.store(false, std::memory_order_relaxed);
    }
    for (std::function<void()>& call : calls)
        call();
}

void IosPlayerSetFocus(bool focus)
{
    PlayerSetFocus(focus, false);
    if (!focus)
        IosPlayerResetTouches();
}

void IosPlayerLowMemory()
{
    PlayerLowMemory();
}

int32_t IosPlayerGetTargetFrameRate()
{
    const int32_t target = GetTargetFrameRate();
    return target < 1 ? 30 : target;
}

bool IosPlayerUseCustomAppBackgroundBehavior()
{
    return IsManagerSlotSet(kPlayerSettingsSlot) && GetPlayerSettings().iosUseCustomAppBackgroundBehavior;
}

void IosPlayerOnResume() {}

void IosPlayerResetFrameState()
{
    ReleaseFirstSceneOperation();
    // The shut-down player was left paused; a player started again in
    // this process starts running.
    SetPlayerPauseState(kPlayerRunning);
    s_FirstSceneLoaded = false;
    s_PauseMessageDelivered = false;
    s_SensorsStarted = false;
    ClearIosPlatformEvents();
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_MainThreadCalls.clear();
    s_AnyMainThreadCall.store(false, std::memory_order_relaxed);
}
