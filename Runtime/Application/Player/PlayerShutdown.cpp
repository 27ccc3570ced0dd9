#include "Runtime/Application/Player/PlayerShutdown.h"

#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace player_startup_detail
{
    void ClearRuntimeInitialized();
}

namespace
{
    int32_t s_PauseState = kPlayerRunning;
    bool s_Focus = true;

    // Hide flag 4 keeps an object out of the scene's clean-up passes.
    constexpr uint32_t kHideFlagDontSaveInBuild = 4;

    bool AreBuildSettingsLoaded() { return IsManagerSlotSet(kBuildSettingsSlot); }
    bool ArePlayerSettingsLoaded() { return IsManagerSlotSet(kPlayerSettingsSlot); }

    bool IsHiddenFromScene(const Object& object) { return (object.GetHideFlags() & kHideFlagDontSaveInBuild) != 0; }

    void SendToActiveGameObjects(const MessageIdentifier& message, bool hasArgument, bool argument)
    {
        MessageData data;
        if (hasArgument)
        {
            data.type = &kMessageParameterBool;
            data.value.boolValue = argument;
        }
        SendMessageToAllActiveGameObjects(message, data);
    }

    bool ScriptingAvailable()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && !manager->IsBeingDestroyed();
    }

    // Accepted unless the managed side vetoes a quit that is not forced.
    bool RunQuitRequest(bool forceQuit)
    {
        if (!ArePlayerSettingsLoaded())
            return true;
        InputManager* input = GetInputManagerPtr();
        if (input != nullptr)
            input->SetShouldQuit(true);
        SendToActiveGameObjects(kMsgOnApplicationQuit, false, false);
        bool wantsToQuit = true;
        if (ScriptingAvailable())
            wantsToQuit = ApplicationProxy::Internal_ApplicationWantsToQuit();
        if (!wantsToQuit && !forceQuit && input != nullptr)
            input->SetShouldQuit(false);
        const bool quitRequested = input == nullptr ? wantsToQuit : input->ShouldQuit();
        if (!forceQuit && !quitRequested)
            return false;

        if (ScriptingAvailable())
            ApplicationProxy::Internal_ApplicationQuit();
        if (IAudio* audio = GetIAudio())
            audio->StopVideoPlayers();
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorLockMode(0);
            screen->SetShowCursor(true);
        }
        if (PreloadManager* preload = GetPreloadManagerIfExists())
            preload->Stop();
        if (ISceneUnloading* scenes = GetSceneUnloading())
            scenes->UnloadAllScenes();
        return true;
    }

    // Roots of the scenes: game objects whose transform is missing or has
    // no parent.
    void DestroyRootGameObjects(bool skipHidden)
    {
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), gameObjects, true);
        dynamic_array<InstanceID> roots(kMemTempAlloc);
        for (Object* object : gameObjects)
        {
            if (object->IsPersistent() || (skipHidden && IsHiddenFromScene(*object)))
                continue;
            Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                roots.push_back(object->GetInstanceID());
        }
        // A destroyed root takes its children along; look each one up again.
        for (InstanceID id : roots)
            if (Object* root = FindObjectInRegistry(id))
                DestroyObjectHighLevel(root, true);
    }

    enum DeletePass
    {
        kDeleteSceneObjects,
        kDeleteNonManagers,
        kDeleteEverything,
    };

    void DeleteRemainingObjects(DeletePass pass)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), objects, true);
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        for (Object* object : objects)
        {
            if (pass != kDeleteEverything && object->Is<GameManager>())
                continue;
            if (pass == kDeleteSceneObjects && IsHiddenFromScene(*object))
                continue;
            ids.push_back(object->GetInstanceID());
        }
        for (InstanceID id : ids)
            if (Object* object = FindObjectInRegistry(id))
                DestroySingleObject(object);
    }

    // The persistent manager's lock is taken before the registry's, by the
    // loading code too: every object forgets its file identity before the
    // registry is locked, so that no deletion under that lock reaches back
    // into the persistent manager.
    void ForgetFileIdentities()
    {
        IPersistentManager* persistent = GetPersistentManagerPtr();
        if (persistent == nullptr)
            return;
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), objects, true);
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        dynamic_array<int> modes(kMemTempAlloc);
        for (Object* object : objects)
        {
            if (!object->IsPersistent())
                continue;
            ids.push_back(object->GetInstanceID());
            // Managers are forgotten, scene and asset objects removed from
            // their files, as their own destruction would.
            modes.push_back(object->Is<GameManager>() ? 0 : 1);
        }
        for (size_t i = 0; i < ids.size(); ++i)
            persistent->MakeObjectUnpersistent(ids[i], modes[i]);
    }

    void ForgetManager(int slot)
    {
        Object* manager = GetManagerFromSlot(slot);
        if (manager == nullptr)
            return;
        SetManagerInSlot(slot, nullptr);
        DestroySingleObject(manager);
    }
}

