/*
 * Exercises calls that reach script methods by name: direct sends, broadcasts and timed invokes,
 * along with the destruction that such calls can set off. Receiver's methods append text to a
 * shared call list, and the tests drain it with TakeCalls and compare both content and order. Many
 * tests drain it once before acting, so that entries from the setup don't count. Timed work moves
 * forward through Frame, so a test's delays must be read against the sum of its Frame steps.
 */
#include <functional>
#include <limits>

#include "Runtime/Mono/ScriptMessages.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptMessageTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using VezozEngine::SendMessageOptions;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using ManagedObject = VezozEngine::Object;
using Strings = std::vector<std::string>;

namespace
{
    // The methods differ in parameter type and count, so the recorded text shows which one ran and
    // what value arrived. The name prefix tells game objects apart, but not two Receivers on the
    // same object.
    class Receiver final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Receiver, VezozEngine::MonoBehaviour)
    public:
        // One hook serves all instances, so a hook left behind would run in the next test; the
        // fixture clears it before and after each one. It receives the pinged instance and may
        // destroy it.
        static inline std::function<void(Receiver&)> s_OnPing;

        std::string Name() { return mrt::ToUtf8(get_name()); }
        void Ping()
        {
            // Recorded before the hook runs, because the hook may destroy this object and the
            // entry needs its name.
            Calls().push_back(Name() + ".Ping");
            if (s_OnPing)
                s_OnPing(*this);
        }
        // std::to_string prints six decimals, so 3 is recorded as "float 3.000000".
        void TakeFloat(float v) { Calls().push_back("float " + std::to_string(v)); }
        void TakeInt(int32_t v) { Calls().push_back("int " + std::to_string(v)); }
        void TakeDouble(double v) { Calls().push_back("double " + std::to_string(v)); }
        void TakeString(mrt::Ref<mrt::String> v) { Calls().push_back("string " + mrt::ToUtf8(v)); }
        void TwoArgs(int32_t, int32_t) { Calls().push_back("two"); }
        void Counter() { Calls().push_back(Name() + ".Counter"); }
        void Other() { Calls().push_back(Name() + ".Other"); }
        static void StaticTick() { Calls().push_back("static"); }
        // Suspends once, so the second entry appears only if something resumes the enumerator
        // after its first step.
        mrt::Enumerator Routine()
        {
            Calls().push_back("routine:1");
            co_yield nullptr;
            Calls().push_back("routine:2");
        }
        // Leaves a trace of deactivation and destruction, which lets tests check when and in what
        // order behaviours are shut down.
        void OnDisable() { Calls().push_back(Name() + ".OnDisable"); }

        // These strings are the names that the tests send or invoke. "Nobody" and "Missing" must
        // stay unbound, since tests use them as names without a method.
        static void Bind(mrt::ClassBuilder<Receiver>& c)
        {
            c.Method("Ping", &Receiver::Ping);
            c.Method("TakeFloat", &Receiver::TakeFloat);
            c.Method("TakeInt", &Receiver::TakeInt);
            c.Method("TakeDouble", &Receiver::TakeDouble);
            c.Method("TakeString", &Receiver::TakeString);
            c.Method("TwoArgs", &Receiver::TwoArgs);
            c.Method("Counter", &Receiver::Counter);
            c.Method("Other", &Receiver::Other);
            c.Method("StaticTick", &Receiver::StaticTick);
            c.Method("Routine", &Receiver::Routine);
            c.Method("OnDisable", &Receiver::OnDisable);
        }
    };

    struct Registration
    {
        // The result of FindAssembly is used directly, so Game.dll has to be in the registry by
        // the time this runs.
        Registration() { mrt::Registry::Get().FindAssembly("Game.dll")->Register<Receiver>("Game", "Receiver"); }
    };

    class ScriptMessages : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static is constructed once, so the type is registered in the first
            // SetUp and not again for later tests.
            static Registration s_Registration;
            EngineFixture::SetUp();
            Receiver::s_OnPing = nullptr;
        }
        void TearDown() override
        {
            // A hook may hold managed references, as the broadcast test's does, so it is dropped
            // before the base class tears down.
            Receiver::s_OnPing = nullptr;
            EngineFixture::TearDown();
        }
        // The component is added before the object is attached. Without a parent the object stays
        // a root.
        mrt::Ref<ManagedGameObject> WithReceiver(const char* name, const mrt::Ref<ManagedGameObject>& parent = nullptr)
        {
            mrt::Ref<ManagedGameObject> go = NewGameObject(name);
            go->AddComponent<Receiver>();
            if (parent)
                SetParent(go, parent);
            return go;
        }
        static void SetParent(const mrt::Ref<ManagedGameObject>& child, const mrt::Ref<ManagedGameObject>& parent);
        // Dereferences the cached pointer unchecked, so the object must not have been destroyed
        // yet.
        static ::GameObject& Native(const mrt::Ref<ManagedGameObject>& go)
        {
            return *static_cast<::GameObject*>(go->GetCachedPtr());
        }
    };
}

