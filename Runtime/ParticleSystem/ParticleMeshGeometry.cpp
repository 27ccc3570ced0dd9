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
constexpr float kMeshDegenerate = 1e-30f;

inline Vector3f MeshNormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float sq = Dot(v, v);
    return sq > kMeshDegenerate ? v * (1.0f / std::sqrt(sq)) : fallback;
}
inline Vector3f MeshMul(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
Vector3f MeshColumn(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }
inline Vector3f MeshApplyBasis(const Vector3f (&b)[3], const Vector3f& v) { return b[0] * v.x + b[1] * v.y + b[2] * v.z; }

std::uint32_t MeshVertexLimit(const ParticleMeshBlock& block) { return block.supports32BitIndices ? 0xFFFFFFFFu : 0xFFFFu; }

// The sine and cosine of half an angle, from the angle in turns folded
// into a quarter turn and one polynomial: no library call in the loop.
struct MeshHalfAngle
{
    float s, c;
};
inline float MeshRoundToNearest(float t)
{
    const float big = std::copysign(8388608.0f, t);
    return (t + big) - big;
}
inline float MeshQuarterCosine(float u)
{
    const float u2 = u * u, u4 = u2 * u2;
    return u * (6.2831850f - 41.341660f * u2 + u4 * (81.601822f - 76.568619f * u2) + 39.657032f * (u4 * u4));
}
inline MeshHalfAngle MeshHalfSinCos(float angle)
{
    const float t = angle * (0.5f * 0.15915494f);
    const float ts = t - 0.25f;
    return {MeshQuarterCosine(0.25f - std::fabs(ts - MeshRoundToNearest(ts))), MeshQuarterCosine(0.25f - std::fabs(t - MeshRoundToNearest(t)))};
}

// The turn by the angles a: about z first, then x, then y (q_y q_x q_z).
Quaternionf MeshEulerQuaternion(const Vector3f& a)
{
    const MeshHalfAngle hx = MeshHalfSinCos(a.x), hy = MeshHalfSinCos(a.y), hz = MeshHalfSinCos(a.z);
    const float cx = hx.c, sx = hx.s, cy = hy.c, sy = hy.s, cz = hz.c, sz = hz.s;
    return Quaternionf(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
}

Quaternionf MeshHamilton(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                       a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

inline void MeshQuaternionColumns(const Quaternionf& q, Vector3f (&m)[3])
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = Vector3f(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y);
    m[1] = Vector3f(2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x);
    m[2] = Vector3f(2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y);
}

// One channel of the mesh: the first value and the byte step; a channel
// the mesh lacks reads a constant with step 0.
struct MeshChannelReader
{
    const std::uint8_t* at = nullptr;
    std::uint32_t stride = 0;
};

const float kMeshZeroFloats[4] = {0, 0, 0, 0};
const std::uint32_t kMeshWhite = 0xFFFFFFFFu;

MeshChannelReader MeshFloatChannel(const VertexData& vd, std::uint32_t channel, std::uint32_t dimension)
{
    const ChannelInfo& info = vd.GetChannel(channel);
    if ((vd.GetChannelMask() & (1u << channel)) == 0 || info.format != kVertexFormatFloat32 || info.GetDimension() < dimension ||
        vd.GetDataPtr() == nullptr)
        return {};
    const VertexStream& stream = vd.GetStream(info.stream);
    return {vd.GetDataPtr() + stream.offset + info.offset, stream.stride};
}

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
        out |= ((p * (m + 1u)) >> 8) << (8 * k);
    }
    return out;
}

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
    auto at = [&](int id) { return slots.slots[id] == nullptr ? nullptr : block + (slots.slots[id] - block0); };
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
    const SpriteFrameRect* frames = nullptr;
    std::uint32_t frameCount = 0;
    std::uint32_t tilesX = 1, tilesY = 1;
    float spriteLast = 0.0f;
};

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
    const float tx = float(sheet.tilesX), ty = float(sheet.tilesY);
    const std::uint32_t column = g % sheet.tilesX, row = g / sheet.tilesX;
    return Vector3f(u / tx + float(column) / tx, v / ty + (1.0f - 1.0f / ty) - float(row) / ty, 0);
}

