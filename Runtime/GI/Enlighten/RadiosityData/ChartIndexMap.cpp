/*
 * Owns a grid of 32-bit chart indices in GI memory, either zeroed at a given size or filled from a
 * stream. The object and its values are separate allocations, so a map must go back through
 * Destroy rather than delete. Read works on an existing map and swaps in a new block once the
 * stored size has passed its checks.
 */
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"

namespace
{
uint32_t* AllocateValues(uint64_t count)
{
    // The division keeps the byte count from wrapping in 64 bits. Null means either zero values or
    // no memory, so callers rule out zero first.
    if (count == 0 || count > UINT64_MAX / 4)
        return nullptr;
    return static_cast<uint32_t*>(AllocateWithOptions(size_t(count) * 4, 16, kMemGI, kAllocateOptionReturnNullIfOutOfMemory));
}
} // namespace

ChartIndexMap* ChartIndexMap::Create(int32_t width, int32_t height)
{
    ChartIndexMap* map = new (AllocateWithLabel(sizeof(ChartIndexMap), kMemGI)) ChartIndexMap();
    // A side of zero or less still yields a map: Create(0, 8) returns one of 0 x 0 with null
    // values.
    if (width > 0 && height > 0)
    {
        const uint64_t count = uint64_t(width) * uint64_t(height);
        map->m_Values = AllocateValues(count);
        if (map->m_Values == nullptr)
        {
            Destroy(map);
            return nullptr;
        }
        std::memset(map->m_Values, 0, size_t(count) * 4);
        map->m_Width = width;
        map->m_Height = height;
    }
    return map;
}

void ChartIndexMap::Destroy(ChartIndexMap* map)
{
    if (map == nullptr)
        return;
    if (map->m_Values != nullptr)
        FreeWithLabel(map->m_Values, kMemGI);
    map->~ChartIndexMap();
    FreeWithLabel(map, kMemGI);
}

bool ChartIndexMap::Read(ChartIndexMap& map, VezozGeoStream& stream)
{
    int32_t width = 0, height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    // Negative sides are damage (their product may look like a size); an
    // empty map keeps the current values. Sizes are computed in 64 bits.
    if (width < 0 || height < 0)
    {
        stream.SetFailed();
        return false;
    }
    if (width == 0 || height == 0)
        return true;
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (count > stream.BytesLeft() / 4)
    {
        stream.SetFailed();
        return false;
    }
    // Allocated before the old block is freed, so running out of memory leaves the map unchanged.
    uint32_t* values = AllocateValues(count);
    if (values == nullptr)
        return false;
    if (map.m_Values != nullptr)
        FreeWithLabel(map.m_Values, kMemGI);
    map.m_Values = values;
    map.m_Width = width;
    map.m_Height = height;
    // After a short read the map already owns the new block, so Destroy still frees it.
    return stream.Read(values, 4, size_t(count)) == size_t(count);
}
