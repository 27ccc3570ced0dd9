/*
 * Places mesh copies at the particles, either as expanded vertices and indices or as one transform
 * record per particle for instancing. The job's settings become a MeshTransformSetup once; from it
 * and a particle's snapshot values come T, the columns that place mesh points, and R, the rotation
 * without sizes. GenerateMeshParticles drives this: it fills the packed stream blocks first, then
 * walks the particles in draw order, picks a mesh from the seed and writes transform, colour and
 * streams. Expanded copies take a shorter path when they hold just position and colour, and both
 * paths stop at the index format's vertex limit.
 */
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/PseudoInverse.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"

namespace
{
// Compared with squared lengths, so vectors shorter than about 1e-15 count as having no direction.
// The tests are written so that a NaN lands on the degenerate side too.
constexpr float kMeshDegenerate = 1e-30f;

inline Vector3f MeshMul(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
Vector3f MeshColumn(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }

// An exclusive limit: the loops stop as soon as the vertices so far plus the next mesh reach it.
// With 16-bit indices at most 65534 vertices are written, so the highest index is 65533 and
// 0xFFFF, the strip restart value, does not occur.
std::uint32_t MeshVertexLimit(const ParticleMeshBlock& block) { return block.supports32BitIndices ? 0xFFFFFFFFu : 0xFFFFu; }

// The per-particle transform is written once over a lane type: float for
// one particle, MeshLanes for four side by side. Every lane takes the same
// operations in the same order, so both forms give the same bits.
inline float MeshSqrt(float v) { return std::sqrt(v); }
inline float MeshAbs(float v) { return std::fabs(v); }
inline float MeshCopySign(float magnitude, float sign) { return std::copysign(magnitude, sign); }
// Both values are computed before the pick, in the scalar form as in the lane form. Code built on
// it therefore has no branch around a division by zero; it drops the bad result afterwards.
inline float MeshSelect(bool pick, float a, float b) { return pick ? a : b; }
inline bool MeshBoth(bool a, bool b) { return a && b; }
inline bool MeshEvery(bool m) { return m; }

#if defined(__SSE2__)
struct MeshLanes
{
    __m128 v;
    MeshLanes() : v(_mm_setzero_ps()) {}
    // Implicit, so a plain float spreads over all four lanes wherever the templates mix setup
    // values with lane values. The constructor from a register is explicit and takes the lanes as
    // they are.
    MeshLanes(float s) : v(_mm_set1_ps(s)) {}
    explicit MeshLanes(__m128 m) : v(m) {}
};
// Each lane is all ones or all zeros, as the compare instructions leave it. MeshSelect blends bit
// by bit and MeshEvery reads just the top bits, so a mask made in another way must keep to this.
struct MeshLaneMask
{
    __m128 m;
};
inline MeshLanes operator+(MeshLanes a, MeshLanes b) { return MeshLanes(_mm_add_ps(a.v, b.v)); }
inline MeshLanes operator-(MeshLanes a, MeshLanes b) { return MeshLanes(_mm_sub_ps(a.v, b.v)); }
inline MeshLanes operator*(MeshLanes a, MeshLanes b) { return MeshLanes(_mm_mul_ps(a.v, b.v)); }
inline MeshLanes operator/(MeshLanes a, MeshLanes b) { return MeshLanes(_mm_div_ps(a.v, b.v)); }
// Flips the sign bit, as the scalar minus does. Subtracting from zero would turn +0 into +0 and
// not -0, and the two forms would no longer give the same bits.
inline MeshLanes operator-(MeshLanes a) { return MeshLanes(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))); }
inline MeshLaneMask operator>(MeshLanes a, MeshLanes b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline MeshLaneMask operator>=(MeshLanes a, MeshLanes b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline MeshLaneMask operator==(MeshLanes a, MeshLanes b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline MeshLanes MeshSqrt(MeshLanes a) { return MeshLanes(_mm_sqrt_ps(a.v)); }
inline MeshLanes MeshAbs(MeshLanes a) { return MeshLanes(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
inline MeshLanes MeshCopySign(MeshLanes magnitude, MeshLanes sign)
{
    const __m128 bit = _mm_set1_ps(-0.0f);
    return MeshLanes(_mm_or_ps(_mm_andnot_ps(bit, magnitude.v), _mm_and_ps(bit, sign.v)));
}
inline MeshLanes MeshSelect(MeshLaneMask pick, MeshLanes a, MeshLanes b)
{
    return MeshLanes(_mm_or_ps(_mm_and_ps(pick.m, a.v), _mm_andnot_ps(pick.m, b.v)));
}
inline MeshLaneMask MeshBoth(MeshLaneMask a, MeshLaneMask b) { return {_mm_and_ps(a.m, b.m)}; }
inline bool MeshEvery(MeshLaneMask m) { return _mm_movemask_ps(m.m) == 0xF; }
#endif

// Three coordinates over the lane type. With MeshLanes, x holds the x of four particles, not one
// particle's vector, so no shuffles are needed inside the arithmetic. A Vector3f converts to the
// same vector in every lane.
template<class F>
struct MeshVec
{
    F x, y, z;
    MeshVec() = default;
    MeshVec(F a, F b, F c) : x(a), y(b), z(c) {}
    MeshVec(const Vector3f& v) : x(v.x), y(v.y), z(v.z) {}
};
template<class F>
inline MeshVec<F> operator+(const MeshVec<F>& a, const MeshVec<F>& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
template<class F>
inline MeshVec<F> operator-(const MeshVec<F>& a, const MeshVec<F>& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
template<class F>
inline MeshVec<F> operator*(const MeshVec<F>& a, F s) { return {a.x * s, a.y * s, a.z * s}; }
template<class F>
inline F MeshDot(const MeshVec<F>& a, const MeshVec<F>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
template<class F>
inline MeshVec<F> MeshCross(const MeshVec<F>& a, const MeshVec<F>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template<class F, class M>
inline MeshVec<F> MeshSelectVec(M pick, const MeshVec<F>& a, const MeshVec<F>& b)
{
    return {MeshSelect(pick, a.x, b.x), MeshSelect(pick, a.y, b.y), MeshSelect(pick, a.z, b.z)};
}
// For a zero vector the product is 0 times infinity, a NaN, but the test on the squared length
// fails and the fallback is picked. The fallback must be of unit length, since it is returned as
// it is.
template<class F>
inline MeshVec<F> MeshNormalizeOr(const MeshVec<F>& v, const Vector3f& fallback)
{
    const F sq = MeshDot(v, v);
    return MeshSelectVec(sq > F(kMeshDegenerate), v * (F(1.0f) / MeshSqrt(sq)), MeshVec<F>(fallback));
}
// The matrix with columns b times v: (1, 0, 0) gives b[0], (0, 1, 0) gives b[1]. No translation is
// added here.
template<class F>
inline MeshVec<F> MeshApplyBasis(const MeshVec<F> (&b)[3], const MeshVec<F>& v) { return b[0] * v.x + b[1] * v.y + b[2] * v.z; }

template<class F>
struct MeshQuat
{
    F x, y, z, w;
};

// The sine and cosine of half an angle, from the angle in turns folded
// into a quarter turn and one polynomial: no library call in the loop.
template<class F>
struct MeshHalfAngle
{
    F s, c;
};
// Nearest integer without a conversion. From 2^23 to 2^24 a float has no fraction bits, so 1.3 +
// 8388608 rounds to 8388609 and the subtraction leaves 1. The added number takes the sign of t,
// since a negative t would otherwise land below 2^23, where halves survive. Holds for magnitudes
// below 2^23, and the compiler must not fold the two additions together.
template<class F>
inline F MeshRoundToNearest(F t)
{
    const F big = MeshCopySign(F(8388608.0f), t);
    return (t + big) - big;
}
template<class F>
inline F MeshQuarterCosine(F u)
{
    const F u2 = u * u, u4 = u2 * u2;
    return u * (F(6.2831850f) - F(41.341660f) * u2 + u4 * (F(81.601822f) - F(76.568619f) * u2) + F(39.657032f) * (u4 * u4));
}
template<class F>
inline MeshHalfAngle<F> MeshHalfSinCos(F angle)
{
    // Half the angle, from radians to turns. The distance d to the nearest whole turn is at most
    // 0.5, so 0.25 - d stays in the polynomial's range, and the sine of that is the cosine of d.
    // The sine is the same cosine a quarter turn earlier. For an angle of pi, t is 0.25: ts is 0
    // and gives s = 1, while 0.25 - 0.25 gives c = 0.
    const F t = angle * F(0.5f * 0.15915494f);
    const F ts = t - F(0.25f);
    return {MeshQuarterCosine(F(0.25f) - MeshAbs(ts - MeshRoundToNearest(ts))), MeshQuarterCosine(F(0.25f) - MeshAbs(t - MeshRoundToNearest(t)))};
}

// The turn by the angles a: about z first, then x, then y (q_y q_x q_z).
template<class F>
MeshQuat<F> MeshEulerQuaternion(const MeshVec<F>& a)
{
    const MeshHalfAngle<F> hx = MeshHalfSinCos(a.x), hy = MeshHalfSinCos(a.y), hz = MeshHalfSinCos(a.z);
    const F cx = hx.c, sx = hx.s, cy = hy.c, sy = hy.s, cz = hz.c, sz = hz.s;
    // With an angle about z alone, cx = cy = 1 and sx = sy = 0, which leaves (0, 0, sz, cz). The
    // order of the three turns is built into the signs, so changing it means deriving all four
    // terms again.
    return {sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz};
}

// The product a b: as a rotation, b acts first and a after it. The order matters to the caller,
// which puts the camera roll on the right so that it turns the mesh before the particle's own
// rotation does.
template<class F>
MeshQuat<F> MeshHamilton(const MeshQuat<F>& a, const MeshQuat<F>& b)
{
    return {a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
            a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}

// The columns of the rotation matrix, right just for a unit quaternion, as nothing is normalised
// here. The identity (0, 0, 0, 1) gives the exact unit axes.
template<class F>
inline void MeshQuaternionColumns(const MeshQuat<F>& q, MeshVec<F> (&m)[3])
{
    const F x = q.x, y = q.y, z = q.z, w = q.w, two = F(2.0f), one = F(1.0f);
    m[0] = MeshVec<F>(one - two * y * y - two * z * z, two * x * y + two * w * z, two * x * z - two * w * y);
    m[1] = MeshVec<F>(two * x * y - two * w * z, one - two * x * x - two * z * z, two * y * z + two * w * x);
    m[2] = MeshVec<F>(two * x * z + two * w * y, two * y * z - two * w * x, one - two * x * x - two * y * y);
}

// One channel of the mesh: the first value and the byte step; a channel
// the mesh lacks reads a constant with step 0.
struct MeshChannelReader
{
    // Null is how MeshFloatChannel reports a channel it can't read. The caller must put a constant
    // with step 0 in its place before the vertex loop, which reads without asking.
    const std::uint8_t* at = nullptr;
    std::uint32_t stride = 0;
};

// Four floats because a tangent reads sixteen bytes from here: its direction and then w at byte
// 12. Positions, normals and UVs read fewer.
const float kMeshZeroFloats[4] = {0, 0, 0, 0};
const std::uint32_t kMeshWhite = 0xFFFFFFFFu;

// Takes just 32-bit float channels with at least the wanted number of components; another format
// counts as missing and isn't converted. The reader starts at vertex 0, which lies at the stream's
// offset plus the channel's offset within a vertex.
MeshChannelReader MeshFloatChannel(const VertexData& vd, std::uint32_t channel, std::uint32_t dimension)
{
    const ChannelInfo& info = vd.GetChannel(channel);
    if ((vd.GetChannelMask() & (1u << channel)) == 0 || info.format != kVertexFormatFloat32 || info.GetDimension() < dimension ||
        vd.GetDataPtr() == nullptr)
        return {};
    const VertexStream& stream = vd.GetStream(info.stream);
    return {vd.GetDataPtr() + stream.offset + info.offset, stream.stride};
}

// The fallback points at kMeshWhite itself, and callers compare with that address to learn that
// the mesh has no colours. A second white constant used here would break that test, although the
// colours drawn would be the same.
MeshChannelReader MeshColorChannel(const VertexData& vd)
{
    const ChannelInfo& info = vd.GetChannel(kVertexChannelColor);
    if ((vd.GetChannelMask() & (1u << kVertexChannelColor)) == 0 ||
        (info.format != kVertexFormatColorUNorm8 && info.format != kVertexFormatUNorm8) || info.GetDimension() < 4 ||
        vd.GetDataPtr() == nullptr)
        return {reinterpret_cast<const std::uint8_t*>(&kMeshWhite), 0};
    const VertexStream& stream = vd.GetStream(info.stream);
    return {vd.GetDataPtr() + stream.offset + info.offset, stream.stride};
}

// (particle x (mesh + 1)) >> 8 per 8-bit channel.
std::uint32_t MixMeshColor(std::uint32_t particle, std::uint32_t mesh)
{
    std::uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
    {
        const std::uint32_t p = (particle >> (8 * k)) & 0xFFu, m = (mesh >> (8 * k)) & 0xFFu;
        // The added 1 makes white neutral: 200 x 256 >> 8 is 200. A mesh value of 0 gives 0, as
        // 200 x 1 >> 8 does, and 255 with 128 gives 32895 >> 8 = 128. A result fits in its byte,
        // so no channel spills into the next.
        out |= ((p * (m + 1u)) >> 8) << (8 * k);
    }
    return out;
}

// Copied by bytes, since a vertex layout needn't align its floats. Vector3f must hold x, y and z
// next to each other, here and in MeshPutVector3.
Vector3f MeshReadVector3(const std::uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v.x, at, 12);
    return v;
}

void MeshPutFloat(std::uint8_t*& out, float v)
{
    std::memcpy(out, &v, 4);
    out += 4;
}
void MeshPutVector3(std::uint8_t*& out, const Vector3f& v)
{
    std::memcpy(out, &v.x, 12);
    out += 12;
}

// Normalised again, because the matrix carries the inverse of the particle's scale. A zero input,
// such as the constant read for a mesh without normals, or a zero matrix gives the zero vector and
// no NaN.
Vector3f MeshTransformNormal(const MeshNormalMatrix& n, const Vector3f& v)
{
    const Vector3f r = n.c[0] * v.x + n.c[1] * v.y + n.c[2] * v.z;
    const float sq = Dot(r, r);
    return sq > kMeshDegenerate ? r * (1.0f / std::sqrt(sq)) : Vector3f(0, 0, 0);
}

// The per-particle values of the custom streams that depend on the
// transform: centre, velocity through R and its speed.
void FillMeshTransformStreams(const StreamSlotTable& slots, std::uint8_t* block0, std::uint8_t* block, const MeshParticleTransform& t,
                          const Vector3f& velocity)
{
    // The slot table holds addresses inside the first particle's block. The distance from block0
    // is the stream's offset, which is then applied to this particle's block; a null slot is a
    // stream not in use.
    auto at = [&](int id) { return slots.slots[id] == nullptr ? nullptr : block + (slots.slots[id] - block0); };
    // Through R and not T, so the particle's size and flip don't change the velocity or the speed
    // taken from it.
    const Vector3f v = t.r[0] * velocity.x + t.r[1] * velocity.y + t.r[2] * velocity.z;
    if (std::uint8_t* p = at(kParticleStreamCenter3))
        std::memcpy(p, &t.t[3].x, 12);
    if (std::uint8_t* p = at(kParticleStreamVelocity3))
        std::memcpy(p, &v.x, 12);
    if (std::uint8_t* p = at(kParticleStreamSpeed1))
    {
        const float sq = Dot(v, v);
        const float speed = sq > 0.0f ? std::sqrt(sq) : 0.0f;
        std::memcpy(p, &speed, 4);
    }
}

// One sheet remap of a UV set.
struct MeshSheetRemap
{
    bool sprites = false;
    // Points into the snapshot's table and is not owned, so the remap must not outlive the
    // snapshot.
    const SpriteFrameRect* frames = nullptr;
    std::uint32_t frameCount = 0;
    std::uint32_t tilesX = 1, tilesY = 1;
    float spriteLast = 0.0f;
};

// Maps a mesh UV into frame g of the sheet. For sprites g is held at the last frame, so the frame
// after the last one is the last again; a spriteLast of 0 or less leaves frame 0.
Vector3f MeshSheetUV(const MeshSheetRemap& sheet, std::uint32_t g, float u, float v)
{
    if (sheet.sprites)
    {
        const std::uint32_t last = sheet.spriteLast > 0.0f ? std::uint32_t(sheet.spriteLast) : 0u;
        g = std::min(g, last);
        if (sheet.frameCount == 0)
            return Vector3f(u, v, 0);
        // A table shorter than the frame count takes its last record.
        const SpriteFrameRect& r = sheet.frames[std::min<std::uint32_t>(g, sheet.frameCount - 1)];
        return Vector3f(r.uMin + (r.uMax - r.uMin) * u, r.vMin + (r.vMax - r.vMin) * v, 0);
    }
    // Frames run left to right and from the top row down, while v grows upwards. With 4 x 2 tiles,
    // frame 5 is column 1, row 1: u covers 0.25 to 0.5, and v / 2 + 0.5 - 0.5 covers 0 to 0.5.
    const float tx = float(sheet.tilesX), ty = float(sheet.tilesY);
    const std::uint32_t column = g % sheet.tilesX, row = g / sheet.tilesX;
    return Vector3f(u / tx + float(column) / tx, v / ty + (1.0f - 1.0f / ty) - float(row) / ty, 0);
}

// T applied to a mesh point, the same sums in the same order as
// t0 x + t1 y + t2 z + t3 on Vector3f, so both forms give the same bits.
#if defined(__SSE2__)
struct MeshColumns
{
    // T in registers with the fourth lane 0. Loading the last column reads into the rotation that
    // follows it in MeshParticleTransform, so the read stays inside the struct as long as t comes
    // before r.
    __m128 c[4];
};
inline MeshColumns LoadMeshColumns(const MeshParticleTransform& t)
{
    // Sixteen bytes from each column (the fourth float is the next
    // member's), the fourth lane cleared.
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    MeshColumns m;
    for (int k = 0; k < 4; ++k)
        m.c[k] = _mm_and_ps(_mm_loadu_ps(&t.t[k].x), keep);
    return m;
}
// The fourth lane is 0 for finite coordinates but NaN for infinite ones, because 0 times infinity
// is NaN. A caller must mask that lane or store just the first three.
inline __m128 MeshTransformPoint(const MeshColumns& m, const std::uint8_t* at)
{
    // Each coordinate loaded on its own, straight into its lanes.
    const __m128 x = _mm_load1_ps(reinterpret_cast<const float*>(at)), y = _mm_load1_ps(reinterpret_cast<const float*>(at + 4)),
                 z = _mm_load1_ps(reinterpret_cast<const float*>(at + 8));
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c[0], x), _mm_mul_ps(m.c[1], y)), _mm_mul_ps(m.c[2], z)), m.c[3]);
}
#endif

#if !defined(__SSE2__)
void MeshPutPosition(std::uint8_t*& out, const MeshParticleTransform& t, const Vector3f& v)
{
    MeshPutVector3(out, t.t[0] * v.x + t.t[1] * v.y + t.t[2] * v.z + t.t[3]);
}
#endif

// The mesh's positions with each coordinate in four lanes, 48 bytes a
// vertex (see MeshCopyContext); null when it has no float positions or one
// of them is not finite.
float* MakeSpreadPositions(const VertexData& vd)
{
    const MeshChannelReader position = MeshFloatChannel(vd, kVertexChannelPosition, 3);
    const std::uint32_t n = vd.GetVertexCount();
    if (position.at == nullptr || n == 0)
        return nullptr;
    // The copies put the colour's bits into the fourth lane with a bare or, which needs that lane
    // to be zero. An infinite or NaN coordinate would make it NaN and damage the colour, so such a
    // mesh gets no table. The check runs before the allocation, leaving nothing to free.
    for (std::uint32_t v = 0; v < n; ++v)
    {
        const Vector3f p = MeshReadVector3(position.at + std::size_t(v) * position.stride);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return nullptr;
    }
    // Twelve floats a vertex: x four times, y four times, z four times. The y values of vertex 2
    // are at 12 x 2 + 4 = 28 to 31. The caller owns the table and must free it with the same
    // label.
    float* table = static_cast<float*>(AllocateWithLabel(std::size_t(n) * 48, kMemTempJobAlloc, 16));
    for (std::uint32_t v = 0; v < n; ++v)
    {
        const Vector3f p = MeshReadVector3(position.at + std::size_t(v) * position.stride);
        for (int l = 0; l < 4; ++l)
            table[12 * v + l] = p.x, table[12 * v + 4 + l] = p.y, table[12 * v + 8 + l] = p.z;
    }
    return table;
}

// Positions and one colour for every vertex: the commonest layout, one
// 16-byte store a vertex.
#if defined(__SSE2__)
std::uint8_t* CopyPositionsAndColorColumns(MeshChannelReader position, std::uint32_t n, const MeshColumns& m, std::uint32_t color,
                                           const float* spread, std::uint8_t* out)
{
    // The colour's four bytes are moved as bits, not converted to a float, and land in bytes 12 to
    // 15 of each vertex.
    const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, std::int32_t(color)));
    if (spread != nullptr)
    {
        // From the spread coordinates: the same sums in the same order as
        // MeshTransformPoint, no lane shuffles. The fourth lane's sum is +0
        // for finite coordinates, so the colour's bits go in with one or.
        const float(*table)[4] = reinterpret_cast<const float(*)[4]>(spread);
        for (std::uint32_t j = 0; j < n; ++j, table += 3, out += 16)
        {
            const __m128 x = _mm_loadu_ps(table[0]), y = _mm_loadu_ps(table[1]), z = _mm_loadu_ps(table[2]);
            const __m128 p = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c[0], x), _mm_mul_ps(m.c[1], y)), _mm_mul_ps(m.c[2], z)), m.c[3]);
            _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_or_ps(p, colour));
        }
        return out;
    }
    // The colour's bits in the fourth lane, the position in the other three.
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // The slower loop, reading the mesh itself. Here a coordinate may be infinite, so the fourth
    // lane is cleared before the colour goes in.
    for (std::uint32_t j = 0; j < n; ++j, out += 16)
    {
        const __m128 p = MeshTransformPoint(m, position.at);
        position.at += position.stride;
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_or_ps(_mm_and_ps(p, keep), colour));
    }
    return out;
}
#endif

