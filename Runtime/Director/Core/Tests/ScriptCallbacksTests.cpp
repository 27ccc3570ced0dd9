/*
 * Tests how the class of a behaviour is resolved to a cached set of callbacks, and in which order
 * a walk over the graph calls them. The fixture registers a few managed classes, puts
 * TestPlayableBehaviour in place as the class where the method search stops, and clears the cache
 * before and after each test. A node keeps an index that carries the cache's generation, so a node
 * made before a clear can be told apart and resolved again. Callbacks and the field evaluator
 * append to g_Calls, from which the tests read both order and omissions.
 */
#include "Runtime/Director/Core/ScriptCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimatedPropertyEvaluator.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptCallbacksTestsFile
{

namespace
{
    // Shared by the recording classes and emptied in SetUp; tests with several steps also clear it
    // between them. An entry "base" would mean that a method of the stop class was called.
    std::vector<std::string> g_Calls;

    // Stands in for the core PlayableBehaviour: its own methods are never the
    // ones a subclass gets.
    class TestPlayableBehaviour : public mrt::Object
    {
        MRT_CLASS(TestPlayableBehaviour, mrt::Object)
    public:
        void Base(HPlayable) { g_Calls.push_back("base"); }
        void BaseFrame(HPlayable, ManagedFrameData) { g_Calls.push_back("base"); }
        static void Bind(mrt::ClassBuilder<TestPlayableBehaviour>& c)
        {
            // Binds the same names a subclass uses, so a search that went on into this class would
            // find something for each callback.
            for (const char* name : {"OnGraphStart", "OnGraphStop", "OnPlayableCreate", "OnPlayableDestroy"})
                c.Method(name, &TestPlayableBehaviour::Base);
            for (const char* name : {"PrepareData", "PrepareFrame", "OnBehaviourPlay", "OnBehaviourPause", "OnBehaviourDelay"})
                c.Method(name, &TestPlayableBehaviour::BaseFrame);
        }
    };

    // Binds no method of its own. Its search ends empty, and it gets no entry in the cache.
    class OnlyInherited final : public TestPlayableBehaviour
    {
        MRT_CLASS(OnlyInherited, TestPlayableBehaviour)
    };

    // Binds five of the nine callbacks. PrepareData, OnPlayableCreate, OnBehaviourPause and
    // OnBehaviourDelay stay with the stop class and have to remain null in the resolved set.
    class RecordingBehaviour : public TestPlayableBehaviour
    {
        MRT_CLASS(RecordingBehaviour, TestPlayableBehaviour)
    public:
        void OnGraphStart(HPlayable) { g_Calls.push_back("OnGraphStart"); }
        void OnGraphStop(HPlayable) { g_Calls.push_back("OnGraphStop"); }
        void OnPlayableDestroy(HPlayable) { g_Calls.push_back("OnPlayableDestroy"); }
        void OnBehaviourPlay(HPlayable, ManagedFrameData) { g_Calls.push_back("OnBehaviourPlay"); }
        void PrepareFrame(HPlayable h, ManagedFrameData f)
        {
            // Throws before anything is recorded, so a failed call leaves no PrepareFrame entry.
            if (throws)
                mrt::Throw<mrt::InvalidOperationException>(mrt::Str("behaviour failed"));
            g_Calls.push_back("PrepareFrame " + std::to_string(f.flags));
            lastHandle = h;
        }
        static void Bind(mrt::ClassBuilder<RecordingBehaviour>& c)
        {
            c.Method("OnGraphStart", &RecordingBehaviour::OnGraphStart);
            c.Method("OnGraphStop", &RecordingBehaviour::OnGraphStop);
            c.Method("OnPlayableDestroy", &RecordingBehaviour::OnPlayableDestroy);
            c.Method("OnBehaviourPlay", &RecordingBehaviour::OnBehaviourPlay);
            c.Method("PrepareFrame", &RecordingBehaviour::PrepareFrame);
        }
        bool throws = false;
        HPlayable lastHandle;
    };

    // Made generic definitions below: keyed by their nearest non-generic ancestor.
    class GenericOfRecording final : public RecordingBehaviour
    {
        MRT_CLASS(GenericOfRecording, RecordingBehaviour)
    };
    // Its own OnGraphStart must not be found: as a generic definition it is looked up by its
    // parent, which is the stop class.
    class GenericOfBase final : public TestPlayableBehaviour
    {
        MRT_CLASS(GenericOfBase, TestPlayableBehaviour)
        void OnGraphStart(HPlayable) {}
        static void Bind(mrt::ClassBuilder<GenericOfBase>& c) { c.Method("OnGraphStart", &GenericOfBase::OnGraphStart); }
    };

    class ScriptCallbacksTest : public DirectorGraphTest
    {
    protected:
        static void SetUpTestSuite()
        {
            // The registry outlives the suite, and a repeated run in one process calls this again;
            // the assembly must not be added twice.
            static bool registered = false;
            if (registered)
                return;
            registered = true;
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("DirectorScriptCallbacksTests.dll");
            a.Register<HPlayable>("Tests", "PlayableHandle");
            a.Register<ManagedFrameData>("Tests", "FrameData");
            a.Register<TestPlayableBehaviour>("Tests", "PlayableBehaviour");
            a.Register<OnlyInherited>("Tests", "OnlyInherited");
            a.Register<RecordingBehaviour>("Tests", "RecordingBehaviour");
            mrt::ClassEditor::MakeGenericDefinition(a.Register<GenericOfRecording>("Tests", "GenericOfRecording`1").Info());
            mrt::ClassEditor::MakeGenericDefinition(a.Register<GenericOfBase>("Tests", "GenericOfBase`1").Info());
        }
        void SetUp() override
        {
            DirectorGraphTest::SetUp();
            // The stop class is global state, so it is saved here and put back in TearDown. The
            // cache is cleared after the change because entries resolved under another stop class
            // would not fit this one.
            m_SavedStop = GetCoreScriptingClasses().playableBehaviour;
            GetCoreScriptingClasses().playableBehaviour = mrt::TypeOf<TestPlayableBehaviour>::Get();
            GetScriptCallbackCache().ClearScriptCallbackCache();
            g_Calls.clear();
        }
        void TearDown() override
        {
            // The base goes first, so that any callback it still triggers resolves against the
            // test's stop class and not the restored one.
            DirectorGraphTest::TearDown();
            GetCoreScriptingClasses().playableBehaviour = m_SavedStop;
            GetScriptCallbackCache().ClearScriptCallbackCache();
        }

        // The reference keeps the behaviour alive while the node is being made. Without an
        // argument, a new B is created.
        template <class B>
        Playable* Node(mrt::Ref<B> behaviour = mrt::New<B>())
        {
            return NewNode<Playable>(graph, 0, nullptr, behaviour.Get());
        }
        // The counter goes up before the evaluation, so each call is a new frame to the nodes and
        // not a second visit within the same one.
        void Frame(double delta, int32_t kind = kEvaluationUpdate)
        {
            graph->SetFrameCounter(++m_Frame);
            graph->EvaluateOutputs(kind, 0, 48000, false, delta);
        }

        ScriptingClassPtr m_SavedStop = nullptr;
        uint64_t m_Frame = 10;
    };
}

TEST_F(ScriptCallbacksTest, ClassesResolveByTheirKeyBelowTheStopClass)
{
    ScriptCallbackCache& cache = GetScriptCallbackCache();
    const uint16_t own = cache.ResolveScriptCallbacks(mrt::TypeOf<RecordingBehaviour>::Get());
    ASSERT_NE(own, kNoScriptCallbacks);
    // The low two bits of an index hold the generation and the bits above count slots from 1. The
    // first slot in generation 2, for example, gives 1 * 4 + 2 = 6.
    EXPECT_EQ(own, 4 + cache.GetGeneration()) << "first slot, current generation";
    const ScriptCallbacks& found = cache.GetScriptCallbacks(own);
    EXPECT_NE(found.onGraphStart, nullptr);
    EXPECT_NE(found.prepareFrame, nullptr);
    EXPECT_EQ(found.prepareData, nullptr) << "the stop class's own methods are not searched";
    EXPECT_EQ(found.onPlayableCreate, nullptr);

    EXPECT_EQ(cache.ResolveScriptCallbacks(mrt::TypeOf<GenericOfRecording>::Get()), own) << "generic: its parent's entry";
    EXPECT_EQ(cache.ResolveScriptCallbacks(mrt::TypeOf<GenericOfBase>::Get()), kNoScriptCallbacks) << "keyed by the stop class";
    EXPECT_EQ(cache.ResolveScriptCallbacks(mrt::TypeOf<OnlyInherited>::Get()), kNoScriptCallbacks);
    EXPECT_EQ(cache.ResolveScriptCallbacks(nullptr), kNoScriptCallbacks);
    // Classes without callbacks take up no slot, and the generic one shares its parent's, so five
    // lookups leave a single entry.
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    // An index that names no entry gives an empty set instead of failing, so a caller can go
    // straight to testing the pointers.
    EXPECT_EQ(cache.GetScriptCallbacks(0).onGraphStart, nullptr);
    EXPECT_EQ(cache.GetScriptCallbacks(own + 4).onGraphStart, nullptr) << "a slot past the entries";
}

TEST_F(ScriptCallbacksTest, AClearedCacheResolvesOldAndNewNodesAgain)
{
    ScriptCallbackCache& cache = GetScriptCallbackCache();
    Playable* before = Node<RecordingBehaviour>();
    const uint16_t old = before->GetScriptCallbacksIndex();
    ASSERT_NE(old, 0);
    cache.ClearScriptCallbackCache();
    EXPECT_EQ(cache.GetScriptCallbacks(old).onGraphStart, nullptr) << "the old generation gives nothing";
    Playable* after = Node<RecordingBehaviour>();
    EXPECT_EQ(after->GetScriptCallbacksIndex() & 3u, cache.GetGeneration());
    // The node still holds an index from before the clear. The call notices the outdated
    // generation, resolves the class again and stores the new index, which then equals that of the
    // newer node.
    NotifyGraphStart(*before);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"OnGraphStart"}) << "the old node resolved again";
    EXPECT_EQ(before->GetScriptCallbacksIndex(), after->GetScriptCallbacksIndex());
    // Four clears bring a two-bit generation back to where it stood, one past that of the old
    // index: from 1 it is 2 again, and from 3 it is 0.
    for (int i = 0; i < 4; ++i)
        cache.ClearScriptCallbackCache();
    EXPECT_EQ(cache.GetGeneration(), (old & 3u) + 1 == 4 ? 0u : (old & 3u) + 1) << "generations wrap at 4";
}

