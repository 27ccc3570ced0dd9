/*
 * Tests how the director manager starts, evaluates, pauses and drops playable graphs. Most tests
 * build graphs with NewGraph, queue commands through Play and Stop, let ProcessGraphCommands carry
 * them out and then run stages by number; the last two go through the installed player loop
 * callbacks instead. Each KindOutput records its evaluations and StageCallback records the size of
 * each output group it is given, and the tests compare these records. The manager and the command
 * queue are shared by the whole process, so the fixture has to clean up around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"
#include "Runtime/Jobs/JobQueue.h"

namespace DirectorManagerTestsFile
{
    // What each evaluation of an output was: its kind, its delta, and
    // whether it ran in a job.
    struct Evaluation
    {
        int32_t kind;
        double delta;
        bool onWorker;
    };

    // Records each evaluation before calling the hook, so a hook that queues further commands
    // finds its own evaluation already counted. An empty hook is skipped.
    class KindOutput : public TestOutput
    {
    public:
        using TestOutput::TestOutput;
        void OnPreEvaluate(const PlayableFrameData& frame) override
        {
            evaluations.push_back({frame.evaluationKind, frame.deltaTime, frame.onWorkerThread != 0});
            if (onEvaluate)
                onEvaluate(frame.evaluationKind);
        }
        std::vector<int32_t> Kinds() const
        {
            std::vector<int32_t> kinds;
            for (const Evaluation& e : evaluations)
                kinds.push_back(e.kind);
            return kinds;
        }
        std::vector<Evaluation> evaluations;
        std::function<void(int32_t)> onEvaluate;
    };

    class PausablePlayable : public RecordingPlayable
    {
    public:
        using RecordingPlayable::RecordingPlayable;
        void SetApplicationPaused(bool paused) override { pauses.push_back(paused); }
        std::vector<bool> pauses;
    };

    // Outlives a single test, so SetUp clears it. Each element is one call, and its value is the
    // number of outputs handed over in that call.
    std::vector<size_t> s_CallbackCalls;
    void StageCallback(const dynamic_array<PlayableOutput*>& outputs) { s_CallbackCalls.push_back(outputs.size()); }

    bool s_RenderImageAllowed = false;
    bool RenderImageAllowed() { return s_RenderImageAllowed; }

    // Owns the graphs made by NewGraph and destroys them after the test. A test that frees a graph
    // itself must first take it out of graphs, or TearDown would destroy it a second time.
    class DirectorManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Commands left in the queue by earlier code would otherwise run in this test's first
            // pass.
            TakeCommands();
            s_CallbackCalls.clear();
        }
        void TearDown() override
        {
            for (PlayableGraph* g : graphs)
            {
                // What a test's hooks captured is gone by now.
                for (PlayableOutput* o : g->GetOutputs())
                    static_cast<KindOutput*>(o)->onEvaluate = nullptr;
                PlayableGraph::DestroyNow(g);
            }
            TakeCommands();
            // Comes last, when the test's graphs are gone, so that the rebuilt lists do not name
            // them.
            Manager().RebuildStageRegistrations();
        }
        static DirectorManager& Manager() { return GetDirectorManager(); }

        // A graph with one output over one node, in the given stage and time mode.
        KindOutput* NewGraph(int32_t stage = 2, int32_t timeMode = kGraphTimeGameTime, PausablePlayable** nodeOut = nullptr)
        {
            PlayableGraph* graph = PlayableGraph::Create("managed");
            graphs.push_back(graph);
            graph->SetUpdateStage(stage);
            graph->SetTimeUpdateMode(timeMode);
            PausablePlayable* node = NewNode<PausablePlayable>(graph, "root", nullptr);
            KindOutput* output = new (AllocateWithLabel(sizeof(KindOutput), kMemDirector, 16)) KindOutput(graph);
            graph->AddOutput(output);
            output->SetSourcePlayable(node);
            if (nodeOut != nullptr)
                *nodeOut = node;
            return output;
        }
        static bool Lists(const DirectorGraphList& list, PlayableGraph* graph)
        {
            for (PlayableGraph* g : list)
                if (g == graph)
                    return true;
            return false;
        }

        std::vector<PlayableGraph*> graphs;
    };

    typedef std::vector<int32_t> Kinds;

TEST_F(DirectorManagerTest, AGraphStartedAndStoppedBeforeItsStageSeesStartThenStopAndNoUpdate)
{
    KindOutput* output = NewGraph();
    PlayableGraph* graph = output->GetGraph();
    EXPECT_TRUE(Lists(Manager().GetStoppedGraphs(), graph)) << "a new graph is a stopped one";
    // Both commands are queued before the first pass. The output must still see both, in order,
    // and preparing every stage afterwards must add no update.
    graph->Play();
    graph->Stop();
    Manager().ProcessGraphCommands();
    for (int32_t stage = 0; stage < kPlayableGraphStageCount; ++stage)
        Manager().PrepareStage(stage);
    EXPECT_EQ(output->Kinds(), (Kinds{kEvaluationGraphStart, kEvaluationGraphStop}));
    EXPECT_TRUE(Lists(Manager().GetStoppedGraphs(), graph));
    EXPECT_FALSE(Lists(Manager().GetPlayingGraphs(), graph));
}

TEST_F(DirectorManagerTest, APlayingGraphIsEvaluatedOnlyInItsStageWithItsTimeSourcesDelta)
{
    struct Case
    {
        // The expected deltas are float literals widened to double on purpose. SampleTime takes
        // the same floats, and 0.1f widened is about 0.1000000015, which would not compare equal
        // to the double 0.1.
        int32_t mode;
        double delta;
    };
    // No audio module here: an audio-clock graph does not advance.
    const Case cases[] = {{kGraphTimeGameTime, 0.1f}, {kGraphTimeUnscaledGameTime, 0.25f}, {kGraphTimeAudioClock, 0.0}};
    std::vector<KindOutput*> outputs;
    for (const Case& c : cases)
    {
        outputs.push_back(NewGraph(2, c.mode));
        outputs.back()->GetGraph()->Play();
    }
    Manager().ProcessGraphCommands();
    Manager().SampleTime(0.1f, 0.25f, 0.4f);
    EXPECT_EQ(Manager().GetTimeSample(false).timeScale, 0.4f);
    for (int32_t stage = 0; stage < kPlayableGraphStageCount; ++stage)
        Manager().PrepareStage(stage);
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        // Every stage was prepared, yet there is just one update, so only the graph's own stage
        // evaluated it. The assert also guards the index 1 below, since entry 0 is the graph
        // start.
        ASSERT_EQ(outputs[i]->Kinds(), (Kinds{kEvaluationGraphStart, kEvaluationUpdate})) << i;
        EXPECT_DOUBLE_EQ(outputs[i]->evaluations[1].delta, cases[i].delta) << i;
    }
}

TEST_F(DirectorManagerTest, CommandsQueuedByCommandsRunInTheNextPassAndAfterTenPassesWaitWithAWarning)
{
    KindOutput* output = NewGraph();
    PlayableGraph* graph = output->GetGraph();
    // Every start stops the graph and every stop starts it again: each pass
    // queues the next pass's command.
    int toggles = 0;
    output->onEvaluate = [&](int32_t kind) {
        // Ends the chain. Evaluations 1 to 11 each queue a command, and the twelfth queues none.
        if (++toggles > 11)
            return;
        if (kind == kEvaluationGraphStart)
            graph->Stop();
        else if (kind == kEvaluationGraphStop)
            graph->Play();
    };
    graph->Play();
    DirectorLogRecorder log;
    // Passes 1 to 10 run one command each and the tenth queues another. The second call runs that
    // one as evaluation 11, a start like every odd one, which queues the stop seen as evaluation
    // 12; nothing is left after that.
    Manager().ProcessGraphCommands();
    EXPECT_EQ(output->evaluations.size(), 10u) << "ten passes, one command each";
    EXPECT_TRUE(GetDirectorPools().HasCommands()) << "the tenth pass's command waits";
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), DirectorManager::kPendingCommandsWarning), 1);
    Manager().ProcessGraphCommands();
    EXPECT_EQ(output->evaluations.size(), 12u) << "the next call runs it first";
    EXPECT_EQ(output->evaluations[10].kind, kEvaluationGraphStart);
    EXPECT_FALSE(GetDirectorPools().HasCommands());
}

TEST_F(DirectorManagerTest, OneCallbackGroupPerCallbackAndStageHoldsTheOutputsOfEveryPlayingGraph)
{
    KindOutput* a = NewGraph();
    KindOutput* b = NewGraph();
    KindOutput* stopped = NewGraph();
    // All three outputs name the same function and stage, which is what puts them into one group.
    // The third graph is never played, so its output must stay out.
    for (KindOutput* o : {a, b, stopped})
        o->stageCallbacks.push_back({&StageCallback, 3});
    a->GetGraph()->Play();
    b->GetGraph()->Play();
    Manager().ProcessGraphCommands();
    ASSERT_EQ(Manager().GetCallbackGroups(3).size(), 1u);
    EXPECT_EQ(Manager().GetCallbackGroups(3)[0].outputs.size(), 2u);
    // The graphs belong to stage 2 but the callback to stage 3. One entry with the value 2 means a
    // single call with both outputs, and no second call from stage 2.
    Manager().ProcessStage(3);
    Manager().ProcessStage(2);
    EXPECT_EQ(s_CallbackCalls, (std::vector<size_t>{2}));
}

// A playing graph freed between frames (its animator's object destroyed by
// a script) leaves no registration or callback output behind: the next
// stage hands out only the outputs of graphs that still exist.
TEST_F(DirectorManagerTest, APlayingGraphFreedBetweenStagesLeavesNoOutputBehind)
{
    KindOutput* kept = NewGraph();
    KindOutput* freed = NewGraph();
    for (KindOutput* o : {kept, freed})
    {
        o->stageCallbacks.push_back({&StageCallback, 3});
        o->GetGraph()->Play();
    }
    Manager().ProcessGraphCommands();
    ASSERT_EQ(Manager().GetCallbackGroups(3)[0].outputs.size(), 2u);
    // The graph pointer is fetched first because freed must not be used once the graph is
    // destroyed.
    PlayableGraph* graph = freed->GetGraph();
    graphs.erase(std::find(graphs.begin(), graphs.end(), graph));
    PlayableGraph::DestroyNow(graph);
    // No command pass is requested in between: the stage calls themselves must cope with the
    // destroyed graph.
    Manager().PrepareStage(3);
    Manager().ProcessStage(3);
    EXPECT_EQ(s_CallbackCalls, (std::vector<size_t>{1}));
    // The two lists are added together because the test does not care whether the remaining graph
    // is registered for workers or for the main thread.
    ASSERT_EQ(Manager().GetRegistrations(2, false).size() + Manager().GetRegistrations(2, true).size(), 1u);
    EXPECT_EQ(Manager().GetCallbackGroups(3)[0].outputs[0], kept);
}

TEST_F(DirectorManagerTest, AThreadSafeGraphThatMeetsAnUnsafeNodeBecomesAMainThreadGraph)
{
    CreateJobSystem();
    PausablePlayable* node = nullptr;
    KindOutput* output = NewGraph(2, kGraphTimeGameTime, &node);
    PlayableGraph* graph = output->GetGraph();
    graph->Play();
    Manager().ProcessGraphCommands();
    ASSERT_EQ(Manager().GetRegistrations(2, true).size(), 1u);
    node->threadSafe = false; // as when a managed behaviour is attached
    // The graph is still registered for workers, so this evaluation runs in a job even though the
    // node has changed. The next command pass moves the registration, and the evaluation after it
    // runs on the main thread.
    Manager().PrepareStage(2);
    EXPECT_TRUE(output->evaluations.back().onWorker);
    Manager().ProcessGraphCommands();
    EXPECT_TRUE(Manager().GetRegistrations(2, true).empty());
    ASSERT_EQ(Manager().GetRegistrations(2, false).size(), 1u);
    Manager().PrepareStage(2);
    EXPECT_FALSE(output->evaluations.back().onWorker);
    DestroyJobSystem();
}

TEST_F(DirectorManagerTest, SixteenThreadSafeGraphsEvaluateInJobsFrameAfterFrame)
{
    CreateJobSystem();
    std::vector<KindOutput*> outputs;
    for (int i = 0; i < 16; ++i)
    {
        outputs.push_back(NewGraph());
        outputs.back()->GetGraph()->Play();
    }
    Manager().ProcessGraphCommands();
    ASSERT_EQ(Manager().GetRegistrations(2, true).size(), 16u);
    for (int frame = 0; frame < 100; ++frame)
    {
        // A scaled and an unscaled delta of equal size with scale 1 keep the frames alike; only
        // the number of evaluations matters here.
        Manager().SampleTime(0.02f, 0.02f, 1.0f);
        Manager().PrepareStage(2);
        Manager().ProcessStage(2);
    }
    // One graph start and 100 updates make 101. Each output appends to its own vector, so the
    // graphs' jobs share no record.
    for (KindOutput* o : outputs)
        EXPECT_EQ(o->evaluations.size(), 101u);
    DestroyJobSystem();
}

TEST_F(DirectorManagerTest, PausingTellsEveryNodeOfThePlayingGraphsAndResumingRestartsTheAudioClock)
{
    PausablePlayable* playing = nullptr;
    PausablePlayable* stopped = nullptr;
    NewGraph(2, kGraphTimeGameTime, &playing)->GetGraph()->Play();
    // Never played, so its node must hear nothing of the pause. The result can be dropped because
    // the fixture holds the graph.
    NewGraph(2, kGraphTimeGameTime, &stopped);
    Manager().ProcessGraphCommands();
    // Nonzero positions in both samples make the reset visible: they must survive the pause and
    // turn to 0 on resuming.
    Manager().GetTimeSample(false).smoothedAudioPosition = 500;
    Manager().GetTimeSample(true).gameTimeAudioPosition = 700;
    Manager().SetApplicationPaused(true);
    EXPECT_TRUE(Manager().IsApplicationPaused());
    EXPECT_EQ(Manager().GetTimeSample(false).smoothedAudioPosition, 500u) << "pausing keeps the clock";
    Manager().SetApplicationPaused(false);
    EXPECT_EQ(playing->pauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(stopped->pauses.empty());
    EXPECT_EQ(Manager().GetTimeSample(false).smoothedAudioPosition, 0u);
    EXPECT_EQ(Manager().GetTimeSample(true).gameTimeAudioPosition, 0u);
}

TEST_F(DirectorManagerTest, TheImageStageRunsOnlyWhileTheFrameMayDraw)
{
    // The function is handed over once, and the installed callback must ask it on each call, since
    // the flag changes below without a new install.
    InstallDirectorPlayerLoop(&RenderImageAllowed);
    KindOutput* output = NewGraph(6);
    output->GetGraph()->Play();
    const PlayerLoopSystemCallback renderImage = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex("PostLateUpdate/DirectorRenderImage"));
    ASSERT_NE(renderImage, nullptr);
    s_RenderImageAllowed = false;
    renderImage();
    EXPECT_TRUE(output->evaluations.empty()) << "not even the commands run";
    s_RenderImageAllowed = true;
    // The start command waited while drawing was not allowed. This one call carries it out and
    // evaluates the graph as well.
    renderImage();
    EXPECT_EQ(output->Kinds(), (Kinds{kEvaluationGraphStart, kEvaluationUpdate}));
    RemoveDirectorPlayerLoop();
    EXPECT_EQ(GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex("PostLateUpdate/DirectorRenderImage")), nullptr);
}

// The loop's stage calls with nothing registered return at once; a graph
// played since the last call is taken up by the next stage's own call, and
// each stage runs only its own graphs and callback groups.
TEST_F(DirectorManagerTest, TheLoopsStageCallsRunOnlyWhatTheirStageHolds)
{
    InstallDirectorPlayerLoop(&RenderImageAllowed);
    // The assert needs a lambda that returns nothing. It leaves only the lambda, so a missing
    // system is reported and its null callback is not called.
    const auto run = [](const char* system) {
        const PlayerLoopSystemCallback callback = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(system));
        ASSERT_NE(callback, nullptr) << system;
        callback();
    };
    // Runs with nothing registered for its stage and must leave no trace.
    run("FixedUpdate/DirectorFixedUpdate");
    EXPECT_TRUE(s_CallbackCalls.empty());

    KindOutput* output = NewGraph(2);
    output->stageCallbacks.push_back({&StageCallback, 3});
    output->GetGraph()->Play();
    // The call of another stage still carries out the waiting start command, but the update has to
    // wait for the Update system.
    run("FixedUpdate/DirectorFixedUpdate");
    EXPECT_EQ(output->Kinds(), (Kinds{kEvaluationGraphStart})) << "started by the first call, evaluated only in its stage";
    run("Update/DirectorUpdate");
    EXPECT_EQ(output->Kinds(), (Kinds{kEvaluationGraphStart, kEvaluationUpdate}));
    EXPECT_TRUE(s_CallbackCalls.empty());
    run("PreLateUpdate/DirectorUpdateAnimationBegin");
    EXPECT_EQ(s_CallbackCalls, (std::vector<size_t>{1})) << "the callback group of another stage than the graph's";
    EXPECT_EQ(output->Kinds().size(), 2u);

    output->GetGraph()->Stop();
    // Takes up the stop before evaluating, so the record ends with the stop and gains no further
    // update.
    run("Update/DirectorUpdate");
    run("PreLateUpdate/DirectorUpdateAnimationBegin");
    EXPECT_EQ(output->Kinds(), (Kinds{kEvaluationGraphStart, kEvaluationUpdate, kEvaluationGraphStop}));
    EXPECT_EQ(s_CallbackCalls.size(), 1u) << "a stopped graph's outputs leave the groups";
    RemoveDirectorPlayerLoop();
}
}
