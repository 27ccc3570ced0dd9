/*
 * Owns the program's scenes and moves them through loading, activation, merging and unloading.
 * Each scene is a reference-counted SceneRecord with a list of root transforms, the instance IDs
 * of its level managers and perhaps physics scenes of its own. StartSceneLoad lists a record and
 * queues an operation; the scene is later pushed as integrating, and FinishSceneLoad marks it
 * loaded and makes it active if no other is. Unloading runs DeactivateScene and then RemoveScene,
 * which gives up the list's reference. The loading state decides which of these steps a scene may
 * take, so it is set before the work it guards.
 */
#include "Runtime/SceneManager/SceneManager.h"

#include <cstring>
#include <new>
#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/SceneLighting.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
    // Set by CreateSceneManager and cleared by DestroySceneManager; null outside that span, so
    // code that may run earlier or later has to test it.
    RuntimeSceneManager* s_SceneManager = nullptr;
    InitCleanupNode s_SceneManagerNode;

    void InitSceneManager(void*) { CreateSceneManager(); }
    void CleanupSceneManager(void*) { DestroySceneManager(); }

    // The constructor merely registers the node during static initialization; the manager itself
    // is made when the init callbacks run. The node is declared above because objects in one file
    // are constructed in order of declaration.
    struct RegisterSceneManagerNode
    {
        RegisterSceneManagerNode() { RegisterInitCleanupNode(&s_SceneManagerNode, InitSceneManager, CleanupSceneManager, kInitOrderDefault, nullptr); }
    } s_RegisterSceneManagerNode;

    // The order is a contract: index i names the type to create, the ID slot in the scene record
    // and the global slot kOcclusionCullingSettingsSlot + i. Swapping two names would install
    // managers in each other's slots.
    const char* const kLevelManagerClassNames[kSceneLevelManagerCount] = {
        "OcclusionCullingSettings", "RenderSettings", "LightmapSettings", "NavMeshSettings"};

    // Managed listeners hear of scene events through the core module's methods.
    void ForwardSceneUnloaded(int handle) { SceneManagerProxy::Internal_SceneUnloaded(handle); }
    // Either scene can be null, for instance the previous one after a single load; the managed
    // side then gets handle 0, which GetSceneByHandle treats as no scene.
    void ForwardActiveSceneChanged(SceneRecord* previous, SceneRecord* next)
    {
        SceneManagerProxy::Internal_ActiveSceneChanged(previous ? previous->GetHandle() : 0, next ? next->GetHandle() : 0);
    }

    // The collector keeps every scene's level managers.
    void MarkLevelManagerRoots(GarbageCollectorThreadState& collector)
    {
        // The callback is registered inside the manager's constructor, before the pointer is
        // assigned, so null is possible here.
        if (s_SceneManager == nullptr)
            return;
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        s_SceneManager->CollectLevelManagerRoots(ids);
        for (InstanceID id : ids)
            collector.MarkInstanceID(id);
    }

    // Each removal takes the first node off the list, which ends the loop. The objects live on,
    // but no longer hold a pointer to the scene.
    void UnlinkRoots(SceneRecord* scene)
    {
        while (ListNode<Transform>* node = scene->GetRoots().first())
            RemoveTransformFromSceneRoots(*node->owner);
    }

    // "Assets/Levels/Boss.unity" gives "Boss". The dot is searched after the last slash, so a dot
    // in a folder name does not cut the result, and text with neither slash nor dot comes back
    // whole.
    core::string NameFromPath(const core::string& path)
    {
        const char* text = path.c_str();
        const char* slash = std::strrchr(text, '/');
        const char* last = slash ? slash + 1 : text;
        const char* dot = std::strrchr(last, '.');
        return core::string(last, dot ? (size_t)(dot - last) : std::strlen(last));
    }

    // Null when there is no registry or the type is not in it; SetupLevelGameManagers then leaves
    // that manager's ID at 0.
    const RuntimeTypeRecord* LevelManagerType(int index)
    {
        return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(kLevelManagerClassNames[index]) : nullptr;
    }

    // Looking the object up by ID makes this harmless for one that has already gone, such as an
    // owned object destroyed together with a root.
    void DestroyObjectByID(InstanceID id)
    {
        if (Object* object = FindObjectInRegistry(id))
            DestroyObjectHighLevel(object, false);
    }

    // Gathers every live object a reference walk reaches; pending objects
    // are kept on a list rather than the stack, so deep chains cannot
    // exhaust it.
    class CollectLiveReferences : public GenerateIDFunctor
    {
    public:
        CollectLiveReferences(dynamic_array<InstanceID>& out) : m_Out(out), m_Seen(), m_Pending(kMemTempAlloc) {}
        // Called by the visitor for each reference it meets. Returning the ID unchanged turns the
        // remapping pass into a plain read of the references.
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            Add(id);
            return id;
        }
        void Add(InstanceID id)
        {
            // Marking the ID before following it lets reference cycles end and puts each object in
            // the output once.
            if (id == 0 || !m_Seen.insert(id).second)
                return;
            // An ID without a live object is left out of the result, and nothing is loaded for it.
            if (Object* object = FindObjectInRegistry(id))
            {
                m_Out.push_back(id);
                m_Pending.push_back(object);
            }
        }
        void Run()
        {
            while (!m_Pending.empty())
            {
                // The pointer is copied out and popped before the walk, because the walk calls
                // Add, which can grow this array and move its storage.
                Object* object = m_Pending.back();
                m_Pending.pop_back();
                PPtrRemapVisitor visitor(0, false);
                visitor.SetFunctor(this);
                object->TransferRemapPPtrs(visitor);
            }
        }

    private:
        // The caller's array: results are appended and earlier content stays.
        dynamic_array<InstanceID>& m_Out;
        std::set<InstanceID> m_Seen;
        dynamic_array<Object*> m_Pending;
    };

    // A single load queues the collection of what the old scenes used right
    // behind the scene load.
    void QueueUnusedAssetUnloadAfterSceneLoad() { CreateUnloadUnusedAssetsOperation(true, false)->Release(); }
}

