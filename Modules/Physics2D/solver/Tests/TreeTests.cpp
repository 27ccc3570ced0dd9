/*
 * Checks the dynamic tree by itself and through the broad phase. The broad phase tests follow
 * proxy ids into the move buffer, which creating, touching and moving proxies fill and a pair
 * search empties, and then check the pairs that search returns. The tree tests cover growth of the
 * node pool, balance, and the callbacks through which queries and ray casts report ids. Collector
 * and RayAnswer are those callbacks: they record the ids they are shown and return a value that
 * steers the rest of the walk.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2DynamicTree.h"

#include <cmath>
#include <vector>

using namespace b2;

namespace
{
b2AABB Box(float x0, float y0, float x1, float y1)
{
    b2AABB box;
    box.lowerBound = b2Vec2(x0, y0);
    box.upperBound = b2Vec2(x1, y1);
    return box;
}

struct Collector
{
    std::vector<int32_t> ids;
    bool QueryCallback(int32_t id)
    {
        ids.push_back(id);
        return true;
    }
};

struct RayAnswer
{
    float answer;
    std::vector<int32_t> visited;
    float RayCastCallback(const b2RayCastInput&, int32_t id)
    {
        visited.push_back(id);
        return answer;
    }
};
}

TEST(SolverDynamicTree, MovesInsideTheMarginStay)
{
    b2BroadPhase broadPhase;
    const int32_t id = broadPhase.CreateProxy(Box(0, 0, 1, 1), nullptr);
    EXPECT_EQ(broadPhase.GetMoveBuffer().size(), 1u);
    dynamic_array<b2Pair> pairs(kMemTempAlloc);
    broadPhase.FindPairs(pairs);
    EXPECT_TRUE(broadPhase.GetMoveBuffer().empty());

    // The fat box reaches 0.1 past the proxy, to 1.1, so a box ending at 1.05 still fits and
    // nothing is buffered.
    broadPhase.MoveProxy(id, Box(0.05f, 0.05f, 1.05f, 1.05f), b2Vec2(0.05f, 0.05f));
    EXPECT_TRUE(broadPhase.GetMoveBuffer().empty());

    broadPhase.MoveProxy(id, Box(0.5f, 0, 1.5f, 1), b2Vec2(0.5f, 0));
    ASSERT_EQ(broadPhase.GetMoveBuffer().size(), 1u);
    const b2AABB& fat = broadPhase.GetFatAABB(id);
    EXPECT_FLOAT_EQ(fat.lowerBound.x, 0.4f);
    // On the side of travel the margin is joined by twice the displacement: 1.5 + 0.1 + 2 * 0.5 =
    // 2.6. The other sides get the margin alone.
    EXPECT_FLOAT_EQ(fat.upperBound.x, 1.5f + 0.1f + 1.0f);
    EXPECT_FLOAT_EQ(fat.lowerBound.y, -0.1f);
    EXPECT_FLOAT_EQ(fat.upperBound.y, 1.1f);
}

TEST(SolverDynamicTree, DestroyingATwiceBufferedProxyLeavesNoEntry)
{
    b2BroadPhase broadPhase;
    const int32_t a = broadPhase.CreateProxy(Box(0, 0, 1, 1), nullptr);
    const int32_t b = broadPhase.CreateProxy(Box(5, 5, 6, 6), nullptr);
    broadPhase.TouchProxy(a);
    ASSERT_EQ(broadPhase.GetMoveBuffer().size(), 3u);
    // Creation and TouchProxy left two entries for a. Both must go, or the next pair search would
    // meet a destroyed id.
    broadPhase.DestroyProxy(a);
    ASSERT_EQ(broadPhase.GetMoveBuffer().size(), 1u);
    EXPECT_EQ(broadPhase.GetMoveBuffer()[0], b);
    EXPECT_EQ(broadPhase.GetProxyCount(), 1);
}

TEST(SolverDynamicTree, PoolGrowsAndKeepsIds)
{
    b2DynamicTree tree;
    EXPECT_EQ(tree.GetNodeCapacity(), 16);
    std::vector<int32_t> ids;
    int marker[9];
    // 8 leaves and 7 inner nodes fill 15 nodes; the 9th leaf needs 17.
    for (int i = 0; i < 9; ++i)
        ids.push_back(tree.CreateProxy(Box(i * 2.0f, 0, i * 2.0f + 1, 1), &marker[i]));
    EXPECT_EQ(tree.GetNodeCount(), 17);
    EXPECT_EQ(tree.GetNodeCapacity(), 32);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(tree.GetUserData(ids[i]), &marker[i]);
        EXPECT_FLOAT_EQ(tree.GetFatAABB(ids[i]).lowerBound.x, i * 2.0f - 0.1f);
    }
    EXPECT_TRUE(tree.Validate());
}

TEST(SolverDynamicTree, SortedInsertionStaysShallow)
{
    b2DynamicTree tree;
    std::vector<int32_t> ids;
    for (int i = 0; i < 1000; ++i)
        ids.push_back(tree.CreateProxy(Box(i * 1.0f, 0, i + 0.5f, 0.5f), nullptr));
    // The bound is about 19.9, whereas a thousand boxes added in order would form a long chain
    // without rebalancing.
    EXPECT_LT(tree.GetHeight(), 2.0 * std::log2(1000.0));
    EXPECT_TRUE(tree.Validate());
    for (int i = 0; i < 1000; i += 2)
        tree.DestroyProxy(ids[i]);
    EXPECT_TRUE(tree.Validate());
    // A binary tree over n leaves has n - 1 inner nodes, so the 500 survivors leave 999.
    EXPECT_EQ(tree.GetNodeCount(), 500 * 2 - 1);
}

TEST(SolverDynamicTree, QueriesAndRayCasts)
{
    b2DynamicTree tree;
    const int32_t a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);     // fat 1.1 on the right
    const int32_t b = tree.CreateProxy(Box(1.3f, 0, 2, 1), nullptr);  // fat 1.2 on the left
    tree.CreateProxy(Box(10, 10, 11, 11), nullptr);

    Collector touching;
    tree.Query(&touching, Box(1.1f, 0.5f, 1.15f, 0.6f)); // touches a's fat box edge
    ASSERT_EQ(touching.ids.size(), 1u);
    EXPECT_EQ(touching.ids[0], a);

    b2RayCastInput input;
    input.p1 = b2Vec2(-1, 0.5f);
    input.p2 = b2Vec2(3, 0.5f);
    input.maxFraction = 1.0f;
    // An answer of -1 makes the cast ignore the proxy and go on, so both boxes on the ray are
    // seen; 0 below ends it at the first.
    RayAnswer ignore{-1.0f, {}};
    tree.RayCast(&ignore, input);
    EXPECT_EQ(ignore.visited.size(), 2u);
    RayAnswer stop{0.0f, {}};
    tree.RayCast(&stop, input);
    EXPECT_EQ(stop.visited.size(), 1u);
    (void)b;
}

TEST(SolverBroadPhase, PairsAreSortedAndUnique)
{
    b2BroadPhase broadPhase;
    for (int i = 0; i < 6; ++i)
        broadPhase.CreateProxy(Box(i * 0.5f, 0, i * 0.5f + 1, 1), nullptr);
    dynamic_array<b2Pair> pairs(kMemTempAlloc);
    broadPhase.FindPairs(pairs);
    ASSERT_FALSE(pairs.empty());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        EXPECT_LT(pairs[i].proxyIdA, pairs[i].proxyIdB);
        EXPECT_TRUE(broadPhase.TestOverlap(pairs[i].proxyIdA, pairs[i].proxyIdB));
        if (i > 0)
        {
            // Strictly less rules out duplicates as well as disorder.
            EXPECT_TRUE(pairs[i - 1] < pairs[i]);
        }
    }
}
