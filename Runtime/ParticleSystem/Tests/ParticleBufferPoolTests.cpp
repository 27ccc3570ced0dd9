// The particle geometry buffer pool on the recording device: the first
// frame's buffers mapped at its end, growth in size by powers of 1.5 and in
// number by requests that found every entry taken, the devices it refuses,
// and acquisitions waiting while the end of the frame replaces buffers.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/ParticleSystem/ParticleBufferPool.h"

namespace ParticleBufferPoolTestsFile
{
// Replaces the pool's built-in device test, which turns the recording device away. It still
// refuses one renderer, Metal, so that a refusal can be tested as well.
bool AnyButScratchRenderers(GfxDevice& device) { return device.GetRenderer() != kGfxRendererMetal; }

// Each test gets its own device and pool. The device is declared first, so it outlives the pool,
// and the destructor releases the pool's buffers while both still exist.
struct PoolOnDevice
{
    GeometryTestDevice device;
    ParticleBufferPool pool;
    explicit PoolOnDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : device(renderer) { pool.SetDeviceTest(&AnyButScratchRenderers); }
    ~PoolOnDevice() { pool.ReleaseAll(device); }
    // Runs both phases of the frame's end back to back. Acquire blocks between phase 0 and phase
    // 1, so a test on one thread must not acquire between them.
    void EndFrame()
    {
        pool.EndOfFrame(device, 0);
        pool.EndOfFrame(device, 1);
    }
    std::size_t LiveBuffers()
    {
        // The device keeps the record of a buffer after its deletion, so buffers.size() counts all
        // buffers ever made and only the deleted flag tells which are left.
        std::size_t n = 0;
        for (auto& b : device.buffers)
            n += b->deleted ? 0 : 1;
        return n;
    }
};

TEST(ParticleBufferPool, FirstFrameMapsAtItsEnd)
{
    PoolOnDevice t;
    // The first request makes the buffers, but nothing is mapped yet, so it returns null. One
    // request for vertices is enough to set up the index pool too.
    EXPECT_EQ(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 1000).buffer);
    ASSERT_TRUE(t.pool.Exists());
    EXPECT_EQ(2u, t.device.buffers.size());
    EXPECT_EQ(32768u, t.device.buffers[0]->desc.size);
    EXPECT_EQ(8192u, t.device.buffers[1]->desc.size);
    t.EndFrame();
    // Asks for the whole 32768 bytes: a request equal to the buffer's size must still fit.
    const GeometryBufferRef a = t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 32768);
    ASSERT_NE(nullptr, a.buffer);
    EXPECT_NE(nullptr, a.mapped);
    EXPECT_EQ(ParticleBufferPool::kVertexPool, a.kind);
    EXPECT_NE(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kIndexPool, 100).buffer);
    // Used this frame: mapped again at its end and served again after.
    t.EndFrame();
    EXPECT_EQ(a.buffer, t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 10).buffer);
}

TEST(ParticleBufferPool, TooLargeARequestGrowsTheBuffers)
{
    PoolOnDevice t;
    t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 1);
    t.EndFrame();
    EXPECT_EQ(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 40000).buffer);
    // 1.5^26 is 37876 with its fraction dropped, too small for 40000, so the target is 1.5^27,
    // 56815. The entry was free and only too small, so the size grows and the desired count stays
    // 1.
    EXPECT_EQ(56815u, t.pool.GetTargetSize(ParticleBufferPool::kVertexPool));
    EXPECT_EQ(1u, t.pool.GetDesiredCount(ParticleBufferPool::kVertexPool));
    t.EndFrame();
    ASSERT_EQ(1u, t.pool.GetEntryCount(ParticleBufferPool::kVertexPool));
    EXPECT_EQ(56815u, t.pool.GetEntry(ParticleBufferPool::kVertexPool, 0).size);
    // The old buffer goes at the next end of the frame, not in this one.
    EXPECT_EQ(1u, t.pool.GetDeletionQueueSize());
    EXPECT_NE(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 40000).buffer);
    // Taken before the second end of the frame, so the difference shows that exactly one buffer,
    // the replaced one, is deleted there.
    const std::int32_t deletes = t.device.deletes;
    t.EndFrame();
    EXPECT_EQ(deletes + 1, t.device.deletes);
    EXPECT_EQ(0u, t.pool.GetDeletionQueueSize());

    struct Case
    {
        std::uint32_t bytes, target;
    };
    // 100 lies above 1.5^11 = 86 and so gets 1.5^12 = 129. For 2 the power is 2.25, cut to 2,
    // which still holds the request.
    for (const Case& c : {Case{40000, 56815}, Case{32769, 37876}, Case{2, 2}, Case{100, 129}})
        EXPECT_EQ(c.target, ParticleBufferPool::GrowthTarget(c.bytes)) << c.bytes;
}

TEST(ParticleBufferPool, SecondRequestOfAFrameAddsAnEntry)
{
    PoolOnDevice t;
    t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 1);
    t.EndFrame();
    EXPECT_NE(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 500).buffer);
    // 500 bytes would fit, but the single entry is already taken in this frame. The request fails
    // and raises the desired count; the entry itself is added at the end of the frame.
    EXPECT_EQ(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 500).buffer);
    EXPECT_EQ(2u, t.pool.GetDesiredCount(ParticleBufferPool::kVertexPool));
    t.EndFrame();
    EXPECT_EQ(2u, t.pool.GetEntryCount(ParticleBufferPool::kVertexPool));
    const GfxBuffer* a = t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 500).buffer;
    const GfxBuffer* b = t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 500).buffer;
    EXPECT_NE(nullptr, a);
    EXPECT_NE(nullptr, b);
    EXPECT_NE(a, b);
}

