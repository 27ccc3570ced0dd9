/*
 * Computes the derivatives of gradient noise in one to three dimensions and turns them into a
 * swirling velocity for particles. RunNoiseKernels picks a compiled kernel by quality, octave
 * count and separate axes; the range is then split into chunks that run as jobs, and the call
 * returns once they are done. Each job walks four particles at a time, takes three noise samples,
 * combines their derivatives into a curl, shapes it with the strength and remap curves, and adds
 * it to the particle arrays. The lookup tables are compile-time constants that the jobs share
 * read-only.
 */
#include "Runtime/ParticleSystem/NoiseKernels.h"

#include <algorithm>
#include <bit>
#include <emmintrin.h>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
// The reference permutation of improved noise, twice.
constexpr std::int32_t kPermutationOnce[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142, 8,   99,  37,  240,
    21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,
    237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111,
    229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,
    209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217,
    226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,
    223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,
    108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241,
    81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,
    150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Twice the 256 entries, so a hash plus a lattice index needs no wrapping: the largest sum is 255
// + 256 = 511.
struct PermutationTable
{
    std::int32_t entries[512];
};

constexpr PermutationTable MakePermutation()
{
    PermutationTable t{};
    for (int i = 0; i < 512; ++i)
        t.entries[i] = kPermutationOnce[i & 255];
    return t;
}

constexpr PermutationTable kPermutation = MakePermutation();
constexpr float kGradients1D[2] = {1.0f, -1.0f};
constexpr float kDiagonal = std::bit_cast<float>(0x3F3504F3u);
constexpr float kGradients2D[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal},
                                      {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};
// The twelve edge directions of a cube, with four of them repeated to fill sixteen rows. That lets
// a hash be masked with 15 instead of being reduced modulo 12.
constexpr float kGradients3D[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                       {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};
constexpr float kSqrt2 = 1.4142135f;

// The index must lie in 0 to 511; nothing is masked here.
inline std::int32_t P(std::int32_t i)
{
    return kPermutation.entries[i];
}

// Floor, fraction and the two lattice indices of c times f.
struct Cell
{
    float t;
    std::int32_t i0;
    // Not wrapped, so it can be 256. The doubled permutation table covers that case.
    std::int32_t i1;
};

// Truncation rounds negative values up, so one is taken off whenever the result lies above x. For
// x = -1.25 truncation gives -1, the correction -2, the fraction is 0.75 and the index is -2 & 255
// = 254. The mask makes the noise repeat every 256 cells.
inline Cell CellOf(float c, float f)
{
    const float x = c * f;
    float k = float(SaturatingFloatToInt32(x));
    if (k > x)
        k = k - 1.0f;
    Cell cell;
    cell.t = x - k;
    cell.i0 = SaturatingFloatToInt32(k) & 255;
    cell.i1 = cell.i0 + 1;
    return cell;
}

// The quintic 6t^5 - 15t^4 + 10t^3. It runs from 0 to 1 with zero slope and curvature at both
// ends, which keeps the derivatives continuous across cell borders. At t = 0.5 it gives 0.5.
inline float Fade(float t)
{
    return (t * (t * t)) * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The exact derivative of Fade, 30t^2(t - 1)^2, so the two must change together. At t = 0.5 it
// gives 1.875.
inline float FadeSlope(float t)
{
    return (t * (t * 30.0f)) * (t * (t - 2.0f) + 1.0f);
}

// Differentiates q0 + Fade(t) * (q1 - q0) by the product rule: the blended gradients plus the
// fade's slope times the difference of the corner values. The frequency comes from the chain rule,
// and the result is doubled. With t = 0.5 and gradients 1 and -1, both corner values are 0.5 and
// the slope is 0.5 * -2 + 1 = 0, the top of a bump.
inline void Derivatives1D(float c, float f, float& a)
{
    const Cell x = CellOf(c, f);
    const float g0 = kGradients1D[P(x.i0) & 1];
    const float g1 = kGradients1D[P(x.i1) & 1];
    const float q0 = x.t * g0;
    const float q1 = (x.t - 1.0f) * g1;
    const float d = Fade(x.t) * (g1 - g0) + (g0 + FadeSlope(x.t) * (q1 - q0));
    a = (f + f) * d;
}

// Writes the noise as q00 + u*B + w*C + u*w*E, with u and w the faded fractions, and returns both
// partial derivatives. Each has two parts: the corner gradients blended the same way, and the
// change of the blend weights themselves.
inline void Derivatives2D(float c1, float c2, float f, float& a, float& b)
{
    const Cell x = CellOf(c1, f), y = CellOf(c2, f);
    const std::int32_t h[2] = {P(x.i0), P(x.i1)};
    const std::int32_t iy[2] = {y.i0, y.i1};
    float g[2][2][2], q[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            const float* grad = kGradients2D[P(h[i] + iy[j]) & 7];
            g[i][j][0] = grad[0];
            g[i][j][1] = grad[1];
            // The corner's value is its gradient dotted with the offset from that corner to the
            // point.
            q[i][j] = (x.t - float(i)) * grad[0] + (y.t - float(j)) * grad[1];
        }
    const float u = Fade(x.t), w = Fade(y.t);
    const float B = q[1][0] - q[0][0];
    const float C = q[0][1] - q[0][0];
    // The mixed term, q00 + q11 - q01 - q10.
    const float E = q[0][0] + ((q[1][1] - q[0][1]) - q[1][0]);
    float gr[2];
    for (int k = 0; k < 2; ++k)
    {
        const float bg = g[1][0][k] - g[0][0][k];
        const float cg = g[0][1][k] - g[0][0][k];
        const float eg = g[0][0][k] + ((g[1][1][k] - g[0][1][k]) - g[1][0][k]);
        gr[k] = u * bg + (g[0][0][k] + w * (cg + u * eg));
    }
    // B + w * E is the derivative of the blend with respect to u, and the fade's slope turns it
    // into a derivative along x. The next line does the same for y with C + u * E.
    const float dx = gr[0] + FadeSlope(x.t) * (B + w * E);
    const float dy = gr[1] + FadeSlope(y.t) * (C + u * E);
    const float m = f * kSqrt2;
    a = dx * m;
    b = m * dy;
}

// Returns the partial derivatives along the first two coordinates only. The third still selects
// the cell and the blend, but its own derivative is not needed: the curl takes two from each
// sample.
inline void Derivatives3D(float c1, float c2, float c3, float f, float& a, float& b)
{
    const Cell x = CellOf(c1, f), y = CellOf(c2, f), z = CellOf(c3, f);
    const std::int32_t ix[2] = {x.i0, x.i1}, iy[2] = {y.i0, y.i1}, iz[2] = {z.i0, z.i1};
    const float tx = x.t, ty = y.t, tz = z.t;
    float g[2][2][2][2], q[2][2][2];
    for (int i = 0; i < 2; ++i)
    {
        // The hash is nested, x then y then z, so the partial results are reused by the inner
        // loops.
        const std::int32_t hi = P(ix[i]);
        for (int j = 0; j < 2; ++j)
        {
            const std::int32_t hij = P(hi + iy[j]);
            for (int k = 0; k < 2; ++k)
            {
                const float* grad = kGradients3D[P(hij + iz[k]) & 15];
                g[i][j][k][0] = grad[0];
                g[i][j][k][1] = grad[1];
                q[i][j][k] = (tx - float(i)) * grad[0] + ((ty - float(j)) * grad[1] + (tz - float(k)) * grad[2]);
            }
        }
    }
    const float u = Fade(tx), v = Fade(ty), w = Fade(tz);
    // The same combination of the corner values and of each gradient
    // component.
    struct Coefficients
    {
        float B, C, D, E, F, G, H;
    };
    // Turns eight corner values into the coefficients of c000 + uB + vC + wD + uvE + uwF + vwG +
    // uvwH. The grouping of the sums affects rounding, and CombineCorners4 repeats it, so both
    // must be edited alike.
    const auto combine = [](const float c[2][2][2]) {
        Coefficients r;
        r.B = c[1][0][0] - c[0][0][0];
        r.C = c[0][1][0] - c[0][0][0];
        r.D = c[0][0][1] - c[0][0][0];
        r.E = c[0][0][0] + ((c[1][1][0] - c[0][1][0]) - c[1][0][0]);
        r.F = c[0][0][0] + ((c[1][0][1] - c[0][0][1]) - c[1][0][0]);
        r.G = c[0][0][0] + ((c[0][1][1] - c[0][0][1]) - c[0][1][0]);
        // The three-way term: the corners with an odd number of ones are added and the others
        // subtracted.
        r.H = (c[1][0][0] + (c[0][1][0] + ((c[0][0][1] + ((c[1][1][1] - c[0][1][1]) - c[1][0][1])) - c[1][1][0]))) - c[0][0][0];
        return r;
    };
    const Coefficients V = combine(q);
    float gr[2];
    for (int comp = 0; comp < 2; ++comp)
    {
        // Gathers one gradient component from the eight corners so that combine can treat it like
        // the corner values.
        float c[2][2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k)
                    c[i][j][k] = g[i][j][k][comp];
        const Coefficients G = combine(c);
        gr[comp] = ((c[0][0][0] + u * G.B) + v * (G.C + u * G.E)) + w * ((G.D + u * G.F) + v * (G.G + u * G.H));
    }
    // The bracket is the derivative of the trilinear blend with respect to u: B + vE + wF + vwH.
    // The line for dy has the same shape with respect to v.
    const float dx = gr[0] + FadeSlope(tx) * ((V.B + v * V.E) + w * (V.F + v * V.H));
    const float dy = gr[1] + FadeSlope(ty) * ((V.C + u * V.E) + w * (V.G + u * V.H));
    a = f * dx;
    b = f * dy;
}

// Toward zero, saturating at the 32-bit limits, a NaN giving 0: the
// four-lane form of SaturatingFloatToInt32.
inline __m128i SaturatingToInt4(__m128 x)
{
    // The conversion yields the smallest integer for anything out of range. That is already right
    // for large negative input, so only lanes at or above 2^31 are replaced: 3e9 becomes
    // 0x7FFFFFFF.
    __m128i t = _mm_cvttps_epi32(x);
    const __m128i big = _mm_castps_si128(_mm_cmpge_ps(x, _mm_set1_ps(2147483648.0f)));
    t = _mm_or_si128(_mm_andnot_si128(big, t), _mm_and_si128(big, _mm_set1_epi32(0x7FFFFFFF)));
    // A NaN does not compare as ordered with itself, so its mask is zero and clears the lane.
    return _mm_and_si128(t, _mm_castps_si128(_mm_cmpord_ps(x, x)));
}

// CellOf for four lanes: the fractions and the low indices.
inline void CellOf4(const float c[4], const float f[4], float t[4], std::int32_t i0[4])
{
    const __m128 x = _mm_mul_ps(_mm_loadu_ps(c), _mm_loadu_ps(f));
    __m128 k = _mm_cvtepi32_ps(SaturatingToInt4(x));
    // The comparison mask keeps the bits of 1.0 just in the lanes that truncation rounded up, so
    // the floor needs no branch.
    k = _mm_sub_ps(k, _mm_and_ps(_mm_cmpgt_ps(k, x), _mm_set1_ps(1.0f)));
    _mm_storeu_ps(t, _mm_sub_ps(x, k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(i0), _mm_and_si128(SaturatingToInt4(k), _mm_set1_epi32(255)));
}

// The gradients of kGradients3D padded to four floats, so a lane's
// gradient is one aligned load.
struct PaddedGradients
{
    alignas(16) float g[16][4];
};

constexpr PaddedGradients MakePaddedGradients()
{
    PaddedGradients t{};
    for (int h = 0; h < 16; ++h)
        for (int c = 0; c < 3; ++c)
            t.g[h][c] = kGradients3D[h][c];
    return t;
}

constexpr PaddedGradients kPaddedGradients = MakePaddedGradients();

// The x, y and z components of the gradients of four lanes' corner hashes.
inline void GradientsOf4(const std::int32_t h[4], __m128& gx, __m128& gy, __m128& gz)
{
    // The hashes must already be masked to 0 to 15, as they index the table directly.
    const __m128 v0 = _mm_load_ps(kPaddedGradients.g[h[0]]);
    const __m128 v1 = _mm_load_ps(kPaddedGradients.g[h[1]]);
    const __m128 v2 = _mm_load_ps(kPaddedGradients.g[h[2]]);
    const __m128 v3 = _mm_load_ps(kPaddedGradients.g[h[3]]);
    // A 4x4 transpose without its last row. The low unpacks hold x and y pairs, the high ones
    // start with the z pairs, and the moves join lanes 0 and 1 with lanes 2 and 3.
    const __m128 xy01 = _mm_unpacklo_ps(v0, v1);
    const __m128 xy23 = _mm_unpacklo_ps(v2, v3);
    const __m128 z01 = _mm_unpackhi_ps(v0, v1);
    const __m128 z23 = _mm_unpackhi_ps(v2, v3);
    gx = _mm_movelh_ps(xy01, xy23);
    // The operands are swapped on purpose: this instruction puts the upper half of its second
    // operand first, so xy01 must come second to keep the lanes in order.
    gy = _mm_movehl_ps(xy23, xy01);
    gz = _mm_movelh_ps(z01, z23);
}

// Groups its products exactly as Fade does, so a lane rounds like the one-point form.
inline __m128 Fade4(__m128 t)
{
    const __m128 inner = _mm_add_ps(_mm_mul_ps(t, _mm_sub_ps(_mm_mul_ps(t, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f))), _mm_set1_ps(10.0f));
    return _mm_mul_ps(_mm_mul_ps(t, _mm_mul_ps(t, t)), inner);
}

inline __m128 FadeSlope4(__m128 t)
{
    const __m128 inner = _mm_add_ps(_mm_mul_ps(t, _mm_sub_ps(t, _mm_set1_ps(2.0f))), _mm_set1_ps(1.0f));
    return _mm_mul_ps(_mm_mul_ps(t, _mm_mul_ps(t, _mm_set1_ps(30.0f))), inner);
}

// The corner combination of Derivatives3D over four lanes, corner (i, j, k)
// at index i * 4 + j * 2 + k.
struct Coefficients4
{
    __m128 B, C, D, E, F, G, H;
};

// Index 4 is corner (1, 0, 0), 2 is (0, 1, 0) and 1 is (0, 0, 1). With that mapping the lines
// match combine in Derivatives3D term by term.
inline Coefficients4 CombineCorners4(const __m128 c[8])
{
    Coefficients4 r;
    r.B = _mm_sub_ps(c[4], c[0]);
    r.C = _mm_sub_ps(c[2], c[0]);
    r.D = _mm_sub_ps(c[1], c[0]);
    r.E = _mm_add_ps(c[0], _mm_sub_ps(_mm_sub_ps(c[6], c[2]), c[4]));
    r.F = _mm_add_ps(c[0], _mm_sub_ps(_mm_sub_ps(c[5], c[1]), c[4]));
    r.G = _mm_add_ps(c[0], _mm_sub_ps(_mm_sub_ps(c[3], c[1]), c[2]));
    r.H = _mm_sub_ps(
        _mm_add_ps(c[4], _mm_add_ps(c[2], _mm_sub_ps(_mm_add_ps(c[1], _mm_sub_ps(_mm_sub_ps(c[7], c[3]), c[5])), c[6]))), c[0]);
    return r;
}

// Four lanes of the three-dimensional derivatives: the hashes lane by lane,
// everything else in vector registers, each lane exactly as Derivatives3D
// gives it (the same operations in the same order).
inline void Derivatives3D4(__m128 c1, __m128 c2, __m128 c3, __m128 f, __m128& a, __m128& b)
{
    alignas(16) float tx4[4], ty4[4], tz4[4];
    alignas(16) std::int32_t jx[4], jy[4], jz[4];
    {
        // The cells go through memory because the table lookups below use plain integer indices.
        alignas(16) float c[3][4], fl[4];
        _mm_store_ps(c[0], c1);
        _mm_store_ps(c[1], c2);
        _mm_store_ps(c[2], c3);
        _mm_store_ps(fl, f);
        CellOf4(c[0], fl, tx4, jx);
        CellOf4(c[1], fl, ty4, jy);
        CellOf4(c[2], fl, tz4, jz);
    }
    // hash[n][l]: corner n's gradient index in lane l.
    alignas(16) std::int32_t hash[8][4];
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l)
    {
        // Adding one to the low index stands in for Cell::i1. It may reach 256, which the doubled
        // table allows.
        const std::int32_t x0 = P(jx[l]), x1 = P(jx[l] + 1);
        const std::int32_t y = jy[l], z = jz[l];
        const std::int32_t h00 = P(x0 + y), h01 = P(x0 + y + 1), h10 = P(x1 + y), h11 = P(x1 + y + 1);
        hash[0][l] = P(h00 + z) & 15;
        hash[1][l] = P(h00 + z + 1) & 15;
        hash[2][l] = P(h01 + z) & 15;
        hash[3][l] = P(h01 + z + 1) & 15;
        hash[4][l] = P(h10 + z) & 15;
        hash[5][l] = P(h10 + z + 1) & 15;
        hash[6][l] = P(h11 + z) & 15;
        hash[7][l] = P(h11 + z + 1) & 15;
    }
    const __m128 tx = _mm_load_ps(tx4), ty = _mm_load_ps(ty4), tz = _mm_load_ps(tz4);
    const __m128 one = _mm_set1_ps(1.0f);
    // (t - 0) and (t - 1) of each axis, as the one-point form subtracts.
    const __m128 dx[2] = {_mm_sub_ps(tx, _mm_setzero_ps()), _mm_sub_ps(tx, one)};
    const __m128 dy[2] = {_mm_sub_ps(ty, _mm_setzero_ps()), _mm_sub_ps(ty, one)};
    const __m128 dz[2] = {_mm_sub_ps(tz, _mm_setzero_ps()), _mm_sub_ps(tz, one)};
    __m128 q[8], gxs[8], gys[8];
#pragma GCC unroll 8
    // The bits of n name the corner: bit 2 is x, bit 1 is y and bit 0 is z. Corner 5 therefore
    // uses dx[1], dy[0] and dz[1].
    for (int n = 0; n < 8; ++n)
    {
        // The z component is needed for the corner value alone, since no derivative along the
        // third coordinate is produced.
        __m128 gz;
        GradientsOf4(hash[n], gxs[n], gys[n], gz);
        q[n] = _mm_add_ps(_mm_mul_ps(dx[n >> 2], gxs[n]),
                          _mm_add_ps(_mm_mul_ps(dy[(n >> 1) & 1], gys[n]), _mm_mul_ps(dz[n & 1], gz)));
    }
    const __m128 u = Fade4(tx), v = Fade4(ty), w = Fade4(tz);
    const Coefficients4 V = CombineCorners4(q);
    __m128 gr[2];
#pragma GCC unroll 2
    for (int comp = 0; comp < 2; ++comp)
    {
        const __m128* c = comp == 0 ? gxs : gys;
        const Coefficients4 G = CombineCorners4(c);
        const __m128 first = _mm_add_ps(_mm_add_ps(c[0], _mm_mul_ps(u, G.B)), _mm_mul_ps(v, _mm_add_ps(G.C, _mm_mul_ps(u, G.E))));
        const __m128 second = _mm_add_ps(_mm_add_ps(G.D, _mm_mul_ps(u, G.F)), _mm_mul_ps(v, _mm_add_ps(G.G, _mm_mul_ps(u, G.H))));
        gr[comp] = _mm_add_ps(first, _mm_mul_ps(w, second));
    }
    const __m128 sx = _mm_add_ps(_mm_add_ps(V.B, _mm_mul_ps(v, V.E)), _mm_mul_ps(w, _mm_add_ps(V.F, _mm_mul_ps(v, V.H))));
    const __m128 sy = _mm_add_ps(_mm_add_ps(V.C, _mm_mul_ps(u, V.E)), _mm_mul_ps(w, _mm_add_ps(V.G, _mm_mul_ps(u, V.H))));
    const __m128 ddx = _mm_add_ps(gr[0], _mm_mul_ps(FadeSlope4(tx), sx));
    const __m128 ddy = _mm_add_ps(gr[1], _mm_mul_ps(FadeSlope4(ty), sy));
    a = _mm_mul_ps(f, ddx);
    b = _mm_mul_ps(f, ddy);
}

inline void Derivatives3D4(const float c1[4], const float c2[4], const float c3[4], const float f[4], float a[4], float b[4])
{
    __m128 va, vb;
    Derivatives3D4(_mm_loadu_ps(c1), _mm_loadu_ps(c2), _mm_loadu_ps(c3), _mm_loadu_ps(f), va, vb);
    _mm_storeu_ps(a, va);
    _mm_storeu_ps(b, vb);
}

// Three dimensions use the vector form; one and two go lane by lane. The one-dimensional form has
// no second derivative and stores 0, so code that subtracts b works unchanged for each dimension.
template<int Dim>
inline void Base(const NoisePoint& p, const float f[4], NoiseDerivatives& out)
{
    if constexpr (Dim == 3)
    {
        Derivatives3D4(p.c1, p.c2, p.c3, f, out.a, out.b);
        return;
    }
    for (int l = 0; l < 4; ++l)
    {
        if constexpr (Dim == 1)
        {
            Derivatives1D(p.c1[l], f[l], out.a[l]);
            out.b[l] = 0.0f;
        }
        else
            Derivatives2D(p.c1[l], p.c2[l], f[l], out.a[l], out.b[l]);
    }
}

// Sums octaves of derivatives and divides by the sum of their weights. The first octave has weight
// 1; each later one multiplies the frequency by scale and the weight by multiplier. Three octaves
// at a multiplier of 0.5 weigh 1, 0.5 and 0.25 and are divided by 1.75. With fewer than two
// octaves the loop does not run and the plain noise is divided by 1.
template<int Dim>
inline NoiseDerivatives Fractal(const NoisePoint& p, const float f0[4], std::int32_t octaves, const float scale[4],
                                const float multiplier[4])
{
    NoiseDerivatives sum;
    Base<Dim>(p, f0, sum);
    float f[4], weight[4], total[4];
    for (int l = 0; l < 4; ++l)
    {
        f[l] = f0[l];
        weight[l] = 1.0f;
        total[l] = 1.0f;
    }
    for (std::int32_t o = 1; o < octaves; ++o)
    {
        NoiseDerivatives d;
        for (int l = 0; l < 4; ++l)
        {
            f[l] = scale[l] * f[l];
            weight[l] = weight[l] * multiplier[l];
            total[l] = total[l] + weight[l];
        }
        // Base multiplies by the octave's own frequency, so the sum is the derivative of the
        // weighted noise and finer octaves are proportionally steeper.
        Base<Dim>(p, f, d);
        for (int l = 0; l < 4; ++l)
        {
            sum.a[l] = sum.a[l] + weight[l] * d.a[l];
            sum.b[l] = sum.b[l] + weight[l] * d.b[l];
        }
    }
    for (int l = 0; l < 4; ++l)
    {
        sum.a[l] = sum.a[l] / total[l];
        sum.b[l] = sum.b[l] / total[l];
    }
    return sum;
}
}

// Points at all 512 entries, the second half repeating the first. The table is static, so the
// pointer stays valid and is not to be freed.
const std::int32_t* GetNoisePermutation()
{
    return kPermutation.entries;
}

// Has nothing to do, because the tables are built at compile time.
void InitNoiseTables()
{
}

void SampleNoiseDerivatives3D(float c1, float c2, float c3, float f, float& a, float& b)
{
    Derivatives3D(c1, c2, c3, f, a, b);
}

NoiseDerivatives NoiseDerivatives1D(const NoisePoint& p, const float f[4])
{
    NoiseDerivatives d;
    Base<1>(p, f, d);
    return d;
}

NoiseDerivatives NoiseDerivatives2D(const NoisePoint& p, const float f[4])
{
    NoiseDerivatives d;
    Base<2>(p, f, d);
    return d;
}

NoiseDerivatives NoiseDerivatives3D(const NoisePoint& p, const float f[4])
{
    NoiseDerivatives d;
    Base<3>(p, f, d);
    return d;
}

NoiseDerivatives FractalNoiseDerivatives1D(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4],
                                           const float multiplier[4])
{
    return Fractal<1>(p, f, octaves, scale, multiplier);
}

NoiseDerivatives FractalNoiseDerivatives2D(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4],
                                           const float multiplier[4])
{
    return Fractal<2>(p, f, octaves, scale, multiplier);
}

