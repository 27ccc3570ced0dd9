// The particle renderer component: its stored form with the older forms'
// conversions, its layout, and the per-view preparation and draws on a
// device whose buffers are plain memory.

#include <gtest/gtest.h>

#include <xxhash.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleBufferPool.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

namespace ParticleSystemRendererTestsFile
{
// The fields an older renderer stored that its conversions read.
struct OldRenderer
{
    // Says which older form is written. Transfer hands it to SetVersion, so a reader sees it as
    // the stored version and picks its conversions by it.
    int version = 1;
    std::uint16_t renderMode = 0;
    Vector3f pivot = Vector3f(0.4f, 0.2f, 0.0f);
    std::uint32_t mask = 27;
    static const char* GetTypeString() { return "ParticleSystemRenderer"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(renderMode, "m_RenderMode");
        // The render mode takes two bytes, so the stream is padded here before the floats of the
        // pivot. The reader aligns at the same place; without this the pivot would be read two
        // bytes off.
        transfer.Align();
        transfer.Transfer(pivot, "m_Pivot");
        // Only versions 1 and 2 carry the stream mask. Both are used below, so the mask is written
        // in each of the cases.
        if (version <= 2)
            transfer.Transfer(mask, "m_VertexStreamMask");
    }
};

// Makes a device current for one scope and puts the former one back. Declare it after the device
// it takes: locals are destroyed in reverse order, so the former device is current again before
// the new one goes away.
struct ScopedDevice
{
    GfxDevice* previous;
    explicit ScopedDevice(GfxDevice* device) : previous(SetGfxDevice(device)) {}
    ~ScopedDevice() { SetGfxDevice(previous); }
};

// A view from the origin along the world's axes, for the preparation.
struct IdentityView
{
    IdentityView()
    {
        view.worldToCamera = Matrix4x4f::identity;
        view.viewWidthAtReference = 1000.0f;
        // The parameters point at this object's own view. A copy would still point into the object
        // it was copied from, so keep the instance in place and alive for as long as the
        // parameters are used.
        params.view = &view;
    }
    CameraCullingSnapshot view;
    CameraRenderParams params;
};

std::vector<int> StreamsOf(const std::uint8_t* list)
{
    std::vector<int> ids;
    // A stream list holds up to 45 ids and then an end mark. The bound is tested before the entry
    // is read, so a list without a mark ends the loop at 45 too.
    for (int k = 0; k < 45 && list[k] != kParticleStreamEnd; ++k)
        ids.push_back(list[k]);
    return ids;
}

class ParticleRendererTest : public ParticleSystemTest
{
protected:
    ParticleSystemRenderer& MakeRenderer(ParticleSystem& system)
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(
            AddComponent(system.GetGameObject(), ParticleSystemRenderer::GetTypeStatic(), nullptr, nullptr));
        EXPECT_NE(nullptr, renderer);
        return *renderer;
    }
    // A system holding n particles in a row at z = -5, size 1, alive.
    ParticleSystem& SystemOf(std::uint32_t n)
    {
        ParticleSystem& system = MakeSystem();
        ParticleStorage& storage = system.GetParticles();
        // The size is set first so that the channels have n slots to write to. Everything below
        // fills those slots by hand; no emission runs.
        storage.SetSize(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Zeroes the float channels the storage currently has, which leaves age, velocity and
            // rotation at 0 unless a test sets them. Optional channels may be absent, so presence
            // is checked before the access.
            for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
                if (storage.IsPresent(ParticleStorage::FloatChannel(c)))
                    storage.Get(ParticleStorage::FloatChannel(c))[i] = 0.0f;
            storage.Get(ParticleStorage::kPositionX)[i] = float(i);
            storage.Get(ParticleStorage::kPositionZ)[i] = -5.0f;
            storage.Get(ParticleStorage::kStartSizeX)[i] = 1.0f;
            storage.Get(ParticleStorage::kColor)[i] = 0xFFFFFFFFu;
            // Gives each particle a seed of its own, equal to its index, so the contents are the
            // same on every run.
            storage.Get(ParticleStorage::kRandomSeed)[i] = i;
        }
        return system;
    }
};

