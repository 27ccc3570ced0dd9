/*
 * Computes reflected CRC-32 values over bytes and UTF-16 text, choosing a method by input length.
 * Inputs under 16 bytes go through a 256-entry table one byte at a time; longer ones go to
 * UpdateLong, which picks eight-byte table steps, carry-less multiply folding or zlib. Every
 * method takes and returns the same uncomplemented running value, so they can be mixed freely
 * within one checksum. There are two equal tables: a constant one, and a writable one that is
 * filled at start-up and has to be built before the functions that read it are used.
 */
#include "Runtime/Utilities/CRC32.h"

#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/Word.h"

#include <immintrin.h>
#include <zlib.h>

#include <bit>
#include <cstring>

namespace
{
    // Entry i is the remainder left after shifting the byte i through eight bit steps. Being
    // constexpr, it is ready before any static constructor runs and can feed MakeSliceTables at
    // compile time.
    constexpr uint32_t kCrc32Table[256] = {
    0x00000000u, 0x77073096u, 0xee0e612cu, 0x990951bau, 0x076dc419u, 0x706af48fu, 0xe963a535u, 0x9e6495a3u,
    0x0edb8832u, 0x79dcb8a4u, 0xe0d5e91eu, 0x97d2d988u, 0x09b64c2bu, 0x7eb17cbdu, 0xe7b82d07u, 0x90bf1d91u,
    0x1db71064u, 0x6ab020f2u, 0xf3b97148u, 0x84be41deu, 0x1adad47du, 0x6ddde4ebu, 0xf4d4b551u, 0x83d385c7u,
    0x136c9856u, 0x646ba8c0u, 0xfd62f97au, 0x8a65c9ecu, 0x14015c4fu, 0x63066cd9u, 0xfa0f3d63u, 0x8d080df5u,
    0x3b6e20c8u, 0x4c69105eu, 0xd56041e4u, 0xa2677172u, 0x3c03e4d1u, 0x4b04d447u, 0xd20d85fdu, 0xa50ab56bu,
    0x35b5a8fau, 0x42b2986cu, 0xdbbbc9d6u, 0xacbcf940u, 0x32d86ce3u, 0x45df5c75u, 0xdcd60dcfu, 0xabd13d59u,
    0x26d930acu, 0x51de003au, 0xc8d75180u, 0xbfd06116u, 0x21b4f4b5u, 0x56b3c423u, 0xcfba9599u, 0xb8bda50fu,
    0x2802b89eu, 0x5f058808u, 0xc60cd9b2u, 0xb10be924u, 0x2f6f7c87u, 0x58684c11u, 0xc1611dabu, 0xb6662d3du,
    0x76dc4190u, 0x01db7106u, 0x98d220bcu, 0xefd5102au, 0x71b18589u, 0x06b6b51fu, 0x9fbfe4a5u, 0xe8b8d433u,
    0x7807c9a2u, 0x0f00f934u, 0x9609a88eu, 0xe10e9818u, 0x7f6a0dbbu, 0x086d3d2du, 0x91646c97u, 0xe6635c01u,
    0x6b6b51f4u, 0x1c6c6162u, 0x856530d8u, 0xf262004eu, 0x6c0695edu, 0x1b01a57bu, 0x8208f4c1u, 0xf50fc457u,
    0x65b0d9c6u, 0x12b7e950u, 0x8bbeb8eau, 0xfcb9887cu, 0x62dd1ddfu, 0x15da2d49u, 0x8cd37cf3u, 0xfbd44c65u,
    0x4db26158u, 0x3ab551ceu, 0xa3bc0074u, 0xd4bb30e2u, 0x4adfa541u, 0x3dd895d7u, 0xa4d1c46du, 0xd3d6f4fbu,
    0x4369e96au, 0x346ed9fcu, 0xad678846u, 0xda60b8d0u, 0x44042d73u, 0x33031de5u, 0xaa0a4c5fu, 0xdd0d7cc9u,
    0x5005713cu, 0x270241aau, 0xbe0b1010u, 0xc90c2086u, 0x5768b525u, 0x206f85b3u, 0xb966d409u, 0xce61e49fu,
    0x5edef90eu, 0x29d9c998u, 0xb0d09822u, 0xc7d7a8b4u, 0x59b33d17u, 0x2eb40d81u, 0xb7bd5c3bu, 0xc0ba6cadu,
    0xedb88320u, 0x9abfb3b6u, 0x03b6e20cu, 0x74b1d29au, 0xead54739u, 0x9dd277afu, 0x04db2615u, 0x73dc1683u,
    0xe3630b12u, 0x94643b84u, 0x0d6d6a3eu, 0x7a6a5aa8u, 0xe40ecf0bu, 0x9309ff9du, 0x0a00ae27u, 0x7d079eb1u,
    0xf00f9344u, 0x8708a3d2u, 0x1e01f268u, 0x6906c2feu, 0xf762575du, 0x806567cbu, 0x196c3671u, 0x6e6b06e7u,
    0xfed41b76u, 0x89d32be0u, 0x10da7a5au, 0x67dd4accu, 0xf9b9df6fu, 0x8ebeeff9u, 0x17b7be43u, 0x60b08ed5u,
    0xd6d6a3e8u, 0xa1d1937eu, 0x38d8c2c4u, 0x4fdff252u, 0xd1bb67f1u, 0xa6bc5767u, 0x3fb506ddu, 0x48b2364bu,
    0xd80d2bdau, 0xaf0a1b4cu, 0x36034af6u, 0x41047a60u, 0xdf60efc3u, 0xa867df55u, 0x316e8eefu, 0x4669be79u,
    0xcb61b38cu, 0xbc66831au, 0x256fd2a0u, 0x5268e236u, 0xcc0c7795u, 0xbb0b4703u, 0x220216b9u, 0x5505262fu,
    0xc5ba3bbeu, 0xb2bd0b28u, 0x2bb45a92u, 0x5cb36a04u, 0xc2d7ffa7u, 0xb5d0cf31u, 0x2cd99e8bu, 0x5bdeae1du,
    0x9b64c2b0u, 0xec63f226u, 0x756aa39cu, 0x026d930au, 0x9c0906a9u, 0xeb0e363fu, 0x72076785u, 0x05005713u,
    0x95bf4a82u, 0xe2b87a14u, 0x7bb12baeu, 0x0cb61b38u, 0x92d28e9bu, 0xe5d5be0du, 0x7cdcefb7u, 0x0bdbdf21u,
    0x86d3d2d4u, 0xf1d4e242u, 0x68ddb3f8u, 0x1fda836eu, 0x81be16cdu, 0xf6b9265bu, 0x6fb077e1u, 0x18b74777u,
    0x88085ae6u, 0xff0f6a70u, 0x66063bcau, 0x11010b5cu, 0x8f659effu, 0xf862ae69u, 0x616bffd3u, 0x166ccf45u,
    0xa00ae278u, 0xd70dd2eeu, 0x4e048354u, 0x3903b3c2u, 0xa7672661u, 0xd06016f7u, 0x4969474du, 0x3e6e77dbu,
    0xaed16a4au, 0xd9d65adcu, 0x40df0b66u, 0x37d83bf0u, 0xa9bcae53u, 0xdebb9ec5u, 0x47b2cf7fu, 0x30b5ffe9u,
    0xbdbdf21cu, 0xcabac28au, 0x53b39330u, 0x24b4a3a6u, 0xbad03605u, 0xcdd70693u, 0x54de5729u, 0x23d967bfu,
    0xb3667a2eu, 0xc4614ab8u, 0x5d681b02u, 0x2a6f2b94u, 0xb40bbe37u, 0xc30c8ea1u, 0x5a05df1bu, 0x2d02ef8du,
    };

