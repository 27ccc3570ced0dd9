// The particle renderer's meshes, built in code: the usable slots, strips
// kept as lists, the refusals with their messages, the expanded totals and
// the instance buffer of a frame's setup.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

namespace ParticleRendererMeshesTestsFile
{
// Each test builds particle systems and small meshes in code, drives a renderer through part of
// its path, and checks the numbers that come out. That path runs from mesh slots to a resolved
// list, from there with a particle snapshot to a mesh block, and on to preparation, jobs and draw
// calls. RefreshParticleMeshes has to follow SetMesh before a direct setup, because setup works
// from the resolved meshes. Tests that need a device install a recording one through ScopedDevice,
// which swaps the global device and puts the former one back. The fixture owns the meshes, and the
// global caps and the instancing hook are changed and put back inside the tests.
struct ScopedDevice
{
    // The device that was current before. Tests declare the ScopedDevice after the device it
    // installs, so it is destroyed first and the global pointer leaves the local device before
    // that device dies.
    GfxDevice* previous;
    explicit ScopedDevice(GfxDevice* device) : previous(SetGfxDevice(device)) {}
    ~ScopedDevice() { SetGfxDevice(previous); }
};

// Compares component by component with EXPECT, so one call can report more than one wrong axis and
// the test goes on.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f);
    EXPECT_NEAR(expected.y, actual.y, 1e-6f);
    EXPECT_NEAR(expected.z, actual.z, 1e-6f);
}

// Adds renderers and meshes to the particle system fixture. Systems come from the base through
// MakeSystem, while meshes belong to no game object and are therefore listed here for destruction.
class ParticleRendererMeshesTest : public ParticleSystemTest
{
protected:
    void TearDown() override
    {
        // The meshes go before the base tears down, so a renderer that is still alive then must
        // not be asked to draw them.
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        ParticleSystemTest::TearDown();
    }
    // Puts the renderer on the system's own game object, so the two find each other there, and
    // starts it in mesh mode. Tests of other modes have to switch it afterwards.
    ParticleSystemRenderer& MakeRenderer(ParticleSystem& system)
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(
            AddComponent(system.GetGameObject(), ParticleSystemRenderer::GetTypeStatic(), nullptr, nullptr));
        EXPECT_NE(nullptr, renderer);
        renderer->SetRenderMode(kParticleRenderMesh);
        return *renderer;
    }
    // A mesh of n vertices in one triangle list (or the given sub-meshes).
    Mesh* MakeMesh(const char* name, std::uint32_t n, std::vector<std::vector<std::uint32_t>> subMeshes = {}, int topology = kMeshTopologyTriangles)
    {
        Mesh* mesh = CreateObjectOfType<Mesh>();
        mesh->SetName(name);
        std::vector<Vector3f> at;
        // x cycles through -1, 0, 1 and y alternates between 0 and 1, with z fixed at 0.5. From
        // three vertices on, the bounds are therefore the same for any n: (-1, 0, 0.5) to (1, 1,
        // 0.5).
        for (std::uint32_t v = 0; v < n; ++v)
            at.emplace_back(float(v % 3) - 1.0f, float(v % 2), 0.5f);
        mesh->SetVertices(at.data(), n);
        if (subMeshes.empty())
        {
            std::vector<std::uint32_t> list;
            // Only whole triangles are listed and left-over vertices stay unused: 1000 vertices
            // give 333 triangles, so 999 indices.
            for (std::uint32_t t = 0; t + 2 < n; t += 3)
                list.insert(list.end(), {t, t + 1, t + 2});
            subMeshes.push_back(list);
        }
        // The sub-meshes have to exist before SetIndices can fill them by number.
        mesh->SetSubMeshCount(std::uint32_t(subMeshes.size()), false);
        for (std::uint32_t s = 0; s < subMeshes.size(); ++s)
            mesh->SetIndices(subMeshes[s].data(), std::uint32_t(subMeshes[s].size()), s, topology, 0, 0);
        meshes.push_back(mesh);
        return mesh;
    }
    // Makes n particles without running any emission: at rest at the origin, size 1, white. Each
    // test then changes only the channels it is about.
    ParticleSystem& SystemOf(std::uint32_t n)
    {
        ParticleSystem& system = MakeSystem();
        ParticleStorage& storage = system.GetParticles();
        storage.SetSize(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Optional channels may be missing from the storage, so presence is asked before
            // writing. The channels set below are written without asking.
            for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
                if (storage.IsPresent(ParticleStorage::FloatChannel(c)))
                    storage.Get(ParticleStorage::FloatChannel(c))[i] = 0.0f;
            storage.Get(ParticleStorage::kStartSizeX)[i] = 1.0f;
            storage.Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
            // The multiplier is odd, so the product wrapped to 32 bits differs for each index.
            // Particle 0 gets seed 0.
            storage.Get(ParticleStorage::kRandomSeed)[i] = i * 2654435761u;
        }
        return system;
    }
    // Filled by MakeMesh and emptied of its objects in TearDown; tests must not destroy these
    // meshes themselves.
    std::vector<Mesh*> meshes;
};

