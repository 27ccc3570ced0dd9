/*
 * Tests nodes that belong to no graph: their defaults, connections, refused arguments, time
 * advance, delay and the moment their handles go stale. Connections are made one-sided, through
 * ConnectInput and ConnectOutput, or on both ends through Playable::Connect, and the tests of the
 * latter read both nodes. Refusals show up as a false result, as a message caught by
 * DirectorLogRecorder or as a thrown ArgumentException, depending on the call. NativeNode deletes
 * its node at scope end, while the handle test deletes by hand because it looks at handles after
 * the deletion.
 */
#include "Runtime/Director/Core/Playable.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

namespace
{
    // Accepts a plain function pointer, so the lambdas passed in cannot capture and get the node
    // as their argument. A call that does not throw gives a placeholder text, which then fails the
    // comparison.
    std::string ArgumentMessage(void (*call)(Playable&), Playable& node)
    {
        try
        {
            call(node);
        }
        catch (const mrt::ArgumentException::Throwable& e)
        {
            return e.Get()->GetMessage()->ToUtf8();
        }
        return "<no exception>";
    }

    // Owns its node and deletes it at scope end. It must not be copied, since both copies would
    // delete the same node.
    struct NativeNode
    {
        RecordingPlayable* node = NewNode<RecordingPlayable>(nullptr, "n", nullptr);
        ~NativeNode() { DeleteNode(node); }
        RecordingPlayable* operator->() { return node; }
    };
}

TEST(Playable, ANewNodeHasOneEmptyOutputAndTheDefaultTimeLine)
{
    NativeNode n;
    EXPECT_EQ(n->GetInputCount(), 0);
    ASSERT_EQ(n->GetOutputCount(), 1);
    EXPECT_EQ(n->GetOutput(0), nullptr);
    EXPECT_EQ(n->GetTime(), 0.0);
    EXPECT_EQ(n->GetDuration(), DBL_MAX);
    EXPECT_EQ(n->GetDuration(), 1.7976931348623157e308);
    EXPECT_EQ(n->GetSpeed(), 1.0);
    EXPECT_EQ(n->GetPlayState(), kPlayStatePlaying);
    EXPECT_EQ(n->GetFlags(), uint32_t(kPlayableConnectionsChanged));
    EXPECT_EQ(n->GetTimeWrapMode(), kTimeWrapStopAtEnd);
    // All 64 bits are set instead of none, so a frame numbered 0 still differs from it.
    EXPECT_EQ(n->m_LastVisitedFrame, ~uint64_t(0));
    EXPECT_EQ(n->m_LastNotifiedPlayState, -1);
    EXPECT_TRUE(n->IsThreadSafe());
    EXPECT_EQ(n->GetSizeClass(), 0);
}

TEST(Playable, ConnectInputAppendsReplacesAndGrowsTheRecord)
{
    NativeNode mix, a, b;
    // Input port -1 appends a new entry, and output port -1 is stored as 0. A fresh connection
    // starts with weight 1.
    ASSERT_TRUE(mix->ConnectInput(a.node, -1, -1));
    EXPECT_EQ(mix->GetInput(0).weight, 1.0f);
    EXPECT_EQ(mix->GetInput(0).source, a.node);
    EXPECT_EQ(mix->GetInput(0).sourceOutputPort, 0);

    mix->SetInputWeight(0, 0.25f);
    ASSERT_TRUE(mix->ConnectInput(b.node, 0, 2));
    EXPECT_EQ(mix->GetInput(0).source, b.node);
    EXPECT_EQ(mix->GetInput(0).sourceOutputPort, 2);
    EXPECT_EQ(mix->GetInput(0).weight, 0.25f) << "connecting into an existing input keeps its weight";

    // A null source still takes up an entry, so these two calls bring the count from 1 to 3.
    mix->ConnectInput(nullptr, -1, -1);
    mix->ConnectInput(nullptr, -1, -1);
    DirectorLogRecorder log;
    // Only inputs 0 to 2 exist. An input port that is missing is refused by the result alone,
    // whereas a missing output port also logs a message.
    EXPECT_FALSE(mix->ConnectInput(a.node, 5, 0));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(mix->GetSizeClass(), 0);
    // Three entries still fit size class 0; the fourth moves the record to class 1, which has room
    // for 8.
    ASSERT_TRUE(mix->ConnectInput(a.node, -1, -1));
    EXPECT_EQ(mix->GetSizeClass(), 1);
    EXPECT_EQ(mix->GetInputCapacity(), 8u);
    EXPECT_EQ(mix->GetInputCount(), 4);
    EXPECT_EQ(mix->GetInput(0).source, b.node) << "the grown record holds the same entries";
}

