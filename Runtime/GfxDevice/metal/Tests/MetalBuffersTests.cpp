/*
 * Creates buffers through the device, writes, copies and reads them, and then looks into the
 * BufferMetal record behind each handle to see which storage it ended up with. The fixture makes a
 * device for each test, keeps a list of the buffers a test made and deletes them before the base
 * fixture tears down. The cases cover the size limits, renaming of a range still in use, the
 * counter word in front of compute data, scratch ranges, reading what the GPU wrote and a buffer
 * that outlives its device.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include <cstdio>
#include <cstring>
#include <numeric>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"

namespace MetalBuffersTestsFile
{
    using namespace metaltest;

    class MetalBuffers : public MetalDeviceTest
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTest::SetUp();
            MakeDevice();
        }
        void TearDown() override
        {
            // Runs before the base TearDown because the deletes need the device. A buffer that a
            // test has deleted itself must be off the list by now, or it would be deleted twice.
            for (GfxBuffer* b : m_Buffers)
                gfx->DeleteBuffer(b);
            MetalDeviceTest::TearDown();
        }

        // The handle goes on the list right after creation, so TearDown deletes it even if a later
        // expectation fails. The size is passed on unchanged, which lets a test ask for 0, and
        // tests also pass null data.
        BufferMetal& Make(uint32_t size, uint32_t target, uint32_t usage, const void* data)
        {
            GfxBufferDesc desc;
            desc.size = size;
            desc.target = target;
            desc.usage = usage;
            GfxBuffer* b = gfx->CreateBuffer(&desc);
            m_Buffers.push_back(b);
            gfx->UpdateBuffer(b, data, 0);
            return *AsBufferMetal(b);
        }
        GfxBuffer* Of(BufferMetal& b) { return reinterpret_cast<GfxBuffer*>(&b); }
        // The buffer must be on the list, since erasing end() is undefined. Only the address is
        // compared; nothing is read from the record.
        void Forget(BufferMetal& b) { m_Buffers.erase(std::find(m_Buffers.begin(), m_Buffers.end(), Of(b))); }

        // Works the address out again at each call, because a rename can change both the buffer
        // and the offset. The position counts from the start of the storage, so in a buffer with a
        // counter the data begins at 4.
        static std::vector<uint8_t> Contents(const BufferMetal& b, uint32_t from, uint32_t count)
        {
            const uint8_t* p = b.storage.contents + b.storage.offset + from;
            return std::vector<uint8_t>(p, p + count);
        }

        // What TearDown deletes. A buffer that does not come from Make has to be added by hand, as
        // the scratch test does.
        std::vector<GfxBuffer*> m_Buffers;
    };

    // The storage takes 32-bit sizes (compute buffers 4 bytes more): larger
    // buffers are refused rather than made short.
    TEST_F(MetalBuffers, BuffersBeyondThe32BitStorageAreRefused)
    {
        GfxLogCapture log;
        GfxBufferDesc desc;
        // 0xFFFFFFFB is 4294967291; with the 4 extra bytes of a compute buffer it comes to
        // 0xFFFFFFFF, the last value 32 bits hold. One byte more would wrap to 0.
        desc.size = 0xFFFFFFFBull;
        GfxBuffer* largest = gfx->CreateBuffer(&desc);
        ASSERT_NE(largest, nullptr);
        gfx->DeleteBuffer(largest);
        desc.size = 0xFFFFFFFCull;
        EXPECT_EQ(gfx->CreateBuffer(&desc), nullptr);
        EXPECT_EQ(log.messages, std::vector<std::string>{
                                    "Metal: cannot create a buffer of 4294967292 bytes; the largest it makes is 4294967291 bytes"});
    }

    TEST_F(MetalBuffers, AWriteIntoABusyRangeRenamesItKeepingTheOldBytesUnlessTheBufferIsStatic)
    {
        std::vector<uint8_t> old(256);
        // Each byte holds its own index, so bytes that a rename copied to the wrong place show up
        // in the comparison.
        std::iota(old.begin(), old.end(), 0);
        const std::vector<uint8_t> fresh(16, 0xEE);
        for (uint32_t usage : {1u, 0u})
        {
            SCOPED_TRACE(usage == 0 ? "static: in place" : "dynamic: renamed");
            BufferMetal& b = Make(256, kGfxBufferTargetVertex, usage, old.data());
            mtl::Buffer* before = b.storage.buffer;
            const uint32_t beforeOffset = b.storage.offset;
            // The GPU has not finished the frame that wrote it.
            ASSERT_GE(b.storage.frameIndex, metal::CompletedFrame());
            uint8_t* p = static_cast<uint8_t*>(gfx->BeginBufferWrite(Of(b), 64, 16));
            ASSERT_NE(p, nullptr);
            std::memcpy(p, fresh.data(), 16);
            gfx->EndBufferWrite(Of(b), 16);
            // Either one may change: the new range can lie in another Metal buffer or elsewhere in
            // the same one.
            const bool moved = b.storage.buffer != before || b.storage.offset != beforeOffset;
            EXPECT_EQ(moved, usage != 0);
            // The caller writes bytes 64 to 79 only. The other 240 must still be there after a
            // rename, although the buffer now lies somewhere else.
            std::vector<uint8_t> expected = old;
            std::copy(fresh.begin(), fresh.end(), expected.begin() + 64);
            EXPECT_EQ(Contents(b, 0, 256), expected);
        }
    }

    TEST_F(MetalBuffers, AComputeBufferCarriesItsCounterBeforeItsDataAndIsFoundByItsId)
    {
        std::vector<uint8_t> data(40, 0x5A);
        // Target 0x40 brings the counter: 4 bytes for it and 40 of data make the 44 expected
        // below.
        BufferMetal& b = Make(40, 0x40, 0, data.data());
        EXPECT_EQ(b.storage.size, 44u);
        EXPECT_EQ(b.storage.buffer->length(), 44u);
        // The upload went to offset 0 of the data, behind the counter, so the counter is still 0
        // and not 0x5A5A5A5A.
        EXPECT_EQ(Contents(b, 0, 4), std::vector<uint8_t>(4, 0));
        EXPECT_EQ(Contents(b, 4, 40), data);
        char name[32];
        std::snprintf(name, sizeof(name), "Compute_%d", (int)b.desc.bufferID);
        EXPECT_EQ(b.storage.buffer->label(), name);
        EXPECT_EQ(metal::FindComputeBuffer(b.desc.bufferID), &b);

        gfx->SetComputeBufferCounterValue(Of(b), 7);
        uint32_t counter = 0;
        std::memcpy(&counter, b.storage.contents + b.storage.offset, 4);
        EXPECT_EQ(counter, 7u);
        uint8_t read[8] = {};
        // Asks for 8 bytes at 36 of 40. Only 4 are left, so read[3] is the last byte copied and
        // read[4] keeps its 0.
        gfx->GetComputeBufferData(Of(b), read, 8, 36);
        EXPECT_EQ(read[3], 0x5A) << "the copy stops at the data's end";
        EXPECT_EQ(read[4], 0);
        gfx->GetComputeBufferData(Of(b), read, 8, 100); // past the data: nothing

        // Taken before the delete, as the record cannot be read afterwards.
        const uint32_t id = b.desc.bufferID;
        gfx->DeleteBuffer(Of(b));
        Forget(b);
        EXPECT_EQ(metal::FindComputeBuffer(id), nullptr);
    }

    // Dynamic geometry buffers own no storage: each preparation puts a fresh
    // 64-byte aligned range of the frame scratch pool behind the buffer, and
    // writes and draws follow it.
    TEST_F(MetalBuffers, AScratchBufferTakesAFreshFrameScratchRangeAtEachPreparation)
    {
        LogLines lines;
        GfxScratchBufferHandle* scratch = nullptr;
        GfxBuffer* buffer = gfx->CreateScratchBuffer(&scratch, 1u << 20, kGfxBufferTargetIndex, 2);
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(scratch, nullptr);
        m_Buffers.push_back(buffer);
        BufferMetal& b = *AsBufferMetal(buffer);
        EXPECT_FALSE(b.ownsStorage);
        EXPECT_FALSE(b.renames);
        EXPECT_EQ(b.storage.buffer, nullptr);
        EXPECT_EQ(b.desc.target, uint32_t(kGfxBufferTargetIndex));
        // The buffer starts without storage on purpose, which must not be reported as a request
        // for size 0.
        EXPECT_EQ(lines.Count("Metal: buffer with 0 size was requested\n"), 0);

        gfx->PrepareScratchBuffer(scratch, buffer, 100);
        ASSERT_NE(b.storage.buffer, nullptr);
        const mtl::Buffer* first = b.storage.buffer;
        const uint32_t firstOffset = b.storage.offset;
        EXPECT_EQ(b.desc.size, 100u);
        EXPECT_EQ(b.buffer, b.storage.buffer) << "draws read the range";
        EXPECT_EQ(b.scratchOffset, firstOffset);
        uint8_t* p = static_cast<uint8_t*>(gfx->BeginBufferWrite(buffer, 0, 100));
        EXPECT_EQ(p, b.storage.contents + firstOffset);
        gfx->EndBufferWrite(buffer, 100);

        gfx->PrepareScratchBuffer(scratch, buffer, 8);
        EXPECT_EQ(b.storage.buffer, first) << "the same frame's pool buffer";
        // The first range of 100 bytes rounds up to 128 at 64-byte alignment, so the second starts
        // 128 bytes further on.
        EXPECT_EQ(b.storage.offset, firstOffset + 128);
        EXPECT_EQ(b.scratchOffset, firstOffset + 128);
        EXPECT_EQ(gfx->MapScratchBuffer(buffer), b.storage.contents + b.storage.offset);
        // The scratch handle is an object apart from the buffer. The list holds only the buffer,
        // so the handle is deleted here.
        DeleteGfxDeviceObject(scratch);
    }

    TEST_F(MetalBuffers, ASizeOfZeroIsReportedOnceAndActsAsOneByte)
    {
        LogLines lines;
        BufferMetal& b = Make(0, kGfxBufferTargetIndex, 0, nullptr);
        // Make both creates and uploads, and the two together may give only one line.
        EXPECT_EQ(lines.Count("Metal: buffer with 0 size was requested\n"), 1);
        ASSERT_NE(b.storage.buffer, nullptr);
        EXPECT_EQ(b.storage.size, 1u);
    }

    TEST_F(MetalBuffers, ReadingDataTheGPUWroteCommitsAndWaitsFirst)
    {
        std::vector<uint8_t> source(32, 0x11), zero(32, 0);
        BufferMetal& from = Make(32, 0x20, 0, source.data());
        BufferMetal& to = Make(32, 0x20, 0, zero.data());
        gfx->CopyBuffer(Of(from), Of(to));
        mtl::CommandBuffer* writer = to.lastWriter;
        ASSERT_NE(writer, nullptr);
        // Held by the test because the read lets go of lastWriter, and the status is asked once
        // more after that.
        writer->retain();
        // So far the copy is only encoded. The read has to commit this command buffer and wait for
        // it, or it would return the uploaded zeros instead of 0x11.
        EXPECT_LT(writer->status(), mtl::CommandBufferStatusCommitted);
        std::vector<uint8_t> read(32, 0);
        gfx->GetComputeBufferData(Of(to), read.data(), 32, 0);
        EXPECT_EQ(writer->status(), mtl::CommandBufferStatusCompleted);
        EXPECT_EQ(read, source);
        EXPECT_EQ(to.lastWriter, nullptr);
        writer->release();
    }

    TEST_F(MetalBuffers, AComputeBufferOutlivingTheDeviceOnlyFreesItsStorage)
    {
        BufferMetal& b = Make(16, 0x20, 0, nullptr);
        const uint32_t id = b.desc.bufferID;
        // Off the list before the device goes, so that TearDown does not hand the record to a
        // device that no longer exists.
        Forget(b);
        DestroyDevice();
        EXPECT_EQ(metal::FindComputeBuffer(id), nullptr) << "the map went with the device";
        BufferMetal* record = &b;
        DeleteGfxDeviceObject(record);
    }
}

namespace MetalBuffersTestsFile
{
    TEST_F(MetalBuffers, ACounterCopiedOnTheGPUIsReadAfterItsCommandBuffer)
    {
        BufferMetal& counted = Make(16, 0x40, 0, nullptr);
        gfx->SetComputeBufferCounterValue(Of(counted), 42);
        std::vector<uint8_t> zero(16, 0);
        BufferMetal& args = Make(16, 0x100, 0, zero.data());
        gfx->CopyComputeBufferCount(Of(counted), Of(args), 8);
        // The count is copied on the GPU, so the target stays marked until a read has waited for
        // the copy; the read below clears the mark.
        EXPECT_TRUE(args.pendingGpuWrite);
        uint32_t read[4] = {};
        gfx->GetComputeBufferData(Of(args), read, 16, 0);
        // Byte offset 8 is the third 32-bit word, hence read[2].
        EXPECT_EQ(read[2], 42u) << "the count lands at the offset within the data";
        EXPECT_EQ(read[0], 0u);
        EXPECT_FALSE(args.pendingGpuWrite);

        // A counter without a hidden word is ignored.
        BufferMetal& plain = Make(16, kGfxBufferTargetVertex, 0, zero.data());
        gfx->SetComputeBufferCounterValue(Of(plain), 7);
        // Writing the counter without looking for its word would put the 7 over the first 4 bytes
        // of data.
        EXPECT_EQ(Contents(plain, 0, 16), zero);
    }
}