// ---------------------------------------------------------------------------
// SceneRecord

SceneRecord::SceneRecord(MemLabelId label, int handle)
    : m_Label(label), m_ReferenceCount(1), m_Handle(handle), m_Path(kMemSceneManager), m_Name(kMemSceneManager),
      m_SharedAssetsPath(kMemSceneManager), m_Guid{}, m_BuildIndex(-1), m_LoadingState(kSceneNotLoaded),
      m_LevelGameManagers{}, m_SceneCullingMask(kDefaultCullingMask), m_PhysicsScene(0), m_PhysicsScene2D(0),
      m_OwnedObjects(kMemSceneManager), m_GameObjectCount(0)
{
}

SceneRecord::~SceneRecord()
{
    // Own physics scenes go back to their modules; the default ones are not ours.
    if (IPhysics* physics = GetIPhysics())
        if (m_PhysicsScene != -1 && m_PhysicsScene != 0 && m_PhysicsScene != physics->GetDefaultPhysicsSceneHandle())
            physics->DestroyPhysicsScene(m_PhysicsScene);
    if (IPhysics2D* physics2D = GetIPhysics2D())
        if (m_PhysicsScene2D != -1 && m_PhysicsScene2D != 0 && m_PhysicsScene2D != physics2D->GetDefaultPhysicsSceneHandle())
            physics2D->DestroyPhysicsScene(m_PhysicsScene2D);
    m_PhysicsScene = -1;
    m_PhysicsScene2D = -1;
    // Transforms can outlive the record, and each stores a pointer to its scene; unlinking clears
    // it before the memory is freed.
    UnlinkRoots(this);
}

// The record starts with one reference, which belongs to the caller. Its memory comes from the
// labelled allocator, so it has to end through Release and not through delete.
SceneRecord* SceneRecord::Create(MemLabelId label, int handle)
{
    void* memory = AllocateWithLabel(sizeof(SceneRecord), label, alignof(SceneRecord));
    return new (memory) SceneRecord(label, handle);
}

void SceneRecord::Release()
{
    // fetch_sub answers the count before the decrement, so 1 marks the last owner. The
    // acquire-release order makes writes by other owners visible before the destructor runs.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is a member, so it is copied out before the destructor ends the object.
    const MemLabelId label = m_Label;
    this->~SceneRecord();
    FreeWithLabel(this, label);
}

// Path and name change together here; a name that does not come from the path must be set
// afterwards, as CreateScene(const char*) does.
void SceneRecord::SetPath(const core::string& path)
{
    m_Path = path;
    m_Name = NameFromPath(path);
}

// ---------------------------------------------------------------------------
// Names

bool SceneNameMatches(const char* sceneName, const char* name)
{
    if (sceneName == nullptr || name == nullptr)
        return false;
    const size_t nameLength = std::strlen(name);
    // A name with a slash has to equal the whole text, ignoring case. "Levels/Boss" matches
    // "levels/boss" but not "Assets/Levels/Boss".
    if (std::strchr(name, '/') != nullptr)
        return EqualsCaseInsensitive(sceneName, std::strlen(sceneName), name, nameLength);
    // Without a slash the last part decides: "boss" matches "Levels/Boss". Extensions are not cut,
    // so "Boss" does not match "Levels/Boss.unity".
    const char* slash = std::strrchr(sceneName, '/');
    const char* last = slash ? slash + 1 : sceneName;
    return EqualsCaseInsensitive(last, std::strlen(last), name, nameLength);
}

