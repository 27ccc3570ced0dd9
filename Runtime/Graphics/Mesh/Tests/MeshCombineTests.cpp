/*
 * Combines small meshes with CombineMeshes and reads the result back: indices, vertices,
 * sub-meshes, bounds, index format and skin data. The sources are mostly cubes from NewCube,
 * wrapped by Instance into the input that CombineMeshes takes. The output mesh is often used for
 * several calls in a row, so the expected counts also show that a new combine replaces the old
 * content and does not add to it. Refused input is recognised by its log message and by what the
 * output still holds.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/Mesh/MeshCombine.h"
#include "Runtime/Graphics/Mesh/Tests/SkinningTestSupport.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"

namespace MeshCombineTestsFile
{

namespace
{
// A unit cube of 24 vertices (4 per face) and 36 indices, with uv0.
Mesh* NewCube(const char* name)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    std::vector<float> uvs;
    // Each face fixes one axis, and the corner's two bits choose the signs along the next two axes
    // in cyclic order. For axis 1, bit 0 moves along z and bit 1 along x.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            // Faces share no vertices, so the indices of each start at its own base: 0, 4 and so
            // on up to 20.
            const uint32_t base = uint32_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                float p[3];
                p[axis] = side ? 0.5f : -0.5f;
                p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                positions.push_back(Vector3f(p[0], p[1], p[2]));
                // The same two bits give the texture coordinates: corner 2 gets (0, 1).
                uvs.push_back(float(corner & 1));
                uvs.push_back(float((corner >> 1) & 1));
            }
            for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
                indices.push_back(base + i);
        }
    Mesh* mesh = NewMeshWith(positions, indices);
    mesh->SetUVs(0, uvs.data(), 2, uint32_t(positions.size()));
    mesh->SetName(name);
    return mesh;
}

using MeshCombineTest = MeshKeepingTest;

// Sets the mesh and the transform only; a test that needs a sub-mesh index or a lightmap scale and
// offset sets it afterwards.
CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f())
{
    CombineInstance c;
    c.mesh = mesh;
    c.transform = transform;
    return c;
}
}

TEST_F(MeshCombineTest, TwoCubesMergeIntoOneSubMeshWithTheSecondOffset)
{
    Mesh* a = Keep(NewCube("a"));
    Mesh* b = Keep(NewCube("b"));
    Mesh* out = Keep(NewMesh("out"));
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(3, 0, 0));
    const CombineInstance instances[2] = {Instance(a), Instance(b, moved)};
    // The move by 3 counts only with matrices: the largest x is then 3 + 0.5 = 3.5, and 0.5
    // without, where both cubes lie on top of each other.
    for (bool useMatrices : {false, true})
    {
        CombineMeshes(instances, 2, *out, true, useMatrices);
        ASSERT_EQ(out->GetSubMeshCount(), 1u);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        out->GetIndices(indices, 0, true);
        ASSERT_EQ(indices.size(), 72u);
        // The second cube's indices are the first cube's shifted by its 24 vertices.
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(indices[36 + i], indices[i] + 24) << i;
        EXPECT_EQ(out->GetVertexCount(), 48u);
        EXPECT_EQ(out->GetBounds().GetMax().x, useMatrices ? 3.5f : 0.5f);
        EXPECT_STREQ(out->GetName(), "out");
    }

    // Without merging, each instance keeps a sub-mesh of its own, and the second begins after the
    // 24 vertices of the first.
    CombineMeshes(instances, 2, *out, false, true);
    ASSERT_EQ(out->GetSubMeshCount(), 2u);
    EXPECT_EQ(out->GetSubMesh(1).firstVertex, 24u);
    EXPECT_EQ(out->GetSubMesh(1).localAABB.m_Center, Vector3f(3, 0, 0));
}

TEST_F(MeshCombineTest, AMirroredTransformReversesTheWindingEvenWithoutMatrices)
{
    Mesh* a = Keep(NewCube("a"));
    Mesh* out = Keep(NewMesh("out"));
    Matrix4x4f mirror;
    // One negative axis turns the triangles inside out, so their corner order has to be reversed.
    // That happens even when the positions are left untransformed.
    mirror.SetScale(Vector3f(-1, 1, 1));
    dynamic_array<uint32_t> source(kMemTempAlloc), combined(kMemTempAlloc);
    a->GetIndices(source, 0, true);
    for (bool useMatrices : {false, true})
    {
        const CombineInstance instance = Instance(a, mirror);
        CombineMeshes(&instance, 1, *out, true, useMatrices);
        out->GetIndices(combined, 0, true);
        ASSERT_EQ(combined.size(), source.size());
        // The whole list is reversed end to end: the source ends in 22, 21, 23, so the result
        // starts with 23, 21, 22. This flips each triangle and also the order of the triangles.
        for (size_t i = 0; i < source.size(); ++i)
            EXPECT_EQ(combined[i], source[source.size() - 1 - i]) << i;
    }
}

TEST_F(MeshCombineTest, LightmapScaleOffsetMakesTheSecondCoordinatesFromTheFirst)
{
    Mesh* a = Keep(NewCube("a"));
    Mesh* out = Keep(NewMesh("out"));
    CombineInstance instance = Instance(a);
    // The first two numbers scale and the last two shift: u = 1 becomes 0.5 + 0.25 = 0.75, and v =
    // 1 becomes 0.5. These values are exact in floating point, which allows the plain comparison
    // below.
    instance.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    CombineMeshes(&instance, 1, *out, true, true);
    // The cube has no second coordinates, so this channel can only come from the combine.
    ASSERT_NE(out->GetAvailableChannels() & (1u << (kVertexChannelTexCoord0 + 1)), 0u);
    std::vector<float> uv0(48), uv1(48);
    a->GetUVs(0, uv0.data(), 2);
    out->GetUVs(1, uv1.data(), 2);
    for (size_t v = 0; v < 24; ++v)
    {
        EXPECT_EQ(uv1[2 * v], uv0[2 * v] * 0.5f + 0.25f) << v;
        EXPECT_EQ(uv1[2 * v + 1], uv0[2 * v + 1] * 0.5f) << v;
    }
}

TEST_F(MeshCombineTest, IndexFormatFollowsTheSourcesAndTheVertexTotal)
{
    Mesh* narrow = Keep(NewCube("narrow"));
    Mesh* wide = Keep(NewCube("wide"));
    // The format is changed first and the indices are then set again under it.
    wide->SetIndexFormat(kMeshIndexFormat32);
    dynamic_array<uint32_t> cube(kMemTempAlloc);
    narrow->GetIndices(cube, 0, true);
    wide->SetIndices(cube.data(), uint32_t(cube.size()), 0, kMeshTopologyTriangles, 0, 0);
    Mesh* out = Keep(NewMesh("out"));
    const CombineInstance both[2] = {Instance(narrow), Instance(wide)};
    CombineMeshes(both, 1, *out, true, false);
    EXPECT_EQ(out->GetIndexFormat(), kMeshIndexFormat16);
    // One 32-bit source is enough: the total is only 48 vertices, so the size does not force the
    // wide format.
    CombineMeshes(both, 2, *out, true, false);
    EXPECT_EQ(out->GetIndexFormat(), kMeshIndexFormat32);

    // 16-bit sources whose total passes 65535 vertices.
    std::vector<Vector3f> many(40000, Vector3f(0, 0, 0));
    Mesh* big = Keep(NewMeshWith(many, {0, 39999, 1}));
    Mesh* out16 = Keep(NewMesh("out16"));
    const CombineInstance bigs[2] = {Instance(big), Instance(big)};
    CombineMeshes(bigs, 2, *out16, true, false);
    EXPECT_EQ(out16->GetIndexFormat(), kMeshIndexFormat32);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    out16->GetIndices(indices, 0, true);
    ASSERT_EQ(indices.size(), 6u);
    // Index 39999 of the second copy becomes 40000 + 39999 = 79999, which 16 bits cannot hold.
    EXPECT_EQ(indices[4], 79999u);

    // Nothing to combine: cleared, keeping its format.
    CombineMeshes(nullptr, 0, *out16, true, false);
    EXPECT_EQ(out16->GetVertexCount(), 0u);
    EXPECT_EQ(out16->GetIndexFormat(), kMeshIndexFormat32);
}

TEST_F(MeshCombineTest, UnusableInstancesAreSkippedWithTheirMessages)
{
    RendererLogCapture log;
    Mesh* a = Keep(NewCube("a"));
    Mesh* locked = Keep(NewCube("locked"));
    locked->SetIsReadable(false);
    Mesh* out = Keep(NewMesh("out"));
    CombineInstance badSubMesh = Instance(a);
    badSubMesh.subMeshIndex = 3;
    // Only the last instance is usable. The others are skipped one by one with a message each and
    // do not stop the combine, so 24 vertices remain.
    const CombineInstance instances[4] = {Instance(nullptr), badSubMesh, Instance(locked), Instance(a)};
    CombineMeshes(instances, 4, *out, true, false);
    EXPECT_EQ(log.Count("Combine mesh instance 0 is null."), 1);
    EXPECT_EQ(log.Count("Submesh index 3 is invalid for mesh a."), 1);
    EXPECT_EQ(log.Count("Cannot combine mesh that does not allow access: locked"), 1);
    EXPECT_EQ(out->GetVertexCount(), 24u);

    // The output from the previous call is now its own input. The call has to be refused before
    // the output is cleared, or its 24 vertices would be lost.
    const CombineInstance self = Instance(out);
    CombineMeshes(&self, 1, *out, true, false);
    EXPECT_EQ(log.Count("Cannot combine into a mesh that is also in the CombineInstances input: out"), 1);
    EXPECT_EQ(out->GetVertexCount(), 24u) << "unchanged";
    const CombineInstance one = Instance(a);
    // The destination has to be readable as well, not only the sources.
    CombineMeshes(&one, 1, *locked, true, false);
    EXPECT_EQ(log.Count("Cannot combine into mesh that does not allow access: locked"), 1);
}

TEST_F(MeshCombineTest, SkinDataIsRebasedAndMissingChannelsGetTheirDefaults)
{
    SkinMeshSpec spec;
    spec.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    spec.normals = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    spec.weights = {Influence(1, 0), Influence(1, 1), Influence(0.5f, 0, 0.5f, 1)};
    spec.bindPoseCount = 2;
    spec.indices = {0, 1, 2};
    Mesh* skinned = Keep(NewSkinMesh(spec));
    Mesh* plain = Keep(NewMeshWith(spec.positions, {0, 1, 2}));
    Mesh* out = Keep(NewMesh("out"));
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    // Vertices 0 to 2 come from the skinned mesh, 3 to 5 from the plain one and 6 to 8 from the
    // scaled skinned one. The bind poses add up to 2 + 0 + 2 = 4.
    const CombineInstance instances[3] = {Instance(skinned), Instance(plain), Instance(skinned, scaled)};
    CombineMeshes(instances, 3, *out, true, true);
    ASSERT_EQ(out->GetVertexCount(), 9u);
    EXPECT_EQ(out->GetBindPoses().size(), 4u);
    std::vector<BoneWeights4> weights(9);
    out->GetBoneWeights(weights.data());
    EXPECT_EQ(weights[1].boneIndex[0], 1);
    EXPECT_EQ(weights[4].weight[0], 0.0f) << "no weights in the plain source";
    // Vertex 7 is vertex 1 of the third instance: its bone 1 moves past the two bind poses of the
    // first and becomes 3.
    EXPECT_EQ(weights[7].boneIndex[0], 3) << "re-based past the first mesh's bind poses";
    EXPECT_EQ(weights[8].boneIndex[1], 3);

    std::vector<Vector3f> positions(9);
    out->GetPositions(positions.data());
    EXPECT_EQ(positions[7], Vector3f(2, 0, 0));
    // Normals: the plain mesh writes (0, 1, 0); uniform scale keeps unit length.
    dynamic_array<float> normals(kMemTempAlloc);
    normals.resize_initialized(27, 0.0f);
    // The cast only gives access to the channel and stream getters; the data is read and not
    // changed.
    VertexData& vd = const_cast<VertexData&>(out->GetVertexData());
    const ChannelInfo& c = vd.GetChannel(kVertexChannelNormal);
    ASSERT_EQ(c.GetDimension(), 3u);
    const VertexStream& s = vd.GetStream(c.stream);
    // A vertex's normal lies at the stream's offset, plus v strides, plus the channel's offset
    // within the vertex. The 12 bytes are three floats, hence the check for three components
    // above.
    for (int v = 0; v < 9; ++v)
        std::memcpy(&normals[3 * v], vd.GetDataPtr() + s.offset + size_t(v) * s.stride + c.offset, 12);
    // Vertex 4 belongs to the plain mesh, so its y is the default 1; vertex 7 was scaled by 2 and
    // still has z = 1.
    EXPECT_EQ(normals[3 * 4 + 1], 1.0f);
    EXPECT_FLOAT_EQ(normals[3 * 7 + 2], 1.0f);
}

}
