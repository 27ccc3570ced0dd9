/*
 * Checks how blend trees turn parameter values into clip weights, from the weight functions of
 * single nodes up to whole trees. TreeBuilder assembles the node records and Parameters supplies
 * the values they read. WeighBlendTree combines both, multiplying weights down from the root, and
 * fills an output with the weighted leaves and the resulting duration. A TreeBuilder tree has to
 * be closed with Finish before it can be weighed. The last test builds a tree entirely through an
 * allocator instead, to check that destruction returns all of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/kernels/BlendTreeWeights.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"

// Named, not anonymous: the test program may be built as one unit.
namespace blend_tree_weights_tests
{
using animation_test_support::CountingAllocator;
using animation_test_support::MakeIn;

// Records built in place: the deques keep every element where it was made,
// so the offset pointers between them hold.
struct TreeBuilder
{
    // A node's index is its position here, so the order of the Leaf and Inner calls decides what
    // the child indices mean. References returned by those calls stay good while more nodes are
    // appended.
    std::deque<BlendTreeNodeConstant> nodes;
    std::deque<std::vector<uint32_t>> indexArrays;
    std::deque<std::vector<float>> floatArrays;
    std::deque<std::vector<Vector2f>> pointArrays;
    std::deque<std::vector<MotionNeighborList>> neighborArrays;
    std::deque<Blend1dDataConstant> data1d;
    std::deque<Blend2dDataConstant> data2d;
    std::deque<BlendDirectDataConstant> dataDirect;
    BlendTreeConstant tree;

    template<class T>
    void Assign(BlobArray<T>& array, std::deque<std::vector<T>>& store, std::vector<T> values)
    {
        // The vector is stored first and its address taken afterwards; the array refers to the
        // stored elements and not to the argument, which ends with the call.
        store.push_back(std::move(values));
        array.Assign(store.back().data(), (uint32_t)store.back().size());
    }

    BlendTreeNodeConstant& Leaf(uint32_t clip, float duration = 1)
    {
        BlendTreeNodeConstant& node = nodes.emplace_back();
        node.m_ClipID = clip;
        node.m_Duration = duration;
        return node;
    }
    // Children are given by index and may be nodes not added yet. x and y are the ids of the
    // parameters that drive the blend, or kNoValueID.
    BlendTreeNodeConstant& Inner(uint32_t type, uint32_t x, uint32_t y, std::vector<uint32_t> children)
    {
        BlendTreeNodeConstant& node = nodes.emplace_back();
        node.m_BlendType = type;
        node.m_BlendEventID = x;
        node.m_BlendEventYID = y;
        Assign(node.m_ChildIndices, indexArrays, std::move(children));
        return node;
    }
    void Thresholds(BlendTreeNodeConstant& node, std::vector<float> t)
    {
        Blend1dDataConstant& d = data1d.emplace_back();
        Assign(d.m_ChildThresholdArray, floatArrays, std::move(t));
        node.m_Blend1dData.Set(&d);
    }
    // May be called again for the same node: a new record is added and the node is pointed at it,
    // while the former one stays in the deque unused.
    void Direct(BlendTreeNodeConstant& node, std::vector<uint32_t> ids, bool normalized)
    {
        BlendDirectDataConstant& d = dataDirect.emplace_back();
        Assign(d.m_ChildBlendEventIDArray, indexArrays, std::move(ids));
        d.m_NormalizedBlendValues = normalized;
        node.m_BlendDirectData.Set(&d);
    }
    // Call once the last node is in. The pointer table is sized from the nodes present now, so a
    // node added later would be missing from the tree.
    const BlendTreeConstant& Finish()
    {
        pointers.reset(new OffsetPtr<BlendTreeNodeConstant>[nodes.size()]);
        for (size_t i = 0; i < nodes.size(); ++i)
            pointers[i].Set(&nodes[i]);
        tree.m_NodeArray.Assign(pointers.get(), (uint32_t)nodes.size());
        return tree;
    }
    // The node table that tree refers to, owned here, so the tree returned by Finish must not
    // outlive the builder.
    std::unique_ptr<OffsetPtr<BlendTreeNodeConstant>[]> pointers;
};

// Fills the positions alone, which is all the simple directional blend needs here. The reference
// is mutable so that the freeform test can add magnitudes, pair data and neighbours.
Blend2dDataConstant& Positions(TreeBuilder& b, std::vector<Vector2f> points)
{
    Blend2dDataConstant& d = b.data2d.emplace_back();
    b.Assign(d.m_ChildPositionArray, b.pointArrays, std::move(points));
    return d;
}

TEST(BlendTreeWeights, OneDimensional)
{
    float thresholds[] = {0, 1, 2};
    Blend1dDataConstant data;
    data.m_ChildThresholdArray.Assign(thresholds, 3);
    // Between two thresholds the weight is shared linearly: x = 0.25 lies a quarter of the way
    // from 0 to 1 and gives 0.75 and 0.25. Beyond the ends, as at 5 and -3, the outermost child
    // takes everything.
    const struct
    {
        float x;
        float w[3];
    } cases[] = {
        {1.5f, {0, 0.5f, 0.5f}}, {5, {0, 0, 1}}, {-3, {1, 0, 0}}, {1, {0, 1, 0}}, {0.25f, {0.75f, 0.25f, 0}},
    };
    for (const auto& c : cases)
    {
        // Starts at -1, which is no valid weight, so a child the function skipped would show.
        float w[3] = {-1, -1, -1};
        Weights1D(data, w, c.x);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(w[i], c.w[i]) << "x " << c.x << " child " << i;
    }
    // Equal thresholds both take the full weight: 1D does not normalise.
    const float twins[] = {0, 1, 1};
    // Child 1 and child 2 both sit at threshold 1, so at x = 1 the two weights add up to 2.
    EXPECT_EQ(Weight1DChild(twins, 3, 1, 1), 1.0f);
    EXPECT_EQ(Weight1DChild(twins, 3, 2, 1), 1.0f);
}

TEST(BlendTreeWeights, SimpleDirectional)
{
    TreeBuilder b;
    const Blend2dDataConstant& d = Positions(b, {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)});
    // The input is expressed in the two children around it and the centre takes what is left:
    // (0.25, 0.25) is 0.25 of each, leaving 0.5. At (1, 1) the shares are 1 and 1, more than a
    // whole, so they are scaled to 0.5 each and the centre gets 0.
    const struct
    {
        float x, y;
        float w[3];
    } cases[] = {
        {0.25f, 0.25f, {0.5f, 0.25f, 0.25f}},
        {1, 1, {0, 0.5f, 0.5f}},      // v and w rescaled
        {2, 0, {1, 0, 0}},            // (1, 0) is not strictly on the positive side
        {0, 0, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        float w[3];
        WeightsSimpleDirectional2D(d, w, c.x, c.y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(w[i], c.w[i], 1e-6f) << c.x << ", " << c.y << " child " << i;
    }

    // No centre: the remainder is shared; two centres give nothing.
    const Blend2dDataConstant& ring = Positions(b, {Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, 0)});
    float w[3];
    WeightsSimpleDirectional2D(ring, w, 0, 0);
    // At the origin no direction claims anything, so the full weight of 1 is split over three
    // children.
    for (float v : w)
        EXPECT_FLOAT_EQ(v, 1.0f / 3.0f);
    const Blend2dDataConstant& twoCentres = Positions(b, {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 0)});
    WeightsSimpleDirectional2D(twoCentres, w, 0.5f, 0.5f);
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0f);
    // Children in opposite directions span nothing with the input: no NaN.
    const Blend2dDataConstant& opposite = Positions(b, {Vector2f(0, 0), Vector2f(1, 1), Vector2f(-1, -1)});
    // The determinant of (1, 1) and (-1, -1) is 0, so dividing by it must be avoided; the centre
    // takes the whole weight instead.
    WeightsSimpleDirectional2D(opposite, w, 0.5f, 0.0f);
    EXPECT_EQ(w[0], 1.0f);
    EXPECT_EQ(w[1] + w[2], 0.0f);
}

TEST(BlendTreeWeights, FreeformKinds)
{
    TreeBuilder b;
    // Cartesian: two children on the x axis, pair vectors P_j - P_i over
    // their squared length.
    Blend2dDataConstant& line = Positions(b, {Vector2f(-1, 0), Vector2f(1, 0)});
    // The vector from child i to child j is stored at i + 2 * j: entry 2 is (1, 0) - (-1, 0) = (2,
    // 0). Its squared length is 4, hence the 0.25 in the next array.
    b.Assign(line.m_ChildPairVectorArray, b.pointArrays, {Vector2f(0, 0), Vector2f(-2, 0), Vector2f(2, 0), Vector2f(0, 0)});
    b.Assign(line.m_ChildPairAvgMagInvArray, b.floatArrays, {0, 0.25f, 0.25f, 0});
    // Created at its final size, as the lists are filled in place afterwards and must not move.
    b.neighborArrays.push_back(std::vector<MotionNeighborList>(2));
    line.m_ChildNeighborListArray.Assign(b.neighborArrays.back().data(), 2);
    // With two children each is the other's sole neighbour.
    const uint32_t other[2] = {1, 0};
    b.Assign(b.neighborArrays.back()[0].m_NeighborArray, b.indexArrays, {other[0]});
    b.Assign(b.neighborArrays.back()[1].m_NeighborArray, b.indexArrays, {other[1]});
    int32_t ints[2];
    Vector2f points[2];
    // Worked for (-0.5, 3): from child 0 the input is (0.5, 3), its product with (2, 0) is 1,
    // times 0.25 is 0.25, so child 0 keeps 0.75. The y part drops out because the pair vector has
    // none. At (4, 0) child 0 would fall below zero and is held at 0.
    const float cartesian[][4] = {{0, 0, 0.5f, 0.5f}, {1, 0, 0, 1}, {-0.5f, 3, 0.75f, 0.25f}, {4, 0, 0, 1}};
    for (const auto& c : cartesian)
    {
        float w[2];
        WeightsFreeformCartesian2D(line, w, ints, points, c[0], c[1]);
        EXPECT_NEAR(w[0], c[2], 1e-6f) << c[0] << ", " << c[1];
        EXPECT_NEAR(w[1], c[3], 1e-6f) << c[0] << ", " << c[1];
    }

    // Directional: without neighbours the angle alone weighs, normalised.
    Blend2dDataConstant& pair = Positions(b, {Vector2f(1, 0), Vector2f(0, 1)});
    b.Assign(pair.m_ChildMagnitudeArray, b.floatArrays, {1, 1});
    b.Assign(pair.m_ChildPairVectorArray, b.pointArrays, {Vector2f(0, 0), Vector2f(-1, 0), Vector2f(1, 0), Vector2f(0, 0)});
    b.Assign(pair.m_ChildPairAvgMagInvArray, b.floatArrays, {0, 1, 1, 0});
    b.neighborArrays.push_back(std::vector<MotionNeighborList>(2));
    pair.m_ChildNeighborListArray.Assign(b.neighborArrays.back().data(), 2);
    float w[2];
    WeightsFreeformDirectional2D(pair, w, ints, points, 1, 0);
    // The child straight ahead counts twice as much as the one a quarter turn away; divided by
    // their sum, 2 to 1 becomes 2/3 and 1/3.
    EXPECT_NEAR(w[0], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(w[1], 1.0f / 3.0f, 1e-6f);
    // A neighbour whose influence is not positive takes the child out.
    b.Assign(b.neighborArrays.back()[1].m_NeighborArray, b.indexArrays, {0});
    WeightsFreeformDirectional2D(pair, w, ints, points, 1, 0);
    // The input lies exactly on child 0, so child 1, now compared with it, has no influence left
    // and child 0 gets the whole weight.
    EXPECT_NEAR(w[0], 1.0f, 1e-6f);
    EXPECT_EQ(w[1], 0.0f);
    // At the input (0, 0) every angle is 0: shared equally.
    WeightsFreeformDirectional2D(pair, w, ints, points, 0, 0);
    EXPECT_FALSE(std::isnan(w[0]) || std::isnan(w[1]));
}

// Parameters: id 10 -> float 0, id 11 -> float 1, id 12 -> float 2, id 13
// an int.
struct Parameters
{
    CountingAllocator allocator;
    ValueArrayConstant* constant;
    ValueArray* values;

    Parameters()
    {
        // All four start as floats and the last is then turned into an int. The value array has to
        // be created after that change, because it is laid out from the constant.
        constant = CreateUniformValueConstant(kValueFloat, 4, allocator);
        for (uint32_t i = 0; i < 4; ++i)
            constant->m_ValueArray[i].m_ID = 10 + i;
        constant->m_ValueArray[3].m_Type = kValueInt;
        constant->m_ValueArray[3].m_Index = 0;
        values = CreateValueArray(constant, allocator);
    }
    ~Parameters()
    {
        // The values were created from the constant, so they are released before it.
        DestroyValueArray(values, allocator);
        DestroyValueConstant(constant, allocator);
    }
    // Valid for ids 10 to 12 only, where the id less 10 is the float index. Id 13 is an int and
    // does not live in the float array.
    float& operator[](uint32_t id) { return values->m_FloatValues[id - 10]; }
    BlendTreeInput Input() const { return BlendTreeInput{constant, values}; }
};

TEST(BlendTreeWeights, DirectWithAndWithoutNormalisation)
{
    Parameters p;
    p[10] = 0.8f;
    p[11] = 0.6f;
    p[12] = -0.5f;
    TreeBuilder b;
    BlendTreeNodeConstant& node = b.Inner(kBlendTreeDirect, kNoValueID, kNoValueID, {1, 2});
    b.Direct(node, {10, 11}, true);
    float w[3];
    WeightsDirect(*node.m_BlendDirectData, p.Input(), w);
    // The values 0.8 and 0.6 sum to 1.4, and each is divided by that sum.
    EXPECT_NEAR(w[0], 0.8f / 1.4f, 1e-6f);
    EXPECT_NEAR(w[1], 0.6f / 1.4f, 1e-6f);
    BlendTreeNodeConstant& plain = b.Inner(kBlendTreeDirect, kNoValueID, kNoValueID, {1, 2, 3});
    // A negative value weighs 0 but still counts in the raw sum; a missing
    // id and the int parameter give 0.
    b.Direct(plain, {10, 12, kNoValueID}, true);
    WeightsDirect(*plain.m_BlendDirectData, p.Input(), w);
    // Normalising is on here too, yet 0.8 comes back undivided: the raw sum is 0.8 - 0.5 = 0.3,
    // and the weight is not scaled up to fill a whole.
    EXPECT_FLOAT_EQ(w[0], 0.8f);
    EXPECT_EQ(w[1], 0.0f);
    EXPECT_EQ(w[2], 0.0f);
    b.Direct(plain, {10, 11, 13}, false);
    // Without normalising the values pass through as they are, even though they sum to 1.4.
    WeightsDirect(*plain.m_BlendDirectData, p.Input(), w);
    EXPECT_FLOAT_EQ(w[0], 0.8f);
    EXPECT_FLOAT_EQ(w[1], 0.6f);
    EXPECT_EQ(w[2], 0.0f);
}

struct WeighedTree : ::testing::Test
{
    Parameters p;
    TreeBuilder b;
    CountingAllocator allocator;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;
    ClipMuscleConstant clips[3];
    // Leaves name their clip by index into this table. Entry 3 is null, for the leaf that has a
    // clip id but no clip behind it.
    const ClipMuscleConstant* clipTable[4] = {&clips[0], &clips[1], &clips[2], nullptr};

    // Node 0: 1D over id 11 with thresholds 0, 1, 2 for nodes 1, 2, 5.
    // Node 2: direct over ids 10 and 12 for leaves 3 and 4.
    void SetUp() override
    {
        // The calls from here to Finish number the nodes 0 to 5 in order; inserting one in between
        // would shift the indices that the child lists use.
        b.Thresholds(b.Inner(kBlendTreeSimple1D, 11, kNoValueID, {1, 2, 5}), {0, 1, 2});
        b.Leaf(0, 2.0f).m_CycleOffset = 0.25f;
        b.Direct(b.Inner(kBlendTreeDirect, kNoValueID, kNoValueID, {3, 4}), {10, 12}, false);
        b.Leaf(1);
        b.Leaf(3).m_Mirror = true;  // no clip behind it: lasts 0
        b.Leaf(2, 0.0f);
        b.Finish();
        // Clip lengths are stop minus start: 3, 5 - 1 = 4, and 2.
        clips[0].m_StopTime = 3;
        clips[1].m_StartTime = 1;
        clips[1].m_StopTime = 5;
        clips[2].m_StopTime = 2;
        // Both sizes come from the finished tree, four leaves and six nodes, so this must follow
        // Finish.
        output = CreateBlendTreeOutput(CountBlendTreeLeaves(b.tree), allocator);
        workspace = CreateBlendTreeWorkspace(b.tree.m_NodeArray.size(), allocator);
    }
    void TearDown() override
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        DestroyBlendTreeOutput(output, allocator);
        // Checked here rather than in the tests, so each test using the fixture also proves that
        // the output and workspace are fully released.
        EXPECT_EQ(allocator.live, 0);
    }
    void Weigh() { WeighBlendTree(b.tree, p.Input(), *output, *workspace, BlendTreeClipTable{clipTable, 4}); }
};

TEST_F(WeighedTree, ListsWeightedLeavesWithOrdinalsCountingSkippedOnes)
{
    EXPECT_EQ(output->slotCount, 4u);
    p[11] = 1.5f;  // node 2 and leaf 5 at 0.5 each
    p[10] = 0.5f;
    p[12] = 1.0f;
    Weigh();
    // Entries are packed from the front with no gaps for leaves of weight 0, and the first free
    // one is marked by clip index -1. The ordinal is what still ties an entry to its leaf.
    const BlendTreeLeafWeight* l = output->leaves;
    // Leaf 1 has weight 0 but keeps ordinal 0.
    ASSERT_EQ(l[0].clipIndex, 1);
    // Weights multiply down the tree: node 2 has 0.5 and its first child 0.5, giving 0.25. Leaf 4
    // gets 0.5 times 1.
    EXPECT_FLOAT_EQ(l[0].weight, 0.25f);
    EXPECT_EQ(l[0].leafOrdinal, 1);
    ASSERT_EQ(l[1].clipIndex, 3);
    EXPECT_FLOAT_EQ(l[1].weight, 0.5f);
    EXPECT_TRUE(l[1].mirror);
    EXPECT_EQ(l[1].leafOrdinal, 2);
    ASSERT_EQ(l[2].clipIndex, 2);
    EXPECT_EQ(l[2].timeScale, 1.0f) << "a leaf of duration 0 plays at speed 1";
    EXPECT_EQ(l[2].leafOrdinal, 3);
    EXPECT_EQ(l[3].clipIndex, -1);
    // 4 x 1 x 0.25 + 0 + 2 x 0 x 0.5; the weights sum to 1.25.
    EXPECT_FLOAT_EQ(output->duration, 1.0f);

    // At the first threshold leaf 1 alone has weight. Its duration of 2 halves the speed to 0.5
    // and stretches the clip of length 3 to 6. The pointer l still reads the same output, which
    // Weigh overwrites, so entry 1 also shows that the earlier leaves were cleared.
    p[11] = 0;
    Weigh();
    EXPECT_EQ(l[0].clipIndex, 0);
    EXPECT_EQ(l[0].timeScale, 0.5f);
    EXPECT_EQ(l[0].cycleOffset, 0.25f);
    EXPECT_EQ(l[1].clipIndex, -1);
    EXPECT_FLOAT_EQ(output->duration, 6.0f);
}

TEST_F(WeighedTree, NoWeightLastsOneAndPartialWeightIsScaledUp)
{
    // Gives node 2 the full weight, but both of its children are driven by zeros, so no leaf is
    // listed. The duration then falls back to 1 instead of dividing by a weight of 0.
    p[11] = 1;
    p[10] = 0;
    p[12] = 0;
    Weigh();
    EXPECT_EQ(output->leaves[0].clipIndex, -1);
    EXPECT_EQ(output->duration, 1.0f);
    p[10] = 0.5f;  // only leaf 3: 4 x 0.5, over the weight 0.5
    Weigh();
    EXPECT_FLOAT_EQ(output->duration, 4.0f);
}

TEST_F(WeighedTree, MissingParameterGivesNoStaleWeights)
{
    p[11] = 0;
    Weigh();
    // Makes sure the output holds a leaf before the second weighing; otherwise an empty result
    // would prove nothing.
    ASSERT_EQ(output->leaves[0].clipIndex, 0);
    // The same tree read against parameters without id 11.
    Parameters other;
    // Renames the parameter that the root looks up, so its id 11 is found nowhere in this set.
    other.constant->m_ValueArray[1].m_ID = 99;
    WeighBlendTree(b.tree, other.Input(), *output, *workspace, BlendTreeClipTable{clipTable, 4});
    EXPECT_EQ(output->leaves[0].clipIndex, -1);
    EXPECT_EQ(output->duration, 1.0f);
}

TEST_F(WeighedTree, WeighingAllocatesNothing)
{
    // Taken after SetUp, so the count covers just the loop. Both allocators are included, as
    // weighing touches the output and workspace of one and the parameters of the other.
    const int64_t calls = allocator.calls + p.allocator.calls;
    for (int i = 0; i < 1000; ++i)
    {
        // Steps through 0, 0.5, 1, 1.5 and 2, which reaches each threshold and the middle of both
        // intervals.
        p[11] = (float)(i % 5) * 0.5f;
        Weigh();
    }
    EXPECT_EQ(allocator.calls + p.allocator.calls, calls);
}

TEST(BlendTreeWeights, LeafCount)
{
    TreeBuilder b;
    b.Inner(kBlendTreeSimple1D, 0, 0, {1, 3});
    b.Inner(kBlendTreeSimple1D, 0, 0, {2});
    b.Leaf(0);
    b.Leaf(1);
    b.Leaf(2);  // outside the root's subtree
    b.Finish();
    // The walk starts at node 0: child 1 leads to leaf 2 and child 3 is itself a leaf, so two are
    // counted. Node 4 is in the array but no child list names it.
    EXPECT_EQ(CountBlendTreeLeaves(b.tree), 2u);
    EXPECT_EQ(CountBlendTreeLeaves(BlendTreeConstant()), 0u);
}
} // namespace blend_tree_weights_tests

namespace blend_tree_weights_tests
{
// Frees are judged by the allocator's live count alone, so the arrays hold no meaningful values;
// what matters is that destruction finds each allocation through the records.
TEST(BlendTreeWeights, TreesAndLayerRecordsGiveEverythingBack)
{
    CountingAllocator allocator;
    // A 2D root over two leaves and a direct node, every array allocated.
    BlendTreeConstant* tree = MakeIn<BlendTreeConstant>(allocator);
    OffsetPtr<BlendTreeNodeConstant>* slots = MakeIn<OffsetPtr<BlendTreeNodeConstant>>(allocator, 3);
    tree->m_NodeArray.Assign(slots, 3);
    for (uint32_t i = 0; i < 3; ++i)
        slots[i].Set(MakeIn<BlendTreeNodeConstant>(allocator));
    BlendTreeNodeConstant& root = *slots[0];
    root.m_ChildIndices.Assign(MakeIn<uint32_t>(allocator, 2), 2);
    Blend2dDataConstant* d2 = MakeIn<Blend2dDataConstant>(allocator);
    d2->m_ChildPositionArray.Assign(MakeIn<Vector2f>(allocator, 2), 2);
    d2->m_ChildMagnitudeArray.Assign(MakeIn<float>(allocator, 2), 2);
    // Pair arrays have one entry per ordered pair of children, so two children need 2 * 2 = 4.
    d2->m_ChildPairVectorArray.Assign(MakeIn<Vector2f>(allocator, 4), 4);
    d2->m_ChildPairAvgMagInvArray.Assign(MakeIn<float>(allocator, 4), 4);
    d2->m_ChildNeighborListArray.Assign(MakeIn<MotionNeighborList>(allocator, 2), 2);
    // Only the first of the two neighbour lists gets an array, so the destroy call has to cope
    // with an empty list beside a filled one.
    d2->m_ChildNeighborListArray[0].m_NeighborArray.Assign(MakeIn<uint32_t>(allocator, 1), 1);
    root.m_Blend2dData.Set(d2);
    Blend1dDataConstant* d1 = MakeIn<Blend1dDataConstant>(allocator);
    d1->m_ChildThresholdArray.Assign(MakeIn<float>(allocator, 2), 2);
    // The root now carries both 2D and 1D data, and both must be released, whichever kind of blend
    // the node is set to.
    root.m_Blend1dData.Set(d1);
    BlendDirectDataConstant* direct = MakeIn<BlendDirectDataConstant>(allocator);
    direct->m_ChildBlendEventIDArray.Assign(MakeIn<uint32_t>(allocator, 2), 2);
    slots[2]->m_BlendDirectData.Set(direct);
    DestroyBlendTreeConstant(tree, allocator);
    // Null is accepted and does nothing.
    DestroyBlendTreeConstant(nullptr, allocator);
    EXPECT_EQ(allocator.live, 0);

    // Three layers, each with room for 4 leaves and 6 nodes. The checks look at different layers
    // to show that the records were made for more than the first.
    BlendTreeLayerRecords* records = CreateBlendTreeLayerRecords(3, 4, 6, allocator);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->outputs[2]->slotCount, 4u);
    EXPECT_EQ(records->outputs[2]->leaves[3].timeScale, 1.0f);
    EXPECT_EQ(records->workspaces[1]->nodeCapacity, 6u);
    // Inputs start without values and have to be pointed at parameters before a layer can be
    // weighed.
    EXPECT_EQ(records->inputs[0].values, nullptr);
    DestroyBlendTreeLayerRecords(records, allocator);
    EXPECT_EQ(allocator.live, 0);
}
} // namespace blend_tree_weights_tests
