/*
 * Clears the world in a fixed order: finish the device's graphics jobs, mark loaded scenes as
 * unloading, destroy the listed game objects in two passes, let the manager drop the scenes,
 * announce the unload and print the time. A null scene manager skips only the scene steps.
 */
#include "Runtime/SceneManager/UnloadLoadedScenes.h"

#include <chrono>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"

void UnloadLoadedScenes()
{
    // No graphics job of the device may still write into what is destroyed here.
    EndGfxJobsNow();
    // Started after the jobs have ended, so waiting for them is not part of the printed time.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    RuntimeSceneManager* manager = GetSceneManagerPtr();
    if (manager != nullptr)
        for (size_t i = 0; i < manager->GetSceneCount(); ++i)
            if (manager->GetSceneAt(i)->GetLoadingState() == RuntimeScene::kLoaded)
                manager->GetSceneAt(i)->SetLoadingState(RuntimeScene::kUnloading);

    // Ids, not pointers: destroying a root also destroys listed children, and a lookup by id then
    // gives null where a stored pointer would dangle.
    dynamic_array<InstanceID> ids(kMemDynamicArray);
    {
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), gameObjects, false);
        for (Object* object : gameObjects)
            if (!object->IsPersistent() && !Object::TestHideFlagBit2(object))
                ids.push_back(object->GetInstanceID());
    }

    // Roots first: each takes its whole hierarchy with it.
    for (InstanceID id : ids)
    {
        Object* object = FindObjectInRegistry(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectHighLevel(object, false);
    }
    // Then what is left: children of kept roots and objects without a
    // transform.
    for (InstanceID id : ids)
        if (Object* object = FindObjectInRegistry(id))
            DestroyObjectHighLevel(object, false);

    if (manager != nullptr)
        manager->UnloadAllScenesForSingleLoad();
    // Invoked once per call, not per scene, and also when there was no scene to drop.
    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Invoke();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Seconds become milliseconds: 0.0125 s prints as "UnloadTime: 12.500000 ms".
    PrintConsole("UnloadTime: %f ms\n", seconds * 1000.0);
}
