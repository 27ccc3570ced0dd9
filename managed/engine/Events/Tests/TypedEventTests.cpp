/*
 * Checks how typed events and their calls hand arguments to listeners, through the typed Invoke
 * and through an argument array, and how calls are matched and removed. The listener class adds a
 * text entry to the shared log behind Calls() when one of its methods runs, and a test compares
 * what TakeCalls() takes out of that log with the entries it expects, so the order and the number
 * of calls both count. The fixture registers the listener class in Game.dll before a test looks up
 * its methods by name.
 */
#include <string>
#include <thread>
#include <vector>

#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace TypedEventTestsFile
{
    namespace VE = VezozEngine;
    namespace EV = VezozEngine::Events;
    using EngineTest::Calls;
    using EngineTest::TakeCalls;
    using Strings = std::vector<std::string>;

    // Only the address is used, as a non-null m_CachedPtr.
    char s_Native;

    // A listener that is a live engine object until Kill; two with the same
    // tag are equal by value.
    class Typed : public VE::Object
    {
        MRT_CLASS(Typed, VE::Object)
    public:
        Typed() { m_CachedPtr = &s_Native; }
        void Kill() { m_CachedPtr = nullptr; }
        // Equality follows the current tag, so a test can hold two distinct objects that are equal
        // and tell them apart later by changing one tag. The cast gives null for a null or foreign
        // object, and the result is then false.
        bool Equals(const mrt::Object* other) const override
        {
            auto* o = dynamic_cast<const Typed*>(other);
            return o != nullptr && o->tag == tag;
        }

        std::string tag = "T";
        void TakeInt(int32_t v) { Calls().push_back(tag + ".Int:" + std::to_string(v)); }
        void TakeBool(bool v) { Calls().push_back(tag + (v ? ".Bool:true" : ".Bool:false")); }
        // A null string is logged as "null", so a null that arrives differs from a call that never
        // came.
        void TakeString(mrt::Ref<mrt::String> v) { Calls().push_back(tag + ".String:" + (v ? mrt::ToUtf8(v) : std::string("null"))); }
        void TakeThree(mrt::Ref<mrt::String> s, int32_t a, int32_t b)
        {
            Calls().push_back(tag + ".Three:" + mrt::ToUtf8(s) + "," + std::to_string(a) + "," + std::to_string(b));
        }
        static void Shared() { Calls().push_back("Shared"); }

        // MethodOf and a PersistentCall find methods by the names given here. Each name is bound
        // once, so a lookup by name alone is unambiguous.
        static void Bind(mrt::ClassBuilder<Typed>& c)
        {
            c.Method("TakeInt", &Typed::TakeInt);
            c.Method("TakeBool", &Typed::TakeBool);
            c.Method("TakeString", &Typed::TakeString);
            c.Method("TakeThree", &Typed::TakeThree);
            c.Method("Shared", &Typed::Shared);
        }
    };

    class TypedEvents : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The function-local static registers the class once per process, though SetUp runs
            // before each test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<Typed>("Game", "Typed");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
    };

    mrt::Ref<Typed> NewTyped(const std::string& tag)
    {
        mrt::Ref<Typed> t = mrt::New<Typed>();
        t->tag = tag;
        return t;
    }

    const mrt::MethodInfo* MethodOf(const char* name) { return mrt::TypeOf<Typed>::Get()->FindMethod(name); }

    mrt::Ref<EV::ArgumentArray> ArrayOf(std::initializer_list<mrt::Ref<mrt::Object>> items)
    {
        mrt::Ref<EV::ArgumentArray> a = EV::ArgumentArray::New(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const mrt::Ref<mrt::Object>& item : items)
            (*a)[i++] = item;
        return a;
    }

    TEST_F(TypedEvents, RuntimeListenersTakeTheTypedPathAndNoArgumentArrayIsMade)
    {
        mrt::Ref<Typed> a = NewTyped("A"), b = NewTyped("B");
        mrt::Ref<EV::VezozEvent<int32_t>> e = mrt::New<EV::VezozEvent<int32_t>>();
        // No listener is present yet, so this run leaves no entry and the log below starts with
        // the 2.
        e->Invoke(1);
        e->AddListener(mrt::Action<int32_t>::Create(a, &Typed::TakeInt));
        e->AddListener(mrt::Action<int32_t>::Create(b, &Typed::TakeInt));
        e->Invoke(2);
        EXPECT_EQ(TakeCalls(), (Strings{"A.Int:2", "B.Int:2"}));
        EXPECT_FALSE(e->InvokeArgumentsForTests());

        mrt::Ref<EV::VezozEvent<mrt::Ref<mrt::String>, int32_t, int32_t>> three =
            mrt::New<EV::VezozEvent<mrt::Ref<mrt::String>, int32_t, int32_t>>();
        // This listener enters as a ready call built from a target and a MethodInfo, not through
        // AddListener, and must take the typed path as well.
        three->AddCall(three->GetDelegate(a, MethodOf("TakeThree")));
        three->Invoke(mrt::Str("s"), 3, 4);
        EXPECT_EQ(TakeCalls(), (Strings{"A.Three:s,3,4"}));
        EXPECT_FALSE(three->InvokeArgumentsForTests());
    }

    TEST_F(TypedEvents, APersistentListenerWithAFixedArgumentGetsTheStoredValue)
    {
        struct Case
        {
            const char* method;
            EV::PersistentListenerMode mode;
            std::string expected;
        };
        const Case cases[] = {
            {"TakeString", EV::PersistentListenerMode::String, "P.String:stored"},
            {"TakeBool", EV::PersistentListenerMode::Bool, "P.Bool:false"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.method);
            // The event passes true while the stored bool is false, so "P.Bool:false" can only
            // come from the stored value. The String case shows that the mode, not the event's own
            // bool, decides the parameter type.
            mrt::Ref<EV::VezozEvent<bool>> e = mrt::New<EV::VezozEvent<bool>>();
            mrt::Ref<EV::PersistentCall> call = mrt::New<EV::PersistentCall>();
            call->m_Target = NewTyped("P");
            call->m_MethodName = mrt::Str(c.method);
            call->m_Mode = c.mode;
            call->m_Arguments->m_StringArgument = mrt::Str("stored");
            call->m_Arguments->m_BoolArgument = false;
            e->GetPersistentCalls()->m_Calls->Add(call);
            e->Invoke(true);
            EXPECT_EQ(TakeCalls(), Strings{c.expected});
        }
    }

    TEST_F(TypedEvents, ACachedCallIgnoresWhateverArgumentsItIsGiven)
    {
        mrt::Ref<EV::CachedInvokableCall<int32_t>> call =
            mrt::New<EV::CachedInvokableCall<int32_t>>(NewTyped("C"), MethodOf("TakeInt"), 5);
        // The 5 given at construction wins over an empty array, over three strings that fit
        // neither in number nor in type, and over a typed 7.
        call->Invoke(ArrayOf({}));
        call->Invoke(ArrayOf({mrt::Str("a"), mrt::Str("b"), mrt::Str("c")}));
        call->Invoke(7);
        EXPECT_EQ(TakeCalls(), (Strings{"C.Int:5", "C.Int:5", "C.Int:5"}));
    }

    TEST_F(TypedEvents, TheArrayPathChecksTypesEvenForAGoneTargetAndPassesNullReferences)
    {
        mrt::Ref<Typed> gone = NewTyped("G");
        mrt::Ref<EV::InvokableCall<int32_t>> ints = mrt::New<EV::InvokableCall<int32_t>>(gone, MethodOf("TakeInt"));
        // The target goes after the call is built, so only Invoke meets it gone. A boxed float for
        // an int32_t still throws, while the fitting 1 passes the check and is then dropped: the
        // final log holds no "G" entry.
        gone->Kill();
        EXPECT_THROW(ints->Invoke(ArrayOf({mrt::BoxValue(1.5f)})), mrt::ArgumentException::Throwable);
        ints->Invoke(ArrayOf({mrt::BoxValue(int32_t{1})}));

        mrt::Ref<EV::InvokableCall<mrt::Ref<mrt::String>>> strings =
            mrt::New<EV::InvokableCall<mrt::Ref<mrt::String>>>(NewTyped("S"), MethodOf("TakeString"));
        // The array has one element, which is null: the length fits, and null is accepted for a
        // reference type.
        strings->Invoke(ArrayOf({nullptr}));
        EXPECT_EQ(TakeCalls(), (Strings{"S.String:null"}));
    }

    TEST_F(TypedEvents, FindComparesTargetsByIdentityAndRemovalByTargetAndMethod)
    {
        mrt::Ref<Typed> a = NewTyped("A"), twin = NewTyped("A");
        const mrt::MethodInfo* takeInt = MethodOf("TakeInt");
        mrt::Ref<EV::InvokableCall<int32_t>> call = mrt::New<EV::InvokableCall<int32_t>>(a, takeInt);
        EXPECT_TRUE(call->Find(a, takeInt));
        EXPECT_FALSE(call->Find(twin, takeInt)) << "an equal object is another target";
        const mrt::MethodInfo* shared = MethodOf("Shared");
        mrt::Ref<EV::InvokableCall<>> statics = mrt::New<EV::InvokableCall<>>(mrt::CreateDelegate<mrt::Action<>>(shared, nullptr));
        EXPECT_TRUE(statics->Find(nullptr, shared));

        mrt::Ref<EV::VezozEvent<int32_t>> e = mrt::New<EV::VezozEvent<int32_t>>();
        e->AddListener(mrt::Action<int32_t>::Create(a, &Typed::TakeInt));
        e->AddListener(mrt::Action<int32_t>::Create(a, &Typed::TakeInt));
        e->AddListener(mrt::Action<int32_t>::Create(twin, &Typed::TakeInt));
        e->RemoveListener(mrt::Action<int32_t>::Create(NewTyped("X"), &Typed::TakeInt));
        e->Invoke(1);
        EXPECT_EQ(TakeCalls(), (Strings{"A.Int:1", "A.Int:1", "A.Int:1"})) << "another target removes nothing";
        e->RemoveListener(mrt::Action<int32_t>::Create(a, &Typed::TakeInt));
        // The tags are still equal while the removal runs; renaming the twin afterwards proves
        // that the survivor is the twin. A removal by Equals would have taken all three calls.
        twin->tag = "Twin";
        e->Invoke(2);
        EXPECT_EQ(TakeCalls(), (Strings{"Twin.Int:2"})) << "both calls on that target go";
    }

    TEST_F(TypedEvents, CallbacksAddedFromSeveralThreadsAreAllKept)
    {
        // A plain int is enough: the worker threads only add callbacks, and the counter changes
        // only in Invoke, on this thread, after the joins.
        int32_t runs = 0;
        const mrt::Ref<mrt::Action<int32_t>> count = mrt::Action<int32_t>::FromCallable([&](int32_t) { ++runs; });
        mrt::Ref<EV::InvokableCall<int32_t>> call = mrt::New<EV::InvokableCall<int32_t>>(count);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 1000; ++i)
                    call->AddCallback(count);
            });
        for (std::thread& t : threads)
            t.join();
        call->Invoke(0);
        // One callback from the constructor and 4 * 1000 from the threads make 4001; a lost
        // addition would give less.
        EXPECT_EQ(runs, 4001);
        // Removal takes one entry of the many equal ones: 4001 - 1 = 4000.
        call->RemoveCallback(count);
        runs = 0;
        call->Invoke(0);
        EXPECT_EQ(runs, 4000);
    }
}
