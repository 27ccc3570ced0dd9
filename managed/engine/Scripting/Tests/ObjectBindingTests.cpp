/*
 * Checks how managed script objects and their native counterparts stay paired while they are
 * created, named, cloned and destroyed. The script classes here append their messages to a shared
 * call log, and TakeCalls empties that log as it returns it, so a comparison sees just what
 * happened since the previous take. The fixture registers the classes under Game.dll before any
 * test asks for them. Tests add the instance IDs of objects they make outside NewGameObject to the
 * fixture's created list.
 */
#include <algorithm>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingCoreOperations.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace ObjectBindingTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;
using VezozEngine::ScriptableObject;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // A script class that needs no game object. Its four messages write fixed names to the call
    // log, so a test can compare the exact sequence.
    class Settings final : public ScriptableObject
    {
        MRT_CLASS(Settings, ScriptableObject)
    public:
        void Awake() { Calls().push_back("Settings.Awake"); }
        void OnEnable() { Calls().push_back("Settings.OnEnable"); }
        void OnDisable() { Calls().push_back("Settings.OnDisable"); }
        void OnDestroy() { Calls().push_back("Settings.OnDestroy"); }
        // No test calls these four methods directly. They are reached through the names bound
        // here, so a message left out of Bind would leave no entry in the log.
        static void Bind(mrt::ClassBuilder<Settings>& c)
        {
            c.Method("Awake", &Settings::Awake);
            c.Method("OnEnable", &Settings::OnEnable);
            c.Method("OnDisable", &Settings::OnDisable);
            c.Method("OnDestroy", &Settings::OnDestroy);
        }
    };

    class Spinner final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Spinner, VezozEngine::MonoBehaviour)
    public:
        // The name is read when the message arrives, so an entry tells which object woke: on
        // "Holder" it is "Holder.Awake".
        void Awake() { Calls().push_back(mrt::ToUtf8(get_name()) + ".Awake"); }
        static void Bind(mrt::ClassBuilder<Spinner>& c) { c.Method("Awake", &Spinner::Awake); }
    };

    // Points at another script component of the same hierarchy.
    class Linker final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Linker, VezozEngine::MonoBehaviour)
    public:
        // Bound as a field so that cloning can carry the link over. Two linkers that point at each
        // other form a reference cycle, which the test using them has to break.
        mrt::Ref<Linker> other;
        static void Bind(mrt::ClassBuilder<Linker>& c) { c.Field("other", &Linker::other); }
    };

    // The constructor does the work, so that a static local can run it once. Game.dll has to be in
    // the registry already, because it is looked up here and not created.
    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Settings>("Game", "Settings");
            game->Register<Spinner>("Game", "Spinner");
            game->Register<Linker>("Game", "Linker");
        }
    };

    template<class T>
    mrt::Ref<mrt::Type> TypeOf()
    {
        return mrt::TypeOf<T>::Get()->GetTypeObject();
    }

    class ObjectBindings : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A static local is built on the first SetUp and skipped in later ones, so the classes
            // are registered once for the whole program and not again for each test.
            static Registration s_Registration;
            EngineFixture::SetUp();
        }
    };
}

TEST_F(ObjectBindings, CreateInstanceMakesANativeScriptObjectThatWakesAndEnables)
{
    mrt::Ref<Settings> settings = ScriptableObject::CreateInstance<Settings>();
    ASSERT_TRUE(ManagedObject::op_Implicit(settings));
    created.push_back(settings->GetInstanceID());
    // The comparison is exact: Awake comes first, OnEnable second, and both have run by the time
    // CreateInstance returns.
    EXPECT_EQ(TakeCalls(), (Strings{"Settings.Awake", "Settings.OnEnable"}));
    ::Object* native = static_cast<::Object*>(settings->GetCachedPtr());
    ASSERT_TRUE(IsScriptComponent(native)) << "scriptable objects are script hosts too";
    MonoScript* script = static_cast<MonoBehaviour*>(native)->GetScript();
    ASSERT_NE(script, nullptr) << "a class without a script asset gets one made at runtime";
    EXPECT_EQ(script->GetScriptClassName(), "Settings");
    // The script made at runtime must also be listed by the manager, or code that walks the
    // manager's scripts would miss this class.
    const auto& scripts = GetMonoManager().GetScripts();
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), PPtr<MonoScript>(script)), scripts.end());
    settings->set_name(mrt::Str("Tuning"));
    EXPECT_EQ(mrt::ToUtf8(settings->get_name()), "Tuning") << "without a game object the name is its own";

    // The log is read straight afterwards, so both closing messages have to run inside this call
    // and not at a later clean-up.
    ManagedObject::DestroyImmediate(settings);
    EXPECT_EQ(TakeCalls(), (Strings{"Settings.OnDisable", "Settings.OnDestroy"}));
    // With no type given the result is an empty reference and not an exception.
    EXPECT_FALSE(ScriptableObject::CreateInstance(nullptr));
}

