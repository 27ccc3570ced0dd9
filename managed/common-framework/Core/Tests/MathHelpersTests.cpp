/*
 * Checks the numeric and geometric helpers, the shared and the seeded random sources and the grid
 * of flags. None of the tests needs the engine fixture. Expected values are picked so that exact
 * comparison works, and they centre on the edges: empty lists, swapped bounds, NaN, points beyond
 * a segment's ends and empty ranges. Random draws are checked by their range and by repeating a
 * seed, not against fixed numbers.
 */
#include <cmath>
#include <limits>

#include "managed/common-framework/Core/MathHelpers.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace MathHelpersTestsFile
{

using TallowinCommonCore::BoolGrid;
using TallowinCommonCore::MathHelpers;
using TallowinCommonCore::RandomGenerator;
using TallowinCommonCore::RandomSource;
using VezozEngine::Vector2;
using VezozEngine::Vector3;

TEST(MathHelpers, MedianOfOddAndEvenCountsAndOfNothing)
{
    mrt::Ref<mrt::List<float>> odd = mrt::List<float>::From({3.0f, 1.0f, 2.0f});
    EXPECT_EQ(MathHelpers::Median(odd), 2.0f);
    EXPECT_EQ((*odd)[0], 3.0f) << "the argument is not sorted in place";
    // An even count takes the mean of the two middle values: (2 + 3) / 2 = 2.5. An empty list has
    // no middle and throws.
    EXPECT_EQ(MathHelpers::Median(mrt::List<float>::From({4.0f, 1.0f, 3.0f, 2.0f})), 2.5f);
    EXPECT_THROW(MathHelpers::Median(mrt::New<mrt::List<float>>()), mrt::ArgumentOutOfRangeException::Throwable);
}

TEST(MathHelpers, ClampTestsTheUpperBoundFirst)
{
    // Swapped bounds show the order of the tests. 5 in 10..0 is above the maximum and gives 0
    // before the minimum is looked at; -5 is not above 0 but is below 10, and gives 10.
    const struct
    {
        double value, min, max, expected;
    } cases[] = {
        {5, 10, 0, 0}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {4, 0, 10, 4}, {-5, 10, 0, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathHelpers::Clamp(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
    // NaN fails both comparisons and so comes back unchanged. It is unequal even to itself, hence
    // isnan.
    EXPECT_TRUE(std::isnan(MathHelpers::Clamp(std::nan(""), 0, 1)));
    EXPECT_EQ(MathHelpers::Clamp01(0.0), 0.0);
    EXPECT_EQ(MathHelpers::Clamp01(1.5), 1.0);
    EXPECT_EQ(MathHelpers::Clamp01(0.25), 0.25);
    EXPECT_TRUE(std::isnan(MathHelpers::Clamp01(std::nan(""))));
}

TEST(MathHelpers, ParityRemapAndGeometricLimits)
{
    // In C++ -3 % 2 is -1, so a check for a remainder of 1 would take -3 for even.
    EXPECT_FALSE(MathHelpers::IsEven(-3));
    EXPECT_TRUE(MathHelpers::IsEven(0));
    EXPECT_TRUE(MathHelpers::IsEven(-4));
    // 5 is halfway through 0..10, and halfway through 100..200 is 150.
    EXPECT_EQ(MathHelpers::Remap(5.0f, 0.0f, 10.0f, 100.0f, 200.0f), 150.0f);
    EXPECT_EQ(MathHelpers::Remap(20.0f, 0.0f, 10.0f, 0.0f, 1.0f), 2.0f) << "unclamped";
    EXPECT_EQ(MathHelpers::LimitDistance(Vector2(0, 0), Vector2(3, 4), 5.0f), Vector2(3, 4)) << "exactly at the radius";
    // The offset from the centre (1, 1) is 10 long and is cut to 2 in the same direction, which
    // gives (1, 3).
    EXPECT_EQ(MathHelpers::LimitDistance(Vector2(1, 1), Vector2(1, 11), 2.0f), Vector2(1, 3));
    const Vector3 a(0, 0, 0), b(10, 0, 0);
    // The nearest point is the foot of the perpendicular, held to the segment: x = 12 lies past b,
    // x = -2 before a, and x = 4 falls between them.
    EXPECT_EQ(MathHelpers::ClosestPointOnSegment(a, b, Vector3(12, 3, 0)), b);
    EXPECT_EQ(MathHelpers::ClosestPointOnSegment(a, b, Vector3(-2, 3, 0)), a);
    EXPECT_EQ(MathHelpers::ClosestPointOnSegment(a, b, Vector3(4, 3, 0)), Vector3(4, 0, 0));
}

TEST(RandomSource, RangeExceptAndChance)
{
    // The upper bound is exclusive, so 0..1 holds only 0, which is returned although it is
    // excluded.
    EXPECT_EQ(RandomSource::RangeExcept(0, 1, 0), 0) << "a one-value range cannot avoid the excluded value";
    for (int i = 0; i < 200; ++i)
    {
        const int v = RandomSource::RangeExcept(0, 3, 1);
        EXPECT_TRUE(v == 0 || v == 2) << v;
    }
    EXPECT_TRUE(RandomSource::Chance(1.0f));
    EXPECT_FALSE(RandomSource::Chance(0.0f));
    EXPECT_FALSE(RandomSource::Chance(-1.0f));
}

TEST(RandomSource, SeedingFillsTheSharedGeneratorReproducibly)
{
    // Without a shared generator Seed has to create one, not merely reseed it.
    RandomSource::set_Shared(nullptr);
    RandomSource::Seed(42);
    ASSERT_TRUE(RandomSource::get_Shared());
    const int32_t first = RandomSource::get_Shared()->Next(1000);
    RandomSource::Seed(42);
    EXPECT_EQ(RandomSource::get_Shared()->Next(1000), first);
    RandomSource::Seed();
    EXPECT_TRUE(RandomSource::get_Shared());
    // Leaves no seeded generator behind for later tests in the same program.
    RandomSource::set_Shared(nullptr);
}

TEST(RandomGenerator, SeededDrawsRepeatAndStayInRange)
{
    mrt::Ref<RandomGenerator> ga = mrt::New<RandomGenerator>(7), gb = mrt::New<RandomGenerator>(7);
    RandomGenerator& a = *ga;
    RandomGenerator& b = *gb;
    for (int i = 0; i < 100; ++i)
    {
        const float v = a.NextValue();
        EXPECT_EQ(v, b.NextValue());
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        const int32_t r = a.Range(-3, 4);
        EXPECT_EQ(r, b.Range(-3, 4));
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
        const float f = a.Range(2.0f, 3.0f);
        // The result is not needed, but the draw is: without it b would fall one step behind a and
        // the next comparison would fail.
        b.Range(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        // The float range may return its upper bound, whereas the integer range above stays below
        // it.
        EXPECT_LE(f, 3.0f);
    }
    a.Reseed(9);
    b.Reseed(9);
    EXPECT_EQ(a.NextValue(), b.NextValue());
    // An empty integer range gives its lower bound and does not throw.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(BoolGrid, CellsAreRowsOfFlags)
{
    mrt::Ref<BoolGrid> g = mrt::New<BoolGrid>(3, 2, true);
    BoolGrid& grid = *g;
    EXPECT_EQ(grid.get_Width(), 3);
    EXPECT_EQ(grid.get_Height(), 2);
    grid.Set(2, 1, false);
    EXPECT_FALSE(grid.Get(2, 1));
    EXPECT_TRUE(grid.Get(2, 0));
    // Each coordinate is checked by itself: column 3 is refused although the grid has six cells,
    // and does not run on into the next row.
    EXPECT_THROW(grid.Get(3, 0), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(grid.Set(0, 2, true), mrt::ArgumentOutOfRangeException::Throwable);
    // Changes the reported width only. The rows still hold three flags, so column 5 stays out of
    // range.
    grid.set_Width(10);
    EXPECT_THROW(grid.Get(5, 0), mrt::ArgumentOutOfRangeException::Throwable) << "the size alone does not resize";
}

}  // namespace MathHelpersTestsFile
