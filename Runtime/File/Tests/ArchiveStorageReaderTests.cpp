/*
 * Builds archives in memory, opens each through the fixture's OpenReader and checks the result
 * code, the tables the reader exposes and the bytes it returns. Well-formed input comes from
 * ArchiveWriter, or from a small hand-made builder for the oldest form. Damaged input is a
 * well-formed archive with single header fields overwritten at fixed offsets, or cut short.
 * Opening and reading are tested apart, because broken tables must fail the open while missing or
 * undecodable data may show only in a read. Node contents are compared through one helper, which
 * turns a failed read into empty bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/File/Tests/ArchiveTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ArchiveStorageReaderTestsFile
{

using ArchiveWriter::Bytes;

namespace
{
    // The nodes add up to 370005 bytes: a medium one, a large one and one of 5 bytes at the very
    // end. Each has its own pattern seed, so that bytes taken from the wrong node do not match.
    std::vector<ArchiveWriter::Entry> SampleEntries()
    {
        return {
            { "globalgamemanagers", PatternBytes(70000, 1), ArchiveWriter::kNodeSerializedFile },
            { "level0", PatternBytes(300000, 2), ArchiveWriter::kNodeSerializedFile },
            { "sharedassets0.assets.resS", PatternBytes(5, 3), 0 },
        };
    }

    // Returns empty bytes on failure, so an empty node looks the same as a failed read. Callers
    // that test for empty() must use nodes with content.
    Bytes ReadNode(ArchiveStorageReader* reader, const ArchiveNode& node)
    {
        Bytes out(node.size);
        uint64_t read = 0;
        // A read may report success and still deliver fewer bytes, so the count is checked as well
        // as the return value.
        if (!reader->Read(node.offset, node.size, out.data(), &read) || read != node.size)
            return Bytes();
        return out;
    }

    // Writes big-endian, the byte order of the header and table fields: 7 becomes 00 00 00 07. A
    // position past the end throws from at() instead of writing outside the buffer.
    void PutU32(Bytes& bytes, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + i) = (uint8_t)(v >> (24 - 8 * i));
    }

    // Offsets inside a "VezozFS" header with the default engine strings.
    const size_t kStrings = 5 + 8;
    // The signature with its closing zero takes 8 bytes, the version 4, and the two strings 13
    // plus a zero each, so this is offset 27. The fields behind it are at 35, 39 and 43. Other
    // engine strings would shift them all.
    const size_t kSizeField = 8 + 4 + kStrings + 2;
    const size_t kCompressedInfoField = kSizeField + 8;
    const size_t kUncompressedInfoField = kCompressedInfoField + 4;
    const size_t kFlagsField = kUncompressedInfoField + 4;
    // 47, the first byte behind the 4-byte flags field at 43.
    const size_t kHeaderLength = kStrings + 34;
    // 63: the block info starts with 16 other bytes before its block count. This holds only where
    // the block info is stored uncompressed straight behind the header.
    const size_t kBlockCountField = kHeaderLength + 16;
}

TEST_F(ArchiveTest, EveryWrittenFormOpensAndReadsBack)
{
    // One row per combination of writer options. The fields stand in the order of the initializers
    // below, so a new field belongs at the end or in every row.
    struct Case
    {
        const char* name;
        uint32_t blocks;
        bool streamed;
        uint32_t info;
        bool atEnd;
        bool oldWebHeader;
        bool webSignature;
    };
    const Case cases[] = {
        { "stored", ArchiveWriter::kStored, false, 0, false, false, false },
        { "lz4 blocks, lz4 info (flags 0x43)", ArchiveWriter::kLz4, false, ArchiveWriter::kLz4, false, false, false },
        { "lz4hc blocks, lzma info at the end", ArchiveWriter::kLz4HC, false, ArchiveWriter::kLzma, true, false, false },
        { "lzma blocks", ArchiveWriter::kLzma, false, 0, false, false, false },
        { "streamed lzma blocks", ArchiveWriter::kLzma, true, ArchiveWriter::kLz4HC, false, false, false },
        { "header of 36 + V + R", ArchiveWriter::kLz4, false, 0, false, true, false },
        { "web signature of version 6", ArchiveWriter::kLz4, false, ArchiveWriter::kLz4, false, true, true },
    };
    const auto entries = SampleEntries();
    for (const Case& c : cases)
    {
        ArchiveWriter::Options options;
        options.blockCompression = c.blocks;
        options.streamedBlocks = c.streamed;
        options.blocksInfoCompression = c.info;
        options.blocksInfoAtEnd = c.atEnd;
        options.oldWebPluginHeader = c.oldWebHeader;
        options.webSignature = c.webSignature;
        // A start value that is not a success code, so that an open that never sets the result
        // cannot pass for 0.
        int result = -5;
        ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS(entries, options), &result, std::string("a") + std::to_string(m_Readers.size()));
        ASSERT_EQ(result, 0) << c.name;
        // Expected for the row with the web signature too: the reader reports the form it
        // recognised, not the signature the options asked for.
        EXPECT_EQ(std::string(reader->GetHeader().signature.c_str()), "VezozFS") << c.name;
        EXPECT_TRUE(reader->IsDirectoryLoaded()) << c.name;
        ASSERT_EQ(reader->GetNodes().size(), entries.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            EXPECT_EQ(std::string(node.path.c_str()), entries[i].path) << c.name;
            EXPECT_EQ(node.flags, entries[i].flags) << c.name;
            EXPECT_TRUE(ReadNode(reader, node) == entries[i].data) << c.name << " " << entries[i].path;
        }
    }
}

TEST_F(ArchiveTest, DamagedHeadersFailWithTheirResultAndMessage)
{
    ArchiveWriter::Options lz4Info;
    lz4Info.blocksInfoCompression = ArchiveWriter::kLz4;
    // The cases that patch the block or node count start from this one, as they need tables that
    // lie in the file as plain bytes. Those about decompression start from the LZ4 one.
    const Bytes good = ArchiveWriter::WriteVezozFS(SampleEntries());
    const Bytes goodLz4 = ArchiveWriter::WriteVezozFS(SampleEntries(), lz4Info);

    // In the rows below, result -1 goes with the logged message and result 1 with none. A new case
    // has to state both.
    struct Case { const char* name; Bytes bytes; int result; bool message; };
    std::vector<Case> cases;
    {
        Bytes b = good;
        PutU32(b, 8, 7);
        cases.push_back({ "version 7", b, -1, true });
    }
    {
        Bytes b = good;
        b[0] = 'X';
        cases.push_back({ "unknown signature", b, -1, true });
    }
    {
        Bytes b = good;
        // The low six bits are the compression, here none, and 0x80 puts the block info at the
        // end. Its place then depends on the archive size, which the loop clears in all 8 bytes.
        PutU32(b, kFlagsField, 0x40 | 0x80);
        for (size_t i = 0; i < 8; ++i)
            b[kSizeField + i] = 0;
        cases.push_back({ "block info at the end of an archive of size 0", b, 1, false });
    }
    {
        Bytes b = goodLz4;
        uint32_t u = (uint32_t)((b[kUncompressedInfoField] << 24) | (b[kUncompressedInfoField + 1] << 16) |
                                (b[kUncompressedInfoField + 2] << 8) | b[kUncompressedInfoField + 3]);
        // Only one more than the true size: the compressed bytes stay intact and decode to u
        // bytes, so just the comparison with the announced size can fail.
        PutU32(b, kUncompressedInfoField, u + 1);
        cases.push_back({ "block info decompresses to another size", b, 1, false });
    }
    {
        Bytes b = good;
        // The block info is stored here, so both sizes were equal. With 3 the uncompressed size
        // falls below the compressed one, which no valid header has.
        PutU32(b, kUncompressedInfoField, 3);
        cases.push_back({ "uncompressed block info smaller than compressed", b, -1, true });
    }
    {
        Bytes b = good;
        PutU32(b, kFlagsField, 0x40 | 9);
        cases.push_back({ "unsupported block-info compression", b, -1, true });
    }
    {
        Bytes b = good;
        PutU32(b, kBlockCountField, 0xFFFFFFFFu);
        cases.push_back({ "huge block count", b, 1, false });
    }
    {
        Bytes b = good;
        // Takes just the low byte of the count, which is enough for fewer than 256 blocks. Each
        // block entry is 10 bytes, so with 3 blocks the node count would be at 63 + 4 + 30 = 97.
        const size_t blockCount = b[kBlockCountField + 3];
        PutU32(b, kBlockCountField + 4 + 10 * blockCount, 0x7FFFFFFFu);  // the node count behind the blocks
        cases.push_back({ "huge node count", b, 1, false });
    }
    {
        // Sizes far beyond any table, and beyond the file: refused before
        // anything is allocated for them.
        Bytes b = goodLz4;
        // Both sizes are raised alike, so that the case does not end at the check for an
        // uncompressed size below the compressed one.
        PutU32(b, kCompressedInfoField, 0xF0000000u);
        PutU32(b, kUncompressedInfoField, 0xF0000000u);
        cases.push_back({ "block-info sizes of 3.75 GiB", b, -1, true });
    }
    {
        Bytes b = goodLz4;
        // Equal again, and small enough to be believable, so the failure is expected from running
        // out of file: result 1 and no message, unlike the case before.
        PutU32(b, kCompressedInfoField, 100000);
        PutU32(b, kUncompressedInfoField, 100000);
        cases.push_back({ "compressed block info longer than the file", b, 1, false });
    }
    {
        ArchiveWriter::Options lzmaInfo;
        lzmaInfo.blocksInfoCompression = ArchiveWriter::kLzma;
        Bytes b = ArchiveWriter::WriteVezozFS(SampleEntries(), lzmaInfo);
        // The writer stores the block info plain if compression does not shrink it. This makes
        // sure that it really is LZMA, as otherwise the case would test another check.
        ASSERT_EQ(b[kFlagsField + 3], 0x41);
        // Reads the two low bytes, so the compressed size must be below 65536. The size set next
        // is one byte over 8192 times that: 100 compressed bytes would give 819201.
        const uint32_t compressed = (uint32_t)((b[kCompressedInfoField + 2] << 8) | b[kCompressedInfoField + 3]);
        PutU32(b, kUncompressedInfoField, compressed * 8192 + 1);
        cases.push_back({ "lzma block info larger than its bytes can decode to", b, -1, true });
    }
    // The strings start at offset 12, so the cut leaves three characters of the first and no
    // closing zero.
    cases.push_back({ "truncated in the engine strings", Bytes(good.begin(), good.begin() + 15), 1, false });
    // The block table starts at 67 and the cut is at 75, so 8 of the first entry's 10 bytes are
    // left.
    cases.push_back({ "truncated in the block table", Bytes(good.begin(), good.begin() + kBlockCountField + 12), 1, false });
    cases.push_back({ "empty file", Bytes(), -1, true });

    for (const Case& c : cases)
    {
        // Made anew for each case and before the open, so that it counts the messages of this case
        // alone.
        LogRecorder log;
        int result = 0;
        OpenReader(c.bytes, &result, "damaged" + std::to_string(m_Readers.size()));
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(log.Count("Unable to read header from archive file: "), c.message ? 1 : 0) << c.name;
    }
}

TEST_F(ArchiveTest, EveryTruncationFailsCleanlyOrReadsFail)
{
    const std::vector<ArchiveWriter::Entry> entries = { { "a", PatternBytes(3000, 9), 0 }, { "b", PatternBytes(2000, 8), 0 } };
    ArchiveWriter::Options options;
    options.blockSize = 1024;
    const Bytes good = ArchiveWriter::WriteVezozFS(entries, options);
    // Stops short of the full size, so every cut loses at least one byte. The step of 7 keeps the
    // number of files down and still lands at varying places within the 4-byte fields.
    for (size_t cut = 0; cut < good.size(); cut += 7)
    {
        int result = 0;
        ArchiveStorageReader* reader = OpenReader(Bytes(good.begin(), good.begin() + cut), &result, "cut" + std::to_string(cut));
        if (result != 0)
            continue;
        // The tables were complete: the data is not, so some read must fail
        // rather than succeed with bytes missing.
        bool allRead = true;
        // Both nodes have content, so empty bytes can only mean a failed read.
        for (const ArchiveNode& node : reader->GetNodes())
            allRead = allRead && !ReadNode(reader, node).empty();
        EXPECT_FALSE(allRead) << cut;
    }
}

// The last path lacks its closing zero, so the reader has to end it at the end of the buffer and
// neither refuse it nor read on.
TEST_F(ArchiveTest, UnterminatedPathAtTheEndOfTheDirectoryIsTakenAsRead)
{
    // The block info compressed: its buffer ends where the directory does.
    ArchiveWriter::Options options;
    options.unterminatedLastPath = true;
    options.blocksInfoCompression = ArchiveWriter::kLz4;
    int result = 0;
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteVezozFS(SampleEntries(), options), &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(reader->GetNodes().size(), 3u);
    EXPECT_EQ(std::string(reader->GetNodes()[2].path.c_str()), "sharedassets0.assets.resS");
}

TEST_F(ArchiveTest, BlocksOfSizeZeroAreSkippedOrFail)
{
    // The two halves of 100 bytes are compressed separately, with the empty block between them.
    // The second half must still be found at position 100, so the empty block may not shift or end
    // the read.
    const Bytes data = PatternBytes(200, 4);
    std::vector<ArchiveWriter::Block> blocks(3);
    blocks[0].stored = ArchiveWriter::Compress(ArchiveWriter::kLz4, data.data(), 100);
    blocks[0].uncompressedSize = 100;
    blocks[0].flags = ArchiveWriter::kLz4;
    blocks[1].uncompressedSize = 0;  // empty in both sizes
    blocks[1].flags = ArchiveWriter::kLz4;
    blocks[2].stored = ArchiveWriter::Compress(ArchiveWriter::kLz4, data.data() + 100, 100);
    blocks[2].uncompressedSize = 100;
    blocks[2].flags = ArchiveWriter::kLz4;
    std::vector<ArchiveWriter::Node> nodes(1);
    nodes[0].size = 200;
    nodes[0].path = "n";
    int result = 0;
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::BuildVezozFS(blocks, nodes, ArchiveWriter::Options()), &result);
    ASSERT_EQ(result, 0);
    Bytes out(200);
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, 200, out.data(), &read));
    EXPECT_EQ(read, 200u);
    EXPECT_TRUE(out == data);

    // A compressed block whose stored size is 0 cannot be decoded.
    blocks[1].uncompressedSize = 50;
    nodes[0].size = 250;
    // The open still succeeds, since the tables agree with each other; only decoding can reveal
    // the fault.
    ArchiveStorageReader* broken = OpenReader(ArchiveWriter::BuildVezozFS(blocks, nodes, ArchiveWriter::Options()), &result, "broken");
    ASSERT_EQ(result, 0);
    out.assign(250, 0);
    EXPECT_FALSE(broken->Read(0, 250, out.data(), &read));
    // The middle block now covers 100 to 150, so this range lies wholly inside it. The read before
    // it reaches the block only after a good one.
    EXPECT_FALSE(broken->Read(120, 10, out.data(), &read));
}

TEST_F(ArchiveTest, LegacyRawNodesGetSerializedFlagsByExtension)
{
    const std::vector<ArchiveWriter::Entry> entries = {
        { "level0", PatternBytes(100, 1), 0 },       { "sharedassets0.assets", PatternBytes(10, 2), 0 },
        { "x.sharedAssets", PatternBytes(10, 3), 0 }, { "x.ASSETS", PatternBytes(10, 4), 0 },
        { "tex.resS", PatternBytes(10, 5), 0 },      { "dir.v1/file", PatternBytes(10, 6), 0 },
    };
    // One value per entry above, in order. The match is case-sensitive, so "x.ASSETS" gets 0, and
    // a dot in a directory name is no extension, so "dir.v1/file" counts as having none and gets 4
    // like "level0".
    const uint32_t expected[] = { 4, 4, 4, 0, 0, 4 };
    for (uint32_t version : { 1u, 3u, 4u })
    {
        int result = 0;
        ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteLegacyStream(entries, false, version), &result,
                                                  "raw" + std::to_string(version));
        ASSERT_EQ(result, 0) << version;
        ASSERT_TRUE(reader->IsDirectoryLoaded());
        ASSERT_EQ(reader->GetNodes().size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(reader->GetNodes()[i].flags, expected[i]) << entries[i].path;
            EXPECT_TRUE(ReadNode(reader, reader->GetNodes()[i]) == entries[i].data) << entries[i].path;
        }
    }
}

TEST_F(ArchiveTest, LegacyWebDirectoryArrivesWithTheFirstRead)
{
    const std::vector<ArchiveWriter::Entry> entries = { { "level0", PatternBytes(90000, 1), 0 }, { "level1", PatternBytes(50000, 2), 0 } };
    int result = 0;
    ArchiveStorageReader* reader = OpenReader(ArchiveWriter::WriteLegacyStream(entries, true, 3), &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(std::string(reader->GetHeader().signature.c_str()), "VezozWeb");
    // The directory is inside the compressed stream, so a successful open leaves the node list
    // empty. Callers have to read something before they use GetNodes().
    EXPECT_FALSE(reader->IsDirectoryLoaded());
    EXPECT_TRUE(reader->GetNodes().empty());
    // The stream's stored length hides the 8 bytes behind its properties.
    Bytes head(4000);
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, head.size(), head.data(), &read));
    ASSERT_TRUE(reader->IsDirectoryLoaded());
    ASSERT_EQ(reader->GetNodes().size(), 2u);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(ReadNode(reader, reader->GetNodes()[i]) == entries[i].data) << i;
}

namespace
{
    // The oldest archive form, built by hand: a header at an offset, the
    // directory behind it, then block ends and stored offsets in triplets.
    struct LegacyArchiveBuilder
    {
        void U32(uint32_t v) { for (int s = 24; s >= 0; s -= 8) bytes.push_back((uint8_t)(v >> s)); }
        void U64(uint64_t v) { U32((uint32_t)(v >> 32)); U32((uint32_t)v); }
        void Str(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s) + 1); }

        // Each block is a pair of stored bytes and uncompressed size. Offsets that are known only
        // later are written as zeros and patched. The buffer is cleared first, so one builder can
        // make several archives.
        Bytes Build(uint32_t version, const std::vector<std::pair<Bytes, uint32_t>>& blocks, const std::vector<ArchiveWriter::Node>& nodes)
        {
            bytes.clear();
            Str("VezozArchive");
            // The signature takes 13 bytes and this field 8, so the header starts at 21, right
            // behind the field.
            const uint64_t headerOffset = bytes.size() + 8;
            U64(headerOffset);
            U32(version);
            Str("5.x.x");
            Str("6.4.24f1");
            bytes.insert(bytes.end(), 16, 0);
            U32(0);
            U32(0);
            const size_t thirdValue = bytes.size();
            U32(0);
            const uint32_t directoryOffset = (uint32_t)(bytes.size() - headerOffset);
            // Counted from the header, not from the start of the file: 47 with these strings. Only
            // the low byte is written, which suffices below 256.
            bytes[thirdValue + 3] = (uint8_t)directoryOffset;
            const size_t dataOffsetField = bytes.size();
            U32(0);
            U32((uint32_t)nodes.size());
            for (const ArchiveWriter::Node& n : nodes)
            {
                U64(n.offset);
                U64(n.size);
                U32(n.flags);
                Str(n.path.c_str());
            }
            U32((uint32_t)blocks.size());
            // Block ends are running totals with a leading 0: blocks of 1000 and 500 bytes give 0,
            // 1000, 1500.
            U64(0);
            uint64_t end = 0;
            for (const auto& b : blocks)
            {
                end += b.second;
                U64(end);
            }
            uint64_t stored = 0;
            // Runs one past the last block: a block's stored size is the distance to the next
            // offset, so the last one needs a closing entry.
            for (size_t k = 0; k <= blocks.size(); ++k)
            {
                U64(stored);
                // LZ4 is assumed whenever the two sizes differ, so a compressed block that came
                // out exactly as long as its input must not be passed in.
                U32(k < blocks.size() && blocks[k].first.size() != blocks[k].second ? (uint32_t)ArchiveWriter::kLz4 : 0u);
                U32(0);
                if (k < blocks.size())
                    stored += blocks[k].first.size();
            }
            // Counted from the start of the file, unlike the directory offset, and known only now
            // that the tables are complete.
            const uint32_t dataOffset = (uint32_t)bytes.size();
            for (int i = 0; i < 4; ++i)
                bytes[dataOffsetField + i] = (uint8_t)(dataOffset >> (24 - 8 * i));
            for (const auto& b : blocks)
                bytes.insert(bytes.end(), b.first.begin(), b.first.end());
            return bytes;
        }

        Bytes bytes;
    };
}

TEST_F(ArchiveTest, OldestArchiveFormReadsItsDirectoryAndBlockTriplets)
{
    const Bytes data = PatternBytes(1500, 21);
    const std::vector<std::pair<Bytes, uint32_t>> blocks = {
        { ArchiveWriter::Compress(ArchiveWriter::kLz4, data.data(), 1000), 1000 },
        { Bytes(data.begin() + 1000, data.end()), 500 },
    };
    std::vector<ArchiveWriter::Node> nodes(2);
    // Runs 200 bytes into the second block, so reading it joins an LZ4 block and a stored one.
    nodes[0] = { 0, 1200, 4, "mainData" };
    nodes[1] = { 1200, 300, 0, "tail" };
    LegacyArchiveBuilder builder;
    int result = 0;
    ArchiveStorageReader* reader = OpenReader(builder.Build(5, blocks, nodes), &result);
    ASSERT_EQ(result, 0);
    // The builder writes no such value, so the reader has to supply these flags itself for this
    // form.
    EXPECT_EQ(reader->GetHeader().flags, 0x40u);
    ASSERT_EQ(reader->GetBlocks().size(), 2u);
    EXPECT_EQ(reader->GetBlocks()[0].flags, 2u);
    // Comes from the closing offset entry minus the one before it.
    EXPECT_EQ(reader->GetBlocks()[1].compressedSize, 500u);
    ASSERT_EQ(reader->GetNodes().size(), 2u);
    EXPECT_TRUE(ReadNode(reader, reader->GetNodes()[0]) == Bytes(data.begin(), data.begin() + 1200));
    EXPECT_TRUE(ReadNode(reader, reader->GetNodes()[1]) == Bytes(data.begin() + 1200, data.end()));

    // Created after the good open, so that it counts only the refusal of version 4, whose layout
    // is otherwise the same.
    LogRecorder log;
    OpenReader(builder.Build(4, blocks, nodes), &result, "version4");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(log.Count("Unable to read header from archive file: "), 1);
}

}  // namespace ArchiveStorageReaderTestsFile
