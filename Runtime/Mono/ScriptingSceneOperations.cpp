/*
 * Answers scene queries and requests from managed code, where a scene is known only by an integer
 * handle. Each call that takes a handle first turns it into a scene pointer through one helper,
 * which yields null for handle 0, for an absent scene manager or for a handle the manager does not
 * find. The plain queries turn that null into a neutral result, while setting the active scene
 * turns it into an exception object handed back through the out parameter. The asynchronous load
 * passes its operation to the wrapper function shared with the resource calls.
 */
#include "Runtime/Mono/ScriptingSceneOperations.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Checks the manager pointer as well as the handle, so queries made while there is no scene
    // manager get null instead of touching it.
    RuntimeScene* SceneOf(int32_t handle)
    {
        RuntimeSceneManager* manager = GetSceneManagerPtr();
        return manager != nullptr && handle != 0 ? manager->GetSceneByHandle(handle) : nullptr;
    }
}

bool SceneIsValid(int32_t handle)
{
    return SceneOf(handle) != nullptr;
}

const char* SceneGetName(int32_t handle)
{
    RuntimeScene* scene = SceneOf(handle);
    return scene ? scene->GetName() : nullptr;
}

bool SceneIsLoaded(int32_t handle)
{
    RuntimeScene* scene = SceneOf(handle);
    return scene != nullptr && scene->IsLoaded();
}

int32_t SceneGetRootCount(int32_t handle)
{
    RuntimeScene* scene = SceneOf(handle);
    return scene ? (int32_t)scene->GetRootCount() : 0;
}

void SceneGetRootGameObjects(int32_t handle, mrt::Object* list)
{
    RuntimeScene* scene = SceneOf(handle);
    if (scene == nullptr || list == nullptr)
        return;
    char* base = reinterpret_cast<char*>(list);
    // The list is written through raw offsets: the item array reference at 16, the count at 24 and
    // the version at 28. They must agree with the managed list's field layout.
    ScriptingArrayPtr& items = *reinterpret_cast<ScriptingArrayPtr*>(base + 16);
    int32_t stored = 0;
    List<Transform>& roots = scene->GetRoots();
    for (ListNode<Transform>* node = roots.first(); node != nullptr; node = roots.nextOf(node))
    {
        GameObject* gameObject = node->owner ? node->owner->GetGameObjectPtr() : nullptr;
        // A skipped root does not advance stored, so the items stay dense: of three roots whose
        // second has no game object, slots 0 and 1 are filled and the count is 2.
        if (gameObject == nullptr || !items || stored >= ScriptingArrayLength(items.Get()))
            continue;
        ScriptingArraySetReference(items.Get(), stored++, ScriptingWrapperForObject(gameObject).Get());
    }
    *reinterpret_cast<int32_t*>(base + 24) = stored;
    // The version changes even when nothing was stored, so that a managed enumerator already
    // running over the list notices the change.
    ++*reinterpret_cast<int32_t*>(base + 28);
}

int32_t SceneManagerGetActiveScene()
{
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    RuntimeScene* active = manager ? manager->GetActiveScene() : nullptr;
    return active ? active->GetHandle() : 0;
}

bool SceneManagerSetActiveScene(int32_t handle, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    RuntimeScene* scene = SceneOf(handle);
    if (scene == nullptr)
    {
        if (exception != nullptr)
            *exception = CreateManagedExceptionWithMessage("System", "ArgumentException", "SceneManager.SetActiveScene failed; invalid scene");
        return false;
    }
    // A scene was found, which needs a manager, so the accessor without a null check can be used
    // from here on.
    if (scene == GetSceneManager().GetDontDestroyOnLoadScene())
    {
        if (exception != nullptr)
            *exception = CreateManagedExceptionWithMessage(
                "System", "ArgumentException", "SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active.");
        return false;
    }
    if (!scene->IsLoaded())
    {
        if (exception != nullptr)
            *exception = CreateManagedException("System", "ArgumentException",
                                                "SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot be set active",
                                                scene->GetName());
        return false;
    }
    return GetSceneManager().SetActiveScene(scene);
}

int32_t SceneManagerGetSceneByName(const char* name)
{
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    RuntimeScene* scene = manager != nullptr ? manager->FindSceneByName(name) : nullptr;
    return scene ? scene->GetHandle() : 0;
}

int32_t SceneManagerGetSceneAt(int32_t index, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    const int32_t count = manager ? (int32_t)manager->GetSceneCount() : 0;
    // Without a manager the count is 0 and every index is refused here, which is what makes the
    // later use of the manager pointer valid.
    if (index < 0 || index >= count)
    {
        if (exception != nullptr)
            *exception = CreateIndexOutOfRangeException("Scene index \"%d\" is out of range.", index);
        return 0;
    }
    return manager->GetSceneAt((size_t)index)->GetHandle();
}

ScriptingObjectPtr SceneManagerLoadSceneAsync(const core::string& name, int32_t buildIndex, const LoadSceneParameters& parameters,
                                              bool mustCompleteNextFrame, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    if (manager == nullptr)
        return nullptr;
    LoadSceneOperation* operation = manager->LoadSceneAsyncByNameOrIndex(name, buildIndex, parameters, mustCompleteNextFrame);
    // From here the operation's reference belongs to the wrapper function, which also takes a null
    // operation and returns null for it.
    return ScriptingWrapperForAsyncOperation(operation, GetCoreScriptingClasses().asyncOperation);
}
