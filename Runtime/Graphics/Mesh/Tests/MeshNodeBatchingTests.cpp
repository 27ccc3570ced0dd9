/*
 * Draws runs of mesh nodes through DrawMeshNodeRun and checks what reaches the device: the number
 * of draws, their indices and vertices, and the batch counters. The fixture installs a recording
 * device, AddNodes turns meshes into renderers and queue nodes, and Draw hands over a run of
 * records that refer to them. Later tests put a threaded client in place of that device, refuse a
 * buffer mapping, or draw nodes that share a combined mesh. Nodes have to be added before Draw,
 * and meshes go through Keep so that TearDown destroys them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshNodeBatching.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace MeshNodeBatchingTestsFile
{
namespace
{
// One bit per channel: position, normal and colour are bits 0, 1 and 3, the first UV set is bit 4.
// The first mask makes a batched vertex of 12 + 12 + 4 = 28 bytes with the colour at byte 24.
constexpr int32_t kPositionNormalColor = 0b1011;
constexpr int32_t kPositionNormalColorUV = 0b11011;

// A mesh of positions, normals and colours (uv0 too when asked) whose one
// sub-mesh holds the given indices.
}
Mesh* MeshOf(uint32_t vertexCount, const std::vector<uint16_t>& indices, int32_t topology, bool withUV = false)
{
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount, Vector3f(0, 0, 1));
    // Vertices stand in rows of 17 with a step of 0.1, so vertex 1 is at x = 0.1 and vertex 17
    // starts the second row.
    for (uint32_t v = 0; v < vertexCount; ++v)
        positions[v] = Vector3f(float(v % 17) * 0.1f, float(v / 17) * 0.1f, 0.0f);
    Mesh* mesh = NewMesh();
    // Positions go in first, because they set the vertex count that the other arrays must match.
    mesh->SetVertices(positions.data(), vertexCount);
    mesh->SetNormals(normals.data(), vertexCount);
    std::vector<uint8_t> colors(size_t(vertexCount) * 4, 200);
    mesh->SetColors32(colors.data(), vertexCount);
    if (withUV)
    {
        std::vector<float> uv(size_t(vertexCount) * 2, 0.5f);
        mesh->SetUVs(0, uv.data(), 2, vertexCount);
    }
    std::vector<uint32_t> wide(indices.begin(), indices.end());
    mesh->SetIndices(wide.data(), uint32_t(wide.size()), 0, topology, 0, 0);
    return mesh;
}

namespace
{
class MeshNodeBatchingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The queue goes first, while the renderers and meshes behind its nodes still exist. The
        // node count and the mesh list are not reset here, so a test that calls TearDown itself
        // has to do that.
        queue.reset();
        DestroyRendererObjects(objects);
        for (Mesh* mesh : meshes)
            DestroyMesh(mesh);
    }
    Mesh* Keep(Mesh* mesh)
    {
        meshes.push_back(mesh);
        return mesh;
    }
    // One node per mesh, moved apart along x.
    void AddNodes(const std::vector<Mesh*>& nodeMeshes)
    {
        for (Mesh* mesh : nodeMeshes)
        {
            objects.push_back(MakeRendererObject("mesh", {MeshRenderer::GetTypeStatic()}));
            MeshRenderer* r = objects.back()->QueryComponent<MeshRenderer>();
            r->SetSharedMesh(mesh->GetInstanceID());
            RenderNodeArgs args;
            args.scratch = &scratch;
            ASSERT_NE(r->AddAsRenderNode(&queue->AddExtraNode(), args), 0xFFFFFFFFu);
        }
        nodeCount += uint32_t(nodeMeshes.size());
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            Matrix4x4f m = Matrix4x4f::identity;
            m.SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
            queue->GetNodes()[i].rendererData.localToWorld = m;
            // The transform update writes it; these renderers have none.
            queue->GetNodes()[i].rendererData.transformType = 0;
        }
    }
    void Draw(int32_t channels, bool dynamicBatching = true, std::vector<BatchRecord> records = {})
    {
        // Without explicit records the run takes each node once with sub-mesh 0. In a record the
        // first number is the node and the second the sub-mesh.
        if (records.empty())
            for (uint32_t i = 0; i < nodeCount; ++i)
                records.push_back({{i, 0, 0, 0}});
        const uint8_t flags[4] = {uint8_t(dynamicBatching), 0, 1, 0};
        RenderNodeBatch batch;
        batch.records = records.data();
        batch.count = uint32_t(records.size());
        batch.flags = flags;
        scoped.device.draws.clear();
        DrawMeshNodeRun(*queue, batch, channels);
    }

    // Declaration order matters: linear is built over pool and scratch takes the address of
    // linear. Destruction runs the other way round, with the device last.
    ScopedDeviceOf<GeometryTestDevice> scoped;
    PageAllocator pool{"MeshNodeBatchingTestNodes", kMemTempJobAlloc};
    LinearPageAllocator linear{pool};
    std::unique_ptr<RenderNodeQueue> queue = std::make_unique<RenderNodeQueue>(kMemTempJobAlloc);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    std::vector<GameObject*> objects;
    std::vector<Mesh*> meshes;
    uint32_t nodeCount = 0;
};
}

TEST_F(MeshNodeBatchingTest, DynamicBatchingTakesSmallMeshesWithinTheLimits)
{
    struct Case
    {
        const char* what;
        uint32_t vertices;
        bool withUV;
        int32_t channels;
        uint32_t nodes;
        bool allowed;
        // The second node is mirrored (odd negative scale).
        bool mirrorSecond;
        int32_t batches;
        int32_t batchedMeshes;
        size_t draws;
    };
    // The vertex limit is met from both sides: 301 are refused while 300 pass. Channels count too:
    // 300 vertices with 3 channels make 900 values and pass, with 4 they make 1200 and do not. A
    // refused pair costs two plain draws, a batched pair one.
    const Case cases[] = {
        {"301 vertices", 301, false, 1, 2, true, false, 0, 0, 2},
        {"300 vertices, 3 channels", 300, false, kPositionNormalColor, 2, true, false, 1, 2, 1},
        {"300 vertices, 4 channels", 300, true, kPositionNormalColorUV, 2, true, false, 0, 0, 2},
        {"one batchable node", 3, false, 1, 1, true, false, 0, 0, 1},
        {"batching not allowed", 3, false, 1, 2, false, false, 0, 0, 2},
        // One batch has one winding.
        {"a mirrored neighbour", 3, false, 1, 2, true, true, 0, 0, 2},
        // 218 nodes reach 65,400 vertices and draw in groups of 88, 88 and
        // 42; the next would pass 65,535 and is drawn alone.
        {"65,535 summed vertices", 300, false, 1, 219, true, false, 3, 218, 4},
    };
    for (const Case& c : cases)
    {
        // Empties the fixture between cases; the framework's own TearDown call then handles the
        // objects of the last case.
        TearDown();
        objects.clear();
        meshes.clear();
        nodeCount = 0;
        queue = std::make_unique<RenderNodeQueue>(kMemTempJobAlloc);
        // The counters are not reset between cases, so each case is judged by the difference.
        const FrameStats before = scoped.device.GetFrameStats();
        // One triangle whose sub-mesh spans every vertex.
        Mesh* mesh = Keep(MeshOf(c.vertices, {0, 1, uint16_t(c.vertices - 1)}, kMeshTopologyTriangles, c.withUV));
        AddNodes(std::vector<Mesh*>(c.nodes, mesh));
        if (c.mirrorSecond)
            queue->GetNodes()[1].rendererData.transformType |= kOddNegativeScaleTransformType;
        Draw(c.channels, c.allowed);
        EXPECT_EQ(scoped.device.GetFrameStats().dynamicBatches - before.dynamicBatches, c.batches) << c.what;
        EXPECT_EQ(scoped.device.GetFrameStats().dynamicBatchedMeshes - before.dynamicBatchedMeshes, c.batchedMeshes) << c.what;
        EXPECT_EQ(scoped.device.draws.size(), c.draws) << c.what;
        EXPECT_EQ(meshes[0]->GetGeometry().subMeshes[0].vertexCount, c.vertices) << c.what;
    }
}

TEST_F(MeshNodeBatchingTest, BatchedVerticesAreInWorldSpaceAndStripsJoinDegenerately)
{
    Mesh* strip = Keep(MeshOf(3, {0, 1, 2}, kMeshTopologyTriangleStrip));
    AddNodes({strip, strip, strip});
    Draw(kPositionNormalColor);
    ASSERT_EQ(scoped.device.draws.size(), 1u);
    const GeometryTestDevice::Draw& draw = scoped.device.draws[0];
    // The second and third strips start with a repeated index; each odd
    // strip is made even by repeating its last.
    EXPECT_EQ(scoped.device.IndicesOf(draw), std::vector<uint32_t>({0, 1, 2, 2, 2, 3, 3, 4, 5, 5, 5, 6, 6, 7, 8, 8}));
    EXPECT_EQ(draw.ranges[0].topology, kMeshTopologyTriangleStrip);
    // Vertex 1 of the third node: (0.1, 0, 0) moved by 2 along x; the
    // normal and colour follow unchanged.
    const float* v = reinterpret_cast<const float*>(scoped.device.VertexOf(draw, 7));
    EXPECT_FLOAT_EQ(v[0], 2.1f);
    EXPECT_FLOAT_EQ(v[5], 1.0f);
    EXPECT_EQ(scoped.device.VertexOf(draw, 7)[24], 200);
}

TEST_F(MeshNodeBatchingTest, AStripNodeWithoutIndicesAddsNoJoin)
{
    // Sub-mesh 0 a strip of three vertices, sub-mesh 1 a strip without
    // indices that still spans three vertices (as a loaded mesh may).
    Mesh* mesh = Keep(MeshOf(3, {0, 1, 2}, kMeshTopologyTriangleStrip));
    mesh->SetSubMeshCount(2, false);
    mesh->SetIndices(nullptr, 0, 1, kMeshTopologyTriangleStrip, 0, 0);
    // No index gives sub-mesh 1 a vertex range, so the count is written directly.
    mesh->GetGeometryForWriting().subMeshes[1].vertexCount = 3;
    struct Case
    {
        const char* what;
        uint32_t subMeshes[3];
        std::vector<uint32_t> indices;
    };
    // The empty strip still puts three vertices in the batch, so later indices skip them. When it
    // is first, the next strip starts at 3 with nothing to join; when it is in the middle, the
    // third node joins from index 2, the last one written, to 6.
    const Case cases[] = {
        {"the empty strip first", {1, 0, 0}, {3, 4, 5, 5, 5, 6, 6, 7, 8, 8}},
        {"the empty strip in the middle", {0, 1, 0}, {0, 1, 2, 2, 2, 6, 6, 7, 8, 8}},
    };
    AddNodes({mesh, mesh, mesh});
    for (const Case& c : cases)
    {
        std::vector<BatchRecord> records;
        for (uint32_t i = 0; i < 3; ++i)
            records.push_back({{i, c.subMeshes[i], 0, 0}});
        Draw(kPositionNormalColor, true, records);
        ASSERT_EQ(scoped.device.draws.size(), 1u) << c.what;
        EXPECT_EQ(scoped.device.IndicesOf(scoped.device.draws[0]), c.indices) << c.what;
    }
}

TEST_F(MeshNodeBatchingTest, AStripJoinsTheStripOfTheJobBefore)
{
    // A job takes at most 64 nodes: node 64 is the first of the second job
    // and starts from the last index the first job wrote.
    Mesh* strip = Keep(MeshOf(3, {0, 1, 2}, kMeshTopologyTriangleStrip));
    AddNodes(std::vector<Mesh*>(66, strip));
    Draw(kPositionNormalColor);
    ASSERT_EQ(scoped.device.draws.size(), 1u);
    const GeometryTestDevice::Draw& draw = scoped.device.draws[0];
    const std::vector<uint32_t> indices = scoped.device.IndicesOf(draw);
    // The first node writes 3 + 1 = 4 indices and each of the other 65 writes 2 + 3 + 1 = 6, so
    // node 64 starts at 4 + 63 * 6 = 382.
    ASSERT_EQ(indices.size(), 4u + 65u * 6u);
    const size_t node64 = 4 + 63 * 6;
    // Node 63 ends on vertex 63 * 3 + 2 = 191 and node 64 begins at 64 * 3 = 192, so the join
    // reads 191, 192.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin() + node64, indices.begin() + node64 + 6),
              std::vector<uint32_t>({191, 192, 192, 193, 194, 194}));
    const float* v = reinterpret_cast<const float*>(scoped.device.VertexOf(draw, 3 * 65 + 1));
    EXPECT_FLOAT_EQ(v[0], 65.1f);
    EXPECT_EQ(scoped.device.GetFrameStats().dynamicBatchedMeshes, 66);
}

// A device that keeps the vertices each batched mesh wrote into the batch.
class BatchKeepingDevice : public ContentRecordingDevice
{
public:
    BatchKeepingDevice() : ContentRecordingDevice(kGfxRendererMetal) {}
    void DynamicBatchMesh(const GfxDynamicBatchMesh* mesh) override
    {
        // The base call moves the write pointer on, so it is read before and after: the bytes
        // between are what this mesh wrote. With a null pointer there is no batch memory to copy
        // from.
        const uint8_t* start = GetDynamicBatchState().vertexWrite;
        ContentRecordingDevice::DynamicBatchMesh(mesh);
        if (start != nullptr)
            batchVertices.insert(batchVertices.end(), start, static_cast<const uint8_t*>(GetDynamicBatchState().vertexWrite));
    }
    std::vector<uint8_t> batchVertices;
};

// The current device while it lives: a client feeding a render thread over
// a batch keeping device.
class ScopedThreadedClient
{
public:
    ScopedThreadedClient()
    {
        m_Slots = GetGfxDeviceModuleSlots();
        m_PreviousReal = GetRealGfxDevicePtr();
        // The factory and the threading mode have to be in place before MakeGfxDeviceClient, which
        // then gets this device for the Metal type it asks for.
        GetGfxDeviceModuleSlots().createMetalDevice = [] { return static_cast<GfxDevice*>(NewGfxDevice<BatchKeepingDevice>()); };
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        m_Client = MakeGfxDeviceClient(kGfxRendererMetal, 0);
        if (m_Client == nullptr)
            std::abort();
        m_Previous = SetGfxDevice(m_Client);
    }
    ~ScopedThreadedClient()
    {
        // The previous device becomes current before the client is deleted, so the current device
        // does not point at a dead one. The real pointer is restored after the deletion, because
        // the real device goes down with the client.
        SetGfxDevice(m_Previous);
        // The client's worker destroys the real device with it.
        DeleteGfxDevice(m_Client);
        SetRealGfxDevice(m_PreviousReal);
        GetGfxDeviceModuleSlots() = m_Slots;
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    // The real device once the render thread has run everything.
    BatchKeepingDevice& Real()
    {
        // Finish waits for the render thread; without it the test could read the recorded calls
        // while they are still being written. The cast holds because the factory set in the
        // constructor creates this type.
        m_Client->Finish();
        return static_cast<BatchKeepingDevice&>(*GetRealGfxDevicePtr());
    }

private:
    GfxDeviceModuleSlots m_Slots;
    GfxDevice* m_PreviousReal = nullptr;
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_Client = nullptr;
};

TEST_F(MeshNodeBatchingTest, AThreadedClientDrawsTheBatchWithTheNodesVertices)
{
    Mesh* mesh = Keep(MeshOf(3, {0, 1, 2}, kMeshTopologyTriangles));
    AddNodes({mesh, mesh});
    // Declared after the nodes are made, so the client becomes current just for the draw and is
    // gone again before the fixture's TearDown.
    ScopedThreadedClient client;
    Draw(kPositionNormalColor);
    BatchKeepingDevice& real = client.Real();
    std::vector<std::string> names;
    for (const RecordingGfxDevice::Call& call : real.calls)
        names.push_back(call.name);
    const auto end = std::find(names.begin(), names.end(), "EndDynamicBatching");
    ASSERT_TRUE(end != names.end()) << "the batch reaches the render thread";
    EXPECT_TRUE(std::find(end, names.end(), "DrawBuffers") != names.end()) << "the batch is drawn";
    // Position, normal and colour: 28 bytes a vertex, node 1 moved by 1 along x.
    ASSERT_EQ(real.batchVertices.size(), 6u * 28u);
    const float expectedX[6] = {0.0f, 0.1f, 0.2f, 1.0f, 1.1f, 1.2f};
    for (uint32_t v = 0; v < 6; ++v)
    {
        float position[3];
        std::memcpy(position, real.batchVertices.data() + 28 * v, sizeof(position));
        EXPECT_FLOAT_EQ(position[0], expectedX[v]) << "vertex " << v;
        EXPECT_FLOAT_EQ(position[1], 0.0f) << "vertex " << v;
        EXPECT_EQ(real.batchVertices[28 * v + 24], 200) << "vertex " << v;
    }
}

TEST_F(MeshNodeBatchingTest, ABatchWhoseChunkCannotBeMappedDrawsNothing)
{
    Mesh* mesh = Keep(MeshOf(3, {0, 1, 2}, kMeshTopologyTriangles));
    AddNodes({mesh, mesh});
    // A small chunk is taken to find the shared vertex buffer; refusing to map that buffer makes
    // the batch's own request for vertex memory fail.
    const GeometryBufferRef shared = AcquireDynamicGeometryChunk(scoped.device, kGeometryBufferVertex, 1, 4);
    scoped.device.refuseToMap = ResolveGeometryBufferRef(shared).buffer;
    Draw(kPositionNormalColor);
    scoped.device.refuseToMap = nullptr;
    // The nodes are not drawn one by one instead, and the failed batch is not counted.
    EXPECT_TRUE(scoped.device.draws.empty());
    EXPECT_EQ(scoped.device.GetFrameStats().dynamicBatches, 0);
}

TEST_F(MeshNodeBatchingTest, StaticBatchNeighboursDrawTheirContiguousRangesAsOne)
{
    Mesh* combined = Keep(MeshOf(6, {0, 1, 2}, kMeshTopologyTriangles));
    combined->SetSubMeshCount(2, false);
    const uint32_t second[] = {3, 4, 5};
    combined->SetIndices(second, 3, 1, kMeshTopologyTriangles, 0, 0);
    AddNodes({combined, combined});
    for (uint32_t i = 0; i < 2; ++i)
        queue->GetNodes()[i].meshDrawFlags = 1;
    // Node 0 draws sub-mesh 0 and node 1 sub-mesh 1, which hold indices 0 to 2 and 3 to 5. Their
    // ranges touch, so they merge into one of 3 + 3 = 6 indices, and no dynamic batch is made
    // although it is allowed.
    Draw(1, true, {{{0, 0, 0, 0}}, {{1, 1, 0, 0}}});
    ASSERT_EQ(scoped.device.draws.size(), 1u);
    ASSERT_EQ(scoped.device.draws[0].ranges.size(), 1u);
    EXPECT_EQ(scoped.device.draws[0].ranges[0].indexCount, 6u);
    EXPECT_EQ(scoped.device.draws[0].ranges[0].vertexCount, 6u);
    EXPECT_EQ(scoped.device.GetFrameStats().dynamicBatches, 0);
}
}