NoiseDerivatives FractalNoiseDerivatives3D(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4],
                                           const float multiplier[4])
{
    return Fractal<3>(p, f, octaves, scale, multiplier);
}

// Gives one job per started 500 particles, shares the range evenly, then rounds the share up to a
// multiple of four so that chunks meet on block borders. For 1001 particles that is 3 jobs and a
// share of 334, rounded to 336, so the chunks hold 336, 336 and 329. The step cannot exceed 500,
// itself a multiple of four, so the last job is never empty. An empty or reversed range gives no
// jobs.
NoiseJobSplit SplitNoiseJobs(std::uint64_t first, std::uint64_t end)
{
    const std::int64_t n = end > first ? std::int64_t(end - first) : 0;
    if (n == 0)
        return {0, 0};
    const std::int64_t jobs = (n + 499) / 500;
    const std::int64_t share = (n + jobs - 1) / jobs;
    return {std::uint32_t(jobs), std::uint64_t((share + 3) & ~std::int64_t(3))};
}

namespace
{
// Separate salts let one particle seed give unrelated numbers for strength, position amount and
// rotation amount.
constexpr std::uint32_t kStrengthSalt = 0x3EDCBA94u;
constexpr std::uint32_t kPositionAmountSalt = 0xB77CE39Au;
constexpr std::uint32_t kRotationAmountSalt = 0xA92BEDCBu;
// pi / 360 for the rotation: half the degree factor.
constexpr float kRotationFactor = 0.008726646f;

// Kept per thread, so systems updated on different threads do not overwrite each other's count.
thread_local std::uint32_t t_LastJobCount = 0;

// The record of one chunk. Its pointers are borrowed, which works because the scheduling call
// waits for the jobs before it returns.
struct NoiseJobData
{
    const NoiseModule* module;
    const NoiseParticleArrays* particles;
    std::uint64_t first;
    std::uint64_t end;
    float offsets[4];
    // Indexed by particle number like the particle arrays, not relative to the chunk.
    const float* steps;
};

// Keyed-curve caches of one job, so jobs never write the curves' own.
struct JobCaches
{
    // Strength and remap use slots 0 to 2, one per axis; the amounts use 0 for position and 1 for
    // rotation.
    AnimationCurve::Cache max[4];
    AnimationCurve::Cache min[4];
    CurveEvaluationCaches Get(int k) { return {&max[k], &min[k]}; }
};

template<int Dim>
inline void Sample(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4], const float multiplier[4],
                   bool fractal, NoiseDerivatives& out)
{
    out = fractal ? Fractal<Dim>(p, f, octaves, scale, multiplier) : NoiseDerivatives();
    if (!fractal)
        Base<Dim>(p, f, out);
}

