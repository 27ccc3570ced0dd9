#pragma once

// Turns a block of RGBA pixels into closed outline paths in pixel units:
// outer contours that enclose every opaque pixel of their region and holes
// that cut away transparent pixels only, reduced to few vertices, simplified
// (only ever enlarging the covered area) and rounded to whole pixels; then
// cleaned of collinear points and triangulated.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

struct OutlineVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
    int32_t turn = 0;
    float accumulatedCost = 0.0f;
    float removalCost = 0.0f;
    float moveDistance = 0.0f;
};

enum OutlinePathKind : int32_t
{
    kOutlineOuter = 0,
    kOutlineHole = 1,
};

struct OutlineBounds
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

struct OutlinePath
{
    dynamic_array<OutlineVertex> vertices{kMemTempAlloc};
    int32_t width = 0;
    int32_t height = 0;
    OutlinePathKind kind = kOutlineOuter;
    float area = 0.0f;
    OutlineBounds bounds;
    dynamic_array<OutlineVertex> sourceVertices{kMemTempAlloc};
    dynamic_array<int32_t> pending{kMemTempAlloc};
};

// One bit per lattice point; reads outside answer not set, writes do nothing.
class CornerMap
{
public:
    void Resize(int32_t width, int32_t height);
    bool Get(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return false;
        const uint64_t bit = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
        return (m_Words.data()[bit / 32] >> (bit % 32)) & 1u;
    }
    void Set(int32_t x, int32_t y, bool value)
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return;
        const uint64_t bit = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
        if (value)
            m_Words.data()[bit / 32] |= 1u << (bit % 32);
        else
            m_Words.data()[bit / 32] &= ~(1u << (bit % 32));
    }
    void Toggle(int32_t x, int32_t y)
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return;
        const uint64_t bit = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
        m_Words.data()[bit / 32] ^= 1u << (bit % 32);
    }
    // The lowest set bit index, or -1.
    int64_t FindFirstSet() const;
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    dynamic_array<uint32_t> m_Words{kMemTempAlloc};
};

class SpriteOutlineGenerator
{
public:
    // pixels: width x height x 4 bytes, row 0 first, alpha in byte 3.
    // reduction < 0: automatic detail.
    void Generate(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold, int32_t dilation, float reduction,
                  float extrude);
    bool GetPathsRect(Rectf& out) const;

    dynamic_array<OutlinePath> paths{kMemTempAlloc};
    CornerMap referenceMap;
    CornerMap workMap;

    // The steps of Generate, open for inspection.
    void BuildCornerMap(CornerMap& map, const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold,
                        int32_t dilation) const;
    // The next contour of the work map, in tracing order; false when none is left.
    bool TraceNextContour(dynamic_array<OutlineVertex>& out, OutlinePathKind& kind, float& area);
};

void UpdateNormal(OutlinePath& path, int32_t index);
void SimplifyPath(OutlinePath& path, float reduction);
void UpdateTurn(OutlinePath& path, int32_t index);
void ConvexRemovalCost(OutlinePath& path, int32_t index);
void ReflexRemovalCost(OutlinePath& path, int32_t index);
bool RemoveCheapestVertex(OutlinePath& path);
bool SegmentCrossesPath(const OutlinePath& path, const Vector2f& a, const Vector2f& b);
void ClipPathToBounds(OutlinePath& path);
void ReduceAndExtrude(OutlinePath& path, float extrude);

bool PointNearSegment(const Vector2f& point, const Vector2f& a, const Vector2f& b);
void RemoveCollinearPoints(dynamic_array<OutlineVertex>& vertices);
OutlinePath CleanPathCopy(const SpriteOutlineGenerator& generator, int32_t index);
// False (outputs emptied) when the tessellator fails or the result needs more
// than 16-bit indices; with no paths nothing happens and the answer is true.
bool TriangulateOutline(const SpriteOutlineGenerator& generator, dynamic_array<Vector2f>& outVertices,
                        dynamic_array<uint16_t>& outIndices, bool roundVertices);
