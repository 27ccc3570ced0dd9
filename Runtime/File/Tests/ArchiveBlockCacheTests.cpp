#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "Runtime/File/Tests/ArchiveTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ArchiveBlockCacheTestsFile
{

using ArchiveWriter::Bytes;

namespace
{
    Bytes Slice(const Bytes& bytes, size_t at, size_t size) { return Bytes(bytes.begin() + at, bytes.begin() + at + size); }

    Bytes ReadRange(ArchiveStorageReader* reader, uint64_t position, uint64_t size, bool* ok = nullptr)
    {
        Bytes out(size);
        uint64_t read = 0;
        bool result = reader->Read(position, size, out.data(), &read);
        if (ok)
            *ok = result;
        out.resize(read);
        return out;
    }

    ArchiveWriter::Options Blocks(uint32_t compression, uint32_t blockSize, bool streamed = false)
    {
        ArchiveWriter::Options options;
        options.blockCompression = compression;
        options.blockSize = blockSize;
        options.streamedBlocks = streamed;
        return options;
    }
}

TEST_F(ArchiveTest, ReadAcrossThreeBlocksCachesOnlyThePartialOnes)
{
    const Bytes data = PatternBytes(3000, 11);
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLz4, 1000)));
    ASSERT_EQ(reader->GetBlocks().size(), 3u);

    EXPECT_TRUE(ReadRange(reader, 500, 2000) == Slice(data, 500, 2000));
    EXPECT_EQ(reader->GetBlockDecompressionCount(), 3u);
    EXPECT_TRUE(reader->HasCachedBlock(0));
    EXPECT_FALSE(reader->HasCachedBlock(1));  // wanted whole: straight into the destination
    EXPECT_TRUE(reader->HasCachedBlock(2));

    EXPECT_TRUE(ReadRange(reader, 10, 300) == Slice(data, 10, 300));
    EXPECT_TRUE(ReadRange(reader, 2990, 10) == Slice(data, 2990, 10));
    EXPECT_EQ(reader->GetBlockDecompressionCount(), 3u);
}

TEST_F(ArchiveTest, ReadsOutsideTheSpaceFail)
{
    const Bytes data = PatternBytes(3000, 12);
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLz4, 1000)));
    bool ok = true;
    ReadRange(reader, 3000, 1, &ok);
    EXPECT_FALSE(ok);
    ReadRange(reader, ~0ull, 1, &ok);
    EXPECT_FALSE(ok);
    // A read that runs past the end stops at the end.
    EXPECT_TRUE(ReadRange(reader, 2900, 500, &ok) == Slice(data, 2900, 100));
    EXPECT_TRUE(ok);
}

TEST_F(ArchiveTest, CompressedBlockOfItsOwnSizeIsReadAsStored)
{
    const Bytes data = PatternBytes(1000, 13);
    std::vector<ArchiveWriter::Block> blocks(1);
    blocks[0].stored = data;
    blocks[0].uncompressedSize = 1000;
    blocks[0].flags = ArchiveWriter::kLz4;
    std::vector<ArchiveWriter::Node> nodes(1);
    nodes[0].size = 1000;
    nodes[0].path = "n";
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::BuildVezozFS(blocks, nodes, ArchiveWriter::Options()));
    EXPECT_TRUE(ReadRange(reader, 100, 50) == Slice(data, 100, 50));
    EXPECT_TRUE(ReadRange(reader, 0, 1000) == data);
}

TEST_F(ArchiveTest, TwoThreadsWantingOneBlockDecompressItOnce)
{
    const Bytes data = PatternBytes(4 << 20, 14);
    const Bytes archive = ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLzma, 0));
    for (int round = 0; round < 4; ++round)
    {
        ArchiveStorageReader* reader = OpenReader(archive, nullptr, "big" + std::to_string(round));
        std::atomic<int> ready{ 0 };
        Bytes got[2];
        auto work = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2) {}
            got[i] = ReadRange(reader, 1000 + i * 100000, 64);
        };
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        EXPECT_TRUE(got[0] == Slice(data, 1000, 64));
        EXPECT_TRUE(got[1] == Slice(data, 101000, 64));
        EXPECT_EQ(reader->GetBlockDecompressionCount(), 1u) << round;
    }
}

