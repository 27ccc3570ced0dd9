/*
 * Writes game objects with scripts to serialized files, loads them back and checks that the script
 * instances return with their fields, references and messages. The scripts append to a shared call
 * log as they wake, and their entries contain field values, so the log also proves that data
 * arrived before Awake ran. TakeCalls empties that log and is called after each step whose
 * messages do not matter. A second test calls the loading hooks directly on hosts made in memory.
 * Objects read from files are tracked by instance id and destroyed before the persistent manager
 * goes.
 */
#include <cstdlib>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/ScriptHostHooks.h"
#include "Runtime/serialize/SerializedFile.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Misc/GameObjectUtility.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptLoadTestsFile
{

namespace VE = VezozEngine;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // Angry is 3 and not 1, so a file that stored the position and not the value would be noticed.
    enum class Temper : int32_t
    {
        Calm = 0,
        Angry = 3
    };

    // Held by value in the script, so it is there even when nothing was stored.
    struct Stride
    {
        int32_t steps;
        float length;
        static void Bind(mrt::ClassBuilder<Stride>& c)
        {
            c.Serializable();
            c.Field("steps", &Stride::steps);
            c.Field("length", &Stride::length);
        }
    };

    // Held by reference but marked serializable, so its contents are stored with the script that
    // holds it, and loading has to create a new instance.
    class Pack final : public mrt::Object
    {
        MRT_CLASS(Pack, mrt::Object)
    public:
        int32_t count = 0;
        mrt::Ref<mrt::String> label;
        static void Bind(mrt::ClassBuilder<Pack>& c)
        {
            c.Serializable();
            c.Field("count", &Pack::count);
            c.Field("label", &Pack::label);
        }
    };

    // A script with one field of each kind; Awake records what it found.
    class Walker final : public VE::MonoBehaviour
    {
        MRT_CLASS(Walker, VE::MonoBehaviour)
    public:
        bool flag = false;
        int32_t number = 0;
        float ratio = 0;
        Temper temper = Temper::Calm;
        mrt::Ref<mrt::String> title;
        mrt::Ref<mrt::Array<int32_t>> numbers;
        mrt::Ref<mrt::List<float>> ratios;
        Stride stride{};
        mrt::Ref<Pack> pack;
        mrt::Ref<VE::GameObject> target;

        // The entry holds the values found at this moment: a loaded object gives
        // "Hero.Awake:42:stored", while a freshly added one has number 0 and no title and ends
        // after the 0.
        void Awake()
        {
            std::string entry = mrt::ToUtf8(get_name()) + ".Awake:" + std::to_string(number);
            if (title)
                entry += ":" + mrt::ToUtf8(title);
            Calls().push_back(entry);
        }
        void OnEnable() { Calls().push_back(mrt::ToUtf8(get_name()) + ".OnEnable"); }
        static void Bind(mrt::ClassBuilder<Walker>& c)
        {
            c.Field("flag", &Walker::flag);
            c.Field("number", &Walker::number);
            c.Field("ratio", &Walker::ratio);
            c.Field("temper", &Walker::temper);
            c.Field("title", &Walker::title);
            c.Field("numbers", &Walker::numbers);
            c.Field("ratios", &Walker::ratios);
            c.Field("stride", &Walker::stride);
            c.Field("pack", &Walker::pack);
            c.Field("target", &Walker::target);
            // Messages are found by these registered names; without them the log would stay empty.
            c.Method("Awake", &Walker::Awake);
            c.Method("OnEnable", &Walker::OnEnable);
        }
    };

    // A second script on the same object, to show the order between scripts and that each instance
    // gets its own data.
    class Watcher final : public VE::MonoBehaviour
    {
        MRT_CLASS(Watcher, VE::MonoBehaviour)
    public:
        // Written into the Awake entry, where a loaded value of 5 can be told from the default 0.
        int32_t seen = 0;
        void Awake() { Calls().push_back(mrt::ToUtf8(get_name()) + ".Watcher.Awake:" + std::to_string(seen)); }
        void OnEnable() { Calls().push_back(mrt::ToUtf8(get_name()) + ".Watcher.OnEnable"); }
        static void Bind(mrt::ClassBuilder<Watcher>& c)
        {
            c.Field("seen", &Watcher::seen);
            c.Method("Awake", &Watcher::Awake);
            c.Method("OnEnable", &Watcher::OnEnable);
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Temper>("Game", "Temper");
            game->Register<Stride>("Game", "Stride");
            game->Register<Pack>("Game", "Pack");
            game->Register<Walker>("Game", "Walker");
            game->Register<Watcher>("Game", "Watcher");
        }
    };

    class ScriptLoad : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for each test, but the types must be registered just once; the static
            // takes care of that.
            static Registration s_Registration;
            EngineFixture::SetUp();
            // This and the read manager below are created on first need and left in place for
            // later tests, unlike the persistent manager.
            if (GetFileSystem() == nullptr)
                CreateGlobalFileSystem();
            if (GetAsyncReadManager() == nullptr)
                CreateAsyncReadManager();
            // A writable array and not a literal pointer, because mkdtemp replaces the X
            // characters in place.
            char pattern[] = "/tmp/vz-scriptload-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            // New for each test, so files and ids known to an earlier one are forgotten.
            CreatePersistentManager();
            GetPersistentManager().AddTrustedRoot(m_Folder.c_str());
        }
        void TearDown() override
        {
            // Destroying a game object takes its components along, so later ids in the list may
            // already be gone. Looking each one up in the registry skips those.
            for (InstanceID id : m_Loaded)
                if (Object* object = FindObjectInRegistry(id))
                    DestroyObjectHighLevel(object, true);
            // Comes after the loaded objects are destroyed, since they were registered through it.
            DestroyPersistentManager();
            FileEntryData entry(m_Folder.c_str());
            entry.handler->Delete(entry, true);
            EngineFixture::TearDown();
        }
        core::string Path(const std::string& name) const { return core::string((m_Folder + "/" + name).c_str()); }

        std::string m_Folder;
        // Ids and not pointers, because an entry may outlive its object.
        std::vector<InstanceID> m_Loaded;
    };

    MonoScript* ScriptOf(const mrt::Ref<VE::MonoBehaviour>& behaviour)
    {
        return static_cast<MonoBehaviour*>(behaviour->GetCachedPtr())->GetScript();
    }
}

