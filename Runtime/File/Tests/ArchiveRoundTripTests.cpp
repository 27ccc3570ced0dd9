// Archives written by the project's writer read back byte for byte, for
// every size around the block boundaries, every kind of content and every
// compression, with blocks streamed and whole.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/File/Tests/ArchiveTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ArchiveRoundTripTestsFile
{

using ArchiveWriter::Bytes;

namespace
{
    enum Content { kZeros, kText, kIncompressible, kIncompressibleWithZeroRun };
    const char* const kContentNames[] = { "zeros", "text", "incompressible", "incompressible with a run of zeros" };

    Bytes Noise(size_t size, uint32_t seed)
    {
        Bytes bytes(size);
        uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
        for (size_t i = 0; i < size; ++i)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            bytes[i] = (uint8_t)(state >> 24);
        }
        return bytes;
    }

    Bytes Make(Content content, size_t size)
    {
        switch (content)
        {
            case kZeros: return Bytes(size, 0);
            case kText:
            {
                static const char kWords[] = "the office opens at nine; staff arrive, coffee brews and the day begins. ";
                Bytes bytes(size);
                for (size_t i = 0; i < size; ++i)
                    bytes[i] = (uint8_t)kWords[(i * 7 / 5) % (sizeof(kWords) - 1)];
                return bytes;
            }
            case kIncompressible: return Noise(size, (uint32_t)size);
            default:
            {
                Bytes bytes = Noise(size, (uint32_t)size + 1);
                // No run in empty content: its data() may be null, which memset must not get.
                const size_t run = std::min<size_t>(size / 3, 700);
                if (run > 0)
                    std::memset(bytes.data() + size / 3, 0, run);
                return bytes;
            }
        }
    }

    Bytes ReadRange(ArchiveStorageReader* reader, uint64_t position, uint64_t size, bool& ok)
    {
        Bytes out(size);
        uint64_t read = 0;
        ok = reader->Read(position, size, out.data(), &read) && read == size;
        return out;
    }
}

TEST_F(ArchiveTest, EverySizeContentAndCompressionReadsBackWholeAndInPieces)
{
    const size_t block = ArchiveWriter::Options().blockSize;
    std::vector<size_t> sizes = { 0, 1, 2, 3, 4, 5, 6, block - 1, block, block + 1, block + 2, block + 3, block + 4,
                                  3 * block + 77 };
    const uint32_t compressions[] = { ArchiveWriter::kStored, ArchiveWriter::kLzma, ArchiveWriter::kLz4, ArchiveWriter::kLz4HC };
    int archive = 0;
    for (uint32_t compression : compressions)
        for (bool streamed : { false, true })
            for (int content = kZeros; content <= kIncompressibleWithZeroRun; ++content)
                for (size_t size : sizes)
                {
                    const Bytes data = Make((Content)content, size);
                    // A small node first, so that the data does not start at
                    // the start of the uncompressed space.
                    const std::vector<ArchiveWriter::Entry> entries = { { "head", Bytes(3, 7), 0 }, { "data", data, 0 } };
                    ArchiveWriter::Options options;
                    options.blockCompression = compression;
                    options.streamedBlocks = streamed;
                    options.blocksInfoCompression = compression;
                    const std::string name = "c" + std::to_string(compression) + (streamed ? " streamed " : " whole ") +
                                             kContentNames[content] + " " + std::to_string(size);
                    int result = -5;
                    ArchiveStorageReader* reader =
                        OpenReader(ArchiveWriter::WriteVezozFS(entries, options), &result, "rt" + std::to_string(archive++));
                    ASSERT_EQ(result, 0) << name;
                    ASSERT_EQ(reader->GetNodes().size(), 2u) << name;
                    const ArchiveNode& node = reader->GetNodes()[1];
                    ASSERT_EQ(node.size, size) << name;
                    if (size == 0)
                        continue;

                    bool ok = false;
                    EXPECT_TRUE(ReadRange(reader, node.offset, size, ok) == data && ok) << name << ": whole";
                    // In pieces that straddle the block boundaries, the last
                    // few bytes on their own.
                    Bytes pieces;
                    bool allOk = true;
                    for (uint64_t at = 0; at < size;)
                    {
                        const uint64_t n = std::min<uint64_t>(size - at, at + 5 >= size ? 1 : 40961);
                        const Bytes piece = ReadRange(reader, node.offset + at, n, ok);
                        allOk = allOk && ok;
                        pieces.insert(pieces.end(), piece.begin(), piece.end());
                        at += n;
                    }
                    EXPECT_TRUE(allOk && pieces == data) << name << ": in pieces";
                }
}

