/*
 * Draws from two generators with one seed in step, since each draw moves the state, and checks
 * that values agree, stay in bounds and that bad ranges throw.
 */
#include <gtest/gtest.h>

#include <set>

#include "Platform/ManagedRuntime/Random.h"

TEST(Random, TheSameSeedGivesTheSameSequenceInsideTheBounds)
{
    mrt::Ref<mrt::Random> a = mrt::New<mrt::Random>(123);
    mrt::Ref<mrt::Random> b = mrt::New<mrt::Random>(123);
    std::set<int32_t> seen;
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t v = a->Next(-2, 3);
        EXPECT_EQ(v, b->Next(-2, 3));
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 3);
        seen.insert(v);
        const double d = a->NextDouble();
        EXPECT_EQ(d, b->NextDouble());
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    // The upper bound is excluded, so the range holds -2, -1, 0, 1 and 2.
    EXPECT_EQ(seen.size(), 5u) << "every value of the range turns up";
    EXPECT_NE(mrt::New<mrt::Random>(1)->Next(), mrt::New<mrt::Random>(2)->Next());
    // An empty range gives its lower bound; only reversed bounds throw.
    EXPECT_EQ(a->Next(4, 4), 4);
    EXPECT_EQ(a->Next(0), 0);
    // The width of this range, 4294967295, doesn't fit into an int32_t.
    EXPECT_GE(a->Next(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_THROW(a->Next(5, 4), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(a->Next(-1), mrt::ArgumentOutOfRangeException::Throwable);
}
