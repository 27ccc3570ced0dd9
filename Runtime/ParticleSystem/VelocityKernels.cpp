#include "Runtime/ParticleSystem/VelocityKernels.h"

#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"

namespace
{
// 1 / (2 pi) in single precision.
constexpr float kTurnsPerRadian = std::bit_cast<float>(0x3E22F983u);
constexpr float kRound = 8388608.0f;
constexpr float kS1 = std::bit_cast<float>(0x40C90FDAu);   //  6.283185
constexpr float kS3 = std::bit_cast<float>(0xC2255DDCu);   // -41.34166
constexpr float kS5 = std::bit_cast<float>(0x42A33422u);   //  81.60182
constexpr float kS7 = std::bit_cast<float>(0xC2992322u);   // -76.56862
constexpr float kS9 = std::bit_cast<float>(0x421EA0CDu);   //  39.657032
// The smallest step that still divides: 1e-6 in single precision.
constexpr float kSmallestStep = std::bit_cast<float>(0x358637BDu);

// The nearest integer, ties to even, for |v| < 2^23; larger values stay.
inline float Nearest(float v)
{
    const float s = std::copysign(kRound, v);
    return (v + s) - s;
}

// sin(2 pi x) on [-0.25, 0.25]; S(0) = 0 and S(0.25) = 1 exactly.
inline float QuarterTurnSine(float x)
{
    const float b = x * x;
    const float b2 = b * b;
    return x * ((((kS3 * b) + kS1) + b2 * ((kS7 * b) + kS5)) + (b2 * b2) * kS9);
}
}

void OrbitalSinCos4(const float u[4], float s[4], float c[4])
{
    for (int l = 0; l < 4; ++l)
    {
        const float w = u[l] - 0.25f;
        c[l] = QuarterTurnSine(0.25f - std::fabs(u[l] - Nearest(u[l])));
        s[l] = QuarterTurnSine(0.25f - std::fabs(w - Nearest(w)));
    }
}

void OrbitalReciprocalStep4(const float t[4], float r[4])
{
    // Exact division in place of the refined estimate.
    for (int l = 0; l < 4; ++l)
        r[l] = t[l] > kSmallestStep ? 1.0f / t[l] : 0.0f;
}

void OrbitalVelocityStep(const ParticleArrays& particles, std::size_t i, const OrbitalTransforms& m, const float t[4],
                         const float r[4], const float omega[3][4], const float centre[3][4], const float rho[4])
{
    // Stage by stage over the four lanes, so each stage is one vector loop.
    const float* k = particles.speedModifier != nullptr ? particles.speedModifier + i : nullptr;
    const auto& V = m.velocity;
    const auto& P = m.position;
    alignas(16) float tau[4], u[3][4], s[3][4], c[3][4];
    for (int l = 0; l < 4; ++l)
        tau[l] = k != nullptr ? t[l] * k[l] : t[l];
    for (int a = 0; a < 3; ++a)
    {
        for (int l = 0; l < 4; ++l)
            u[a][l] = (tau[l] * omega[a][l]) * kTurnsPerRadian;
        OrbitalSinCos4(u[a], s[a], c[a]);
    }
    alignas(16) float d[3][4], e[3][4], delta[3][4], out[3][4], inv[4];
    const float* p[3] = {particles.positionX + i, particles.positionY + i, particles.positionZ + i};
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 4; ++l)
            d[j][l] = (P[0][j] * p[0][l] + (P[1][j] * p[1][l] + (P[2][j] * p[2][l] + P[3][j]))) - centre[j][l];
    for (int l = 0; l < 4; ++l)
    {
        const float sx = s[0][l], cx = c[0][l], sy = s[1][l], cy = c[1][l], sz = s[2][l], cz = c[2][l];
        // R = Ry Rx Rz: z first, then x, then y.
        const float r0[3] = {cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy};
        const float r1[3] = {cx * sz, cx * cz, -sx};
        const float r2[3] = {sx * cy * sz - sy * cz, sx * cy * cz + sy * sz, cx * cy};
        e[0][l] = r0[0] * d[0][l] + (r0[1] * d[1][l] + r0[2] * d[2][l]);
        e[1][l] = r1[0] * d[0][l] + (r1[1] * d[1][l] + r1[2] * d[2][l]);
        e[2][l] = r2[0] * d[0][l] + (r2[1] * d[1][l] + r2[2] * d[2][l]);
    }
    for (int l = 0; l < 4; ++l)
    {
        const float q = e[0][l] * e[0][l] + (e[1][l] * e[1][l] + e[2][l] * e[2][l]);
        // Exact in place of the refined reciprocal square root.
        inv[l] = q > 1e-30f ? 1.0f / std::sqrt(q) : 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 4; ++l)
            delta[j][l] = (e[j][l] + (tau[l] * rho[l]) * (e[j][l] * inv[l])) - d[j][l];
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 4; ++l)
            out[j][l] = V[0][j] * delta[0][l] + (V[1][j] * delta[1][l] + V[2][j] * delta[2][l]);
    if (k != nullptr)
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 4; ++l)
                out[j][l] = DivideBySpeedModifier(out[j][l], k[l]);
    float* av[3] = {particles.animatedVelocityX + i, particles.animatedVelocityY + i, particles.animatedVelocityZ + i};
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 4; ++l)
            av[j][l] += out[j][l] * r[l];
}

