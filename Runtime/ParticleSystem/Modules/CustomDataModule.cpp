/*
 * Fills the two custom data streams of the particle storage from age and seed. Each stream that
 * the storage holds is written either as separate curve components or as a four-channel colour,
 * depending on its mode. Values are worked out in blocks of up to four particles, and randoms come
 * from the seed plus a salt, so the same seed and age give the same colour again.
 */
#include "Runtime/ParticleSystem/Modules/CustomDataModule.h"

#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace
{
// The curves add 0 to 7 to this, one salt per stream and component.
constexpr std::uint32_t kCustomVectorSalt = 0x73A7F7BBu;
// The colours count down from here, 0x73A7F7BA then 0x73A7F7B9, so they never meet the curve
// salts, which count up.
constexpr std::uint32_t kCustomColorSalt = 0x73A7F7BAu;

// A gradient the value's mode should have made; a default one stands in
// for one that never was.
const Gradient& CustomDataGradient(const Gradient* gradient)
{
    // Built once on first use and shared, so the returned reference stays valid after the call.
    static const Gradient s_Default;
    return gradient != nullptr ? *gradient : s_Default;
}

// The value's colours of four particles in floating point: neither clamped
// nor rounded to bytes.
void EvaluateCustomColor4(const MinMaxGradient& value, const float times[4], const float randoms[4], GradientColors4& out)
{
    // Blends from a to b with one random per particle for all four channels, so the result lies on
    // the straight line between the two colours. With a 0.2, b 0.6 and random 0.5 a channel gives
    // 0.4.
    const auto mix = [&](const GradientColors4& a, const GradientColors4& b) {
        for (int l = 0; l < 4; ++l)
        {
            out.r[l] = a.r[l] + randoms[l] * (b.r[l] - a.r[l]);
            out.g[l] = a.g[l] + randoms[l] * (b.g[l] - a.g[l]);
            out.b[l] = a.b[l] + randoms[l] * (b.b[l] - a.b[l]);
            out.a[l] = a.a[l] + randoms[l] * (b.a[l] - a.a[l]);
        }
    };
    const auto fill = [](const ColorRGBAf& c) {
        GradientColors4 colors;
        for (int l = 0; l < 4; ++l)
        {
            colors.r[l] = c.r;
            colors.g[l] = c.g;
            colors.b[l] = c.b;
            colors.a[l] = c.a;
        }
        return colors;
    };
    switch (MinMaxGradientMode(value.GetMode()))
    {
        case MinMaxGradientMode::OneGradient:
            out = CustomDataGradient(value.FindMaxGradient()).Evaluate4(times);
            break;
        case MinMaxGradientMode::TwoColors:
            mix(fill(value.minColor), fill(value.maxColor));
            break;
        case MinMaxGradientMode::TwoGradients:
            mix(CustomDataGradient(value.FindMinGradient()).Evaluate4(times), CustomDataGradient(value.FindMaxGradient()).Evaluate4(times));
            break;
        case MinMaxGradientMode::RandomColor:
            // The random takes the place of time here, so a particle keeps its colour as it ages.
            out = CustomDataGradient(value.FindMaxGradient()).Evaluate4(randoms);
            break;
        default:
            // Takes in the single colour mode and any value not listed above, so out is always
            // filled.
            out = fill(value.maxColor);
            break;
    }
}
}

void CustomDataModule::Update(ParticleStorage& particles, size_t first, size_t end) const
{
    using S = ParticleStorage;
    const size_t count = particles.GetCount();
    // Keeps a caller's range from running past the live particles.
    end = std::min(end, count);
    const float* agePercent = particles.Get(S::kAgePercent);
    const std::uint32_t* seeds = particles.Get(S::kRandomSeed);
    for (int s = 0; s < 2; ++s)
    {
        // A stream the storage does not hold is skipped before its arrays are asked for.
        if (!particles.Has(s == 0 ? S::kHasCustomData0 : S::kHasCustomData1))
            continue;
        if (mode[s] == 1)
        {
            // The field is public and can be set without the transfer's clamp, and vector[s] has
            // just four curves. Components past the count are left as they were.
            const int components = std::clamp(vectorComponentCount[s], 1, 4);
            for (int c = 0; c < components; ++c)
            {
                float* out = particles.GetCustomData(s, c);
                // Stream 1, component 2 adds 6 to the salt, so components with equal curves still
                // draw separate randoms.
                EvaluateCurveBlocks(vector[s][c], seeds, kCustomVectorSalt + std::uint32_t(4 * s + c), first, end, LifetimeTimes{agePercent},
                                    [&](size_t i, int lanes, const float* v) {
                                        for (int l = 0; l < lanes; ++l)
                                            out[i + l] = v[l];
                                    });
            }
        }
        else if (mode[s] == 2)
        {
            float* out[4] = {particles.GetCustomData(s, 0), particles.GetCustomData(s, 1), particles.GetCustomData(s, 2),
                             particles.GetCustomData(s, 3)};
            const std::uint32_t salt = kCustomColorSalt - std::uint32_t(s);
            // The colour covers every live particle, whatever range was asked.
            for (size_t i = 0; i < count; i += 4)
            {
                const int lanes = LanesBefore(i, count);
                // Zeros give the unused lanes of a short last block defined values, as all four
                // lanes are evaluated.
                float times[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                float randoms[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int l = 0; l < lanes; ++l)
                {
                    // Age is stored in percent, while the gradient takes 0 to 1: 25 becomes 0.25.
                    times[l] = agePercent[i + l] * 0.01f;
                    randoms[l] = GenerateRandom01(seeds[i + l] + salt);
                }
                GradientColors4 colors;
                EvaluateCustomColor4(color[s], times, randoms, colors);
                // Copies just the lanes in use, so nothing is written past the last live particle.
                for (int l = 0; l < lanes; ++l)
                {
                    out[0][i + l] = colors.r[l];
                    out[1][i + l] = colors.g[l];
                    out[2][i + l] = colors.b[l];
                    out[3][i + l] = colors.a[l];
                }
            }
        }
    }
}
