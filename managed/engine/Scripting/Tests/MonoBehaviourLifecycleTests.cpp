/*
 * Pins down when the engine calls a script's messages, from waking to destruction, and in which
 * order. Small script classes write each call into a shared log; the tests drive frames and fixed
 * steps by hand and compare the log taken after each stage. A static hook in Recorder lets a test
 * act from inside a message, for example to throw, or to disable or destroy the object. The hook
 * and the log are shared state: the fixture clears the hook around every test, and taking the log
 * empties it.
 */
#include <algorithm>
#include <functional>

#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Mono/MonoScript.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

using namespace VezozEngine;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    // Logs "<game object name>.<message>" and runs the hook after it.
    class Recorder : public MonoBehaviour
    {
        MRT_CLASS(Recorder, MonoBehaviour)
    public:
        // Shared by all instances, so a hook tells them apart by the entry text or by the instance
        // it is passed.
        static inline std::function<void(Recorder&, const std::string&)> s_Hook;

        void Note(const char* message)
        {
            // The name is read before the hook runs, since the hook may destroy the object the
            // name comes from.
            const std::string entry = mrt::ToUtf8(get_name()) + "." + message;
            // Logged ahead of the hook, so the entry is there even if the hook throws.
            Calls().push_back(entry);
            if (s_Hook)
                s_Hook(*this, entry);
        }
        void Awake() { Note("Awake"); }
        void OnEnable() { Note("OnEnable"); }
        void Start() { Note("Start"); }
        void Update() { Note("Update"); }
        void LateUpdate() { Note("LateUpdate"); }
        void FixedUpdate() { Note("FixedUpdate"); }
        void OnDisable() { Note("OnDisable"); }
        void OnDestroy() { Note("OnDestroy"); }

        // A message is offered to the engine under the name bound here.
        static void Bind(mrt::ClassBuilder<Recorder>& c)
        {
            c.Method("Awake", &Recorder::Awake);
            c.Method("OnEnable", &Recorder::OnEnable);
            c.Method("Start", &Recorder::Start);
            c.Method("Update", &Recorder::Update);
            c.Method("LateUpdate", &Recorder::LateUpdate);
            c.Method("FixedUpdate", &Recorder::FixedUpdate);
            c.Method("OnDisable", &Recorder::OnDisable);
            c.Method("OnDestroy", &Recorder::OnDestroy);
        }
    };

    // Main and a Start that runs as a coroutine.
    class CoroutineStart final : public MonoBehaviour
    {
        MRT_CLASS(CoroutineStart, MonoBehaviour)
    public:
        void Main() { Calls().push_back("Main"); }
        // Being a coroutine, it runs up to its yield when started. Yielding null puts the rest off
        // to the next frame.
        mrt::Enumerator Start()
        {
            Calls().push_back("Start:begin");
            co_yield nullptr;
            Calls().push_back("Start:resumed");
        }
        void Update() { Calls().push_back("Update"); }
        static void Bind(mrt::ClassBuilder<CoroutineStart>& c)
        {
            c.Method("Main", &CoroutineStart::Main);
            c.Method("Start", &CoroutineStart::Start);
            c.Method("Update", &CoroutineStart::Update);
        }
    };

    // Three methods named like messages but of the wrong shape: one with a parameter, one
    // coroutine and one static. Each logs if called, so an empty log proves that none ran.
    class BadSignatures final : public MonoBehaviour
    {
        MRT_CLASS(BadSignatures, MonoBehaviour)
    public:
        void Update(int32_t) { Calls().push_back("Update"); }
        mrt::Enumerator LateUpdate()
        {
            Calls().push_back("LateUpdate");
            co_return;
        }
        static void FixedUpdate() { Calls().push_back("static FixedUpdate"); }
        static void Bind(mrt::ClassBuilder<BadSignatures>& c)
        {
            c.Method("Update", &BadSignatures::Update);
            c.Method("LateUpdate", &BadSignatures::LateUpdate);
            c.Method("FixedUpdate", &BadSignatures::FixedUpdate);
        }
    };

    // Driven by the animation module, not by the update lists.
    class Machine final : public MonoBehaviour
    {
        MRT_CLASS(Machine, MonoBehaviour)
    public:
        void Awake() { Calls().push_back("Machine.Awake"); }
        void OnEnable() { Calls().push_back("Machine.OnEnable"); }
        // Bound like any other Update, so its absence from the log is due to the state machine
        // mark and not to a missing method.
        void Update() { Calls().push_back("Machine.Update"); }
        void OnDisable() { Calls().push_back("Machine.OnDisable"); }
        static void Bind(mrt::ClassBuilder<Machine>& c)
        {
            c.Method("Awake", &Machine::Awake);
            c.Method("OnEnable", &Machine::OnEnable);
            c.Method("Update", &Machine::Update);
            c.Method("OnDisable", &Machine::OnDisable);
        }
    };

    // Its Update and FixedUpdate serve only the canvases; its LateUpdate does not.
    class CanvasOnly final : public MonoBehaviour
    {
        MRT_CLASS(CanvasOnly, MonoBehaviour)
    public:
        void Start() { Calls().push_back("Start"); }
        void Update() { Calls().push_back("Update"); }
        void LateUpdate() { Calls().push_back("LateUpdate"); }
        void FixedUpdate() { Calls().push_back("FixedUpdate"); }
        static void Bind(mrt::ClassBuilder<CanvasOnly>& c)
        {
            c.Method("Start", &CanvasOnly::Start);
            // The attribute sits on the single method, so messages of one class can wait for the
            // canvases independently of each other.
            c.Method("Update", &CanvasOnly::Update).Attr<CanvasFrameOnlyAttribute>();
            c.Method("LateUpdate", &CanvasOnly::LateUpdate);
            c.Method("FixedUpdate", &CanvasOnly::FixedUpdate).Attr<CanvasFrameOnlyAttribute>();
        }
    };

    // Called when the engine has built the cache of a script class. It marks Machine and leaves
    // other classes as they are.
    void MarkStateMachines(MonoScriptCache& cache)
    {
        if (cache.klass == mrt::TypeOf<Machine>::Get())
            cache.isStateMachine = true;
    }

    struct Registration
    {
        Registration()
        {
            // Another test of the same program may have added the assembly already, so it is
            // created only if the lookup finds none.
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            if (game == nullptr)
                game = &mrt::Registry::Get().AddAssembly("Game.dll");
            game->Register<Recorder>("", "Recorder");
            game->Register<CoroutineStart>("Game", "CoroutineStart");
            game->Register<BadSignatures>("Game", "BadSignatures");
            game->Register<Machine>("Game", "Machine");
            game->Register<CanvasOnly>("Game", "CanvasOnly");
            // Has to be in place before a Machine is first added, because the mark is set while
            // the class's cache is being created.
            RegisterScriptCacheCreatedCallback(&MarkStateMachines);
        }
    };

    class MonoBehaviourLifecycle : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            Recorder::s_Hook = nullptr;
        }
        void TearDown() override
        {
            // Cleared before the base teardown, so that messages sent while the scene is taken
            // down cannot run a hook whose captured locals are gone.
            Recorder::s_Hook = nullptr;
            EngineFixture::TearDown();
        }
    };
}