TEST_F(ParticleRendererMeshesTest, UsableMeshesPackToTheFront)
{
    ParticleSystemRenderer& renderer = MakeRenderer(SystemOf(0));
    Mesh* strip = MakeMesh("Strip", 5, {{0, 1, 2, 2, 3, 4}}, kMeshTopologyTriangleStrip);
    // Slot 0 stays empty, so finding the strip at resolved index 0 shows that resolved indices are
    // not slot numbers.
    renderer.SetMesh(1, strip);
    GfxLogCapture log;
    renderer.RefreshParticleMeshes();
    EXPECT_TRUE(log.messages.empty());
    ASSERT_EQ(1, renderer.GetResolvedMeshCount());
    EXPECT_EQ(strip, renderer.GetResolvedMesh(0));
    // The six strip indices give four windows. (0,1,2) is kept, (1,2,2) and (2,2,3) repeat an
    // index and are dropped, and (2,3,4) is the fourth, an odd position, so its first two indices
    // swap to keep the winding: (3,2,4).
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 3, 2, 4}), renderer.GetMeshTriangleList(0));
    ExpectVectorNear(Vector3f(-1, 0, 0.5f), renderer.GetMeshBoundsMin());
    ExpectVectorNear(Vector3f(1, 1, 0.5f), renderer.GetMeshBoundsMax());

    // Two sub-meshes: refused each time the list is rebuilt.
    Mesh* split = MakeMesh("Split", 6, {{0, 1, 2}, {3, 4, 5}});
    renderer.SetMesh(0, split);
    // The refused mesh stays in slot 0, which is why the second pass logs again. The strip in slot
    // 1 is still resolved both times, so one bad mesh does not cost the others.
    for (int pass = 0; pass < 2; ++pass)
    {
        log.messages.clear();
        renderer.RefreshParticleMeshes();
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("Particle system meshes will only work with exactly one (1) sub mesh", log.messages[0]);
        EXPECT_EQ(1, renderer.GetResolvedMeshCount());
        EXPECT_EQ(split->GetInstanceID(), renderer.GetMeshID(0));
    }

    // Unreadable: warned about once, its slot cleared.
    Mesh* locked = MakeMesh("Locked", 3);
    locked->SetIsReadable(false);
    renderer.SetMesh(0, locked);
    // The game object's name ends up in the warning checked below, so it must be set before the
    // refresh.
    renderer.GetGameObject().SetName("Sparks");
    log.messages.clear();
    renderer.RefreshParticleMeshes();
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("No mesh data available for mesh Locked on particle system Sparks. Make sure Read/Write Enabled is set in the importer to "
              "work on the particle system renderer",
              log.messages[0]);
    // Clearing the slot is what makes the warning come once: the next refresh finds nothing there
    // to complain about.
    EXPECT_EQ(0, renderer.GetMeshID(0));
    log.messages.clear();
    renderer.RefreshParticleMeshes();
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(1, renderer.GetResolvedMeshCount());
}

