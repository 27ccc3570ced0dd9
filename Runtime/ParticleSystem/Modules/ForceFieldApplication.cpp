/*
 * Changes the velocities of a range of particles that lie inside one force field's band, leaving
 * their positions alone. A runtime shape number is switched to a template instance, which works
 * out once which effects are active and then takes one of three paths: a four-wide path for
 * constant gravity alone, a four-wide band test with scalar effects, or a fully scalar loop. The
 * scalar loop also finishes what the wide paths leave over. Each path moves a position into the
 * field's frame, tests it, and carries the resulting vectors back to simulation space, so the
 * scalar and four-wide versions of the same arithmetic have to change together.
 */
#include "Runtime/ParticleSystem/Modules/ForceFieldApplication.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemForceFieldParameters.h"

namespace
{
// The random salts of the effects.
enum : std::uint32_t
{
    // Each effect has its own salt, so one particle seed gives separate draws for tilt, direction,
    // gravity and the rest. Changing a salt changes the look of effects that use random curves or
    // tilt, even with the same seeds.
    kFieldTiltZSalt = 0x89375938u,
    kFieldTiltXSalt = 0xEEF627ABu,
    kFieldDirectionSalt = 0x49CA3FC1u,
    kFieldGravitySalt = 0xF04DBBABu,
    kFieldOrbitSpeedSalt = 0xBFB09356u,
    kFieldOrbitAttractionSalt = 0xA12A3ABAu,
    kFieldVectorFieldSpeedSalt = 0x06539BFFu,
    kFieldVectorFieldAttractionSalt = 0x011BBAF4u,
    kFieldDragSalt = 0x653AECF2u,
};

// Cosine from a polynomial in turns.
float ForceFieldCos(float angle)
{
    // Turns the angle into turns and folds it so that c lies in [-0.25, 0.25], where the odd
    // polynomial approximates sin(2*pi*c). An angle of 0 gives c = 0.25 and a result near 1; an
    // angle of pi gives u = 0.5, c = -0.25 and a result near -1.
    const float u = angle * 0.15915494f;
    const float c = 0.25f - std::fabs(u - std::nearbyint(u));
    const float c2 = c * c;
    const float c4 = c2 * c2;
    return c * (6.283185f - 41.34166f * c2 + c4 * (81.60182f - 76.56862f * c2) + 39.657032f * (c4 * c4));
}

float ForceFieldSin(float angle)
{
    // The cosine's polynomial with the input moved back a quarter turn, as sin(a) = cos(a - pi/2).
    // An angle of 0 gives u = -0.25, so c and the result are 0.
    const float u = angle * 0.15915494f - 0.25f;
    const float c = 0.25f - std::fabs(u - std::nearbyint(u));
    const float c2 = c * c;
    const float c4 = c2 * c2;
    return c * (6.283185f - 41.34166f * c2 + c4 * (81.60182f - 76.56862f * c2) + 39.657032f * (c4 * c4));
}

// The field frame turned by a particle's tilt: q = Rx(beta) Rz(alpha) p.
struct ForceFieldTilt
{
    // The defaults are the cosines and sines of two zero angles, so a fresh tilt is the identity.
    // The untilted paths rely on this.
    float ca = 1.0f, sa = 0.0f, cb = 1.0f, sb = 0.0f;