    // All zero until BuildCrc32WritableTable has run. The UTF-16 functions and the short path of
    // Crc32Update read it and give wrong sums before that.
    uint32_t s_Crc32WritableTable[256];

    uint32_t ReverseBits32(uint32_t v)
    {
        uint32_t r = 0;
        for (int i = 0; i < 32; ++i)
        {
            // The lowest bit of v is pushed in first and so ends up highest: 1 becomes 0x80000000.
            r = (r << 1) | (v & 1u);
            v >>= 1;
        }
        return r;
    }

    // UTF-8 encoding of UTF-16 units; unpaired surrogates become U+FFFD.
    template<typename Sink>
    void EncodeUTF8(const uint16_t* units, size_t count, Sink&& sink)
    {
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t cp = units[i];
            // The i + 1 < count test comes first so that a high surrogate at the very end does not
            // read past the text; it falls through to the replacement below.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            {
                // Each surrogate carries ten bits: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600, which is sent as F0 9F 98 80. The extra increment consumes the
                // second unit.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
            else if (cp >= 0xD800 && cp <= 0xDFFF)
            {
                cp = 0xFFFD;
            }

            // The lead byte holds the top bits and each following byte six more: 0xE9 becomes C3
            // A9, and 0x20AC becomes E2 82 AC.
            if (cp < 0x80)
            {
                sink(static_cast<uint8_t>(cp));
            }
            else if (cp < 0x800)
            {
                sink(static_cast<uint8_t>(0xC0 | (cp >> 6)));
                sink(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
            }
            else if (cp < 0x10000)
            {
                sink(static_cast<uint8_t>(0xE0 | (cp >> 12)));
                sink(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                sink(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
            }
            else
            {
                sink(static_cast<uint8_t>(0xF0 | (cp >> 18)));
                sink(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
                sink(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                sink(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
            }
        }
    }
}

namespace
{
    // The writable table is built before the modules of order 0 start.
    InitCleanupNode s_Crc32TableNode;

    void BuildCrc32WritableTableNode(void*)
    {
        BuildCrc32WritableTable();
    }

    struct Crc32TableRegistrar
    {
        Crc32TableRegistrar() { RegisterInitCleanupNode(&s_Crc32TableNode, BuildCrc32WritableTableNode, nullptr, kInitOrderSharedTable, nullptr); }
        ~Crc32TableRegistrar() { UnregisterInitCleanupNode(&s_Crc32TableNode); }
    };
    // Must stay below s_Crc32TableNode: objects of one file are constructed in order and destroyed
    // in reverse, so the node exists for both the registering and the unregistering.
    Crc32TableRegistrar s_Crc32TableRegistrar;
}

const uint32_t* GetCrc32ConstantTable()
{
    return kCrc32Table;
}

const uint32_t* GetCrc32WritableTable()
{
    return s_Crc32WritableTable;
}

void BuildCrc32WritableTable()
{
    // MSB-first over the unreflected polynomial, then bit-reversed: the same
    // values as the reflected table.
    const uint32_t poly = 0x04C11DB7u;
    // For i = 0x80 the reversed value is 0x01000000; seven shifts bring its bit to the top, the
    // eighth drops it and leaves 0x04C11DB7, which reverses to 0xEDB88320, the same as
    // kCrc32Table[0x80].
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = ReverseBits32(i);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ poly : (c << 1);
        s_Crc32WritableTable[i] = ReverseBits32(c);
    }
}

namespace
{
    // zlib's crc32 takes and gives the complemented form of the running value
    // and works on many bytes per step where the processor cannot fold; short
    // inputs stay on the table, medium ones take eight bytes per step.
    constexpr size_t kShortInput = 16;
    // From here on the carry-less multiply folding pays for its set-up.
    constexpr size_t kFoldInput = 64;

    // Folds 16-byte lanes with carry-less multiplies: four lanes in parallel
    // over 64-byte steps, then into one lane, then a Barrett reduction to 32
    // bits. Takes and gives the running value as it is kept here; length is
    // a multiple of 16 and at least 64. The constants are powers of x modulo
    // the reflected polynomial (x^(4*128+32), x^(4*128-32), x^(128+32),
    // x^(128-32), x^64) and the Barrett pair (the polynomial, x^64 / P).
    __attribute__((target("pclmul,sse4.1"))) inline __m128i FoldOneLane(__m128i lane, __m128i next, __m128i k)
    {
        // The two 64-bit halves of the lane are multiplied by their own constants, which moves
        // them forward over the distance to the next block without changing the remainder. The sum
        // is then XORed with that block, so one lane stands for everything read so far.
        const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
        const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
        return _mm_xor_si128(_mm_xor_si128(high, next), low);
    }

    // The target attribute lets this be compiled without enabling the instructions for the whole
    // build. It may therefore be called only after s_CanFold has been checked, as UpdateLong does.
    __attribute__((target("pclmul,sse4.1"))) uint32_t FoldLanes(uint32_t value, const uint8_t* p, size_t length)
    {
        const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
        const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
        const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124LL);
        const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);

        __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00));
        __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10));
        __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20));
        __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30));
        // The running value goes into the first four message bytes, just as the table loop XORs it
        // into each byte before the lookup.
        x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128((int)value));
        p += 64;
        length -= 64;

        // Each lane jumps 64 bytes ahead per round, so the four do not depend on each other and
        // their multiplies can overlap.
        while (length >= 64)
        {
            const __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
            const __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
            const __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
            const __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
            x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
            x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
            x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
            x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
            x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00)));
            x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10)));
            x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20)));
            x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30)));
            p += 64;
            length -= 64;
        }

        // Four lanes into one, then the remaining 16-byte blocks.
        x1 = FoldOneLane(x1, x2, k3k4);
        // The lanes are merged in message order, x1 being the earliest; each merge moves the sum
        // 16 bytes on.
        x1 = FoldOneLane(x1, x3, k3k4);
        x1 = FoldOneLane(x1, x4, k3k4);
        while (length >= 16)
        {
            x1 = FoldOneLane(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k3k4);
            p += 16;
            length -= 16;
        }

        // 128 bits to 64.
        const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
        // Low bits are the earliest in the message, so it is the low half that gets multiplied,
        // here by the upper constant of k3k4, and added to the high half moved down. This leaves
        // at most 96 bits.
        x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
        x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
        x2 = _mm_srli_si128(x1, 4);
        x1 = _mm_and_si128(x1, mask32);
        // The same step once more for the lowest 32 bits, now with the x^64 constant; added to the
        // remaining bits moved down by four bytes, it leaves 64 bits.
        x1 = _mm_clmulepi64_si128(x1, k5k0, 0x00);
        x1 = _mm_xor_si128(x1, x2);

        // Barrett reduction to 32 bits.
        x2 = _mm_and_si128(x1, mask32);
        // The first product with the upper constant estimates the quotient, of which 32 bits are
        // kept; the second multiplies it by the polynomial.
        x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
        x2 = _mm_and_si128(x2, mask32);
        x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
        x1 = _mm_xor_si128(x1, x2);
        // XORing that multiple of the polynomial cancels the low 32 bits, so the remainder is in
        // the second 32-bit element.
        return (uint32_t)_mm_extract_epi32(x1, 1);
    }

    // Set during dynamic initialisation. A call from an earlier static constructor sees false and
    // takes the zlib path, which gives the same value more slowly.
    const bool s_CanFold = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");

    // Eight tables for eight bytes per step, for inputs too short for the
    // folding: row k maps a byte to its remainder k bytes further on.
    struct SliceTables
    {
        uint32_t rows[8][256];
    };

    constexpr SliceTables MakeSliceTables()
    {
        SliceTables t{};
        for (uint32_t i = 0; i < 256; ++i)
            t.rows[0][i] = kCrc32Table[i];
        // Each row feeds one more zero byte through the row before it, so row k can only be built
        // once row k - 1 and row 0 are complete.
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                t.rows[k][i] = (t.rows[k - 1][i] >> 8) ^ t.rows[0][t.rows[k - 1][i] & 0xFFu];
        return t;
    }

    constexpr SliceTables kSlices = MakeSliceTables();
    // The eight-byte step reads its words in memory order.
    static_assert(std::endian::native == std::endian::little);

    inline uint32_t UpdateSliced(uint32_t value, const uint8_t* p, size_t length)
    {
        while (length >= 8)
        {
            uint32_t low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + 4, 4);
            // Only the first four bytes meet the old value; its 32 bits are used up by them, so
            // high is looked up as read.
            low ^= value;
            // The first byte has seven more behind it in this step and uses row 7; the last has
            // none and uses row 0. XORing the eight results equals eight single-byte steps.
            value = kSlices.rows[7][low & 0xFFu] ^ kSlices.rows[6][(low >> 8) & 0xFFu] ^
                    kSlices.rows[5][(low >> 16) & 0xFFu] ^ kSlices.rows[4][low >> 24] ^
                    kSlices.rows[3][high & 0xFFu] ^ kSlices.rows[2][(high >> 8) & 0xFFu] ^
                    kSlices.rows[1][(high >> 16) & 0xFFu] ^ kSlices.rows[0][high >> 24];
            p += 8;
            length -= 8;
        }
        // Handles the up to seven bytes that are left.
        for (size_t i = 0; i < length; ++i)
            value = kCrc32Table[(value ^ p[i]) & 0xFFu] ^ (value >> 8);
        return value;
    }

    inline uint32_t UpdateLong(uint32_t value, const uint8_t* p, size_t length)
    {
        if (length < kFoldInput)
            return UpdateSliced(value, p, length);
        if (s_CanFold)
        {
            // FoldLanes needs a multiple of 16. Of 100 bytes, 96 are folded, 64 in the first load
            // and two blocks of 16, and the last 4 go through the table.
            const size_t folded = length & ~size_t(15);
            value = FoldLanes(value, p, folded);
            return UpdateSliced(value, p + folded, length - folded);
        }
        while (length > 0)
        {
            // zlib's length parameter is narrower than size_t on 64-bit platforms, so larger
            // inputs are split into pieces of at most 1 GiB.
            const uInt chunk = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
            // zlib complements the value on entry and on return; the two inversions here cancel
            // that, so the running value keeps the form the other paths use.
            value = ~static_cast<uint32_t>(crc32(~value & 0xFFFFFFFFu, p, chunk));
            p += chunk;
            length -= chunk;
        }
        return value;
    }
}

