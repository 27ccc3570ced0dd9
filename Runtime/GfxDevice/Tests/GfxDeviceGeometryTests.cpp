/*
 * Exercises the geometry side of the graphics device through GeometryTestDevice, which keeps each
 * buffer's description and bytes and each draw so the tests can read them back. The cases cover
 * shared quad index buffers, default vertex streams, dynamic batching, compute skinning and blend
 * shapes, and draws from shared geometry chunks. Tests that change the global caps do so under a
 * CapsOverride, while the skinning test swaps in a global shader loader and clears it at its end.
 * Batches follow a fixed order: begin with capacities, add meshes, then end, which issues the draw
 * that the test inspects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"

namespace GfxDeviceGeometryTestsFile
{
// Sets caps fields for one test and puts them back.
class CapsOverride
{
public:
    // Copies the whole caps record, so the later edits through GetGraphicsCaps() leave the saved
    // values alone.
    CapsOverride() : m_Saved(GetGraphicsCaps()) {}
    ~CapsOverride()
    {
        // These two fields alone are put back; a test that changes another caps field has to
        // restore it itself.
        GetGraphicsCaps().has32BitIndexBuffers = m_Saved.has32BitIndexBuffers;
        GetGraphicsCaps().hasZeroStrideVertexStreams = m_Saved.hasZeroStrideVertexStreams;
    }

private:
    GraphicsCaps m_Saved;
};

// Four vertices per quad make 16384 quads use vertices 0 to 65535, exactly what a 16-bit index can
// name. One more quad needs vertex 65536 and therefore 32-bit indices.
TEST(GfxDeviceGeometry, QuadIndexBuffersAre16BitUpTo16384QuadsAndGrow32BitOnesOnDemand)
{
    CapsOverride caps;
    GetGraphicsCaps().has32BitIndexBuffers = true;
    GeometryTestDevice device;
    GfxBuffer* small = device.GetQuadsIndexBuffer(16384);
    ASSERT_NE(small, nullptr);
    // 16384 quads of 6 indices at 2 bytes each give 196608 bytes.
    EXPECT_EQ(GeometryTestDevice::Of(small).desc.size, 196608u);
    const uint16_t* q = reinterpret_cast<const uint16_t*>(GeometryTestDevice::Of(small).bytes.data());
    // Indices 6 to 11 belong to the second quad, whose vertices are 4 to 7; it is split into
    // triangles 4, 5, 6 and 4, 6, 7.
    EXPECT_EQ(std::vector<uint16_t>(q + 6, q + 12), (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
    // A request for a single quad gets the same full-size buffer, so callers must not take the
    // buffer's size as their quad count.
    EXPECT_EQ(device.GetQuadsIndexBuffer(1), small);

    GfxBuffer* large = device.GetQuadsIndexBuffer(16385);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(GeometryTestDevice::Of(large).desc.size, 16385u * 24u);
    EXPECT_EQ(GeometryTestDevice::Of(large).desc.stride, 4u);
    // Skips the 6 indices of each of the first 16384 quads to reach the last one, which starts at
    // vertex 16384 * 4 = 65536.
    const uint32_t* last = reinterpret_cast<const uint32_t*>(GeometryTestDevice::Of(large).bytes.data()) + 16384 * 6;
    EXPECT_EQ(std::vector<uint32_t>(last, last + 6), (std::vector<uint32_t>{65536, 65537, 65538, 65536, 65538, 65539}));
    EXPECT_EQ(device.GetQuadsIndexBuffer(16385), large);
    EXPECT_EQ(device.GetQuadsIndexBuffer(16400 - 15), large);
    // Growing replaces the 32-bit buffer and deletes the old one, so a pointer from an earlier
    // call does not survive a larger request.
    GfxBuffer* larger = device.GetQuadsIndexBuffer(20000);
    EXPECT_NE(larger, large);
    EXPECT_TRUE(GeometryTestDevice::Of(large).deleted);
    EXPECT_EQ(GeometryTestDevice::Of(larger).desc.size, 20000u * 24u);

    GetGraphicsCaps().has32BitIndexBuffers = false;
    // A second device is needed because the first already holds a 32-bit buffer made while the cap
    // was on.
    GeometryTestDevice without;
    EXPECT_EQ(without.GetQuadsIndexBuffer(16385), nullptr);
    EXPECT_NE(without.GetQuadsIndexBuffer(16384), nullptr);
}

TEST(GfxDeviceGeometry, DefaultStreamsHoldAtLeastOneVertexAndGrowByPowersOfTwo)
{
    CapsOverride caps;
    GetGraphicsCaps().hasZeroStrideVertexStreams = false;
    GeometryTestDevice device;
    uint32_t stride = 0;
    // The arguments are the kind of stream, the vertex count wanted and an output for the stride.
    // A count of 0 still yields room for one vertex.
    GfxBuffer* one = device.GetDefaultVertexBuffer(1, 0, &stride);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(stride, 28u);
    EXPECT_EQ(GeometryTestDevice::Of(one).desc.size, 28u);
    float values[7];
    std::memcpy(values, GeometryTestDevice::Of(one).bytes.data(), sizeof(values));
    // Seven floats fill the 28-byte stride; they are copied out with memcpy because the buffer is
    // held as raw bytes.
    EXPECT_EQ(std::vector<float>(values, values + 7), (std::vector<float>{0, 0, -1, 1, 0, 0, -1}));
    // Five vertices round up to 8, and the request for 8 below fits the same buffer without
    // growing it.
    GfxBuffer* eight = device.GetDefaultVertexBuffer(1, 5, &stride);
    EXPECT_EQ(GeometryTestDevice::Of(eight).desc.size, 8u * 28u);
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 8, &stride), eight);
    GfxBuffer* colours = device.GetDefaultVertexBuffer(0, 3, &stride);
    EXPECT_EQ(stride, 16u);
    // Three vertices round up to 4, here with the 16-byte stride of kind 0.
    EXPECT_EQ(GeometryTestDevice::Of(colours).desc.size, 4u * 16u);
    // Byte 4 of the third vertex is looked at to show that the fill reaches beyond the first
    // vertex.
    EXPECT_EQ(GeometryTestDevice::Of(colours).bytes[2 * 16 + 4], 0xFF);

    // The cap is read on each call, so switching it on affects a device that already made buffers.
    // With a stride of 0 the 100 vertices all read the same data.
    GetGraphicsCaps().hasZeroStrideVertexStreams = true;
    EXPECT_NE(device.GetDefaultVertexBuffer(1, 100, &stride), nullptr);
    EXPECT_EQ(stride, 0u) << "one vertex serves every vertex";
}

// Meshes of two float coordinates per vertex through the identity.
struct BatchMesh
{
    // Three floats per vertex, 12 bytes, which is the stride that Batch passes on.
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
};

// The first float of each vertex is its own number, so a test can tell from the copied data which
// vertex it is looking at.
BatchMesh MeshOf(uint32_t vertexCount, std::vector<uint16_t> indices)
{
    BatchMesh mesh;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        mesh.vertices.push_back(float(v));
        mesh.vertices.push_back(0.0f);
        mesh.vertices.push_back(0.0f);
    }
    mesh.indices = std::move(indices);
    return mesh;
}

// Runs one complete batch. The batch records point into the caller's meshes and own nothing, so
// the meshes have to stay alive throughout.
void Batch(GeometryTestDevice& device, int32_t topology, const std::vector<BatchMesh>& meshes)
{
    GfxDynamicBatchSetup setup;
    setup.stride = 12;
    // Room for 64 vertices and 64 indices is fixed here for the whole batch; a mesh that does not
    // fit is skipped later on.
    setup.vertexCapacity = 64;
    setup.indexCapacity = 64;
    setup.topology = topology;
    device.BeginDynamicBatching(&setup);
    for (const BatchMesh& mesh : meshes)
    {
        GfxDynamicBatchMesh batch;
        batch.transform = TransformVertices;
        batch.matrix = &Matrix4x4f::identity;
        batch.vertices = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
        batch.sourceStride = 12;
        batch.vertexCount = uint32_t(mesh.vertices.size() / 3);
        batch.indices = mesh.indices.data();
        batch.indexCount = uint32_t(mesh.indices.size());
        device.DynamicBatchMesh(&batch);
    }
    GfxDynamicBatchEnd end;
    device.EndDynamicBatching(&end);
}

TEST(GfxDeviceGeometry, DynamicBatchesCountTheirPrimitivesAndJoinStrips)
{
    struct Case
    {
        const char* what;
        int32_t topology;
        std::vector<BatchMesh> meshes;
        // Counts what the device draws, including the degenerate triangles that join strips.
        uint64_t primitives;
        // Expected indices after each mesh has been shifted by the vertices before it: the second
        // triangle list's 2, 1, 0 becomes 5, 4, 3.
        std::vector<uint32_t> indices;
    };
    // Topology 0 is a triangle list, 1 a strip and 2 quads. In the three-strip case 0, 1, 2 is
    // padded with 2, then joined by 2, 3, so the next strip starts at position 6 and the last at
    // 12. Even starts keep the winding, and the last strip needs no padding. The 15 indices make
    // 15 - 2 = 13 primitives.
    const Case cases[] = {
        {"one strip of 5", 1, {MeshOf(5, {0, 1, 2, 3, 4})}, 3, {0, 1, 2, 3, 4}},
        {"quads of 8 indices", 2, {MeshOf(8, {0, 1, 2, 3, 4, 5, 6, 7})}, 4, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        // Odd strips are padded, then join by repeating the last index and the new first one.
        {"three odd strips", 1, {MeshOf(3, {0, 1, 2}), MeshOf(3, {0, 1, 2}), MeshOf(3, {0, 1, 2})}, 13,
         {0, 1, 2, 2, 2, 3, 3, 4, 5, 5, 5, 6, 6, 7, 8}},
        {"two triangle lists", 0, {MeshOf(3, {0, 1, 2}), MeshOf(3, {2, 1, 0})}, 2, {0, 1, 2, 5, 4, 3}},
    };
    for (const Case& c : cases)
    {
        GeometryTestDevice device;
        Batch(device, c.topology, c.meshes);
        EXPECT_EQ(device.GetFrameStats().dynamicBatches, 1) << c.what;
        EXPECT_EQ(device.GetFrameStats().dynamicBatchedMeshes, int32_t(c.meshes.size())) << c.what;
        EXPECT_EQ(device.GetFrameStats().dynamicBatchedPrimitives, c.primitives) << c.what;
        ASSERT_EQ(device.draws.size(), 1u) << c.what;
        EXPECT_EQ(device.IndicesOf(device.draws[0]), c.indices) << c.what;
        // Quads are rewritten as triangles while batching, so they are drawn with topology 0.
        EXPECT_EQ(device.draws[0].ranges[0].topology, c.topology == 2 ? 0 : c.topology) << c.what;
        // Float 3 is the start of vertex 1, which MeshOf set to 1; the identity matrix leaves it
        // unchanged.
        EXPECT_EQ(reinterpret_cast<const float*>(device.VertexOf(device.draws[0], 0))[3], 1.0f) << c.what;
        EXPECT_EQ(device.GetDynamicBatchState().active, 0);
    }
    // A mesh that would pass the capacity taken at the start is left out.
    GeometryTestDevice device;
    // 70 vertices and 70 indices both exceed the 64 that Batch reserves.
    std::vector<uint16_t> many(70);
    for (uint16_t i = 0; i < 70; ++i)
        many[i] = i;
    Batch(device, 0, {MeshOf(3, {0, 1, 2}), MeshOf(70, many)});
    // The oversized mesh is dropped whole rather than split, and the mesh before it is still
    // drawn.
    EXPECT_EQ(device.GetFrameStats().dynamicBatchedMeshes, 1);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].indexCount, 3u);
}

// The kernels the skinning calls use, recorded.
class RecordingKernels : public GfxComputeKernels
{
public:
    // One text entry per call in the order made, so a test can compare a whole sequence at once.
    std::vector<std::string> calls;
    void SetInt(int32_t, int32_t value) override { calls.push_back("int " + std::to_string(value)); }
    // Hundredths as a whole number avoid float formatting: 0.5 is recorded as "float 50".
    void SetFloat(int32_t, float value) override { calls.push_back("float " + std::to_string(int(value * 100))); }
    void SetBuffer(int32_t kernel, int32_t, GfxBuffer*) override { calls.push_back("buffer " + std::to_string(kernel)); }
    void Dispatch(GfxDevice&, int32_t kernel, int32_t x, int32_t y, int32_t z) override
    {
        calls.push_back("dispatch " + std::to_string(kernel) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    }
};

// The loader is a plain function pointer and cannot carry state, so its answer and its log live at
// namespace scope.
RecordingKernels* s_Kernels = nullptr;
std::vector<std::string> s_Loaded;
GfxComputeKernels* LoadKernels(const char* name)
{
    s_Loaded.push_back(name);
    return s_Kernels;
}

TEST(GfxDeviceGeometry, ComputeSkinningDispatchesTheKernelOfItsBonesAndChannels)
{
    RecordingKernels kernels;
    s_Kernels = nullptr;
    s_Loaded.clear();
    SetGfxBuiltinComputeShaderLoader(LoadKernels);
    GeometryTestDevice device;
    GPUSkinningInfo info;
    info.vertexCount = 130;
    info.bonesPerVertex = 4;
    info.channelFlags = 3;
    // The loader answers null here. The device asks for the shader by name and then does nothing,
    // and it asks again later, since the cases below succeed on this same device.
    device.SkinOnGPUCompute(&info);
    EXPECT_EQ(s_Loaded, std::vector<std::string>{"Internal-Skinning.compute"}) << "missing: nothing happens";
    s_Kernels = &kernels;
    struct Case
    {
        uint32_t bones;
        uint32_t flags;
        const char* dispatch;
    };
    // The expected kernels follow a pattern: 0, 4 or 8 for 1, 2 or 4 bones, plus the flags shifted
    // right by one. Two bones with flags 5 give 4 + 2 = 6. Flags 2 lack the lowest bit and
    // dispatch nothing. The 130 vertices need 3 groups of 64, rounded up.
    const Case cases[] = {
        {4, 1, "dispatch 8 3 1 1"}, {4, 3, "dispatch 9 3 1 1"}, {2, 5, "dispatch 6 3 1 1"}, {1, 7, "dispatch 3 3 1 1"}, {4, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        kernels.calls.clear();
        info.bonesPerVertex = c.bones;
        info.channelFlags = c.flags;
        device.SkinOnGPUCompute(&info);
        if (c.dispatch == nullptr)
            EXPECT_TRUE(kernels.calls.empty()) << c.flags;
        else
        {
            // Of the six calls only the ends are compared: the vertex count goes first, and the
            // dispatch comes last, once its inputs are bound.
            ASSERT_EQ(kernels.calls.size(), 6u) << c.flags;
            EXPECT_EQ(kernels.calls.front(), "int 130");
            EXPECT_EQ(kernels.calls.back(), c.dispatch);
        }
    }
    kernels.calls.clear();
    GPUBlendShapeInfo blend;
    blend.vertexCount = 64;
    blend.firstVertex = 2;
    blend.channelFlags = 7;
    blend.weight = 0.5f;
    device.ApplyBlendShapesCompute(&blend);
    // First vertex, vertex count and weight are set before the two buffers are bound; 64 vertices
    // fill exactly one group.
    EXPECT_EQ(kernels.calls, (std::vector<std::string>{"int 2", "int 64", "float 50", "buffer 2", "buffer 2", "dispatch 2 1 1 1"}));
    kernels.calls.clear();
    // With no vertices the device returns before setting even a parameter.
    blend.vertexCount = 0;
    device.ApplyBlendShapesCompute(&blend);
    EXPECT_TRUE(kernels.calls.empty());
    // The loader and the pointer are global while the kernels are local, so both are cleared
    // before the test returns.
    SetGfxBuiltinComputeShaderLoader(nullptr);
    s_Kernels = nullptr;
}
}

namespace GfxDeviceGeometryTestsFile
{
TEST(GfxDeviceGeometry, GeometryJobDrawsCountTheirRangesFromTheSharedChunks)
{
    GeometryTestDevice device;
    // This chunk is taken and ignored so that the next one starts at a non-zero offset in the
    // shared buffer, here vertex 10. The index chunks do the same, putting the second at byte 6 *
    // 2 = 12.
    AcquireDynamicGeometryChunk(device, kGeometryBufferVertex, 10, 12);
    const GeometryBufferRef vertices = AcquireDynamicGeometryChunk(device, kGeometryBufferVertex, 10, 12);
    AcquireDynamicGeometryChunk(device, kGeometryBufferIndex, 6, 2);
    const GeometryBufferRef indices = AcquireDynamicGeometryChunk(device, kGeometryBufferIndex, 6, 2);
    GfxDrawRange ranges[2];
    ranges[0].indexCount = 3;
    ranges[1].firstIndexByte = 6;
    ranges[1].indexCount = 3;
    ranges[1].baseVertex = 2;
    GfxGeometryJobDraw draw;
    draw.vertexBuffer = vertices;
    draw.stride = 12;
    draw.indexBuffer = indices;
    draw.ranges = ranges;
    draw.rangeCount = 2;
    draw.topology = 1;
    device.DrawBuffersWithGeometryJob(&draw);
    ASSERT_EQ(device.draws.size(), 1u);
    const GeometryTestDevice::Draw& shifted = device.draws[0];
    EXPECT_EQ(shifted.topology, 1) << "the draw keeps its topology";
    // The chunk's start is added to each range: base vertices 0 and 2 become 10 and 12, and index
    // bytes 0 and 6 become 12 and 18.
    EXPECT_EQ(shifted.ranges[0].baseVertex, 10u);
    EXPECT_EQ(shifted.ranges[1].baseVertex, 12u);
    EXPECT_EQ(shifted.ranges[0].firstIndexByte, 12u);
    EXPECT_EQ(shifted.ranges[1].firstIndexByte, 18u);
    EXPECT_EQ(ranges[1].baseVertex, 2u) << "the caller's ranges stay as they were";

    // Buffers of their own need no shift; without indices the first vertex moves.
    draw.indexBuffer = GeometryBufferRef();
    device.DrawBuffersWithGeometryJob(&draw);
    EXPECT_EQ(device.draws[1].indexBuffer, nullptr);
    EXPECT_EQ(device.draws[1].topology, 1);
    // Without an index buffer the chunk's 10 vertices are added to firstVertex, and baseVertex
    // keeps the caller's 2.
    EXPECT_EQ(device.draws[1].ranges[1].firstVertex, 10u);
    EXPECT_EQ(device.draws[1].ranges[1].baseVertex, 2u);
}
}