TEST_F(ArchiveTest, BlocksThatCompressionDoesNotShrinkAreStored)
{
    // Incompressible bytes with a run of zeros of the length that makes the
    // LZ4 output exactly as long as the input: the reader would take such a
    // block's compressed bytes for its data.
    const size_t size = 4096;
    Bytes data;
    for (size_t run = 0; run < 200 && data.empty(); ++run)
    {
        Bytes candidate = Noise(size, 5);
        std::memset(candidate.data() + 1000, 0, run);
        if (ArchiveWriter::Compress(ArchiveWriter::kLz4, candidate.data(), size).size() == size)
            data = candidate;
    }
    ASSERT_FALSE(data.empty()) << "no run length gives LZ4 output of the input's length";

    for (uint32_t compression : { ArchiveWriter::kLzma, ArchiveWriter::kLz4, ArchiveWriter::kLz4HC })
        for (bool streamed : { false, true })
        {
            ArchiveWriter::Options options;
            options.blockCompression = compression;
            options.streamedBlocks = streamed;
            options.blockSize = (uint32_t)size;
            std::vector<ArchiveWriter::Block> blocks;
            std::vector<ArchiveWriter::Node> nodes;
            const std::vector<ArchiveWriter::Entry> entries = { { "n", data, 0 }, { "z", Bytes(size, 0), 0 } };
            ArchiveWriter::LayOut(entries, options, blocks, nodes);
            ASSERT_EQ(blocks.size(), 2u);
            // LZ4's high-compression encoder finds the run; the others do not.
            const bool shrinks = ArchiveWriter::Compress(compression, data.data(), size).size() < size;
            EXPECT_EQ(shrinks, compression == ArchiveWriter::kLz4HC);
            EXPECT_EQ(blocks[0].flags == ArchiveWriter::kStored, !shrinks) << compression;
            EXPECT_EQ(blocks[0].stored == data, !shrinks) << compression;
            EXPECT_EQ((uint32_t)(blocks[1].flags & 0x3F), compression) << "zeros shrink";
            EXPECT_LT(blocks[1].stored.size(), size);

            ArchiveStorageReader* reader = OpenReader(ArchiveWriter::BuildVezozFS(blocks, nodes, options), nullptr,
                                                      "ns" + std::to_string(m_Readers.size()));
            bool ok = false;
            EXPECT_TRUE(ReadRange(reader, 0, size, ok) == data && ok) << compression;
        }

    // The block info too is compressed only when that shrinks it: the reader
    // refuses one whose compressed size is the larger. Tiny tables of
    // incompressible paths do not shrink.
    for (uint32_t compression : { ArchiveWriter::kLzma, ArchiveWriter::kLz4, ArchiveWriter::kLz4HC })
        for (size_t length : { 1, 20, 200 })
        {
            const Bytes noise = Noise(length, (uint32_t)length);
            std::string path;
            for (uint8_t c : noise)
                path += (char)('!' + c % 90);
            ArchiveWriter::Options options;
            options.blocksInfoCompression = compression;
            options.blockCompression = ArchiveWriter::kStored;
            int result = -5;
            ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS({ { path, Bytes(1, 1), 0 } }, options),
                                                      &result, "info" + std::to_string(m_Readers.size()));
            ASSERT_EQ(result, 0) << compression << " " << length;
            const ArchiveHeader& header = reader->GetHeader();
            if ((header.flags & 0x3F) != 0)
            {
                EXPECT_LT(header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize);
            }
            else
            {
                EXPECT_EQ(header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize);
            }
            ASSERT_EQ(reader->GetNodes().size(), 1u);
            EXPECT_STREQ(reader->GetNodes()[0].path.c_str(), path.c_str());
        }
}

TEST_F(ArchiveTest, StreamedLzmaBlocksShorterThanTheirPropertyBytesReadBack)
{
    // Blocks of 1 to 4 bytes, streamed LZMA as other writers may store them
    // (ours stores them plain): the first step reads the whole stream start.
    for (size_t tail = 1; tail <= 4; ++tail)
    {
        const Bytes data = Make(kText, 1000 + tail);
        std::vector<ArchiveWriter::Block> blocks(2);
        for (size_t i = 0; i < 2; ++i)
        {
            const size_t at = i == 0 ? 0 : 1000, n = i == 0 ? 1000 : tail;
            blocks[i].stored = ArchiveWriter::Compress(ArchiveWriter::kLzma, data.data() + at, n);
            blocks[i].uncompressedSize = (uint32_t)n;
            blocks[i].flags = (uint16_t)((uint32_t)ArchiveWriter::kLzma | ArchiveWriter::kBlockStreamed);
        }
        ASSERT_GT(blocks[1].stored.size(), 5u);
        std::vector<ArchiveWriter::Node> nodes(1);
        nodes[0].size = data.size();
        nodes[0].path = "n";
        ArchiveStorageReader* reader = OpenReader(ArchiveWriter::BuildVezozFS(blocks, nodes, ArchiveWriter::Options()),
                                                  nullptr, "tail" + std::to_string(tail));
        bool ok = false;
        EXPECT_TRUE(ReadRange(reader, 0, data.size(), ok) == data && ok) << tail << ": whole";
        const Bytes last = ReadRange(reader, 1000, tail, ok);
        EXPECT_TRUE(ok && last == Bytes(data.end() - (std::ptrdiff_t)tail, data.end())) << tail << ": the block alone";
    }
}

}  // namespace ArchiveRoundTripTestsFile