uint32_t Crc32UpdateBytes(uint32_t value, const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (length >= kShortInput)
        return UpdateLong(value, p, length);
    // Starting from 0xFFFFFFFF, the byte 0x61 picks entry 0x9E, 0x17B7BE43; XORed with 0x00FFFFFF
    // this gives 0x174841BC, and Crc32End turns it into 0xE8B7BE43, the CRC-32 of "a".
    for (size_t i = 0; i < length; ++i)
        value = kCrc32Table[(value ^ p[i]) & 0xFFu] ^ (value >> 8);
    return value;
}

void Crc32Update(uint32_t* value, const uint8_t* first, const uint8_t* end)
{
    // end <= first also covers an inverted range, whose difference would turn into a huge length
    // once cast to size_t.
    if (first == nullptr || end <= first)
        return;
    const size_t length = static_cast<size_t>(end - first);
    uint32_t v = *value;
    if (length >= kShortInput)
    {
        *value = UpdateLong(v, first, length);
        return;
    }
    for (const uint8_t* p = first; p != end; ++p)
        v = s_Crc32WritableTable[(v ^ *p) & 0xFFu] ^ (v >> 8);
    *value = v;
}

void Crc32UpdateUTF16LowBytes(uint32_t* value, const uint16_t* first, const uint16_t* end)
{
    if (first == nullptr || end <= first)
        return;
    uint32_t v = *value;
    // The cast drops the high byte, so 0x0141 counts as 0x41. Crc32OfUTF16 therefore calls this
    // only for text that is all ASCII.
    for (const uint16_t* p = first; p != end; ++p)
        v = s_Crc32WritableTable[(v ^ static_cast<uint8_t>(*p)) & 0xFFu] ^ (v >> 8);
    *value = v;
}

uint32_t Crc32OfUTF16(const uint16_t* units, size_t count)
{
    uint32_t v = Crc32Begin();
    // Without text the result is ~0xFFFFFFFF, that is 0.
    if (count == 0 || units == nullptr)
        return Crc32End(v);
    // UTF-8 encodes ASCII as the same single bytes, so this shortcut gives what the encoder below
    // would give, without decoding.
    if (IsASCII(units, static_cast<int>(count)))
    {
        Crc32UpdateUTF16LowBytes(&v, units, units + count);
        return Crc32End(v);
    }
    // The encoder hands over one byte at a time, so the text is hashed without a buffer for its
    // UTF-8 form.
    EncodeUTF8(units, count, [&v](uint8_t b) { v = s_Crc32WritableTable[(v ^ b) & 0xFFu] ^ (v >> 8); });
    return Crc32End(v);
}