// Writes OldRenderer in version 1 or 2 and reads it into a current renderer. The conversions turn
// the mask into a stream list, derive the custom stream switch and rescale the pivot.
TEST_F(ParticleRendererTest, OlderStoredFormsAreConverted)
{
    ParticleSystemRenderer& renderer = MakeRenderer(MakeSystem());
    struct Case
    {
        int version;
        std::uint16_t mode;
        std::uint32_t mask;
        std::vector<int> streams;
        bool custom;
        Vector3f pivot;
    } cases[] = {
        {1, 0, 27, {0, 1, 3, 4, 5}, false, Vector3f(0.4f, 0.2f, 0)},
        {1, 0, 3, {0, 1}, true, Vector3f(0.4f, 0.2f, 0)},
        {2, 1, 0x2061, {0, 5, 8, 9, 10, 11, 25, 27}, false, Vector3f(0.2f, 0.1f, 0)},
        {2, 0, 27, {0, 1, 3, 4, 5}, false, Vector3f(0.4f, 0.2f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // One renderer serves all the cases, so it goes back to its defaults first. Otherwise a
        // switch or list left by the previous case could pass for a converted value.
        renderer.Reset();
        OldRenderer old;
        old.version = c.version;
        old.renderMode = c.mode;
        old.mask = c.mask;
        // Gives the renderer a layout hash before the read, so that the zero expected at the end
        // shows that reading dropped the old layout.
        renderer.ComputeParticleVertexLayout();
        ASSERT_TRUE(ReadAsStored(old, renderer, "ParticleSystemRenderer"));
        EXPECT_EQ(c.streams, StreamsOf(renderer.GetVertexStreams()));
        EXPECT_EQ(c.custom, renderer.GetSettings().m_UseCustomVertexStreams);
        EXPECT_FLOAT_EQ(c.pivot.x, renderer.GetSettings().m_Pivot.x);
        EXPECT_FLOAT_EQ(c.pivot.y, renderer.GetSettings().m_Pivot.y);
        EXPECT_FALSE(renderer.GetSettings().m_EnableGPUInstancing);
        // An older form must keep the look it was stored with, so this switch comes out off. A
        // renderer stored in the current form reads it back as on, as the round trip below checks.
        EXPECT_FALSE(renderer.GetSettings().m_ApplyActiveColorSpace);
        EXPECT_EQ(0u, renderer.GetLayoutHash());
    }
}

TEST_F(ParticleRendererTest, ConsistencyMaterialsAndHash)
{
    ParticleSystemRenderer& renderer = MakeRenderer(MakeSystem());
    struct Case
    {
        // A negative minimum is raised to 0. A maximum below the minimum is raised to it, so 0.6
        // and 0.2 become 0.6 and 0.6 and the range is never inverted.
        float min, max, wantMin, wantMax;
    } sizes[] = {{-1.0f, 0.2f, 0.0f, 0.2f}, {0.6f, 0.2f, 0.6f, 0.6f}};
    for (const Case& c : sizes)
    {
        renderer.EditSettings().m_MinParticleSize = c.min;
        renderer.EditSettings().m_MaxParticleSize = c.max;
        // Flip is held to 0..1 per axis: -1 becomes 0 and 2 becomes 1. It is set again in each
        // pass because the check overwrites it.
        renderer.EditSettings().m_Flip = Vector3f(-1, 2, 0.5f);
        renderer.CheckConsistency();
        EXPECT_EQ(c.wantMin, renderer.GetSettings().m_MinParticleSize);
        EXPECT_EQ(c.wantMax, renderer.GetSettings().m_MaxParticleSize);
        EXPECT_EQ(0.0f, renderer.GetSettings().m_Flip.x);
        EXPECT_EQ(1.0f, renderer.GetSettings().m_Flip.y);
    }

    // Waking after load brings a single material slot up to two.
    renderer.SetMaterialCount(1);
    renderer.AwakeAfterLoad(0);
    EXPECT_EQ(2, renderer.GetMaterialCount());
    renderer.ComputeParticleVertexLayout();
    // A hash of 0 means that no layout is current and it has to be computed again, so a computed
    // one must differ from 0 for the checks below to say anything.
    const std::uint32_t hash = renderer.GetLayoutHash();
    ASSERT_NE(0u, hash);
    // With 1 as the second argument the layout stays valid; with 0, two lines on, it is dropped
    // and the hash falls to 0.
    renderer.SetMaterial(0, 1);
    EXPECT_EQ(hash, renderer.GetLayoutHash());
    renderer.SetMaterial(0, 0);
    EXPECT_EQ(0u, renderer.GetLayoutHash());
    // Computed again so that the hash is not 0 before the mode changes. The final zero then comes
    // from SetRenderMode and not from the material set above.
    renderer.ComputeParticleVertexLayout();
    renderer.SetRenderMode(kParticleRenderStretched);
    EXPECT_EQ(0u, renderer.GetLayoutHash());
}

// Stores one renderer and reads the same bytes twice, once with the binary reader and once through
// a type tree generated from the written object. Both paths must give the same settings, so a
// field transferred differently in one of them shows up here.
TEST_F(ParticleRendererTest, RoundTripThroughBothReaders)
{
    ParticleSystemRenderer& written = MakeRenderer(MakeSystem("Written"));
    ParticleRendererSettings& s = written.EditSettings();
    s.m_RenderMode = kParticleRenderHorizontal;
    s.m_SortMode = 2;
    s.m_MaxParticleSize = 0.75f;
    s.m_RenderAlignment = kParticleAlignFacing;
    s.m_Pivot = Vector3f(1, 2, 3);
    s.m_AllowRoll = false;
    const std::uint8_t streams[] = {0, 3, 11, 40};
    written.SetVertexStreams(streams, 4);
    written.SetUseCustomVertexStreams(true);
    written.SetMaskInteraction(2);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(written, bytes);
    for (bool typeTree : {false, true})
    {
        SCOPED_TRACE(typeTree ? "type tree" : "binary");
        // Not on a game object: the stored form names the written one's.
        ParticleSystemRenderer& read = *CreateObjectOfType<ParticleSystemRenderer>();
        if (typeTree)
        {
            TypeTree tree;
            GenerateTypeTree(written, tree);
            ASSERT_TRUE(ReadValueWithTypeTree(read, "ParticleSystemRenderer", tree, bytes));
        }
        else
            ReadObjectFromBuffer(read, bytes);
        const ParticleRendererSettings& r = read.GetSettings();
        EXPECT_EQ(kParticleRenderHorizontal, r.m_RenderMode);
        EXPECT_EQ(2, r.m_SortMode);
        EXPECT_EQ(0.75f, r.m_MaxParticleSize);
        EXPECT_EQ(kParticleAlignFacing, r.m_RenderAlignment);
        EXPECT_EQ(3.0f, r.m_Pivot.z);
        EXPECT_FALSE(r.m_AllowRoll);
        EXPECT_TRUE(r.m_UseCustomVertexStreams);
        EXPECT_TRUE(r.m_ApplyActiveColorSpace);
        EXPECT_EQ((std::vector<int>{0, 3, 11, 40}), StreamsOf(read.GetVertexStreams()));
        EXPECT_EQ(2, read.GetMaskInteraction());
        // This object belongs to no game object, so it is destroyed by hand at the end of the
        // pass.
        DestroySingleObject(&read);
    }
}

TEST_F(ParticleRendererTest, OverlongStreamListIsCut)
{
    ParticleSystemRenderer& renderer = MakeRenderer(MakeSystem());
    std::uint8_t ids[50];
    // The remainder keeps the ids within 0..44, so the single message expected below can only be
    // about the length of the list.
    for (int i = 0; i < 50; ++i)
        ids[i] = std::uint8_t(i % 45);
    GfxLogCapture log;
    renderer.SetVertexStreams(ids, 50);
    EXPECT_EQ(1u, log.messages.size());
    EXPECT_EQ(45, renderer.GetVertexStreamCount());
    // The list has 46 entries: 45 ids at most, then the end mark. Cutting at 45 keeps the last
    // entry free for the mark, which readers of the list rely on to stop.
    EXPECT_EQ(kParticleStreamEnd, renderer.GetVertexStreams()[45]);
}

TEST_F(ParticleRendererTest, VertexLayouts)
{
    ParticleSystemRenderer& renderer = MakeRenderer(MakeSystem());
    renderer.ComputeParticleVertexLayout();
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), StreamsOf(renderer.GetEffectiveStreams()));
    // Position 12 bytes, normal 12, colour 4 and UV 8 make 36. Later tests read colours at byte 24
    // and UVs at byte 28 of this same layout.
    EXPECT_EQ(36, renderer.GetLayout().stride);
    EXPECT_EQ(2, renderer.GetLayout().formats.channels[kVertexChannelTexCoord0].dimension);
    // The hash covers the full 46 bytes and not just the ids in use, so the bytes behind the end
    // mark count too.
    EXPECT_EQ(XXH32(renderer.GetEffectiveStreams(), 46, 0x8F37154Bu), renderer.GetLayoutHash());

    struct Case
    {
        std::vector<std::uint8_t> list;
        bool instanced;
        int stride;
        std::vector<int> dimensions; // texture coordinate channels 0..7
        bool accumulatedNoise;
        int errors;
    } cases[] = {
        {{0, 3, 4, 8, 10}, false, 40, {4, 2, 0, 0, 0, 0, 0, 0}, false, 0},
        {{0, 41}, false, 24, {3, 0, 0, 0, 0, 0, 0, 0}, true, 0},
        {{0, 3, 41}, true, 16, {0, 0, 0, 0, 0, 0, 0, 0}, true, 0},
        {{0, 50, 3}, false, 16, {0, 0, 0, 0, 0, 0, 0, 0}, false, 1},
        // Ten four-float streams: channels past the eighth land in channel 7.
        {{0, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26}, false, 12 + 160, {4, 4, 4, 4, 4, 4, 4, 4}, false, 0},
    };
    for (const Case& c : cases)
    {
        std::uint8_t list[46] = {};
        std::memcpy(list, c.list.data(), c.list.size());
        // The mark has to be written explicitly. The array is filled with zeros, and 0 is itself a
        // stream id, so the walk would otherwise go on through the rest as more streams.
        list[c.list.size()] = kParticleStreamEnd;
        // A new capture for each case, so that the message count belongs to this walk alone.
        GfxLogCapture log;
        ParticleVertexLayoutResult layout;
        WalkParticleVertexLayout(list, true, c.instanced, 0, layout);
        EXPECT_EQ(c.stride, layout.stride) << c.list.size();
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(c.dimensions[k], layout.formats.channels[kVertexChannelTexCoord0 + k].dimension) << k;
        EXPECT_EQ(c.accumulatedNoise, layout.accumulatedNoise);
        EXPECT_EQ(size_t(c.errors), log.messages.size());
        if (c.errors != 0)
        {
            EXPECT_EQ("Unexpected Particle System vertex stream (50)", log.messages[0]);
        }
    }

    // Mesh mode's built-in list with UV sets 0 and 2: three UV streams on
    // channels 0 to 2, the second four floats wide.
    std::uint8_t mesh[46] = {0, 3, 4, 5, 6, kParticleStreamEnd};
    ParticleVertexLayoutResult layout;
    WalkParticleVertexLayout(mesh, false, false, 8, layout);
    // Position and colour make 16 bytes and the UV streams 32, eight floats split 2, 4, 2. With
    // false as the second argument each UV stream keeps its own channel; packed as in the table
    // above, eight floats would fill two channels of four.
    EXPECT_EQ(16 + 8 + 24, layout.stride);
    EXPECT_EQ(2, layout.formats.channels[kVertexChannelTexCoord0].dimension);
    EXPECT_EQ(4, layout.formats.channels[kVertexChannelTexCoord0 + 1].dimension);
    EXPECT_EQ(2, layout.formats.channels[kVertexChannelTexCoord0 + 2].dimension);
    EXPECT_EQ(3, layout.uvSetCount);
}