// T applied to a mesh point, the same sums in the same order as
// t0 x + t1 y + t2 z + t3 on Vector3f, so both forms give the same bits.
#if defined(__SSE2__)
struct MeshColumns
{
    __m128 c[4];
};
inline MeshColumns LoadMeshColumns(const MeshParticleTransform& t)
{
    MeshColumns m;
    for (int k = 0; k < 4; ++k)
        m.c[k] = _mm_setr_ps(t.t[k].x, t.t[k].y, t.t[k].z, 0.0f);
    return m;
}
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

// Positions and one colour for every vertex: the commonest layout.
std::uint8_t* CopyPositionsAndColor(MeshChannelReader position, std::uint32_t n, const MeshParticleTransform& t, std::uint32_t color,
                                    std::uint8_t* out)
{
#if defined(__SSE2__)
    const MeshColumns m = LoadMeshColumns(t);
    // The colour's bits in the fourth lane, the position in the other three.
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, std::int32_t(color)));
    for (std::uint32_t j = 0; j < n; ++j)
    {
        const __m128 p = MeshTransformPoint(m, position.at);
        position.at += position.stride;
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_or_ps(_mm_and_ps(p, keep), colour));
        out += 16;
    }
#else
    for (std::uint32_t j = 0; j < n; ++j)
    {
        MeshPutPosition(out, t, MeshReadVector3(position.at));
        position.at += position.stride;
        std::memcpy(out, &color, 4);
        out += 4;
    }
#endif
    return out;
}

template<bool kSheet, bool kNormal, bool kTangent, bool kColor>
std::uint8_t* CopyVerticesWith(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& cx, const MeshParticleTransform& t,
                               std::uint32_t color, std::uint8_t* out)
{
    const VertexData& vd = *mesh.vertexData;
    const std::uint32_t n = vd.GetVertexCount();
    MeshChannelReader position = MeshFloatChannel(vd, kVertexChannelPosition, 3);
    if (position.at == nullptr)
        position = {reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0};
    MeshChannelReader normal = MeshFloatChannel(vd, kVertexChannelNormal, 3);
    if (normal.at == nullptr)
        normal = {reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0};
    MeshChannelReader tangent = MeshFloatChannel(vd, kVertexChannelTangent, 4);
    if (tangent.at == nullptr)
        tangent = {reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0};
    MeshChannelReader colors = MeshColorChannel(vd);
    // Without mesh colours every vertex takes the particle's exactly.
    const bool plainColor = colors.stride == 0 && colors.at == reinterpret_cast<const std::uint8_t*>(&kMeshWhite);
    const std::uint32_t uvSets = std::min<std::uint32_t>(cx.uvSets, 8);
    // The plain layout (position and colour, nothing per vertex besides)
    // is one 16-byte store a vertex.
    if constexpr (!kSheet && !kNormal && !kTangent && kColor)
        if (plainColor && uvSets == 0 && !(cx.customStreams && cx.blocks != nullptr))
            return CopyPositionsAndColor(position, n, t, color, out);
    MeshChannelReader uv[8];
    for (std::uint32_t k = 0; k < uvSets; ++k)
    {
        uv[k] = MeshFloatChannel(vd, kVertexChannelTexCoord0 + k, 2);
        if (uv[k].at == nullptr)
            uv[k] = k == 0 ? MeshChannelReader{reinterpret_cast<const std::uint8_t*>(kMeshZeroFloats), 0} : uv[k - 1];
    }
    const MeshNormalMatrix normals = (kNormal || kTangent) ? ComputeMeshNormalMatrix(t) : MeshNormalMatrix{};

    // The particle's block, with its transform values in place.
    const StreamSlotTable& slots = *cx.slots;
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
        const float f = (cx.frames != nullptr ? cx.frames[i] : 0.0f) * params.frameCount;
        g0 = f > 0.0f ? std::uint32_t(f) : 0u;
        blend = f - float(g0);
        frame = f;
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
                    const Vector3f r = MeshSheetUV(sheet, k == 0 ? g0 : g0 + 1u, w[0], w[1]);
                    w[0] = r.x, w[1] = r.y;
                    set1Remapped = set1Remapped || k == 1;
                }
            if (!cx.customStreams)
            {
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
    if (mesh.vertexData == nullptr)
        return out;
    const StreamSlotTable& s = *cx.slots;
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
D* CopyIndicesOffset(D* destination, const S* source, std::uint32_t count, std::uint32_t base)
{
    std::uint32_t k = 0;
#if defined(__SSE2__)
    // 16-bit to 16-bit: eight at a time over the whole triangles (the sum
    // wraps at 16 bits, as the truncation does).
    if constexpr (sizeof(D) == 2 && sizeof(S) == 2)
    {
        const std::uint32_t whole = count >= 3 ? count - count % 3 : 0;
        const __m128i add = _mm_set1_epi16(static_cast<short>(base & 0xFFFFu));
        for (; k + 8 <= whole; k += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k),
                             _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k)), add));
        for (; k < whole; ++k)
            destination[k] = D(std::uint32_t(source[k]) + base);
    }
