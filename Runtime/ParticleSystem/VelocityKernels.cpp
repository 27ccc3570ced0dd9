/*
 * Adds orbital and radial motion to the particles' animated velocity. RunOrbitalVelocity picks a
 * kernel from a table by the variants of the curves; the kernel evaluates angular speed, centre
 * and radial speed for four particles at a time and hands them to OrbitalStepBody. That body turns
 * each particle about its centre, pushes it outward and divides the displacement by the step to
 * get a velocity. Positions are only read, and the velocity is added to what is there, so a second
 * run over a range adds the motion again.
 */
#include "Runtime/ParticleSystem/VelocityKernels.h"

#include <array>
#include <bit>
#include <cmath>
#include <emmintrin.h>
#include <utility>

#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"

namespace
{
// 1 / (2 pi) in single precision.
constexpr float kTurnsPerRadian = std::bit_cast<float>(0x3E22F983u);
// 2^23: from here up to 2^24 neighbouring floats are 1 apart, so adding it rounds the fraction
// away.
constexpr float kRound = 8388608.0f;
// Coefficients of x, x^3, x^5, x^7 and x^9 in QuarterTurnSine, given as bit patterns so that no
// decimal conversion can alter them.
constexpr float kS1 = std::bit_cast<float>(0x40C90FDAu);   //  6.283185
constexpr float kS3 = std::bit_cast<float>(0xC2255DDCu);   // -41.34166
constexpr float kS5 = std::bit_cast<float>(0x42A33422u);   //  81.60182
constexpr float kS7 = std::bit_cast<float>(0xC2992322u);   // -76.56862
constexpr float kS9 = std::bit_cast<float>(0x421EA0CDu);   //  39.657032
// The smallest step that still divides: 1e-6 in single precision.
constexpr float kSmallestStep = std::bit_cast<float>(0x358637BDu);

inline __m128 Splat(float v)
{
    return _mm_set1_ps(v);
}

const __m128 kSignBit = _mm_castsi128_ps(_mm_set1_epi32(std::int32_t(0x80000000u)));

// The nearest integer, ties to even, for |v| < 2^23; larger values stay.
inline __m128 Nearest(__m128 v)
{
    // The constant takes the sign of v so that the sum moves away from zero into the range with
    // spacing 1. 2.6 becomes 8388611 and then 3; -2.5 is a tie and becomes -2. The addition and
    // subtraction must stay separate, since folded together they would cancel.
    const __m128 s = _mm_or_ps(_mm_and_ps(v, kSignBit), Splat(kRound));
    return _mm_sub_ps(_mm_add_ps(v, s), s);
}

inline __m128 Abs(__m128 v)
{
    return _mm_andnot_ps(kSignBit, v);
}

// sin(2 pi x) on [-0.25, 0.25]; S(0) = 0 and S(0.25) = 1 exactly.
inline __m128 QuarterTurnSine(__m128 x)
{
    const __m128 b = _mm_mul_ps(x, x);
    const __m128 b2 = _mm_mul_ps(b, b);
    // The polynomial is summed in pairs of terms to shorten the chain of dependent operations.
    // Another grouping may round differently and lose the exact 1 at 0.25.
    const __m128 odd = _mm_add_ps(_mm_mul_ps(Splat(kS3), b), Splat(kS1));
    const __m128 high = _mm_mul_ps(b2, _mm_add_ps(_mm_mul_ps(Splat(kS7), b), Splat(kS5)));
    return _mm_mul_ps(x, _mm_add_ps(_mm_add_ps(odd, high), _mm_mul_ps(_mm_mul_ps(b2, b2), Splat(kS9))));
}

// Takes the angle in turns, not radians. The cosine is the quarter-turn sine of 0.25 less the
// distance to the nearest whole turn; that distance is at most 0.5, which keeps the argument
// within [-0.25, 0.25]. The sine is the cosine a quarter turn earlier. For u = 0 this gives
// exactly s = 0 and c = 1, so a particle without angular speed is not turned at all.
inline void SinCos(__m128 u, __m128& s, __m128& c)
{
    const __m128 quarter = Splat(0.25f);
    const __m128 w = _mm_sub_ps(u, quarter);
    c = QuarterTurnSine(_mm_sub_ps(quarter, Abs(_mm_sub_ps(u, Nearest(u)))));
    s = QuarterTurnSine(_mm_sub_ps(quarter, Abs(_mm_sub_ps(w, Nearest(w)))));
}

// a[0] x + (a[1] y + a[2] z), the rows' order of summation.
inline __m128 Row(__m128 a0, __m128 a1, __m128 a2, __m128 x, __m128 y, __m128 z)
{
    return _mm_add_ps(_mm_mul_ps(a0, x), _mm_add_ps(_mm_mul_ps(a1, y), _mm_mul_ps(a2, z)));
}
}