void ScriptMessages::SetParent(const mrt::Ref<ManagedGameObject>& child, const mrt::Ref<ManagedGameObject>& parent)
{
    // Links the native transforms directly, so these hierarchies don't depend on the managed
    // SetParent.
    Native(child).QueryTransform()->SetParent(Native(parent).QueryTransform());
}

TEST_F(ScriptMessages, SendMessageReachesEveryBehaviourWithTheMethodButNotInactiveObjects)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("A");
    go->AddComponent<Receiver>();
    // Two Receivers sit on this object, so one send must leave two identical entries.
    go->SendMessage(mrt::Str("Ping"));
    go->SendMessage(mrt::Str("Nobody"));
    EXPECT_EQ(TakeCalls(), (Strings{"A.Ping", "A.Ping"}));
    // The native call reports whether a receiver was found: true for Ping, false for a name that
    // no behaviour has.
    EXPECT_TRUE(SendMessageToGameObject(Native(go), "Ping", nullptr));
    EXPECT_FALSE(SendMessageToGameObject(Native(go), "Nobody", nullptr));
    // An inactive object counts as having no receiver, so the send that returned true above now
    // returns false.
    go->SetActive(false);
    EXPECT_FALSE(SendMessageToGameObject(Native(go), "Ping", nullptr));
    // Drops the two entries of the native Ping and whatever deactivation recorded, so the count of
    // 2 below belongs to the component's send alone.
    TakeCalls();
    go->SetActive(true);
    go->get_transform()->SendMessage(mrt::Str("Ping"), SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(TakeCalls().size(), 2u) << "a component sends to its game object";
}

TEST_F(ScriptMessages, OneArgumentIsConvertedBetweenNumbersOrHandedToReflection)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("B");
    TakeCalls();
    go->SendMessage(mrt::Str("TakeFloat"), mrt::BoxValue(int32_t(3)));
    // The conversion cuts toward zero: -2.75 arrives as -2, where rounding down would give -3.
    go->SendMessage(mrt::Str("TakeInt"), mrt::BoxValue(-2.75f));
    go->SendMessage(mrt::Str("TakeDouble"), mrt::BoxValue(1.5f));
    go->SendMessage(mrt::Str("TakeString"), mrt::Ref<mrt::Object>(mrt::Str("hi")));
    // An argument for a method without parameters is dropped and the call still goes through.
    go->SendMessage(mrt::Str("Ping"), mrt::BoxValue(int32_t(9)));
    EXPECT_EQ(TakeCalls(), (Strings{"float 3.000000", "int -2", "double 1.500000", "string hi", "B.Ping"}));

    // Text is not parsed as a number: "7" never becomes 7, and the method is not entered.
    go->SendMessage(mrt::Str("TakeInt"), mrt::Ref<mrt::Object>(mrt::Str("7")));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(Logged("ArgumentException")) << "a string for an Int32 goes to reflection, which refuses it";
}