    Vector3f Turn(const Vector3f& p) const
    {
        // t is the y coordinate after the turn about Z, which the turn about X then mixes with z.
        // With ca = 0, sa = 1 and no X turn, (1, 0, 0) becomes (0, 1, 0), and Undo takes it back
        // to (1, 0, 0).
        const float t = p.x * sa + p.y * ca;
        return Vector3f(p.x * ca - p.y * sa, t * cb - p.z * sb, t * sb + p.z * cb);
    }
    // The transpose: undoes Turn.
    Vector3f Undo(const Vector3f& v) const
    {
        // Undo works in the opposite order, first taking back the X turn and then the Z turn. It
        // is an inverse only while each cosine and sine pair belongs to one angle.
        const float wy = v.y * cb + v.z * sb;
        const float wz = -v.y * sb + v.z * cb;
        return Vector3f(v.x * ca + wy * sa, -v.x * sa + wy * ca, wz);
    }
};

Vector3f ForceFieldNormalise(const Vector3f& v)
{
    // The limit is on the squared length, so vectors up to about 1e-15 long become zero instead of
    // being divided by almost nothing. A particle exactly at the centre therefore gets no gravity
    // direction.
    const float l2 = SqrMagnitude(v);
    return l2 <= 1e-30f ? Vector3f(0.0f, 0.0f, 0.0f) : v / std::sqrt(l2);
}

// A voxel index: the scaled coordinate clamped in float, then truncated.
int ForceFieldVoxelIndex(float local, float outerRange, int count)
{
    // Maps [-outerRange, outerRange] onto [0, count]. With a range of 2 and 4 voxels, local 1
    // gives (0.25 + 0.5) * 4 = 3, and local 2 gives 4, which is clamped to 3. The range must not
    // be zero and the count must be positive; the caller checks both.
    float f = (local * 0.5f / outerRange + 0.5f) * float(count);
    const float last = float(count - 1);
    // Written as a negated comparison so that a NaN also ends up at 0. Clamping has to come before
    // the cast, because converting a NaN or an out-of-range float to int is undefined.
    if (!(f >= 0.0f))
        f = 0.0f;
    else if (f > last)
        f = last;
    return int(f);
}

// A curve's value for a particle; a constant needs no random draw.
struct ForceFieldCurve
{
    // Keeps a reference to the curve, so the record it came from must outlive this object. Mode
    // and scalar are read once here, which spares constant curves a lookup and a random draw per
    // particle.
    explicit ForceFieldCurve(const MinMaxCurve& c) : curve(c), constant(c.GetMode() == MinMaxCurveMode::Constant), scalar(c.GetScalar()) {}
    float operator()(float t, std::uint32_t seed, std::uint32_t salt) const
    {
        return constant ? scalar : curve.Evaluate(t, ParticleRandom01(seed, salt));
    }
    const MinMaxCurve& curve;
    bool constant;
    float scalar;
};

// Compiler vector extensions of four lanes: arithmetic works lane by lane, and a comparison gives
// an integer vector with -1 in the lanes where it holds and 0 elsewhere. The masks below are built
// on that.
typedef float ForceFieldFloat4 __attribute__((vector_size(16)));
typedef std::int32_t ForceFieldInt4 __attribute__((vector_size(16)));

ForceFieldFloat4 ForceFieldLoad4(const float* p)
{
    ForceFieldFloat4 v;
    // Copying through memcpy lets p have any float alignment, as the blocks can start at any
    // particle index.
    std::memcpy(&v, p, sizeof(v));
    return v;
}

ForceFieldFloat4 ForceFieldSplat4(float f)
{
    return ForceFieldFloat4{f, f, f, f};
}

ForceFieldFloat4 ForceFieldSelect4(ForceFieldInt4 mask, ForceFieldFloat4 a, ForceFieldFloat4 b)
{
    // Picks a where the mask is set and b elsewhere by mixing raw bits. Each mask lane must be all
    // ones or all zeros, as comparisons produce; any other value would blend the bits of two
    // floats.
    ForceFieldInt4 ai, bi;
    std::memcpy(&ai, &a, sizeof(a));
    std::memcpy(&bi, &b, sizeof(b));
    const ForceFieldInt4 r = (ai & mask) | (bi & ~mask);
    ForceFieldFloat4 out;
    std::memcpy(&out, &r, sizeof(r));
    return out;
}

ForceFieldFloat4 ForceFieldAbs4(ForceFieldFloat4 a)
{
    ForceFieldInt4 bits;
    std::memcpy(&bits, &a, sizeof(a));
    // Clears only the sign bit of each lane, which is the absolute value of a float.
    bits &= 0x7FFFFFFF;
    std::memcpy(&a, &bits, sizeof(a));
    return a;
}

// std::max as it is written: (a < b) ? b : a, NaNs included.
ForceFieldFloat4 ForceFieldMax4(ForceFieldFloat4 a, ForceFieldFloat4 b)
{
    return ForceFieldSelect4(a < b, b, a);
}

ForceFieldFloat4 ForceFieldSqrt4(ForceFieldFloat4 a)
{
    return (ForceFieldFloat4)_mm_sqrt_ps((__m128)a);
}

int ForceFieldMaskBits(ForceFieldInt4 mask)
{
    // Bit k of the result is the top bit of lane k, so a mask with lanes 0 and 2 set gives 5.
    return _mm_movemask_ps((__m128)mask);
}

// A matrix's rotation and translation entries, each in all four lanes:
// taken once per field, so that stores to the velocities (which the compiler
// cannot tell apart from the matrix) do not reload them per block.
struct ForceFieldMatrixLanes
{
    ForceFieldFloat4 e[16];
    explicit ForceFieldMatrixLanes(const Matrix4x4f& m)
    {
        for (int k = 0; k < 16; ++k)
            e[k] = ForceFieldSplat4(m.GetPtr()[k]);
    }
};

// Four particles in a field's frame, each lane as the scalar path computes
// it (same products, same order), with the distance, the gravity direction
// and whether the shape's band holds the particle.
template<ForceFieldShape Shape>
struct ForceFieldLanes
{
    ForceFieldFloat4 qx, qy, qz, d, gx, gy, gz;
    ForceFieldInt4 inside;

