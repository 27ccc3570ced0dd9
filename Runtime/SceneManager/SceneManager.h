#pragma once

// Every scene of the running player: a record per scene with its handle,
// path, build index, loading state, root transforms and level managers; the
// active scene, the hidden scene kept across loads, scene requests resolved
// against the build settings, the start and the end of scene loads, unloading
// and moving roots between scenes. Main thread only, except that the loading
// thread reads the shared-assets path and handle of the scene it loads.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;
class GameObject;
class LoadSceneOperation;
class LoadedObjectAwakeQueue;

enum SceneLoadingState : int
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

enum SceneLoadMode : int
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
};

// Level managers of manager slots 20 to 23, in slot order.
enum SceneLevelManager : int
{
    kSceneOcclusionCullingSettings = 0,
    kSceneRenderSettings = 1,
    kSceneLightmapSettings = 2,
    kSceneNavMeshSettings = 3,
    kSceneLevelManagerCount = 4,
};

class SceneRecord
{
public:
    // Kept for the callers that name the states through the scene.
    typedef SceneLoadingState LoadingState;
    static constexpr SceneLoadingState kNotLoaded = kSceneNotLoaded;
    static constexpr SceneLoadingState kLoading = kSceneLoading;
    static constexpr SceneLoadingState kLoaded = kSceneLoaded;
    static constexpr SceneLoadingState kUnloading = kSceneUnloading;

    static constexpr uint64_t kDefaultCullingMask = 0x8000000000000000ull;

    // Made with one reference; freed with its label when the last goes.
    static SceneRecord* Create(MemLabelId label, int handle);
    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    int GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    // Also sets the name: the last path component without its extension.
    void SetPath(const core::string& path);
    const char* GetName() const { return m_Name.c_str(); }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    void SetSharedAssetsPath(const core::string& path) { m_SharedAssetsPath = path; }
    int GetBuildIndex() const { return m_BuildIndex; }
    void SetBuildIndex(int index) { m_BuildIndex = index; }
    const uint8_t* GetGuid() const { return m_Guid; }

    SceneLoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(SceneLoadingState state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == kSceneLoaded; }

    InstanceID GetLevelGameManagerID(int index) const { return m_LevelGameManagers[index]; }
    void SetLevelGameManagerID(int index, InstanceID id) { m_LevelGameManagers[index] = id; }

    List<Transform>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const { return m_Roots.size(); }
    uint64_t GetSceneCullingMask() const { return m_SceneCullingMask; }
    int GetPhysicsScene() const { return m_PhysicsScene; }
    int GetPhysicsScene2D() const { return m_PhysicsScene2D; }
    void SetPhysicsScene(int handle) { m_PhysicsScene = handle; }
    void SetPhysicsScene2D(int handle) { m_PhysicsScene2D = handle; }
    dynamic_array<InstanceID>& GetOwnedObjects() { return m_OwnedObjects; }

    // Game objects whose scene bookkeeping names this scene.
    int GetGameObjectCount() const { return m_GameObjectCount; }
    void AdjustGameObjectCount(int delta) { m_GameObjectCount += delta; }

private:
    SceneRecord(MemLabelId label, int handle);
    ~SceneRecord();
    friend class RuntimeSceneManager;

    MemLabelId m_Label;
    std::atomic<int> m_ReferenceCount;
    int m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    uint8_t m_Guid[16];
    int m_BuildIndex;
    SceneLoadingState m_LoadingState;
    InstanceID m_LevelGameManagers[kSceneLevelManagerCount];
    List<Transform> m_Roots;
    uint64_t m_SceneCullingMask;
    int m_PhysicsScene;
    int m_PhysicsScene2D;
    dynamic_array<InstanceID> m_OwnedObjects;
    int m_GameObjectCount;
};

// The older name of the record, used by the transform hierarchy and bindings.
typedef SceneRecord RuntimeScene;

struct SceneLoadParameters
{
    SceneLoadMode mode = kSceneLoadSingle;
    // 1: an own 2D physics scene, 2: an own 3D physics scene.
    int localPhysics = 0;
    bool mustCompleteNextFrame = false;
};

// The managed request's parameters: mode 1 is additive, anything else single;
// the local physics mode is taken over as the physics flags.
struct LoadSceneParameters
{
    int32_t loadSceneMode = 0;
    int32_t localPhysicsMode = 0;
};

struct SceneLoadInfo
{
    core::string scenePath;
    core::string levelFile;
    core::string sharedAssetsFile;
    int buildIndex = -1;
};

