/*
 * Checks what a PlayableGraph does outside the walk: playing and stopping, thread safety, deferred
 * destruction, handles and notifications. Several operations change the graph at once and queue a
 * command for the rest, so a test performs them and compares the kinds of command left in the
 * shared queue. A destroyed node is cut off immediately but stays allocated until
 * ProcessPendingDestruction, which the tests call directly in place of the queued flush.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

namespace
{
    class PlayableGraphTest : public DirectorGraphTest
    {
    protected:
        // Reading empties the queue, so each check sees just the commands queued since the one
        // before.
        std::vector<GraphCommandKind> Commands()
        {
            std::vector<GraphCommandKind> kinds;
            for (const GraphCommand& c : TakeCommands())
                kinds.push_back(c.kind);
            return kinds;
        }

        RecordingPlayable* Node(const char* name) { return NewNode<RecordingPlayable>(graph, name, nullptr); }
    };

    // Lists of this type stand in parentheses inside EXPECT_EQ, because the preprocessor would
    // otherwise split them at their commas.
    typedef std::vector<GraphCommandKind> Kinds;
}

TEST_F(PlayableGraphTest, ANewGraphIsStoppedWithItsDefaults)
{
    EXPECT_FALSE(graph->HasFlag(kGraphPlaying));
    EXPECT_EQ(graph->GetTimeUpdateMode(), kGraphTimeAudioClock);
    EXPECT_EQ(graph->GetUpdateStage(), 2);
    EXPECT_EQ(graph->GetFrameCounter(), 0xDEADBEEFu);
    // Compared as a whole, so any further flag set on a new graph fails here.
    EXPECT_EQ(graph->GetFlags(), kGraphThreadSafe | kGraphTopologyChanged);
    EXPECT_EQ(graph->GetName(), "test");
    EXPECT_EQ(graph->GetNodeCount(), 0);
}

TEST_F(PlayableGraphTest, PlayStopAndTheTimeSourceQueueStartAndStop)
{
    graph->Play();
    // The repeated call finds the graph playing and queues nothing, hence a single start below.
    graph->Play();
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandStart}));
    graph->SetUpdateStage(5);
    EXPECT_EQ(graph->GetUpdateStage(), 2) << "ignored while playing";
    graph->Stop();
    graph->Stop();
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandStop}));
    graph->SetUpdateStage(5);
    EXPECT_EQ(graph->GetUpdateStage(), 5);

    graph->SetTimeUpdateMode(kGraphTimeManual);
    // The graph had already stopped, yet the switch to manual queues a stop of its own.
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandStop}));
    graph->Play();
    EXPECT_TRUE(graph->HasFlag(kGraphPlaying));
    EXPECT_TRUE(Commands().empty()) << "a manual graph is evaluated by hand";

    // Leaving Manual while Playing starts the graph: Play would do nothing.
    graph->SetTimeUpdateMode(kGraphTimeGameTime);
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandStart}));
}

TEST_F(PlayableGraphTest, PlayRecomputesThreadSafetyAndMarkingQueuesOnlyWhilePlaying)
{
    RecordingPlayable* node = Node("a");
    node->threadSafe = false;
    graph->Play();
    EXPECT_FALSE(graph->HasFlag(kGraphThreadSafe));
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandStart}));
    node->threadSafe = true;
    // Takes effect directly and queues nothing; the two commands expected below come from the
    // marking and the recheck.
    graph->RecomputeThreadSafety();
    EXPECT_TRUE(graph->HasFlag(kGraphThreadSafe));
    graph->MarkNotThreadSafe();
    // The flag is already cleared by the first call, so the second adds no command.
    graph->MarkNotThreadSafe();
    graph->RecheckThreadSafety();
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandClearThreadSafety, kGraphCommandRecheckThreadSafety}));
}

TEST_F(PlayableGraphTest, DestroyPlayableCutsAtOnceAndQueuesOneFlush)
{
    RecordingPlayable* a = Node("a");
    RecordingPlayable* b = Node("b");
    RecordingPlayable* c = Node("c");
    ASSERT_TRUE(Playable::Connect(b, a, -1, -1));
    ASSERT_TRUE(Playable::Connect(c, b, -1, -1));
    const HPlayable handle = b->GetHandle();
    graph->DestroyPlayable(handle);
    // A duplicate request: b is already queued, so there is neither a second entry nor a second
    // flush.
    graph->DestroyPlayable(handle);
    EXPECT_EQ(Commands(), (Kinds{kGraphCommandFlushDestroyedPlayables}));
    // Both neighbours lose their link to b at once, while b itself remains, flagged, until the
    // pending nodes are processed.
    EXPECT_EQ(a->GetInput(0).source, nullptr);
    EXPECT_EQ(c->GetOutput(0), nullptr);
    EXPECT_TRUE(b->HasFlag(kPlayableQueuedForDestruction));

    graph->ProcessPendingDestruction();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(graph->GetNodeCount(), 2);
    EXPECT_TRUE(graph->GetPendingDestruction().empty());
}

TEST_F(PlayableGraphTest, DestroySubgraphQueuesInPostOrderSkippingQueuedNodes)
{
    RecordingPlayable* a = Node("a");
    RecordingPlayable* b = Node("b");
    RecordingPlayable* c = Node("c");
    RecordingPlayable* d = Node("d");
    RecordingPlayable* top = Node("top");
    ASSERT_TRUE(Playable::Connect(a, top, -1, -1));
    ASSERT_TRUE(Playable::Connect(b, a, -1, -1));
    ASSERT_TRUE(Playable::Connect(c, b, -1, -1));
    ASSERT_TRUE(Playable::Connect(d, a, -1, -1));
    // Queued first, so d takes index 0 of the pending list and must not be added again with its
    // former parent a.
    graph->DestroyPlayable(d->GetHandle());
    TakeCommands();

    graph->DestroySubgraph(a->GetHandle());
    const dynamic_array<HPlayable>& pending = graph->GetPendingDestruction();
    // The order is d, c, b, a: after d, each node follows the inputs that feed it. Top is above a
    // and is not touched, which leaves it as the one remaining node.
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[1].Resolve(), c);
    EXPECT_EQ(pending[2].Resolve(), b);
    EXPECT_EQ(pending[3].Resolve(), a);
    EXPECT_EQ(top->GetInput(0).source, nullptr);
    EXPECT_TRUE(Commands().empty()) << "the flush queued for d covers them";
    graph->ProcessPendingDestruction();
    EXPECT_EQ(graph->GetNodeCount(), 1);
}

TEST_F(PlayableGraphTest, OutputsTestTheTypeTagAndLoseADestroyedSourceAtTheFlush)
{
    TestOutput* animation = NewOutput(graph, 0);
    TestOutput* other = NewOutput(graph, 5);
    RecordingPlayable* any = NewNode<RecordingPlayable>(graph, "any", nullptr, 3);
    RecordingPlayable* tagged = NewNode<RecordingPlayable>(graph, "tagged", nullptr, 0);
    // Tag 3 is taken by both outputs although neither was created with 3. Tag 0 is taken by the
    // output created with 0 and refused by the one created with 5.
    EXPECT_TRUE(animation->SetSourcePlayable(any));
    EXPECT_TRUE(other->SetSourcePlayable(any));
    EXPECT_TRUE(other->IsTopologyDirty());
    EXPECT_FALSE(other->SetSourcePlayable(tagged));
    // A refused node leaves the former source in place.
    EXPECT_EQ(other->GetSource().Resolve(), any);
    EXPECT_TRUE(animation->SetSourcePlayable(tagged));

    graph->DestroyPlayable(tagged->GetHandle());
    EXPECT_EQ(ResolvePlayableHandle(*animation), nullptr) << "queued for destruction";
    // The unchecked lookup still reaches the queued node, which the checked one already hides.
    EXPECT_EQ(GetSourcePlayableUnchecked(*animation), tagged);
    const int setsBefore = animation->sourceSets;
    graph->ProcessPendingDestruction();
    // The flush clears the source through the virtual setter, once, and leaves the output with
    // another source alone.
    EXPECT_EQ(animation->sourceSets, setsBefore + 1);
    EXPECT_EQ(animation->GetSource().node, nullptr);
    EXPECT_EQ(other->GetSource().Resolve(), any);
}

TEST_F(PlayableGraphTest, DestroyPlayableGraphInvalidatesItsHandlesAtOnce)
{
    RecordingPlayable* node = Node("a");
    TestOutput* output = NewOutput(graph);
    const HPlayable nodeHandle = node->GetHandle();
    const HPlayableOutput outputHandle = output->GetHandle();
    const HPlayableGraph old = graph->GetHandle();
    DestroyPlayableGraph(old);
    EXPECT_FALSE(old.IsValid());
    dynamic_array<GraphCommand> commands = TakeCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, kGraphCommandDestroy);
    // The command's handle still resolves although the copy taken before the destruction no longer
    // does.
    EXPECT_EQ(commands[0].graph.Resolve(), graph) << "only the queued command reaches the graph";

    DestroyPlayableGraph(old);
    EXPECT_TRUE(TakeCommands().empty());
    // The test acts on the queued command itself. The pointer must then be cleared, or TearDown
    // would destroy the graph a second time.
    PlayableGraph::DestroyNow(commands[0].graph.Resolve());
    graph = nullptr;
    EXPECT_FALSE(nodeHandle.IsValid());
    EXPECT_FALSE(outputHandle.IsValid());
    EXPECT_FALSE(commands[0].graph.IsValid());
}

TEST_F(PlayableGraphTest, EveryOperationGivenAnInvalidHandleDoesNothing)
{
    RecordingPlayable* node = Node("a");
    // The node pointer is a live one, so only the version can give this handle away as stale. The
    // default-constructed handles below cover the empty case.
    const HPlayable stale{node->GetHandle().node, node->GetHandle().version + 2};
    graph->DestroyPlayable(stale);
    graph->DestroySubgraph(stale);
    graph->QueuePlayableDestruction(stale);
    graph->DestroyPlayable(HPlayable());
    DestroyPlayableGraph(HPlayableGraph());
    EvaluatePlayableGraphByHandle(HPlayableGraph(), 0, 0, 0.1);
    EXPECT_TRUE(graph->GetPendingDestruction().empty());
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(node->HasFlag(kPlayableQueuedForDestruction));
}

TEST_F(PlayableGraphTest, ReceiversOfCollectedObjectsAreRemovedAndNotificationsEmptied)
{
    TestOutput* output = NewOutput(graph);
    mrt::Ref<mrt::String> kept = mrt::String::FromUtf8("kept");
    {
        // This reference ends with the block, and a weak handle does not keep the string alive, so
        // its receiver has no object left at delivery.
        mrt::Ref<mrt::String> collected = mrt::String::FromUtf8("collected");
        output->AddReceiver(collected.Get(), GCHANDLE_WEAK, nullptr);
    }
    mrt::Ref<mrt::String> notification = mrt::String::FromUtf8("n");
    output->QueueNotification(HPlayable(), notification.Get(), nullptr);
    EXPECT_TRUE(graph->HasFlag(kGraphNotificationsPending));
    output->AddReceiver(kept.Get(), GCHANDLE_STRONG_CACHED, nullptr);
    // The queue and the pending flag are cleared even though no receiver here has a method to
    // call.
    graph->DeliverNotifications();
    EXPECT_EQ(output->GetReceiverCount(), 1u) << "a live receiver keeps its place; one without a method hears nothing";
    EXPECT_EQ(output->GetQueuedNotificationCount(), 0u);
    EXPECT_FALSE(graph->HasFlag(kGraphNotificationsPending));
}
