// The native side of the managed scene API: thin forms over the scene
// operations, raising what they report once their temporaries are gone.

#include <cstring>

#include "Runtime/Mono/ScriptingSceneOperations.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Each define names one binding list for the include directly after it, and the same macro is
// given another path two lines down, so every define must stay paired with its own include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Scene.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SceneManager.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // A managed Scene is one 32-bit handle.
    int32_t ReadSceneHandle(const void* scene)
    {
        int32_t handle = 0;
        // Copying the bytes avoids assuming that the untyped pointer is aligned for, or really
        // points to, an int32_t; the caller must supply at least four readable bytes.
        std::memcpy(&handle, scene, sizeof(handle));
        return handle;
    }

    void WriteHandle(void* scene, int32_t handle)
    {
        std::memcpy(scene, &handle, sizeof(handle));
    }
}

bool SceneBindings::IsValidInternal(int32_t handle) { return SceneIsValid(handle); }

mrt::Ref<mrt::String> SceneBindings::GetNameInternal(int32_t handle)
{
    return ScriptingBindingStringResult(SceneGetName(handle));
}

bool SceneBindings::GetIsLoadedInternal(int32_t handle) { return SceneIsLoaded(handle); }

int32_t SceneBindings::GetRootCountInternal(int32_t handle) { return SceneGetRootCount(handle); }

void SceneBindings::GetRootGameObjectsInternal(int32_t handle, mrt::Object* resultRootList)
{
    SceneGetRootGameObjects(handle, resultRootList);
}

int32_t SceneManagerBindings::get_sceneCount()
{
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    // Before the scene manager exists the count is 0 instead of a failure.
    return manager ? static_cast<int32_t>(manager->GetSceneCount()) : 0;
}

void SceneManagerBindings::GetActiveScene_Injected(void* ret)
{
    WriteHandle(ret, SceneManagerGetActiveScene());
}

bool SceneManagerBindings::SetActiveScene_Injected(void* scene)
{
    ScriptingExceptionPtr exception;
    const bool result = SceneManagerSetActiveScene(ReadSceneHandle(scene), &exception);
    // A refusal leaves by this raise, so the return below is reached only when no exception was
    // set.
    ScriptingBindingRaiseIfSet(exception);
    return result;
}

void SceneManagerBindings::GetSceneByName_Injected(mrt::String* name, void* ret)
{
    // Declared outside the block so that the handle outlives the converted name, which is gone
    // before the result is written.
    int32_t handle = 0;
    {
        IcallStringArgument text(name);
        handle = SceneManagerGetSceneByName(text.ToString().c_str());
    }
    WriteHandle(ret, handle);
}

void SceneManagerBindings::GetSceneAt_Injected(int32_t index, void* ret)
{
    ScriptingExceptionPtr exception;
    const int32_t handle = SceneManagerGetSceneAt(index, &exception);
    // Raising before the write means a bad index leaves the caller's scene memory as it was.
    ScriptingBindingRaiseIfSet(exception);
    WriteHandle(ret, handle);
}

mrt::Ref<mrt::Object> SceneManagerBindings::LoadSceneAsyncNameIndexInternal_Injected(mrt::String* sceneName, int32_t sceneBuildIndex,
                                                                                      void* parameters, bool mustCompleteNextFrame)
{
    LoadSceneParameters native;
    // The managed parameters are taken over byte for byte, so their layout must match
    // LoadSceneParameters in size and field order.
    std::memcpy(&native, parameters, sizeof(native));
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result;
    {
        IcallStringArgument text(sceneName);
        result = SceneManagerLoadSceneAsync(text.ToString(), sceneBuildIndex, native, mustCompleteNextFrame, &exception);
    }
    // Raised outside the block, when the converted name has already been destroyed; moving it
    // inside would raise with that temporary still alive.
    ScriptingBindingRaiseIfSet(exception);
    return result;
}
