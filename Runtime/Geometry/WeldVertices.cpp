/*
 * Merges equal positions in one pass over a chained hash table, compacting the array in place as
 * it goes. Each vertex is looked up among those already kept; it either takes the number of its
 * match or becomes the next kept vertex. The indices are rewritten last, once the remap is
 * complete.
 */
#include "Runtime/Geometry/WeldVertices.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    uint32_t WeldBits(float value)
    {
        uint32_t bits;
        // Copying the bytes reads the float's bits without breaking the aliasing rules.
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // The sign bits only reach bit 31, which is cleared, so positions that
    // differ only in signs (+0 and -0) share a bucket.
    uint32_t WeldBucket(const Vector3f& p, uint32_t mask)
    {
        uint32_t h = WeldBits(p.x) + 11u * WeldBits(p.y) - 17u * WeldBits(p.z);
        h &= 0x7fffffffu;
        return (h ^ (h >> 12) ^ (h >> 22)) & mask;
    }
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    const uint32_t n = static_cast<uint32_t>(positions.size());
    // The smallest power of two not below n, so that a mask can pick the bucket: n = 5 gives 8
    // buckets and mask 7, n = 0 gives one bucket.
    uint32_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    const uint32_t mask = buckets - 1;
    // Bucket heads, then the chain links of the unique vertices, in one block.
    auto* block = static_cast<int32_t*>(AllocateWithLabel(sizeof(int32_t) * (static_cast<size_t>(buckets) + n), kMemNewDelete, 4));
    int32_t* heads = block;
    int32_t* links = block + buckets;
    for (uint32_t b = 0; b < buckets; ++b)
        heads[b] = -1;
    remap.resize_uninitialized(n);

    uint32_t unique = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t bucket = WeldBucket(p, mask);
        int32_t match = -1;
        for (int32_t k = heads[bucket]; k != -1; k = links[k])
        {
            // The chains hold new numbers, so this reads the part already compacted.
            const Vector3f& q = positions[static_cast<uint32_t>(k)];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
            {
                match = k;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = match;
            continue;
        }
        remap[i] = static_cast<int32_t>(unique);
        // unique never exceeds i, so this write cannot destroy a position that is still to be
        // read.
        positions[unique] = p;
        links[unique] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }
    FreeWithLabel(block, kMemNewDelete);

    // With no merge, each position was written back onto itself, so the input is unchanged.
    if (unique == n)
        return false;
    positions.resize_uninitialized(unique);
    for (uint32_t& index : indices)
        if (index < n)
            index = static_cast<uint32_t>(remap[index]);
    return true;
}