std::uint8_t* CopyPositionsAndColor(MeshChannelReader position, std::uint32_t n, const MeshParticleTransform& t, std::uint32_t color,
                                    const float* spread, std::uint8_t* out)
{
#if defined(__SSE2__)
    // Both branches write the same sixteen bytes a vertex, twelve of position and four of colour,
    // and return the place after the last vertex. The spread table may be null; it changes the
    // speed, not the result.
    return CopyPositionsAndColorColumns(position, n, LoadMeshColumns(t), color, spread, out);
#else
    (void)spread;
    for (std::uint32_t j = 0; j < n; ++j)
    {
        MeshPutPosition(out, t, MeshReadVector3(position.at));
        position.at += position.stride;
        std::memcpy(out, &color, 4);
        out += 4;
    }
    return out;
#endif
}

// One particle's copy of a mesh. Each vertex is written in a fixed order: position, normal,
// tangent, colour, then the UV sets or, with custom streams, the particle's whole block. The flags
// are template arguments so that the vertex loop has no branch for them. Returns the place where
// the next copy starts, and writes nothing for a mesh with no vertices.
template<bool kSheet, bool kNormal, bool kTangent, bool kColor>
std::uint8_t* CopyVerticesWith(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& cx, const MeshParticleTransform& t,
                               std::uint32_t color, std::uint8_t* out)
{
    const VertexData& vd = *mesh.vertexData;
    const std::uint32_t n = vd.GetVertexCount();
    // A mesh without usable positions still writes its vertices, so the byte count holds; read as
    // zeros, they all fall on the translation column of T.
    MeshChannelReader position = MeshFloatChannel(vd, kVertexChannelPosition, 3);
    if (position.at == nullptr)
        position = {reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0};
    MeshChannelReader colors = MeshColorChannel(vd);
    // Without mesh colours every vertex takes the particle's exactly.
    const bool plainColor = colors.stride == 0 && colors.at == reinterpret_cast<const std::uint8_t*>(&kMeshWhite);
    // Held at eight, the size of the reader and slot arrays below.
    const std::uint32_t uvSets = std::min<std::uint32_t>(cx.uvSets, 8);
    // The plain layout (position and colour, nothing per vertex besides)
    // is one 16-byte store a vertex.
    if constexpr (!kSheet && !kNormal && !kTangent && kColor)
        if (plainColor && uvSets == 0 && !(cx.customStreams && cx.blocks != nullptr))
        {
            // Tables are found by the vertex data's address. Without a match the pointer stays
            // null and the copy reads the mesh directly.
            const float* spread = nullptr;
            for (const MeshCopyContext::SpreadPositions& p : cx.spread)
                if (p.mesh == &vd)
                    spread = p.table;
            return CopyPositionsAndColor(position, n, t, color, spread, out);
        }
    MeshChannelReader normal = MeshFloatChannel(vd, kVertexChannelNormal, 3);
    if (normal.at == nullptr)
        normal = {reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0};
    MeshChannelReader tangent = MeshFloatChannel(vd, kVertexChannelTangent, 4);
    if (tangent.at == nullptr)
        tangent = {reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0};
    MeshChannelReader uv[8];
    // A missing set repeats the one before it, and a missing first set reads zeros. With three
    // sets asked for and one in the mesh, sets 1 and 2 start as copies of set 0's reader, and each
    // then advances on its own.
    for (std::uint32_t k = 0; k < uvSets; ++k)
    {
        uv[k] = MeshFloatChannel(vd, kVertexChannelTexCoord0 + k, 2);
        if (uv[k].at == nullptr)
            uv[k] = k == 0 ? MeshChannelReader{reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0} : uv[k - 1];
    }
    // Computed just for layouts with a normal or tangent, as it needs an inverse. The empty matrix
    // otherwise is not read.
    const MeshNormalMatrix normals = (kNormal || kTangent) ? ComputeMeshNormalMatrix(t) : MeshNormalMatrix{};

    // The particle's block, with its transform values in place.
    const StreamSlotTable& slots = *cx.slots;
    // Stays null without custom streams, which is what the end of the vertex loop tests. Blocks
    // are found by particle index i, not by draw order, because the packed streams were written in
    // that order.
    std::uint8_t* block = nullptr;
    std::uint8_t* uvSlot[8] = {};
    std::uint8_t* cornerSlot = nullptr;
    const std::uint32_t words = cx.blockBytes / 4;
    if (cx.customStreams && cx.blocks != nullptr)
    {
        block = cx.blocks + std::size_t(i) * cx.blockBytes;
        const ParticleGeometrySnapshot& p = *cx.particles;
        FillMeshTransformStreams(slots, cx.blocks, block, t, Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]));
        auto at = [&](int id) { return slots.slots[id] == nullptr ? nullptr : block + (slots.slots[id] - cx.blocks); };
        // Four ids from TexCoordA on stand for UV sets 0 to 3; further sets have no slot in the
        // block and are dropped with custom streams.
        for (std::uint32_t k = 0; k < uvSets && k < 4; ++k)
            uvSlot[k] = at(kParticleStreamTexCoordA + int(k));
        cornerSlot = at(kParticleStreamCornerIndex1);
    }

    // The sheet frames of this particle.
    MeshSheetRemap sheet;
    std::uint32_t mask = 0, g0 = 0;
    float blend = 0.0f, frame = 0.0f;
    if constexpr (kSheet)
    {
        const GeometryJobParams& params = *cx.params;
        const ParticleGeometrySnapshot& p = *cx.particles;
        // The sheet position in frames: 0.4 of 16 frames is 6.4, so g0 is 6 and blend about 0.4. A
        // negative or NaN value takes frame 0, since converting it to an unsigned integer would be
        // undefined.
        const float f = (cx.frames != nullptr ? cx.frames[i] : 0.0f) * params.frameCount;
        g0 = f > 0.0f ? std::uint32_t(f) : 0u;
        blend = f - float(g0);
        frame = f;
        // The flags word packs three fields: tilesX in bits 0 to 9, tilesY in bits 10 to 18 and
        // one bit per UV set to remap in bits 19 to 24. Tile counts of 0 become 1, because
        // MeshSheetUV divides by both.
        mask = (params.flags >> 19) & 0x3Fu;
        sheet.sprites = p.sheetMode == 1;
        sheet.frames = p.spriteFrames.data();
        sheet.frameCount = std::uint32_t(p.spriteFrames.size());
        sheet.spriteLast = std::trunc(params.frameCount) - 1.0f;
        sheet.tilesX = std::max<std::uint32_t>(1u, params.flags & 0x3FFu);
        sheet.tilesY = std::max<std::uint32_t>(1u, (params.flags >> 10) & 0x1FFu);
    }

