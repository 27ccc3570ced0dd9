/*
 * Drives a clip playable through binding, the root motion pass and the animation pass over small
 * hand-made curves, and checks the numbers that land in the evaluation output. The fixture
 * supplies a two-float value set, a clip and an output; a test changes the clip or the pass input,
 * rebinds, sets the time and reads values and mask back. Order matters: a compiled form rebuilt
 * after binding plays as unbound until RebindIfNeeded has run again. Later tests put clip
 * playables under the mixers, the state machine step and the job workers, or swap in humanoid
 * clips compiled from real curves.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Animation/AnimationClipPlayable.h"
#include "Runtime/Director/Animation/AnimationMixerPlayable.h"
#include "Runtime/Director/Animation/AnimationStateMachinePlayables.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Animation/memory/ControllerMemory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"
#include "Runtime/Director/Animation/Tests/AnimationClipAccess.h"
#include "testing/EngineTestEnvironment.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_clip_playable_tests
{
// Clips are engine objects: the program runs its tests on a started engine.
void AddNothing(EngineStartOptions&) {}
// Built during static initialisation, so the setup is in place before the tests run. AddNothing
// leaves the start options as they came.
const EngineTestSetup s_Setup(&AddNothing);

// A clip of 2 s whose one dense curve reads its own sample time; the value
// set is that float and a second one the clip does not animate.
struct ClipPlayableTest : DirectorGraphTest
{
    // Backs the value arrays, the outputs and the layer records. They are raw pointers, so whoever
    // creates one hands it back to this same allocator.
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    AnimationClip* clip = nullptr;
    // One row per second at a sample rate of 1, so interpolating between rows gives the sample
    // time itself: at 1.5 s the curve reads 1.5.
    float samples[3] = {0, 1, 2};
    // The compiled form refers to this object instead of owning curves, so it is a member that
    // lives as long as the fixture's clip.
    Clip curves;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* lower = nullptr;
    // Says for each value which curve drives it. Slot 0 is set in SetUp and slot 1 keeps its
    // default, meaning no curve.
    ClipValueCurves curveOfValue[2];
    ClipValueBindings bindings{curveOfValue, 2};
    // The clips a rebind can find. A playable whose clip is not listed here stays unbound, so
    // tests that bring their own clip replace this entry.
    const AnimationClip* boundClips[1] = {nullptr};
    AnimationPlayableEvaluationConstant constant;
    AnimationPlayableEvaluationInput input;
    AnimationPlayableEvaluationOutput* output = nullptr;
    AnimationClipPlayable* playable = nullptr;

    void SetUp() override
    {
        // The base comes first because the playable below is created in its graph.
        DirectorGraphTest::SetUp();
        clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
        curves.m_DenseClip.m_FrameCount = 3;
        curves.m_DenseClip.m_CurveCount = 1;
        curves.m_DenseClip.m_SampleRate = 1;
        curves.m_DenseClip.m_SampleArray.Assign(samples, 3);
        AnimationClipAccess::Compile(*clip, &curves, 0, 2, false);
        curveOfValue[0].scalar = 0;

        values = CreateUniformValueConstant(kValueFloat, 2, allocator);
        defaults = CreateValueArray(values, allocator);
        lower = CreateValueArray(values, allocator);
        // The fill values differ so that a result tells its source: -5 is a default, 40 and 50
        // come from the lower layer, and small positive numbers come from the curve.
        defaults->m_FloatValues[1] = -5;
        lower->m_FloatValues[0] = 40;
        lower->m_FloatValues[1] = 50;
        boundClips[0] = clip;
        constant.values = values;
        constant.defaultValues = defaults;
        constant.clipBindings = &bindings;
        constant.boundClips = boundClips;
        constant.boundClipCount = 1;
        // Neither flag is needed for plain floats. The humanoid tests make their own output with
        // the first flag set, to get the human poses.
        output = CreateEvaluationOutput(values, false, false, allocator);
        playable = CreateAnimationPlayable<AnimationClipPlayable>(graph);
        playable->SetClip(clip);
    }
    void TearDown() override
    {
        // The base goes first, so that whatever it tears down can still reach the clip and the
        // arrays. The value constant goes after the arrays that were laid out from it.
        DirectorGraphTest::TearDown();
        DestroyEvaluationOutput(output, allocator);
        DestroyValueArray(lower, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueConstant(values, allocator);
        DestroySingleObject(clip);
    }

    // Runs one animation pass at the given time and returns value 0. The rebind comes first so
    // that a change the test has just made counts in this call. No root motion pass runs before
    // it.
    float Sample(double time)
    {
        RebindIfNeeded(*playable, constant);
        playable->SetTime(time);
        EvaluationOutputRef ref;
        ref.output = output;
        playable->ProcessAnimation(constant, input, ref);
        return output->values->m_FloatValues[0];
    }
};
} // namespace animation_clip_playable_tests

using namespace animation_clip_playable_tests;

// The curve returns its own sample time, so the expected value is also the second of the clip that
// the playable chose to sample.
TEST_F(ClipPlayableTest, ClipTimeByLoopingAndDirection)
{
    struct Case
    {
        bool loop;
        float timeScale;
        double time;
        float expected;
    };
    // The clip is 2 s long, so 3.4 s is normalized 1.7 and 0.5 s is 0.25. Without looping 1.7 is
    // held at 1 and reads 2.0; looping keeps the 0.7 and reads 1.4. Backwards, 0.25 becomes 1 -
    // 0.25 = 0.75 and reads 1.5.
    const Case cases[] = {
        {false, 1, 3.4, 2.0f},   // normalized 1.7: held at the stop time
        {true, 1, 3.4, 1.4f},    // looping: 0.7 of the length
        {false, -1, 0.5, 1.5f},  // backwards: normalized 0.25 samples at 0.75
        {true, 1, 0.5, 0.5f},
    };
    for (const Case& c : cases)
    {
        AnimationClipAccess::Compile(*clip, &curves, 0, 2, c.loop);
        // Compile has replaced the form the playable was bound to. Without this flag the pass
        // would take the clip as unbound and write no curve value.
        playable->m_NeedsRebind = true;
        playable->m_TimeScale = c.timeScale;
        EXPECT_NEAR(Sample(c.time), c.expected, 1e-5f) << "loop " << c.loop << " scale " << c.timeScale << " at " << c.time;
        EXPECT_TRUE(output->mask->m_FloatValues[0]);
    }
    // Relies on the last case, which left the clip looping and the time scale at 1: 1.7 splits
    // into one whole cycle and 0.7 of the next.
    float wrapped, cycles;
    playable->SampleTimeOf(1.7f, false, wrapped, cycles);
    EXPECT_EQ(cycles, 1.0f) << "one wrap counted";
    EXPECT_NEAR(wrapped, 0.7f, 1e-5f);

    // A clip of no length has normalized times 0.
    AnimationClipAccess::Compile(*clip, &curves, 1, 1, false);
    // Start and stop are both 1, so the length to divide by is 0. The time input has to come out
    // as 0 and not as an infinity.
    playable->SetTime(5);
    EXPECT_EQ(playable->GetClipTimeInput().normalizedTime, 0.0f);
}

// Value 1 has no curve. These checks follow where its number comes from and whether the mask
// reports it as written.
TEST_F(ClipPlayableTest, ValuesWithoutCurvesFollowWriteDefaults)
{
    // Write defaults is on without being set here. The default -5 is filled in but left unmasked,
    // so a reader of the mask can tell it from animated data.
    Sample(0.5);
    EXPECT_EQ(output->values->m_FloatValues[1], -5.0f);
    EXPECT_FALSE(output->mask->m_FloatValues[1]);

    // Write defaults off: the lower layer is carried and marked written.
    playable->m_WriteDefaults = false;
    input.lowerLayerValues = lower;
    // Value 0 still comes from its curve: 0.5, not the lower layer's 40. The carried layer fills
    // just the value that has no curve.
    EXPECT_FLOAT_EQ(Sample(0.5), 0.5f);
    EXPECT_EQ(output->values->m_FloatValues[1], 50.0f);
    EXPECT_TRUE(output->mask->m_FloatValues[1]);

    // Without a clip the lower layer passes through whole.
    playable->SetClip(nullptr);
    // With no clip there is no curve for value 0 either, so it takes the lower layer's 40, and
    // both values are marked written.
    EXPECT_EQ(Sample(0.5), 40.0f);
    EXPECT_TRUE(output->mask->m_FloatValues[0] && output->mask->m_FloatValues[1]);
    playable->m_WriteDefaults = true;
    // With write defaults back on, the missing clip marks nothing as written, even though the
    // lower layer is still set on the input.
    Sample(0.5);
    EXPECT_FALSE(output->mask->m_FloatValues[0] || output->mask->m_FloatValues[1]);
}

TEST_F(ClipPlayableTest, AdditiveInputsSubtractTheReferenceAndBlendedLoopsLandOnTheStart)
{
    // The curve's value at the start and at the stop of the clip, 0 and 2. Loop blending and the
    // additive fallback both work from this pair.
    ValueDelta deltas[1] = {{0, 2}};
    float reference[1] = {0.25f};
    struct Case
    {
        bool loopBlend, additive, withReference;
        float expected;
    };
    // Time 1.0 is half of the clip and the curve reads 1.0 there. Loop blending adds half of start
    // minus stop, 1.0 - 1.0 = 0, so the end meets the start. The additive cases subtract 0 or the
    // reference 0.25, and the last case is the plain sample.
    const Case cases[] = {
        {true, false, false, 0.0f},    // 1.0 + 0.5 x (0 - 2)
        {false, true, false, 1.0f},    // minus the start, 0
        {false, true, true, 0.75f},    // minus the reference pose
        {false, false, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Each case gets a freshly made form, so the flags and arrays of the case before do not
        // carry over. They are filled in before Sample binds the form.
        ClipMuscleConstant& muscle = AnimationClipAccess::Compile(*clip, &curves, 0, 2, true);
        muscle.m_LoopBlend = c.loopBlend;
        muscle.m_ValueArrayDelta.Assign(deltas, 1);
        if (c.withReference)
            muscle.m_ValueArrayReferencePose.Assign(reference, 1);
        playable->m_NeedsRebind = true;
        input.additive = c.additive;
        EXPECT_FLOAT_EQ(Sample(1.0), c.expected) << c.loopBlend << c.additive << c.withReference;
    }
}

TEST_F(ClipPlayableTest, AFormRebuiltAfterBindingIsNotReadBeforeTheRebind)
{
    // This first sample binds the playable to the one-curve form, so that there is an old binding
    // to go stale.
    EXPECT_FLOAT_EQ(Sample(0.5), 0.5f);
    // The clip drops and rebuilds its compiled form over other curves (its
    // curves changed); the new form may even land where the old one was.
    float rows[4] = {0, 7, 1, 7};
    // Two frames of two curves, stored frame by frame: (0, 7) and then (1, 7). A binding made for
    // one curve does not fit this layout.
    Clip wider;
    wider.m_DenseClip.m_FrameCount = 2;
    wider.m_DenseClip.m_CurveCount = 2;
    wider.m_DenseClip.m_SampleRate = 1;
    wider.m_DenseClip.m_SampleArray.Assign(rows, 4);
    // Unlike the other tests, m_NeedsRebind is not set here: the playable has to notice the change
    // itself. The new form may reuse the old address, so comparing pointers would not be enough.
    AnimationClipAccess::Compile(*clip, &wider, 0, 2, false);
    EvaluationOutputRef ref;
    ref.output = output;
    // Called directly because Sample would rebind first and hide the case. The pass must leave the
    // value unmasked and raise the rebind flag.
    playable->ProcessAnimation(constant, input, ref);
    EXPECT_FALSE(output->mask->m_FloatValues[0]) << "played as unbound";
    EXPECT_TRUE(playable->m_NeedsRebind);
    EXPECT_FLOAT_EQ(Sample(1.0), 1.0f) << "bound again at the next pass";
    // Two samples are now bound, one for each curve of the wider clip, so the memory was made anew
    // for the new form.
    EXPECT_EQ(playable->GetMemory().boundSampleCount, 2u);
}

TEST_F(ClipPlayableTest, UnboundClipGivesDefaultsAndNoMotion)
{
    // The playable still has its clip, but the constant lists none, so the rebind finds nothing to
    // bind.
    constant.boundClipCount = 0;
    input.rootMotion = true;
    // 0 is the default of value 0, since SetUp changes the default of value 1 alone. The motion
    // must be the identity: no translation, and a rotation with w = 1.
    EXPECT_EQ(Sample(0.5), 0.0f);
    EXPECT_EQ(playable->GetMemory().muscleConstant, nullptr);
    EXPECT_FALSE(output->mask->m_FloatValues[0]);
    EXPECT_EQ(output->motion.m_DeltaPosition.x, 0.0f);
    EXPECT_EQ(output->motion.m_DeltaRotation.w, 1.0f);
}

TEST_F(ClipPlayableTest, AnimationPassRunsTheRootSampleItDidNotSee)
{
    RebindIfNeeded(*playable, constant);
    EvaluationOutputRef ref;
    ref.output = output;
    // This pass takes root sample 1 and the animation pass after it uses that one, so the count
    // stays 1. Each of the next two animation passes has no root pass before it and samples for
    // itself, giving 3.
    playable->ProcessRootMotion(constant, input, ref);
    playable->ProcessAnimation(constant, input, ref);
    EXPECT_EQ(playable->GetRootSampleCount(), 1);
    playable->ProcessAnimation(constant, input, ref);
    playable->ProcessAnimation(constant, input, ref);
    EXPECT_EQ(playable->GetRootSampleCount(), 3);
}

TEST_F(ClipPlayableTest, EventRangesOpenEarlyOnEntryAndEndWithTheTransition)
{
    // An event exactly at the start is the edge case: a range that leaves out its lower end would
    // miss it if it began at 0.
    AnimationEvent atStart;
    atStart.time = 0;
    clip->SetEvents(&atStart, 1);
    AnimationClipAccess::Compile(*clip, &curves, 0, 2, true);
    dynamic_array<AnimationClipEventRange> events(kMemTempAlloc);

    // Weight 0 before and after: nothing.
    playable->CollectAnimationEvents(events, 0);
    EXPECT_TRUE(events.empty());
    // The weight rises from 0 at time 0: the range starts just before 0.
    playable->CollectAnimationEvents(events, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LT(events[0].fromTime, 0.0f);
    EXPECT_GT(events[0].fromTime, -1e-5f);
    EXPECT_EQ(events[0].toTime, 0.0f);

    // Leaving a finished transition: the range stops at its end (start 0.5
    // of the clip plus 0.25 of it), not at the playable's time.
    StateMachineMemory link;
    link.m_TransitionStartTime = 0.5f;
    link.m_TransitionDuration = 0.25f;
    playable->m_StateMachineLink = &link;
    // Two calls are needed: the first time becomes the previous one, where the range starts, and
    // the second is the current one. The range then ends at 1.5 instead of 1.8.
    playable->SetTime(1.0);
    playable->SetTime(1.8);
    events.clear();
    // The weight falls from 1 to 0, so this is the last range of the clip, and fireAtEnd is set on
    // it.
    playable->CollectAnimationEvents(events, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].fromTime, 1.0f);
    EXPECT_FLOAT_EQ(events[0].toTime, 1.5f);
    EXPECT_TRUE(events[0].fireAtEnd);
}

// The step over the real mixers: a transition binds the destination's clip
// to port 1, blends, and after completion the destination plays on port 0.
TEST_F(ClipPlayableTest, StateMachineStepDrivesTheMixerPlayables)
{
    // Both clips share the same curves. The checks compare clip pointers, so the second one just
    // has to be a different object.
    AnimationClip* second = CreateObjectOfType<AnimationClip>(kMemAnimation);
    AnimationClipAccess::Compile(*second, &curves, 0, 2, true);
    const AnimationClip* clipList[2] = {clip, second};
    // In the same order as clipList, since one clip index picks from both. The pointers are those
    // of the current compiled forms, so the clips must not be recompiled after this.
    const ClipMuscleConstant* constants[2] = {clip->GetMuscleClipIfBuilt(), second->GetMuscleClipIfBuilt()};
    ControllerClipTable table{clipList, 2, {constants, 2}};
    AnimationStateMachineMixerPlayable* mixer = CreateAnimationPlayable<AnimationStateMachineMixerPlayable>(graph);
    mixer->CreateStateInputs(graph, 1, table);

    // Two states, each one leaf of its own clip; a transition 0 -> 1 on
    // exit time 0.5 lasting 0.5 of the state.
    BlendTreeNodeConstant leaves[2];
    // The constants are linked through pointers to these locals, so the arrays stay in place until
    // the last step has run.
    OffsetPtr<BlendTreeNodeConstant> nodePointers[2];
    BlendTreeConstant trees[2];
    OffsetPtr<BlendTreeConstant> treePointers[2];
    // Shared by both states: each has a tree array of its own with one entry, and its index there
    // is 0.
    int32_t treeIndex = 0;
    StateConstant states[2];
    OffsetPtr<StateConstant> statePointers[2];
    for (int i = 0; i < 2; ++i)
    {
        // The clip ID is an index into the clip table, so state 0 plays clip and state 1 plays
        // second.
        leaves[i].m_ClipID = static_cast<uint32_t>(i);
        leaves[i].m_Duration = 1;
        nodePointers[i].Set(&leaves[i]);
        trees[i].m_NodeArray.Assign(&nodePointers[i], 1);
        treePointers[i].Set(&trees[i]);
        states[i].m_BlendTreeConstantArray.Assign(&treePointers[i], 1);
        states[i].m_BlendTreeConstantIndexArray.Assign(&treeIndex, 1);
        states[i].m_NameID = 10 + static_cast<uint32_t>(i);
        statePointers[i].Set(&states[i]);
    }
    TransitionConstant transition;
    transition.m_DestinationState = 1;
    transition.m_HasExitTime = true;
    transition.m_ExitTime = 0.5f;
    transition.m_TransitionDuration = 0.5f;
    OffsetPtr<TransitionConstant> outgoing[1];
    outgoing[0].Set(&transition);
    states[0].m_TransitionConstantArray.Assign(outgoing, 1);
    StateMachineConstant machine;
    machine.m_StateConstantArray.Assign(statePointers, 2);
    machine.m_SynchronizedLayerCount = 1;

    // Storage for the single layer's auto weight; the memory just points at it. The layer count
    // and this pointer are set before the reset.
    float autoWeight = 0;
    StateMachineMemory memory;
    memory.m_SynchronizedLayerCount = 1;
    memory.m_SynchronizedLayerAutoWeightArray.Set(&autoWeight);
    ResetStateMachineMemory(machine, memory);
    BlendTreeLayerRecords* records = CreateBlendTreeLayerRecords(1, 2, 2, allocator);
    ASSERT_NE(records, nullptr);
    StateMachineWorkspace workspace;
    workspace.records = records;
    StateMachineMotionSet* mixers[1] = {mixer};
    // This output, and the input declared below, hide the fixture's members of the same names.
    // Here they belong to the state machine step and not to the evaluation passes.
    StateMachineOutput output;
    output.mixers = mixers;
    StateJumpRequest request;
    // The least a sender can be: it is valid, but takes no messages.
    struct AlwaysValid : StateMachineMessageSender
    {
        bool IsValid() const override { return true; }
        bool AcceptsStateMachineMessages() const override { return false; }
        void SendStateMachineMessage(uint32_t, int32_t, int32_t) override {}
    } sender;
    const float setWeights[1] = {1};
    StateMachineInput input;
    // The states last 2 s, so one step of 0.6 s moves a state on by 0.3 of its length.
    input.deltaTime = 0.6f;
    input.clips = table.constants;
    input.motionSetWeights = setWeights;
    input.request = &request;
    input.sender = &sender;

    // The first step enters state 0 and puts its clip on the current input. No transition starts
    // yet, since 0.3 is short of the exit time 0.5.
    StepStateMachine(machine, input, output, memory, workspace);
    AnimationBlendTreePlayable* current = mixer->GetStateInput(true);
    EXPECT_EQ(current->GetClipInput(0)->GetClip(), clip);
    EXPECT_FLOAT_EQ(memory.m_CurrentStateDuration, 2.0f);
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.3f);

    input.deltaTime = 0.6f;
    // The second step carries the state from 0.3 to 0.6 and crosses the exit time, so both states
    // now have their clips bound.
    StepStateMachine(machine, input, output, memory, workspace);
    ASSERT_TRUE(memory.m_TransitionActive);
    AnimationBlendTreePlayable* next = mixer->GetStateInput(false);
    EXPECT_EQ(next->GetClipInput(0)->GetClip(), second);
    // Fired at 0.6 over the exit time 0.5: 0.1 of the state, 0.2 of the
    // transition.
    EXPECT_NEAR(memory.m_TransitionTime, 0.2f, 1e-5f);
    EXPECT_NEAR(mixer->GetInputWeight(1), 0.2f, 1e-5f);

    // The transition lasts half of 2 s, so a step adds 0.6 to its progress: 0.2, 0.8, then past 1.
    // Two steps complete it, and the bound stops the loop if completion is never reported.
    for (int i = 0; i < 4 && !output.transitionCompleted; ++i)
        StepStateMachine(machine, input, output, memory, workspace);
    ASSERT_TRUE(output.transitionCompleted);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    // One more step lets the mixer show the result. The playable that was the next input is now
    // the current one, the same object with its clip still bound, and the other input has lost its
    // clip.
    StepStateMachine(machine, input, output, memory, workspace);
    EXPECT_EQ(mixer->GetStateInput(true), next);
    EXPECT_EQ(mixer->GetStateInput(true)->GetClipInput(0)->GetClip(), second);
    EXPECT_EQ(mixer->GetStateInput(false)->GetClipInput(0)->GetClip(), nullptr);

    DestroyBlendTreeLayerRecords(records, allocator);
    DestroySingleObject(second);
}

namespace animation_clip_playable_tests
{
// One animator's trees, evaluated by one job: each has its own output.
struct ConcurrentTrees
{
    static constexpr int kCount = 64;
    const AnimationPlayableEvaluationConstant* constant = nullptr;
    AnimationPlayable* tops[kCount] = {};
    AnimationPlayableEvaluationOutput* outputs[kCount] = {};

    // Job body for one index. It writes to the tree and output of that index and keeps its input
    // on its own stack; the constant and the clip are shared by the jobs.
    static void Evaluate(void* data, unsigned index)
    {
        ConcurrentTrees& trees = *static_cast<ConcurrentTrees*>(data);
        AnimationPlayableEvaluationInput input;
        input.rootMotion = true;
        EvaluationOutputRef ref;
        ref.output = trees.outputs[index];
        // The root motion pass goes first, so the animation pass can use its root sample.
        trees.tops[index]->ProcessRootMotion(*trees.constant, input, ref);
        trees.tops[index]->ProcessAnimation(*trees.constant, input, ref);
    }
};
} // namespace animation_clip_playable_tests

TEST_F(ClipPlayableTest, ProcessPassesOfManyTreesRunOnTheWorkersAtOnce)
{
    // Without a job queue there would be no workers to run the passes on, and the test would prove
    // nothing about them.
    ASSERT_NE(GetJobQueue(), nullptr);
    AnimationClipAccess::Compile(*clip, &curves, 0, 2, true);
    ConcurrentTrees trees;
    trees.constant = &constant;
    for (int i = 0; i < ConcurrentTrees::kCount; ++i)
    {
        AnimationMixerPlayable* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
        for (int k = 0; k < 2; ++k)
        {
            AnimationClipPlayable* leaf = CreateAnimationPlayable<AnimationClipPlayable>(graph);
            leaf->SetClip(clip);
            // The leaves of a mixer are one second apart. For i = 3 they stand at 0.75 and 1.75,
            // and equal weights give 1.25, which is 0.25 x 3 + 0.5.
            leaf->SetTime(0.25 * (i % 4) + k);
            // Port -1 leaves the choice of input to the call. The leaves are connected in order,
            // so leaf k is weighted as input k.
            ConnectAnimationPlayables(leaf, mixer, 0, -1);
            mixer->SetInputWeight(k, 0.5f);
        }
        // Binding is done here, before the jobs start, so the workers run just the two process
        // passes.
        RebindIfNeeded(*mixer, constant);
        trees.tops[i] = mixer;
        trees.outputs[i] = CreateEvaluationOutput(values, false, false, allocator);
    }
    JobFence fence;
    ScheduleJobForEach(fence, &ConcurrentTrees::Evaluate, &trees, ConcurrentTrees::kCount);
    // The jobs use the local trees and write to the outputs, so nothing may be read or freed
    // before this wait returns.
    SyncFence(fence);
    for (int i = 0; i < ConcurrentTrees::kCount; ++i)
    {
        // The mean of times t and t + 1 of a curve that reads its time.
        EXPECT_FLOAT_EQ(trees.outputs[i]->values->m_FloatValues[0], 0.25f * (i % 4) + 0.5f) << i;
        DestroyEvaluationOutput(trees.outputs[i], allocator);
    }
}

TEST_F(ClipPlayableTest, SecondEvaluationWritesTheRootFromTheMotionRecord)
{
    // Three curves: a root position (t, 10 t, 0) at time t.
    float rows[9] = {0, 0, 0, 1, 10, 0, 2, 20, 0};
    // Three frames of three curves, so the clip's length and the 1 s spacing of its samples match
    // the fixture's own curves.
    Clip rootCurves;
    rootCurves.m_DenseClip.m_FrameCount = 3;
    rootCurves.m_DenseClip.m_CurveCount = 3;
    rootCurves.m_DenseClip.m_SampleRate = 1;
    rootCurves.m_DenseClip.m_SampleArray.Assign(rows, 9);
    AnimationClipAccess::Compile(*clip, &rootCurves, 0, 2, false);
    // Turns value 1 from a float into a position at slot 0 of the position array. This has to come
    // before the output is created, because the output is laid out from these types.
    values->m_ValueArray[1].m_Type = kValuePosition;
    values->m_ValueArray[1].m_Index = 0;
    AnimationPlayableEvaluationOutput* rootOutput = CreateEvaluationOutput(values, false, false, allocator);
    // Names the first of the position's curves; x, y and z are read from curves 0, 1 and 2. The
    // two lines below tell the pass that value 1 is the root.
    curveOfValue[1].position = 0;
    constant.root.position = 1;
    constant.rootBound = true;
    xform reference[1];
    // Scale 2 makes the scaled case easy to tell apart from the others.
    reference[0].s = float3(2, 2, 2, 2);
    input.referenceTransforms = reference;
    input.referenceIndex = 0;

    struct Case
    {
        bool second, rootMotion;
        float x;
    };
    // At 1.5 s the curves read x = 1.5 and y = 15. With the second evaluation and root motion both
    // on, the scale of 2 gives 3 and 30; the other two cases keep 1.5 and 15.
    const Case cases[] = {{true, false, 1.5f}, {true, true, 3.0f}, {false, false, 1.5f}};
    for (const Case& c : cases)
    {
        input.secondEvaluation = c.second;
        input.rootMotion = c.rootMotion;
        playable->m_NeedsRebind = true;
        RebindIfNeeded(*playable, constant);
        playable->SetTime(1.5);
        EvaluationOutputRef ref;
        ref.output = rootOutput;
        // Just the root motion pass runs, so it must write the root's value and mask without help
        // from the animation pass.
        playable->ProcessRootMotion(constant, input, ref);
        // Without the second evaluation the root comes from its curves; with
        // it from the record, scaled by the reference under root motion.
        EXPECT_FLOAT_EQ(rootOutput->values->m_PositionValues[0].x, c.x) << c.second << c.rootMotion;
        EXPECT_FLOAT_EQ(rootOutput->values->m_PositionValues[0].y, c.x * 10);
        EXPECT_TRUE(rootOutput->mask->m_PositionValues[0]);
    }
    DestroyEvaluationOutput(rootOutput, allocator);
}

TEST_F(ClipPlayableTest, AHumanoidClipPosesMirrorsAndSubtractsItsFirstFrameWhenAdditive)
{
    // The left thigh swings from 0.2 to 0.6 of its range over the second,
    // the right one holds 0.1.
    AnimationClip* human = CreateObjectOfType<AnimationClip>(kMemAnimation);
    AnimationCurve swing, hold;
    swing.GetArray().push_back(Keyframe(0, 0.2f));
    swing.GetArray().push_back(Keyframe(1, 0.6f));
    // The slope is (0.6 - 0.2) / 1 s, which makes the swing a straight line: halfway it reads
    // exactly 0.4.
    swing.GetArray()[0].outSlope = swing.GetArray()[1].inSlope = 0.4f;
    hold.GetArray().push_back(Keyframe(0, 0.1f));
    hold.GetArray().push_back(Keyframe(1, 0.1f));
    human->AddFloatCurve(swing, "", Animator::GetTypeStatic(), "Left Upper Leg Front-Back");
    human->AddFloatCurve(hold, "", Animator::GetTypeStatic(), "Right Upper Leg Front-Back");
    // Compiles the clip from its curves, unlike the tests that use AnimationClipAccess. The assert
    // below stops the test if the curve names were not taken as humanoid ones.
    human->EnsureMuscleClip();
    ASSERT_TRUE(human->IsHumanClip());
    // The clip has to be in the list as well as on the playable, or the rebind would leave it
    // unbound.
    boundClips[0] = human;
    playable->SetClip(human);
    constant.humanoid = true;
    AnimationPlayableEvaluationOutput* posed = CreateEvaluationOutput(values, true, false, allocator);
    ASSERT_TRUE(posed->humanPose != nullptr && posed->secondHumanPose != nullptr);
    // Where the front-back values of the left and right upper leg stand in the pose's degree of
    // freedom array.
    const int32_t left = 21, right = 29;

    struct Case
    {
        bool mirror;
        bool additive;
        float left;
        float right;
    };
    // At 0.5 s the left leg reads 0.2 + 0.4 x 0.5 = 0.4 and the right 0.1. Subtracting the first
    // frame leaves 0.4 - 0.2 = 0.2 and 0.1 - 0.1 = 0.
    const Case cases[] = {
        {false, false, 0.4f, 0.1f},
        {true, false, 0.1f, 0.4f},  // the sides change places
        {false, true, 0.2f, 0.0f},  // the difference to the first frame
    };
    for (const Case& c : cases)
    {
        // Mirror and additive change from case to case without m_NeedsRebind being set, so a
        // switch must work on a playable that is already bound.
        playable->m_Mirror = c.mirror;
        input.additive = c.additive;
        RebindIfNeeded(*playable, constant);
        playable->SetTime(0.5);
        EvaluationOutputRef ref;
        ref.output = posed;
        playable->ProcessAnimation(constant, input, ref);
        const HumanPose& pose = *posed->humanPose;
        EXPECT_NEAR(pose.m_DoFArray[left], c.left, 1e-5f) << c.mirror << c.additive;
        EXPECT_NEAR(pose.m_DoFArray[right], c.right, 1e-5f) << c.mirror << c.additive;
        EXPECT_EQ(posed->secondHumanPose->m_DoFArray[left], pose.m_DoFArray[left]) << "the second pose is a copy";
        EXPECT_EQ(posed->flags & 1, 1);
        EXPECT_EQ(ref.footIK, 1) << "the state's foot IK";
    }
    input.additive = false;
    DestroyEvaluationOutput(posed, allocator);
    // The playable goes back to the fixture's clip before the humanoid one is destroyed, so it is
    // not left with a dead clip for TearDown.
    playable->SetClip(clip);
    DestroySingleObject(human);
}

TEST_F(ClipPlayableTest, TargetMatchingPlacesTheRootOrAGoalAtTheRequestedTimeAgainstTheRootNow)
{
    // The root walks 2 along x over the second; the left foot stands 0.5
    // further along in the root's frame.
    AnimationClip* walk = CreateObjectOfType<AnimationClip>(kMemAnimation);
    AnimationCurve along, still, one;
    along.GetArray().push_back(Keyframe(0, 0));
    along.GetArray().push_back(Keyframe(1, 2));
    // A straight line again: x is 2t, so the root is at 0.5 after 0.25 s and at 2 at the end.
    along.GetArray()[0].outSlope = along.GetArray()[1].inSlope = 2;
    still.GetArray().push_back(Keyframe(0, 0.5f));
    still.GetArray().push_back(Keyframe(1, 0.5f));
    one.GetArray().push_back(Keyframe(0, 1));
    one.GetArray().push_back(Keyframe(1, 1));
    walk->AddFloatCurve(along, "", Animator::GetTypeStatic(), "RootT.x");
    // A constant w of 1 keeps the root unrotated, so the foot's 0.5 in the root's frame stays 0.5
    // along x.
    walk->AddFloatCurve(one, "", Animator::GetTypeStatic(), "RootQ.w");
    walk->AddFloatCurve(still, "", Animator::GetTypeStatic(), "LeftFootT.x");
    walk->EnsureMuscleClip();
    boundClips[0] = walk;
    playable->SetClip(walk);
    constant.humanoid = true;
    AnimationPlayableEvaluationOutput* posed = CreateEvaluationOutput(values, true, false, allocator);
    RebindIfNeeded(*playable, constant);

    struct Case
    {
        int32_t target;
        float expectedX;
    };
    // The results are relative to the root at 0.25 s, where x = 0.5. Target 0 at the end gives 2 -
    // 0.5 = 1.5, and target 2, the left foot, gives 2 + 0.5 - 0.5 = 2. Target -1 asks for none.
    const Case cases[] = {{-1, 0.0f}, {0, 1.5f}, {1, 1.5f}, {2, 2.0f}};
    for (const Case& c : cases)
    {
        // Reset for each case, so that a pass which writes no target shows 0 and not the result of
        // the case before.
        posed->motion.m_TargetX = xform();
        input.rootMotion = true;
        input.targetIndex = c.target;
        input.targetNormalizedTime = 1.0f;
        playable->SetTime(0.25);
        EvaluationOutputRef ref;
        ref.output = posed;
        playable->ProcessRootMotion(constant, input, ref);
        EXPECT_NEAR(posed->motion.m_TargetX.t.x, c.expectedX, 1e-4f) << "target " << c.target;
        EXPECT_NEAR(posed->motion.m_TargetX.t.y, 0.0f, 1e-4f) << "target " << c.target;
    }
    // Without root motion nothing is matched.
    posed->motion.m_TargetX = xform();
    // The target index is valid here, so it is the missing root motion alone that keeps the target
    // at its reset value.
    input.rootMotion = false;
    input.targetIndex = 0;
    EvaluationOutputRef ref;
    ref.output = posed;
    playable->ProcessRootMotion(constant, input, ref);
    EXPECT_EQ(posed->motion.m_TargetX.t.x, 0.0f);
    input.targetIndex = -1;
    DestroyEvaluationOutput(posed, allocator);
    playable->SetClip(clip);
    DestroySingleObject(walk);
}