int32_t GetPlayerPauseState()
{
    return s_PauseState;
}

void SetPlayerPauseState(int32_t state)
{
    s_PauseState = state;
}

void PlayerSetPauseState(int32_t state, bool notify)
{
    if (state == s_PauseState || (state == kPlayerPausing && s_PauseState == kPlayerPaused) || !AreBuildSettingsLoaded())
        return;
    const bool paused = state != kPlayerRunning;
    // The application's pause: sources that ignore the listener pause play
    // on, and a resume may find the output device back.
    if (IAudio* audio = GetIAudio())
        audio->SetPausedByApplication(paused);
    // The playable graphs pause with the director, which arrives later.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(paused);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockSuppressed(!paused, kCursorLockSuppressedPaused);
    s_PauseState = state;
    if (notify && (state == kPlayerRunning || state == kPlayerPaused))
        GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>().Invoke(state == kPlayerPaused);
}

bool GetPlayerFocus()
{
    return s_Focus;
}

void PlayerSetFocus(bool focus, bool force)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockSuppressed(focus, kCursorLockSuppressedLostFocus);
    if (!AreBuildSettingsLoaded())
        return;
    if (focus == s_Focus && !force)
        return;
    s_Focus = focus;
    if (!focus)
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ResetInputAxes();
    }
    if (ScriptingAvailable())
        ApplicationProxy::InvokeFocusChanged(focus);
    SendToActiveGameObjects(kMsgOnApplicationFocus, true, focus);
}

void PlayerLowMemory()
{
    GetGlobalCallbacks().Get<kGlobalCallbackLowMemory>().Invoke();
    if (!ScriptingAvailable())
        return;
    CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (classes.application_CallLowMemory == nullptr)
        return;
    ScriptingInvocation invocation(classes.application_CallLowMemory);
    invocation.logException = true;
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
}

bool PlayerCleanup(bool forceQuit)
{
    SetPlayerPauseState(kPlayerPaused);
    if (!RunQuitRequest(forceQuit))
    {
        SetPlayerPauseState(kPlayerRunning);
        return false;
    }
    // Play ends before the player quits: the exit list's users (the sound
    // manager's clips, the analytics session) see play end, then the quit.
    GetGlobalCallbacks().Get<kGlobalCallbackExitPlayMode>().Invoke();
    GetGlobalCallbacks().Get<kGlobalCallbackPlayerQuit>().Invoke();
    DestroyPreloadManager();
    // The platform's input devices belong to the shell; it stops them
    // around this call.
    PlayerPrefs::Sync();
    CleanupEngine();
    RunPlayerShutdownStage(kEngineShutdownPlayerCleanup);
    return true;
}

void CleanupEngine()
{
    RunPlayerShutdownStage(kEngineShutdownCleanupEngine);
}

void CleanupAllObjects()
{
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeCleanupAllObjects>().Invoke();
    DestroyRootGameObjects(true);
    DestroyRootGameObjects(false);
    ForgetFileIdentities();
    // Objects deleted below look themselves up in the persistent manager and
    // may load what they point to: its locks go first, in its own order (the
    // manager's, then its table's), as everywhere else that holds them and
    // the registry's.
    PersistentManager* persistent = GetPersistentManagerIfExists();
    if (persistent != nullptr)
    {
        persistent->LoadingLock().Lock();
        persistent->LockLoadedObjects();
    }
    {
        // The loading and deletion threads must not see half-deleted objects.
        ScopedMutexLock lock(GetObjectRegistryMutex());
        DeleteRemainingObjects(kDeleteSceneObjects);
        GetGlobalCallbacks().Get<kGlobalCallbackDidDestroySceneObjects>().Invoke();
        DeleteRemainingObjects(kDeleteNonManagers);
        for (int slot = kManagerSlotCount - 1; slot >= 1; --slot)
            ForgetManager(slot);
        DeleteRemainingObjects(kDeleteEverything);
        SetManagerInSlot(kPlayerSettingsSlot, nullptr);
    }
    if (persistent != nullptr)
    {
        persistent->UnlockLoadedObjects();
        persistent->LoadingLock().Unlock();
    }
    GetGlobalCallbacks().Get<kGlobalCallbackDidDestroyAllObjects>().Invoke();
}

void CleanupEngineGraphics()
{
    if (!IsEngineGraphicsInitialized())
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->FinishFrameWork();
    SetEngineGraphicsInitialized(false);
}

void PlayerFinalCleanup()
{
    if (!IsPlayerRuntimeInitialized())
        return;
    player_startup_detail::ClearRuntimeInitialized();
    RunPlayerShutdownStage(kEngineShutdownFinal);
}

void ListSceneGameObjects(dynamic_array<InstanceID>& out)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), gameObjects, true);
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !IsHiddenFromScene(*object))
            out.push_back(object->GetInstanceID());
}
