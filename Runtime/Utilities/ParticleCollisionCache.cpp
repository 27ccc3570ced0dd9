#include "Runtime/Utilities/ParticleCollisionCache.h"

#include <bit>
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

std::uint64_t ParticleCollisionCache::ComputeKey(const float p[3], const float d[3], float s)
{
    const std::uint32_t cell[3] = {std::uint32_t(CollisionVoxelCoordinate(p[0] / s)),
                                   std::uint32_t(CollisionVoxelCoordinate(p[1] / (4.0f * s))),
                                   std::uint32_t(CollisionVoxelCoordinate(p[2] / s))};
    // The hash of the three integers' 12 bytes: bytes 0-7 and 4-11 as words
    // (the byte order of memory, little-endian here), built in registers.
    static_assert(std::endian::native == std::endian::little, "the voxel words are laid out little-endian");
    const std::uint64_t first8 = std::uint64_t(cell[0]) | (std::uint64_t(cell[1]) << 32);
    const std::uint64_t last8 = std::uint64_t(cell[1]) | (std::uint64_t(cell[2]) << 32);
    return CityHash64Len8to16(first8, last8, sizeof(cell)) ^ std::uint64_t(DirectionIndex(d));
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
