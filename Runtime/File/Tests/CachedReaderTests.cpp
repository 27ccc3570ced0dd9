/*
 * Checks the block-wise reader and writer, first on blocks in memory and then on real files.
 * CachedReader and CachedWriter move a cursor through blocks that a source or sink locks for them,
 * and the fakes here record those calls or keep the bytes, so a test can check both the data and
 * the way it travelled. Begin comes first, then positioning and transfers, then End, which gives
 * the final position for a reader and the sink's verdict for a writer. The file tests put a
 * FileCacherRead under the reader and also look at which block each of its two slots holds.
 */
#include "Runtime/File/Tests/FileTestSupport.h"

#include <unistd.h>

#include "Runtime/File/CachedReader.h"
#include "Runtime/File/FileCacherRead.h"

namespace
{
    // Bytes i % 251 in blocks of 16, recording what the reader asks for.
    class CountingSource : public CacheReaderBase
    {
    public:
        // The lengths used here stay below 251, so a byte's value is its position and a byte from
        // a wrong place or block shows at once.
        explicit CountingSource(uint64_t length) : m_Data(length)
        {
            for (uint64_t i = 0; i < length; ++i)
                m_Data[i] = (uint8_t)(i % 251);
        }

        // Copies without a range check: position plus size has to stay within the length.
        bool DirectRead(void* destination, uint64_t position, uint64_t size) override
        {
            directReads.push_back({position, size});
            std::memcpy(destination, m_Data.data() + position, size);
            return true;
        }
        // Both ends are clamped to the length. With 100 bytes, block 6 is the short 96 to 100, and
        // block 7 is empty with begin equal to end, yet the call still succeeds.
        bool LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override
        {
            locks.push_back(block);
            uint64_t start = std::min<uint64_t>((uint64_t)block * 16, m_Data.size());
            begin = m_Data.data() + start;
            end = m_Data.data() + std::min<uint64_t>(start + 16, m_Data.size());
            return true;
        }
        void UnlockBlock(int32_t block) override { unlocks.push_back(block); }
        uint64_t BlockSize() const override { return 16; }
        core::string PathName() const override { return core::string("counting"); }
        uint64_t FileLength() const override { return m_Data.size(); }

        std::vector<std::pair<uint64_t, uint64_t> > directReads;
        std::vector<int32_t> locks, unlocks;

    private:
        std::vector<uint8_t> m_Data;
    };

    // Works the pattern out from the position alone, so the expected bytes do not pass through the
    // code under test.
    std::vector<uint8_t> Expected(uint64_t from, uint64_t count)
    {
        std::vector<uint8_t> v(count);
        for (uint64_t i = 0; i < count; ++i)
            v[i] = (uint8_t)((from + i) % 251);
        return v;
    }

    // The part of the message that follows the path name, so it can be counted with or without
    // naming the source.
    const char* kCorrupted = "is corrupted! Remove it and launch vezoz again!\n[Position out of bounds!]";
}

TEST(CachedReader, ReadsInsideAndAcrossBlocks)
{
    CountingSource source(100);
    CachedReader reader;
    reader.Begin(&source, 0, 100);
    reader.SetPosition(2);
    // Taken after SetPosition, so the locks needed to get into block 0 are not counted against the
    // read.
    size_t locks = source.locks.size();

    std::vector<uint8_t> inside(10);
    reader.Read(inside.data(), inside.size());
    EXPECT_EQ(inside, Expected(2, 10));
    EXPECT_EQ(source.locks.size(), locks) << "a read inside the block never calls the source";

    // Starts at 12, so four bytes come from block 0 and four from block 1.
    std::vector<uint8_t> across(8);
    reader.Read(across.data(), across.size());
    EXPECT_EQ(across, Expected(12, 8));
    EXPECT_EQ(reader.GetBlockIndex(), 1) << "the next block stays locked";
    EXPECT_EQ(reader.GetPosition(), 20u);
    EXPECT_TRUE(source.directReads.empty());

    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected;
    // Copied byte by byte into the integer, so the expected value has the machine's own byte
    // order, as the typed read has.
    std::memcpy(&expected, Expected(20, 4).data(), 4);
    EXPECT_EQ(value, expected);
    // End returns the final position: 20 plus the four bytes of the integer.
    EXPECT_EQ(reader.End(), 24u);
    EXPECT_FALSE(reader.HasError());
}