// ---------------------------------------------------------------------------
// RuntimeSceneManager

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_LoadingScenes(kMemSceneManager), m_ActiveScene(nullptr),
      m_IntegratingScenes(kMemSceneManager), m_DontDestroyOnLoadScene(nullptr), m_Listener(nullptr)
{
    // This scene is kept out of m_Scenes. The unload functions walk that list and so pass it by,
    // and SetActiveScene refuses it as unlisted.
    m_DontDestroyOnLoadScene = SceneRecord::Create(kMemSceneManager, GenerateRuntimeInstanceID());
    m_DontDestroyOnLoadScene->SetPath("DontDestroyOnLoad");
    m_DontDestroyOnLoadScene->SetLoadingState(kSceneLoaded);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackSceneUnloaded>().Register(&ForwardSceneUnloaded);
    callbacks.Get<kGlobalCallbackActiveSceneChanged>().Register(&ForwardActiveSceneChanged);
    callbacks.Get<kGlobalCallbackMarkGarbageCollectorRoots>().Register(&MarkLevelManagerRoots);
    SceneLighting::Register();
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // The global pointer still leads here while the destructor runs, so the callbacks go first,
    // before the lists that MarkLevelManagerRoots walks are taken apart.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackSceneUnloaded>().Unregister(&ForwardSceneUnloaded);
    callbacks.Get<kGlobalCallbackActiveSceneChanged>().Unregister(&ForwardActiveSceneChanged);
    callbacks.Get<kGlobalCallbackMarkGarbageCollectorRoots>().Unregister(&MarkLevelManagerRoots);
    SceneLighting::Unregister();
    // These are the extra references StartSceneLoad took. The same records are still held by
    // m_Scenes, and DestroyScene below gives up that reference.
    for (SceneRecord* scene : m_LoadingScenes)
        scene->Release();
    m_LoadingScenes.clear();
    while (!m_Scenes.empty())
        DestroyScene(m_Scenes.back());
    m_DontDestroyOnLoadScene->Release();
}

// The record's first reference passes to m_Scenes, so the returned pointer is borrowed. The state
// stays kSceneNotLoaded until the caller sets it.
SceneRecord* RuntimeSceneManager::NewScene(const core::string& path, int buildIndex)
{
    SceneRecord* scene = SceneRecord::Create(kMemSceneManager, GenerateRuntimeInstanceID());
    scene->SetPath(path);
    scene->SetBuildIndex(buildIndex);
    m_Scenes.push_back(scene);
    return scene;
}

// Bit 1 asks for a 2D physics scene of its own and bit 2 for a 3D one, so 3 makes both and 0 makes
// none. An unset handle stays 0, which the record's destructor does not hand back.
void RuntimeSceneManager::CreatePhysicsScenes(SceneRecord& scene, int physicsFlags)
{
    if ((physicsFlags & 1) != 0)
        if (IPhysics2D* physics2D = GetIPhysics2D())
            scene.SetPhysicsScene2D(physics2D->CreatePhysicsScene());
    if ((physicsFlags & 2) != 0)
        if (IPhysics* physics = GetIPhysics())
            scene.SetPhysicsScene(physics->CreatePhysicsScene());
}

SceneRecord* RuntimeSceneManager::CreateScene(int physicsFlags)
{
    SceneRecord* scene = NewScene(core::string(), -1);
    CreatePhysicsScenes(*scene, physicsFlags);
    // With no awake queue to search, each manager is produced with default values.
    SetupLevelGameManagers(*scene, nullptr);
    scene->SetLoadingState(kSceneLoaded);
    return scene;
}

SceneRecord* RuntimeSceneManager::CreateScene(const char* name)
{
    SceneRecord* scene = NewScene(core::string(), -1);
    // Written after NewScene, whose SetPath has just derived an empty name from the empty path.
    // The path stays empty, so GetSceneByName finds this scene by name alone.
    scene->m_Name = name ? name : "";
    scene->SetLoadingState(kSceneLoaded);
    return scene;
}

SceneRecord* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    SceneRecord* scene = CreateScene(0);
    SetActiveScene(scene);
    return scene;
}

// Quiet removal: no unload callback runs and the roots are unlinked, not destroyed.
// DeactivateScene with RemoveScene is the path that tells listeners. A scene not in the list is
// ignored.
void RuntimeSceneManager::DestroyScene(SceneRecord* scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] != scene)
            continue;
        m_Scenes.erase(m_Scenes.begin() + i);
        UnlinkRoots(scene);
        // The managers made for the scene go with it; in a program that
        // stops without destroying every object nothing else ends them.
        DestroyLevelGameManagers(*scene);
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
        // May free the record, so this is the last use of the pointer; the return also ends a loop
        // whose list has just changed.
        scene->Release();
        return;
    }
}

SceneRecord* RuntimeSceneManager::GetSceneByHandle(int handle) const
{
    if (handle == 0)
        return nullptr;
    for (SceneRecord* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    // The kept scene is not in m_Scenes, so it is compared separately.
    return m_DontDestroyOnLoadScene->GetHandle() == handle ? m_DontDestroyOnLoadScene : nullptr;
}

SceneRecord* RuntimeSceneManager::GetSceneByName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // A query with "/" also names a scene by its path, with or without the extension.
    const bool byPath = std::strchr(name, '/') != nullptr;
    // List order decides between scenes of the same name: the earliest one wins.
    for (SceneRecord* scene : m_Scenes)
    {
        if (SceneNameMatches(scene->GetName(), name))
            return scene;
        if (!byPath || scene->GetPath().empty())
            continue;
        const core::string& path = scene->GetPath();
        if (SceneNameMatches(path.c_str(), name))
            return scene;
        const char* dot = std::strrchr(path.c_str(), '.');
        // Compares the path up to its last dot, so "Assets/Levels/Boss" finds
        // "Assets/Levels/Boss.unity".
        if (dot && EqualsCaseInsensitive(path.c_str(), (size_t)(dot - path.c_str()), name, std::strlen(name)))
            return scene;
    }
    return nullptr;
}