// Prepares several renderers in one call. Each gets its own vertex request, while a single index
// request, placed last, serves them together because the quad pattern is the same for all.
TEST_F(ParticleRendererTest, PreparationSharesBuffersAndQuadIndices)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    IdentityView camera;
    const CameraRenderParams& params = camera.params;
    struct Case
    {
        std::vector<std::uint32_t> counts;
        std::vector<std::uint32_t> vertices;
        std::uint32_t indices;
    } cases[] = {
        {{5, 9}, {32, 48}, 72},
        {{20000}, {80000}, 98304},
    };
    for (const Case& c : cases)
    {
        std::vector<BaseRenderer*> renderers;
        for (std::uint32_t n : c.counts)
            renderers.push_back(&MakeRenderer(SystemOf(n)));
        PrepareParticleRenderers(renderers.data(), int(renderers.size()), &params);
        const ParticlePreparationStats& stats = GetLastParticlePreparationStats();
        ASSERT_EQ(c.counts.size() + 1, stats.requests.size());
        for (size_t k = 0; k < c.counts.size(); ++k)
        {
            EXPECT_EQ(c.vertices[k], stats.requests[k].vertexCount);
            EXPECT_EQ(0u, stats.requests[k].indexCount);
            EXPECT_EQ(36u, stats.requests[k].stride);
        }
        EXPECT_EQ(c.indices, stats.requests.back().indexCount);
        EXPECT_EQ(2u, stats.requests.back().indexSize);
        const ParticleRenderData& first = static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[0]))->GetRenderData();
        const ParticleRenderData& last = static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers.back()))->GetRenderData();
        EXPECT_EQ(first.indexByteOffset, last.indexByteOffset);
        EXPECT_EQ(first.geometryJob, last.geometryJob);
        if (c.counts.size() == 2)
        {
            // Both vertex requests have the same stride and lie one after the other, so the second
            // starts behind the 32 vertices of the first, at byte 1152.
            EXPECT_EQ(32u * 36u, last.vertexByteOffset);
        }
        // The sync call takes a pointer to a fence that it may write to, and the render data is
        // const here, so a copy is passed. The jobs are completed before the next case prepares
        // again.
        int32_t fence = first.geometryJob;
        device.SyncGeometryJob(&fence);
        device.CompleteAllGeometryJobs();
    }

    // Trails only, and a mesh renderer without a mesh, prepare no geometry.
    ParticleSystemRenderer& none = MakeRenderer(SystemOf(4));
    none.SetRenderMode(kParticleRenderNone);
    ParticleSystemRenderer& mesh = MakeRenderer(SystemOf(4));
    mesh.SetRenderMode(kParticleRenderMesh);
    BaseRenderer* quiet[2] = {&none, &mesh};
    PrepareParticleRenderers(quiet, 2, &params);
    // Not even the shared index request is made when no renderer needs quads.
    EXPECT_EQ(0u, GetLastParticlePreparationStats().requests.size());
}

