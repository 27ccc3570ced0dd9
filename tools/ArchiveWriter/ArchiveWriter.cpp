/*
 * Packs named entries into archive files held in memory, in a block-based layout and an older
 * single-stream layout, and writes the bytes to disk. For the block layout, the entries are joined
 * into one uncompressed space, which is cut into separately compressed blocks and then serialized
 * behind a header and a block table. The older layout puts its node list in front of the data and
 * stores both as one run. Integers are big-endian, except the stream length inside the older
 * layout's LZMA data. The functions share no changing state, so they need no set-up call.
 */
#include "tools/ArchiveWriter/ArchiveWriter.h"

#include <algorithm>

#include "Runtime/File/ArchiveContentHash.h"

#include <lz4.h>
#include <lz4hc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include "lzma/LzmaEnc.h"
}

namespace ArchiveWriter
{
namespace
{
    void* LzmaAlloc(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
    void LzmaFree(void*, void* address) { std::free(address); }
    ISzAlloc g_Alloc = { LzmaAlloc, LzmaFree };

    // High byte first: 0x0102 is appended as 01 02.
    void PutU16(Bytes& out, uint16_t v)
    {
        out.push_back((uint8_t)(v >> 8));
        out.push_back((uint8_t)v);
    }

    void PutU32(Bytes& out, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back((uint8_t)(v >> shift));
    }

    void PutU64(Bytes& out, uint64_t v)
    {
        PutU32(out, (uint32_t)(v >> 32));
        PutU32(out, (uint32_t)v);
    }

    // Without the terminator the string's end can't be told from the bytes alone; BuildVezozFS
    // uses that for the last path on request.
    void PutString(Bytes& out, const std::string& s, bool terminate = true)
    {
        out.insert(out.end(), s.begin(), s.end());
        if (terminate)
            out.push_back(0);
    }

    void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
}

// The result carries neither the codec nor the uncompressed size, so the caller has to record
// both. An LZMA result is the property bytes followed by the raw stream. A codec that fails gives
// an empty result, and a value that matches no case returns the input unchanged.
Bytes Compress(uint32_t compression, const uint8_t* data, size_t size)
{
    Bytes out;
    switch (compression)
    {
        case kLz4:
        case kLz4HC:
        {
            // The worst-case size, so the output fits even when the data does not shrink; the
            // buffer is cut to the real length afterwards.
            int bound = LZ4_compressBound((int)size);
            out.resize((size_t)bound);
            int n = compression == kLz4
                ? LZ4_compress_default(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()), (int)size, bound)
                : LZ4_compress_HC(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()), (int)size, bound, LZ4HC_CLEVEL_DEFAULT);
            out.resize(n > 0 ? (size_t)n : 0);
            return out;
        }
        case kLzma:
        {
            CLzmaEncProps props;
            // Fills in the defaults, so it has to come before the fields set below.
            LzmaEncProps_Init(&props);
            props.level = 5;
            props.dictSize = 1u << 20;
            props.numThreads = 1;
            // With no end mark in the stream, a decoder has to be told the uncompressed length.
            props.writeEndMark = 0;
            // Room for data that grows under compression: 300 input bytes give 300 + 100 + 128 + 5
            // = 533, with the properties' space added once more in the resize.
            SizeT destLength = size + size / 3 + 128 + LZMA_PROPS_SIZE;
            out.resize(LZMA_PROPS_SIZE + destLength);
            SizeT propsSize = LZMA_PROPS_SIZE;
            // Passed in as the room available and set by the encoder to the bytes written, which
            // the final resize relies on.
            SizeT streamLength = destLength;
            SRes res = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &streamLength, data, size, &props, out.data(), &propsSize, 0,
                                  nullptr, &g_Alloc, &g_Alloc);
            if (res != SZ_OK)
                return Bytes();
            out.resize(LZMA_PROPS_SIZE + streamLength);
            return out;
        }
        default:
            return Bytes(data, data + size);
    }
}