TEST_F(ScriptCallbacksTest, TheWalkCallsStartPlayAndPrepareFrameWithItsFlags)
{
    mrt::Ref<RecordingBehaviour> behaviour = mrt::New<RecordingBehaviour>();
    Playable* node = Node(behaviour);
    node->SetDuration(1.0);
    node->SetTimeWrapMode(kTimeWrapLoop);
    NewOutput(graph)->SetSourcePlayable(node);
    // The start walk brings OnGraphStart but no PrepareFrame; the single one expected below comes
    // from the update that follows.
    Frame(0, kEvaluationGraphStart);
    Frame(0.5);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnGraphStart", "OnBehaviourPlay", "PrepareFrame 32"}));
    EXPECT_EQ(behaviour->lastHandle, node->GetHandle());

    // The frames build on each other, starting at time 0.5. The first keeps the set 0.25 and
    // reports 2 on top of the usual 32. The second reaches 0.35 with plain 32. The third reaches
    // 1.05, wraps past the duration of 1 and reports 4 on top.
    const struct
    {
        void (*before)(Playable*);
        double delta;
        std::string call;
    } frames[] = {
        {[](Playable* n) { n->SetTime(0.25); }, 0.1, "PrepareFrame 34"},
        {nullptr, 0.1, "PrepareFrame 32"},
        {nullptr, 0.7, "PrepareFrame 36"},
    };
    for (const auto& f : frames)
    {
        g_Calls.clear();
        if (f.before != nullptr)
            f.before(node);
        Frame(f.delta);
        EXPECT_EQ(g_Calls, std::vector<std::string>{f.call});
    }
    g_Calls.clear();
    // A started node is stopped as part of its destruction, so OnGraphStop has to come before
    // OnPlayableDestroy.
    node->Destroy();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnGraphStop", "OnPlayableDestroy"}));
}