// Lets the pool accept the test's device. It replaces the usual device check for one test, which
// puts ParticleBufferPool::ServesDevice back at its end.
bool PoolServesTheRecordingDevice(GfxDevice&) { return true; }

// The process's pools serve the preparation once they are mapped: the
// frame that makes them takes the device's chunks, the next one the pools'
// buffers, filled with the same vertices. The device's end of frame runs
// the pools' two phases (they register on their first request).
TEST_F(ParticleRendererTest, ThePreparationTakesThePoolsBuffersFromTheFrameAfterTheyAreMade)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    ParticleBufferPool& pool = GetParticleBufferPool();
    pool.SetDeviceTest(&PoolServesTheRecordingDevice);
    IdentityView camera;
    ParticleSystemRenderer& renderer = MakeRenderer(SystemOf(5));
    BaseRenderer* list[1] = {&renderer};
    // A reference to the renderer's own data, so it shows the result of the latest preparation.
    // What has to outlive a frame is copied out in the loop.
    const ParticleRenderData& data = renderer.GetRenderData();
    std::vector<std::vector<std::uint8_t>> written;
    std::vector<GfxBuffer*> vertexBuffers, indexBuffers;
    for (int frame = 0; frame < 2; ++frame)
    {
        PrepareParticleRenderers(list, 1, &camera.params);
        int32_t fence = data.geometryJob;
        device.SyncGeometryJob(&fence);
        // The vertices are written by geometry jobs, so these must be finished before the bytes
        // are copied below.
        device.CompleteAllGeometryJobs();
        vertexBuffers.push_back(data.vertices.buffer);
        indexBuffers.push_back(data.indices.buffer);
        // The address is the start of the buffer's memory, plus where the referenced part begins,
        // plus the renderer's offset in it. A pool's buffer and a device chunk can differ in the
        // last two, so both are added.
        const std::uint8_t* at = GeometryTestDevice::Of(data.vertices.buffer).bytes.data() + GetGeometryBufferRefOffset(data.vertices) +
                                 data.vertexByteOffset;
        // Five particles are rounded up to eight quads of four vertices, 1152 bytes at stride 36.
        // The copy takes in the three padding quads, so the comparison below covers them too.
        written.emplace_back(at, at + 4 * 8 * data.stride);
        // Ends the frame for the device and so runs the pool's phases. The second pass finds the
        // pool's buffers ready only because this ran after the first.
        device.FinishFrameWork();
    }
    ASSERT_TRUE(pool.Exists());
    EXPECT_NE(pool.GetEntry(ParticleBufferPool::kVertexPool, 0).buffer, vertexBuffers[0]);
    EXPECT_EQ(pool.GetEntry(ParticleBufferPool::kVertexPool, 0).buffer, vertexBuffers[1]);
    EXPECT_EQ(pool.GetEntry(ParticleBufferPool::kIndexPool, 0).buffer, indexBuffers[1]);
    EXPECT_EQ(written[0], written[1]);
    // The pool belongs to the process and outlives this device, so its buffers are given back
    // while the device still exists.
    pool.ReleaseAll(device);
    pool.SetDeviceTest(&ParticleBufferPool::ServesDevice);
    EXPECT_FALSE(pool.Exists());
}