TEST_F(ParticleRendererMeshesTest, ExpandedSetupOnASixteenBitDevice)
{
    ParticleSystem& system = SystemOf(70);
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    // 70 particles times 1000 vertices is 70000, just over what 16-bit indices can address.
    renderer.SetMesh(0, MakeMesh("Big", 1000));
    renderer.RefreshParticleMeshes();
    ParticleGeometrySnapshot* p = CreateParticleGeometrySnapshot(system.GetParticles());
    ParticleMeshBlock block;
    GfxLogCapture log;
    EXPECT_TRUE(renderer.SetupMeshParticles(block, *p, false, false));
    EXPECT_EQ(1, block.count);
    EXPECT_EQ(0, block.indexFormat);
    // Whole particles only: 65535 / 1000 leaves room for 65, so 65000 vertices and 65 x 999 =
    // 64935 indices. The message still names the full 70000.
    EXPECT_EQ(65000u, block.expandedVertexCount);
    EXPECT_EQ(65u * 999u, block.expandedIndexCount);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Mesh particle system has too many vertices - some particles will be ignored (70000 exceeds limit of 65535)", log.messages[0]);

    // With 32-bit indices the total asks for them; a 32-bit mesh on a
    // device without them is refused.
    log.messages.clear();
    EXPECT_TRUE(renderer.SetupMeshParticles(block, *p, false, true));
    EXPECT_EQ(1, block.indexFormat);
    EXPECT_EQ(70000u, block.expandedVertexCount);
    Mesh* wide = MakeMesh("Wide", 3);
    // The format is changed first and the triangle set again afterwards, so the mesh's indices are
    // set under the 32-bit format.
    wide->SetIndexFormat(kMeshIndexFormat32);
    const std::uint32_t triangle[3] = {0, 1, 2};
    wide->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, 0, 0);
    renderer.SetMesh(0, wide);
    renderer.RefreshParticleMeshes();
    // 70 particles x 3 vertices are 210 and would fit 16-bit indices easily, so the refusal comes
    // from the mesh's own index format and not from the total.
    EXPECT_FALSE(renderer.SetupMeshParticles(block, *p, false, false));
    DestroyParticleGeometrySnapshot(p);
}

