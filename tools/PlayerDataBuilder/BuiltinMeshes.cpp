// The built-in primitive meshes, generated here and written through the
// mesh's own transfer.

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild
{
    namespace
    {
        // Vertex streams and triangle list of one mesh being generated. Vertices go in through
        // Add, which keeps the streams in step: n positions go with n normals and 2n floats of
        // uvs. A corner that needs a second normal or uv is added again, not shared.
        struct Geometry
        {
            std::vector<Vector3f> positions;
            std::vector<Vector3f> normals;
            std::vector<float> uvs;
            std::vector<uint32_t> indices;

            uint32_t Add(const Vector3f& p, const Vector3f& n, float u, float v)
            {
                positions.push_back(p);
                normals.push_back(n);
                uvs.push_back(u);
                uvs.push_back(v);
                return uint32_t(positions.size() - 1);
            }
            // The corner order decides the visible side: Cross(b - a, c - a) has to point out of
            // the shape.
            void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
            void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
            {
                Triangle(a, b, c);
                Triangle(a, c, d);
            }
        };

        const float kPi = 3.14159265358979f;

        // A zero vector comes back unchanged instead of being divided by zero.
        Vector3f Normalized(const Vector3f& v)
        {
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            return length > 0.0f ? v / length : v;
        }

        // Edge length 1, centred on the origin. Each face has its own four vertices, 24 in all,
        // because the three faces that meet at a corner need different normals.
        Geometry MakeCube()
        {
            Geometry g;
            const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const Vector3f& n : axes)
            {
                // Two directions across the face, so that u x v = n.
                const Vector3f u = std::fabs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(-n.z, 0, n.x);
                // For n = (1, 0, 0), u is (0, 0, 1) and v is (0, -1, 0). The up and down faces
                // need the fixed u above, since (-n.z, 0, n.x) would be zero there.
                const Vector3f v = Cross(n, u);
                const Vector3f c = n * 0.5f;
                const uint32_t a = g.Add(c - u * 0.5f - v * 0.5f, n, 0, 0);
                const uint32_t b = g.Add(c + u * 0.5f - v * 0.5f, n, 1, 0);
                const uint32_t d = g.Add(c + u * 0.5f + v * 0.5f, n, 1, 1);
                const uint32_t e = g.Add(c - u * 0.5f + v * 0.5f, n, 0, 1);
                // Clockwise seen from outside, the winding front faces have.
                g.Quad(a, b, d, e);
            }
            return g;
        }

        // A flat square of cells by cells quads that share their vertices: 10 cells give 11 * 11 =
        // 121 vertices and 200 triangles. It faces -z when standing and +y when lying. cells must
        // be at least 1, as the coordinates are divided by it.
        Geometry MakeGrid(uint32_t cells, float size, bool standing)
        {
            Geometry g;
            const Vector3f n = standing ? Vector3f(0, 0, -1) : Vector3f(0, 1, 0);
            for (uint32_t j = 0; j <= cells; ++j)
                for (uint32_t i = 0; i <= cells; ++i)
                {
                    const float u = float(i) / float(cells), v = float(j) / float(cells);
                    const float x = (u - 0.5f) * size, y = (v - 0.5f) * size;
                    // Negating both coordinates turns the lying grid half round about the y axis,
                    // which leaves the winding alone; uv (0, 0) then sits at the +x, +z corner.
                    g.Add(standing ? Vector3f(x, y, 0) : Vector3f(-x, 0, -y), n, u, v);
                }
            for (uint32_t j = 0; j < cells; ++j)
                for (uint32_t i = 0; i < cells; ++i)
                {
                    const uint32_t a = j * (cells + 1) + i;
                    // A row is cells + 1 vertices long, so with 10 cells the first quad joins 0,
                    // 11, 12 and 1.
                    g.Quad(a, a + cells + 1, a + cells + 2, a + 1);
                }
            return g;
        }

        // A sphere of the radius with its middle stretched by the given
        // height: height 0 is a sphere, above it a capsule.
        Geometry MakeCapsule(float radius, float height, uint32_t segments, uint32_t rings)
        {
            Geometry g;
            for (uint32_t r = 0; r <= rings; ++r)
            {
                const float theta = kPi * float(r) / float(rings);
                const float y = std::cos(theta), ring = std::sin(theta);
                // With 16 rings, rings 0 to 7 move up by half the height, 9 to 16 move down and
                // ring 8, the equator, stays. The bands on either side of it stretch into the
                // capsule's middle. Radius 0.5 and height 1 thus reach y = 1 and y = -1.
                const float shift = r * 2 < rings ? height * 0.5f : r * 2 > rings ? -height * 0.5f : 0.0f;
                // One vertex more than there are segments: the last lies where the first does but
                // has u = 1 instead of 0, so the texture does not run backwards across the closing
                // segment.
                for (uint32_t s = 0; s <= segments; ++s)
                {
                    const float phi = 2.0f * kPi * float(s) / float(segments);
                    const Vector3f n(ring * std::cos(phi), y, ring * std::sin(phi));
                    g.Add(n * radius + Vector3f(0, shift, 0), n, float(s) / float(segments), 1.0f - float(r) / float(rings));
                }
            }
            for (uint32_t r = 0; r < rings; ++r)
                for (uint32_t s = 0; s < segments; ++s)
                {
                    const uint32_t a = r * (segments + 1) + s;
                    // At each pole a whole ring falls on one point, so one of the quad's two
                    // triangles has practically no area there.
                    g.Quad(a, a + 1, a + segments + 2, a + segments + 1);
                }
            return g;
        }

        // Radius 0.5, y from -1 to 1. Wall and caps share no vertices, since their normals differ
        // at the rim: 24 segments give 50 wall vertices and 26 for each cap.
        Geometry MakeCylinder(uint32_t segments)
        {
            Geometry g;
            for (uint32_t s = 0; s <= segments; ++s)
            {
                const float phi = 2.0f * kPi * float(s) / float(segments);
                const Vector3f n(std::cos(phi), 0, std::sin(phi));
                g.Add(n * 0.5f + Vector3f(0, 1, 0), n, float(s) / float(segments), 1);
                g.Add(n * 0.5f + Vector3f(0, -1, 0), n, float(s) / float(segments), 0);
            }
            // Wall vertices alternate: 2 * s is at the top, 2 * s + 1 right below it.
            for (uint32_t s = 0; s < segments; ++s)
                g.Quad(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
            for (float side : {1.0f, -1.0f})
            {
                const Vector3f n(0, side, 0);
                const uint32_t centre = g.Add(Vector3f(0, side, 0), n, 0.5f, 0.5f);
                for (uint32_t s = 0; s <= segments; ++s)
                {
                    const float phi = 2.0f * kPi * float(s) / float(segments);
                    g.Add(Vector3f(0.5f * std::cos(phi), side, 0.5f * std::sin(phi)), n, 0.5f + 0.5f * std::cos(phi),
                          0.5f + 0.5f * std::sin(phi));
                }
                for (uint32_t s = 0; s < segments; ++s)
                {
                    // Rim vertex s is centre + 1 + s. The angle runs the same way on both caps, so
                    // the top one swaps two corners to face up.
                    if (side > 0)
                        g.Triangle(centre, centre + s + 2, centre + s + 1);
                    else
                        g.Triangle(centre, centre + s + 1, centre + s + 2);
                }
            }
            return g;
        }

        // Flat-shaded triangles of the corner positions.
        Geometry Faceted(const std::vector<Vector3f>& corners, const std::vector<uint32_t>& faces)
        {
            Geometry g;
            for (size_t f = 0; f + 2 < faces.size(); f += 3)
            {
                const Vector3f a = corners[faces[f]], b = corners[faces[f + 1]], c = corners[faces[f + 2]];
                const Vector3f n = Normalized(Cross(b - a, c - a));
                // C++ leaves the order of the three Add calls open, but each returns the index of
                // its own corner, so the winding holds whichever runs first.
                g.Triangle(g.Add(a, n, 0, 0), g.Add(b, n, 1, 0), g.Add(c, n, 0.5f, 1));
            }
            return g;
        }

        // Replaces the contents of both vectors with 12 corners and 20 triangles. The corners are
        // built from the golden ratio t, then scaled to distance 1 from the origin.
        void Icosahedron(std::vector<Vector3f>& corners, std::vector<uint32_t>& faces)
        {
            const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
            corners = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
            for (Vector3f& c : corners)
                c = Normalized(c);
            faces = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                     3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
        }

        // Each pass cuts every triangle into four and pushes the edge midpoints out to the unit
        // sphere: two passes turn 20 faces into 80, then 320. The radius is 1, not the 0.5 that
        // Sphere uses.
        Geometry MakeIcosphere(uint32_t subdivisions)
        {
            std::vector<Vector3f> corners;
            std::vector<uint32_t> faces;
            Icosahedron(corners, faces);
            for (uint32_t s = 0; s < subdivisions; ++s)
            {
                std::vector<uint32_t> finer;
                for (size_t f = 0; f + 2 < faces.size(); f += 3)
                {
                    const uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
                    // The next three corners appended are the midpoints, so their indices are ab,
                    // ab + 1 and ab + 2. They are stored per triangle: an edge between two faces
                    // gets two equal corners, and 12 corners grow to 72 in the first pass.
                    const uint32_t ab = uint32_t(corners.size());
                    corners.push_back(Normalized((corners[a] + corners[b]) * 0.5f));
                    corners.push_back(Normalized((corners[b] + corners[c]) * 0.5f));
                    corners.push_back(Normalized((corners[c] + corners[a]) * 0.5f));
                    const uint32_t bc = ab + 1, ca = ab + 2;
                    finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
                }
                faces.swap(finer);
            }
            Geometry g;
            for (uint32_t index : faces)
            {
                const Vector3f& p = corners[index];
                // On the unit sphere a position is also its normal. No vertex is shared, so 320
                // faces give 960 vertices. The point (1, 0, 0) gets uv (0.5, 0.5).
                g.indices.push_back(g.Add(p, p, 0.5f + std::atan2(p.z, p.x) / (2.0f * kPi), 0.5f + std::asin(p.y) / kPi));
            }
            return g;
        }

        // A spot light's volume before its light's scale: the apex at the
        // light, the base one unit ahead along +z reaching 1 to every side.
        Geometry MakePyramid()
        {
            // Corner 4 is the apex. The first four triangles are the sides, the last two the base.
            const std::vector<Vector3f> corners = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {0, 0, 0}};
            return Faceted(corners, {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0, 0, 1, 2, 0, 2, 3});
        }

        Geometry MakeIcosahedron()
        {
            std::vector<Vector3f> corners;
            std::vector<uint32_t> faces;
            Icosahedron(corners, faces);
            return Faceted(corners, faces);
        }

        struct MeshRow
        {
            int64_t localID;
            const char* name;
            // Takes no arguments, so the table can hold plain function pointers; the small
            // functions below fix the sizes and counts.
            Geometry (*make)();
        };

        Geometry Sphere() { return MakeCapsule(0.5f, 0.0f, 24, 16); }
        Geometry Capsule() { return MakeCapsule(0.5f, 1.0f, 24, 16); }
        Geometry Cylinder() { return MakeCylinder(24); }
        Geometry Plane() { return MakeGrid(10, 10.0f, false); }
        Geometry Quad() { return MakeGrid(1, 1.0f, true); }
        Geometry Icosphere() { return MakeIcosphere(2); }

        // Ascending local ids; the "New-" rows are the same shapes.
        const MeshRow kMeshRows[] = {
            {10200, "Sphere", &Sphere},           {10202, "Cube", &MakeCube},         {10203, "Cylinder", &Cylinder},
            {10204, "Plane", &Plane},             {10205, "Capsule", &Capsule},       {10206, "New-Cylinder", &Cylinder},
            {10207, "New-Sphere", &Sphere},       {10208, "New-Capsule", &Capsule},   {10209, "New-Plane", &Plane},
            {10210, "Quad", &Quad},               {10211, "icosphere", &Icosphere},   {10212, "icosahedron", &MakeIcosahedron},
            {10213, "pyramid", &MakePyramid},
        };
    }

    void AddBuiltinMeshes(Build& build, SerializedFileWriter& writer)
    {
        for (const MeshRow& row : kMeshRows)
        {
            // Generated afresh for each row, so a "New-" row gets a mesh of its own rather than a
            // second id for the same one.
            const Geometry g = row.make();
            Mesh* mesh = build.Make<Mesh>();
            mesh->SetName(row.name);
            mesh->SetVertices(g.positions.data(), uint32_t(g.positions.size()));
            mesh->SetNormals(g.normals.data(), uint32_t(g.normals.size()));
            // The count is of vertices, not floats: uvs holds two for each position.
            mesh->SetUVs(0, g.uvs.data(), 2, uint32_t(g.positions.size()));
            mesh->SetIndices(g.indices.data(), uint32_t(g.indices.size()), 0, kMeshTopologyTriangles, 0, 0);
            mesh->RecalculateBounds();
            writer.AddObject(row.localID, *mesh);
        }
    }
}
