#include <gtest/gtest.h>

#include <set>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Random.h"

TEST(Random, TheSameSeedGivesTheSameSequence)
{
    auto a = mrt::New<mrt::Random>(1234);
    auto b = mrt::New<mrt::Random>(1234);
    auto c = mrt::New<mrt::Random>(1235);
    bool differs = false;
    for (int i = 0; i < 100; ++i)
    {
        int32_t x = a->Next();
        EXPECT_EQ(x, b->Next());
        differs = differs || x != c->Next();
    }
    EXPECT_TRUE(differs) << "another seed, another sequence";
    // A negative seed and the most negative one are seeds like any other.
    EXPECT_EQ(mrt::New<mrt::Random>(-7)->Next(), mrt::New<mrt::Random>(7)->Next());
    (void)mrt::New<mrt::Random>(INT32_MIN)->Next();
}

TEST(Random, ResultsStayInTheirRanges)
{
    auto r = mrt::New<mrt::Random>(42);
    std::set<int32_t> small;
    for (int i = 0; i < 2000; ++i)
    {
        double d = r->NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        int32_t n = r->Next(-3, 3);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 3);
        small.insert(n);
        ASSERT_LT(r->Next(10), 10);
        ASSERT_GE(r->Next(), 0);
    }
    EXPECT_EQ(small.size(), 6u) << "every value of the range comes up";
    EXPECT_EQ(r->Next(5, 5), 5);
    EXPECT_EQ(r->Next(0), 0);
    auto wide = r->Next(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, BadRangesAreRefused)
{
    auto r = mrt::New<mrt::Random>(1);
    EXPECT_THROW(r->Next(-1), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(r->Next(2, 1), mrt::ArgumentOutOfRangeException::Throwable);
}