// A scene whose scripts were built with their behaviours: one game object
// carrying a Walker and a Watcher, the scripts first in the same file, or in
// a file of their own loaded before it.
TEST_F(ScriptLoad, ABehaviourReadFromAFileGetsItsInstanceFieldsAndMessages)
{
    struct Case
    {
        bool typeTrees;
        bool scriptsApart;
    };
    // Covers the four combinations of type trees in the file or not, and scripts in the scene file
    // or in their own.
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}})
    {
        SCOPED_TRACE(testing::Message() << "type trees " << c.typeTrees << ", scripts apart " << c.scriptsApart);
        // Goes into the file names, so each combination has its own files; with type trees and
        // shared scripts the scene is "level10.assets".
        const std::string tag = std::to_string(c.typeTrees) + std::to_string(c.scriptsApart);
        const core::string scenePath = Path("level" + tag + ".assets");
        const core::string scriptsPath = c.scriptsApart ? Path("scripts" + tag + ".assets") : scenePath;

        mrt::Ref<VE::GameObject> go = NewGameObject("Hero");
        mrt::Ref<VE::GameObject> hand = NewGameObject("Hand");
        // The transform is the component at index 0 of a game object.
        Transform* handTransform = static_cast<Transform*>(static_cast<GameObject*>(hand->GetCachedPtr())->GetComponentAtIndex(0));
        handTransform->SetParent(static_cast<Transform*>(static_cast<GameObject*>(go->GetCachedPtr())->GetComponentAtIndex(0)));
        mrt::Ref<Walker> walker = go->AddComponent<Walker>();
        mrt::Ref<Watcher> watcher = go->AddComponent<Watcher>();
        // Drops the Awake and OnEnable entries caused by adding the components, which ran with
        // default values.
        TakeCalls();
        walker->flag = true;
        walker->number = 42;
        walker->ratio = 0.5f;
        walker->temper = Temper::Angry;
        walker->title = mrt::Str("stored");
        // Three elements with just the last one set, so both the length and the position must
        // survive.
        walker->numbers = mrt::Array<int32_t>::New(3);
        (*walker->numbers)[2] = 9;
        walker->ratios = mrt::New<mrt::List<float>>();
        walker->ratios->Add(1.5f);
        walker->stride = Stride{7, 2.25f};
        walker->pack = mrt::New<Pack>();
        walker->pack->count = 3;
        walker->pack->label = mrt::Str("bag");
        // Points back at its own game object, to test a reference that must end up at the loaded
        // copy.
        walker->target = go;
        watcher->seen = 5;

        GameObject* native = static_cast<GameObject*>(go->GetCachedPtr());
        MonoScript* walkerScript = ScriptOf(walker);
        MonoScript* watcherScript = ScriptOf(watcher);
        ASSERT_NE(walkerScript, nullptr);
        ASSERT_NE(watcherScript, nullptr);

        SerializedFileWriterOptions options;
        options.typeTrees = c.typeTrees;
        SerializedFileWriter scene(options);
        SerializedFileWriter scripts(options);
        SerializedFileWriter& scriptFile = c.scriptsApart ? scripts : scene;
        // File 0 means the file being written and 1 its first external file, so references to the
        // scripts move from 0 to 1 when those live apart.
        const int32_t scriptFileID = c.scriptsApart ? 1 : 0;
        const int32_t scriptFileIndex = c.scriptsApart ? 1 : 0;
        // Adds the external entry that the file number 1 refers to.
        if (c.scriptsApart)
            scene.AddExternal(scriptsPath);
        // Maps the instance ids to file and local id before any object is written, so one object
        // can refer to another that is added later. Hero's transform at 11, for example, refers to
        // Hand's at 15.
        scene.MapReference(walkerScript->GetInstanceID(), scriptFileID, 1);
        scene.MapReference(watcherScript->GetInstanceID(), scriptFileID, 2);
        scene.MapReference(native->GetInstanceID(), 0, 10);
        scene.MapReference(native->GetComponentAtIndex(0)->GetInstanceID(), 0, 11);
        scene.MapReference(walker->GetInstanceID(), 0, 12);
        scene.MapReference(watcher->GetInstanceID(), 0, 13);
        scene.MapReference(hand->GetInstanceID(), 0, 14);
        scene.MapReference(handTransform->GetInstanceID(), 0, 15);
        // The scripts go to whichever file was chosen, with the same local ids 1 and 2 in both
        // cases.
        scriptFile.AddObject(1, *walkerScript);
        scriptFile.AddObject(2, *watcherScript);
        // The order sets the index that the behaviours use below: Walker's script is 0 and
        // Watcher's is 1.
        scene.AddScriptReference(scriptFileIndex, 1);
        scene.AddScriptReference(scriptFileIndex, 2);
        scene.AddObject(10, *native);
        scene.AddObject(11, *native->GetComponentAtIndex(0));
        // The last argument picks the script reference, here 0 for Walker; the next behaviour but
        // one line down passes 1 for Watcher.
        scene.AddObject(12, *static_cast<Object*>(walker->GetCachedPtr()), 1, 0);
        scene.AddObject(13, *static_cast<Object*>(watcher->GetCachedPtr()), 1, 1);
        scene.AddObject(14, *static_cast<Object*>(hand->GetCachedPtr()));
        scene.AddObject(15, *handTransform);
        ASSERT_TRUE(scene.WriteToFile(scenePath));
        if (c.scriptsApart)
        {
            ASSERT_TRUE(scripts.WriteToFile(scriptsPath));
        }
        // The originals must be gone before loading, or the checks could find them and not the
        // copies. Hand goes with its parent.
        DestroyNow(go);
        walker = nullptr;
        watcher = nullptr;
        TakeCalls();

        PersistentManager& manager = GetPersistentManager();
        if (c.scriptsApart)
        {
            // The scripts are loaded first, so that the behaviours find their classes when the
            // scene is read.
            ASSERT_EQ(manager.LoadFileCompletely(scriptsPath), 0);
            m_Loaded.push_back(manager.InstanceIDForPathAndLocalID(scriptsPath, 1));
            m_Loaded.push_back(manager.InstanceIDForPathAndLocalID(scriptsPath, 2));
        }
        // Read as a scene is: ids from a range reserved for the file, not persistent.
        const std::vector<int64_t> localIDs =
            c.scriptsApart ? std::vector<int64_t>{10, 11, 12, 13, 14, 15} : std::vector<int64_t>{1, 2, 10, 11, 12, 13, 14, 15};
        // Filled by the load in the order of the local ids, so positions in the two vectors
        // correspond.
        std::vector<InstanceID> ids(localIDs.size(), 0);
        ASSERT_FALSE(manager.LoadObjectsOfFile(scenePath, localIDs.data(), ids.data(), (int)localIDs.size(),
                                               kLoadReserveInstanceIDs | kLoadDependenciesImmediately, nullptr, 0));
        // The log is read after this step, by which time the loaded objects have been woken.
        manager.IntegrateAllLoadedObjects();
        // Puts the scene's objects ahead of the separately loaded scripts, so the behaviours are
        // destroyed before the scripts they use.
        m_Loaded.insert(m_Loaded.begin(), ids.begin(), ids.end());
        // Both id lists end in 10 to 15, so the fourth from the end is local id 12, the Walker:
        // index 4 of eight or index 2 of six.
        const InstanceID hostID = ids[ids.size() - 4];
        // With shared scripts the list starts with local id 1, so the first entry is Walker's
        // script.
        const InstanceID scriptID = c.scriptsApart ? manager.InstanceIDForPathAndLocalID(scriptsPath, 1) : ids[0];

        // Game object first, then the scripts by instance id; each wakes and enables.
        EXPECT_EQ(TakeCalls(), (Strings{"Hero.Awake:42:stored", "Hero.OnEnable", "Hero.Watcher.Awake:5", "Hero.Watcher.OnEnable"}));
        MonoBehaviour* host = PPtr<MonoBehaviour>(hostID).Resolve();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->GetManagedReference().GetScript(), scriptID);
        // The cast gives null for an instance of another class, and the check after it stops the
        // test before a field is read.
        mrt::Ref<Walker> read = mrt::As<Walker>(host->GetManagedReference().GetInstance(*host));
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->flag);
        EXPECT_EQ(read->ratio, 0.5f);
        EXPECT_EQ(read->temper, Temper::Angry);
        ASSERT_TRUE(read->numbers);
        // Index 2 is the element that was set before writing.
        EXPECT_EQ((*read->numbers)[2], 9);
        ASSERT_TRUE(read->ratios);
        ASSERT_EQ(read->ratios->Count(), 1);
        EXPECT_EQ((*read->ratios)[0], 1.5f);
        EXPECT_EQ(read->stride.steps, 7);
        EXPECT_EQ(read->stride.length, 2.25f);
        ASSERT_TRUE(read->pack);
        EXPECT_EQ(read->pack->count, 3);
        EXPECT_EQ(mrt::ToUtf8(read->pack->label), "bag");
        ASSERT_TRUE(read->target);
        // The stored self-reference now leads to the loaded game object, as the original was
        // destroyed.
        EXPECT_EQ(read->target->GetCachedPtr(), host->GetGameObjectPtr());
        EXPECT_TRUE(host->IsActiveAndEnabled());
        // The hierarchy comes back with its links.
        Transform* root = host->GetGameObjectPtr()->QueryTransform();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetChildrenCount(), 1u);
        // The last id belongs to local id 15, Hand's transform.
        EXPECT_EQ(root->GetChild(0)->GetInstanceID(), ids.back());
        EXPECT_EQ(root->GetChild(0)->GetParent(), root);
        EXPECT_STREQ(root->GetChild(0)->GetGameObjectPtr()->GetName(), "Hand");

        // Cleans up after each combination, so the next one starts without objects from this one.
        for (InstanceID id : m_Loaded)
            if (Object* object = FindObjectInRegistry(id))
                DestroyObjectHighLevel(object, true);
        // Forgets the ids just handled, which would otherwise be looked up again in TearDown.
        m_Loaded.clear();
        TakeCalls();
    }
}