TEST_F(ParticleRendererTest, TrailRequestsSitBesideTheBillboardsAtTheirStride)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    IdentityView camera;
    const CameraRenderParams& params = camera.params;
    // Billboards with one ribbon of three, and trails only: two lit
    // ribbons of two.
    ParticleSystem& both = SystemOf(3);
    both.GetModules().trail.enabled = true;
    both.GetModules().trail.mode = 1;
    ParticleSystem& trailsOnly = SystemOf(4);
    TrailModule& lit = trailsOnly.GetModules().trail;
    lit.enabled = true;
    lit.mode = 1;
    lit.ribbonCount = 2;
    lit.generateLightingData = true;
    ParticleSystemRenderer& first = MakeRenderer(both);
    ParticleSystemRenderer& second = MakeRenderer(trailsOnly);
    second.SetRenderMode(kParticleRenderNone);
    BaseRenderer* renderers[2] = {&first, &second};
    PrepareParticleRenderers(renderers, 2, &params);
    const ParticlePreparationStats& stats = GetLastParticlePreparationStats();
    EXPECT_EQ(stats.trailRequests, 2);
    ASSERT_EQ(stats.requests.size(), 4u);
    // A ribbon of n particles takes 2 * (n + 1) vertices: 8 for three, and 6 each for the two
    // ribbons of two, 12 together. Three billboards round up to 16 vertices. Lighting data widens
    // a trail vertex from 24 to 52 bytes. The last row is the index request, which has no
    // vertices.
    const std::uint32_t expected[4][2] = {{8, 24}, {16, 36}, {12, 52}, {0, 1}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(stats.requests[size_t(k)].vertexCount, expected[k][0]) << k;
        EXPECT_EQ(stats.requests[size_t(k)].stride, expected[k][1]) << k;
    }
    const ParticleRenderData& a = first.GetRenderData();
    const ParticleRenderData& b = second.GetRenderData();
    EXPECT_EQ(a.trailVertexCount, 8u);
    EXPECT_FALSE(a.trailLighting);
    EXPECT_EQ(a.trailVertexByteOffset, 0u);
    // The trail ends at 8 * 24 = 192, which is not a multiple of 36. The offset moves up to 6 * 36
    // = 216, because a draw can address the vertices only in whole strides.
    EXPECT_EQ(a.vertexByteOffset, 216u) << "the billboards after the trail, at their stride";
    EXPECT_EQ(b.trailVertexCount, 12u);
    EXPECT_TRUE(b.trailLighting);
    // The billboards end at 216 + 16 * 36 = 792, and the next multiple of 52 is 16 * 52 = 832.
    EXPECT_EQ(b.trailVertexByteOffset, 832u);
    EXPECT_EQ(a.trailJob, a.geometryJob);
    // One job fills the vertices of both renderers, trails included, so waiting for a single fence
    // is enough.
    EXPECT_EQ(b.trailJob, a.geometryJob);
    EXPECT_EQ(b.particleCount, 4u);
    int32_t fence = a.geometryJob;
    device.SyncGeometryJob(&fence);
    device.CompleteAllGeometryJobs();

    // A mesh renderer without a mesh prepares nothing, not even its trails.
    second.SetRenderMode(kParticleRenderMesh);
    BaseRenderer* meshOnly[1] = {&second};
    PrepareParticleRenderers(meshOnly, 1, &params);
    EXPECT_EQ(GetLastParticlePreparationStats().trailRequests, 0);
    EXPECT_EQ(GetLastParticlePreparationStats().requests.size(), 0u);
}

