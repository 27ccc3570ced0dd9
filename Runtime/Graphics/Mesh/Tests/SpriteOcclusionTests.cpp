#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/SpriteOcclusion.h"

namespace SpriteOcclusionTestsFile
{

namespace
{
struct Rect
{
    float x0, y0, x1, y1;
};

uint32_t OpaqueAlike(const void*, float, float, float, float) { return kSpriteTexelsOpaque | kSpriteTexelsUniform; }
uint32_t OpaqueVaried(const void*, float, float, float, float) { return kSpriteTexelsOpaque; }
uint32_t Translucent(const void*, float, float, float, float) { return kSpriteTexelsUniform; }

// A quad as the sprite meshes make it: corners (x0,y0), (x1,y0), (x0,y1),
// (x1,y1), two triangles over the a-d diagonal, texture coordinates running
// from (0.1, 0.2) to (0.9, 0.6) across it.
void AddQuad(SpriteRunMesh& mesh, const Rect& r, float z = 0.0f)
{
    const uint16_t base = uint16_t(mesh.vertices.size());
    mesh.vertices.push_back(SpriteRunVertex{r.x0, r.y0, z, 0xFFFFFFFFu, 0.1f, 0.2f});
    mesh.vertices.push_back(SpriteRunVertex{r.x1, r.y0, z, 0xFFFFFFFFu, 0.9f, 0.2f});
    mesh.vertices.push_back(SpriteRunVertex{r.x0, r.y1, z, 0xFFFFFFFFu, 0.1f, 0.6f});
    mesh.vertices.push_back(SpriteRunVertex{r.x1, r.y1, z, 0xFFFFFFFFu, 0.9f, 0.6f});
    for (uint16_t i : {0, 1, 3, 0, 3, 2})
        mesh.indices.push_back(uint16_t(base + i));
}

void Opaque(SpriteRunMesh& mesh)
{
    mesh.opaqueTint = true;
    mesh.texels = &OpaqueAlike;
}

double Edge(const SpriteRunVertex& a, const SpriteRunVertex& b, double x, double y)
{
    return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
}

// The triangles of the mesh over the point (none on an edge): how many, and
// the texture coordinate the one found interpolates there.
int Cover(const SpriteRunMesh& mesh, double x, double y, double& u, double& v)
{
    int covering = 0;
    for (size_t t = 0; t + 3 <= mesh.indices.size(); t += 3)
    {
        const SpriteRunVertex& a = mesh.vertices[mesh.indices[t]];
        const SpriteRunVertex& b = mesh.vertices[mesh.indices[t + 1]];
        const SpriteRunVertex& c = mesh.vertices[mesh.indices[t + 2]];
        const double area = Edge(a, b, c.x, c.y);
        if (area == 0)
            continue;
        const double wa = Edge(b, c, x, y) / area, wb = Edge(c, a, x, y) / area, wc = Edge(a, b, x, y) / area;
        if (wa < 0 || wb < 0 || wc < 0)
            continue;
        ++covering;
        u = wa * a.u + wb * b.u + wc * c.u;
        v = wa * a.v + wb * b.v + wc * c.v;
    }
    return covering;
}

bool Inside(const Rect& r, double x, double y) { return x > r.x0 && x < r.x1 && y > r.y0 && y < r.y1; }
}

// Each case: an earlier quad, a later one over it, and whether the later one
// hides part of the earlier (then the earlier mesh covers exactly its rect
// less the later one, each point once, with its own texture coordinates).
// A quad of varied texels is never cut into pieces (their texture
// coordinates would round otherwise), only left out when hidden whole.
TEST(SpriteOcclusion, CutsOnlyWhatALaterOpaqueQuadAtTheSameDepthHides)
{
    struct Case
    {
        const char* name;
        Rect earlier, later;
        SpriteRunTexelsFunc earlierTexels, laterTexels;
        bool laterTint;
        float laterZ;
        bool cut;
    } cases[] = {
        {"a hole in the middle", {0, 0, 8, 8}, {2, 2, 6, 6}, &OpaqueAlike, &OpaqueAlike, true, 0, true},
        {"all of it", {1, 1, 3, 3}, {0, 0, 8, 8}, &OpaqueAlike, &OpaqueAlike, true, 0, true},
        {"a band across", {0, 0, 8, 8}, {-1, 3, 9, 5}, &OpaqueAlike, &OpaqueVaried, true, 0, true},
        {"a corner", {0, 0, 8, 8}, {6, 6, 12, 12}, &Translucent, &OpaqueAlike, true, 0, true},
        {"varied texels, partly hidden", {0, 0, 8, 8}, {2, 2, 6, 6}, &OpaqueVaried, &OpaqueAlike, true, 0, false},
        {"varied texels, all hidden", {1, 1, 3, 3}, {0, 0, 8, 8}, &OpaqueVaried, &OpaqueAlike, true, 0, true},
        {"an edge touched", {0, 0, 4, 4}, {4, 0, 8, 4}, &OpaqueAlike, &OpaqueAlike, true, 0, false},
        {"apart", {0, 0, 4, 4}, {5, 5, 8, 8}, &OpaqueAlike, &OpaqueAlike, true, 0, false},
        {"a translucent tint", {0, 0, 8, 8}, {2, 2, 6, 6}, &OpaqueAlike, &OpaqueAlike, false, 0, false},
        {"translucent texels", {0, 0, 8, 8}, {2, 2, 6, 6}, &OpaqueAlike, &Translucent, true, 0, false},
        {"another depth", {0, 0, 8, 8}, {2, 2, 6, 6}, &OpaqueAlike, &OpaqueAlike, true, 0.5f, false},
    };
    for (const Case& c : cases)
    {
        SpriteRunMesh meshes[2];
        AddQuad(meshes[0], c.earlier);
        meshes[0].texels = c.earlierTexels;
        AddQuad(meshes[1], c.later, c.laterZ);
        meshes[1].opaqueTint = c.laterTint;
        meshes[1].texels = c.laterTexels;
        EXPECT_EQ(CutHiddenSpriteParts(meshes, 2), c.cut ? 1u : 0u) << c.name;
        EXPECT_EQ(meshes[1].indices.size(), 6u) << c.name << ": the last mesh is never cut";
        // Points off every edge and diagonal the cases make.
        for (double y = -1.9319; y < 12; y += 0.25)
            for (double x = -1.8731; x < 12; x += 0.25)
            {
                double u = 0, v = 0;
                const bool shown = Inside(c.earlier, x, y) && !(c.cut && Inside(c.later, x, y));
                ASSERT_EQ(Cover(meshes[0], x, y, u, v), shown ? 1 : 0) << c.name << " at " << x << "," << y;
                if (!shown)
                    continue;
                const double s = (x - c.earlier.x0) / (c.earlier.x1 - c.earlier.x0), t = (y - c.earlier.y0) / (c.earlier.y1 - c.earlier.y0);
                EXPECT_NEAR(u, 0.1 + 0.8 * s, 1e-6) << c.name;
                EXPECT_NEAR(v, 0.2 + 0.4 * t, 1e-6) << c.name;
            }
    }
}

// Only later meshes hide earlier ones; the triangles that are no quad and
// the quads nothing covers keep their places in the mesh's draw order.
TEST(SpriteOcclusion, KeepsDrawOrderAndLeavesOtherTrianglesAlone)
{
    SpriteRunMesh meshes[3];
    // A lone triangle, a quad that the last mesh hides, and a pair of
    // triangles sharing an edge rather than the diagonal.
    meshes[0].vertices.push_back(SpriteRunVertex{0, 0, 0, 0xFFFFFFFFu, 0, 0});
    meshes[0].vertices.push_back(SpriteRunVertex{1, 0, 0, 0xFFFFFFFFu, 1, 0});
    meshes[0].vertices.push_back(SpriteRunVertex{0, 1, 0, 0xFFFFFFFFu, 0, 1});
    for (uint16_t i : {0, 1, 2})
        meshes[0].indices.push_back(i);
    AddQuad(meshes[0], {10, 10, 12, 12});
    AddQuad(meshes[0], {20, 20, 22, 22});
    const size_t pair = meshes[0].indices.size() - 6;
    meshes[0].indices[pair + 3] = meshes[0].indices[pair];
    meshes[0].indices[pair + 4] = meshes[0].indices[pair + 1];
    meshes[0].indices[pair + 5] = uint16_t(meshes[0].indices[pair] + 2);
    Opaque(meshes[0]);
    // The middle mesh is hidden by the last but lies over the first.
    AddQuad(meshes[1], {0, 0, 30, 30});
    Opaque(meshes[1]);
    AddQuad(meshes[2], {9, 9, 13, 13});
    Opaque(meshes[2]);
    const std::vector<uint16_t> firstTriangle(meshes[0].indices.begin(), meshes[0].indices.begin() + 3);
    const std::vector<uint16_t> lastPair(meshes[0].indices.begin() + pair, meshes[0].indices.end());

    EXPECT_EQ(CutHiddenSpriteParts(meshes, 3), 2u) << "the first mesh's quad (all of it) and the middle mesh";
    ASSERT_EQ(meshes[0].indices.size(), 3u + 6u);
    EXPECT_EQ(std::vector<uint16_t>(meshes[0].indices.begin(), meshes[0].indices.begin() + 3), firstTriangle);
    EXPECT_EQ(std::vector<uint16_t>(meshes[0].indices.begin() + 3, meshes[0].indices.end()), lastPair);
    EXPECT_EQ(meshes[1].indices.size(), 4u * 6u) << "the middle mesh around the last one's square";
    double u, v;
    EXPECT_EQ(Cover(meshes[1], 11, 11, u, v), 0);
    EXPECT_EQ(Cover(meshes[1], 8.5, 11, u, v), 1);
}
}  // namespace SpriteOcclusionTestsFile
