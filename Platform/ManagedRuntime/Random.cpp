/*
 * Expands a 32-bit seed into two state words and draws numbers from them. NextBits advances the
 * state, and the bounded draws scale one NextDouble result into their range. Draws change the
 * state without a lock, so the sequence follows the order of calls.
 */
#include "Platform/ManagedRuntime/Random.h"

#include <time.h>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

namespace {

uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

int32_t TickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Going through uint32_t keeps the low 32 bits: 2147483648 ms comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

Random::Random() : Random(TickCount()) {}

Random::Random(int32_t seed)
{
    uint64_t x = static_cast<uint32_t>(seed);
    // The words cannot both be zero, a state NextBits would never leave, because SplitMix maps two
    // different x values to different results.
    m_State[0] = SplitMix(x);
    m_State[1] = SplitMix(x);
}

// xorshift128+: small, fast and good enough for game draws.
uint64_t Random::NextBits()
{
    uint64_t s1 = m_State[0];
    const uint64_t s0 = m_State[1];
    m_State[0] = s0;
    s1 ^= s1 << 23;
    m_State[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return m_State[1] + s0;
}

// The 53 bits kept fit a double exactly, so the largest result stays below 1.
double Random::NextDouble() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }

int32_t Random::Next() { return static_cast<int32_t>(NextDouble() * 2147483647.0); }

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        Throw<ArgumentOutOfRangeException>("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(NextDouble() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        Throw<ArgumentOutOfRangeException>("minValue", "'minValue' cannot be greater than maxValue.");
    // The widest range, 4294967295, does not fit in int32.
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    return static_cast<int32_t>(minValue + static_cast<int64_t>(NextDouble() * static_cast<double>(range)));
}

void RegisterRandomClasses(Assembly& core) { core.Register<Random>("System", "Random"); }

} // namespace mrt
