#pragma once

// The contact store's index of touching collider pairs: an ordered pair of
// colliders to the index of its record. Callers put the collider with the
// lower instance id first, so (B, A) is a different key from (A, B).
//
// It is the engine's open-addressing map (stored hash tags, deleted markers,
// triangular probing, growth at two thirds, the shared empty table before the
// first insert) with 32-byte buckets keyed by the two pointers and hashed from
// the two instance ids.

#include <cstdint>

#include "Runtime/Utilities/DenseHashMap.h"

class Collider2D;

// The first four rounds of the engine's integer hash of the first id, with
// the second id mixed in at the second round.
inline uint32_t ColliderPairHash(uint32_t a, uint32_t b)
{
    uint32_t h = a + 0x7ED55D16u + (a << 12);
    h = (h ^ 0xC761C23Cu ^ b) ^ (h >> 19);
    h = h + 0x165667B1u + (h << 5);
    h = (h + 0xD3A2646Cu) ^ (h << 9);
    return h;
}

template<class Collider>
struct BasicColliderPair
{
    Collider* first = nullptr;
    Collider* second = nullptr;

    bool operator==(const BasicColliderPair& other) const { return first == other.first && second == other.second; }
};

template<class Collider>
struct BasicColliderPairHasher
{
    uint32_t operator()(const BasicColliderPair<Collider>& pair) const
    {
        return ColliderPairHash(static_cast<uint32_t>(pair.first->GetInstanceID()),
                                static_cast<uint32_t>(pair.second->GetInstanceID()));
    }
};

// Collider is any type with GetInstanceID(); the store uses Collider2D.
template<class Collider>
class BasicColliderPairMap
{
public:
    using Pair = BasicColliderPair<Collider>;
    using Table = DenseHashMap<Pair, int32_t, BasicColliderPairHasher<Collider>>;
    using Bucket = typename Table::Bucket;

    static_assert(sizeof(Bucket) == 32, "a bucket is a tag, two pointers and the value");

    explicit BasicColliderPairMap(MemLabelId label = kMemPhysics2D) : m_Table(label) {}

    // The value of the stored pair, null when it is absent.
    int32_t* Find(const Pair& pair)
    {
        auto it = m_Table.Find(pair);
        return it == m_Table.end() ? nullptr : &it->second;
    }
    // The bucket of the pair, or the end position (one bucket past the last;
    // 32 bytes past the shared empty table of a map that never grew).
    const Bucket* FindBucket(const Pair& pair) const { return m_Table.Find(pair).bucket(); }
    const Bucket* EndBucket() const { return m_Table.end().bucket(); }

    // The stored value, or 0 in a new bucket for the pair. A stored pair is
    // found before the map considers growing, so finding one never rebuilds.
    int32_t& FindOrInsert(const Pair& pair) { return m_Table.FindOrInsert(pair, 0).first->second; }
    // 1 when the pair was stored and is now gone, else 0.
    int Erase(const Pair& pair) { return m_Table.Erase(pair) ? 1 : 0; }
    bool Contains(const Pair& pair) const { return m_Table.contains(pair); }

    size_t Size() const { return m_Table.size(); }
    size_t BucketCount() const { return m_Table.uses_shared_empty_bucket() ? 0 : m_Table.bucket_count(); }
    // Inserts into never-used buckets left before the map grows or rebuilds.
    uint32_t FreeSlots() const { return m_Table.free_count(); }
    bool UsesSharedEmptyTable() const { return m_Table.uses_shared_empty_bucket(); }

    typename Table::iterator begin() { return m_Table.begin(); }
    typename Table::iterator end() { return m_Table.end(); }

private:
    Table m_Table;
};

using ColliderPair = BasicColliderPair<Collider2D>;
using ColliderPairMap = BasicColliderPairMap<Collider2D>;