TEST_F(MonoBehaviourLifecycle, MessagesArriveInTheirOrderOverALifetime)
{
    mrt::Ref<GameObject> go = NewGameObject("A");
    mrt::Ref<Recorder> script = go->AddComponent<Recorder>();
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(script));
    EXPECT_EQ(TakeCalls(), (Strings{"A.Awake", "A.OnEnable"})) << "a component added to an active object wakes at once";

    // Start was not part of the add: it waits for the first frame and runs ahead of that frame's
    // Update.
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Start", "A.Update", "A.LateUpdate"}));
    FixedStep();
    EXPECT_EQ(TakeCalls(), (Strings{"A.FixedUpdate"}));
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Update", "A.LateUpdate"})) << "Start runs once";

    script->set_enabled(false);
    // This frame adds nothing to the log, which shows that a disabled script gets neither Update
    // nor LateUpdate.
    Frame();
    script->set_enabled(true);
    EXPECT_EQ(TakeCalls(), (Strings{"A.OnDisable", "A.OnEnable"})) << "re-enabling neither wakes nor starts again";

    // Switching the whole object off and on reaches the script as the same pair of messages as its
    // own flag does.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(TakeCalls(), (Strings{"A.OnDisable", "A.OnEnable"}));

    VezozEngine::Object::DestroyImmediate(go);
    EXPECT_EQ(TakeCalls(), (Strings{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(script)) << "the script's peer compares equal to null once destroyed";
}

TEST_F(MonoBehaviourLifecycle, DisablingItselfInAwakeSkipsOnEnableAndStartUntilEnabled)
{
    Recorder::s_Hook = [](Recorder& self, const std::string& entry) {
        if (entry == "B.Awake")
            self.set_enabled(false);
    };
    mrt::Ref<GameObject> go = NewGameObject("B");
    mrt::Ref<Recorder> script = go->AddComponent<Recorder>();
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"B.Awake", "B.OnDisable"})) << "awake already, so it hears of the disabling";
    script->set_enabled(true);
    Frame();
    // Start stayed pending while the script was disabled, so it comes now, after the OnEnable that
    // was skipped at the add.
    EXPECT_EQ(TakeCalls(), (Strings{"B.OnEnable", "B.Start", "B.Update", "B.LateUpdate"}));
}

