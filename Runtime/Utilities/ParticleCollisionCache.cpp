#include "Runtime/Utilities/ParticleCollisionCache.h"

#include <algorithm>
#include <cstring>

void ParticleCollisionCache::Init()
{
    Clear();
}

void ParticleCollisionCache::RebuildAbsenceBits()
{
    // Two bits per bucket, at least one word (the bucket count is a power
    // of two).
    const size_t words = std::max<size_t>(m_Map.bucket_count() * 2 / 64, 1);
    m_Absent.resize_uninitialized(words);
    std::fill(m_Absent.begin(), m_Absent.end(), std::uint64_t(0));
    for (const auto& bucket : m_Map)
        Mark(bucket.first);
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
    {
        m_Map.clear();
        std::fill(m_Absent.begin(), m_Absent.end(), std::uint64_t(0));
    }
    const size_t buckets = m_Map.bucket_count();
    const auto inserted = m_Map.Insert(key, value);
    if (!inserted.second)
        inserted.first->second = value;
    if (m_Map.bucket_count() != buckets || m_Absent.empty())
        RebuildAbsenceBits();
    else
        Mark(key);
    return true;
}