TEST(CachedReader, SmallReadsOverEveryBoundaryMatchTheBytes)
{
    CountingSource source(100);
    // Up to one whole block at every start that fits, so a read touches at most two blocks. Start
    // 15 with size 16, for example, takes one byte from block 0 and fifteen from block 1.
    for (size_t size = 1; size <= 16; ++size)
        for (uint64_t start = 0; start + size <= 100; ++start)
        {
            CachedReader reader;
            reader.Begin(&source, 0, 100);
            reader.SetPosition(start);
            std::vector<uint8_t> bytes(size);
            reader.Read(bytes.data(), size);
            ASSERT_EQ(bytes, Expected(start, size)) << "at " << start << ", " << size << " bytes";
            ASSERT_EQ(reader.GetPosition(), start + size);
            // The reader keeps reading from where it stands.
            uint8_t next = 0;
            // A read that ended at 100 has no next byte, and asking for one would set the error
            // flag checked below.
            if (start + size < 100)
            {
                reader.Read(next);
                ASSERT_EQ(next, Expected(start + size, 1)[0]);
            }
            ASSERT_FALSE(reader.HasError());
            reader.End();
        }
}

TEST(CachedReader, ReadOverABoundaryPastTheRangeEndIsZeroAndLogged)
{
    CountingSource source(100);
    LogRecorder log;
    CachedReader reader;
    // The range ends at 36 though the source has 100 bytes, so it is the range that the read
    // breaks, not the source's end.
    reader.Begin(&source, 0, 36);
    reader.SetPosition(30);
    // Filled with ones so that the zeros must have been written by the read. It covers 30 to 38:
    // the first six bytes lie inside the range, yet they come back as zero too.
    uint8_t bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    reader.Read(bytes, sizeof(bytes));
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Count(kCorrupted), 1);
    for (uint8_t b : bytes)
        EXPECT_EQ(b, 0);
}

TEST(CachedReader, LargeReadGoesAroundTheCache)
{
    CountingSource source(200);
    CachedReader reader;
    reader.Begin(&source, 0, 200);
    reader.SetPosition(5);
    std::vector<uint8_t> big(70);
    reader.Read(big.data(), big.size());
    EXPECT_EQ(big, Expected(5, 70));
    // Head 5..16 from the cache, blocks 16..64 directly, tail 64..75 through the cache.
    ASSERT_EQ(source.directReads.size(), 1u);
    // The pair is position and size: the three whole blocks between head and tail go in one call.
    EXPECT_EQ(source.directReads[0], (std::pair<uint64_t, uint64_t>(16, 48)));
    EXPECT_EQ(reader.GetPosition(), 75u);

    // Skips that leave the block re-position the reader.
    reader.Skip(30);
    uint8_t b;
    reader.Read(b);
    EXPECT_EQ(b, Expected(105, 1)[0]);
    reader.End();
}

TEST(CachedReader, ReadPastTheEndLogsOnceAndGivesZeros)
{
    CountingSource source(40);
    LogRecorder log;
    CachedReader reader;
    // The range reaches past the file, so only the file's end is passed.
    reader.Begin(&source, 0, 64);
    // Position 40 is the source's length but still below the range end of 64.
    reader.SetPosition(40);
    uint8_t byte = 0xAB;
    reader.Read(&byte, 1);
    EXPECT_EQ(byte, 0);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Count(std::string("The file 'counting' ") + kCorrupted), 1);

    uint8_t later[3] = {1, 2, 3};
    reader.Read(later, 3);
    // The OR is zero only if the three bytes are.
    EXPECT_EQ(later[0] | later[1] | later[2], 0);
    EXPECT_EQ(log.Count(kCorrupted), 1) << "later reads log nothing";

    // Passing the range end as well logs a second message in the same call.
    LogRecorder twice;
    CachedReader ranged;
    ranged.Begin(&source, 0, 40);
    // Here range and source both end at 40, and two bytes from 39 pass both ends, hence two
    // messages where the first reader logged one.
    ranged.SetPosition(39);
    uint8_t two[2];
    ranged.Read(two, 2);
    EXPECT_EQ(twice.Count(kCorrupted), 2);
}

