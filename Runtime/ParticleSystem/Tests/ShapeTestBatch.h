#pragma once

// A batch of new particles for the shape tests: n white particles at the
// origin heading nowhere, the arrays padded to whole groups.

#include <cmath>
#include <numbers>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace ShapeTestSupport
{
struct Batch
{
    ParticleStorage ps{kMemParticles};
    ShapeEmission emission;

    explicit Batch(size_t n, size_t first = 0)
    {
        typedef ParticleStorage S;
        ps.SetSize((n + 3) & ~size_t(3));
        for (size_t i = 0; i < ps.GetCount(); ++i)
        {
            for (S::FloatChannel c : {S::kPositionX, S::kPositionY, S::kPositionZ, S::kVelocityX, S::kVelocityY,
                                      S::kVelocityZ, S::kAgePercent})
                ps.Get(c)[i] = 0.0f;
            ps.Get(S::kColor)[i] = 0xFFFFFFFFu;
        }
        emission.particles = &ps;
        emission.count = n;
        emission.first = first;
        emission.n = std::uint32_t(n - first);
    }
    Vector3f Position(size_t i) const
    {
        return Vector3f(ps.Get(ParticleStorage::kPositionX)[i], ps.Get(ParticleStorage::kPositionY)[i],
                        ps.Get(ParticleStorage::kPositionZ)[i]);
    }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(ps.Get(ParticleStorage::kVelocityX)[i], ps.Get(ParticleStorage::kVelocityY)[i],
                        ps.Get(ParticleStorage::kVelocityZ)[i]);
    }
    std::uint32_t Color(size_t i) const { return ps.Get(ParticleStorage::kColor)[i]; }
    bool Killed(size_t i) const { return ps.Get(ParticleStorage::kAgePercent)[i] > 100.0f; }
    // The heading's angle in the xy plane, in degrees from 0 to 360.
    float AngleDegrees(size_t i) const
    {
        const Vector3f v = Velocity(i);
        const float a = std::atan2(v.y, v.x) * 180.0f / std::numbers::pi_v<float>;
        return a < -0.01f ? a + 360.0f : a;
    }
};
}