TEST_F(ParticleRendererMeshesTest, InstancedSetupCountsMeshesAndSizesTheBuffer)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    ParticleSystem& system = SystemOf(40);
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    renderer.SetMesh(0, MakeMesh("A", 3));
    // Slot 1 is left empty, so the two meshes are expected as entries 0 and 1 of the block.
    renderer.SetMesh(2, MakeMesh("B", 6));
    renderer.RefreshParticleMeshes();
    const std::uint8_t streams[] = {kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamFrameNumber1};
    renderer.SetUseCustomVertexStreams(true);
    renderer.SetVertexStreams(streams, 3);
    // The layout has to be computed for instancing before the setup, which takes its stride from
    // the chosen streams: 48 bytes of transform, 4 of colour and 4 of frame number make the 56
    // checked below.
    renderer.ComputeParticleVertexLayout(true);
    ParticleGeometrySnapshot* p = CreateParticleGeometrySnapshot(system.GetParticles());
    ParticleMeshBlock block;
    ASSERT_TRUE(renderer.SetupMeshParticles(block, *p, true, true));
    EXPECT_EQ(2, block.count);
    // Each particle is counted for exactly one mesh, so the counts add up to 40 whatever the split
    // is.
    EXPECT_EQ(40, block.meshes[0].particleCount + block.meshes[1].particleCount);
    EXPECT_GT(block.meshes[1].particleCount, 0);
    EXPECT_EQ(56u, block.instanceStride);
    ASSERT_NE(nullptr, renderer.GetInstanceBuffer());
    // The buffer has room for 64 records though 40 are needed, which lets the next setup reuse it.
    EXPECT_EQ(64u, renderer.GetInstanceBuffer()->GetCount());
    // Same stride and room enough: the buffer is kept.
    const ComputeBuffer* first = renderer.GetInstanceBuffer();
    ParticleMeshBlock again;
    renderer.SetupMeshParticles(again, *p, true, true);
    EXPECT_EQ(first, renderer.GetInstanceBuffer());
    // The same snapshot must split the same way again; otherwise particles would change their mesh
    // from frame to frame.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(block.meshes[k].particleCount, again.meshes[k].particleCount);
    DestroyParticleGeometrySnapshot(p);
    // The buffer goes with the renderer, while its device is current (the
    // fixture no longer holds the object).
    GameObject* go = &system.GetGameObject();
    roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    DestroyObjectHighLevel(go, true);
}
TEST_F(ParticleRendererMeshesTest, PreparationRefusesWideIndicesOnANarrowDevice)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    CameraCullingSnapshot view;
    view.worldToCamera = Matrix4x4f::identity;
    view.viewWidthAtReference = 1000.0f;
    CameraRenderParams params;
    params.view = &view;
    // The caps are global, so the value is kept here and put back after the loop.
    const bool saved = GetGraphicsCaps().has32BitIndexBuffers;
    ParticleSystemRenderer& renderer = MakeRenderer(SystemOf(3));
    Mesh* wide = MakeMesh("Wide", 3);
    wide->SetIndexFormat(kMeshIndexFormat32);
    const std::uint32_t triangle[3] = {0, 1, 2};
    wide->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, 0, 0);
    renderer.SetMesh(0, wide);
    BaseRenderer* list[1] = {&renderer};
    // The supported case runs first on the same renderer. The refused pass after it thus also
    // shows that no index count is left over from the earlier frame.
    for (bool has32 : {true, false})
    {
        GetGraphicsCaps().has32BitIndexBuffers = has32;
        GfxLogCapture log;
        PrepareParticleRenderers(list, 1, &params);
        const ParticlePreparationStats& stats = GetLastParticlePreparationStats();
        if (has32)
        {
            // A 32-bit mesh copied into 16-bit indices: 3 particles x 3.
            ASSERT_EQ(1u, stats.requests.size());
            EXPECT_EQ(9u, stats.requests[0].vertexCount);
            EXPECT_EQ(9u, stats.requests[0].indexCount);
            EXPECT_TRUE(log.messages.empty());
            // The fence is copied because the sync takes a pointer to it. The job is finished
            // here, before the next pass prepares the same renderer again.
            int32_t fence = renderer.GetRenderData().geometryJob;
            device.SyncGeometryJob(&fence);
            device.CompleteAllGeometryJobs();
        }
        else
        {
            EXPECT_TRUE(stats.requests.empty());
            ASSERT_EQ(1u, log.messages.size());
            EXPECT_EQ("Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.", log.messages[0]);
            EXPECT_EQ(0u, renderer.GetRenderData().meshIndexCount);
        }
    }
    GetGraphicsCaps().has32BitIndexBuffers = saved;
}