// Records what it was asked to write, and for which object.
class RecordingEvaluator final : public IAnimatedPropertyEvaluator
{
public:
    void Evaluate(void* object, float time) override
    {
        // The arguments are kept for the later checks, while the entry in g_Calls fixes the place
        // of this write among the callbacks.
        calls.push_back({object, time});
        g_Calls.push_back("animated fields");
    }
    std::vector<std::pair<void*, float>> calls;
};

TEST_F(ScriptCallbacksTest, AnimatedFieldsAreWrittenBeforePrepareFrameAlsoForAClassWithoutCallbacks)
{
    struct Case
    {
        mrt::Ref<mrt::Object> behaviour;
        std::vector<std::string> calls;
    };
    // The row order matters: the node of the first row stays in the graph while the second runs,
    // and it adds nothing to g_Calls only because its class has no callbacks and its evaluator has
    // been taken away.
    const Case cases[] = {
        {mrt::New<OnlyInherited>(), {"animated fields"}},
        {mrt::New<RecordingBehaviour>(), {"OnGraphStart", "OnBehaviourPlay", "animated fields", "PrepareFrame 32"}},
    };
    for (const Case& c : cases)
    {
        g_Calls.clear();
        RecordingEvaluator evaluator;
        Playable* node = NewNode<Playable>(graph, 0, nullptr, c.behaviour.Get());
        node->SetAnimatedFields(&evaluator);
        NewOutput(graph)->SetSourcePlayable(node);
        Frame(0, kEvaluationGraphStart);
        Frame(0.5);
        EXPECT_EQ(g_Calls, c.calls);
        // Two walks but one write: the start walk does not touch the animated fields.
        ASSERT_EQ(evaluator.calls.size(), 1u);
        EXPECT_EQ(evaluator.calls[0].first, c.behaviour.Get());
        EXPECT_FLOAT_EQ(evaluator.calls[0].second, 0.5f) << "the node's time after the advance";
        // The evaluator is local to this turn of the loop while the node lives on in the graph, so
        // the pointer must be removed before it dangles.
        node->SetAnimatedFields(nullptr);
    }
}

