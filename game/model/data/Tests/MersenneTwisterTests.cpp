/*
 * Pins the generator to fixed reference outputs, then checks the other ways to seed and draw
 * against a second generator with the same seed. Each draw advances the state, so two generators
 * agree only while they have consumed the same number of outputs. A change that breaks these
 * values changes the sequence a given seed produces.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/MersenneTwister.h"

// This file's own names: its test program compiles as one unit.
namespace MersenneTwisterTestsFile
{

using Game::MersenneTwister;

namespace
{
    class MersenneTwisterTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(MersenneTwisterTest, GivesTheReferenceOutputsForBothSeedings)
{
    auto g = mrt::New<MersenneTwister>(uint64_t{5489});
    EXPECT_EQ(g->NextUInt(), 3499211612u);
    // A second generator, because the first has already used up the output compared here.
    // NextDouble takes one 32-bit output and divides it by 2^32, so it stays below 1.
    auto h = mrt::New<MersenneTwister>(uint64_t{5489});
    EXPECT_EQ(h->NextDouble(), 3499211612.0 / 4294967296.0);

    auto key = mrt::Array<uint64_t>::New(4);
    (*key)[0] = 0x123;
    (*key)[1] = 0x234;
    (*key)[2] = 0x345;
    (*key)[3] = 0x456;
    auto k = mrt::New<MersenneTwister>(key);
    EXPECT_EQ(k->NextUInt(), 1067595299u);
    EXPECT_EQ(k->NextUInt(), 955945823u);
    EXPECT_EQ(k->NextUInt(), 477289528u);

    // A generator whose state was never seeded takes the reference default.
    auto unseeded = mrt::New<MersenneTwister>(uint64_t{1});
    // An index of kN + 1 marks the state as unseeded, so the next draw seeds it with 5489 and the
    // seed 1 given above has no effect.
    unseeded->mti = MersenneTwister::kN + 1;
    EXPECT_EQ(unseeded->NextUInt(), 3499211612u);
}

TEST_F(MersenneTwisterTest, SeedsWrapToTheirLowThirtyTwoBitsAndIntSeedsMatch)
{
    // 2^32 + 7 keeps only its low 32 bits, which are 7.
    auto wide = mrt::New<MersenneTwister>((uint64_t{1} << 32) + 7);
    auto seven = mrt::New<MersenneTwister>(int32_t{7});
    auto zeroInt = mrt::New<MersenneTwister>(int32_t{0});
    auto zero = mrt::New<MersenneTwister>(uint64_t{0});
    for (int i = 0; i < 700; ++i) // past one regeneration
    {
        EXPECT_EQ(wide->NextUInt(), seven->NextUInt());
        EXPECT_EQ(zeroInt->NextUInt(), zero->NextUInt());
    }
    EXPECT_EQ(MersenneTwister::ToSeed(2.5), 2u) << "halves go to the even neighbour";
    EXPECT_EQ(MersenneTwister::ToSeed(3.5), 4u);
    // 1.9e19 lies above 2^64, about 1.845e19, so it does not fit the 64-bit seed.
    EXPECT_THROW(MersenneTwister::ToSeed(1.9e19), mrt::OverflowException::Throwable);
}

TEST_F(MersenneTwisterTest, ANegativeSeedIsLoggedAndRefused)
{
    // Drops the lines logged so far, so that the count below covers this construction alone.
    TakeLog();
    EXPECT_THROW(mrt::New<MersenneTwister>(int32_t{-3}), mrt::OverflowException::Throwable);
    int errors = 0;
    for (const std::string& line : TakeLog())
        errors += line.find(MersenneTwister::kNegativeSeedError) != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(MersenneTwisterTest, DerivedOutputsStayInTheirRanges)
{
    auto g = mrt::New<MersenneTwister>(uint64_t{99});
    auto twin = mrt::New<MersenneTwister>(uint64_t{99});
    bool sawNine = false;
    for (int i = 0; i < 5000; ++i)
    {
        const int32_t n = g->NextInt(10);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 10);
        sawNine = sawNine || n == 9;
        // NextInt uses one output, so the twin discards one to stay in step. Its next output then
        // predicts the sign: below 0x80000000 gives -1, otherwise 1.
        twin->NextUInt();
        const uint32_t u = twin->NextUInt();
        EXPECT_EQ(g->NextSign(), u < 0x80000000u ? -1.0 : 1.0);
    }
    EXPECT_TRUE(sawNine);
    auto top = mrt::New<MersenneTwister>(uint64_t{5});
    top->mt->begin()[0] = 0;
    const double closed = top->NextDoubleClosed();
    EXPECT_GE(closed, 0.0);
    EXPECT_LE(closed, 1.0);
}

TEST_F(MersenneTwisterTest, FirstDoublesEqualAFreshGeneratorsDraws)
{
    for (int32_t seed : {0, 1, 7, 5489, 65535, 1 << 30, 2147483647})
    {
        double draws[MersenneTwister::kN - 397];
        MersenneTwister::FirstDoubles(seed, draws, MersenneTwister::kN - 397);
        auto g = mrt::New<MersenneTwister>(seed);
        for (int32_t k = 0; k < MersenneTwister::kN - 397; ++k)
            ASSERT_EQ(draws[k], g->NextDouble()) << "seed " << seed << ", draw " << k;
    }
    double none[1] = {-1};
    // A count of 0 must write nothing. The -1 would show any write, since a draw is never
    // negative.
    MersenneTwister::FirstDoubles(3, none, 0);
    EXPECT_EQ(none[0], -1);
    double four[4];
    // The count has to be refused before the first write, because the array holds four values and
    // kN are asked for.
    EXPECT_THROW(MersenneTwister::FirstDoubles(3, four, MersenneTwister::kN), mrt::ArgumentOutOfRangeException::Throwable);
    TakeLog();
    EXPECT_THROW(MersenneTwister::FirstDoubles(-3, four, 4), mrt::OverflowException::Throwable) << "refused as the constructor refuses it";
    EXPECT_EQ(TakeLog().size(), 1u);
}

}  // namespace MersenneTwisterTestsFile
