/*
 * Hashes a byte range by choosing a routine from its length: up to 16 bytes, up to 32, up to 64,
 * or a loop over 64-byte chunks. The short routines read from both ends of the input and let the
 * reads overlap, so every byte counts without a loop for the tail. The multipliers, rotations and
 * order of steps together define the result; changing one changes the hashes.
 */
#include "Runtime/Utilities/CityHash.h"

#include <cstring>
#include <utility>

namespace
{
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    const uint64_t k1 = 0xb492b66fbe98f273ULL;
    const uint64_t k2 = 0x9ae16a3b2f90404fULL;
    const uint64_t kMul = 0x9ddfea08eb382d69ULL;

    // The input may have any alignment, so the word is copied out and not read through a cast
    // pointer. Its byte order is the machine's own, and the hash depends on it.
    inline uint64_t Fetch64(const uint8_t* p)
    {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }

    inline uint32_t Fetch32(const uint8_t* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    inline uint64_t Rotate(uint64_t v, int shift)
    {
        // A shift of 0 would need a left shift by 64, which is undefined for a 64-bit value.
        return shift == 0 ? v : ((v >> shift) | (v << (64 - shift)));
    }

    inline uint64_t ShiftMix(uint64_t v)
    {
        return v ^ (v >> 47);
    }

    inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
    {
        uint64_t a = (u ^ v) * mul;
        a ^= (a >> 47);
        uint64_t b = (v ^ a) * mul;
        b ^= (b >> 47);
        b *= mul;
        return b;
    }

    inline uint64_t HashLen16(uint64_t u, uint64_t v)
    {
        return HashLen16(u, v, kMul);
    }

    uint64_t HashLen0to16(const uint8_t* s, size_t len)
    {
        if (len >= 8)
            return CityHash64Len8to16(Fetch64(s), Fetch64(s + len - 8), len);
        if (len >= 4)
        {
            uint64_t mul = k2 + len * 2;
            uint64_t a = Fetch32(s);
            // The two reads overlap below 8 bytes: length 5 takes bytes 0 to 3 and 1 to 4.
            return HashLen16(len + (a << 3), Fetch32(s + len - 4), mul);
        }
        if (len > 0)
        {
            // First, middle and last byte cover lengths 1 to 3. At length 2 the middle and last
            // are both s[1]; at length 1 all three are s[0].
            uint8_t a = s[0];
            uint8_t b = s[len >> 1];
            uint8_t c = s[len - 1];
            uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
            uint32_t z = static_cast<uint32_t>(len) + (static_cast<uint32_t>(c) << 2);
            return ShiftMix(y * k2 ^ z * k0) * k2;
        }
        // An empty range reads no byte, so its data pointer may be null.
        return k2;
    }

    uint64_t HashLen17to32(const uint8_t* s, size_t len)
    {
        // Length 17 reads bytes 0 to 7, 8 to 15, 9 to 16 and 1 to 8. The length also enters
        // through mul, so inputs that differ only in length mix differently.
        uint64_t mul = k2 + len * 2;
        uint64_t a = Fetch64(s) * k1;
        uint64_t b = Fetch64(s + 8);
        uint64_t c = Fetch64(s + len - 8) * mul;
        uint64_t d = Fetch64(s + len - 16) * k2;
        return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
    }

    std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z,
        uint64_t a, uint64_t b)
    {
        a += w;
        b = Rotate(b + a + z, 21);
        uint64_t c = a;
        a += x;
        a += y;
        b += Rotate(a, 44);
        return std::make_pair(a + z, b + c);
    }

    std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
    {
        return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
    }

    // Reads the first 32 and the last 32 bytes; at length 40 these are bytes 0 to 31 and 8 to 39.
    uint64_t HashLen33to64(const uint8_t* s, size_t len)
    {
        uint64_t mul = k2 + len * 2;
        uint64_t a = Fetch64(s) * k2;
        uint64_t b = Fetch64(s + 8);
        uint64_t c = Fetch64(s + len - 24);
        uint64_t d = Fetch64(s + len - 32);
        uint64_t e = Fetch64(s + 16) * k2;
        uint64_t f = Fetch64(s + 24) * 9;
        uint64_t g = Fetch64(s + len - 8);
        uint64_t h = Fetch64(s + len - 16) * mul;
        uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
        uint64_t v = ((a + g) ^ d) + f + 1;
        uint64_t w = __builtin_bswap64((u + v) * mul) + h;
        uint64_t x = Rotate(e + f, 42) + c;
        uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
        uint64_t z = e + f + c;
        a = __builtin_bswap64((x + z) * mul + y) + b;
        b = ShiftMix((z + a) * mul + d + h) * mul;
        return b + x;
    }
}

uint64_t CityHash64(const void* data, size_t len)
{
    const uint8_t* s = static_cast<const uint8_t*>(data);
    if (len <= 32)
    {
        if (len <= 16)
            return HashLen0to16(s, len);
        return HashLen17to32(s, len);
    }
    if (len <= 64)
        return HashLen33to64(s, len);

    // Longer inputs: 56 bytes of state over 64-byte chunks, seeded from the
    // last 64 bytes.
    uint64_t x = Fetch64(s + len - 40);
    uint64_t y = Fetch64(s + len - 16) + Fetch64(s + len - 56);
    uint64_t z = HashLen16(Fetch64(s + len - 48) + len, Fetch64(s + len - 24));
    std::pair<uint64_t, uint64_t> v = WeakHashLen32WithSeeds(s + len - 64, len, z);
    std::pair<uint64_t, uint64_t> w = WeakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + Fetch64(s);

    // Rounds down to whole chunks, but leaves out a final full one: 65 and 128 both give 64, 129
    // gives 128. The bytes after that are within the last 64, which the seeds have already taken
    // in. Since len is above 64 here, the loop runs at least once.
    len = (len - 1) & ~static_cast<size_t>(63);
    do
    {
        // Each step reads values that the steps before it have just changed, so these lines cannot
        // be reordered.
        x = Rotate(x + y + v.first + Fetch64(s + 8), 37) * k1;
        y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Fetch64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z,
        HashLen16(v.second, w.second) + x);
}