TEST_F(MonoBehaviourLifecycle, AnExceptionInAwakeLeavesTheBehaviourDisabled)
{
    // The exception leaves Awake after its entry is logged. The engine catches it, disables the
    // script and sends OnDisable, and OnEnable is not sent.
    Recorder::s_Hook = [](Recorder&, const std::string& entry) {
        if (entry == "C.Awake")
            mrt::Throw<mrt::InvalidOperationException>(mrt::Str("awake failed"));
    };
    mrt::Ref<GameObject> go = NewGameObject("C");
    mrt::Ref<Recorder> script = go->AddComponent<Recorder>();
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"C.Awake", "C.OnDisable"}));
    EXPECT_FALSE(script->get_enabled());
    EXPECT_TRUE(Logged("awake failed"));
    const int32_t id = script->GetInstanceID();
    // The text and the instance id must match in the same log entry; finding them in two different
    // entries would prove nothing.
    bool withContext = false;
    for (const EngineTest::LoggedMessage& m : log)
        withContext |= m.text.find("awake failed") != std::string::npos && m.instanceID == id;
    EXPECT_TRUE(withContext) << "the exception is logged with the behaviour as context";
}

TEST_F(MonoBehaviourLifecycle, StartAsCoroutineRunsAfterMainAndResumesNextFrame)
{
    mrt::Ref<GameObject> go = NewGameObject("D");
    go->AddComponent<CoroutineStart>();
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"Main", "Start:begin", "Update"}));
    Frame();
    // The coroutine continues after the frame's Update pass, hence this order in the second frame.
    EXPECT_EQ(TakeCalls(), (Strings{"Update", "Start:resumed"}));
}

TEST_F(MonoBehaviourLifecycle, APendingStartRunsBeforeTheFirstPassThatReachesTheBehaviour)
{
    mrt::Ref<GameObject> go = NewGameObject("E");
    go->AddComponent<Recorder>();
    TakeCalls();
    // A fixed step before any frame reaches the script first and so has to bring Start along.
    FixedStep();
    EXPECT_EQ(TakeCalls(), (Strings{"E.Start", "E.FixedUpdate"}));
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"E.Update", "E.LateUpdate"})) << "the delayed start finds it started";
}

TEST_F(MonoBehaviourLifecycle, ABehaviourThatNeverWokeGetsNoDisableOrDestroy)
{
    mrt::Ref<GameObject> go = NewGameObject("F");
    go->SetActive(false);
    mrt::Ref<Recorder> script = go->AddComponent<Recorder>();
    EXPECT_TRUE(TakeCalls().empty()) << "an inactive object's scripts sleep";
    // It never woke, so there is nothing to undo: destroying it sends neither OnDisable nor
    // OnDestroy.
    VezozEngine::Object::DestroyImmediate(script);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MonoBehaviourLifecycle, DestroyingItsGameObjectFromUpdateEndsTheFrameForIt)
{
    mrt::Ref<GameObject> go = NewGameObject("G");
    go->AddComponent<Recorder>();
    Recorder::s_Hook = [](Recorder& self, const std::string& entry) {
        if (entry == "G.Update")
            VezozEngine::Object::DestroyImmediate(self.get_gameObject());
    };
    TakeCalls();
    Frame();
    // No LateUpdate follows: the destruction in the middle of the Update pass also takes the
    // script out of the later pass of the same frame.
    EXPECT_EQ(TakeCalls(), (Strings{"G.Start", "G.Update", "G.OnDisable", "G.OnDestroy"}));
}

