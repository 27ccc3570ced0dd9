#include "Runtime/SceneManager/LoadSceneOperation.h"

#include <set>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchScreenKeyboard.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/UnloadLoadedScenes.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
    const RuntimeTypeRecord* TypeNamed(const char* name)
    {
        return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(name) : nullptr;
    }

    // The classes named, looked up once for a whole file's objects (the type
    // registry is only read after start-up); a name without a class is left out.
    dynamic_array<const RuntimeTypeRecord*> TypesNamed(std::initializer_list<const char*> names)
    {
        dynamic_array<const RuntimeTypeRecord*> types(kMemTempAlloc);
        for (const char* name : names)
            if (const RuntimeTypeRecord* type = TypeNamed(name))
                types.push_back(type);
        return types;
    }

    bool DerivesFromAny(const RuntimeTypeRecord* type, const dynamic_array<const RuntimeTypeRecord*>& bases)
    {
        if (type == nullptr)
            return false;
        for (const RuntimeTypeRecord* base : bases)
            if (type->IsDerivedFrom(base))
                return true;
        return false;
    }

    void RunIntegrationStep(bool integrated) { GetGlobalCallbacks().Get<kGlobalCallbackIntegrationStep>().Invoke(integrated); }

    // The threaded-load mode of the after-load awakening.
    constexpr int kAwakeThreadedLoad = 3;
    // Bit 15 of the flag word: kept through the world clean-up of a single load.
    constexpr uint32_t kKeepHideFlag = 4;
}

SceneLoadTimeCallbacks& GetSceneLoadTimeCallbacks()
{
    static SceneLoadTimeCallbacks s_Callbacks;
    return s_Callbacks;
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label)
    : LoadOperation(label), m_Scene(nullptr), m_LevelFile(label), m_AwakeQueue(kMemSerialization), m_Mode(kSceneLoadSingle),
      m_AllowSceneActivation(true), m_ActivationDeferred(false), m_MustCompleteNextFrame(false)
{
    // Realtime GI waits until the scene's GI data is read.
    if (IRealtimeGI* gi = GetIRealtimeGI())
    {
        gi->PauseUpdates();
        m_PausedGI = true;
    }
}

LoadSceneOperation::~LoadSceneOperation()
{
    // A load that ends before its activation reads no GI data: the update
    // goes on without (an empty mapping reads nothing).
    if (m_PausedGI)
        LoadSceneGIData(nullptr);
    m_AwakeQueue.Free();
    if (m_Scene)
        m_Scene->Release();
}

void LoadSceneOperation::SetScene(SceneRecord* scene)
{
    if (scene)
        scene->Retain();
    if (m_Scene)
        m_Scene->Release();
    m_Scene = scene;
}

void LoadSceneOperation::ReportLoadTimes(double performMs, double integrateMainThreadMs, double timeSlicedMs, double totalMs)
{
    const SceneLoadTimes times{m_Scene ? m_Scene->GetBuildIndex() : -1, performMs, integrateMainThreadMs, timeSlicedMs, totalMs};
    GetSceneLoadTimeCallbacks().Invoke(times, m_Scene ? m_Scene->GetName() : "");
}

void LoadSceneOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    // Read only: the main thread leaves these alone while the load runs.
    const core::string sharedAssetsPath = m_Scene->GetSharedAssetsPath();

    // The shared-assets file's preload list, from its object 1.
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    if (!sharedAssetsPath.empty())
    {
        const InstanceID id = manager.InstanceIDForPathAndLocalID(sharedAssetsPath, 1);
        Object* object = id != 0 ? InstanceIDToObjectThreadSafe(id, false) : nullptr;
        if (object == nullptr && id != 0)
        {
            manager.LoadObjectsByInstanceIDs(&id, 1, nullptr, false, 0);
            object = manager.FindLoadedObject(id, 0);
        }
        if (object && object->Is<PreloadData>())
        {
            PreloadData& data = *static_cast<PreloadData*>(object);
            preload.insert(preload.end(), data.GetAssets().begin(), data.GetAssets().end());
            if (IAssetBundle* bundles = GetIAssetBundle())
                if (!data.GetDependencies().empty())
                    bundles->CollectDependencies(data.GetDependencies(), preload, 0);
        }
    }

    // The scene file's objects: global managers are never part of a scene.
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<const RuntimeTypeRecord*> types(kMemTempAlloc);
    manager.ListLoadableObjects(m_LevelFile, localIDs, &types);
    const RuntimeTypeRecord* globalManager = GlobalGameManager::GetTypeStatic();
    dynamic_array<int64_t> loadList(kMemTempAlloc);
    dynamic_array<size_t> ownedPositions(kMemTempAlloc);
    dynamic_array<size_t> awakePositions(kMemTempAlloc);
    const dynamic_array<const RuntimeTypeRecord*> sceneOwned = TypesNamed({"GameObject", "Component", "LevelGameManager"});
    const dynamic_array<const RuntimeTypeRecord*> awakenedElsewhere =
        TypesNamed({"Material", "Sprite", "AnimationClip", "Texture", "AudioClip", "Mesh"});
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        const RuntimeTypeRecord* type = types[i];
        if (type == nullptr || type->IsDerivedFrom(globalManager))
            continue;
        const size_t position = loadList.size();
        loadList.push_back(localIDs[i]);
        if (!DerivesFromAny(type, sceneOwned))
            ownedPositions.push_back(position);
        if (!DerivesFromAny(type, awakenedElsewhere))
            awakePositions.push_back(position);
    }

    ReadContext context{};
    LoadProgress progress;
    PrepareReadProgress(progress, context, (float)(preload.size() + loadList.size()));
    manager.LoadObjectsByInstanceIDs(preload.data(), preload.size(), &progress, false, 0);
    SetProgress(context.fraction);
    if (!sharedAssetsPath.empty())
        manager.LoadObjectsOfFile(sharedAssetsPath, nullptr, nullptr, -1, 0, &progress, 0);
    SetProgress(context.fraction);

    // What is read so far may integrate while the scene file is read.
    ThreadedObjectQueue<InstanceID>* integrateIds = GetIntegrateIds();
    dynamic_array<InstanceID> ordered(kMemTempAlloc);
    manager.CollectLoadedObjectsInAwakeOrder(ordered, 0);
    for (InstanceID id : ordered)
        integrateIds->Push(id);

    {
        // The awake-list objects leave the table of read objects for the
        // awake queue; the main thread only ever integrates ids queued for it.
        dynamic_array<InstanceID> newIDs(loadList.size(), 0, kMemTempAlloc);
        {
            // Until they are in the awake queue the scene's objects are in
            // the table, where a main-thread load would register and awaken
            // them ahead of the activation, which then unloads them with the
            // scene they replace.
            ScopedMutexLock loading(manager.LoadingLock());
            if (!loadList.empty())
                manager.LoadObjectsOfFile(m_LevelFile, loadList.data(), newIDs.data(), (int)loadList.size(), kLoadReserveInstanceIDs,
                                          &progress, kPersistentManagerLock);
            dynamic_array<InstanceID> awakeIDs(kMemTempAlloc);
            for (size_t position : awakePositions)
                if (newIDs[position] != 0)
                    awakeIDs.push_back(newIDs[position]);
            manager.IntegrateLoadedObjects(awakeIDs.data(), awakeIDs.size(), m_AwakeQueue, kPersistentManagerLock);
        }
        dynamic_array<InstanceID>& owned = m_Scene->GetOwnedObjects();
        for (size_t position : ownedPositions)
            if (newIDs[position] != 0)
                owned.push_back(newIDs[position]);
        ordered.clear();
        manager.CollectLoadedObjectsInAwakeOrder(ordered, 0);
        for (InstanceID id : ordered)
            integrateIds->Push(id);
    }

    // Script objects without a game object belong to the scene, too.
    const RuntimeTypeRecord* behaviour = TypeNamed("MonoBehaviour");
    if (behaviour)
        for (const AwakeQueueItem& item : m_AwakeQueue.GetQueue(kAwakeQueueCount - 1))
            if (item.object && item.type && item.type->IsDerivedFrom(behaviour) &&
                static_cast<Vezoz::Component*>(item.object)->GetGameObjectPtr() == nullptr)
                m_Scene->GetOwnedObjects().push_back(item.instanceID);

    // Every object is read: the two files' data need not stay in memory
    // (the files open again for an object asked for later), unless someone
    // keeps them. Objects destroyed since stay known as removed.
    for (const core::string& path : {m_LevelFile, sharedAssetsPath})
        if (!path.empty() && !manager.IsRetainedPath(path))
            manager.UnloadSerializedFile(path, 0);

    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int timeSliceMs)
{
    // Read before integrating: once performed, the thread has handed over
    // everything, so empty queues then mean every object is integrated.
    const bool performed = GetState() == kPerformed;
    if (!LoadOperation::IntegrateTimeSliced(timeSliceMs))
        return false;
    if (m_ActivationDeferred)
        return true;
    if (!performed)
        return true;
    // Activation waits for the next update after the last object came in;
    // a wait for every load need not pause before that update.
    m_ActivationDeferred = true;
    SignalReadyForNextStep();
    return false;
}