// Gives other files the same sine and cosine that the kernels use. The arrays need no special
// alignment.
void OrbitalSinCos4(const float u[4], float s[4], float c[4])
{
    __m128 sv, cv;
    SinCos(_mm_loadu_ps(u), sv, cv);
    _mm_storeu_ps(s, sv);
    _mm_storeu_ps(c, cv);
}

namespace
{
// Exact division in place of the refined estimate; the comparison is false
// for a NaN step.
inline __attribute__((always_inline)) void ReciprocalStep(const float t[4], float r[4])
{
    const __m128 tv = _mm_loadu_ps(t);
    // A step of 0.02 gives 50. For steps at or below the limit the mask replaces the quotient,
    // infinite at 0, with 0, so such a particle gains no velocity.
    const __m128 mask = _mm_cmpgt_ps(tv, Splat(kSmallestStep));
    _mm_storeu_ps(r, _mm_and_ps(mask, _mm_div_ps(Splat(1.0f), tv)));
}
}

void OrbitalReciprocalStep4(const float t[4], float r[4])
{
    ReciprocalStep(t, r);
}

namespace
{
// The step's body, inlined into every kernel.
inline __attribute__((always_inline)) void OrbitalStepBody(const ParticleArrays& particles, std::size_t i, const OrbitalTransforms& m,
                                                           const float t[4], const float r[4], const float omega[3][4],
                                                           const float centre[3][4], const float rho[4])
{
    const __m128 step = _mm_loadu_ps(t);
    // Without a speed modifier k stays 1 and tau is the plain step.
    __m128 k = Splat(1.0f);
    __m128 tau = step;
    if (particles.speedModifier != nullptr)
    {
        k = _mm_loadu_ps(particles.speedModifier + i);
        // The motion is worked out over the modified time and divided by k again below. With a
        // step of 0.02 and k = 2 the displacement covers 0.04, and dividing by 2 and then by 0.02
        // gives displacement / 0.04.
        tau = _mm_mul_ps(step, k);
    }
    __m128 s[3], c[3];
#pragma GCC unroll 3
    // Radians to turns: an angular speed of pi over tau = 0.5 is 1.5708 radians, or a quarter
    // turn.
    for (int a = 0; a < 3; ++a)
        SinCos(_mm_mul_ps(_mm_mul_ps(tau, _mm_loadu_ps(omega[a])), Splat(kTurnsPerRadian)), s[a], c[a]);
    const __m128 sx = s[0], cx = c[0], sy = s[1], cy = c[1], sz = s[2], cz = c[2];
    // R = Ry Rx Rz: z first, then x, then y.
    const __m128 r00 = _mm_add_ps(_mm_mul_ps(cy, cz), _mm_mul_ps(_mm_mul_ps(sx, sy), sz));
    const __m128 r01 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(sx, sy), cz), _mm_mul_ps(cy, sz));
    const __m128 r02 = _mm_mul_ps(cx, sy);
    const __m128 r10 = _mm_mul_ps(cx, sz);
    const __m128 r11 = _mm_mul_ps(cx, cz);
    // Flipping the sign bit gives -sx.
    const __m128 r12 = _mm_xor_ps(sx, kSignBit);
    const __m128 r20 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(sx, cy), sz), _mm_mul_ps(sy, cz));
    const __m128 r21 = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(sx, cy), cz), _mm_mul_ps(sy, sz));
    const __m128 r22 = _mm_mul_ps(cx, cy);

    const __m128 px = _mm_loadu_ps(particles.positionX + i);
    const __m128 py = _mm_loadu_ps(particles.positionY + i);
    const __m128 pz = _mm_loadu_ps(particles.positionZ + i);
    const auto& P = m.position;
    __m128 d[3];
    // With the identity flag set neither matrix is read, here or for the velocity below.
    if (m.identity)
    {
        d[0] = _mm_sub_ps(px, _mm_loadu_ps(centre[0]));
        d[1] = _mm_sub_ps(py, _mm_loadu_ps(centre[1]));
        d[2] = _mm_sub_ps(pz, _mm_loadu_ps(centre[2]));
    }
    else
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
        {
            // The matrix is indexed column first, so P[3] is the translation. The position is
            // moved into the centre's space before the centre is taken off.
            const __m128 p = _mm_add_ps(_mm_mul_ps(Splat(P[0][j]), px),
                                        _mm_add_ps(_mm_mul_ps(Splat(P[1][j]), py), _mm_add_ps(_mm_mul_ps(Splat(P[2][j]), pz), Splat(P[3][j]))));
            d[j] = _mm_sub_ps(p, _mm_loadu_ps(centre[j]));
        }
    // e is the offset from the centre after the turn, d the offset before it.
    const __m128 ex = Row(r00, r01, r02, d[0], d[1], d[2]);
    const __m128 ey = Row(r10, r11, r12, d[0], d[1], d[2]);
    const __m128 ez = Row(r20, r21, r22, d[0], d[1], d[2]);
    const __m128 q = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_add_ps(_mm_mul_ps(ey, ey), _mm_mul_ps(ez, ez)));
    // The estimate refined by two Newton-Raphson steps.
    __m128 y = _mm_rsqrt_ps(q);
    // Each refinement is y * (1.5 - 0.5 * q * y * y): for q = 4 an estimate of 0.49 becomes about
    // 0.4997, close to the exact 0.5.
    const __m128 halfQ = _mm_mul_ps(Splat(0.5f), q);
    y = _mm_mul_ps(y, _mm_sub_ps(Splat(1.5f), _mm_mul_ps(halfQ, _mm_mul_ps(y, y))));
    y = _mm_mul_ps(y, _mm_sub_ps(Splat(1.5f), _mm_mul_ps(halfQ, _mm_mul_ps(y, y))));
    // At q = 0 the estimate is infinite and the refinement makes it NaN. The mask turns that into
    // 0, so a particle on its centre has no outward direction and gets no push.
    const __m128 inv = _mm_and_ps(_mm_cmpgt_ps(q, Splat(1e-30f)), y);
    const __m128 push = _mm_mul_ps(tau, _mm_loadu_ps(rho));
    const __m128 e[3] = {ex, ey, ez};
    __m128 delta[3];
