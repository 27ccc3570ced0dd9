/*
 * Runs small trees of animation playables and checks the values, weights, bindings and change
 * flags that come out. Leaves write a fixed number and record what they were handed, so a test can
 * tell both the blended result and the path that led to it. The fixture owns a value set with
 * defaults and one animator output; its evaluation helper rebinds the tree, clears the mask and
 * then runs the animation pass. The last test goes one level higher and blends whole outputs into
 * the animator.
 */
#include <gtest/gtest.h>

#include "Runtime/Director/Animation/AnimationMixerPlayable.h"
#include "Runtime/Director/Animation/AnimationPlayable.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_playable_tests
{
// A leaf that writes one float and one position of the value set (its own
// value) and records what the tree handed it.
class PoseLeaf : public AnimationPlayable
{
public:
    explicit PoseLeaf(float value) : m_Value(value) {}

    // Writes the same values as the animation pass but has its own counter, and leaves
    // lastDefaults alone.
    void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                           const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override
    {
        Write(output);
        ++rootPasses;
        (void)constant;
        (void)input;
    }
    void ProcessAnimation(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput& input,
                          EvaluationOutputRef& output) override
    {
        Write(output);
        // Null unless the caller puts other values in place of the usual defaults, as happens for
        // the second of two bound outputs.
        lastDefaults = input.defaultOverride;
        ++animationPasses;
    }
    // Adds one range that carries the weight received, so the product of the weights along the
    // path can be read from the list.
    void CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight) override
    {
        AnimationClipEventRange range;
        range.weight = weight;
        events.push_back(range);
    }
    void AllocateBindings(const AnimationPlayableEvaluationConstant& constant) override
    {
        // Counted before the base call, which still has to run for the leaf to be bound in the
        // normal way.
        ++binds;
        AnimationPlayable::AllocateBindings(constant);
    }

    // Sets the mask along with each value, because a value whose mask entry is false does not
    // count as written. Index 0 must exist for both types, which the fixture's value set provides.
    void Write(EvaluationOutputRef& output)
    {
        lastOutput = output.output;
        output.output->values->m_FloatValues[0] = m_Value;
        output.output->mask->m_FloatValues[0] = true;
        output.output->values->m_PositionValues[0] = float3(m_Value, 0, 0);
        output.output->mask->m_PositionValues[0] = true;
        output.output->hasMotion = true;
    }

    float m_Value;
    int rootPasses = 0;
    int animationPasses = 0;
    int binds = 0;
    // Kept for comparing addresses, not for reading: it may point to a mixer's scratch or to a
    // temporary output.
    const AnimationPlayableEvaluationOutput* lastOutput = nullptr;
    const ValueArray* lastDefaults = nullptr;
};

// A node of the script kind (output type 3) that passes its inputs on.
class ScriptNode : public Playable
{
public:
    ScriptNode() : Playable(3) {}
};

// A value set of one float and one position, its defaults (float 10,
// position x 10), and an animator output.
struct AnimationTree : DirectorGraphTest
{
    // The value set, the defaults and the animator output are made from this allocator and must be
    // given back to it.
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    AnimationPlayableEvaluationConstant constant;
    AnimationPlayableEvaluationInput input;
    AnimationPlayableEvaluationOutput* animatorOutput = nullptr;

