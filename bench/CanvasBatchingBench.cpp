// A canvas build: 2,000 quads over four interleaved textures batched and
// their geometry written, with the jobs on the calling thread and split for
// four workers, against sorting the same 2,000 keys with std::sort and
// copying the vertex bytes with memcpy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasBatching.h"
#include "bench/BenchMain.h"
#include "Runtime/GfxDevice/Tests/MemoryGfxDevice.h"

namespace
{
constexpr int kQuads = 2000;

// 2,000 quads on a 50 x 40 grid, textures 1 to 4 in turn.
struct QuadCanvas
{
    // The device is swapped before the material and mesh are created, and the earlier one is
    // remembered so that the destructor can put it back.
    QuadCanvas()
    {
        previous = SetGfxDevice(&device);
        material = CreateObjectOfType<Material>();
        mesh = CreateObjectOfType<Mesh>();
        const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(8, 0, 0), Vector3f(8, 8, 0), Vector3f(0, 8, 0)};
        mesh->SetVertices(corners, 4);
        const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0);
        // This reference is given back at the end of the constructor. The entries' meshes are
        // released one by one in the destructor.
        MeshGeometryData* geometry = mesh->AcquireGeometry();
        entries.resize(kQuads);
        for (int i = 0; i < kQuads; ++i)
        {
            CanvasElementEntry& e = entries[size_t(i)];
            // Column and row of a 50-wide grid: quad 123 is in column 23 of row 2, so it stands at
            // (230, 20). Cells are 10 apart and quads 8 wide, so no two overlap.
            const float x = float(i % 50) * 10.0f, y = float(i / 50) * 10.0f;
            e.entryIndex = i;
            e.SetMeshData(geometry);
            e.subMeshes[0] = mesh->GetSubMesh(0);
            e.drawCount = 1;
            e.materials[0] = material->GetInstanceID();
            e.texture = 1 + i % 4;
            e.matrix.SetIdentity();
            // The translation part of the matrix. It must agree with the bounds set below, which
            // are given in canvas space rather than taken from the mesh.
            e.matrix.m_Data[12] = x;
            e.matrix.m_Data[13] = y;
            e.SetCanvasBounds(MinMaxAABB(Vector3f(x, y, 0), Vector3f(x + 8, y + 8, 0)));
        }
        geometry->Release();
    }
    // Teardown runs in reverse: batches first, then the entries' mesh data, then the mesh and
    // material they came from. The previous device returns last, so the objects are destroyed
    // while the device they were made under is still current.
    ~QuadCanvas()
    {
        ReleaseCanvasBatches(data);
        for (CanvasElementEntry& e : entries)
            e.ReleaseMesh();
        DestroySingleObject(mesh);
        DestroySingleObject(material);
        SetGfxDevice(previous);
    }
    void Build(int32_t workers)
    {
        // The totals for the whole canvas: 4 corners and 6 indices a quad make 8,000 vertices and
        // 12,000 indices.
        BuildCanvasBatchesWithWorkers(data, kQuads, entries.data(), 4 * kQuads, 6 * kQuads, CanvasBatchOptions(), workers);
        // Waiting here makes the batch count final when Build returns, and leaves no job writing
        // to data when the next build reuses it.
        WaitForCanvasBatches(data);
    }

    MemoryDevice device;
    GfxDevice* previous = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    std::vector<CanvasElementEntry> entries;
    CanvasBatchData data;
};

void Batch(benchmark::State& state, int32_t workers)
{
    // Built outside the timed loop, so creating the objects does not count. The same batch data is
    // then rebuilt in each iteration.
    QuadCanvas canvas;
    for (auto _ : state)
    {
        canvas.Build(workers);
        benchmark::DoNotOptimize(canvas.data.subBatchCount);
    }
    // The inverted rate is time divided by elements times iterations: an iteration of 200 us gives
    // 200 us / 2,000 = 100 ns for each quad.
    state.counters["ns_per_element"] =
        benchmark::Counter(double(kQuads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CanvasBatchesOnTheCallingThread(benchmark::State& state) { Batch(state, 0); }
void BM_CanvasBatchesForFourWorkers(benchmark::State& state) { Batch(state, 4); }

void BM_SortKeysAndCopyVertices(benchmark::State& state)
{
    std::vector<CanvasSortKey> source(kQuads);
    // Two of the four values are the same in every key, so only the index and the texture tell
    // keys apart.
    for (int i = 0; i < kQuads; ++i)
        source[size_t(i)] = CanvasSortKey{i, 0, 7, uint32_t(1 + i % 4)};
    // 2,000 quads of 4 vertices at 24 bytes each, so every iteration copies 192,000 bytes.
    const std::vector<uint8_t> vertices(size_t(kQuads) * 4 * 24, 1);
    std::vector<uint8_t> out(vertices.size());
    for (auto _ : state)
    {
        // A new unsorted copy each time, since sorting in place would hand later iterations keys
        // already in order. The copy is part of the measured time.
        std::vector<CanvasSortKey> keys = source;
        std::sort(keys.begin(), keys.end(), [](const CanvasSortKey& a, const CanvasSortKey& b) {
            if (a.depth != b.depth)
                return a.depth < b.depth;
            if (a.material != b.material)
                return a.material < b.material;
            if (a.texture != b.texture)
                return a.texture < b.texture;
            // The index settles all remaining ties. std::sort is not stable, so without this the
            // order of equal keys would be unspecified.
            return a.elementIndex < b.elementIndex;
        });
        std::memcpy(out.data(), vertices.data(), vertices.size());
        benchmark::DoNotOptimize(keys.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_element"] =
        benchmark::Counter(double(kQuads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}

BENCHMARK(BM_CanvasBatchesOnTheCallingThread)->Unit(benchmark::kMicrosecond);
// Measured by wall time because the build is split into jobs, whose processor time on other
// threads would be missed.
BENCHMARK(BM_CanvasBatchesForFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SortKeysAndCopyVertices)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_CanvasBatchesOnTheCallingThread", "BM_SortKeysAndCopyVertices", "(2,000 quads, four textures)");
        r.PrintRatio("BM_CanvasBatchesForFourWorkers", "BM_SortKeysAndCopyVertices", "(2,000 quads, four textures)");
    });
}
