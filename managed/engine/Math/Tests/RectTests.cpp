/*
 * Pins down the edge, mirroring and NaN rules of Rect, then the arithmetic of planes, rays and
 * integer ranges. The expected values are small enough to work out by hand. The tests share no
 * state, but inside the edge-setter test each step starts from the rectangle that the step before
 * it left behind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "managed/engine/Math/Rect.h"

// This file's own names: its test program compiles as one unit.
namespace RectTestsFile
{

using VezozEngine::Plane;
using VezozEngine::Ray;
using VezozEngine::Rect;
using VezozEngine::Vector2;
using VezozEngine::Vector3;

TEST(Rect, ContainsTheLowerEdgesButNotTheUpperOnes)
{
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));
    EXPECT_FALSE(r.Contains(Vector2(10, 5)));
    EXPECT_FALSE(r.Contains(Vector2(5, 10)));
    // The Vector3 overload looks at x and y alone, so a z of -100 does not matter.
    EXPECT_TRUE(r.Contains(Vector3(9.99f, 9.99f, -100)));
    // A mirrored rectangle contains nothing.
    EXPECT_FALSE(Rect(10, 0, -10, 10).Contains(Vector2(5, 5)));
}

TEST(Rect, MinMaxRectAndTheEdgeSetters)
{
    EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 8).Equals(Rect(1, 2, 3, 6)));
    Rect r(0, 0, 10, 10);
    // Moving the lower edge keeps the upper one: xMax stays 10, so the width becomes 10 - 2 = 8.
    r.set_xMin(2);
    EXPECT_TRUE(r.Equals(Rect(2, 0, 8, 10)));
    r.set_xMax(4);
    EXPECT_TRUE(r.Equals(Rect(2, 0, 2, 10)));
    r.set_yMin(4);
    EXPECT_TRUE(r.Equals(Rect(2, 4, 2, 6)));
    // The size stays 2 by 6, so the corner lands at 0 - 2/2 = -1 and 0 - 6/2 = -3.
    r.set_center(Vector2(0, 0));
    EXPECT_TRUE(r.Equals(Rect(-1, -3, 2, 6)));
}

TEST(Rect, OverlapsIsStrictAndMayMirrorFirst)
{
    const Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_FALSE(a.Overlaps(Rect(10, 0, 5, 5)));
    const Rect mirrored(15, 15, -10, -10); // covers 5..15
    EXPECT_FALSE(a.Overlaps(mirrored));
    EXPECT_TRUE(a.Overlaps(mirrored, true));
    EXPECT_TRUE(Rect::OrderMinMax(mirrored).Equals(Rect(5, 5, 10, 10)));
}

TEST(Rect, EqualityOperatorRejectsNaNWhileEqualsAcceptsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Rect r(nan, 0, 1, 1);
    EXPECT_FALSE(r == r);
    EXPECT_TRUE(r != r);
    EXPECT_TRUE(r.Equals(r));
    EXPECT_FALSE(r.Equals(Rect(0, nan, 1, 1)));
    EXPECT_TRUE(Rect(1, 2, 3, 4).Equals(mrt::BoxValue(Rect(1, 2, 3, 4))));
}

TEST(Plane, RaycastOfAParallelRayAndOfAPlaneBehindTheOrigin)
{
    const Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0)); // y = 1, normal normalised
    EXPECT_EQ(ground.get_normal().y, 1.0f);
    EXPECT_EQ(ground.get_distance(), -1.0f);

    float enter = 99.0f;
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3(1, 0, 0)), enter));
    EXPECT_EQ(enter, 0.0f);

    // Ray normalises (0, -2, 0), so enter is a true distance: from y = 5 down to y = 1 is 4, not
    // 2.
    EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -2, 0)), enter));
    EXPECT_EQ(enter, 4.0f);

    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), enter));
    EXPECT_EQ(enter, -4.0f);
}

TEST(Ray, DirectionIsNormalisedAndPointsFollowIt)
{
    const Ray ray(Vector3(1, 0, 0), Vector3(0, 0, 10));
    EXPECT_TRUE(ray.get_direction().Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(ray.GetPoint(3).Equals(Vector3(1, 0, 3)));
    // A length of 1e-6 is under the 1e-5 normalising threshold, so the direction becomes zero.
    EXPECT_TRUE(Ray(Vector3(0, 0, 0), Vector3(0, 0.000001f, 0)).get_direction().Equals(Vector3(0, 0, 0)));
    EXPECT_EQ(ray.ToString()->ToUtf8(), "Origin: (1.0, 0.0, 0.0), Dir: (0.0, 0.0, 1.0)");
}

TEST(RangeInt, EndIsStartPlusLength)
{
    EXPECT_EQ(VezozEngine::RangeInt(3, 4).get_end(), 7);
}

}  // namespace RectTestsFile