#pragma GCC unroll 3
    // Displacement of the step: turned offset plus push along its unit direction, less the old
    // offset. Without a turn, d = (3, 0, 4) and a push of 1 give (0.6, 0, 0.8). Subtracting
    // positions, rather than using the tangent, lets a full step land on the circle.
    for (int j = 0; j < 3; ++j)
        delta[j] = _mm_sub_ps(_mm_add_ps(e[j], _mm_mul_ps(push, _mm_mul_ps(e[j], inv))), d[j]);
    const auto& V = m.velocity;
    const __m128 reciprocal = _mm_loadu_ps(r);
    // |k| of 1e-9 or less contributes nothing; the quotient is made first.
    const __m128 live = _mm_cmpgt_ps(Abs(k), Splat(1e-9f));
    float* av[3] = {particles.animatedVelocityX + i, particles.animatedVelocityY + i, particles.animatedVelocityZ + i};
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
    {
        // A displacement is a direction, so only the three axis columns are used and no
        // translation.
        __m128 out = m.identity ? delta[j] : Row(Splat(V[0][j]), Splat(V[1][j]), Splat(V[2][j]), delta[0], delta[1], delta[2]);
        if (particles.speedModifier != nullptr)
            out = _mm_and_ps(live, _mm_div_ps(out, k));
        _mm_storeu_ps(av[j], _mm_add_ps(_mm_loadu_ps(av[j]), _mm_mul_ps(out, reciprocal)));
    }
}
}