namespace
{
template<CurveKernelVariant V>
inline void EvaluateTriple(const MinMaxCurve* const* curves, const std::uint32_t* seeds, std::uint32_t salt, const float times[4],
                           float out[3][4])
{
    float r[3][4] = {};
    if constexpr (CurveVariantDraws(V))
        DrawTriple4(seeds, salt, r);
    for (int a = 0; a < 3; ++a)
        EvaluateCurveBlockWith<V>(*curves[a], times, r[a], out[a]);
}

template<CurveKernelVariant O, CurveKernelVariant F, CurveKernelVariant R>
void OrbitalVelocityKernel(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                           const OrbitalTransforms& transforms, const float* steps)
{
    constexpr bool kTimes = CurveVariantReadsTime(O) || CurveVariantReadsTime(F) || CurveVariantReadsTime(R);
    for (std::size_t i = first; i < end; i += 4)
    {
        float times[4] = {};
        if constexpr (kTimes)
            LifetimeCurveTimes4(particles.agePercent + i, times);
        const std::uint32_t* seeds = particles.randomSeed != nullptr ? particles.randomSeed + i : nullptr;
        alignas(16) float omega[3][4], centre[3][4], rho[4];
        EvaluateTriple<O>(curves.orbital, seeds, OrbitalSalts::kOrbital, times, omega);
        EvaluateTriple<F>(curves.offset, seeds, OrbitalSalts::kOffset, times, centre);
        float r1[4] = {};
        if constexpr (CurveVariantDraws(R))
            Draw4(seeds, OrbitalSalts::kRadial, r1);
        EvaluateCurveBlockWith<R>(*curves.radial, times, r1, rho);
        float reciprocal[4];
        OrbitalReciprocalStep4(steps + i, reciprocal);
        OrbitalVelocityStep(particles, i, transforms, steps + i, reciprocal, omega, centre, rho);
    }
}

constexpr int kVariants = 5;

template<int... I>
constexpr std::array<OrbitalVelocityKernelFunction, sizeof...(I)> MakeKernelTable(std::integer_sequence<int, I...>)
{
    return {&OrbitalVelocityKernel<CurveKernelVariant(I / (kVariants * kVariants)), CurveKernelVariant(I / kVariants % kVariants),
                                   CurveKernelVariant(I % kVariants)>...};
}

// Orbital variant, then the centre's, then the radial speed's.
constexpr std::array<OrbitalVelocityKernelFunction, 125> kKernels =
    MakeKernelTable(std::make_integer_sequence<int, kVariants * kVariants * kVariants>());
}

OrbitalVelocityKernelFunction GetOrbitalVelocityKernel(CurveKernelVariant orbital, CurveKernelVariant offset, CurveKernelVariant radial)
{
    return kKernels[std::size_t(orbital) * 25 + std::size_t(offset) * 5 + std::size_t(radial)];
}

void RunOrbitalVelocity(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                        const OrbitalTransforms& transforms, const float* steps)
{
    const CurveKernelVariant orbital = SelectGroupKernelVariant(curves.orbital, 3);
    const CurveKernelVariant offset = SelectGroupKernelVariant(curves.offset, 3);
    const CurveKernelVariant radial = SelectCurveKernelVariant(*curves.radial);
    GetOrbitalVelocityKernel(orbital, offset, radial)(curves, particles, first, end, transforms, steps);
}

void OrbitalVelocityReference(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                              const OrbitalTransforms& transforms, const float* steps)
{
    for (std::size_t i = first; i < end; i += 4)
    {
        float omega[3][4], centre[3][4], rho[4];
        for (int l = 0; l < 4; ++l)
        {
            const float t = particles.agePercent[i + l] * 0.01f;
            const std::uint32_t seed = particles.randomSeed[i + l];
            float ro[3], rf[3];
            ParticleRandom01Triple(seed, OrbitalSalts::kOrbital, ro);
            ParticleRandom01Triple(seed, OrbitalSalts::kOffset, rf);
            for (int a = 0; a < 3; ++a)
            {
                omega[a][l] = curves.orbital[a]->Evaluate(t, ro[a]);
                centre[a][l] = curves.offset[a]->Evaluate(t, rf[a]);
            }
            rho[l] = curves.radial->Evaluate(t, ParticleRandom01(seed, OrbitalSalts::kRadial));
        }
        float reciprocal[4];
        OrbitalReciprocalStep4(steps + i, reciprocal);
        OrbitalVelocityStep(particles, i, transforms, steps + i, reciprocal, omega, centre, rho);
    }
}
