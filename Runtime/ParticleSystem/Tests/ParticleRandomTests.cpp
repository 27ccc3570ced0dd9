// The particle system's random streams: a skip of many steps is the steps
// one by one.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/ParticleSystem/ParticleRandom.h"

namespace ParticleRandomTestsFile
{
// Counts around the single steps' limit, the levels' powers of two and
// their neighbours, runs of the top level and a mixed count, from a state
// whose four streams differ.
TEST(SkipSimdRandom, IsTheStepsOneByOne)
{
    for (const std::uint64_t steps :
         {0ull, 1ull, 3ull, 255ull, 256ull, 257ull, 1023ull, 7503ull, (1ull << 23) - 1, 1ull << 23, (1ull << 24) + 12345ull, 3ull << 23})
    {
        SimdRandomState skipped;
        SimdRandomInit(skipped, 0x5EEDu);
        skipped.words[5] ^= 0x80000001u;
        SimdRandomState stepped = skipped;
        SkipSimdRandom(skipped, steps);
        std::uint32_t scratch[4];
        for (std::uint64_t n = 0; n < steps; ++n)
            StepSimdRandom(stepped, scratch);
        EXPECT_EQ(0, std::memcmp(stepped.words, skipped.words, sizeof(stepped.words))) << steps << " steps";
    }
}
} // namespace ParticleRandomTestsFile
