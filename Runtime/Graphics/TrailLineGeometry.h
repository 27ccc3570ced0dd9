#pragma once

// The strip shape of a trail or ribbon: its points transformed, the length of
// every segment, a sideways normal at every point (softened where segments
// are shorter than the strip is wide) and a clamped miter at every inner
// join; and the two vertex writers of the trail layouts. Everything works on
// arrays the caller owns: nothing here allocates.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

struct TrailLineParameters
{
    TrailLineParameters() = default;
    TrailLineParameters(Vector4f* positionsOut, float* distancesOut, float* ratiosOut, Vector2f* normalsOut, Vector2f* offsetsOut,
                        std::uint64_t entries, std::int32_t facing = 0, bool closed = false)
        : positions(positionsOut), distances(distancesOut), ratios(ratiosOut), normals(normalsOut), offsets(offsetsOut), count(entries),
          facingMode(facing), loop(closed ? 1 : 0)
    {
    }

    // count entries each, offsets count - 2.
    Vector4f* positions = nullptr;
    float* distances = nullptr;
    float* ratios = nullptr;
    Vector2f* normals = nullptr;
    Vector2f* offsets = nullptr;
    // The caller's own, never read here.
    float userValues[2] = {0.0f, 0.0f};
    // A closed line counts three extra entries: its wrap-around neighbours.
    std::uint64_t count = 0;
    // 0: the strip faces the viewer (positions in view space); otherwise the
    // normal comes from x and y alone.
    std::int32_t facingMode = 0;
    std::uint8_t loop = 0;
};

// The plain trail vertex: position, colour, u, v.
struct TrailVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(TrailVertex) == 24, "the plain trail vertex is 24 bytes");

// The lit trail vertex: position, normal, tangent, colour, u, v.
struct TrailVertexLit
{
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz, tw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(TrailVertexLit) == 52, "the lit trail vertex is 52 bytes");

// Fills the parameters' output arrays from count points (three floats each;
// count - 3 of them on a closed line) taken through the matrix. The total
// length is written four times into total and returned; it is never below
// 1e-6, so callers may divide by it. The caller guarantees count >= 2.
float BuildTrailLine(TrailLineParameters& params, float total[4], const Matrix4x4f& matrix, const float* points, float width);
// count independent lines, each with its own parameters, points and width
// (the same matrix for all); totals[k] is line k's total. The same bits as
// BuildTrailLine on each: the softening, a chain from point to point along
// a line, runs several lines side by side.
void BuildTrailLines(TrailLineParameters* lines, float (*totals)[4], const Matrix4x4f& matrix, const float* const* points, const float* widths,
                     std::size_t count);
// The same one point at a time; BuildTrailLine takes four at once where it
// can and gives the same bits.
float BuildTrailLineScalar(TrailLineParameters& params, float total[4], const Matrix4x4f& matrix, const float* points, float width);

// One vertex each, at the cursor, which is advanced past it; no checks.
void WriteTrailVertex(std::uint8_t*& cursor, const Matrix4x4f& matrix, const Vector4f& point, std::uint32_t color, float u, float v);
// The normal is the matrix's third column, the tangent the matrix's image
// of (offset.y, -offset.x, 0, 0) with w = 1.
void WriteTrailVertexLit(std::uint8_t*& cursor, const Matrix4x4f& matrix, const Vector4f& point, std::uint32_t color, float u,
                         const Vector2f& offset, float v);
