/*
 * Checks events from the stored listener record to the call that reaches a method, and then the
 * same path through a serialized file. Tests fill PersistentCall records or add runtime delegates,
 * invoke the event, and compare the shared log read by TakeCalls() with the expected entries. The
 * first Invoke turns the stored records into a prepared call list that later runs reuse, so a
 * record has to be complete before that run, and OnAfterDeserialize makes the next run build the
 * list again. The last part writes a game object with two scripts to a temporary folder, destroys
 * it, loads it back and invokes the events that were read.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/serialize/PersistentManager.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace VE = VezozEngine;
namespace EV = VezozEngine::Events;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // The listener classes share this one address; it is never read through here, only compared
    // with null by the liveness test.
    char s_NativeStandIn;

    // A listener that counts as a live engine object until Kill: the
    // liveness test reads only the native address.
    class Listener : public VE::Object
    {
        MRT_CLASS(Listener, VE::Object)
    public:
        Listener() { m_CachedPtr = &s_NativeStandIn; }
        void Kill() { m_CachedPtr = nullptr; }
        // Restores the same address Kill took away, so the object itself, its tag and the calls
        // that refer to it stay as they were.
        void Revive() { m_CachedPtr = &s_NativeStandIn; }

        std::string tag = "L";
        void Record(const std::string& what) { Calls().push_back(tag + "." + what); }

        void Ping() { Record("Ping"); }
        void Take() { Record("Take()"); }
        // The entry says "Take", not "TakeBool", because the method is bound under both names; a
        // case that calls it as TakeBool therefore expects "P.Take(true)".
        void TakeBool(bool v) { Record(v ? "Take(true)" : "Take(false)"); }
        void TakeInt(int32_t v) { Record("Int:" + std::to_string(v)); }
        // std::to_string writes six decimals, so 0.5f is logged as "0.500000". The tests use
        // values a float holds exactly, which keeps the text predictable.
        void TakeFloat(float v) { Record("Float:" + std::to_string(v)); }
        void TakeString(mrt::Ref<mrt::String> v) { Record("String:" + (v ? mrt::ToUtf8(v) : std::string("null"))); }
        void TakeListener(mrt::Ref<Listener> v) { Record("Listener:" + (v ? v->tag : std::string("null"))); }
        void TakeBoth(float a, int32_t b) { Record("Both:" + std::to_string(a) + "," + std::to_string(b)); }
        // Logs before it throws, so a test can see that the call was reached and that nothing
        // after it ran.
        void Fail()
        {
            Record("Fail");
            mrt::Throw<mrt::InvalidOperationException>("listener failed");
        }
        static void StaticPing() { Calls().push_back("StaticPing"); }

        static void Bind(mrt::ClassBuilder<Listener>& c)
        {
            c.Method("Ping", &Listener::Ping);
            // Three methods share the name "Take" and differ only in their parameters: none, bool
            // and int32_t. A lookup has to use the parameter types to pick one.
            c.Method("Take", &Listener::Take);
            c.Method("Take", &Listener::TakeBool);
            c.Method("Take", &Listener::TakeInt);
            c.Method("TakeBool", &Listener::TakeBool);
            c.Method("TakeInt", &Listener::TakeInt);
            c.Method("TakeFloat", &Listener::TakeFloat);
            c.Method("TakeString", &Listener::TakeString);
            c.Method("TakeListener", &Listener::TakeListener);
            c.Method("TakeBoth", &Listener::TakeBoth);
            c.Method("Fail", &Listener::Fail);
            c.Method("StaticPing", &Listener::StaticPing);
        }
    };

    // Has no relation to Listener beyond the engine base class, so it serves as an object argument
    // that does not fit a Listener parameter.
    class Other : public VE::Object
    {
        MRT_CLASS(Other, VE::Object)
    public:
        Other() { m_CachedPtr = &s_NativeStandIn; }
    };

    class HiddenBase : public VE::Object
    {
        MRT_CLASS(HiddenBase, VE::Object)
    public:
        HiddenBase() { m_CachedPtr = &s_NativeStandIn; }
        void Secret() { Calls().push_back("Secret"); }
        static void Shared() { Calls().push_back("Shared"); }
        static void Bind(mrt::ClassBuilder<HiddenBase>& c)
        {
            // The method is public in C++, since Bind needs its address from outside a private
            // section, but counts as private for the lookup because of this flag.
            c.Method("Secret", &HiddenBase::Secret).Private();
            c.Method("Shared", &HiddenBase::Shared);
        }
    };

    // Binds no methods of its own, so whatever is found on an instance must come from the base
    // class.
    class HiddenDerived final : public HiddenBase
    {
        MRT_CLASS(HiddenDerived, HiddenBase)
    };

    // A plain managed object: the liveness test does not apply.
    class PlainListener final : public mrt::Object
    {
        MRT_CLASS(PlainListener, mrt::Object)
    public:
        void Ping() { Calls().push_back("Plain.Ping"); }
        static void Bind(mrt::ClassBuilder<PlainListener>& c) { c.Method("Ping", &PlainListener::Ping); }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Listener>("Game", "Listener");
            game->Register<Other>("Game", "Other");
            game->Register<HiddenBase>("Game", "HiddenBase");
            game->Register<HiddenDerived>("Game", "HiddenDerived");
            game->Register<PlainListener>("Game", "PlainListener");
            // Registers the event classes for the pair float and int32_t, the one used with
            // TakeBoth.
            EV::RegisterVezozEventClasses<float, int32_t>(*game);
        }
    };

    class Events : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The static object's constructor does the registration on the first SetUp only; later
            // tests in the process find the classes already there.
            static Registration s_Registration;
            EngineFixture::SetUp();
        }
    };

    mrt::Ref<Listener> NewListener(const std::string& tag)
    {
        mrt::Ref<Listener> l = mrt::New<Listener>();
        l->tag = tag;
        return l;
    }

    // Writes a listener record straight into the event's stored list, with no check of the target
    // or the method name, so tests can also store invalid ones. The record is returned so that a
    // test can change its state, mode data or name, which has to happen before the event's first
    // Invoke. The argument record comes with a new PersistentCall and needs no setup here.
    mrt::Ref<EV::PersistentCall> AddPersistent(EV::VezozEventBase& e, const mrt::Ref<VE::Object>& target, const char* method,
                                               EV::PersistentListenerMode mode = EV::PersistentListenerMode::EventDefined)
    {
        mrt::Ref<EV::PersistentCall> call = mrt::New<EV::PersistentCall>();
        call->m_Target = target;
        call->m_MethodName = mrt::Str(method);
        call->m_Mode = mode;
        e.GetPersistentCalls()->m_Calls->Add(call);
        return call;
    }

    // The argument types are deduced from the member pointer: &Listener::TakeBoth gives an
    // Action<float, int32_t>. Each call makes a new delegate, so a later
    // RemoveListener(Bound(...)) has to match by target and method, not by the delegate object.
    template <class... T> mrt::Ref<mrt::Action<T...>> Bound(const mrt::Ref<Listener>& l, void (Listener::*fn)(T...))
    {
        return mrt::Action<T...>::Create(l, fn);
    }
}

TEST_F(Events, PersistentCallsRunInStoredOrderBeforeRuntimeListenersInAddedOrder)
{
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> p1 = NewListener("P1"), p2 = NewListener("P2"), r1 = NewListener("R1"), r2 = NewListener("R2");
    // Runtime and persistent listeners are added in turn, R1, P1, R2, P2, so the expected order
    // P1, P2, R1, R2 cannot come from the order of the additions.
    e->AddListener(Bound(r1, &Listener::Ping));
    AddPersistent(*e, p1, "Ping");
    e->AddListener(Bound(r2, &Listener::Ping));
    AddPersistent(*e, p2, "Ping");
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"P1.Ping", "P2.Ping", "R1.Ping", "R2.Ping"}));
    // The prepared list is kept: the second run is the same.
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"P1.Ping", "P2.Ping", "R1.Ping", "R2.Ping"}));
}

TEST_F(Events, OnlyTheOffCallStateSuppressesAPersistentCall)
{
    struct Case
    {
        EV::VezozEventCallState state;
        bool called;
    };
    // The 9 has no name among the states tried here; it must count as on, because only Off is
    // tested for.
    for (const Case c : {Case{EV::VezozEventCallState::Off, false}, Case{EV::VezozEventCallState::EditorAndRuntime, true},
                         Case{EV::VezozEventCallState::RuntimeOnly, true}, Case{static_cast<EV::VezozEventCallState>(9), true}})
    {
        SCOPED_TRACE(static_cast<int>(c.state));
        mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
        AddPersistent(*e, NewListener("P"), "Ping")->m_CallState = c.state;
        // The first run builds the prepared list and the second reuses it, so a suppressed call
        // has to stay away from both.
        e->Invoke();
        e->Invoke();
        EXPECT_EQ(TakeCalls(), c.called ? (Strings{"P.Ping", "P.Ping"}) : Strings{});
    }
    EXPECT_EQ(mrt::New<EV::PersistentCall>()->m_CallState, EV::VezozEventCallState::RuntimeOnly);
}

TEST_F(Events, ATargetGoneBeforeTheRebuildIsDroppedUntilLoadedAgainAndOneGoneLaterIsSkipped)
{
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> early = NewListener("Early"), late = NewListener("Late");
    AddPersistent(*e, early, "Ping");
    AddPersistent(*e, late, "Ping");
    // The target is gone when the list is built, so no call is made for it and the prepared list
    // holds only the one for "Late".
    early->Kill();
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"Late.Ping"}));

    // A target alive again is not picked up: the calls were built once.
    early->Revive();
    late->Kill();
    e->Invoke();
    EXPECT_EQ(TakeCalls(), Strings{});
    // Liveness is tested again at each invocation: the call for a target that goes after the build
    // is passed over but keeps its place, which is why reviving the target is enough to make it
    // run again.
    EXPECT_EQ(e->GetCallList()->PersistentCount(), 1) << "the late target's call stays, skipped";
    late->Revive();
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"Late.Ping"}));

    // Loading again rebuilds from the stored list at the next invocation.
    e->OnAfterDeserialize();
    EXPECT_EQ(e->GetCallList()->PersistentCount(), 0) << "nothing is built when loading";
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"Early.Ping", "Late.Ping"}));

    // A null or empty method name, or a null target, yields no call.
    mrt::Ref<EV::VezozEvent<>> invalid = mrt::New<EV::VezozEvent<>>();
    AddPersistent(*invalid, nullptr, "Ping");
    AddPersistent(*invalid, NewListener("X"), "");
    // A name that no method bears is dropped in the same way as a missing one, without an
    // exception.
    AddPersistent(*invalid, NewListener("Y"), "Missing");
    AddPersistent(*invalid, NewListener("Z"), "Ping")->m_MethodName = nullptr;
    invalid->Invoke();
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_EQ(invalid->GetCallList()->PersistentCount(), 0);
}

TEST_F(Events, EachModeCallsTheMethodWithItsArgument)
{
    using Mode = EV::PersistentListenerMode;
    struct Case
    {
        const char* method;
        Mode mode;
        std::string expected;
    };
    // An empty expected text means that no call is built. The event is invoked with 0.5 while 2.25
    // is stored, so the two TakeFloat rows show which source was used: EventDefined passes on the
    // event's 0.5 and Float passes the stored 2.25. The last row uses a mode value outside those
    // in the rows above.
    const Case cases[] = {
        {"TakeFloat", Mode::EventDefined, "P.Float:0.500000"},
        {"Ping", Mode::Void, "P.Ping"},
        {"TakeInt", Mode::Int, "P.Int:7"},
        {"TakeFloat", Mode::Float, "P.Float:2.250000"},
        {"TakeString", Mode::String, "P.String:stored"},
        {"TakeBool", Mode::Bool, "P.Take(true)"},
        {"TakeListener", Mode::Object, "P.Listener:Arg"},
        // The event's own argument does not fit an int method.
        {"TakeInt", Mode::EventDefined, ""},
        {"Ping", static_cast<Mode>(7), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " mode " + std::to_string(static_cast<int>(c.mode)));
        mrt::Ref<EV::VezozEvent<float>> e = mrt::New<EV::VezozEvent<float>>();
        mrt::Ref<EV::PersistentCall> call = AddPersistent(*e, NewListener("P"), c.method, c.mode);
        // Every stored argument is filled for every mode, so a call that read the wrong one would
        // show up in the log.
        call->m_Arguments->m_IntArgument = 7;
        call->m_Arguments->m_FloatArgument = 2.25f;
        call->m_Arguments->m_StringArgument = mrt::Str("stored");
        call->m_Arguments->m_BoolArgument = true;
        call->m_Arguments->m_ObjectArgument = NewListener("Arg");
        // The Object mode takes the parameter type for its method lookup from this name, so it has
        // to name the class TakeListener accepts.
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = mrt::Str("Game.Listener, Game");
        e->Invoke(0.5f);
        EXPECT_EQ(TakeCalls(), c.expected.empty() ? Strings{} : Strings{c.expected});
    }
}

TEST_F(Events, EventDefinedModeLooksForTheEventsOwnParameters)
{
    mrt::Ref<Listener> l = NewListener("P");
    mrt::Ref<EV::VezozEvent<bool>> flag = mrt::New<EV::VezozEvent<bool>>();
    // The same name on the same target leads to different overloads: a bool event finds
    // Take(bool), and the event without arguments below finds Take(). The third event shows that
    // two parameters are matched in order.
    AddPersistent(*flag, l, "Take");
    flag->Invoke(true);
    mrt::Ref<EV::VezozEvent<>> plain = mrt::New<EV::VezozEvent<>>();
    AddPersistent(*plain, l, "Take");
    plain->Invoke();
    mrt::Ref<EV::VezozEvent<float, int32_t>> two = mrt::New<EV::VezozEvent<float, int32_t>>();
    AddPersistent(*two, l, "TakeBoth");
    two->Invoke(1.5f, 3);
    EXPECT_EQ(TakeCalls(), (Strings{"P.Take(true)", "P.Take()", "P.Both:1.500000,3"}));
}

TEST_F(Events, TheMethodLookupWalksBaseClassesFindsPrivateMethodsAndNeverStaticOnes)
{
    mrt::Ref<HiddenDerived> target = mrt::New<HiddenDerived>();
    // C++ has no arrays of length zero, so a one-element array backs a span of length 0, which
    // stands for a method without parameters.
    mrt::ClassInfo* none[] = {nullptr};
    const std::span<mrt::ClassInfo* const> noArguments(none, 0);
    const mrt::MethodInfo* secret = EV::VezozEventBase::GetValidMethodInfo(target, mrt::Str("Secret"), noArguments);
    ASSERT_NE(secret, nullptr);
    // The method belongs to the base class, though the lookup began at the derived object.
    EXPECT_EQ(secret->DeclaringType(), mrt::TypeOf<HiddenBase>::Get());
    EXPECT_EQ(EV::VezozEventBase::GetValidMethodInfo(target, mrt::Str("Shared"), noArguments), nullptr);
    // A static method is refused on the class that declares it as well, not just when it is
    // inherited as Shared is.
    EXPECT_EQ(EV::VezozEventBase::GetValidMethodInfo(NewListener("L"), mrt::Str("StaticPing"), noArguments), nullptr);
    // Parameter types must match exactly; the root object type is never searched.
    mrt::ClassInfo* integer[] = {mrt::TypeOf<int32_t>::Get()};
    mrt::ClassInfo* single[] = {mrt::TypeOf<float>::Get()};
    EXPECT_NE(EV::VezozEventBase::GetValidMethodInfo(NewListener("L"), mrt::Str("TakeInt"), integer), nullptr);
    EXPECT_EQ(EV::VezozEventBase::GetValidMethodInfo(NewListener("L"), mrt::Str("TakeInt"), single), nullptr);
    EXPECT_EQ(EV::VezozEventBase::GetValidMethodInfo(NewListener("L"), mrt::Str("ToString"), noArguments), nullptr);
    // Unlike a method that is not found, which gives null, a null target throws. Invoke does not
    // get that far with such a record: it yields no call.
    EXPECT_THROW(EV::VezozEventBase::GetValidMethodInfo(nullptr, mrt::Str("Ping"), noArguments), mrt::NullReferenceException::Throwable);

    // Stored calls reach the private base method.
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    // Of these two records only the first finds a method, so the log holds one entry.
    AddPersistent(*e, target, "Secret");
    AddPersistent(*e, target, "Shared");
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"Secret"}));
}

TEST_F(Events, RemoveListenerTakesEveryRuntimeListenerOfThatTargetAndMethodAndNoPersistentCall)
{
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> a = NewListener("A"), b = NewListener("B");
    // Target A has "Ping" once as a persistent call and twice as a runtime listener, with B.Ping
    // and A.Take between the two. Removing A.Ping must take both runtime entries, wherever they
    // stand, and leave the others in order: "A.Ping", "B.Ping", "A.Take()", where the first is the
    // persistent one.
    AddPersistent(*e, a, "Ping");
    e->AddListener(Bound(a, &Listener::Ping));
    e->AddListener(Bound(b, &Listener::Ping));
    e->AddListener(Bound(a, &Listener::Take));
    e->AddListener(Bound(a, &Listener::Ping));
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Ping", "A.Ping", "B.Ping", "A.Take()", "A.Ping"}));

    e->RemoveListener(Bound(a, &Listener::Ping));
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Ping", "B.Ping", "A.Take()"}));

    e->RemoveAllListeners();
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Ping"})) << "the persistent call stays";
}

TEST_F(Events, AListenerRemovedAfterAnInvocationIsNotKeptByIt)
{
    // The listener's target holds the event's owner in the widgets (a scroll
    // rect and its scrollbar), so a kept call would keep both forever.
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> a = NewListener("A");
    // A weak reference does not keep the target alive, so it can tell whether the event still
    // does.
    mrt::WeakRef<Listener> watched = a;
    e->AddListener(Bound(a, &Listener::Ping));
    // The run before the removal matters: it makes the event prepare a list of calls to execute,
    // and that list could go on holding the removed call.
    e->Invoke();
    e->RemoveListener(Bound(a, &Listener::Ping));
    // This was the last reference outside the event, and the delegates made by Bound were
    // temporaries. The target dies here unless the event holds a call to it.
    a = nullptr;
    EXPECT_FALSE(watched.IsAlive());
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Ping"}));
}

TEST_F(Events, CallbacksWithoutARegisteredMethodAreRemovedOneByOne)
{
    mrt::Ref<EV::VezozEvent<int32_t>> e = mrt::New<EV::VezozEvent<int32_t>>();
    // These delegates wrap lambdas and have no registered method to compare. If removal took them
    // all as equal, removing the first would take the second too and the log would be empty.
    auto first = mrt::Action<int32_t>::FromCallable([](int32_t v) { Calls().push_back("first:" + std::to_string(v)); });
    auto second = mrt::Action<int32_t>::FromCallable([](int32_t v) { Calls().push_back("second:" + std::to_string(v)); });
    e->AddListener(first);
    e->AddListener(second);
    e->RemoveListener(first);
    e->Invoke(4);
    EXPECT_EQ(TakeCalls(), (Strings{"second:4"}));
}

TEST_F(Events, AListenerAddedDuringInvokeWaitsForTheNextInvocation)
{
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> late = NewListener("Late");
    // Set on the first run, so the callback adds its listener once and the second run does not add
    // another. The callback captures the event by reference and thus does not own the event that
    // owns it.
    bool added = false;
    e->AddListener(mrt::Action<>::FromCallable([&] {
        Calls().push_back("adder");
        if (!added)
            e->AddListener(Bound(late, &Listener::Ping));
        added = true;
    }));
    // The calls to run are settled before the first callback starts, so the listener added in the
    // middle of this run is absent from its log and appears in the next.
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"adder"}));
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"adder", "Late.Ping"}));
}

TEST_F(Events, AListenersExceptionLeavesInvokeAndTheLaterListenersWait)
{
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> l = NewListener("L");
    // The persistent call runs before the runtime Ping even though both have the same target, so
    // the exception stops the run before "L.Ping" is logged.
    AddPersistent(*e, l, "Fail");
    e->AddListener(Bound(l, &Listener::Ping));
    EXPECT_THROW(e->Invoke(), mrt::InvalidOperationException::Throwable);
    EXPECT_EQ(TakeCalls(), (Strings{"L.Fail"}));
    // The lists are unchanged: the next run fails at the same place.
    EXPECT_THROW(e->Invoke(), mrt::InvalidOperationException::Throwable);
    EXPECT_EQ(TakeCalls(), (Strings{"L.Fail"}));

    // A runtime listener added without a callback fails when reached.
    mrt::Ref<EV::VezozEvent<>> empty = mrt::New<EV::VezozEvent<>>();
    empty->AddListener(Bound(l, &Listener::Ping));
    // Adding null is accepted without complaint; the exception comes only when Invoke reaches the
    // entry. Ping, added before it, has run by then and Take, added after it, has not.
    empty->AddListener(nullptr);
    empty->AddListener(Bound(l, &Listener::Take));
    EXPECT_THROW(empty->Invoke(), mrt::NullReferenceException::Throwable);
    EXPECT_EQ(TakeCalls(), (Strings{"L.Ping"}));
}

TEST_F(Events, RuntimeListenersOfGoneTargetsAreSkippedAndPlainObjectsAlwaysRun)
{
    mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
    mrt::Ref<Listener> gone = NewListener("Gone");
    e->AddListener(Bound(gone, &Listener::Ping));
    e->AddListener(mrt::Action<>::Create(mrt::New<PlainListener>(), &PlainListener::Ping));
    e->AddListener(mrt::Action<>::Create(&Listener::StaticPing));
    // The targets are judged when the event runs, not when listeners are added. The plain object
    // has no native address to test and the static method has no target, so neither is affected.
    gone->Kill();
    e->Invoke();
    EXPECT_EQ(TakeCalls(), (Strings{"Plain.Ping", "StaticPing"}));
}

TEST_F(Events, AnObjectArgumentIsCheckedAgainstTheStoredClass)
{
    struct Case
    {
        const char* what;
        const char* typeName;
        bool argumentIsListener;
        const char* method;
        std::string expected;
    };
    // The stored class name decides the parameter type to look for, and the stored object is
    // passed only if it is of that class. In the second row the method is found and gets null for
    // the Other object; in the last two the lookup runs with the engine's Object, TakeListener
    // does not match exactly, and no call is built.
    const Case cases[] = {
        {"a fitting argument", "Game.Listener, Game", true, "TakeListener", "P.Listener:Arg"},
        {"an argument of another class is passed as null", "Game.Listener, Game", false, "TakeListener", "P.Listener:null"},
        {"an unknown class falls back to the engine object, which no method here takes", "Game.Nothing, Game", true,
         "TakeListener", ""},
        {"a name without an assembly is looked up in the core module", "Listener", true, "TakeListener", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mrt::Ref<EV::VezozEvent<>> e = mrt::New<EV::VezozEvent<>>();
        mrt::Ref<EV::PersistentCall> call = AddPersistent(*e, NewListener("P"), c.method, EV::PersistentListenerMode::Object);
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = mrt::Str(c.typeName);
        if (c.argumentIsListener)
            call->m_Arguments->m_ObjectArgument = NewListener("Arg");
        else
            call->m_Arguments->m_ObjectArgument = mrt::New<Other>();
        e->Invoke();
        EXPECT_EQ(TakeCalls(), c.expected.empty() ? Strings{} : Strings{c.expected});
    }
    // A name without an assembly resolves when the core module has the class, whereas
    // "Game.Nothing" and a null name both end at the engine's Object type.
    EXPECT_EQ(EV::ResolveArgumentType(mrt::Str("VezozEngine.GameObject")), mrt::TypeOf<VE::GameObject>::Get());
    EXPECT_EQ(EV::ResolveArgumentType(mrt::Str("Game.Nothing, Game")), mrt::TypeOf<VE::Object>::Get());
    EXPECT_EQ(EV::ResolveArgumentType(nullptr), mrt::TypeOf<VE::Object>::Get());

    // A valid call without an argument record fails the rebuild, whatever its mode.
    mrt::Ref<EV::VezozEvent<>> broken = mrt::New<EV::VezozEvent<>>();
    // Ping runs in the EventDefined mode here, which takes nothing from the argument record, yet
    // the missing record makes the first Invoke throw.
    AddPersistent(*broken, NewListener("P"), "Ping")->m_Arguments = nullptr;
    EXPECT_THROW(broken->Invoke(), mrt::NullReferenceException::Throwable);
}

TEST_F(Events, TypedCallsCheckTheArgumentArrayBeforeAnyCallbackRuns)
{
    mrt::Ref<Listener> l = NewListener("L");
    mrt::Ref<EV::InvokableCall<float, int32_t>> call = mrt::New<EV::InvokableCall<float, int32_t>>(Bound(l, &Listener::TakeBoth));
    // One element for two parameters: the length is refused before an element is looked at.
    mrt::Ref<EV::ArgumentArray> one = EV::ArgumentArray::New(1);
    EXPECT_THROW(call->Invoke(one), mrt::ArgumentException::Throwable);
    // The length is right and the first element fits, but the second is a float where an int32_t
    // is due. The whole array is checked before the callback, so nothing is logged. With that one
    // element replaced, the same array goes through.
    mrt::Ref<EV::ArgumentArray> wrong = EV::ArgumentArray::New(2);
    (*wrong)[0] = mrt::BoxValue(1.0f);
    (*wrong)[1] = mrt::BoxValue(2.0f);
    EXPECT_THROW(call->Invoke(wrong), mrt::ArgumentException::Throwable);
    EXPECT_EQ(TakeCalls(), Strings{});
    (*wrong)[1] = mrt::BoxValue(int32_t{2});
    call->Invoke(wrong);
    EXPECT_EQ(TakeCalls(), (Strings{"L.Both:1.000000,2"}));

    // Construction checks the target, then the method, then the binding.
    const mrt::MethodInfo* takeInt = mrt::TypeOf<Listener>::Get()->FindMethod("TakeInt", 1);
    // A try block is used where EXPECT_THROW would not do, because the parameter name inside the
    // exception is compared. With both arguments null the name is "target", which shows that the
    // target is checked first.
    try
    {
        mrt::New<EV::InvokableCall<int32_t>>(nullptr, nullptr);
        ADD_FAILURE() << "a null target is refused";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "target");
    }
    try
    {
        // The explicit Ref to Object selects the constructor that takes a target and a method, now
        // with a real target so that the null method is what fails.
        mrt::New<EV::InvokableCall<int32_t>>(mrt::Ref<mrt::Object>(l), nullptr);
        ADD_FAILURE() << "a null method is refused";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "function");
    }
    // Both arguments are valid in themselves, but an int32_t method cannot be bound to a call that
    // takes a float.
    EXPECT_THROW(mrt::New<EV::InvokableCall<float>>(mrt::Ref<mrt::Object>(l), takeInt), mrt::ArgumentException::Throwable);
    EXPECT_TRUE(mrt::New<EV::InvokableCall<int32_t>>(mrt::Ref<mrt::Object>(l), takeInt)->Find(l, takeInt));
}

TEST_F(Events, TheStoredTypeNameLosesItsVersionCultureAndKey)
{
    struct Case
    {
        const char* stored;
        const char* tidy;
    };
    // All that follows the assembly name is cut, whichever of the three parts comes first. The
    // assembly VezozEngine is also renamed to VezozEngine.CoreModule, while a name that already
    // has the longer form stays as it is and does not get the suffix twice.
    const Case cases[] = {
        {"Game.Listener, Game, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", "Game.Listener, Game"},
        {"Game.Listener, Game, Culture=neutral", "Game.Listener, Game"},
        {"Game.Listener, Game", "Game.Listener, Game"},
        {"VezozEngine.GameObject, VezozEngine, Version=0.0.0.0", "VezozEngine.GameObject, VezozEngine.CoreModule"},
        {"VezozEngine.GameObject, VezozEngine.CoreModule", "VezozEngine.GameObject, VezozEngine.CoreModule"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        mrt::Ref<EV::ArgumentCache> cache = mrt::New<EV::ArgumentCache>();
        cache->m_ObjectArgumentAssemblyTypeName = mrt::Str(c.stored);
        cache->OnBeforeSerialize();
        EXPECT_EQ(mrt::ToUtf8(cache->get_objectArgumentAssemblyTypeName()), c.tidy);
        // Tidying a tidy name changes nothing, so saving and loading can follow each other any
        // number of times.
        cache->OnAfterDeserialize();
        EXPECT_EQ(mrt::ToUtf8(cache->get_objectArgumentAssemblyTypeName()), c.tidy);
    }
}

// --- Stored events ---

namespace
{
    // Fields of a generic class are not stored: a typed event is stored
    // through a class of its own.
    class ValueEvent final : public EV::VezozEvent<float>
    {
        MRT_CLASS(ValueEvent, EV::VezozEvent<float>)
    };

    // A script that holds events; its receiver records what reaches it.
    class Clicker final : public VE::MonoBehaviour
    {
        MRT_CLASS(Clicker, VE::MonoBehaviour)
    public:
        // Both events exist as soon as the component does, so a test can store listeners in them
        // without creating them first.
        mrt::Ref<EV::VezozEvent<>> onClick = mrt::New<EV::VezozEvent<>>();
        mrt::Ref<ValueEvent> onValue = mrt::New<ValueEvent>();
        static void Bind(mrt::ClassBuilder<Clicker>& c)
        {
            c.Field("onClick", &Clicker::onClick);
            c.Field("onValue", &Clicker::onValue);
        }
    };

    // Its entries carry no tag, since the test has one receiver and only the stored values need
    // telling apart.
    class Receiver final : public VE::MonoBehaviour
    {
        MRT_CLASS(Receiver, VE::MonoBehaviour)
    public:
        void Clicked() { Calls().push_back("Clicked"); }
        void Count(int32_t n) { Calls().push_back("Count:" + std::to_string(n)); }
        void Value(float v) { Calls().push_back("Value:" + std::to_string(v)); }
        static void Bind(mrt::ClassBuilder<Receiver>& c)
        {
            c.Method("Clicked", &Receiver::Clicked);
            c.Method("Count", &Receiver::Count);
            c.Method("Value", &Receiver::Value);
        }
    };

    struct StoredRegistration
    {
        StoredRegistration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            // The event class is marked serializable because Clicker holds it as a field; the two
            // scripts are registered without the mark.
            game->Register<ValueEvent>("Game", "ValueEvent").Serializable();
            game->Register<Clicker>("Game", "Clicker");
            game->Register<Receiver>("Game", "Receiver");
        }
    };

    class StoredEvents : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static StoredRegistration s_Registration;
            EngineFixture::SetUp();
            // The file system and the read manager are made only if absent, and TearDown leaves
            // them in place, so later tests in the process reuse them. The persistent manager, by
            // contrast, is created and destroyed for each test.
            if (GetFileSystem() == nullptr)
                CreateGlobalFileSystem();
            if (GetAsyncReadManager() == nullptr)
                CreateAsyncReadManager();
            // mkdtemp replaces the six X characters in place with a unique ending, so the pattern
            // must be a writable array and not a string literal.
            char pattern[] = "/tmp/vz-events-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            CreatePersistentManager();
            GetPersistentManager().AddTrustedRoot(m_Folder.c_str());
        }
        void TearDown() override
        {
            // Covers a test that stopped at a failed assertion before its own clean-up. Loaded
            // objects go before the manager that loaded them, and an id whose object no longer
            // exists is skipped.
            for (InstanceID id : m_Loaded)
                if (Object* object = FindObjectInRegistry(id))
                    DestroyObjectHighLevel(object, true);
            DestroyPersistentManager();
            FileEntryData entry(m_Folder.c_str());
            entry.handler->Delete(entry, true);
            EngineFixture::TearDown();
        }

        std::string m_Folder;
        std::vector<InstanceID> m_Loaded;
    };

    // The cast is unchecked, so the behaviour must have a live native MonoBehaviour behind it, as
    // one added with AddComponent has.
    MonoScript* ScriptOf(const mrt::Ref<VE::MonoBehaviour>& behaviour)
    {
        return static_cast<MonoBehaviour*>(behaviour->GetCachedPtr())->GetScript();
    }

    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string,
    // and a search for a name in it then fails.
    std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

// A clicker and its receiver on one game object, written by the
// serialized-file writer with and without type trees, read back as a scene.
TEST_F(StoredEvents, AnEventWrittenToAFileReadsBackAndInvokesItsStoredListeners)
{
    for (const bool typeTrees : {true, false})
    {
        SCOPED_TRACE(typeTrees ? "type trees" : "no type trees");
        // Each pass gets a file of its own, so the second cannot read what the first wrote.
        const std::string path = m_Folder + (typeTrees ? "/typed.assets" : "/plain.assets");
        mrt::Ref<VE::GameObject> go = NewGameObject("Panel");
        mrt::Ref<Clicker> clicker = go->AddComponent<Clicker>();
        mrt::Ref<Receiver> receiver = go->AddComponent<Receiver>();
        AddPersistent(*clicker->onClick, receiver, "Clicked");
        AddPersistent(*clicker->onClick, receiver, "Count", EV::PersistentListenerMode::Int)->m_Arguments->m_IntArgument = 12;
        // Stored like the others but switched off: it must survive the file, as the count of 3
        // shows, and still add no second "Clicked" to the log.
        AddPersistent(*clicker->onClick, receiver, "Clicked")->m_CallState = EV::VezozEventCallState::Off;
        AddPersistent(*clicker->onValue, receiver, "Value");

        GameObject* native = static_cast<GameObject*>(go->GetCachedPtr());
        SerializedFileWriterOptions options;
        options.typeTrees = typeTrees;
        SerializedFileWriter file(options);
        // Gives each object that others may refer to its number in the file: 1 and 2 for the
        // scripts, 10 for the game object, 11 to 13 for its components. All are mapped before the
        // first object is added, since the objects refer to one another, as the clicker's events
        // do to the receiver.
        file.MapReference(ScriptOf(clicker)->GetInstanceID(), 0, 1);
        file.MapReference(ScriptOf(receiver)->GetInstanceID(), 0, 2);
        file.MapReference(native->GetInstanceID(), 0, 10);
        file.MapReference(native->GetComponentAtIndex(0)->GetInstanceID(), 0, 11);
        file.MapReference(clicker->GetInstanceID(), 0, 12);
        file.MapReference(receiver->GetInstanceID(), 0, 13);
        file.AddObject(1, *ScriptOf(clicker));
        file.AddObject(2, *ScriptOf(receiver));
        // The order counts: the clicker's script comes first and the receiver's second, in step
        // with the final 0 and 1 passed when objects 12 and 13 are added.
        file.AddScriptReference(0, 1);
        file.AddScriptReference(0, 2);
        file.AddObject(10, *native);
        file.AddObject(11, *native->GetComponentAtIndex(0));
        file.AddObject(12, *static_cast<Object*>(clicker->GetCachedPtr()), 1, 0);
        file.AddObject(13, *static_cast<Object*>(receiver->GetCachedPtr()), 1, 1);
        ASSERT_TRUE(file.WriteToFile(core::string(path.c_str())));
        // The originals are destroyed and the references dropped before loading, so whatever
        // answers below was read from the file. Emptying the log then leaves only entries made
        // after this point.
        DestroyNow(go);
        clicker = nullptr;
        receiver = nullptr;
        TakeCalls();

        if (typeTrees)
        {
            // With type trees the file carries the field names as text, so they can be searched
            // for. They are the stored names, such as "methodName", not C++ member names such as
            // m_MethodName. The pass without type trees has no such check.
            const std::string text = FileText(path);
            for (const char* name : {"m_PersistentListeners", "m_Listeners", "instance", "methodName", "mode", "arguments", "enabled"})
                EXPECT_NE(text.find(name), std::string::npos) << name;
        }

        PersistentManager& manager = GetPersistentManager();
        // The ids come back in the order of this list, so ids[4] belongs to object 12, the
        // clicker.
        const int64_t localIDs[] = {1, 2, 10, 11, 12, 13};
        InstanceID ids[6] = {};
        // The call returns a value that tests false on success, hence ASSERT_FALSE.
        ASSERT_FALSE(manager.LoadObjectsOfFile(core::string(path.c_str()), localIDs, ids, 6,
                                               kLoadReserveInstanceIDs | kLoadDependenciesImmediately, nullptr, 0));
        // Loaded objects have to be integrated before the clicker's id is resolved below.
        manager.IntegrateAllLoadedObjects();
        // Recorded before the next assertion, so TearDown can destroy the objects even if the test
        // returns early.
        m_Loaded.assign(std::begin(ids), std::end(ids));
        MonoBehaviour* host = PPtr<MonoBehaviour>(ids[4]).Resolve();
        ASSERT_NE(host, nullptr);
        mrt::Ref<Clicker> read = mrt::As<Clicker>(host->GetManagedReference().GetInstance(*host));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->onClick);
        EXPECT_EQ(read->onClick->GetPersistentCalls()->m_Calls->Count(), 3);
        read->onClick->Invoke();
        read->onValue->Invoke(0.25f);
        // "Count:12" carries the stored integer, while "Value:0.250000" carries the argument just
        // given to Invoke. The record that is Off leaves nothing.
        EXPECT_EQ(TakeCalls(), (Strings{"Clicked", "Count:12", "Value:0.250000"}));

        // Clears the scene before the second pass, and emptying the list keeps TearDown from going
        // over ids that are done with.
        for (InstanceID id : m_Loaded)
            if (Object* object = FindObjectInRegistry(id))
                DestroyObjectHighLevel(object, true);
        m_Loaded.clear();
    }
}
