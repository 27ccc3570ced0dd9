#pragma once

// What the look modules share: choosing a curve's kernel instantiation once
// per call, the curve time of a particle's speed, one particle's curve value
// with caches of the caller's own, and the store of a block of four that
// writes no lane past the range's end.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/ParticleSystem/CurvePolynomials.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

// Calls fn.template operator()<V>() with the curve's variant.
template<class Fn>
void DispatchCurveVariant(CurveKernelVariant variant, Fn&& fn)
{
    WithCurveVariant(variant, [&](auto tag) { fn.template operator()<decltype(tag)::value>(); });
}

// Keyed-curve caches owned by one call, so that a pass running as a job
// never writes the caches of the curves themselves.
struct OwnCurveCaches
{
    AnimationCurve::Cache max;
    AnimationCurve::Cache min;
    CurveEvaluationCaches Get() { return {&max, &min}; }
};

// A particle's speed, |velocity + animated velocity|, mapped onto curve
// time by the module's range. A speed or range that is not finite gives 0.
inline float SpeedToCurveTime(float speed, ScaleOffset remap)
{
    const float x = remap.offset + speed * remap.scale;
    if (!std::isfinite(x))
        return 0.0f;
    return std::fmin(1.0f, std::fmax(0.0f, x));
}

inline float SpeedOf(float vx, float vy, float vz)
{
    return std::sqrt(vx * vx + (vy * vy + vz * vz));
}

// The velocity channels a by-speed pass reads; animated velocity may be absent.
struct SpeedChannels
{
    explicit SpeedChannels(const ParticleStorage& storage)
    {
        for (int c = 0; c < 3; ++c)
        {
            const auto v = ParticleStorage::FloatChannel(ParticleStorage::kVelocityX + c);
            const auto a = ParticleStorage::FloatChannel(ParticleStorage::kAnimatedVelocityX + c);
            velocity[c] = storage.Get(v);
            animated[c] = storage.IsPresent(a) ? storage.Get(a) : nullptr;
        }
    }
    float Component(int c, std::size_t i) const { return velocity[c][i] + (animated[c] != nullptr ? animated[c][i] : 0.0f); }
    float Speed(std::size_t i) const { return SpeedOf(Component(0, i), Component(1, i), Component(2, i)); }

    const float* velocity[3];
    const float* animated[3];
};

// Curve times of lanes i .. i + 3 by speed, as SpeedToCurveTime gives them,
// in vector registers.
inline void SpeedCurveTimes4(const SpeedChannels& speeds, std::size_t i, ScaleOffset remap, float times[4])
{
    typedef float Float4 __attribute__((vector_size(16)));
    float v[3][4];
    for (int c = 0; c < 3; ++c)
    {
        std::memcpy(v[c], speeds.velocity[c] + i, sizeof(v[c]));
        if (const float* a = speeds.animated[c])
            for (int l = 0; l < 4; ++l)
                v[c][l] += a[i + l];
    }
    float squares[4];
    for (int l = 0; l < 4; ++l)
        squares[l] = v[0][l] * v[0][l] + (v[1][l] * v[1][l] + v[2][l] * v[2][l]);
    Float4 sq;
    std::memcpy(&sq, squares, sizeof(sq));
    const Float4 speed = (Float4)_mm_sqrt_ps((__m128)sq);
    const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const Float4 x = remap.offset + speed * remap.scale;
    Float4 t = x < zero ? zero : x;
    t = t > one ? one : t;
    // Infinities and NaNs: x - x is not 0.
    t = (x - x) == zero ? t : zero;
    std::memcpy(times, &t, sizeof(t));
}

// One particle's value at curve time t, its random value drawn from seed +
// salt, through the same rule the block kernels follow.
inline float EvaluateCurveForParticle(const MinMaxCurve& curve, float t, std::uint32_t seed, std::uint32_t salt)
{
    OwnCurveCaches caches;
    const float times[4] = {t, t, t, t};
    const std::uint32_t seeds[4] = {seed, seed, seed, seed};
    float out[4] = {};
    DispatchCurveVariant(SelectCurveKernelVariant(curve), [&]<CurveKernelVariant V>() {
        EvaluateCurveBlock<V>(curve, seeds, salt, times, out, caches.Get());
    });
    return out[0];
}

// Lanes of the block at i that lie before end.
inline int LanesBefore(std::size_t i, std::size_t end)
{
    return end - i >= 4 ? 4 : int(end - i);
}

