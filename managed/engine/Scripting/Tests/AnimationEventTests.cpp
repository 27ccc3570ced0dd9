/*
 * Tests how an animation event reaches script methods by name: which parameter types get which
 * event field, what a wrong signature logs, how returned enumerators and exceptions are treated,
 * and that inactive objects get nothing. The receiver scripts append a line to a shared call list,
 * and each test fires an event through the fixture's Fire and compares that list and the log.
 * Taking the calls or the log also empties them, so each check sees only what came after the
 * previous one.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/AnimationEventDispatch.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace AnimationEventTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // Run skips 1, so the Pace case shows that the event's integer arrives as the enum's value and
    // not as a position in its list.
    enum class Stride : int32_t { Walk = 0, Run = 2 };

    // Has one method for each signature under test. Each records its name and argument, except
    // Fail, which throws before it could record anything.
    class EventReceiver final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(EventReceiver, VezozEngine::MonoBehaviour)
    public:
        void Step() { Calls().push_back("Step"); }
        void Land(float height) { Calls().push_back(FormatString("Land:%g", height).c_str()); }
        void Count(int32_t n) { Calls().push_back(FormatString("Count:%d", n).c_str()); }
        void Say(mrt::Ref<mrt::String> text) { Calls().push_back("Say:" + (text ? text->ToUtf8() : std::string("null"))); }
        void Pace(Stride stride) { Calls().push_back(FormatString("Pace:%d", (int)stride).c_str()); }
        // Two parameters make this a signature the event cannot call; the recorded text would show
        // up in the list if it ever ran.
        void Pair(int32_t, int32_t) { Calls().push_back("Receiver.Pair"); }
        void Hold(mrt::Ref<ManagedGameObject> go) { Calls().push_back(go ? "Hold:object" : "Hold:null"); }
        void Fail() { mrt::Throw<mrt::InvalidOperationException>(mrt::Str("event failed")); }
        // The yield splits the body in two: the second record appears only if something resumes
        // the enumerator.
        mrt::Enumerator Later()
        {
            Calls().push_back("Later:1");
            co_yield nullptr;
            Calls().push_back("Later:2");
        }
        // Returns an object that is no enumerator, the counterpart to Later.
        mrt::Ref<mrt::Object> Make()
        {
            Calls().push_back("Make");
            return mrt::Ref<mrt::Object>(mrt::Str("made"));
        }
        // Events find methods by these bound names; a method left out here could not be reached by
        // Fire.
        static void Bind(mrt::ClassBuilder<EventReceiver>& c)
        {
            c.Method("Step", &EventReceiver::Step);
            c.Method("Land", &EventReceiver::Land);
            c.Method("Count", &EventReceiver::Count);
            c.Method("Say", &EventReceiver::Say);
            c.Method("Pace", &EventReceiver::Pace);
            c.Method("Pair", &EventReceiver::Pair);
            c.Method("Hold", &EventReceiver::Hold);
            c.Method("Fail", &EventReceiver::Fail);
            c.Method("Later", &EventReceiver::Later);
            c.Method("Make", &EventReceiver::Make);
        }
    };

    // A second script with a valid "Pair".
    class PairReceiver final : public VezozEngine::MonoBehaviour
    {
        // Shares the method name "Pair" with EventReceiver but takes no parameters, so one event
        // meets a wrong and a right signature on the same object.
        MRT_CLASS(PairReceiver, VezozEngine::MonoBehaviour)
    public:
        void Pair() { Calls().push_back("Second.Pair"); }
        static void Bind(mrt::ClassBuilder<PairReceiver>& c) { c.Method("Pair", &PairReceiver::Pair); }
    };

    // Registers the test types in the game assembly, which must already exist because the lookup
    // result is used unchecked.
    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Stride>("Game", "AnimationEventStride").Value("Walk", Stride::Walk).Value("Run", Stride::Run);
            game->Register<EventReceiver>("Game", "AnimationEventReceiver");
            game->Register<PairReceiver>("Game", "AnimationEventPairReceiver");
        }
    };

    class AnimationEvents : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A function static, so the types are registered once for all tests in the program,
            // before the first fixture starts the engine and adds a receiver.
            static Registration s_Registration;
            EngineFixture::SetUp();
            go = NewGameObject("Dancer");
            receiver = go->AddComponent<EventReceiver>();
            // The native object behind the managed one; events are fired on its transform.
            native = static_cast<::GameObject*>(go->GetCachedPtr());
            // Drops what the set-up itself recorded or logged, so tests start from empty lists.
            TakeCalls();
            TakeLog();
        }
        // Changes only the function name; parameters set on the event by a test stay for its later
        // calls. The result is whether the event counts as delivered, not whether a method ran.
        bool Fire(const char* name)
        {
            event.functionName = name;
            return FireEvent(event, *native->QueryComponent<Transform>(), nullptr, nullptr, nullptr);
        }
        // Builds the expected text from the same format string the runtime uses, so a reworded
        // message does not break the tests.
        std::string SignatureError(const char* method, const char* className) const
        {
            return FormatString(kAnimationEventSignatureError, method, className).c_str();
        }

        mrt::Ref<ManagedGameObject> go;
        mrt::Ref<EventReceiver> receiver;
        ::GameObject* native = nullptr;
        AnimationEvent event;
    };
}

TEST_F(AnimationEvents, EachParameterTypeGetsItsArgument)
{
    // All three values are set at once, so each method must pick its field by parameter type: Land
    // takes 1.5, Count and Pace take 2, Say takes "hello", and Step takes none.
    event.floatParameter = 1.5f;
    event.intParameter = 2;
    event.data = "hello";
    const struct
    {
        const char* method;
        const char* call;
    } cases[] = {
        {"Step", "Step"}, {"Land", "Land:1.5"}, {"Count", "Count:2"}, {"Say", "Say:hello"}, {"Pace", "Pace:2"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Fire(c.method));
        EXPECT_EQ(TakeCalls(), Strings{c.call}) << c.method;
    }
    EXPECT_TRUE(TakeLog().empty());
    // The event outlives the call, so a sender pointer left in it could later point to a state
    // that is gone.
    EXPECT_EQ(event.stateSender, nullptr) << "the senders are cleared after the call";
}

TEST_F(AnimationEvents, AWrongSignatureIsReportedAndOtherScriptsAreStillCalled)
{
    go->AddComponent<PairReceiver>();
    TakeCalls();
    EXPECT_TRUE(Fire("Pair"));
    // Only the second script ran: the bad signature on the first neither stops the event nor calls
    // the method with made-up arguments.
    EXPECT_EQ(TakeCalls(), Strings{"Second.Pair"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find(SignatureError("Pair", "AnimationEventReceiver")), std::string::npos) << log[0].text;
    // The log entry carries the ID of the script with the bad method, not that of the game object.
    EXPECT_EQ(log[0].instanceID, static_cast<MonoBehaviour*>(receiver->GetCachedPtr())->GetInstanceID())
        << "the behaviour is the context";
}

TEST_F(AnimationEvents, ObjectParametersTakeTheReferenceOfTheirClassOrNull)
{
    EXPECT_TRUE(Fire("Hold"));
    EXPECT_EQ(TakeCalls(), Strings{"Hold:null"}) << "an empty reference";
    // The reference now names the game object itself, which matches Hold's parameter class.
    event.objectReferenceParameter = PPtr<Object>(native);
    EXPECT_TRUE(Fire("Hold"));
    EXPECT_EQ(TakeCalls(), Strings{"Hold:object"});
    EXPECT_TRUE(TakeLog().empty());

    // A reference of the wrong class is reported as a signature error and Hold is not called,
    // unlike the empty reference above, which arrives as null.
    event.objectReferenceParameter = PPtr<Object>(native->QueryComponent<Transform>());
    EXPECT_TRUE(Fire("Hold"));
    EXPECT_TRUE(TakeCalls().empty()) << "a transform is no game object";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find(SignatureError("Hold", "AnimationEventReceiver")), std::string::npos);
}

TEST_F(AnimationEvents, EnumeratorsStartCoroutinesAndThrowsAreLogged)
{
    EXPECT_TRUE(Fire("Later"));
    // The body runs up to its first yield inside the event call; the rest waits for the next
    // frame.
    EXPECT_EQ(TakeCalls(), Strings{"Later:1"});
    Frame();
    EXPECT_EQ(TakeCalls(), Strings{"Later:2"}) << "resumed as a coroutine";
    // The returned string is dropped: the method runs once and the following frame adds nothing.
    EXPECT_TRUE(Fire("Make"));
    EXPECT_EQ(TakeCalls(), Strings{"Make"});
    Frame();
    EXPECT_TRUE(TakeCalls().empty()) << "another object is no coroutine";

    EXPECT_TRUE(Fire("Fail")) << "a throwing method still counts as delivered";
    EXPECT_TRUE(Logged("event failed"));
    TakeLog();
    // A name that no script has still returns true on an active object and logs nothing.
    EXPECT_TRUE(Fire("Nothing"));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(TakeLog().empty()) << "no receiver is no message";
}

TEST_F(AnimationEvents, AnInactiveObjectReceivesNothing)
{
    native->SetActive(false);
    // Discards anything the deactivation logged, so the last check covers the two events alone.
    TakeLog();
    EXPECT_FALSE(Fire("Step"));
    // Pair has a wrong signature on this receiver, yet no error is logged: the inactive object is
    // turned away before signatures are reported.
    EXPECT_FALSE(Fire("Pair"));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(TakeLog().empty());
}

}  // namespace AnimationEventTestsFile
