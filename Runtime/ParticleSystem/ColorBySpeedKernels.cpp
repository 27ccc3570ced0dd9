#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace
{
// a + floor(((b - a) w + 128) / 256), exact in integers; the arithmetic
// shift of a negative value is the floor.
std::uint8_t BlendByte(std::uint8_t a, std::uint8_t b, std::int32_t w)
{
    return std::uint8_t(std::int32_t(a) + (((std::int32_t(b) - std::int32_t(a)) * w + 128) >> 8));
}

ColorRGBA32 BlendColors(ColorRGBA32 a, ColorRGBA32 b, std::int32_t w)
{
    return ColorRGBA32(BlendByte(a.r, b.r, w), BlendByte(a.g, b.g, w), BlendByte(a.b, b.b, w), BlendByte(a.a, b.a, w));
}

ColorRGBA32 FixedLookup(const GradientColorTable& table, float t)
{
    const int count = std::clamp(table.count, 1, GradientColorTable::kMaxEntries);
    int k = 0;
    while (k < count - 1 && !(table.times[k] > t))
        ++k;
    return table.colors[k];
}
}

namespace
{
typedef float Float4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

// Channel C of four colour words; the shifts stay constants, as compilers
// keep a loop over the channels rolled.
template<int C>
inline Int4 Channel4(Int4 words)
{
    return (Int4)((std::uint32_t __attribute__((vector_size(16))))words >> (8 * C)) & 255;
}

template<int C>
inline Int4 BlendChannel4(Int4 a, Int4 b, Int4 w)
{
    const Int4 x = Channel4<C>(a);
    return ((x + (((Channel4<C>(b) - x) * w + 128) >> 8)) & 255) << (8 * C);
}

// Per channel a + floor(((b - a) w + 128) / 256), kept to 8 bits, for four
// words at once.
inline Int4 BlendWords4(Int4 a, Int4 b, Int4 w)
{
    return BlendChannel4<0>(a, b, w) | BlendChannel4<1>(a, b, w) | BlendChannel4<2>(a, b, w) | BlendChannel4<3>(a, b, w);
}

}

namespace
{
// The blend lookup of four lanes in vector registers; count is the table's
// clamped count, at least 2.
inline Int4 BlendTableWords4(const GradientColorTable& table, int count, Float4 t)
{
    // The segment of each lane, the first whose end lies after its time,
    // else the last: one past every inner key the lane has not passed (times
    // ascend), in vector compares.
    Int4 segment = {1, 1, 1, 1};
    for (int j = 1; j < count - 1; ++j)
    {
        const float key = table.times[j];
        const Float4 keys = {key, key, key, key};
        segment -= (Int4)(!(keys > t));
    }
    const int k0 = segment[0], k1 = segment[1], k2 = segment[2], k3 = segment[3];
    // Built from scalars in registers, not lane by lane through memory.
    const Float4 start = (Float4)_mm_setr_ps(table.times[k0 - 1], table.times[k1 - 1], table.times[k2 - 1], table.times[k3 - 1]);
    const Float4 inverse = (Float4)_mm_setr_ps(table.inverseDeltas[k0], table.inverseDeltas[k1], table.inverseDeltas[k2], table.inverseDeltas[k3]);
    const auto word = [&table](int k) { return std::int32_t(table.colors[k].GetUInt32()); };
    const Int4 from = (Int4)_mm_setr_epi32(word(k0 - 1), word(k1 - 1), word(k2 - 1), word(k3 - 1));
    const Int4 to = (Int4)_mm_setr_epi32(word(k0), word(k1), word(k2), word(k3));
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    // The clamp of the difference keeps a NaN, which then weighs 0; the
    // weight is at most 1 x 1e6 x 255, so the conversion cannot overflow.
    Float4 d = t - start;
    d = d < zero ? zero : d;
    d = d > one ? one : d;
    Float4 x = d * inverse * 255.0f;
    x = x == x ? x : zero;
    const Int4 w = __builtin_convertvector(x, Int4);
    // Weights of 0 .. 255 (every lane inside its segment): the blend in
    // 16-bit lanes, (a (256 - w) + b w + 128) >> 8, which equals a +
    // floor(((b - a) w + 128) / 256) and never exceeds 16 bits.
    const __m128i wi = (__m128i)w;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(wi, _mm_set1_epi32(~255)), _mm_setzero_si128())) == 0xFFFF)
    {
        const __m128i w16 = _mm_packs_epi32(wi, wi);
        const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
        const __m128i weights[2] = {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
        const __m128i zeroBytes = _mm_setzero_si128();
        const __m128i a[2] = {_mm_unpacklo_epi8((__m128i)from, zeroBytes), _mm_unpackhi_epi8((__m128i)from, zeroBytes)};
        const __m128i b[2] = {_mm_unpacklo_epi8((__m128i)to, zeroBytes), _mm_unpackhi_epi8((__m128i)to, zeroBytes)};
        __m128i mixed[2];
        for (int h = 0; h < 2; ++h)
        {
            const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), weights[h]);
            const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a[h], rest), _mm_mullo_epi16(b[h], weights[h])), _mm_set1_epi16(128));
            mixed[h] = _mm_srli_epi16(sum, 8);
        }
        return (Int4)_mm_packus_epi16(mixed[0], mixed[1]);
    }
    return BlendWords4(from, to, w);
}