TEST_F(ParticleRendererTest, TrailsTakeTheBillboardsRenderedColour)
{
    IdentityView camera;
    // One ribbon through three particles of different ages, coloured by a
    // red-to-blue gradient over lifetime on stored colours of half alpha.
    ParticleSystem& system = SystemOf(3);
    ParticleStorage& storage = system.GetParticles();
    // Ages are in percent of the lifetime. At 10 the gradient is mostly red and at 90 mostly blue,
    // so the first and last particle must get different colours.
    const float ages[3] = {10.0f, 50.0f, 90.0f};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        storage.Get(ParticleStorage::kAgePercent)[i] = ages[i];
        storage.Get(ParticleStorage::kInvStartLifetime)[i] = 1.0f;
        storage.Get(ParticleStorage::kColor)[i] = ColorRGBA32(255, 200, 100, 128).GetUInt32();
    }
    ColorModule& color = system.GetModules().color;
    color.enabled = true;
    Gradient& g = color.gradient.GetOrCreateMaxGradient();
    g = Gradient();
    g.m_NumColorKeys = g.m_NumAlphaKeys = 2;
    g.m_Keys[0] = ColorRGBAf(1, 0, 0, 1);
    g.m_Keys[1] = ColorRGBAf(0, 0, 1, 1);
    g.m_ColorTimes[0] = g.m_AlphaTimes[0] = 0;
    // Gradient key times are 16-bit fractions of the lifetime, so 0 and 65535 are its two ends.
    g.m_ColorTimes[1] = g.m_AlphaTimes[1] = 65535;
    TrailModule& trail = system.GetModules().trail;
    trail.enabled = true;
    trail.mode = 1;
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    BaseRenderer* list[1] = {&renderer};

    for (const bool inherit : {true, false})
    {
        // A fresh device each time: the offsets are from its first chunk.
        GeometryTestDevice device;
        ScopedDevice current(&device);
        trail.inheritParticleColor = inherit;
        PrepareParticleRenderers(list, 1, &camera.params);
        const ParticleRenderData& data = renderer.GetRenderData();
        int32_t fence = data.geometryJob;
        device.SyncGeometryJob(&fence);
        device.CompleteAllGeometryJobs();
        ASSERT_EQ(8u, data.trailVertexCount);
        const std::uint8_t* billboards = GeometryTestDevice::Of(data.vertices.buffer).bytes.data() + data.vertexByteOffset;
        const std::uint8_t* trails = GeometryTestDevice::Of(data.trailVertices.buffer).bytes.data() + data.trailVertexByteOffset;
        std::uint32_t rendered[3];
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            // Position, normal, colour, UV: the colour of the quad's first corner.
            std::memcpy(&rendered[i], billboards + 4 * i * 36 + 24, 4);
            EXPECT_NE(rendered[i], storage.Get(ParticleStorage::kColor)[i]) << "the gradient applies to billboards";
        }
        EXPECT_NE(rendered[0], rendered[2]);
        for (std::uint32_t v = 0; v < 8; ++v)
        {
            float x;
            std::uint32_t c;
            std::memcpy(&x, trails + v * 24, 4);
            // An unlit trail vertex has no normal, so its colour comes right after the position,
            // at byte 12.
            std::memcpy(&c, trails + v * 24 + 12, 4);
            // The ribbon runs along x through the particles at x = 0, 1, 2.
            const long i = std::lround(x);
            ASSERT_TRUE(i >= 0 && i < 3) << v;
            // Without inheritance the vertices are plain white, whatever colour the particles
            // have. With it they match the colour written for the billboard, gradient included,
            // and not the stored one.
            EXPECT_EQ(inherit ? rendered[i] : 0xFFFFFFFFu, c) << "vertex " << v;
        }
    }
    EXPECT_EQ(ColorRGBA32(255, 200, 100, 128).GetUInt32(), storage.Get(ParticleStorage::kColor)[0]) << "stored colours stay";
}

