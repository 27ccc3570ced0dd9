#include "Runtime/ParticleSystem/Modules/ForceFieldApplication.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemForceFieldParameters.h"

namespace
{
// The random salts of the effects.
enum : std::uint32_t
{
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
    const float u = angle * 0.15915494f;
    const float c = 0.25f - std::fabs(u - std::nearbyint(u));
    const float c2 = c * c;
    const float c4 = c2 * c2;
    return c * (6.283185f - 41.34166f * c2 + c4 * (81.60182f - 76.56862f * c2) + 39.657032f * (c4 * c4));
}

float ForceFieldSin(float angle)
{
    const float u = angle * 0.15915494f - 0.25f;
    const float c = 0.25f - std::fabs(u - std::nearbyint(u));
    const float c2 = c * c;
    const float c4 = c2 * c2;
    return c * (6.283185f - 41.34166f * c2 + c4 * (81.60182f - 76.56862f * c2) + 39.657032f * (c4 * c4));
}

// The field frame turned by a particle's tilt: q = Rx(beta) Rz(alpha) p.
struct ForceFieldTilt
{
    float ca = 1.0f, sa = 0.0f, cb = 1.0f, sb = 0.0f;

    Vector3f Turn(const Vector3f& p) const
    {
        const float t = p.x * sa + p.y * ca;
        return Vector3f(p.x * ca - p.y * sa, t * cb - p.z * sb, t * sb + p.z * cb);
    }
    // The transpose: undoes Turn.
    Vector3f Undo(const Vector3f& v) const
    {
        const float wy = v.y * cb + v.z * sb;
        const float wz = -v.y * sb + v.z * cb;
        return Vector3f(v.x * ca + wy * sa, -v.x * sa + wy * ca, wz);
    }
};

Vector3f ForceFieldNormalise(const Vector3f& v)
{
    const float l2 = SqrMagnitude(v);
    return l2 <= 1e-30f ? Vector3f(0.0f, 0.0f, 0.0f) : v / std::sqrt(l2);
}

// A voxel index: the scaled coordinate clamped in float, then truncated.
int ForceFieldVoxelIndex(float local, float outerRange, int count)
{
    float f = (local * 0.5f / outerRange + 0.5f) * float(count);
    const float last = float(count - 1);
    if (!(f >= 0.0f))
        f = 0.0f;
    else if (f > last)
        f = last;
    return int(f);
}

// A curve's value for a particle; a constant needs no random draw.
struct ForceFieldCurve
{
    explicit ForceFieldCurve(const MinMaxCurve& c) : curve(c), constant(c.GetMode() == MinMaxCurveMode::Constant), scalar(c.GetScalar()) {}
    float operator()(float t, std::uint32_t seed, std::uint32_t salt) const
    {
        return constant ? scalar : curve.Evaluate(t, ParticleRandom01(seed, salt));
    }
    const MinMaxCurve& curve;
    bool constant;
    float scalar;
};

template<ForceFieldShape Shape>
bool ForceFieldDistance(const Vector3f& q, float halfLength, float& d, Vector3f& g)
{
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
} // namespace

template<ForceFieldShape Shape>
void ForceFieldApply(ParticleStorage& storage, size_t first, size_t end, const Matrix4x4f& simToField,
                     const Matrix4x4f& fieldToSim, const ParticleSystemForceFieldParameters& record, const float* steps,
                     float multiplier)
{
    const float outer = record.outerRange;
    if (outer == 0.0f || multiplier == 0.0f)
        return;
    const float inner = record.innerRange;
    const float band = outer - inner;
    const float focus = inner + record.gravityFlipFraction * band;
    const float tiltZ = 6.2831855f * record.randomTilt[1];
    const float tiltX = 6.2831855f * record.randomTilt[0];
    const bool tilting = tiltZ > 1e-6f || tiltX > 1e-6f;
    const float halfLength = record.length * 0.5f;

    const bool directional = record.directionX.GetScalar() != 0.0f || record.directionY.GetScalar() != 0.0f ||
                             record.directionZ.GetScalar() != 0.0f;
    const bool gravity = record.gravity.GetScalar() != 0.0f;
    const bool orbit = record.orbitSpeed.GetScalar() != 0.0f && record.orbitAttraction.GetScalar() != 0.0f;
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
    const ParticleStorage::FloatChannel sizeChannel = hasSize ? ParticleStorage::kSizeX : ParticleStorage::kStartSizeX;
    const float* sizeX = storage.Get(sizeChannel);
    const float* sizeY = size3D ? storage.Get(ParticleStorage::FloatChannel(sizeChannel + 1)) : nullptr;
    const float* sizeZ = size3D ? storage.Get(ParticleStorage::FloatChannel(sizeChannel + 2)) : nullptr;

    for (size_t i = first; i < end; ++i)
    {
        const std::uint32_t seed = seeds[i];
        const float dt = steps[i];
        const Vector3f p = simToField.MultiplyPoint3(Vector3f(px[i], py[i], pz[i]));
        ForceFieldTilt tilt;
        Vector3f q = p;
        if (tilting)
        {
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
        const bool shapeAdmits = ForceFieldDistance<Shape>(q, halfLength, d, g);
        if (!shapeAdmits || !(inner <= d && d <= outer))
            continue;
        // A band of no width has no span to measure across.
        const float t = band <= 1e-6f ? 0.0f : std::max((std::min(d, outer) - inner) / band, 0.0f);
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
            Vector3f n = ForceFieldNormalise(fieldToSim.MultiplyVector3(tilt.Undo(g)));
            if (focus > d)
                n = -n;
            const float G = gravityCurve(t, seed, kFieldGravitySalt) * multiplier;
            v -= n * G;
        }
        if (orbit)
        {
            const Vector3f u = ForceFieldNormalise(fieldToSim.MultiplyVector3(tilt.Undo(Vector3f(q.z, 0.0f, -q.x))));
            const float S = orbitSpeedCurve(t, seed, kFieldOrbitSpeedSalt) * multiplier;
            const float A = orbitAttractionCurve(t, seed, kFieldOrbitAttractionSalt) * multiplier;
            v += (u * S - v) * A;
        }
        if (vectorField)
        {
            const int ix = ForceFieldVoxelIndex(q.x, outer, record.voxelWidth);
            const int iy = ForceFieldVoxelIndex(q.y, outer, record.voxelHeight);
            const int iz = ForceFieldVoxelIndex(q.z, outer, record.voxelDepth);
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
            const float slowed = std::max(s - multiplier * dt * D, 0.0f);
            const Vector3f unit = s <= 1e-15f ? Vector3f(0.0f, 0.0f, 0.0f) : total / s;
            v = unit * slowed - animated;
        }
        vx[i] = v.x;
        vy[i] = v.y;
        vz[i] = v.z;
    }
}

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