TEST_F(ScriptMessages, ParameterCountMismatchesAreReportedAndNothingIsCalled)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("C");
    TakeCalls();
    // Too few arguments is the error here: TakeInt gets 0 of 1 and TwoArgs gets 1 of 2. The
    // opposite case, one argument for a method that takes none, is accepted.
    go->SendMessage(mrt::Str("TakeInt"));
    go->SendMessage(mrt::Str("TwoArgs"), mrt::BoxValue(int32_t(1)));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(Logged("Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no parameters but the function requires 1."));
    EXPECT_TRUE(Logged("Failed to call function TwoArgs of class Receiver\nCalling function TwoArgs with 1 parameter but the function requires 2."));
}

TEST_F(ScriptMessages, AMessageReturningAnEnumeratorRunsAsACoroutine)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("D");
    TakeCalls();
    // No coroutine is started explicitly; the send itself has to pick up the returned enumerator.
    go->SendMessage(mrt::Str("Routine"));
    // Yielding null waits for the next frame, so one Frame is enough to reach the second entry.
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"routine:1", "routine:2"}));
}

TEST_F(ScriptMessages, AReceiverThatDestroysTheObjectEndsTheMessage)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("E");
    go->AddComponent<Receiver>();
    // The first Receiver destroys the object while the message is still being delivered. The
    // second one must get no Ping, yet both still get OnDisable.
    Receiver::s_OnPing = [](Receiver& self) { ManagedObject::DestroyImmediate(self.get_gameObject()); };
    TakeCalls();
    // The ID is read while the object is alive, so the registry can be asked about it afterwards.
    const InstanceID id = go->GetInstanceID();
    // Still true, because one receiver was called before the object went away.
    EXPECT_TRUE(SendMessageToGameObject(Native(go), "Ping", nullptr));
    EXPECT_EQ(TakeCalls(), (Strings{"E.Ping", "E.OnDisable", "E.OnDisable"}));
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);
}

TEST_F(ScriptMessages, BroadcastSkipsAChildDestroyedByAnEarlierCall)
{
    mrt::Ref<ManagedGameObject> root = WithReceiver("Root");
    mrt::Ref<ManagedGameObject> first = WithReceiver("First", root);
    mrt::Ref<ManagedGameObject> second = WithReceiver("Second", root);
    // First was attached before Second, so its call comes earlier and destroys a sibling that the
    // broadcast has yet to reach. Second then shows up with OnDisable but without a Ping.
    Receiver::s_OnPing = [second](Receiver& self) {
        if (mrt::ToUtf8(self.get_name()) == "First")
            ManagedObject::DestroyImmediate(second);
    };
    TakeCalls();
    root->BroadcastMessage(mrt::Str("Ping"), SendMessageOptions::RequireReceiver);
    EXPECT_EQ(TakeCalls(), (Strings{"Root.Ping", "First.Ping", "Second.OnDisable"}));
}

