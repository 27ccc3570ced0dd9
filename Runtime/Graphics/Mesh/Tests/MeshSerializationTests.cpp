#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace MeshSerializationTestsFile
{

namespace
{
// A skinned, coloured mesh with two sub-meshes and a bind pose.
Mesh* MakeRichMesh()
{
    // The points differ on every axis, for example vertex 5 at (5, 1, -1.25), so swapped axes or
    // vertices cannot go unnoticed.
    std::vector<Vector3f> positions;
    for (uint32_t i = 0; i < 6; ++i)
        positions.push_back(Vector3f(float(i), float(i % 3) * 0.5f, -float(i) * 0.25f));
    Mesh* mesh = NewMeshWith(positions, {});
    // The normal already has length 1 (0.36 + 0.64), so normalising it would not change it.
    std::vector<Vector3f> normals(6, Vector3f(0, 0.6f, 0.8f));
    mesh->SetNormals(normals.data(), 6);
    std::vector<float> uv = {0, 0, 1, 0, 2, 1, 3, 1, 4, 2, 0.5f, 4};
    mesh->SetUVs(0, uv.data(), 2, 6);
    // Four bytes for each of six vertices. The largest value is 23 x 10 = 230, so none wraps round
    // in a byte.
    std::vector<uint8_t> colors(24);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = uint8_t(i * 10);
    mesh->SetColors32(colors.data(), 6);
    mesh->SetSubMeshCount(2, false);
    // Three indices of two bytes each take six bytes, which is why sub-mesh 1 is later expected to
    // start at byte 6.
    const uint32_t a[] = {0, 1, 2};
    const uint32_t b[] = {3, 4, 5, 5, 4, 3};
    mesh->SetIndices(a, 3, 0, kMeshTopologyTriangles, 0, 0);
    mesh->SetIndices(b, 6, 1, kMeshTopologyTriangles, 0, 0);
    BoneWeights4 w[6];
    for (uint32_t i = 0; i < 6; ++i)
    {
        w[i].weight[0] = 0.5f;
        w[i].weight[1] = 0.5f;
        // Even vertices are shared between bones 0 and 1; odd ones name bone 1 twice.
        w[i].boneIndex[0] = int32_t(i % 2);
        w[i].boneIndex[1] = 1;
    }
    mesh->SetBoneWeightsInternal(w, 6);
    // Sixteen different values make a transposed or shifted matrix visible.
    Matrix4x4f pose;
    for (int i = 0; i < 16; ++i)
        pose.m_Data[i] = float(i + 1);
    mesh->SetBindPoses(&pose, 1);
    mesh->SetMeshMetric(1, 2.5f);
    mesh->RecalculateBounds();
    return mesh;
}

// The two parts belong together: the tree describes the layout of exactly these bytes.
struct Stored
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
};

// Any compression level must be set before this call, because it decides which fields hold the
// data.
Stored Store(Mesh& mesh)
{
    Stored s;
    BuildTypeTreeForValue(mesh, "Mesh", s.tree);
    WriteObjectToVector(mesh, s.bytes);
    return s;
}

// Flattens the points to x, y, z in a row, so that they can be compared as plain floats.
std::vector<float> Positions(const Mesh& mesh)
{
    std::vector<Vector3f> p(mesh.GetVertexCount());
    mesh.GetPositions(p.data());
    std::vector<float> f;
    for (const Vector3f& v : p)
        f.insert(f.end(), {v.x, v.y, v.z});
    return f;
}

// Reads just the two fields a compressed mesh leaves empty.
struct UncompressedFields
{
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    VertexData vertexData{kMemTempAlloc};
    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names must match those the mesh stores, since the tree reader finds fields by name
        // and passes over the ones not asked for here.
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(vertexData, "m_VertexData");
    }
};
}

