#include "Runtime/Graphics/Mesh/SpriteOcclusion.h"

#include <algorithm>

namespace
{
    // A quad is two triangles over an axis-aligned rectangle; a, b, c, d are
    // its corners at (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    struct RunQuad
    {
        uint32_t mesh;
        uint32_t firstIndex;
        float x0, y0, x1, y1, z;
        uint16_t a, b, c, d;
        bool opaque;
        // Its texels are all alike: it may be cut into pieces.
        bool uniform;
    };

    struct Piece
    {
        float x0, y0, x1, y1;
    };

    // The longest list of pieces a quad is cut into; past it the quad keeps
    // the pieces it has (still correct, only less is saved).
    constexpr size_t kMaxPieces = 24;

    bool FindQuad(const SpriteRunMesh& mesh, uint32_t mesh_, uint32_t first, RunQuad& quad)
    {
        const uint16_t* t = mesh.indices.data() + first;
        uint16_t corners[4];
        int found = 0;
        for (int i = 0; i < 6; ++i)
        {
            if (t[i] >= mesh.vertices.size())
                return false;
            bool seen = false;
            for (int j = 0; j < found; ++j)
                seen = seen || corners[j] == t[i];
            if (!seen)
            {
                if (found == 4)
                    return false;
                corners[found++] = t[i];
            }
        }
        if (found != 4)
            return false;
        const SpriteRunVertex& first_ = mesh.vertices[corners[0]];
        float xs[2] = {first_.x, first_.x}, ys[2] = {first_.y, first_.y};
        for (int i = 1; i < 4; ++i)
        {
            const SpriteRunVertex& v = mesh.vertices[corners[i]];
            xs[0] = std::min(xs[0], v.x);
            xs[1] = std::max(xs[1], v.x);
            ys[0] = std::min(ys[0], v.y);
            ys[1] = std::max(ys[1], v.y);
        }
        if (!(xs[0] < xs[1]) || !(ys[0] < ys[1]))
            return false;
        int slot[4] = {-1, -1, -1, -1};
        for (int i = 0; i < 4; ++i)
        {
            const SpriteRunVertex& v = mesh.vertices[corners[i]];
            if ((v.x != xs[0] && v.x != xs[1]) || (v.y != ys[0] && v.y != ys[1]) || v.z != first_.z || v.color != first_.color)
                return false;
            const int at = (v.x == xs[1] ? 1 : 0) + (v.y == ys[1] ? 2 : 0);
            if (slot[at] != -1)
                return false;
            slot[at] = i;
        }
        // The triangles must share the diagonal, not an edge, to cover the
        // rectangle once.
        int shared = 0;
        uint16_t sharedCorners[3];
        for (int i = 0; i < 3; ++i)
            for (int j = 3; j < 6; ++j)
                if (t[i] == t[j] && shared < 3)
                    sharedCorners[shared++] = t[i];
        if (shared != 2)
            return false;
        const SpriteRunVertex& p = mesh.vertices[sharedCorners[0]];
        const SpriteRunVertex& q = mesh.vertices[sharedCorners[1]];
        if (p.x == q.x || p.y == q.y)
            return false;
        quad.mesh = mesh_;
        quad.firstIndex = first;
        quad.x0 = xs[0];
        quad.x1 = xs[1];
        quad.y0 = ys[0];
        quad.y1 = ys[1];
        quad.z = first_.z;
        quad.a = corners[slot[0]];
        quad.b = corners[slot[1]];
        quad.c = corners[slot[2]];
        quad.d = corners[slot[3]];
        // The texture coordinates must be affine over the rectangle for a
        // piece's corners to be found from the quad's.
        const SpriteRunVertex &a = mesh.vertices[quad.a], &b = mesh.vertices[quad.b], &c = mesh.vertices[quad.c],
                              &d = mesh.vertices[quad.d];
        if (a.u + d.u != b.u + c.u || a.v + d.v != b.v + c.v)
            return false;
        quad.opaque = quad.uniform = false;
        if (mesh.texels != nullptr)
        {
            const float u0 = std::min(std::min(a.u, b.u), std::min(c.u, d.u)), u1 = std::max(std::max(a.u, b.u), std::max(c.u, d.u));
            const float v0 = std::min(std::min(a.v, b.v), std::min(c.v, d.v)), v1 = std::max(std::max(a.v, b.v), std::max(c.v, d.v));
            const uint32_t texels = mesh.texels(mesh.texelsContext, u0, v0, u1, v1);
            quad.opaque = mesh.opaqueTint && (texels & kSpriteTexelsOpaque) != 0;
            quad.uniform = (texels & kSpriteTexelsUniform) != 0;
        }
        return true;
    }

    bool Overlap(const Piece& p, const RunQuad& o)
    {
        return o.x0 < p.x1 && o.x1 > p.x0 && o.y0 < p.y1 && o.y1 > p.y0;
    }

    // What of p lies outside o: up to four pieces, every edge one of p's or o's.
    void Subtract(const Piece& p, const RunQuad& o, dynamic_array<Piece>& out)
    {
        if (o.x0 > p.x0)
            out.push_back(Piece{p.x0, p.y0, o.x0, p.y1});
        if (o.x1 < p.x1)
            out.push_back(Piece{o.x1, p.y0, p.x1, p.y1});
        const float mx0 = std::max(p.x0, o.x0), mx1 = std::min(p.x1, o.x1);
        if (o.y0 > p.y0)
            out.push_back(Piece{mx0, p.y0, mx1, o.y0});
        if (o.y1 < p.y1)
            out.push_back(Piece{mx0, o.y1, mx1, p.y1});
    }