TEST(CachedReader, AlignAndRangeStart)
{
    CountingSource source(64);
    CachedReader reader;
    reader.Begin(&source, 0, 64);
    // Positions round up to the next multiple of 4, and multiples stay where they are. The last
    // case also moves the cursor backwards, from 8 to 0.
    struct { uint64_t from, to; } cases[] = {{4, 4}, {5, 8}, {6, 8}, {7, 8}, {0, 0}};
    for (const auto& c : cases)
    {
        reader.SetPosition(c.from);
        reader.Align();
        EXPECT_EQ(reader.GetPosition(), c.to) << c.from;
    }
    reader.End();

    LogRecorder log;
    CachedReader late;
    late.Begin(&source, 20, 10);
    // Positions count from the start of the source, not of the range: 10 is a valid place in block
    // 0 but lies before the range's start at 20.
    late.SetPosition(10);
    EXPECT_TRUE(late.HasError()) << "before the range start";
    EXPECT_EQ(log.Count(kCorrupted), 1);
    // The cursor still stands inside a locked block: an inlined read must give zeros too.
    uint8_t byte = 0xAB;
    late.Read(byte);
    EXPECT_EQ(byte, 0);
}

namespace
{
    // A sink with blocks of 8 bytes that come into being when they are first locked. Its fields
    // tell a test what the writer reported at the end and let it choose the answer.
    class BlockSink : public CacheWriterBase
    {
    public:
        bool CompleteWriting(uint64_t size) override
        {
            completed = size;
            return answer;
        }
        void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override
        {
            // The 0xEE fill makes bytes the writer skipped visible. Growing the outer vector moves
            // the inner ones without moving their buffers, so pointers handed out for earlier
            // blocks stay valid.
            if ((size_t)block >= blocks.size())
                blocks.resize((size_t)block + 1, std::vector<uint8_t>(8, 0xEE));
            begin = blocks[(size_t)block].data();
            end = begin + 8;
        }
        void UnlockBlock(int32_t) override {}
        uint64_t BlockSize() const override { return 8; }
        core::string PathName() const override { return core::string("sink"); }

        // Joins the blocks and cuts the result to n, which drops the unwritten rest of the last
        // block.
        std::vector<uint8_t> Bytes(size_t n) const
        {
            std::vector<uint8_t> all;
            for (const auto& b : blocks)
                all.insert(all.end(), b.begin(), b.end());
            all.resize(n);
            return all;
        }

        std::vector<std::vector<uint8_t> > blocks;
        uint64_t completed = 0;
        bool answer = true;
    };
}

TEST(CachedWriter, WritesAcrossBlocksAlignsAndReportsTheSink)
{
    BlockSink sink;
    CachedWriter writer;
    writer.Begin(&sink);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    writer.Write(six, 6);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u) << "offset 6 takes two zero bytes";
    const uint8_t five[5] = {7, 8, 9, 10, 11};
    writer.Write(five, 5);
    // Starts at 13 and crosses into the next block at 16: three bytes go into block 1, two into
    // block 2.
    writer.Write(five, 5);
    std::vector<uint8_t> large(20);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = (uint8_t)(100 + i);
    // Starts at 18, inside block 2: six bytes fill that block, eight make up block 3 and six begin
    // block 4, which ends at 38.
    writer.WriteLarge(large.data(), large.size());
    EXPECT_EQ(writer.GetPosition(), 38u);
    // Set before End, which asks the sink through CompleteWriting.
    sink.answer = false;
    EXPECT_FALSE(writer.End()) << "End gives the sink's answer, not the length";
    EXPECT_EQ(sink.completed, 38u);

    std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 7, 8, 9, 10, 11};
    expected.insert(expected.end(), large.begin(), large.end());
    EXPECT_EQ(sink.Bytes(38), expected);
}

