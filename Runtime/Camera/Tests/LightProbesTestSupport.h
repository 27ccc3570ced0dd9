#pragma once

// Builds complete tetrahedralisations for tests and benchmarks the way a
// baking tool would: from positions and inner tetrahedra it derives the
// matrices, the neighbours, the hull's outer cells, their rays and the
// polynomial rows of each outer cell. The player never builds one.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "Runtime/Camera/LightProbes.h"

namespace LightProbesTest
{
    inline float Det(const Vector3f& a, const Vector3f& b, const Vector3f& c) { return Dot(Cross(a, b), c); }

    // The rows that map (point - vertex 3) to the first three weights.
    inline void SetInnerMatrix(Tetrahedron& cell, const dynamic_array<Vector3f>& positions)
    {
        const Vector3f& p3 = positions[(size_t)cell.indices[3]];
        const Vector3f c0 = positions[(size_t)cell.indices[0]] - p3;
        const Vector3f c1 = positions[(size_t)cell.indices[1]] - p3;
        const Vector3f c2 = positions[(size_t)cell.indices[2]] - p3;
        const float det = Det(c0, c1, c2);
        const Vector3f rows[3] = {Cross(c1, c2) / det, Cross(c2, c0) / det, Cross(c0, c1) / det};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                cell.matrix.Get(r, c) = rows[r][c];
            cell.matrix.Get(r, 3) = 0.0f;
        }
    }

    // The triangle moved out along its rays contains the point when
    // det(Q1 - Q0, Q2 - Q0, X - Q0) = 0, a cubic in t whose coefficients are
    // affine in X. Monic rows when the cubic term is not zero (fourth index
    // -1), the quadratic's rows otherwise (fourth index -2).
    inline void SetOuterMatrix(Tetrahedron& cell, const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& rays)
    {
        const Vector3f& p0 = positions[(size_t)cell.indices[0]];
        const Vector3f& h0 = rays[(size_t)cell.indices[0]];
        const Vector3f u0 = positions[(size_t)cell.indices[1]] - p0, u1 = rays[(size_t)cell.indices[1]] - h0;
        const Vector3f v0 = positions[(size_t)cell.indices[2]] - p0, v1 = rays[(size_t)cell.indices[2]] - h0;
        const Vector3f w1 = -h0;
        // Coefficient k as (row against X, constant): w0 = X - P0.
        struct Affine
        {
            Vector3f row;
            float constant;
        };
        auto withPoint = [&p0](const Vector3f& a, const Vector3f& b) { const Vector3f n = Cross(a, b); return Affine{n, -Dot(n, p0)}; };
        auto constant = [](float value) { return Affine{Vector3f(0, 0, 0), value}; };
        auto sum = [](const Affine& a, const Affine& b) { return Affine{a.row + b.row, a.constant + b.constant}; };
        const Affine c0 = withPoint(u0, v0);
        const Affine c1 = sum(sum(withPoint(u1, v0), withPoint(u0, v1)), constant(Det(u0, v0, w1)));
        const Affine c2 = sum(sum(constant(Det(u1, v0, w1)), constant(Det(u0, v1, w1))), withPoint(u1, v1));
        const float c3 = Det(u1, v1, w1);
        const bool cubic = std::fabs(c3) > 1e-6f;
        cell.indices[3] = cubic ? -1 : -2;
        const float scale = cubic ? 1.0f / c3 : 1.0f;
        const Affine rows[3] = {c2, c1, c0};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                cell.matrix.Get(r, c) = rows[r].row[c] * scale;
            cell.matrix.Get(r, 3) = rows[r].constant * scale;
        }
    }

    // Fills the tetrahedralisation from inner cells given as vertex quads.
    inline void Build(LightProbeData& data, const std::vector<std::array<int32_t, 4> >& inner)
    {
        const dynamic_array<Vector3f>& positions = data.m_Positions;
        dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
        cells.clear();
        for (const std::array<int32_t, 4>& quad : inner)
        {
            Tetrahedron cell;
            for (int i = 0; i < 4; ++i)
                cell.indices[i] = quad[(size_t)i];
            for (int i = 0; i < 4; ++i)
                cell.neighbors[i] = -1;
            SetInnerMatrix(cell, positions);
            cells.push_back(cell);
        }
        // Faces by their sorted vertices: (cell, opposite vertex slot).
        std::map<std::array<int32_t, 3>, std::vector<std::pair<int32_t, int> > > faces;
        for (size_t t = 0; t < cells.size(); ++t)
            for (int skip = 0; skip < 4; ++skip)
            {
                std::array<int32_t, 3> face;
                for (int i = 0, k = 0; i < 4; ++i)
                    if (i != skip)
                        face[(size_t)k++] = cells[t].indices[i];
                std::sort(face.begin(), face.end());
                faces[face].push_back({(int32_t)t, skip});
            }
        const size_t innerCount = cells.size();
        dynamic_array<Vector3f>& rays = data.m_Tetrahedralization.m_HullRays;
        rays.resize_initialized(positions.size());
        for (Vector3f& r : rays)
            r = Vector3f(0, 0, 0);
        for (auto& [face, owners] : faces)
        {
            if (owners.size() == 2)
            {
                cells[(size_t)owners[0].first].neighbors[owners[0].second] = owners[1].first;
                cells[(size_t)owners[1].first].neighbors[owners[1].second] = owners[0].first;
                continue;
            }
            // A hull face: an outer cell whose triangle's normal faces inward.
            const Tetrahedron& owner = cells[(size_t)owners[0].first];
            const Vector3f& apex = positions[(size_t)owner.indices[owners[0].second]];
            Tetrahedron outer;
            outer.indices[0] = face[0];
            outer.indices[1] = face[1];
            outer.indices[2] = face[2];
            const Vector3f& p0 = positions[(size_t)face[0]];
            Vector3f normal = Cross(positions[(size_t)face[1]] - p0, positions[(size_t)face[2]] - p0);
            if (Dot(apex - p0, normal) < 0.0f)
            {
                std::swap(outer.indices[1], outer.indices[2]);
                normal = -normal;
            }
            for (int i = 0; i < 3; ++i)
                rays[(size_t)outer.indices[i]] -= normal / Magnitude(normal);
            outer.neighbors[0] = outer.neighbors[1] = outer.neighbors[2] = -1;
            outer.neighbors[3] = owners[0].first;
            cells[(size_t)owners[0].first].neighbors[owners[0].second] = (int32_t)cells.size();
            cells.push_back(outer);
        }
        for (Vector3f& r : rays)
            if (SqrMagnitude(r) > 0.0f)
                r = r / Magnitude(r);
        // Outer cells meet across hull edges: the face opposite vertex i is
        // the edge of the other two.
        std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int> > > edges;
        for (size_t t = innerCount; t < cells.size(); ++t)
            for (int skip = 0; skip < 3; ++skip)
            {
                int32_t a = cells[t].indices[(skip + 1) % 3], b = cells[t].indices[(skip + 2) % 3];
                edges[{std::min(a, b), std::max(a, b)}].push_back({(int32_t)t, skip});
            }
        for (auto& [edge, owners] : edges)
            if (owners.size() == 2)
            {
                cells[(size_t)owners[0].first].neighbors[owners[0].second] = owners[1].first;
                cells[(size_t)owners[1].first].neighbors[owners[1].second] = owners[0].first;
            }
        for (size_t t = innerCount; t < cells.size(); ++t)
            SetOuterMatrix(cells[t], positions, rays);
    }

    // A lattice of n x n x n unit cubes of probes, each cube cut into the
    // six tetrahedra around its main diagonal (neighbouring cubes share
    // their faces' cuts).
    inline void BuildLattice(LightProbeData& data, int n, float spacing = 1.0f)
    {
        const int side = n + 1;
        data.m_Positions.clear();
        for (int z = 0; z < side; ++z)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    data.m_Positions.push_back(Vector3f(x * spacing, y * spacing, z * spacing));
        auto at = [side](int x, int y, int z) { return (int32_t)(x + side * (y + side * z)); };
        static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        std::vector<std::array<int32_t, 4> > inner;
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    for (const auto& order : kOrders)
                    {
                        int c[3] = {x, y, z};
                        std::array<int32_t, 4> quad;
                        quad[0] = at(c[0], c[1], c[2]);
                        for (int k = 0; k < 3; ++k)
                        {
                            ++c[order[k]];
                            quad[(size_t)k + 1] = at(c[0], c[1], c[2]);
                        }
                        inner.push_back(quad);
                    }
        Build(data, inner);
    }
}
