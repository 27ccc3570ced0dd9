/*
 * Computes a sheet position for each particle by adding a start value to a rate times a drive,
 * then wrapping the sum. The public functions each fix the time mode; the dispatch templates then
 * settle the layout and the variants of the curves, so that UVFramesKernel runs its loop without
 * choosing among them. The kernel works on blocks of four and keeps its curve caches on its own
 * stack. Nothing is kept between calls, and results go only to out.
 */
#include "Runtime/ParticleSystem/UVModuleKernels.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

namespace
{
// Picks what drives the frame. Only Lifetime evaluates frameOverTime; Speed and Rate take the
// drive from the particle arrays.
enum class UVTimeMode
{
    Lifetime,
    Speed,
    Rate,
};

// Truncation toward zero saturating at the 32-bit limits (a NaN gives 0),
// less one where it exceeds the value.
inline float FloorByTruncation(float x)
{
    // Truncation rounds negative values up, hence the correction: -0.25 truncates to 0, which
    // exceeds it, so the result is -1.
    const float k = float(SaturatingFloatToInt32(x));
    return k > x ? k - 1.0f : k;
}

// v minus FloorByTruncation(v) in four lanes at once: the scalar form's
// branches cost more than the rest of a block.
inline void WrapIntoSheet4(const float in[4], float out[4])
{
    typedef float Float4 __attribute__((vector_size(16)));
    typedef std::int32_t Int4 __attribute__((vector_size(16)));
    Float4 v;
    std::memcpy(&v, in, sizeof(v));
    // Every lane within the 32-bit range (no NaN): the clamps below change
    // nothing, so they are skipped.
    const __m128 inside = _mm_and_ps(_mm_cmpge_ps((__m128)v, _mm_set1_ps(-2147483648.0f)), _mm_cmple_ps((__m128)v, _mm_set1_ps(2147483520.0f)));
    // A single lane out of range, or a NaN, sends the whole block down the slower path.
    if (__builtin_expect(_mm_movemask_ps(inside) == 15, 1))
    {
        const Float4 k = (Float4)_mm_cvtepi32_ps(_mm_cvttps_epi32((__m128)v));
        const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
        // 2.75 gives 0.75, and -0.25 truncates to 0, steps down to -1 and also gives 0.75.
        const Float4 w = v - (k > v ? k - one : k);
        std::memcpy(out, &w, sizeof(w));
        return;
    }
    const Float4 lowest = {-2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f};
    // The largest float below 2^31, so the conversion to integer cannot overflow.
    const Float4 highest = {2147483520.0f, 2147483520.0f, 2147483520.0f, 2147483520.0f};
    const Float4 limit = {2147483648.0f, 2147483648.0f, 2147483648.0f, 2147483648.0f};
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    Float4 bounded = v < lowest ? lowest : v;
    bounded = bounded > highest ? highest : bounded;
    // A NaN differs from itself and is converted as 0; the subtraction below uses v itself, so the
    // lane still comes out as NaN.
    bounded = v == v ? bounded : zero;
    Float4 k = __builtin_convertvector(__builtin_convertvector(bounded, Int4), Float4);
    // Lanes at or above 2^31 were clamped to a smaller value for the conversion. They get 2^31
    // back here, which is what the saturated integer rounds to as a float in the scalar form.
    k = v >= limit ? limit : k;
    k = k > v ? k - one : k;
    const Float4 w = v - k;
    std::memcpy(out, &w, sizeof(w));
}

// The row geometry of the single-row layout.
struct SheetRow
{
    float length = 1.0f;
    float start = 0.0f;
    float span = 1.0f;