TEST_F(ParticleRendererMeshesTest, StretchedBoundsReachBackAlongVelocity)
{
    ParticleSystem& system = SystemOf(1);
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    renderer.SetRenderMode(kParticleRenderStretched);
    // With size 1 and speed 2, the velocity scale adds 2 x 0.5 = 1 to the reach and the length
    // scale adds 2, 3 in all. At rest there is no direction to stretch along, so even the length
    // scale adds nothing.
    renderer.EditSettings().m_VelocityScale = 0.5f;
    renderer.EditSettings().m_LengthScale = 2.0f;
    system.GetState().scriptModified = true;
    ParticleStorage& storage = system.GetParticles();
    storage.Get(ParticleStorage::kPositionX)[0] = 10.0f;
    // At rest: the position alone (and the size margin).
    system.UpdateBounds();
    EXPECT_NEAR(10.0f - 0.71f, system.GetState().boundsMin.x, 1e-5f);
    EXPECT_NEAR(10.0f + 0.71f, system.GetState().boundsMax.x, 1e-5f);
    // Speed 2: back by v (0.5 + 1 x 2 / 2) = 3.
    storage.Get(ParticleStorage::kVelocityX)[0] = 2.0f;
    system.UpdateBounds();
    // Only the minimum moves, from 10 to 7, because the particle moves towards +x and its tail
    // lies behind it.
    EXPECT_NEAR(7.0f - 0.71f, system.GetState().boundsMin.x, 1e-5f);
    EXPECT_NEAR(10.0f + 0.71f, system.GetState().boundsMax.x, 1e-5f);
    // Billboards do not reach back.
    renderer.SetRenderMode(kParticleRenderBillboard);
    // The velocity is still 2 here, so the render mode alone makes the difference.
    system.UpdateBounds();
    EXPECT_NEAR(10.0f - 0.71f, system.GetState().boundsMin.x, 1e-5f);
}

// The size margin of the bounds: mesh particles are as large as their
// size times the mesh's extent, and a pivot moves them off their place.
// The mesh spans x -1..1, y 0..1, z 0.5: extent (2, 2, 1), 2 on every axis
// without 3D sizes. Start size 1.
TEST_F(ParticleRendererMeshesTest, BoundsMarginsTakeTheMeshExtentAndThePivot)
{
    struct Case
    {
        const char* name;
        std::uint16_t mode;
        Vector3f pivot;
        // The distance expected from the particle to its bounds, the same on each axis checked. In
        // the last case it is 1 + 1.42 = 2.42, so x runs from 7.58 to 12.42.
        float margin;
    };
    const Case cases[] = {
        {"billboard", kParticleRenderBillboard, Vector3f(0, 0, 0), 0.71f},
        {"mesh", kParticleRenderMesh, Vector3f(0, 0, 0), 2.0f * 0.71f},
        // The pivot's reach comes before the 0.71: 1 x 0.5, then 0.71.
        {"billboard with pivot", kParticleRenderBillboard, Vector3f(0, -0.5f, 0.25f), 0.5f + 0.71f},
        {"mesh with pivot", kParticleRenderMesh, Vector3f(0.5f, 0, 0), 2.0f * 0.5f + 2.0f * 0.71f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = SystemOf(1);
        ParticleSystemRenderer& renderer = MakeRenderer(system);
        renderer.SetMesh(0, MakeMesh("cube", 6));
        renderer.RefreshParticleMeshes();
        // Set after the meshes are resolved, so the billboard cases also hold a mesh of extent 2
        // and must still keep the plain 0.71.
        renderer.SetRenderMode(c.mode);
        renderer.EditSettings().m_Pivot = c.pivot;
        system.GetState().scriptModified = true;
        system.GetParticles().Get(ParticleStorage::kPositionX)[0] = 10.0f;
        system.UpdateBounds();
        EXPECT_NEAR(10.0f - c.margin, system.GetState().boundsMin.x, 1e-5f);
        EXPECT_NEAR(10.0f + c.margin, system.GetState().boundsMax.x, 1e-5f);
        // y stays at 0, so the minimum is the margin itself. In the billboard pivot case x gets
        // the same 0.5 as y although the pivot's x is 0: the largest component counts, without its
        // sign.
        EXPECT_NEAR(-c.margin, system.GetState().boundsMin.y, 1e-5f);
    }
    // 3D sizes keep the axes apart; bounds that are empty or zero scale nothing.
    ExpectVectorNear(Vector3f(2, 4, 1.5f), ScaleByParticleMeshExtent(Vector3f(1, 2, 1.5f), Vector3f(-1, 0, 0.5f), Vector3f(1, 1, 0.5f), true));
    // The extent is twice the farthest reach from the origin, not the width of the box: y 0..1
    // gives 2 and z at 0.5 gives 1. With 3D sizes z keeps its 1.5 x 1; without them the largest
    // extent, 2, applies to z as well and gives 3.
    ExpectVectorNear(Vector3f(2, 4, 3), ScaleByParticleMeshExtent(Vector3f(1, 2, 1.5f), Vector3f(-1, 0, 0.5f), Vector3f(1, 1, 0.5f), false));
    // Multiplying by a zero extent would wipe out the size, so the input comes back unchanged.
    ExpectVectorNear(Vector3f(1, 2, 3), ScaleByParticleMeshExtent(Vector3f(1, 2, 3), Vector3f(0, 0, 0), Vector3f(0, 0, 0), false));
    // A minimum of +inf with a maximum of -inf is a box that no point has been added to yet.
    const float inf = std::numeric_limits<float>::infinity();
    ExpectVectorNear(Vector3f(1, 2, 3), ScaleByParticleMeshExtent(Vector3f(1, 2, 3), Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf), false));
}