SceneRecord* RuntimeSceneManager::GetActiveScene() const
{
    // A single load clears the active scene before the new one is finished. Code that asks in
    // between gets the scene being integrated, or null if there is none.
    if (m_ActiveScene)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

SceneRecord* RuntimeSceneManager::GetSceneForNewRoots() const
{
    // Roots that appear during integration belong to the scene being integrated, whichever scene
    // is active.
    if (!m_IntegratingScenes.empty())
        return m_IntegratingScenes.back();
    if (!m_Scenes.empty())
        return m_Scenes.back();
    return GetActiveScene();
}

// Scenes that are still loading or already unloading are included too; kSceneNotLoaded alone is
// left out. Results are appended to the array.
void RuntimeSceneManager::GetLoadedScenes(dynamic_array<SceneRecord*>& out) const
{
    for (SceneRecord* scene : m_Scenes)
        if (scene->GetLoadingState() != kSceneNotLoaded)
            out.push_back(scene);
}

// An index out of range, an ID of 0 and a manager that has been destroyed all answer null.
Object* RuntimeSceneManager::GetLevelGameManager(const SceneRecord& scene, int index) const
{
    if (index < 0 || index >= kSceneLevelManagerCount)
        return nullptr;
    const InstanceID id = scene.GetLevelGameManagerID(index);
    return id != 0 ? FindObjectInRegistry(id) : nullptr;
}

// A manager the scene lacks leaves its slot as it was, so the previous scene's manager can stay
// installed there.
void RuntimeSceneManager::InstallLevelGameManagers(const SceneRecord& scene)
{
    for (int i = 0; i < kSceneLevelManagerCount; ++i)
        if (Object* manager = GetLevelGameManager(scene, i))
            SetManagerInSlot(kOcclusionCullingSettingsSlot + i, manager);
}

bool RuntimeSceneManager::SetActiveScene(SceneRecord* scene)
{
    // Returns false for null, for a scene not fully loaded and for the one already active, so the
    // change callback runs for real changes only.
    if (scene == nullptr || scene->GetLoadingState() != kSceneLoaded || scene == m_ActiveScene)
        return false;
    bool listed = false;
    for (SceneRecord* s : m_Scenes)
        listed = listed || s == scene;
    if (!listed)
        return false;
    SceneRecord* previous = m_ActiveScene;
    m_ActiveScene = scene;
    // The slots are switched before the callback, so listeners that ask for a global manager
    // already get the new scene's.
    InstallLevelGameManagers(*scene);
    GetGlobalCallbacks().Get<kGlobalCallbackActiveSceneChanged>().Invoke(previous, scene);
    return true;
}

// ---------------------------------------------------------------------------
// Loading

bool RuntimeSceneManager::GetSceneLoadInfo(const core::string& name, int buildIndex, SceneLoadInfo& info) const
{
    // Clears the caller's struct first, so that a false return leaves nothing from an earlier
    // query.
    info = SceneLoadInfo();
    BuildSettings* settings = GetBuildSettingsIfLoaded();
    // Gives the reference below an empty list to bind to when the build settings are not loaded.
    static const dynamic_array<core::string> s_NoScenes(kMemSceneManager);
    const dynamic_array<core::string>& scenes = settings ? settings->GetScenes() : s_NoScenes;
    if (buildIndex == -1)
    {
        IAssetBundle* bundles = GetIAssetBundle();
        core::string path, levelFile, sharedAssets;
        if (bundles && bundles->GetStreamedSceneFiles(name, path, levelFile, sharedAssets))
        {
            PersistentManager* persistent = GetPersistentManagerPtr() ? &GetPersistentManager() : nullptr;
            // Bundle scenes take precedence over the build settings, but only while both of their
            // files are retained; otherwise the search goes on below. The build index keeps its
            // default on this path.
            if (persistent && persistent->IsRetainedPath(levelFile) && persistent->IsRetainedPath(sharedAssets))
            {
                info.scenePath = path;
                info.levelFile = levelFile;
                info.sharedAssetsFile = sharedAssets;
                return true;
            }
        }
        // The name is turned into an index, and the index names the files: a scene at index 3 is
        // read from "level3" and "sharedassets3.assets".
        buildIndex = name.empty() || settings == nullptr ? -1 : settings->FindSceneBuildIndex(name);
        if (buildIndex >= 0 && (size_t)buildIndex < scenes.size())
        {
            info.scenePath = scenes[(size_t)buildIndex];
            info.levelFile = FormatString("level%d", buildIndex);
        }
    }
    else if (buildIndex >= 0 && (size_t)buildIndex < scenes.size())
    {
        info.scenePath = scenes[(size_t)buildIndex];
        info.levelFile = FormatString("level%d", buildIndex);
    }
    // Reached with both empty when the name is unknown or the index lies outside the scene list,
    // including negative values other than -1.
    if (info.scenePath.empty() && info.levelFile.empty())
        return false;
    info.buildIndex = buildIndex;
    info.sharedAssetsFile = FormatString("sharedassets%d.assets", buildIndex);
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncByNameOrIndex(const core::string& name, int buildIndex,
                                                                     const LoadSceneParameters& managed, bool mustCompleteNextFrame)
{
    SceneLoadParameters parameters;
    // Mode 1 loads additively; any other value loads as single.
    parameters.mode = managed.loadSceneMode == 1 ? kSceneLoadAdditive : kSceneLoadSingle;
    parameters.localPhysics = managed.localPhysicsMode;
    parameters.mustCompleteNextFrame = mustCompleteNextFrame;
    SceneLoadInfo info;
    if (!GetSceneLoadInfo(name, buildIndex, info))
    {
        // The message follows the argument the caller relied on: the index if it is not negative,
        // else the name, else both are reported as invalid.
        if (buildIndex >= 0)
            ErrorString(FormatString("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                                     "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                                     buildIndex));
        else if (!name.empty())
            ErrorString(FormatString("Scene '%s' couldn't be loaded because it has not been added to the build settings or the "
                                     "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
                                     "Settings...",
                                     name.c_str()));
        else
            ErrorString(FormatString("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex));
        // No scene record has been made at this point, so a failed lookup leaves nothing to undo.
        return nullptr;
    }
    return StartSceneLoad(info.scenePath, info.levelFile, info.sharedAssetsFile, info.buildIndex, parameters, nullptr);
}

LoadSceneOperation* RuntimeSceneManager::StartSceneLoad(const core::string& path, const core::string& levelFile,
                                                        const core::string& sharedAssetsFile, int buildIndex,
                                                        const SceneLoadParameters& parameters, SceneRecord** outScene)
{
    SceneRecord* scene = NewScene(path, buildIndex);
    scene->SetSharedAssetsPath(sharedAssetsFile);
    CreatePhysicsScenes(*scene, parameters.localPhysics);

    LoadSceneOperation* operation = NewAsyncOperation<LoadSceneOperation>(kMemFile);
    operation->SetScene(scene);
    operation->SetLevelFile(levelFile);
    operation->SetMode(parameters.mode);
    operation->SetMustCompleteNextFrame(parameters.mustCompleteNextFrame);
    // Set before the operation is queued: UnloadAllScenesForSingleLoad keeps scenes in this state
    // and would release one still marked as not loaded.
    scene->SetLoadingState(kSceneLoading);
    // A second reference, owned by m_LoadingScenes. FinishSceneLoad or CleanupLoadingScenes gives
    // it back.
    scene->Retain();
    m_LoadingScenes.push_back(scene);
    PreloadManager& preload = GetPreloadManager();
    // From here the loading thread may take the operation, so scene, file, mode and flags have to
    // be set above.
    preload.AddToQueue(operation);
    if (parameters.mode == kSceneLoadSingle)
        QueueUnusedAssetUnloadAfterSceneLoad();
    if (outScene)
        *outScene = scene;
    // The caller receives a reference to the operation and has to release it, as LoadSceneSync
    // does.
    return operation;
}

SceneRecord* RuntimeSceneManager::LoadSceneSync(const core::string& path, const core::string& levelFile,
                                                const core::string& sharedAssetsFile, int buildIndex,
                                                const SceneLoadParameters& parameters)
{
    SceneRecord* scene = nullptr;
    LoadSceneOperation* operation = StartSceneLoad(path, levelFile, sharedAssetsFile, buildIndex, parameters, &scene);
    // Waits for every queued operation and not just this one, so loads started earlier are
    // finished on return as well.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    // Borrowed from m_Scenes; no reference is added for the caller.
    return scene;
}

// The list works as a stack: the scene pushed last receives new roots and is the one
// FinishSceneLoad completes next.
void RuntimeSceneManager::PushIntegratingScene(SceneRecord* scene) { m_IntegratingScenes.push_back(scene); }

void RuntimeSceneManager::FinishSceneLoad(SceneRecord* scene, SceneLoadMode mode)
{
    // The top of the integration stack takes precedence over the argument, which serves when
    // nothing was pushed.
    SceneRecord* finished = m_IntegratingScenes.empty() ? scene : m_IntegratingScenes.back();
    // Has to come before SetActiveScene below, which refuses a scene that is not marked as loaded.
    finished->SetLoadingState(kSceneLoaded);
    for (size_t i = 0; i < m_LoadingScenes.size(); ++i)
    {
        if (m_LoadingScenes[i] != finished)
            continue;
        m_LoadingScenes.erase(m_LoadingScenes.begin() + i);
        // Gives back the reference taken by StartSceneLoad. The record stays alive through the one
        // m_Scenes holds.
        finished->Release();
        break;
    }
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
    // True after a single load, which cleared the active scene. An additive load normally finds
    // one and leaves it active.
    if (m_ActiveScene == nullptr)
        SetActiveScene(finished);
    // Managed listeners come last, when the scene is loaded, off the integration stack and active
    // if it is going to be.
    SceneManagerProxy::Internal_SceneLoaded(finished->GetHandle(), (int)mode);
}

void RuntimeSceneManager::SetupLevelGameManagers(SceneRecord& scene, const LoadedObjectAwakeQueue* awakeQueue)
{
    // All IDs are cleared first, because below a nonzero ID means that a manager of this type has
    // been found.
    for (int i = 0; i < kSceneLevelManagerCount; ++i)
        scene.SetLevelGameManagerID(i, 0);
    for (int i = 0; i < kSceneLevelManagerCount; ++i)
    {
        const RuntimeTypeRecord* type = LevelManagerType(i);
        // Managers that belong to later modules are absent from this build.
        if (type == nullptr)
            continue;
        if (awakeQueue)
        {
            for (const AwakeQueueItem& item : awakeQueue->GetQueue(0))
            {
                // The type has to match exactly; an object of a derived type is passed over.
                if (item.type != type || item.object == nullptr)
                    continue;
                // The first manager of a type is kept. Further ones are reported and do not
                // replace it.
                if (scene.GetLevelGameManagerID(i) != 0)
                    ErrorString(FormatString("Multiple managers are loaded of type: %s", type->className));
                else if (item.object->Is<LevelGameManager>())
                    scene.SetLevelGameManagerID(i, item.instanceID);
            }
        }
        // A type the file did not bring gets a default object, unless it has no factory; its ID
        // then stays 0.
        if (scene.GetLevelGameManagerID(i) != 0 || type->factory == nullptr)
            continue;
        Object* manager = ProduceObjectOfType(type, type, 0, kMemSceneManager, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        // Reset writes the default values, so it runs before the awake step that may use them.
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(type->className);
        // The ID is stored, not the pointer, so a manager destroyed elsewhere is simply not found
        // later. DestroyLevelGameManagers ends the object.
        scene.SetLevelGameManagerID(i, manager->GetInstanceID());
    }
}

// ---------------------------------------------------------------------------
// Unloading

bool RuntimeSceneManager::CanUnloadScene(SceneRecord* scene)
{
    bool listed = false;
    int loaded = 0;
    for (SceneRecord* s : m_Scenes)
    {
        // Until the scene is known to be listed its pointer is compared but not read, so null or a
        // record already removed is refused without being touched.
        listed = listed || s == scene;
        loaded += s->GetLoadingState() == kSceneLoaded ? 1 : 0;
    }
    if (!listed)
        return false;
    switch (scene->GetLoadingState())
    {
        case kSceneNotLoaded:
            return true;
        case kSceneLoading:
        // Refusing this state also stops a listener from unloading the same scene again while its
        // unload is still running.
        case kSceneUnloading:
            return false;
        case kSceneLoaded:
            break;
    }
    // The scene itself is loaded here, so a count of 1 means it is the only one. Scenes still
    // loading do not count: one loaded and one loading is refused too.
    if (loaded == 1)
    {
        WarningString(FormatString("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                                   "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                                   scene->GetPath().c_str(), scene->GetBuildIndex()));
        return false;
    }
    return true;
}

bool RuntimeSceneManager::UnloadScene(SceneRecord* scene, bool destroyOwnedObjects)
{
    if (!CanUnloadScene(scene))
        return false;
    // Marked before any callback runs, so that nested calls can neither unload the scene again nor
    // make it active.
    scene->SetLoadingState(kSceneUnloading);
    DeactivateScene(scene, destroyOwnedObjects);
    // May free the record; callers should not use the pointer after a true result.
    RemoveScene(scene);
    return true;
}

// Skips CanUnloadScene, so the last loaded scene goes as well, and so do scenes that are still
// loading.
void RuntimeSceneManager::UnloadAllScenes()
{
    // Others first, so that the active scene never moves to one about to go.
    dynamic_array<SceneRecord*> scenes(kMemTempAlloc);
    // Works on a copy, because RemoveScene takes entries out of m_Scenes. With A active and B and
    // C beside it the order is B, C, A.
    for (SceneRecord* scene : m_Scenes)
        if (scene != m_ActiveScene)
            scenes.push_back(scene);
    if (m_ActiveScene != nullptr)
        scenes.push_back(m_ActiveScene);
    for (SceneRecord* scene : scenes)
    {
        scene->SetLoadingState(kSceneUnloading);
        DeactivateScene(scene, true);
        RemoveScene(scene);
    }
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::DestroyLevelGameManagers(SceneRecord& scene)
{
    for (int i = 0; i < kSceneLevelManagerCount; ++i)
    {
        const InstanceID id = scene.GetLevelGameManagerID(i);
        // Cleared before the object is destroyed, so a second call finds nothing to do and nobody
        // looks up a dying manager through the scene.
        scene.SetLevelGameManagerID(i, 0);
        if (Object* manager = id != 0 ? FindObjectInRegistry(id) : nullptr)
            DestroySingleObject(manager);
    }
}

void RuntimeSceneManager::DeactivateScene(SceneRecord* scene, bool destroyOwnedObjects)
{
    // The active role moves on while this scene's managers still exist, since the lighting handler
    // copies the old settings into the next scene's.
    if (scene == m_ActiveScene)
    {
        for (SceneRecord* other : m_Scenes)
        {
            if (other != scene && other->GetLoadingState() == kSceneLoaded)
            {
                SetActiveScene(other);
                break;
            }
        }
    }
    while (ListNode<Transform>* node = scene->GetRoots().first())
    {
        Transform* root = node->owner;
        GameObject* gameObject = root->GetGameObjectPtr();
        // A root the destroy refuses must still leave the list, or this never ends.
        if (gameObject == nullptr || !DestroyObjectHighLevel(gameObject, false))
            RemoveTransformFromSceneRoots(*root);
    }
    if (destroyOwnedObjects)
    {
        dynamic_array<InstanceID> owned(kMemTempAlloc);
        // The swap empties the scene's list first, so destroying an object cannot disturb the
        // array being walked.
        owned.swap(scene->GetOwnedObjects());
        for (InstanceID id : owned)
            DestroyObjectByID(id);
    }
    // Runs after the roots are destroyed, so the lighting handler searches what is left, and
    // before the managers go, since it may still need the active lightmap settings.
    GetGlobalCallbacks().Get<kGlobalCallbackSceneUnloaded>().Invoke(scene->GetHandle());
    DestroyLevelGameManagers(*scene);
    scene->SetLoadingState(kSceneNotLoaded);
}

// Drops the list's reference and nothing more. Roots and managers have to be dealt with first, by
// DeactivateScene.
void RuntimeSceneManager::RemoveScene(SceneRecord* scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] != scene)
            continue;
        m_Scenes.erase(m_Scenes.begin() + i);
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
        scene->Release();
        return;
    }
}

// Clears the list for a single load. The scene being loaded is itself in m_Scenes and survives by
// its loading state. Roots are unlinked here, not destroyed.
void RuntimeSceneManager::UnloadAllScenesForSingleLoad()
{
    // All unload callbacks run before the second loop destroys any manager, so a listener can
    // still reach the managers of every old scene.
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        SceneRecord* scene = m_Scenes[i];
        if (scene->GetLoadingState() == kSceneLoaded || scene->GetLoadingState() == kSceneUnloading)
        {
            scene->SetLoadingState(kSceneUnloading);
            GetGlobalCallbacks().Get<kGlobalCallbackSceneUnloaded>().Invoke(scene->GetHandle());
        }
    }
    // Allocated under the label m_Scenes uses, because the swap below turns this storage into the
    // list's own.
    dynamic_array<SceneRecord*> kept(kMemSceneManager);
    for (SceneRecord* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == kSceneLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetLoadingState() == kSceneUnloading)
        {
            DestroyLevelGameManagers(*scene);
            UnlinkRoots(scene);
        }
        scene->Release();
    }
    m_Scenes.swap(kept);
    // No change callback runs here. FinishSceneLoad later activates the new scene with a null
    // previous one, so the lighting handler copies nothing and the scene keeps its own lighting.
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::CleanupLoadingScenes()
{
    dynamic_array<SceneRecord*> loading(kMemSceneManager);
    // The list is emptied up front, so callbacks during the cleanup find no loading scenes in it.
    loading.swap(m_LoadingScenes);
    for (SceneRecord* scene : loading)
    {
        // Gives back the loading reference. The record lives on through the one in m_Scenes until
        // RemoveScene releases it.
        scene->Release();
        DeactivateScene(scene, false);
        RemoveScene(scene);
    }
}

// ---------------------------------------------------------------------------
// Moving roots

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    // Accepts a game object or one of its components; any other object answers false without a
    // warning.
    if (object.Is<GameObject>())
        gameObject = static_cast<GameObject*>(&object);
    else if (object.Is<Vezoz::Component>())
        gameObject = static_cast<Vezoz::Component&>(object).GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningStringWithInstanceID("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                                    gameObject->GetInstanceID());
        return false;
    }
    // Read before the removal below, which clears the transform's stored scene.
    SceneRecord* old = transform->GetScene();
    // Already kept counts as success, and no counts or callbacks are touched.
    if (old == m_DontDestroyOnLoadScene)
        return true;
    // The removal has to come first, because AddTransformToSceneRoots ignores a transform that is
    // still in a list.
    RemoveTransformFromSceneRoots(*transform);
    AddTransformToSceneRoots(m_DontDestroyOnLoadScene, *transform);
    NotifyGameObjectSceneChanged(*gameObject, m_DontDestroyOnLoadScene, old);
    OnRootChangedScene(*gameObject, m_DontDestroyOnLoadScene, old);
    return true;
}

void RuntimeSceneManager::OnRootChangedScene(GameObject& gameObject, SceneRecord* newScene, SceneRecord* oldScene)
{
    if (newScene != oldScene)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackRootChangedScene>().Invoke(gameObject, oldScene);
        // No new scene counts as different. With a new scene but no old one there is nothing to
        // move away from, so the object is not switched off and on.
        const bool physicsDiffers = newScene == nullptr ||
                                    (oldScene != nullptr && (newScene->GetPhysicsScene() != oldScene->GetPhysicsScene() ||
                                                             newScene->GetPhysicsScene2D() != oldScene->GetPhysicsScene2D()));
        // Physics parts move to the other physics scene by a deactivation and re-activation.
        if (gameObject.IsActiveInHierarchy() && physicsDiffers)
        {
            gameObject.Deactivate(0);
            gameObject.Activate();
        }
    }
    // A missing scene stands for the default mask, so moving between no scene and one with the
    // default mask sends no callback.
    const uint64_t oldMask = oldScene ? oldScene->GetSceneCullingMask() : SceneRecord::kDefaultCullingMask;
    const uint64_t newMask = newScene ? newScene->GetSceneCullingMask() : SceneRecord::kDefaultCullingMask;
    if (oldMask != newMask)
        GetGlobalCallbacks().Get<kGlobalCallbackSceneCullingMaskChanged>().Invoke(gameObject);
}

