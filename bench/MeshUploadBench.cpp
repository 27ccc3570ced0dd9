// Uploading a 10,000-vertex mesh (position, normal, first texture
// coordinates, 60,000 16-bit indices) to a device whose buffers are plain
// memory, against copying the same bytes into such buffers with memcpy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "bench/BenchMain.h"

// The bench device's buffers: plain memory.
struct GfxBuffer
{
    // The vector's size is the buffer's size; UpdateBuffer goes by it and not by a size from the
    // caller.
    std::vector<uint8_t> bytes;
};

namespace
{
    // A grid of 100 by 100 points. The highest index is 9999, which fits in 16 bits; MakeMesh has
    // the side length 100 written out, so both must change together.
    constexpr uint32_t kVertices = 10000;

    // Stands in for a graphics device by giving each buffer its own heap memory, so an upload
    // costs the mesh's own work plus allocation and copying. Buffers are created with new here and
    // must come back through DeleteBuffer.
    class MemoryDevice : public RecordingGfxDevice
    {
    public:
        MemoryDevice() { recording = false; }
        GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override { return new GfxBuffer{std::vector<uint8_t>(desc->size)}; }
        void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t) override
        {
            // Copies the whole buffer and ignores the size argument, so data must be at least as
            // long as the buffer.
            std::memcpy(buffer->bytes.data(), data, buffer->bytes.size());
        }
        void UpdateBufferReallocate(GfxBuffer* buffer, const void* data, uint32_t size) override
        {
            buffer->bytes.resize(size);
            std::memcpy(buffer->bytes.data(), data, size);
        }
        void DeleteBuffer(GfxBuffer* buffer) override { delete buffer; }
    };

    Mesh* MakeMesh()
    {
        std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 1, 0));
        std::vector<float> uvs(2 * kVertices);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            // Index 205 becomes the point (5, 2) with texture coordinates (0.05, 0.02).
            positions[i] = Vector3f(float(i % 100), float(i / 100), 0);
            uvs[2 * i] = float(i % 100) / 100.0f;
            uvs[2 * i + 1] = float(i / 100) / 100.0f;
        }
        std::vector<uint32_t> indices;
        for (uint32_t y = 0; y + 1 < 100; ++y)
            for (uint32_t x = 0; x + 1 < 100; ++x)
            {
                const uint32_t a = y * 100 + x;
                // Two triangles for each cell: the first cell gives 0, 100, 101 and 0, 101, 1. The
                // 99 by 99 cells make 58,806 indices.
                indices.insert(indices.end(), {a, a + 100, a + 101, a, a + 101, a + 1});
            }
        Mesh* mesh = CreateObjectOfType<Mesh>();
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetNormals(normals.data(), kVertices);
        mesh->SetUVs(0, uvs.data(), 2, kVertices);
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
        return mesh;
    }

    void BM_MeshUploadToDevice(benchmark::State& state)
    {
        MemoryDevice device;
        // The device is made current before the mesh exists, so that the mesh's buffers come from
        // it.
        GfxDevice* previous = SetGfxDevice(&device);
        Mesh* mesh = MakeMesh();
        for (auto _ : state)
        {
            // Marks vertices and indices as changed again before each upload, since otherwise
            // later passes would have nothing new to send. The other flags are kept.
            mesh->SetDirtyFlags(mesh->GetDirtyFlags() | kMeshDirtyVertices | kMeshDirtyIndices);
            mesh->UploadToDevice();
            benchmark::ClobberMemory();
        }
        // The mesh goes while its device is still current and alive, so buffers it gives back
        // reach the device that made them.
        DestroySingleObject(mesh);
        SetGfxDevice(previous);
    }

    void BM_MeshBytesMemcpy(benchmark::State& state)
    {
        MemoryDevice device;
        GfxDevice* previous = SetGfxDevice(&device);
        Mesh* mesh = MakeMesh();
        // Both references point into the mesh, so it must live until the loop is over.
        const VertexData& vd = mesh->GetVertexData();
        const dynamic_array<uint8_t>& indices = mesh->GetGeometry().indexBuffer;
        for (auto _ : state)
        {
            // The reference replaces its buffers as a static mesh's upload does.
            GfxBuffer* vertexBuffer = new GfxBuffer{std::vector<uint8_t>(vd.GetDataSize())};
            GfxBuffer* indexBuffer = new GfxBuffer{std::vector<uint8_t>(indices.size())};
            std::memcpy(vertexBuffer->bytes.data(), vd.GetDataPtr(), vd.GetDataSize());
            std::memcpy(indexBuffer->bytes.data(), indices.data(), indices.size());
            benchmark::ClobberMemory();
            delete vertexBuffer;
            delete indexBuffer;
        }
        DestroySingleObject(mesh);
        SetGfxDevice(previous);
    }

    BENCHMARK(BM_MeshUploadToDevice)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MeshBytesMemcpy)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_MeshUploadToDevice", "BM_MeshBytesMemcpy", "(10,000 vertices of 32 bytes, 60,000 16-bit indices)");
    });
}