TEST_F(ScriptCallbacksTest, ANodeThatNeverAdvancedReportsItsTimeAsSet)
{
    Playable* node = Node<RecordingBehaviour>();
    PlayableFrameData frame;
    frame.effectivePlayState = kPlayStatePaused;
    frame.evaluationKind = kEvaluationEvaluate;
    ManagedFrameData out{};
    FillManagedFrameData(*node, frame, out);
    // A new node does not carry kPlayableAdvancedNormally, and the frame data shows that as a time
    // that was set. The paused state adds no bit of its own.
    EXPECT_EQ(out.flags, kManagedFrameTimeSet | kManagedFrameEvaluate);
    EXPECT_EQ(out.outputNode, nullptr);
    EXPECT_EQ(out.outputVersion, 0u);
}

TEST_F(ScriptCallbacksTest, AThrowingCallbackIsLoggedAndTheWalkGoesOn)
{
    mrt::Ref<RecordingBehaviour> failing = mrt::New<RecordingBehaviour>();
    failing->throws = true;
    Playable* root = Node(failing);
    Playable* child = Node<RecordingBehaviour>();
    ASSERT_TRUE(Playable::Connect(child, root, -1, -1));
    NewOutput(graph)->SetSourcePlayable(root);
    std::vector<std::string> exceptions;
    // Without captures the lambda converts to a plain callback, and the vector reaches it through
    // the self pointer. The same pair has to be unregistered before the vector goes out of scope.
    auto record = [](void* self, const LogEntry& entry, LogType, bool) {
        // Log entries without an exception class are ordinary messages and are not collected.
        if (entry.exceptionClassName != nullptr && *entry.exceptionClassName != 0)
            static_cast<std::vector<std::string>*>(self)->push_back(entry.exceptionClassName);
    };
    RegisterLogCallback(record, &exceptions);
    Frame(0.1);
    UnregisterLogCallback(record, &exceptions);
    // Both nodes record their play, but only the child records a PrepareFrame, since the root
    // throws first. OnGraphStart is absent because no start walk was made.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"OnBehaviourPlay", "OnBehaviourPlay", "PrepareFrame 32"})) << "the child still runs";
    EXPECT_EQ(exceptions, std::vector<std::string>{"InvalidOperationException"});
}

} // namespace ScriptCallbacksTestsFile
