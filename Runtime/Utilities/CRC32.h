#pragma once
// CRC-32 checksums.
#include <cstddef>
#include <cstdint>

// Standard CRC-32 (IEEE 802.3 polynomial, reflected). A running value starts
// at Crc32Begin() and is complemented by Crc32End().

inline uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}

inline uint32_t Crc32End(uint32_t value)
{
    return ~value;
}

// Constant lookup table; usable at any time.
uint32_t Crc32UpdateBytes(uint32_t value, const void* data, size_t length);

// Writable lookup table, built by the runtime initialisation list. An empty
// or inverted range leaves the value unchanged.
void Crc32Update(uint32_t* value, const uint8_t* first, const uint8_t* end);

// Feeds the low byte of each UTF-16 unit: ASCII text hashes as its bytes.
void Crc32UpdateUTF16LowBytes(uint32_t* value, const uint16_t* first, const uint16_t* end);

// CRC-32 of a UTF-16 text as the managed property-name ids use it: ASCII
// text over the units' low bytes, anything else over its UTF-8 encoding.
uint32_t Crc32OfUTF16(const uint16_t* units, size_t count);

// The constant table and the writable copy.
const uint32_t* GetCrc32ConstantTable();
const uint32_t* GetCrc32WritableTable();

// Fills the writable table bit by bit from the polynomial. Run by the
// initialisation list; exposed for tests.
void BuildCrc32WritableTable();
