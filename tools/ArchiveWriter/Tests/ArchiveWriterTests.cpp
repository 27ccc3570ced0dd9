/*
 * Checks the archive writer from two sides. Compressed blocks go through the engine's own
 * decompressors and must come back unchanged, while finished archives are read at hand-computed
 * byte offsets, so a field that moves, grows or changes byte order fails a test. Those offsets
 * rest on the default engine version and revision strings, which take 6 and 9 bytes with their
 * zero bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/File/Decompressor.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"

using namespace ArchiveWriter;

namespace
{
    // Reads a big-endian word: bytes 00 00 01 40 give 0x140. There is no bounds check, so the
    // caller keeps at + 3 inside the buffer.
    uint32_t U32(const Bytes& b, size_t at)
    {
        return ((uint32_t)b[at] << 24) | ((uint32_t)b[at + 1] << 16) | ((uint32_t)b[at + 2] << 8) | b[at + 3];
    }

    // Runs of three equal bytes that repeat every 51 bytes, so each codec has something to shrink
    // and the size comparison below can hold.
    Bytes Pattern(size_t size)
    {
        Bytes b(size);
        for (size_t i = 0; i < size; ++i)
            b[i] = (uint8_t)((i / 3) % 17);
        return b;
    }
}

TEST(ArchiveWriter, CompressedBlocksDecodeWithTheEngineDecompressors)
{
    const Bytes input = Pattern(100000);
    for (uint32_t type : { kLz4, kLz4HC, kLzma })
    {
        Bytes packed = Compress(type, input.data(), input.size());
        ASSERT_FALSE(packed.empty()) << type;
        EXPECT_LT(packed.size(), input.size()) << type;
        IDecompressor* d = CreateDecompressor(type, kMemFile);
        Bytes out(input.size());
        size_t source = packed.size(), produced = out.size();
        EXPECT_TRUE(d->DecompressMemory(packed.data(), source, out.data(), produced)) << type;
        EXPECT_EQ(produced, input.size());
        EXPECT_TRUE(out == input) << type;
        DeleteDecompressor(d, kMemFile);
    }
    EXPECT_TRUE(Compress(kStored, input.data(), 10) == Bytes(input.begin(), input.begin() + 10));
}

TEST(ArchiveWriter, HeaderFieldsAndPlacementFollowTheOptions)
{
    const std::vector<Entry> entries = { { "a", Pattern(300), 4 }, { "b/c", Pattern(50), 0 } };
    struct Case { bool atEnd; bool oldWeb; bool web; uint32_t info; uint32_t flags; size_t headerLength; };
    // Expected flags combine the compression in the low bits with 0x40 for the directory, 0x80 for
    // info at the end and 0x100 for the old header: 0xC1 is 0x80 + 0x40 + 1 (LZMA).
    const Case cases[] = {
        { false, false, false, kStored, 0x40, 34 + 13 },
        { false, false, false, kLz4, 0x42, 34 + 13 },
        { true, false, false, kLzma, 0xC1, 34 + 13 },
        { false, true, false, kStored, 0x140, 36 + 13 },
        { false, true, true, kLz4HC, 0x143, 36 + 13 },
    };
    for (const Case& c : cases)
    {
        Options o;
        o.blockSize = 100;
        o.blocksInfoAtEnd = c.atEnd;
        o.oldWebPluginHeader = c.oldWeb;
        o.webSignature = c.web;
        o.blocksInfoCompression = c.info;
        const Bytes bytes = WriteVezozFS(entries, o);
        const size_t sig = c.web ? 9 : 8;
        EXPECT_EQ(0, std::memcmp(bytes.data(), c.web ? "VezozWeb" : "VezozFS", sig));
        EXPECT_EQ(U32(bytes, sig), 6u);
        // Skips signature, version and both strings: 8 + 4 + 6 + 9 = 27. The 20 bytes of fields
        // from there end at 47, the plain header length.
        const size_t fields = sig + 4 + 6 + 9;
        EXPECT_EQ(((uint64_t)U32(bytes, fields) << 32) | U32(bytes, fields + 4), bytes.size());
        const uint32_t compressedInfo = U32(bytes, fields + 8);
        EXPECT_EQ(U32(bytes, fields + 16), c.flags);
        const size_t infoAt = c.atEnd ? bytes.size() - compressedInfo : c.headerLength;
        // Only stored info can be read in place. Its block count follows 16 leading bytes, and the
        // first block's uncompressed size comes next.
        if (c.info == kStored)
        {
            EXPECT_EQ(U32(bytes, infoAt + 16), 4u);  // 350 bytes in blocks of 100
            EXPECT_EQ(U32(bytes, infoAt + 20), 100u);
        }
        EXPECT_LE(infoAt + compressedInfo, bytes.size());
    }
}

TEST(ArchiveWriter, LegacyStreamsHoldTheNodeListAtTheStartOfTheirData)
{
    const std::vector<Entry> entries = { { "level0", Pattern(1000), 0 }, { "x.resS", Pattern(10), 0 } };
    const Bytes raw = WriteLegacyStream(entries, false, 3);
    ASSERT_EQ(0, std::memcmp(raw.data(), "VezozRaw", 9));
    const size_t afterStrings = 9 + 4 + 6 + 9;
    const uint32_t headerSize = U32(raw, afterStrings + 4);
    EXPECT_EQ(U32(raw, afterStrings + 12), 1u);                   // one level
    EXPECT_EQ(U32(raw, afterStrings + 24), raw.size());           // the file size
    EXPECT_EQ(U32(raw, headerSize), 2u);                          // node count
    EXPECT_EQ(0, std::memcmp(raw.data() + headerSize + 4, "level0", 7));
    // The offset follows the path and its zero byte, and counts from the end of the header, where
    // the node list starts.
    const uint32_t offset = U32(raw, headerSize + 4 + 7);
    EXPECT_EQ(0, std::memcmp(raw.data() + headerSize + offset, entries[0].data.data(), 1000));

    const Bytes web = WriteLegacyStream(entries, true, 3);
    ASSERT_EQ(0, std::memcmp(web.data(), "VezozWeb", 9));
    const uint32_t webHeader = U32(web, afterStrings + 4);
    const uint32_t stored = U32(web, afterStrings + 16), uncompressed = U32(web, afterStrings + 20);
    EXPECT_EQ(web.size(), webHeader + stored);
    // 5 property bytes, the 8-byte length, then the stream.
    uint64_t length = 0;
    // This length is little-endian, unlike the header fields, so U32 cannot read it.
    for (int i = 0; i < 8; ++i)
        length |= (uint64_t)web[webHeader + 5 + i] << (8 * i);
    EXPECT_EQ(length, uncompressed);
}
