/*
 * Checks the batching rules on plain numbers, without a device. The tests cover the vertex
 * channels to request, the size limits for dynamic batching, the number of nodes that fit in one
 * dynamic batch, and the merging of static batch submeshes into draw ranges. The limits are tested
 * at their edges, so a change of one vertex or index shows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/RenderNodeBatching.h"

namespace RenderNodeBatchingTestsFile
{
TEST(RenderNodeBatching, RequestedChannelsFillTheGapsBetweenColourAndTextureCoordinates)
{
    // 0x8 and 0x40 are requested, so the two bits between them are added: 0x49 becomes 0x79.
    EXPECT_EQ(ExtendRequestedChannels(0x1 | 0x8 | 0x40), 0x1u | 0x8u | 0x10u | 0x20u | 0x40u);
    EXPECT_EQ(ExtendRequestedChannels(0x3), 0x3u);
    EXPECT_EQ(ExtendRequestedChannels(0x1 | 0x20 | 0x1000), 0x1u | 0x20u | 0x1000u) << "blend weights are not between";
}

TEST(RenderNodeBatching, OnlySmallMeshesAreDynamicallyBatched)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t channels;
        bool batched;
    };
    // The cases fit two limits, 300 vertices and 900 for vertices times channels. 300 x 3 and 225
    // x 4 both give 900 and pass, 300 x 4 gives 1,200 and fails, and 301 fails even with one
    // channel.
    const uint32_t three = 0x1 | 0x2 | 0x10;
    const uint32_t four = three | 0x8;
    for (const Case& c : {Case{301, 0x1, false}, Case{300, three, true}, Case{300, four, false}, Case{225, four, true}})
    {
        DynamicBatchMeshFacts mesh;
        mesh.hasIndexData = mesh.hasVertexData = true;
        mesh.meshVertexCount = c.vertices;
        mesh.subMeshVertexCount = c.vertices;
        EXPECT_EQ(PassesDynamicBatchingTest(mesh, c.channels), c.batched) << c.vertices << " " << c.channels;
    }
    DynamicBatchMeshFacts flagged;
    flagged.hasIndexData = flagged.hasVertexData = true;
    flagged.meshVertexCount = flagged.subMeshVertexCount = 10;
    // Ten vertices with one channel are well within the size limits, so the refusal comes from
    // this flag.
    flagged.meshNoBatch = true;
    EXPECT_FALSE(PassesDynamicBatchingTest(flagged, 0x1));
}

TEST(RenderNodeBatching, ABatchEndsBeforeTheNodeThatWouldPassItsLimits)
{
    const std::vector<DynamicBatchCandidate> vertices = {{0, 40000, 6}, {0, 25535, 6}, {0, 1, 3}};
    EXPECT_EQ(CountDynamicBatchRun(vertices.data(), 3), 2) << "65,535 vertices fit, one more does not";
    // With the extra 3 the nodes count 31,998 and 4, together 32,002; without it they would come
    // to 31,996.
    const std::vector<DynamicBatchCandidate> strips = {{1, 10, 31995}, {1, 10, 1}};
    EXPECT_EQ(CountDynamicBatchRun(strips.data(), 2), 1) << "strips count 3 more indices each";
}

TEST(RenderNodeBatching, ContiguousStaticBatchRangesDrawAsOne)
{
    StaticBatchSubMesh a;
    a.indexCount = 6;
    a.vertexCount = 4;
    StaticBatchSubMesh b = a;
    // Six indices of two bytes end at byte 12 and four vertices end at vertex 4, so b starts
    // exactly where a stops in both.
    b.firstIndexByte = 12;
    b.firstVertex = 4;
    StaticBatchSubMesh apart = a;
    apart.firstIndexByte = 100;
    dynamic_array<GfxDrawRange> ranges(kMemTempAlloc);
    const StaticBatchSubMesh adjacent[2] = {a, b};
    BuildStaticBatchRanges(adjacent, 2, false, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].indexCount, 12u);
    EXPECT_EQ(ranges[0].vertexCount, 8u);
    const StaticBatchSubMesh separate[2] = {a, apart};
    // ranges still holds the merged entry from the call before; a size of 2 and not 3 shows that
    // the list is started afresh.
    BuildStaticBatchRanges(separate, 2, false, ranges);
    EXPECT_EQ(ranges.size(), 2u);
    // Quads draw their triangulated range unless a tessellation stage is bound.
    StaticBatchSubMesh quads = a;
    quads.topology = 2;
    quads.triangulatedFirstIndexByte = 40;
    quads.triangulatedIndexCount = 9;
    BuildStaticBatchRanges(&quads, 1, false, ranges);
    EXPECT_EQ(ranges[0].topology, 0);
    EXPECT_EQ(ranges[0].firstIndexByte, 40u);
    BuildStaticBatchRanges(&quads, 1, true, ranges);
    EXPECT_EQ(ranges[0].topology, 2);
}
}
