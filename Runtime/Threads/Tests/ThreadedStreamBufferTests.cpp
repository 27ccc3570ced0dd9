/*
 * These tests drive the stream buffer in its three forms: a ring shared by a writer thread and a
 * reader thread, a growable recording, and a read-only view over existing bytes. The threaded
 * tests keep each side on one thread at a time and repeat the writer's sequence of sizes and
 * alignments on the reader, since both sides work out skipped bytes from it. Static counters fed
 * by the wait notices let a test hold until the other thread is about to sleep. Expected positions
 * are running totals that include skipped bytes, not offsets within the ring.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Logging/LogSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    // Packet i: a size word, then size bytes each equal to (i + j) & 0xFF, padded to 4.
    uint32_t PacketSize(uint32_t i) { return 1 + (i * 37) % 300; }

    // The size word and the bytes are two reservations published by one submit, so the reader gets
    // a packet whole. Packet 9 has 1 + 333 % 300 = 34 bytes and reserves 36. The longest takes 4 +
    // 300 bytes, below the 512-byte packet limit of the smaller ring.
    void WritePackets(ThreadedStreamBuffer& stream, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t size = PacketSize(i);
            stream.WriteValueType<uint32_t>(size);
            uint8_t* bytes = stream.ReserveWriteData((size + 3) & ~3u, 4);
            for (uint32_t j = 0; j < size; ++j)
                bytes[j] = static_cast<uint8_t>(i + j);
            stream.WriteSubmitData();
        }
    }

    bool ReadPackets(ThreadedStreamBuffer& stream, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t size = stream.ReadValueType<uint32_t>();
            if (size != PacketSize(i))
                return false;
            const uint8_t* bytes = stream.ReserveReadData((size + 3) & ~3u, 4);
            for (uint32_t j = 0; j < size; ++j)
                if (bytes[j] != static_cast<uint8_t>(i + j))
                    return false;
            // The release comes after the comparison, because the writer may overwrite released
            // bytes at once.
            stream.ReadReleaseData();
        }
        return true;
    }

    std::atomic<int> s_ReaderSleeps{0};
    std::atomic<int> s_WriterSleeps{0};
    // The notice is called with true before a sleep and false after it; counting the true calls
    // gives the number of sleeps begun.
    void CountReaderSleep(ThreadedStreamBuffer&, bool waiting) { if (waiting) s_ReaderSleeps.fetch_add(1); }
    void CountWriterSleep(ThreadedStreamBuffer&, bool waiting) { if (waiting) s_WriterSleeps.fetch_add(1); }

    // Polls up to 20000 times with 500 microseconds between looks, so a thread that never gets
    // there fails the test after at least ten seconds instead of hanging it.
    bool WaitUntil(const std::atomic<int>& value, int atLeast)
    {
        for (int i = 0; i < 20000 && value.load() < atLeast; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        return value.load() >= atLeast;
    }
}

TEST(ThreadedStreamBuffer, CarriesPacketsBetweenTwoThreadsAcrossManyLaps)
{
    // About 155 KiB of packets: over 30 laps of either ring, the writer often
    // full and the reader often empty.
    const uint32_t sizes[] = {1024, 4096};
    for (uint32_t ringSize : sizes)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, ringSize, kMemDefault);
        EXPECT_EQ(static_cast<int32_t>(ringSize / 2), stream.GetLargestPacket());
        const uint32_t packets = 1000;
        std::atomic<bool> ok{false};
        std::thread reader([&] { ok.store(ReadPackets(stream, packets)); });
        WritePackets(stream, packets);
        reader.join();
        EXPECT_TRUE(ok.load()) << "ring of " << ringSize;
        // Both sides skip the same lap tails, so the positions agree exactly once everything has
        // been read.
        EXPECT_EQ(stream.GetWriterPosition(), stream.GetReaderPosition());
        EXPECT_GT(stream.GetWriterPosition(), 30 * ringSize);
    }
}

TEST(ThreadedStreamBuffer, StreamingDataCrossesTheRingInChunks)
{
    // A round of 10000 bytes is far larger than the 512-byte ring, so the transfer works only if
    // both threads run together and chunks are released while later ones are written.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 512, kMemDefault);
    std::vector<uint8_t> source(10000);
    // The pattern repeats every 256 bytes, which is no multiple of the 100-byte chunk, so a chunk
    // landing one place off shows up in the comparison.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> received(source.size());
    std::thread reader([&] {
        for (int round = 0; round < 5; ++round)
            stream.ReadStreamingData(received.data(), static_cast<uint32_t>(received.size()), true, 4, 100);
    });
    for (int round = 0; round < 5; ++round)
        stream.WriteStreamingData(source.data(), static_cast<uint32_t>(source.size()), true, 4, 100);
    reader.join();
    EXPECT_EQ(source, received);
}

TEST(ThreadedStreamBuffer, PacketThatWouldCrossTheEndStartsTheNextLapOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemDefault);
    uint8_t* first = stream.ReserveWriteData(40, 4);
    EXPECT_EQ(stream.GetReadDataPointer(), first);
    stream.WriteSubmitData();
    const uint8_t* read = stream.ReserveReadData(40, 4);
    EXPECT_EQ(first, read);
    // Without this release the next reservation would find no room in the new lap and block the
    // test's single thread.
    stream.ReadReleaseData();

    // 40 + 32 passes 64: both sides skip the last 24 bytes of the lap.
    uint8_t* second = stream.ReserveWriteData(32, 4);
    EXPECT_EQ(stream.GetReadDataPointer(), second);
    std::memset(second, 0x5A, 32);
    stream.WriteSubmitData();
    // The position counts the skipped tail: one full lap of 64 plus the 32 bytes of the second
    // packet.
    EXPECT_EQ(64u + 32u, stream.GetWriterPosition());
    const uint8_t* again = stream.ReserveReadData(32, 4);
    EXPECT_EQ(second, again);
    EXPECT_EQ(0x5A, again[31]);
    stream.ReadReleaseData();
    EXPECT_EQ(64u + 32u, stream.GetReaderPosition());
}

TEST(ThreadedStreamBuffer, FullRingBlocksTheWriterUntilTheReaderReleases)
{
    s_WriterSleeps.store(0);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemDefault);
    stream.SetWriterWaitNotice(CountWriterSleep);
    // Two reservations and one submit publish all 64 bytes. The writer's side then passes to the
    // new thread, which is the one using it from there on.
    stream.ReserveWriteData(32, 4);
    stream.ReserveWriteData(32, 4);
    stream.WriteSubmitData();

    std::atomic<int> written{0};
    std::thread writer([&] {
        stream.ReserveWriteData(16, 4);
        stream.WriteSubmitData();
        written.store(1);
    });
    ASSERT_TRUE(WaitUntil(s_WriterSleeps, 1));
    EXPECT_EQ(0, written.load());

    // Releasing the first 32 bytes opens the start of the next lap up to offset 32, enough for the
    // 16 bytes the writer waits for.
    stream.ReserveReadData(32, 4);
    stream.ReadReleaseData();
    writer.join();
    EXPECT_EQ(1, written.load());
    EXPECT_EQ(64u + 16u, stream.GetWriterPosition());
}

TEST(ThreadedStreamBuffer, WakeReaderWithoutAWaitingReaderSendsNoSignal)
{
    s_ReaderSleeps.store(0);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
    stream.SetReaderWaitNotice(CountReaderSleep);
    // No reader has raised its waiting flag yet, so these calls must leave the semaphore's count
    // untouched.
    for (int i = 0; i < 3; ++i)
        stream.WakeReader();

    std::atomic<uint32_t> value{0};
    std::thread reader([&] {
        value.store(stream.ReadValueType<uint32_t>());
        stream.ReadReleaseData();
    });
    ASSERT_TRUE(WaitUntil(s_ReaderSleeps, 1));
    // A stray signal would have woken the reader into a second sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, s_ReaderSleeps.load());
    EXPECT_EQ(0u, value.load());

    stream.WriteValueType<uint32_t>(42);
    stream.WriteSubmitData();
    reader.join();
    EXPECT_EQ(42u, value.load());
    // The submit ends the one sleep, and the value is there on waking, so the reader does not
    // sleep again.
    EXPECT_EQ(1, s_ReaderSleeps.load());
}

TEST(ThreadedStreamBuffer, GrowableBufferGrowsToTheRequestOrDoubleAndIsReadThroughAView)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
    EXPECT_EQ(INT32_MAX, stream.GetLargestPacket());
    // Growth takes the largest of twice the old size, the end of the request and 4096: here max(0,
    // 5000, 4096) = 5000, and for the next ten bytes max(10000, 5010, 4096) = 10000.
    uint8_t* block = stream.ReserveWriteData(5000, 4);
    std::memset(block, 1, 5000);
    EXPECT_EQ(5000u, stream.GetCurrentSize());
    EXPECT_EQ(5000u, stream.GetBufferSize());
    stream.ReserveWriteData(10, 4);
    EXPECT_EQ(5010u, stream.GetCurrentSize());
    EXPECT_EQ(10000u, stream.GetBufferSize());
    // The last byte of the first block must survive the reallocation. It is read through a fresh
    // pointer, since block may no longer be valid.
    EXPECT_EQ(1, stream.GetReadDataPointer()[4999]);

    stream.ResetWriting();
    EXPECT_EQ(0u, stream.GetCurrentSize());
    EXPECT_EQ(0u, stream.GetWriterPosition());

    // Size field and chunks of 4, 4 and 2 bytes, the last reserved as 4.
    const char text[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    stream.WriteStreamingData(text, 10, false, 4, 4);
    EXPECT_EQ(16u, stream.GetCurrentSize());

    // The view borrows the recording's bytes, so the stream has to outlive it and must not grow
    // meanwhile.
    ThreadedStreamBuffer view(stream.GetReadDataPointer(), stream.GetCurrentSize());
    uint32_t size;
    // The size is peeked at without moving the reader, because ReadStreamingData steps over the
    // size field itself.
    std::memcpy(&size, view.GetReadDataPointer(), 4);
    EXPECT_EQ(10u, size);
    char copy[10] = {};
    view.ReadStreamingData(copy, size, false, 4, 4);
    EXPECT_EQ(0, std::memcmp(text, copy, 10));
    // Four bytes of size field and three chunks of four, matching what the writer reserved.
    EXPECT_EQ(16u, view.GetReaderPosition());
}

namespace
{
    int s_Errors = 0;
    // Counts errors alone, so other log output during the test does not disturb the result.
    void CountErrors(const LogEntry&, LogType type, bool) { if (type == kLogTypeError) ++s_Errors; }
}

TEST(ThreadedStreamBuffer, ReadingPastTheEndOfAViewFailsWithoutWaiting)
{
    const uint32_t data[2] = {7, 8};
    ThreadedStreamBuffer view(data, sizeof(data));
    EXPECT_EQ(7u, view.ReadValueType<uint32_t>());
    EXPECT_EQ(8u, view.ReadValueType<uint32_t>());

    s_Errors = 0;
    RegisterLogCallback(CountErrors);
    // The request covers bytes 8 to 12 of an 8-byte view. It logs one error and comes back as an
    // empty range at 8, so the returned pointer must not be read.
    view.ReserveReadData(4, 4);
    UnregisterLogCallback(CountErrors);
    EXPECT_EQ(1, s_Errors);
    // The reader stays at the end of the data.
    view.ReadReleaseData();
    EXPECT_EQ(8u, view.GetReaderPosition());
}