TEST_F(ParticleRendererTest, DrawRangesAndBatchedDraw)
{
    ParticleRenderData data;
    data.particleCount = 40000;
    data.stride = 36;
    data.indexByteOffset = 512;
    GfxDrawRange ranges[4];
    // 40000 quads are more than two-byte indices can reach at once, so they split into 16384,
    // 16384 and 7232.
    ASSERT_EQ(3, BuildBillboardDrawRanges(data, ranges, 4));
    const std::uint32_t quads[3] = {16384, 16384, 7232};
    std::uint32_t vertex = 0;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(512u, ranges[k].firstIndexByte);
        EXPECT_EQ(6 * quads[k], ranges[k].indexCount);
        EXPECT_EQ(4 * quads[k], ranges[k].vertexCount);
        // The ranges reuse the same indices from byte 512 and move only the base vertex: 0, 65536,
        // then 131072.
        EXPECT_EQ(vertex, ranges[k].baseVertex);
        vertex += 4 * quads[k];
    }

    // Two renderers of different sheet sprite textures never share a key.
    ParticleSystemRenderer& a = MakeRenderer(SystemOf(1));
    ParticleSystemRenderer& b = MakeRenderer(SystemOf(1));
    // The layouts are computed first so that both renderers have the same one, and the sprite
    // texture is then the only difference between the keys.
    a.ComputeParticleVertexLayout();
    b.ComputeParticleVertexLayout();
    EXPECT_EQ(a.GetBatchingKey(), b.GetBatchingKey());
    a.GetRenderData().spriteTexture = 11;
    b.GetRenderData().spriteTexture = 12;
    EXPECT_NE(a.GetBatchingKey(), b.GetBatchingKey());
}

