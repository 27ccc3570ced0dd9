/*
 * Checks how ThreadedDynamicVBO passes chunks of dynamic geometry from a client to the real
 * device. While its serialize flag is set, a chunk is recorded as upload and draw commands, which
 * Replay decodes and runs against the real device as a render thread would. While the flag is
 * clear, the chunk goes to the real device directly and the stream stays empty. The client device
 * must not draw in either case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace ThreadedDynamicVBOTestsFile
{
// The real device: memory buffers, and a valid state that tests can take away.
class RealDevice : public GeometryTestDevice
{
public:
    // Cleared by a test to play a lost device; the memory buffers behind it stay as they are.
    bool valid = true;
    bool IsValidState() override { return valid; }
};

// The client's side as the threaded client holds it: its serialize flag and
// its command stream, recorded into a growable buffer; the "render thread"
// replays what was recorded against the real device.
class ThreadedDynamicVBOTest : public testing::Test
{
protected:
    ThreadedDynamicVBOTest() : stream(&recorded), vbo(client, real, serialize, stream) {}

    // Runs everything recorded since the last replay and returns the command ids in order; an
    // empty stream gives an empty list.
    std::vector<uint32_t> Replay()
    {
        std::vector<uint32_t> ids;
        const uint32_t size = recorded.GetCurrentSize();
        if (size == 0)
            return ids;
        // The reader works on a copy of the bytes, apart from the buffer that the client side goes
        // on writing.
        std::vector<uint8_t> bytes(recorded.GetReadDataPointer(), recorded.GetReadDataPointer() + size);
        ThreadedStreamBuffer reader(bytes.data(), size);
        while (reader.GetReaderPosition() < size)
        {
            // A command is its id followed by its payload. The matching Execute function has to
            // read exactly that payload, or the next id would be taken from the wrong bytes.
            const uint32_t id = reader.ReadValueType<uint32_t>();
            ids.push_back(id);
            if (id == kGfxCommandDynamicChunkUpload)
                ThreadedDynamicVBO::ExecuteChunkUpload(real, reader);
            else if (id == kGfxCommandDynamicChunkDraw)
                ThreadedDynamicVBO::ExecuteChunkDraw(real, reader);
            else if (id == kGfxCommandDynamicBufferRelease)
                ThreadedDynamicVBO::ExecuteBufferRelease(real);
            else
                ADD_FAILURE() << "unknown command " << id;
            reader.ReadReleaseData();
        }
        // Starts the buffer over, so that the next replay returns new commands alone.
        recorded.ResetWriting();
        return ids;
    }

    // Takes a chunk, writes vertex v as v*10 in every byte pair, releases it.
    void Chunk(uint32_t vertices, uint32_t indices, uint32_t writtenVertices, uint32_t writtenIndices)
    {
        DynamicVBOChunk chunk;
        ASSERT_TRUE(vbo.GetChunk(8, vertices, indices, 0, chunk));
        EXPECT_EQ(chunk.vertexPointer != nullptr, vertices != 0);
        EXPECT_EQ(chunk.indexPointer != nullptr, indices != 0);
        // Vertex v is eight bytes of v + 1, so vertex 2 reads 3 throughout. The indices run
        // downwards: 6 of them give 5, 4, 3, 2, 1, 0.
        for (uint32_t v = 0; v < vertices; ++v)
            std::memset(chunk.vertexPointer + 8 * v, int(v + 1), 8);
        for (uint32_t i = 0; i < indices; ++i)
            chunk.indexPointer[i] = uint16_t(indices - 1 - i);
        // The written counts may be lower than the counts taken, which is how tests leave a chunk
        // incomplete.
        vbo.ReleaseChunk(writtenVertices, writtenIndices);
    }

    // Members are constructed in this order, and vbo comes last because it is given the others.
    // Changing serialize later takes effect on the vbo.
    GeometryTestDevice client;
    RealDevice real;
    bool serialize = true;
    ThreadedStreamBuffer recorded{ThreadedStreamBuffer::kModeGrowable, 0, kMemTempAlloc};
    ThreadedStreamBuffer* stream;
    ThreadedDynamicVBO vbo;
};

TEST_F(ThreadedDynamicVBOTest, AChunkWithoutIndicesUploadsItsVerticesAndDrawsOnTheRealDevice)
{
    Chunk(3, 0, 3, 0);
    vbo.DrawChunk(nullptr);
    // The ids are spelled as numbers, so renumbering a command fails here even if both sides of
    // the stream agree.
    EXPECT_EQ(Replay(), (std::vector<uint32_t>{10133, 10134}));
    ASSERT_EQ(real.draws.size(), 1u);
    const GeometryTestDevice::Draw& draw = real.draws[0];
    EXPECT_EQ(draw.indexBuffer, nullptr);
    EXPECT_EQ(draw.ranges[0].vertexCount, 3u);
    EXPECT_EQ(real.VertexOf(draw, 0)[0], 1);
    EXPECT_EQ(real.VertexOf(draw, 2)[7], 3);
    EXPECT_TRUE(client.draws.empty());

    Chunk(4, 6, 4, 6);
    vbo.DrawChunk(nullptr);
    EXPECT_EQ(Replay(), (std::vector<uint32_t>{10133, 10134}));
    ASSERT_EQ(real.draws.size(), 2u);
    EXPECT_EQ(real.IndicesOf(real.draws[1]), (std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
}

// A chunk that took index memory needs indices, and every chunk needs vertices; otherwise neither
// the upload nor the draw may enter the stream.
TEST_F(ThreadedDynamicVBOTest, ChunksMissingVerticesOrTheirIndicesSendNothing)
{
    struct Case
    {
        const char* what;
        uint32_t vertices, indices, writtenVertices, writtenIndices;
    };
    const Case cases[] = {
        {"index memory taken, no indices written", 4, 6, 4, 0},
        {"no vertices written", 4, 0, 0, 0},
        {"no vertices written with indices", 4, 6, 0, 6},
    };
    for (const Case& c : cases)
    {
        Chunk(c.vertices, c.indices, c.writtenVertices, c.writtenIndices);
        vbo.DrawChunk(nullptr);
        EXPECT_EQ(recorded.GetCurrentSize(), 0u) << c.what;
    }
    EXPECT_TRUE(real.draws.empty());
}

// The 600 vertices put 4800 bytes into the stream. An upload that skipped reading them would leave
// the following ids to be read out of vertex data, so the payload is consumed even when the device
// cannot use it.
TEST_F(ThreadedDynamicVBOTest, ADeviceNotInAValidStateConsumesTheBytesAndDrawsNothing)
{
    real.valid = false;
    Chunk(600, 0, 600, 0);
    vbo.DrawChunk(nullptr);
    vbo.ReleaseThreadBuffers();
    EXPECT_EQ(Replay(), (std::vector<uint32_t>{10133, 10134, 10135})) << "the stream stays in step";
    EXPECT_TRUE(real.draws.empty());
    // The same vbo draws again once the device is valid, without being made anew.
    real.valid = true;
    Chunk(2, 0, 2, 0);
    vbo.DrawChunk(nullptr);
    EXPECT_EQ(Replay(), (std::vector<uint32_t>{10133, 10134}));
    EXPECT_EQ(real.draws.size(), 1u);
}

// With the flag cleared, taking, drawing and releasing leave no command behind, and the draw has
// already reached the real device without a replay.
TEST_F(ThreadedDynamicVBOTest, WithoutSerializingTheRealDynamicGeometryIsUsedDirectly)
{
    serialize = false;
    Chunk(3, 3, 3, 3);
    vbo.DrawChunk(nullptr);
    vbo.ReleaseThreadBuffers();
    EXPECT_EQ(recorded.GetCurrentSize(), 0u);
    ASSERT_EQ(real.draws.size(), 1u);
    EXPECT_EQ(real.IndicesOf(real.draws[0]), (std::vector<uint32_t>{2, 1, 0}));
}

// Makes InstallDynamicVBO public, so that the test can put the threaded geometry into a device
// itself.
class Client : public GeometryTestDevice
{
public:
    using GfxDevice::InstallDynamicVBO;
};

TEST(ThreadedDynamicVBOInstall, TheClientAnswersWithItsOwnDynamicGeometry)
{
    bool serialize = false;
    // No stream is needed because serialize stays false, which sends the chunk straight to the
    // real device.
    ThreadedStreamBuffer* stream = nullptr;
    RealDevice real;
    Client client;
    ThreadedDynamicVBO* vbo = new ThreadedDynamicVBO(client, real, serialize, stream);
    client.InstallDynamicVBO(vbo);
    EXPECT_EQ(&client.GetDynamicVBO(), vbo);
    DynamicVBOChunk chunk;
    ASSERT_TRUE(client.GetDynamicVBO().GetChunk(12, 3, 0, 0, chunk));
    client.GetDynamicVBO().ReleaseChunk(3, 0);
    client.GetDynamicVBO().DrawChunk(nullptr);
    EXPECT_EQ(real.draws.size(), 1u) << "not serializing: the real device draws";
    EXPECT_TRUE(client.draws.empty());
}
}