// Runs level 0, which is uncompressed, and levels 1 to 3 through both readers, with an allowed
// error that depends on the level.
TEST(MeshTransfer, PlainAndCompressedMeshesRoundTripThroughBothReaders)
{
    for (uint8_t level = 0; level <= 3; ++level)
    {
        Mesh* mesh = MakeRichMesh();
        mesh->SetMeshCompression(level);
        Stored stored = Store(*mesh);

        UncompressedFields fields;
        ASSERT_TRUE(ReadValueWithTypeTree(fields, "Mesh", stored.tree, stored.bytes));
        EXPECT_EQ(fields.indexBuffer.empty(), level != 0) << int(level);
        EXPECT_EQ(fields.vertexData.GetVertexCount() == 0, level != 0) << int(level);

        // The targets start with a different name, so a name that was not read would be noticed.
        Mesh* binary = NewMesh("other");
        Mesh* typed = NewMesh("other");
        ASSERT_TRUE(ReadObjectFromVector(*binary, stored.bytes));
        ASSERT_TRUE(ReadValueWithTypeTree(*typed, "Mesh", stored.tree, stored.bytes));
        // Level 0 must be exact. The position check multiplies this by 5, so level 3 may be off by
        // 0.05 and levels 1 and 2 by 0.005.
        const float tolerance = level == 0 ? 0.0f : level == 3 ? 0.01f : 0.001f;
        for (Mesh* back : {binary, typed})
        {
            EXPECT_STREQ(back->GetName(), "TestMesh");
            ASSERT_EQ(back->GetVertexCount(), 6u) << int(level);
            // The mask limits the comparison to bits 0, 1, 3, 4, 12 and 13, leaving the other
            // channel bits out of it.
            EXPECT_EQ(back->GetAvailableChannels() & 0x301Bu, mesh->GetAvailableChannels() & 0x301Bu);
            const std::vector<float> a = Positions(*mesh), b = Positions(*back);
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], tolerance * 5) << int(level) << " " << i;
            ASSERT_EQ(back->GetSubMeshCount(), 2u);
            EXPECT_EQ(back->GetSubMesh(1).firstByte, 6u);
            EXPECT_EQ(back->GetSubMesh(1).indexCount, 6u);
            dynamic_array<uint32_t> indices(kMemTempAlloc);
            back->GetIndices(indices, 1, false);
            EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), std::vector<uint32_t>({3, 4, 5, 5, 4, 3}));
            BoneWeights4 w[6];
            back->GetBoneWeights(w);
            // The sum is checked and not the single weights, because compression turns 0.5 and 0.5
            // into 15/31 and 16/31, which still add up to 1.
            EXPECT_NEAR(w[3].weight[0] + w[3].weight[1], 1.0f, 1e-6f);
            EXPECT_EQ(w[3].boneIndex[0], 1);
            std::vector<uint8_t> c(24);
            back->GetColors32(c.data());
            // Byte 5 was written as 5 x 10 = 50. Compressed colours may be off by up to 20.
            EXPECT_NEAR(c[5], 50, level == 0 ? 0 : 20);
            ASSERT_EQ(back->GetBindPoses().size(), 1u);
            // Bind poses are compared exactly at every level, so compression must not round them.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(back->GetBindPoses()[0].m_Data[i], float(i + 1)) << "element " << i;
            EXPECT_EQ(back->GetMeshMetric(1), 2.5f);
            EXPECT_FLOAT_EQ(back->GetBounds().m_Center.x, mesh->GetBounds().m_Center.x);
        }
        DestroyMesh(binary);
        DestroyMesh(typed);
        DestroyMesh(mesh);
    }
}

namespace
{
// The layout of a sub-mesh from the time when a strip flag stood where the topology is now.
struct OldSubMesh
{
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0, baseVertex = 0, firstVertex = 0, vertexCount = 0;
    AABB localAABB = AABB::zero();
    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, which lets the reader tell this layout from the
        // current one.
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(baseVertex, "baseVertex");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// Version 5: one array per channel, skin weights beside them.
struct MeshVersion5
{
    // Fields are written in the order of the Transfer calls below, and the tree built from the
    // same calls describes them to the reader.
    core::string name{"Old", kMemTempAlloc};
    std::vector<OldSubMesh> subMeshes;
    std::vector<uint8_t> indexBuffer;
    std::vector<BoneWeights4> skin;
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uv1;
    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv1, "m_UV1");
    }
};
}