    // The quad's vertex at (x, y): its own corner where it is one, else the
    // texture coordinate carried on from corner a along both edges.
    SpriteRunVertex Corner(const SpriteRunMesh& mesh, const RunQuad& q, float x, float y)
    {
        const SpriteRunVertex &a = mesh.vertices[q.a], &b = mesh.vertices[q.b], &c = mesh.vertices[q.c];
        if (x == q.x0 && y == q.y0)
            return a;
        if (x == q.x1 && y == q.y0)
            return b;
        if (x == q.x0 && y == q.y1)
            return c;
        if (x == q.x1 && y == q.y1)
            return mesh.vertices[q.d];
        const double s = (double(x) - q.x0) / (double(q.x1) - q.x0), t = (double(y) - q.y0) / (double(q.y1) - q.y0);
        SpriteRunVertex v = a;
        v.x = x;
        v.y = y;
        v.u = float(a.u + s * (double(b.u) - a.u) + t * (double(c.u) - a.u));
        v.v = float(a.v + s * (double(b.v) - a.v) + t * (double(c.v) - a.v));
        return v;
    }
}

uint32_t CutHiddenSpriteParts(SpriteRunMesh* meshes, uint32_t count)
{
    if (meshes == nullptr || count < 2)
        return 0;
    // Every quad of the run; triangles that pair into none stay as they are.
    dynamic_array<RunQuad> quads(kMemTempAlloc);
    dynamic_array<uint32_t> firstQuad(kMemTempAlloc);
    for (uint32_t m = 0; m < count; ++m)
    {
        firstQuad.push_back(uint32_t(quads.size()));
        const SpriteRunMesh& mesh = meshes[m];
        const uint32_t n = uint32_t(mesh.indices.size()) / 3 * 3;
        for (uint32_t i = 0; i + 6 <= n;)
        {
            RunQuad quad;
            if (FindQuad(mesh, m, i, quad))
            {
                quads.push_back(quad);
                i += 6;
            }
            else
                i += 3;
        }
    }
    firstQuad.push_back(uint32_t(quads.size()));

    uint32_t changed = 0;
    dynamic_array<Piece> pieces(kMemTempAlloc), next(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (uint32_t m = 0; m + 1 < count; ++m)
    {
        SpriteRunMesh& mesh = meshes[m];
        bool meshChanged = false;
        indices.clear();
        const uint32_t n = uint32_t(mesh.indices.size());
        uint32_t written = 0;
        for (uint32_t qi = firstQuad[m]; qi < firstQuad[m + 1]; ++qi)
        {
            const RunQuad& q = quads[qi];
            pieces.clear();
            pieces.push_back(Piece{q.x0, q.y0, q.x1, q.y1});
            bool cut = false;
            for (uint32_t oi = firstQuad[m + 1]; oi < quads.size() && !pieces.empty() && pieces.size() <= kMaxPieces; ++oi)
            {
                const RunQuad& o = quads[oi];
                // The same depth: the later quad passes every depth test the
                // earlier one passes, whatever the buffer holds.
                if (!o.opaque || o.z != q.z)
                    continue;
                next.clear();
                bool hit = false;
                for (const Piece& p : pieces)
                {
                    if (!Overlap(p, o))
                        next.push_back(p);
                    else
                    {
                        hit = true;
                        Subtract(p, o, next);
                    }
                }
                if (hit)
                {
                    cut = true;
                    pieces.swap(next);
                }
            }
            // A quad of varied texels only goes whole; a mesh keeps 16-bit
            // indices, so a cut that would not fit is not made.
            if (!cut || (!pieces.empty() && !q.uniform) || mesh.vertices.size() + 4 * pieces.size() > 0xFFFFu)
                continue;
            if (!meshChanged)
            {
                meshChanged = true;
                indices.reserve(n);
            }
            // The triangles before this quad as they were, then its pieces.
            for (; written < q.firstIndex; ++written)
                indices.push_back(mesh.indices[written]);
            written = q.firstIndex + 6;
            for (const Piece& p : pieces)
            {
                const uint16_t base = uint16_t(mesh.vertices.size());
                const SpriteRunVertex corners[4] = {Corner(mesh, q, p.x0, p.y0), Corner(mesh, q, p.x1, p.y0), Corner(mesh, q, p.x0, p.y1),
                                                    Corner(mesh, q, p.x1, p.y1)};
                for (const SpriteRunVertex& v : corners)
                    mesh.vertices.push_back(v);
                const uint16_t tri[6] = {base, uint16_t(base + 1), uint16_t(base + 3), base, uint16_t(base + 3), uint16_t(base + 2)};
                for (uint16_t i : tri)
                    indices.push_back(i);
            }
            ++changed;
        }
        if (!meshChanged)
            continue;
        for (; written < n; ++written)
            indices.push_back(mesh.indices[written]);
        mesh.indices.swap(indices);
    }
    return changed;
}
