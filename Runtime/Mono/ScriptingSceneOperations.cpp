#include "Runtime/Mono/ScriptingSceneOperations.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    RuntimeScene* SceneOf(int32_t handle)
    {
        RuntimeSceneManager* manager = GetSceneManagerPtr();
        return manager != nullptr && handle != 0 ? manager->GetSceneByHandle(handle) : nullptr;
    }

    char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

    bool EqualFolded(const char* a, size_t aLength, const char* b, size_t bLength)
    {
        if (aLength != bLength)
            return false;
        for (size_t i = 0; i < aLength; ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return false;
        return true;
    }
}

bool SceneNameMatches(const char* sceneName, const char* name)
{
    if (sceneName == nullptr || name == nullptr)
        return false;
    const size_t nameLength = std::strlen(name);
    if (std::strchr(name, '/') != nullptr)
        return EqualFolded(sceneName, std::strlen(sceneName), name, nameLength);
    const char* slash = std::strrchr(sceneName, '/');
    const char* last = slash ? slash + 1 : sceneName;
    return EqualFolded(last, std::strlen(last), name, nameLength);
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
    ScriptingArrayPtr& items = *reinterpret_cast<ScriptingArrayPtr*>(base + 16);
    int32_t stored = 0;
    List<Transform>& roots = scene->GetRoots();
    for (ListNode<Transform>* node = roots.first(); node != nullptr; node = roots.nextOf(node))
    {
        GameObject* gameObject = node->owner ? node->owner->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !items || stored >= ScriptingArrayLength(items.Get()))
            continue;
        ScriptingArraySetReference(items.Get(), stored++, ScriptingWrapperForObject(gameObject).Get());
    }
    *reinterpret_cast<int32_t*>(base + 24) = stored;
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
    return GetSceneManager().SetActiveScene(scene);
}

int32_t SceneManagerGetSceneByName(const char* name)
{
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    if (manager == nullptr || name == nullptr)
        return 0;
    for (size_t i = 0; i < manager->GetSceneCount(); ++i)
        if (RuntimeScene* scene = manager->GetSceneAt(i))
            if (SceneNameMatches(scene->GetName(), name))
                return scene->GetHandle();
    return 0;
}

int32_t SceneManagerGetSceneAt(int32_t index, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    const int32_t count = manager ? (int32_t)manager->GetSceneCount() : 0;
    if (index < 0 || index >= count)
    {
        if (exception != nullptr)
            *exception = CreateIndexOutOfRangeException("Scene index \"%d\" is out of range.", index);
        return 0;
    }
    return manager->GetSceneAt((size_t)index)->GetHandle();
}