#if defined(__SSE2__)
    const MeshColumns columns = LoadMeshColumns(t);
#endif
    for (std::uint32_t j = 0; j < n; ++j)
    {
#if defined(__SSE2__)
        // Twelve bytes: the low pair, then the third lane.
        const __m128 placed = MeshTransformPoint(columns, position.at);
        // Not one sixteen-byte store: when the layout holds nothing after the position, the last
        // vertex would write four bytes past the end of its copy.
        _mm_storel_pi(reinterpret_cast<__m64*>(out), placed);
        _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(placed, placed));
        out += 12;
#else
        MeshPutPosition(out, t, MeshReadVector3(position.at));
#endif
        position.at += position.stride;
        if constexpr (kNormal)
            MeshPutVector3(out, MeshTransformNormal(normals, MeshReadVector3(normal.at)));
        normal.at += normal.stride;
        if constexpr (kTangent)
        {
            // The fourth float is no part of the direction. It is read before the step to the next
            // vertex and written unchanged after the transformed three.
            float w;
            std::memcpy(&w, tangent.at + 12, 4);
            MeshPutVector3(out, MeshTransformNormal(normals, MeshReadVector3(tangent.at)));
            MeshPutFloat(out, w);
        }
        tangent.at += tangent.stride;
        if constexpr (kColor)
        {
            std::uint32_t c = color;
            if (!plainColor)
            {
                std::uint32_t m;
                std::memcpy(&m, colors.at, 4);
                c = MixMeshColor(color, m);
            }
            std::memcpy(out, &c, 4);
            out += 4;
        }
        colors.at += colors.stride;
        bool set1Remapped = false;
        for (std::uint32_t k = 0; k < uvSets; ++k)
        {
            float w[2];
            std::memcpy(w, uv[k].at, 8);
            uv[k].at += uv[k].stride;
            if constexpr (kSheet)
                if ((mask & (1u << k)) != 0)
                {
                    // Set 0 shows the current frame and the other remapped sets the one after it,
                    // so a shader can mix the two by the blend value.
                    const Vector3f r = MeshSheetUV(sheet, k == 0 ? g0 : g0 + 1u, w[0], w[1]);
                    w[0] = r.x, w[1] = r.y;
                    set1Remapped = set1Remapped || k == 1;
                }
            if (!cx.customStreams)
            {
                // Without custom streams set 1 takes sixteen bytes, its UV and then blend and
                // frame, while the other sets take eight: two sets make 24 bytes. The extra floats
                // are written as 0 when set 1 isn't remapped, so the vertex size stays the same.
                std::memcpy(out, w, 8);
                out += 8;
                if (k == 1)
                {
                    MeshPutFloat(out, set1Remapped ? blend : 0.0f);
                    MeshPutFloat(out, set1Remapped ? frame : 0.0f);
                }
            }
            else if (k < 4 && uvSlot[k] != nullptr)
                std::memcpy(uvSlot[k], w, 8);
        }
        if (block != nullptr)
        {
            if (cornerSlot != nullptr)
            {
                const float corner = float(j);
                std::memcpy(cornerSlot, &corner, 4);
            }
            // The block is shared by all vertices of this copy. The UVs and the corner index are
            // put into it anew for each vertex, so they must be in place before this copy.
            std::memcpy(out, block, std::size_t(words) * 4);
            out += std::size_t(words) * 4;
        }
    }
    return out;
}

