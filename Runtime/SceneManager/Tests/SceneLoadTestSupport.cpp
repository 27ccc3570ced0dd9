/*
 * Gives scene loading tests a disposable world: level files written on demand into a temporary
 * folder, probe objects that report what a load does to them, and a fake managed scene manager
 * that notes its callbacks. The reports end in one record behind Seen(), guarded by its lock,
 * since assets are read on the loading thread while tests look from their own. SetUp maps the
 * plain file names into the folder, WriteLevel fills it, and TearDown waits for the loads before
 * it takes everything down. Fill adds the types, the message callback and the managed module to
 * the engine's start options.
 */
#include "Runtime/SceneManager/Tests/SceneLoadTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/TestCoreModule.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// SceneProbe derives from Component, so game objects can be created with it by name.
// SceneTestAsset is a plain named object and stands in the files on its own.
RUNTIME_TYPE_RECORD(SceneProbe, &Vezoz::Component::s_TypeRecord, "SceneProbe", "", 931001, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(SceneTestAsset, &NamedObject::s_TypeRecord, "SceneTestAsset", "", 931002, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

template<class TransferFunction>
void SceneTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "m_Value");
    transfer.Transfer(target, "m_Target");
    // Writing, as WriteLevel does, records nothing; a read adds one value while a test has reading
    // set. The asset being read does not count as done yet, so the first value of a load can be 0.
    if (transfer.IsReading())
        if (PreloadManagerOperation* operation = SceneLoadTest::Seen().reading.load())
        {
            std::lock_guard<std::mutex> lock(SceneLoadTest::Seen().lock);
            SceneLoadTest::Seen().progressWhileReading.push_back(operation->GetProgress());
        }
}

IMPLEMENT_OBJECT_SERIALIZE(SceneProbe)
IMPLEMENT_OBJECT_SERIALIZE(SceneTestAsset)

void SceneProbe::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // A probe without a game object is noted with a question mark for its name. The mode is part
    // of the text, so an awake with another mode does not match.
    GameObject* owner = GetGameObjectPtr();
    std::lock_guard<std::mutex> lock(SceneLoadTest::Seen().lock);
    SceneLoadTest::Seen().events.push_back(std::string("awake ") + (owner ? owner->GetName() : "?") + " " + std::to_string(mode));
}

void SceneTestAsset::AwakeAfterLoad(int mode) { Super::AwakeAfterLoad(mode); }

namespace SceneLoadTest
{
    namespace
    {
        void Note(const std::string& event)
        {
            std::lock_guard<std::mutex> lock(Seen().lock);
            Seen().events.push_back(event);
        }

        // The core module's scene callbacks, recording their arguments.
        class FakeSceneManager final : public mrt::Object
        {
            MRT_CLASS(FakeSceneManager, mrt::Object)
        public:
            static void Internal_SceneLoaded(int32_t scene, int32_t mode)
            {
                Note("sceneLoaded " + std::to_string(scene) + " " + std::to_string(mode));
            }
            static void Internal_SceneUnloaded(int32_t scene) { Note("sceneUnloaded " + std::to_string(scene)); }
            static void Internal_ActiveSceneChanged(int32_t previous, int32_t active)
            {
                Note("activeSceneChanged " + std::to_string(previous) + " " + std::to_string(active));
            }
            static void Bind(mrt::ClassBuilder<FakeSceneManager>& c)
            {
                c.Method("Internal_SceneLoaded", &FakeSceneManager::Internal_SceneLoaded, {"scene", "mode"});
                c.Method("Internal_SceneUnloaded", &FakeSceneManager::Internal_SceneUnloaded, {"scene"});
                c.Method("Internal_ActiveSceneChanged", &FakeSceneManager::Internal_ActiveSceneChanged, {"previous", "active"});
            }
        };

        void RegisterCoreModule(mrt::Assembly& assembly)
        {
            // The recorder is registered under the name SceneManager, which is what a lookup by
            // namespace and class name finds.
            assembly.Register<FakeSceneManager>("VezozEngine.SceneManagement", "SceneManager");
            // The engine's start fills the core class table from this module.
            TestCoreModule::DeclareAbsentEntries();
        }

