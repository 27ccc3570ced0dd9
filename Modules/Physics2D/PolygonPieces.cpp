#include "Modules/Physics2D/PolygonPieces.h"

namespace Physics2D
{
    namespace
    {
        using Piece = std::vector<Vector2f>;

        float Cross(const Vector2f& o, const Vector2f& a, const Vector2f& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

        bool Same(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }

        // Convex and counter-clockwise: no corner turns right. Straight
        // corners (a neighbour's corner on an edge) are allowed; a corner met
        // twice (two pieces sharing more than one edge) is not a polygon.
        bool IsConvex(const Piece& piece)
        {
            const size_t n = piece.size();
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j)
                    if (Same(piece[i], piece[j]))
                        return false;
            for (size_t i = 0; i < n; ++i)
                if (Cross(piece[i], piece[(i + 1) % n], piece[(i + 2) % n]) < 0.0f)
                    return false;
            return true;
        }

        // a's edge (k, k+1) against b's edge (m+1, m) walked the other way:
        // the union runs a up to its corner k, then b's corners after that
        // edge, then a's corners from k+1 on.
        bool TryMerge(const Piece& a, const Piece& b, size_t maxVertices, Piece& merged)
        {
            const size_t na = a.size();
            const size_t nb = b.size();
            if (na + nb - 2 > maxVertices)
                return false;
            for (size_t k = 0; k < na; ++k)
            {
                const Vector2f& p = a[k];
                const Vector2f& q = a[(k + 1) % na];
                for (size_t m = 0; m < nb; ++m)
                {
                    if (!Same(b[m], q) || !Same(b[(m + 1) % nb], p))
                        continue;
                    merged.clear();
                    for (size_t i = 0; i <= k; ++i)
                        merged.push_back(a[i]);
                    for (size_t i = 2; i < nb; ++i)
                        merged.push_back(b[(m + i) % nb]);
                    for (size_t i = k + 1; i < na; ++i)
                        merged.push_back(a[i]);
                    return IsConvex(merged);
                }
            }
            return false;
        }
    }

    std::vector<std::vector<Vector2f>> MergeIntoConvexPieces(const dynamic_array<Vector2f>& triangles, size_t maxVertices)
    {
        std::vector<Piece> pieces;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const Vector2f& a = triangles[i];
            const Vector2f& b = triangles[i + 1];
            const Vector2f& c = triangles[i + 2];
            const float area = Cross(a, b, c);
            if (area > 0.0f)
                pieces.push_back({a, b, c});
            else if (area < 0.0f)
                pieces.push_back({a, c, b});
        }
        if (maxVertices < 3)
            return pieces;
        // Greedy: each piece takes in neighbours until none fits; the order
        // is the tessellator's, so the same region always gives the same pieces.
        Piece merged;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            bool grew = true;
            while (grew)
            {
                grew = false;
                for (size_t j = i + 1; j < pieces.size(); ++j)
                {
                    if (TryMerge(pieces[i], pieces[j], maxVertices, merged))
                    {
                        pieces[i].swap(merged);
                        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                        grew = true;
                        break;
                    }
                }
            }
        }
        return pieces;
    }
}
