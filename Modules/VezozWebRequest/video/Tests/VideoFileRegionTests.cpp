/*
 * Checks how a clip stored as a region of a larger file is read, from the bottom up.
 * VideoDataFileProvider is tested alone for its clamping, then the pool of read buffers with a
 * timer ticked by hand, and last the loader, which answers resource requests from such a region.
 * Files are filled with a pattern computed from the byte's offset, so any returned byte tells
 * where in the file it came from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/VezozWebRequest/video/Tests/VideoTestOwner.h"
#include "Modules/VezozWebRequest/video/VideoDataProvider.h"
#include "Modules/VezozWebRequest/video/VideoReadBufferPool.h"
#include "Platform/MediaKit/MediaKit.h"

namespace
{
    // A file of `size` bytes where byte i is (i * 7 + 3) mod 251.
    std::string PatternedFile(const char* name, size_t size)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char)((i * 7 + 3) % 251);
        return VideoTestWrite(name, bytes);
    }

    // Must stay the same formula as in PatternedFile(). The pattern repeats every 251 bytes, which
    // does not divide the 4096 and 4 MiB offsets used below, so bytes taken from the wrong block
    // do not match by chance.
    uint8_t PatternAt(uint64_t i) { return (uint8_t)((i * 7 + 3) % 251); }

    TEST(VideoDataFileProvider, InitClampsTheRegionToTheFile)
    {
        const std::string path = PatternedFile("region.bin", 1000);
        struct Case
        {
            // For the 1000-byte file: offset 5000 is pulled back to 1000 and leaves nothing, size
            // 0 means all that follows offset 100, size 2000 is cut to the 900 bytes left, and 50
            // fits as it is.
            uint64_t offset, size, wantOffset, wantSize;
        } cases[] = {{5000, 10, 1000, 0}, {100, 0, 100, 900}, {100, 2000, 100, 900}, {100, 50, 100, 50}};
        for (const Case& c : cases)
        {
            VideoDataFileProvider p;
            ASSERT_TRUE(p.Init(path.c_str(), c.offset, c.size));
            EXPECT_EQ(p.GetOffset(), c.wantOffset);
            EXPECT_EQ(p.GetSize(), c.wantSize);
            EXPECT_EQ(p.GetPosition(), 0u);
        }
        // After a failed Init() the provider must still answer calls: size 0, no bytes read, and
        // Seek() returning false.
        VideoDataFileProvider missing;
        EXPECT_FALSE(missing.Init((VideoTestFolder() + "/absent.bin").c_str(), 0, 0));
        EXPECT_EQ(missing.GetSize(), 0u);
        char b;
        EXPECT_EQ(missing.ReadAt(0, 1, &b), 0u);
        EXPECT_FALSE(missing.Seek(0));
    }

    TEST(VideoDataFileProvider, ReadsStayInsideTheClip)
    {
        const std::string path = PatternedFile("reads.bin", 1000);
        VideoDataFileProvider p;
        ASSERT_TRUE(p.Init(path.c_str(), 100, 200));
        std::vector<uint8_t> buffer(500);
        // Position 200 equals the region's size, so it is already past the last byte, although the
        // file itself goes on.
        EXPECT_EQ(p.ReadAt(200, 10, buffer.data()), 0u);
        // Only 50 of the 500 bytes lie inside the region. Region position 150 is file offset 250,
        // so the bytes come from 250 to 299.
        EXPECT_EQ(p.ReadAt(150, 500, buffer.data()), 50u);
        EXPECT_EQ(buffer[0], PatternAt(250));
        EXPECT_EQ(buffer[49], PatternAt(299));
        EXPECT_TRUE(p.Seek(190));
        EXPECT_EQ(p.GetPosition(), 190u);
        EXPECT_EQ(p.Read(100, buffer.data()), 10u);
        EXPECT_EQ(buffer[0], PatternAt(290));
        // A seek beyond the end succeeds but stops at the region's size, 200.
        EXPECT_TRUE(p.Seek(5000));
        EXPECT_EQ(p.GetPosition(), 200u);
    }

    TEST(VideoReadBufferPool, SizesFallInPowerOfTwoClasses)
    {
        struct Case
        {
            uint32_t size;
            // Class n holds buffers of 128 KiB shifted left by n, and a size takes the smallest
            // class that fits: one byte over 128 KiB moves to class 1, 4 MiB is 128 KiB x 32 and
            // so class 5, 16 MiB is class 7.
            int sizeClass;
        } cases[] = {{1, 0}, {128 * 1024, 0}, {128 * 1024 + 1, 1}, {4u << 20, 5}, {16u << 20, 7}};
        for (const Case& c : cases)
            EXPECT_EQ(VideoReadBufferPool::SizeClassOf(c.size), c.sizeClass) << c.size;
        EXPECT_EQ(VideoReadBufferPool::ClassBufferSize(1), 256u * 1024u);
        // No bytes, no buffer: a zero-length request never reaches a class.
        EXPECT_EQ(VideoReadBufferPool::Acquire(0), nullptr);
    }

    // The pool is reached through static calls and so is shared by all tests. Emptying it before
    // and after keeps one test's idle buffers out of the next one's counts, and manual timers make
    // idle time pass only when a test ticks.
    class VideoPoolTimerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            VideoReadBufferPool::Destroy();
            mediakit::SetManualTimers(true);
        }
        void TearDown() override
        {
            VideoReadBufferPool::Destroy();
            mediakit::SetManualTimers(false);
        }
    };

    TEST_F(VideoPoolTimerTest, TheLastReleasedBufferIsLentFirst)
    {
        void* a = VideoReadBufferPool::Acquire(1000);
        void* b = VideoReadBufferPool::Acquire(1000);
        VideoReadBufferPool::Release(a, 1000);
        VideoReadBufferPool::Release(b, 1000);
        // Both sizes asked here, 128 KiB and 5, belong to class 0 like the 1000 released above, so
        // the same two buffers come back, the last released first.
        EXPECT_EQ(VideoReadBufferPool::Acquire(128 * 1024), b);
        EXPECT_EQ(VideoReadBufferPool::Acquire(5), a);
        // Buffers on loan are not counted, only idle ones.
        EXPECT_EQ(VideoReadBufferPool::PooledCount(), 0);
        VideoReadBufferPool::Release(a, 1000);
        VideoReadBufferPool::Release(b, 1000);
    }

    TEST_F(VideoPoolTimerTest, ALoneIdleBufferGoesOnTheEleventhTickAndTheTimerStops)
    {
        // Acquired and released at once, so exactly one idle buffer is left to age.
        VideoReadBufferPool::Release(VideoReadBufferPool::Acquire(1), 1);
        EXPECT_TRUE(VideoReadBufferPool::IsTimerRunning());
        for (int tick = 1; tick <= 10; ++tick)
        {
            mediakit::TickManualTimers();
            EXPECT_EQ(VideoReadBufferPool::PooledCount(), 1) << tick;
        }
        // Ten ticks keep the buffer and the eleventh frees it. With the pool empty the timer must
        // go too, so that nothing keeps ticking for no buffers.
        mediakit::TickManualTimers();
        EXPECT_EQ(VideoReadBufferPool::PooledCount(), 0);
        EXPECT_FALSE(VideoReadBufferPool::IsTimerRunning());
        EXPECT_EQ(mediakit::LiveManualTimerCount(), 0);
    }

    TEST_F(VideoPoolTimerTest, TwelveBuffersOfOneClassStartToGoAtTheThirdTick)
    {
        // All twelve are taken before any is released; releasing in the first loop would lend the
        // same buffer again each time. 300000 bytes exceed 256 KiB and fit 512 KiB, hence class 2.
        std::vector<void*> buffers;
        for (int i = 0; i < 12; ++i)
            buffers.push_back(VideoReadBufferPool::Acquire(300000));
        for (void* b : buffers)
            VideoReadBufferPool::Release(b, 300000);
        mediakit::TickManualTimers();
        mediakit::TickManualTimers();
        EXPECT_EQ(VideoReadBufferPool::PooledCountOfClass(2), 12);
        // A crowded class shrinks much sooner than a lone buffer, which lasts until its eleventh
        // tick.
        mediakit::TickManualTimers();
        EXPECT_LT(VideoReadBufferPool::PooledCountOfClass(2), 12);
        for (int i = 0; i < 20; ++i)
            mediakit::TickManualTimers();
        EXPECT_EQ(VideoReadBufferPool::PooledCount(), 0);
        EXPECT_FALSE(VideoReadBufferPool::IsTimerRunning());
    }

    class VideoRegionLoaderTest : public VideoLoaderTest
    {
    };

    TEST_F(VideoRegionLoaderTest, ALongRequestIsServedUpToTheCapAndTheBytesMatchTheRegion)
    {
        const uint64_t offset = 4096;
        // The 1000 bytes after the region are real data, so a read that ran past the region's end
        // would return them and be noticed.
        const std::string path = PatternedFile("big.bin", offset + (20u << 20) + 1000);
        VideoTestOwner owner;
        ASSERT_TRUE(owner.loader.OpenWithFile(core::string(path.c_str()), offset, 20u << 20));
        ASSERT_EQ(owner.loader.GetReadChunkSize(), 0u);
        const std::string url = "raruzidazu://" + path;

        mediakit::LoadingRequest info(url, true, false, 0, 0);
        EXPECT_TRUE(owner.loader.ShouldWaitForLoadingOfRequestedResource(info));
        EXPECT_EQ(info.ContentInformation()->contentType, "public.mpeg-4");
        EXPECT_EQ(info.ContentInformation()->contentLength, 20u << 20);
        EXPECT_TRUE(info.ContentInformation()->byteRangeAccessSupported);

        // 20 MiB are asked for, but one call serves two blocks of 4 MiB and then finishes the
        // request, although 12 MiB are still missing.
        mediakit::LoadingRequest first(url, false, true, 0, 20u << 20);
        EXPECT_TRUE(owner.loader.ShouldWaitForLoadingOfRequestedResource(first));
        ASSERT_EQ(first.Responses().size(), 2u);
        EXPECT_EQ(first.Responses()[0]->Length(), 4u << 20);
        EXPECT_EQ(first.Responses()[1]->Length(), 4u << 20);
        EXPECT_TRUE(first.IsFinished());
        const uint8_t* bytes = static_cast<const uint8_t*>(first.Responses()[1]->Bytes());
        bool same = true;
        // Looks at about a thousand bytes spread over the block instead of all four million. The
        // second response starts 4 MiB into the region, which itself starts 4096 bytes into the
        // file.
        for (uint64_t i = 0; i < (4u << 20) && same; i += 4099)
            same = bytes[i] == PatternAt(offset + (4u << 20) + i);
        EXPECT_TRUE(same);

        // Across the clip's end the read is cut there; the next read finds
        // nothing, so the request stays unfinished.
        mediakit::LoadingRequest tail(url, false, true, (20u << 20) - 10, 100);
        EXPECT_FALSE(owner.loader.ShouldWaitForLoadingOfRequestedResource(tail));
        EXPECT_FALSE(tail.IsFinished());
        ASSERT_EQ(tail.Responses().size(), 1u);
        EXPECT_EQ(tail.Responses()[0]->Length(), 10u);
        // Index 9 is the tenth and last byte served, and so the last byte of the region.
        EXPECT_EQ(static_cast<const uint8_t*>(tail.Responses()[0]->Bytes())[9], PatternAt(offset + (20u << 20) - 1));

        // A read that returns nothing answers NO; another scheme is not ours.
        mediakit::LoadingRequest beyond(url, false, true, 20u << 20, 100);
        EXPECT_FALSE(owner.loader.ShouldWaitForLoadingOfRequestedResource(beyond));
        mediakit::LoadingRequest other("https://x.test/a", false, true, 0, 10);
        EXPECT_FALSE(owner.loader.ShouldWaitForLoadingOfRequestedResource(other));
        // No bytes asked: finished without a buffer.
        mediakit::LoadingRequest none(url, false, true, 0, 0);
        EXPECT_TRUE(owner.loader.ShouldWaitForLoadingOfRequestedResource(none));
        EXPECT_TRUE(none.Responses().empty());
    }

    TEST_F(VideoRegionLoaderTest, AClipStoredInsideALargerFilePlays)
    {
        const std::string clip = mediakit::WriteClipScript(VideoTestClip(1.0, 48, 32));
        // Filler on both sides makes the test depend on the offset and the size: reading from byte
        // 0, or on past the clip, would give the parser something other than the clip.
        const std::string packed = std::string(777, 'x') + clip + std::string(333, 'y');
        const std::string path = VideoTestWrite("packed.bin", packed);
        VideoTestOwner owner;
        ASSERT_TRUE(owner.loader.OpenWithFile(core::string(path.c_str()), 777, clip.size()));
        for (int i = 0; i < 20 && !owner.loader.IsReady(); ++i)
            owner.Pump(1);
        ASSERT_TRUE(owner.loader.IsReady()) << (owner.errors.empty() ? "" : owner.errors[0]);
        EXPECT_EQ(owner.loader.GetWidth(), 48u);
        EXPECT_EQ(owner.loader.GetHeight(), 32u);
        // 131072 is 128 KiB, the buffer size of the pool's class 0.
        EXPECT_EQ(owner.loader.GetReadChunkSize(), 131072u);
    }

    TEST_F(VideoRegionLoaderTest, ARegionOfAFileThatCannotBeOpenedFailsTheOpen)
    {
        VideoTestOwner owner;
        EXPECT_FALSE(owner.loader.OpenWithFile(core::string((VideoTestFolder() + "/missing.bin").c_str()), 0, 0));
        EXPECT_EQ(owner.loader.GetStatus(), 2);
        // A failed open must leave no half-made provider behind.
        EXPECT_EQ(owner.loader.GetDataProvider(), nullptr);
        EXPECT_FALSE(owner.loader.OpenWithFile(core::string(""), 0, 0));
    }
}