// A write that starts where a block ends (the cursor stands on the block's
// end after a write that filled it) goes into the next block, whatever its
// size; a write of a whole block there once landed a block further on.
TEST(CachedWriter, AWriteFromABlocksEndGoesIntoTheNextBlock)
{
    // Head bytes are written first, then size bytes by Write or WriteLarge. Heads of 8 and 16
    // leave the cursor on a block's end; 5 leaves it inside a block and 0 at the very start, for
    // comparison.
    const struct { size_t head; size_t size; bool large; } cases[] = {
        {8, 8, false}, {8, 8, true}, {8, 20, true}, {8, 3, false}, {16, 24, true}, {5, 8, false}, {5, 19, true}, {0, 16, true},
    };
    for (const auto& c : cases)
    {
        BlockSink sink;
        CachedWriter writer;
        writer.Begin(&sink);
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < c.head; ++i)
        {
            const uint8_t byte = (uint8_t)(1 + i);
            // One byte at a time, so the last of 8 fills the block exactly and leaves the cursor
            // on its end.
            writer.Write(&byte, 1);
            expected.push_back(byte);
        }
        std::vector<uint8_t> data(c.size);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (uint8_t)(100 + i);
        if (c.large)
            writer.WriteLarge(data.data(), data.size());
        else
            writer.Write(data.data(), data.size());
        expected.insert(expected.end(), data.begin(), data.end());
        // One more byte shows that the cursor is right after the write as well as the data. For 8
        // + 8 it belongs at position 16, the first byte of block 2.
        const uint8_t tail = 0x55;
        writer.Write(&tail, 1);
        expected.push_back(tail);
        EXPECT_EQ(writer.GetPosition(), expected.size()) << c.head << " + " << c.size;
        writer.End();
        EXPECT_EQ(sink.Bytes(expected.size()), expected) << c.head << " + " << c.size << (c.large ? " large" : "");
    }
}

