#include "Runtime/SceneManager/PlayerSceneLoading.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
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
}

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

void PlayerDidLoadScene(int argument)
{
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadScene>().Invoke(argument);
    // The unused temporary render textures go through the scene-load
    // callbacks of the render buffers; the managed runtime counts references
    // and has no heap to collect.
    // Whatever the load did to the device behind its cache is asked again.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->InvalidateState();
    // The loaded renderers are placed before anything culls them.
    UpdateAllRenderers();
    if (Object* physics = GetManagerFromSlotOrNull(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(0);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kDelayedCallAfterLoad);
    // A loaded scene may bring textures and LOD groups the level has not
    // been applied to yet.
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        quality->ApplySettings();
}