// Reads the old layout twice, once with a skin weight for each of the three vertices and once with
// one too few.
TEST(MeshTransfer, OldVersionsReadAsTheirCurrentForm)
{
    MeshVersion5 old;
    old.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    old.uv1 = {{0.25f, 0.5f}, {1, 1}, {0, 1}};
    OldSubMesh strip;
    strip.indexCount = 3;
    // A flag of 5 must still come out as the triangle strip topology.
    strip.isTriStrip = 5;
    old.subMeshes = {strip};
    // The bytes are the 16-bit indices 0, 1, 2 with the low byte first.
    old.indexBuffer = {0, 0, 1, 0, 2, 0};
    for (size_t skinCount : {size_t(3), size_t(2)})
    {
        old.skin.assign(skinCount, BoneWeights4());
        for (BoneWeights4& w : old.skin)
        {
            w.weight[0] = 1.0f;
            w.boneIndex[0] = 2;
        }
        TypeTree tree;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        BuildTypeTreeForValue(old, "Mesh", tree);
        WriteObjectToVector(old, bytes);
        Mesh* mesh = NewMesh();
        // Capture starts before the read, so the messages checked below are those of this round.
        GfxLogCapture log;
        ASSERT_TRUE(ReadValueWithTypeTree(*mesh, "Mesh", tree, bytes));
        EXPECT_STREQ(mesh->GetName(), "Old");
        EXPECT_EQ(mesh->GetSubMesh(0).topology, kMeshTopologyTriangleStrip);
        // Just bits 0 to 11 are compared. Bits 0 and 5 must be set and no other, so no channel may
        // appear that the old file did not have.
        EXPECT_EQ(mesh->GetAvailableChannels() & 0x0FFFu, (1u << 0) | (1u << 5)) << "position and the second uv";
        // Room for three pairs. The old field m_UV1 has to arrive as coordinate set 1, not set 0.
        std::vector<float> uv(6);
        mesh->GetUVs(1, uv.data(), 2);
        EXPECT_EQ(uv[0], 0.25f);
        EXPECT_EQ(uv[1], 0.5f);
        if (skinCount == 3)
        {
            EXPECT_TRUE(mesh->HasBoneWeights());
            EXPECT_TRUE(log.messages.empty());
        }
        else
        {
            // Two weights for three vertices cannot be matched up, so the weights are dropped with
            // one message while the rest of the mesh is still read.
            EXPECT_FALSE(mesh->HasBoneWeights());
            EXPECT_EQ(log.messages, std::vector<std::string>({"Serialized bone weights have unexpected size"}));
        }
        DestroyMesh(mesh);
    }
}

TEST(MeshTransfer, DamagedSubMeshesClearTheMesh)
{
    Mesh* mesh = MakeRichMesh();
    Stored stored = Store(*mesh);
    DestroyMesh(mesh);
    // Sub-mesh 1's record starts after the name (4 + 8), the count and the first record (48 bytes).
    const size_t second = 12 + 4 + 48;
    // The second record starts at byte 12 + 4 + 48 = 64, so the four damaged fields lie at bytes
    // 64, 68, 72 and 76.
    const struct { size_t offset; uint32_t value; } damages[] = {
        {second + 0, 1000},  // firstByte past the index bytes
        {second + 4, 999},   // indexCount past them
        {second + 8, 9},     // no such topology
        {second + 12, 100},  // baseVertex past the vertices
    };
    for (const auto& d : damages)
    {
        // Every round starts from a fresh copy, so exactly one field is wrong at a time.
        dynamic_array<uint8_t> bytes = stored.bytes;
        std::memcpy(bytes.data() + d.offset, &d.value, 4);
        Mesh* back = NewMesh();
        GfxLogCapture log;
        // The result of the read is not looked at; the logged message and the state of the mesh
        // decide.
        ReadObjectFromVector(*back, bytes);
        ASSERT_FALSE(log.messages.empty()) << d.offset;
        EXPECT_EQ(back->GetVertexCount(), 0u);
        // A cleared mesh keeps one sub-mesh, not none.
        EXPECT_EQ(back->GetSubMeshCount(), 1u);
        EXPECT_TRUE(back->GetGeometry().indexBuffer.empty());
        // An emptied mesh must still get through an upload without failing.
        back->UploadToDevice();
        DestroyMesh(back);
    }
}