TEST(MemoryCacherReadBlocks, LastBlockEndsAtTheLength)
{
    uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 10, 0, 0};
    uint8_t* blocks[] = {a, b, c};
    // Ten bytes in blocks of four: the last block holds two, and the two zeros in c lie outside
    // the length.
    MemoryCacherReadBlocks source(blocks, 10, 4);
    uint8_t* begin;
    uint8_t* end;
    ASSERT_TRUE(source.LockBlock(2, begin, end));
    EXPECT_EQ(begin, c);
    EXPECT_EQ(end - begin, 2);
    ASSERT_TRUE(source.LockBlock(3, begin, end));
    EXPECT_EQ(begin, end) << "no block past the length";
    EXPECT_STREQ(source.PathName().c_str(), "none");
    EXPECT_EQ(source.GetAddressOfMemory(), a);

    uint8_t out[7];
    // Bytes 3 to 10 take one from a, four from b and two from c.
    ASSERT_TRUE(source.DirectRead(out, 3, 7));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 10}));
    // 8 + 3 is 11, one past the length, so the read is refused as a whole.
    EXPECT_FALSE(source.DirectRead(out, 8, 3));

    CachedReader reader;
    reader.Begin(&source, 0, 10);
    uint8_t all[10];
    reader.Read(all, 10);
    EXPECT_EQ(std::vector<uint8_t>(all, all + 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(reader.HasError());
}

namespace
{
    // The manager exists from before a test's body until after it. The cachers are locals of the
    // body, so they are gone before the manager is destroyed.
    class FileCacherReadTest : public TemporaryFolderTest
    {
    protected:
        void SetUp() override
        {
            TemporaryFolderTest::SetUp();
            CreateAsyncReadManager();
        }
        void TearDown() override
        {
            DestroyAsyncReadManager();
            TemporaryFolderTest::TearDown();
        }

        // A file of blocks of 16 bytes, each byte holding its block number.
        core::string MakeBlockFile(const std::string& name, int blocks)
        {
            std::string data;
            for (int b = 0; b < blocks; ++b)
                data.append(16, (char)('A' + b));
            // Block 3, for example, is sixteen times 'D', so one byte is enough to tell which
            // block was read.
            WriteText(name, data);
            return CPath(name);
        }
    };
}

TEST_F(FileCacherReadTest, PrefetchReadsTheNextBlockIntoTheOtherSlot)
{
    core::string path = MakeBlockFile("blocks", 6);
    // The last argument turns prefetching on; the tests below pass false.
    FileCacherRead cacher(kMemFile, path, 16, true);
    EXPECT_EQ(cacher.FileLength(), 96u);
    uint8_t* begin;
    uint8_t* end;
    ASSERT_TRUE(cacher.LockBlock(3, begin, end));
    EXPECT_EQ(std::string((char*)begin, (size_t)(end - begin)), std::string(16, 'D'));
    // Either slot may have taken block 3, so the test looks it up instead of assuming one.
    int loaded = cacher.GetSlotBlockIndex(0) == 3 ? 0 : 1;
    // A slot carries its block's number from the time the read is requested, so this can be
    // checked without waiting for the read.
    EXPECT_EQ(cacher.GetSlotBlockIndex(1 - loaded), 4) << "block 4 is on its way into the other slot";
    cacher.UnlockBlock(3);

    ASSERT_TRUE(cacher.LockBlock(4, begin, end));
    EXPECT_EQ(begin[0], 'E');
    EXPECT_EQ(cacher.GetSlotBlockIndex(1 - loaded), 4) << "the prefetched slot is used";
    cacher.UnlockBlock(4);

    // Reading the whole file through a reader gives every block in order.
    CachedReader reader;
    // The slots have just served blocks 3 and 4, so the reader has to go back to block 0 with the
    // cacher in that state.
    reader.Begin(&cacher, 0, 96);
    std::string all(96, '\0');
    reader.Read(all.data(), all.size());
    reader.End();
    std::string expected;
    for (int b = 0; b < 6; ++b)
        expected.append(16, (char)('A' + b));
    EXPECT_EQ(all, expected);
    EXPECT_FALSE(reader.HasError());
}

TEST_F(FileCacherReadTest, FailedBlockReadEmptiesTheSlotAndFlagsTheReader)
{
    core::string path = MakeBlockFile("shrinking", 4);
    // Without prefetching, no later block is read ahead before the file is cut.
    FileCacherRead cacher(kMemFile, path, 16, false);
    CachedReader reader;
    reader.Begin(&cacher, 0, 64);
    uint8_t first = 0;
    reader.Read(first);
    EXPECT_EQ(first, 'A');

    // The file loses its last two blocks after the reader measured it.
    ASSERT_EQ(truncate(path.c_str(), 32), 0);
    // Position 40 is in block 2, which is gone from the file. The cacher still goes by the 64
    // bytes it measured, so the failure comes from the read itself and not from a range check.
    reader.SetPosition(40);
    uint8_t bytes[4] = {1, 1, 1, 1};
    reader.Read(bytes, 4);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0) << "no bytes of another block";
    // If a slot kept the number 2 after the failed read, a later lock could take its old contents
    // for block 2.
    EXPECT_NE(cacher.GetSlotBlockIndex(0), 2);
    EXPECT_NE(cacher.GetSlotBlockIndex(1), 2);
    reader.End();
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndIsLoggedAndFails)
{
    core::string path = MakeBlockFile("short", 2);
    FileCacherRead cacher(kMemFile, path, 16, false);
    LogRecorder log;
    uint8_t buffer[40];
    // The file has 32 bytes, and 32 - 0 is less than 40. The read of 16 at 16 below ends exactly
    // at the end and passes.
    EXPECT_FALSE(cacher.DirectRead(buffer, 0, 40));
    EXPECT_EQ(log.Count("m_FileSize - position < size"), 1);
    EXPECT_TRUE(cacher.DirectRead(buffer, 16, 16));
    EXPECT_EQ(buffer[0], 'B');

    // A block at the end of the file is empty, not an error.
    uint8_t* begin;
    uint8_t* end;
    // Block 2 would start at 32, which is the file's length.
    EXPECT_TRUE(cacher.LockBlock(2, begin, end));
    EXPECT_EQ(begin, end);
}
