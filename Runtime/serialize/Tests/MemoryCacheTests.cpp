/*
 * Checks the memory-backed cache source and sink that the cached reader and writer work on, mainly
 * where the data ends. Blocks are 256 bytes, so sizes are picked on, just past and far from a
 * block boundary. After End, the lock count of the sink or source is expected back at 0.
 */
#include <gtest/gtest.h>

#include "Runtime/File/CachedReader.h"
#include "Runtime/serialize/MemoryCache.h"

namespace
{
TEST(MemoryCache, WritingExactlyOneBlockTrimsToItsLength)
{
    struct Case { int words; size_t bytes; };
    // 64 words of 4 bytes fill one block exactly, 65 put 4 bytes into a second, and 0 must leave
    // the array empty.
    for (Case c : {Case{64, 256}, Case{0, 0}, Case{65, 260}, Case{1000, 4000}})
    {
        dynamic_array<uint8_t> data;
        MemoryCacheWriter sink(data);
        CachedWriter writer;
        writer.Begin(&sink);
        for (int i = 0; i < c.words; ++i)
        {
            const int32_t v = i;
            writer.Write(v);
        }
        EXPECT_TRUE(writer.End());
        EXPECT_EQ(data.size(), c.bytes) << c.words;
        EXPECT_EQ(sink.GetLockCount(), 0) << c.words;
        for (int i = 0; i < c.words; ++i)
        {
            int32_t v;
            std::memcpy(&v, data.data() + i * 4, 4);
            ASSERT_EQ(v, i);
        }
    }
}

TEST(MemoryCache, ReaderBlocksAndTheirEnds)
{
    dynamic_array<uint8_t> data;
    data.resize_initialized(300, 1);
    MemoryCacheReader source(data);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    EXPECT_TRUE(source.LockBlock(0, begin, end));
    EXPECT_EQ(end - begin, 256);
    EXPECT_TRUE(source.LockBlock(1, begin, end));
    EXPECT_EQ(begin, data.data() + 256);
    // Block 1 holds what is left of the 300 bytes: 300 - 256 = 44.
    EXPECT_EQ(end - begin, 44);
    // Blocks beyond the data are empty. Block 2^24 starts at 4 GiB: far
    // beyond the data, not wrapped back onto it.
    for (int32_t block : {2, 1 << 24})
    {
        EXPECT_FALSE(source.LockBlock(block, begin, end)) << block;
        EXPECT_NE(begin, nullptr) << block;
        EXPECT_EQ(begin, end) << block;
        EXPECT_FALSE(begin >= data.data() && begin < data.data() + data.size()) << block;
    }
    EXPECT_EQ(source.FileLength(), 300u);
    EXPECT_EQ(source.GetAddressOfMemory(), data.data());
    EXPECT_STREQ(source.PathName().c_str(), "MemoryStream");
}

TEST(MemoryCache, EmptyArrayReadsNothing)
{
    dynamic_array<uint8_t> data;
    MemoryCacheReader source(data);
    CachedReader reader;
    reader.Begin(&source, 0, 0);
    // Starts at -1 so that the 0 below proves the failed read wrote to v.
    int32_t v = -1;
    reader.Read(v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(reader.HasError());
    reader.End();
    EXPECT_EQ(source.GetLockCount(), 0);
}

TEST(MemoryCache, ReadCrossingTheEndIsZeroAndFlagged)
{
    dynamic_array<uint8_t> data;
    data.resize_initialized(10, 0x7F);
    MemoryCacheReader source(data);
    CachedReader reader;
    reader.Begin(&source, 0, data.size());
    // Only 2 of the 10 bytes remain from here, fewer than the 4 asked for; the result is 0, not a
    // mix with 0x7F bytes.
    reader.SetPosition(8);
    int32_t v = -1;
    reader.Read(v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(reader.HasError());
    reader.End();
}
}