TEST_F(ObjectBindings, AScriptableObjectMadeWithNewIsBoundWithAWarning)
{
    mrt::Ref<Settings> settings = mrt::New<Settings>();
    // New alone gives just the managed object. Construct is the step that binds it to a native
    // one, logs the warning and sends the first messages.
    ScriptableObject::Construct(settings);
    ASSERT_TRUE(ManagedObject::op_Implicit(settings));
    created.push_back(settings->GetInstanceID());
    EXPECT_TRUE(Logged("Game.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings."));
    EXPECT_EQ(TakeCalls(), (Strings{"Settings.Awake", "Settings.OnEnable"}));
    const int32_t id = settings->GetInstanceID();
    // The instance ID belongs to the native object behind the peer. If the second call made
    // another native object, the ID would differ.
    ScriptableObject::Construct(settings);
    EXPECT_EQ(settings->GetInstanceID(), id) << "a bound peer is left alone";
}

TEST_F(ObjectBindings, AScriptableObjectScriptIsRefusedOnAComponent)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Host");
    MonoScript* script = FindMonoScriptForClass(mrt::TypeOf<Settings>::Get());
    // An earlier test may already have caused a script to be made for Settings. Looking first and
    // creating only when there is none lets this test run in any order.
    if (script == nullptr)
        script = CreateMonoScriptForClass(mrt::TypeOf<Settings>::Get());
    // The host starts as a working Spinner, so the empty instance checked below is the result of
    // the refused script and not the state it began in.
    mrt::Ref<VezozEngine::Component> component = go->AddComponent<Spinner>();
    MonoBehaviour* native = static_cast<MonoBehaviour*>(component->GetCachedPtr());
    native->SetScript(script);
    EXPECT_EQ(native->GetScript(), nullptr) << "the script becomes 0";
    EXPECT_FALSE(native->GetInstance());
}

TEST_F(ObjectBindings, NamesAndToString)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Named");
    mrt::Ref<Spinner> spinner = go->AddComponent<Spinner>();
    // The form is the object's name followed by its type in brackets. Engine types show their
    // namespace, while Spinner, registered under Game, shows the bare class name.
    EXPECT_EQ(mrt::ToUtf8(go->ToString()), "Named (VezozEngine.GameObject)");
    EXPECT_EQ(mrt::ToUtf8(spinner->ToString()), "Named (Spinner)") << "script objects show their class";
    EXPECT_EQ(mrt::ToUtf8(go->get_transform()->ToString()), "Named (VezozEngine.Transform)");
    spinner->set_name(mrt::Str("Renamed"));
    EXPECT_EQ(mrt::ToUtf8(go->get_name()), "Renamed") << "a component renames its game object";
    ManagedObject::DestroyImmediate(go);
    // The managed reference outlives the native component, which went with its game object.
    // ToString must cope with such a peer and answers "null".
    EXPECT_EQ(mrt::ToUtf8(spinner->ToString()), "null");
    EXPECT_EQ(ManagedObject::FindObjectFromInstanceID(0).Get(), nullptr);
}

TEST_F(ObjectBindings, InstantiateCopiesAScriptObjectWithItsScriptAndAwakensTheCopy)
{
    mrt::Ref<Settings> original = ScriptableObject::CreateInstance<Settings>();
    created.push_back(original->GetInstanceID());
    original->set_name(mrt::Str("Tuning"));
    // Drops the original's own Awake and OnEnable, so that the later comparison covers the copy
    // alone.
    TakeCalls();
    mrt::Ref<Settings> copy = ManagedObject::Instantiate(original);
    ASSERT_TRUE(ManagedObject::op_Implicit(copy));
    created.push_back(copy->GetInstanceID());
    EXPECT_NE(copy.Get(), original.Get()) << "the copy has an instance of its own";
    EXPECT_EQ(mrt::ToUtf8(copy->get_name()), "Tuning(Clone)");
    EXPECT_EQ(TakeCalls(), (Strings{"Settings.Awake", "Settings.OnEnable"}));
    // A typed but empty reference still selects the same template, so this reaches the null check
    // of Instantiate itself.
    EXPECT_THROW(ManagedObject::Instantiate(mrt::Ref<Settings>()), mrt::ArgumentException::Throwable);
}

