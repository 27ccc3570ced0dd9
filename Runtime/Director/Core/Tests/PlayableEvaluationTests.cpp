/*
 * Checks the walk that evaluates a graph: which nodes it reaches, what time, speed and weight they
 * receive, and which play states it reports. A test builds a small tree with Node, Link and
 * Output, runs it with Frame, and then reads the shared log and the values kept by the nodes.
 * Frame gives the graph a new counter value each time, since a node is advanced and prepared once
 * per frame. The last test calls Evaluate instead, which moves the counter itself and also runs
 * the stage callbacks.
 */
#include "Runtime/Director/Core/PlayableFrameData.h"

#include <gtest/gtest.h>

#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

namespace
{
    class PlayableWalkTest : public DirectorGraphTest
    {
    protected:
        RecordingPlayable* Node(const char* name, double speed = 1.0)
        {
            RecordingPlayable* node = NewNode<RecordingPlayable>(graph, name, &log);
            node->SetSpeed(speed);
            return node;
        }
        // A null root gives an output without a source.
        TestOutput* Output(Playable* root)
        {
            TestOutput* output = NewOutput(graph);
            output->SetSourcePlayable(root);
            return output;
        }
        static void Link(Playable* child, Playable* parent, float weight = 1.0f)
        {
            // The weight goes to the last input, which relies on Connect with port -1 having added
            // the new one at the end. ASSERT_TRUE returns from Link alone, so the calling test
            // continues after a failed connection.
            ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));
            parent->SetInputWeight(parent->GetInputCount() - 1, weight);
        }
        void Frame(double delta, int32_t kind = kEvaluationUpdate, bool onWorker = false)
        {
            // Incremented first, so the first frame is 101. Reusing a value would mean evaluating
            // the same frame again.
            graph->SetFrameCounter(++frame);
            graph->EvaluateOutputs(kind, 0, 48000, onWorker, delta);
        }

        // The nodes point at this log. As a fixture member it still exists when TearDown destroys
        // the graph.
        WalkLog log;
        uint64_t frame = 100;
    };
}

TEST_F(PlayableWalkTest, SharedNodesAreAdvancedAndPreparedOncePerFrameByTheFirstPath)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* shared = Node("shared");
    // One output port for each input of root that shared feeds; the connections below name ports 0
    // and 1.
    shared->SetOutputCount(2);
    ASSERT_TRUE(Playable::Connect(shared, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(shared, root, 1, -1));
    root->SetInputWeight(0, 0.5f);
    root->SetInputWeight(1, 0.25f);
    // Two outputs times two inputs make four paths to shared. The path through input 0 comes
    // first, so shared sees 0.5, not 0.25 or the sum 0.75.
    Output(root);
    Output(root);
    Frame(0.1);
    EXPECT_EQ(log.Count("root frame"), 1);
    EXPECT_EQ(log.Count("shared frame"), 1);
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.1);
    EXPECT_DOUBLE_EQ(shared->GetTime(), 0.1);
    EXPECT_EQ(shared->lastEffectiveWeight, 0.5f) << "the first path's values";
}

TEST_F(PlayableWalkTest, SpeedsAndWeightsMultiplyDownThePath)
{
    RecordingPlayable* root = Node("root", 2.0);
    RecordingPlayable* child = Node("child", 0.5);
    RecordingPlayable* mix = Node("mix");
    RecordingPlayable* a = Node("a");
    RecordingPlayable* b = Node("b");
    Link(child, root);
    Link(mix, root, 0.8f);
    Link(a, mix, 0.5f);
    Link(b, mix, 0.25f);
    Output(root);
    Frame(0.25);
    // Speeds: 2 * 0.5 = 1 for child, so it advances 0.25 while root advances 0.25 * 2 = 0.5.
    // Weights: 0.8 * 0.5 = 0.4 for a and 0.8 * 0.25 = 0.2 for b.
    EXPECT_EQ(child->lastEffectiveSpeed, 1.0f);
    EXPECT_DOUBLE_EQ(child->GetTime(), 0.25);
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.5);
    EXPECT_FLOAT_EQ(mix->lastEffectiveWeight, 0.8f);
    EXPECT_FLOAT_EQ(a->lastEffectiveWeight, 0.4f);
    EXPECT_FLOAT_EQ(b->lastEffectiveWeight, 0.2f);
}