// The per-frame calls hold no counted reference of their own: the instance,
// held only by its host, must still outlive the call that destroys the host,
// in every one of the three passes, be let go once the call returns, and what
// the call raises afterwards is still reported.
TEST_F(MonoBehaviourLifecycle, AFrameMessageThatDestroysItsObjectRunsToItsEndOnALiveInstance)
{
    for (const char* message : {"Update", "LateUpdate", "FixedUpdate"})
    {
        SCOPED_TRACE(message);
        mrt::Ref<GameObject> go = NewGameObject("K");
        go->AddComponent<Recorder>();
        // Gets Start and a first round of frame messages over with, so that the counts below begin
        // at the triggering call.
        Frame();
        TakeCalls();
        mrt::WeakRef<Recorder> weak;
        // Would still be -1 if the hook did not run, which the check for 1 would then catch.
        int32_t referencesAfterDestroy = -1;
        const std::string trigger = std::string("K.") + message;
        Recorder::s_Hook = [&](Recorder& self, const std::string& entry) {
            // Destroying the object sends OnDisable and OnDestroy through this same hook, so it
            // has to ignore them or it would destroy again.
            if (entry != trigger)
                return;
            // The counted reference made here lasts until the end of this statement. It is gone
            // when the count is read below and does not add to it.
            weak = mrt::RefTo(&self);
            VezozEngine::Object::DestroyImmediate(self.get_gameObject());
            referencesAfterDestroy = self.GetReferenceCount();
            // The report of what escapes must not reach back into the destroyed behaviour.
            mrt::Throw<mrt::InvalidOperationException>(mrt::Str("failed after destroying itself"));
        };
        if (std::string(message) == "FixedUpdate")
            FixedStep();
        else
            Frame();
        // The hook refers to locals of this loop round and must not outlive it.
        Recorder::s_Hook = nullptr;
        EXPECT_EQ(referencesAfterDestroy, 1) << "the call keeps the instance until it returns";
        EXPECT_FALSE(weak.Lock()) << "and lets go of it afterwards";
        EXPECT_TRUE(Logged("failed after destroying itself"));
        // One more round of all three passes gives a stale list entry the chance to show itself as
        // a second call.
        Frame();
        FixedStep();
        const Strings calls = TakeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "K.OnDestroy"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), trigger), 1) << "nothing is called after the destruction";
    }
}

TEST_F(MonoBehaviourLifecycle, ActivatingAnObjectDuringAPassWakesItNowAndUpdatesItNextPass)
{
    mrt::Ref<GameObject> sleeper = NewGameObject("S");
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>();
    mrt::Ref<GameObject> waker = NewGameObject("W");
    waker->AddComponent<Recorder>();
    Frame();
    TakeCalls();
    // Captures the sleeper by value, so the hook holds a reference of its own until it is cleared.
    Recorder::s_Hook = [sleeper](Recorder&, const std::string& entry) {
        if (entry == "W.Update")
            sleeper->SetActive(true);
    };
    Frame();
    // The sleeper misses the Update pass that woke it. Its Start still runs before the LateUpdate
    // pass begins, ahead of W.LateUpdate, and so it takes part in that pass.
    EXPECT_EQ(TakeCalls(), (Strings{"W.Update", "S.Awake", "S.OnEnable", "S.Start", "W.LateUpdate", "S.LateUpdate"}));
    Recorder::s_Hook = nullptr;
    Frame();
    // The waker goes first although it was created second: the order is that of joining the update
    // lists, and the sleeper joined later.
    EXPECT_EQ(TakeCalls(), (Strings{"W.Update", "S.Update", "W.LateUpdate", "S.LateUpdate"}));
}

TEST_F(MonoBehaviourLifecycle, MessageMethodsWithWrongSignaturesAreReportedAndNeverCalled)
{
    mrt::Ref<GameObject> go = NewGameObject("H");
    go->AddComponent<BadSignatures>();
    Frame();
    // The frame would reach Update and LateUpdate, and the fixed step the static FixedUpdate, so
    // both are needed before the log is checked.
    FixedStep();
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(Logged("Script error (BadSignatures): Update() can not take parameters."));
    EXPECT_TRUE(Logged("Script error (BadSignatures): LateUpdate() can not be a coroutine."));
}

TEST_F(MonoBehaviourLifecycle, AddingMonoBehaviourItselfOrAnUnknownTypeIsRefused)
{
    mrt::Ref<GameObject> go = NewGameObject("I");
    // A refused add returns null and logs its reason, and the object can be used for the next
    // attempt.
    EXPECT_FALSE(go->AddComponent(mrt::TypeOf<MonoBehaviour>::Get()->GetTypeObject()));
    EXPECT_TRUE(Logged("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead."));
    EXPECT_FALSE(go->AddComponent(mrt::TypeOf<SetupCoroutine>::Get()->GetTypeObject()));
    EXPECT_TRUE(Logged("AddComponent asking for \"SetupCoroutine\" which is not a Vezoz engine type."));
    EXPECT_FALSE(go->AddComponent(nullptr));
    EXPECT_TRUE(Logged("AddComponent asking for invalid type"));
}

