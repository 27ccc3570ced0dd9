/*
 * Checks the component-wise minimum and maximum of point arrays and the position of a point
 * projected onto a line, including the empty array and a line of zero length.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/VectorArrayExtensions.h"

// This file's own names: its test program compiles as one unit.
namespace VectorArrayExtensionsTestsFile
{

using Game::VectorArrayExtensions;
using VezozEngine::Vector2;
using VezozEngine::Vector3;

namespace
{
    mrt::Ref<VectorArrayExtensions::Points> Points(std::initializer_list<Vector3> points)
    {
        auto a = VectorArrayExtensions::Points::New(static_cast<int32_t>(points.size()));
        int32_t i = 0;
        for (const Vector3& p : points)
            (*a)[i++] = p;
        return a;
    }
}

TEST(VectorArrayExtensions, MinAndMaxFoldComponentWise)
{
    // One positive point must come back as it is; a fold that started from zero would give (0, 0,
    // 0).
    Vector3 single = VectorArrayExtensions::Min(Points({Vector3(1, 2, 3)}));
    EXPECT_EQ(single, Vector3(1, 2, 3));
    // The result is none of the inputs: x comes from the second point and y from the first.
    Vector3 max = VectorArrayExtensions::Max(Points({Vector3(1, 5, 0), Vector3(4, 2, 0)}));
    EXPECT_EQ(max, Vector3(4, 5, 0));
    Vector3 min = VectorArrayExtensions::Min(Points({Vector3(1, 5, -2), Vector3(4, 2, 0)}));
    EXPECT_EQ(min, Vector3(1, 2, -2));
    EXPECT_ANY_THROW(VectorArrayExtensions::Min(Points({})));
}

TEST(VectorArrayExtensions, ProjectionFactorIsNotClamped)
{
    // The dot product (3, 5)·(2, 0) is 6 and the squared length is 4, which gives 1.5, past the
    // end.
    EXPECT_FLOAT_EQ(VectorArrayExtensions::ProjectionFactor(Vector2(0, 0), Vector2(2, 0), Vector2(3, 5)), 1.5f);
    // Here the offset (-1, -1) dotted with (0, 2) is -2, and -2 / 4 lies before the start.
    EXPECT_FLOAT_EQ(VectorArrayExtensions::ProjectionFactor(Vector2(1, 1), Vector2(1, 3), Vector2(0, 0)), -0.5f);
    EXPECT_FALSE(std::isfinite(VectorArrayExtensions::ProjectionFactor(Vector2(1, 1), Vector2(1, 1), Vector2(2, 2))));
}

}  // namespace VectorArrayExtensionsTestsFile