TEST(ParticleBufferPool, RefusedDevicesMakeNothing)
{
    {
        PoolOnDevice metal(kGfxRendererMetal);
        // Two frames are needed: the first request returns null on an accepted device too, so only
        // the second one shows the refusal.
        for (int frame = 0; frame < 2; ++frame)
        {
            EXPECT_EQ(nullptr, metal.pool.Acquire(metal.device, ParticleBufferPool::kVertexPool, 10).buffer);
            metal.EndFrame();
        }
        EXPECT_FALSE(metal.pool.Exists());
        EXPECT_TRUE(metal.device.buffers.empty());
    }
    // The built-in test: only the threaded front end is served.
    GeometryTestDevice direct;
    EXPECT_FALSE(ParticleBufferPool::ServesDevice(direct));
    // No SetDeviceTest here, so Acquire goes by the built-in test.
    ParticleBufferPool pool;
    EXPECT_EQ(nullptr, pool.Acquire(direct, ParticleBufferPool::kVertexPool, 10).buffer);
    EXPECT_FALSE(pool.Exists());
}

// The built-in test on the threaded front end itself: served while it
// waits for the render thread when a frame begins, refused once it waits
// when a frame ends, and refused for Metal.
TEST(ParticleBufferPool, TheFrontEndIsServedOnlyWhileItWaitsWhenAFrameBegins)
{
    const auto make = [](GfxDeviceRenderer renderer) {
        void* memory = AllocateWithLabel(sizeof(GfxDeviceClient), kMemGfxDevice, 32);
        return new (memory) GfxDeviceClient(renderer, kMemGfxDevice, 0, 1u << 16);
    };
    // The client was built by placement new, so its destructor is run by hand and the memory goes
    // back under the label it was taken with.
    const auto destroy = [](GfxDeviceClient* client) {
        client->~GfxDeviceClient();
        FreeWithLabel(client, kMemGfxDevice);
    };
    GfxDeviceClient* client = make(kGfxRendererOpenGLES3x);
    EXPECT_EQ(GfxDeviceClient::kFrameWaitAtBegin, client->GetFrameWaitMode());
    EXPECT_TRUE(ParticleBufferPool::ServesDevice(*client));
    client->SetFrameWaitMode(GfxDeviceClient::kFrameWaitAtEnd);
    EXPECT_FALSE(ParticleBufferPool::ServesDevice(*client));
    ParticleBufferPool pool;
    EXPECT_EQ(nullptr, pool.Acquire(*client, ParticleBufferPool::kVertexPool, 10).buffer);
    EXPECT_FALSE(pool.Exists());
    destroy(client);
    GfxDeviceClient* metal = make(kGfxRendererMetal);
    EXPECT_FALSE(ParticleBufferPool::ServesDevice(*metal));
    destroy(metal);
}

// Another device's frame end leaves the pools alone; a request from
// another device forgets the old device's buffers and makes new ones.
TEST(ParticleBufferPool, BuffersBelongToTheDeviceThatMadeThem)
{
    PoolOnDevice t;
    t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 1);
    GeometryTestDevice other;
    t.pool.EndOfFrame(other, 0);
    t.pool.EndOfFrame(other, 1);
    EXPECT_EQ(nullptr, t.pool.GetEntry(ParticleBufferPool::kVertexPool, 0).mapped);
    t.EndFrame();
    EXPECT_NE(nullptr, t.pool.GetEntry(ParticleBufferPool::kVertexPool, 0).mapped);
    // Null because the new device's buffers are not mapped before a frame end of that device.
    EXPECT_EQ(nullptr, t.pool.Acquire(other, ParticleBufferPool::kVertexPool, 1).buffer);
    EXPECT_EQ(2u, other.buffers.size());
    EXPECT_EQ(nullptr, t.pool.GetEntry(ParticleBufferPool::kVertexPool, 0).mapped);
    // The pool now holds buffers of other, which is destroyed before t, so they are released here.
    // The destructor of t then calls ReleaseAll on an empty pool.
    t.pool.ReleaseAll(other);
    EXPECT_FALSE(t.pool.Exists());
}

TEST(ParticleBufferPool, ReleaseUnmapsAndDeletesEverything)
{
    PoolOnDevice t;
    t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 1);
    t.EndFrame();
    // Larger than the buffer, so the next end of the frame replaces it and queues the old one.
    // ReleaseAll then has a buffer in use by the pool and a queued one to delete.
    t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 100000);
    t.EndFrame();
    t.pool.ReleaseAll(t.device);
    EXPECT_FALSE(t.pool.Exists());
    EXPECT_EQ(0u, t.LiveBuffers());
    // A released pool can be used again: it starts over, and its first request returns null as
    // before.
    EXPECT_EQ(nullptr, t.pool.Acquire(t.device, ParticleBufferPool::kIndexPool, 10).buffer);
}

TEST(ParticleBufferPool, AcquisitionsWaitForTheEndOfTheFrame)
{
    PoolOnDevice t;
    t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 1);
    t.EndFrame();
    // Only phase 0 is run, which leaves the pool in the middle of the frame's end.
    t.pool.EndOfFrame(t.device, 0);
    std::atomic<bool> done{false};
    GfxBuffer* got = nullptr;
    std::thread acquirer([&] {
        got = t.pool.Acquire(t.device, ParticleBufferPool::kVertexPool, 10).buffer;
        done = true;
    });
    // Gives an acquisition that fails to wait the time to finish and be noticed. If the thread is
    // merely slow to start, done is still false and the check holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    t.pool.EndOfFrame(t.device, 1);
    // got is a plain pointer, so it is read only after the join, which orders the thread's write
    // before the read.
    acquirer.join();
    EXPECT_TRUE(done.load());
    EXPECT_NE(nullptr, got);
}
} // namespace ParticleBufferPoolTestsFile