// What loading asks of the script side, on a host made in memory.
TEST_F(ScriptLoad, TheLoadingHooksCreateTheInstanceAndNameTheScript)
{
    const ScriptHostHooks& hooks = GetScriptHostHooks();
    ASSERT_NE(hooks.createScriptHostInstance, nullptr) << "installed with the script component's type";
    EXPECT_TRUE(TypeHostsManagedObject(MonoBehaviour::GetTypeStatic()));
    EXPECT_FALSE(TypeHostsManagedObject(Transform::GetTypeStatic()));

    mrt::Ref<VE::GameObject> go = NewGameObject("Host");
    // The component is added just to get hold of Walker's script; the hosts below are made
    // separately.
    MonoScript* script = ScriptOf(go->AddComponent<Walker>());
    ASSERT_NE(script, nullptr);
    TakeCalls();

    struct Case
    {
        const char* what;
        bool withScript;
        // The managed object offered to the hook, or null when it has to make one itself.
        mrt::Ref<mrt::Object> wrapper;
        bool bindsWrapper;
    };
    // The wrapper is taken only when its class matches the script's. Otherwise a new Walker is
    // made, and without a script object there is no instance at all, even if the wrapper would
    // have fitted.
    const Case cases[] = {
        {"no wrapper", true, nullptr, false},
        {"a wrapper of the script's class is bound", true, mrt::New<Walker>(), true},
        {"a wrapper of another class is not", true, mrt::New<Watcher>(), false},
        {"no script object: no instance", false, mrt::New<Walker>(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made directly and not through a game object, so nothing but the hook gives it a script.
        MonoBehaviour* host = CreateObjectOfType<MonoBehaviour>(kMemBaseObject);
        // Handed to the fixture's list, since no game object owns this host.
        created.push_back(host->GetInstanceID());
        // The id is passed even when the script pointer is null, and the host must keep it.
        hooks.createScriptHostInstance(*host, script->GetInstanceID(), c.withScript ? script : nullptr, c.wrapper.Get());
        EXPECT_EQ(host->GetManagedReference().GetScript(), script->GetInstanceID()) << "the id is taken as stored";
        mrt::Ref<mrt::Object> instance = host->GetManagedReference().GetInstance(*host);
        EXPECT_EQ((bool)mrt::As<Walker>(instance), c.withScript);
        // In the first case a new instance is compared with null, and in the last null is compared
        // with the wrapper; both count as not bound.
        EXPECT_EQ(instance.Get() == c.wrapper.Get(), c.bindsWrapper);
    }

    // The hosted script's order sorts the host; other objects keep their type's.
    script->SetExecutionOrder(-100);
    MonoBehaviour* early = CreateObjectOfType<MonoBehaviour>(kMemBaseObject);
    created.push_back(early->GetInstanceID());
    hooks.createScriptHostInstance(*early, script->GetInstanceID(), script, nullptr);
    EXPECT_EQ(GetAwakeExecutionOrder(*early), -100);
    // A value that the hook must leave alone: for an object that hosts no script it returns false
    // and writes nothing.
    int32_t order = 7;
    EXPECT_FALSE(hooks.getScriptExecutionOrder(*static_cast<GameObject*>(go->GetCachedPtr()), order));
    EXPECT_EQ(order, 7);

    // A size mismatch names the class of the script when it is loaded.
    EXPECT_STREQ(hooks.getHostedScriptClassName(*early), "Walker");
    // 12 is the expected size and 8 the size read, as the message spells out.
    ReportObjectSizeMismatch(MonoBehaviour::GetTypeStatic(), 12, 8, early);
    EXPECT_TRUE(Logged("A scripted object (probably Walker?) has a different serialization layout when loading. (Read 8 "
                       "bytes but expected 12 bytes)"));
    MonoBehaviour* orphan = CreateObjectOfType<MonoBehaviour>(kMemBaseObject);
    created.push_back(orphan->GetInstanceID());
    // The id comes without a script object, so there is no class to name and the report uses its
    // other wording.
    hooks.createScriptHostInstance(*orphan, 123456, nullptr, nullptr);
    EXPECT_EQ(hooks.getHostedScriptClassName(*orphan), nullptr);
    ReportObjectSizeMismatch(MonoBehaviour::GetTypeStatic(), 12, 8, orphan);
    EXPECT_TRUE(Logged("A scripted object (script unknown or not yet loaded)"));
}

}  // namespace ScriptLoadTestsFile
