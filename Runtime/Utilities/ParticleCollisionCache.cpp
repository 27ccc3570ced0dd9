#include "Runtime/Utilities/ParticleCollisionCache.h"

#include <cstring>

void ParticleCollisionCache::Init()
{
    m_Map.Destroy();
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