    ForceFieldLanes(const ForceFieldMatrixLanes& m, const float* px, const float* py, const float* pz, float halfLength, float inner,
                    float outer)
    {
        const ForceFieldFloat4 x = ForceFieldLoad4(px), y = ForceFieldLoad4(py), z = ForceFieldLoad4(pz);
        const ForceFieldFloat4* e = m.e;
        // The entries are column-major: e[0], e[4] and e[8] multiply x, y and z for the first
        // coordinate, and e[12] is its translation. The bottom row is never read and nothing is
        // divided by w, so the matrix is taken to be affine.
        qx = e[0] * x + e[4] * y + e[8] * z + e[12];
        qy = e[1] * x + e[5] * y + e[9] * z + e[13];
        qz = e[2] * x + e[6] * y + e[10] * z + e[14];
        ForceFieldInt4 admits;
        if constexpr (Shape == kForceFieldSphere || Shape == kForceFieldHemisphere)
        {
            d = ForceFieldSqrt4(qx * qx + qy * qy + qz * qz);
            gx = qx;
            gy = qy;
            gz = qz;
            if constexpr (Shape == kForceFieldSphere)
                admits = ForceFieldInt4{-1, -1, -1, -1};
            else
                admits = ~(qy < ForceFieldSplat4(0.0f));
        }
        else if constexpr (Shape == kForceFieldCylinder)
        {
            // A cylinder measures distance from its Y axis, and its gravity direction has no y
            // part, so the pull runs straight towards the axis. The end caps are a strict test: a
            // particle at exactly halfLength is outside.
            d = ForceFieldSqrt4(qx * qx + qz * qz);
            gx = qx;
            gy = ForceFieldSplat4(0.0f);
            gz = qz;
            admits = ForceFieldAbs4(qy) < ForceFieldSplat4(halfLength);
        }
        else
        {
            // A box takes the largest absolute coordinate as its distance, so the band is a cubic
            // shell. A particle at (1, -3, 2) has distance 3.
            d = ForceFieldMax4(ForceFieldAbs4(qx), ForceFieldMax4(ForceFieldAbs4(qy), ForceFieldAbs4(qz)));
            gx = qx;
            gy = qy;
            gz = qz;
            admits = ForceFieldInt4{-1, -1, -1, -1};
        }
        // Both ends of the band are included. A NaN distance fails both comparisons and leaves its
        // lane outside, matching the scalar loop.
        inside = admits & (ForceFieldSplat4(inner) <= d) & (d <= ForceFieldSplat4(outer));
    }
};

template<ForceFieldShape Shape>
bool ForceFieldDistance(const Vector3f& q, float halfLength, float& d, Vector3f& g)
{
    // Scalar twin of ForceFieldLanes, working on a position already in the field's frame. The
    // result says only whether the hemisphere's base or the cylinder's caps admit the point; the
    // caller tests d against the band.
    if constexpr (Shape == kForceFieldSphere || Shape == kForceFieldHemisphere)
    {
        d = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        g = q;
        return Shape == kForceFieldSphere || !(q.y < 0.0f);
    }
    else if constexpr (Shape == kForceFieldCylinder)
    {
        d = std::sqrt(q.x * q.x + q.z * q.z);
        g = Vector3f(q.x, 0.0f, q.z);
        return std::fabs(q.y) < halfLength;
    }
    else
    {
        d = std::max(std::fabs(q.x), std::max(std::fabs(q.y), std::fabs(q.z)));
        g = q;
        return true;
    }
}
// The body of ForceFieldApply, kept inside this file: its per-particle
// lambda holds this file's own types.
template<ForceFieldShape Shape>
void ForceFieldApplyHere(ParticleStorage& storage, size_t first, size_t end, const Matrix4x4f& simToField,
                         const Matrix4x4f& fieldToSim, const ParticleSystemForceFieldParameters& record, const float* steps,
                         float multiplier)
{
    // A zero outer range would be a divisor in the voxel lookup, and with a zero multiplier every
    // effect below adds nothing, so both cases leave early.
    const float outer = record.outerRange;
    if (outer == 0.0f || multiplier == 0.0f)
        return;
    const float inner = record.innerRange;
    const float band = outer - inner;
    // Gravity changes direction at this distance. With inner 1, outer 5 and a fraction of 0.25 it
    // is 2: for a positive gravity, particles from 2 outwards are pulled in and nearer ones are
    // pushed out.
    const float focus = inner + record.gravityFlipFraction * band;
    // randomTilt counts in turns and gives the full width of the random angle: 0.5 becomes pi, and
    // the draw later spreads it over -pi/2 to pi/2. Element 1 drives the turn about Z and element
    // 0 the turn about X.
    const float tiltZ = 6.2831855f * record.randomTilt[1];
    const float tiltX = 6.2831855f * record.randomTilt[0];
    const bool tilting = tiltZ > 1e-6f || tiltX > 1e-6f;
    const float halfLength = record.length * 0.5f;

    // These flags look at GetScalar() whatever the mode of a curve, so a zero scalar turns its
    // effect off for the whole range.
    const bool directional = record.directionX.GetScalar() != 0.0f || record.directionY.GetScalar() != 0.0f ||
                             record.directionZ.GetScalar() != 0.0f;
    const bool gravity = record.gravity.GetScalar() != 0.0f;
    const bool orbit = record.orbitSpeed.GetScalar() != 0.0f && record.orbitAttraction.GetScalar() != 0.0f;
    // The speed is not tested here, because a vector field with zero speed and a positive
    // attraction still slows particles down. The size checks guard the voxel index, whose clamp
    // needs at least one voxel on each axis.
    const bool vectorField = !record.voxels.empty() && record.voxelWidth > 0 && record.voxelHeight > 0 &&
                             record.voxelDepth > 0 && record.vectorFieldAttraction.GetScalar() > 0.0f;
    const bool drag = record.drag.GetScalar() != 0.0f;

    const ForceFieldCurve gravityCurve(record.gravity), orbitSpeedCurve(record.orbitSpeed),
        orbitAttractionCurve(record.orbitAttraction), vectorSpeedCurve(record.vectorFieldSpeed),
        vectorAttractionCurve(record.vectorFieldAttraction), dragCurve(record.drag);
    const float* px = storage.Get(ParticleStorage::kPositionX);
    const float* py = storage.Get(ParticleStorage::kPositionY);
    const float* pz = storage.Get(ParticleStorage::kPositionZ);
    float* vx = storage.Get(ParticleStorage::kVelocityX);
    float* vy = storage.Get(ParticleStorage::kVelocityY);
    float* vz = storage.Get(ParticleStorage::kVelocityZ);
    const float* ax = storage.Get(ParticleStorage::kAnimatedVelocityX);
    const float* ay = storage.Get(ParticleStorage::kAnimatedVelocityY);
    const float* az = storage.Get(ParticleStorage::kAnimatedVelocityZ);
    const std::uint32_t* seeds = storage.Get(ParticleStorage::kRandomSeed);
    const bool hasSize = storage.Has(ParticleStorage::kHasSize);
    const bool size3D = storage.Has(ParticleStorage::kHas3DSize);
    // The animated size is used when the storage has it, otherwise the start size. The +1 and +2
    // below depend on the Y and Z channels following X directly in the enum, for both families.
    const ParticleStorage::FloatChannel sizeChannel = hasSize ? ParticleStorage::kSizeX : ParticleStorage::kStartSizeX;
    const float* sizeX = storage.Get(sizeChannel);
    const float* sizeY = size3D ? storage.Get(ParticleStorage::FloatChannel(sizeChannel + 1)) : nullptr;
    const float* sizeZ = size3D ? storage.Get(ParticleStorage::FloatChannel(sizeChannel + 2)) : nullptr;

    // The effects on one particle whose field-frame position q, distance d
    // and gravity direction g are known and which the band holds.
    const auto applyEffects = [&](size_t i, const Vector3f& q, float d, const Vector3f& g, const ForceFieldTilt& tilt) {
        const std::uint32_t seed = seeds[i];
        const float dt = steps[i];
        // A band of no width has no span to measure across.
        const float t = band <= 1e-6f ? 0.0f : std::max((std::min(d, outer) - inner) / band, 0.0f);
        // The effects run on this local copy in a fixed order and it is stored once at the end.
        // Orbit, vector field and drag depend on the velocity the earlier effects left, so
        // swapping blocks changes the result.
        Vector3f v(vx[i], vy[i], vz[i]);

        if (directional)
        {
            float r[3];
            ParticleRandom01Triple(seed, kFieldDirectionSalt, r);
            const Vector3f f(record.directionX.Evaluate(t, r[0]), record.directionY.Evaluate(t, r[1]),
                             record.directionZ.Evaluate(t, r[2]));
            v += fieldToSim.MultiplyVector3(f) * (dt * multiplier);
        }
        if (gravity)
        {
            // The direction is untilted, taken to simulation space and only then normalised, so
            // scale in fieldToSim cannot alter the strength. It points away from the centre or
            // axis, hence the subtraction below.
            Vector3f n = ForceFieldNormalise(fieldToSim.MultiplyVector3(tilt.Undo(g)));
            if (focus > d)
                n = -n;
            const float G = gravityCurve(t, seed, kFieldGravitySalt) * multiplier;
            v -= n * G;
        }
        if (orbit)
        {
            // (z, 0, -x) is at right angles to (x, 0, z), so it is the tangent of a circle about
            // the field's tilted Y axis. A particle at (1, 0, 0) is sent towards (0, 0, -1).
            const Vector3f u = ForceFieldNormalise(fieldToSim.MultiplyVector3(tilt.Undo(Vector3f(q.z, 0.0f, -q.x))));
            const float S = orbitSpeedCurve(t, seed, kFieldOrbitSpeedSalt) * multiplier;
            const float A = orbitAttractionCurve(t, seed, kFieldOrbitAttractionSalt) * multiplier;
            // Moves the velocity a fraction A of the way to the orbit velocity: 0.5 goes halfway
            // and 1 replaces it entirely.
            v += (u * S - v) * A;
        }
        if (vectorField)
        {
            const int ix = ForceFieldVoxelIndex(q.x, outer, record.voxelWidth);
            const int iy = ForceFieldVoxelIndex(q.y, outer, record.voxelHeight);
            const int iz = ForceFieldVoxelIndex(q.z, outer, record.voxelDepth);
            // Voxels are stored with x running fastest, then y, then z. In a 4 x 4 x 4 volume, (3,
            // 1, 2) gives 3 + 4 * (1 + 4 * 2) = 39. The check that follows covers a voxel array
            // shorter than its stated dimensions.
            const size_t index = size_t(ix) + size_t(record.voxelWidth) * (size_t(iy) + size_t(record.voxelHeight) * size_t(iz));
            if (index < record.voxels.size())
            {
                const ColorRGBAf& voxel = record.voxels[index];
                const Vector3f w = fieldToSim.MultiplyVector3(Vector3f(voxel.r, voxel.g, voxel.b));
                const float S = vectorSpeedCurve(t, seed, kFieldVectorFieldSpeedSalt);
                const float A = vectorAttractionCurve(t, seed, kFieldVectorFieldAttractionSalt) *
                                multiplier;
                v += (w * S - v) * A;
            }
        }
        if (drag)
        {
            const Vector3f animated(ax[i], ay[i], az[i]);
            // Drag acts on the full motion, including the animated velocity that is stored
            // separately. That part is taken off again at the end, so that it is not counted
            // twice.
            const Vector3f total = v + animated;
            const float s = Magnitude(total);
            float size = sizeX[i];
            if (size3D)
                size = std::max(size, std::max(sizeY[i], sizeZ[i]));
            float D = dragCurve(t, seed, kFieldDragSalt);
            if (record.multiplyDragByParticleSize)
                D *= 3.1415927f * (size * 0.5f) * (size * 0.5f);
            if (record.multiplyDragByParticleVelocity)
                D *= s * s;
            // The floor at 0 lets drag stop a particle but never reverse it. With s = 4, a
            // multiplier of 1, dt = 0.5 and D = 2, the speed drops to 3.
            const float slowed = std::max(s - multiplier * dt * D, 0.0f);
            const Vector3f unit = s <= 1e-15f ? Vector3f(0.0f, 0.0f, 0.0f) : total / s;
            v = unit * slowed - animated;
        }
        vx[i] = v.x;
        vy[i] = v.y;
        vz[i] = v.z;
    };

    // Untilted fields take four particles at a time: their frame positions,
    // distances and band tests as vectors, a block wholly outside skipped.
    // A constant gravity alone (the usual attractor) first lists the
    // particles inside the band, a chunk at a time and without a branch per
    // block, then pulls them four at a time; other effects run per particle
    // on the lanes inside.
    const bool gravityOnly = gravity && gravityCurve.constant && !directional && !orbit && !vectorField && !drag;
    size_t i = first;
    const ForceFieldMatrixLanes toField(simToField), toSim(fieldToSim);
    if (!tilting && gravityOnly)
    {
        const ForceFieldFloat4 G = ForceFieldSplat4(gravityCurve.scalar * multiplier);
        constexpr size_t kChunk = 512;
        std::uint32_t listed[kChunk + 4];
        while (i + 4 <= end)
        {
            // Takes up to 512 particles, rounded down to whole blocks of four. A range of 1030
            // runs as 512, 512 and 4, and the last 2 go to the scalar loop at the end.
            const size_t chunkEnd = i + std::min(kChunk, (end - i) & ~size_t(3));
            size_t n = 0;
            for (; i < chunkEnd; i += 4)
            {
                const ForceFieldLanes<Shape> lanes(toField, px + i, py + i, pz + i, halfLength, inner, outer);
                const int bits = ForceFieldMaskBits(lanes.inside);
                for (int lane = 0; lane < 4; ++lane)
                {
                    // Every index is written, but n moves on only for lanes inside, so the next
                    // one overwrites a rejected index. Bits 1010 keep lanes 1 and 3. n never
                    // passes the number of lanes already tested, so writes stay within the chunk.
                    listed[n] = std::uint32_t(i) + std::uint32_t(lane);
                    n += size_t((bits >> lane) & 1);
                }
            }
            for (size_t k = 0; k < n; k += 4)
            {
                // A short last group repeats its last particle: each lane
                // reads before any writes, so the repeats store one value.
                std::uint32_t at[4];
                for (int lane = 0; lane < 4; ++lane)
                    at[lane] = listed[std::min(k + size_t(lane), n - 1)];
                const float gx4[4] = {px[at[0]], px[at[1]], px[at[2]], px[at[3]]};
                const float gy4[4] = {py[at[0]], py[at[1]], py[at[2]], py[at[3]]};
                const float gz4[4] = {pz[at[0]], pz[at[1]], pz[at[2]], pz[at[3]]};
                // The frame position is computed again from the gathered positions, because the
                // first pass keeps only indices. These particles are known to be inside, so the
                // mask is not consulted.
                const ForceFieldLanes<Shape> lanes(toField, gx4, gy4, gz4, halfLength, inner, outer);
                // tilt.Undo with the identity turn, as the scalar path
                // computes it.
                const ForceFieldFloat4 one = ForceFieldSplat4(1.0f), zero = ForceFieldSplat4(0.0f);
                const ForceFieldFloat4 wy = lanes.gy * one + lanes.gz * zero;
                const ForceFieldFloat4 wz = -lanes.gy * zero + lanes.gz * one;
                const ForceFieldFloat4 ux = lanes.gx * one + wy * zero;
                const ForceFieldFloat4 uy = -lanes.gx * zero + wy * one;
                const ForceFieldFloat4 uz = wz;
                const ForceFieldFloat4* e = toSim.e;
                ForceFieldFloat4 nx = e[0] * ux + e[4] * uy + e[8] * uz;
                ForceFieldFloat4 ny = e[1] * ux + e[5] * uy + e[9] * uz;
                ForceFieldFloat4 nz = e[2] * ux + e[6] * uy + e[10] * uz;
                const ForceFieldFloat4 l2 = nx * nx + ny * ny + nz * nz;
                const ForceFieldInt4 none = l2 <= ForceFieldSplat4(1e-30f);
                // Lanes of no length divide by 1 and are zeroed after.
                const ForceFieldFloat4 length = ForceFieldSqrt4(ForceFieldSelect4(none, one, l2));
                nx = ForceFieldSelect4(none, zero, nx / length);
                ny = ForceFieldSelect4(none, zero, ny / length);
                nz = ForceFieldSelect4(none, zero, nz / length);
                // Strictly greater, as in applyEffects: a particle exactly at the focus distance
                // is still pulled inwards.
                const ForceFieldInt4 flip = ForceFieldSplat4(focus) > lanes.d;
                nx = ForceFieldSelect4(flip, -nx, nx);
                ny = ForceFieldSelect4(flip, -ny, ny);
                nz = ForceFieldSelect4(flip, -nz, nz);
                const ForceFieldFloat4 x = {vx[at[0]], vx[at[1]], vx[at[2]], vx[at[3]]};
                const ForceFieldFloat4 y = {vy[at[0]], vy[at[1]], vy[at[2]], vy[at[3]]};
                const ForceFieldFloat4 z = {vz[at[0]], vz[at[1]], vz[at[2]], vz[at[3]]};
                const ForceFieldFloat4 rx = x - nx * G, ry = y - ny * G, rz = z - nz * G;
                for (int lane = 0; lane < 4; ++lane)
                {
                    vx[at[lane]] = rx[lane];
                    vy[at[lane]] = ry[lane];
                    vz[at[lane]] = rz[lane];
                }
            }
        }
    }
    else if (!tilting)
        for (; i + 4 <= end; i += 4)
        {
            const ForceFieldLanes<Shape> lanes(toField, px + i, py + i, pz + i, halfLength, inner, outer);
            const int bits = ForceFieldMaskBits(lanes.inside);
            if (bits == 0)
                continue;
            for (int lane = 0; lane < 4; ++lane)
                if ((bits >> lane) & 1)
                    applyEffects(i + size_t(lane), Vector3f(lanes.qx[lane], lanes.qy[lane], lanes.qz[lane]), lanes.d[lane],
                                 Vector3f(lanes.gx[lane], lanes.gy[lane], lanes.gz[lane]), ForceFieldTilt());
        }
    // Handles every particle of a tilted field, since each needs its own frame, and otherwise the
    // up to three left after the blocks of four.
    for (; i < end; ++i)
    {
        const std::uint32_t seed = seeds[i];
        const Vector3f p = simToField.MultiplyPoint3(Vector3f(px[i], py[i], pz[i]));
        ForceFieldTilt tilt;
        Vector3f q = p;
        if (tilting)
        {
            // Subtracting 0.5 centres the angle on zero. It is drawn from the particle's seed and
            // a fixed salt instead of a running stream, so it does not depend on the order in
            // which particles are visited.
            const float alpha = tiltZ * (ParticleRandom01(seed, kFieldTiltZSalt) - 0.5f);
            const float beta = tiltX * (ParticleRandom01(seed, kFieldTiltXSalt) - 0.5f);
            tilt.ca = ForceFieldCos(alpha);
            tilt.sa = ForceFieldSin(alpha);
            tilt.cb = ForceFieldCos(beta);
            tilt.sb = ForceFieldSin(beta);
            q = tilt.Turn(p);
        }
        float d;
        Vector3f g;
        // Tested after the tilt, because turning the frame changes which points a box, cylinder or
        // hemisphere contains.
        const bool shapeAdmits = ForceFieldDistance<Shape>(q, halfLength, d, g);
        if (!shapeAdmits || !(inner <= d && d <= outer))
            continue;
        applyEffects(i, q, d, g, tilt);
    }
}

} // namespace