TEST_F(PlayableWalkTest, APassthroughRootFollowsTheInputOfItsOutputsPort)
{
    struct Case
    {
        int inputs;
        const char* followed;
    };
    for (const Case& c : {Case{3, "in1 frame"}, Case{1, "in0 frame"}})
    {
        // The node names recur in the second case, so its counts must start from an empty log.
        log.events.clear();
        RecordingPlayable* root = Node("root");
        root->SetFlag(kPlayablePassthrough, true);
        const char* names[] = {"in0", "in1", "in2"};
        for (int i = 0; i < c.inputs; ++i)
            Link(Node(names[i]), root);
        // Created first, so that the output on root is the second one and follows input 1. With a
        // single input there is no input 1, and input 0 is followed instead.
        TestOutput* first = Output(nullptr);
        Output(root);
        Frame(0.1);
        EXPECT_EQ(log.Count(c.followed), 1) << c.inputs << " inputs";
        int prepared = 0;
        for (const char* n : names)
            prepared += log.Count(std::string(n) + " frame");
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(first->preEvaluations, 1) << "an output without a source still hears OnPreEvaluate";
        // DestroySubgraph only queues the nodes; ProcessPendingDestruction frees them. The outputs
        // have to go as well, or the next case's output on root would no longer be the second in
        // the graph.
        graph->DestroyAllOutputs();
        graph->DestroySubgraph(root->GetHandle());
        graph->ProcessPendingDestruction();
    }
}

TEST_F(PlayableWalkTest, ADelayCountsDownInParentTimeThenTheChildPlays)
{
    RecordingPlayable* root = Node("root", 2.0);
    RecordingPlayable* child = Node("child");
    child->SetDelay(1.0);
    Link(child, root);
    Output(root);
    Frame(0.3);
    // Root's speed turns 0.3 into 0.6 of parent time, so the delay falls from 1.0 to 0.4. The next
    // 0.6 uses up that 0.4, and the remaining 0.2 is what the child advances.
    EXPECT_NEAR(child->GetDelay(), 0.4, 1e-9);
    EXPECT_EQ(child->GetTime(), 0.0);
    Frame(0.3);
    EXPECT_EQ(child->GetDelay(), 0.0);
    EXPECT_EQ(child->GetPlayState(), kPlayStatePlaying);
    EXPECT_NEAR(child->lastLocalDelta, 0.1, 1e-9);
    EXPECT_NEAR(child->GetTime(), 0.2, 1e-9) << "0.1 of local delta at effective speed 2";
    EXPECT_EQ(child->notified, (std::vector<int32_t>{kPlayStateDelayed, kPlayStatePlaying}));
    EXPECT_EQ(log.Count("child frame"), 1);
}

TEST_F(PlayableWalkTest, LeadTimePreparesDataBeforeTheDelayRunsOut)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* child = Node("child");
    child->SetDelay(1.0);
    child->SetLeadTime(0.5);
    Link(child, root);
    Output(root);
    std::vector<std::string> perFrame;
    for (int i = 0; i < 5; ++i)
    {
        // Cleared every round, so that the counts cover this frame alone.
        log.events.clear();
        Frame(0.3);
        perFrame.push_back(log.Count("child data") ? "data" : log.Count("child frame") ? "frame" : "-");
    }
    // Delay left: 0.7, 0.4, 0.1, then gone.
    EXPECT_EQ(perFrame, (std::vector<std::string>{"-", "data", "data", "frame", "frame"}));
}

TEST_F(PlayableWalkTest, APausedNodeStopsAndItsChildrenPauseOrStayDelayed)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* paused = Node("paused");
    RecordingPlayable* plain = Node("plain");
    RecordingPlayable* delayed = Node("delayed");
    paused->Pause();
    delayed->SetDelay(0.5);
    Link(paused, root);
    Link(plain, paused);
    Link(delayed, paused);
    Output(root);
    Frame(0.2);
    EXPECT_EQ(paused->GetTime(), 0.0);
    EXPECT_EQ(log.Count("paused frame"), 0);
    EXPECT_EQ(paused->notified, (std::vector<int32_t>{kPlayStatePaused}));
    // Nobody paused plain itself; it takes the state from its parent. The other child still has a
    // delay to run, so it reports Delayed instead.
    EXPECT_EQ(plain->notified, (std::vector<int32_t>{kPlayStatePaused}));
    EXPECT_EQ(delayed->notified, (std::vector<int32_t>{kPlayStateDelayed}));
    EXPECT_EQ(delayed->GetDelay(), 0.5) << "a paused parent passes no time down";
    EXPECT_EQ(plain->GetTime(), 0.0);
}

TEST_F(PlayableWalkTest, UnderADelayedParentANodePreparesDataAndDoesNotAdvance)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* delayed = Node("delayed");
    RecordingPlayable* leaf = Node("leaf");
    // Far longer than the two frames of 0.1, so the parent stays delayed throughout.
    delayed->SetDelay(10);
    Link(delayed, root);
    Link(leaf, delayed);
    Output(root);
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(log.Count("leaf data"), 2);
    EXPECT_EQ(log.Count("leaf frame"), 0);
    EXPECT_EQ(leaf->GetTime(), 0.0);
    // Data was prepared twice but the state was reported once, since it did not change in the
    // second frame.
    EXPECT_EQ(leaf->notified, (std::vector<int32_t>{kPlayStateDelayed}));
}