// Replaces the contents of both output vectors. Node offsets count in the joined uncompressed
// data, not in the stored blocks, so an entry may span several blocks and one block may hold
// several entries.
void LayOut(const std::vector<Entry>& entries, const Options& options, std::vector<Block>& blocks, std::vector<Node>& nodes)
{
    Bytes space;
    nodes.clear();
    for (const Entry& e : entries)
    {
        Node n;
        n.offset = space.size();
        n.size = e.data.size();
        n.flags = e.flags;
        n.path = e.path;
        nodes.push_back(n);
        Append(space, e.data);
    }
    blocks.clear();
    // A block size of 0 puts everything in one block. The 1 for empty data only keeps the step
    // from being zero; the loop then makes no block. Ten bytes with a block size of 4 become
    // blocks of 4, 4 and 2.
    const size_t step = options.blockSize ? options.blockSize : (space.empty() ? 1 : space.size());
    for (size_t at = 0; at < space.size(); at += step)
    {
        size_t n = std::min(step, space.size() - at);
        Block b;
        b.uncompressedSize = (uint32_t)n;
        b.stored = Compress(options.blockCompression, space.data() + at, n);
        uint32_t compression = options.blockCompression;
        // The reader takes a block as long as its data for stored bytes, so a
        // block that compression does not shrink is stored as it is.
        if (compression != kStored && b.stored.size() >= n)
        {
            b.stored.assign(space.begin() + (std::ptrdiff_t)at, space.begin() + (std::ptrdiff_t)(at + n));
            compression = kStored;
        }
        // Only LZMA decodes in steps; other blocks are read whole.
        b.flags = (uint16_t)(compression | (options.streamedBlocks && compression == kLzma ? (uint32_t)kBlockStreamed : 0u));
        blocks.push_back(b);
    }
}

// Writes the blocks and nodes as given, without checking that they agree, so a caller may alter
// them after LayOut.
Bytes BuildVezozFS(const std::vector<Block>& blocks, const std::vector<Node>& nodes, const Options& options)
{
    // The first 16 bytes are the hash's place and stay zero when no content hash is asked for.
    Bytes info(16, 0);
    if (options.contentHash)
    {
        ArchiveContentHash content;
        for (const Block& b : blocks)
            content.AddBlock(b.uncompressedSize, (uint32_t)b.stored.size(), b.flags, b.stored.data());
        content.Final(info.data());
    }
    PutU32(info, (uint32_t)blocks.size());
    for (const Block& b : blocks)
    {
        PutU32(info, b.uncompressedSize);
        PutU32(info, (uint32_t)b.stored.size());
        PutU16(info, b.flags);
    }
    if (options.directoryInBlocksInfo)
    {
        PutU32(info, (uint32_t)nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            PutU64(info, nodes[i].offset);
            PutU64(info, nodes[i].size);
            PutU32(info, nodes[i].flags);
            PutString(info, nodes[i].path, !(options.unterminatedLastPath && i + 1 == nodes.size()));
        }
    }
    // A block info that compression does not shrink is stored: the reader
    // refuses one whose compressed size is the larger.
    uint32_t infoCompression = options.blocksInfoCompression;
    Bytes storedInfo = info;
    if (infoCompression != kStored)
    {
        storedInfo = Compress(infoCompression, info.data(), info.size());
        if (storedInfo.size() >= info.size())
        {
            storedInfo = info;
            infoCompression = kStored;
        }
    }

    // The low six bits name the block info's codec as finally stored, after any fall-back. Bits
    // from extraFlags go into the field only; the layout follows the separate options.
    uint32_t flags = (infoCompression & 0x3F) | options.extraFlags;
    if (options.directoryInBlocksInfo)
        flags |= kFlagDirectoryInBlocksInfo;
    if (options.blocksInfoAtEnd)
        flags |= kFlagBlocksInfoAtEnd;
    if (options.oldWebPluginHeader)
        flags |= kFlagOldWebPluginHeader;

    Bytes data;
    for (const Block& b : blocks)
        Append(data, b.stored);

    Bytes header;
    PutString(header, options.webSignature ? "VezozWeb" : "VezozFS");
    PutU32(header, options.version);
    PutString(header, options.engineVersion);
    PutString(header, options.engineRevision);
    const size_t sizeField = header.size();
    // A placeholder for the whole file's size, filled in at the end once the length is known.
    PutU64(header, 0);
    PutU32(header, (uint32_t)storedInfo.size());
    PutU32(header, (uint32_t)info.size());
    PutU32(header, flags);
    // The reader places the block info by the "VezozFS" header length, with
    // two more bytes under the old web-plugin flag.
    const size_t strings = options.engineVersion.size() + options.engineRevision.size();
    // The 34 is 8 for the terminated signature, 4 for the version, 2 string terminators and 20 for
    // the size and flag fields. The longer "VezozWeb" signature already exceeds that by one, so it
    // gets no padding without the old flag and one byte with it.
    const size_t headerLength = options.oldWebPluginHeader ? strings + 36 : strings + 34;
    if (header.size() < headerLength)
        header.resize(headerLength, 0);

    Bytes out = header;
    if (options.blocksInfoAtEnd)
    {
        Append(out, data);
        Append(out, storedInfo);
    }
    else
    {
        Append(out, storedInfo);
        Append(out, data);
    }
    const uint64_t total = out.size();
    for (int i = 0; i < 8; ++i)
        out[sizeField + i] = (uint8_t)(total >> (56 - 8 * i));
    return out;
}