// The sheet module's flip is an old setting now kept by the renderer. Preparing moves it over,
// looks up the sprite's frame and records its texture for drawing.
TEST_F(ParticleRendererTest, ThePreparationTakesTheSheetsOldFlipAndItsSpriteTexture)
{
    GeometryTestDevice device;
    ScopedDevice current(&device);
    CameraCullingSnapshot view;
    view.worldToCamera = Matrix4x4f::identity;
    view.viewWidthAtReference = 1000.0f;
    CameraRenderParams params;
    params.view = &view;
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(64, 64, 4, 0, 1, 1));
    Sprite* sprite = Sprite::Create(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect,
                                    Vector4f(0, 0, 0, 0), false);
    ParticleSystem& system = SystemOf(4);
    UVModule& uv = system.GetModules().uv;
    uv.enabled = true;
    uv.mode = 1;
    uv.sprites[0].sprite = PPtr<Object>(sprite->GetInstanceID());
    uv.flipU = 1.0f;
    uv.flipV = 0.5f;
    ParticleSystemRenderer& renderer = MakeRenderer(system);
    BaseRenderer* list[1] = {&renderer};
    PrepareParticleRenderers(list, 1, &params);
    EXPECT_EQ(1.0f, renderer.GetSettings().m_Flip.x);
    EXPECT_EQ(0.5f, renderer.GetSettings().m_Flip.y);
    // The module's values are cleared once they are moved, so that a later preparation does not
    // take them again.
    EXPECT_EQ(0.0f, uv.flipU);
    EXPECT_EQ(0.0f, uv.flipV);
    EXPECT_EQ(std::int32_t(texture->GetTextureID().m_ID), renderer.GetRenderData().spriteTexture);
    ASSERT_EQ(1u, uv.spriteFrames.size());
    // The sprite covers 32 of the texture's 64 pixels, so its right edge is at 0.5.
    EXPECT_EQ(0.5f, uv.spriteFrames[0].uMax);
    int32_t fence = renderer.GetRenderData().geometryJob;
    device.SyncGeometryJob(&fence);
    device.CompleteAllGeometryJobs();
    // The quads show the sprite's rectangle, the lower left quarter of the
    // texture, not the whole texture (the flips only reorder the corners).
    const ParticleRenderData& data = renderer.GetRenderData();
    const std::uint8_t* vertices = GeometryTestDevice::Of(data.vertices.buffer).bytes.data() + data.vertexByteOffset;
    // Four particles of four vertices, with the UV at byte 28 behind position, normal and colour.
    // The corners are exactly 0 or 0.5, and a flip merely swaps the two, so the test does not
    // depend on which corner comes first.
    for (std::uint32_t v = 0; v < 16; ++v)
    {
        float uv[2];
        std::memcpy(uv, vertices + v * 36 + 28, 8);
        EXPECT_TRUE(uv[0] == 0.0f || uv[0] == 0.5f) << v << ": " << uv[0];
        EXPECT_TRUE(uv[1] == 0.0f || uv[1] == 0.5f) << v << ": " << uv[1];
    }
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}
}
