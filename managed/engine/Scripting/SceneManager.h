#pragma once

// VezozEngine.SceneManagement: the handle of a loaded scene, the parameters
// of a scene load and the static SceneManager that counts, finds, activates
// and loads scenes and reports scene changes through three events the engine
// raises by name. Nothing here caches a scene: every answer is the engine's.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Scene.h"

namespace VezozEngine::SceneManagement
{
    enum class LoadSceneMode : int32_t
    {
        Single = 0,
        Additive = 1,
    };

    enum class LocalPhysicsMode : int32_t
    {
        None = 0,
        Physics2D = 1,
        Physics3D = 2,
    };

    struct LoadSceneParameters
    {
        LoadSceneMode loadSceneMode = LoadSceneMode::Single;
        LocalPhysicsMode localPhysicsMode = LocalPhysicsMode::None;

        LoadSceneParameters() = default;
        explicit LoadSceneParameters(LoadSceneMode mode) : loadSceneMode(mode), localPhysicsMode(LocalPhysicsMode::None) {}
        static void Bind(mrt::ClassBuilder<LoadSceneParameters>& c);
    };

    class SceneManager final : public mrt::Object
    {
        MRT_CLASS(SceneManager, mrt::Object)
    public:
        // Empty while nobody listens; listeners run in the order they were added.
        static mrt::Event<void(Scene, LoadSceneMode)> sceneLoaded;
        static mrt::Event<void(Scene)> sceneUnloaded;
        static mrt::Event<void(Scene, Scene)> activeSceneChanged;

        static int32_t get_sceneCount();
        static Scene GetActiveScene();
        static bool SetActiveScene(Scene scene);
        static Scene GetSceneByName(mrt::Ref<mrt::String> name);
        static Scene GetSceneAt(int32_t index);

        // Scenes are always given by name here: the build index passed is -1.
        static Scene LoadScene(mrt::Ref<mrt::String> sceneName);
        static Scene LoadScene(mrt::Ref<mrt::String> sceneName, LoadSceneMode mode);
        static Scene LoadScene(mrt::Ref<mrt::String> sceneName, LoadSceneParameters parameters);
        // Null when the load did not start (a scene the build lacks).
        static mrt::Ref<AsyncOperation> LoadSceneAsync(mrt::Ref<mrt::String> sceneName, LoadSceneMode mode);
        static mrt::Ref<AsyncOperation> LoadSceneAsync(mrt::Ref<mrt::String> sceneName, LoadSceneParameters parameters);
        static mrt::Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(mrt::Ref<mrt::String> sceneName, int32_t sceneBuildIndex,
                                                                        LoadSceneParameters parameters, bool mustCompleteNextFrame);

        // Called by the engine, which passes scenes as their handle. A
        // listener's exception goes on to the engine; later ones do not run.
        static void Internal_SceneLoaded(int32_t scene, int32_t mode);
        static void Internal_SceneUnloaded(int32_t scene);
        static void Internal_ActiveSceneChanged(int32_t previousActiveScene, int32_t newActiveScene);

        static void Bind(mrt::ClassBuilder<SceneManager>& c);
    };

    void RegisterSceneManagementClasses(mrt::Assembly& coreModule);
}