TEST_F(MonoBehaviourLifecycle, AStateMachineScriptWakesOnceButGetsNothingFromTheUpdateLists)
{
    mrt::Ref<GameObject> go = NewGameObject("M");
    mrt::Ref<Machine> machine = go->AddComponent<Machine>();
    EXPECT_EQ(TakeCalls(), (Strings{"Machine.Awake", "Machine.OnEnable"})) << "an enabled scene machine wakes through its load";
    Frame();
    // Disabling and enabling sends nothing either, although both messages are bound.
    machine->set_enabled(false);
    machine->set_enabled(true);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MonoBehaviourLifecycle, FrameMessagesThatServeOnlyTheCanvasesWaitWhileTheCanvasesStandStill)
{
    mrt::Ref<GameObject> go = NewGameObject("C");
    go->AddComponent<CanvasOnly>();
    {
        // Sets the global switch for this block and resets it on the way out, so the frame after
        // the block runs with the canvases updating.
        struct Skipped
        {
            Skipped() { SetPlayerCanvasUpdatesSkipped(true); }
            ~Skipped() { SetPlayerCanvasUpdatesSkipped(false); }
        } skipped;
        Frame();
        EXPECT_EQ(TakeCalls(), (Strings{"Start", "LateUpdate"})) << "Start and the unmarked message still run";
        FixedStep();
        // FixedUpdate is the one message a fixed step has for this script, and it is marked, so
        // the step sends nothing.
        EXPECT_TRUE(TakeCalls().empty());
    }
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"Update", "LateUpdate"})) << "sent again as soon as the canvases update";
    FixedStep();
    EXPECT_EQ(TakeCalls(), (Strings{"FixedUpdate"}));
}

TEST_F(MonoBehaviourLifecycle, AMessageWaitingForTheCanvasesKeepsItsPlaceAmongTheOthers)
{
    // Added first, so its messages come before the other script's for as long as it stays enabled.
    mrt::Ref<GameObject> canvas = NewGameObject("C");
    mrt::Ref<CanvasOnly> waiting = canvas->AddComponent<CanvasOnly>();
    mrt::Ref<GameObject> other = NewGameObject("R");
    other->AddComponent<Recorder>();
    Frame();
    TakeCalls();
    {
        struct Skipped
        {
            Skipped() { SetPlayerCanvasUpdatesSkipped(true); }
            ~Skipped() { SetPlayerCanvasUpdatesSkipped(false); }
        } skipped;
        // Two skipped frames in a row show that waiting repeatedly does not cost the script its
        // place.
        for (int frame = 0; frame < 2; ++frame)
        {
            Frame();
            EXPECT_EQ(TakeCalls(), (Strings{"R.Update", "LateUpdate", "R.LateUpdate"})) << frame;
        }
    }
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"Update", "R.Update", "LateUpdate", "R.LateUpdate"})) << "in its place again";
    // Leaving and joining again puts the script at the end of the lists, behind the Recorder. This
    // is the contrast to waiting, which keeps the place.
    waiting->set_enabled(false);
    waiting->set_enabled(true);
    SetPlayerCanvasUpdatesSkipped(true);
    Frame();
    SetPlayerCanvasUpdatesSkipped(false);
    // LateUpdate is unmarked and still runs, now after R.LateUpdate; the marked Update is held
    // back as before.
    EXPECT_EQ(TakeCalls(), (Strings{"R.Update", "R.LateUpdate", "LateUpdate"})) << "joined again behind the other, and waits again";
}

TEST_F(MonoBehaviourLifecycle, ABehaviourThatDestroysItselfInAwakeEndsItsSequenceThere)
{
    Recorder::s_Hook = [](Recorder& self, const std::string& entry) {
        if (entry == "X.Awake")
            VezozEngine::Object::DestroyImmediate(mrt::RefTo(&self));
    };
    mrt::Ref<GameObject> go = NewGameObject("X");
    mrt::Ref<Recorder> script = go->AddComponent<Recorder>();
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(script)) << "the add reports no component";
    EXPECT_EQ(TakeCalls(), (Strings{"X.Awake", "X.OnDisable", "X.OnDestroy"})) << "no OnEnable after the destruction";
    // A further frame shows that no pending Start or update entry was left behind.
    Frame();
    EXPECT_TRUE(TakeCalls().empty());
}
