#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"

#include <algorithm>
#include <cstring>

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

template<int C>
inline Int4 ModulateChannel4(Int4 c, Int4 g)
{
    const Int4 x = Channel4<C>(c) * Channel4<C>(g) + 128;
    return ((x + (x >> 8)) >> 8) << (8 * C);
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
    // The segment of each lane, the first whose end lies after its time,
    // else the last: one past every inner key the lane has not passed (times
    // ascend), in vector compares.
    Float4 t;
    std::memcpy(&t, times, sizeof(t));
    Int4 segment = {1, 1, 1, 1};
    for (int j = 1; j < count - 1; ++j)
    {
        const float key = table.times[j];
        const Float4 keys = {key, key, key, key};
        segment -= (Int4)(!(keys > t));
    }
    Float4 start, inverse;
    Int4 from, to;
    for (int l = 0; l < 4; ++l)
    {
        const int k = segment[l];
        start[l] = table.times[k - 1];
        inverse[l] = table.inverseDeltas[k];
        from[l] = std::int32_t(table.colors[k - 1].GetUInt32());
        to[l] = std::int32_t(table.colors[k].GetUInt32());
    }
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    // The clamp of the difference keeps a NaN, which then weighs 0; the
    // weight is at most 1 x 1e6 x 255, so the conversion cannot overflow.
    Float4 d = t - start;
    d = d < zero ? zero : d;
    d = d > one ? one : d;
    Float4 x = d * inverse * 255.0f;
    x = x == x ? x : zero;
    const Int4 blended = BlendWords4(from, to, __builtin_convertvector(x, Int4));
    for (int l = 0; l < 4; ++l)
        out[l] = ColorRGBA32(std::uint32_t(blended[l]));
}

void ModulateColorWords4(std::uint32_t colors[4], const ColorRGBA32 values[4])
{
    Int4 c, g;
    std::memcpy(&c, colors, sizeof(c));
    for (int l = 0; l < 4; ++l)
        g[l] = std::int32_t(values[l].GetUInt32());
    const Int4 out = ModulateChannel4<0>(c, g) | ModulateChannel4<1>(c, g) | ModulateChannel4<2>(c, g) | ModulateChannel4<3>(c, g);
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
