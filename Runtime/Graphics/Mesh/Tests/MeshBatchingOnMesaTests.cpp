// Mesh render nodes on the OpenGL ES device and Mesa's software rasteriser:
// fifty small meshes merged by dynamic batching into one draw render as the
// same meshes drawn one by one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AppShell/PngImage.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshNodeBatching.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"

namespace MeshBatchingOnMesaTestsFile
{
// The unit square maps onto a target of this many pixels a side, so 1 / kSize is one pixel. The
// grid of 50 meshes ends at pixel 60 both ways and nothing is clipped.
const int kSize = 64;
const int kColumns = 10;
const int kRows = 5;


// Makes a device current for a scope and puts the previous one back. Declared first in its block,
// it is destroyed last, so the block's other objects are torn down with their device still
// current.
struct ScopedCurrentDevice
{
    GfxDevice* previous;
    explicit ScopedCurrentDevice(GfxDevice* device) : previous(SetGfxDevice(device)) {}
    ~ScopedCurrentDevice() { SetGfxDevice(previous); }
};


// Mesh i: a quad with a corner cut off (five vertices, three triangles, as
// a list or as an odd strip) in its own colour. Every coordinate and offset
// is a whole number of pixels, so the vertices transformed on the CPU and on
// the GPU are exact and equal.
Mesh* SmallMesh(int i, int32_t topology)
{
    const float p = 1.0f / kSize;
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(5 * p, 0, 0), Vector3f(5 * p, 7 * p, 0), Vector3f(2 * p, 10 * p, 0),
                                   Vector3f(0, 10 * p, 0)};
    uint8_t colors[5 * 4];
    for (int v = 0; v < 5; ++v)
    {
        // Only red varies within a mesh. Green runs from 60 to 200 and blue from 250 down to 54,
        // so no mesh is black anywhere, which the coverage count below relies on.
        colors[4 * v + 0] = uint8_t(40 + 20 * (i % kColumns) + 10 * v);
        colors[4 * v + 1] = uint8_t(60 + 35 * (i / kColumns));
        colors[4 * v + 2] = uint8_t(250 - 4 * i);
        colors[4 * v + 3] = 255;
    }
    const uint32_t list[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    // Gives the same three triangles as the list: 1 2 0, then 0 2 3 (every second triangle of a
    // strip is flipped), then 0 3 4. An odd number of indices means a join must also preserve the
    // winding of the strip that follows.
    const uint32_t strip[5] = {1, 2, 0, 3, 4};
    // The caller owns the mesh and has to destroy it.
    Mesh* mesh = CreateObjectOfType<Mesh>();
    mesh->SetVertices(positions, 5);
    mesh->SetColors32(colors, 5);
    if (topology == kMeshTopologyTriangleStrip)
        mesh->SetIndices(strip, 5, 0, topology, 0, 0);
    else
        mesh->SetIndices(list, 9, 0, topology, 0, 0);
    mesh->UploadToDevice();
    return mesh;
}

// Strips are joined through degenerate triangles: a wrong join would draw
// between the meshes.
TEST(MeshBatchingOnMesa, FiftyDynamicallyBatchedMeshesRenderAsFiftySingleDraws)
{
    for (int32_t topology : {int32_t(kMeshTopologyTriangles), int32_t(kMeshTopologyTriangleStrip)})
    {
        SCOPED_TRACE(topology == kMeshTopologyTriangles ? "triangle lists" : "odd strips");
        EnsureShaderVocabulary();
        // Each topology gets a fresh device. It is declared outside the inner block so that it
        // outlives everything created from it there.
        GlesDeviceDrawSupport::ShellDevice shellDevice;
        ASSERT_NE(shellDevice.device, nullptr);
        GfxDeviceGLES& d = *shellDevice.device;
        {
            ScopedCurrentDevice current(&d);
            GlesDeviceDrawSupport::BackBufferTarget target(d, kSize);
            ASSERT_TRUE(target.Complete());
            GpuProgramCreationData record;
            GpuProgram* program = d.CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), GlesDeviceDrawSupport::kColorProgram300, &record);
            ASSERT_NE(program, nullptr);
            ASSERT_TRUE(program->IsSupported());

            std::vector<Mesh*> meshes;
            // Sized once up front, because the nodes keep pointers to the elements and a
            // reallocation would leave them dangling.
            std::vector<MeshRenderData> data(kColumns * kRows);
            RenderNodeQueue queue(kMemTempJobAlloc);
            for (int i = 0; i < kColumns * kRows; ++i)
            {
                meshes.push_back(SmallMesh(i, topology));
                data[i].Init(*meshes.back(), nullptr);
                RenderNode& node = queue.AddExtraNode();
                node.perTypeData = &data[i];
                node.drawCallback = &DrawMeshNode;
                node.meshDrawFlags = 3;
            }
            std::vector<BatchRecord> records;
            for (int i = 0; i < kColumns * kRows; ++i)
            {
                Matrix4x4f m = Matrix4x4f::identity;
                // Mesh 0 starts at pixel (1, 2) and the grid steps by 6 and 12 pixels. Meshes of 5
                // by 10 thus leave one empty column and two empty rows between them, where a wrong
                // join would show.
                m.SetTranslate(Vector3f(float(1 + 6 * (i % kColumns)) / kSize, float(2 + 12 * (i / kColumns)) / kSize, 0.0f));
                queue.GetNodes()[i].rendererData.localToWorld = m;
                queue.GetNodes()[i].rendererData.transformType = 0;
                records.push_back({{uint32_t(i), 0, 0, 0}});
            }

            // Draws the same records as a whole frame and returns its pixels. Only the first flag
            // differs between the two calls, so a difference in the pictures comes from batching.
            auto render = [&](bool batched) {
                GlesDeviceDrawSupport::BeginUnitSquareFrame(d, program, record.separate, kSize);
                const uint8_t flags[4] = {uint8_t(batched), 0, 1, 0};
                RenderNodeBatch batch;
                batch.records = records.data();
                batch.count = uint32_t(records.size());
                batch.flags = flags;
                // The mask names the two channels that SmallMesh fills.
                DrawMeshNodeRun(queue, batch, (1 << kVertexChannelPosition) | (1 << kVertexChannelColor));
                d.EndFrame();
                return target.Read();
            };
            // The counters keep running, so they are compared with this snapshot. It still serves
            // after the single pass because that pass must not add a batch.
            const FrameStats before = d.GetFrameStats();
            const std::vector<uint8_t> single = render(false);
            EXPECT_EQ(d.GetFrameStats().dynamicBatches, before.dynamicBatches);
            const std::vector<uint8_t> batched = render(true);
            EXPECT_EQ(d.GetFrameStats().dynamicBatches - before.dynamicBatches, 1);
            EXPECT_EQ(d.GetFrameStats().dynamicBatchedMeshes - before.dynamicBatchedMeshes, kColumns * kRows);
            EXPECT_TRUE(CheckGLErrors(d.GetCallLayer(), nullptr, __FILE__, __LINE__));

            // A mesh covers 44 pixels because its 5 by 10 box has 50 and the cut corner loses 6:
            // three whose centres lie beyond the slanted edge and three whose centres lie exactly
            // on it.
            int covered = 0, wrong = 0;
            std::vector<uint8_t> difference(single.size(), 0);
            for (size_t p = 0; p < single.size(); p += 4)
            {
                // Counts a pixel as covered when a colour channel is not zero; alpha is left out.
                covered += (single[p] | single[p + 1] | single[p + 2]) != 0;
                // Each channel, alpha included, may differ by at most 2 between the two pictures.
                bool near = true;
                for (int c = 0; c < 4; ++c)
                    near = near && std::abs(int(single[p + c]) - int(batched[p + c])) <= 2;
                if (!near)
                {
                    ++wrong;
                    // Marks the pixel opaque red; matching pixels stay transparent black.
                    difference[p] = difference[p + 3] = 255;
                }
            }
            // 50 meshes of 44 pixels each.
            EXPECT_EQ(covered, kColumns * kRows * 44);
            EXPECT_EQ(wrong, 0);
            // The pictures are written on a mismatch, or when the variable is set to any value at
            // all. The topology is part of the name, so the second round does not overwrite the
            // first.
            if (wrong != 0 || std::getenv("VZ_KEEP_PICTURES") != nullptr)
            {
                const std::string kind = topology == kMeshTopologyTriangles ? "list" : "strip";
                GlesDeviceDrawSupport::WritePng("MeshBatching_" + kind + "_single.png", single, kSize);
                GlesDeviceDrawSupport::WritePng("MeshBatching_" + kind + "_batched.png", batched, kSize);
                GlesDeviceDrawSupport::WritePng("MeshBatching_" + kind + "_difference.png", difference, kSize);
            }
            // The render data was set up from the meshes, so it is released before they are
            // destroyed.
            for (MeshRenderData& r : data)
                r.Release();
            for (Mesh* mesh : meshes)
                DestroySingleObject(mesh);
            d.DestroyGpuProgram(program);
            // The parameters in the record are freed apart from the program, so destroying the
            // program alone is not enough.
            DestroyGpuProgramParametersHolder(record);
            // The thread's dynamic buffers name this device: a later device at
            // the same address must not find them.
            ReleaseAllDynamicGeometry(d);
        }
    }
}
}