// Runs one block with values the caller has already evaluated; r is expected to hold what
// OrbitalReciprocalStep4 makes of t.
void OrbitalVelocityStep(const ParticleArrays& particles, std::size_t i, const OrbitalTransforms& m, const float t[4],
                         const float r[4], const float omega[3][4], const float centre[3][4], const float rho[4])
{
    OrbitalStepBody(particles, i, m, t, r, omega, centre, rho);
}

namespace
{
template<CurveKernelVariant O, CurveKernelVariant F, CurveKernelVariant R>
void OrbitalVelocityKernel(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                           const OrbitalTransforms& transforms, const float* steps)
{
    // When no curve depends on time, agePercent is not read and the times stay zero.
    constexpr bool kTimes = CurveVariantReadsTime(O) || CurveVariantReadsTime(F) || CurveVariantReadsTime(R);
    // What each curve reads, taken out of it once for the whole range.
    const CurveBlockEvaluator<O> orbital[3] = {{*curves.orbital[0], {}}, {*curves.orbital[1], {}}, {*curves.orbital[2], {}}};
    const CurveBlockEvaluator<F> offset[3] = {{*curves.offset[0], {}}, {*curves.offset[1], {}}, {*curves.offset[2], {}}};
    const CurveBlockEvaluator<R> radial(*curves.radial, {});
    // The last block is processed whole, so the arrays must extend past end: a range of 0 to 5
    // reads, and updates animated velocity for, particles 0 to 7.
    for (std::size_t i = first; i < end; i += 4)
    {
        float times[4] = {};
        if constexpr (kTimes)
            LifetimeCurveTimes4(particles.agePercent + i, times);
        // A null seed array is acceptable only when none of the three variants draws.
        const std::uint32_t* seeds = particles.randomSeed != nullptr ? particles.randomSeed + i : nullptr;
        alignas(16) float omega[3][4], centre[3][4], rho[4];
        {
            float ro[3][4] = {}, rf[3][4] = {};
            // The orbital, offset and radial draws each use their own salt; the three axes of a
            // group come from one triple draw.
            if constexpr (CurveVariantDraws(O))
                DrawTriple4(seeds, OrbitalSalts::kOrbital, ro);
            if constexpr (CurveVariantDraws(F))
                DrawTriple4(seeds, OrbitalSalts::kOffset, rf);
#pragma GCC unroll 3
            for (int a = 0; a < 3; ++a)
            {
                orbital[a].Evaluate(times, ro[a], omega[a]);
                offset[a].Evaluate(times, rf[a], centre[a]);
            }
        }
        float r1[4] = {};
        if constexpr (CurveVariantDraws(R))
            Draw4(seeds, OrbitalSalts::kRadial, r1);
        radial.Evaluate(times, r1, rho);
        float reciprocal[4];
        // The steps are indexed by particle, like the other arrays, and not from first.
        ReciprocalStep(steps + i, reciprocal);
        OrbitalStepBody(particles, i, transforms, steps + i, reciprocal, omega, centre, rho);
    }
}

// The base of the table index. The variants' numeric values must lie in 0 to 4, because they are
// used directly as digits.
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
    // The inverse of the split in MakeKernelTable: 1 * 25 + 2 * 5 + 3 = 38. Both must change
    // together if the order or the number of variants changes.
    return kKernels[std::size_t(orbital) * 25 + std::size_t(offset) * 5 + std::size_t(radial)];
}

void RunOrbitalVelocity(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                        const OrbitalTransforms& transforms, const float* steps)
{
    // The three axes share one variant, so a single kernel has to suit all of them.
    const CurveKernelVariant orbital = SelectGroupKernelVariant(curves.orbital, 3);
    const CurveKernelVariant offset = SelectGroupKernelVariant(curves.offset, 3);
    const CurveKernelVariant radial = SelectCurveKernelVariant(*curves.radial);
    GetOrbitalVelocityKernel(orbital, offset, radial)(curves, particles, first, end, transforms, steps);
}

// Evaluates the curves one particle at a time through MinMaxCurve, then uses the same reciprocal
// and step as the kernels. A difference from them therefore lies in the draws, the times or the
// curve evaluation. Seeds and ages are read whatever the curves are, and a comparison needs
// separate copies of the animated velocity because both paths add to it.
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
