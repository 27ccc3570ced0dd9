#pragma once

// The placement of one group, shared by the shape generators and the mesh
// driver: the maps made once per call, the group placed with them.

#include <cmath>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModuleMath.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace ShapePlacementDetail
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kEpsilonSq = 1e-30f;

// Two draws as a uniformly random unit vector.
inline void RandomUnitVectors(ShapeRandom4& random, ShapeF4& x, ShapeF4& y, ShapeF4& z)
{
    const ShapeF4 ua = ShapeDraw4(random);
    z = 2.0f * ShapeDraw4(random) - 1.0f;
    const ShapeF4 rho = ShapeSafeSqrt4(1.0f - z * z);
    const ShapeF4 turns = ua * (kTwoPi * 0.15915494f);
    x = rho * ShapeCosTurns4(turns);
    y = rho * ShapeSinTurns4(turns);
}

// The shape matrix and the emitter rotation, each entry in all four lanes,
// made once per call.
struct PlaceMatrices
{
    ShapeF4 shape[3][3];
    ShapeF4 translation[3];
    ShapeF4 emitter[3][3];
    // Either map may be the identity: the shape unrotated and unscaled,
    // the emitter in local space.
    bool shapeAxes;
    bool emitterAxes;

    PlaceMatrices(const ShapeMatrix& m, const Vector3f er[3])
    {
        const Vector3f axes[3] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
        shapeAxes = m.c[0] == axes[0] && m.c[1] == axes[1] && m.c[2] == axes[2];
        emitterAxes = er[0] == axes[0] && er[1] == axes[1] && er[2] == axes[2];
        for (int column = 0; column < 3; ++column)
            for (int axis = 0; axis < 3; ++axis)
            {
                shape[column][axis] = ShapeSplat4(m.c[column][axis]);
                emitter[column][axis] = ShapeSplat4(er[column][axis]);
            }
        for (int axis = 0; axis < 3; ++axis)
            translation[axis] = ShapeSplat4(m.c[3][axis]);
    }
};

// c0 * x + c1 * y + c2 * z, one axis of the result.
inline ShapeF4 Map(const ShapeF4 c[3][3], int axis, ShapeF4 x, ShapeF4 y, ShapeF4 z)
{
    return c[0][axis] * x + c[1][axis] * y + c[2][axis] * z;
}

// Adds to or sets the particles of one group; past the count nothing.
[[gnu::always_inline]] inline void WriteLanes(float* channel, size_t index, size_t count, ShapeF4 v, bool add)
{
    float lanes[4];
    ShapeStore4(lanes, v);
    if (index + 4 <= count)
    {
        if (add)
            ShapeStore4(channel + index, ShapeLoad4(channel + index) + v);
        else
            ShapeStore4(channel + index, v);
        return;
    }
    for (size_t i = 0; index + i < count; ++i)
        channel[index + i] = add ? channel[index + i] + lanes[i] : lanes[i];
}

