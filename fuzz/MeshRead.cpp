// Reads arbitrary bytes as a stored mesh, through the binary reader or the
// mesh's own type tree (the first byte picks: bit 0 the type tree, bit 1 the
// other byte order), then uploads and draws what was read on the recording
// device and walks its triangles, bounds and normals. Damaged sub-meshes,
// indices or compressed streams must be refused, never read outside their
// buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogSystem.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    RecordingGfxDevice* s_Device = nullptr;

    void Initialize()
    {
        if (s_Device != nullptr)
            return;
        StartProgramEngine();
        s_Device = new RecordingGfxDevice();
        s_Device->recording = false;
        SetGfxDevice(s_Device);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size == 0)
        return 0;
    Mesh* mesh = CreateObjectOfType<Mesh>();
    ReadStoredObject(*mesh, data, size);

    // The stream range would read a file; what the mesh holds is enough here.
    mesh->GetStreamData() = StreamingInfo();
    mesh->FinishLoad();
    MeshDrawBuffers draw;
    mesh->GetDrawBuffers(draw, 0x1F, nullptr, 0);
    for (uint32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
        (void)mesh->GetSubMeshDrawRange(i, (data[0] & 4) != 0);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh->GetAllTriangles(triangles);
    mesh->RecalculateBounds();
    if (mesh->GetVertexCount() < 100000)
        mesh->RecalculateNormals();
    mesh->UploadToDevice();
    DestroySingleObject(mesh);
    return 0;
}