template<ForceFieldShape Shape>
void ForceFieldApply(ParticleStorage& storage, size_t first, size_t end, const Matrix4x4f& simToField,
                     const Matrix4x4f& fieldToSim, const ParticleSystemForceFieldParameters& record, const float* steps,
                     float multiplier)
{
    ForceFieldApplyHere<Shape>(storage, first, end, simToField, fieldToSim, record, steps, multiplier);
}

// The template's body lives in this source file, so other files can link only to the instances
// listed here. A new shape needs a line here, a case in the switch below and its own branches in
// the distance code.
template void ForceFieldApply<kForceFieldSphere>(ParticleStorage&, size_t, size_t, const Matrix4x4f&, const Matrix4x4f&,
                                                 const ParticleSystemForceFieldParameters&, const float*, float);
template void ForceFieldApply<kForceFieldHemisphere>(ParticleStorage&, size_t, size_t, const Matrix4x4f&, const Matrix4x4f&,
                                                     const ParticleSystemForceFieldParameters&, const float*, float);
template void ForceFieldApply<kForceFieldCylinder>(ParticleStorage&, size_t, size_t, const Matrix4x4f&, const Matrix4x4f&,
                                                   const ParticleSystemForceFieldParameters&, const float*, float);
template void ForceFieldApply<kForceFieldBox>(ParticleStorage&, size_t, size_t, const Matrix4x4f&, const Matrix4x4f&,
                                              const ParticleSystemForceFieldParameters&, const float*, float);

void ForceFieldApplyShape(int shape, ParticleStorage& storage, size_t first, size_t end, const Matrix4x4f& simToField,
                          const Matrix4x4f& fieldToSim, const ParticleSystemForceFieldParameters& record, const float* steps,
                          float multiplier)
{
    // Turns the runtime shape into a compile-time one, so the per-particle loops carry no shape
    // test.
    switch (shape)
    {
        case kForceFieldSphere:
            ForceFieldApply<kForceFieldSphere>(storage, first, end, simToField, fieldToSim, record, steps, multiplier);
            break;
        case kForceFieldHemisphere:
            ForceFieldApply<kForceFieldHemisphere>(storage, first, end, simToField, fieldToSim, record, steps, multiplier);
            break;
        case kForceFieldCylinder:
            ForceFieldApply<kForceFieldCylinder>(storage, first, end, simToField, fieldToSim, record, steps, multiplier);
            break;
        case kForceFieldBox:
            ForceFieldApply<kForceFieldBox>(storage, first, end, simToField, fieldToSim, record, steps, multiplier);
            break;
        default:
            break;
    }
}
