/*
 * Runs a small first scene for a hundred frames and checks that loader, root, state machine,
 * transition player and panel act in the right order. The scene is driven by the fixture's Tick,
 * by the engine's player loop, and by the player loop after a round trip through a serialized
 * file. The scene's scripts append entries of the form name@frame to one shared call list.
 * ExpectTheFlow compares that list with a sequence worked out from the frame of the set-up, so
 * BuildFirstScene or the reload must empty the list before the frames start.
 */
#include <cstdlib>
#include <map>

#include "Platform/AppShell/Clock.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/common-framework/Flow/GenericSingleton.h"
#include "managed/common-framework/Flow/SceneStartup.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace HeadlessFlowTestsFile
{

using namespace TallowinCommonCore;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using FlowTest::S;
using Strings = std::vector<std::string>;

namespace
{
    // The frame number as text, which ends each recorded entry; ExpectTheFlow reads it back from
    // behind the '@'.
    std::string Frame() { return std::to_string(VezozEngine::Time::get_frameCount()); }

    class Lobby final : public AppState
    {
        MRT_CLASS(Lobby, AppState)
    public:
        Lobby() : AppState(mrt::Str(u"Lobby")) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override { Calls().push_back("Lobby.Enter@" + Frame()); }
        void OnUpdate() override
        {
            // The counter is never reset, so the request is made once. Entered in frame 5, the
            // lobby is updated in 5, 6 and 7 and asks for the desk in 7.
            if (++m_Updates == 3)
            {
                Calls().push_back("Lobby.Request@" + Frame());
                ChangeState(mrt::Str(u"Desk"));
            }
        }
        void OnExit() override { Calls().push_back("Lobby.Exit@" + Frame()); }

    private:
        int m_Updates = 0;
    };

    class Desk final : public AppState
    {
        MRT_CLASS(Desk, AppState)
    public:
        Desk() : AppState(mrt::Str(u"Desk")) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override { Calls().push_back("Desk.Enter@" + Frame()); }
        void OnExit() override {}
    };

    class LobbyPanel final : public CommonUIElement
    {
        MRT_CLASS(LobbyPanel, CommonUIElement)
    };

    // The game's root in small: it sets up once the loader has finished.
    class FlowRoot final : public GenericSingleton<FlowRoot>
    {
        MRT_CLASS(FlowRoot, GenericSingleton<FlowRoot>)
    public:
        mrt::Ref<mrt::String> get_StartStateName() override { return mrt::Str(u"Lobby"); }
        void Awake() override
        {
            GenericSingleton<FlowRoot>::Awake();
            // The loader is used without a check, so it must be in the scene before the root
            // wakes. Subscribing here is early enough because Finished is raised in a later frame.
            mrt::Ref<SceneStartup> loader = VezozEngine::Object::FindObjectOfType<SceneStartup>();
            loader->Finished += mrt::Action<>::Create(mrt::RefTo(this), &FlowRoot::OnStartupFinished);
        }
        void OnStartupFinished()
        {
            Calls().push_back("Root.Setup@" + Frame());
            mrt::Ref<TypeList> types = mrt::New<TypeList>();
            types->Add(mrt::TypeOf<LobbyPanel>::Get()->GetTypeObject());
            AddState(mrt::New<Lobby>(), types);
            AddState(mrt::New<Desk>(), nullptr);
            // The states have to be added before this call, and StateMachine exists only after it,
            // which is why the StateChanged listener is attached last.
            Setup();
            StateMachine->StateChanged += mrt::Action<mrt::Ref<mrt::String>>::FromCallable(
                [](mrt::Ref<mrt::String> name) { Calls().push_back("Changed:" + mrt::ToUtf8(name) + "@" + Frame()); });
        }
        static void Bind(mrt::ClassBuilder<FlowRoot>& c) { c.Method("Awake", &FlowRoot::Awake); }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly& game = *mrt::Registry::Get().FindAssembly("Game.dll");
            game.Register<Lobby>("Game", "HeadlessLobby");
            game.Register<Desk>("Game", "HeadlessDesk");
            game.Register<LobbyPanel>("Game", "HeadlessLobbyPanel");
            RegisterRootClass<FlowRoot>(game, "Game", "HeadlessFlowRoot");
        }
    };

    class Headless : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            FlowFixture::SetUp();
        }
        void TearDown() override
        {
            // The reference taken here ends with the if, before the base tear-down begins.
            if (mrt::Ref<FlowRoot> root = FlowRoot::get_Instance(); root && root->StateMachine)
                created.push_back(root->StateMachine->get_gameObject()->GetInstanceID());
            FlowFixture::TearDown();
        }
        // The first scene: the loader (naming only itself), the effects, a
        // panel left inactive under the UI root, and the root.
        void BuildFirstScene()
        {
            mrt::Ref<VezozEngine::GameObject> loaderObject = NewGameObject("Startup");
            // Kept inactive while `data` is filled in. Adding the component to an active object
            // would wake it at once, before it had its scene list.
            loaderObject->SetActive(false);
            mrt::Ref<SceneStartup> loader = loaderObject->AddComponent<SceneStartup>();
            loader->data = S("{\"scenes\": [{\"name\": \"Startup\", \"path\": \"Assets/Scenes/Startup.scene\"}]}");
            loaderObject->SetActive(true);
            effects = NewGameObject("Effects");
            mrt::Ref<VezozEngine::GameObject> fade = NewGameObject("Fade");
            fade->get_transform()->SetParent(effects->get_transform());
            // The item must be on the child before the player is added to the parent, as the
            // player registers its children when it wakes.
            fade->AddComponent<EffectItem>();
            effects->AddComponent<EffectPlayer>();
            mrt::Ref<VezozEngine::GameObject> uiRoot = NewGameObject("UIRoot");
            panel = NewGameObject("LobbyPanel");
            panel->get_transform()->SetParent(uiRoot->get_transform());
            panel->SetActive(false);
            panel->AddComponent<LobbyPanel>();
            // Made last, because waking it looks for the loader and activates the panels under the
            // UI root; both have to exist by then.
            NewGameObject("Root")->AddComponent<FlowRoot>();
            TakeLines();
            TakeCalls();
        }
        // What a hundred frames showed.
        void ExpectTheFlow()
        {
            const Strings calls = TakeCalls();
            ASSERT_FALSE(calls.empty());
            // The frame number is taken from the first entry because the count at the start of a
            // test is not fixed. "Root.Setup@5" gives "5", and the change is then expected in
            // frame 7.
            const std::string first = calls[0].substr(calls[0].find('@') + 1);
            // The machine made by the set-up starts in that frame's start
            // pass; the lobby asks for the desk in its third update.
            const std::string change = std::to_string(std::stoi(first) + 2);
            // There is no Changed entry for the lobby, since entering the start state is not
            // announced. For the desk, the announcement comes after the old state's exit and
            // before the new state's enter.
            EXPECT_EQ(calls, (Strings{"Root.Setup@" + first, "Lobby.Enter@" + first, "Lobby.Request@" + change, "Lobby.Exit@" + change,
                                      "Changed:Desk@" + change, "Desk.Enter@" + change}));
            mrt::Ref<FlowRoot> root = FlowRoot::get_Instance();
            ASSERT_TRUE(root && root->StateMachine);
            EXPECT_EQ(mrt::ToUtf8(root->StateMachine->get_CurrentStateName()), "Desk");
            EXPECT_EQ(root->StateMachine->get_TransitionPlayer()->get_gameObject(), effects);
            EXPECT_FALSE(panel->get_activeSelf()) << "shown with the lobby, hidden again when it left";
            EXPECT_EQ(Errors(), 0) << Dump();
        }
        mrt::Ref<VezozEngine::GameObject> effects;
        mrt::Ref<VezozEngine::GameObject> panel;
    };
}