// Instanced mesh particles draw each mesh with its particles' instances,
// which lie in the instance buffer mesh after mesh: counts 3, 0, 5, 2 start
// mesh 2 at instance 3 and mesh 3 at 8 (mesh 1 draws nothing). The node
// takes the mesh draws and the instanced batching flags.
TEST_F(ParticleRendererMeshesTest, InstancedMeshesDrawTheirInstancesMeshAfterMesh)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    ParticleSystem& system = SystemOf(10);
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    renderer.SetEnableGPUInstancing(true);
    ComputeBuffer buffer(64, 56, 0);
    buffer.CreateGpuBuffer();
    // The render data is filled by hand in place of a preparation, so the counts per mesh are
    // exactly the ones chosen here. They add up to the particle count of 10.
    ParticleRenderData& data = renderer.GetRenderData();
    data.particleCount = 10;
    data.instanced = true;
    data.instanceBuffer = &buffer;
    data.meshCount = 4;
    ParticleMeshBlock& block = data.meshBlock;
    block.count = 4;
    block.instanced = true;
    block.instanceStride = 56;
    block.uvShift = Vector4f(1, 4, 0.25f, 0.5f);
    const std::int32_t counts[4] = {3, 0, 5, 2};
    for (int k = 0; k < 4; ++k)
    {
        // Mesh k has 3 (k + 1) vertices and as many indices, so the index count of a recorded draw
        // tells which mesh was drawn.
        Mesh* mesh = MakeMesh("M", 3 * std::uint32_t(k + 1));
        mesh->UploadToDevice();
        block.meshes[k].mesh = mesh;
        block.meshes[k].vertexData = &mesh->GetVertexData();
        block.meshes[k].particleCount = counts[k];
    }

    // The nodes' scratch outlives the queue, which releases the nodes.
    PageAllocator pool("ParticleMeshNodes", kMemTempJobAlloc);
    LinearPageAllocator linear(pool);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    RenderNodeQueue queue(kMemTempAlloc);
    RenderNode& node = queue.AddExtraNode();
    RenderNodeArgs args;
    args.scratch = &scratch;
    ASSERT_NE(0xFFFFFFFFu, renderer.AddAsRenderNode(&node, args));
    EXPECT_EQ(&DrawMeshParticlesSingle, node.drawCallback);
    EXPECT_EQ(&DrawMeshParticles, node.drawRunCallback);
    // 13 is 1 + 4 + 8. With instancing switched off further down only the 1 remains, so the 4 and
    // the 8 belong to instancing.
    EXPECT_EQ(13u, node.meshDrawFlags);
    // Calling the callback directly means the recorded draws come from this node alone.
    node.drawCallback(queue, 0, -1, 0);

    // Instance count and first instance of each draw. The starts are running sums of the counts:
    // 0, then 3 + 0 = 3, then 3 + 5 = 8.
    const std::uint32_t drawn[3][2] = {{3, 0}, {5, 3}, {2, 8}};
    ASSERT_EQ(3u, device.draws.size());
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(d);
        ASSERT_EQ(1u, device.draws[d].ranges.size());
        EXPECT_EQ(drawn[d][0], device.draws[d].ranges[0].instanceCount);
        EXPECT_EQ(drawn[d][1], device.draws[d].ranges[0].baseInstance);
    }
    EXPECT_EQ(3u, device.draws[0].ranges[0].indexCount);
    EXPECT_EQ(9u, device.draws[1].ranges[0].indexCount);
    EXPECT_EQ(12u, device.draws[2].ranges[0].indexCount);
    // Without instancing the node keeps apart by its index width only.
    renderer.SetEnableGPUInstancing(false);
    // The test leaves the render data marked as instanced, so the flags of this node follow the
    // renderer's setting.
    RenderNode& plain = queue.AddExtraNode();
    renderer.AddAsRenderNode(&plain, args);
    EXPECT_EQ(1u, plain.meshDrawFlags);
    // The data points to the local buffer and to the test's meshes, while the renderer lives on
    // until the fixture tears down. Resetting it keeps those pointers from outliving what they
    // point to.
    data = ParticleRenderData();
}

