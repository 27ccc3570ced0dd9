/*
 * Checks the mixer that plays a state machine's current and next state and can hold a frozen pose
 * in place of a state. The first tests follow three playables as transitions and freezing move
 * them between the mixer's ports. The others bind a blend tree's clips, have the mixer weigh a
 * state and read the result from the clip inputs, or capture a pose and replay it. Clips must be
 * bound before a state is weighed.
 */
#include <gtest/gtest.h>

#include "Runtime/Director/Animation/AnimationStateMachinePlayables.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_state_machine_playables_tests
{
struct StateMixerTest : DirectorGraphTest
{
    AnimationStateMachineMixerPlayable* mixer = nullptr;
    // The playables as first wired: two blend trees on ports 0 and 1 and the spare pose on port 2.
    // This stays fixed, while At looks up who sits on a port now.
    AnimationPlayable* ports[3] = {};

    void SetUp() override
    {
        DirectorGraphTest::SetUp();
        mixer = CreateAnimationPlayable<AnimationStateMachineMixerPlayable>(graph);
        // Gives each state two clip inputs; the tests below bind one clip, or offer three, against
        // that number.
        mixer->CreateStateInputs(graph, 2, ControllerClipTable());
        for (int32_t i = 0; i < 3; ++i)
            ports[i] = FindAnimationInput(*mixer, i);
    }
    AnimationPlayable* At(int32_t port) const { return FindAnimationInput(*mixer, port); }
};
} // namespace animation_state_machine_playables_tests

using namespace animation_state_machine_playables_tests;

TEST_F(StateMixerTest, CompletingTwiceWithoutAFrozenPoseSwapsBack)
{
    ASSERT_NE(ports[0], nullptr);
    ASSERT_NE(ports[2], nullptr);
    EXPECT_EQ(mixer->GetStateInput(true)->GetClipInputCount(), 2);
    mixer->SetStateWeights(0.5f, 0.5f);
    // The next state moves to port 0 and the old one to port 1 with weight 0, ready to be reused.
    // With no frozen pose port 2 takes no part, so a second call restores the first order.
    mixer->CompleteTransition();
    EXPECT_EQ(At(0), ports[1]);
    EXPECT_EQ(At(1), ports[0]);
    EXPECT_EQ(mixer->GetInputWeight(1), 0.0f);
    mixer->CompleteTransition();
    EXPECT_EQ(At(0), ports[0]);
    EXPECT_EQ(At(1), ports[1]);
    EXPECT_FALSE(mixer->HasConnectionChanges()) << "rewiring is not a connection change";
}

TEST_F(StateMixerTest, FrozenSourceRotatesBackIntoTheSpare)
{
    // The pose takes the current state's port 0, and the blend tree that was there waits on port
    // 2.
    mixer->FreezeCurrentState(true, true);
    EXPECT_EQ(mixer->GetFrozenPosePort(), 0);
    EXPECT_EQ(At(0), ports[2]);
    EXPECT_EQ(At(2), ports[0]);
    EXPECT_TRUE(static_cast<AnimationPosePlayable*>(ports[2])->m_FootIK);
    EXPECT_FALSE(mixer->HasWeightedMotion(kCurrentStateSlot)) << "frozen with no weighted motion";

    // Three ports move at once: the next state goes from 1 to 0, the waiting blend tree from 2 to
    // 1, and the pose from 0 back to 2. Its foot IK flag is cleared, so the next freeze starts
    // without it.
    mixer->CompleteTransition();
    EXPECT_EQ(mixer->GetFrozenPosePort(), 2);
    EXPECT_EQ(At(0), ports[1]);
    EXPECT_EQ(At(1), ports[0]);
    EXPECT_EQ(At(2), ports[2]);
    EXPECT_FALSE(static_cast<AnimationPosePlayable*>(ports[2])->m_FootIK);
}

TEST_F(StateMixerTest, MirroredStatesAddHalfACycle)
{
    BlendTreeNodeConstant leaf;
    leaf.m_ClipID = 0;
    leaf.m_CycleOffset = 0.125f;
    OffsetPtr<BlendTreeNodeConstant> nodes[1];
    // The offset pointers refer to locals of this test, so the nodes must stay alive and in place
    // until the last WeighState call.
    nodes[0].Set(&leaf);
    BlendTreeConstant tree;
    tree.m_NodeArray.Assign(nodes, 1);
    StateConstant state;
    state.m_Speed = 2;
    AnimationBlendTreePlayable* blendTree = mixer->GetStateInput(true);
    blendTree->BindBlendTreeClips(&tree, state, ControllerClipTable());
    // One leaf for two clip inputs: the second stays unbound and must end up with weight 0.
    EXPECT_EQ(blendTree->m_BoundClipCount, 1);

    BlendTreeLeafWeight slots[2];
    BlendTreeOutput output{slots, 2, 0};
    float nodeWeights[1], childWeights[1];
    int32_t scratch[4];
    Vector2f points[4];
    BlendTreeWorkspace workspace{nodeWeights, childWeights, scratch, points, 1};
    for (bool mirror : {false, true})
    {
        mixer->WeighState(kCurrentStateSlot, state, &tree, BlendTreeInput(), output, workspace, BlendTreeClipTable(),
                          mirror, 0.25f);
        AnimationClipPlayable* clip = blendTree->GetClipInput(0);
        // Without mirroring 0.125 + 0.25 = 0.375, with it 0.875. The offset is set anew each time;
        // if it were added to the last one, the second round would give more.
        EXPECT_FLOAT_EQ(clip->m_CycleOffset, (mirror ? 0.5f : 0.0f) + 0.125f + 0.25f);
        EXPECT_EQ(clip->m_Mirror, mirror);
        EXPECT_EQ(clip->m_TimeScale, 2.0f);
        EXPECT_EQ(blendTree->GetInputWeight(0), 1.0f);
        EXPECT_EQ(blendTree->GetInputWeight(1), 0.0f) << "the unbound clip input";
    }
}

