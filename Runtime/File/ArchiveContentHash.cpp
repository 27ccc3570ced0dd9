/*
 * Feeds bytes into one XXH3 128-bit streaming state that lives from constructor to destructor, so
 * an archive can be hashed piece by piece. The digest depends on the order of the Add and AddBlock
 * calls; Final only reads the state.
 */
#include "Runtime/File/ArchiveContentHash.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

ArchiveContentHash::ArchiveContentHash() : m_State(XXH3_createState())
{
    XXH3_128bits_reset(static_cast<XXH3_state_t*>(m_State));
}

ArchiveContentHash::~ArchiveContentHash() { XXH3_freeState(static_cast<XXH3_state_t*>(m_State)); }

void ArchiveContentHash::Add(const void* data, size_t size)
{
    if (size > 0)
        XXH3_128bits_update(static_cast<XXH3_state_t*>(m_State), data, size);
}

void ArchiveContentHash::AddBlock(uint32_t uncompressedSize, uint32_t storedSize, uint16_t flags, const void* stored)
{
    // Spelled out byte by byte, so the digest does not depend on the host's byte order: a
    // storedSize of 0x00012345 goes in as 00 01 23 45.
    const uint8_t entry[10] = {
        static_cast<uint8_t>(uncompressedSize >> 24), static_cast<uint8_t>(uncompressedSize >> 16), static_cast<uint8_t>(uncompressedSize >> 8),
        static_cast<uint8_t>(uncompressedSize),       static_cast<uint8_t>(storedSize >> 24),       static_cast<uint8_t>(storedSize >> 16),
        static_cast<uint8_t>(storedSize >> 8),        static_cast<uint8_t>(storedSize),             static_cast<uint8_t>(flags >> 8),
        static_cast<uint8_t>(flags)};
    Add(entry, sizeof entry);
    Add(stored, storedSize);
}

void ArchiveContentHash::Final(uint8_t out[16]) const
{
    const XXH128_hash_t h = XXH3_128bits_digest(static_cast<const XXH3_state_t*>(m_State));
    for (int i = 0; i < 8; ++i)
    {
        // i = 0 shifts by 56 and takes the top byte, i = 7 shifts by 0 and takes the lowest.
        out[i] = static_cast<uint8_t>(h.high64 >> (56 - 8 * i));
        out[8 + i] = static_cast<uint8_t>(h.low64 >> (56 - 8 * i));
    }
}

bool ArchiveContentHash::IsNone(const uint8_t hash[16])
{
    for (int i = 0; i < 16; ++i)
        if (hash[i] != 0)
            return false;
    return true;
}