// Handles the chunk at the given index of the record array. The template arguments fix the
// dimension, the octave sum and the separate axes, so those choices cost nothing inside the
// particle loop.
template<int Dim, bool kOctaveSum, bool Separate>
void NoiseJobKernel(void* userData, unsigned index)
{
    const NoiseJobData& job = static_cast<const NoiseJobData*>(userData)[index];
    const NoiseModule& m = *job.module;
    const NoiseParticleArrays& pa = *job.particles;
    float f[4], scale[4], multiplier[4];
    // The lower limit keeps the reciprocal below finite: a frequency of 0 becomes 1e-6.
    const float frequency = std::max(m.frequency, 1e-6f);
    // Exact division in place of the refined estimate.
    const float r = 1.0f / frequency;
    for (int l = 0; l < 4; ++l)
    {
        f[l] = frequency;
        scale[l] = m.octaveScale;
        multiplier[l] = m.octaveMultiplier;
    }
    // The offsets come from the system's seed and shift the noise field by up to 100 units per
    // axis, so systems with different seeds read different parts of it.
    const float x0 = job.offsets[0] * 100.0f, y0 = job.offsets[1] * 100.0f, z0 = job.offsets[2] * 100.0f;
    const float s = m.scrollOffset;
    // The derivatives grow in proportion to the frequency. Damping multiplies the strength by the
    // reciprocal, so a frequency of 2 doubles the slope and halves the strength, leaving the speed
    // about the same.
    const float damping = m.damping ? r : 1.0f;
    const bool rotate = m.rotationAmount.GetScalar() != 0.0f;
    // Without separate axes the three entries point to the same curve.
    const MinMaxCurve* strengths[3] = {&m.strength, Separate ? &m.strengthY : &m.strength, Separate ? &m.strengthZ : &m.strength};
    const MinMaxCurve* remaps[3] = {&m.remap, Separate ? &m.remapY : &m.remap, Separate ? &m.remapZ : &m.remap};
    CurveKernelVariant strengthVariant[3], remapVariant[3];
    for (int a = 0; a < 3; ++a)
    {
        strengthVariant[a] = SelectCurveKernelVariant(*strengths[a]);
        remapVariant[a] = SelectCurveKernelVariant(*remaps[a]);
    }
    const CurveKernelVariant positionVariant = SelectCurveKernelVariant(m.positionAmount);
    const CurveKernelVariant rotationVariant = SelectCurveKernelVariant(m.rotationAmount);
    JobCaches strengthCaches, remapCaches, amountCaches;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // Blocks are always four wide, so the last one can read and write up to three particles past
    // the end. The arrays need room up to a full block.
    for (std::uint64_t i = job.first; i < job.end; i += 4)
    {
        float t[4];
        LifetimeCurveTimes4(pa.agePercent + i, t);
        const std::uint32_t* seeds = pa.randomSeed + i;
        float S[3][4];
        if constexpr (Separate)
        {
            float rs[3][4];
            DrawTriple4(seeds, kStrengthSalt, rs);
            for (int a = 0; a < 3; ++a)
                EvaluateCurveBlockWith(strengthVariant[a], *strengths[a], t, rs[a], S[a], strengthCaches.Get(a));
        }
        else
        {
            float rs[4];
            // One draw serves all three axes here, so the strength stays uniform; the separate
            // form draws a number per axis.
            Draw4(seeds, kStrengthSalt, rs);
            EvaluateCurveBlockWith(strengthVariant[0], m.strength, t, rs, S[0], strengthCaches.Get(0));
            for (int l = 0; l < 4; ++l)
                S[1][l] = S[2][l] = S[0][l];
        }
        for (int a = 0; a < 3; ++a)
            for (int l = 0; l < 4; ++l)
                S[a][l] = damping * S[a][l];

        NoisePoint p1, p2, p3;
        for (int l = 0; l < 4; ++l)
        {
            const float X = pa.position[0][i + l] + x0;
            const float Y = pa.position[1][i + l] + y0;
            const float Z = pa.position[2][i + l] + z0;
            // The shift pulls the three samples apart. Without it they would read the same noise
            // value wherever X, Y and Z are equal.
            const float X100 = X + 100.0f;
            // The scroll goes into the last coordinate the dimension reads.
            if constexpr (Dim == 1)
            {
                p1.c1[l] = Z + s;
                p2.c1[l] = X100 + s;
                p3.c1[l] = Y + s;
            }
            else if constexpr (Dim == 2)
            {
                p1.c1[l] = Z, p1.c2[l] = Y + s;
                p2.c1[l] = X100, p2.c2[l] = Z + s;
                p3.c1[l] = Y, p3.c2[l] = X100 + s;
            }
            else
            {
                p1.c1[l] = Z, p1.c2[l] = Y, p1.c3[l] = X + s;
                p2.c1[l] = X100, p2.c2[l] = Z, p2.c3[l] = Y + s;
                p3.c1[l] = Y, p3.c2[l] = X100, p3.c3[l] = Z + s;
            }
        }
        NoiseDerivatives d1, d2, d3;
        Sample<Dim>(p1, f, m.octaves, scale, multiplier, kOctaveSum, d1);
        Sample<Dim>(p2, f, m.octaves, scale, multiplier, kOctaveSum, d2);
        Sample<Dim>(p3, f, m.octaves, scale, multiplier, kOctaveSum, d3);
        float n[3][4];
        for (int l = 0; l < 4; ++l)
        {
            // The curl of a field whose components are the three samples. Sample 3 varies first
            // with Y and then X, sample 2 with X and then Z, sample 1 with Z and then Y, so the
            // first line is d3/dY - d2/dZ. A curl has no sources or sinks, so it swirls particles
            // instead of gathering them. The coordinate order chosen above must match these
            // differences.
            n[0][l] = d3.a[l] - d2.b[l];
            n[1][l] = d1.a[l] - d3.b[l];
            n[2][l] = d2.a[l] - d1.b[l];
        }
        // Dividing by twice the frequency brings the noise to roughly -1 to 1, which is then
        // mapped to 0 to 1 and clamped as the curve's time. A value of 0 reads the curve at 0.5,
        // and 2 * frequency reads it at 1. The result is multiplied by twice the frequency again
        // to restore the scale.
        if (m.remapEnabled)
            for (int a = 0; a < 3; ++a)
            {
                float u[4], value[4];
                for (int l = 0; l < 4; ++l)
                    u[l] = std::min(1.0f, std::max(0.0f, ((0.5f * r) * n[a][l]) * 0.5f + 0.5f));
                // A constant 1 replaces the random number, so the remap does not vary between
                // particles.
                EvaluateCurveBlockWith(remapVariant[a], *remaps[a], u, ones, value, remapCaches.Get(a));
                for (int l = 0; l < 4; ++l)
                    n[a][l] = value[l] * (f[l] + f[l]);
            }
        float N[3][4];
        for (int a = 0; a < 3; ++a)
            for (int l = 0; l < 4; ++l)
                N[a][l] = S[a][l] * n[a][l];

        float rp[4], amount[4];
        Draw4(seeds, kPositionAmountSalt, rp);
        EvaluateCurveBlockWith(positionVariant, m.positionAmount, t, rp, amount, amountCaches.Get(0));
        // The velocity is a rate and is added without the time step, whereas the rotation below is
        // an angle and takes the step here.
        for (int a = 0; a < 3; ++a)
            for (int l = 0; l < 4; ++l)
                pa.animatedVelocity[a][i + l] = amount[l] * N[a][l] + pa.animatedVelocity[a][i + l];
        if (rotate)
        {
            float rr[4], turn[4];
            Draw4(seeds, kRotationAmountSalt, rr);
            EvaluateCurveBlockWith(rotationVariant, m.rotationAmount, t, rr, turn, amountCaches.Get(1));
            for (int l = 0; l < 4; ++l)
                turn[l] = (job.steps[i + l] * kRotationFactor) * turn[l];
            // Without 3D rotation the loop starts at axis 2 and turns the particle about z alone.
            for (int a = pa.rotation3D ? 0 : 2; a < 3; ++a)
                for (int l = 0; l < 4; ++l)
                    pa.rotation[a][i + l] = turn[l] * N[a][l] + pa.rotation[a][i + l];
        }
        // The first pointer speaks for all three, so the axes must be set or left null together.
        // The stored noise does not include the position amount.
        if (pa.accumulatedNoise[0] != nullptr)
            for (int a = 0; a < 3; ++a)
                for (int l = 0; l < 4; ++l)
                    pa.accumulatedNoise[a][i + l] = N[a][l] * job.steps[i + l] + pa.accumulatedNoise[a][i + l];
        // Overwritten with the latest value, where the block above accumulates.
        if (pa.lastNoise[0] != nullptr)
            for (int a = 0; a < 3; ++a)
                for (int l = 0; l < 4; ++l)
                    pa.lastNoise[a][i + l] = N[a][l];
    }
}

