/*
 * Checks skinning from the weights up to the device buffers. The early tests build a SkinMeshInfo
 * or BlendShapeData by hand and call the CPU steps directly: channel weights turn into frame and
 * weight pairs, frames are added to the vertices, and the bone kernels transform the result. The
 * later tests go through Mesh, which derives influence arrays, per-bone bounds and device buffers
 * from its bone weights and keeps them for the next request. Tests that look at buffers set up a
 * test device first and read the descriptions it recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Graphics/Mesh/MeshSkinKernels.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/Tests/SkinningTestSupport.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"

namespace MeshSkinningTestsFile
{

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

using MeshSkinningTest = MeshKeepingTest;

// A record over caller-owned vertices.
struct InfoHolder
{
    // The record comes from Create and goes back through Release, so it lives as long as the
    // holder. Arrays that a test points it at stay the test's own and have to outlive its use.
    explicit InfoHolder(int32_t bones, int32_t shapes) : info(SkinMeshInfo::Create(bones, shapes)) {}
    ~InfoHolder() { info->Release(); }
    SkinMeshInfo* info;
};

// Vertex i lies at (i, 0, 0), so its x coordinate tells which vertex it is.
std::vector<Vector3f> Line(int n)
{
    std::vector<Vector3f> p;
    for (int i = 0; i < n; ++i)
        p.push_back(Vector3f(float(i), 0, 0));
    return p;
}
}

TEST_F(MeshSkinningTest, InfluencesPerBoneCountFromTheFourBoneWeights)
{
    // Influence takes pairs of weight and bone: vertex 0 has 0.6 on bone 1 and 0.2 on each of
    // bones 2 and 3. Vertex 2 has weight 0 on its first two bones, which is the edge case for the
    // reduction to two.
    Mesh* mesh = Keep(NewSkinMesh({Line(3), {}, {},
                                   {Influence(0.6f, 1, 0.2f, 2, 0.2f, 3), Influence(1, 5), Influence(0, 0, 0, 1, 0.5f, 2, 0.5f, 3)},
                                   4, {}}));
    // GetBoneInfluences keeps the arrays it converts inside the geometry, so it is called on a
    // non-const reference.
    MeshGeometryData& g = const_cast<MeshGeometryData&>(mesh->GetGeometry());
    ASSERT_TRUE(g.HasBoneIndices());
    const BoneWeights4* four = static_cast<const BoneWeights4*>(g.GetBoneInfluences(4));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four[0].weight[2], 0.2f);
    EXPECT_EQ(four[2].boneIndex[3], 3);

    // Two influences keep the first two weights, scaled to sum to 1 again: 0.6 / (0.6 + 0.2) =
    // 0.75 and 0.2 / 0.8 = 0.25.
    const BoneWeights2* two = static_cast<const BoneWeights2*>(g.GetBoneInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[1], 2);
    // Weights only on the last two bones: the vertex follows its first bone.
    EXPECT_EQ(two[2].weight[0], 1.0f);
    // The two weights kept here sum to 0, so scaling by the sum is not possible and the result has
    // to be 1 and 0 instead.
    EXPECT_EQ(two[2].weight[1], 0.0f);

    const int32_t* one = static_cast<const int32_t*>(g.GetBoneInfluences(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[1], 5);
    // Asking for the one-bone form in between does not disturb the two-bone array: the same
    // pointer comes back.
    EXPECT_EQ(g.GetBoneInfluences(2), two) << "kept in the geometry";
    EXPECT_EQ(g.GetBoneInfluences(3), nullptr);
}

TEST_F(MeshSkinningTest, IndicesWithoutWeightsGiveTheFirstBoneFullWeight)
{
    // The triangle is degenerate; the test needs just two vertices whose layout can be replaced.
    Mesh* mesh = Keep(NewMeshWith(Line(2), {0, 1, 1}));
    // The blend indices become two 16-bit integers per vertex. The channel mask below names
    // position and blend indices but no weights, and that makes the geometry fall back to full
    // weight on the first bone.
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[kVertexChannelBlendIndices] = {kVertexFormatUInt16, 2};
    mesh->ResizeVerticesWithFormats(2, (1u << kVertexChannelPosition) | (1u << kVertexChannelBlendIndices), 0, formats);
    VertexData& vd = mesh->GetGeometryForWriting().vertexData;
    const ChannelInfo& c = vd.GetChannel(kVertexChannelBlendIndices);
    // A vertex's channel lies at the stream's offset, plus the vertex number times the stride,
    // plus the channel's offset in the vertex. The copy is 4 bytes long: two indices of 2 bytes.
    const VertexStream& s = vd.GetStream(c.stream);
    const uint16_t idx[2][2] = {{3, 1}, {2, 0}};
    for (int v = 0; v < 2; ++v)
        std::memcpy(vd.GetDataPtr() + s.offset + v * s.stride + c.offset, idx[v], 4);
    MeshGeometryData& g = mesh->GetGeometryForWriting();
    const BoneWeights4* four = static_cast<const BoneWeights4*>(g.GetBoneInfluences(4));
    ASSERT_NE(four, nullptr);
    // Vertex 0 stored the indices 3 and 1: bone 3 gets weight 1, and index 1 is still carried over
    // into the second slot.
    EXPECT_EQ(four[0].weight[0], 1.0f);
    EXPECT_EQ(four[0].boneIndex[0], 3);
    EXPECT_EQ(four[0].boneIndex[1], 1);
    EXPECT_EQ(four[1].boneIndex[0], 2);
    EXPECT_EQ(Keep(NewMeshWith(Line(1), {0, 0, 0}))->GetGeometry().HasBoneIndices(), false);
}

TEST_F(MeshSkinningTest, ChannelWeightsBecomeFramePairs)
{
    struct Case
    {
        // The full weights of the channel's frames, in ascending order. The channel weight is
        // measured on the same scale.
        std::vector<float> fulls;
        float weight;
        // Bounds of the resulting frame weight, not of the channel weight: a maximum of 0.8 turns
        // a full frame into 0.8. Infinite bounds switch the clamp off.
        float minimum, maximum;
        // Pairs of frame index and weight. Frames that would get weight 0 are not listed.
        std::vector<std::pair<uint32_t, float>> expected;
    };
    // For frames at 50 and 100, weight 75 gives t = (75 - 50) / (100 - 50) = 0.5, so frame 0 gets
    // 1 - t and frame 1 gets t. Weight 25 lies before the first frame and scales that one alone:
    // 25 / 50 = 0.5. At or beyond the last frame the last one stands alone: weight 150 gives t =
    // 100 / 50 = 2 for frame 1 and no entry for frame 0.
    const Case cases[] = {
        {{100}, 50, 0, 1, {{0, 0.5f}}},
        {{50, 100}, 75, 0, 1, {{0, 0.5f}, {1, 0.5f}}},
        {{50, 100}, 50, 0, 1, {{0, 1.0f}}},
        {{50, 100}, 100, 0, 1, {{1, 1.0f}}},
        {{50, 100}, 100, 0, 0.8f, {{1, 0.8f}}},
        {{50, 100}, 25, 0, 1, {{0, 0.5f}}},
        // Below the minimum it is raised first; the clamp then bounds t.
        {{100}, -50, 0, 1, {}},
        {{100}, -50, -kInf, kInf, {{0, -0.5f}}},
        {{100}, 250, 0, 1, {{0, 1.0f}}},
        // Beyond the last frame it extrapolates along the last segment.
        {{50, 100}, 150, -kInf, kInf, {{1, 2.0f}}},
        {{10, 20, 30}, 25, 0, 1, {{1, 0.5f}, {2, 0.5f}}},
    };
    for (const Case& c : cases)
    {
        BlendShapeData data;
        MeshBlendShapeChannel channel;
        // The channel owns frameCount consecutive frames from frameIndex on; the loop below adds
        // one full weight and one shape for each of them.
        channel.frameIndex = 0;
        channel.frameCount = int32_t(c.fulls.size());
        data.channels.push_back(channel);
        for (float f : c.fulls)
        {
            data.fullWeights.push_back(f);
            data.shapes.push_back(MeshBlendShape());
        }
        dynamic_array<BlendShapeFrameWeight> out(kMemTempAlloc);
        ComputeBlendShapeWeights(out, data, 1, &c.weight, c.minimum, c.maximum);
        // The size is asserted first because the loop below indexes the expected pairs by the
        // output's size.
        ASSERT_EQ(out.size(), c.expected.size()) << c.weight;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].frame, c.expected[i].first) << c.weight;
            EXPECT_NEAR(out[i].weight, c.expected[i].second, 1e-5f) << c.weight;
        }
    }
}

TEST_F(MeshSkinningTest, FramesWithBadRangesAreSkipped)
{
    BlendShapeData data;
    MeshBlendShapeChannel channel;
    // The channel claims frames 3 and 4 while the data holds one frame. It has to be dropped as a
    // whole, since reading its full weights would run past the array.
    channel.frameIndex = 3;
    channel.frameCount = 2;
    data.channels.push_back(channel);
    data.fullWeights.push_back(100);
    data.shapes.push_back(MeshBlendShape());
    const float w = 50;
    dynamic_array<BlendShapeFrameWeight> out(kMemTempAlloc);
    ComputeBlendShapeWeights(out, data, 1, &w, 0, 1);
    EXPECT_TRUE(out.empty());
}

TEST_F(MeshSkinningTest, AFrameMovesOnlyTheChannelsBothSidesHave)
{
    // Vertices of position and normal (24 bytes); the frame moves vertex 1.
    struct Case
    {
        // Whether the target vertices carry normals, and whether the frame does. The normal may
        // move only when both are true: writing it without the first would change bytes that are
        // not a normal.
        bool meshNormals;
        bool frameNormals;
        float normalY;
    };
    for (const Case& c : {Case{true, false, 1.0f}, Case{true, true, 3.0f}, Case{false, true, 1.0f}})
    {
        // Floats 0 to 2 of a row are the position and 3 to 5 the normal, so [1][2] below is the z
        // of vertex 1 and [1][4] the y of its normal.
        float vertices[2][6] = {{0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0}};
        BlendShapeData data;
        BlendShapeVertex v;
        // Frame vertices are sparse: the entry names the mesh vertex it moves, so a frame with one
        // entry can target vertex 1 and skip vertex 0.
        v.index = 1;
        v.vertex = Vector3f(0, 0, 2);
        v.normal = Vector3f(0, 4, 0);
        data.vertices.push_back(v);
        MeshBlendShape shape;
        shape.vertexCount = 1;
        shape.hasNormals = c.frameNormals;
        data.shapes.push_back(shape);
        // No room for bones or shape weights is needed, because the frame weight is passed to the
        // call directly.
        InfoHolder holder(0, 0);
        holder.info->stride = 24;
        holder.info->vertexCount = 2;
        holder.info->hasNormals = c.meshNormals;
        ApplyBlendShapeFrame(0, data, *holder.info, reinterpret_cast<uint8_t*>(vertices), 0.5f);
        // Half of the frame is applied: z becomes 0 + 0.5 * 2 = 1 in every case, and the normal's
        // y becomes 1 + 0.5 * 4 = 3 where it takes part.
        EXPECT_EQ(vertices[1][2], 1.0f);
        EXPECT_EQ(vertices[1][4], c.normalY) << c.meshNormals << c.frameNormals;
        EXPECT_EQ(vertices[0][2], 0.0f) << "an untouched vertex";
    }
}

TEST_F(MeshSkinningTest, SampledVerticesMoveOnlyWhereAFrameHasThem)
{
    BlendShapeData data;
    // One frame with full weight 100 that moves vertices 2 and 5. The channel weight 50 applies
    // half of it, which is (0.5, 1, 1.5).
    AddBlendChannel(data, {{100, {2, 5}, Vector3f(1, 2, 3)}});
    InfoHolder holder(0, 1);
    holder.info->blendShapeWeights[0] = 50;
    holder.info->blendShapeCount = 1;
    holder.info->blendShapeData = &data;
    // Samples are mesh vertex numbers in ascending order. 0 and 4 are not in the frame and have to
    // stay where they are, although 4 lies between two vertices that move.
    const uint32_t samples[4] = {0, 2, 4, 5};
    float positions[12] = {}, normals[12] = {};
    ApplyBlendShapesToSampledVertices(*holder.info, samples, positions, normals);
    // The positions are stored by axis, not by vertex: four x values, then four y, then four z.
    // Sample 1 (vertex 2) is therefore found at 1, 5 and 9, with 0.5, 1 and 1.5.
    const float expected[12] = {0, 0.5f, 0, 0.5f, 0, 1, 0, 1, 0, 1.5f, 0, 1.5f};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(positions[i], expected[i]) << i;
}

TEST_F(MeshSkinningTest, DeformCopiesBlendsAndSkins)
{
    // Two position-and-normal vertices.
    const float source[2][6] = {{1, 0, 0, 0, 1, 0}, {0, 1, 0, 1, 0, 0}};
    BlendShapeData data;
    AddBlendChannel(data, {{100, {0}, Vector3f(0, 0, 4)}});
    // In the form with one bone per vertex an influence is a bare bone index: vertex 0 follows
    // bone 1 and vertex 1 follows bone 0.
    const int32_t bones[2] = {1, 0};

    struct Case
    {
        bool shapes;
        bool bones;
        float expected[2][6];
    };
    // In the last row vertex 0 goes from (1, 0, 0) to (1, 0, 2) by half of the shape, then to (11,
    // 0, 2) by bone 1. Its normal is left alone, as a translation must not move directions. Vertex
    // 1 and its normal are turned: (0, 1, 0) to (-1, 0, 0) and (1, 0, 0) to (0, 1, 0).
    const Case cases[] = {
        {false, false, {{1, 0, 0, 0, 1, 0}, {0, 1, 0, 1, 0, 0}}},
        {true, false, {{1, 0, 2, 0, 1, 0}, {0, 1, 0, 1, 0, 0}}},
        // Bone 1 moves by (10, 0, 0); bone 0 turns 90 degrees about z.
        {false, true, {{11, 0, 0, 0, 1, 0}, {-1, 0, 0, 0, 1, 0}}},
        {true, true, {{11, 0, 2, 0, 1, 0}, {-1, 0, 0, 0, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        // Room for two bones and one shape is made in every case; a case takes part in a step by
        // filling that step's fields below.
        InfoHolder holder(2, 1);
        SkinMeshInfo& info = *holder.info;
        float out[2][6] = {};
        info.source = reinterpret_cast<const uint8_t*>(source);
        info.destination = out;
        info.stride = 24;
        info.vertexCount = 2;
        info.hasNormals = true;
        if (c.shapes)
        {
            info.blendShapeWeights[0] = 50;
            info.blendShapeCount = 1;
            info.blendShapeData = &data;
        }
        if (c.bones)
        {
            info.boneCount = 2;
            info.bonesPerVertex = 1;
            info.influences = bones;
            // The basis vectors are the images of the axes: x goes to y, and y goes to -x.
            info.cachedPose[0].SetBasis(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
            info.cachedPose[1].SetTranslate(Vector3f(10, 0, 0));
        }
        DeformSkinnedMesh(info);
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(out[i][k], c.expected[i][k], 1e-6f) << c.shapes << c.bones << " vertex " << i << " " << k;
    }
}

TEST_F(MeshSkinningTest, GenericLoopMatchesThePackedKernelsAndCoversTangentsWithoutNormals)
{
    // The fixed seed gives the same values on every run, so a mismatch can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2, 2);
    // 37 is no multiple of 2, 4 or 8, so a kernel that takes vertices in groups also has a
    // remainder to handle.
    const uint32_t n = 37;
    Matrix4x4f bones[3];
    // k + k / 3 skips every fourth element: it visits 0 to 2, 4 to 6, 8 to 10 and 12 to 14. The
    // random values fill the 3 by 4 part that transforms points, and the last row is left as
    // constructed.
    for (Matrix4x4f& m : bones)
        for (int k = 0; k < 12; ++k)
            m.m_Data[k + (k / 3)] = value(random);
    std::vector<BoneWeights4> four(n);
    // The weights sum to exactly 1, and the same bone may turn up in several slots of a vertex.
    for (BoneWeights4& b : four)
        b = Influence(0.5f, int32_t(random() % 3), 0.25f, int32_t(random() % 3), 0.125f, int32_t(random() % 3), 0.125f,
                      int32_t(random() % 3));
    std::vector<BoneWeights2> two(n);
    std::vector<int32_t> one(n);
    for (uint32_t v = 0; v < n; ++v)
    {
        // The smaller forms reuse the first bones, but their weights are not derived from the
        // four. That does no harm, as the two kernels are compared on the same influences and not
        // across forms.
        two[v] = {{0.75f, 0.25f}, {four[v].boneIndex[0], four[v].boneIndex[1]}};
        one[v] = four[v].boneIndex[0];
    }
    const void* influences[3] = {one.data(), two.data(), four.data()};
    const int32_t perVertex[3] = {1, 2, 4};
    for (int32_t set = 0; set < 3; ++set)
    {
        // Bytes per vertex for the three packed layouts: position (12), with normal (24), and with
        // a tangent of four floats (40).
        const uint32_t stride = set == 0 ? 12 : set == 1 ? 24 : 40;
        std::vector<float> source(n * stride / 4);
        for (float& f : source)
            f = value(random);
        for (int b = 0; b < 3; ++b)
        {
            std::vector<float> packed(source.size()), generic(source.size());
            // A true result means that a packed kernel exists for this combination and ran.
            // Without it the output would still be zeros and the comparison would mean nothing.
            ASSERT_TRUE(RunPackedSkinKernel(bones, reinterpret_cast<const uint8_t*>(source.data()),
                                            reinterpret_cast<uint8_t*>(packed.data()), n, influences[b], perVertex[b], set));
            SkinVerticesGeneric(bones, reinterpret_cast<const uint8_t*>(source.data()), reinterpret_cast<uint8_t*>(generic.data()),
                                stride, n, influences[b], perVertex[b], set);
            // The two versions may round differently, so they have to agree within a tolerance and
            // not bit for bit.
            for (size_t i = 0; i < source.size(); ++i)
                ASSERT_NEAR(packed[i], generic[i], 1e-4f) << "set " << set << " bones " << perVertex[b] << " float " << i;
        }
    }
    // Position then tangent: the tangent turns with the bone, its w stays.
    const float vertex[7] = {1, 0, 0, 1, 0, 0, -1};
    float out[7] = {};
    const int32_t index = 0;
    Matrix4x4f turn;
    turn.SetBasis(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    // The stride is 28 bytes: 12 for the position and 16 for the tangent. Set 3 is the layout that
    // the loop above does not run through the packed kernels.
    SkinVerticesGeneric(&turn, reinterpret_cast<const uint8_t*>(vertex), reinterpret_cast<uint8_t*>(out), 28, 1, &index, 1, 3);
    const float expected[7] = {0, 1, 0, 0, 1, 0, -1};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-6f) << k;
}

// ---------------------------------------------------------------------------
// Skin data

TEST_F(MeshSkinningTest, BoneWeightsOfTheWrongCountAreRefused)
{
    // The capture has to exist before the refused call, so that its message can be counted.
    RendererLogCapture log;
    Mesh* mesh = Keep(NewSkinMesh({Line(3), {}, {}, {Influence(1, 0), Influence(1, 1), Influence(1, 2)}, 3, {}}));
    const BoneWeights4 two[2] = {Influence(1, 2), Influence(1, 2)};
    EXPECT_FALSE(mesh->SetBoneWeights(two, 2));
    EXPECT_EQ(log.Count("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."), 1);
    // The weights are read back to show that the refused call wrote nothing: the two supplied
    // entries named bone 2, and vertex 1 still has bone 1.
    BoneWeights4 back[3];
    mesh->GetBoneWeights(back);
    EXPECT_EQ(back[1].boneIndex[0], 1) << "unchanged";
    EXPECT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_FALSE(mesh->GetGeometry().HasBoneIndices()) << "count 0 removes the weights";
}

TEST_F(MeshSkinningTest, BoneIndicesBeyondTheBindPosesLeaveNoPerBoneBounds)
{
    RendererLogCapture log;
    // With three bind poses the valid indices are 0 to 2, and vertex 1 names bone 3. The checks
    // below take a bone count, not a highest index, so 3 fails and 4 passes.
    Mesh* mesh = Keep(NewSkinMesh({Line(2), {}, {}, {Influence(1, 0), Influence(1, 3)}, 3, {}}));
    EXPECT_FALSE(mesh->VerifyBoneIndices(3));
    EXPECT_TRUE(mesh->VerifyBoneIndices(4));
    // One bad index empties the whole array rather than leaving out one box, so callers have to
    // expect an empty result. The message is logged once over all these calls.
    EXPECT_TRUE(mesh->GetCachedBonesBounds().empty());
    EXPECT_EQ(log.Count("Bone index is not within the number of bones."), 1);

    Mesh* negative = Keep(NewSkinMesh({Line(1), {}, {}, {Influence(1, -1)}, 3, {}}));
    // A negative index fails however many bones there are, which a plain comparison of the highest
    // index with the count would miss.
    EXPECT_FALSE(negative->VerifyBoneIndices(100));
    EXPECT_EQ(negative->GetCachedMaxBoneIndex(), -2) << "stays until the weights change";
}

TEST_F(MeshSkinningTest, PerBoneBoundsGrowOnlyByWeightedVerticesAndTheirBlendShapes)
{
    // Vertex 1 is shared by bones 0 and 1. Vertex 2 names bone 1 with weight 0 in its first slot
    // and bone 0 with full weight in its second, so (5, 5, 5) may extend box 0 but not box 1.
    Mesh* mesh = Keep(NewSkinMesh({{Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(5, 5, 5)}, {}, {},
                                   {Influence(1, 0), Influence(0.5f, 0, 0.5f, 1), Influence(0, 1, 1, 0)}, 3, {}}));
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].m_Min, Vector3f(1, 0, 0));
    EXPECT_EQ(boxes[0].m_Max, Vector3f(5, 5, 5));
    EXPECT_EQ(boxes[1].m_Min, Vector3f(2, 0, 0)) << "vertex 2 has weight 0 on bone 1";
    EXPECT_EQ(boxes[1].m_Max, Vector3f(2, 0, 0));
    // An untouched box stays inverted, with its minimum at infinity. It has to be recognised as
    // empty before it is used as an extent.
    EXPECT_EQ(boxes[2].m_Min, Vector3f(kInf, kInf, kInf)) << "a bone no vertex reaches";

    Mesh* shaped = Keep(NewSkinMesh({{Vector3f(1, 0, 0)}, {}, {}, {Influence(1, 0)}, 1, {}}));
    // The channel is added before the bounds are asked for. At full weight it takes the vertex to
    // (1, -2, 3), and the box covers both that place and the rest position (1, 0, 0).
    AddBlendChannel(*shaped, {{100, {0}, Vector3f(0, -2, 3)}});
    const dynamic_array<MinMaxAABB>& grown = shaped->GetCachedBonesBounds();
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].m_Min, Vector3f(1, -2, 0));
    EXPECT_EQ(grown[0].m_Max, Vector3f(1, 0, 3));
}

TEST_F(MeshSkinningTest, DeviceBuffersOfSkinAndBlendShapesAreMadeOnce)
{
    ScopedSkinDevice scoped;
    Mesh* mesh = Keep(NewSkinMesh({Line(5), {}, {}, std::vector<BoneWeights4>(5, Influence(1, 0)), 1, {}}));
    // A mesh without blend shapes gets no buffer, and asking again gives the same answer.
    EXPECT_EQ(mesh->CreateBlendShapeBuffer(), nullptr);
    EXPECT_EQ(mesh->CreateBlendShapeBuffer(), nullptr);
    // Counted here so that the difference below covers just the influence buffer.
    const int32_t before = scoped.device.created;
    GfxBuffer* two = mesh->GetSkinInfluenceBuffer(2);
    ASSERT_NE(two, nullptr);
    // An entry with two influences holds two weights and two indices of 4 bytes each, so 16 bytes
    // for each of the five vertices.
    EXPECT_EQ(two->desc.size, 16u * 5u);
    EXPECT_EQ(two->desc.target, uint32_t(kGfxBufferTargetVertex));
    EXPECT_EQ(two->desc.bufferID, 0u);
    EXPECT_EQ(mesh->GetSkinInfluenceBuffer(2), two);
    EXPECT_EQ(scoped.device.created, before + 1);

    AddBlendChannel(*mesh, {{100, {1, 2}, Vector3f(1, 0, 0)}});
    GfxBuffer* shapes = mesh->CreateBlendShapeBuffer();
    ASSERT_NE(shapes, nullptr);
    // The frame holds two vertices of 40 bytes; the three vertices it leaves out take no space.
    EXPECT_EQ(shapes->desc.size, 80u);
    EXPECT_EQ(shapes->desc.stride, 40u);
    EXPECT_EQ(Keep(NewMeshWith(Line(3), {0, 1, 2}))->GetSkinInfluenceBuffer(4), nullptr);
}

// Influence buffers are compute buffers with an id only where skinning runs
// as compute; transform feedback reads plain vertex buffers.
TEST_F(MeshSkinningTest, InfluenceBuffersFollowTheDevicesSkinningKind)
{
    ScopedSkinDevice scoped;
    const struct
    {
        uint32_t bits;
        uint32_t target;
        bool hasID;
    } cases[] = {
        {0, kGfxBufferTargetVertex, false},
        {kGPUSkinningAvailable, kGfxBufferTargetVertex, false},
        {kGPUSkinningCompute, kGfxBufferTargetVertex, false},
        {kGPUSkinningAvailable | kGPUSkinningCompute, kGfxBufferTargetComputeVertex, true},
    };
    for (const auto& c : cases)
    {
        // The capabilities are set before the mesh asks for its buffer, because they decide its
        // target, and they last for one pass of the loop.
        ScopedSkinningCaps caps(c.bits, false);
        // The compute bit alone does not count as skinning on the device; the available bit
        // decides.
        EXPECT_EQ(DeviceSkinsOnGPU(), (c.bits & kGPUSkinningAvailable) != 0) << c.bits;
        Mesh* mesh = Keep(NewSkinMesh({Line(3), {}, {}, std::vector<BoneWeights4>(3, Influence(1, 0)), 1, {}}));
        GfxBuffer* four = mesh->GetSkinInfluenceBuffer(4);
        ASSERT_NE(four, nullptr);
        EXPECT_EQ(four->desc.target, c.target) << c.bits;
        EXPECT_EQ(four->desc.bufferID != 0, c.hasID) << c.bits;
        // Four weights and four indices of 4 bytes each make 32 bytes per vertex, whatever the
        // target is.
        EXPECT_EQ(four->desc.size, 32u * 3u);
    }
}

// The streams a skinned mesh is drawn and skinned from are made for the
// device's skinning: with the skinning bit and an id, kept through rebuilds
// and given back when the stream goes; blend shapes on the device add their
// bit. Meshes without bone weights, and devices that skin nothing, get plain
// vertex buffers. A dynamic mesh keeps its buffers through a rebuild.
TEST_F(MeshSkinningTest, StreamsOfASkinnedMeshAreMadeForTheDevicesSkinning)
{
    ScopedSkinDevice scoped;
    // The shapes change the target only if the device has the blend shape bit: the fourth row has
    // shapes and still gets the plain skinning target. The last row shows that the shape bit is
    // independent of bone weights and brings no id.
    const struct
    {
        uint32_t bits;
        bool weights;
        bool shapes;
        uint32_t target;
        bool hasID;
    } cases[] = {
        {0, true, true, kGfxBufferTargetVertex, false},
        {kGPUSkinningAvailable, false, false, kGfxBufferTargetVertex, false},
        {kGPUSkinningAvailable, true, false, kGfxBufferTargetComputeVertex, true},
        {kGPUSkinningAvailable, true, true, kGfxBufferTargetComputeVertex, true},
        {kGPUSkinningAvailable | kGPUSkinningBlendShapes, true, true, kGfxBufferTargetComputeVertex + 4, true},
        {kGPUSkinningAvailable | kGPUSkinningBlendShapes, false, true, kGfxBufferTargetVertex + 4, false},
    };
    for (const auto& c : cases)
    {
        for (const bool dynamic : {false, true})
        {
            ScopedSkinningCaps caps(c.bits, false);
            const std::vector<BoneWeights4> weights = c.weights ? std::vector<BoneWeights4>(3, Influence(1, 0)) : std::vector<BoneWeights4>();
            Mesh* mesh = Keep(NewSkinMesh({Line(3), {}, {}, weights, 1, {0, 1, 2}}));
            if (c.shapes)
                AddBlendChannel(*mesh, {{100, {1}, Vector3f(1, 0, 0)}});
            // Marked before the first upload, so that the first buffer is already made as a
            // dynamic one.
            if (dynamic)
                mesh->MarkDynamic();
            mesh->UploadToDevice();
            const std::string what = "caps " + std::to_string(c.bits) + " weights " + std::to_string(c.weights) + " shapes " +
                                     std::to_string(c.shapes) + " dynamic " + std::to_string(dynamic);
            const MeshGpuBuffers& gpu = mesh->GetGpuBuffers();
            ASSERT_NE(gpu.streams[0].buffer, nullptr) << what;
            // Kept to compare with the buffer after the rebuilds. The test device lets a deleted
            // buffer's record still be read, so its deleted flag can be checked.
            GfxBuffer* first = gpu.streams[0].buffer;
            EXPECT_EQ(first->desc.target, c.target) << what;
            const uint32_t id = first->desc.bufferID;
            EXPECT_EQ(id != 0, c.hasID) << what;
            EXPECT_EQ(gpu.indexBuffer.buffer->desc.target, uint32_t(kGfxBufferTargetIndex)) << what;
            EXPECT_EQ(gpu.indexBuffer.buffer->desc.bufferID, 0u) << what;
            // The weights' stream is skinned from too.
            std::vector<uint32_t> ids;
            // The ids are gathered in stream order, the order in which they are expected back when
            // the streams go.
            for (const MeshBufferEntry& entry : gpu.streams)
                if (entry.buffer != nullptr && entry.buffer->desc.bufferID != 0)
                    ids.push_back(entry.buffer->desc.bufferID);
            EXPECT_EQ(ids.size(), c.hasID ? 2u : 0u) << what;

            // A rebuild replaces a static buffer under the same id and writes a
            // dynamic one in place, every upload.
            for (int upload = 0; upload < 2; ++upload)
            {
                std::vector<Vector3f> moved = Line(3);
                // The z value changes with the pass, so the second upload brings new data as well.
                moved[2] = Vector3f(5, 5, float(upload));
                mesh->SetVertices(moved.data(), 3);
                mesh->UploadToDevice();
            }
            GfxBuffer* second = mesh->GetGpuBuffers().streams[0].buffer;
            ASSERT_NE(second, nullptr) << what;
            EXPECT_EQ(second == first, dynamic) << what;
            EXPECT_EQ(first->deleted, !dynamic) << what;
            EXPECT_EQ(second->desc.target, c.target) << what;
            EXPECT_EQ(second->desc.bufferID, id) << what;
            // Replacing a static buffer must not free the id, since the new buffer carries it on.
            EXPECT_TRUE(scoped.device.freedIDs.empty()) << what;

            // Clearing removes the vertices, but the buffers and ids are checked after the next
            // upload has dealt with the empty mesh.
            mesh->Clear(true);
            mesh->UploadToDevice();
            EXPECT_EQ(mesh->GetGpuBuffers().streams[0].buffer, nullptr) << what;
            EXPECT_EQ(scoped.device.freedIDs, ids) << what;
            // The device outlives the cases, so the list is emptied for the next one.
            scoped.device.freedIDs.clear();
        }
    }
}

}
