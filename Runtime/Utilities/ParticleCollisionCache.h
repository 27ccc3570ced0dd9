#pragma once

// The particle collision module's memory of what it found in the world:
// contacts kept per voxel of space and dominant direction of motion, so
// particles that are not swept this frame can reuse what a neighbour moving
// the same way found. Voxels are four times as tall as they are wide.
//
// Not synchronised: one system's collision update uses its cache on one
// thread at a time.

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

static_assert(std::endian::native == std::endian::little, "the voxel words are laid out little-endian");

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
                std::int32_t& secondInteger, float voxelSize) const
    {
        const ParticleCollisionCacheValue* value = FindValue(ComputeKey(position, direction, voxelSize));
        if (value == nullptr)
            return false;
        std::memcpy(first, value->first, sizeof(value->first));
        std::memcpy(second, value->second, sizeof(value->second));
        firstInteger = value->firstInteger;
        secondInteger = value->secondInteger;
        return true;
    }
    // The value stored under a key made by ComputeKey or ComputeKeys4, or
    // null.
    const ParticleCollisionCacheValue* FindValue(std::uint64_t key) const
    {
        // Most absent keys are answered without reaching the buckets.
        if (!MayHold(key))
            return nullptr;
        const auto it = m_Map.Find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    // Empties the cache and gives its buckets back.
    void Clear()
    {
        m_Map.Destroy();
        m_Absent.clear_dealloc();
    }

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
    static std::uint64_t ComputeKey(const float position[3], const float direction[3], float voxelSize)
    {
        // The three quotients in one division; the fourth lane is spare.
        const __m128 p = _mm_set_ps(0.0f, position[2], position[1], position[0]);
        const __m128 s = _mm_set_ps(1.0f, voxelSize, 4.0f * voxelSize, voxelSize);
        const __m128i cell = VoxelCoordinates4(_mm_div_ps(p, s));
        // Bytes 0-7 and 4-11 of the three integers as words (the byte order
        // of memory, little-endian here).
        const std::uint64_t first8 = std::uint64_t(_mm_cvtsi128_si64(cell));
        const std::uint64_t last8 = std::uint64_t(_mm_cvtsi128_si64(_mm_srli_si128(cell, 4)));
        return CityHash64Len8to16(first8, last8, 12) ^ std::uint64_t(DirectionIndex(direction));
    }
    // ComputeKey of four positions and directions given by axis (lane k is
    // the k-th position and direction).
    static void ComputeKeys4(const float x[4], const float y[4], const float z[4], const float dx[4], const float dy[4],
                             const float dz[4], float voxelSize, std::uint64_t keys[4])
    {
        alignas(16) std::int32_t cell[4][4];
        KeyInputs4(x, y, z, dx, dy, dz, voxelSize, cell);
        for (int k = 0; k < 4; ++k)
            keys[k] = HashOfCell(cell[0][k], cell[1][k], cell[2][k], cell[3][k]);
    }

    // The last voxel and direction FindValues4 looked up, and its answer;
    // good while the cache is not changed.
    struct RecentLookup
    {
        std::int32_t cell[3] = {0, 0, 0};
        // None before the first look-up.
        std::int32_t direction = kNoDirection;
        const ParticleCollisionCacheValue* value = nullptr;
    };
    // FindValue of the first lanes of the four keys ComputeKeys4 makes. A
    // lane in the voxel and direction of the one before (or of the last one
    // recent holds) takes its answer without hashing and probing again:
    // neighbouring particles often share a voxel.
    void FindValues4(const float x[4], const float y[4], const float z[4], const float dx[4], const float dy[4], const float dz[4],
                     float voxelSize, size_t lanes, const ParticleCollisionCacheValue* values[4], RecentLookup& recent) const
    {
        alignas(16) std::int32_t cell[4][4];
        const int repeats = KeyInputs4(x, y, z, dx, dy, dz, voxelSize, cell, &recent);
        const int used = (1 << lanes) - 1;
        const ParticleCollisionCacheValue* value = recent.value;
        if ((repeats & used) != used)
            for (size_t k = 0; k < lanes; ++k)
            {
                if ((repeats & (1 << k)) == 0)
                    value = FindValue(HashOfCell(cell[0][k], cell[1][k], cell[2][k], cell[3][k]));
                values[k] = value;
            }
        else
            for (size_t k = 0; k < lanes; ++k)
                values[k] = value;
        const size_t last = lanes - 1;
        recent.cell[0] = cell[0][last];
        recent.cell[1] = cell[1][last];
        recent.cell[2] = cell[2][last];
        recent.direction = cell[3][last];
        recent.value = value;
    }

private:
    static constexpr std::int32_t kNoDirection = 6;

    // The key of a voxel and direction index: the voxel's words (x, y) and
    // (y, z), as ComputeKey reads them.
    static std::uint64_t HashOfCell(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t direction)
    {
        const std::uint64_t first8 = std::uint64_t(std::uint32_t(x)) | (std::uint64_t(std::uint32_t(y)) << 32);
        const std::uint64_t last8 = std::uint64_t(std::uint32_t(y)) | (std::uint64_t(std::uint32_t(z)) << 32);
        return CityHash64Len8to16(first8, last8, 12) ^ std::uint64_t(std::uint32_t(direction));
    }
    // v / s by lane. For a power of two s whose reciprocal is a normal
    // number the product with the reciprocal: both are the rounding of the
    // same real number.
    static __m128 Quotients4(__m128 v, float s)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(s);
        const std::uint32_t exponent = bits >> 23;
        if ((bits & 0x7FFFFFu) == 0 && exponent >= 1 && exponent <= 253)
            return _mm_mul_ps(v, _mm_set1_ps(std::bit_cast<float>((254u - exponent) << 23)));
        return _mm_div_ps(v, _mm_set1_ps(s));
    }
    // The voxels (rows x, y, z) and direction indices (row 3) of four
    // positions and directions. With recent, the lanes whose voxel and
    // direction are those of the lane before (lane 0: of recent) as bits.
    static int KeyInputs4(const float x[4], const float y[4], const float z[4], const float dx[4], const float dy[4], const float dz[4],
                          float voxelSize, std::int32_t cell[4][4], const RecentLookup* recent = nullptr)
    {
        const __m128i cx = VoxelCoordinates4(Quotients4(_mm_loadu_ps(x), voxelSize));
        const __m128i cy = VoxelCoordinates4(Quotients4(_mm_loadu_ps(y), 4.0f * voxelSize));
        const __m128i cz = VoxelCoordinates4(Quotients4(_mm_loadu_ps(z), voxelSize));
        const __m128i d = DirectionIndices4(_mm_loadu_ps(dx), _mm_loadu_ps(dy), _mm_loadu_ps(dz));
        _mm_store_si128(reinterpret_cast<__m128i*>(cell[0]), cx);
        _mm_store_si128(reinterpret_cast<__m128i*>(cell[1]), cy);
        _mm_store_si128(reinterpret_cast<__m128i*>(cell[2]), cz);
        _mm_store_si128(reinterpret_cast<__m128i*>(cell[3]), d);
        if (recent == nullptr)
            return 0;
        // Each lane beside the one before it.
        const auto before = [](__m128i v, std::int32_t first) { return _mm_or_si128(_mm_slli_si128(v, 4), _mm_cvtsi32_si128(first)); };
        const __m128i same = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi32(cx, before(cx, recent->cell[0])), _mm_cmpeq_epi32(cy, before(cy, recent->cell[1]))),
            _mm_and_si128(_mm_cmpeq_epi32(cz, before(cz, recent->cell[2])), _mm_cmpeq_epi32(d, before(d, recent->direction))));
        return _mm_movemask_ps(_mm_castsi128_ps(same));
    }
    // DirectionIndex of four directions, lane by lane its comparisons.
    static __m128i DirectionIndices4(__m128 dx, __m128 dy, __m128 dz)
    {
        const __m128 sign = _mm_set1_ps(-0.0f);
        const __m128 ax = _mm_andnot_ps(sign, dx), ay = _mm_andnot_ps(sign, dy), az = _mm_andnot_ps(sign, dz);
        const __m128 onX = _mm_and_ps(_mm_cmpge_ps(ax, ay), _mm_cmpge_ps(ax, az));
        const __m128 onY = _mm_andnot_ps(onX, _mm_cmpge_ps(ay, az));
        const __m128 onZ = _mm_andnot_ps(_mm_or_ps(onX, onY), _mm_castsi128_ps(_mm_set1_epi32(-1)));
        const __m128 positive = _mm_or_ps(_mm_or_ps(_mm_and_ps(onX, _mm_cmpgt_ps(dx, _mm_setzero_ps())),
                                                    _mm_and_ps(onY, _mm_cmpgt_ps(dy, _mm_setzero_ps()))),
                                          _mm_and_ps(onZ, _mm_cmpgt_ps(dz, _mm_setzero_ps())));
        // 0 on X, 2 on Y, 4 on Z, one more when not positive.
        const __m128i axis = _mm_or_si128(_mm_and_si128(_mm_castps_si128(onY), _mm_set1_epi32(2)),
                                          _mm_and_si128(_mm_castps_si128(onZ), _mm_set1_epi32(4)));
        return _mm_add_epi32(axis, _mm_andnot_si128(_mm_castps_si128(positive), _mm_set1_epi32(1)));
    }

    // floor(v) as signed 32-bit integers, four lanes; beyond the 32-bit
    // range (and NaN) the outermost voxel instead of an overflow: at or
    // above 2^31 INT32_MAX, below -2^31 and NaN INT32_MIN.
    static __m128i VoxelCoordinates4(__m128 v)
    {
        const __m128 low = _mm_set1_ps(-2147483648.0f);
        const __m128 high = _mm_set1_ps(2147483648.0f);
        // Truncation is exact inside the range; a negative fraction was
        // rounded up and takes one off.
        const __m128i truncated = _mm_cvttps_epi32(v);
        const __m128i floored = _mm_add_epi32(truncated, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(truncated), v)));
        const __m128i inside = _mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(v, low), _mm_cmplt_ps(v, high)));
        const __m128i outside = _mm_xor_si128(_mm_set1_epi32(INT32_MIN), _mm_castps_si128(_mm_cmpge_ps(v, high)));
        return _mm_or_si128(_mm_and_si128(inside, floored), _mm_andnot_si128(inside, outside));
    }

    // A bit per slot of the key's low word (the map hashes the high one),
    // two slots per bucket, set for every stored key: a clear bit means
    // absent. Rebuilt when the map grows, emptied with it.
    bool MayHold(std::uint64_t key) const
    {
        if (m_Absent.empty())
            return false;
        const size_t bit = size_t(key) & (m_Absent.size() * 64 - 1);
        return ((m_Absent[bit >> 6] >> (bit & 63)) & 1u) != 0;
    }
    void Mark(std::uint64_t key)
    {
        const size_t bit = size_t(key) & (m_Absent.size() * 64 - 1);
        m_Absent[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }
    void RebuildAbsenceBits();

    DenseHashMap<std::uint64_t, ParticleCollisionCacheValue, PrehashedKeyHasher> m_Map;
    dynamic_array<std::uint64_t> m_Absent{kMemHashMap};
};