    void SetUp() override
    {
        DirectorGraphTest::SetUp();
        values = CreateUniformValueConstant(kValueFloat, 2, allocator);
        // Both entries start as floats. The second becomes a position, and its index restarts at 0
        // because indices count within a type. This has to precede CreateValueArray, which lays
        // out its arrays from these entries.
        values->m_ValueArray[1].m_Type = kValuePosition;
        values->m_ValueArray[1].m_Index = 0;
        defaults = CreateValueArray(values, allocator);
        // Far from the leaf values 1, 2 and 4, so any share of the default shows up in a blended
        // result.
        defaults->m_FloatValues[0] = 10;
        defaults->m_PositionValues[0] = float3(10, 0, 0);
        constant.values = values;
        constant.defaultValues = defaults;
        animatorOutput = CreateEvaluationOutput(values, false, false, allocator);
    }
    void TearDown() override
    {
        // The base teardown comes first, while the value set that nodes were bound to still
        // exists. The value constant goes last, as the output and the defaults were created from
        // it.
        DirectorGraphTest::TearDown();
        DestroyEvaluationOutput(animatorOutput, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueConstant(values, allocator);
    }

    template<class T, class... Args>
    T* Make(Args&&... args)
    {
        return CreateAnimationPlayable<T>(graph, static_cast<Args&&>(args)...);
    }

    // Evaluates the tree under top and returns float 0 of the animator output. If nothing wrote
    // it, the number is left over from an earlier call, so the mask tells whether it counts.
    float Animate(AnimationPlayable& top)
    {
        RebindIfNeeded(top, constant);
        EvaluationOutputRef ref;
        ref.output = animatorOutput;
        // Clears marks left by the previous evaluation; otherwise an input that dropped out would
        // still look written.
        FillValueArrayMask(*animatorOutput->mask, false);
        top.ProcessAnimation(constant, input, ref);
        return animatorOutput->values->m_FloatValues[0];
    }
};
} // namespace animation_playable_tests

using namespace animation_playable_tests;

TEST_F(AnimationTree, OtherPlayablesBetweenMixerAndClipAreTransparent)
{
    AnimationMixerPlayable* mixer = Make<AnimationMixerPlayable>();
    ScriptNode* script = CreateAnimationPlayable<ScriptNode>(graph);
    PoseLeaf* unused = Make<PoseLeaf>(1.0f);
    PoseLeaf* leaf = Make<PoseLeaf>(2.0f);
    // The script node's input 1 holds the leaf; the mixer reaches it through
    // the port recorded on its connection to the script node.
    script->SetOutputCount(2);
    ASSERT_TRUE(Playable::Connect(unused, script, 0, -1));
    ASSERT_TRUE(Playable::Connect(leaf, script, 0, -1));
    // Takes the script node's output port 1, so the mixer is led to the script node's input 1, the
    // leaf, and not to input 0.
    ASSERT_TRUE(Playable::Connect(script, mixer, 1, -1));
    ASSERT_EQ(mixer->GetInput(0).sourceOutputPort, 1);
    EXPECT_EQ(FindAnimationInput(*mixer, 0), leaf);
    EXPECT_EQ(FindAnimationInput(*mixer, 1), nullptr) << "a port past the input count";
    EXPECT_FLOAT_EQ(Animate(*mixer), 2.0f);
    EXPECT_EQ(leaf->lastOutput, animatorOutput) << "weight 1: straight into the caller's output";
    EXPECT_EQ(unused->animationPasses, 0);

    // An empty port reached through the script node is skipped silently.
    Playable::DisconnectInputAndSource(script, 1);
    EXPECT_EQ(FindAnimationInput(*mixer, 0), nullptr);
    // Still 1 although the input is gone: the count is that of the last evaluation and drops to 0
    // once Animate has run again.
    EXPECT_EQ(mixer->GetActiveInputCount(), 1u);
    Animate(*mixer);
    EXPECT_EQ(mixer->GetActiveInputCount(), 0u);
    EXPECT_FALSE(animatorOutput->mask->m_FloatValues[0]);
}

