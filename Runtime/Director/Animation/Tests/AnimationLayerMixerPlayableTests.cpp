/*
 * Runs the layer mixer over leaves that write one known float and one known motion, and checks
 * where each leaf was told to write and what reaches the caller's output. AddLayer connects a leaf
 * as the next layer, and Run rebinds before a single root motion or animation pass. Layer settings
 * are changed between runs, so a test compares the same layers before and after.
 */
#include <gtest/gtest.h>

#include "Runtime/Director/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_layer_mixer_tests
{
// A layer's content: one float and a motion of x along the root.
class MotionLeaf : public AnimationPlayable
{
public:
    explicit MotionLeaf(float x) : m_X(x) {}
    void ProcessRootMotion(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput&,
                           EvaluationOutputRef& output) override
    {
        output.output->motion.m_DeltaPosition = float4(m_X, 0, 0, 0);
        // Marks the motion as present, next to its value, just as the animation pass sets the mask
        // next to its float.
        output.output->hasMotion = true;
        lastOutput = output.output;
    }
    void ProcessAnimation(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput&,
                          EvaluationOutputRef& output) override
    {
        output.output->values->m_FloatValues[0] = m_X;
        output.output->mask->m_FloatValues[0] = true;
        lastOutput = output.output;
    }
    float m_X;
    // The output this leaf was last handed: the caller's own, or the one the mixer keeps for the
    // layer. Comparing the pointers shows which path was taken.
    const AnimationPlayableEvaluationOutput* lastOutput = nullptr;
};

struct LayerMixerTest : DirectorGraphTest
{
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    ValueArrayConstant* values = nullptr;
    AnimationPlayableEvaluationConstant constant;
    AnimationPlayableEvaluationInput input;
    AnimationPlayableEvaluationOutput* output = nullptr;
    AnimationLayerMixerPlayable* layers = nullptr;

    void SetUp() override
    {
        DirectorGraphTest::SetUp();
        values = CreateUniformValueConstant(kValueFloat, 1, allocator);
        constant.values = values;
        // The bone path that stands for root motion. A skeleton mask lets a layer's motion through
        // when it lists this path.
        constant.rootMotionBonePath = 77;
        output = CreateEvaluationOutput(values, false, false, allocator);
        layers = CreateAnimationPlayable<AnimationLayerMixerPlayable>(graph);
    }
    void TearDown() override
    {
        // The base goes first, while the output and the value constant still exist; the constant
        // goes last because the output was laid out from it.
        DirectorGraphTest::TearDown();
        DestroyEvaluationOutput(output, allocator);
        DestroyValueConstant(values, allocator);
    }
    // Connecting is what creates the layer, so layer indices follow the order of these calls.
    MotionLeaf* AddLayer(float x)
    {
        MotionLeaf* leaf = CreateAnimationPlayable<MotionLeaf>(graph, x);
        ConnectAnimationPlayables(leaf, layers, 0, -1);
        return leaf;
    }
    void Run(bool rootPass)
    {
        RebindIfNeeded(*layers, constant);
        EvaluationOutputRef ref;
        ref.output = output;
        if (rootPass)
            layers->ProcessRootMotion(constant, input, ref);
        else
            layers->ProcessAnimation(constant, input, ref);
    }
};
} // namespace animation_layer_mixer_tests

using namespace animation_layer_mixer_tests;

TEST_F(LayerMixerTest, OneOverrideLayerEvaluatesStraightThroughAndAnAdditiveOneIsLayered)
{
    MotionLeaf* leaf = AddLayer(3);
    Run(false);
    // The lone override layer writes directly into the caller's output, with no blend in between.
    // Even so, the mixer's own layer output must hold the 3.
    EXPECT_EQ(leaf->lastOutput, output);
    EXPECT_EQ(output->values->m_FloatValues[0], 3.0f);
    EXPECT_EQ(layers->GetLayerOutput(0)->values->m_FloatValues[0], 3.0f) << "layer 0 keeps its last result";

    layers->SetLayerAdditive(0, true);
    // An additive layer needs something to add to: the held 1 plus the leaf's 3 gives 4. The leaf
    // now writes into the layer's own output first.
    output->values->m_FloatValues[0] = 1;
    Run(false);
    EXPECT_EQ(leaf->lastOutput, layers->GetLayerOutput(0));
    EXPECT_FLOAT_EQ(output->values->m_FloatValues[0], 4.0f) << "added onto what the caller held";
}

TEST_F(LayerMixerTest, ASkeletonMaskWithoutTheRootBoneKeepsTheLayersMotionOut)
{
    AddLayer(1);
    AddLayer(5);
    // The weights are set by hand because a newly connected layer has weight 0, as the last test
    // shows.
    layers->SetLayerWeight(0, 1);
    layers->SetLayerWeight(1, 1);
    // Path 77 is not listed, so layer 1 is left out of the root and the result is layer 0's motion
    // of 1.
    const SkeletonMaskElement arm[1] = {{123, 1.0f}};
    layers->SetLayerMasks(1, GetFullHumanPoseMask(), arm, 1);
    input.rootMotion = true;
    Run(true);
    EXPECT_FALSE(layers->LayerIncludesRoot(1));
    EXPECT_FLOAT_EQ(output->motion.m_DeltaPosition.x, 1.0f);

    // With 77 in the mask, layer 1 overrides at full weight and its 5 replaces the 1.
    const SkeletonMaskElement withRoot[2] = {{123, 1.0f}, {77, 1.0f}};
    layers->SetLayerMasks(1, GetFullHumanPoseMask(), withRoot, 2);
    Run(true);
    EXPECT_TRUE(layers->LayerIncludesRoot(1));
    EXPECT_FLOAT_EQ(output->motion.m_DeltaPosition.x, 5.0f);
}

TEST_F(LayerMixerTest, SettersIgnoreLayersThatDoNotExist)
{
    AddLayer(1);
    const SkeletonMaskElement mask[1] = {{1, 1.0f}};
    // Covers an index well past the end, a negative one, and one equal to the layer count. None
    // may add a layer or change layer 0.
    layers->SetLayerWeight(3, 0.5f);
    layers->SetLayerAdditive(-1, true);
    layers->SetLayerMasks(1, HumanPoseMask(), mask, 1);
    ASSERT_EQ(layers->GetLayerCount(), 1u);
    // These are the values a layer starts with: weight 0, override, no skeleton mask and the full
    // body mask.
    const AnimationLayerRecord* record = layers->GetLayerRecord(0);
    EXPECT_EQ(record->weight, 0.0f);
    EXPECT_FALSE(record->additive);
    EXPECT_EQ(record->skeletonMask, nullptr);
    EXPECT_EQ(record->bodyMask, GetFullHumanPoseMask());
    EXPECT_EQ(layers->GetLayerRecord(1), nullptr);
}
