/*
 * Drives the immediate mode calls of a test device and inspects the draws that come out. Begin
 * opens a primitive, each vertex call stores the current attributes with its position, and End
 * draws what was gathered and closes the recorder. The tests cover primitives longer than one
 * chunk, the attributes a vertex carries, a Begin while another primitive is open, and an End that
 * has nothing to draw or no active program.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"

namespace ImmediateModeRecorderTestsFile
{
const uint32_t kPositionColor = (1u << 0) | (1u << 3);

// Reads the drawn bytes as a whole ImmediateModeVertex, which holds only while the stream is laid
// out with that struct's stride; the chunk test checks it as 88 bytes.
const ImmediateModeVertex& DrawnVertex(const GeometryTestDevice& device, const GeometryTestDevice::Draw& draw, uint32_t v)
{
    return *reinterpret_cast<const ImmediateModeVertex*>(device.VertexOf(draw, v));
}

// Vertex i of a primitive sits at (i, 0, 0).
void DrawPrimitive(GfxDevice& device, int32_t kind, uint32_t vertices)
{
    device.ImmediateBegin(kind, kPositionColor);
    for (uint32_t i = 0; i < vertices; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
}

TEST(ImmediateModeRecorder, LongPrimitivesDrawInChunksOfAtMost768Vertices)
{
    // With 1,000 vertices the strip's second chunk holds 1000 - 768 + 2 = 234, and n vertices make
    // n - 2 triangles: 766 and 232. The list's second chunk holds 232 vertices, which make 77
    // triangles with one vertex left over.
    struct Case
    {
        int32_t kind;
        uint32_t firstCount;
        uint32_t secondCount;
        uint32_t firstPrimitives;
        uint32_t secondPrimitives;
        // The position of the second chunk's first vertex.
        float secondStartsAt;
    };
    // A strip carries its last edge (vertices 767 and 768) into the next
    // chunk; a list starts the next chunk afresh and drops its odd vertex.
    const Case cases[] = {
        {kImmediateTriangleStrip, 768, 234, 766, 232, 766.0f},
        {kImmediateTriangles, 768, 232, 256, 77, 768.0f},
    };
    for (const Case& c : cases)
    {
        GeometryTestDevice device;
        DrawPrimitive(device, c.kind, 1000);
        ASSERT_EQ(device.draws.size(), 2u) << c.kind;
        const GeometryTestDevice::Draw& first = device.draws[0];
        const GeometryTestDevice::Draw& second = device.draws[1];
        EXPECT_EQ(first.ranges[0].topology, c.kind);
        EXPECT_EQ(first.streams[0].stride, 88u);
        EXPECT_EQ(first.ranges[0].vertexCount, c.firstCount);
        EXPECT_EQ(second.ranges[0].vertexCount, c.secondCount);
        EXPECT_EQ(CountImmediatePrimitives(c.kind, c.firstCount), c.firstPrimitives);
        EXPECT_EQ(CountImmediatePrimitives(c.kind, c.secondCount), c.secondPrimitives);
        // Positions equal vertex numbers, so they show which vertices landed in a chunk.
        EXPECT_EQ(DrawnVertex(device, first, 767).position[0], 767.0f);
        EXPECT_EQ(DrawnVertex(device, second, 0).position[0], c.secondStartsAt);
        EXPECT_EQ(DrawnVertex(device, second, 1).position[0], c.secondStartsAt + 1.0f);
        // Both kinds end with vertex 999: 766 + 233 for the strip and 768 + 231 for the list.
        EXPECT_EQ(DrawnVertex(device, second, c.secondCount - 1).position[0], 999.0f);
        EXPECT_FALSE(device.GetImmediateModeRecorder().IsOpen());
    }
}

TEST(ImmediateModeRecorder, VerticesCarryTheCurrentAttributes)
{
    GeometryTestDevice device;
    // The attributes must be set after Begin, because Begin puts the current vertex back to its
    // defaults.
    device.ImmediateBegin(kImmediateTriangles, kPositionColor);
    device.ImmediateColor(0.25f, 0.5f, 0.75f, 1.0f);
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateTexCoordAll(1.0f, 2.0f, 3.0f);
    // Replaces unit 2 only; unit 0 keeps the 1, 2, 3 that the call for all units gave it.
    device.ImmediateTexCoord(2, 7.0f, 8.0f, 9.0f);
    ImmediateModeRecorder& recorder = device.GetImmediateModeRecorder();
    // This has to be a copy: a reference would follow the recorder's current vertex, and the
    // comparison below could never fail.
    const ImmediateModeVertex before = recorder.GetCurrentVertex();
    device.ImmediateTexCoord(4, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(std::memcmp(&before, &recorder.GetCurrentVertex(), sizeof(before)), 0) << "unit 4 changes nothing";
    // Three vertices make one whole triangle, without which End would draw nothing. The z value
    // tells them apart.
    for (int i = 0; i < 3; ++i)
        device.ImmediateVertex(1.0f, 2.0f, float(i));
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    const ImmediateModeVertex& v = DrawnVertex(device, device.draws[0], 2);
    EXPECT_EQ(v.position[2], 2.0f);
    EXPECT_EQ(v.color[1], 0.5f);
    EXPECT_EQ(v.normal[1], 1.0f);
    EXPECT_EQ(v.texCoords[0][2], 3.0f);
    EXPECT_EQ(v.texCoords[2][0], 7.0f);
    // A new primitive starts from the default vertex: white, all else zero.
    device.ImmediateBegin(kImmediatePoints, kPositionColor);
    EXPECT_EQ(recorder.GetCurrentVertex().color[0], 1.0f);
    EXPECT_EQ(recorder.GetCurrentVertex().normal[1], 0.0f);
    device.ImmediateEnd();
}

TEST(ImmediateModeRecorder, BeginWhileOpenKeepsTheFirstPrimitive)
{
    GeometryTestDevice device;
    device.ImmediateBegin(kImmediateLines, kPositionColor);
    // Differs from the first Begin in both kind and channels, so either one being overwritten
    // would show.
    device.ImmediateBegin(kImmediateTriangles, 1u);
    ImmediateModeRecorder& recorder = device.GetImmediateModeRecorder();
    EXPECT_EQ(recorder.GetPrimitive(), kImmediateLines);
    EXPECT_EQ(recorder.GetChannelMask(), kPositionColor);
    // Two vertices are one whole line but no whole triangle, so the draw itself also proves that
    // the first kind stayed in force.
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].topology, kImmediateLines);
}

TEST(ImmediateModeRecorder, AnEndWithoutAWholePrimitiveOrWithoutAProgramDrawsNothing)
{
    {
        GeometryTestDevice device;
        DrawPrimitive(device, kImmediateTriangles, 2);
        EXPECT_TRUE(device.draws.empty());
        ASSERT_FALSE(device.finishes.empty()) << "the chunk is still released";
        // The two vertices that were written are still accounted for when the chunk is given back,
        // although they make no triangle.
        EXPECT_EQ(device.finishes.back().bytes, 2u * 88u);
        EXPECT_FALSE(device.GetImmediateModeRecorder().IsOpen());
    }
    {
        GeometryTestDevice device;
        // With three vertices the triangle is whole, so the inactive program is the only reason
        // for no draw.
        device.shaderActive = false;
        GfxLogCapture log;
        DrawPrimitive(device, kImmediateTriangles, 3);
        EXPECT_TRUE(device.draws.empty());
        EXPECT_EQ(log.messages, std::vector<std::string>{"GL.End requires material.SetPass before!"});
        EXPECT_FALSE(device.GetImmediateModeRecorder().IsOpen());
        device.shaderActive = true;
        // Uses the same device again: a recorder left open by the failed End would have spoiled
        // this primitive.
        DrawPrimitive(device, kImmediateTriangles, 3);
        EXPECT_EQ(device.draws.size(), 1u) << "the recorder closed normally";
    }
}
}