TEST_F(Headless, TheFirstScenesFlowOverAHundredFrames)
{
    BuildFirstScene();
    for (int frame = 0; frame < 100; ++frame)
        Tick(1.0f / 30.0f);
    ExpectTheFlow();
}

TEST_F(Headless, TheFirstScenesFlowOverAHundredFramesOfThePlayerLoop)
{
    // The loop belongs to the process and not to the fixture, so an earlier test may have built it
    // already.
    if (GetCurrentPlayerLoop() == nullptr)
        BuildDefaultPlayerLoop();
    BuildFirstScene();
    for (int frame = 0; frame < 100; ++frame)
    {
        // Only the process clock is stepped here; the time manager's update is part of the player
        // loop, so Tick must not be used as well.
        appshell::StepClock(1.0 / 30.0);
        PlayerLoop();
    }
    ExpectTheFlow();
}



namespace
{
    // The scene's objects in file order: each game object, then its
    // components, then its children the same way.
    void Collect(::GameObject& go, std::vector<::Object*>& objects)
    {
        objects.push_back(&go);
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
            objects.push_back(go.GetComponentAtIndex(i));
        Transform* transform = go.QueryTransform();
        // Goes depth first. The resulting order later decides the IDs in the file, so the list
        // must not be rearranged between the writing passes.
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            Collect(transform->GetChild(static_cast<int>(i))->GetGameObject(), objects);
    }
}