TEST_F(AnimationTree, OnlyOrdinaryConnectionsCountAsChangesUntilPosesAreCaptured)
{
    AnimationMixerPlayable* top = Make<AnimationMixerPlayable>();
    AnimationMixerPlayable* middle = Make<AnimationMixerPlayable>();
    PoseLeaf* a = Make<PoseLeaf>(1.0f);
    PoseLeaf* b = Make<PoseLeaf>(2.0f);
    // Clears the flags first, so that a change seen below can come from the connections made here
    // and from nothing earlier. The casts give the list a single element type.
    for (AnimationPlayable* p : {static_cast<AnimationPlayable*>(top), static_cast<AnimationPlayable*>(middle),
                                 static_cast<AnimationPlayable*>(a), static_cast<AnimationPlayable*>(b)})
        p->m_ConnectionsChanged = false;
    ASSERT_TRUE(ConnectAnimationPlayables(middle, top, 0, -1));
    ASSERT_TRUE(ConnectAnimationPlayables(a, middle, 0, -1));
    EXPECT_FALSE(top->HasConnectionChanges());

    // The plain Connect marks the receiving side, unlike ConnectAnimationPlayables. Top reports it
    // too because it asks its subtree, while a has nothing changed at or below it.
    ASSERT_TRUE(Playable::Connect(b, middle, 0, -1));
    EXPECT_TRUE(top->HasConnectionChanges());
    EXPECT_TRUE(middle->HasConnectionChanges());
    EXPECT_FALSE(a->HasConnectionChanges());
    top->CapturePoses(constant, nullptr);
    EXPECT_FALSE(top->HasConnectionChanges());
}

TEST_F(AnimationTree, EventWeightsMultiplyDownThePath)
{
    AnimationMixerPlayable* top = Make<AnimationMixerPlayable>();
    AnimationMixerPlayable* middle = Make<AnimationMixerPlayable>();
    PoseLeaf* leaf = Make<PoseLeaf>(1.0f);
    PoseLeaf* other = Make<PoseLeaf>(1.0f);
    ASSERT_TRUE(ConnectAnimationPlayables(middle, top, 0, -1));
    ASSERT_TRUE(ConnectAnimationPlayables(other, top, 0, -1));
    ASSERT_TRUE(ConnectAnimationPlayables(leaf, middle, 0, -1));
    top->SetInputWeight(0, 0.5f);
    top->SetInputWeight(1, 0.5f);
    middle->SetInputWeight(0, 0.5f);
    dynamic_array<AnimationClipEventRange> events(kMemTempAlloc);
    top->CollectAnimationEvents(events, 0.8f);
    ASSERT_EQ(events.size(), 2u);
    // The path to leaf gives 0.8 * 0.5 * 0.5 = 0.2 and the one to other 0.8 * 0.5 = 0.4. Leaf
    // comes first because inputs are walked in order and middle is input 0.
    EXPECT_FLOAT_EQ(events[0].weight, 0.2f);
    EXPECT_FLOAT_EQ(events[1].weight, 0.4f);
}

TEST_F(AnimationTree, MixerAccumulatesAndCompletesWithDefaults)
{
    AnimationMixerPlayable* mixer = Make<AnimationMixerPlayable>();
    PoseLeaf* a = Make<PoseLeaf>(2.0f);
    PoseLeaf* b = Make<PoseLeaf>(4.0f);
    ASSERT_TRUE(ConnectAnimationPlayables(a, mixer, 0, -1));
    ASSERT_TRUE(ConnectAnimationPlayables(b, mixer, 0, -1));
    struct Case
    {
        float wa, wb;
        double delayB;
        float expected;
    };
    // Each result is the weighted sum plus the missing weight times 10. Row two: 0.25 * 2 + 0.25 *
    // 4 + 0.5 * 10 = 6.5. Row three: 0.5 * 2 + 0.5 * 10 = 6.
    const Case cases[] = {
        {0.5f, 0.5f, 0, 3.0f},    // summed weight 1: no default enters
        {0.25f, 0.25f, 0, 6.5f},  // half left to the default 10
        {0.5f, 0.5f, 1.0, 6.0f},  // b waits out a start delay: a alone at 0.5
        {0.0f, 1.0f, 0, 4.0f},    // b alone at weight 1, straight through
    };
    for (const Case& c : cases)
    {
        mixer->SetInputWeight(0, c.wa);
        mixer->SetInputWeight(1, c.wb);
        // Set in every row, 0 included, or the delay of row three would still hold b back in row
        // four.
        b->SetDelay(c.delayB);
        EXPECT_FLOAT_EQ(Animate(*mixer), c.expected) << c.wa << ", " << c.wb << " delay " << c.delayB;
        // The leaves write the same number into x and the default x is 10 as well, so floats and
        // positions must agree.
        EXPECT_FLOAT_EQ(animatorOutput->values->m_PositionValues[0].x, c.expected);
        EXPECT_TRUE(animatorOutput->mask->m_FloatValues[0]);
    }
    // Holds for the last row, where b alone had weight 1; with two weighted inputs b too would
    // have gone to scratch.
    EXPECT_EQ(b->lastOutput, animatorOutput);
    EXPECT_NE(a->lastOutput, animatorOutput) << "blended inputs are evaluated into the mixer's scratch";
}