void RuntimeSceneManager::MergeScenes(SceneRecord* source, SceneRecord* destination)
{
    if (source == nullptr || destination == nullptr || source->GetHandle() == destination->GetHandle())
        return;
    // Collected first, because moving a root unlinks the very node the walk would continue from.
    dynamic_array<Transform*> roots(kMemTempAlloc);
    for (ListNode<Transform>* node = source->GetRoots().first(); node; node = source->GetRoots().nextOf(node))
        roots.push_back(node->owner);
    for (Transform* root : roots)
    {
        RemoveTransformFromSceneRoots(*root);
        AddTransformToSceneRoots(destination, *root);
        if (GameObject* gameObject = root->GetGameObjectPtr())
        {
            NotifyGameObjectSceneChanged(*gameObject, destination, source);
            OnRootChangedScene(*gameObject, destination, source);
        }
    }
    // Runs once the roots have moved but while the source still exists, so listeners can read both
    // scenes.
    GetGlobalCallbacks().Get<kGlobalCallbackScenesMerged>().Invoke(source, destination);
    // Passing false spares the objects the source owns, since moved objects may still use them.
    // CanUnloadScene's conditions apply here as well.
    UnloadScene(source, false);
}

void RuntimeSceneManager::CollectDontDestroyOnLoadReferences(dynamic_array<InstanceID>& out)
{
    CollectLiveReferences collector(out);
    // The walk starts at the kept root objects and follows their references from there. The roots
    // themselves are part of the result.
    for (ListNode<Transform>* node = m_DontDestroyOnLoadScene->GetRoots().first(); node;
         node = m_DontDestroyOnLoadScene->GetRoots().nextOf(node))
        if (GameObject* gameObject = node->owner->GetGameObjectPtr())
            collector.Add(gameObject->GetInstanceID());
    collector.Run();
}