TEST(PackedBitVector, PackingCases)
{
    PackedBitVectorFloat equal;
    const float same[] = {2.5f, 2.5f, 2.5f};
    equal.Pack(same, 1, 4, 3, 16, false);
    // Equal values have no range to divide, so no bits are stored at all, and unpacking must bring
    // 2.5 back without any data.
    EXPECT_EQ(equal.m_BitSize, 0);
    EXPECT_TRUE(equal.m_Data.empty());
    float out[3] = {0, 0, 0};
    equal.Unpack(out, 1, 4);
    EXPECT_EQ(out[2], 2.5f);

    PackedBitVectorFloat uv;
    const float uvs[] = {0.0f, 1.0f, 4.0f, 2.0f};
    uv.Pack(uvs, 4, 0, 1, GetMeshCompressionSettings(1).uvBits, true);
    EXPECT_EQ(uv.m_BitSize, 18);
    // Four values of 18 bits make 72 bits, or 9 bytes. Adding 7 before the division rounds a
    // partly filled byte up.
    EXPECT_EQ(uv.m_Data.size(), (4u * 18 + 7) / 8);

    PackedBitVectorInt indices;
    const uint32_t big[] = {1, 70000, 5};
    indices.Pack(big, 3);
    // The largest value sets the width for all: 70000 is above 65535, the most 16 bits can hold,
    // so 17 are needed.
    EXPECT_EQ(indices.m_BitSize, 17);
    uint32_t back[3];
    indices.Unpack(back);
    EXPECT_EQ(back[1], 70000u);

    PackedBitVectorQuat quats;
    // Both quaternions have length 1 and a negative component. The signs are compared too, so
    // returning the negated quaternion would fail although it is the same rotation.
    const float q[] = {0.0f, 0.0f, -0.6f, 0.8f, 0.5f, 0.5f, 0.5f, -0.5f};
    quats.Pack(q, 2);
    float r[8];
    quats.Unpack(r);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(r[i], q[i], 0.005f) << i;
}

TEST(CompressedMesh, SkinWeightsAreStoredInThirtyFirsts)
{
    // Weights are stored until they add up to 31 or three are written; a fourth is worked out from
    // the rest. In the second case 0.4 x 31 = 12.4 is stored as 12, followed by 9 and 6, and the
    // last weight becomes 31 - 27 = 4. In the first, 15 + 16 already makes 31, so two numbers are
    // enough.
    const struct { float weights[4]; std::vector<uint32_t> stored; float decoded[4]; } cases[] = {
        {{0.5f, 0.5f, 0, 0}, {15, 16}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{0.4f, 0.3f, 0.2f, 0.1f}, {12, 9, 6}, {12 / 31.0f, 9 / 31.0f, 6 / 31.0f, 4 / 31.0f}},
        {{1, 0, 0, 0}, {31}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = NewMeshWith({{0, 0, 0}}, {});
        BoneWeights4 w;
        std::memcpy(w.weight, c.weights, 16);
        for (int i = 0; i < 4; ++i)
            w.boneIndex[i] = 10 + i;
        mesh->SetBoneWeightsInternal(&w, 1);
        // Compression is called directly, without storing a mesh, so the packed weights can be
        // looked at before they are decoded.
        CompressedMesh compressed;
        compressed.Compress(*mesh, GetMeshCompressionSettings(1));
        std::vector<uint32_t> stored(compressed.m_Weights.m_NumItems);
        compressed.m_Weights.Unpack(stored.data());
        EXPECT_EQ(stored, c.stored);
        Mesh* back = NewMesh();
        compressed.Decompress(*back);
        BoneWeights4 d;
        back->GetBoneWeights(&d);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(d.weight[i], c.decoded[i]) << i;
            // Bones start at 10, so a real index cannot be mistaken for 0, which is what a slot
            // without weight must come back with. The fourth weight of the second case is derived,
            // yet it still needs its bone 13.
            EXPECT_EQ(d.boneIndex[i], c.decoded[i] != 0 ? 10 + i : 0) << i;
        }
        DestroyMesh(back);
        DestroyMesh(mesh);
    }
}