TEST_F(AnimationTree, RebindMarksTheTopAndBindsOnlyWhatNeedsIt)
{
    AnimationMixerPlayable* top = Make<AnimationMixerPlayable>();
    PoseLeaf* a = Make<PoseLeaf>(1.0f);
    PoseLeaf* b = Make<PoseLeaf>(2.0f);
    ASSERT_TRUE(ConnectAnimationPlayables(a, top, 0, -1));
    ASSERT_TRUE(ConnectAnimationPlayables(b, top, 0, -1));
    RebindIfNeeded(*top, constant);
    EXPECT_EQ(a->binds, 1);
    EXPECT_TRUE(top->m_BindingsAllocated);
    // The mark travels from b up to top, so the next pass knows to descend. It then binds b a
    // second time, passes over a and clears the mark.
    MarkNeedsRebind(*b);
    EXPECT_TRUE(top->m_SubtreeNeedsRebind);
    RebindIfNeeded(*top, constant);
    EXPECT_EQ(a->binds, 1);
    EXPECT_EQ(b->binds, 2);
    EXPECT_FALSE(top->m_SubtreeNeedsRebind);
}

TEST_F(AnimationTree, OneOutputOfWeightOneWritesStraightIntoTheAnimator)
{
    PoseLeaf* leaf = Make<PoseLeaf>(2.0f);
    BoundAnimationOutput outputs[1] = {{leaf, 1.0f}};
    EvaluateBoundAnimationOutputs(kAnimationPass, outputs, 1, constant, input, *animatorOutput, allocator);
    EXPECT_EQ(leaf->lastOutput, animatorOutput);
    EXPECT_EQ(animatorOutput->values->m_FloatValues[0], 2.0f);

    // Below 1, even just below: a temporary output, blended in over what the
    // animator held.
    for (float weight : {0.999f, 0.75f})
    {
        outputs[0].weight = weight;
        // Reset so that the checks below see the output of this evaluation and not one recorded
        // earlier.
        leaf->lastOutput = nullptr;
        EvaluateBoundAnimationOutputs(kAnimationPass, outputs, 1, constant, input, *animatorOutput, allocator);
        EXPECT_NE(leaf->lastOutput, nullptr) << weight;
        EXPECT_NE(leaf->lastOutput, animatorOutput) << weight;
    }
    animatorOutput->values->m_FloatValues[0] = 6.0f;
    EvaluateBoundAnimationOutputs(kAnimationPass, outputs, 1, constant, input, *animatorOutput, allocator);
    // The weight is still 0.75 from the loop: 0.25 * 6 + 0.75 * 2 = 3. The rest comes from the
    // animator's own 6, not from the default 10.
    EXPECT_FLOAT_EQ(animatorOutput->values->m_FloatValues[0], 3.0f);

    // Two outputs: the second sees the animator's values as its defaults.
    PoseLeaf* second = Make<PoseLeaf>(4.0f);
    BoundAnimationOutput both[2] = {{leaf, 1.0f}, {second, 1.0f}};
    EvaluateBoundAnimationOutputs(kAnimationPass, both, 2, constant, input, *animatorOutput, allocator);
    // The first output has no override and uses the normal defaults. The second, at full weight,
    // replaces the 2 already written with its 4.
    EXPECT_EQ(leaf->lastDefaults, nullptr);
    EXPECT_EQ(second->lastDefaults, animatorOutput->values);
    EXPECT_FLOAT_EQ(animatorOutput->values->m_FloatValues[0], 4.0f);
}
