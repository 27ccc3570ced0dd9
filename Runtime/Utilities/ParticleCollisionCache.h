#pragma once

// The particle collision module's memory of what it found in the world:
// contacts kept per voxel of space and dominant direction of motion, so
// particles that are not swept this frame can reuse what a neighbour moving
// the same way found. Voxels are four times as tall as they are wide.
//
// Not synchronised: one system's collision update uses its cache on one
// thread at a time.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DenseHashMap.h"

struct ParticleCollisionCacheValue
{
    float first[3];
    float second[3];
    std::int32_t firstInteger;
    std::int32_t secondInteger;
};

class ParticleCollisionCache
{
public:
    // Entries kept at most; a cache that would grow past it starts afresh
    // (a long-running system in a large world would otherwise grow without
    // end).
    static constexpr size_t kMaxEntries = 65536;

    ParticleCollisionCache() { Init(); }

    // An empty map (the shared empty bucket, no allocation).
    void Init();
    // Stores the value under the key of (position, direction); true when
    // stored (a present key gets the new value).
    bool Store(const float position[3], const float direction[3], const float first[3], const float second[3],
               std::int32_t firstInteger, std::int32_t secondInteger, float voxelSize);
    // True and the value when the key is present; else false with the
    // outputs untouched.
    bool Lookup(const float position[3], const float direction[3], float first[3], float second[3], std::int32_t& firstInteger,
                std::int32_t& secondInteger, float voxelSize) const;
    // Empties the cache and gives its buckets back.
    void Clear() { m_Map.Destroy(); }

    size_t size() const { return m_Map.size(); }
    size_t bucket_count() const { return m_Map.bucket_count(); }

    // 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z by the dominant axis; zero and
    // NaN components count as negative.
    static std::uint32_t DirectionIndex(const float direction[3])
    {
        const float ax = std::fabs(direction[0]), ay = std::fabs(direction[1]), az = std::fabs(direction[2]);
        if (ax >= ay && ax >= az)
            return direction[0] > 0.0f ? 0u : 1u;
        if (ay >= az)
            return direction[1] > 0.0f ? 2u : 3u;
        return direction[2] > 0.0f ? 4u : 5u;
    }
    static std::uint64_t ComputeKey(const float position[3], const float direction[3], float voxelSize);

private:
    DenseHashMap<std::uint64_t, ParticleCollisionCacheValue, PrehashedKeyHasher> m_Map;
};
