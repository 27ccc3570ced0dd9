/*
 * Checks a mesh through its edits, its upload and its destruction. Most tests build a quad, call
 * UploadToDevice on a device installed for the test, and compare the recorded buffers, bytes and
 * counters with the mesh's geometry. That device has to be installed before the upload and stay
 * until DestroyMesh, because the geometry references are released through it. The remaining tests
 * hold a reference to the shared geometry, or link users and listeners into the mesh's lists and
 * read the messages they get.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace MeshTestsFile
{

namespace
{
// Four corners of 12 bytes each, so the 48-byte comparisons in the tests cover the whole array. A
// change of the count has to be followed there.
const std::vector<Vector3f> kQuadPositions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Two triangles that share the edge 0-2. Six indices take 12 bytes when stored as 16-bit values,
// the size the tests expect.
const std::vector<uint32_t> kQuadTriangles = {0, 1, 2, 0, 2, 3};

// Counts the buffers not marked deleted. The device keeps deleted buffers in its list and only
// flags them, so the list's size would count too many. The list is read without the device's
// mutex, so call this when no upload is running.
size_t LiveBuffers(const MeshTestDevice& device)
{
    size_t live = 0;
    for (const auto& b : device.buffers)
        live += b->deleted ? 0 : 1;
    return live;
}
}

TEST(Mesh, UploadMakesStreamAndIndexBuffersAndAMeshWithoutVerticesDrawsNothing)
{
    // Declared first, so that its destructor runs last and the previous device comes back after
    // the mesh is gone.
    ScopedTestDevice scope;
    Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
    mesh->UploadToDevice();
    EXPECT_EQ(mesh->GetDirtyFlags() & 3, 0);
    const MeshGpuBuffers& gpu = mesh->GetGpuBuffers();
    ASSERT_NE(gpu.streams[0].buffer, nullptr);
    ASSERT_NE(gpu.indexBuffer.buffer, nullptr);
    // Four vertices with a position as their one channel: a stride of 12 and 48 bytes in all.
    EXPECT_EQ(gpu.streams[0].buffer->desc.size, 4u * 12u);
    EXPECT_EQ(gpu.indexBuffer.buffer->desc.target, uint32_t(kGfxBufferTargetIndex));
    EXPECT_EQ(gpu.indexBuffer.buffer->bytes.size(), 12u);
    EXPECT_EQ(gpu.streams[0].buffer->name, "TestMesh");
    EXPECT_EQ(std::memcmp(gpu.streams[0].buffer->bytes.data(), kQuadPositions.data(), 48), 0);

    MeshDrawBuffers draw;
    EXPECT_TRUE(FillMeshDrawBuffers(draw, mesh->GetGeometry(), nullptr, gpu, nullptr, 1, nullptr, 0));
    EXPECT_EQ(draw.streamCount, 1u);
    EXPECT_EQ(draw.indexBuffer, gpu.indexBuffer.buffer);

    // Without vertices the streams are deleted and there is nothing to draw.
    mesh->SetIndices(nullptr, 0, 0, kMeshTopologyTriangles, 0, 0);
    // The indices are already gone here, so no index is left pointing at a vertex that this call
    // removes.
    mesh->SetVertices(nullptr, 0);
    mesh->UploadToDevice();
    EXPECT_EQ(mesh->GetGpuBuffers().streams[0].buffer, nullptr);
    EXPECT_EQ(mesh->GetGpuBuffers().indexBuffer.buffer, nullptr);
    EXPECT_EQ(LiveBuffers(scope.device), 0u);
    // Stale values go in first, so that the checks prove the refused call resets the structure.
    // The pointer is merely a non-null value to compare with; the test does not follow it.
    draw.streamCount = 3;
    draw.indexBuffer = reinterpret_cast<GfxBuffer*>(&draw);
    EXPECT_FALSE(FillMeshDrawBuffers(draw, mesh->GetGeometry(), nullptr, mesh->GetGpuBuffers(), nullptr, 1, nullptr, 0));
    EXPECT_EQ(draw.indexBuffer, nullptr);
    EXPECT_EQ(draw.streamCount, 0u);
    EXPECT_EQ(draw.vertexDeclaration, nullptr);
    DestroyMesh(mesh);
}

TEST(Mesh, DynamicBuffersUpdateInPlaceAndMarkDynamicDirtiesOnce)
{
    ScopedTestDevice scope;
    Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
    MeshUserProbe* user = CreateObjectOfType<MeshUserProbe>();
    // Links the probe into the mesh's user list; the messages checked below arrive through this
    // node.
    mesh->GetUsers().push_back(user->node);
    mesh->UploadToDevice();
    mesh->MarkDynamic();
    mesh->MarkDynamic();
    // Two calls give one message: the second finds the mesh dynamic already and changes nothing.
    EXPECT_EQ(user->messages, std::vector<std::string>({"OnDidModifyMesh"}));
    EXPECT_EQ(mesh->GetDirtyFlags(), kMeshDynamic | kMeshDirtyVertices | kMeshDirtyIndices);
    mesh->UploadToDevice();  // static buffers are replaced by dynamic ones
    // The baseline is taken after the change from static to dynamic, so the buffers made for that
    // change do not count below.
    const int32_t created = scope.device.created;
    std::vector<Vector3f> moved = kQuadPositions;
    moved[2] = Vector3f(2, 2, 0);
    // Only the vertices become dirty. The index buffer is left alone, which is why one update is
    // expected and not two.
    mesh->SetVertices(moved.data(), 4);
    mesh->UploadToDevice();
    EXPECT_EQ(scope.device.created, created) << "same size, usage and stride: updated in place";
    EXPECT_EQ(scope.device.updatedInPlace, 1);
    // The second usage word goes with every description; a change of it
    // makes new buffers.
    mesh->SetDirtyFlags(mesh->GetDirtyFlags() | kMeshSecondUsage | kMeshDirtyVertices | kMeshDirtyIndices);
    mesh->UploadToDevice();
    // One stream and one index buffer are made anew, hence two more; neither goes through the
    // in-place path.
    EXPECT_EQ(scope.device.created, created + 2);
    EXPECT_EQ(scope.device.updatedInPlace, 1);
    EXPECT_EQ(mesh->GetGpuBuffers().streams[0].buffer->desc.secondUsage, 1u);
    EXPECT_EQ(mesh->GetGpuBuffers().indexBuffer.buffer->desc.secondUsage, 1u);
    // The user goes before the mesh. Its destructor takes the node off the list, so the mesh has
    // no destroyed user to notify.
    DestroySingleObject(user);
    DestroyMesh(mesh);
}

// A device that has not yet run the uploads it was handed (a render thread
// behind): it keeps the geometry references until told to drop them.
class LateGeometryDevice : public MeshTestDevice
{
public:
    // Keeps the pointer without dropping the reference, so the geometry's count stays raised for
    // as long as the entry is held.
    void ReleaseSharedMeshData(MeshGeometryData* data) override { held.push_back(data); }
    void DropHeld()
    {
        // The base class's method is named explicitly. An unqualified call would reach the
        // override above, which appends to the list this loop is walking.
        for (MeshGeometryData* data : held)
            GfxDevice::ReleaseSharedMeshData(data);
        held.clear();
    }
    // One entry for each reference handed over, so the same geometry can stand here twice.
    std::vector<MeshGeometryData*> held;
};

// The upload's geometry reference and the destroyed mesh's own both go
// through the device, so bytes it reads in place outlive the mesh.
TEST(Mesh, GeometryReferencesAreDroppedByTheDevice)
{
    ScopedDeviceOf<LateGeometryDevice> scope;
    Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
    // A plain pointer without a reference of its own. After DestroyMesh it can still be read
    // because the device holds the references.
    const MeshGeometryData* geometry = &mesh->GetGeometry();
    mesh->UploadToDevice();
    ASSERT_EQ(scope.device.held, std::vector<MeshGeometryData*>({const_cast<MeshGeometryData*>(geometry)}));
    // One reference is the mesh's own, the other is the upload's, which the device is holding.
    EXPECT_EQ(geometry->refCount.load(), 2);
    DestroyMesh(mesh);
    ASSERT_EQ(scope.device.held.size(), 2u);
    EXPECT_EQ(scope.device.held[1], geometry);
    // Destroying the mesh hands over its own reference as a second entry; the count stays at 2
    // until the device lets go.
    EXPECT_EQ(geometry->refCount.load(), 2) << "nothing freed before the device is done";
    EXPECT_EQ(geometry->vertexData.GetVertexCount(), 4u);
    // Both references are dropped here, so the geometry must not be read after this call. It has
    // to run before the device leaves scope, as nothing else drops them.
    scope.device.DropHeld();
}

TEST(Mesh, AbnormalBoundsClearTheMeshAtUploadKeepingItsChannels)
{
    ScopedTestDevice scope;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN and an infinity, each in a single component: one bad number has to be enough.
    for (const Vector3f& centre : {Vector3f(nan, 0, 0), Vector3f(0, inf, 0)})
    {
        Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
        mesh->SetName("Broken");
        std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
        mesh->SetNormals(normals.data(), 4);
        // The vertices themselves are finite and just the bounds are bad, so the test shows that
        // the upload judges the bounds. They are set after the vertex data so that they are the
        // ones in force.
        mesh->SetBounds(AABB(centre, Vector3f(1, 2, 3)));
        // Capturing starts after the set-up, so the single message expected is the upload's.
        GfxLogCapture log;
        mesh->UploadToDevice();
        ASSERT_EQ(log.messages.size(), 1u);
        char expected[512];
        // The same arithmetic as the bounds' own, so that NaN and infinity print alike. For the
        // first centre the corners are (nan, -2, -3) and (nan, 2, 3).
        const Vector3f mn = centre - Vector3f(1, 2, 3), mx = centre + Vector3f(1, 2, 3);
        std::snprintf(expected, sizeof(expected),
                      "Mesh 'Broken': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) "
                      "due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make sure "
                      "the mesh is exported without any errors.",
                      mn.x, mn.y, mn.z, mx.x, mx.y, mx.z);
        EXPECT_EQ(log.messages[0], expected);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        // The two bits stand for the positions and the normals set above.
        EXPECT_EQ(mesh->GetAvailableChannels(), 3u) << "channels survive with 0 vertices";
        EXPECT_EQ(mesh->GetBounds().m_Center.x, 0.0f);
        EXPECT_EQ(scope.device.created, 0) << "no buffers in that call";
        DestroyMesh(mesh);
    }
}

TEST(Mesh, FinishingALoadFreesCpuBytesOfNonReadableMeshesUnlessKeptOrSkinned)
{
    ScopedTestDevice scope;
    // The last two fields are the expected result. A readable or skinned mesh keeps both arrays;
    // otherwise each keep flag saves its own array and the other is freed.
    const struct { bool readable, skinned, keepVertices, keepIndices, vertsKept, indicesKept; } cases[] = {
        {true, false, false, false, true, true},
        {false, true, false, false, true, true},
        {false, false, false, false, false, false},
        {false, false, true, false, true, false},
        {false, false, false, true, false, true},
    };
    for (const auto& c : cases)
    {
        Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
        if (c.skinned)
        {
            BoneWeights4 w[4];
            for (BoneWeights4& b : w)
                b.weight[0] = 1.0f;
            mesh->SetBoneWeightsInternal(w, 4);
        }
        // The flags have to be in place before FinishLoad, which decides by them what to free.
        mesh->SetIsReadable(c.readable);
        mesh->SetKeepVertices(c.keepVertices);
        mesh->SetKeepIndices(c.keepIndices);
        mesh->FinishLoad();
        // The GPU buffers exist in every case, also when the CPU bytes they were filled from are
        // gone.
        EXPECT_NE(mesh->GetGpuBuffers().streams[0].buffer, nullptr);
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr() != nullptr, c.vertsKept) << c.readable << c.skinned << c.keepVertices;
        EXPECT_EQ(!mesh->GetGeometry().indexBuffer.empty(), c.indicesKept) << c.readable << c.skinned << c.keepIndices;
        DestroyMesh(mesh);
    }
}

TEST(Mesh, AcquiredGeometryIsUnchangedByLaterEdits)
{
    Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
    // With this second reference the geometry is shared, so the edits below must move the mesh to
    // geometry of its own and leave this one alone.
    MeshGeometryData* held = mesh->AcquireGeometry();
    std::vector<Vector3f> other(3, Vector3f(5, 5, 5));
    mesh->SetIndices(nullptr, 0, 0, kMeshTopologyTriangles, 0, 0);
    mesh->SetVertices(other.data(), 3);
    EXPECT_NE(&mesh->GetGeometry(), held);
    EXPECT_EQ(held->vertexData.GetVertexCount(), 4u);
    EXPECT_EQ(held->indexBuffer.size(), 12u);
    EXPECT_EQ(std::memcmp(held->vertexData.GetDataPtr(), kQuadPositions.data(), 48), 0);
    // The mesh has let go of the old geometry, so this test holds the last reference and has to
    // release it.
    EXPECT_EQ(held->refCount.load(), 1);
    held->Release();
    DestroyMesh(mesh);
}

TEST(Mesh, DestructionTellsEveryUserFirstAndUnlinksThem)
{
    // Lives on the stack, outside any ownership by the mesh. It is declared before the mesh work
    // so that it is still there when the mesh says it goes away.
    struct Listener : MeshBoundsListener
    {
        ListNode<MeshBoundsListener> node{this};
        std::vector<std::string> calls;
        void OnMeshGoesAway(Mesh&) override { calls.push_back("away"); }
        void OnMeshBoundsChanged(Mesh&) override { calls.push_back("bounds"); }
    } listener;
    Mesh* mesh = NewMeshWith(kQuadPositions, kQuadTriangles);
    MeshUserProbe* renderer = CreateObjectOfType<MeshUserProbe>();
    MeshUserProbe* collider = CreateObjectOfType<MeshUserProbe>();
    mesh->GetUsers().push_back(renderer->node);
    mesh->GetUsers().push_back(collider->node);
    mesh->GetBoundsListeners().push_back(listener.node);

    // The vertices do not change, so users get the narrower bounds message and not the general
    // one.
    mesh->RecalculateBounds();
    EXPECT_EQ(renderer->messages, std::vector<std::string>({"OnDidModifyMeshBounds"})) << "bounds only";
    EXPECT_EQ(listener.calls, std::vector<std::string>({"bounds"}));

    DestroyMesh(mesh);
    for (MeshUserProbe* user : {renderer, collider})
    {
        EXPECT_EQ(user->messages.back(), "OnDidModifyMeshDelete");
        EXPECT_TRUE(user->geometryAtDelete) << "told before the data goes";
        EXPECT_FALSE(user->node.IsInList());
    }
    EXPECT_EQ(listener.calls.back(), "away");
    EXPECT_FALSE(listener.node.IsInList());
    // The mesh has already unlinked both nodes, so the probes can be destroyed after it.
    DestroySingleObject(renderer);
    DestroySingleObject(collider);
}

TEST(Mesh, StripAndQuadSubMeshesUploadTheirTriangleListForms)
{
    ScopedTestDevice scope;
    std::vector<Vector3f> positions(6, Vector3f(0, 0, 0));
    // The points lie on the curve y = x * x, where no three are in line, so a triangle is
    // degenerate only if its indices repeat.
    for (uint32_t i = 0; i < 6; ++i)
        positions[i] = Vector3f(float(i), float(i * i), 0);
    Mesh* mesh = NewMeshWith(positions, {});
    mesh->SetSubMeshCount(2, false);
    // The first strip triangle (0, 0, 1) is degenerate and is dropped. The second, (0, 1, 2), is
    // at an odd place, so its winding is turned and it uploads as 1, 0, 2.
    const uint32_t strip[] = {0, 0, 1, 2};
    // Splits into the triangles 2, 3, 4 and 2, 4, 5.
    const uint32_t quad[] = {2, 3, 4, 5};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 0, kMeshTopologyTriangleStrip, 0, 0));
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 1, kMeshTopologyQuads, 0, 0));
    mesh->UploadToDevice();
    const GfxBuffer* index = mesh->GetGpuBuffers().indexBuffer.buffer;
    ASSERT_NE(index, nullptr);
    std::vector<uint16_t> uploaded(index->bytes.size() / 2);
    std::memcpy(uploaded.data(), index->bytes.data(), index->bytes.size());
    // The eight stored indices come first, then the three of the strip's triangle form, then the
    // six of the quad's.
    EXPECT_EQ(uploaded, std::vector<uint16_t>({0, 0, 1, 2, 2, 3, 4, 5, 1, 0, 2, 2, 3, 4, 2, 4, 5}));
    const MeshDrawRange stripRange = mesh->GetSubMeshDrawRange(0, true);
    EXPECT_EQ(stripRange.topology, kMeshTopologyTriangles);
    // The strip's triangles start after the eight stored indices of 2 bytes each.
    EXPECT_EQ(stripRange.firstByte, 16u);
    EXPECT_EQ(stripRange.indexCount, 3u);
    const MeshDrawRange quadRange = mesh->GetSubMeshDrawRange(1, false);
    // 16 bytes of stored indices and 3 * 2 bytes of the strip's triangles lie before it.
    EXPECT_EQ(quadRange.firstByte, 22u);
    EXPECT_EQ(quadRange.indexCount, 6u);
    // With true the quads are drawn as stored; with false, as above, from their triangle form. The
    // strip gives triangles even with true.
    EXPECT_EQ(mesh->GetSubMeshDrawRange(1, true).topology, kMeshTopologyQuads);
    // Eight indices of 2 bytes. The nine added ones exist in the uploaded buffer alone.
    EXPECT_EQ(mesh->GetGeometry().indexBuffer.size(), 16u) << "the geometry keeps its stored indices";
    DestroyMesh(mesh);
}

}  // namespace MeshTestsFile