TEST_F(ArchiveTest, StreamedBlockIsReadInWindowsFromAnyOffset)
{
    const Bytes data = PatternBytes(1 << 20, 15);
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLzma, 0, true)));
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    // Forward through window edges, then back before the current window.
    const uint64_t positions[] = { 0, 65530, 65536, 300000, 1048000, 70000, 10 };
    for (uint64_t at : positions)
        EXPECT_TRUE(ReadRange(reader, at, 500) == Slice(data, at, std::min<size_t>(500, data.size() - at))) << at;
    EXPECT_TRUE(ReadRange(reader, 0, data.size()) == data);
}

TEST_F(ArchiveTest, CacheStaysCappedUnderManyThreads)
{
    const Bytes data = PatternBytes(64 * 4096, 16);
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLz4, 4096)));
    ASSERT_EQ(reader->GetBlocks().size(), 64u);
    std::atomic<int> wrong{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back([&, t] {
            uint32_t state = 77u + (uint32_t)t;
            for (int i = 0; i < 400; ++i)
            {
                state = state * 1664525u + 1013904223u;
                uint64_t at = state % (data.size() - 300);
                if (!(ReadRange(reader, at, 300) == Slice(data, at, 300)))
                    wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(reader->GetCachedBlockCount(), ArchiveStorageReader::kMaxCachedBlocks);
}

TEST_F(ArchiveTest, DamagedOrShortBlocksFailInsteadOfReturningFewerBytes)
{
    const Bytes data = PatternBytes(3000, 17);
    struct Case { const char* name; uint32_t compression; bool streamed; };
    const Case cases[] = {
        { "stored", ArchiveWriter::kStored, false },
        { "lz4", ArchiveWriter::kLz4, false },
        { "lzma", ArchiveWriter::kLzma, false },
        { "streamed lzma", ArchiveWriter::kLzma, true },
    };
    for (const Case& c : cases)
    {
        // The last block's stored bytes are cut off by 10.
        Bytes bytes = ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(c.compression, 1000, c.streamed));
        bytes.resize(bytes.size() - 10);
        int result = 0;
        ArchiveStorageReader* reader = OpenReader(bytes, &result, std::string("short-") + std::to_string(m_Readers.size()));
        ASSERT_EQ(result, 0) << c.name;
        bool ok = true;
        EXPECT_TRUE(ReadRange(reader, 0, 1000, &ok) == Slice(data, 0, 1000)) << c.name;
        EXPECT_TRUE(ok);
        ReadRange(reader, 2500, 500, &ok);
        EXPECT_FALSE(ok) << c.name;
        ReadRange(reader, 1500, 1500, &ok);
        EXPECT_FALSE(ok) << c.name;
        // Dropped from the cache: a second read tries again and fails again.
        ReadRange(reader, 2500, 500, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(reader->HasCachedBlock(2)) << c.name;
    }

    Bytes corrupt = ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLz4, 1000));
    // Literal lengths that run past the block's end.
    for (size_t i = corrupt.size() - 200; i < corrupt.size(); ++i)
        corrupt[i] = 0xFF;
    ArchiveStorageReader* reader = OpenReader(corrupt, nullptr, "corrupt");
    bool ok = true;
    ReadRange(reader, 2100, 10, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveTest, DamagedBlockSizesAreRefusedBeforeAnythingIsAllocated)
{
    const Bytes data = PatternBytes(1000, 20);
    struct Case { const char* name; uint32_t flags; uint32_t uncompressed; bool cutStored; uint64_t at; };
    const Case cases[] = {
        { "lz4 block claiming 4 GiB", ArchiveWriter::kLz4, 0xFFFFFF00u, false, 10 },
        { "stored block larger than the file", ArchiveWriter::kStored, 0xFFFFFF00u, false, 5000 },
        { "lzma block whose stored bytes are missing", ArchiveWriter::kLzma, 0xFFFFFF00u, true, 10 },
        { "lzma block claiming 4 GiB", ArchiveWriter::kLzma, 0xFFFFFF00u, false, 10 },
        { "streamed lzma block claiming 4 GiB", (uint32_t)ArchiveWriter::kLzma | ArchiveWriter::kBlockStreamed, 0xFFFFFF00u, false, 10 },
        { "streamed lzma block claiming 16 MiB, read whole", (uint32_t)ArchiveWriter::kLzma | ArchiveWriter::kBlockStreamed,
          16u << 20, false, 0 },
    };
    for (const Case& c : cases)
    {
        std::vector<ArchiveWriter::Block> blocks(1);
        blocks[0].stored = ArchiveWriter::Compress(c.flags & 0x3F, data.data(), data.size());
        blocks[0].uncompressedSize = c.uncompressed;
        blocks[0].flags = (uint16_t)c.flags;
        std::vector<ArchiveWriter::Node> nodes(1);
        nodes[0].size = c.uncompressed;
        nodes[0].path = "n";
        Bytes bytes = ArchiveWriter::BuildVezozFS(blocks, nodes, ArchiveWriter::Options());
        if (c.cutStored)
            bytes.resize(bytes.size() - 20);
        int result = 0;
        ArchiveStorageReader* reader = OpenReader(bytes, &result, std::string("sizes-") + std::to_string(m_Readers.size()));
        ASSERT_EQ(result, 0) << c.name;
        LogRecorder log;
        bool ok = true;
        if (c.at == 0)
        {
            Bytes whole(c.uncompressed);
            uint64_t read = 0;
            ok = reader->Read(0, c.uncompressed, whole.data(), &read);
        }
        else
        {
            ReadRange(reader, c.at, 100, &ok);
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(reader->GetCachedBlockCount(), 0u) << c.name;
        if (!c.cutStored && c.flags != ArchiveWriter::kStored)
        {
            EXPECT_EQ(log.Count("is damaged: block 0 cannot decode to " + std::to_string(c.uncompressed) + " bytes"), 1)
                << c.name;
        }
    }
}

TEST_F(ArchiveTest, StreamedLzmaWindowIsBoundedByTheBlockNotByTheDictionarySize)
{
    // A stream whose property bytes ask for a 4 GiB dictionary decodes with
    // a window of the block's size and gives the same bytes.
    const Bytes data = PatternBytes(200000, 21);
    for (bool streamed : { true, false })
    {
        Bytes bytes = ArchiveWriter::WriteVezozFS({ { "n", data, 0 } }, Blocks(ArchiveWriter::kLzma, 0, streamed));
        int result = 0;
        ArchiveStorageReader* reader = OpenReader(bytes, &result, std::string("dict-") + (streamed ? "s" : "w"));
        ASSERT_EQ(result, 0);
        const uint64_t properties = reader->GetDataOffset();
        ASSERT_EQ(bytes[properties], 0x5D) << "lc 3, lp 0, pb 2";
        reader->Release();
        m_Readers.pop_back();
        for (int i = 1; i <= 4; ++i)
            bytes[properties + i] = 0xFF;
        reader = OpenReader(bytes, &result, std::string("dict4g-") + (streamed ? "s" : "w"));
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(ReadRange(reader, 0, data.size()) == data) << streamed;
        EXPECT_TRUE(ReadRange(reader, 150000, 100) == Slice(data, 150000, 100)) << streamed;
    }
}

TEST_F(ArchiveTest, FileLocationOfNodesInStoredBlocks)
{
    const Bytes a = PatternBytes(1500, 18), b = PatternBytes(700, 19);
    std::string path;
    for (uint32_t compression : { ArchiveWriter::kStored, ArchiveWriter::kLz4 })
    {
        ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS({ { "a", a, 0 }, { "b", b, 0 } }, Blocks(compression, 1000)),
                                                  nullptr, "loc" + std::to_string(compression));
        core::string real;
        uint64_t offset = 0, size = 0;
        const bool found = reader->GetFileLocation(reader->GetNodes()[1], real, offset, size);
        ASSERT_EQ(found, compression == ArchiveWriter::kStored);
        if (!found)
            continue;
        EXPECT_EQ(size, b.size());
        std::ifstream in(real.c_str(), std::ios::binary);
        in.seekg((std::streamoff)offset);
        Bytes got(size);
        in.read(reinterpret_cast<char*>(got.data()), (std::streamsize)size);
        EXPECT_TRUE(got == b);
    }
}

}  // namespace ArchiveBlockCacheTestsFile