    void Place(float row)
    {
        // The span is the rounded end of the row less its start, which can differ from length in
        // the last bits. With length 0.5, row 1 starts at 0.5 and spans 0.5.
        start = length * row;
        span = (length + start) - start;
    }
};

template<UVTimeMode T, UVSheetLayout L, CurveKernelVariant F, CurveKernelVariant S>
void UVFramesKernel(const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame, const UVFrameParticles& p, const UVSheetArgs& args,
                    float* out)
{
    // Caches of this call only: the pass may run as a job while the main
    // thread evaluates the same curves.
    OwnCurveCaches frameCaches;
    OwnCurveCaches startCaches;
    SheetRow fixedRow;
    if constexpr (L == UVSheetLayout::SingleRow)
    {
        // One row's share of the sheet: 4 by 2 tiles give 4 * (1 / 8) = 0.5.
        fixedRow.length = float(args.tilesX) * (1.0f / (float(args.tilesX) * float(args.tilesY)));
        // A fixed row is the same for every particle, so it is placed once. The index is clamped
        // into the sheet: with 3 rows, 7 becomes 2 and -1 becomes 0.
        if (!args.randomRow)
            fixedRow.Place(float(args.rowIndex < 0 ? 0 : std::min(args.rowIndex, args.tilesY - 1)));
    }
    const float zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Evaluated at time 0 for every particle, so only the random draw can make start frames
    // differ.
    const CurveBlockEvaluator<S> startCurve(startFrame, startCaches.Get());
    const CurveBlockEvaluator<F> frameCurve(frameOverTime, frameCaches.Get());
    const std::size_t count = p.count;
    const float rate = args.rate;
    const std::uint32_t* const allSeeds = p.seeds;
    const float* const ages = p.agePercent;
    // The last block is processed whole: a count of 5 reads and writes 8 entries.
    for (std::size_t i = 0; i < count; i += 4)
    {
        const std::uint32_t* seeds = allSeeds + i;
        float start[4];
        {
            float r[4] = {};
            // Variants that use no random number skip the draw and leave r at zero.
            if constexpr (CurveVariantDraws(S))
                Draw4(seeds, ParticleSalts::kTextureSheetStartFrame, r);
            startCurve.Evaluate(zeros, r, start);
        }
        float drive[4];
        if constexpr (T == UVTimeMode::Lifetime)
        {
            float times[4];
            LifetimeCurveTimes4(ages + i, times);
            float r[4] = {};
            if constexpr (CurveVariantDraws(F))
                Draw4(seeds, ParticleSalts::kTextureSheetFrameOverTime, r);
            frameCurve.Evaluate(times, r, drive);
        }
        else if constexpr (T == UVTimeMode::Speed)
        {
            for (int l = 0; l < 4; ++l)
            {
                float v[3];
                // Animated velocity is tested axis by axis, so a missing axis counts as 0.
                for (int c = 0; c < 3; ++c)
                    v[c] = p.velocity[c][i + l] + (p.animatedVelocity[c] != nullptr ? p.animatedVelocity[c][i + l] : 0.0f);
                drive[l] = SpeedToCurveTime(SpeedOf(v[0], v[1], v[2]), args.remap);
            }
        }
        else
        {
            // The age in seconds; a particle without a lifetime has age 0.
            for (int l = 0; l < 4; ++l)
            {
                const float inverse = p.inverseLifetime[i + l];
                // Half of a 4 second lifetime: 50 * 0.01 / 0.25 = 2 seconds. The max keeps a
                // negative age from running the frames backwards.
                drive[l] = inverse != 0.0f ? std::max((p.agePercent[i + l] * 0.01f) / inverse, 0.0f) : 0.0f;
            }
        }
        float v[4], w[4];
        // The rate scales the drive but not the start: 0.25 + 3 * 0.5 = 1.75, which wraps to 0.75.
        for (int l = 0; l < 4; ++l)
            v[l] = start[l] + rate * drive[l];
        WrapIntoSheet4(v, w);
        if constexpr (L == UVSheetLayout::SingleRow)
        {
            for (int l = 0; l < 4; ++l)
            {
                // A copy, so that a random row keeps the shared length but sets its own start and
                // span.
                SheetRow row = fixedRow;
                if (args.randomRow)
                {
                    // A draw of exactly 1 would name the row after the last.
                    const float u = ParticleRandom01(seeds[l], ParticleSalts::kTextureSheetRandomRow);
                    // With 4 rows a draw of 0.6 gives 2.4 and so row 2; a draw of 1 gives 4 and is
                    // held at 3.
                    row.Place(std::min(FloorByTruncation(float(args.tilesY) * u), float(args.tilesY - 1)));
                }
                // Squeezes the wrapped value into the row: 0.5 in a row starting at 0.5 with span
                // 0.5 gives 0.75.
                out[i + l] = row.start + w[l] * row.span;
            }
        }
        else
        {
            for (int l = 0; l < 4; ++l)
                out[i + l] = w[l];
        }
    }
}

template<UVTimeMode T, UVSheetLayout L, CurveKernelVariant F>
void DispatchStartFrame(const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame, const UVFrameParticles& p, const UVSheetArgs& args,
                        float* out)
{
    // The run-time variant comes back as a template argument of the lambda, which makes it usable
    // as a constant in the kernel.
    DispatchCurveVariant(SelectCurveKernelVariant(startFrame), [&]<CurveKernelVariant S>() {
        UVFramesKernel<T, L, F, S>(frameOverTime, startFrame, p, args, out);
    });
}

template<UVTimeMode T, UVSheetLayout L>
void DispatchCurves(const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame, const UVFrameParticles& p, const UVSheetArgs& args,
                    float* out)
{
    if constexpr (T == UVTimeMode::Lifetime)
        DispatchCurveVariant(SelectCurveKernelVariant(frameOverTime), [&]<CurveKernelVariant F>() {
            DispatchStartFrame<T, L, F>(frameOverTime, startFrame, p, args, out);
        });
    else
        // frameOverTime plays no part: one instantiation serves.
        DispatchStartFrame<T, L, CurveKernelVariant::ScalarBroadcast>(frameOverTime, startFrame, p, args, out);
}

template<UVTimeMode T>
void DispatchLayout(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame, const UVFrameParticles& p,
                    const UVSheetArgs& args, float* out)
{
    // An empty call returns before either curve is examined.
    if (p.count == 0)
        return;
    switch (layout)
    {
        // Sprites and WholeSheet go through the same arithmetic in the kernel; only SingleRow adds
        // a step.
        case UVSheetLayout::Sprites:
            DispatchCurves<T, UVSheetLayout::Sprites>(frameOverTime, startFrame, p, args, out);
            break;
        case UVSheetLayout::WholeSheet:
            DispatchCurves<T, UVSheetLayout::WholeSheet>(frameOverTime, startFrame, p, args, out);
            break;
        case UVSheetLayout::SingleRow:
            DispatchCurves<T, UVSheetLayout::SingleRow>(frameOverTime, startFrame, p, args, out);
            break;
    }
}
}

void UVFramesOverLifetimeDispatch(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame,
                                  const UVFrameParticles& particles, const UVSheetArgs& args, float* out)
{
    DispatchLayout<UVTimeMode::Lifetime>(layout, frameOverTime, startFrame, particles, args, out);
}

// Needs all three velocity pointers. The speed passes through args.remap before the rate is
// applied, and frameOverTime is not evaluated.
void UVFramesBySpeedDispatch(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame,
                             const UVFrameParticles& particles, const UVSheetArgs& args, float* out)
{
    DispatchLayout<UVTimeMode::Speed>(layout, frameOverTime, startFrame, particles, args, out);
}

// Needs inverseLifetime as well as agePercent to recover the age in seconds, so here the rate is
// in sheet lengths per second.
void UVFramesAtRateDispatch(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame,
                            const UVFrameParticles& particles, const UVSheetArgs& args, float* out)
{
    DispatchLayout<UVTimeMode::Rate>(layout, frameOverTime, startFrame, particles, args, out);
}
