/*
 * Checks the tie between a native MonoBehaviour and the managed script instance it hosts. The
 * tests swap the script under a living host, give it scripts that can't be instantiated, make
 * hosts with no game object, and destroy behaviours that refer to each other. The scripts append
 * their messages to the shared call list, so the tests can check which ran and in what order.
 * Hosts and scripts made directly are added to the created list by hand, so that TearDown destroys
 * them.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedReferenceTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    class OldScript final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(OldScript, VezozEngine::MonoBehaviour)
    public:
        void Awake() { Calls().push_back("Old.Awake"); }
        void OnEnable() { Calls().push_back("Old.OnEnable"); }
        void OnDisable() { Calls().push_back("Old.OnDisable"); }
        static void Bind(mrt::ClassBuilder<OldScript>& c)
        {
            // The methods are bound under the message names, which is how the engine's Awake,
            // OnEnable and OnDisable reach them.
            c.Method("Awake", &OldScript::Awake);
            c.Method("OnEnable", &OldScript::OnEnable);
            c.Method("OnDisable", &OldScript::OnDisable);
        }
    };

    // Uses its own prefix in the call list, so a script swap shows which class received each
    // message.
    class NewScript final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(NewScript, VezozEngine::MonoBehaviour)
    public:
        void Awake() { Calls().push_back("New.Awake"); }
        void OnEnable() { Calls().push_back("New.OnEnable"); }
        static void Bind(mrt::ClassBuilder<NewScript>& c)
        {
            c.Method("Awake", &NewScript::Awake);
            c.Method("OnEnable", &NewScript::OnEnable);
        }
    };

    // An ordinary class in C++; it counts as abstract only through the flag set when it is
    // registered.
    class AbstractScript : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(AbstractScript, VezozEngine::MonoBehaviour)
    };

    // Behaviours that name each other, themselves and each other through a
    // list: references count, nothing traces.
    class Partner final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Partner, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<Partner> other;
        // Typed as the base class, so it can hold any behaviour; the test stores the Partner
        // itself here.
        mrt::Ref<VezozEngine::MonoBehaviour> host;
        mrt::Ref<mrt::List<mrt::Ref<Partner>>> group;
        static void Bind(mrt::ClassBuilder<Partner>& c)
        {
            c.Field("other", &Partner::other);
            c.Field("host", &Partner::host);
            // Kept out of serialization, unlike the two fields above, so the release of references
            // is tested on a field of that kind too.
            c.Field("group", &Partner::group).Private().NonSerialized();
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Partner>("Game", "Partner");
            game->Register<OldScript>("Game", "OldScript");
            game->Register<NewScript>("Game", "NewScript");
            game->Register<AbstractScript>("Game", "AbstractScript").Abstract();
        }
    };

    // Reuses the script object a class already has and makes one only when there is none. It isn't
    // put in the created list, so TearDown doesn't destroy it and a later call can find it again.
    MonoScript* ScriptFor(ScriptingClassPtr klass)
    {
        MonoScript* script = FindMonoScriptForClass(klass);
        return script ? script : CreateMonoScriptForClass(klass);
    }

    class ManagedReferences : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
        }
    };
}

// A destroyed behaviour lets go of what its fields hold, awake or not: two
// that name each other (one also itself, the other through a list) are
// freed with their objects.
TEST_F(ManagedReferences, BehavioursThatNameEachOtherAreFreedOnceDestroyed)
{
    mrt::Ref<Partner> awake = NewGameObject("Awake")->AddComponent<Partner>();
    const mrt::Ref<ManagedGameObject> asleepObject = NewGameObject("Asleep");
    // Deactivated before the component is added, so this Partner never wakes and the test covers
    // that case as well.
    asleepObject->SetActive(false);
    mrt::Ref<Partner> asleep = asleepObject->AddComponent<Partner>();
    awake->other = asleep;
    awake->host = awake;
    asleep->other = awake;
    asleep->group = mrt::New<mrt::List<mrt::Ref<Partner>>>();
    asleep->group->Add(awake);
    // The helper also clears both local references, so after the destroy only the references
    // between the two could keep them alive. asleepObject still refers to its game object, which
    // must not hold the component either.
    ExpectFreedOnceDestroyed(awake, asleep);
}

TEST_F(ManagedReferences, ChangingTheScriptOfAnEnabledBehaviourLeavesAndReentersItsLists)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Swap");
    mrt::Ref<OldScript> old = go->AddComponent<OldScript>();
    // The host stays the same object through the swap; only its managed instance is replaced.
    MonoBehaviour* native = static_cast<MonoBehaviour*>(old->GetCachedPtr());
    EXPECT_EQ(TakeCalls(), (Strings{"Old.Awake", "Old.OnEnable"}));
    native->SetScript(ScriptFor(mrt::TypeOf<NewScript>::Get()));
    // The old instance is disabled before the new one is enabled. New.Awake is absent, since
    // waking belongs to the host and has already happened.
    EXPECT_EQ(TakeCalls(), (Strings{"Old.OnDisable", "New.OnEnable"})) << "the behaviour was awake already";
    // The managed object still exists through the reference, but converts to false once its native
    // side is gone.
    EXPECT_FALSE(ManagedObject::op_Implicit(old)) << "the old instance lost its native object";
    ASSERT_TRUE(native->GetInstance());
    EXPECT_EQ(native->GetInstance()->GetClass(), mrt::TypeOf<NewScript>::Get());
    EXPECT_EQ(go->GetComponent<NewScript>().Get(), native->GetInstance().Get());
}

TEST_F(ManagedReferences, MissingAndUnusableScriptsLeaveTheBehaviourWithoutAnInstance)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Broken");
    mrt::Ref<OldScript> script = go->AddComponent<OldScript>();
    MonoBehaviour* native = static_cast<MonoBehaviour*>(script->GetCachedPtr());

    // Describes a class Game.Gone that isn't registered in Game.dll, so the script object exists
    // but has no class to instantiate.
    MonoScript* missing = CreateObjectOfType<MonoScript>(kMemBaseObject);
    created.push_back(missing->GetInstanceID());
    missing->Init(core::string(), "Gone", "Game", "Game.dll");
    missing->AwakeAfterLoad(0);
    native->SetScript(missing);
    EXPECT_FALSE(native->GetInstance());
    EXPECT_TRUE(Logged("The referenced script (Game.Gone) on this Behaviour is missing!"));
    // Setting the same script again, now with no instance to replace, gives the message that names
    // the game object instead of the class.
    native->SetScript(missing);
    EXPECT_TRUE(Logged("The referenced script on this Behaviour (Game Object 'Broken') is missing!"));

    native->SetScript(ScriptFor(mrt::TypeOf<AbstractScript>::Get()));
    EXPECT_FALSE(native->GetInstance());
    EXPECT_TRUE(Logged("The class named 'Game.AbstractScript' is abstract. The script class can't be abstract!"));
    // Drops the messages from the earlier set-up and swap, so the list checked after Frame holds
    // only what that frame added.
    TakeCalls();
    Frame();
    EXPECT_TRUE(TakeCalls().empty()) << "no instance, no messages";
}

TEST_F(ManagedReferences, OnlyScriptHostsListTheHostInterface)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Hosts");
    mrt::Ref<OldScript> script = go->AddComponent<OldScript>();
    ::Object* native = static_cast<::Object*>(script->GetCachedPtr());
    IManagedObjectHost* host = IManagedObjectHost::GetManagedObjectHost(native);
    ASSERT_NE(host, nullptr);
    // The interface may lie at another address inside the object than its ::Object part, so the
    // expected pointer is reached by casting through MonoBehaviour.
    EXPECT_EQ(host, static_cast<IManagedObjectHost*>(static_cast<MonoBehaviour*>(native)));
    // A Transform hosts no script, so the answer is null, as it is for a null object.
    EXPECT_EQ(IManagedObjectHost::GetManagedObjectHost(static_cast<::Object*>(go->get_transform()->GetCachedPtr())), nullptr);
    EXPECT_EQ(IManagedObjectHost::GetManagedObjectHost(nullptr), nullptr);
}

TEST_F(ManagedReferences, TheSerializedFormPutsTheScriptAndNameAfterTheBehaviourFields)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Form");
    mrt::Ref<OldScript> script = go->AddComponent<OldScript>();
    MonoBehaviour* native = static_cast<MonoBehaviour*>(script->GetCachedPtr());
    TypeTree tree;
    GenerateTypeTree(*native, tree);
    std::vector<std::string> names;
    // Level 1 holds the direct fields of the root, which is node 0; deeper nodes belong to nested
    // types and are skipped. The order matters here as well as the names.
    for (size_t i = 0; i < tree.NodeCount(); ++i)
        if (tree.GetNode(i).m_Level == 1)
            names.push_back(tree.GetString(tree.GetNode(i).m_NameStrOffset));
    EXPECT_EQ(names, (Strings{"m_GameObject", "m_Enabled", "m_Script", "m_Name"}));
    EXPECT_EQ(tree.GetString(tree.GetNode(0).m_TypeStrOffset), std::string("MonoBehaviour"));
}

TEST_F(ManagedReferences, TheLoaderGetsAHostWithItsInstanceMadeForTheScript)
{
    // The host is made straight from the script, without AddComponent, so it has an instance but
    // belongs to no game object.
    MonoBehaviour* host = ProduceScriptHostForScript(ScriptFor(mrt::TypeOf<OldScript>::Get()), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(host, nullptr);
    created.push_back(host->GetInstanceID());
    ASSERT_TRUE(host->GetInstance());
    EXPECT_EQ(host->GetInstance()->GetClass(), mrt::TypeOf<OldScript>::Get());
    EXPECT_TRUE(TakeCalls().empty()) << "nothing wakes before the loader awakens it";
}

TEST_F(ManagedReferences, ADetachedComponentRaisesForItsGameObjectLookups)
{
    MonoBehaviour* host = ProduceScriptHostForScript(ScriptFor(mrt::TypeOf<NewScript>::Get()), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(host, nullptr);
    created.push_back(host->GetInstanceID());
    mrt::Ref<NewScript> script = mrt::As<NewScript>(host->GetInstance());
    ASSERT_TRUE(script);
    // Without a game object the three lookups differ: get_gameObject returns null, GetComponent
    // raises a null reference, and get_transform raises an engine exception with its own message.
    EXPECT_FALSE(script->get_gameObject());
    EXPECT_THROW(script->GetComponent(mrt::TypeOf<NewScript>::Get()->GetTypeObject()), mrt::NullReferenceException::Throwable);
    try
    {
        script->get_transform();
        ADD_FAILURE() << "no exception";
    }
    catch (const VezozEngine::VezozException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetMessage()), "The component is not attached to any game object!");
    }
    // Starts out non-null, so the final check can tell a cleared slot from one that was never
    // written.
    mrt::Ref<mrt::Object> slot = mrt::Str("stale");
    EXPECT_THROW(script->GetComponentFastPath(mrt::TypeOf<NewScript>::Get()->GetTypeObject(), &slot), mrt::NullReferenceException::Throwable);
    EXPECT_FALSE(slot) << "the slot is cleared before the exception";
}

}  // namespace ManagedReferenceTestsFile