// Scenes in every state count, so managers of a scene that is loading or unloading are marked as
// well.
void RuntimeSceneManager::CollectLevelManagerRoots(dynamic_array<InstanceID>& out) const
{
    for (SceneRecord* scene : m_Scenes)
        for (int i = 0; i < kSceneLevelManagerCount; ++i)
            if (scene->GetLevelGameManagerID(i) != 0)
                out.push_back(scene->GetLevelGameManagerID(i));
}

// ---------------------------------------------------------------------------

RuntimeSceneManager* GetSceneManagerPtr() { return s_SceneManager; }
// Requires that CreateSceneManager has run; code that cannot be sure of it uses GetSceneManagerPtr
// and tests for null.
RuntimeSceneManager& GetSceneManager() { return *s_SceneManager; }

namespace
{
    // The player's accepted quit reaches the scenes through this slot.
    struct QuitSceneUnloading final : ISceneUnloading
    {
        void UnloadAllScenes() override
        {
            if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
                scenes->UnloadAllScenes();
        }
    } s_QuitUnloading;
}

// Does nothing while no manager exists. The result is dropped, so a refused object shows only by
// the warning.
void KeepRootAcrossLoads(GameObject& root)
{
    if (s_SceneManager)
        s_SceneManager->DontDestroyOnLoad(root);
}