void LoadSceneOperation::LoadSceneGIData(LightmapSettings* settings)
{
    m_PausedGI = false;
    IRealtimeGI* gi = GetIRealtimeGI();
    if (gi == nullptr)
        return;
    const int32_t handle = m_Scene != nullptr ? m_Scene->GetHandle() : 0;
    if (settings == nullptr)
    {
        EnlightenSceneMapping none;
        gi->LoadSceneData(handle, core::string(), none);
        return;
    }
    core::string path;
    gi->GetSceneGIDataPath(handle, path);
    gi->LoadSceneData(handle, path, settings->GetEnlightenSceneMapping());
    if (settings->GetGISettings().IsRealtimeLightmapsEnabled())
    {
        gi->QueueAllMaterialUpdates();
        gi->ForceEnvironmentUpdate();
    }
}

void LoadSceneOperation::CommonActivation()
{
    m_AwakeQueue.CheckConsistencyAll();
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.SetupLevelGameManagers(*m_Scene, &m_AwakeQueue);
    // The scene's own lightmap settings name its GI systems and probe sets.
    {
        const InstanceID id = m_Scene->GetLevelGameManagerID(kSceneLightmapSettings);
        Object* object = id != 0 ? FindObjectInRegistry(id) : nullptr;
        LoadSceneGIData(object != nullptr && object->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(object) : nullptr);
    }
    if (m_Mode != kSceneLoadAdditive)
        scenes.InstallLevelGameManagers(*m_Scene);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Invoke(m_Scene->GetHandle(), m_AwakeQueue, (int)m_Mode);
    m_AwakeQueue.BuildMissingTransformHierarchies();
    m_AwakeQueue.AwakeAllSorted(kAwakeThreadedLoad);
    callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Invoke(m_Scene->GetHandle(), m_AwakeQueue, (int)m_Mode);
}

void LoadSceneOperation::SingleSceneActivation()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // Everything the kept roots use survives the clean-up.
    dynamic_array<InstanceID> referenced(kMemTempAlloc);
    scenes.CollectDontDestroyOnLoadReferences(referenced);
    dynamic_array<InstanceID> marked(kMemTempAlloc);
    for (InstanceID id : referenced)
    {
        Object* object = FindObjectInRegistry(id);
        if (object == nullptr || Object::TestHideFlagBit2(object))
            continue;
        object->SetHideFlags(object->GetHideFlags() | kKeepHideFlag);
        marked.push_back(id);
    }

    RunIntegrationStep(true);
    if (IAudio* audio = GetIAudio())
        audio->OnSingleSceneLoad();
    UnloadLoadedScenes();

    for (InstanceID id : marked)
        if (Object* object = FindObjectInRegistry(id))
            object->SetHideFlags(object->GetHideFlags() & ~kKeepHideFlag);

    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
    RunSceneLoadInputReset();
    m_AwakeQueue.RegisterAllInObjectRegistry();
    CommonActivation();
    PlayerDidLoadScene(m_Scene->GetHandle());
    RunIntegrationStep(true);

    // The completion: the keyboard a scene opened goes with it.
    HideKeyboardForSceneLoad();
    if (m_Mode != kSceneLoadFirstScene)
    {
        MessageData data;
        data.type = &kMessageParameterInt;
        data.value.intValue = m_Scene->GetBuildIndex();
        SendMessageToAllActiveGameObjects(kMsgOnLevelWasLoaded, data);
    }
    GetGlobalCallbacks().Get<kGlobalCallbackLevelLoaded>().Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.PushIntegratingScene(m_Scene);
    DestroyQueues();
    RunIntegrationStep(true);
    switch (m_Mode)
    {
        case kSceneLoadSingle:
            SingleSceneActivation();
            break;
        case kSceneLoadAdditive:
            m_AwakeQueue.RegisterAllInObjectRegistry();
            CommonActivation();
            break;
        case kSceneLoadFirstScene:
            SingleSceneActivation();
            RunIntegrationStep(true);
            if (Object* physics = GetManagerFromSlotOrNull(kPhysicsManagerSlot))
                physics->AwakeAfterLoad(0);
            break;
    }
    RunIntegrationStep(true);
    scenes.FinishSceneLoad(m_Scene, m_Mode);
    if (m_Mode == kSceneLoadFirstScene)
        RunAfterSceneLoadMethods();
    m_AwakeQueue.Free();
    SetProgress(1.0f);
}