#endif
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
D* CopyMeshIndices(D* destination, const MeshListEntry& mesh, std::uint32_t base)
{
    const std::uint32_t count = mesh.indexCount > 0 ? std::uint32_t(mesh.indexCount) : 0u;
    if (mesh.indexData == nullptr)
    {
        std::fill(destination, destination + count, D(base));
        return destination + count;
    }
    if (mesh.indexFormat == 1)
        return CopyIndicesWithOffset(destination, static_cast<const std::uint32_t*>(mesh.indexData), count, base);
    return CopyIndicesWithOffset(destination, static_cast<const std::uint16_t*>(mesh.indexData), count, base);
}
} // namespace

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
        if (j % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
}

std::int32_t ChooseParticleMesh(std::int32_t meshCount, std::uint32_t seed)
{
    ParticleRandom random;
    random.Seed(seed - 1135456673u);
    return random.RangeInt(0, meshCount);
}

MeshInstanceLayout ComputeMeshInstanceLayout(const std::uint8_t* streams)
{
    MeshInstanceLayout layout;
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

std::uint32_t MeshInstanceCapacity(std::uint32_t particles) { return (particles + 31u) & ~31u; }

std::uint32_t MeshEntryVertexCount(const MeshListEntry& entry) { return entry.vertexData != nullptr ? entry.vertexData->GetVertexCount() : 0u; }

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
        const std::uint64_t estimate = std::max<std::uint64_t>(std::uint64_t(particles.count) * MeshEntryVertexCount(block.meshes[0]), limit + 1);
        char text[160];
        std::snprintf(text, sizeof(text), "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)",
                      std::size_t(estimate), int(std::int32_t(std::uint32_t(limit))));
        WarningString(static_cast<const char*>(text));
    }
    return budget;
}

MeshTransformSetup MakeMeshTransformSetup(const ParticleGeometryJob& job, const Vector3f& boundsMin, const Vector3f& boundsMax)
{
    const GeometryJobParams& params = job.params;
    const ParticleRendererSettings& s = job.settings;
    MeshTransformSetup setup;
    const Vector3f size = boundsMax - boundsMin;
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
                for (int c = 0; c < 3; ++c)
                    setup.basis[c] = setup.world[c];
                setup.systemScale = Vector3f(1, 1, 1);
            }
            else
            {
                Vector3f m[3];
                MeshQuaternionColumns(params.systemRotation, m);
                for (int c = 0; c < 3; ++c)
                    setup.basis[c] = m[c];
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
            setup.basis[0] = MeshColumn(params.cameraToWorld, 0);
            setup.basis[1] = MeshColumn(params.cameraToWorld, 1);
            setup.basis[2] = -cameraZ;
            break;
    }
    const bool rolls = s.m_RenderAlignment == kParticleAlignFacing || s.m_RenderAlignment == kParticleAlignView ||
                       s.m_RenderAlignment < 0 || s.m_RenderAlignment > kParticleAlignVelocity;
    if (rolls && !s.m_AllowRoll)
        setup.roll = CameraRollAngle(params.cameraRotation, cameraZ);
    return setup;
}