// ModulateColorByte per channel in 16-bit lanes: c g + 128 and its sum
// with itself shifted by 8 stay below 2^16.
inline Int4 ModulateWords4(Int4 c, Int4 g)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cw = (__m128i)c, gw = (__m128i)g;
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(cw, zero), _mm_unpacklo_epi8(gw, zero)), _mm_set1_epi16(128));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(cw, zero), _mm_unpackhi_epi8(gw, zero)), _mm_set1_epi16(128));
    return (Int4)_mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8),
                                  _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8));
}

inline Float4 LoadTimes4(const float times[4])
{
    Float4 t;
    std::memcpy(&t, times, sizeof(t));
    return t;
}
}

void PackedGradientBlend4(const GradientColorTable& table, const float times[4], ColorRGBA32 out[4])
{
    const int count = std::clamp(table.count, 0, GradientColorTable::kMaxEntries);
    if (count < 2)
    {
        for (int l = 0; l < 4; ++l)
            out[l] = ColorRGBA32(255, 255, 255, 255);
        return;
    }
    const Int4 blended = BlendTableWords4(table, count, LoadTimes4(times));
    std::memcpy(static_cast<void*>(out), &blended, sizeof(blended));
}

void ModulateColorWords4(std::uint32_t colors[4], const ColorRGBA32 values[4])
{
    Int4 c, g;
    std::memcpy(&c, colors, sizeof(c));
    std::memcpy(&g, values, sizeof(g));
    const Int4 out = ModulateWords4(c, g);
    std::memcpy(colors, &out, sizeof(out));
}

void ModulateByBlendTable(const GradientColorTable& table, const float times[4], std::uint32_t colors[4])
{
    const int count = std::clamp(table.count, 0, GradientColorTable::kMaxEntries);
    // White changes no colour.
    if (count < 2)
        return;
    Int4 c;
    std::memcpy(&c, colors, sizeof(c));
    const Int4 out = ModulateWords4(c, BlendTableWords4(table, count, LoadTimes4(times)));
    std::memcpy(colors, &out, sizeof(out));
}

void PackedGradientFixed4(const GradientColorTable& table, const float times[4], ColorRGBA32 out[4])
{
    for (int l = 0; l < 4; ++l)
        out[l] = FixedLookup(table, times[l]);
}

ColorRGBA32 MixPackedColors(ColorRGBA32 lo, ColorRGBA32 hi, float r)
{
    return BlendColors(lo, hi, SaturatingFloatToInt32(r * 255.0f));
}

template<bool kMinFixed, bool kMaxFixed>
void PackedGradientPair::Evaluate4(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const
{
    ColorRGBA32 lo[4];
    ColorRGBA32 hi[4];
    kMinFixed ? PackedGradientFixed4(slots[1], times, lo) : PackedGradientBlend4(slots[1], times, lo);
    kMaxFixed ? PackedGradientFixed4(slots[0], times, hi) : PackedGradientBlend4(slots[0], times, hi);
    for (int l = 0; l < 4; ++l)
        out[l] = MixPackedColors(lo[l], hi[l], randoms[l]);
}

template void PackedGradientPair::Evaluate4<false, false>(const float[4], const float[4], ColorRGBA32[4]) const;
template void PackedGradientPair::Evaluate4<false, true>(const float[4], const float[4], ColorRGBA32[4]) const;
template void PackedGradientPair::Evaluate4<true, false>(const float[4], const float[4], ColorRGBA32[4]) const;
template void PackedGradientPair::Evaluate4<true, true>(const float[4], const float[4], ColorRGBA32[4]) const;

ColorRGBA32 ModulateRecordColor(ColorRGBA32 c, ColorRGBA32 g)
{
    auto channel = [](std::uint32_t a, std::uint32_t b) { return std::uint8_t((a * (b + 1u)) >> 8); };
    return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
}

void ModulateRecordByGradient(const MinMaxGradient& gradient, float t, float r, ColorRGBA32& color)
{
    const float times[4] = {t, t, t, t};
    const float randoms[4] = {r, r, r, r};
    ColorRGBA32 g[4];
    gradient.Evaluate4(times, randoms, g);
    color = ModulateRecordColor(color, g[0]);
}

GradientKernel SelectGradientKernel(const MinMaxGradient& gradient)
{
    const auto mode = MinMaxGradientMode(gradient.GetMode());
    const Gradient* max = gradient.FindMaxGradient();
    const Gradient* min = gradient.FindMinGradient();
    // A gradient mode whose gradient was never made takes the generic rule.
    if (mode == MinMaxGradientMode::OneGradient && max != nullptr)
        return max->m_Mode != kGradientModeBlend ? GradientKernel::Fixed : GradientKernel::Blend;
    if (mode == MinMaxGradientMode::TwoGradients && max != nullptr && min != nullptr)
    {
        const bool minFixed = min->m_Mode != kGradientModeBlend;
        const bool maxFixed = max->m_Mode != kGradientModeBlend;
        if (minFixed)
            return maxFixed ? GradientKernel::TwoFixedFixed : GradientKernel::TwoFixedBlend;
        return maxFixed ? GradientKernel::TwoBlendFixed : GradientKernel::TwoBlendBlend;
    }
    return GradientKernel::Generic;
}
