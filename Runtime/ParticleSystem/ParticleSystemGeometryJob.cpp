/*
 * Turns a snapshot of particles into vertices and indices for drawing. RunParticleGeometryJob
 * serves one request: index memory alone gets quad indices, while vertex memory goes to
 * GenerateParticleGeometry, which allocates scratch, has CompleteGeometryJobViewData fill in the
 * sort order, colours, sheet positions and axes, and then runs the kernel picked by
 * ChooseQuadKernel. Billboards go through RunBillboardLanes four at a time, flat and stretched
 * quads through RunQuadKernel one at a time with a lambda that places the corners. Several jobs
 * may share a snapshot, so per-view results go to the scratch, and the last user to release the
 * snapshot destroys it.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/PseudoInverse.h"
#include "Runtime/ParticleSystem/ParticleSort.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace
{
// Compared with squared lengths, so it stands for a length of 1e-15. At or below it a vector has
// no usable direction, and a fallback is taken instead of dividing by nearly zero.
constexpr float kDegenerate = 1e-30f;

Vector3f Add(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3f Sub(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3f Scale(const Vector3f& a, float s) { return Vector3f(a.x * s, a.y * s, a.z * s); }
Vector3f Mul(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float sq = Dot(v, v);
    return sq <= kDegenerate ? fallback : Scale(v, 1.0f / std::sqrt(sq));
}
Vector3f Column(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }
float FloorOf(float x)
{
    // trunc rounds toward zero, which is one too high for negative fractions: -1.25 gives -1,
    // which is above x, and so becomes -2.
    const float t = std::trunc(x);
    return t > x ? t - 1.0f : t;
}

// One multiple of 4 at or above n.
std::uint32_t Padded(std::uint32_t n) { return (n + 3u) & ~3u; }

// The frame of a billboard before the particle's own rotation.
struct BillboardFrame
{
    Vector3f r, u, f;
};

BillboardFrame RotateFrame(const BillboardFrame& frame, float alpha, float beta, float gamma, bool rotation3D)
{
    // Most particles are not turned: no trigonometry for them.
    if (gamma == 0.0f && (!rotation3D || (alpha == 0.0f && beta == 0.0f)))
        return frame;
    // Gamma turns the quad within its own plane: at a quarter turn r becomes -u and u becomes r,
    // so the right edge swings down. The flat form below is the 3D product with alpha and beta at
    // zero.
    const float cg = std::cos(gamma), sg = std::sin(gamma);
    if (!rotation3D)
        return {Sub(Scale(frame.r, cg), Scale(frame.u, sg)), Add(Scale(frame.r, sg), Scale(frame.u, cg)), frame.f};
    const float ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
    BillboardFrame out;
    out.r = Add(Add(Scale(frame.r, cb * cg - sa * sb * sg), Scale(frame.u, -ca * sg)), Scale(frame.f, cb * sa * sg + cg * sb));
    out.u = Add(Add(Scale(frame.r, sa * sb * cg + cb * sg), Scale(frame.u, ca * cg)), Scale(frame.f, sb * sg - sa * cb * cg));
    out.f = Add(Add(Scale(frame.r, -ca * sb), Scale(frame.u, sa)), Scale(frame.f, ca * cb));
    return out;
}

// The general kernel's frame, once per run.
BillboardFrame GeneralFrame(const GeometryJobParams& params, std::int32_t alignment)
{
    // Alignments that are neither world nor local fall to the camera's axes. That includes facing
    // shadow casters, which ChooseQuadKernel sends to the general kernel.
    const Vector3f& s = params.systemScale;
    switch (alignment)
    {
        case kParticleAlignWorld:
            return {Mul(Vector3f(1, 0, 0), s), Mul(Vector3f(0, 1, 0), s), Mul(Vector3f(0, 0, 1), s)};
        case kParticleAlignLocal:
            // With this flag the axes take their length from the matrix columns and systemScale is
            // left out, whereas the rotation below gives directions only and needs the scale
            // multiplied in.
            if ((params.flags & kParticleGeometryLocalUnscaled) != 0)
                return {Column(params.particleToWorld, 0), Column(params.particleToWorld, 1), Column(params.particleToWorld, 2)};
            return {Mul(RotateVectorByQuat(params.systemRotation, Vector3f(1, 0, 0)), s),
                    Mul(RotateVectorByQuat(params.systemRotation, Vector3f(0, 1, 0)), s),
                    Mul(RotateVectorByQuat(params.systemRotation, Vector3f(0, 0, 1)), s)};
        default:
            return {Mul(Column(params.cameraToWorld, 0), s), Mul(Column(params.cameraToWorld, 1), s),
                    Mul(Column(params.cameraToWorld, 2), s)};
    }
}

void GridUVs(float f, float tx, float ty, QuadUV (&out)[4])
{
    // Frames run left to right from the top row, while v grows upward. Frame 5 of a 4 by 2 grid:
    // row = floor(1.25) = 1, left = (5 - 4) / 4 = 0.25, bottom = 1 - 0.5 - 0.5 = 0, so corner 0
    // gets (0.25, 0.5) and corner 2 gets (0.5, 0).
    const float row = FloorOf(f * (1.0f / tx));
    const float left = (FloorOf(f) - tx * row) / tx;
    const float bottom = 1.0f - 1.0f / ty - row / ty;
    out[0] = {left, bottom + 1.0f / ty};
    out[1] = {left + 1.0f / tx, bottom + 1.0f / ty};
    out[2] = {left + 1.0f / tx, bottom};
    out[3] = {left, bottom};
}

void NextGridUVs(float f, float tx, float ty, QuadUV (&out)[4])
{
    // The row is found from frame + 1, so the step past a row's end moves down: frame 3 of a 4 by
    // 2 grid gives row 1 and left 0. After frame 7, the last, it gives row 2 and bottom -0.5, one
    // texture height below frame 0; the coordinates are not wrapped here.
    const float row = FloorOf(f / tx + 1.0f / tx);
    const float left = (FloorOf(f) + 1.0f - tx * row) / tx;
    const float bottom = 1.0f - 1.0f / ty - row / ty;
    out[0] = {left, bottom + 1.0f / ty};
    out[1] = {left + 1.0f / tx, bottom + 1.0f / ty};
    out[2] = {left + 1.0f / tx, bottom};
    out[3] = {left, bottom};
}

void SpriteUVs(const SpriteFrameRect& r, QuadUV (&out)[4])
{
    out[0] = {r.uMin, r.vMax};
    out[1] = {r.uMax, r.vMax};
    out[2] = {r.uMax, r.vMin};
    out[3] = {r.uMin, r.vMin};
}

// The table entry of sheet frame number f. A position of exactly 1 (or a
// damaged one) would name an entry past the table: it takes the nearest.
std::size_t SpriteFrameIndex(float f, std::size_t count)
{
    const float n = FloorOf(f);
    // Written as a negated test so that a NaN, for which the comparison is false, lands on entry 0
    // along with zero and negative numbers.
    if (!(n > 0.0f))
        return 0;
    // The table must not be empty, or count - 1 would wrap; QuadSheetLookOf turns sprites on only
    // for a filled table. With 4 entries, 2.7 gives 2 and 4.0 gives 3.
    return n >= float(count) ? count - 1 : std::size_t(n);
}

constexpr QuadUV kDefaultUVs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// What the pipeline's texture step reads of the job.
struct QuadSheetLook
{
    bool sheet = false, sprites = false, custom = false;
    std::uint32_t uvMask = 0;
    float tx = 1.0f, ty = 1.0f;
};

QuadSheetLook QuadSheetLookOf(const ParticleGeometryJob& job, const GeometryScratch& scratch)
{
    // Part of the flags word holds numbers: tiles across in bits 0 to 9, tiles down in bits 10 to
    // 18 and the UV mask in bits 19 to 24. A 4 by 2 grid with mask 1 adds 4 + (2 << 10) + (1 <<
    // 19).
    const std::uint32_t flags = job.params.flags;
    QuadSheetLook look;
    // Both conditions are needed: the flag alone does not ensure that frame positions were
    // allocated, and the kernels read scratch.frames as soon as sheet is set.
    look.sheet = (flags & kParticleGeometrySheetInUse) != 0 && scratch.frames != nullptr;
    look.sprites = look.sheet && job.particles->sheetMode == 1 && !job.particles->spriteFrames.empty();
    look.custom = job.settings.m_UseCustomVertexStreams;
    look.uvMask = (flags >> 19) & 0x3Fu;
    look.tx = float(flags & 0x3FFu);
    look.ty = float((flags >> 10) & 0x1FFu);
    return look;
}

// The blocks of the listed per-particle streams of one kernel run (custom
// streams only); a block always exists then, so that the slots of the
// corner streams mark them as listed.
struct QuadStreamBlocks
{
    StreamSlotTable slots;
    std::uint8_t* block = nullptr;
    QuadStreamBlocks(const ParticleGeometryJob& job, bool rotation3D, const float* frames)
    {
        std::memset(slots.slots, 0, sizeof(slots.slots));
        if (!job.settings.m_UseCustomVertexStreams)
            return;
        const ParticleGeometrySnapshot& p = *job.particles;
        // One packed record per padded particle; the floor of 16 bytes keeps the block non-empty
        // when the listed streams need no per-particle data.
        const size_t blockBytes = std::max<size_t>(16, size_t(p.padded) * job.packedBytes);
        block = static_cast<std::uint8_t*>(AllocateWithLabel(blockBytes, kMemTempJobAlloc, 16));
        std::memset(block, 0, blockBytes);
        WritePackedParticleStreams(job.streams, block, job.packedBytes, rotation3D, job.params.frameCount, p, frames, slots);
    }
    ~QuadStreamBlocks()
    {
        if (block != nullptr)
            FreeWithLabel(block, kMemTempJobAlloc);
    }
    QuadStreamBlocks(const QuadStreamBlocks&) = delete;
    QuadStreamBlocks& operator=(const QuadStreamBlocks&) = delete;
};

// The random flip of the texture corners (a flip in x exchanges corners 0
// and 1 of the tangent's copy, a flip in y reverses the map) and, when
// wanted, the tangent from corner 0 to corner 1 with its sign.
void FlipAndTangent(QuadParticle& q, const Vector3f& flipChance, bool flip, bool tangent, std::uint32_t seed)
{
    // The map says which UV entry a corner takes. A flip in x alone gives 1 0 3 2, a flip in y
    // alone 3 2 1 0, and both together 2 3 0 1.
    q.uvMap[0] = 0, q.uvMap[1] = 1, q.uvMap[2] = 2, q.uvMap[3] = 3;
    q.tangent = Vector3f(0, 0, 0);
    q.tangentSign = -1.0f;
    // The first two corners are read even when no tangent is wanted, so callers must have set them
    // before this call.
    Vector3f tangentFrom = q.corners[0], tangentTo = q.corners[1];
    if (flip)
    {
        // The chance is compared with a number hashed from the particle's seed, so a particle
        // keeps its flip from frame to frame instead of flickering. The two offsets give x and y
        // separate hash inputs.
        const bool flipX = flipChance.x > HashRandom01(seed + 693089735u);
        const bool flipY = flipChance.y > HashRandom01(seed + 13945730u);
        if (flipX)
        {
            q.uvMap[0] = 1, q.uvMap[1] = 0, q.uvMap[2] = 3, q.uvMap[3] = 2;
            std::swap(tangentFrom, tangentTo);
        }
        if (flipY)
            std::reverse(q.uvMap, q.uvMap + 4);
        // One flip mirrors the texture, while two amount to a half turn and keep its handedness:
        // the sign is 1 for exactly one flip, else -1.
        q.tangentSign = flipX != flipY ? 1.0f : -1.0f;
    }
    if (tangent)
        q.tangent = NormalizeOr(Sub(tangentTo, tangentFrom), Vector3f(0, 0, 0));
}

// The corners' UVs of the current and the next sheet frame (frame number
// frame, sprite table entry sprite).
void SheetUVs(QuadParticle& q, const QuadSheetLook& look, const ParticleGeometrySnapshot& p, float frame, std::size_t sprite)
{
    // Both sets start at the full texture and stay there when their mask bit is clear. The next
    // frame is worked out only for custom streams, as the default vertex has room for one UV pair.
    std::copy(kDefaultUVs, kDefaultUVs + 4, q.current);
    std::copy(kDefaultUVs, kDefaultUVs + 4, q.next);
    if (look.sprites)
    {
        if ((look.uvMask & 1u) != 0)
            SpriteUVs(p.spriteFrames[sprite], q.current);
        // The frame after the last sprite is the first.
        const std::size_t next = sprite + 1;
        if ((look.uvMask & 2u) != 0 && look.custom)
            SpriteUVs(p.spriteFrames[next < p.spriteFrames.size() ? next : 0], q.next);
    }
    else if (look.sheet)
    {
        if ((look.uvMask & 1u) != 0)
            GridUVs(frame, look.tx, look.ty, q.current);
        if ((look.uvMask & 2u) != 0 && look.custom)
            NextGridUVs(frame, look.tx, look.ty, q.next);
    }
}

// What the shared pipeline knows of one particle when its corners are
// placed: the world centre, the particle-space velocity, the half sizes
// after the limits (0 for a dead particle), the pivot terms and rotation.
struct QuadCornerInputs
{
    // The half extents obey the on-screen limits, while the full sizes and the pivot terms do not.
    // A placer must pick accordingly: the stretched kernel takes its width from w and the size
    // part of its length from sizeY.
    Vector3f centre;
    Vector3f velocity;
    float w, e;
    float px, py, pz;
    float alpha, beta, gamma;
    float sizeX, sizeY;
};

// The shared quad pipeline over every particle, in sorted order when the
// job sorts; Place sets the four corners and the two normal axes of one.
template<bool kFull, bool kRotation3D, class Place>
void RunQuadKernel(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* out, Place place)
{
    const ParticleGeometrySnapshot& p = *job.particles;
    const GeometryJobParams& params = job.params;
    const ParticleRendererSettings& settings = job.settings;
    const bool custom = settings.m_UseCustomVertexStreams;
    const bool shadow = (params.flags & kParticleGeometryShadowCaster) != 0;
    const float bias = shadow ? settings.m_ShadowBias : 0.0f;
    const Vector3f cameraZ = Column(params.cameraToWorld, 2);
    const Vector3f pivot = kFull ? settings.m_Pivot : Vector3f(0, 0, 0);
    const QuadSheetLook sheetLook = QuadSheetLookOf(job, scratch);
    const bool sheet = sheetLook.sheet, sprites = sheetLook.sprites;
    const bool flip = (params.flags & kParticleGeometryFlip) != 0;
    const QuadStreamBlocks blocks(job, kRotation3D, scratch.frames);
    const StreamSlotTable& slots = blocks.slots;
    std::uint8_t* block = blocks.block;

    const Matrix4x4f& toWorld = params.particleToWorld;
    for (std::uint32_t slot = 0; slot < p.count; ++slot)
    {
        // The low half of a sort record is the particle's storage index and the cast drops the key
        // above it. From here slot is the output position and i the place to read from.
        const std::uint32_t i = scratch.sort != nullptr ? std::uint32_t(scratch.sort[slot]) : slot;
        QuadParticle q;
        q.index = i;
        const Vector3f local(p.position[0][i], p.position[1][i], p.position[2][i]);
        float sizeX = p.size[0][i];
        float sizeY = p.size[1][i];
        q.centre = Add(toWorld.MultiplyPoint3(local), Scale(cameraZ, bias * sizeX));
        // The plane is applied to the untransformed position, so it must be given in particle
        // space.
        const float depth = params.depthPlane.x * local.x + params.depthPlane.y * local.y + params.depthPlane.z * local.z +
                            params.depthPlane.w;
        // Both limits are full sizes that vary linearly with depth. A negative lower limit makes
        // the particle vanish, and a negative upper limit switches the cap off.
        const float minL = depth * params.minSizePerDepth + params.minSizeConstant;
        const float maxL = depth * params.maxSizePerDepth + params.maxSizeConstant;
        float px = pivot.x * sizeX, py = pivot.y * sizeY;
        const float pz = pivot.z * sizeX;
        const float frame = sheet ? scratch.frames[i] * params.frameCount : 0.0f;
        const std::size_t sprite = sprites ? SpriteFrameIndex(frame, p.spriteFrames.size()) : 0;
        if (sprites)
        {
            // Each sprite keeps its own proportions and pivot.
            const SpriteFrameRect& r = p.spriteFrames[sprite];
            // The order matters: the pivot shift uses the size after the sprite's ratio. Size 2
            // with widthRatio 0.5 and pivotX 0.25 gives sizeX 1 and adds 0.25 to px.
            sizeX *= r.widthRatio, sizeY *= r.heightRatio;
            px += sizeX * r.pivotX, py += sizeY * r.pivotY;
        }

        // The larger side is fitted into the limits and both sides take the same ratio, which
        // keeps the proportions. Size 2 by 1 with limits 0 and 1: m = 2, h falls from 1 to 0.5,
        // ratio = 0.25, so w = 0.5 and e = 0.25. The floor of 1e-6 prevents 0 / 0 for a particle
        // without size.
        const float m = std::max(std::max(sizeX, sizeY), 1e-6f);
        float h = minL >= 0.0f ? 0.5f * std::max(m, minL) : 0.0f;
        if (maxL >= 0.0f)
            h = std::min(h, 0.5f * maxL);
        const float ratio = h / m;
        float w = sizeX * ratio, e = sizeY * ratio;
        // Negated so that a NaN age also counts as dead. A dead particle still writes its four
        // vertices, merely without area, so the length of the output depends on the count alone.
        if (!(p.agePercent[i] < 100.0f))
            w = e = 0.0f;

        const Vector3f velocity(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
        // The placer has to run before FlipAndTangent, which reads the corners it sets.
        place(q, QuadCornerInputs{q.centre, velocity, w, e, px, py, pz, kRotation3D ? p.rotation[0][i] : 0.0f,
                                  kRotation3D ? p.rotation[1][i] : 0.0f, p.rotation[2][i], sizeX, sizeY});

        FlipAndTangent(q, settings.m_Flip, flip, flip || custom, p.seed[i]);
        SheetUVs(q, sheetLook, p, frame, sprite);
        q.color = scratch.colors[i];
        const Vector3f worldVelocity = toWorld.MultiplyVector3(velocity);
        out = WriteQuadVertices(out, q, params.bendFactor, custom, slots, block, job.packedBytes, worldVelocity);
    }
}

// The billboard kernels four particles at a time: every per-group value is
// one SSE2 register per component, the frame vectors and constants are
// splatted once per run. Each step keeps the operations and their order of
// the one-particle forms above (exact square roots and divisions), so the
// vertices are the same to the bit.
namespace quadlanes
{
struct Lanes3
{
    __m128 x, y, z;
};

inline __m128 Splat(float v) { return _mm_set1_ps(v); }
inline Lanes3 Splat3(const Vector3f& v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }
// The mask must be all ones or all zeros in each lane, as the SSE comparisons produce; anything
// else would mix the bits of the two values.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline Lanes3 Select3(__m128 mask, const Lanes3& a, const Lanes3& b)
{
    return {Select(mask, a.x, b.x), Select(mask, a.y, b.y), Select(mask, a.z, b.z)};
}
inline Lanes3 Add3(const Lanes3& a, const Lanes3& b) { return {_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)}; }
inline Lanes3 Sub3(const Lanes3& a, const Lanes3& b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
inline Lanes3 Scale3(const Lanes3& a, __m128 s) { return {_mm_mul_ps(a.x, s), _mm_mul_ps(a.y, s), _mm_mul_ps(a.z, s)}; }
inline __m128 Dot3(const Lanes3& a, const Lanes3& b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline Lanes3 Cross3(const Lanes3& a, const Lanes3& b)
{
    return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)), _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
            _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
inline Lanes3 NormalizeOr3(const Lanes3& v, const Lanes3& fallback)
{
    const __m128 sq = Dot3(v, v);
    // A zero vector divides by zero here and leaves infinity or NaN in its lane; the selection
    // below replaces such lanes with the fallback.
    const Lanes3 unit = Scale3(v, _mm_div_ps(Splat(1.0f), _mm_sqrt_ps(sq)));
    const __m128 degenerate = _mm_cmple_ps(sq, Splat(kDegenerate));
    // Degenerate lanes are rare: most groups skip the selection.
    return _mm_movemask_ps(degenerate) == 0 ? unit : Select3(degenerate, fallback, unit);
}

// A 3 x 4 matrix splatted by element, rows first.
struct Matrix3x4Lanes
{
    __m128 m[3][4];
    explicit Matrix3x4Lanes(const Matrix4x4f& matrix)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = _mm_set1_ps(matrix.Get(r, c));
    }
    __m128 Row(int r, const Lanes3& v) const
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[r][0], v.x), _mm_mul_ps(m[r][1], v.y)), _mm_mul_ps(m[r][2], v.z));
    }
    Lanes3 Point(const Lanes3& v) const
    {
        return {_mm_add_ps(Row(0, v), m[0][3]), _mm_add_ps(Row(1, v), m[1][3]), _mm_add_ps(Row(2, v), m[2][3])};
    }
    Lanes3 Vector(const Lanes3& v) const { return {Row(0, v), Row(1, v), Row(2, v)}; }
};

// Four lanes spilled for the steps done one particle at a time.
struct Spilled3
{
    // The aligned stores and loads demand the 16-byte alignment. Single entries may be changed
    // through these arrays, after which Load rebuilds the registers.
    alignas(16) float x[4], y[4], z[4];
    explicit Spilled3(const Lanes3& v)
    {
        _mm_store_ps(x, v.x);
        _mm_store_ps(y, v.y);
        _mm_store_ps(z, v.z);
    }
    Vector3f operator[](int k) const { return Vector3f(x[k], y[k], z[k]); }
    Lanes3 Load() const { return {_mm_load_ps(x), _mm_load_ps(y), _mm_load_ps(z)}; }
};

// Words 4q to 4q + 3 of four vertices records side by side become four
// rows, one per particle.
inline void Transpose(__m128 a, __m128 b, __m128 c, __m128 d, __m128 (&rows)[4])
{
    // After the unpacks ab0 holds a0 b0 a1 b1 and cd0 holds c0 d0 c1 d1. movehl takes the low half
    // of its result from the second operand, hence the swapped order: rows[1] becomes a1 b1 c1 d1.
    const __m128 ab0 = _mm_unpacklo_ps(a, b), cd0 = _mm_unpacklo_ps(c, d);
    const __m128 ab1 = _mm_unpackhi_ps(a, b), cd1 = _mm_unpackhi_ps(c, d);
    rows[0] = _mm_movelh_ps(ab0, cd0);
    rows[1] = _mm_movehl_ps(cd0, ab0);
    rows[2] = _mm_movelh_ps(ab1, cd1);
    rows[3] = _mm_movehl_ps(cd1, ab1);
}

// Nine 4-byte words: position 3, normal 3, colour 1, UV 2. Four corners make 144 bytes, a multiple
// of 16, so an aligned output stays aligned from particle to particle.
constexpr std::uint32_t kDefaultVertexBytes = 36;
constexpr std::uint32_t kDefaultParticleBytes = 4 * kDefaultVertexBytes;

// Four particles' 36-word records of the default layout from their words
// side by side (word w of every particle in words[w]); streamed stores need
// a 16-byte aligned destination.
template<bool kStream>
inline __attribute__((always_inline)) void StoreDefaultRecords(const __m128 (&words)[36], std::uint8_t* to)
{
#pragma GCC unroll 9
    for (int q = 0; q < 9; ++q)
    {
        __m128 rows[4];
        Transpose(words[4 * q], words[4 * q + 1], words[4 * q + 2], words[4 * q + 3], rows);
#pragma GCC unroll 4
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            // Row q of particle k goes to byte 144k + 16q: row 2 of particle 3 is written at 464.
            // A call thus touches 576 bytes, whatever the number of live lanes.
            float* at = reinterpret_cast<float*>(to + k * kDefaultParticleBytes + 16 * std::uint32_t(q));
            if (kStream)
                _mm_stream_ps(at, rows[k]);
            else
                _mm_storeu_ps(at, rows[k]);
        }
    }
}

enum BillboardFrameKind
{
    kGeneralFrame,
    kFacingFrame,
    kVelocityFrame,
};

// The billboard kernels: the shared quad pipeline with the frame of the
// general (once per run), facing or velocity alignment.
template<bool kFull, bool kRotation3D, BillboardFrameKind kFrame>
void RunBillboardLanes(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* out)
{
    const ParticleGeometrySnapshot& p = *job.particles;
    const GeometryJobParams& params = job.params;
    const ParticleRendererSettings& settings = job.settings;
    const bool custom = settings.m_UseCustomVertexStreams;
    const bool shadow = (params.flags & kParticleGeometryShadowCaster) != 0;
    const QuadSheetLook sheetLook = QuadSheetLookOf(job, scratch);
    const bool flip = (params.flags & kParticleGeometryFlip) != 0;
    const QuadStreamBlocks blocks(job, kRotation3D, scratch.frames);

    const std::int32_t alignment = settings.m_RenderAlignment;
    const Vector3f cameraZ = Column(params.cameraToWorld, 2);
    // Without AllowRoll the camera's roll is added to the particles' own rotation, which keeps
    // quads upright when the camera tilts sideways. World, local and velocity frames are not built
    // from the camera's axes and keep a roll of 0.
    float roll = 0.0f;
    if (kFrame == kFacingFrame && !settings.m_AllowRoll)
        roll = CameraRollAngle(params.cameraRotation, cameraZ);
    if (kFrame == kGeneralFrame && !settings.m_AllowRoll && (alignment == kParticleAlignView || alignment == kParticleAlignFacing))
        roll = CameraRollAngle(params.cameraRotation, cameraZ);
    const BillboardFrame general = kFrame == kGeneralFrame ? GeneralFrame(params, alignment) : BillboardFrame{};
    const Lanes3 generalR = Splat3(general.r), generalU = Splat3(general.u), generalF = Splat3(general.f);

    const Matrix3x4Lanes toWorld(params.particleToWorld);
    const Lanes3 cameraZLanes = Splat3(cameraZ);
    const Lanes3 cameraPosition = Splat3(Column(params.cameraToWorld, 3));
    const Lanes3 cameraUp = Splat3(Column(params.cameraToWorld, 1));
    const __m128 scaleX = Splat(params.systemScale.x), scaleY = Splat(params.systemScale.y), scaleZ = Splat(params.systemScale.z);
    // The shadow bias moves shadow casters toward the camera by their size.
    const bool biased = shadow && settings.m_ShadowBias != 0.0f;
    const __m128 bias = Splat(shadow ? settings.m_ShadowBias : 0.0f);
    const Vector4f& plane = params.depthPlane;
    const __m128 planeX = Splat(plane.x), planeY = Splat(plane.y), planeZ = Splat(plane.z), planeW = Splat(plane.w);
    const __m128 minPerDepth = Splat(params.minSizePerDepth), minConstant = Splat(params.minSizeConstant);
    const __m128 maxPerDepth = Splat(params.maxSizePerDepth), maxConstant = Splat(params.maxSizeConstant);
    const Vector3f pivot = kFull ? settings.m_Pivot : Vector3f(0, 0, 0);
    const __m128 pivotX = Splat(pivot.x), pivotY = Splat(pivot.y), pivotZ = Splat(pivot.z);
    const __m128 zero = _mm_setzero_ps(), half = Splat(0.5f), smallest = Splat(1e-6f), dead = Splat(100.0f);
    const __m128 rollLanes = Splat(roll);
    // The face normal and the direction to the corner are mixed with weights that sum to 1: a bend
    // of 0 gives flat normals, larger values round the quad.
    const __m128 bend = Splat(params.bendFactor), keep = Splat(1.0f - params.bendFactor);
    const Lanes3 axisX = Splat3(Vector3f(1, 0, 0)), axisY = Splat3(Vector3f(0, 1, 0)), axisZ = Splat3(Vector3f(0, 0, 1));
    const __m128 signBit = _mm_castsi128_ps(_mm_set1_epi32(std::int32_t(0x80000000u)));
    // Without flips or a sheet every corner keeps its default UV.
    const bool perParticleUVs = flip || sheetLook.sheet;
    // Full groups stream past the caches into an aligned vertex range.
    const bool stream = !custom && (reinterpret_cast<std::uintptr_t>(out) & 15u) == 0;

    // Unturned square quads of a fixed frame share their corner normals
    // (unless the frame itself is too small to give them a direction).
    Lanes3 squareNormals[4];
    // On a square quad corner 0 lies along u - r and corner 1 along u + r whatever the size, so
    // the four normals can be computed once per run. kFull is excluded because a pivot or unequal
    // sides would change those directions.
    const Vector3f diagonals[2] = {Sub(general.u, general.r), Add(general.u, general.r)};
    const bool squareFrame = kFrame == kGeneralFrame && !kFull && Dot(diagonals[0], diagonals[0]) > kDegenerate &&
                             Dot(diagonals[1], diagonals[1]) > kDegenerate;
    {
        const Lanes3 a = NormalizeOr3(Sub3(generalU, generalR), axisX);
        const Lanes3 b = NormalizeOr3(Add3(generalU, generalR), axisY);
        // Corners 2 and 3 lie opposite corners 0 and 1, so they take the same two bent directions
        // subtracted.
        const Lanes3 n = Scale3(Cross3(a, b), keep);
        const Lanes3 bentA = Scale3(a, bend), bentB = Scale3(b, bend);
        squareNormals[0] = Add3(n, bentA), squareNormals[1] = Add3(n, bentB), squareNormals[2] = Sub3(n, bentA), squareNormals[3] = Sub3(n, bentB);
    }

    const std::uint32_t count = p.count;
    const std::uint64_t* sort = scratch.sort;
    for (std::uint32_t first = 0; first < count; first += 4)
    {
        // The last group may be partial: with 6 particles the second group has first = 4 and lanes
        // = 2. Four lanes are still computed, but only the live ones may reach the output.
        const std::uint32_t lanes = std::min(4u, count - first);
        // All four indices are filled even in a partial group. Unsorted, they point into the
        // zeroed padding of the snapshot; sorted, they repeat the last record. Later reads by
        // index therefore stay inside the arrays.
        std::uint32_t index[4];
        for (std::uint32_t k = 0; k < 4; ++k)
            index[k] = sort != nullptr ? std::uint32_t(sort[first + k]) : first + k;
        // The arrays are padded to whole groups, and so are the sort records.
        const auto load = [&](const float* a) {
            return sort != nullptr ? _mm_setr_ps(a[index[0]], a[index[1]], a[index[2]], a[index[3]]) : _mm_loadu_ps(a + first);
        };

        const Lanes3 local{load(p.position[0]), load(p.position[1]), load(p.position[2])};
        __m128 sizeX = load(p.size[0]), sizeY = load(p.size[1]);
        Lanes3 centre = toWorld.Point(local);
        if (biased)
            centre = Add3(centre, Scale3(cameraZLanes, _mm_mul_ps(bias, sizeX)));
        const __m128 depth =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(planeX, local.x), _mm_mul_ps(planeY, local.y)), _mm_mul_ps(planeZ, local.z)), planeW);
        const __m128 minL = _mm_add_ps(_mm_mul_ps(depth, minPerDepth), minConstant);
        const __m128 maxL = _mm_add_ps(_mm_mul_ps(depth, maxPerDepth), maxConstant);
        __m128 px = _mm_mul_ps(pivotX, sizeX), py = _mm_mul_ps(pivotY, sizeY);
        const __m128 pz = _mm_mul_ps(pivotZ, sizeX);

        float frame[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::size_t sprite[4] = {0, 0, 0, 0};
        if (sheetLook.sheet)
            for (int k = 0; k < 4; ++k)
                frame[k] = scratch.frames[index[k]] * params.frameCount;
        if (sheetLook.sprites)
        {
            // Each sprite keeps its own proportions and pivot.
            alignas(16) float sx[4], sy[4], ox[4], oy[4];
            // Sprites differ from lane to lane, so sizes and pivots make a round trip through
            // memory for the table lookup.
            _mm_store_ps(sx, sizeX), _mm_store_ps(sy, sizeY), _mm_store_ps(ox, px), _mm_store_ps(oy, py);
            for (int k = 0; k < 4; ++k)
            {
                sprite[k] = SpriteFrameIndex(frame[k], p.spriteFrames.size());
                const SpriteFrameRect& r = p.spriteFrames[sprite[k]];
                sx[k] *= r.widthRatio, sy[k] *= r.heightRatio;
                ox[k] += sx[k] * r.pivotX, oy[k] += sy[k] * r.pivotY;
            }
            sizeX = _mm_load_ps(sx), sizeY = _mm_load_ps(sy), px = _mm_load_ps(ox), py = _mm_load_ps(oy);
        }

        // Half extents within the on-screen limits; a dead particle
        // collapses onto its pivot point.
        const __m128 m = _mm_max_ps(smallest, _mm_max_ps(sizeY, sizeX));
        __m128 h = _mm_and_ps(_mm_cmpge_ps(minL, zero), _mm_mul_ps(half, _mm_max_ps(minL, m)));
        h = Select(_mm_cmpge_ps(maxL, zero), _mm_min_ps(_mm_mul_ps(half, maxL), h), h);
        const __m128 ratio = _mm_div_ps(h, m);
        const __m128 alive = _mm_cmplt_ps(load(p.agePercent), dead);
        const __m128 w = _mm_and_ps(alive, _mm_mul_ps(sizeX, ratio));
        const __m128 e = _mm_and_ps(alive, _mm_mul_ps(sizeY, ratio));

        Lanes3 right = generalR, up = generalU, forward = generalF;
        if (kFrame == kFacingFrame)
        {
            // The third axis points back at the camera, as the camera's own
            // z axis does: a particle straight ahead gets the view frame.
            const Lanes3 f = NormalizeOr3(Sub3(cameraPosition, centre), axisZ);
            const Lanes3 r = NormalizeOr3(Cross3(cameraUp, f), axisX);
            right = Scale3(r, scaleX), up = Scale3(Cross3(f, r), scaleY), forward = Scale3(f, scaleZ);
        }
        if (kFrame == kVelocityFrame)
        {
            // Velocity is normalised before it goes through the matrix, so a tiny speed is judged
            // by its own length, and again afterwards because the matrix may scale it.
            const Lanes3 n = NormalizeOr3({load(p.velocity[0]), load(p.velocity[1]), load(p.velocity[2])}, axisZ);
            const Lanes3 f = NormalizeOr3(toWorld.Vector(n), axisZ);
            // The right axis is the velocity turned a quarter turn about particle-space z, (-n.y,
            // n.x, 0). Motion along x under an identity matrix gives forward x, right y and up z.
            // Motion along z leaves nothing to turn and falls back to x.
            const Lanes3 r = NormalizeOr3(toWorld.Vector({_mm_xor_ps(n.y, signBit), n.x, zero}), axisX);
            right = Scale3(r, scaleX), up = Scale3(Cross3(f, r), scaleY), forward = Scale3(f, scaleZ);
        }

        // The particle's own turn (and the roll); most particles are not
        // turned, and a group without any skips the trigonometry.
        const __m128 gamma = _mm_add_ps(load(p.rotation[2]), rollLanes);
        __m128 turned = _mm_cmpneq_ps(gamma, zero);
        __m128 alpha = zero, beta = zero;
        if (kRotation3D)
        {
            alpha = load(p.rotation[0]), beta = load(p.rotation[1]);
            turned = _mm_or_ps(turned, _mm_or_ps(_mm_cmpneq_ps(alpha, zero), _mm_cmpneq_ps(beta, zero)));
        }
        if (_mm_movemask_ps(turned) != 0)
        {
            // Sine and cosine are taken one lane at a time on spilled copies. RotateFrame returns
            // unturned lanes unchanged, so one turned particle does not disturb its neighbours.
            Spilled3 r(right), u(up), f(forward);
            alignas(16) float a[4], b[4], g[4];
            _mm_store_ps(a, alpha), _mm_store_ps(b, beta), _mm_store_ps(g, gamma);
            for (int k = 0; k < 4; ++k)
            {
                const BillboardFrame turnedFrame = RotateFrame({r[k], u[k], f[k]}, a[k], b[k], g[k], kRotation3D);
                r.x[k] = turnedFrame.r.x, r.y[k] = turnedFrame.r.y, r.z[k] = turnedFrame.r.z;
                u.x[k] = turnedFrame.u.x, u.y[k] = turnedFrame.u.y, u.z[k] = turnedFrame.u.z;
                f.x[k] = turnedFrame.f.x, f.y[k] = turnedFrame.f.y, f.z[k] = turnedFrame.f.z;
            }
            right = r.Load(), up = u.Load(), forward = f.Load();
        }

        // Corner offsets from the centre: corner 0 upper left, then clockwise.
        Lanes3 offsets[4];
        Lanes3 corners[4];
        if (kFull)
        {
            // With a pivot the rectangle is shifted in its own plane and along forward: half width
            // 1 and px 0.5 put the left edge at -0.5 and the right edge at 1.5. The shift is part
            // of the offsets, which also serve as the normal axes further down.
            const Lanes3 depthOffset = Scale3(forward, pz);
            const __m128 left = _mm_sub_ps(px, w), rightEdge = _mm_add_ps(px, w);
            const __m128 top = _mm_add_ps(py, e), bottom = _mm_sub_ps(py, e);
            offsets[0] = Add3(Add3(Scale3(right, left), Scale3(up, top)), depthOffset);
            offsets[1] = Add3(Add3(Scale3(right, rightEdge), Scale3(up, top)), depthOffset);
            offsets[2] = Add3(Add3(Scale3(right, rightEdge), Scale3(up, bottom)), depthOffset);
            offsets[3] = Add3(Add3(Scale3(right, left), Scale3(up, bottom)), depthOffset);
            for (int j = 0; j < 4; ++j)
                corners[j] = Add3(centre, offsets[j]);
        }
        else
        {
            // Without a pivot the quad is symmetric about its centre: the
            // offsets to corners 2 and 3 are those to 0 and 1 negated.
            const Lanes3 across = Scale3(right, w), along = Scale3(up, e);
            offsets[0] = Sub3(along, across);
            offsets[1] = Add3(across, along);
            offsets[2] = Sub3(across, along);
            offsets[3] = {_mm_xor_ps(offsets[1].x, signBit), _mm_xor_ps(offsets[1].y, signBit), _mm_xor_ps(offsets[1].z, signBit)};
            corners[0] = Add3(centre, offsets[0]);
            corners[1] = Add3(centre, offsets[1]);
            corners[2] = Sub3(centre, offsets[0]);
            corners[3] = Sub3(centre, offsets[1]);
        }

        if (custom)
        {
            // The listed layout goes through the one-particle writer.
            const Spilled3 c(centre), c0(corners[0]), c1(corners[1]), c2(corners[2]), c3(corners[3]), a(offsets[0]), b(offsets[1]);
            // Only live lanes are written, since the writer advances the output directly and a
            // padding lane would add a particle that does not exist.
            for (std::uint32_t k = 0; k < lanes; ++k)
            {
                const std::uint32_t i = index[k];
                QuadParticle q;
                q.index = i;
                q.centre = c[int(k)];
                q.corners[0] = c0[int(k)], q.corners[1] = c1[int(k)], q.corners[2] = c2[int(k)], q.corners[3] = c3[int(k)];
                q.axisA = a[int(k)];
                q.axisB = b[int(k)];
                FlipAndTangent(q, settings.m_Flip, flip, true, p.seed[i]);
                SheetUVs(q, sheetLook, p, frame[k], sprite[k]);
                q.color = scratch.colors[i];
                const Vector3f velocity(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
                out = WriteQuadVertices(out, q, params.bendFactor, true, blocks.slots, blocks.block, job.packedBytes,
                                        params.particleToWorld.MultiplyVector3(velocity));
            }
            continue;
        }

        // The default layout: position, normal, colour, UV per corner.
        Lanes3 normals[4];
        // (Square quads: the simple variant keeps one size; the offsets to
        // corners 0 and 1 then lie along U - R and U + R.)
        const bool square = squareFrame && _mm_movemask_ps(turned) == 0 &&
                            _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(w, zero),
                                                       _mm_and_ps(_mm_cmpgt_ps(Dot3(offsets[0], offsets[0]), Splat(kDegenerate)),
                                                                  _mm_cmpgt_ps(Dot3(offsets[1], offsets[1]), Splat(kDegenerate))))) == 15;
        // The shared normals need four lanes that are unturned and have a real extent. One dead
        // particle sends the whole group to the general path, where NormalizeOr3 replaces its
        // missing directions by x and y.
        if (square)
            for (int j = 0; j < 4; ++j)
                normals[j] = squareNormals[j];
        else
        {
            const Lanes3 a = NormalizeOr3(offsets[0], axisX);
            const Lanes3 b = NormalizeOr3(offsets[1], axisY);
            const Lanes3 n = Scale3(Cross3(a, b), keep);
            const Lanes3 bentA = Scale3(a, bend), bentB = Scale3(b, bend);
            normals[0] = Add3(n, bentA), normals[1] = Add3(n, bentB), normals[2] = Sub3(n, bentA), normals[3] = Sub3(n, bentB);
        }
        // Colours travel as raw bits in float registers: the cast does not convert, and
        // transposing and storing only move the bits.
        const __m128 colors = _mm_castsi128_ps(
            sort != nullptr ? _mm_setr_epi32(std::int32_t(scratch.colors[index[0]]), std::int32_t(scratch.colors[index[1]]),
                                             std::int32_t(scratch.colors[index[2]]), std::int32_t(scratch.colors[index[3]]))
                            : _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch.colors + first)));
        __m128 u[4], v[4];
        if (perParticleUVs)
        {
            alignas(16) float us[4][4], vs[4][4];
            for (int k = 0; k < 4; ++k)
            {
                QuadParticle q;
                // Set because FlipAndTangent copies these two corners; with tangent false nothing
                // is made of them.
                q.corners[0] = q.corners[1] = Vector3f(0, 0, 0);
                FlipAndTangent(q, settings.m_Flip, flip, false, p.seed[index[k]]);
                SheetUVs(q, sheetLook, p, frame[k], sprite[k]);
                for (int j = 0; j < 4; ++j)
                    us[j][k] = q.current[q.uvMap[j]].u, vs[j][k] = q.current[q.uvMap[j]].v;
            }
            for (int j = 0; j < 4; ++j)
                u[j] = _mm_load_ps(us[j]), v[j] = _mm_load_ps(vs[j]);
        }
        else
            for (int j = 0; j < 4; ++j)
                u[j] = Splat(kDefaultUVs[j].u), v[j] = Splat(kDefaultUVs[j].v);

        // Nine words per corner for four particles side by side, turned into
        // each particle's 36 words by nine transposes.
        const __m128 words[36] = {
            corners[0].x, corners[0].y, corners[0].z, normals[0].x, normals[0].y, normals[0].z, colors, u[0], v[0],
            corners[1].x, corners[1].y, corners[1].z, normals[1].x, normals[1].y, normals[1].z, colors, u[1], v[1],
            corners[2].x, corners[2].y, corners[2].z, normals[2].x, normals[2].y, normals[2].z, colors, u[2], v[2],
            corners[3].x, corners[3].y, corners[3].z, normals[3].x, normals[3].y, normals[3].z, colors, u[3], v[3],
        };
        // Four live particles fill exactly the 576 bytes that StoreDefaultRecords writes, so they
        // go straight to the output. The alignment needs no new test, because a full group
        // advances by a multiple of 16.
        if (lanes == 4)
        {
            if (stream)
                StoreDefaultRecords<true>(words, out);
            else
                StoreDefaultRecords<false>(words, out);
        }
        else
        {
            // A partial group written directly would run past the end of the vertex range, so it
            // goes to a buffer first and only the live particles are copied: 2 lanes copy 288 of
            // the 576 bytes.
            alignas(16) std::uint8_t tail[4 * kDefaultParticleBytes];
            StoreDefaultRecords<false>(words, tail);
            std::memcpy(out, tail, size_t(lanes) * kDefaultParticleBytes);
        }
        out += size_t(lanes) * kDefaultParticleBytes;
    }
    // Streamed stores are ordered before the job's end is published.
    if (stream)
        _mm_sfence();
}
} // namespace quadlanes

template<bool kFull, bool kRotation3D>
void RunBillboardKernel(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* out, QuadKernelKind kind)
{
    // Turns the run-time choice into a template constant, so the particle loop carries no run-time
    // test of the frame kind. Kinds other than facing and velocity are treated as general.
    if (kind == QuadKernelKind::Facing)
        quadlanes::RunBillboardLanes<kFull, kRotation3D, quadlanes::kFacingFrame>(job, scratch, out);
    else if (kind == QuadKernelKind::Velocity)
        quadlanes::RunBillboardLanes<kFull, kRotation3D, quadlanes::kVelocityFrame>(job, scratch, out);
    else
        quadlanes::RunBillboardLanes<kFull, kRotation3D, quadlanes::kGeneralFrame>(job, scratch, out);
}

template<bool kFull>
void RunBillboard(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* out, const QuadKernelChoice& choice)
{
    if (choice.rotation3D)
        RunBillboardKernel<kFull, true>(job, scratch, out, choice.kind);
    else
        RunBillboardKernel<kFull, false>(job, scratch, out, choice.kind);
}

// Horizontal and vertical quads: the job's camera-space axis pair turned by
// the particle's rotation plus a quarter of a half turn, brought to the
// world and scaled by the system.
template<bool kFull>
void RunFlatQuadKernel(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* out, bool vertical)
{
    const GeometryJobParams& params = job.params;
    const Matrix4x4f& toWorld = params.cameraToWorld;
    // The axes are in camera space and come from CompleteGeometryJobViewData, which must have run
    // for this view.
    const Vector3f a = params.billboardAxisA, b = params.billboardAxisB, s = params.systemScale;
    RunQuadKernel<kFull, false>(job, scratch, out, [&](QuadParticle& q, const QuadCornerInputs& in) {
        // The added pi / 4 turns the axis pair onto the diagonals, so D1 and D2 point at corners 0
        // and 1 and their negatives at 2 and 3. At gamma 0 with w = e = 0.5 and perpendicular unit
        // axes, d1 = 0.354a + 0.354b, which puts a corner 0.5 from the middle before the system
        // scale.
        const float phi = in.gamma + 0.78539819f;
        const float c = std::cos(phi), sn = std::sin(phi);
        const Vector3f d1 = Add(Scale(a, in.w * c), Scale(b, in.e * sn));
        const Vector3f d2 = Sub(Scale(b, in.e * c), Scale(a, in.w * sn));
        const Vector3f D1 = Mul(s, toWorld.MultiplyVector3(d1));
        const Vector3f D2 = Mul(s, toWorld.MultiplyVector3(d2));
        Vector3f Q(0, 0, 0);
        if (kFull)
        {
            // The pivot turns by gamma itself, without the added pi / 4. At gamma 0 the vertical
            // pivot is (px, py, pz) and the horizontal one (px, pz, py), with y and z exchanged.
            const float c1 = std::cos(in.gamma), s1 = std::sin(in.gamma);
            const Vector3f pivot = vertical ? Vector3f(in.px * c1 + in.py * s1, in.py * c1 - in.px * s1, in.pz)
                                            : Vector3f(in.px, in.pz * c1 - in.py * s1, in.py * c1 + in.pz * s1);
            Q = Mul(s, toWorld.MultiplyVector3(pivot));
        }
        const Vector3f at = Add(in.centre, Q);
        q.corners[0] = Add(at, D1);
        q.corners[1] = Add(at, D2);
        q.corners[2] = Sub(at, D1);
        q.corners[3] = Sub(at, D2);
        q.axisA = D1;
        q.axisB = D2;
    });
}

// Stretched quads: from the head at the particle along its velocity
// relative to the camera, as long as the speed times the velocity scale
// plus the size times the length scale, as wide as the particle.
template<bool kFull>
void RunStretchedKernel(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* out)
{
    const GeometryJobParams& params = job.params;
    const ParticleRendererSettings& settings = job.settings;
    const Matrix4x4f& toWorld = params.cameraToWorld;
    const Matrix4x4f& toCamera = params.worldToCamera;
    const Matrix4x4f& particleToWorld = params.particleToWorld;
    const Vector3f cameraPosition = Column(toWorld, 3);
    const Vector3f s = params.systemScale;
    // In camera space, from the world-space velocity the job keeps: a job
    // run again for the same view must not turn it a second time.
    const Vector3f cameraVelocity = Scale(toCamera.MultiplyVector3(params.cameraVelocity), settings.m_CameraVelocityScale * s.x);
    const float pivotX = kFull ? settings.m_Pivot.x : 0.0f;
    const float pivotY = kFull ? settings.m_Pivot.y : 0.0f;
    RunQuadKernel<kFull, false>(job, scratch, out, [&](QuadParticle& q, const QuadCornerInputs& in) {
        // The camera position is subtracted before the rotation into camera space, so pc is a ray
        // from the eye; the cross product below relies on that.
        const Vector3f pc = toCamera.MultiplyVector3(Sub(in.centre, cameraPosition));
        const Vector3f vc = Sub(toCamera.MultiplyVector3(particleToWorld.MultiplyVector3(in.velocity)), cameraVelocity);
        const float speedSq = Dot(vc, vc);
        // Inverse speed, or 0 for a particle at rest relative to the camera. Head and tail then
        // coincide and the quad has no length.
        const float r = speedSq <= kDegenerate ? 0.0f : 1.0f / std::sqrt(speedSq);
        // k multiplies the velocity vector, so the size term is divided by the speed to add a
        // fixed length. Speed 4, velocity scale 0.5, length scale 2, size 0.25 and a system scale
        // of 1: k = 0.5 + 0.5 / 4 = 0.625, a length of 2.5, which is 4 * 0.5 + 2 * 0.25.
        const float k = settings.m_VelocityScale + settings.m_LengthScale * s.x * in.sizeY * r;
        const Vector3f head = kFull ? Add(pc, Scale(vc, 2.0f * pivotY * s.y * in.sizeY * r)) : pc;
        const Vector3f tail = Sub(head, Scale(vc, k));
        // The cross product of the two eye rays is normal to the plane through the eye and the
        // streak, and its x and y part gives the direction across the streak on screen. A streak
        // pointing straight at the eye has none and gets zero width.
        const Vector3f cross = Cross(head, tail);
        const float acrossSq = cross.x * cross.x + cross.y * cross.y;
        const Vector3f across = acrossSq <= kDegenerate ? Vector3f(0, 0, 0) : Scale(Vector3f(-cross.x, -cross.y, 0), 1.0f / std::sqrt(acrossSq));
        const Vector3f h = Scale(across, in.w);
        const Vector3f shift = Scale(h, 2.0f * pivotX * s.x);
        const Vector3f headWorld = kFull ? Add(toWorld.MultiplyVector3(Add(head, shift)), cameraPosition) : in.centre;
        const Vector3f tailWorld = Add(toWorld.MultiplyVector3(Add(tail, shift)), cameraPosition);
        const Vector3f halfWidth = Mul(s, toWorld.MultiplyVector3(h));
        // The corners run head, tail, tail, head, so the direction from corner 0 to corner 1
        // follows the streak backwards and the texture's u axis runs along its length.
        q.corners[0] = Add(headWorld, halfWidth);
        q.corners[1] = Add(tailWorld, halfWidth);
        q.corners[2] = Sub(tailWorld, halfWidth);
        q.corners[3] = Sub(headWorld, halfWidth);
        q.axisA = halfWidth;
        q.axisB = Sub(tailWorld, headWorld);
    });
}

bool SheetFramesNeeded(const ParticleGeometrySnapshot& p)
{
    // A 1 by 1 grid shows the whole texture and needs no frame positions; sprite mode needs them
    // even then, as they pick the table entry.
    return p.sheetEnabled && (p.tilesX > 1 || p.tilesY > 1 || p.sheetMode == 1);
}

void CopyChannel(float* to, const ParticleStorage& storage, ParticleStorage::FloatChannel channel, std::uint32_t n, float fill)
{
    // A channel that is missing or shorter than n is replaced as a whole by the fill value.
    // Callers pass the unpadded count, so the padding keeps its zeros.
    if (storage.IsPresent(channel) && storage.GetArray(channel).size() >= n)
        std::memcpy(to, storage.Get(channel), size_t(n) * 4);
    else
        std::fill(to, to + n, fill);
}
} // namespace

ParticleGeometrySnapshot* CreateParticleGeometrySnapshot(const ParticleStorage& storage)
{
    // The object is built by placement new in labelled memory, so DestroyParticleGeometrySnapshot
    // has to call the destructor itself and free with the same label.
    void* memory = AllocateWithLabel(sizeof(ParticleGeometrySnapshot), kMemParticles, alignof(ParticleGeometrySnapshot));
    ParticleGeometrySnapshot* p = new (memory) ParticleGeometrySnapshot();
    const std::uint32_t count = std::uint32_t(storage.GetCount());
    // Padding makes each array a whole number of four-value groups, which lets the billboard
    // kernels load the last group in full and keeps the array starts 16-byte aligned.
    const std::uint32_t n = Padded(count);
    p->count = count;
    p->padded = n;
    p->rotation3D = storage.Has(ParticleStorage::kHas3DRotation);
    p->size3D = storage.Has(ParticleStorage::kHas3DSize);
    p->angularVelocity = storage.Has(ParticleStorage::kHasAngularVelocity);
    p->noiseTotal = storage.Has(ParticleStorage::kHasNoiseA);
    p->noiseNow = storage.Has(ParticleStorage::kHasNoiseB);
    p->customData[0] = storage.Has(ParticleStorage::kHasCustomData0);
    p->customData[1] = storage.Has(ParticleStorage::kHasCustomData1);
    // 3 + 3 + 3 + 3 + 3 + 3 position .. size and axis, age, inverse
    // lifetime, sheet, 8 custom, 6 noise, colour and seed.
    const size_t arrays = 18 + 3 + 8 + 6 + 2;
    const size_t stride = size_t(n) * 4;
    std::uint8_t* block = static_cast<std::uint8_t*>(AllocateWithLabel(std::max<size_t>(16, arrays * stride), kMemParticles, 16));
    // The zeros give the padding lanes defined contents, and they remain as the value of arrays
    // that nothing is copied into.
    std::memset(block, 0, std::max<size_t>(16, arrays * stride));
    p->block = block;
    float* at = reinterpret_cast<float*>(block);
    auto take = [&]() {
        float* a = at;
        at += n;
        return a;
    };
    for (int c = 0; c < 3; ++c)
        p->position[c] = take();
    for (int c = 0; c < 3; ++c)
        p->velocity[c] = take();
    for (int c = 0; c < 3; ++c)
        p->rotation[c] = take();
    for (int c = 0; c < 3; ++c)
        p->spin[c] = take();
    for (int c = 0; c < 3; ++c)
        p->size[c] = take();
    for (int c = 0; c < 3; ++c)
        p->axis[c] = take();
    p->agePercent = take();
    p->inverseLifetime = take();
    p->sheetPosition = take();
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c)
            p->custom[s][c] = take();
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 3; ++c)
            p->noise[s][c] = take();
    p->color = reinterpret_cast<std::uint32_t*>(take());
    p->seed = reinterpret_cast<std::uint32_t*>(take());
    if (count == 0)
        return p;

    using S = ParticleStorage;
    for (int c = 0; c < 3; ++c)
    {
        CopyChannel(p->position[c], storage, S::FloatChannel(S::kPositionX + c), count, 0.0f);
        CopyChannel(p->rotation[c], storage, S::FloatChannel(S::kRotationX + c), count, 0.0f);
        CopyChannel(p->spin[c], storage, S::FloatChannel(S::kAngularVelocityX + c), count, 0.0f);
        CopyChannel(p->noise[0][c], storage, S::FloatChannel(S::kNoiseAX + c), count, 0.0f);
        CopyChannel(p->noise[1][c], storage, S::FloatChannel(S::kNoiseBX + c), count, 0.0f);
        // The current size when kept, else the start size; one size per
        // particle repeats x.
        CopyChannel(p->axis[c], storage, S::FloatChannel(S::kAxisX + c), count, c == 1 ? 1.0f : 0.0f);
        const bool current = storage.Has(S::kHasSize);
        // With one size per particle the three arrays repeat the x channel. The shared square
        // normals in RunBillboardLanes depend on x and y being equal in that case.
        const int axis = p->size3D ? c : 0;
        CopyChannel(p->size[c], storage, S::FloatChannel((current ? S::kSizeX : S::kStartSizeX) + axis), count, 1.0f);
        // Velocity plus animated velocity, times the speed multiplier.
        const float* v = storage.Get(S::FloatChannel(S::kVelocityX + c));
        const float* a = storage.IsPresent(S::FloatChannel(S::kAnimatedVelocityX + c)) ? storage.Get(S::FloatChannel(S::kAnimatedVelocityX + c)) : nullptr;
        const float* k = storage.Has(S::kHasSpeedModifier) ? storage.Get(S::kSpeedModifier) : nullptr;
        // An absent channel counts as its neutral value, 0 in the sum and 1 in the factor.
        // Velocity 2, animated velocity 1 and a multiplier of 0.5 give 1.5.
        for (std::uint32_t i = 0; i < count; ++i)
            p->velocity[c][i] = ((v != nullptr ? v[i] : 0.0f) + (a != nullptr ? a[i] : 0.0f)) * (k != nullptr ? k[i] : 1.0f);
    }
    CopyChannel(p->agePercent, storage, S::kAgePercent, count, 0.0f);
    CopyChannel(p->inverseLifetime, storage, S::kInvStartLifetime, count, 0.0f);
    for (int s = 0; s < 2; ++s)
        if (p->customData[s])
            for (int c = 0; c < 4; ++c)
                std::memcpy(p->custom[s][c], const_cast<ParticleStorage&>(storage).GetCustomData(s, c), size_t(count) * 4);
    if (storage.IsPresent(S::kColor))
        std::memcpy(p->color, storage.Get(S::kColor), size_t(count) * 4);
    else
        std::fill(p->color, p->color + count, 0xFFFFFFFFu);
    // Missing seeds stay 0, so the particles then hash to the same numbers and share one flip.
    if (storage.IsPresent(S::kRandomSeed))
        std::memcpy(p->seed, storage.Get(S::kRandomSeed), size_t(count) * 4);
    return p;
}

void DestroyParticleGeometrySnapshot(ParticleGeometrySnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;
    // The block goes first because its address is a member of the snapshot, which ends with the
    // destructor call.
    FreeWithLabel(snapshot->block, kMemParticles);
    snapshot->~ParticleGeometrySnapshot();
    FreeWithLabel(snapshot, kMemParticles);
}

GeometryScratch AllocateGeometryScratch(std::uint32_t count, bool sheetFrames, bool sorting)
{
    GeometryScratch scratch;
    if (count == 0)
        return scratch;
    const std::uint32_t n = Padded(count);
    // Colours come first, then the frames, then the sort records. With 6 particles, n = 8 puts the
    // frames at byte 32 and the records at byte 64; as n is a multiple of 4, the 64-bit records
    // come out aligned.
    scratch.bytes = size_t(sheetFrames ? 12 : 8) * n + (sorting ? size_t(8) * n : 0);
    std::uint8_t* block = static_cast<std::uint8_t*>(AllocateWithLabel(scratch.bytes, kMemTempJobAlloc, 16));
    scratch.block = block;
    scratch.colors = reinterpret_cast<std::uint32_t*>(block);
    size_t next = size_t(4) * n;
    if (sheetFrames)
    {
        scratch.frames = reinterpret_cast<float*>(block + next);
        next += size_t(4) * n;
    }
    if (sorting)
        scratch.sort = reinterpret_cast<std::uint64_t*>(block + next);
    return scratch;
}

void FreeGeometryScratch(GeometryScratch& scratch)
{
    if (scratch.block != nullptr)
        FreeWithLabel(scratch.block, kMemTempJobAlloc);
    scratch = GeometryScratch();
}

void FillQuadIndices(std::uint16_t* out, std::uint32_t indexCount)
{
    // A remainder too small for six indices is left unwritten. Vertex numbers are cut to 16 bits,
    // which covers 16384 quads: the last of them starts at vertex 65532.
    const std::uint32_t quads = indexCount / 6;
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        const std::uint16_t v = std::uint16_t(4 * q);
        std::uint16_t* at = out + 6 * q;
        // Triangles 0 1 2 and 0 2 3 share the diagonal from corner 0 to corner 2, so they rely on
        // the kernels placing the corners in order around the quad.
        at[0] = v, at[1] = std::uint16_t(v + 1), at[2] = std::uint16_t(v + 2);
        at[3] = v, at[4] = std::uint16_t(v + 2), at[5] = std::uint16_t(v + 3);
    }
}

QuadKernelChoice ChooseQuadKernel(const ParticleGeometryJob& job)
{
    QuadKernelChoice choice;
    if (job.meshCount != 0 || job.particles == nullptr)
        return choice;
    const ParticleRendererSettings& s = job.settings;
    const Vector3f& pivot = s.m_Pivot;
    // The simple variant ignores the pivot and assumes equal sides. A pivot longer than about
    // 0.003, separate sizes per axis or sprites with their own proportions therefore call for the
    // full one.
    choice.full = pivot.x * pivot.x + pivot.y * pivot.y + pivot.z * pivot.z > 1e-5f || job.particles->size3D ||
                  (job.particles->sheetEnabled && job.particles->sheetMode == 1);
    switch (s.m_RenderMode)
    {
        case kParticleRenderBillboard:
            choice.rotation3D = job.particles->rotation3D;
            // Facing is kept for passes that are not shadow casting. Facing shadow casters take
            // the general kernel and share the camera's axes instead of each turning toward the
            // camera position.
            if (s.m_RenderAlignment == kParticleAlignVelocity)
                choice.kind = QuadKernelKind::Velocity;
            else if (s.m_RenderAlignment == kParticleAlignFacing && (job.params.flags & kParticleGeometryShadowCaster) == 0)
                choice.kind = QuadKernelKind::Facing;
            else
                choice.kind = QuadKernelKind::General;
            break;
        case kParticleRenderStretched:
            choice.kind = QuadKernelKind::Stretched;
            break;
        case kParticleRenderHorizontal:
            choice.kind = QuadKernelKind::Horizontal;
            break;
        case kParticleRenderVertical:
            choice.kind = QuadKernelKind::Vertical;
            break;
        default:
            break;
    }
    return choice;
}

float CameraRollAngle(const Quaternionf& cameraRotation, const Vector3f& cameraZ)
{
    // nRaw is the world up axis with its part along cameraZ removed, which is the up direction of
    // a camera that looks the same way without roll.
    const Vector3f t = Cross(Vector3f(0, 1, 0), cameraZ);
    const Vector3f nRaw = Cross(cameraZ, t);
    // A camera along the world up axis has no unrolled up direction.
    if (Dot(nRaw, nRaw) <= kDegenerate)
        return 0.0f;
    const Vector3f n = Scale(nRaw, 1.0f / std::sqrt(Dot(nRaw, nRaw)));
    const Vector3f up = RotateVectorByQuat(cameraRotation, Vector3f(0, 1, 0));
    const Vector3f forward = RotateVectorByQuat(cameraRotation, Vector3f(0, 0, 1));
    // Rounding can push the dot product of two unit vectors slightly past 1, and 1 - a * a would
    // then be negative under the square root.
    const float a = std::clamp(Dot(n, up), -1.0f, 1.0f);
    float angle;
    // The arc cosine is built from atan, which needs a nonzero a and yields a negative angle for a
    // negative one; adding pi corrects that. For a = -0.5: atan(-1.732) = -1.047, plus 3.142 gives
    // 2.094, or 120 degrees.
    if (a == 0.0f)
        angle = 1.5707964f;
    else
    {
        angle = std::atan(std::sqrt(1.0f - a * a) / a);
        if (a < 0.0f)
            angle = 3.1415927f + angle;
    }
    // An arc cosine has no sign, so the side to which up leans from n, seen about forward,
    // supplies it. Added to the gamma of a quad in the camera's frame, the signed angle brings its
    // up axis back to n.
    if (Dot(Cross(n, up), forward) < 0.0f)
        angle = -angle;
    return angle;
}

std::uint32_t ParticleSortKeyBits(std::uint64_t record) { return std::uint32_t(record >> 32); }

void SortRecordsDescending(std::uint64_t* first, std::uint64_t* last, std::int64_t budget)
{
    // Only the upper 32 bits are compared, as unsigned integers. For positive floats that is the
    // numeric order, for negative ones it is reversed: the bits of -9 exceed those of -4, so -9
    // comes first here. Records with equal keys have no promised order.
    particlesort::IntroSort(first, last, budget, [](std::uint64_t a, std::uint64_t b) { return std::uint32_t(a >> 32) > std::uint32_t(b >> 32); });
}

void SortRecordsAscending(std::uint64_t* first, std::uint64_t* last, std::int64_t budget)
{
    particlesort::IntroSort(first, last, budget, [](std::uint64_t a, std::uint64_t b) { return std::uint32_t(a >> 32) < std::uint32_t(b >> 32); });
}

void ComputeParticleSortKeys(const GeometryJobParams& params, const ParticleGeometrySnapshot& p, std::uint16_t sortMode,
                             std::uint64_t* records)
{
    const std::uint32_t n = p.count;
    if (n == 0)
        return;
    // The key's bits go unchanged into the upper half and the index into the lower half, so
    // sorting the records carries the particle numbers along without a second array.
    const auto put = [records](std::uint32_t i, float key) { records[i] = std::uint64_t(std::bit_cast<std::uint32_t>(key)) << 32 | i; };
    if (sortMode == 1)
    {
        // The camera in particle space.
        Matrix4x4f c;
        // The product takes particle space to camera space, so its inverse applied to the origin
        // gives the camera's position, and the particles need no transform of their own.
        MultiplyMatrices4x4(params.worldToCamera, params.particleToWorld, c);
        Vector3f camera(0, 0, 0);
        Matrix4x4f inverse;
        if (InvertMatrix4x4Full(c, inverse))
            camera = inverse.MultiplyPoint3(Vector3f(0, 0, 0));
        else
        {
            // A matrix with a zero scale has no inverse. The pseudo-inverse of the 3 by 3 part
            // times the negated translation then gives the point that comes nearest to the
            // camera's origin.
            SimdMatrix3x3f m;
            for (int col = 0; col < 3; ++col)
                m.column[col] = Vector4f(c.Get(0, col), c.Get(1, col), c.Get(2, col), 0.0f);
            const SimdMatrix3x3f pseudo = PseudoInverse3x3(m);
            const Vector3f t(-c.Get(0, 3), -c.Get(1, 3), -c.Get(2, 3));
            for (int row = 0; row < 3; ++row)
                camera[row] = pseudo.Get(row, 0) * t.x + pseudo.Get(row, 1) * t.y + pseudo.Get(row, 2) * t.z;
        }
        if ((params.flags & kParticleGeometryOrthographic) != 0)
        {
            const Vector3f axis = NormalizeOr(Vector3f(c.Get(0, 2), c.Get(1, 2), c.Get(2, 2)), Vector3f(0, 0, 1));
            const float d = params.nearClip - Dot(axis, camera);
            // The cap keeps keys below zero, where the bits grow with the magnitude. A key of 0.5
            // would fall into another bit range; capped, it has the smallest magnitude and still
            // sorts last.
            for (std::uint32_t i = 0; i < n; ++i)
                put(i, std::min(Dot(axis, Vector3f(p.position[0][i], p.position[1][i], p.position[2][i])) + d, -0.000001f));
        }
        else
            for (std::uint32_t i = 0; i < n; ++i)
            {
                // The negated squared distance orders like the distance and saves the square root.
                // Distances 3 and 2 give -9 and -4, and the descending sort puts the farther
                // particle first, as back-to-front blending needs.
                const Vector3f d = Sub(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]), camera);
                put(i, -Dot(d, d));
            }
        SortRecordsDescending(records, records + n, n);
    }
    else
    {
        // The remaining lifetime times 100.
        for (std::uint32_t i = 0; i < n; ++i)
            put(i, std::max(100.0f - p.agePercent[i], 0.0f) / p.inverseLifetime[i]);
        // These keys are not negative, so bit order is numeric order. Age 25 percent with inverse
        // lifetime 0.5 gives 75 / 0.5 = 150. Mode 3 puts the least remaining life first, the other
        // modes handled here the most.
        if (sortMode == 3)
            SortRecordsAscending(records, records + n, n);
        else
            SortRecordsDescending(records, records + n, n);
    }
    // Fills the last group with copies of the final record, since the billboard kernels read four
    // at a time: with 6 particles, entries 6 and 7 repeat entry 5. The buffer must therefore hold
    // the padded count.
    for (std::uint32_t i = n; i % 4 != 0; ++i)
        records[i] = records[n - 1];
}

void CompleteGeometryJobViewData(ParticleGeometryJob& job, GeometryScratch& scratch)
{
    GeometryJobParams& params = job.params;
    const ParticleGeometrySnapshot& p = *job.particles;
    // Results go to the scratch because other jobs may share the snapshot; converting its colours
    // in place would convert them once per job.
    if (scratch.sort != nullptr)
        ComputeParticleSortKeys(params, p, job.settings.m_SortMode, scratch.sort);
    if (scratch.colors != nullptr)
    {
        std::memcpy(scratch.colors, p.color, size_t(p.padded) * 4);
        if ((params.flags & kParticleGeometryLinearColors) != 0)
            for (std::uint32_t i = 0; i < p.count; ++i)
            {
                std::uint8_t c[4];
                std::memcpy(c, &scratch.colors[i], 4);
                // Only the first three bytes are converted and the fourth is left alone. The clamp
                // ensures that the rounded value fits a byte.
                for (int k = 0; k < 3; ++k)
                    c[k] = std::uint8_t(std::lround(std::clamp(GammaToLinearSpace(c[k] / 255.0f), 0.0f, 1.0f) * 255.0f));
                std::memcpy(&scratch.colors[i], c, 4);
            }
    }
    if (scratch.frames != nullptr)
        std::memcpy(scratch.frames, p.sheetPosition, size_t(p.padded) * 4);
    Vector3f a(-1, 0, 0), b(0, 0, 1);
    if (job.settings.m_RenderMode == kParticleRenderVertical)
    {
        const Vector3f forward = params.worldToCamera.MultiplyVector3(Vector3f(0, 0, 1));
        b = Vector3f(0, 1, 0);
        // The second axis is world up and the first is perpendicular to it. When forward is
        // parallel to up there is no such direction, a becomes zero and the quads have no width.
        const Vector3f c = Cross(b, forward);
        a = Dot(c, c) <= kDegenerate ? Vector3f(0, 0, 0) : Scale(c, 1.0f / std::sqrt(Dot(c, c)));
    }
    // Stored in camera space, as RunFlatQuadKernel takes them back through cameraToWorld. They do
    // not depend on their old values, so a repeated run for the same view gives the same result.
    params.billboardAxisA = params.worldToCamera.MultiplyVector3(a);
    params.billboardAxisB = params.worldToCamera.MultiplyVector3(b);
    // The setting is a share of a quarter turn: 1 gives the cosine of 90 degrees, practically 0,
    // for flat normals; 0 gives the strongest bend, 1, or 0.707 for billboards.
    params.bendFactor = std::cos(job.settings.m_NormalDirection * 90.0f * 0.017453292f) *
                        (job.settings.m_RenderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
}

void GenerateParticleGeometry(ParticleGeometryJob& job, std::uint8_t* vertices, std::uint8_t* indices)
{
    if (job.particles == nullptr)
        return;
    if (job.settings.m_RenderMode == kParticleRenderMesh)
    {
        if (job.meshes.count <= 0)
            return;
        const ParticleGeometrySnapshot& p = *job.particles;
        // Frames and sort space are requested only when needed. Later steps test these pointers
        // for null, so the two arguments here decide whether sheets and sorting take part.
        GeometryScratch scratch = AllocateGeometryScratch(p.count, SheetFramesNeeded(p), job.settings.m_SortMode != 0);
        if (p.count != 0)
        {
            CompleteGeometryJobViewData(job, scratch);
            GenerateMeshParticles(job, scratch, vertices, indices);
        }
        FreeGeometryScratch(scratch);
        return;
    }
    // The quad kernels write each corner's position first: a stored custom
    // stream list without it at its head sizes vertices they would overrun,
    // so such a layout draws nothing.
    if (job.streams[0] != kParticleStreamPosition3 || job.stride < 12u)
        return;
    const ParticleGeometrySnapshot& p = *job.particles;
    GeometryScratch scratch = AllocateGeometryScratch(p.count, SheetFramesNeeded(p), job.settings.m_SortMode != 0);
    if (p.count != 0)
    {
        // This has to precede the kernel, which reads the sort order, colours and frames from the
        // scratch and the axes and bend factor from the params.
        CompleteGeometryJobViewData(job, scratch);
        const QuadKernelChoice choice = ChooseQuadKernel(job);
        // The mesh kernels come later: that mode writes nothing yet.
        switch (choice.kind)
        {
            case QuadKernelKind::General:
            case QuadKernelKind::Facing:
            case QuadKernelKind::Velocity:
                if (choice.full)
                    RunBillboard<true>(job, scratch, vertices, choice);
                else
                    RunBillboard<false>(job, scratch, vertices, choice);
                break;
            case QuadKernelKind::Horizontal:
            case QuadKernelKind::Vertical:
                if (choice.full)
                    RunFlatQuadKernel<true>(job, scratch, vertices, choice.kind == QuadKernelKind::Vertical);
                else
                    RunFlatQuadKernel<false>(job, scratch, vertices, choice.kind == QuadKernelKind::Vertical);
                break;
            case QuadKernelKind::Stretched:
                if (choice.full)
                    RunStretchedKernel<true>(job, scratch, vertices);
                else
                    RunStretchedKernel<false>(job, scratch, vertices);
                break;
            default:
                break;
        }
    }
    FreeGeometryScratch(scratch);
}

void ReleaseGeometryJobInputs(ParticleGeometryJob& job)
{
    ParticleGeometrySnapshot* p = job.particles;
    if (p == nullptr)
        return;
    // Cleared before the count is lowered, so a second call for this job stops at the null test
    // and cannot drop the count twice.
    job.particles = nullptr;
    // fetch_add returns the old value, so subtracting 1 gives the count that is left. Acquire and
    // release ordering lets the other users' accesses finish before the last one destroys the
    // snapshot.
    if (p->pendingUsers.fetch_add(-1, std::memory_order_acq_rel) - 1 != 0)
        return;
    DestroyParticleGeometrySnapshot(p);
}

void RunParticleGeometryJob(ParticleGeometryBatch& batch, std::uint32_t index)
{
    GfxDynamicGeometrySubJob& request = batch.requests[index];
    ParticleGeometryJob& job = batch.jobs[index];
    // With index memory alone the request is for quad indices and the particle data is not read.
    // With both, the index memory is passed on only for a nonzero index count, and of the render
    // modes only mesh uses it.
    if (request.vertexData == nullptr && request.indexData != nullptr)
        FillQuadIndices(reinterpret_cast<std::uint16_t*>(request.indexData), request.indexCount);
    else if (request.vertexData != nullptr)
        GenerateParticleGeometry(job, request.vertexData, request.indexCount != 0 ? request.indexData : nullptr);
    // Runs on each path, even when neither buffer was given, because a hold left behind would keep
    // the snapshot alive.
    ReleaseGeometryJobInputs(job);
}