// The block loop of the look modules over [first, end): the curve's
// instantiation is chosen once, times(i, t) fills the curve times of the
// block at i and store(i, lanes, values) takes its first lanes values.
template<class Times, class Store>
void EvaluateCurveBlocks(const MinMaxCurve& curve, const std::uint32_t* seeds, std::uint32_t salt, std::size_t first, std::size_t end,
                         const Times& times, const Store& store)
{
    OwnCurveCaches caches;
    DispatchCurveVariant(SelectCurveKernelVariant(curve), [&]<CurveKernelVariant V>() {
        for (std::size_t i = first; i < end; i += 4)
        {
            float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if constexpr (V != CurveKernelVariant::ScalarBroadcast && V != CurveKernelVariant::RandomBetweenScalars)
                times(i, t);
            float values[4];
            EvaluateCurveBlock<V>(curve, seeds + i, salt, t, values, caches.Get());
            store(i, LanesBefore(i, end), values);
        }
    });
}

// The curve times of lifetime curves for EvaluateCurveBlocks.
struct LifetimeTimes
{
    const float* agePercent;
    void operator()(std::size_t i, float t[4]) const { LifetimeCurveTimes4(agePercent + i, t); }
};

// The curve times of by-speed curves for EvaluateCurveBlocks.
struct SpeedTimes
{
    SpeedChannels speeds;
    ScaleOffset remap;
    void operator()(std::size_t i, float t[4]) const { SpeedCurveTimes4(speeds, i, remap, t); }
};

// A particle record's normalised age: 0 for a start lifetime of 0.
inline float RecordAge01(const Particle& p)
{
    return p.startLifetime != 0.0f ? (p.startLifetime - p.remainingLifetime) / p.startLifetime : 0.0f;
}

// Exact speed of a particle record.
inline float RecordSpeed(const Particle& p)
{
    return SpeedOf(p.velocity[0] + p.animatedVelocity[0], p.velocity[1] + p.animatedVelocity[1], p.velocity[2] + p.animatedVelocity[2]);
}

// size[a] := source[a] x max(0, value_a) over [first, end), source being the
// current size or the start size; axes 0 .. 2 with 3D size, else axis 0.
// Curve a serves axis a when the axes are separate, else curve 0 serves all.
template<class Times>
void ScaleSizesByCurves(ParticleStorage& storage, const MinMaxCurve* const curves[3], bool separateAxes, std::uint32_t salt, bool fromSize,
                        std::size_t first, std::size_t end, const Times& times)
{
    using S = ParticleStorage;
    if (!storage.Has(S::kHasSize) || first >= end)
        return;
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const int axes = storage.Has(S::kHas3DSize) ? 3 : 1;
    for (int a = 0; a < axes; ++a)
    {
        const float* source = storage.Get(S::FloatChannel((fromSize ? S::kSizeX : S::kStartSizeX) + a));
        float* size = storage.Get(S::FloatChannel(S::kSizeX + a));
        EvaluateCurveBlocks(*curves[separateAxes ? a : 0], seeds, salt, first, end, times, [&](std::size_t i, int lanes, const float* v) {
            for (int l = 0; l < lanes; ++l)
                size[i + l] = source[i + l] * std::fmax(0.0f, v[l]);
        });
    }
}

// The same for one size of a record: axes 0 .. 2 when threeAxes, else 0.
inline void ScaleRecordSize(const MinMaxCurve* const curves[3], bool separateAxes, bool threeAxes, float t, std::uint32_t seed,
                            std::uint32_t salt, float size[3])
{
    for (int a = 0; a < (threeAxes ? 3 : 1); ++a)
        size[a] *= std::fmax(0.0f, EvaluateCurveForParticle(*curves[separateAxes ? a : 0], t, seed, salt));
}

// Turns forward when the particle's direction draw lies above the threshold.
inline float RotationDirection(std::uint32_t seed, float threshold)
{
    return GenerateRandom01(seed + 0xFF2BB1A4u) > threshold ? 1.0f : -1.0f;
}

// angularVelocity[a] += direction x value_a over [first, end): axes x, y, z
// when separate, else z alone with curve 2. Nothing without the channel.
template<class Times>
void AddRotationCurves(ParticleStorage& storage, const MinMaxCurve* const curves[3], bool separateAxes, std::uint32_t salt, float threshold,
                       std::size_t first, std::size_t end, const Times& times)
{
    using S = ParticleStorage;
    if (!storage.Has(S::kHasAngularVelocity) || first >= end)
        return;
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    // The system makes the x and y channels whenever the axes are separate.
    const int firstAxis = separateAxes && storage.Has(S::kHas3DRotation) ? 0 : 2;
    for (int a = firstAxis; a < 3; ++a)
    {
        float* spin = storage.Get(S::FloatChannel(S::kAngularVelocityX + a));
        EvaluateCurveBlocks(*curves[a], seeds, salt, first, end, times, [&](std::size_t i, int lanes, const float* v) {
            for (int l = 0; l < lanes; ++l)
                spin[i + l] += RotationDirection(seeds[i + l], threshold) * v[l];
        });
    }
}
