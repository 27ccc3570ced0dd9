// Reads arbitrary bytes as a stored mesh, through the binary reader or the
// mesh's own type tree (the first byte picks: bit 0 the type tree, bit 1 the
// other byte order), then uploads and draws what was read on the recording
// device and walks its triangles, bounds and normals. Damaged sub-meshes,
// indices or compressed streams must be refused, never read outside their
// buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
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
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);

    Mesh* mesh = CreateObjectOfType<Mesh>();
    if (data[0] & 1)
    {
        TypeTree tree;
        GenerateTypeTree(*mesh, tree);
        ReadValueWithTypeTree(*mesh, "Mesh", tree, buffer, (data[0] & 2) ? kStoredByteOrderSwapped : 0);
    }
    else
        ReadObjectFromBuffer(*mesh, buffer);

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