template<bool kSheet>
std::uint8_t* CopyVerticesDispatch(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& cx, const MeshParticleTransform& t,
                                   std::uint32_t color, std::uint8_t* out)
{
    // Matches MeshEntryVertexCount, which counts such a mesh as 0 vertices.
    if (mesh.vertexData == nullptr)
        return out;
    const StreamSlotTable& s = *cx.slots;
    // A slot counts as present when it isn't null, even if nothing is stored through it. Normal
    // adds 1, tangent 2 and colour 4, so normal with colour is 5 and runs <true, false, true>.
    const int paths = (s.slots[kParticleStreamNormal3] != nullptr ? 1 : 0) | (s.slots[kParticleStreamTangent4] != nullptr ? 2 : 0) |
                      (s.slots[kParticleStreamColor32] != nullptr ? 4 : 0);
    switch (paths)
    {
        case 0: return CopyVerticesWith<kSheet, false, false, false>(mesh, i, cx, t, color, out);
        case 1: return CopyVerticesWith<kSheet, true, false, false>(mesh, i, cx, t, color, out);
        case 2: return CopyVerticesWith<kSheet, false, true, false>(mesh, i, cx, t, color, out);
        case 3: return CopyVerticesWith<kSheet, true, true, false>(mesh, i, cx, t, color, out);
        case 4: return CopyVerticesWith<kSheet, false, false, true>(mesh, i, cx, t, color, out);
        case 5: return CopyVerticesWith<kSheet, true, false, true>(mesh, i, cx, t, color, out);
        case 6: return CopyVerticesWith<kSheet, false, true, true>(mesh, i, cx, t, color, out);
        default: return CopyVerticesWith<kSheet, true, true, true>(mesh, i, cx, t, color, out);
    }
}

template<class D, class S>
inline __attribute__((always_inline)) D* CopyIndicesOffset(D* destination, const S* source, std::uint32_t count, std::uint32_t base)
{
    std::uint32_t k = 0;
#if defined(__SSE2__)
    // 16-bit to 16-bit: eight at a time over the whole triangles (the sum
    // wraps at 16 bits, as the truncation does).
    if constexpr (sizeof(D) == 2 && sizeof(S) == 2)
    {
        // Just whole triangles go through the vector code. For 20 indices whole is 18: two blocks
        // cover 0 to 15, the block at 10 covers 10 to 17 again, and the tail loop points 18 and 19
        // at base.
        const std::uint32_t whole = count >= 3 ? count - count % 3 : 0;
        const __m128i add = _mm_set1_epi16(static_cast<short>(base & 0xFFFFu));
        const auto eight = [&](std::uint32_t at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at),
                             _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at)), add));
        };
        for (; k + 8 <= whole; k += 8)
            eight(k);
        // The rest as the last eight, written again where they overlap
        // (the same values).
        if (k < whole && whole >= 8)
        {
            eight(whole - 8);
            k = whole;
        }
        for (; k < whole; ++k)
            destination[k] = D(std::uint32_t(source[k]) + base);
    }
#endif
    // Runs for the other width pairs, and finds nothing left after the 16-bit path. Narrowing to D
    // loses nothing while base plus the mesh's own index stays below the vertex limit that callers
    // check before copying.
    for (; k + 2 < count; k += 3)
    {
        destination[k] = D(std::uint32_t(source[k]) + base);
        destination[k + 1] = D(std::uint32_t(source[k + 1]) + base);
        destination[k + 2] = D(std::uint32_t(source[k + 2]) + base);
    }
    // A broken last triangle points at the particle's first vertex, so no
    // stale index is drawn.
    for (; k < count; ++k)
        destination[k] = D(base);
    return destination + count;
}

template<class D>
inline __attribute__((always_inline)) D* CopyMeshIndices(D* destination, const MeshListEntry& mesh, std::uint32_t base)
{
    const std::uint32_t count = mesh.indexCount > 0 ? std::uint32_t(mesh.indexCount) : 0u;
    // The counted indices are still written, all at the particle's first vertex. They form
    // triangles without area, and the buffer has no unwritten part.
    if (mesh.indexData == nullptr)
    {
        std::fill(destination, destination + count, D(base));
        return destination + count;
    }
    // Format 1 is 32-bit and others are read as 16-bit. This is the mesh's own width; the width
    // written is D, which callers choose from the block's format, so the two may differ.
    if (mesh.indexFormat == 1)
        return CopyIndicesOffset(destination, static_cast<const std::uint32_t*>(mesh.indexData), count, base);
    return CopyIndicesOffset(destination, static_cast<const std::uint16_t*>(mesh.indexData), count, base);
}
// A value of each lane's particle.
// run: the lanes' particles follow one another.
template<class F>
F MeshGather(const float* values, const std::uint32_t* indices, bool run);
template<>
inline float MeshGather<float>(const float* values, const std::uint32_t* indices, bool)
{
    return values[indices[0]];
}
inline MeshVec<float> MeshGatherVec(const Vector3f* v, float) { return MeshVec<float>(v[0]); }
template<class F>
constexpr int kMeshLanes = 1;
#if defined(__SSE2__)
// For four particles in a row one load does, reading values[indices[0]] and the three after it. A
// sorted order usually breaks the run, and then each lane is picked by its own index.
template<>
inline MeshLanes MeshGather<MeshLanes>(const float* values, const std::uint32_t* indices, bool run)
{
    if (run)
        return MeshLanes(_mm_loadu_ps(values + indices[0]));
    return MeshLanes(_mm_setr_ps(values[indices[0]], values[indices[1]], values[indices[2]], values[indices[3]]));
}
// Turns four vectors into lanes of x, of y and of z. The second argument carries no value; it just
// selects the overload for the lane type.
inline MeshVec<MeshLanes> MeshGatherVec(const Vector3f* v, MeshLanes)
{
    return MeshVec<MeshLanes>(MeshLanes(_mm_setr_ps(v[0].x, v[1].x, v[2].x, v[3].x)), MeshLanes(_mm_setr_ps(v[0].y, v[1].y, v[2].y, v[3].y)),
                              MeshLanes(_mm_setr_ps(v[0].z, v[1].z, v[2].z, v[3].z)));
}
template<>
constexpr int kMeshLanes<MeshLanes> = 4;
#endif

// Flips from the seed alone: the same in every frame.
Vector3f MeshFlipSign(const MeshTransformSetup& setup, std::uint32_t seed)
{
    Vector3f sign(1.0f, 1.0f, 1.0f);
    ParticleRandom random;
    // Three draws in the order x, y, z, made even for an axis whose probability is 0, so one
    // axis's setting doesn't shift the draws of the others. With a probability of 0.25, a draw of
    // 0.1 gives -1 and a draw of 0.6 gives 1.
    random.Seed(seed + 0xEE4F2BC1u);
    for (int k = 0; k < 3; ++k)
        sign[k] = setup.flip[k] > random.Get01() ? -1.0f : 1.0f;
    return sign;
}

// Compares exactly, with no tolerance: a basis merely close to the identity must still be
// multiplied in.
inline bool MeshIsIdentity(const Vector3f (&b)[3])
{
    return b[0].x == 1.0f && b[0].y == 0.0f && b[0].z == 0.0f && b[1].x == 0.0f && b[1].y == 1.0f && b[1].z == 0.0f && b[2].x == 0.0f &&
           b[2].y == 0.0f && b[2].z == 1.0f;
}

template<class F>
struct MeshTransformLanes
{
    // T: columns 0 to 2 carry rotation, size, flip and scale, and column 3 is the translation. r
    // is the rotation and basis alone and stays unwritten when the builder runs without kRotation.
    MeshVec<F> t[4];
    MeshVec<F> r[3];
};

// The setup's vectors in lane form, made once for many particles.
template<class F>
struct MeshSetupLanes
{
    MeshVec<F> world[4];
    MeshVec<F> basis[3];
    MeshVec<F> pivot, scale, cameraPosition, cameraUp;
    F roll;
    explicit MeshSetupLanes(const MeshTransformSetup& s)
        : world{s.world[0], s.world[1], s.world[2], s.world[3]}, basis{s.basis[0], s.basis[1], s.basis[2]}, pivot(s.pivot),
          scale(s.systemScale), cameraPosition(s.cameraPosition), cameraUp(s.cameraUp), roll(s.roll)
    {
    }
};

