#include "Runtime/ParticleSystem/ParticleRandom.h"

#include <emmintrin.h>

namespace
{
// The xorshift128 step is linear over the bits of a stream's state (x bits
// 0-31, y 32-63, z 64-95, w 96-127): a 128 x 128 bit matrix, kept by
// column (the state one step from bit j alone, as four words). Level k is
// the step 2^k times, the square of level k - 1.
struct StepPowers
{
    static constexpr int kLevels = 24;
    std::uint32_t column[kLevels][128][4];

    StepPowers()
    {
        for (int j = 0; j < 128; ++j)
        {
            std::uint32_t s[4] = {0u, 0u, 0u, 0u};
            s[j >> 5] = 1u << (j & 31);
            const std::uint32_t u = s[0] ^ (s[0] << 11);
            std::uint32_t* c = column[0][j];
            c[0] = s[1];
            c[1] = s[2];
            c[2] = s[3];
            c[3] = s[3] ^ (s[3] >> 19) ^ u ^ (u >> 8);
        }
        for (int k = 1; k < kLevels; ++k)
            for (int j = 0; j < 128; ++j)
                Apply(column[k - 1], column[k - 1][j], column[k][j]);
    }
    static void Apply(const std::uint32_t (*matrix)[4], const std::uint32_t in[4], std::uint32_t out[4])
    {
        std::uint32_t r[4] = {0u, 0u, 0u, 0u};
        for (int j = 0; j < 128; ++j)
        {
            const std::uint32_t mask = 0u - ((in[j >> 5] >> (j & 31)) & 1u);
            for (int q = 0; q < 4; ++q)
                r[q] ^= matrix[j][q] & mask;
        }
        for (int q = 0; q < 4; ++q)
            out[q] = r[q];
    }
};

// Level k on the four streams at once: state[q] holds word q of each.
void ApplyLevel(const std::uint32_t (*matrix)[4], __m128i state[4])
{
    __m128i r[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (int j = 0; j < 128; ++j)
    {
        // All ones in the streams whose bit j is set.
        const __m128i mask = _mm_srai_epi32(_mm_sll_epi32(state[j >> 5], _mm_cvtsi32_si128(31 - (j & 31))), 31);
        for (int q = 0; q < 4; ++q)
            r[q] = _mm_xor_si128(r[q], _mm_and_si128(mask, _mm_set1_epi32(int(matrix[j][q]))));
    }
    for (int q = 0; q < 4; ++q)
        state[q] = r[q];
}
} // namespace

void SkipSimdRandom(SimdRandomState& random, std::uint64_t steps)
{
    // A few hundred single steps cost less than a matrix.
    constexpr std::uint64_t kStepped = 256;
    if (steps < kStepped)
    {
        std::uint32_t scratch[4];
        for (std::uint64_t n = 0; n < steps; ++n)
            StepSimdRandom(random, scratch);
        return;
    }
    static const StepPowers powers;
    __m128i state[4];
    for (int q = 0; q < 4; ++q)
        state[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(random.words + 4 * q));
    // The steps' bits below the top level, and the top level as many times
    // as the rest counts (the powers commute).
    constexpr int kTop = StepPowers::kLevels - 1;
    for (std::uint64_t n = steps >> kTop; n > 0; --n)
        ApplyLevel(powers.column[kTop], state);
    for (int k = 0; k < kTop; ++k)
        if (((steps >> k) & 1u) != 0)
            ApplyLevel(powers.column[k], state);
    for (int q = 0; q < 4; ++q)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(random.words + 4 * q), state[q]);
}
