/*
 * Issues draws that have no vertex buffers, and draws a mesh at once under a given matrix. The
 * procedural calls check the device's capabilities first, then hand the draw to the device and add
 * it to the frame statistics themselves. Quads the device cannot take directly become triangles
 * through a shared index buffer. For meshes, changed data is uploaded first and then drawn through
 * a short-lived MeshRenderData.
 */
#include "Runtime/Graphics/ProceduralDraws.h"

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // Above this the shared 16-bit quad indices run out.
    const int32_t kMaxQuads16 = 16384;

    void CountProceduralDraw(GfxDevice& device, int64_t vertices, uint32_t calls)
    {
        // The counters are the device's own (never const); the device leaves
        // null-geometry draws uncounted, so the caller counts them.
        FrameStats& stats = const_cast<FrameStats&>(device.GetFrameStats());
        stats.drawCalls += calls;
        stats.batches += calls;
        stats.primitives += uint64_t(vertices);
        stats.triangles += uint64_t(vertices);
        stats.vertices += uint64_t(vertices);
    }

    bool TessellationActive(GfxDevice& device)
    {
        // Either stage is enough; DrawProcedural then sends quads out as they are, without the
        // index buffer.
        return device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    }
}

void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A count of 0 or 1 passes even on a device without instancing.
    if (instanceCount >= 2 && !caps.hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (topology != kPrimitiveQuads || caps.hasNativeQuads || TessellationActive(device))
    {
        device.DrawNullGeometry(topology, vertexCount, instanceCount);
        // Widened before the product: 100000 instances of 30000 vertices make 3000000000, more
        // than a signed 32-bit integer holds.
        CountProceduralDraw(device, int64_t(instanceCount) * vertexCount, 1);
        return;
    }
    if (vertexCount < 4)
        return;
    // Left-over vertices are dropped: 10 vertices give 2 quads, drawn with 12 indices.
    const int32_t quads = vertexCount / 4;
    // 16384 quads use 65536 vertices, so their indices run from 0 to 65535, the last value that
    // fits 16 bits.
    if (quads > kMaxQuads16 && !caps.has32BitIndexBuffers)
    {
        ErrorString("Too much quads for DrawProcedural (platform does not support 32bits index buffer)");
        return;
    }
    GfxBuffer* indices = device.GetQuadsIndexBuffer(uint32_t(quads));
    if (indices == nullptr)
    {
        ErrorString("Unable to create ProceduralQuad Index Buffer");
        return;
    }
    device.DrawIndexedNullGeometry(kPrimitiveTriangles, indices, quads * 6, instanceCount, 0);
    CountProceduralDraw(device, int64_t(instanceCount) * vertexCount, 1);
}

void DrawProceduralIndirect(int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.hasComputeShader)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argumentBuffer == 0)
    {
        ErrorString("Graphics.DrawProceduralIndirect with invalid buffer");
        return;
    }
    // Turning quads into triangles needs the quad count here to size the index buffer, but the
    // count sits in the argument buffer.
    if (topology == kPrimitiveQuads && !caps.hasNativeQuads)
    {
        ErrorString("DrawProceduralIndirect can't draw quads if platform does not support quad topology");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, argumentBuffer, argumentOffset);
    // The real vertex count is not known on this side, so the draw is entered with a count of 1.
    CountProceduralDraw(device, 1, 1);
}

void DrawSubMeshImmediate(uint32_t channels, Mesh& mesh, int32_t subMesh, Mesh* additional)
{
    // A mesh whose data changed goes to the device before it is drawn.
    if (mesh.GetDirtyFlags() != 0)
        mesh.UploadToDevice();
    if (additional != nullptr && additional->GetDirtyFlags() != 0)
        additional->UploadToDevice();
    MeshRenderData data;
    data.Init(mesh, additional);
    // A negative index draws sub-mesh 0.
    DrawMeshRenderData(data, channels, subMesh < 0 ? 0u : uint32_t(subMesh));
    data.Release();
}

void DrawMeshImmediate(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh)
{
    GfxDevice& device = GetGfxDevice();
    // Kept as a copy, since the next call replaces the device's matrix.
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, 1);
    if (subMesh == -1)
    {
        const uint32_t count = mesh.GetSubMeshCount();
        for (uint32_t i = 0; i < count; ++i)
            DrawSubMeshImmediate(channels, mesh, int32_t(i));
    }
    else
        DrawSubMeshImmediate(channels, mesh, subMesh);
    device.SetWorldMatrix(saved);
}