// The placement of the particles indices[0 .. lanes - 1], one per lane;
// R only when kRotation (only the custom streams read it).
template<class F, bool kRotation = true>
void BuildMeshTransformLanes(const MeshTransformSetup& setup, const MeshSetupLanes<F>& ls, const ParticleGeometrySnapshot& p,
                             const std::uint32_t* indices, MeshTransformLanes<F>& out)
{
    // Everything below is written for F, so a change reaches the one-particle and the
    // four-particle form alike. A branch on a particle's own values must become a select, since
    // lanes can disagree; branches on the setup or the snapshot's layout are the same for all
    // lanes.
    constexpr int lanes = kMeshLanes<F>;
    bool run = true;
    for (int l = 1; l < lanes; ++l)
        run = run && indices[l] == indices[0] + std::uint32_t(l);
    const auto at = [&](const float* values) { return MeshGather<F>(values, indices, run); };
    // A draw is never below 0, so without a flip probability above 0
    // nothing is drawn.
    MeshVec<F> sign(F(1.0f), F(1.0f), F(1.0f));
    const bool flips = setup.flip.x > 0.0f || setup.flip.y > 0.0f || setup.flip.z > 0.0f;
    if (flips)
    {
        Vector3f signs[lanes];
        for (int l = 0; l < lanes; ++l)
            signs[l] = MeshFlipSign(setup, p.seed[indices[l]]);
        sign = MeshGatherVec(signs, F());
    }
    const F size = at(p.size[0]);
    const MeshVec<F> lambda = p.size3D ? MeshVec<F>(size, at(p.size[1]), at(p.size[2])) : MeshVec<F>(size, size, size);
    // A particle at 100 per cent of its life or more gets size 0. Its vertices are still written,
    // all on one point, so counts made earlier hold and nothing shows.
    const MeshVec<F> sigma = MeshSelectVec(at(p.agePercent) >= F(100.0f), MeshVec<F>(F(0.0f), F(0.0f), F(0.0f)),
                                           flips ? MeshVec<F>(sign.x * lambda.x, sign.y * lambda.y, sign.z * lambda.z) : lambda);

    const MeshVec<F>(&w)[4] = ls.world;
    const MeshVec<F> position = w[0] * at(p.position[0]) + w[1] * at(p.position[1]) + w[2] * at(p.position[2]) + w[3];

    MeshVec<F> b[3] = {ls.basis[0], ls.basis[1], ls.basis[2]};
    if (setup.kind == MeshBasisKind::Velocity)
    {
        // Without the translation column, as a velocity is a direction. At rest z falls back to
        // (0, 0, 1), which gives the identity basis. Moving straight up, the cross product with
        // (0, 1, 0) is zero, so x falls back to (1, 0, 0) and y becomes (0, 0, -1).
        const MeshVec<F> v = w[0] * at(p.velocity[0]) + w[1] * at(p.velocity[1]) + w[2] * at(p.velocity[2]);
        b[2] = MeshNormalizeOr(v, Vector3f(0, 0, 1));
        b[0] = MeshNormalizeOr(MeshCross(MeshVec<F>(Vector3f(0, 1, 0)), b[2]), Vector3f(1, 0, 0));
        b[1] = MeshCross(b[2], b[0]);
    }
    else if (setup.kind == MeshBasisKind::Facing)
    {
        // z points from the camera through the particle, so each particle has its own basis.
        // Looking along the camera's up vector makes the cross product vanish, and x then falls
        // back as above.
        b[2] = MeshNormalizeOr(position - ls.cameraPosition, Vector3f(0, 0, 1));
        b[0] = MeshNormalizeOr(MeshCross(ls.cameraUp, b[2]), Vector3f(1, 0, 0));
        b[1] = MeshCross(b[2], b[0]);
    }

    MeshQuat<F> q;
    if (p.rotation3D)
    {
        // The camera's roll is taken off the z angle before the reversal, so a reversed rotation
        // has it with the opposite sign.
        MeshVec<F> a(at(p.rotation[0]), at(p.rotation[1]), at(p.rotation[2]) - ls.roll);
        if (setup.reverse)
            a = MeshVec<F>(-a.x, -a.y, -a.z);
        q = MeshEulerQuaternion(a);
    }
    else
    {
        const MeshVec<F> up{Vector3f(0, 1, 0)};
        // Testing the first axis array stands for all three. A particle whose axis has no length
        // turns about (0, 1, 0), as it does when there are no axes.
        const MeshVec<F> axis = p.axis[0] != nullptr ? MeshNormalizeOr(MeshVec<F>(at(p.axis[0]), at(p.axis[1]), at(p.axis[2])), Vector3f(0, 1, 0)) : up;
        const MeshHalfAngle<F> h = MeshHalfSinCos(at(p.rotation[2]));
        const MeshQuat<F> turn{axis.x * h.s, axis.y * h.s, axis.z * h.s, h.c};
        if (setup.roll == 0.0f)
            q = turn;
        else
        {
            // The roll is the same for every particle, so it is worked out once as a float and
            // spread over the lanes. Placed on the right of the product, it turns the mesh about
            // its own z before the particle's turn.
            const MeshHalfAngle<float> r = MeshHalfSinCos(-setup.roll);
            q = MeshHamilton(turn, MeshQuat<F>{F(0.0f), F(0.0f), F(r.s), F(r.c)});
        }
    }
    MeshVec<F> m[3];
    MeshQuaternionColumns(q, m);
    // The world alignment's identity basis leaves the columns as they are;
    // a given basis is the same in every lane, so one look decides.
    const F zero(0.0f), one(1.0f);
    const auto identity = MeshBoth(MeshBoth(MeshBoth(b[0].x == one, b[0].y == zero), MeshBoth(b[0].z == zero, b[1].x == zero)),
                                   MeshBoth(MeshBoth(b[1].y == one, b[1].z == zero), MeshBoth(MeshBoth(b[2].x == zero, b[2].y == zero), b[2].z == one)));
    // Velocity and facing bases differ by lane, so all lanes must agree before the product can be
    // left out.
    const bool every = setup.kind == MeshBasisKind::Given ? MeshIsIdentity(setup.basis) : MeshEvery(identity);
    const F sigmas[3] = {sigma.x, sigma.y, sigma.z};
    const F scale[3] = {ls.scale.x, ls.scale.y, ls.scale.z};
    // A unit scale changes no bit (x times 1 is x).
    const bool unitScale = setup.systemScale.x == 1.0f && setup.systemScale.y == 1.0f && setup.systemScale.z == 1.0f;
    for (int k = 0; k < 3; ++k)
    {
        // The system scale multiplies rows and the particle's size multiplies columns: scale acts
        // after the rotation, along the basis axes, and size acts before it, along the mesh's own
        // axes. Swapping them would shear a rotated mesh whose sizes differ.
        const MeshVec<F> s = unitScale ? MeshVec<F>(m[k].x * sigmas[k], m[k].y * sigmas[k], m[k].z * sigmas[k])
                                       : MeshVec<F>(scale[0] * m[k].x * sigmas[k], scale[1] * m[k].y * sigmas[k], scale[2] * m[k].z * sigmas[k]);
        if (every)
        {
            if constexpr (kRotation)
                out.r[k] = m[k];
            out.t[k] = s;
        }
        else
        {
            // Some lanes have the identity and some don't. Selecting per lane gives an identity
            // lane the untouched columns, the same bits it would have if its particle were built
            // alone.
            if constexpr (kRotation)
                out.r[k] = MeshSelectVec(identity, m[k], MeshApplyBasis(b, m[k]));
            out.t[k] = MeshSelectVec(identity, s, MeshApplyBasis(b, s));
        }
    }
    // Last, as it needs the finished columns: the pivot is in mesh units and goes through T's
    // rotation and size, so it shrinks with the particle and vanishes at size 0.
    out.t[3] = position + out.t[0] * ls.pivot.x + out.t[1] * ls.pivot.y + out.t[2] * ls.pivot.z;
}

#if defined(__SSE2__)
// The stores below use byte offsets 0 to 72 in steps of 12 and rely on this layout: four columns
// of t, then three of r, without padding.
static_assert(sizeof(MeshParticleTransform) == 84, "seven packed columns");
// Four lanes into four transforms: each column is one 16-byte store whose
// fourth float the next column's store overwrites (the last one is twelve
// bytes).
void StoreMeshTransformLanes(const MeshTransformLanes<MeshLanes>& lanes, MeshParticleTransform* out)
{
    std::uint8_t* const to[4] = {reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<std::uint8_t*>(out + 1),
                                 reinterpret_cast<std::uint8_t*>(out + 2), reinterpret_cast<std::uint8_t*>(out + 3)};
    const auto column = [&](const MeshVec<MeshLanes>& v, std::size_t offset) {
        __m128 a = v.x.v, b = v.y.v, c = v.z.v, d = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(a, b, c, d);
        // The column at 72 ends at byte 84, the end of the struct. A sixteen-byte store there
        // would spoil the first float of the next transform or write past the last one.
        if (offset < 72)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(to[0] + offset), a);
            _mm_storeu_ps(reinterpret_cast<float*>(to[1] + offset), b);
            _mm_storeu_ps(reinterpret_cast<float*>(to[2] + offset), c);
            _mm_storeu_ps(reinterpret_cast<float*>(to[3] + offset), d);
            return;
        }
        const __m128 each[4] = {a, b, c, d};
        for (int l = 0; l < 4; ++l)
        {
            _mm_storel_pi(reinterpret_cast<__m64*>(to[l] + offset), each[l]);
            _mm_store_ss(reinterpret_cast<float*>(to[l] + offset + 8), _mm_movehl_ps(each[l], each[l]));
        }
    };
    // Must go in rising order: each wide store also overwrites the first float of the next column,
    // which is written right after it.
    for (int c = 0; c < 4; ++c)
        column(lanes.t[c], std::size_t(12 * c));
    for (int c = 0; c < 3; ++c)
        column(lanes.r[c], std::size_t(48 + 12 * c));
}
#endif

// One mesh of the plain expanded layout, looked up once for the job.
struct PlainMeshCopy
{
    MeshChannelReader position;
    std::uint32_t vertices = 0;
    // Borrowed from the job's tables and null when the mesh has none; the copies then read through
    // position.
    const float* spread = nullptr;
};