TEST_F(ScriptMessages, InvokesRunAfterTheirDelayRepeatAndCancelByName)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("F");
    mrt::Ref<Receiver> r = go->GetComponent<Receiver>();
    TakeCalls();
    // Due times: StaticTick at 0, Other at 0.2, 0.4 and 0.6, Counter at 0.3. The frames end at
    // 0.2, 0.4 and 0.6, so the second one runs Counter before Other, by due time and not by order
    // of registration.
    r->Invoke(mrt::Str("Counter"), 0.3f);
    r->InvokeRepeating(mrt::Str("Other"), 0.2f, 0.2f);
    r->Invoke(mrt::Str("StaticTick"), 0.0f);
    // A name without a method can be scheduled, but it leaves no entry when it comes due.
    r->Invoke(mrt::Str("Missing"), 0.0f);
    EXPECT_TRUE(r->IsInvoking(mrt::Str("Counter")));
    EXPECT_TRUE(r->IsInvoking());
    Frame(0.2f);
    EXPECT_EQ(TakeCalls(), (Strings{"static", "F.Other"}));
    Frame(0.2f);
    EXPECT_EQ(TakeCalls(), (Strings{"F.Counter", "F.Other"}));
    EXPECT_FALSE(r->IsInvoking(mrt::Str("Counter"))) << "a one-shot invoke is gone once it ran";
    // Counter has already run, so there is nothing to cancel under that name, and the repeating
    // Other must survive.
    r->CancelInvoke(mrt::Str("Counter"));
    Frame(0.2f);
    EXPECT_EQ(TakeCalls(), (Strings{"F.Other"})) << "cancelling another name leaves the repeat";
    // Without a name, everything pending on this behaviour is cancelled, the repeat included.
    r->CancelInvoke();
    EXPECT_FALSE(r->IsInvoking());
    Frame(0.2f);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(ScriptMessages, InvokeRepeatingRefusesTinyNegativeAndNaNRates)
{
    mrt::Ref<Receiver> r = WithReceiver("G")->GetComponent<Receiver>();
    struct Case
    {
        float rate;
        bool accepted;
    };
    // Zero is accepted although it lies below the limit; 0.00001 itself is refused and 0.0000101
    // is just enough. NaN has its own case because every ordering comparison with it is false, so
    // a plain "too small" check would let it pass.
    for (const Case& c : {Case{0.0f, true}, Case{0.00001f, false}, Case{0.0000101f, true}, Case{-1.0f, false},
                          Case{std::numeric_limits<float>::quiet_NaN(), false}})
    {
        if (c.accepted)
            EXPECT_NO_THROW(r->InvokeRepeating(mrt::Str("Counter"), 5.0f, c.rate)) << c.rate;
        else
            EXPECT_THROW(r->InvokeRepeating(mrt::Str("Counter"), 5.0f, c.rate), VezozEngine::VezozException::Throwable) << c.rate;
    }
    // The two accepted rates left repeats pending, so they are removed before the test ends.
    r->CancelInvoke();
}

TEST_F(ScriptMessages, DestroyWithoutDelayDisablesTheObjectsAndDirectChildrensBehavioursFirst)
{
    mrt::Ref<ManagedGameObject> parent = WithReceiver("P");
    mrt::Ref<ManagedGameObject> child = WithReceiver("K", parent);
    TakeCalls();
    const InstanceID id = parent->GetInstanceID();
    // Both OnDisable calls happen inside Destroy, parent first, while the object itself stays
    // registered until the next frame.
    ManagedObject::Destroy(parent);
    EXPECT_EQ(TakeCalls(), (Strings{"P.OnDisable", "K.OnDisable"}));
    EXPECT_NE(FindObjectInRegistry(id), nullptr) << "the destruction itself waits for the delayed pass";
    Frame();
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);

    mrt::Ref<ManagedGameObject> later = NewGameObject("L");
    const InstanceID laterID = later->GetInstanceID();
    // With a delay of 0.5 the object survives the frame ending at 0.3 and is gone after the one
    // ending at 0.6.
    ManagedObject::Destroy(later, 0.5f);
    Frame(0.3f);
    EXPECT_NE(FindObjectInRegistry(laterID), nullptr);
    Frame(0.3f);
    EXPECT_EQ(FindObjectInRegistry(laterID), nullptr);
}

TEST_F(ScriptMessages, UnloadingRefusesSceneObjectsAndGameObjects)
{
    mrt::Ref<ManagedGameObject> go = WithReceiver("U");
    UnloadAssetFromScripting(&Native(go));
    EXPECT_TRUE(Logged("UnloadAsset can only be used on assets;"));
    // Marking the object persistent gets it past the scene object check, so the second refusal,
    // about its type, can be reached.
    Native(go).SetIsPersistent(true);
    UnloadAssetFromScripting(&Native(go));
    Native(go).SetIsPersistent(false);
    EXPECT_TRUE(Logged("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles"));
    // Neither refused call may have removed the object.
    EXPECT_NE(FindObjectInRegistry(go->GetInstanceID()), nullptr);
}

}  // namespace ScriptMessageTestsFile
