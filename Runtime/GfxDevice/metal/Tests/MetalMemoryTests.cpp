/*
 * The memory side of the Metal device is tested by moving the shared frame counters by hand:
 * scratch pools, dynamic geometry chunks, the constant buffer pool and the state object caches. A
 * buffer used in one frame may be reused or released only when the completed frame has passed it,
 * so tests advance the current frame and set the completed one to reach each state. Pools that go
 * away hand buffers still in use to a retired list kept by the fixture. Counters and capabilities
 * are global, so tests put back what they change.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include <cstring>

#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferPool.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace MetalMemoryTestsFile
{
    using namespace metaltest;

    class MetalMemory : public MetalDeviceTest
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTest::SetUp();
            MakeShellDevice();
            // The capabilities are global and one test overwrites this flag, so the old value is
            // kept for TearDown.
            m_SavedHeaps = GetGraphicsCaps().metal.hasHeaps;
        }
        void TearDown() override
        {
            GetGraphicsCaps().metal.hasHeaps = m_SavedHeaps;
            // The true argument releases the entries without regard to the frame, and this happens
            // before the base class takes the device down.
            ReleaseRetiredScratchEntries(retired, true);
            MetalDeviceTest::TearDown();
            TriggerEndOfFrameCallbacks();
            TriggerEndOfFrameCallbacks();
        }
        // Advances only the current frame; the completed frame stays put until a test stores it,
        // as if the GPU had not caught up.
        static void NextFrame() { metal::currentFrameIndex.fetch_add(1); }

        // Pools keep a pointer to this list and add to it when destroyed, so it has to outlive the
        // pools that tests create as locals.
        RetiredScratchEntries retired;

    private:
        bool m_SavedHeaps = false;
    };

    TEST_F(MetalMemory, ScratchRangesAreAlignedBumpsOfOneBufferPerFrame)
    {
        MetalScratchBuffer pool(shell.device, &retired, MetalScratchBuffer::kKindDevice, 0x400000u, 16u, 4u);
        MetalScratchRef a, b, c;
        ASSERT_NE(pool.Allocate(100, &a, 64), nullptr);
        ASSERT_NE(pool.Allocate(100, &b, 64), nullptr);
        EXPECT_EQ(a.offset, 0u);
        // The first range ends at 100, and the next multiple of 64 is 128.
        EXPECT_EQ(b.offset, 128u);
        EXPECT_EQ(a.buffer, b.buffer);
        EXPECT_EQ(a.buffer->length(), 0x400000u);
        EXPECT_EQ(a.buffer->label(), "ScratchBuffer0_0");
        NextFrame();
        ASSERT_NE(pool.Allocate(100, &c, 64), nullptr);
        EXPECT_NE(c.buffer, a.buffer) << "the GPU may still read the previous frame's buffer";
        EXPECT_EQ(c.offset, 0u);
        // The buffer of the first frame counts as in flight, as no frame has been completed since.
        EXPECT_EQ(pool.GetInFlightCount(), 1u);
    }

    TEST_F(MetalMemory, ALargeRequestGetsAPowerOfTwoBufferAndAFinishedBufferComesBack)
    {
        MetalScratchBuffer pool(shell.device, &retired, MetalScratchBuffer::kKindDevice, 0x400000u, 16u, 4u);
        MetalScratchRef big, first, reused;
        ASSERT_NE(pool.Allocate(5u << 20, &big, 64), nullptr);
        // 5 MiB does not fit the 4 MiB default, so the size goes up to the next power of two, 8
        // MiB.
        EXPECT_EQ(big.buffer->length(), 8u << 20);
        NextFrame();
        ASSERT_NE(pool.Allocate(16, &first, 16), nullptr);
        // The big buffer's frame is finished once the completed frame is past it.
        metal::completedFrameIndex.store(metal::CurrentFrame());
        NextFrame();
        ASSERT_NE(pool.Allocate(16, &reused, 16), nullptr);
        // Even a 16-byte request takes the finished 8 MiB buffer in preference to creating
        // another.
        EXPECT_EQ(reused.buffer, big.buffer);
        // The counter is shared by the whole process, so it goes back to 0 for the tests that
        // follow.
        metal::completedFrameIndex.store(0);
    }

    TEST_F(MetalMemory, DynamicGeometryChunksHoldTheirBufferUntilTheNextChunk)
    {
        MetalScratchBuffer pool(shell.device, &retired, MetalScratchBuffer::kKindDevice, 4096u, 16u, 4u);
        DynamicVBOScratchChunk first, second;
        {
            // Declared in an inner scope so that it ends before the pool it refers to.
            MetalDynamicVBOScratchMemory memory(pool);
            memory.Allocate(first, 100);
            mtl::Buffer* buffer = static_cast<mtl::Buffer*>(first.buffer);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(first.offset, 0u);
            EXPECT_EQ(first.size, 100u);
            EXPECT_EQ(first.frameIndex, metal::CurrentFrame());
            // Taken while the first chunk holds its buffer, as the base for the two comparisons
            // below.
            const int held = buffer->retainCount();
            memory.Allocate(second, 8);
            EXPECT_EQ(second.buffer, first.buffer);
            EXPECT_EQ(second.offset, 128u) << "chunks are 64-byte aligned";
            // The second chunk comes from the same buffer, and its hold replaces the first one, so
            // the count does not grow.
            EXPECT_EQ(buffer->retainCount(), held);
            NextFrame();
            // A new frame means a new buffer, and moving to it drops the hold on the old one.
            memory.Allocate(second, 8);
            EXPECT_NE(second.buffer, first.buffer);
            EXPECT_EQ(buffer->retainCount(), 1) << "only the pool holds the earlier chunk's buffer";
        }
    }

    TEST_F(MetalMemory, KindFiveUsesTheHeapOnlyWhereHeapsExist)
    {
        for (bool heaps : {false, true})
        {
            SCOPED_TRACE(heaps ? "heaps" : "no heaps");
            // Set before the pool is built, so the pool sees the flag for its whole life.
            GetGraphicsCaps().metal.hasHeaps = heaps;
            MetalScratchBuffer pool(shell.device, &retired, MetalScratchBuffer::kKindHeap, 0x400000u, 1u, 4u);
            pool.SetHeapSize(0x4000000u);
            MetalScratchRef ref;
            pool.Allocate(256, &ref, 64);
            ASSERT_NE(ref.buffer, nullptr);
            EXPECT_EQ(ref.buffer->label(), "ScratchBuffer5_0");
            EXPECT_EQ(ref.buffer->heap() != nullptr, heaps);
            // Heap memory is private to the GPU; without heaps the same kind falls back to a
            // shared buffer.
            EXPECT_EQ(ref.buffer->storageMode(), heaps ? mtl::StorageModePrivate : mtl::StorageModeShared);
            EXPECT_EQ(pool.MarkForAliasing(ref), heaps);
            if (heaps)
            {
                EXPECT_EQ(pool.GetHeap()->label(), "HeapScratchBuffer5");
            }
            // Marking only notes the request. The buffer is checked for being aliasable after the
            // pool's update in a later frame.
            NextFrame();
            pool.FrameUpdate();
            EXPECT_EQ(ref.buffer->isAliasable(), heaps);
        }
    }

    TEST_F(MetalMemory, APoolThatGoesWhileItsBufferIsInUseRetiresItUntilTheFrameIsDone)
    {
        {
            MetalScratchBuffer pool(shell.device, &retired, MetalScratchBuffer::kKindDevice, 4096u, 16u, 4u);
            // The caller may pass no reference; the allocation is here only to leave a buffer in
            // use when the pool ends.
            pool.Allocate(16, nullptr, 16);
        }
        ASSERT_EQ(retired.size(), 1u);
        // The frame of the retired buffer now counts as finished, so the frame number alone can
        // hold back the release.
        metal::completedFrameIndex.store(metal::CurrentFrame() + 1);
        // Stops at a frame ending in 9, so the next one is a multiple of 10: from frame 3 it takes
        // six steps to reach 9.
        while (metal::CurrentFrame() % 10 != 9)
            NextFrame();
        ReleaseRetiredScratchEntries(retired, false);
        EXPECT_EQ(retired.size(), 1u) << "only frames that are multiples of 10 release";
        NextFrame();
        ReleaseRetiredScratchEntries(retired, false);
        EXPECT_TRUE(retired.empty());
        metal::completedFrameIndex.store(0);
    }

    // Stores each binding in order instead of encoding it, so a test can count what BindAll sends.
    struct RecordingBinder : MetalBufferBinder
    {
        struct Bind
        {
            int32_t stage, index;
            mtl::Buffer* buffer;
            uint32_t offset;
        };
        std::vector<Bind> binds;
        void SetBuffer(int32_t stage, int32_t index, mtl::Buffer* buffer, uint32_t offset) override
        {
            binds.push_back({stage, index, buffer, offset});
        }
    };

    TEST_F(MetalMemory, ABoundSetIsCopiedForwardOnlyWhenAWriteChangesIt)
    {
        MetalScratchBuffer scratch(shell.device, &retired, MetalScratchBuffer::kKindDevice, 0x400000u, 16u, 4u);
        MetalConstantBufferPool pool;
        pool.SetScratchBuffer(&scratch);
        // The scratch buffer has to be set first, as the frame's first chunk is taken from it.
        pool.StartFrame();
        // The id is made from the name and the size together.
        const uint64_t a = MetalConstantBufferPool::MakeBufferId(GetPropertyNameId("MetalTestsA"), 16);
        const uint64_t b = MetalConstantBufferPool::MakeBufferId(GetPropertyNameId("MetalTestsB"), 32);
        pool.AddBuffer(a, 16, false, kMetalShaderVertex, 1);
        pool.AddBuffer(b, 32, false, kMetalShaderFragment, 2);
        pool.AddBuffer(a, 16, false, kMetalShaderFragment, 3);
        ASSERT_EQ(pool.GetRecordCount(), 2) << "a shared id is one record with a bind index per stage";
        const float value[4] = {1, 2, 3, 4};
        const float other[4] = {5, 6, 7, 8};
        const int32_t ra = pool.FindBuffer(a);
        EXPECT_TRUE(pool.WriteData(ra, 0, value, 16));
        // The records of 16 and 32 bytes each take up 64, so the set is 128 bytes.
        EXPECT_EQ(pool.GetBlock(0).setSize, 128u) << "each record starts on 64 bytes";
        RecordingBinder binder;
        pool.BindAll(binder);
        // The shared record is bound for both of its stages and the other record once: 2 + 1 = 3.
        ASSERT_EQ(binder.binds.size(), 3u);
        EXPECT_EQ(pool.GetBlock(0).state, MetalConstantBufferPool::kBound);

        // Offset and address are saved before the next writes, because a copy forward moves both.
        const uint32_t boundOffset = pool.GetBlock(0).writeOffset;
        uint8_t* bound = pool.RecordAddress(ra);
        // False reports that the bytes were already there, so a bound set can stay where it is.
        EXPECT_FALSE(pool.WriteData(ra, 0, value, 16));
        EXPECT_EQ(pool.GetBlock(0).writeOffset, boundOffset) << "the same bytes copy nothing";

        EXPECT_TRUE(pool.WriteData(ra, 0, other, 16));
        // The whole set moves on by its size of 128 bytes, not just the 16 bytes that changed.
        EXPECT_EQ(pool.GetBlock(0).writeOffset, boundOffset + 128u);
        EXPECT_EQ(std::memcmp(bound, value, 16), 0) << "the GPU's bytes stay as they were";
        EXPECT_EQ(std::memcmp(pool.RecordAddress(ra), other, 16), 0);
        // The new copy has not been bound yet, so it can take further writes in place.
        EXPECT_EQ(pool.GetBlock(0).state, MetalConstantBufferPool::kWriting);
    }

    TEST_F(MetalMemory, ChunksAreMultiplesOf256KiB)
    {
        MetalScratchBuffer scratch(shell.device, &retired, MetalScratchBuffer::kKindDevice, 0x400000u, 16u, 4u);
        MetalConstantBufferPool pool;
        pool.SetScratchBuffer(&scratch);
        pool.StartFrame();
        EXPECT_EQ(pool.GetBlock(0).capacity, 256u * 1024);
        const uint64_t big = MetalConstantBufferPool::MakeBufferId(GetPropertyNameId("MetalTestsBig"), 300 * 1024);
        pool.AddBuffer(big, 300 * 1024, false, kMetalShaderVertex, 0);
        const uint32_t word = 7;
        EXPECT_TRUE(pool.WriteData(pool.FindBuffer(big), 0, &word, 4));
        // 300 KiB does not fit one 256 KiB unit, so the chunk takes two.
        EXPECT_EQ(pool.GetBlock(0).capacity, 512u * 1024);
        pool.CloseChunks();
        EXPECT_EQ(pool.GetBlock(0).capacity, 0u) << "a commit closes the chunk";
    }

    TEST_F(MetalMemory, TheDevicesStateObjectsAreOneCopyPerDescription)
    {
        GfxDeviceMetal& device = *static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        gfx = &device;
        GfxBlendState blend;
        blend.alphaToMask = 1;
        // Two calls with equal descriptions must return the same pointer, not merely equal
        // objects.
        EXPECT_EQ(device.CreateBlendState(&blend), device.CreateBlendState(&blend));
        EXPECT_EQ(device.CreateBlendState(nullptr), nullptr);
        // Seventeen depth bias values make seventeen different descriptions, enough to fill the
        // raster cache beyond its smaller table.
        for (int32_t i = 0; i < 17; ++i)
        {
            GfxRasterState raster;
            raster.depthBias = i;
            EXPECT_NE(device.CreateRasterState(&raster), nullptr);
        }
        EXPECT_EQ(device.GetStateCaches().raster.GetBucketCount(), 64u);
        // No depth states are created by this test, and that table has half as many buckets as the
        // raster one.
        EXPECT_EQ(device.GetStateCaches().depth.GetBucketCount(), 32u);
    }
}