Bytes WriteVezozFS(const std::vector<Entry>& entries, const Options& options)
{
    std::vector<Block> blocks;
    std::vector<Node> nodes;
    LayOut(entries, options, blocks, nodes);
    return BuildVezozFS(blocks, nodes, options);
}

Bytes WriteLegacyStream(const std::vector<Entry>& entries, bool web, uint32_t version, const std::string& engineVersion,
                        const std::string& engineRevision)
{
    // The uncompressed data: the node list, then the node bytes; offsets
    // count from the start of that data.
    Bytes list;
    // Four bytes for the count, then each path with its terminator and two 32-bit fields. One
    // entry "ab" gives 4 + 3 + 8 = 15, so its data starts at offset 15.
    size_t listSize = 4;
    for (const Entry& e : entries)
        listSize += e.path.size() + 1 + 8;
    PutU32(list, (uint32_t)entries.size());
    uint64_t offset = listSize;
    for (const Entry& e : entries)
    {
        PutString(list, e.path);
        PutU32(list, (uint32_t)offset);
        PutU32(list, (uint32_t)e.data.size());
        offset += e.data.size();
    }
    Bytes space = list;
    for (const Entry& e : entries)
        Append(space, e.data);

    Bytes stored;
    if (web)
    {
        Bytes lzma = Compress(kLzma, space.data(), space.size());
        // The 8-byte length goes between the five property bytes and the stream, low byte first,
        // as in the header of a standalone .lzma file.
        stored.assign(lzma.begin(), lzma.begin() + 5);
        for (int i = 0; i < 8; ++i)
            stored.push_back((uint8_t)((uint64_t)space.size() >> (8 * i)));
        stored.insert(stored.end(), lzma.begin() + 5, lzma.end());
    }
    else
    {
        stored = space;
    }

    auto header = [&](uint32_t headerSize, uint32_t fileSize) {
        Bytes h;
        PutString(h, web ? "VezozWeb" : "VezozRaw");
        PutU32(h, version);
        PutString(h, engineVersion);
        PutString(h, engineRevision);
        if (version >= 4)
        {
            h.insert(h.end(), 16, 0);
            PutU32(h, 0);
        }
        PutU32(h, 0);           // minimum streamed bytes
        PutU32(h, headerSize);
        PutU32(h, 1);           // levels before streaming
        PutU32(h, 1);           // level count
        PutU32(h, (uint32_t)stored.size());
        PutU32(h, (uint32_t)space.size());
        if (version >= 2)
            PutU32(h, fileSize);
        if (version >= 3)
            PutU32(h, 0);
        return h;
    };
    // The header contains its own size, so it is built once just to be measured. Both numbers are
    // fixed-width, so the second build has the same length.
    const uint32_t headerSize = (uint32_t)header(0, 0).size();
    Bytes out = header(headerSize, (uint32_t)(headerSize + stored.size()));
    Append(out, stored);
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}
}
