#pragma once

// The hash an archive's block info leads with (its 16 leading bytes): the
// 128-bit XXH3 hash of the archive's blocks as they are stored, in order,
// each block its table entry (uncompressed size, stored size, flags, as the
// table writes them) followed by its stored bytes; high half first, each
// half big-endian. An archive whose 16 bytes are all zero carries no hash.
// The player data builder writes it; start-up reads the player data
// archive's blocks against it, so damage anywhere in them (or in their table
// entries) is found before a file is read from them. Over the stored bytes,
// the check needs no decoding: loading decodes the blocks it reads, once.

#include <cstddef>
#include <cstdint>

class ArchiveContentHash
{
public:
    ArchiveContentHash();
    ~ArchiveContentHash();
    ArchiveContentHash(const ArchiveContentHash&) = delete;
    ArchiveContentHash& operator=(const ArchiveContentHash&) = delete;

    void Add(const void* data, size_t size);
    // One block: its table entry, then its stored bytes.
    void AddBlock(uint32_t uncompressedSize, uint32_t storedSize, uint16_t flags, const void* stored);
    void Final(uint8_t out[16]) const;
    static bool IsNone(const uint8_t hash[16]);

private:
    // An XXH3 streaming state, kept out of this header.
    void* m_State;
};
