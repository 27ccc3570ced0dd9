/*
 * Hashes a byte range to 128 bits and derives narrower hashes from that result. Messages under 192
 * bytes go through ShortHash, which keeps four 64-bit variables; longer ones send whole 96-byte
 * blocks through Mix over twelve variables, then a padded last block through End. Both paths start
 * from the caller's two seeds and a fixed constant, and write the result over the seeds. Words are
 * loaded in the machine's byte order, so the same bytes can hash differently on machines of
 * different endianness. A changed constant, rotation or order of steps gives different hashes.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>

namespace
{
    const uint64_t kSpookyConst = 0xdeadbeefdeadbeefULL;

    // k must lie in 1..63: with 0 the right shift would be by 64, which is undefined for a 64-bit
    // value.
    inline uint64_t Rot64(uint64_t x, int k)
    {
        return (x << k) | (x >> (64 - k));
    }

    // Reads go through memcpy: callers pass unaligned buffers.
    inline uint64_t Load64(const uint8_t* p)
    {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }

    inline uint32_t Load32(const uint8_t* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // Absorbs one 96-byte block, one 8-byte word per line into its own variable. Each line also
    // reads a variable the line before has just changed, so the lines can't be reordered.
    inline void Mix(const uint8_t* data, uint64_t& s0, uint64_t& s1, uint64_t& s2, uint64_t& s3,
        uint64_t& s4, uint64_t& s5, uint64_t& s6, uint64_t& s7, uint64_t& s8, uint64_t& s9,
        uint64_t& s10, uint64_t& s11)
    {
        s0 += Load64(data + 0);   s2 ^= s10; s11 ^= s0;  s0 = Rot64(s0, 11);   s11 += s1;
        s1 += Load64(data + 8);   s3 ^= s11; s0 ^= s1;   s1 = Rot64(s1, 32);   s0 += s2;
        s2 += Load64(data + 16);  s4 ^= s0;  s1 ^= s2;   s2 = Rot64(s2, 43);   s1 += s3;
        s3 += Load64(data + 24);  s5 ^= s1;  s2 ^= s3;   s3 = Rot64(s3, 31);   s2 += s4;
        s4 += Load64(data + 32);  s6 ^= s2;  s3 ^= s4;   s4 = Rot64(s4, 17);   s3 += s5;
        s5 += Load64(data + 40);  s7 ^= s3;  s4 ^= s5;   s5 = Rot64(s5, 28);   s4 += s6;
        s6 += Load64(data + 48);  s8 ^= s4;  s5 ^= s6;   s6 = Rot64(s6, 39);   s5 += s7;
        s7 += Load64(data + 56);  s9 ^= s5;  s6 ^= s7;   s7 = Rot64(s7, 57);   s6 += s8;
        s8 += Load64(data + 64);  s10 ^= s6; s7 ^= s8;   s8 = Rot64(s8, 55);   s7 += s9;
        s9 += Load64(data + 72);  s11 ^= s7; s8 ^= s9;   s9 = Rot64(s9, 54);   s8 += s10;
        s10 += Load64(data + 80); s0 ^= s8;  s9 ^= s10;  s10 = Rot64(s10, 22); s9 += s11;
        s11 += Load64(data + 88); s1 ^= s9;  s10 ^= s11; s11 = Rot64(s11, 46); s10 += s0;
    }

    // One closing round over the twelve variables. It takes in no message bytes; End repeats it so
    // that the last block's words spread through the state, including h0 and h1, which become the
    // result.
    inline void EndPartial(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3,
        uint64_t& h4, uint64_t& h5, uint64_t& h6, uint64_t& h7, uint64_t& h8, uint64_t& h9,
        uint64_t& h10, uint64_t& h11)
    {
        h11 += h1;  h2 ^= h11; h1 = Rot64(h1, 44);
        h0 += h2;   h3 ^= h0;  h2 = Rot64(h2, 15);
        h1 += h3;   h4 ^= h1;  h3 = Rot64(h3, 34);
        h2 += h4;   h5 ^= h2;  h4 = Rot64(h4, 21);
        h3 += h5;   h6 ^= h3;  h5 = Rot64(h5, 38);
        h4 += h6;   h7 ^= h4;  h6 = Rot64(h6, 33);
        h5 += h7;   h8 ^= h5;  h7 = Rot64(h7, 10);
        h6 += h8;   h9 ^= h6;  h8 = Rot64(h8, 13);
        h7 += h9;   h10 ^= h7; h9 = Rot64(h9, 38);
        h8 += h10;  h11 ^= h8; h10 = Rot64(h10, 53);
        h9 += h11;  h0 ^= h9;  h11 = Rot64(h11, 42);
        h10 += h0;  h1 ^= h10; h0 = Rot64(h0, 54);
    }

    // Adds the final block straight to the state without a Mix, then runs three closing rounds.
    // Reads a full 96 bytes, so the caller must pad.
    inline void End(const uint8_t* data, uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3,
        uint64_t& h4, uint64_t& h5, uint64_t& h6, uint64_t& h7, uint64_t& h8, uint64_t& h9,
        uint64_t& h10, uint64_t& h11)
    {
        h0 += Load64(data + 0);   h1 += Load64(data + 8);   h2 += Load64(data + 16);
        h3 += Load64(data + 24);  h4 += Load64(data + 32);  h5 += Load64(data + 40);
        h6 += Load64(data + 48);  h7 += Load64(data + 56);  h8 += Load64(data + 64);
        h9 += Load64(data + 72);  h10 += Load64(data + 80); h11 += Load64(data + 88);
        EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
        EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
        EndPartial(h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    }

    // Stirs the four variables without reading the message. ShortHash adds words to c and d before
    // the call and to a and b after it, so those last two are stirred by the next call or by
    // ShortEnd.
    inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
    {
        h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
        h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
        h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
        h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
        h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
        h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
    }

    inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
    {
        h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
        h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
        h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
        h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
        h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
        h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
        h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
    }

    // Takes 32 bytes a round, then 16 more if they are left, then a tail of 0 to 15 bytes. For 50
    // bytes, one round leaves 18, the 16-byte step leaves 2, and case 2 adds those. It must only
    // get lengths below 256, since the length has to fit in one byte.
    void ShortHash(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
    {
        size_t remainder = length % 32;
        uint64_t a = *hash1;
        uint64_t b = *hash2;
        uint64_t c = kSpookyConst;
        uint64_t d = kSpookyConst;

        if (length > 15)
        {
            // Lengths 16 to 31 give end equal to p, so the loop is skipped and only the 16-byte
            // step below runs.
            const uint8_t* end = p + (length / 32) * 32;
            for (; p < end; p += 32)
            {
                c += Load64(p);
                d += Load64(p + 8);
                ShortMix(a, b, c, d);
                a += Load64(p + 16);
                b += Load64(p + 24);
            }
            if (remainder >= 16)
            {
                c += Load64(p);
                d += Load64(p + 8);
                ShortMix(a, b, c, d);
                p += 16;
                remainder -= 16;
            }
        }

        // The length goes into the top byte; the tail bytes fill c and d.
        d += static_cast<uint64_t>(length) << 56;
        // At most 15 bytes remain here. Bytes 0..7 go to c and bytes 8..14 to d, reaching no
        // higher than bit 55, so they stay below the length byte. The cases fall through until one
        // loads several bytes at once and breaks.
        switch (remainder)
        {
            case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
            case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
            case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
            case 12: d += Load32(p + 8); c += Load64(p); break;
            case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
            case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
            case 9: d += static_cast<uint64_t>(p[8]); [[fallthrough]];
            case 8: c += Load64(p); break;
            case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
            case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
            case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
            case 4: c += Load32(p); break;
            case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
            case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
            case 1: c += static_cast<uint64_t>(p[0]); break;
            // Reached for an empty message and for lengths that are multiples of 16, where no tail
            // byte is left to add.
            case 0: c += kSpookyConst; d += kSpookyConst; break;
        }
        ShortEnd(a, b, c, d);
        *hash1 = a;
        *hash2 = b;
    }
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (length < kBufferSize)
    {
        ShortHash(p, length, hash1, hash2);
        return;
    }

    uint64_t h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11;
    // The seeds and the constant repeat every three variables, filling all twelve. Both seeds are
    // read here, before the results overwrite them at the end.
    h0 = h3 = h6 = h9 = *hash1;
    h1 = h4 = h7 = h10 = *hash2;
    h2 = h5 = h8 = h11 = kSpookyConst;

    // End of the whole blocks: 200 bytes give two blocks, or 192 bytes, and leave 8.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);

    // The last partial block is zero-padded and its final byte holds the
    // number of bytes that were left.
    size_t remainder = length - static_cast<size_t>(end - static_cast<const uint8_t*>(message));
    uint8_t buf[kBlockSize];
    std::memcpy(buf, end, remainder);
    std::memset(buf + remainder, 0, kBlockSize - remainder);
    // At most 95 bytes were left, so this last byte never holds message data. With 200 bytes it
    // becomes 8; with exactly 192 the padded block is all zeros.
    buf[kBlockSize - 1] = static_cast<uint8_t>(remainder);

    End(buf, h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11);
    *hash1 = h0;
    *hash2 = h1;
}

// The one seed serves as both halves, and the second half of the result is dropped.
uint64_t SpookyHash::Hash64(const void* message, size_t length, uint64_t seed)
{
    uint64_t hash1 = seed;
    uint64_t hash2 = seed;
    Hash128(message, length, &hash1, &hash2);
    return hash1;
}

// Equals the low 32 bits of Hash64 for the same message and seed.
uint32_t SpookyHash::Hash32(const void* message, size_t length, uint32_t seed)
{
    uint64_t hash1 = seed;
    uint64_t hash2 = seed;
    Hash128(message, length, &hash1, &hash2);
    return static_cast<uint32_t>(hash1);
}

::Hash128 ComputeHash128(const void* data, size_t length)
{
    uint64_t a = 0;
    uint64_t b = 0;
    SpookyHash::Hash128(data, length, &a, &b);
    return ::Hash128(a, b);
}

uint64_t ComputeHash64(const void* data, size_t length)
{
    uint64_t a = 0;
    uint64_t b = 0;
    SpookyHash::Hash128(data, length, &a, &b);
    // Folds in both halves, so this isn't interchangeable with Hash64 at seed 0, which returns the
    // first half alone.
    return a ^ b;
}