// The recording device keeping what reaches compute buffers.
struct UploadKeepingDevice : GeometryTestDevice
{
    // A copy of the last upload only, since each call replaces the one before.
    std::vector<std::uint8_t> uploaded;
    GfxBuffer* uploadedTo = nullptr;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override
    {
        uploadedTo = buffer;
        uploaded.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        // A start at 0 makes a byte's place in the copy its place in the buffer, which the record
        // offsets below rely on.
        EXPECT_EQ(0u, offset);
    }
};
// Replaces the renderer's own choice through SetInstancingDecisionForTests. The hook is static and
// affects every renderer, so the tests set it back to null right after the preparation.
bool AlwaysInstanced(const ParticleSystemRenderer&) { return true; }

// The preparation of instanced mesh particles: no share of the frame's
// geometry, one job whose records (transform, colour, frame: 56 bytes with
// the built-in streams) reach the renderer's instance buffer before its
// draw.
TEST_F(ParticleRendererMeshesTest, InstancedPreparationFillsTheInstanceBuffer)
{
    UploadKeepingDevice device;
    ScopedDevice current(&device);
    const bool savedCompute = GetGraphicsCaps().hasComputeShader;
    GetGraphicsCaps().hasComputeShader = true;
    ParticleSystemRenderer::SetInstancingDecisionForTests(&AlwaysInstanced);
    ParticleSystem& system = SystemOf(3);
    for (int i = 0; i < 3; ++i)
        system.GetParticles().Get(ParticleStorage::kPositionX)[i] = 2.0f * float(i);
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    renderer.SetMesh(0, MakeMesh("A", 3));
    renderer.RefreshParticleMeshes();
    CameraCullingSnapshot view;
    view.viewWidthAtReference = 1000.0f;
    CameraRenderParams params;
    params.view = &view;
    BaseRenderer* list[1] = {&renderer};
    PrepareParticleRenderers(list, 1, &params);
    ParticleSystemRenderer::SetInstancingDecisionForTests(nullptr);
    EXPECT_EQ(1, GetLastParticlePreparationStats().instancedJobs);
    EXPECT_TRUE(GetLastParticlePreparationStats().requests.empty());
    const ParticleRenderData& data = renderer.GetRenderData();
    ASSERT_TRUE(data.instanced);
    ASSERT_NE(nullptr, renderer.GetInstanceBuffer());
    EXPECT_EQ(renderer.GetInstanceBuffer(), data.instanceBuffer);
    EXPECT_EQ(3, data.meshBlock.meshes[0].particleCount);
    // The upload is looked at only after the job has been synced and completed; before that the
    // records need not have arrived.
    int32_t fence = data.instancedJob;
    device.SyncGeometryJob(&fence);
    device.CompleteAllGeometryJobs();
    EXPECT_EQ(renderer.GetInstanceBuffer()->GetGpuBuffer(), device.uploadedTo);
    ASSERT_EQ(3u * 56u, device.uploaded.size());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        float translation[3];
        // The transform takes bytes 0 to 47 of a record with its translation last, at 36, and the
        // colour follows at 48. memcpy is used because the byte vector is not an array of floats.
        std::memcpy(translation, device.uploaded.data() + 56 * i + 36, 12);
        EXPECT_FLOAT_EQ(2.0f * float(i), translation[0]);
        std::uint32_t colour = 0;
        std::memcpy(&colour, device.uploaded.data() + 56 * i + 48, 4);
        EXPECT_EQ(0xFFFFFFFFu, colour);
    }
    // Without compute buffers the same particles are expanded copies, with
    // the mesh's own streams.
    GetGraphicsCaps().hasComputeShader = false;
    ParticleSystemRenderer& other = MakeRenderer(SystemOf(3));
    other.SetMesh(0, MakeMesh("B", 3));
    other.RefreshParticleMeshes();
    // The hook still asks for instancing, so the expanded result below shows that missing compute
    // support outweighs it.
    ParticleSystemRenderer::SetInstancingDecisionForTests(&AlwaysInstanced);
    BaseRenderer* expanded[1] = {&other};
    PrepareParticleRenderers(expanded, 1, &params);
    ParticleSystemRenderer::SetInstancingDecisionForTests(nullptr);
    GetGraphicsCaps().hasComputeShader = savedCompute;
    EXPECT_EQ(0, GetLastParticlePreparationStats().instancedJobs);
    ASSERT_EQ(1u, GetLastParticlePreparationStats().requests.size());
    // Three particles with three vertices each are copied out in full, so this renderer does take
    // a share of the frame's geometry.
    EXPECT_EQ(9u, GetLastParticlePreparationStats().requests[0].vertexCount);
    EXPECT_FALSE(other.GetRenderData().instanced);
    EXPECT_EQ(kParticleStreamColor32, other.GetEffectiveStreams()[1]);
    // This job has to finish as well before the local device goes out of scope.
    int32_t expandedFence = other.GetRenderData().geometryJob;
    device.SyncGeometryJob(&expandedFence);
    device.CompleteAllGeometryJobs();
    // The instance buffer goes with its renderer while the device is current.
    GameObject* go = &system.GetGameObject();
    roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    // Only the first system's object is destroyed here; the other renderer was prepared without
    // instancing and stays with the fixture.
    DestroyObjectHighLevel(go, true);
}

