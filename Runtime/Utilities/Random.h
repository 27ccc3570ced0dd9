#pragma once
// The engine's xorshift random generators.
#include <cstdint>

// State of one xorshift generator.
struct RandomState
{
    uint32_t x, y, z, w;
};
static_assert(sizeof(RandomState) == 16, "RandomState is 16 bytes");

// The state a seed starts: x the seed, each next word 1812433253 times the
// one before plus 1.
inline RandomState RandomStateFromSeed(uint32_t seed)
{
    RandomState s;
    s.x = seed;
    s.y = 1812433253u * s.x + 1u;
    s.z = 1812433253u * s.y + 1u;
    s.w = 1812433253u * s.z + 1u;
    return s;
}

// One step of the generator: its next value.
inline uint32_t RandomNext(RandomState& s)
{
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

// Four independent generators stored component by component: words 0..3 are
// the x of generators 0..3, 4..7 their y, 8..11 their z, 12..15 their w.
struct SimdRandomState
{
    uint32_t words[16];
};

// The process-wide generator state; null before the initialisation list has
// created it and after clean-up.
RandomState* GetGlobalRandom();

// Fills the state with a fresh 128-bit seed: the system random source, else
// a hash of the clocks, the build, a counter, the process and the device.
void GenerateRandomSeed(RandomState& out);

void SimdRandomInit(SimdRandomState& out, uint32_t seed);

namespace RandomSeedDetail
{
    // Step 2 alone (the seed without the system random source); exposed for
    // tests.
    void GenerateFallbackSeed(RandomState& out);
    // The private counter's current value.
    int32_t GetSeedCounter();
    // Creation and destruction of the global state (the initialisation
    // list's node runs these).
    void CreateGlobalRandom(void*);
    void DestroyGlobalRandom(void*);
}