        void OnLevelWasLoaded(void* receiver, int, MessageData& data)
        {
            // The cast holds because RegisterMessages ties this callback to SceneProbe's type, and
            // reading intValue because it registers the message with an int parameter. The probe
            // must sit on a game object.
            SceneProbe* probe = static_cast<SceneProbe*>(receiver);
            Note(std::string("levelWasLoaded ") + probe->GetGameObjectPtr()->GetName() + " " + std::to_string(data.value.intValue));
        }

        template<class T>
        void Register()
        {
            RegisterTypeWithModule(T::s_TypeRecord, "Core", ProduceHelper<T>);
        }
        void RegisterTypes()
        {
            Register<SceneProbe>();
            Register<SceneTestAsset>();
        }
        void RegisterMessages()
        {
            GetMessageHandler().RegisterMessageCallback(SceneProbe::GetTypeStatic(), kMsgOnLevelWasLoaded, &OnLevelWasLoaded,
                                                        &kMessageParameterInt);
        }
        void Fill(EngineStartOptions& options)
        {
            options.registerNativeTypes.push_back(&RegisterTypes);
            options.registerMessageCallbacks.push_back(&RegisterMessages);
            options.managedAssemblies.push_back({"VezozEngine.CoreModule.dll", &RegisterCoreModule});
        }
        // Constructed during static initialisation, so Fill is handed over without a test having
        // to call it.
        const EngineTestSetup s_Setup(&Fill);

        void Capture(void* userData, const LogEntry& entry, LogType type, bool)
        {
            static_cast<LogCapture*>(userData)->entries.push_back(LogCapture::Entry{entry.message ? entry.message : "", type});
        }

        // Covers the build indices 0 to 2. A level written under another index would get no
        // mapping from its plain name.
        const char* const kFileNames[] = {"level0", "level1", "level2", "sharedassets0.assets", "sharedassets1.assets",
                                          "sharedassets2.assets"};
    }

    Record& Seen()
    {
        // A local static is built on first use and just once, even if the loading thread and a
        // test arrive together.
        static Record s_Record;
        return s_Record;
    }

    void ClearSeen()
    {
        std::lock_guard<std::mutex> lock(Seen().lock);
        Seen().events.clear();
        Seen().progressWhileReading.clear();
        Seen().reading = nullptr;
    }

    std::vector<std::string> TakeEvents()
    {
        std::lock_guard<std::mutex> lock(Seen().lock);
        std::vector<std::string> events;
        // Swapping leaves the shared list empty, which is why a second take does not see the same
        // events again.
        events.swap(Seen().events);
        return events;
    }

    bool HasEvent(const std::vector<std::string>& events, const std::string& event)
    {
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }

    // Registers its own address, so a LogCapture must stay where it was built; the destructor
    // removes the callback with the same pair of values.
    LogCapture::LogCapture() { RegisterLogCallback(&Capture, this); }
    LogCapture::~LogCapture() { UnregisterLogCallback(&Capture, this); }
    int LogCapture::Count(const std::string& message) const
    {
        int n = 0;
        for (const Entry& e : entries)
            n += e.message == message ? 1 : 0;
        return n;
    }

    void Fixture::SetUp()
    {
        // mkdtemp replaces the X letters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vz-scenes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
        GetPersistentManager().AddTrustedRoot(m_Folder.c_str());
        for (const char* name : kFileNames)
            GetPersistentManager().SetPathRemap(name, Path(name).c_str());
        // The position in this list is the build index: First is 0, Second is 1 and Third is 2.
        dynamic_array<core::string> scenes(kMemTempAlloc);
        for (const char* path : {"Assets/Scenes/First.vezoz", "Assets/Scenes/Second.vezoz", "Assets/Scenes/Third.vezoz"})
            scenes.push_back(path);
        // If settings already exist, m_BuildSettings is not set here, and a null value tells
        // TearDown to leave the slot and its object alone.
        if (GetBuildSettingsIfLoaded() == nullptr)
        {
            m_BuildSettings = CreateObjectOfType<BuildSettings>();
            SetManagerInSlot(kBuildSettingsSlot, m_BuildSettings);
        }
        GetBuildSettings().SetScenes(scenes);
        GetPreloadManager().SetThreadPriority(4);
        ClearSeen();
    }

