#pragma once

// The hash an archive's block info leads with (its 16 leading bytes): the
// 128-bit XXH3 hash of the archive's data, every block uncompressed in
// order, high half first, each half big-endian. An archive whose 16 bytes
// are all zero carries no hash. The player data builder writes it; start-up
// reads the player data archive whole against it, so damage anywhere in its
// blocks is found before a file is read from them.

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
    void Final(uint8_t out[16]) const;
    static bool IsNone(const uint8_t hash[16]);

private:
    // An XXH3 streaming state, kept out of this header.
    void* m_State;
};