// The same first scene written with the serialized-file writer, read back
// and run on the player loop.
TEST_F(Headless, AGeneratedFirstSceneRunsAHundredFramesOfThePlayerLoop)
{
    if (GetFileSystem() == nullptr)
        CreateGlobalFileSystem();
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    char pattern[] = "/tmp/vz-flow-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array, and
    // it holds the folder's real name afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/level0";
    CreatePersistentManager();
    GetPersistentManager().AddTrustedRoot(folder.c_str());

    BuildFirstScene();
    // Waking the root activated the panel. It is switched off again so that the file holds the
    // scene as it looks before the root wakes.
    panel->SetActive(false);
    std::vector<::Object*> objects;
    for (const char* name : {"Startup", "Effects", "UIRoot", "Root"})
        Collect(*static_cast<::GameObject*>(VezozEngine::GameObject::Find(S(name))->GetCachedPtr()), objects);
    std::vector<MonoScript*> scripts;
    std::map<MonoScript*, int16_t> scriptIndex;
    for (::Object* object : objects)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object))
            if (scriptIndex.emplace(behaviour->GetScript(), static_cast<int16_t>(scripts.size())).second)
                scripts.push_back(behaviour->GetScript());
    SerializedFileWriter file;
    // Every ID is mapped before the first object is written, because objects refer to others that
    // come later, such as a parent to its children. Scripts come first: with five of them they
    // take 1 to 5 and the first game object gets 6.
    int64_t id = 1;
    for (MonoScript* script : scripts)
        file.MapReference(script->GetInstanceID(), 0, id++);
    for (::Object* object : objects)
        file.MapReference(object->GetInstanceID(), 0, id++);
    // Counting starts over and walks both lists in the same order, so each object is written under
    // the ID that was mapped for it above.
    id = 1;
    for (MonoScript* script : scripts)
    {
        file.AddObject(id, *script);
        file.AddScriptReference(0, id++);
    }
    for (::Object* object : objects)
    {
        // A behaviour is written together with its script's index, which follows the order of the
        // AddScriptReference calls; other objects need none.
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object))
            file.AddObject(id++, *object, 1, scriptIndex[behaviour->GetScript()]);
        else
            file.AddObject(id++, *object);
    }
    ASSERT_TRUE(file.WriteToFile(core::string(path.c_str())));
    // The originals must go before loading, or the lookups by name and the root's instance could
    // still lead to them and not to the loaded copies.
    for (const char* name : {"Startup", "Effects", "UIRoot", "Root"})
        DestroyNow(VezozEngine::GameObject::Find(S(name)));
    effects = nullptr;
    panel = nullptr;
    TakeLines();
    TakeCalls();

    std::vector<int64_t> localIDs;
    // After the writing passes `id` is one past the last one used, so this covers scripts and
    // scene objects alike.
    for (int64_t i = 1; i < id; ++i)
        localIDs.push_back(i);
    std::vector<InstanceID> ids(localIDs.size());
    ASSERT_FALSE(GetPersistentManager().LoadObjectsOfFile(core::string(path.c_str()), localIDs.data(), ids.data(), localIDs.size(),
                                                          kLoadReserveInstanceIDs | kLoadDependenciesImmediately, nullptr, 0));
    GetPersistentManager().IntegrateAllLoadedObjects();
    // Recorded before the next check, which can leave the test early and skip the clean-up at its
    // end.
    for (InstanceID loaded : ids)
        created.push_back(loaded);
    effects = VezozEngine::GameObject::Find(S("Effects"));
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(effects)) << Dump();
    // The panel was saved inactive, so it is reached through its active parent; a lookup by name
    // finds active objects only.
    panel = VezozEngine::GameObject::Find(S("UIRoot"))->get_transform()->GetChild(0)->get_gameObject();

    if (GetCurrentPlayerLoop() == nullptr)
        BuildDefaultPlayerLoop();
    for (int frame = 0; frame < 100; ++frame)
    {
        appshell::StepClock(1.0 / 30.0);
        PlayerLoop();
    }
    ExpectTheFlow();

    for (InstanceID loaded : ids)
        if (::Object* object = FindObjectInRegistry(loaded))
            DestroyObjectHighLevel(object, true);
    DestroyPersistentManager();
    FileEntryData entry(folder.c_str());
    // Removes the folder along with the scene file inside it, once the persistent manager that
    // read from it is gone.
    entry.handler->Delete(entry, true);
}

}  // namespace HeadlessFlowTestsFile
