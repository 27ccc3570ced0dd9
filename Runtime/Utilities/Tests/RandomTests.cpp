/*
 * Checks how random states are seeded. Seeds come from the system source or from a fallback that
 * advances a shared counter, and the counter shows which of the two was used. Further tests cover
 * the lifetime of the global state and the arithmetic that spreads one seed over four generators.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "Runtime/Utilities/Random.h"

namespace
{
    bool SameState(const RandomState& a, const RandomState& b)
    {
        return std::memcmp(&a, &b, sizeof(RandomState)) == 0;
    }
}

TEST(RandomSeed, SeedsFromTheSystemSourceDifferAndLeaveTheCounterAlone)
{
    int32_t counter = RandomSeedDetail::GetSeedCounter();
    RandomState a, b;
    GenerateRandomSeed(a);
    GenerateRandomSeed(b);
    EXPECT_FALSE(SameState(a, b));
    // An unchanged counter shows that neither seed came from the fallback.
    EXPECT_EQ(counter, RandomSeedDetail::GetSeedCounter());
}

TEST(RandomSeed, FallbackSeedsDifferThroughTheCounter)
{
    int32_t counter = RandomSeedDetail::GetSeedCounter();
    RandomState a, b;
    RandomSeedDetail::GenerateFallbackSeed(a);
    RandomSeedDetail::GenerateFallbackSeed(b);
    EXPECT_FALSE(SameState(a, b));
    // Each fallback seed advances the counter by one, so two calls add 2.
    EXPECT_EQ(counter + 2, RandomSeedDetail::GetSeedCounter());
}

TEST(RandomSeed, FallbackSeedsFromManyThreadsAreAllDistinct)
{
    const int kThreads = 4;
    const int kPerThread = 200;
    std::vector<std::vector<RandomState>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread appends only to its own inner list, and the outer vector is already at full
        // size, so no lock is needed. The index t is captured by value because the loop goes on
        // changing it.
        threads.emplace_back([&results, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                RandomState s;
                RandomSeedDetail::GenerateFallbackSeed(s);
                results[t].push_back(s);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    // Duplicates collapse in the set, so its size reaches 4 * 200 = 800 only if no two states
    // match.
    std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> seen;
    for (const auto& list : results)
        for (const RandomState& s : list)
            seen.insert(std::make_tuple(s.x, s.y, s.z, s.w));
    EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), seen.size());
}

TEST(RandomSeed, GlobalStateExistsBetweenCreationAndDestruction)
{
    // The initialisation list may already have made one; start from none.
    RandomSeedDetail::DestroyGlobalRandom(nullptr);
    EXPECT_EQ(nullptr, GetGlobalRandom());
    RandomSeedDetail::CreateGlobalRandom(nullptr);
    RandomState* state = GetGlobalRandom();
    ASSERT_NE(nullptr, state);
    RandomState zero = {0, 0, 0, 0};
    EXPECT_FALSE(SameState(zero, *state));
    RandomSeedDetail::DestroyGlobalRandom(nullptr);
    EXPECT_EQ(nullptr, GetGlobalRandom());
}

TEST(SimdRandom, InitSpreadsOneSeedOverFourGenerators)
{
    SimdRandomState s;
    // Words are grouped by component: component c of generator i is at words[4 * c + i].
    SimdRandomInit(s, 0);
    // Generator 0, component by component.
    EXPECT_EQ(0u, s.words[0]);
    EXPECT_EQ(1u, s.words[4]);
    EXPECT_EQ(1812433254u, s.words[8]);
    EXPECT_EQ(1900727103u, s.words[12]);
    // Generator 1 starts at 367.
    EXPECT_EQ(367u, s.words[1]);
    // The product is taken in 64 bits and the cast keeps the low 32, matching unsigned
    // wrap-around.
    EXPECT_EQ(static_cast<uint32_t>(1812433253ull * 367 + 1), s.words[5]);

    // The closed forms hold for every generator and any seed.
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu})
    {
        // Each component is 1812433253 times the previous one plus 1, modulo 2^32. Unrolled from
        // x, the third adds 1812433253 + 1 = 1812433254 and the fourth adds 88293849 + 1812433254
        // = 1900727103.
        SimdRandomInit(s, seed);
        for (uint32_t i = 0; i < 4; ++i)
        {
            // Wraps for the largest seed: 0xFFFFFFFF + 367 gives 366.
            uint32_t x = seed + 367u * i;
            EXPECT_EQ(x, s.words[i]);
            EXPECT_EQ(88293849u * x + 1812433254u, s.words[8 + i]);
            EXPECT_EQ(1790253981u * x + 1900727103u, s.words[12 + i]);
        }
    }
}