typedef void NoiseKernelFunction(void* userData, unsigned index);

// Splits the range, fills one record per chunk and returns after the last chunk is done.
template<int Dim, bool kOctaveSum, bool Separate>
void ScheduleNoiseJobs(const NoiseModule& module, const NoiseParticleArrays& particles, std::uint32_t randomSeed, std::uint64_t first,
                       std::uint64_t end, const float* steps)
{
    NoiseKernelFunction* kernel = &NoiseJobKernel<Dim, kOctaveSum, Separate>;
    const NoiseJobSplit split = SplitNoiseJobs(first, end);
    // Set before the early return, so an empty range reports 0 jobs.
    t_LastJobCount = split.count;
    if (split.count == 0)
        return;
    float offsets[3];
    // Drawn once for all chunks. They must share the offsets, or the noise field would jump at
    // chunk borders.
    ParticleRandom01Triple(randomSeed, 0u, offsets);
    // Below 2,000 bytes the records stay on the stack.
    constexpr std::uint32_t kOnStack = 2000 / sizeof(NoiseJobData) - 1;
    // With 56-byte records on a 64-bit platform this holds 34 chunks, or 17,000 particles. The
    // heap array has function scope, so it too outlives the jobs.
    NoiseJobData onStack[kOnStack];
    dynamic_array<NoiseJobData> onHeap(kMemTempAlloc);
    NoiseJobData* records = onStack;
    if (split.count > kOnStack)
    {
        onHeap.resize_uninitialized(split.count);
        records = onHeap.data();
    }
    for (std::uint32_t j = 0; j < split.count; ++j)
    {
        NoiseJobData& r = records[j];
        r.module = &module;
        r.particles = &particles;
        r.first = first + std::uint64_t(j) * split.step;
        // The last chunk is cut at the end of the range, since the rounded step can overshoot it.
        r.end = std::min(first + std::uint64_t(j + 1) * split.step, end);
        r.offsets[0] = offsets[0];
        r.offsets[1] = offsets[1];
        r.offsets[2] = offsets[2];
        r.offsets[3] = 0.0f;
        r.steps = steps;
    }
    // A single chunk gains nothing from the queue, and without a queue the chunks run here in
    // order.
    if (split.count == 1 || GetJobQueue() == nullptr)
    {
        for (std::uint32_t j = 0; j < split.count; ++j)
            kernel(records, j);
        return;
    }
    // The waiting job runs queued work meanwhile, so waiting from a worker
    // never blocks on the chunks queued behind it.
    JobFence fence;
    ScheduleJobForEach(fence, kernel, records, int(split.count));
    // The wait cannot be dropped: the records, and the module and arrays they point to, are only
    // borrowed.
    SyncFence(fence);
}

