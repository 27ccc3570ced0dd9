/*
 * Tests how dynamic geometry is placed in buffers, drawn and given back, using devices whose
 * buffers are plain memory. BufferDevice notes each creation, write and draw, and ScratchDevice
 * adds scratch memory that notes its preparations. A chunk goes through GetChunk, ReleaseChunk and
 * then, where drawing is tested, DrawChunk, and the tests compare the noted offsets and ranges
 * with worked values. Temporary buffers are taken per frame and handed back by
 * ReleaseFrameTempGeometryBuffers. Buffers outlive single chunks, so tests release them explicitly
 * while their device still exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

// The test device's buffers: plain memory of the size asked for.
struct GfxBuffer
{
    std::vector<uint8_t> bytes;
};

namespace
{
struct Draw
{
    // The buffer stays readable after the draw, which lets a test look at the indices that were
    // really drawn.
    GfxBuffer* indexBuffer;
    int32_t streamCount;
    GfxDrawRange range;
};

struct Write
{
    GfxBuffer* buffer;
    uint32_t offset;
    uint32_t size;
};

// Stands in for a real device: it hands out memory and keeps a list of what was asked. The lists
// are public so that tests can read them or clear them between steps.
class BufferDevice : public RecordingGfxDevice
{
public:
    explicit BufferDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : RecordingGfxDevice(renderer) {}

    // Guards the lists below, because one test writes chunks from two threads on the same device.
    std::mutex mutex;
    // Held by pointer so that a GfxBuffer keeps its address when the vector grows; the callers
    // hold on to raw pointers.
    std::vector<std::unique_ptr<GfxBuffer>> buffers;
    std::vector<GfxBufferDesc> descs;
    std::vector<Draw> draws;
    std::vector<Write> writes;
    int32_t deleted = 0;

    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffers.push_back(std::make_unique<GfxBuffer>());
        buffers.back()->bytes.resize(desc->size);
        descs.push_back(*desc);
        return buffers.back().get();
    }
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        writes.push_back(Write{buffer, offset, size});
        // A range past the end yields null instead of a pointer outside the vector.
        return offset + size <= buffer->bytes.size() ? buffer->bytes.data() + offset : nullptr;
    }
    // Only counts. The memory stays until the device goes, so a noted pointer remains readable and
    // a later buffer cannot turn up at a deleted buffer's address.
    void DeleteBuffer(GfxBuffer*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++deleted;
    }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t, const GfxVertexStream*, int32_t streamCount, const GfxDrawRange* ranges,
                     int32_t, VertexDeclaration*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Keeps just the first range, so a caller has to pass at least one, and a call with
        // several ranges would show up as a single Draw.
        draws.push_back(Draw{indexBuffer, streamCount, ranges[0]});
    }
};

// Scratch memory that notes every preparation and its own destruction.
struct NotingScratch : GfxScratchBufferHandle
{
    // Takes references to the device's own list and counter, so the device's members have to
    // outlive this object.
    NotingScratch(std::vector<uint32_t>& prepared, int32_t& destroyed) : prepared(prepared), destroyed(destroyed) {}
    ~NotingScratch() override { ++destroyed; }
    void Prepare(GfxBuffer* buffer, uint32_t size) override
    {
        prepared.push_back(size);
        // Gives the buffer exactly the prepared size and clears it. Pointers into the old bytes
        // may be invalid after this, so mapping has to follow the preparation.
        buffer->bytes.assign(size, 0);
    }
    std::vector<uint32_t>& prepared;
    int32_t& destroyed;
};

// A device with scratch memory behind every dynamic geometry buffer, of a
// renderer that takes temporary geometry buffers from scratch memory too.
class ScratchDevice : public BufferDevice
{
public:
    // What one CreateScratchBuffer call asked for.
    struct Made
    {
        uint32_t size;
        int32_t target;
        uint32_t flags;
    };
    ScratchDevice() : BufferDevice(kGfxRendererMetal) {}

    GfxBuffer* CreateScratchBuffer(GfxScratchBufferHandle** outHandle, uint32_t size, int32_t target, uint32_t flags) override
    {
        made.push_back(Made{size, target, flags});
        *outHandle = NewGfxDeviceObject<NotingScratch>(prepared, scratchDestroyed);
        // The requested size is noted in made but not passed on here; the bytes get their size
        // when the scratch handle is prepared.
        GfxBufferDesc desc;
        return CreateBuffer(&desc);
    }
    // Counted to show that no upload takes place when the scratch memory already is the buffer's
    // storage.
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override { ++updates; }

    std::vector<Made> made;
    std::vector<uint32_t> prepared;
    int32_t scratchDestroyed = 0;
    int32_t updates = 0;
};

class DynamicVBOTest : public testing::Test
{
protected:
    // These tests read the lists of BufferDevice, not the recorded calls of its base class.
    void SetUp() override { device.recording = false; }
    // Runs after a failed assertion too, and before the device member is destroyed, so the buffers
    // are released to a device that still exists.
    void TearDown() override { device.GetDynamicVBO().ReleaseThreadBuffers(); }

    // A chunk written and released whole.
    bool Chunk(uint32_t stride, uint32_t vertices, uint32_t indices, int32_t primitive = kPrimitiveTriangles)
    {
        DynamicVBOChunk chunk;
        DynamicVBO& vbo = device.GetDynamicVBO();
        // A refused chunk must not be written or released, so the helper returns first and leaves
        // it to the test to assert on the result.
        if (!vbo.GetChunk(stride, vertices, indices, primitive, chunk))
            return false;
        for (uint32_t i = 0; i < indices; ++i)
            chunk.indexPointer[i] = uint16_t(i);
        // Releases as many vertices and indices as were asked for, so the next chunk starts after
        // the full size of this one.
        vbo.ReleaseChunk(vertices, indices);
        return true;
    }

    BufferDevice device;
};
}

TEST_F(DynamicVBOTest, AppendedChunksFollowEachOtherOnWholeVertices)
{
    ASSERT_TRUE(Chunk(24, 100, 0));
    ASSERT_TRUE(Chunk(24, 100, 0));
    ASSERT_EQ(device.writes.size(), 2u);
    EXPECT_EQ(device.writes[0].offset, 0u);
    // The first chunk took 24 * 100 = 2400 bytes, and 2400 is already a multiple of the stride.
    EXPECT_EQ(device.writes[1].offset, 2400u);
    EXPECT_EQ(GetDynamicGeometryMode(), kDynamicGeometryAppend);
    // Both chunks share one buffer, and no index buffer is made for chunks without indices.
    ASSERT_EQ(device.descs.size(), 1u);
    EXPECT_EQ(device.descs[0].size, 1024u * 1024u);
    EXPECT_EQ(device.descs[0].target, uint32_t(kGfxBufferTargetVertex));
    EXPECT_EQ(device.descs[0].usage, uint32_t(kDynamicGeometryAppend)) << "made with the mode";
    EXPECT_EQ(device.descs[0].secondUsage, 1u);

    // Drops the buffer, so the next chunk starts at offset 0 of a new one and the offsets below do
    // not depend on the chunks above.
    device.GetDynamicVBO().ReleaseThreadBuffers();
    device.writes.clear();
    ASSERT_TRUE(Chunk(24, 100, 0));
    ASSERT_TRUE(Chunk(28, 10, 6));
    EXPECT_EQ(device.writes[1].offset, 2408u) << "2400 rounded up to the stride of 28";
    device.GetDynamicVBO().DrawChunk(nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    // The draw addresses the chunk by vertex number, not by byte: 2408 / 28 = 86. This is why a
    // chunk has to start on a whole multiple of its own stride.
    EXPECT_EQ(device.draws[0].range.baseVertex, 86u);
    EXPECT_EQ(device.draws[0].range.indexCount, 6u);
    EXPECT_EQ(device.draws[0].range.vertexCount, 10u);
}

TEST_F(DynamicVBOTest, AChunkLargerThanTheBufferRemakesItAtZero)
{
    ASSERT_TRUE(Chunk(24, 100, 0));
    const size_t made = device.buffers.size();
    // 32 * 50000 = 1600000 bytes do not fit the 1048576 bytes of the first buffer, so that one is
    // deleted and a larger one made.
    ASSERT_TRUE(Chunk(32, 50000, 0));
    EXPECT_EQ(device.deleted, 1);
    EXPECT_EQ(device.buffers.size(), made + 1);
    EXPECT_EQ(device.writes.back().offset, 0u);
    EXPECT_GE(device.buffers.back()->bytes.size(), 32u * 50000u);
}

TEST_F(DynamicVBOTest, EmulatedQuadsDrawAsTrianglesInPieces)
{
    // The expected index counts hold only where quads are turned into triangles.
    ASSERT_FALSE(GetGraphicsCaps().hasNativeQuads);
    struct Case
    {
        uint32_t vertices;
        std::vector<uint32_t> pieceIndexCounts;
    };
    // Four vertices make a quad of six indices. Ten vertices hold two whole quads, so 12 indices,
    // and the last two vertices are dropped. 100000 vertices are 25000 quads: six pieces of 4096
    // quads with 24576 indices each, then 424 quads with 2544.
    const Case cases[] = {
        {10, {12}},
        {100000, {24576, 24576, 24576, 24576, 24576, 24576, 2544}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        device.draws.clear();
        ASSERT_TRUE(Chunk(16, c.vertices, 0, kPrimitiveQuads));
        device.GetDynamicVBO().DrawChunk(nullptr);
        ASSERT_EQ(device.draws.size(), c.pieceIndexCounts.size());
        uint32_t baseVertex = device.draws[0].range.baseVertex;
        for (size_t i = 0; i < device.draws.size(); ++i)
        {
            EXPECT_EQ(device.draws[i].range.indexCount, c.pieceIndexCounts[i]) << i;
            EXPECT_EQ(device.draws[i].range.baseVertex, baseVertex) << i;
            EXPECT_EQ(device.draws[i].range.topology, kPrimitiveTriangles);
            // The next piece has to begin where this one ended, since the same 16-bit indices are
            // used again from a higher base vertex.
            baseVertex += device.draws[i].range.vertexCount;
        }
    }
}

TEST_F(DynamicVBOTest, EveryCallerQuadIsDrawn)
{
    // 20000 quads: more than fit one 16384-index piece.
    const uint32_t quads = 20000;
    DynamicVBOChunk chunk;
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Here the caller brings its own indices, four per quad, so the count of quads follows from
    // the indices and not from the vertices.
    ASSERT_TRUE(vbo.GetChunk(12, 4 * 16384, 4 * quads, kPrimitiveQuads, chunk));
    for (uint32_t i = 0; i < 4 * quads; ++i)
        chunk.indexPointer[i] = uint16_t(i % 65536);
    vbo.ReleaseChunk(4 * 16384, 4 * quads);
    vbo.DrawChunk(nullptr);
    // Unlike quads without indices, these are converted as a whole and go out in one draw.
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.indexCount, 6 * quads);
    // Reads the converted indices from the place the draw names, as a real device would.
    const uint16_t* triangles = reinterpret_cast<const uint16_t*>(device.draws[0].indexBuffer->bytes.data() + device.draws[0].range.firstIndexByte);
    const uint32_t last = quads - 1;
    // The last index of the last quad is 4 * 19999 + 3 = 79999, which wraps to 14463 in 16 bits,
    // just as the value written by the caller did. A conversion that stopped early would not leave
    // it there.
    EXPECT_EQ(triangles[6 * last + 5], uint16_t(4 * last + 3));
}

TEST_F(DynamicVBOTest, ReleasedEmptyOrRefusedChunksDrawNothing)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 10, 6, kPrimitiveTriangles, chunk));
    // Releasing with zero counts says that nothing was written, so the following DrawChunk has
    // nothing to draw although the chunk was granted.
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk(nullptr);
    EXPECT_TRUE(device.draws.empty());
    // Quads with 32-bit indices cannot be turned into triangles.
    EXPECT_FALSE(vbo.GetChunkImpl(24, 10, 4, 6, kPrimitiveQuads, chunk));
    EXPECT_EQ(chunk.vertexPointer, nullptr);
    EXPECT_EQ(chunk.indexPointer, nullptr);
    vbo.DrawChunk(nullptr);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(DynamicVBOTest, ThreadsWriteIntoTheirOwnBuffers)
{
    const int kChunks = 200;
    std::vector<GfxBuffer*> seen[2];
    // Each thread has its own DynamicVBO on the shared device and marks its vertices with its own
    // byte, 0x10 or 0x11, by which the buffers are told apart afterwards.
    auto work = [&](int t) {
        DynamicVBO vbo(device);
        for (int i = 0; i < kChunks; ++i)
        {
            DynamicVBOChunk chunk;
            ASSERT_TRUE(vbo.GetChunk(16, 8, 0, kPrimitiveTriangles, chunk));
            std::memset(chunk.vertexPointer, 0x10 + t, 16 * 8);
            vbo.ReleaseChunk(8, 0);
        }
        // The other thread may still be adding to the list of writes, so it is read under the
        // device's mutex.
        std::lock_guard<std::mutex> lock(device.mutex);
        for (const Write& w : device.writes)
            if (w.buffer->bytes[w.offset] == 0x10 + t)
                seen[t].push_back(w.buffer);
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    ASSERT_FALSE(seen[0].empty());
    ASSERT_FALSE(seen[1].empty());
    for (GfxBuffer* buffer : seen[0])
        EXPECT_NE(buffer, seen[1].front());
    // Chunks without indices cause one write each, so 400 writes in all show that none was lost
    // between the threads.
    EXPECT_EQ(device.writes.size(), size_t(2 * kChunks));
}

// A device that goes without releasing its dynamic geometry must not hand its
// buffers to the next device, even one made at the same address.
TEST(DynamicVBOLifetime, ANewDeviceAtTheSameAddressMakesItsOwnBuffers)
{
    // Raw storage lets two devices follow each other at exactly the same address, which ordinary
    // allocation would not guarantee. The destructors therefore have to be called by hand.
    alignas(BufferDevice) unsigned char storage[sizeof(BufferDevice)];
    BufferDevice* first = new (storage) BufferDevice();
    first->recording = false;
    DynamicVBOChunk chunk;
    ASSERT_TRUE(first->GetDynamicVBO().GetChunk(16, 4, 0, kPrimitiveTriangles, chunk));
    first->GetDynamicVBO().ReleaseChunk(4, 0);
    ASSERT_EQ(first->buffers.size(), 1u);
    // Destroyed on purpose without ReleaseThreadBuffers, so whatever the thread remembers about
    // this device is now stale.
    first->~BufferDevice();

    BufferDevice* second = new (storage) BufferDevice();
    second->recording = false;
    ASSERT_TRUE(second->GetDynamicVBO().GetChunk(16, 4, 0, kPrimitiveTriangles, chunk));
    second->GetDynamicVBO().ReleaseChunk(4, 0);
    ASSERT_EQ(second->buffers.size(), 1u) << "the first device's buffer was taken over";
    ASSERT_EQ(second->writes.size(), 1u);
    // The write has to go to the new device's buffer; the old one was freed together with the
    // first device.
    EXPECT_EQ(second->writes[0].buffer, second->buffers[0].get());
    second->GetDynamicVBO().ReleaseThreadBuffers();
    second->~BufferDevice();
}

TEST(DynamicVBOScratch, EveryChunkTakesFreshScratchMemoryFromItsStart)
{
    ScratchDevice device;
    device.recording = false;
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int i = 0; i < 2; ++i)
    {
        DynamicVBOChunk chunk;
        ASSERT_TRUE(vbo.GetChunk(24, 100, 6, kPrimitiveTriangles, chunk));
        vbo.ReleaseChunk(100, 6);
    }
    ASSERT_EQ(device.made.size(), 2u) << "one vertex and one index buffer, made once";
    EXPECT_EQ(device.made[0].size, 1024u * 1024u);
    EXPECT_EQ(device.made[0].target, int32_t(kGfxBufferTargetVertex));
    EXPECT_EQ(device.made[1].size, 128u * 1024u);
    EXPECT_EQ(device.made[1].target, int32_t(kGfxBufferTargetIndex));
    EXPECT_EQ(device.made[0].flags, uint32_t(GetDynamicGeometryMode()));
    EXPECT_EQ(device.updates, 0) << "scratch memory is the buffer's storage";
    // Each chunk prepares just what it needs, 24 * 100 = 2400 bytes of vertices and 2 * 6 = 12
    // bytes of indices, not the full size of the buffer.
    EXPECT_EQ(device.prepared, (std::vector<uint32_t>{2400, 12, 2400, 12}));
    // Fresh memory for each chunk means there is no earlier data to append to, so both chunks
    // start at 0, unlike in append mode without scratch memory.
    for (const Write& w : device.writes)
        EXPECT_EQ(w.offset, 0u);
    vbo.DrawChunk(nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.baseVertex, 0u);
    EXPECT_EQ(device.draws[0].range.firstIndexByte, 0u);

    vbo.ReleaseThreadBuffers();
    EXPECT_EQ(device.scratchDestroyed, 2);
    EXPECT_EQ(device.deleted, 2);
}

TEST(DynamicVBOScratch, TemporaryBuffersComeFromPoolsByKindWhateverTheSize)
{
    ScratchDevice device;
    device.recording = false;
    const GeometryBufferRef vertices = AllocateTempGeometryBuffer(device, kGeometryBufferVertex, 1);
    // Sizes are rounded up by kind: vertices to multiples of 65536 and indices to multiples of
    // 2048, so 2049 becomes 4096.
    const GeometryBufferRef indices = AllocateTempGeometryBuffer(device, kGeometryBufferIndex, 2049);
    ASSERT_NE(vertices.buffer, nullptr);
    ASSERT_NE(indices.buffer, nullptr);
    EXPECT_EQ(vertices.isExplicit, 1);
    EXPECT_EQ(vertices.mapped, vertices.buffer->bytes.data()) << "mapped from the prepared range's start";
    EXPECT_EQ(indices.kind, uint32_t(kGeometryBufferIndex));
    ASSERT_EQ(device.made.size(), 2u);
    EXPECT_EQ(device.made[0].size, 65536u);
    EXPECT_EQ(device.made[0].flags, uint32_t(kDynamicGeometryRestart));
    EXPECT_EQ(device.made[1].size, 4096u);
    EXPECT_EQ(device.made[1].target, int32_t(kGfxBufferTargetIndex));

    // Still handed out: a second vertex buffer is made.
    EXPECT_NE(AllocateTempGeometryBuffer(device, kGeometryBufferVertex, 10).buffer, vertices.buffer);
    // Ends the frame: the three buffers go back to their pools and may be handed out again.
    ReleaseFrameTempGeometryBuffers();
    device.prepared.clear();
    // 200000 rounds up to 4 * 65536 = 262144. The pooled buffer was made for 65536, but its size
    // does not matter because the scratch memory is prepared anew for each use.
    const GeometryBufferRef bigger = AllocateTempGeometryBuffer(device, kGeometryBufferVertex, 200000);
    const GeometryBufferRef otherKind = AllocateTempGeometryBuffer(device, 7, 10);
    EXPECT_EQ(device.made.size(), 3u) << "the next frame takes pooled buffers";
    EXPECT_EQ(bigger.buffer, device.buffers[2].get()) << "the last of the pool";
    EXPECT_EQ(otherKind.buffer, indices.buffer) << "any kind but vertices is an index kind";
    EXPECT_EQ(device.prepared, (std::vector<uint32_t>{262144, 2048}));

    ReleaseFrameTempGeometryBuffers();
    ReleaseAllDynamicGeometry(device);
    EXPECT_EQ(device.scratchDestroyed, 3);
    EXPECT_EQ(device.deleted, 3);
    // With the pools emptied, this request has to make a new buffer instead of finding one that
    // was deleted.
    const GeometryBufferRef afterwards = AllocateTempGeometryBuffer(device, kGeometryBufferIndex, 1);
    EXPECT_EQ(afterwards.buffer, device.buffers.back().get()) << "pools emptied";
    ReleaseFrameTempGeometryBuffers();
    // Empties the pools again so that no buffer of this local device stays in them.
    ReleaseAllDynamicGeometry(device);
}

namespace
{
struct TempRequest
{
    uint64_t size;
    uint32_t usageFlags, stride;
};
std::vector<TempRequest> s_TempRequests;
std::vector<GfxBuffer*> s_TempReturned;
// One element per request, picked by the number of requests so far, which limits a run to eight
// requests.
GfxBuffer s_TempBuffers[8];

GfxBuffer* LendTempBuffer(uint64_t size, uint32_t usageFlags, uint32_t stride)
{
    s_TempRequests.push_back(TempRequest{size, usageFlags, stride});
    // The request was added just above, so the first call returns element 0, and each later
    // request gets a buffer of its own.
    return &s_TempBuffers[s_TempRequests.size() - 1];
}
void TakeBackTempBuffer(GfxBuffer* buffer)
{
    s_TempReturned.push_back(buffer);
}
}

TEST(DynamicVBOScratch, WithoutScratchMemoryTemporaryBuffersAreTheRenderBufferManagers)
{
    BufferDevice device(kGfxRendererOpenGLES3x);
    device.recording = false;
    // A reference to shared slots, so what is set here stays in force until it is set back at the
    // end of the test.
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    {
        GfxLogCapture log;
        // With no manager installed the request fails with a null buffer and one message instead
        // of a crash.
        EXPECT_EQ(AllocateTempGeometryBuffer(device, kGeometryBufferVertex, 16).buffer, nullptr);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("Temporary geometry buffers need the render-buffer manager, which is not installed"), std::string::npos);
    }
    slots.getTempBuffer = &LendTempBuffer;
    slots.releaseTempBuffer = &TakeBackTempBuffer;
    struct Case
    {
        uint32_t kind;
        uint64_t size, rounded;
        uint32_t target;
    };
    // A size that already is a multiple stays as it is, one byte more takes the next step, and
    // zero stays zero. Kind 0 is handled as an index kind, like any other that is not the vertex
    // kind.
    const Case cases[] = {
        {kGeometryBufferVertex, 1, 65536, kGfxBufferTargetVertex},
        {kGeometryBufferVertex, 65536, 65536, kGfxBufferTargetVertex},
        {kGeometryBufferVertex, 65537, 131072, kGfxBufferTargetVertex},
        {kGeometryBufferIndex, 1, 2048, kGfxBufferTargetIndex},
        {kGeometryBufferIndex, 2049, 4096, kGfxBufferTargetIndex},
        {0, 0, 0, kGfxBufferTargetIndex},
    };
    std::vector<GfxBuffer*> lent;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const GeometryBufferRef ref = AllocateTempGeometryBuffer(device, c.kind, c.size);
        ASSERT_EQ(ref.buffer, &s_TempBuffers[lent.size()]);
        EXPECT_EQ(ref.scratch, nullptr);
        EXPECT_EQ(ref.mapped, nullptr) << "the caller maps it";
        EXPECT_EQ(s_TempRequests.back().size, c.rounded);
        EXPECT_EQ(s_TempRequests.back().usageFlags, c.target);
        lent.push_back(ref.buffer);
    }
    EXPECT_TRUE(s_TempReturned.empty());
    ReleaseFrameTempGeometryBuffers();
    // The comparison covers the order as well: the buffers go back in the order in which they were
    // lent.
    EXPECT_EQ(s_TempReturned, lent);
    ReleaseFrameTempGeometryBuffers();
    EXPECT_EQ(s_TempReturned.size(), lent.size()) << "each goes back once";
    EXPECT_TRUE(device.buffers.empty()) << "nothing made by the device itself";
    slots.getTempBuffer = nullptr;
    slots.releaseTempBuffer = nullptr;
}

// Buffers and their preparations are 32-bit sized: more is refused before
// anything is made or prepared, as is a temporary size whose rounding would
// wrap.
TEST(DynamicVBOScratch, GeometryOfMoreThan4GiBIsRefused)
{
    ScratchDevice scratch;
    BufferDevice plain;
    for (BufferDevice* device : {static_cast<BufferDevice*>(&scratch), &plain})
    {
        device->recording = false;
        GfxLogCapture log;
        DynamicVBO& vbo = device->GetDynamicVBO();
        DynamicVBOChunk chunk;
        // 2 * 0x80000001 is 4 GiB and 2 bytes; cut to 32 bits it would look like a request for 2
        // bytes.
        EXPECT_FALSE(vbo.GetChunk(2, 0x80000001u, 0, kPrimitiveTriangles, chunk));
        EXPECT_EQ(chunk.vertexPointer, nullptr);
        // The same for indices: 4 * 0x40000001 is 4 GiB and 4 bytes.
        EXPECT_FALSE(vbo.GetChunkImpl(24, 0, 4, 0x40000001u, kPrimitiveTriangles, chunk));
        EXPECT_EQ(chunk.indexPointer, nullptr);
        EXPECT_TRUE(device->buffers.empty());
        ASSERT_EQ(log.messages.size(), 2u);
        for (const std::string& message : log.messages)
            EXPECT_NE(message.find("Dynamic geometry of more than 4 GiB was asked for"), std::string::npos);
        vbo.ReleaseThreadBuffers();
    }
    EXPECT_TRUE(scratch.prepared.empty());

    GfxLogCapture log;
    // The first size is too large as it stands. UINT32_MAX still fits in 32 bits but rounds up to
    // 4 GiB, which does not. UINT64_MAX - 1 would wrap around to a small number when rounded.
    for (const uint64_t size : {uint64_t(UINT32_MAX) + 1, uint64_t(UINT32_MAX), UINT64_MAX - 1})
        EXPECT_EQ(AllocateTempGeometryBuffer(scratch, kGeometryBufferVertex, size).buffer, nullptr) << size;
    EXPECT_TRUE(scratch.buffers.empty());
    EXPECT_EQ(log.messages.size(), 3u);
    ReleaseFrameTempGeometryBuffers();
}
