/*
 * Exercises a ring buffer that several threads write and one thread reads. A writer takes space
 * with Reserve, fills it with Write or Commit, and ReadNext hands out the record once it is
 * committed. A reservation that would land on the read offset is refused with null. The 64-byte
 * buffers make exact offsets checkable on one thread; the last test races four writers against the
 * reader.
 */
#include "Runtime/Threads/MultiWriterRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

TEST(MultiWriterRingBufferTests, RecordMayNotReachTheReadOffsetAcrossTheEnd)
{
    struct Case
    {
        int32_t length;
        bool accepted;
    };
    // 64 bytes, all offsets 0: 57 bytes take 64 and would end on the read
    // offset after wrapping; 56 bytes take 60.
    const Case cases[] = {{57, false}, {56, true}, {0, true}, {60, false}};
    for (const Case& c : cases)
    {
        MultiWriterRingBuffer buffer(64);
        MultiWriterRingBuffer::Record* record = buffer.Reserve(c.length);
        EXPECT_EQ(record != nullptr, c.accepted) << "length " << c.length;
        if (record)
        {
            // A record is a 4-byte header plus the data, rounded up to a multiple of 4: 56 gives
            // 60 and 0 gives 4.
            EXPECT_EQ(buffer.GetReserveOffset(), MultiWriterRingBuffer::RecordSize(c.length));
        }
    }
}

TEST(MultiWriterRingBufferTests, RecordsWrapAroundTheEnd)
{
    MultiWriterRingBuffer buffer(64);
    char out[64];
    int32_t length = 0;

    // Move every offset to 40.
    MultiWriterRingBuffer::Record* first = buffer.Reserve(36);
    ASSERT_NE(first, nullptr);
    buffer.Commit(first, "0123456789012345678901234567890123456", 0, 36);
    ASSERT_TRUE(buffer.ReadNext(out, sizeof(out), length));
    EXPECT_EQ(length, 36);
    EXPECT_EQ(buffer.GetReadOffset(), 40);

    // 30 bytes from offset 40: header at 40, data 44..63 and 0..9.
    const char text[] = "abcdefghijklmnopqrstuvwxyz0123";
    MultiWriterRingBuffer::Record* second = buffer.Reserve(30);
    ASSERT_NE(second, nullptr);
    // The payload goes in as two pieces: bytes 0..9 land at offsets 44..53, then Commit copies
    // bytes 10..29, the last ten of which wrap, and completes the record.
    buffer.Write(second, text, 0, 10);
    buffer.Commit(second, text + 10, 10, 20);
    // Header and data take 34 bytes, rounded up to 36, so the offset becomes 76 - 64 = 12.
    EXPECT_EQ(buffer.GetCommitOffset(), (40 + 36) % 64);
    ASSERT_TRUE(buffer.ReadNext(out, sizeof(out), length));
    ASSERT_EQ(length, 30);
    EXPECT_EQ(std::memcmp(out, text, 30), 0);
    EXPECT_FALSE(buffer.ReadNext(out, sizeof(out), length));
}

TEST(MultiWriterRingBufferTests, FullBufferRefusesUntilTheReaderFreesRoom)
{
    MultiWriterRingBuffer buffer(64);
    int reserved = 0;
    while (MultiWriterRingBuffer::Record* r = buffer.Reserve(4))
    {
        buffer.Commit(r, &reserved, 0, 4);
        ++reserved;
    }
    EXPECT_EQ(reserved, 7); // 8 bytes each; the last 8 would reach the reader
    char out[8];
    int32_t length;
    ASSERT_TRUE(buffer.ReadNext(out, sizeof(out), length));
    int value;
    std::memcpy(&value, out, 4);
    EXPECT_EQ(value, 0);
    // Reading one record moved the read offset to 8, so a record from 56 to 64, which is offset 0,
    // no longer meets it.
    EXPECT_NE(buffer.Reserve(4), nullptr);
}

TEST(MultiWriterRingBufferTests, ConcurrentWritersPublishWholeRecordsInReservationOrder)
{
    constexpr int kWriters = 4;
    constexpr int kRecords = 3000;
    MultiWriterRingBuffer buffer(1024);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kRecords; ++i)
            {
                int32_t words[4] = {w, i, w * 1000 + i, -i};
                const int32_t length = 8 + 4 * (i % 3); // 8 to 16 bytes
                MultiWriterRingBuffer::Record* r;
                while ((r = buffer.Reserve(length)) == nullptr)
                    std::this_thread::yield();
                buffer.Commit(r, words, 0, length);
            }
        });

    // next[w] is the sequence expected from writer w: records of different writers may interleave,
    // but those of one writer must arrive in order.
    int next[kWriters] = {};
    int total = 0;
    bool corrupt = false;
    while (total < kWriters * kRecords)
    {
        int32_t words[4] = {};
        int32_t length = 0;
        if (!buffer.ReadNext(words, sizeof(words), length))
        {
            std::this_thread::yield();
            continue;
        }
        const int w = words[0];
        // The range test on w comes first because it guards the index into next.
        if (w < 0 || w >= kWriters || words[1] != next[w] || length != 8 + 4 * (next[w] % 3))
        {
            corrupt = true;
            ADD_FAILURE() << "record " << total << ": writer " << w << " sequence " << words[1] << " length " << length
                          << " expected sequence " << (w >= 0 && w < kWriters ? next[w] : -1);
            break;
        }
        // 8-byte records carry just the writer and the sequence; for writer 2, sequence 4, the
        // length is 12 and the third word 2004.
        if (length >= 12 && words[2] != w * 1000 + words[1])
            corrupt = true;
        ++next[w];
        ++total;
    }
    for (auto& t : writers)
        t.join();
    EXPECT_FALSE(corrupt);
    EXPECT_EQ(total, kWriters * kRecords);
}