    void Fixture::TearDown()
    {
        // Comes first, so that queued loads are through with the objects and files that are
        // destroyed below.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        RuntimeSceneManager& scenes = GetSceneManager();
        scenes.CleanupLoadingScenes();
        // Everything the test made or loaded goes, the kept roots too.
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        // Ids are gathered before anything is destroyed, because destroying a root takes its
        // children along and would leave their pointers in the list dangling. The lookup then
        // yields null for those, and they are skipped.
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        for (InstanceID id : ids)
            if (Object* object = FindObjectInRegistry(id))
                DestroyObjectHighLevel(object, true);
        for (const RuntimeTypeRecord* type :
             {SceneTestAsset::GetTypeStatic(), RenderSettings::GetTypeStatic(), LightmapSettings::GetTypeStatic(), PreloadData::GetTypeStatic()})
        {
            objects.clear();
            Object::FindObjectsOfType(type, objects, false);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        while (scenes.GetSceneCount() > 0)
            scenes.DestroyScene(scenes.GetSceneAt(scenes.GetSceneCount() - 1));
        // Both ends of the range are cleared. The settings were destroyed above, so a slot left
        // filled would point at a dead object.
        for (int slot = kOcclusionCullingSettingsSlot; slot <= kNavMeshSettingsSlot; ++slot)
            SetManagerInSlot(slot, nullptr);
        DestroyPersistentManager();
        if (m_BuildSettings)
        {
            SetManagerInSlot(kBuildSettingsSlot, nullptr);
            DestroySingleObject(m_BuildSettings);
            m_BuildSettings = nullptr;
        }
        FileEntryData entry(m_Folder.c_str());
        entry.handler->Delete(entry, true);
        ClearSeen();
    }

    // Returns the first match in search order, or null if there is none. When several loaded
    // scenes use the same name, the result may come from any of them.
    GameObject* Fixture::FindGameObject(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    int Fixture::CountGameObjects(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        int n = 0;
        for (Object* object : objects)
            n += std::string(object->GetName()) == name ? 1 : 0;
        return n;
    }

    void Fixture::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }

    // Writes the two files of one build index. The shared assets file has the preload list at
    // local id 1 and its assets from 2 on; the level file numbers its objects from 10. The second
    // argument of MapReference names the file: 0 is the one being written, 1 the first external,
    // here the shared assets. All references of a file are mapped before its first AddObject, so
    // an object can refer to one that is written after it.
    void Fixture::WriteLevel(int buildIndex, const LevelSpec& spec)
    {
        // The objects are made for writing only and go again at once.
        dynamic_array<Object*> made(kMemTempAlloc);

        SerializedFileWriter shared;
        std::vector<SceneTestAsset*> assets;
        for (int i = 0; i < spec.assets; ++i)
        {
            SceneTestAsset* asset = CreateObjectOfType<SceneTestAsset>();
            asset->SetName(("Asset" + std::to_string(i)).c_str());
            asset->value = 100 + i;
            assets.push_back(asset);
            made.push_back(asset);
            shared.MapReference(asset->GetInstanceID(), 0, 2 + i);
        }
        if (spec.preloadData)
        {
            PreloadData* preload = CreateObjectOfType<PreloadData>();
            made.push_back(preload);
            // Lists the first asset alone. The roots refer to the last one, so with two assets one
            // is reached through the preload list and the other through a reference.
            if (!assets.empty())
                preload->GetAssets().push_back(assets[0]->GetInstanceID());
            shared.AddObject(1, *preload);
        }
        for (int i = 0; i < spec.assets; ++i)
            shared.AddObject(2 + i, *assets[(size_t)i]);
        ASSERT_TRUE(shared.WriteToFile(Path("sharedassets" + std::to_string(buildIndex) + ".assets").c_str()));

        SerializedFileWriter level;
        level.AddExternal(("sharedassets" + std::to_string(buildIndex) + ".assets").c_str());
        for (int i = 0; i < spec.assets; ++i)
            level.MapReference(assets[(size_t)i]->GetInstanceID(), 1, 2 + i);
        std::vector<Object*> ordered;
        int64_t pathID = 10;
        for (size_t r = 0; r < spec.roots.size(); ++r)
        {
            GameObject* root = CreateGameObjectWithComponents(spec.roots[r].c_str(), "Transform", "SceneProbe", nullptr);
            made.push_back(root);
            SceneProbe* probe = root->QueryComponent<SceneProbe>();
            if (!assets.empty())
                probe->target = PPtr<Object>(assets.back()->GetInstanceID());
            if (r == 0 && spec.danglingLocalID != 0)
            {
                // A fresh id that belongs to no object. Mapped to danglingLocalID, it makes the
                // stored reference carry that number, and it replaces the asset the probe referred
                // to.
                const InstanceID nowhere = GenerateRuntimeInstanceID();
                level.MapReference(nowhere, 0, spec.danglingLocalID);
                probe->target = PPtr<Object>(nowhere);
            }
            // The order fixes the ids: the first root, its transform and its probe get 10, 11 and
            // 12, then its child and the child's transform get 13 and 14.
            std::vector<Object*> objects{root, root->QueryTransform(), probe};
            if (r == 0)
            {
                // Not added to made, since the child is destroyed together with its root.
                GameObject* child = CreateGameObjectWithComponents((spec.roots[r] + "Child").c_str(), "Transform", nullptr);
                child->QueryTransform()->SetParent(root->QueryTransform());
                objects.push_back(child);
                objects.push_back(child->QueryTransform());
            }
            for (Object* object : objects)
            {
                level.MapReference(object->GetInstanceID(), 0, pathID++);
                ordered.push_back(object);
            }
        }
        for (int i = 0; i < spec.renderSettings; ++i)
        {
            RenderSettings* settings = CreateObjectOfType<RenderSettings>();
            settings->m_FogMode = 7 + i;
            made.push_back(settings);
            level.MapReference(settings->GetInstanceID(), 0, pathID++);
            ordered.push_back(settings);
        }
        // Zero still writes settings, with an empty lightmap list; a negative count writes none.
        if (spec.lightmaps >= 0)
        {
            LightmapSettings* settings = CreateObjectOfType<LightmapSettings>();
            settings->GetLightmaps().resize_initialized((size_t)spec.lightmaps);
            settings->SetLightmapsMode(spec.lightmapsMode);
            EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
            for (int i = 0; i < spec.giSystems; ++i)
            {
                EnlightenSystemInformation system;
                system.atlasIndex = i;
                // The hashes differ between levels as long as a level has at most 100 systems:
                // level 1's second system gets 102, level 2's first gets 201.
                system.inputSystemHash = Hash128(uint64_t(buildIndex) * 100 + uint64_t(i) + 1, 1);
                system.radiositySystemHash = system.inputSystemHash;
                mapping.m_Systems.push_back(system);
                EnlightenSystemAtlasInformation atlas;
                atlas.firstSystemId = i;
                mapping.m_SystemAtlases.push_back(atlas);
            }
            made.push_back(settings);
            level.MapReference(settings->GetInstanceID(), 0, pathID++);
            ordered.push_back(settings);
        }
        for (int i = 0; i < spec.levelAssets; ++i)
        {
            SceneTestAsset* own = CreateObjectOfType<SceneTestAsset>();
            own->SetName(("Own" + std::to_string(i)).c_str());
            made.push_back(own);
            level.MapReference(own->GetInstanceID(), 0, pathID++);
            ordered.push_back(own);
        }
        // Counts from 10 again over the same order, so an object lands on the id that was mapped
        // for it. An entry added to ordered without raising pathID would shift the ones after it.
        int64_t written = 10;
        for (Object* object : ordered)
            level.AddObject(written++, *object);
        ASSERT_TRUE(level.WriteToFile(Path("level" + std::to_string(buildIndex)).c_str()));

        for (Object* object : made)
        {
            // Destroying a root takes its components and children along, which is why made lists
            // no transforms or probes. The other objects stand alone and are destroyed one by one.
            if (object->Is<GameObject>())
            {
                Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
                if (transform && transform->GetParent() == nullptr)
                    DestroyObjectHighLevel(object, true);
            }
            else
                DestroySingleObject(object);
        }
    }
}
