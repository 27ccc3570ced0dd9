#pragma once

// The least of the scene manager that transforms and game objects need: the
// list of loaded scenes, the active scene, and each scene's list of root
// transforms.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;
class GameObject;

class RuntimeScene
{
public:
    enum LoadingState : int
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };

    RuntimeScene(int handle, const char* name);

    int GetHandle() const { return m_Handle; }
    const char* GetName() const { return m_Name.c_str(); }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == kLoaded; }
    List<Transform>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const { return m_Roots.size(); }
    // Game objects whose scene bookkeeping names this scene.
    int GetGameObjectCount() const { return m_GameObjectCount; }
    void AdjustGameObjectCount(int delta) { m_GameObjectCount += delta; }

private:
    int m_Handle;
    core::string m_Name;
    LoadingState m_LoadingState;
    List<Transform> m_Roots;
    int m_GameObjectCount;
};

typedef void (*SceneChangeListener)(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* oldScene);

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    ~RuntimeSceneManager();

    // A new loaded scene at the end of the list.
    RuntimeScene* CreateScene(const char* name);
    // Unlinks the scene's roots and forgets it.
    void DestroyScene(RuntimeScene* scene);
    size_t GetSceneCount() const { return m_Scenes.size(); }
    RuntimeScene* GetSceneAt(size_t i) const { return m_Scenes[i]; }
    RuntimeScene* GetLastScene() const { return m_Scenes.empty() ? nullptr : m_Scenes.back(); }
    // Also finds the scene kept across loads.
    RuntimeScene* GetSceneByHandle(int handle) const;
    // The internal scene that roots marked DontDestroyOnLoad move to; never
    // in the scene list, so neither counted nor found by name.
    RuntimeScene* GetDontDestroyOnLoadScene() const { return m_DontDestroyOnLoad; }
    // The first listed scene whose name matches (SceneNameMatches), or null.
    RuntimeScene* FindSceneByName(const char* name) const;
    // Moves a root game object to the scene kept across loads.
    void DontDestroyOnLoad(GameObject& root);
    // The scene set active, else the last scene, else null.
    RuntimeScene* GetActiveScene() const;
    bool SetActiveScene(RuntimeScene* scene);
    // After a single load's world clean-up: every scene not still loading goes.
    void UnloadAllScenesForSingleLoad();
    void SetSceneChangeListener(SceneChangeListener listener) { m_Listener = listener; }
    SceneChangeListener GetSceneChangeListener() const { return m_Listener; }

private:
    dynamic_array<RuntimeScene*> m_Scenes;
    RuntimeScene* m_DontDestroyOnLoad;
    RuntimeScene* m_Active;
    int m_NextHandle;
    SceneChangeListener m_Listener;
};

// Null before the init pass created it and after clean-up.
RuntimeSceneManager* GetSceneManagerPtr();
RuntimeSceneManager& GetSceneManager();
void CreateSceneManager();
void DestroySceneManager();

// A name without "/" is compared with the text after the scene name's last
// "/"; one with "/" with the whole text. Equal byte lengths, ASCII letters
// folded to lower case, nothing else folded.
bool SceneNameMatches(const char* sceneName, const char* name);

void AddTransformToSceneRoots(RuntimeScene* scene, Transform& transform);
void RemoveTransformFromSceneRoots(Transform& transform);
void NotifyGameObjectSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* oldScene);
