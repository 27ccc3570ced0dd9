#include "Runtime/Geometry/AABB.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
AABB4 MakeFour(const AABB boxes[4])
{
    AABB4 f;
    for (int i = 0; i < 4; ++i)
    {
        f.centerX[i] = boxes[i].m_Center.x;
        f.centerY[i] = boxes[i].m_Center.y;
        f.centerZ[i] = boxes[i].m_Center.z;
        f.extentX[i] = boxes[i].m_Extent.x;
        f.extentY[i] = boxes[i].m_Extent.y;
        f.extentZ[i] = boxes[i].m_Extent.z;
    }
    return f;
}

// Four unit boxes far apart from each other along X.
const AABB kFour[4] = {
    AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
    AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)),
    AABB(Vector3f(200, 0, 0), Vector3f(1, 1, 1)),
    AABB(Vector3f(300, 0, 0), Vector3f(1, 1, 1)),
};
}

TEST(AABB, EmptyListNeverOverlaps)
{
    const AABB4 four = MakeFour(kFour);
    EXPECT_FALSE(AnyAABB4OverlapsAABBs(four, nullptr, 0));
}

TEST(AABB, OverlapCases)
{
    struct Case
    {
        const char* what;
        AABB box;
        bool expected;
    } cases[] = {
        {"inside", AABB(Vector3f(0.5f, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true},
        {"touching a face", AABB(Vector3f(3, 0.5f, -0.5f), Vector3f(2, 1, 1)), true},
        {"touching on y", AABB(Vector3f(0, -2.5f, 0), Vector3f(1, 1.5f, 1)), true},
        {"gap on x only", AABB(Vector3f(3.001f, 0, 0), Vector3f(2, 1, 1)), false},
        {"gap on z only", AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 3.5f)), false},
        {"between two", AABB(Vector3f(50, 0, 0), Vector3f(48, 5, 5)), false},
        {"only the last", AABB(Vector3f(302, 1, 1), Vector3f(1, 1, 1)), true},
    };
    const AABB4 four = MakeFour(kFour);
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AnyAABB4OverlapsAABBs(four, &c.box, 1)) << c.what;
}

TEST(AABB, ScansTheWholeListUntilAnOverlap)
{
    const AABB4 four = MakeFour(kFour);
    std::vector<AABB> list(20, AABB(Vector3f(-50, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_FALSE(AnyAABB4OverlapsAABBs(four, list.data(), list.size()));
    // Only the last box of the four meets only the last box of the list.
    list.back() = AABB(Vector3f(301.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(AnyAABB4OverlapsAABBs(four, list.data(), list.size()));
    EXPECT_FALSE(AnyAABB4OverlapsAABBs(four, list.data(), list.size() - 1));
}
