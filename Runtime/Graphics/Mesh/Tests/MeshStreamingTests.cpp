/*
 * Loads meshes whose vertex bytes lie in a resource file and checks what reaches the device or
 * memory. WriteResourceFile stores a source mesh's vertex bytes, and LoadStreamedMesh builds a
 * second mesh that has the layout but must fetch those bytes. With a test device the load leaves
 * an upload pending and AwakeAfterLoad finishes it; without one the bytes are read during the load
 * itself. Both ways are also run with missing files, ranges beyond the end and paths that leave
 * the data folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/serialize/SerializeUtility.h"

// This file's own names: its test program compiles as one unit.
namespace MeshStreamingTestsFile
{

namespace
{
// A mesh as the loader leaves one whose vertex bytes live in a resource file
// of the data folder: the stored layout, no bytes, the stream range.
Mesh* LoadStreamedMesh(const Mesh& source, const char* path, uint32_t offset, uint32_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Writing and reading the object back gives the new mesh the source's layout, indices and name
    // in the way a stored asset would.
    WriteObjectToVector(const_cast<Mesh&>(source), bytes);
    Mesh* mesh = NewMesh("Loading");
    EXPECT_TRUE(ReadObjectFromVector(*mesh, bytes));
    // Frees the bytes but keeps the channel layout, which is needed to make the buffers from the
    // file.
    mesh->GetGeometryForWriting().vertexData.FreeData();
    // The stream range has to be set before PostLoadAssetWork, where loading the bytes starts.
    mesh->GetStreamData().path = path;
    mesh->GetStreamData().offset = offset;
    mesh->GetStreamData().size = size;
    mesh->SetIsReadable(false);
    mesh->PostLoadAssetWork();
    return mesh;
}

// Puts filler bytes before the vertex data, so that a read from the wrong offset shows up in the
// comparison. Meshes are given the bare name, which is resolved against the data folder; the full
// path returned here is for removing the file.
std::string WriteResourceFile(const char* name, const Mesh& mesh, uint32_t offset)
{
    const core::string folder = GetApplicationDataPath();
    CreateDirectoryRecursive(folder);
    const VertexData& vd = mesh.GetVertexData();
    std::vector<uint8_t> bytes(offset, 0xEE);
    bytes.insert(bytes.end(), vd.GetDataPtr(), vd.GetDataPtr() + vd.GetDataSize());
    const core::string path = AppendPathName(folder, name);
    EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    return std::string(path.c_str());
}
}

TEST(MeshStreaming, AStreamedMeshUploadsItsFileBytesAsTheyAre)
{
    ScopedTestDevice scope;
    Mesh* source = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    source->SetNormals(normals.data(), 4);
    const uint32_t size = uint32_t(source->GetVertexData().GetDataSize());
    const std::string file = WriteResourceFile("mesh-streaming.resS", *source, 40);

    Mesh* mesh = LoadStreamedMesh(*source, "mesh-streaming.resS", 40, size);
    ASSERT_NE(mesh->GetAsyncUpload(), nullptr);
    EXPECT_NE(GetAsyncUploadHandle(mesh).command, nullptr);
    GfxLogCapture log;
    // Waits for the pending upload and hands its buffers to the mesh; afterwards the upload record
    // is gone and the low dirty bits are clear.
    mesh->AwakeAfterLoad(0);
    EXPECT_TRUE(log.messages.empty()) << (log.messages.empty() ? "" : log.messages[0]);
    EXPECT_EQ(mesh->GetAsyncUpload(), nullptr);
    EXPECT_EQ(mesh->GetDirtyFlags() & 3, 0);
    const MeshGpuBuffers& gpu = mesh->GetGpuBuffers();
    ASSERT_NE(gpu.streams[0].buffer, nullptr);
    ASSERT_NE(gpu.indexBuffer.buffer, nullptr);
    EXPECT_EQ(gpu.streams[0].buffer->bytes.size(), size);
    EXPECT_EQ(std::memcmp(gpu.streams[0].buffer->bytes.data(), source->GetVertexData().GetDataPtr(), size), 0);
    // The mesh was created as "Loading"; the name read from the stored source replaced that before
    // the buffers were made.
    EXPECT_EQ(gpu.streams[0].buffer->name, "TestMesh");
    // Six indices of 2 bytes each.
    EXPECT_EQ(gpu.indexBuffer.buffer->bytes.size(), 12u);
    EXPECT_NE(gpu.vertexFormat, nullptr);
    EXPECT_TRUE(mesh->GetGeometry().indexBuffer.empty()) << "a non-readable mesh keeps no index bytes";
    MeshDrawBuffers draw;
    // Drawing works from the device buffers alone, although the mesh has no index bytes of its own
    // left.
    EXPECT_TRUE(FillMeshDrawBuffers(draw, mesh->GetGeometry(), nullptr, gpu, nullptr, 3, nullptr, 0));
    DestroyMesh(mesh);
    DestroyMesh(source);
    std::remove(file.c_str());
}

TEST(MeshStreaming, ALoadWaitsForTheUploadAndItsWaitGivesTheDeviceTheUploads)
{
    ScopedTestDevice scope;
    Mesh* source = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const uint32_t size = uint32_t(source->GetVertexData().GetDataSize());
    const std::string file = WriteResourceFile("mesh-load-wait.resS", *source, 0);
    AsyncUploadHandle none;
    EXPECT_FALSE(GetPendingAsyncUpload(*source, none)) << "a mesh of its own bytes";

    Mesh* mesh = LoadStreamedMesh(*source, "mesh-load-wait.resS", 0, size);
    AsyncUploadHandle upload;
    ASSERT_TRUE(GetPendingAsyncUpload(*mesh, upload));
    // The handle is the mesh's own pending one and not a new upload.
    EXPECT_EQ(upload.command, GetAsyncUploadHandle(mesh).command);
    EXPECT_EQ(upload.counter, GetAsyncUploadHandle(mesh).counter);
    // No frame runs here, as when every load is waited for: asking is what
    // lets the device do the upload, through its upload operation.
    bool done = false;
    // The number of polls is limited, so an upload that never completes fails the test instead of
    // hanging it.
    for (int i = 0; i < 5000 && !done; ++i)
        if (!(done = IsAsyncUploadComplete(upload)))
            Thread::Sleep(0.001);
    EXPECT_TRUE(done);
    const std::vector<std::string> calls = scope.device.Names();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UpdateAsyncUploads"), calls.end());
    EXPECT_GT(scope.device.created, 0) << "the upload made the mesh's buffers";
    // A finished upload no longer counts as pending, even though the mesh has not taken over its
    // buffers yet.
    EXPECT_FALSE(GetPendingAsyncUpload(*mesh, upload)) << "done";
    mesh->AwakeAfterLoad(0);
    EXPECT_NE(mesh->GetGpuBuffers().streams[0].buffer, nullptr);
    DestroyMesh(mesh);
    DestroyMesh(source);
    std::remove(file.c_str());
}

TEST(MeshStreaming, MissingOrUnsafeResourceFilesLoadNothing)
{
    ScopedTestDevice scope;
    Mesh* source = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const uint32_t size = uint32_t(source->GetVertexData().GetDataSize());
    const std::string file = WriteResourceFile("mesh-short.resS", *source, 0);
    // A refused row logs a message of its own before the general one, so two are expected; a file
    // that is simply absent logs just the general one. In the second row the file holds exactly
    // size bytes, so starting at 8 runs 8 bytes past its end.
    const struct { const char* path; uint32_t offset; bool refused; } cases[] = {
        {"no-such-file.resS", 0, false},
        {"mesh-short.resS", 8, true},  // the range ends beyond the file
        {"/etc/hostname", 0, true},
        {"../mesh-short.resS", 0, true},
        {"sub/../../mesh-short.resS", 0, true},
    };
    for (const auto& c : cases)
    {
        GfxLogCapture log;
        Mesh* mesh = LoadStreamedMesh(*source, c.path, c.offset, size);
        mesh->AwakeAfterLoad(0);
        ASSERT_EQ(log.messages.size(), c.refused ? 2u : 1u) << c.path;
        EXPECT_EQ(log.messages.back(), "Failed loading async data for mesh") << c.path;
        // The dirty bits are cleared on failure as well, and the mesh is left without buffers and
        // cannot be drawn.
        EXPECT_EQ(mesh->GetDirtyFlags() & 3, 0) << c.path;
        EXPECT_EQ(mesh->GetGpuBuffers().streams[0].buffer, nullptr);
        MeshDrawBuffers draw;
        EXPECT_FALSE(FillMeshDrawBuffers(draw, mesh->GetGeometry(), nullptr, mesh->GetGpuBuffers(), nullptr, 1, nullptr, 0));
        DestroyMesh(mesh);
    }
    // Checked before the valid load below, which may create buffers.
    EXPECT_EQ(scope.device.created, 0);

    // The record itself: a failed read answers 2 and leaves its buffers null.
    Mesh* mesh = LoadStreamedMesh(*source, "mesh-short.resS", 0, size);
    // A second record, filled from the mesh but queued by hand, so that the result can be read
    // directly. The path is changed between filling and queueing, which leaves the mesh's own
    // upload untouched.
    MeshAsyncUpload* upload = MeshAsyncUpload::Acquire();
    mesh->FillAsyncUpload(*upload);
    upload->path = "gone.resS";
    MeshAsyncUpload::Queue(*upload);
    EXPECT_EQ(MeshAsyncUpload::Wait(*upload), kMeshAsyncUploadFailed);
    EXPECT_EQ(upload->streamBuffers[0], nullptr);
    EXPECT_EQ(upload->indexBuffer, nullptr);
    // The record is given back after its fields have been read, as it belongs to the pool again
    // from here on.
    MeshAsyncUpload::Release(upload);
    // Lets the mesh finish its own upload before it is destroyed.
    mesh->AwakeAfterLoad(0);
    DestroyMesh(mesh);
    DestroyMesh(source);
    std::remove(file.c_str());
}

// Test programs and headless tools have no device: nothing would ever run an
// upload, so the load reads the bytes itself and never waits.
TEST(MeshStreaming, WithoutADeviceTheBytesAreReadAtOnce)
{
    // The case rests on no device being set, so a device left behind by another test stops it
    // here.
    ASSERT_EQ(GetMeshRealDevice(), nullptr);
    Mesh* source = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const uint32_t size = uint32_t(source->GetVertexData().GetDataSize());
    const std::string file = WriteResourceFile("mesh-no-device.resS", *source, 16);
    // The error counts follow the same pattern as with a device: none, one for an absent file, two
    // for a refused range or path. The file has 16 filler bytes, so offset 24 ends 8 bytes beyond
    // it.
    const struct { const char* path; uint32_t offset; size_t errors; } cases[] = {
        {"mesh-no-device.resS", 16, 0},
        {"no-such-file.resS", 0, 1},
        {"mesh-no-device.resS", 24, 2},  // the range ends beyond the file
        {"../mesh-no-device.resS", 16, 2},
    };
    for (const auto& c : cases)
    {
        GfxLogCapture log;
        Mesh* mesh = LoadStreamedMesh(*source, c.path, c.offset, size);
        // Made readable again before waking, because the vertex bytes in memory are compared
        // afterwards.
        mesh->SetIsReadable(true);
        EXPECT_EQ(mesh->GetAsyncUpload(), nullptr) << c.path;
        // The path is cleared after a failed read too, so the mesh no longer refers to the file.
        EXPECT_TRUE(mesh->GetStreamData().path.empty()) << c.path;
        mesh->AwakeAfterLoad(0);
        ASSERT_EQ(log.messages.size(), c.errors) << c.path;
        const VertexData& vd = mesh->GetVertexData();
        if (c.errors == 0)
        {
            ASSERT_NE(vd.GetDataPtr(), nullptr);
            EXPECT_EQ(std::memcmp(vd.GetDataPtr(), source->GetVertexData().GetDataPtr(), size), 0);
        }
        else
        {
            EXPECT_EQ(log.messages.back(), "Failed loading async data for mesh") << c.path;
            EXPECT_EQ(vd.GetDataPtr(), nullptr) << c.path;
        }
        DestroyMesh(mesh);
    }
    DestroyMesh(source);
    std::remove(file.c_str());
}

}  // namespace MeshStreamingTestsFile