// Shape-local p and d of one group into the particles at index; for the
// rotation and axis steps p then holds the placed positions and d the
// directions before the maps.
[[gnu::always_inline]] inline void PlaceGroup(ShapeRandom4& random, const PlaceMatrices& m, ParticleStorage& ps,
                                              size_t index, size_t count, ShapeLanes& p, ShapeLanes& d, float ar,
                                              float as, float ap, std::uint32_t flags)
{
    ShapeF4 dx = ShapeLoad4(d.x), dy = ShapeLoad4(d.y), dz = ShapeLoad4(d.z);
    ShapeF4 px = ShapeLoad4(p.x), py = ShapeLoad4(p.y), pz = ShapeLoad4(p.z);
    ShapeNormalize4(dx, dy, dz, 0.0f, 0.0f, 1.0f);
    if (ar > 0.0f)
    {
        ShapeF4 rx, ry, rz;
        RandomUnitVectors(random, rx, ry, rz);
        dx += (rx - dx) * ar;
        dy += (ry - dy) * ar;
        dz += (rz - dz) * ar;
    }
    if (as > 0.0f)
    {
        // Away from the shape's centre; along z at the centre.
        ShapeF4 nx = px, ny = py, nz = pz;
        ShapeNormalize4(nx, ny, nz, 0.0f, 0.0f, 1.0f);
        dx += (nx - dx) * as;
        dy += (ny - dy) * as;
        dz += (nz - dz) * as;
    }
    if (ap > 0.0f)
    {
        ShapeF4 rx, ry, rz;
        RandomUnitVectors(random, rx, ry, rz);
        px += rx * ap;
        py += ry * ap;
        pz += rz * ap;
    }

    ShapeF4 lx = px, ly = py, lz = pz, vx = dx, vy = dy, vz = dz;
    if (!m.shapeAxes)
    {
        lx = Map(m.shape, 0, px, py, pz);
        ly = Map(m.shape, 1, px, py, pz);
        lz = Map(m.shape, 2, px, py, pz);
        vx = Map(m.shape, 0, dx, dy, dz);
        vy = Map(m.shape, 1, dx, dy, dz);
        vz = Map(m.shape, 2, dx, dy, dz);
    }
    // d is still a unit vector unless a shape map or an amount changed it.
    if (!m.shapeAxes || ar > 0.0f || as > 0.0f)
        ShapeNormalize4(vx, vy, vz, 0.0f, 0.0f, 1.0f);
    lx += m.translation[0];
    ly += m.translation[1];
    lz += m.translation[2];
    ShapeF4 placedX = lx, placedY = ly, placedZ = lz;
    if (!m.emitterAxes)
    {
        placedX = Map(m.emitter, 0, lx, ly, lz);
        placedY = Map(m.emitter, 1, lx, ly, lz);
        placedZ = Map(m.emitter, 2, lx, ly, lz);
        const ShapeF4 wx = Map(m.emitter, 0, vx, vy, vz), wy = Map(m.emitter, 1, vx, vy, vz);
        vz = Map(m.emitter, 2, vx, vy, vz);
        vx = wx;
        vy = wy;
    }
    WriteLanes(ps.Get(ParticleStorage::kPositionX), index, count, placedX, true);
    WriteLanes(ps.Get(ParticleStorage::kPositionY), index, count, placedY, true);
    WriteLanes(ps.Get(ParticleStorage::kPositionZ), index, count, placedZ, true);
    WriteLanes(ps.Get(ParticleStorage::kVelocityX), index, count, vx, false);
    WriteLanes(ps.Get(ParticleStorage::kVelocityY), index, count, vy, false);
    WriteLanes(ps.Get(ParticleStorage::kVelocityZ), index, count, vz, false);
    const bool align = (flags & 1u) != 0 && ps.Has(ParticleStorage::kHas3DRotation);
    const bool axis = (flags & 0x100u) != 0 && ps.Has(ParticleStorage::kHasAxis);
    if (!align && !axis)
        return;
    ShapeStore4(p.x, placedX);
    ShapeStore4(p.y, placedY);
    ShapeStore4(p.z, placedZ);
    ShapeStore4(d.x, dx);
    ShapeStore4(d.y, dy);
    ShapeStore4(d.z, dz);
    for (int i = 0; i < 4 && index + size_t(i) < count; ++i)
    {
        const size_t at = index + size_t(i);
        if (align)
        {
            const float hSq = d.x[i] * d.x[i] + d.z[i] * d.z[i];
            float rx = 0.0f, rz = d.y[i];
            if (hSq > kEpsilonSq)
            {
                const float h = std::sqrt(hSq);
                rx = d.z[i] / h;
                rz = -d.x[i] / h;
            }
            ps.Get(ParticleStorage::kRotationX)[at] += std::atan2(-d.y[i], d.z[i] * rx - d.x[i] * rz);
            ps.Get(ParticleStorage::kRotationY)[at] += std::atan2(-rz, -rx);
        }
        if (axis)
        {
            // Across the direction, else across the position, else up.
            float ax = -d.y[i], ay = d.x[i];
            if (ax * ax + ay * ay <= 0.01f)
            {
                ax = -p.y[i];
                ay = p.x[i];
            }
            const float aSq = ax * ax + ay * ay;
            Vector3f a(0.0f, 1.0f, 0.0f);
            if (aSq > 0.01f)
                a = Vector3f(ax, ay, 0.0f) / std::sqrt(aSq);
            ps.Get(ParticleStorage::kAxisX)[at] = a.x;
            ps.Get(ParticleStorage::kAxisY)[at] = a.y;
            ps.Get(ParticleStorage::kAxisZ)[at] = a.z;
        }
    }
}
}