void BuildMeshParticleTransform(const MeshTransformSetup& setup, const ParticleGeometrySnapshot& p, std::uint32_t i, MeshParticleTransform& out)
{
    // Flips from the seed alone: the same in every frame. A draw is never
    // below 0, so without a flip probability above 0 nothing is drawn.
    Vector3f sign(1.0f, 1.0f, 1.0f);
    if (setup.flip.x > 0.0f || setup.flip.y > 0.0f || setup.flip.z > 0.0f)
    {
        ParticleRandom random;
        random.Seed(p.seed[i] + 0xEE4F2BC1u);
        for (int k = 0; k < 3; ++k)
            sign[k] = setup.flip[k] > random.Get01() ? -1.0f : 1.0f;
    }
    const Vector3f lambda = p.size3D ? Vector3f(p.size[0][i], p.size[1][i], p.size[2][i]) : Vector3f(p.size[0][i], p.size[0][i], p.size[0][i]);
    Vector3f sigma = MeshMul(sign, lambda);
    if (p.agePercent[i] >= 100.0f)
        sigma = Vector3f(0, 0, 0);

    const Vector3f* w = setup.world;
    const Vector3f position = w[0] * p.position[0][i] + w[1] * p.position[1][i] + w[2] * p.position[2][i] + w[3];

    Vector3f b[3] = {setup.basis[0], setup.basis[1], setup.basis[2]};
    if (setup.kind == MeshBasisKind::Velocity)
    {
        const Vector3f v = w[0] * p.velocity[0][i] + w[1] * p.velocity[1][i] + w[2] * p.velocity[2][i];
        b[2] = MeshNormalizeOr(v, Vector3f(0, 0, 1));
        b[0] = MeshNormalizeOr(Cross(Vector3f(0, 1, 0), b[2]), Vector3f(1, 0, 0));
        b[1] = Cross(b[2], b[0]);
    }
    else if (setup.kind == MeshBasisKind::Facing)
    {
        b[2] = MeshNormalizeOr(position - setup.cameraPosition, Vector3f(0, 0, 1));
        b[0] = MeshNormalizeOr(Cross(setup.cameraUp, b[2]), Vector3f(1, 0, 0));
        b[1] = Cross(b[2], b[0]);
    }

    Quaternionf q;
    if (p.rotation3D)
    {
        Vector3f a(p.rotation[0][i], p.rotation[1][i], p.rotation[2][i] - setup.roll);
        if (setup.reverse)
            a = -a;
        q = MeshEulerQuaternion(a);
    }
    else
    {
        const Vector3f axis = p.axis[0] != nullptr ? MeshNormalizeOr(Vector3f(p.axis[0][i], p.axis[1][i], p.axis[2][i]), Vector3f(0, 1, 0))
                                                   : Vector3f(0, 1, 0);
        const float theta = p.rotation[2][i];
        const MeshHalfAngle h = MeshHalfSinCos(theta);
        const Quaternionf turn(axis.x * h.s, axis.y * h.s, axis.z * h.s, h.c);
        const MeshHalfAngle r = MeshHalfSinCos(-setup.roll);
        q = setup.roll == 0.0f ? turn : MeshHamilton(turn, Quaternionf(0, 0, r.s, r.c));
    }
    Vector3f m[3];
    MeshQuaternionColumns(q, m);
    // The world alignment's identity basis leaves the columns as they are.
    const bool identity = b[0] == Vector3f(1, 0, 0) && b[1] == Vector3f(0, 1, 0) && b[2] == Vector3f(0, 0, 1);
    for (int k = 0; k < 3; ++k)
    {
        // Component by component: whole-vector copies of values just
        // written a float at a time stall on the store buffer.
        const float sx = setup.systemScale.x * m[k].x * sigma[k], sy = setup.systemScale.y * m[k].y * sigma[k],
                    sz = setup.systemScale.z * m[k].z * sigma[k];
        if (identity)
        {
            out.r[k].x = m[k].x, out.r[k].y = m[k].y, out.r[k].z = m[k].z;
            out.t[k].x = sx, out.t[k].y = sy, out.t[k].z = sz;
        }
        else
        {
            out.r[k] = MeshApplyBasis(b, m[k]);
            out.t[k] = MeshApplyBasis(b, Vector3f(sx, sy, sz));
        }
    }
    out.t[3] = position + out.t[0] * setup.pivot.x + out.t[1] * setup.pivot.y + out.t[2] * setup.pivot.z;
}

