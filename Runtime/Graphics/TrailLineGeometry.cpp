#include "Runtime/Graphics/TrailLineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
inline Vector4f Transform(const Matrix4x4f& m, float x, float y, float z)
{
    const float* d = m.m_Data;
    return Vector4f(d[0] * x + d[4] * y + d[8] * z + d[12], d[1] * x + d[5] * y + d[9] * z + d[13],
                    d[2] * x + d[6] * y + d[10] * z + d[14], d[3] * x + d[7] * y + d[11] * z + d[15]);
}

inline float LengthSquared(const Vector4f& v) { return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w; }

// Away from zero by at least 0.01, keeping the sign (of -0 too), so that a
// point on the view axis still gives the facing normal a direction.
inline float AwayFromZero(float c) { return std::copysign(std::max(std::fabs(c), 0.01f), c); }

inline Vector2f Blend(const Vector2f& s, const Vector2f& n, float t, bool& ok)
{
    const Vector2f b(s.x + t * (n.x - s.x), s.y + t * (n.y - s.y));
    const float sq = b.x * b.x + b.y * b.y;
    ok = sq > 1e-30f;
    if (!ok)
        return n;
    const float inv = 1.0f / std::sqrt(sq);
    return Vector2f(b.x * inv, b.y * inv);
}

inline float ClampSlope(float v) { return std::clamp(v, -100000.0f, 100000.0f); }
inline float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
} // namespace

float BuildTrailLine(TrailLineParameters& params, float total[4], const Matrix4x4f& matrix, const float* points, float width)
{
    const std::uint64_t count = params.count;
    const bool loop = params.loop != 0;
    Vector4f* pos = params.positions;
    const std::uint64_t n = loop ? count - 3 : count;
    const std::uint64_t s = loop ? 1 : 0;
    for (std::uint64_t k = 0; k < n; ++k)
        pos[k + s] = Transform(matrix, points[3 * k], points[3 * k + 1], points[3 * k + 2]);
    if (loop)
    {
        pos[0] = pos[n];
        pos[n + 1] = pos[1];
        pos[n + 2] = pos[2];
    }

    float length = 0.0f;
    const float w2 = 2.0f * width;
    const float inv = 1.0f / w2;
    Vector4f remembered(1.0f, 0.0f, 0.0f, 0.0f);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::uint64_t a = std::max<std::uint64_t>(i, 1);
        Vector4f j = pos[a - 1] - pos[a];
        const float len = std::sqrt(LengthSquared(j));
        const bool counted = loop ? (i >= 2 && i != count - 1) : i != 0;
        params.distances[i] = counted ? len : 0.0f;
        if (counted)
            length += len;
        params.ratios[i] = inv * std::sqrt(j.x * j.x + j.y * j.y);

        if (LengthSquared(j) < 1e-6f)
        {
            if (a < count - 1)
                j = pos[a] - pos[a + 1];
            if (a >= count - 1 || LengthSquared(j) < 1e-6f)
                j = remembered;
            else
                remembered = j;
        }
        else
            remembered = j;

        Vector2f normal;
        if (params.facingMode == 0)
        {
            const Vector4f& q = pos[i];
            const float px = AwayFromZero(q.x), py = AwayFromZero(q.y), pz = AwayFromZero(q.z);
            normal = Vector2f(j.z * py - j.y * pz, j.x * pz - j.z * px);
        }
        else
            normal = Vector2f(j.y, -j.x);
        const float sq = normal.x * normal.x + normal.y * normal.y;
        if (sq > 0.0f && std::isfinite(sq))
        {
            const float r = 1.0f / std::sqrt(sq);
            normal = Vector2f(normal.x * r, normal.y * r);
        }
        else
            // A direction along the view ray has no side: keep the
            // previous point's, or up for the first.
            normal = i > 0 ? params.normals[i - 1] : Vector2f(0.0f, 1.0f);
        params.normals[i] = normal;

        if (i >= 1 && len < w2 && !(loop && i >= count - 2))
        {
            Vector2f& before = params.normals[i - 1];
            Vector2f& here = params.normals[i];
            const Vector2f mid((before.x + here.x) * 0.5f, (before.y + here.y) * 0.5f);
            const float t = 2.0f * std::max(params.ratios[i] - 0.5f, 0.0f);
            bool ok;
            const Vector2f b = Blend(mid, before, t, ok);
            const Vector2f h = Blend(mid, here, t, ok);
            before = b;
            here = h;
        }
    }

    if (count > 2)
        for (std::uint64_t i = 0; i + 2 < count; ++i)
        {
            const Vector2f na = params.normals[i + 1];
            const Vector2f nb = params.normals[i + 2];
            const float limit = std::max(1.0f, 3.0f * Saturate(params.ratios[i]));
            const float a = ClampSlope(-na.x / na.y);
            const float e = ClampSlope(-nb.x / nb.y);
            Vector2f h;
            if (std::fabs(a - e) < 1e-5f)
                h = Vector2f(-na.x, -na.y);
            else
            {
                const float b1 = -na.y + a * na.x;
                const float b2 = -nb.y + e * nb.x;
                const float x = (b2 - b1) / (a - e);
                const float y = b1 + a * x;
                const Vector2f d = nb - na, sum = na + nb;
                // Fades the miter out for nearly straight and nearly
                // reversed joins.
                const float k = std::min(Saturate(50.0f * Dot(d, d)), Saturate(50.0f * Dot(sum, sum)));
                h = Vector2f(k * (x + na.x) - na.x, k * (y + na.y) - na.y);
            }
            const float sq = Dot(h, h);
            if (sq > limit * limit)
                h = h * (limit / std::sqrt(sq));
            params.offsets[i] = h;
        }

    length = std::max(length, 1e-6f);
    total[0] = total[1] = total[2] = total[3] = length;
    return length;
}

void WriteTrailVertex(std::uint8_t*& cursor, const Matrix4x4f& matrix, const Vector4f& point, std::uint32_t color, float u, float v)
{
    const Vector4f p = Transform(matrix, point.x, point.y, point.z);
    const TrailVertex vertex{p.x, p.y, p.z, color, u, v};
    std::memcpy(cursor, &vertex, sizeof vertex);
    cursor += sizeof vertex;
}

void WriteTrailVertexLit(std::uint8_t*& cursor, const Matrix4x4f& matrix, const Vector4f& point, std::uint32_t color, float u,
                         const Vector2f& offset, float v)
{
    const float* d = matrix.m_Data;
    const Vector4f p = Transform(matrix, point.x, point.y, point.z);
    const float tx = offset.y, ty = -offset.x;
    TrailVertexLit vertex{};
    vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
    vertex.nx = d[8], vertex.ny = d[9], vertex.nz = d[10];
    vertex.tx = d[0] * tx + d[4] * ty;
    vertex.ty = d[1] * tx + d[5] * ty;
    vertex.tz = d[2] * tx + d[6] * ty;
    vertex.tw = 1.0f;
    vertex.color = color;
    vertex.u = u, vertex.v = v;
    std::memcpy(cursor, &vertex, sizeof vertex);
    cursor += sizeof vertex;
}
