/*
 * Walks each strip as a sliding window of three indices, in one pass that counts and one that
 * writes. The append form grows the caller's array by the counted amount and then fills exactly
 * that tail, so both passes must reject the same triangles.
 */
#include "Runtime/Graphics/TriangleStripUtility.h"

namespace
{
template<class T>
uint32_t CountStrip(const T* s, uint32_t count)
{
    uint32_t triangles = 0;
    // Adding to j instead of subtracting from the unsigned count keeps counts of 0 and 1 from
    // wrapping; they give no triangles.
    for (uint32_t j = 0; j + 2 < count; ++j)
        if (s[j] != s[j + 1] && s[j] != s[j + 2] && s[j + 1] != s[j + 2])
            ++triangles;
    return triangles;
}

template<class T>
void StripTo(const T* s, uint32_t count, uint32_t* out)
{
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        const uint32_t a = s[j], b = s[j + 1], c = s[j + 2];
        if (a == b || a == c || b == c)
            continue;
        // The strip 5 6 7 8 gives 5 6 7 at j = 0, then 7 6 8 at j = 1.
        if ((j & 1) != 0)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
}

template<class T>
void AppendStrip(const T* s, uint32_t count, dynamic_array<uint32_t>& triangles)
{
    // The old size marks where the new triangles begin; data() is read only after the resize,
    // which may move the storage.
    const size_t start = triangles.size();
    triangles.resize_uninitialized(start + size_t(CountStrip(s, count)) * 3);
    StripTo(s, count, triangles.data() + start);
}
}

uint32_t CountStripTriangles16(const uint16_t* indices, uint32_t count) { return CountStrip(indices, count); }
uint32_t CountStripTriangles32(const uint32_t* indices, uint32_t count) { return CountStrip(indices, count); }
void StripToTriangles16(const uint16_t* indices, uint32_t count, uint32_t* output) { StripTo(indices, count, output); }
void StripToTriangles32(const uint32_t* indices, uint32_t count, uint32_t* output) { StripTo(indices, count, output); }
void AppendStripTriangles16(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& triangles)
{
    AppendStrip(indices, count, triangles);
}
void AppendStripTriangles32(const uint32_t* indices, uint32_t count, dynamic_array<uint32_t>& triangles)
{
    AppendStrip(indices, count, triangles);
}