MeshNormalMatrix ComputeMeshNormalMatrix(const MeshParticleTransform& transform)
{
    MeshNormalMatrix out{};
    const Vector3f* a = transform.t;
    const float mu = (Dot(a[0], a[0]) + Dot(a[1], a[1]) + Dot(a[2], a[2])) * std::bit_cast<float>(0x3EAAAA9Fu);
    if (!(mu >= kMeshDegenerate))
        return out;
    const float kappa = 1.0f / std::sqrt(mu);
    const Vector3f c0 = a[0] * kappa, c1 = a[1] * kappa, c2 = a[2] * kappa;
    const Vector3f r0 = Cross(c1, c2), r1 = Cross(c2, c0), r2 = Cross(c0, c1);
    const float d = Dot(c0, r0);
    // The rows of the inverse of A' are r0, r1, r2 over d; the transpose of
    // the inverse therefore has them as columns.
    if (std::fabs(d) > 1e-6f)
    {
        const float k = kappa / d;
        out.c[0] = r0 * k, out.c[1] = r1 * k, out.c[2] = r2 * k;
        return out;
    }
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
    const std::size_t blockBytes = std::size_t(std::max<std::uint32_t>(b, 1u)) * p.padded;
    std::uint8_t* blocks = static_cast<std::uint8_t*>(AllocateWithLabel(std::max<std::size_t>(16, blockBytes), kMemTempJobAlloc, 16));
    std::memset(blocks, 0, std::max<std::size_t>(16, blockBytes));
    StreamSlotTable slots;
    std::memset(slots.slots, 0, sizeof(slots.slots));
    if (settings.m_UseCustomVertexStreams)
        WritePackedParticleStreams(job.streams, blocks, b, p.rotation3D, job.params.frameCount, p, scratch.frames, slots, block.instanced);
    else
        // Without custom streams only the vertex's own channels are listed.
        for (int k = 0; k < kParticleStreamMaxIds && job.streams[k] != kParticleStreamEnd; ++k)
            if (job.streams[k] <= kParticleStreamColor32)
                slots.slots[job.streams[k]] = blocks;

    auto particleAt = [&](std::uint32_t n) { return scratch.sort != nullptr ? std::uint32_t(scratch.sort[n]) : n; };
    MeshParticleTransform t;
    if (block.instanced)
    {
        std::uint32_t next[4] = {0, 0, 0, 0};
        for (std::int32_t k = 1; k < block.count && k < 4; ++k)
            next[k] = next[k - 1] + std::uint32_t(std::max(block.meshes[k - 1].particleCount, 0));
        const bool colour = !settings.m_UseCustomVertexStreams || slots.slots[kParticleStreamColor32] != nullptr;
        for (std::uint32_t n = 0; n < p.count; ++n)
        {
            const std::uint32_t i = particleAt(n);
            BuildMeshParticleTransform(setup, p, i, t);
            const std::int32_t k = block.count == 1 ? 0 : ChooseParticleMesh(block.count, p.seed[i]);
            std::uint8_t* out = vertices + std::size_t(next[k]++) * block.instanceStride;
            for (int c = 0; c < 4; ++c)
                MeshPutVector3(out, t.t[c]);
            if (colour)
            {
                std::memcpy(out, &scratch.colors[i], 4);
                out += 4;
            }
            if (!settings.m_UseCustomVertexStreams)
            {
                MeshPutFloat(out, scratch.frames != nullptr ? scratch.frames[i] * job.params.frameCount : 0.0f);
                continue;
            }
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
        const bool sheet = (job.params.flags & kParticleGeometrySheetInUse) != 0;
        const std::uint64_t limit = MeshVertexLimit(block);
        std::uint64_t base = 0;
        std::uint8_t* out = vertices;
        std::uint16_t* out16 = reinterpret_cast<std::uint16_t*>(indices);
        std::uint32_t* out32 = reinterpret_cast<std::uint32_t*>(indices);
        for (std::uint32_t n = 0; n < p.count; ++n)
        {
            const std::uint32_t i = particleAt(n);
            const std::uint32_t c = scratch.colors[i];
            BuildMeshParticleTransform(setup, p, i, t);
            const std::int32_t k = block.count == 1 ? 0 : ChooseParticleMesh(block.count, p.seed[i]);
            const MeshListEntry& mesh = block.meshes[k];
            const std::uint64_t count = MeshEntryVertexCount(mesh);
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
    }
    FreeWithLabel(blocks, kMemTempJobAlloc);
}