TEST(Playable, ConnectOutputRefusesOccupiedAndMissingPorts)
{
    NativeNode n, d;
    DirectorLogRecorder log;
    // The first call takes the single output a new node has. The second finds it occupied and the
    // third names a port that does not exist; the count of two messages also shows that the
    // successful call logs nothing.
    EXPECT_TRUE(n->ConnectOutput(d.node, 0));
    EXPECT_FALSE(n->ConnectOutput(d.node, 0));
    EXPECT_FALSE(n->ConnectOutput(d.node, 1));
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0],
              "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first");
    EXPECT_EQ(log.messages[1], "attempting to explicitely set an output connection to a non-existing port");
}

TEST(Playable, WeightsLeadTimeCountsAndDisconnectsGuardTheirArguments)
{
    NativeNode n;
    n->SetInputCount(2);
    EXPECT_EQ(n->GetInputWeight(0), 0.0f) << "new entries are all zero";
    n->SetInputWeight(1, 0.5f);
    // Neither this write nor the next one lands: a negative weight is refused, and index 2 is past
    // the two inputs.
    n->SetInputWeight(1, -0.5f);
    n->SetInputWeight(2, 0.7f);
    EXPECT_EQ(n->GetInputWeight(1), 0.5f);
    // A missing input reads as -1, which cannot be mistaken for a weight set through
    // SetInputWeight because that refuses negative values.
    EXPECT_EQ(n->GetInputWeight(7), -1.0f);
    EXPECT_EQ(n->GetInputWeight(-1), -1.0f);

    DirectorLogRecorder log;
    n->SetLeadTime(-1);
    EXPECT_EQ(n->GetLeadTime(), 0.0f);
    n->DisconnectInput(2);
    n->DisconnectOutput(-1);
    Playable::DisconnectInputAndSource(n.node, 9);
    const std::vector<std::string> expected = {"Can't set a negative lead time (-1.00), value clamped to 0.0f.",
                                               "Attempt to disconnect invalid input (2)",
                                               "Attempt to disconnect invalid output (-1)",
                                               "Attempt to disconnect invalid input (9)"};
    EXPECT_EQ(log.messages, expected);

    // Negative counts throw where the bad ports above were logged, and both counts stay as they
    // were, at 2 and 1.
    EXPECT_EQ(ArgumentMessage([](Playable& p) { p.SetInputCount(-1); }, *n.node),
              "Playable Input Count cannot be a negative number.");
    EXPECT_EQ(ArgumentMessage([](Playable& p) { p.SetOutputCount(-3); }, *n.node),
              "Playable Output Count cannot be a negative number.");
    EXPECT_EQ(n->GetInputCount(), 2);
    EXPECT_EQ(n->GetOutputCount(), 1);
}