TEST_F(PlayableWalkTest, GraphStopNotifiesPausedOnceAndNotifiesGraphStopOnce)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* child = Node("child");
    Link(child, root);
    Output(root);
    // Start and stop are evaluations of their own kind, run here with a delta of 0.
    Frame(0, kEvaluationGraphStart);
    EXPECT_TRUE(child->HasFlag(kPlayableGraphStartNotified));
    EXPECT_EQ(child->notified, (std::vector<int32_t>{kPlayStatePlaying})) << "the first evaluation always notifies";
    Frame(0.1);
    EXPECT_EQ(child->notified.size(), 1u) << "no change, no notification";
    Frame(0, kEvaluationGraphStop);
    EXPECT_EQ(child->notified, (std::vector<int32_t>{kPlayStatePlaying, kPlayStatePaused}));
    EXPECT_TRUE(child->HasFlag(kPlayableGraphStopNotified));
    // Cleared by hand to show whether the second stop sets it again.
    child->SetFlag(kPlayableGraphStopNotified, false);
    Frame(0, kEvaluationGraphStop);
    EXPECT_EQ(child->notified.size(), 2u);
    EXPECT_FALSE(child->HasFlag(kPlayableGraphStopNotified)) << "no start since the last stop: no second graph-stop";
}

TEST_F(PlayableWalkTest, RecursionNoOutputsAndMissingSourcesAreReported)
{
    DirectorLogRecorder messages;
    Frame(0.1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], "PlayableGraph being evaluated with no outputs. Playables will not be updated");

    RecordingPlayable* root = Node("root");
    TestOutput* output = Output(root);
    TestOutput* empty = Output(nullptr);
    static PlayableGraph* s_Graph;
    // Assigned apart from the declaration, because a static's initializer runs only once and a
    // repeated test would keep the first graph.
    s_Graph = graph;
    root->onPrepareFrame = [](PlayableTraversalState&) { s_Graph->Evaluate(0, 0, 0.1); };
    messages.messages.clear();
    const uint64_t before = graph->GetFrameCounter();
    Frame(0.1);
    // The step of one comes from Frame itself.
    EXPECT_EQ(graph->GetFrameCounter(), before + 1) << "the nested evaluation leaves the counter";
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], "A PlayableGraph is being directly or indirectly evaluated recursively.");
    // The nested call gives up before it reaches the outputs, so each of them hears OnPreEvaluate
    // once, not twice.
    EXPECT_EQ(output->preEvaluations, 1);
    EXPECT_EQ(empty->preEvaluations, 1);
}

TEST_F(PlayableWalkTest, ANodeThatIsNotThreadSafeOnAWorkerSkipsItsSubtree)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* managed = Node("managed");
    RecordingPlayable* below = Node("below");
    Link(managed, root);
    Link(below, managed);
    Output(root);
    // Marking the graph as not thread-safe queues a command only while it plays. Play also
    // recomputes that flag from the nodes, so threadSafe is cleared afterwards, leaving the walk
    // to discover it. The start command is dropped to leave one command to check.
    graph->Play();
    TakeCommands();
    managed->threadSafe = false;
    Frame(0.1, kEvaluationUpdate, true);
    EXPECT_EQ(log.Count("root frame"), 1);
    EXPECT_EQ(log.Count("managed frame"), 0);
    EXPECT_EQ(log.Count("below frame"), 0);
    EXPECT_FALSE(graph->HasFlag(kGraphThreadSafe));
    dynamic_array<GraphCommand> commands = TakeCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, kGraphCommandClearThreadSafety);
    Frame(0.1);
    EXPECT_EQ(log.Count("below frame"), 1) << "the main thread walks it";
}

namespace
{
    // Callbacks are plain functions, so their results go into a global that the test clears first.
    // Other adds 100, so an entry tells both which callback ran and how many outputs it was given.
    std::vector<size_t> g_Calls;
    void CountOutputs(const dynamic_array<PlayableOutput*>& outputs) { g_Calls.push_back(outputs.size()); }
    void Other(const dynamic_array<PlayableOutput*>& outputs) { g_Calls.push_back(100 + outputs.size()); }
}

TEST_F(PlayableWalkTest, ExplicitEvaluationRunsStageCallbacksOncePerCallbackAndStage)
{
    RecordingPlayable* root = Node("root");
    TestOutput* a = Output(root);
    TestOutput* b = Output(root);
    a->stageCallbacks = {{&CountOutputs, 3}, {&Other, 1}};
    b->stageCallbacks = {{&CountOutputs, 3}};
    g_Calls.clear();
    const uint64_t before = graph->GetFrameCounter();
    graph->Evaluate(0, 48000, 0.1);
    // Stage 1 runs before stage 3 although a lists them the other way round. Other gets one
    // output, giving 101; CountOutputs is listed by both outputs but called once with the two of
    // them, giving 2.
    EXPECT_EQ(g_Calls, (std::vector<size_t>{101, 2}));
    // One call moves the counter by two and also takes the nodes through graph start, without a
    // call to Play.
    EXPECT_EQ(graph->GetFrameCounter(), before + 2);
    EXPECT_EQ(a->topologyChanges, 1) << "the new source's topology is flushed";
    EXPECT_TRUE(root->HasFlag(kPlayableGraphStartNotified));
    EXPECT_FALSE(root->HasFlag(kPlayableConnectionsChanged)) << "the walk reported the change";
}
