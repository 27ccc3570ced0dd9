/*
 * Checks Mesh through its setters and getters: which arrays it accepts, how channels are split
 * into streams, how indices are stored and converted, and how bounds and normals are derived. Each
 * test builds a small mesh whose results can be worked out by hand, changes it and reads the state
 * back. Refusals are judged by the return value, by the text GfxLogCapture holds and by the mesh
 * staying as it was. The capture has to exist before the call whose message it should hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace MeshGeometryTestsFile
{

namespace
{
std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& a)
{
    return std::vector<uint32_t>(a.begin(), a.end());
}

// Lays n points along x at 0, 1, 2 and so on, which makes ranges easy to predict: vertices 3 to 5
// of Line(6) have their centre at x = 4.
std::vector<Vector3f> Line(uint32_t n)
{
    std::vector<Vector3f> p;
    for (uint32_t i = 0; i < n; ++i)
        p.push_back(Vector3f(float(i), 0, 0));
    return p;
}

void ExpectVector(const Vector3f& a, const Vector3f& b)
{
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}
}

TEST(MeshChannels, WrongSizedArraysAreRefusedAndNullRemovesTheChannel)
{
    Mesh* mesh = NewMeshWith(Line(4), {0, 1, 2});
    MeshUserProbe* user = CreateObjectOfType<MeshUserProbe>();
    mesh->GetUsers().push_back(user->node);
    // Both arrays are one vertex short of the mesh's four: three normals, and six floats that make
    // three UVs of two components.
    std::vector<Vector3f> normals(3, Vector3f(0, 1, 0));
    std::vector<float> uvs(6, 0.5f);
    GfxLogCapture log;
    EXPECT_FALSE(mesh->SetNormals(normals.data(), 3));
    EXPECT_FALSE(mesh->SetUVs(1, uvs.data(), 2, 3));
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0], "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    EXPECT_EQ(log.messages[1], "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    // The mask has one bit per channel: bit 0 is position and bit 1 is normal, so 1 means
    // positions alone and 3 means positions with normals.
    EXPECT_EQ(mesh->GetAvailableChannels(), 1u);
    EXPECT_TRUE(user->messages.empty()) << "a refusal sends nothing";

    normals.push_back(Vector3f(0, 1, 0));
    EXPECT_TRUE(mesh->SetNormals(normals.data(), 4));
    EXPECT_EQ(mesh->GetAvailableChannels(), 3u);
    EXPECT_TRUE(mesh->SetNormals(nullptr, 0));
    EXPECT_EQ(mesh->GetAvailableChannels(), 1u);
    EXPECT_EQ(user->messages.size(), 2u);
    // Unlike a wrong size, a bad set or dimension is refused without a log entry. The array holds
    // fewer floats than either call describes, so the refusal has to come before it is read.
    EXPECT_FALSE(mesh->SetUVs(8, uvs.data(), 2, 4)) << "set above 7 does nothing";
    EXPECT_FALSE(mesh->SetUVs(0, uvs.data(), 5, 4)) << "dimension above 4 does nothing";
    EXPECT_EQ(log.messages.size(), 2u);
    DestroySingleObject(user);
    DestroyMesh(mesh);
}

TEST(MeshChannels, VertexCountChangesKeepOldValuesAndDefaultTheNewOnes)
{
    Mesh* mesh = NewMeshWith(Line(3), {0, 1, 2});
    const uint8_t colors[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(mesh->SetColors32(colors, 3));
    std::vector<float> uv = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(mesh->SetUVs(0, uv.data(), 2, 3));

    GfxLogCapture log;
    // The triangle uses vertex 2, which a two-vertex array would leave dangling, so the shorter
    // array is refused and the old three vertices stay.
    std::vector<Vector3f> two = Line(2);
    EXPECT_FALSE(mesh->SetVertices(two.data(), 2));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by "
                               "the triangles array.");
    EXPECT_EQ(mesh->GetVertexCount(), 3u);

    std::vector<Vector3f> five = Line(5);
    // The last new vertex is raised to y = 7, so the bounds can reach (4, 7, 0) only if the added
    // vertices are counted.
    five[4] = Vector3f(4, 7, 0);
    ASSERT_TRUE(mesh->SetVertices(five.data(), 5));
    std::vector<uint8_t> c(20);
    mesh->GetColors32(c.data());
    EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 12), std::vector<uint8_t>(colors, colors + 12));
    EXPECT_EQ(std::vector<uint8_t>(c.begin() + 12, c.end()), std::vector<uint8_t>(8, 255)) << "new colours are white";
    std::vector<float> u(10);
    mesh->GetUVs(0, u.data(), 2);
    // New UVs default to zero, unlike colours: five vertices of two floats give six old values and
    // four zeros.
    EXPECT_EQ(u, std::vector<float>({1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));
    ExpectVector(mesh->GetBounds().GetMax(), Vector3f(4, 7, 0));  // a new count recomputes the bounds

    std::vector<float> f(20);
    mesh->GetColors(f.data());
    EXPECT_FLOAT_EQ(f[0], 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(f[19], 1.0f);

    // These bounds do not fit the vertices, so finding them unchanged afterwards shows that
    // nothing was recomputed.
    mesh->SetBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    ASSERT_TRUE(mesh->SetVertices(five.data(), 5));
    EXPECT_EQ(mesh->GetBounds().m_Center.x, 9.0f) << "the same count keeps the bounds";
    DestroyMesh(mesh);
}

TEST(MeshChannels, SkinnedMeshesKeepAttributesAndSkinInStreamsOfTheirOwn)
{
    Mesh* mesh = NewMesh();
    const uint32_t skin = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);
    // The mask asks for position, normal, the first UV set and both skin channels. The high four
    // bits of a channel's byte name its stream, and channels that the mask leaves out are given
    // one too.
    const VertexStreamsLayout layout = mesh->GetVertexStreamLayout(0x1 | 0x2 | 0x10 | skin);
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        EXPECT_EQ(layout.channels[i] >> 4, i <= 2 ? 0 : i <= 11 ? 1 : 2) << i;
    // With no attribute channel in the mask, stream 1 would be empty, so the skin channels move
    // down from stream 2 to stream 1.
    const VertexStreamsLayout noAttributes = mesh->GetVertexStreamLayout(0x1 | skin);
    EXPECT_EQ(noAttributes.channels[12] >> 4, 1);
    DestroyMesh(mesh);
}

TEST(MeshIndices, SetIndicesChecksAndConvertsTopologies)
{
    Mesh* mesh = NewMeshWith(Line(4), {});
    const uint32_t four[] = {0, 1, 2, 3};
    GfxLogCapture log;
    EXPECT_FALSE(mesh->SetIndices(four, 4, 0, kMeshTopologyTriangles, 0, 0));
    const uint32_t outside[] = {0, 1, 4};
    EXPECT_FALSE(mesh->SetIndices(outside, 3, 0, kMeshTopologyTriangles, 0, 0));
    EXPECT_FALSE(mesh->SetIndices(four, 3, 1, kMeshTopologyTriangles, 0, 0));
    EXPECT_FALSE(mesh->SetIndices(nullptr, 3, 0, kMeshTopologyTriangles, 0, 0));
    EXPECT_EQ(log.messages, std::vector<std::string>({
        "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
        "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4",
        "Failed setting triangles. Submesh index is out of bounds.",
        "failed setting triangles. triangles is NULL"}));
    EXPECT_TRUE(mesh->GetGeometry().indexBuffer.empty());

    // A quad splits into 0 1 2 and 0 2 3. In a strip every second triangle has its first two
    // indices swapped to keep the winding: 1 2 3 becomes 2 1 3. In the strip 0 0 1 2 the first
    // triangle is degenerate and dropped but still counts for that alternation, so 0 1 2 comes out
    // as 1 0 2.
    const struct { int32_t topology; std::vector<uint32_t> indices; std::vector<uint32_t> triangles; } cases[] = {
        {kMeshTopologyQuads, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
        {kMeshTopologyTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {kMeshTopologyTriangleStrip, {0, 0, 1, 2}, {1, 0, 2}},
        {kMeshTopologyTriangles, {3, 2, 1}, {3, 2, 1}},
    };
    dynamic_array<uint32_t> out(kMemTempAlloc);
    for (const auto& c : cases)
    {
        ASSERT_TRUE(mesh->SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology, 0, 0));
        mesh->GetTriangles(out, 0, false);
        EXPECT_EQ(ToVector(out), c.triangles) << c.topology;
        mesh->GetIndices(out, 0, false);
        EXPECT_EQ(ToVector(out), c.indices);
    }
    EXPECT_EQ(mesh->GetPrimitiveCount(), 1u);

    const uint32_t line[] = {0, 1};
    ASSERT_TRUE(mesh->SetIndices(line, 2, 0, kMeshTopologyLines, 0, 0));
    // The array still holds the indices of the last case, so the failing call has to empty it and
    // not just return.
    mesh->GetTriangles(out, 0, false);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(log.messages.back(), "Failed getting triangles. Submesh topology is lines or points.");
    DestroyMesh(mesh);
}

TEST(MeshIndices, GrowingASubMeshMovesTheNextOneAndKeepsItsIndices)
{
    Mesh* mesh = NewMeshWith(Line(6), {});
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
    ASSERT_TRUE(mesh->SetIndices(second, 3, 1, kMeshTopologyTriangles, 0, 0));
    // Indices take two bytes here, so sub-mesh 1 starts after 3 * 2 = 6 bytes, and after 6 * 2 =
    // 12 once sub-mesh 0 has grown.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    const uint32_t grown[] = {0, 1, 2, 2, 1, 0};
    ASSERT_TRUE(mesh->SetIndices(grown, 6, 0, kMeshTopologyTriangles, 0, 0));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh->GetIndices(out, 1, false);
    EXPECT_EQ(ToVector(out), std::vector<uint32_t>({3, 4, 5}));
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 3u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 3u);
    ExpectVector(mesh->GetSubMesh(1).localAABB.m_Center, Vector3f(4, 0, 0));

    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    DestroyMesh(mesh);
}

TEST(MeshIndices, ChangingTheIndexFormatKeepsIndicesAndSubMeshes)
{
    Mesh* mesh = NewMeshWith(Line(6), {});
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {3, 4, 5, 5, 4, 3};
    ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
    ASSERT_TRUE(mesh->SetIndices(second, 6, 1, kMeshTopologyLines, 0, 0));
    // A copy, not a reference, because the loop rewrites the sub-mesh it is compared with.
    const SubMesh before = mesh->GetSubMesh(1);
    dynamic_array<uint32_t> out(kMemTempAlloc);
    // Widened and narrowed again: the same indices, ranges and bounds; only
    // the byte offsets follow the index size.
    for (const auto& [format, secondFirstByte] : {std::pair{kMeshIndexFormat32, 12u}, std::pair{kMeshIndexFormat16, 6u}})
    {
        // The mesh starts with 16-bit indices. Three indices precede sub-mesh 1, so its offset is
        // 3 * 4 = 12 bytes when wide and 3 * 2 = 6 when narrow; all nine take 36 and then 18
        // bytes.
        ASSERT_TRUE(mesh->SetIndexFormat(format));
        EXPECT_EQ(mesh->GetIndexFormat(), format);
        ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
        EXPECT_EQ(mesh->GetGeometry().indexBuffer.size(), 9u * mesh->GetGeometry().GetIndexSize());
        mesh->GetIndices(out, 0, false);
        EXPECT_EQ(ToVector(out), std::vector<uint32_t>({0, 1, 2}));
        mesh->GetIndices(out, 1, false);
        EXPECT_EQ(ToVector(out), std::vector<uint32_t>({3, 4, 5, 5, 4, 3}));
        const SubMesh& after = mesh->GetSubMesh(1);
        EXPECT_EQ(after.firstByte, secondFirstByte);
        EXPECT_EQ(after.indexCount, 6u);
        EXPECT_EQ(after.topology, kMeshTopologyLines);
        EXPECT_EQ(after.firstVertex, before.firstVertex);
        EXPECT_EQ(after.vertexCount, before.vertexCount);
        ExpectVector(after.localAABB.m_Center, before.localAABB.m_Center);
    }
    DestroyMesh(mesh);

    // An index past 16 bits keeps the mesh wide, unchanged, with an error.
    std::vector<Vector3f> many(70001, Vector3f(0, 0, 0));
    // With 70001 vertices index 70000 is in range, so only its width, above 65535, can cause the
    // refusal.
    Mesh* wide = NewMeshWith(many, {});
    ASSERT_TRUE(wide->SetIndexFormat(kMeshIndexFormat32));
    const uint32_t far[] = {0, 1, 70000};
    ASSERT_TRUE(wide->SetIndices(far, 3, 0, kMeshTopologyTriangles, 0, 0));
    GfxLogCapture log;
    EXPECT_FALSE(wide->SetIndexFormat(kMeshIndexFormat16));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Failed setting the index format. Index 70000 does not fit the 16-bit index format; the mesh keeps 32-bit indices.");
    EXPECT_EQ(wide->GetIndexFormat(), kMeshIndexFormat32);
    wide->GetIndices(out, 0, false);
    EXPECT_EQ(ToVector(out), std::vector<uint32_t>({0, 1, 70000}));
    DestroyMesh(wide);
}

TEST(MeshIndices, WideIndicesAreRefusedByA16BitMesh)
{
    std::vector<Vector3f> many(70001, Vector3f(0, 0, 0));
    Mesh* mesh = NewMeshWith(many, {});
    const uint32_t wide[] = {0, 1, 70000};
    GfxLogCapture log;
    EXPECT_FALSE(mesh->SetIndices(wide, 3, 0, kMeshTopologyTriangles, 0, 0));
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_TRUE(mesh->GetGeometry().indexBuffer.empty()) << "the mesh is unchanged";
    mesh->SetIndexFormat(kMeshIndexFormat32);
    EXPECT_TRUE(mesh->SetIndices(wide, 3, 0, kMeshTopologyTriangles, 0, 0));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh->GetIndices(out, 0, false);
    EXPECT_EQ(out[2], 70000u);
    DestroyMesh(mesh);
}

TEST(MeshBounds, NaNVerticesAreIgnoredAndEmptyMeshesGetZeroBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the x of the second vertex is NaN. It is skipped per component, so its y = 5 still
    // counts and the maximum is (3, 5, 1).
    Mesh* mesh = NewMeshWith({{-1, 0, 0}, {nan, 5, 0}, {3, 2, 1}}, {0, 1, 2});
    ExpectVector(mesh->GetBounds().GetMin(), Vector3f(-1, 0, 0));
    ExpectVector(mesh->GetBounds().GetMax(), Vector3f(3, 5, 1));
    ExpectVector(mesh->GetSubMesh(0).localAABB.GetMax(), Vector3f(3, 5, 1));

    // A blend shape widens the mesh bounds, not the sub-mesh bounds.
    BlendShapeVertex moved;
    moved.index = 2;
    moved.vertex = Vector3f(10, 0, 0);
    // This writes straight into the blend shape data, so the bounds follow only after
    // RecalculateBounds. Vertex 2 at x = 3 moved by 10 gives 13.
    mesh->GetBlendShapeData().vertices.push_back(moved);
    mesh->RecalculateBounds();
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetMax().x, 13.0f);
    EXPECT_FLOAT_EQ(mesh->GetSubMesh(0).localAABB.GetMax().x, 3.0f);
    DestroyMesh(mesh);

    Mesh* empty = NewMesh();
    // Nonzero bounds are set first, so the zero extent below must come from the recalculation and
    // not from a fresh mesh.
    empty->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    empty->RecalculateBounds();
    ExpectVector(empty->GetBounds().m_Extent, Vector3f(0, 0, 0));
    ExpectVector(empty->GetSubMesh(0).localAABB.m_Center, Vector3f(0, 0, 0));
    DestroyMesh(empty);
}

TEST(MeshBounds, NormalsWeighFacesByAreaAndSkipLineSubMeshes)
{
    // A big triangle facing +z and a small one facing +x share vertex 0.
    Mesh* mesh = NewMeshWith({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 1, 0}, {0, 0, 1}, {9, 9, 9}}, {});
    mesh->SetSubMeshCount(2, false);
    const uint32_t triangles[] = {0, 1, 2, 0, 3, 4};
    const uint32_t lines[] = {4, 5};
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0, 0));
    ASSERT_TRUE(mesh->SetIndices(lines, 2, 1, kMeshTopologyLines, 0, 0));
    GfxLogCapture log;
    mesh->RecalculateNormals();
    // The line sub-mesh is asked for triangles as well; it logs this message, adds nothing and
    // does not stop the other sub-mesh from being used.
    EXPECT_EQ(log.messages, std::vector<std::string>({"Failed getting triangles. Submesh topology is lines or points."}));
    VertexData tight;
    std::vector<Vector3f> normals(6);
    tight.InitSingleChannel(6, kVertexChannelNormal, kVertexFormatFloat32, 3);
    // Copies channel mask 2, the normals alone, out of the mesh's own vertex layout into a packed
    // array of three floats a vertex.
    CopyVertexChannels(6, 2, mesh->GetVertexData(), mesh->GetVertexData().GetDataPtr(), tight,
                       reinterpret_cast<uint8_t*>(normals.data()));
    // The cross product of the big triangle's edges is (0, 0, 16) and that of the small one (1, 0,
    // 0). Their lengths grow with area, and vertex 0 gets the sum (1, 0, 16) divided by its
    // length.
    const float length = std::sqrt(16.0f * 16.0f + 1.0f);
    ExpectVector(normals[0], Vector3f(1.0f / length, 0, 16.0f / length));
    ExpectVector(normals[1], Vector3f(0, 0, 1));
    ExpectVector(normals[5], Vector3f(0, 0, 0));  // no triangle reaches it

    // The mesh has no UVs, and the metric is then 1. An invalid set index also gives 1 but logs a
    // message.
    EXPECT_EQ(mesh->GetMeshMetric(1), 1.0f);
    EXPECT_EQ(mesh->GetMeshMetric(2), 1.0f);
    EXPECT_EQ(log.messages.back(), "Invalid uvSetIndex 2 for GetMeshMetric on TestMesh");
    DestroyMesh(mesh);
}

}  // namespace MeshGeometryTestsFile
