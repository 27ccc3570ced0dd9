#pragma once

// Writes archives in the formats the engine's archive reader understands:
// "VezozFS" with stored, LZ4, LZ4 high-compression and LZMA blocks, and the
// older "VezozWeb" and "VezozRaw" stream forms. Used for test fixtures and
// by the player-data builder.

#include <cstdint>
#include <string>
#include <vector>

namespace ArchiveWriter
{
    typedef std::vector<uint8_t> Bytes;

    enum Compression : uint32_t
    {
        kStored = 0,
        kLzma = 1,
        kLz4 = 2,
        kLz4HC = 3,
    };

    enum : uint32_t
    {
        kNodeDirectory = 0x1,
        kNodeSerializedFile = 0x4,
        kFlagDirectoryInBlocksInfo = 0x40,
        kFlagBlocksInfoAtEnd = 0x80,
        kFlagOldWebPluginHeader = 0x100,
        kBlockStreamed = 0x40,
    };

    struct Entry
    {
        std::string path;
        Bytes data;
        uint32_t flags = 0;
    };

    // One block as it is stored: its bytes and the sizes and flags the block
    // table records for it.
    struct Block
    {
        Bytes stored;
        uint32_t uncompressedSize = 0;
        uint16_t flags = 0;
    };

    struct Node
    {
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t flags = 0;
        std::string path;
    };

    struct Options
    {
        uint32_t version = 6;
        std::string engineVersion = "5.x.x";
        std::string engineRevision = "6.4.24f1";
        // Compression and size of the data blocks; a block size of 0 puts all
        // data in one block.
        uint32_t blockCompression = kLz4;
        uint32_t blockSize = 128 * 1024;
        // Marks LZMA blocks streamed (the only kind that decodes in steps).
        bool streamedBlocks = false;
        // Compression of the block info (the low bits of the archive flags).
        uint32_t blocksInfoCompression = kStored;
        bool directoryInBlocksInfo = true;
        bool blocksInfoAtEnd = false;
        // The block info leads with the hash of the archive's stored blocks
        // (Runtime/File/ArchiveContentHash.h); zeros without it.
        bool contentHash = false;
        bool oldWebPluginHeader = false;
        // "VezozWeb" signature with format version 6 (read as "VezozFS");
        // needs oldWebPluginHeader for a header length the reader agrees on.
        bool webSignature = false;
        // The last node's path without its zero byte (a damaged directory).
        bool unterminatedLastPath = false;
        uint32_t extraFlags = 0;
    };

    // One block compressed as the reader expects it: LZ4 and LZ4HC raw
    // blocks; LZMA as the 5 property bytes followed by the stream.
    Bytes Compress(uint32_t compression, const uint8_t* data, size_t size);

    // The node data laid end to end and cut into blocks, with the directory.
    void LayOut(const std::vector<Entry>& entries, const Options& options, std::vector<Block>& blocks, std::vector<Node>& nodes);

    // A "VezozFS" archive of the given blocks and nodes.
    // The block info leads with the blocks' hash when the options ask for it.
    Bytes BuildVezozFS(const std::vector<Block>& blocks, const std::vector<Node>& nodes, const Options& options);
    // LayOut and BuildVezozFS.
    Bytes WriteVezozFS(const std::vector<Entry>& entries, const Options& options = Options());

    // A legacy stream archive: one streamed block holding the node list and
    // the data, LZMA ("VezozWeb") or stored ("VezozRaw").
    Bytes WriteLegacyStream(const std::vector<Entry>& entries, bool web, uint32_t version = 3,
                            const std::string& engineVersion = "5.x.x", const std::string& engineRevision = "6.4.24f1");

    bool WriteFile(const std::string& path, const Bytes& bytes);
}
