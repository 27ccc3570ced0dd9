#pragma once

// The one-lane xorshift128 generator of the particle system: emission
// counts, burst probabilities and fresh seeds draw from it.

#include <bit>
#include <cstdint>

#include "Runtime/Utilities/Random.h"

struct ParticleRandom
{
    std::uint32_t x = 0u, y = 1u, z = 0x6C078966u, w = 0x714ACB3Fu;

    void Seed(std::uint32_t s)
    {
        x = s;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    std::uint32_t Next()
    {
        const std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // In [0, 1]; the largest draw is exactly 1.
    float Get01() { return float(Next() & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u); }
    // lo + (w mod (hi − lo)) toward hi, lo without a draw when equal.
    std::int32_t RangeInt(std::int32_t lo, std::int32_t hi)
    {
        if (lo == hi)
            return lo;
        const std::uint32_t v = Next();
        if (lo < hi)
            return std::int32_t(std::uint32_t(lo) + v % (std::uint32_t(hi) - std::uint32_t(lo)));
        return std::int32_t(std::uint32_t(lo) - v % (std::uint32_t(lo) - std::uint32_t(hi)));
    }
};

// As many steps of each of the four side-by-side streams of a
// SimdRandomState (a run of thousands costs a few hundred steps' time).
void SkipSimdRandom(SimdRandomState& random, std::uint64_t steps);

// One step of each of the four side-by-side streams of a SimdRandomState;
// out[k] is stream k's new w.
inline void StepSimdRandom(SimdRandomState& random, std::uint32_t out[4])
{
    std::uint32_t* x = random.words;
    std::uint32_t* y = random.words + 4;
    std::uint32_t* z = random.words + 8;
    std::uint32_t* w = random.words + 12;
    for (int k = 0; k < 4; ++k)
    {
        const std::uint32_t u = x[k] ^ (x[k] << 11);
        x[k] = y[k];
        y[k] = z[k];
        z[k] = w[k];
        w[k] = w[k] ^ (w[k] >> 19) ^ u ^ (u >> 8);
        out[k] = w[k];
    }
}