TEST(CompressedMesh, InconsistentOrShortStreamsAreRefusedAndChangeNothing)
{
    Mesh* source = MakeRichMesh();
    // Compressed once and copied for every case, so no damage carries over to the next.
    CompressedMesh good;
    good.Compress(*source, GetMeshCompressionSettings(2));
    const uint32_t n = 6;
    // The damages are lambdas without captures, which is what lets them be held as plain function
    // pointers.
    struct Damage { const char* what; void (*apply)(CompressedMesh&); };
    // The numbers sit just outside what six vertices allow: index 6 is one past the last vertex,
    // and 19 weights are one more than three per vertex.
    const Damage damages[] = {
        {"normals of 2n - 2 items", [](CompressedMesh& m) { m.m_Normals.m_NumItems = 2 * 6 - 2; }},
        {"a bit size past 24", [](CompressedMesh& m) { m.m_Vertices.m_BitSize = 200; }},
        {"fewer data bytes than items", [](CompressedMesh& m) { m.m_Vertices.m_Data.resize_uninitialized(2); }},
        {"an index past the vertices", [](CompressedMesh& m) { const uint32_t i[] = {0, 1, 6}; m.m_Triangles.Pack(i, 3); }},
        {"more weights than vertices hold", [](CompressedMesh& m) { m.m_Weights.m_NumItems = 3 * 6 + 1; }},
        {"texture coordinates short of the channels", [](CompressedMesh& m) { m.m_UVInfo |= 0x70; }},
    };
    (void)n;
    for (const Damage& d : damages)
    {
        CompressedMesh damaged = good;
        d.apply(damaged);
        // The target already holds one known vertex, so a decoder that wrote something before
        // finding the damage would be caught.
        Mesh* target = NewMeshWith({{1, 2, 3}}, {});
        GfxLogCapture log;
        damaged.Decompress(*target);
        // Exactly one message is expected, so decoding must stop at the first fault it finds.
        EXPECT_EQ(log.messages, std::vector<std::string>({"Corrupt compressed mesh"})) << d.what;
        EXPECT_EQ(target->GetVertexCount(), 1u) << d.what;
        EXPECT_EQ(Positions(*target), std::vector<float>({1, 2, 3})) << d.what;
        DestroyMesh(target);
    }
    DestroyMesh(source);
}

// The field order is part of the format: a reader that has just the bytes depends on it, so moving
// a field makes stored meshes unreadable that way.
TEST(MeshTransfer, TheStoredFieldsComeInTheirOrderAndTheMeshFilterNamesItsMesh)
{
    Mesh* mesh = NewMesh();
    TypeTree tree;
    BuildTypeTreeForValue(*mesh, "Mesh", tree);
    std::vector<std::string> names;
    // Walks the direct children of the root, not the fields nested inside them.
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ(names, std::vector<std::string>({"m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
                                               "m_RootBoneNameHash", "m_MeshCompression", "m_IsReadable", "m_KeepVertices",
                                               "m_KeepIndices", "m_IndexFormat", "m_IndexBuffer", "m_VertexData",
                                               "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags",
                                               "m_BakedConvexCollisionMesh", "m_BakedTriangleCollisionMesh", "m_MeshMetrics[0]",
                                               "m_MeshMetrics[1]", "m_StreamData"}));
    // The version has to go up when the layout changes in a way that readers must tell apart.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 9);
    DestroyMesh(mesh);

    MeshFilter* filter = CreateObjectOfType<MeshFilter>();
    TypeTree filterTree;
    BuildTypeTreeForValue(*filter, "MeshFilter", filterTree);
    // Looks at the last field alone, so whatever the filter stores before its mesh does not matter
    // here.
    TypeTreeIterator last = filterTree.Root().LastChild();
    EXPECT_STREQ(last.Name(), "m_Mesh");
    EXPECT_STREQ(last.Type(), "PPtr<Mesh>");
    DestroySingleObject(filter);
}

}  // namespace MeshSerializationTestsFile