template<int Dim, bool kOctaveSum>
void SelectNoiseLauncherByAxes(const NoiseModule& module, const NoiseParticleArrays& particles, std::uint32_t randomSeed,
                               std::uint64_t first, std::uint64_t end, const float* steps)
{
    if (module.separateAxes)
        ScheduleNoiseJobs<Dim, kOctaveSum, true>(module, particles, randomSeed, first, end, steps);
    else
        ScheduleNoiseJobs<Dim, kOctaveSum, false>(module, particles, randomSeed, first, end, steps);
}

// One octave takes the kernel without the octave loop, so scale and multiplier have no effect
// below two octaves.
template<int Dim>
void SelectNoiseByOctaves(const NoiseModule& module, const NoiseParticleArrays& particles, std::uint32_t randomSeed,
                          std::uint64_t first, std::uint64_t end, const float* steps)
{
    if (module.octaves >= 2)
        SelectNoiseLauncherByAxes<Dim, true>(module, particles, randomSeed, first, end, steps);
    else
        SelectNoiseLauncherByAxes<Dim, false>(module, particles, randomSeed, first, end, steps);
}
}

// The quality selects the number of noise dimensions: 0 gives one, 1 gives two and 2 gives three.
// Any other value returns false with the particles untouched and the last job count unchanged.
bool RunNoiseKernels(const NoiseModule& module, const NoiseParticleArrays& particles, std::uint32_t randomSeed, std::uint64_t first,
                     std::uint64_t end, const float* steps)
{
    switch (module.quality)
    {
        case 0:
            SelectNoiseByOctaves<1>(module, particles, randomSeed, first, end, steps);
            return true;
        case 1:
            SelectNoiseByOctaves<2>(module, particles, randomSeed, first, end, steps);
            return true;
        case 2:
            SelectNoiseByOctaves<3>(module, particles, randomSeed, first, end, steps);
            return true;
        default:
            return false;
    }
}

// Reports the latest split made on the calling thread, so it must be asked from the thread that
// ran the kernels.
std::uint32_t GetLastNoiseJobCount()
{
    return t_LastJobCount;
}
