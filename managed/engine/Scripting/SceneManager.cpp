/*
 * Forwards scene queries and loads to the engine's internal calls, passing a scene as its 32-bit
 * handle, and turns the engine's callbacks into the three static events. Each load overload ends
 * in LoadSceneAsyncNameIndexInternal with the scene given by name; LoadScene asks for completion
 * in the next frame and returns a handle, while LoadSceneAsync returns the operation. The
 * Internal_ methods are bound by name, wrap the raw handles and invoke the events. Scene's root
 * query checks the handle before it lets the engine fill a list.
 */
#include "managed/engine/Scripting/SceneManager.h"

#include "managed/engine/Events/VezozEvent.h"

#include "managed/engine/Application/Application.h"
#include "managed/engine/Math/BoxedValue.h"

// The slots header takes its list from the macro defined just before it, so each define and
// include must stay together as a pair.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Scene.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SceneManager.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::SceneManagement
{
    // The _Injected calls below hand the engine the address of a Scene, so a second field here
    // would change the memory both sides share.
    static_assert(sizeof(Scene) == 4, "the engine reads and writes a scene as its handle");
    // The load call passes the address of this struct; both enums have int32_t as their base,
    // which gives 4 + 4 bytes.
    static_assert(sizeof(LoadSceneParameters) == 8, "the engine reads two 32-bit integers");

    namespace
    {
        const char* const kInvalidSceneMessage = "The scene is invalid.";
        const char* const kSceneNotLoadedMessage = "The scene is not loaded.";
        // Passed as the build index when the scene name makes the choice.
        const int32_t kByName = -1;

        // Wraps a raw handle from the engine without asking whether it is still valid; handle 0
        // becomes the scene that is no scene.
        Scene SceneOf(int32_t handle)
        {
            Scene scene;
            scene.m_Handle = handle;
            return scene;
        }
    }

    // The registered names differ from the C++ member names, so renaming a member must not change
    // these strings.
    void LoadSceneParameters::Bind(mrt::ClassBuilder<LoadSceneParameters>& c)
    {
        c.Field("m_LoadSceneMode", &LoadSceneParameters::loadSceneMode).Private();
        c.Field("m_LocalPhysicsMode", &LoadSceneParameters::localPhysicsMode).Private();
    }

    bool Scene::IsValid() const { return icall::Scene::IsValidInternal(m_Handle); }
    mrt::Ref<mrt::String> Scene::get_name() const { return icall::Scene::GetNameInternal(m_Handle); }
    bool Scene::get_isLoaded() const { return icall::Scene::GetIsLoadedInternal(m_Handle); }
    int32_t Scene::get_rootCount() const { return icall::Scene::GetRootCountInternal(m_Handle); }

    // Sizes the list by the root count so that the list overload need not grow it. That overload
    // also makes the checks, so an invalid scene throws here too, while a valid scene without
    // roots gives an empty array.
    mrt::Ref<mrt::Array<mrt::Ref<GameObject>>> Scene::GetRootGameObjects() const
    {
        mrt::Ref<mrt::List<mrt::Ref<GameObject>>> roots = mrt::New<mrt::List<mrt::Ref<GameObject>>>(get_rootCount());
        GetRootGameObjects(roots);
        return roots->ToArray();
    }

    void Scene::GetRootGameObjects(mrt::Ref<mrt::List<mrt::Ref<GameObject>>> rootGameObjects) const
    {
        // The engine writes into the list's item array: it must be long
        // enough before the engine is asked.
        const int32_t count = get_rootCount();
        // Capacity only grows: with 3 roots a list of capacity 8 keeps its 8, with 10 roots it is
        // set to 10.
        if (rootGameObjects->Capacity() < count)
            rootGameObjects->SetCapacity(count);
        // Clearing comes before the checks, so a caller that catches either exception finds an
        // empty list and not its old contents.
        rootGameObjects->Clear();
        if (!IsValid())
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kInvalidSceneMessage));
        // During play a scene that is still loading passes, such as one LoadScene has just
        // returned; outside play it throws.
        if (!Application::get_isPlaying() && !get_isLoaded())
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kSceneNotLoadedMessage));
        if (count == 0)
            return;
        icall::Scene::GetRootGameObjectsInternal(m_Handle, rootGameObjects.Get());
    }

    bool Scene::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Scene* scene = AsBoxed<Scene>(other);
        return scene != nullptr && scene->m_Handle == m_Handle;
    }

    void Scene::Bind(mrt::ClassBuilder<Scene>& c) { c.Field("m_Handle", &Scene::m_Handle).Private(); }

    mrt::Event<void(Scene, LoadSceneMode)> SceneManager::sceneLoaded;
    mrt::Event<void(Scene)> SceneManager::sceneUnloaded;
    mrt::Event<void(Scene, Scene)> SceneManager::activeSceneChanged;

    int32_t SceneManager::get_sceneCount() { return icall::SceneManager::get_sceneCount(); }

    // The engine writes the handle through the pointer; until then the result holds 0, no scene.
    Scene SceneManager::GetActiveScene()
    {
        Scene result;
        icall::SceneManager::GetActiveScene_Injected(&result);
        return result;
    }

    // The address is that of the by-value parameter, so the caller's own Scene is out of the
    // engine's reach.
    bool SceneManager::SetActiveScene(Scene scene) { return icall::SceneManager::SetActiveScene_Injected(&scene); }

    Scene SceneManager::GetSceneByName(mrt::Ref<mrt::String> name)
    {
        Scene result;
        icall::SceneManager::GetSceneByName_Injected(name.Get(), &result);
        return result;
    }

    // The index goes to the engine as given; no range check is made on this side.
    Scene SceneManager::GetSceneAt(int32_t index)
    {
        Scene result;
        icall::SceneManager::GetSceneAt_Injected(index, &result);
        return result;
    }

    mrt::Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(mrt::Ref<mrt::String> sceneName, int32_t sceneBuildIndex,
                                                                           LoadSceneParameters parameters, bool mustCompleteNextFrame)
    {
        mrt::Ref<mrt::Object> operation =
            icall::SceneManager::LoadSceneAsyncNameIndexInternal_Injected(sceneName.Get(), sceneBuildIndex, &parameters, mustCompleteNextFrame);
        // The internal call returns a plain object, so it is cast here; a null result stays null
        // and tells the caller that nothing started.
        return mrt::As<AsyncOperation>(operation);
    }

    Scene SceneManager::LoadScene(mrt::Ref<mrt::String> sceneName) { return LoadScene(sceneName, LoadSceneMode::Single); }

    Scene SceneManager::LoadScene(mrt::Ref<mrt::String> sceneName, LoadSceneMode mode)
    {
        return LoadScene(sceneName, LoadSceneParameters(mode));
    }

    Scene SceneManager::LoadScene(mrt::Ref<mrt::String> sceneName, LoadSceneParameters parameters)
    {
        // The engine completes the load in the next frame; the newest scene
        // is the one just added.
        LoadSceneAsyncNameIndexInternal(sceneName, kByName, parameters, true);
        // The count is read after the load call so that it includes the added scene: an additive
        // load beside one open scene gives a count of 2 and returns the scene at index 1.
        return GetSceneAt(get_sceneCount() - 1);
    }

    mrt::Ref<AsyncOperation> SceneManager::LoadSceneAsync(mrt::Ref<mrt::String> sceneName, LoadSceneMode mode)
    {
        return LoadSceneAsync(sceneName, LoadSceneParameters(mode));
    }

    mrt::Ref<AsyncOperation> SceneManager::LoadSceneAsync(mrt::Ref<mrt::String> sceneName, LoadSceneParameters parameters)
    {
        // Passing false leaves the load in the background; the caller follows it through the
        // returned operation.
        return LoadSceneAsyncNameIndexInternal(sceneName, kByName, parameters, false);
    }

    void SceneManager::Internal_SceneLoaded(int32_t scene, int32_t mode)
    {
        sceneLoaded.Invoke(SceneOf(scene), static_cast<LoadSceneMode>(mode));
    }

    void SceneManager::Internal_SceneUnloaded(int32_t scene) { sceneUnloaded.Invoke(SceneOf(scene)); }

    void SceneManager::Internal_ActiveSceneChanged(int32_t previousActiveScene, int32_t newActiveScene)
    {
        activeSceneChanged.Invoke(SceneOf(previousActiveScene), SceneOf(newActiveScene));
    }

    // The strings are the names the engine calls by, so they must stay as they are even if the C++
    // methods are renamed.
    void SceneManager::Bind(mrt::ClassBuilder<SceneManager>& c)
    {
        c.Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
        c.Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
        c.Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
    }

    void RegisterSceneManagementClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<LoadSceneMode>("VezozEngine.SceneManagement", "LoadSceneMode")
            .Value("Single", LoadSceneMode::Single)
            .Value("Additive", LoadSceneMode::Additive);
        coreModule.Register<LocalPhysicsMode>("VezozEngine.SceneManagement", "LocalPhysicsMode")
            .Value("None", LocalPhysicsMode::None)
            .Value("Physics2D", LocalPhysicsMode::Physics2D)
            .Value("Physics3D", LocalPhysicsMode::Physics3D);
        coreModule.Register<LoadSceneParameters>("VezozEngine.SceneManagement", "LoadSceneParameters");
        coreModule.Register<Scene>("VezozEngine.SceneManagement", "Scene");
        coreModule.Register<SceneManager>("VezozEngine.SceneManagement", "SceneManager");
        // The scene notifications' callback forms.
        Events::RegisterVezozEventClasses<Scene>(coreModule);
        // The three argument lists match the three events: one scene for sceneUnloaded, scene and
        // mode for sceneLoaded, two scenes for activeSceneChanged.
        Events::RegisterVezozEventClasses<Scene, LoadSceneMode>(coreModule);
        Events::RegisterVezozEventClasses<Scene, Scene>(coreModule);
    }
}