// Whether the expanded copies are positions and the particle colour alone
// (no normal, tangent, mesh colour, UV set or custom stream), and each mesh
// read this way.
bool PreparePlainMeshCopies(const ParticleGeometryJob& job, const StreamSlotTable& slots, float* const* spread, PlainMeshCopy* out)
{
    const ParticleMeshBlock& block = job.meshes;
    // Returns false for layouts the general path must handle. Some entries of out may be filled by
    // then, so the caller must not read them after a false.
    if (job.settings.m_UseCustomVertexStreams || job.meshUVSets != 0 || (job.params.flags & kParticleGeometrySheetInUse) != 0 ||
        slots.slots[kParticleStreamNormal3] != nullptr || slots.slots[kParticleStreamTangent4] != nullptr ||
        slots.slots[kParticleStreamColor32] == nullptr)
        return false;
    for (std::int32_t k = 0; k < block.count && k < 4; ++k)
    {
        const VertexData* vd = block.meshes[k].vertexData;
        if (vd == nullptr)
            return false;
        const MeshChannelReader colors = MeshColorChannel(*vd);
        out[k].position = MeshFloatChannel(*vd, kVertexChannelPosition, 3);
        // A mesh without positions is left to the general path, which knows how to write zeros.
        // One unsuitable mesh sends the whole job there, because particles of all meshes share the
        // same buffers.
        if (out[k].position.at == nullptr || colors.stride != 0 || colors.at != reinterpret_cast<const std::uint8_t*>(&kMeshWhite))
            return false;
        out[k].vertices = vd->GetVertexCount();
        out[k].spread = spread[k];
    }
    return true;
}

#if defined(__SSE2__)
// Four lanes' T as four particles' columns, fourth lanes cleared.
inline void MeshLaneColumns(const MeshTransformLanes<MeshLanes>& lanes, MeshColumns (&out)[4])
{
    for (int c = 0; c < 4; ++c)
    {
        // The added zero register becomes the fourth lane of each column, which the spread copy
        // needs for putting the colour in with an or.
        __m128 x = lanes.t[c].x.v, y = lanes.t[c].y.v, z = lanes.t[c].z.v, w = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(x, y, z, w);
        out[0].c[c] = x, out[1].c[c] = y, out[2].c[c] = z, out[3].c[c] = w;
    }
}
#endif

#if defined(__SSE2__)
// Four particles' copies of one mesh side by side, one lane each: vertex j
// of all four from one pass over the table (each lane the same sums in the
// same order as the copy of one particle), then one transpose with the
// colours and a store into each particle's run of vertices.
void CopyPositionsAndColorFour(const float* spread, std::uint32_t n, const MeshTransformLanes<MeshLanes>& lanes, __m128 colours,
                               std::uint8_t* out)
{
    // The bytes of one particle's copy. With 24 vertices run is 384, so vertex 5 of the third
    // particle goes to 2 x 384 + 5 x 16 = 848. All four copies must fit, since they are written
    // side by side from the first vertex on.
    const std::size_t run = std::size_t(n) * 16;
    const float(*table)[4] = reinterpret_cast<const float(*)[4]>(spread);
    const MeshVec<MeshLanes>(&t)[4] = lanes.t;
    for (std::uint32_t j = 0; j < n; ++j, table += 3, out += 16)
    {
        const __m128 x = _mm_loadu_ps(table[0]), y = _mm_loadu_ps(table[1]), z = _mm_loadu_ps(table[2]);
        // Each lane is one particle: the table gives the same coordinate to all lanes and t gives
        // each lane its own matrix row. After the transpose the registers hold x, y, z and colour
        // of particle 0, 1, 2 and 3.
        __m128 ox = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0].x.v, x), _mm_mul_ps(t[1].x.v, y)), _mm_mul_ps(t[2].x.v, z)), t[3].x.v);
        __m128 oy = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0].y.v, x), _mm_mul_ps(t[1].y.v, y)), _mm_mul_ps(t[2].y.v, z)), t[3].y.v);
        __m128 oz = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0].z.v, x), _mm_mul_ps(t[1].z.v, y)), _mm_mul_ps(t[2].z.v, z)), t[3].z.v);
        __m128 oc = colours;
        _MM_TRANSPOSE4_PS(ox, oy, oz, oc);
        _mm_storeu_ps(reinterpret_cast<float*>(out), ox);
        _mm_storeu_ps(reinterpret_cast<float*>(out + run), oy);
        _mm_storeu_ps(reinterpret_cast<float*>(out + 2 * run), oz);
        _mm_storeu_ps(reinterpret_cast<float*>(out + 3 * run), oc);
    }
}
#endif

// The plain expanded copies of a job, in particle order: the transforms of
// four particles built side by side go straight from their lanes to the
// copies (the same bits as a transform and a copy per particle). Stops
// where the next particle would reach the vertex limit.
void ExpandPlainMeshParticles(const ParticleMeshBlock& block, const MeshTransformSetup& setup, const ParticleGeometrySnapshot& p,
                              const GeometryScratch& scratch, const PlainMeshCopy* meshes, std::uint8_t* out, std::uint8_t* indices)
{
    const std::uint64_t limit = MeshVertexLimit(block);
    std::uint64_t base = 0;
    std::uint16_t* out16 = reinterpret_cast<std::uint16_t*>(indices);
    std::uint32_t* out32 = reinterpret_cast<std::uint32_t*>(indices);
#if defined(__SSE2__)
    const MeshSetupLanes<MeshLanes> setupLanes(setup);
#endif
    // Maps draw positions to particle indices, through the sort order when there is one. Colours,
    // seeds and sizes must be read with the index, not with the draw position.
    const auto gather = [&](std::uint32_t n, std::uint32_t size, std::uint32_t* group) {
        for (std::uint32_t k = 0; k < size; ++k)
            group[k] = scratch.sort != nullptr ? std::uint32_t(scratch.sort[n + k]) : n + k;
    };
    // Each whole group's transforms are built while the group before it is
    // copied: their long chains run beside the copy's stores.
    std::uint32_t groups[2][4];
#if defined(__SSE2__)
    MeshTransformLanes<MeshLanes> built[2];
    if (p.count >= 4)
    {
        gather(0, 4, groups[0]);
        BuildMeshTransformLanes<MeshLanes, false>(setup, setupLanes, p, groups[0], built[0]);
    }
#endif
    // at switches between the two slots: one group is copied while the next whole group is built
    // in the other. With 10 particles the groups at 0 and 4 go this way, and the last two are
    // built one by one.
    for (std::uint32_t n = 0, at = 0; n < p.count; n += 4, at ^= 1)
    {
        const std::uint32_t size = std::min<std::uint32_t>(4, p.count - n);
        std::uint32_t* group = groups[at];
#if defined(__SSE2__)
        // Whole groups already have their indices from the step before, or from the start for the
        // first one, so just a short last group is gathered here.
        if (size < 4)
            gather(n, size, group);
        if (n + 8 <= p.count)
        {
            gather(n + 4, 4, groups[at ^ 1]);
            BuildMeshTransformLanes<MeshLanes, false>(setup, setupLanes, p, groups[at ^ 1], built[at ^ 1]);
        }
        MeshColumns columns[4];
        if (size == 4)
        {
            const MeshTransformLanes<MeshLanes>& lanes = built[at];
            // One mesh and room for all four: their copies side by side.
            const PlainMeshCopy& mesh = meshes[0];
            // If all four copies end below the limit, so does each of them. Near the limit the
            // test fails and the group goes through the loop below, which can stop after one, two
            // or three particles.
            if (block.count == 1 && mesh.spread != nullptr && base + 4 * std::uint64_t(mesh.vertices) < limit)
            {
                const std::uint32_t* colors = scratch.colors;
                const __m128 colours = _mm_castsi128_ps(_mm_setr_epi32(std::int32_t(colors[group[0]]), std::int32_t(colors[group[1]]),
                                                                       std::int32_t(colors[group[2]]), std::int32_t(colors[group[3]])));
                CopyPositionsAndColorFour(mesh.spread, mesh.vertices, lanes, colours, out);
                out += std::size_t(mesh.vertices) * 64;
                // Each particle's indices are offset by its own first vertex, so base moves on
                // with every copy, also when there is no index buffer.
                for (std::uint32_t k = 0; k < 4; ++k, base += mesh.vertices)
                    if (indices != nullptr)
                    {
                        if (block.indexFormat == 1)
                            out32 = CopyMeshIndices(out32, block.meshes[0], std::uint32_t(base));
                        else
                            out16 = CopyMeshIndices(out16, block.meshes[0], std::uint32_t(base));
                    }
                continue;
            }
            MeshLaneColumns(lanes, columns);
        }
        else
            for (std::uint32_t k = 0; k < size; ++k)
            {
                MeshParticleTransform t;
                BuildMeshParticleTransform(setup, p, group[k], t);
                columns[k] = LoadMeshColumns(t);
            }
#else
        gather(n, size, group);
#endif
        for (std::uint32_t k = 0; k < size; ++k)
        {
            const std::uint32_t i = group[k];
            const std::int32_t choice = block.count == 1 ? 0 : ChooseParticleMesh(block.count, p.seed[i]);
            const PlainMeshCopy& mesh = meshes[choice];
            // The same exclusive test as in CountMeshParticleVertices, made before anything is
            // written for this particle. A later particle with a smaller mesh isn't tried.
            if (base + mesh.vertices >= limit)
                return;
#if defined(__SSE2__)
            out = CopyPositionsAndColorColumns(mesh.position, mesh.vertices, columns[k], scratch.colors[i], mesh.spread, out);
#else
            MeshParticleTransform t;
            BuildMeshParticleTransform(setup, p, i, t);
            out = CopyPositionsAndColor(mesh.position, mesh.vertices, t, scratch.colors[i], mesh.spread, out);
#endif
            if (indices != nullptr)
            {
                if (block.indexFormat == 1)
                    out32 = CopyMeshIndices(out32, block.meshes[choice], std::uint32_t(base));
                else
                    out16 = CopyMeshIndices(out16, block.meshes[choice], std::uint32_t(base));
            }
            base += mesh.vertices;
        }
    }
}

} // namespace

