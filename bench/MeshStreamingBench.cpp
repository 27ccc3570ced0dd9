// Streaming 100 meshes of 1,000 vertices each from one resource file of the
// data folder through the asynchronous upload manager (load, queue, wait,
// install), against a plain loop of pread and UpdateBuffer of the same
// ranges into new buffers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "bench/BenchMain.h"

// The bench device's buffers: plain memory.
struct GfxBuffer
{
    // Its length is the buffer's size, and there is no separate size field.
    std::vector<uint8_t> bytes;
};

namespace
{
    constexpr uint32_t kMeshes = 100;
    constexpr uint32_t kVertices = 1000;
    // Serves both as the file name under the data folder and as the path stored in each mesh's
    // streaming info, so the two have to stay the same.
    const char* const kResourceName = "mesh-streaming-bench.resS";

    // Keeps buffer contents in ordinary memory, so both benchmarks pay the same price for creating
    // and filling buffers.
    class MemoryDevice : public RecordingGfxDevice
    {
    public:
        // Turns off the recording of the base class, which would otherwise add its own work to the
        // timed calls.
        MemoryDevice() { recording = false; }
        // The vector is zero-filled on creation, a cost that both benchmarks carry.
        GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override { return new GfxBuffer{std::vector<uint8_t>(desc->size)}; }
        void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t) override
        {
            // Copies as many bytes as the buffer holds, whatever the caller has, so data must
            // point to at least that many.
            std::memcpy(buffer->bytes.data(), data, buffer->bytes.size());
        }
        void DeleteBuffer(GfxBuffer* buffer) override { delete buffer; }
    };

    // Prepares one mesh in two parts: the serialized object without its vertex bytes, and a file
    // with 100 copies of those bytes. The timed loop puts them together again.
    struct Fixture
    {
        dynamic_array<uint8_t> stored{kMemTempAlloc};
        uint32_t vertexBytes = 0;
        uint32_t indexBytes = 0;
        core::string path;

        Fixture()
        {
            std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 0, 1));
            for (uint32_t i = 0; i < kVertices; ++i)
                positions[i] = Vector3f(float(i), float(i % 7), 0);
            std::vector<uint32_t> indices;
            // Each triangle starts one vertex after the last, giving 998 triangles and 2,994
            // indices. Writing the test as i + 2 avoids an unsigned subtraction.
            for (uint32_t i = 0; i + 2 < kVertices; ++i)
                indices.insert(indices.end(), {i, i + 1, i + 2});
            Mesh* mesh = CreateObjectOfType<Mesh>();
            mesh->SetName("Streamed");
            mesh->SetVertices(positions.data(), kVertices);
            mesh->SetNormals(normals.data(), kVertices);
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
            const VertexData& vd = mesh->GetVertexData();
            // Both sizes are read while the mesh still has its data, because the vertex data is
            // freed further down.
            vertexBytes = uint32_t(vd.GetDataSize());
            indexBytes = uint32_t(mesh->GetGeometry().indexBuffer.size());
            std::vector<uint8_t> file;
            // The copies lie back to back without a header, so the bytes for mesh m begin at m *
            // vertexBytes, the offset used by both benchmarks.
            for (uint32_t m = 0; m < kMeshes; ++m)
                file.insert(file.end(), vd.GetDataPtr(), vd.GetDataPtr() + vertexBytes);
            CreateDirectoryRecursive(GetApplicationDataPath());
            path = AppendPathName(GetApplicationDataPath(), kResourceName);
            WriteBytesToFile(file.data(), file.size(), path);
            // Must follow the writing of the file and precede the serialization. Otherwise the
            // stored object would carry its own vertices and there would be nothing to stream.
            mesh->GetGeometryForWriting().vertexData.FreeData();
            mesh->SetIsReadable(false);
            WriteObjectToVector(*mesh, stored);
            DestroySingleObject(mesh);
        }
        // The fixture is a function-local static, so the file is removed at normal program exit,
        // after both benchmarks have used it.
        ~Fixture() { std::remove(path.c_str()); }
    };

    Fixture& GetFixture()
    {
        // Created on the first call from a benchmark, not during static initialization, since it
        // needs engine objects and the data folder.
        static Fixture fixture;
        return fixture;
    }

    void BM_StreamMeshesThroughUploadManager(benchmark::State& state)
    {
        // Fetched before the device is swapped, so on first use the fixture's own mesh is created
        // and destroyed under the earlier device.
        Fixture& f = GetFixture();
        MemoryDevice device;
        GfxDevice* previous = SetGfxDevice(&device);
        std::vector<Mesh*> meshes(kMeshes);
        for (auto _ : state)
        {
            // All meshes are prepared in this loop before the next one finishes any of them, so
            // the upload manager can work on many reads at once. Merging the loops would make each
            // read wait for its own mesh.
            for (uint32_t m = 0; m < kMeshes; ++m)
            {
                meshes[m] = CreateObjectOfType<Mesh>();
                ReadObjectFromVector(*meshes[m], f.stored);
                // The serialized object is the same for all 100, so each copy is pointed at its
                // own slice of the file. This must be done before PostLoadAssetWork, which uses
                // the location.
                StreamingInfo& stream = meshes[m]->GetStreamData();
                stream.path = kResourceName;
                stream.offset = m * f.vertexBytes;
                stream.size = f.vertexBytes;
                meshes[m]->PostLoadAssetWork();
            }
            for (Mesh* mesh : meshes)
                mesh->AwakeAfterLoad(0);
            benchmark::ClobberMemory();
            // Destruction is left out of the measured time, as it is in the pread benchmark.
            state.PauseTiming();
            for (Mesh* mesh : meshes)
                DestroySingleObject(mesh);
            state.ResumeTiming();
        }
        // By now all meshes are gone, so no buffer made by the local device is left when it goes
        // out of scope.
        SetGfxDevice(previous);
    }

    void BM_StreamMeshesWithPread(benchmark::State& state)
    {
        Fixture& f = GetFixture();
        // Called directly and never installed as the current device, so this loop involves no
        // engine code beyond the buffer calls.
        MemoryDevice device;
        std::vector<uint8_t> staging(f.vertexBytes);
        // Only the size matters here. It equals the streamed mesh's index data, so both sides
        // upload the same number of index bytes.
        std::vector<uint8_t> indices(f.indexBytes, 1);
        std::vector<GfxBuffer*> buffers;
        for (auto _ : state)
        {
            // Opening and closing the file is part of each timed iteration.
            const int fd = ::open(f.path.c_str(), O_RDONLY);
            for (uint32_t m = 0; m < kMeshes; ++m)
            {
                // The multiplication is done in off_t, the offset type of pread. A failed or
                // partial read marks the benchmark as an error, so its time isn't taken for a
                // complete load.
                if (::pread(fd, staging.data(), staging.size(), off_t(m) * f.vertexBytes) != ssize_t(staging.size()))
                    state.SkipWithError("short read");
                GfxBufferDesc vertexDesc;
                vertexDesc.size = f.vertexBytes;
                GfxBuffer* vertexBuffer = device.CreateBuffer(&vertexDesc);
                device.UpdateBuffer(vertexBuffer, staging.data(), 0);
                GfxBufferDesc indexDesc;
                indexDesc.size = f.indexBytes;
                indexDesc.target = kGfxBufferTargetIndex;
                GfxBuffer* indexBuffer = device.CreateBuffer(&indexDesc);
                device.UpdateBuffer(indexBuffer, indices.data(), 0);
                // Kept so that deletion can wait for the untimed section. Clearing the vector
                // retains its capacity, so later iterations append without reallocating.
                buffers.push_back(vertexBuffer);
                buffers.push_back(indexBuffer);
            }
            ::close(fd);
            benchmark::ClobberMemory();
            state.PauseTiming();
            for (GfxBuffer* b : buffers)
                device.DeleteBuffer(b);
            buffers.clear();
            state.ResumeTiming();
        }
    }

    // Wall time is needed because asynchronous uploads can do their work off the benchmark thread,
    // where CPU time of that thread would miss it.
    BENCHMARK(BM_StreamMeshesThroughUploadManager)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(BM_StreamMeshesWithPread)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // The names must match the registered functions. Both iterations cover the same 100
        // meshes, so the ratio needs no further scaling.
        r.PrintRatio("BM_StreamMeshesThroughUploadManager", "BM_StreamMeshesWithPread",
                     "(100 meshes of 1,000 vertices from one resource file)");
    });
}