typedef void (*SceneChangeListener)(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* oldScene);

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();

    // Lookup and state.
    size_t GetSceneCount() const { return m_Scenes.size(); }
    SceneRecord* GetSceneAt(size_t i) const { return m_Scenes[i]; }
    SceneRecord* GetLastScene() const { return m_Scenes.empty() ? nullptr : m_Scenes.back(); }
    // Also finds the scene kept across loads.
    virtual SceneRecord* GetSceneByHandle(int handle) const;
    // The first listed scene whose name matches (SceneNameMatches), or null.
    SceneRecord* GetSceneByName(const char* name) const;
    SceneRecord* FindSceneByName(const char* name) const { return GetSceneByName(name); }
    SceneRecord* GetDontDestroyOnLoadScene() const { return m_DontDestroyOnLoadScene; }
    // The active scene; while none, the scene whose activation runs.
    SceneRecord* GetActiveScene() const;
    void GetLoadedScenes(dynamic_array<SceneRecord*>& out) const;
    bool SetActiveScene(SceneRecord* scene);
    // The live level manager of entry i, or null.
    Object* GetLevelGameManager(const SceneRecord& scene, int index) const;
    // The scene a root transform awakened now belongs to: the scene whose
    // activation runs, else the last scene, else the active one.
    SceneRecord* GetSceneForNewRoots() const;
    size_t GetLoadingSceneCount() const { return m_LoadingScenes.size(); }

    // Loading.
    bool GetSceneLoadInfo(const core::string& name, int buildIndex, SceneLoadInfo& info) const;
    // Null after logging why the request cannot be resolved. The operation
    // carries one reference for the caller.
    LoadSceneOperation* LoadSceneAsyncByNameOrIndex(const core::string& name, int buildIndex, const LoadSceneParameters& parameters,
                                                    bool mustCompleteNextFrame);
    LoadSceneOperation* StartSceneLoad(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile,
                                       int buildIndex, const SceneLoadParameters& parameters, SceneRecord** outScene);
    // Starts the load and waits until every queued operation is integrated.
    SceneRecord* LoadSceneSync(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile,
                               int buildIndex, const SceneLoadParameters& parameters);
    void PushIntegratingScene(SceneRecord* scene);
    void FinishSceneLoad(SceneRecord* scene, SceneLoadMode mode);
    SceneRecord* CreateScene(int physicsFlags);
    // A created scene with a path (tests and tools).
    SceneRecord* CreateScene(const char* path);
    SceneRecord* CreateAndActivateEmptyScene();
    // Fills the four level-manager ids from the first awake level, creating
    // the missing managers; null queue: all four are created.
    void SetupLevelGameManagers(SceneRecord& scene, const LoadedObjectAwakeQueue* awakeQueue);
    // The scene's managers take the global slots 20 to 23.
    void InstallLevelGameManagers(const SceneRecord& scene);

    // Unloading and moving.
    bool CanUnloadScene(SceneRecord* scene);
    bool UnloadScene(SceneRecord* scene, bool destroyOwnedObjects);
    void DeactivateScene(SceneRecord* scene, bool destroyOwnedObjects);
    void UnloadAllScenesForSingleLoad();
    // An accepted quit: every scene but the one kept across loads is
    // deactivated with its owned objects and dropped, the active one last.
    void UnloadAllScenes();
    void CleanupLoadingScenes();
    virtual void MergeScenes(SceneRecord* source, SceneRecord* destination);
    // Unlinks the scene's roots and forgets it at once (tests and tools).
    void DestroyScene(SceneRecord* scene);
    bool DontDestroyOnLoad(Object& object);
    void OnRootChangedScene(GameObject& gameObject, SceneRecord* newScene, SceneRecord* oldScene);
    // Every object referenced from the roots kept across loads, transitively.
    void CollectDontDestroyOnLoadReferences(dynamic_array<InstanceID>& out);
    // The collector's extra roots: the level managers of every scene.
    void CollectLevelManagerRoots(dynamic_array<InstanceID>& out) const;

    void SetSceneChangeListener(SceneChangeListener listener) { m_Listener = listener; }
    SceneChangeListener GetSceneChangeListener() const { return m_Listener; }

private:
    SceneRecord* NewScene(const core::string& path, int buildIndex);
    void CreatePhysicsScenes(SceneRecord& scene, int physicsFlags);
    void RemoveScene(SceneRecord* scene);
    void DestroyLevelGameManagers(SceneRecord& scene);

    dynamic_array<SceneRecord*> m_Scenes;
    dynamic_array<SceneRecord*> m_LoadingScenes;
    SceneRecord* m_ActiveScene;
    dynamic_array<SceneRecord*> m_IntegratingScenes;
    SceneRecord* m_DontDestroyOnLoadScene;
    SceneChangeListener m_Listener;
};

// Null before the init pass created it and after clean-up.
RuntimeSceneManager* GetSceneManagerPtr();
RuntimeSceneManager& GetSceneManager();
void CreateSceneManager();
// Moves a root game object into the scene kept across loads, while a scene
// manager exists; the start-up installs it behind DontDestroyOnLoad.
void KeepRootAcrossLoads(GameObject& root);
void DestroySceneManager();

// A name without "/" is compared with the text after the scene name's last
// "/"; one with "/" with the whole text. Equal byte lengths, ASCII letters
// folded to lower case, nothing else folded.
bool SceneNameMatches(const char* sceneName, const char* name);

void AddTransformToSceneRoots(RuntimeScene* scene, Transform& transform);
void RemoveTransformFromSceneRoots(Transform& transform);
void NotifyGameObjectSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* oldScene);
