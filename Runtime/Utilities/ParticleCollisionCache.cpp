#include "Runtime/Utilities/ParticleCollisionCache.h"

#include <cmath>
#include <cstring>

#include "Runtime/Utilities/CityHash.h"

namespace
{
// The voxel coordinate; positions beyond the 32-bit range (and NaN) land
// in the outermost voxel instead of overflowing the conversion.
std::int32_t CollisionVoxelCoordinate(float v)
{
    const float f = std::floor(v);
    if (!(f > -2147483648.0f))
        return INT32_MIN;
    if (!(f < 2147483648.0f))
        return INT32_MAX;
    return std::int32_t(f);
}
} // namespace

void ParticleCollisionCache::Init()
{
    m_Map.Destroy();
}

std::uint32_t ParticleCollisionCache::DirectionIndex(const float d[3])
{
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az)
        return d[0] > 0.0f ? 0u : 1u;
    if (ay >= az)
        return d[1] > 0.0f ? 2u : 3u;
    return d[2] > 0.0f ? 4u : 5u;
}

std::uint64_t ParticleCollisionCache::ComputeKey(const float p[3], const float d[3], float s)
{
    const std::int32_t cell[3] = {CollisionVoxelCoordinate(p[0] / s), CollisionVoxelCoordinate(p[1] / (4.0f * s)),
                                  CollisionVoxelCoordinate(p[2] / s)};
    return CityHash64(cell, sizeof(cell)) ^ std::uint64_t(DirectionIndex(d));
}

bool ParticleCollisionCache::Store(const float position[3], const float direction[3], const float first[3], const float second[3],
                                   std::int32_t firstInteger, std::int32_t secondInteger, float voxelSize)
{
    ParticleCollisionCacheValue value;
    std::memcpy(value.first, first, sizeof(value.first));
    std::memcpy(value.second, second, sizeof(value.second));
    value.firstInteger = firstInteger;
    value.secondInteger = secondInteger;
    const std::uint64_t key = ComputeKey(position, direction, voxelSize);
    if (m_Map.size() >= kMaxEntries && m_Map.Find(key) == m_Map.end())
        m_Map.clear();
    const auto inserted = m_Map.Insert(key, value);
    if (!inserted.second)
        inserted.first->second = value;
    return true;
}

bool ParticleCollisionCache::Lookup(const float position[3], const float direction[3], float first[3], float second[3],
                                    std::int32_t& firstInteger, std::int32_t& secondInteger, float voxelSize) const
{
    const auto it = m_Map.Find(ComputeKey(position, direction, voxelSize));
    if (it == m_Map.end())
        return false;
    std::memcpy(first, it->second.first, sizeof(it->second.first));
    std::memcpy(second, it->second.second, sizeof(it->second.second));
    firstInteger = it->second.firstInteger;
    secondInteger = it->second.secondInteger;
    return true;
}
