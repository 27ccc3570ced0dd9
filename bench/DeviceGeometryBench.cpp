// The device's per-frame geometry paths, each against a plain reference in
// the same run: the typed per-instance value fill of 10,000 instances against
// a copy loop; declaration lookups through the recently-used cache and the
// lock-free double cache against a std::unordered_map under a mutex;
// immediate-mode vertices against writing the same vertices into an array;
// dynamic batching of 1,000 meshes of 300 vertices against a loop that
// transforms and copies them into one buffer; and a frame of 500 chunks
// through the threaded client's dynamic geometry against the same chunks
// written straight into the device's dynamic geometry.

#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/GfxDevice/InstancingFill.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "bench/BenchGeometryDevice.h"
#include "bench/BenchMain.h"

namespace
{
// Four layouts that a frame's draws cycle through.
VertexChannelsInfo Layout(uint32_t n)
{
    // The braces zero whatever is not set below, which the bytewise comparison in LayoutEqual
    // relies on.
    VertexChannelsInfo layout{};
    layout.channels[0].format = 0;
    layout.channels[0].dimension = 3;
    layout.channels[4].offset = 12;
    // The layouts differ only here: n from 0 to 3 gives dimensions 1 to 4, and Layout(4) would
    // equal Layout(0).
    layout.channels[4].dimension = uint8_t(1 + n % 4);
    return layout;
}

struct LayoutHash
{
    size_t operator()(const VertexChannelsInfo& key) const { return GfxGenericHash<VertexChannelsInfo>()(key); }
};
struct LayoutEqual
{
    // Compares raw bytes, so two keys match only if every byte does, including fields a caller
    // left unset.
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const { return std::memcmp(&a, &b, sizeof(a)) == 0; }
};

constexpr int kLookups = 1000;

void BM_DeclarationMRULookup(benchmark::State& state)
{
    GeometryTestDevice device;
    VertexDeclarationMRUCache& mru = device.GetVertexDeclarationMRU(3);
    VertexChannelsInfo layouts[4] = {Layout(0), Layout(1), Layout(2), Layout(3)};
    // The index i & 3 changes the layout on each lookup, so no lookup repeats the one just before
    // it. Nothing is looked up beforehand, so the first finds fall within the timed loop.
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
            benchmark::DoNotOptimize(mru.Find(device, layouts[i & 3]));
}

void BM_DoubleCacheLookup(benchmark::State& state)
{
    GfxDoubleCache<VertexChannelsInfo, intptr_t> cache;
    VertexChannelsInfo layouts[4] = {Layout(0), Layout(1), Layout(2), Layout(3)};
    // Filled before timing with the values 1 to 4, so the timed lookups search for keys that are
    // present.
    for (int i = 0; i < 4; ++i)
        cache.FindOrInsert(layouts[i], [i]() { return intptr_t(i + 1); });
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
        {
            intptr_t value = 0;
            cache.Find(layouts[i & 3], value);
            benchmark::DoNotOptimize(value);
        }
}

void BM_LockedUnorderedMapLookup(benchmark::State& state)
{
    std::mutex mutex;
    std::unordered_map<VertexChannelsInfo, intptr_t, LayoutHash, LayoutEqual> map;
    VertexChannelsInfo layouts[4] = {Layout(0), Layout(1), Layout(2), Layout(3)};
    // All four layouts are stored before timing, so the find below does not return end() and its
    // result can be dereferenced directly.
    for (int i = 0; i < 4; ++i)
        map[layouts[i]] = i + 1;
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
        {
            // Taken and released once per lookup and held while the value is read. Only this
            // thread uses the mutex, so the cost is that of an uncontended lock.
            std::lock_guard<std::mutex> lock(mutex);
            benchmark::DoNotOptimize(map.find(layouts[i & 3])->second);
        }
}

using BenchDevice = BenchGeometryDevice;

// Three vertices to a triangle, so 1,000 triangles; keep it a multiple of three.
constexpr int kImmediateVertices = 3000;

void BM_ImmediateModeVertices(benchmark::State& state)
{
    // The recorder itself, as the device operations reach it (the bench
    // device would format every call it records).
    BenchDevice device;
    ImmediateModeRecorder& recorder = device.GetImmediateModeRecorder();
    for (auto _ : state)
    {
        // Begin and End enclose one pass's vertices, and the colour is set before each vertex, as
        // the reference loop fills in the colour before it stores the vertex.
        recorder.Begin(kImmediateTriangles, 0x9, true);
        for (int i = 0; i < kImmediateVertices; ++i)
        {
            recorder.Color(1.0f, 0.5f, 0.25f, 1.0f);
            recorder.Vertex(float(i), 1.0f, 0.0f);
        }
        recorder.End();
    }
    state.SetItemsProcessed(state.iterations() * kImmediateVertices);
}

void BM_DirectVertexArrayWrites(benchmark::State& state)
{
    std::vector<ImmediateModeVertex> vertices(kImmediateVertices);
    // Zeroed once and reused. The loop leaves position[2] at 0, which matches the z passed to the
    // recorder.
    ImmediateModeVertex current{};
    for (auto _ : state)
    {
        for (int i = 0; i < kImmediateVertices; ++i)
        {
            current.color[0] = 1.0f;
            current.color[1] = 0.5f;
            current.color[2] = 0.25f;
            current.color[3] = 1.0f;
            current.position[0] = float(i);
            current.position[1] = 1.0f;
            vertices[i] = current;
        }
        // Makes the compiler treat memory as read here, so that the stored vertices count as used.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kImmediateVertices);
}

constexpr uint32_t kMeshes = 1000;
constexpr uint32_t kMeshVertices = 300;
// 1,000 meshes make five batches of 200 * 300 = 60,000 vertices. The plain loop's indices have 16
// bits, so a batch must stay within 65,536 vertices: 218 meshes would still fit, 219 would not.
// The batch loops add whole batches, so this should also divide kMeshes.
constexpr uint32_t kMeshesPerBatch = 200;

// One mesh that both batching benchmarks use again for all 1,000 draws. Its vertices are three
// floats, 12 bytes apart; vertex 8, for example, is (8, 1, 0.5).
struct MeshSet
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    Matrix4x4f matrix;
    MeshSet()
    {
        for (uint32_t v = 0; v < kMeshVertices; ++v)
        {
            vertices.push_back(float(v));
            vertices.push_back(float(v % 7));
            vertices.push_back(0.5f);
        }
        // Indices run from 0 to 299 and are relative to the mesh, so the plain loop has to add the
        // mesh's first vertex when it merges meshes.
        for (uint32_t i = 0; i < kMeshVertices; ++i)
            indices.push_back(uint16_t(i));
        matrix.SetIdentity();
        matrix.Get(0, 3) = 2.0f;
    }
};

void BM_DynamicBatching(benchmark::State& state)
{
    BenchDevice device;
    MeshSet set;
    for (auto _ : state)
    {
        for (uint32_t first = 0; first < kMeshes; first += kMeshesPerBatch)
        {
            GfxDynamicBatchSetup setup;
            setup.stride = 12;
            // Room for the whole batch is asked for up front: 60,000 vertices and as many indices,
            // since the mesh has one index per vertex.
            setup.vertexCapacity = kMeshesPerBatch * kMeshVertices;
            setup.indexCapacity = kMeshesPerBatch * kMeshVertices;
            device.BeginDynamicBatching(&setup);
            for (uint32_t m = 0; m < kMeshesPerBatch; ++m)
            {
                GfxDynamicBatchMesh mesh;
                // The same transform function that the plain loop calls, so the difference between
                // the two lies in the batching around it.
                mesh.transform = TransformVertices;
                // The matrix, vertex and index pointers lead into set, which outlives the batch,
                // so they are still valid when the batch ends.
                mesh.matrix = &set.matrix;
                mesh.vertices = reinterpret_cast<const uint8_t*>(set.vertices.data());
                mesh.sourceStride = 12;
                mesh.vertexCount = kMeshVertices;
                mesh.indices = set.indices.data();
                mesh.indexCount = kMeshVertices;
                device.DynamicBatchMesh(&mesh);
            }
            GfxDynamicBatchEnd end;
            device.EndDynamicBatching(&end);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}

void BM_PlainTransformAndCopy(benchmark::State& state)
{
    MeshSet set;
    // Holds one batch, 720,000 bytes, and is overwritten by each of the five batches.
    std::vector<uint8_t> vertices(kMeshesPerBatch * kMeshVertices * 12);
    std::vector<uint16_t> indices(kMeshesPerBatch * kMeshVertices);
    for (auto _ : state)
    {
        for (uint32_t first = 0; first < kMeshes; first += kMeshesPerBatch)
            for (uint32_t m = 0; m < kMeshesPerBatch; ++m)
            {
                // A mesh takes 300 * 12 = 3,600 bytes, so mesh 2 is written from byte 7,200.
                TransformVertices(vertices.data() + m * kMeshVertices * 12, set.matrix, kMeshVertices,
                                  reinterpret_cast<const uint8_t*>(set.vertices.data()), 12, nullptr, 0, 0, 0, 0);
                // Moves the mesh's indices to its place in the shared buffer. Mesh 199 starts at
                // 59,700, so the highest index is 59,999 and the casts to 16 bits lose nothing.
                const uint16_t offset = uint16_t(m * kMeshVertices);
                for (uint32_t i = 0; i < kMeshVertices; ++i)
                    indices[m * kMeshVertices + i] = uint16_t(set.indices[i] + offset);
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}

constexpr int kFrameChunks = 500;
constexpr uint32_t kChunkVertices = 24;
constexpr uint32_t kChunkStride = 24;

// Runs one frame of chunks for both dynamic geometry benchmarks, so they differ only in the buffer
// passed in. The source must not exceed the chunk's 24 * 24 = 576 bytes, because its full size is
// copied.
void WriteChunks(DynamicVBO& vbo, const std::vector<uint8_t>& source)
{
    for (int i = 0; i < kFrameChunks; ++i)
    {
        DynamicVBOChunk chunk;
        // A chunk that cannot be had is skipped whole, with no write, release or draw.
        if (!vbo.GetChunk(kChunkStride, kChunkVertices, 0, 0, chunk))
            continue;
        std::memcpy(chunk.vertexPointer, source.data(), source.size());
        // The chunk is released with the vertex count actually written, and only then drawn. No
        // indices are asked for, so none are given back.
        vbo.ReleaseChunk(kChunkVertices, 0);
        vbo.DrawChunk(nullptr);
    }
}

// The threaded client's buffer in the serializing mode: each chunk staged,
// recorded, then replayed into the real device as the render thread does.
void BM_ThreadedDynamicVBOFrame(benchmark::State& state)
{
    BenchDevice client;
    BenchDevice real;
    bool serialize = true;
    // The stream, the flag and both devices are declared before the buffer that is given them, so
    // they are destroyed after it.
    ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 1 << 20, kMemTempAlloc);
    ThreadedStreamBuffer* stream = &recorded;
    ThreadedDynamicVBO vbo(client, real, serialize, stream);
    const std::vector<uint8_t> source(kChunkVertices * kChunkStride, 0x5A);
    for (auto _ : state)
    {
        WriteChunks(vbo, source);
        // The size is taken once the whole frame is recorded and marks where the replay has to
        // stop.
        const uint32_t size = recorded.GetCurrentSize();
        ThreadedStreamBuffer reader(recorded.GetReadDataPointer(), size);
        while (reader.GetReaderPosition() < size)
        {
            // A record starts with its id, and the matching Execute call reads the rest. A new
            // command needs its own branch, because an id not handled here leaves its data unread
            // and the next read would take that data for an id.
            const uint32_t id = reader.ReadValueType<uint32_t>();
            if (id == kGfxCommandDynamicChunkUpload)
                ThreadedDynamicVBO::ExecuteChunkUpload(real, reader);
            else if (id == kGfxCommandDynamicChunkDraw)
                ThreadedDynamicVBO::ExecuteChunkDraw(real, reader);
            reader.ReadReleaseData();
        }
        // Reset only after the replay has read the last record. Without it the next pass would
        // append to this frame and replay both.
        recorded.ResetWriting();
    }
    state.SetItemsProcessed(state.iterations() * kFrameChunks);
}

void BM_DirectDynamicVBOFrame(benchmark::State& state)
{
    BenchDevice device;
    const std::vector<uint8_t> source(kChunkVertices * kChunkStride, 0x5A);
    // The same chunks go straight to the device's own buffer, so the ratio shows the cost of
    // staging, recording and replaying.
    for (auto _ : state)
        WriteChunks(device.GetDynamicVBO(), source);
    state.SetItemsProcessed(state.iterations() * kFrameChunks);
}

constexpr uint32_t kInstances = 10000;

// One batch's colours (float4) and world matrices (float 16) written
// through the typed fill, against copying the same bytes element by element.
void BM_InstancedValueFill(benchmark::State& state)
{
    std::vector<float> colours(kInstances * 4, 0.5f);
    std::vector<float> matrices(kInstances * 16, 2.0f);
    // An instance takes 80 bytes: a colour of 16 at offset 0 and a matrix of 64 at offset 16.
    // Instance 2 has its colour at byte 160 and its matrix at byte 176.
    std::vector<uint8_t> block(kInstances * 80);
    InstancedProperty colour{};
    colour.type = kInstancedVector << 4;
    colour.components = 4;
    colour.offset = 0;
    colour.stride = 80;
    // Copied from the colour to keep the stride of 80; type, components and offset are then
    // replaced.
    InstancedProperty matrix = colour;
    matrix.type = kInstancedMatrix << 4;
    matrix.components = 16;
    matrix.offset = 16;
    for (auto _ : state)
    {
        // The two fills interleave in the same block. The 4 and 16 are the floats each instance
        // has in the source arrays.
        WriteInstancedValues(colour, block.data(), 0, colours.data(), 4, kInstances);
        WriteInstancedValues(matrix, block.data(), 0, matrices.data(), 16, kInstances);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void BM_PlainInstanceCopy(benchmark::State& state)
{
    std::vector<float> colours(kInstances * 4, 0.5f);
    std::vector<float> matrices(kInstances * 16, 2.0f);
    std::vector<uint8_t> block(kInstances * 80);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kInstances; ++i)
        {
            // Sizes and offsets are written out as numbers and must follow the property set-up in
            // BM_InstancedValueFill, or the two would no longer write the same layout.
            std::memcpy(block.data() + 80 * i, colours.data() + 4 * i, 16);
            std::memcpy(block.data() + 80 * i + 16, matrices.data() + 16 * i, 64);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

BENCHMARK(BM_InstancedValueFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainInstanceCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeclarationMRULookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoubleCacheLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockedUnorderedMapLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImmediateModeVertices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectVertexArrayWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicBatching)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformAndCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadedDynamicVBOFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectDynamicVBOFrame)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Both declaration lookups are set against the same locked map. The counts in the texts are
    // plain strings, so they need changing by hand when a constant above changes.
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_DeclarationMRULookup", "BM_LockedUnorderedMapLookup", "(1,000 lookups of four layouts)");
        r.PrintRatio("BM_DoubleCacheLookup", "BM_LockedUnorderedMapLookup", "(1,000 lookups of four layouts)");
        r.PrintRatio("BM_InstancedValueFill", "BM_PlainInstanceCopy", "(10,000 instances of a colour and a matrix)");
        r.PrintRatio("BM_ImmediateModeVertices", "BM_DirectVertexArrayWrites", "(3,000 coloured vertices)");
        r.PrintRatio("BM_DynamicBatching", "BM_PlainTransformAndCopy", "(1,000 meshes of 300 vertices)");
        r.PrintRatio("BM_ThreadedDynamicVBOFrame", "BM_DirectDynamicVBOFrame", "(500 chunks of 24 vertices, recorded and replayed)");
    });
}
