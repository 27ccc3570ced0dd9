// A run of 1,000 mesh render nodes of 300 vertices (100 triangles each)
// drawn through the mesh renderer's run walk with dynamic batching, on a
// device whose buffers are plain memory, against a plain loop that
// transforms and copies the same vertices and indices into one buffer.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshNodeBatching.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"
#include "bench/BenchGeometryDevice.h"
#include "bench/BenchMain.h"

namespace
{
// At 300 vertices each the run has 300,000 vertices, far more than 16-bit indices can address in
// one buffer, so it has to be split into several batches.
constexpr uint32_t kNodes = 1000;
constexpr uint32_t kMeshVertices = 300;

using BenchDevice = BenchGeometryDevice;

// Three packed floats per vertex, which is why the plain loop can read this array with a stride of
// 12 bytes.
std::vector<Vector3f> Positions()
{
    std::vector<Vector3f> positions;
    for (uint32_t v = 0; v < kMeshVertices; ++v)
        positions.push_back(Vector3f(float(v), float(v % 7), 0.5f));
    return positions;
}

// Each vertex is used exactly once, so the index count equals the vertex count and kMeshVertices
// serves for both. It must stay a multiple of 3 for whole triangles.
std::vector<uint32_t> Indices()
{
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < kMeshVertices; ++i)
        indices.push_back(i);
    return indices;
}

// A translation by i along x, written to row 0 of the fourth column. Node 5 moves the point (2, 2,
// 0.5) to (7, 2, 0.5).
Matrix4x4f NodeMatrix(uint32_t i)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = float(i);
    return m;
}

void BM_MeshNodeRunDynamicBatching(benchmark::State& state)
{
    BenchDevice device;
    // The device is a local object, so the previous one is remembered here and put back before
    // this function returns.
    GfxDevice* previous = SetGfxDevice(&device);
    Mesh* mesh = CreateObjectOfType<Mesh>();
    const std::vector<Vector3f> positions = Positions();
    const std::vector<uint32_t> indices = Indices();
    mesh->SetVertices(positions.data(), kMeshVertices);
    mesh->SetIndices(indices.data(), kMeshVertices, 0, kMeshTopologyTriangles, 0, 0);
    mesh->UploadToDevice();
    {
        // The inner scope ends the render data and the queue before the mesh they refer to is
        // destroyed. The vector gets its full size up front because the nodes keep pointers to its
        // elements.
        std::vector<MeshRenderData> data(kNodes);
        RenderNodeQueue queue(kMemTempJobAlloc);
        std::vector<BatchRecord> records;
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            data[i].Init(*mesh, nullptr);
            RenderNode& node = queue.AddExtraNode();
            node.perTypeData = &data[i];
            node.drawCallback = &DrawMeshNode;
            node.meshDrawFlags = 3;
            records.push_back({{i, 0, 0, 0}});
        }
        // Matrices are written by position in the queue, which relies on node i being the i-th one
        // added.
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            queue.GetNodes()[i].rendererData.localToWorld = NodeMatrix(i);
            queue.GetNodes()[i].rendererData.transformType = 0;
        }
        const uint8_t flags[4] = {1, 0, 1, 0};
        RenderNodeBatch batch;
        // The batch holds plain pointers to the records and the flags. It is filled in after the
        // last push_back, since growing the vector could move the records, and both arrays outlive
        // the timed loop.
        batch.records = records.data();
        batch.count = kNodes;
        batch.flags = flags;
        for (auto _ : state)
        {
            DrawMeshNodeRun(queue, batch, 1);
            benchmark::ClobberMemory();
        }
        // Pairs with the Init of each element and has to run while the mesh still exists.
        for (MeshRenderData& d : data)
            d.Release();
    }
    // If the run walk fell back to drawing nodes one by one, the ratio would compare the wrong
    // work, so the result is marked as an error instead.
    if (device.GetFrameStats().dynamicBatchedMeshes == 0)
        state.SkipWithError("nothing was batched");
    DestroySingleObject(mesh);
    // Runs while the device is still alive and installed, because the dynamic geometry belongs to
    // it.
    ReleaseAllDynamicGeometry(device);
    SetGfxDevice(previous);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_PlainTransformAndCopy(benchmark::State& state)
{
    const std::vector<Vector3f> positions = Positions();
    const std::vector<uint32_t> source = Indices();
    // One batch holds what the run walk puts in one: 32,000 indices at most.
    constexpr uint32_t kPerBatch = 32000 / kMeshVertices;
    // The integer division gives 106 meshes per batch, so there are 31,800 vertices of 12 bytes
    // and as many indices. Those all fit in 16 bits.
    std::vector<uint8_t> vertices(kPerBatch * kMeshVertices * 12);
    std::vector<uint16_t> indices(kPerBatch * kMeshVertices);
    std::vector<Matrix4x4f> matrices;
    for (uint32_t i = 0; i < kNodes; ++i)
        matrices.push_back(NodeMatrix(i));
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            // Slot within the current batch. Node 106 wraps to slot 0 and overwrites the first
            // batch, so 1,000 nodes fill the buffer nine times and then 46 slots of it.
            const uint32_t m = i % kPerBatch;
            TransformVertices(vertices.data() + m * kMeshVertices * 12, matrices[i], kMeshVertices,
                              reinterpret_cast<const uint8_t*>(positions.data()), 12, nullptr, 0, 0, 0, 0);
            const uint32_t offset = m * kMeshVertices;
            // Rebases the mesh's own indices onto its slot: in slot 2 the offset is 600, so index
            // 5 becomes 605. The largest result is 31,799, so the cast to 16 bits loses nothing.
            for (uint32_t k = 0; k < kMeshVertices; ++k)
                indices[offset + k] = uint16_t(source[k] + offset);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// Batches are written by geometry jobs on the worker threads: wall time is
// what a frame pays.
BENCHMARK(BM_MeshNodeRunDynamicBatching)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Wall time here too, so that the ratio compares two readings of the same clock.
BENCHMARK(BM_PlainTransformAndCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_MeshNodeRunDynamicBatching", "BM_PlainTransformAndCopy",
                            "(1,000 mesh nodes of 300 vertices batched through the run walk against a transform-and-copy loop)");
    });
}
