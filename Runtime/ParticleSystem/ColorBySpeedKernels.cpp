#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"

#include <algorithm>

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

ColorRGBA32 BlendLookup(const GradientColorTable& table, float t)
{
    const int count = std::clamp(table.count, 0, GradientColorTable::kMaxEntries);
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    // The first segment whose end lies after t, else the last one.
    int k = 1;
    while (k < count - 1 && !(table.times[k] > t))
        ++k;
    const float d = std::clamp(t - table.times[k - 1], 0.0f, 1.0f);
    // At most 1 x 1e6 x 255: the conversion cannot overflow; a NaN weighs 0.
    const float x = d * table.inverseDeltas[k] * 255.0f;
    const std::int32_t w = x == x ? std::int32_t(x) : 0;
    return BlendColors(table.colors[k - 1], table.colors[k], w);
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

void PackedGradientBlend4(const GradientColorTable& table, const float times[4], ColorRGBA32 out[4])
{
    for (int l = 0; l < 4; ++l)
        out[l] = BlendLookup(table, times[l]);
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
