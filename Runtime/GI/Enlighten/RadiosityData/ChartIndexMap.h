#pragma once
// The chart index of every output texel of a system ("ecm" files), so that
// texel averaging stays inside one chart.
#include <cstdint>

class VezozGeoStream;

struct ChartIndexMap
{
    uint32_t* m_Values = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;

    // Values zeroed; null when out of memory.
    static ChartIndexMap* Create(int32_t width, int32_t height);
    static void Destroy(ChartIndexMap* map);
    // s32 width, s32 height, then width x height u32 values. False for short
    // or damaged data; the caller destroys the map then.
    static bool Read(ChartIndexMap& map, VezozGeoStream& stream);
};