TEST_F(StateMixerTest, PoseReplaysWhatItCaptured)
{
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    ValueArrayConstant* values = CreateUniformValueConstant(kValueFloat, 1, allocator);
    AnimationPlayableEvaluationConstant constant;
    constant.values = values;
    AnimationPosePlayable* pose = static_cast<AnimationPosePlayable*>(ports[2]);
    // Binding comes first, as it gives the pose the storage that GetCapturedPose returns below.
    RebindIfNeeded(*pose, constant);
    AnimationPlayableEvaluationOutput* source = CreateEvaluationOutput(values, false, false, allocator);
    AnimationPlayableEvaluationOutput* target = CreateEvaluationOutput(values, false, false, allocator);
    source->values->m_FloatValues[0] = 7;
    source->mask->m_FloatValues[0] = true;

    pose->CapturePoses(constant, source);
    EXPECT_EQ(pose->GetCapturedPose()->values->m_FloatValues[0], 0.0f) << "nothing captured unless asked";
    pose->m_CaptureRequested = true;
    pose->CapturePoses(constant, source);
    // A request is good for one capture and is then cleared, so later calls leave the held pose
    // alone.
    EXPECT_FALSE(pose->m_CaptureRequested);
    // Changed after the capture: the replay must still give 7, which shows that the pose holds a
    // copy.
    source->values->m_FloatValues[0] = 9;
    EvaluationOutputRef ref;
    ref.output = target;
    pose->ProcessAnimation(constant, AnimationPlayableEvaluationInput(), ref);
    EXPECT_EQ(target->values->m_FloatValues[0], 7.0f);
    EXPECT_TRUE(target->mask->m_FloatValues[0]);

    DestroyEvaluationOutput(target, allocator);
    DestroyEvaluationOutput(source, allocator);
    // The pose belongs to the graph and outlives this test body, so its bindings are released
    // while the value constant and the allocator still exist.
    pose->DeallocateBindings();
    DestroyValueConstant(values, allocator);
}

TEST_F(StateMixerTest, ALeafBeyondTheBlendTreesClipInputsEndsTheWeights)
{
    // A direct node over three leaves, each at weight 0.5; the blend tree
    // playable holds two clip inputs, so the third leaf is never weighed.
    BlendTreeNodeConstant root, leaves[3];
    root.m_BlendType = kBlendTreeDirect;
    uint32_t children[3] = {1, 2, 3};
    root.m_ChildIndices.Assign(children, 3);
    uint32_t parameterIDs[3] = {5, 5, 5};
    BlendDirectDataConstant direct;
    direct.m_ChildBlendEventIDArray.Assign(parameterIDs, 3);
    root.m_BlendDirectData.Set(&direct);
    OffsetPtr<BlendTreeNodeConstant> nodes[4];
    nodes[0].Set(&root);
    for (uint32_t i = 0; i < 3; ++i)
    {
        leaves[i].m_ClipID = i;
        // The root is node 0, so leaf i sits at node i + 1, matching the child indices 1 to 3.
        nodes[i + 1].Set(&leaves[i]);
    }
    BlendTreeConstant tree;
    tree.m_NodeArray.Assign(nodes, 4);
    StateConstant state;
    AnimationBlendTreePlayable* blendTree = mixer->GetStateInput(true);
    blendTree->BindBlendTreeClips(&tree, state, ControllerClipTable());
    EXPECT_EQ(blendTree->m_BoundClipCount, 2);

    // Parameter 5 is float 0, which holds 0.5. The three children name the same parameter, so each
    // gets that weight.
    ValueConstant entry{5, kValueFloat, 0};
    ValueArrayConstant parameters;
    parameters.m_ValueArray.Assign(&entry, 1);
    float half[1] = {0.5f};
    ValueArray values;
    values.m_FloatValues.Assign(half, 1);
    // Four slots leave room for all three leaves, so it is the blend tree's two clip inputs that
    // set the limit here.
    BlendTreeLeafWeight slots[4];
    BlendTreeOutput output{slots, 4, 0};
    float nodeWeights[4], childWeights[4];
    int32_t scratch[8];
    Vector2f points[8];
    BlendTreeWorkspace workspace{nodeWeights, childWeights, scratch, points, 4};
    mixer->WeighState(kCurrentStateSlot, state, &tree, BlendTreeInput{&parameters, &values}, output, workspace,
                      BlendTreeClipTable(), false, 0);
    EXPECT_EQ(output.leaves[2].leafOrdinal, 2) << "the tree weighed all three";
    // Leaves 0 and 1 reach their clip inputs. Leaf 2 would fall on input 2, which is the pose
    // input, so the copying has to stop before it.
    EXPECT_EQ(blendTree->GetInputWeight(0), 0.5f);
    EXPECT_EQ(blendTree->GetInputWeight(1), 0.5f);
    EXPECT_EQ(blendTree->GetInputWeight(2), 0.0f) << "the pose input keeps its weight";
}