void CreateSceneManager()
{
    if (s_SceneManager)
        return;
    void* memory = AllocateWithLabel(sizeof(RuntimeSceneManager), kMemSceneManager, alignof(RuntimeSceneManager));
    // The pointer is assigned once the constructor has returned, so code called from the
    // constructor still sees null.
    s_SceneManager = new (memory) RuntimeSceneManager();
    SetSceneUnloading(&s_QuitUnloading);
}

void DestroySceneManager()
{
    if (!s_SceneManager)
        return;
    // The slot is emptied only if it still holds this object, so another handler installed there
    // is left alone.
    if (GetSceneUnloading() == &s_QuitUnloading)
        SetSceneUnloading(nullptr);
    s_SceneManager->~RuntimeSceneManager();
    FreeWithLabel(s_SceneManager, kMemSceneManager);
    // Cleared last, so code reached during the destructor still finds the manager through the
    // global pointer.
    s_SceneManager = nullptr;
}

void AddTransformToSceneRoots(RuntimeScene* scene, Transform& transform)
{
    // A transform can be in one root list at a time; one already linked is ignored and keeps its
    // scene.
    if (scene == nullptr || transform.GetSceneRootNode().IsInList())
        return;
    scene->GetRoots().push_back(transform.GetSceneRootNode());
    transform.SetSceneStored(scene);
}

void RemoveTransformFromSceneRoots(Transform& transform)
{
    if (transform.GetSceneRootNode().IsInList())
        transform.GetSceneRootNode().RemoveFromList();
    // Cleared even if the transform was in no list, so a caller that needs the old scene has to
    // read it beforehand.
    transform.SetSceneStored(nullptr);
}

// Keeps the object counts in step: moving an object from A to B lowers A's count by one and raises
// B's by one. Null on either side stands for no scene.
void NotifyGameObjectSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* oldScene)
{
    if (newScene == oldScene)
        return;
    if (oldScene)
        oldScene->AdjustGameObjectCount(-1);
    if (newScene)
        newScene->AdjustGameObjectCount(1);
    const int oldHandle = oldScene ? oldScene->GetHandle() : 0;
    const int newHandle = newScene ? newScene->GetHandle() : 0;
    // The listener hears of the change after both counts have been updated.
    if (oldHandle != newHandle && s_SceneManager && s_SceneManager->GetSceneChangeListener())
        s_SceneManager->GetSceneChangeListener()(gameObject, newScene, oldScene);
}