// Rewrites a strip as separate triangles in out, which is cleared first and so must not be the
// storage behind strip. Fewer than three indices give an empty list. The first pass just counts,
// so that the list grows once.
void ConvertTriangleStripToList(const std::uint32_t* strip, std::size_t count, std::vector<std::uint32_t>& out)
{
    out.clear();
    std::size_t triangles = 0;
    for (std::size_t j = 0; j + 2 < count; ++j)
        if (strip[j] != strip[j + 1] && strip[j] != strip[j + 2] && strip[j + 1] != strip[j + 2])
            ++triangles;
    out.reserve(3 * triangles);
    for (std::size_t j = 0; j + 2 < count; ++j)
    {
        const std::uint32_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
        if (a == b || a == c || b == c)
            continue;
        // Every second triangle of a strip is wound the other way, so its first two corners are
        // swapped: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3). The parity comes from the position in
        // the strip, and skipped triangles count too, because strips are often joined by such
        // repeats.
        if (j % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
}

// Depends on the seed and the mesh count alone. Counting and copying can thus each ask again and
// get the same mesh, with no choice stored per particle, and a particle keeps its mesh from frame
// to frame.
std::int32_t ChooseParticleMesh(std::int32_t meshCount, std::uint32_t seed)
{
    ParticleRandom random;
    random.Seed(seed - 1135456673u);
    return random.RangeInt(0, meshCount);
}

MeshInstanceLayout ComputeMeshInstanceLayout(const std::uint8_t* streams)
{
    MeshInstanceLayout layout;
    // Adds up one instance record. The position entry stands for four transform columns of twelve
    // bytes, colour takes four, and normal, tangent and UV streams take nothing, as they come from
    // the mesh itself. Position, colour and one single-float stream add 48 + 4 + 4 = 56 bytes, of
    // which 4 are packed.
    for (int k = 0; k < kParticleStreamMaxIds && streams[k] != kParticleStreamEnd; ++k)
    {
        const std::uint32_t id = streams[k];
        if (id == kParticleStreamPosition3)
            layout.stride += 48;
        else if (id == kParticleStreamColor32)
            layout.stride += 4;
        else if (id == kParticleStreamNormal3 || id == kParticleStreamTangent4 || (id >= kParticleStreamTexCoordA && id <= kParticleStreamTexCoordD))
            continue;
        else if (id > kParticleStreamEnd)
            ReportUnexpectedParticleStream(id);
        else
        {
            const std::uint32_t bytes = 4u * std::uint32_t(GetParticleStreamComponents(id));
            layout.stride += bytes;
            layout.packedBytes += bytes;
        }
    }
    return layout;
}

// Rounds up to a multiple of 32, so small changes of the particle count keep the same capacity: 1
// and 32 give 32, 33 gives 64, and 0 stays 0.
std::uint32_t MeshInstanceCapacity(std::uint32_t particles) { return (particles + 31u) & ~31u; }

std::uint32_t MeshEntryVertexCount(const MeshListEntry& entry) { return entry.vertexData != nullptr ? entry.vertexData->GetVertexCount() : 0u; }

// Counts what the expanded copies need, by the mesh choice and limit test the copying uses. The
// sums are 64-bit, so they can't wrap before the test. No mesh returns the budget as it was
// constructed.
MeshVertexBudget CountMeshParticleVertices(const ParticleMeshBlock& block, const ParticleGeometrySnapshot& particles)
{
    MeshVertexBudget budget;
    if (block.count <= 0)
        return budget;
    const std::uint64_t limit = MeshVertexLimit(block);
    std::uint64_t v = 0, indices = 0;
    bool stopped = false;
    for (std::uint32_t i = 0; i < particles.count; ++i)
    {
        const std::int32_t k = block.count == 1 ? 0 : ChooseParticleMesh(block.count, particles.seed[i]);
        const MeshListEntry& mesh = block.meshes[k];
        const std::uint64_t n = MeshEntryVertexCount(mesh);
        // With 16-bit indices and 1000 vertices a mesh, 65 particles make 65000; the next would
        // make 66000, at or above 65535, and ends the count.
        if (v + n >= limit)
        {
            stopped = true;
            break;
        }
        v += n;
        indices += std::uint64_t(std::max(mesh.indexCount, 0));
        ++budget.drawnParticles;
    }
    budget.vertexCount = std::uint32_t(v);
    budget.indexCount = std::uint32_t(indices);
    if (stopped && v > 0)
    {
        // Just for the message: all particles taken with the first mesh. With several meshes this
        // can come out too low, so it is raised to show a number above the limit.
        const std::uint64_t estimate = std::max<std::uint64_t>(std::uint64_t(particles.count) * MeshEntryVertexCount(block.meshes[0]), limit + 1);
        char text[160];
        std::snprintf(text, sizeof(text), "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)",
                      std::size_t(estimate), int(std::int32_t(std::uint32_t(limit))));
        WarningString(static_cast<const char*>(text));
    }
    return budget;
}

// Resolves whatever is the same for all particles of the job: the pivot, the world columns, the
// basis or how to find one, and the camera roll to take off.
MeshTransformSetup MakeMeshTransformSetup(const ParticleGeometryJob& job, const Vector3f& boundsMin, const Vector3f& boundsMax)
{
    const GeometryJobParams& params = job.params;
    const ParticleRendererSettings& s = job.settings;
    MeshTransformSetup setup;
    const Vector3f size = boundsMax - boundsMin;
    // The pivot setting is a fraction of the mesh's bounds: 0.5 in y on a mesh 2 units high moves
    // it by 1 unit before size and rotation. z counts the other way.
    setup.pivot = MeshMul(Vector3f(s.m_Pivot.x, s.m_Pivot.y, -s.m_Pivot.z), size);
    setup.flip = s.m_Flip;
    setup.systemScale = params.systemScale;
    for (int c = 0; c < 4; ++c)
        setup.world[c] = MeshColumn(params.particleToWorld, c);
    setup.reverse = (params.flags & kParticleGeometryAlignToDirection) != 0;
    setup.basis[0] = Vector3f(1, 0, 0), setup.basis[1] = Vector3f(0, 1, 0), setup.basis[2] = Vector3f(0, 0, 1);
    const Vector3f cameraZ = MeshColumn(params.cameraToWorld, 2);
    switch (s.m_RenderAlignment)
    {
        case kParticleAlignWorld:
            break;
        case kParticleAlignLocal:
            if ((params.flags & kParticleGeometryLocalUnscaled) != 0)
            {
                // The basis is the particle-to-world columns as they are, with whatever scale they
                // hold. systemScale is set to 1 so that no second scale comes on top.
                for (int c = 0; c < 3; ++c)
                    setup.basis[c] = setup.world[c];
                setup.systemScale = Vector3f(1, 1, 1);
            }
            else
            {
                const Quaternionf& r = params.systemRotation;
                MeshVec<float> m[3];
                MeshQuaternionColumns(MeshQuat<float>{r.x, r.y, r.z, r.w}, m);
                for (int c = 0; c < 3; ++c)
                    setup.basis[c] = Vector3f(m[c].x, m[c].y, m[c].z);
            }
            break;
        case kParticleAlignFacing:
            setup.kind = MeshBasisKind::Facing;
            setup.cameraPosition = MeshColumn(params.cameraToWorld, 3);
            setup.cameraUp = MeshColumn(params.cameraToWorld, 1);
            break;
        case kParticleAlignVelocity:
            setup.kind = MeshBasisKind::Velocity;
            break;
        default:
            // The view alignment and any unknown value: one basis from the camera's axes for all
            // particles, with z turned round.
            setup.basis[0] = MeshColumn(params.cameraToWorld, 0);
            setup.basis[1] = MeshColumn(params.cameraToWorld, 1);
            setup.basis[2] = -cameraZ;
            break;
    }
    // The facing alignment and exactly those values that reach the default case above. A new
    // alignment must be added in both places, or its roll will not match its basis.
    const bool rolls = s.m_RenderAlignment == kParticleAlignFacing || s.m_RenderAlignment == kParticleAlignView ||
                       s.m_RenderAlignment < 0 || s.m_RenderAlignment > kParticleAlignVelocity;
    if (rolls && !s.m_AllowRoll)
        setup.roll = CameraRollAngle(params.cameraRotation, cameraZ);
    return setup;
}

// The one-lane form. The setup's lane copy is made again on each call, so for many particles
// BuildMeshParticleTransforms is cheaper.
void BuildMeshParticleTransform(const MeshTransformSetup& setup, const ParticleGeometrySnapshot& p, std::uint32_t i, MeshParticleTransform& out)
{
    MeshTransformLanes<float> one;
    BuildMeshTransformLanes(setup, MeshSetupLanes<float>(setup), p, &i, one);
    for (int k = 0; k < 4; ++k)
        out.t[k].x = one.t[k].x, out.t[k].y = one.t[k].y, out.t[k].z = one.t[k].z;
    for (int k = 0; k < 3; ++k)
        out.r[k].x = one.r[k].x, out.r[k].y = one.r[k].y, out.r[k].z = one.r[k].z;
}

void BuildMeshParticleTransforms(const MeshTransformSetup& setup, const ParticleGeometrySnapshot& p, const std::uint32_t* indices,
                                 std::uint32_t count, MeshParticleTransform* out)
{
    std::uint32_t k = 0;
#if defined(__SSE2__)
    const MeshSetupLanes<MeshLanes> lanes(setup);
    // Ten particles make two groups of four and two single builds. The split doesn't show in the
    // result, as both forms give the same bits.
    for (; k + 4 <= count; k += 4)
    {
        MeshTransformLanes<MeshLanes> four;
        BuildMeshTransformLanes(setup, lanes, p, indices + k, four);
        StoreMeshTransformLanes(four, out + k);
    }
#endif
    for (; k < count; ++k)
        BuildMeshParticleTransform(setup, p, indices[k], out[k]);
}

// The inverse transpose of T's 3 x 3 part, which keeps normals perpendicular to surfaces under
// uneven scale. For twice a rotation it is half that rotation; the length is corrected later by
// MeshTransformNormal.
MeshNormalMatrix ComputeMeshNormalMatrix(const MeshParticleTransform& transform)
{
    MeshNormalMatrix out{};
    const Vector3f* a = transform.t;
    const float mu = (Dot(a[0], a[0]) + Dot(a[1], a[1]) + Dot(a[2], a[2])) * std::bit_cast<float>(0x3EAAAA9Fu);
    // Written as a negation so that a NaN returns here too. A particle past its life has size 0
    // and ends here: the zero matrix gives zero normals.
    if (!(mu >= kMeshDegenerate))
        return out;
    const float kappa = 1.0f / std::sqrt(mu);
    // The columns brought to a common size, so that the determinant test below judges the shape
    // and not the particle's size. A uniform scale of 0.01 alone would already bring the
    // determinant down to 1e-6.
    const Vector3f c0 = a[0] * kappa, c1 = a[1] * kappa, c2 = a[2] * kappa;
    const Vector3f r0 = Cross(c1, c2), r1 = Cross(c2, c0), r2 = Cross(c0, c1);
    const float d = Dot(c0, r0);
    // The rows of the inverse of A' are r0, r1, r2 over d; the transpose of
    // the inverse therefore has them as columns.
    if (std::fabs(d) > 1e-6f)
    {
        // A' is kappa times A, so the inverse of A is kappa times the inverse of A'.
        const float k = kappa / d;
        out.c[0] = r0 * k, out.c[1] = r1 * k, out.c[2] = r2 * k;
        return out;
    }
    // The columns are nearly in one plane, as with a particle whose size is 0 along one axis.
    // There is no inverse to divide out, and the pseudo-inverse still gives finite columns.
    SimdMatrix3x3f m;
    m.column[0] = Vector4f(c0.x, c0.y, c0.z, 0.0f);
    m.column[1] = Vector4f(c1.x, c1.y, c1.z, 0.0f);
    m.column[2] = Vector4f(c2.x, c2.y, c2.z, 0.0f);
    const SimdMatrix3x3f inverse = PseudoInverse3x3(m);
    // Column c of the transpose is row c of the inverse.
    for (int c = 0; c < 3; ++c)
        out.c[c] = Vector3f(inverse.Get(c, 0), inverse.Get(c, 1), inverse.Get(c, 2)) * kappa;
    return out;
}

std::uint8_t* CopyMeshVertices(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& context, const MeshParticleTransform& transform,
                               std::uint32_t color, std::uint8_t* out)
{
    return CopyVerticesDispatch<false>(mesh, i, context, transform, color, out);
}

std::uint8_t* CopyMeshVerticesSheet(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& context,
                                    const MeshParticleTransform& transform, std::uint32_t color, std::uint8_t* out)
{
    return CopyVerticesDispatch<true>(mesh, i, context, transform, color, out);
}

// The four pairs of widths share one template. Each returns the place after the last index
// written, so that copies can be chained, and source and destination must not overlap.
std::uint32_t* CopyIndicesWithOffset(std::uint32_t* destination, const std::uint32_t* source, std::uint32_t count, std::uint32_t base)
{
    return CopyIndicesOffset(destination, source, count, base);
}
std::uint16_t* CopyIndicesWithOffset(std::uint16_t* destination, const std::uint32_t* source, std::uint32_t count, std::uint32_t base)
{
    return CopyIndicesOffset(destination, source, count, base);
}
std::uint32_t* CopyIndicesWithOffset(std::uint32_t* destination, const std::uint16_t* source, std::uint32_t count, std::uint32_t base)
{
    return CopyIndicesOffset(destination, source, count, base);
}
std::uint16_t* CopyIndicesWithOffset(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count, std::uint32_t base)
{
    return CopyIndicesOffset(destination, source, count, base);
}

// Writes the job's vertices or instance records. The vertex buffer must already be large enough,
// since nothing here checks its size, and scratch.colors must be filled. A null index buffer
// writes vertices alone; instanced jobs don't touch it. The early returns come before the first
// allocation.
void GenerateMeshParticles(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* vertices, std::uint8_t* indices)
{
    const ParticleMeshBlock& block = job.meshes;
    if (job.particles == nullptr || block.count <= 0 || vertices == nullptr)
        return;
    const ParticleGeometrySnapshot& p = *job.particles;
    if (p.count == 0)
        return;
    const ParticleRendererSettings& settings = job.settings;
    const MeshTransformSetup setup = MakeMeshTransformSetup(job, job.meshBoundsMin, job.meshBoundsMax);

    // The particles' stream blocks, built once for all of them.
    const std::uint32_t b = settings.m_UseCustomVertexStreams ? job.packedBytes : 0u;
    // Sized by the padded particle count, as stream writers may fill whole groups. Without custom
    // streams the blocks are still allocated, because their address marks used slots below.
    const std::size_t blockBytes = std::size_t(std::max<std::uint32_t>(b, 1u)) * p.padded;
    std::uint8_t* blocks = static_cast<std::uint8_t*>(AllocateWithLabel(std::max<std::size_t>(16, blockBytes), kMemTempJobAlloc, 16));
    std::memset(blocks, 0, std::max<std::size_t>(16, blockBytes));
    StreamSlotTable slots;
    std::memset(slots.slots, 0, sizeof(slots.slots));
    // In the other branch the slots are just marks: they all hold the start of blocks, and
    // CopyVerticesDispatch tests them for null. Nothing is stored through them, since the copy
    // context then gets no blocks.
    if (settings.m_UseCustomVertexStreams)
        WritePackedParticleStreams(job.streams, blocks, b, p.rotation3D, job.params.frameCount, p, scratch.frames, slots, block.instanced);
    else
        // Without custom streams only the vertex's own channels are listed.
        for (int k = 0; k < kParticleStreamMaxIds && job.streams[k] != kParticleStreamEnd; ++k)
            if (job.streams[k] <= kParticleStreamColor32)
                slots.slots[job.streams[k]] = blocks;

    auto particleAt = [&](std::uint32_t n) { return scratch.sort != nullptr ? std::uint32_t(scratch.sort[n]) : n; };
    // The transforms four particles at a time, built as the group's first
    // particle is reached.
    std::uint32_t group[4];
    MeshParticleTransform transforms[4];
    // Must be called for n = 0, 1, 2 and so on without gaps, because a group is built just when
    // its first particle is asked for. The reference is good until the next group overwrites it.
    const auto transformAt = [&](std::uint32_t n) -> const MeshParticleTransform& {
        const std::uint32_t slot = n % 4;
        if (slot == 0)
        {
            const std::uint32_t size = std::min<std::uint32_t>(4, p.count - n);
            for (std::uint32_t k = 0; k < size; ++k)
                group[k] = particleAt(n + k);
            BuildMeshParticleTransforms(setup, p, group, size, transforms);
        }
        return transforms[slot];
    };
    if (block.instanced)
    {
        // Instances are grouped by mesh: next[k] is the next free record of mesh k. With particle
        // counts of 10, 5 and 7 the runs start at 0, 10 and 15. The counts must agree with what
        // ChooseParticleMesh picks, or the runs would overlap. Draw order is kept within a run.
        std::uint32_t next[4] = {0, 0, 0, 0};
        for (std::int32_t k = 1; k < block.count && k < 4; ++k)
            next[k] = next[k - 1] + std::uint32_t(std::max(block.meshes[k - 1].particleCount, 0));
        const bool colour = !settings.m_UseCustomVertexStreams || slots.slots[kParticleStreamColor32] != nullptr;
        for (std::uint32_t n = 0; n < p.count; ++n)
        {
            const std::uint32_t i = particleAt(n);
            const MeshParticleTransform& t = transformAt(n);
            const std::int32_t k = block.count == 1 ? 0 : ChooseParticleMesh(block.count, p.seed[i]);
            std::uint8_t* out = vertices + std::size_t(next[k]++) * block.instanceStride;
            for (int c = 0; c < 4; ++c)
                MeshPutVector3(out, t.t[c]);
            if (colour)
            {
                std::memcpy(out, &scratch.colors[i], 4);
                out += 4;
            }
            // Without custom streams the record ends with the sheet frame: 48 bytes of columns, 4
            // of colour and 4 here, so 56.
            if (!settings.m_UseCustomVertexStreams)
            {
                MeshPutFloat(out, scratch.frames != nullptr ? scratch.frames[i] * job.params.frameCount : 0.0f);
                continue;
            }
            // By particle index, where the packed streams were written. The transform streams are
            // filled in just before the block is copied, since they weren't known when it was
            // packed.
            std::uint8_t* mine = blocks + std::size_t(i) * b;
            FillMeshTransformStreams(slots, blocks, mine, t, Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]));
            if (b >= 4)
                std::memcpy(out, mine, std::size_t(b / 4) * 4);
        }
    }
    else
    {
        MeshCopyContext context;
        context.params = &job.params;
        context.particles = &p;
        context.frames = scratch.frames;
        context.slots = &slots;
        context.blocks = settings.m_UseCustomVertexStreams ? blocks : nullptr;
        context.blockBytes = b;
        context.customStreams = settings.m_UseCustomVertexStreams;
        context.uvSets = job.meshUVSets;
        // Each mesh's positions spread over the lanes, for the copies of
        // all particles.
        float* spread[4] = {};
        for (std::int32_t k = 0; k < block.count && k < 4; ++k)
            if (block.meshes[k].vertexData != nullptr)
                spread[k] = MakeSpreadPositions(*block.meshes[k].vertexData);
        // An entry without a table gets a null mesh, which no vertex data address matches.
        for (int k = 0; k < 4; ++k)
            context.spread[k] = {spread[k] != nullptr ? block.meshes[k].vertexData : nullptr, spread[k]};
        PlainMeshCopy plain[4];
        const bool plainCopies = PreparePlainMeshCopies(job, slots, spread, plain);
        if (plainCopies)
            ExpandPlainMeshParticles(block, setup, p, scratch, plain, vertices, indices);
        const bool sheet = (job.params.flags & kParticleGeometrySheetInUse) != 0;
        const std::uint64_t limit = MeshVertexLimit(block);
        std::uint64_t base = 0;
        std::uint8_t* out = vertices;
        std::uint16_t* out16 = reinterpret_cast<std::uint16_t*>(indices);
        std::uint32_t* out32 = reinterpret_cast<std::uint32_t*>(indices);
        // The general path, one particle at a time. It does nothing when the plain path has
        // already filled the buffers; running both would overwrite them.
        for (std::uint32_t n = 0; n < p.count && !plainCopies; ++n)
        {
            const std::uint32_t i = particleAt(n);
            const std::uint32_t c = scratch.colors[i];
            const MeshParticleTransform& t = transformAt(n);
            const std::int32_t k = block.count == 1 ? 0 : ChooseParticleMesh(block.count, p.seed[i]);
            const MeshListEntry& mesh = block.meshes[k];
            const std::uint64_t count = MeshEntryVertexCount(mesh);
            // Checked before the copy, so a mesh is written whole or not at all. The particles
            // after this one are left out as well.
            if (base + count >= limit)
                break;
            out = sheet ? CopyMeshVerticesSheet(mesh, i, context, t, c, out) : CopyMeshVertices(mesh, i, context, t, c, out);
            if (indices != nullptr)
            {
                if (block.indexFormat == 1)
                    out32 = CopyMeshIndices(out32, mesh, std::uint32_t(base));
                else
                    out16 = CopyMeshIndices(out16, mesh, std::uint32_t(base));
            }
            base += count;
        }
        // The spread tables belong to this function; the context and the plain copies just
        // borrowed them, so they are freed after the last copy.
        for (float* table : spread)
            if (table != nullptr)
                FreeWithLabel(table, kMemTempJobAlloc);
    }
    FreeWithLabel(blocks, kMemTempJobAlloc);
}