TEST(ParticleMeshUVShift, OnlyAnAnimatedSheetShiftsTheMeshUVs)
{
    struct Case
    {
        std::uint32_t flags;
        // Only the lowest bit matters in these cases: with mask 1 the shift is on, with mask 2 it
        // is off.
        std::int32_t mask;
        bool uvs;
        Vector4f shift;
    };
    // The shift holds an on/off factor, the tiles across, and the width and height of one tile.
    // For the 4 x 2 sheet passed below that is 4, 1/4 and 1/2. Without a sheet in use the tile
    // counts are ignored and the whole texture counts as one tile.
    const Case cases[] = {
        {0, 1, true, Vector4f(0, 1, 1, 1)},
        {kParticleGeometrySheetInUse, 1, true, Vector4f(1, 4, 0.25f, 0.5f)},
        {kParticleGeometrySheetInUse, 2, true, Vector4f(0, 4, 0.25f, 0.5f)},
        {kParticleGeometrySheetInUse, 1, false, Vector4f(0, 4, 0.25f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        const Vector4f got = ComputeParticleMeshUVShift(c.flags, 4, 2, c.mask, c.uvs);
        // Exact comparison works because 0.25 and 0.5 are represented exactly in a float.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.shift[k], got[k]) << c.flags << " " << c.mask << " " << c.uvs << " " << k;
    }
}
} // namespace ParticleRendererMeshesTestsFile
