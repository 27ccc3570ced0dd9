/*
 * Checks boxes held as a centre and half-size extents, and bone weights compared and hashed field
 * by field. The box tests go from construction through growing to equality, reading results back
 * as minimum and maximum corners. Small whole numbers and halves keep the float results exact, so
 * Equals can be used.
 */
#include <gtest/gtest.h>

#include <bit>

#include "managed/engine/Math/Bounds.h"

// This file's own names: its test program compiles as one unit.
namespace BoundsTestsFile
{

using VezozEngine::BoneWeight;
using VezozEngine::Bounds;
using VezozEngine::Vector3;

TEST(Bounds, CentreAndSizeGiveExtentsMinAndMax)
{
    // The extents are half the size, so the minimum is (1, 2, 3) - (1, 2, 3) = 0.
    const Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_TRUE(b.get_extents().Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(b.get_min().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(2, 4, 6)));
    EXPECT_TRUE(b.get_size().Equals(Vector3(2, 4, 6)));
}

TEST(Bounds, SetFromMinMaxDoesNotReorder)
{
    Bounds b;
    // On y the minimum 4 lies above the maximum 0: the extent is (0 - 4) / 2 = -2 and the centre 4
    // - 2 = 2.
    b.SetFromMinMax(Vector3(0, 4, 0), Vector3(2, 0, 2));
    EXPECT_EQ(b.get_extents().y, -2.0f);
    EXPECT_EQ(b.get_center().y, 2.0f);
}

TEST(Bounds, GrowToIncludeOnlyWidensTheAxesWherethePointLiesOutside)
{
    Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    b.GrowToInclude(Vector3(0.5f, -0.5f, 0));
    EXPECT_TRUE(b.Equals(Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2))));
    b.GrowToInclude(Vector3(3, 0, 0));
    EXPECT_TRUE(b.get_min().Equals(Vector3(-1, -1, -1)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(3, 1, 1)));
    // This box spans -6 to -4 on z and lies inside on x and y, so only the z minimum moves.
    b.GrowToInclude(Bounds(Vector3(0, 0, -5), Vector3(1, 1, 2)));
    EXPECT_TRUE(b.get_min().Equals(Vector3(-1, -1, -6)));
    EXPECT_TRUE(b.get_max().Equals(Vector3(3, 1, 1)));
}

TEST(Bounds, OperatorIsTolerantWhileEqualsIsExact)
{
    const Bounds a(Vector3(1, 2, 3), Vector3(1, 1, 1));
    // Floats near 3 are about 0.00000024 apart, so this z really is a different value.
    const Bounds b(Vector3(1, 2, 3.000001f), Vector3(1, 1, 1));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.Equals(mrt::BoxValue(a)));
    EXPECT_EQ(a.GetHashCode(), a.get_center().GetHashCode() ^ (a.get_extents().GetHashCode() << 2));
    EXPECT_EQ(a.ToString()->ToUtf8(), "Center: (1.0, 2.0, 3.0), Extents: (0.5, 0.5, 0.5)");
}

TEST(BoneWeight, HashOfZeroIsZeroAndEqualsComparesEveryField)
{
    BoneWeight zero{};
    EXPECT_EQ(zero.GetHashCode(), 0);
    BoneWeight w{};
    w.set_firstWeight(1.0f);
    w.set_firstBoneIndex(3);
    // The unset fields are zero and add nothing, leaving the index 3 and the shifted bits of the
    // weight.
    EXPECT_EQ(w.GetHashCode(), 3 ^ (std::bit_cast<int32_t>(1.0f) << 5));
    BoneWeight other = w;
    EXPECT_TRUE(w.Equals(other));
    other.m_BoneIndex3 = 1;
    EXPECT_FALSE(w.Equals(other));
    EXPECT_FALSE(w.Equals(mrt::BoxValue(zero)));
}

}  // namespace BoundsTestsFile
