/*
 * Checks how an animation output finds the playable it plays, which stages it asks to run in, and
 * where it stands among the outputs bound to one animator. The fixture makes outputs in the graph
 * of the base test, and a fake target supplies the update mode and counts notifications. A source,
 * a target and a port are then set in varying order, and the results are read back from the output
 * or from the animator's bound list.
 */
#include <gtest/gtest.h>

#include "Runtime/Director/Animation/AnimationMixerPlayable.h"
#include "Runtime/Director/Animation/AnimationPlayableOutput.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_playable_output_tests
{
class TestAnimator : public AnimationOutputTarget
{
public:
    int32_t updateMode = kAnimatorUpdateNormal;
    int sourceChanges = 0;
    int32_t GetUpdateMode() const override { return updateMode; }
    void OnPlayableOutputSourceChanged(AnimationPlayableOutput&, int32_t) override { ++sourceChanges; }
};

// Stands between the output and the mixers: it is no animation playable itself, so resolving has
// to look through it to its inputs.
class ScriptSourceNode : public Playable
{
public:
    ScriptSourceNode() : Playable(3) {}
};

struct OutputTest : DirectorGraphTest
{
    TestAnimator animator;

    AnimationPlayableOutput* MakeOutput()
    {
        AnimationPlayableOutput* output =
            new (AllocateWithLabel(sizeof(AnimationPlayableOutput), kMemDirector, 16)) AnimationPlayableOutput(0, graph);
        graph->AddOutput(output);
        return output;
    }
};
} // namespace animation_playable_output_tests

using namespace animation_playable_output_tests;

TEST_F(OutputTest, ScriptSourcesResolveToTheAnimationPlayableBelowOnTheSourcePort)
{
    ScriptSourceNode* script = CreateAnimationPlayable<ScriptSourceNode>(graph);
    AnimationMixerPlayable* first = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
    AnimationMixerPlayable* second = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
    // With -1 as the last argument the connection takes the next input, so first lands on input 0
    // and second on input 1.
    ASSERT_TRUE(Playable::Connect(first, script, 0, -1));
    ASSERT_TRUE(Playable::Connect(second, script, 0, -1));
    AnimationPlayableOutput* output = MakeOutput();
    output->SetTarget(&animator);
    ASSERT_TRUE(output->SetSourcePlayable(script));
    EXPECT_EQ(output->GetResolvedSource(), first);
    // The port set on the output picks the script node's input of the same number: 1 gives second,
    // while 5 lies past the two inputs and gives null.
    output->SetSourceOutputPort(1);
    EXPECT_EQ(output->GetResolvedSource(), second);
    output->SetSourceOutputPort(-1);
    EXPECT_EQ(output->GetResolvedSource(), first) << "a negative port counts as 0";
    output->SetSourceOutputPort(5);
    EXPECT_EQ(output->GetResolvedSource(), nullptr);

    output->OnTopologyChanged();
    // The count runs from the start of the test, so the source and port changes above and this
    // topology change may add up to just one notification.
    EXPECT_EQ(animator.sourceChanges, 1);
}

TEST_F(OutputTest, UpdateModeChoosesTheStages)
{
    AnimationPlayableOutput* output = MakeOutput();
    struct Case
    {
        bool target;
        int32_t mode;
        int32_t first, second;
    };
    const Case cases[] = {{false, 0, 3, 4}, {true, kAnimatorUpdateNormal, 3, 4},
                          {true, kAnimatorUpdateAnimatePhysics, 0, 1}, {true, kAnimatorUpdateUnscaledTime, 3, 4}};
    // One output serves all rows, so stages must follow the present target and mode: 3 and 4 turn
    // into 0 and 1 for physics, then back again.
    for (const Case& c : cases)
    {
        animator.updateMode = c.mode;
        output->SetTarget(c.target ? &animator : nullptr);
        dynamic_array<StageCallbackEntry> callbacks(kMemTempAlloc);
        output->GetStageCallbacks(callbacks);
        // An assertion that stops the test, since the lines below index both entries.
        ASSERT_EQ(callbacks.size(), 2u);
        EXPECT_EQ(callbacks[0].stage, c.first) << "mode " << c.mode;
        EXPECT_EQ(callbacks[1].stage, c.second);
        EXPECT_NE(callbacks[0].callback, nullptr);
    }
}

TEST_F(OutputTest, APortChangeMovesTheOutputToTheEndUnlessItPlaysTheController)
{
    AnimationMixerPlayable* controller = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
    AnimationMixerPlayable* other = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
    animator.SetControllerPlayable(controller);
    AnimationPlayableOutput* own = MakeOutput();
    AnimationPlayableOutput* a = MakeOutput();
    AnimationPlayableOutput* b = MakeOutput();
    a->SetSourcePlayable(other);
    b->SetSourcePlayable(other);
    a->SetTarget(&animator);
    b->SetTarget(&animator);
    // Bound last but expected first: an output whose source is the animator's controller goes
    // ahead of those already bound.
    own->SetSourcePlayable(controller);
    own->SetTarget(&animator);
    const auto order = [&] {
        const dynamic_array<AnimationPlayableOutput*>& bound = animator.GetBoundOutputs();
        return std::vector<AnimationPlayableOutput*>(bound.begin(), bound.end());
    };
    EXPECT_EQ(order(), (std::vector<AnimationPlayableOutput*>{own, a, b}));
    a->SetSourceOutputPort(0);
    // Setting the port takes a out and appends it, so b moves up. The same call on own below
    // leaves the list as it is.
    EXPECT_EQ(order(), (std::vector<AnimationPlayableOutput*>{own, b, a}));
    own->SetSourceOutputPort(0);
    EXPECT_EQ(order(), (std::vector<AnimationPlayableOutput*>{own, b, a}));

    // Released, or its target gone: no longer bound.
    b->Release();
    a->OnTargetDestroyed(&animator);
    EXPECT_EQ(order(), (std::vector<AnimationPlayableOutput*>{own}));
    EXPECT_EQ(a->GetTarget(), nullptr);
}