TEST(Playable, DroppedInputsAndOutputsLetGoOfTheirOtherEnd)
{
    // A source keeping a port that names a dropped input would point at a
    // node that may be freed later.
    NativeNode mix, a, b, d;
    ASSERT_TRUE(Playable::Connect(a.node, mix.node, -1, -1));
    ASSERT_TRUE(Playable::Connect(b.node, mix.node, -1, -1));
    // Drops input 1, the one b feeds. The output of b has to be emptied, while a still feeds input
    // 0 and keeps its connection.
    mix->SetInputCount(1);
    EXPECT_EQ(a->GetOutput(0), mix.node);
    EXPECT_EQ(b->GetOutput(0), nullptr);

    ASSERT_TRUE(Playable::Connect(mix.node, d.node, 0, -1));
    // The same rule from the other side: the input of d that named mix loses its source, and its
    // port goes to -1.
    mix->SetOutputCount(0);
    EXPECT_EQ(d->GetInput(0).source, nullptr);
    EXPECT_EQ(d->GetInput(0).sourceOutputPort, -1);
}

TEST(Playable, AdvanceTimeWrapsByMode)
{
    struct Case
    {
        int32_t mode;
        double duration;
        double expected;
        uint32_t flag;
    };
    // Each row moves from 1.5 to 2.5 before wrapping. A loop of length 2 leaves 2.5 - 2 = 0.5, and
    // a loop of length 0 gives 0, where a plain remainder would be NaN. Hold and stop both end at
    // 2.0 and differ only in their flag, and the unknown mode 7 does not wrap at all.
    const Case cases[] = {
        {kTimeWrapLoop, 2, 0.5, kPlayableLooped},
        {kTimeWrapLoop, 0, 0.0, kPlayableLooped},
        {kTimeWrapHold, 2, 2.0, kPlayableHeldAtEnd},
        {kTimeWrapStopAtEnd, 2, 2.0, kPlayableDone},
        {7, 2, 2.5, 0},
    };
    for (const Case& c : cases)
    {
        NativeNode n;
        n->SetTimeWrapMode(c.mode);
        n->SetDuration(c.duration);
        n->SetTime(1.5);
        // The advance after SetTime keeps the set time, so this one uses that up. Without it the
        // next call would leave the time at 1.5 instead of adding 1.
        n->AdvanceTime(0);
        n->AdvanceTime(1);
        EXPECT_EQ(n->GetTime(), c.expected) << "mode " << c.mode << " duration " << c.duration;
        EXPECT_EQ(n->GetPreviousTime(), 1.5);
        const uint32_t wrapFlags = kPlayableLooped | kPlayableHeldAtEnd | kPlayableDone;
        EXPECT_EQ(n->GetFlags() & wrapFlags, c.flag) << "mode " << c.mode;
        EXPECT_TRUE(n->HasFlag(kPlayableAdvancedNormally));
    }
}

TEST(Playable, AnExplicitTimeWinsOverTheNextAdvance)
{
    NativeNode n;
    n->AdvanceTime(1);
    n->SetTime(3);
    // Takes the set time as it stands, without adding the delta, and keeps 1.0 as the previous
    // time. This holds for one advance: the next gives 3 + 1 = 4 and sets the flag again.
    n->AdvanceTime(1);
    EXPECT_EQ(n->GetTime(), 3.0);
    EXPECT_EQ(n->GetPreviousTime(), 1.0);
    EXPECT_FALSE(n->HasFlag(kPlayableAdvancedNormally));
    n->AdvanceTime(1);
    EXPECT_EQ(n->GetTime(), 4.0);
    EXPECT_TRUE(n->HasFlag(kPlayableAdvancedNormally));
}

TEST(Playable, CountDownDelayKeepsWhatIsLeftOrHandsOnTheRest)
{
    struct Case
    {
        double localDelta;
        double delayAfter;
        double result;
        NodePlayState state;
    };
    // With a delay of 0.5, a delta of 0.2 leaves 0.3 to wait and no time to play. A delta of 0.7
    // uses up the delay and returns the remaining 0.2, so the node starts within the same frame.
    const Case cases[] = {{0.2, 0.3, 0.0, kPlayStateDelayed}, {0.7, 0.0, 0.2, kPlayStatePlaying}};
    for (const Case& c : cases)
    {
        NativeNode n;
        // A new node is already playing; paused, it starts in neither of the two expected states.
        n->Pause();
        n->SetDelay(0.5);
        PlayableFrameData f;
        PlayableTraversalState t{&f, n.node, nullptr, 0, 0, c.localDelta, 1.0f, false};
        // 0.7 - 0.5 is not exact in binary, hence the tolerance.
        EXPECT_NEAR(CountDownDelay(*n.node, t), c.result, 1e-12);
        EXPECT_NEAR(n->GetDelay(), c.delayAfter, 1e-12);
        EXPECT_EQ(n->GetPlayState(), c.state);
    }
}

