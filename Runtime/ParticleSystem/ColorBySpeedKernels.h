#pragma once

// The colour kernels of the look modules: the 8-bit lookups in a gradient's
// packed table (blend and fixed), the mix of two such lookups by a random
// weight, the 8-bit modulate of the render colours, and the block loop that
// modulates every particle's render colour by a MinMaxGradient at curve
// times of the caller's choice (the age or the speed).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Math/Gradient.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

// The colour of the segment that each lane's time falls in, blended in 8
// bits; a table of fewer than two keys gives white.
void PackedGradientBlend4(const GradientColorTable& table, const float times[4], ColorRGBA32 out[4]);
// The colour of the first key whose time is greater, else the last key's.
void PackedGradientFixed4(const GradientColorTable& table, const float times[4], ColorRGBA32 out[4]);

// lo + ((hi - lo) w + 128) >> 8 per channel, w = trunc(255 r).
ColorRGBA32 MixPackedColors(ColorRGBA32 lo, ColorRGBA32 hi, float r);

// Slot 0 holds the max gradient, slot 1 the min one.
struct PackedGradientPair
{
    GradientColorTable slots[2];

    // Lookups in slot 1 and slot 0 by the gradients' kinds, then the mix.
    template<bool kMinFixed, bool kMaxFixed>
    void Evaluate4(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const;
};

// c x g / 255 rounded to the nearest integer, per channel.
inline std::uint8_t ModulateColorByte(std::uint32_t c, std::uint32_t g)
{
    const std::uint32_t x = c * g + 128u;
    return std::uint8_t((x + (x >> 8)) >> 8);
}

// Each channel of four colour words by the values' channel, as
// ModulateColorByte.
void ModulateColorWords4(std::uint32_t colors[4], const ColorRGBA32 values[4]);
// PackedGradientBlend4 then ModulateColorWords4, the values kept in
// registers between the two.
void ModulateByBlendTable(const GradientColorTable& table, const float times[4], std::uint32_t colors[4]);

// A record's colour times one value: (c x (g + 1)) >> 8 per channel.
ColorRGBA32 ModulateRecordColor(ColorRGBA32 c, ColorRGBA32 g);
// A record's colour times the gradient at (t, r), by the record's rule.
void ModulateRecordByGradient(const MinMaxGradient& gradient, float t, float r, ColorRGBA32& color);

// The kernel a gradient takes, chosen once per call.
enum class GradientKernel
{
    Blend,
    Fixed,
    TwoBlendBlend,
    TwoBlendFixed,
    TwoFixedBlend,
    TwoFixedFixed,
    Generic,
};

GradientKernel SelectGradientKernel(const MinMaxGradient& gradient);

// Modulates colors[0 .. count) by the gradient at the curve times that
// times(i, t) gives for the block at i, the random values drawn from the
// seeds with salt. The array has room for count rounded up to four; the
// spare slots are written too.
template<class Times>
void ModulateColorsByGradient(const MinMaxGradient& gradient, const Times& times, const std::uint32_t* seeds, std::uint32_t salt,
                              std::uint32_t* colors, std::size_t count)
{
    if (count == 0)
        return;
    PackedGradientPair packed;
    const GradientKernel kernel = SelectGradientKernel(gradient);
    if (kernel != GradientKernel::Generic)
        gradient.BuildColorTables(packed.slots[0], packed.slots[1]);
    // The single-gradient lookups draw no random value.
    const bool draws = kernel != GradientKernel::Blend && kernel != GradientKernel::Fixed;
    auto run = [&](auto lookup) {
        for (std::size_t i = 0; i < count; i += 4)
        {
            float t[4];
            float r[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            times(i, t);
            if (draws)
                Draw4(seeds + i, salt, r);
            ColorRGBA32 g[4];
            lookup(t, r, g);
            ModulateColorWords4(colors + i, g);
        }
    };
    switch (kernel)
    {
        case GradientKernel::Blend:
            for (std::size_t i = 0; i < count; i += 4)
            {
                float t[4];
                times(i, t);
                ModulateByBlendTable(packed.slots[0], t, colors + i);
            }
            break;
        case GradientKernel::Fixed:
            run([&](const float* t, const float*, ColorRGBA32* g) { PackedGradientFixed4(packed.slots[0], t, g); });
            break;
        case GradientKernel::TwoBlendBlend:
            run([&](const float* t, const float* r, ColorRGBA32* g) { packed.Evaluate4<false, false>(t, r, g); });
            break;
        case GradientKernel::TwoBlendFixed:
            run([&](const float* t, const float* r, ColorRGBA32* g) { packed.Evaluate4<false, true>(t, r, g); });
            break;
        case GradientKernel::TwoFixedBlend:
            run([&](const float* t, const float* r, ColorRGBA32* g) { packed.Evaluate4<true, false>(t, r, g); });
            break;
        case GradientKernel::TwoFixedFixed:
            run([&](const float* t, const float* r, ColorRGBA32* g) { packed.Evaluate4<true, true>(t, r, g); });
            break;
        case GradientKernel::Generic:
            run([&](const float* t, const float* r, ColorRGBA32* g) { gradient.Evaluate4(t, r, g); });
            break;
    }
}