TEST_F(ObjectBindings, InstantiateLinksScriptReferencesToTheCopiesWhicheverWasMadeFirst)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    mrt::Ref<ManagedGameObject> child = NewGameObject("Child");
    child->get_transform()->SetParent(root->get_transform());
    mrt::Ref<Linker> older = root->AddComponent<Linker>();
    mrt::Ref<Linker> newer = child->AddComponent<Linker>();
    // The root's link points down to the child and the child's points back up. Between them they
    // cover a target that is copied after its referrer and one that is copied before it.
    older->other = newer;
    newer->other = older;
    mrt::Ref<ManagedGameObject> copy = ManagedObject::Instantiate(root);
    created.push_back(copy->GetInstanceID());
    mrt::Ref<Linker> copyOlder = copy->GetComponent<Linker>();
    mrt::Ref<Linker> copyNewer = copy->get_transform()->GetChild(0)->GetComponent<Linker>();
    ASSERT_TRUE(copyOlder && copyNewer);
    // Compared by address: a link left on an original would have equal contents but fail here.
    EXPECT_EQ(copyOlder->other.Get(), copyNewer.Get());
    EXPECT_EQ(copyNewer->other.Get(), copyOlder.Get());
    // The links are cycles the test made; it breaks them, originals and copies.
    for (Linker* linker : {older.Get(), newer.Get(), copyOlder.Get(), copyNewer.Get()})
        linker->other = nullptr;
}

// A clone of a script host bound to its class alone (no script asset) is
// bound to the same class before the source's fields are read into it, also
// once a script has been made for that class at run time (an added component
// makes one): the source's empty script reference read into the clone would
// otherwise take that script, and the class, away again.
TEST_F(ObjectBindings, ACloneOfAClassBoundHostGetsTheSameClass)
{
    mrt::Ref<ManagedGameObject> holder = NewGameObject("Holder");
    created.push_back(holder->GetInstanceID());
    // Adding the component causes a script for Spinner to exist, which is the condition this test
    // needs. The source below does not use that script.
    holder->AddComponent<Spinner>();
    TakeCalls();
    MonoBehaviour* source = CreateObjectOfType<MonoBehaviour>();
    source->Reset();
    created.push_back(source->GetInstanceID());
    // The class is given and the last argument is null, which leaves the host with a class but no
    // script. The two assertions after it confirm that starting state before the clone is made.
    source->GetManagedReference().RebuildInstance(*source, mrt::TypeOf<Spinner>::Get(), nullptr);
    ASSERT_EQ(source->GetScript(), nullptr);
    ASSERT_EQ(source->GetClass(), mrt::TypeOf<Spinner>::Get());
    ::Object* clone = CloneObject(*source);
    ASSERT_NE(clone, nullptr);
    created.push_back(clone->GetInstanceID());
    ASSERT_TRUE(clone->Is<MonoBehaviour>());
    EXPECT_EQ(static_cast<MonoBehaviour*>(clone)->GetClass(), mrt::TypeOf<Spinner>::Get());
}

TEST_F(ObjectBindings, SmallCoreOperations)
{
    EXPECT_STREQ(GetVezozVersion(), "6.4.24f1");
    ScriptingExceptionPtr exception;
    // The value must remain an unknown category, because the process has to survive the call to
    // read the exception handed back through the pointer.
    ForceCrash(4, &exception);
    ASSERT_TRUE(exception) << "an unknown category hands back an exception and does not crash";
    EXPECT_EQ(exception->GetClass()->Name(), "ArgumentException");
    EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "Invalid crash type: 4");
}

namespace
{
    std::vector<std::string> s_Kept;
    // Takes the place of the function that would keep an object across loads. It records the name,
    // so a test can tell which game object was passed.
    void Keep(::GameObject& root) { s_Kept.push_back(root.GetName()); }
}

TEST_F(ObjectBindings, DontDestroyOnLoadMovesRootsOnlyAndWarnsForChildren)
{
    s_Kept.clear();
    SetDontDestroyOnLoadFunction(&Keep);
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    mrt::Ref<ManagedGameObject> child = NewGameObject("Child");
    // The parent is set through the native transforms, so the child is no longer a root when
    // DontDestroyOnLoad looks at it.
    static_cast<::GameObject*>(child->GetCachedPtr())->QueryTransform()->SetParent(
        static_cast<::GameObject*>(root->GetCachedPtr())->QueryTransform());
    ManagedObject::DontDestroyOnLoad(child);
    EXPECT_TRUE(Logged("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    ManagedObject::DontDestroyOnLoad(root->get_transform());
    // The list is compared after both calls, so a lone "Root" also proves that the call on the
    // child never reached the callback.
    EXPECT_EQ(s_Kept, (Strings{"Root"})) << "a component on a root moves its game object";
    EXPECT_THROW(ManagedObject::DontDestroyOnLoad(nullptr), mrt::NullReferenceException::Throwable);
    // The callback is global state. Clearing it keeps later tests from being recorded by Keep.
    SetDontDestroyOnLoadFunction(nullptr);
}

}  // namespace ObjectBindingTestsFile