TEST(Playable, ConnectEmptiesTheSourcePortWhenTheDestinationRefuses)
{
    NativeNode s, d;
    // The destination has no input 3. The source must not keep naming it after the refusal, as it
    // would then point at a node that holds no entry for it.
    EXPECT_FALSE(Playable::Connect(s.node, d.node, 0, 3));
    EXPECT_EQ(s->GetOutput(0), nullptr);
    // Connecting to nothing counts as success and leaves the port free for the next call.
    EXPECT_TRUE(Playable::Connect(s.node, nullptr, 0, 0));
    EXPECT_TRUE(Playable::Connect(s.node, d.node, -1, -1));
    EXPECT_EQ(s->GetOutput(0), d.node);
    EXPECT_EQ(d->GetInput(0).source, s.node);
}

TEST(Playable, AConnectionThatClosesACycleIsRefused)
{
    NativeNode a, b, c;
    // After these two calls c feeds b and b feeds a, so feeding a into c would close the loop.
    ASSERT_TRUE(Playable::Connect(b.node, a.node, -1, -1));
    ASSERT_TRUE(Playable::Connect(c.node, b.node, -1, -1));
    // Output 0 of c is taken by b; the second one serves the allowed connection at the end.
    c->SetOutputCount(2);
    DirectorLogRecorder log;
    EXPECT_FALSE(Playable::Connect(a.node, c.node, -1, -1));
    EXPECT_FALSE(c->ConnectInput(c.node, -1, -1)) << "nor onto itself";
    // Makes an empty input, so that the refusal is also tested where an existing entry is filled
    // and not only where one is appended.
    c->SetInputCount(1);
    EXPECT_FALSE(c->ConnectInput(a.node, 0, 0)) << "nor by replacing an input";
    EXPECT_EQ(c->GetInput(0).source, nullptr);
    c->SetInputCount(0);
    ASSERT_EQ(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[0], "Cannot connect playables: the connection would create a cycle.");
    EXPECT_EQ(a->GetOutput(0), nullptr);
    EXPECT_EQ(c->GetInputCount(), 0);
    // Now a reads c directly and also through b. Both paths run in the same direction, so no walk
    // returns to its start.
    EXPECT_TRUE(Playable::Connect(c.node, a.node, 1, -1)) << "a second path to a shared node is no cycle";
}

TEST(Playable, DestroyInvalidatesHandlesAtOnceOnlyForANodeWithABehaviour)
{
    mrt::Ref<mrt::String> behaviour = mrt::String::FromUtf8("behaviour");
    Playable* managed = NewNode<Playable>(nullptr, 0, nullptr, behaviour.Get());
    EXPECT_FALSE(managed->IsThreadSafe());
    const HPlayable managedHandle = managed->GetHandle();
    // Destroy alone makes the handle stale here, though the node's memory stays until DeleteNode.
    // From then on the node also reports itself as thread safe.
    managed->Destroy();
    EXPECT_FALSE(managedHandle.IsValid());
    EXPECT_TRUE(managed->IsThreadSafe());
    DeleteNode(managed);

    Playable* native = NewNode<Playable>(nullptr, 0);
    const HPlayable nativeHandle = native->GetHandle();
    native->Destroy();
    // Without a behaviour the handle still resolves after Destroy and goes stale only with
    // DeleteNode.
    EXPECT_EQ(nativeHandle.Resolve(), native);
    DeleteNode(native);
    EXPECT_FALSE(nativeHandle.IsValid());
}
