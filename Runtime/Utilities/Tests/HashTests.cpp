/*
 * Checks the CRC-32, integer mix, Spooky and City hashes in three ways: against fixed known
 * values, against the plain second implementations in this file, and through properties such as
 * the CRC residue. The plain versions and the library functions run over the same generated bytes,
 * so a mismatch points at one length and seed. Lengths are picked around the points where an
 * algorithm changes its form. Spooky calls overwrite their seeds with the result, so the seeds are
 * set again before each independent comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
    // ---------------------------------------------------------------------
    // Independent, deliberately plain renderings of the published algorithms,
    // written from their definitions in a different shape (loops over index
    // tables, byte-wise little-endian loads) so that a transcription slip in
    // either version shows up as a mismatch.
    // ---------------------------------------------------------------------

    uint64_t LoadLE64(const uint8_t* p)
    {
        // Starts at the highest byte and shifts each earlier one in below it, so the result does
        // not depend on the host's byte order or on the alignment of p.
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    }

    // Has no guard for k = 0, where the right shift by 64 would be undefined. The rotation tables
    // below hold values from 5 to 63, and new entries must stay within 1 to 63.
    uint64_t RotL(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t RotR(uint64_t x, int k) { return k == 0 ? x : (x >> k) | (x << (64 - k)); }

    struct PlainSpooky
    {
        static constexpr uint64_t kConst = 0xdeadbeefdeadbeefULL;

        // Takes in one 96-byte block as twelve words. Step 0 adds word 0, XORs s[10] into s[2] and
        // s[0] into s[11], rotates s[0] by 11, then adds s[1] to s[11]. The XOR into s[11] must
        // see s[0] before its rotation, so the lines cannot be swapped.
        static void Mix(const uint8_t* block, uint64_t s[12])
        {
            static const int r[12] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
            for (int i = 0; i < 12; ++i)
            {
                s[i] += LoadLE64(block + 8 * i);
                s[(i + 2) % 12] ^= s[(i + 10) % 12];
                s[(i + 11) % 12] ^= s[i];
                s[i] = RotL(s[i], r[i]);
                s[(i + 11) % 12] += s[(i + 1) % 12];
            }
        }

        // Stirs the state without reading input. Step 0 adds h[1] to h[11], XORs the new h[11]
        // into h[2], then rotates h[1] by 44.
        static void EndPartial(uint64_t h[12])
        {
            static const int r[12] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
            for (int i = 0; i < 12; ++i)
            {
                h[(i + 11) % 12] += h[(i + 1) % 12];
                h[(i + 2) % 12] ^= h[(i + 11) % 12];
                h[(i + 1) % 12] = RotL(h[(i + 1) % 12], r[i]);
            }
        }

        // Twelve steps go three times round the four words. Step 0 rotates h[2] by 50, adds h[3],
        // and XORs the sum into h[0].
        static void ShortMix(uint64_t h[4])
        {
            static const int r[12] = {50, 52, 30, 41, 54, 48, 38, 37, 62, 34, 5, 36};
            for (int k = 0; k < 12; ++k)
            {
                // A reference, so the XOR at the end of the step uses the rotated and summed
                // value.
                uint64_t& x = h[(k + 2) % 4];
                x = RotL(x, r[k]);
                x += h[(k + 3) % 4];
                h[k % 4] ^= x;
            }
        }

        // Eleven steps, not twelve: the last one, k = 10, works on h[1] and h[0], the two words
        // that Hash returns.
        static void ShortEnd(uint64_t h[4])
        {
            static const int r[11] = {15, 52, 26, 51, 28, 9, 47, 54, 32, 25, 63};
            for (int k = 0; k < 11; ++k)
            {
                h[(k + 3) % 4] ^= h[(k + 2) % 4];
                h[(k + 2) % 4] = RotL(h[(k + 2) % 4], r[k]);
                h[(k + 3) % 4] += h[(k + 2) % 4];
            }
        }

        // a and b carry the seeds in and the two result words out. Lengths below 192 take a
        // four-word short form, longer ones the twelve-word form.
        static void Hash(const uint8_t* msg, size_t len, uint64_t& a, uint64_t& b)
        {
            if (len < 192)
            {
                uint64_t h[4] = {a, b, kConst, kConst};
                size_t pos = 0;
                // Whole 32-byte groups, then one 16-byte group if 16 or more remain.
                if (len >= 16)
                {
                    // A length of 50 takes one group of 32, then the group of 16, and leaves 2
                    // bytes. The mix sits between the two halves of a group, so the first 16 bytes
                    // are stirred before the next 16 are added.
                    for (; pos + 32 <= len; pos += 32)
                    {
                        h[2] += LoadLE64(msg + pos);
                        h[3] += LoadLE64(msg + pos + 8);
                        ShortMix(h);
                        h[0] += LoadLE64(msg + pos + 16);
                        h[1] += LoadLE64(msg + pos + 24);
                    }
                    // Fewer than 32 bytes remain here, so after this step at most 15 are left for
                    // the tail.
                    if (len - pos >= 16)
                    {
                        h[2] += LoadLE64(msg + pos);
                        h[3] += LoadLE64(msg + pos + 8);
                        ShortMix(h);
                        pos += 16;
                    }
                }
                size_t rest = len - pos;
                // The length goes into the top byte of h[3]. It is below 192 and fits in eight
                // bits, so the shift drops nothing.
                h[3] += static_cast<uint64_t>(len) << 56;
                if (rest == 0)
                {
                    // With no bytes left, for length 0 and multiples of 16, the constant takes the
                    // place of a tail.
                    h[2] += kConst;
                    h[3] += kConst;
                }
                else
                {
                    // At most 15 bytes are copied, so tail[15] stays zero and the tail has no bits
                    // of its own in the byte that took the length.
                    uint8_t tail[16] = {};
                    std::memcpy(tail, msg + pos, rest);
                    h[2] += LoadLE64(tail);
                    h[3] += LoadLE64(tail + 8);
                }
                ShortEnd(h);
                a = h[0];
                b = h[1];
                return;
            }

            uint64_t s[12];
            // Fills the twelve words with the pattern a, b, constant, four times over.
            for (int i = 0; i < 12; ++i)
                s[i] = (i % 3 == 0) ? a : (i % 3 == 1) ? b : kConst;
            size_t pos = 0;
            for (; pos + 96 <= len; pos += 96)
                Mix(msg + pos, s);
            // A final block is built even when nothing remains. For length 300 three blocks use
            // 288 bytes, 12 are copied and last[95] becomes 12; for 192 the block is all zero. The
            // remainder is at most 95, so the count never overwrites data.
            uint8_t last[96] = {};
            std::memcpy(last, msg + pos, len - pos);
            last[95] = static_cast<uint8_t>(len - pos);
            // The final block is only added to the state, not passed through Mix; the three
            // EndPartial rounds do the stirring.
            for (int i = 0; i < 12; ++i)
                s[i] += LoadLE64(last + 8 * i);
            for (int round = 0; round < 3; ++round)
                EndPartial(s);
            a = s[0];
            b = s[1];
        }
    };

    // Splits the work by length: 0, 1 to 3, 4 to 7, 8 to 16, 17 to 32, 33 to 64, and above 64.
    // Within a class, loads from the front and from the back may overlap, which covers each byte
    // without reading past the end.
    struct PlainCity
    {
        static constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
        static constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
        static constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;

        static uint64_t F64(const uint8_t* p) { return LoadLE64(p); }
        // Each byte is widened before its shift, and the result stays 64 bits wide because Hash
        // shifts it left by 3 and must keep the upper bits.
        static uint64_t F32(const uint8_t* p)
        {
            return static_cast<uint64_t>(p[0]) | (static_cast<uint64_t>(p[1]) << 8) |
                   (static_cast<uint64_t>(p[2]) << 16) | (static_cast<uint64_t>(p[3]) << 24);
        }
        // Moves byte i to position 7 - i, so 0x0102030405060708 becomes 0x0807060504030201.
        static uint64_t Swap(uint64_t v)
        {
            uint64_t r = 0;
            for (int i = 0; i < 8; ++i)
                r |= ((v >> (8 * i)) & 0xFF) << (8 * (7 - i));
            return r;
        }
        static uint64_t SM(uint64_t v) { return v ^ (v >> 47); }
        static uint64_t H16(uint64_t u, uint64_t v, uint64_t mul)
        {
            uint64_t a = SM((u ^ v) * mul);
            uint64_t b = SM((v ^ a) * mul);
            return b * mul;
        }
        // Reads 32 bytes at s. a and b are taken by value, which lets the caller build them from
        // the same variables it passes as outputs.
        static void Weak(const uint8_t* s, uint64_t a, uint64_t b, uint64_t& outFirst, uint64_t& outSecond)
        {
            uint64_t w = F64(s), x = F64(s + 8), y = F64(s + 16), z = F64(s + 24);
            a += w;
            b = RotR(b + a + z, 21);
            // Keeps a as it is before x and y are added; the second output needs this earlier
            // value.
            uint64_t c = a;
            a += x + y;
            b += RotR(a, 44);
            outFirst = a + z;
            outSecond = b + c;
        }

        static uint64_t Hash(const uint8_t* s, size_t len)
        {
            // The multiplier depends on the length, and only the branches for 4 to 64 bytes use
            // it.
            const uint64_t mul = k2 + len * 2;
            if (len == 0)
                return k2;
            if (len < 4)
            {
                // Reads the first, middle and last byte. For length 1 all three are s[0]; for
                // length 3 they are s[0], s[1] and s[2].
                uint32_t y = s[0] + (static_cast<uint32_t>(s[len / 2]) << 8);
                uint32_t z = static_cast<uint32_t>(len) + (static_cast<uint32_t>(s[len - 1]) << 2);
                return SM(y * k2 ^ z * k0) * k2;
            }
            // Two four-byte loads: for length 5 they cover bytes 0 to 3 and 1 to 4.
            if (len < 8)
                return H16(len + (F32(s) << 3), F32(s + len - 4), mul);
            if (len <= 16)
            {
                uint64_t a = F64(s) + k2, b = F64(s + len - 8);
                return H16(RotR(b, 37) * mul + a, (RotR(a, 25) + b) * mul, mul);
            }
            // Uses the first 16 and the last 16 bytes, which overlap whenever the length is below
            // 32.
            if (len <= 32)
            {
                uint64_t a = F64(s) * k1, b = F64(s + 8), c = F64(s + len - 8) * mul, d = F64(s + len - 16) * k2;
                return H16(RotR(a + b, 43) + RotR(c, 30) + d, a + RotR(b + k2, 18) + c, mul);
            }
            // Uses the first 32 and the last 32 bytes, which meet without overlap only at length
            // 64.
            if (len <= 64)
            {
                uint64_t a = F64(s) * k2, b = F64(s + 8), c = F64(s + len - 24), d = F64(s + len - 32);
                uint64_t e = F64(s + 16) * k2, f = F64(s + 24) * 9, g = F64(s + len - 8), h = F64(s + len - 16) * mul;
                uint64_t u = RotR(a + g, 43) + (RotR(b, 30) + c) * 9;
                uint64_t v = ((a + g) ^ d) + f + 1;
                uint64_t w = Swap((u + v) * mul) + h;
                uint64_t x = RotR(e + f, 42) + c;
                uint64_t y = (Swap((v + w) * mul) + g) * mul;
                uint64_t z = e + f + c;
                a = Swap((x + z) * mul + y) + b;
                b = SM((z + a) * mul + d + h) * mul;
                return b + x;
            }
            const uint64_t kM = 0x9ddfea08eb382d69ULL;
            // The last 64 bytes seed the state before the front is read. This has to come before
            // the loop, which moves s and so would shift all offsets taken from s + len.
            uint64_t x = F64(s + len - 40);
            uint64_t y = F64(s + len - 16) + F64(s + len - 56);
            uint64_t z = H16(F64(s + len - 48) + len, F64(s + len - 24), kM);
            uint64_t v1, v2, w1, w2;
            Weak(s + len - 64, len, z, v1, v2);
            Weak(s + len - 32, y + k1, x, w1, w2);
            x = x * k1 + F64(s);
            // Using len - 1 leaves a final 1 to 64 bytes to the seeding above. Lengths 65 and 128
            // give one chunk, 129 gives two.
            size_t chunks = (len - 1) / 64;
            for (size_t i = 0; i < chunks; ++i, s += 64)
            {
                // Each line feeds the next: the updates of x, y and z still need the old v and w
                // words, which the two Weak calls then replace.
                x = RotR(x + y + v1 + F64(s + 8), 37) * k1;
                y = RotR(y + v2 + F64(s + 48), 42) * k1;
                x ^= w2;
                y += v1 + F64(s + 40);
                z = RotR(z + w1, 33) * k1;
                Weak(s, v2 * k1, x + w1, v1, v2);
                Weak(s + 32, z + w2, y + F64(s + 16), w1, w2);
                // x and z trade places after each chunk, and the final mix below expects them in
                // that swapped state.
                uint64_t t = z;
                z = x;
                x = t;
            }
            return H16(H16(v1, w1, kM) + SM(y) * k1 + z, H16(v2, w2, kM) + x, kM);
        }
    };

    // The byte stream both hashes' published self-tests use.
    std::vector<uint8_t> SpookyTestBytes(size_t n)
    {
        std::vector<uint8_t> buf(n);
        // The cast wraps, so the bytes run from 128 to 255 and then on from 0.
        for (size_t i = 0; i < n; ++i)
            buf[i] = static_cast<uint8_t>(i + 128);
        return buf;
    }

    // Each byte depends on the running state and its index, not on n, so a short buffer equals the
    // start of a longer one. The self-test below relies on this when it asks for just 64 bytes.
    std::vector<uint8_t> CityTestBytes(size_t n)
    {
        std::vector<uint8_t> data(n);
        uint64_t a = 9, b = 777;
        for (size_t i = 0; i < n; ++i)
        {
            a += b;
            b += a;
            a = (a ^ (a >> 41)) * PlainCity::k0;
            b = (b ^ (b >> 41)) * PlainCity::k0 + i;
            data[i] = static_cast<uint8_t>(b >> 37);
        }
        return data;
    }
}

TEST(Crc32, CheckValueOfDigitsOneToNine)
{
    const char* digits = "123456789";
    EXPECT_EQ(0xCBF43926u, Crc32End(Crc32UpdateBytes(Crc32Begin(), digits, 9)));

    // The tests here that call Crc32Update or Crc32OfUTF16 build the writable table first; those
    // that use only Crc32UpdateBytes do without it. Keep the build in front when adding a case.
    BuildCrc32WritableTable();
    uint32_t v = Crc32Begin();
    Crc32Update(&v, reinterpret_cast<const uint8_t*>(digits), reinterpret_cast<const uint8_t*>(digits) + 9);
    EXPECT_EQ(0xCBF43926u, Crc32End(v));
}

// The published check properties on every path (byte table, eight bytes per
// step, folding): a message followed by its CRC, low byte first, always has
// the CRC-32 residue 0x2144DF1C; and the text below has its well-known value.
TEST(Crc32, MessageFollowedByItsCrcGivesTheResidueAtEveryLength)
{
    std::vector<uint8_t> message(70000 + 4);
    // i * 167 alone repeats every 256 bytes; the i >> 9 term changes the pattern every 512, so
    // blocks taken in the wrong order are more likely to show.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 167 + (i >> 9));
    for (size_t length : {size_t(0), size_t(1), size_t(9), size_t(15), size_t(16), size_t(43), size_t(63), size_t(64),
                          size_t(100), size_t(1000), size_t(65536), size_t(70000)})
    {
        std::vector<uint8_t> framed(message.begin(), message.begin() + length);
        const uint32_t crc = Crc32End(Crc32UpdateBytes(Crc32Begin(), framed.data(), framed.size()));
        for (int k = 0; k < 4; ++k)
            framed.push_back(static_cast<uint8_t>(crc >> (8 * k)));
        EXPECT_EQ(0x2144DF1Cu, Crc32End(Crc32UpdateBytes(Crc32Begin(), framed.data(), framed.size()))) << length;
    }
    const char* fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(0x414FA339u, Crc32End(Crc32UpdateBytes(Crc32Begin(), fox, std::strlen(fox))));
}

// Long inputs take the many-bytes-per-step path: every length around its
// threshold, at every misalignment, in one pass or split, gives the value of
// the byte-at-a-time table.
TEST(Crc32, LongAndShortInputsAgreeWithTheByteTable)
{
    BuildCrc32WritableTable();
    std::vector<uint8_t> buffer(70000 + 8);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 167 + (i >> 9));
    const uint32_t* table = GetCrc32ConstantTable();
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(64),
                          size_t(1000), size_t(65536), size_t(70000)})
    {
        for (size_t offset = 0; offset < 4; ++offset)
        {
            const uint8_t* p = buffer.data() + offset;
            // A raw running value, used on both sides without Begin or End, so only the update
            // step is compared.
            uint32_t expected = 0x5A5A1234u;
            for (size_t i = 0; i < length; ++i)
                expected = table[(expected ^ p[i]) & 0xFFu] ^ (expected >> 8);
            EXPECT_EQ(expected, Crc32UpdateBytes(0x5A5A1234u, p, length)) << length << " at " << offset;
            uint32_t v = 0x5A5A1234u;
            // A third, despite the name: 1000 splits into 333 and 667 bytes, and lengths 0 and 1
            // give an empty first part.
            const size_t half = length / 3;
            Crc32Update(&v, p, p + half);
            Crc32Update(&v, p + half, p + length);
            EXPECT_EQ(expected, v) << length << " at " << offset << " in two parts";
        }
    }
}

TEST(Crc32, EveryLengthAroundTheWideFormsAgreesWithTheByteTable)
{
    std::vector<uint8_t> buffer(400);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    const uint32_t* table = GetCrc32ConstantTable();
    // Offset plus length never exceeds 300, well inside the 400-byte buffer. That makes 900
    // ranges, each run from three start values.
    for (size_t offset = 0; offset < 3; ++offset)
        for (size_t length = 0; length + offset <= 300; ++length)
        {
            const uint8_t* p = buffer.data() + offset;
            for (uint32_t start : {0xFFFFFFFFu, 0u, 0x12345678u})
            {
                uint32_t expected = start;
                for (size_t i = 0; i < length; ++i)
                    expected = table[(expected ^ p[i]) & 0xFFu] ^ (expected >> 8);
                ASSERT_EQ(expected, Crc32UpdateBytes(start, p, length)) << length << " at " << offset;
            }
        }
}

TEST(Crc32, WritableTableIsBuiltToTheSameValuesAsTheConstantOne)
{
    BuildCrc32WritableTable();
    EXPECT_EQ(0, std::memcmp(GetCrc32ConstantTable(), GetCrc32WritableTable(), 256 * sizeof(uint32_t)));
    // Two entries are pinned to fixed values, because the comparison above would also pass if both
    // tables were wrong in the same way.
    EXPECT_EQ(0x77073096u, GetCrc32ConstantTable()[1]);
    EXPECT_EQ(0x2D02EF8Du, GetCrc32ConstantTable()[255]);
}

TEST(Crc32, EmptyOrInvertedRangeLeavesValueUnchanged)
{
    BuildCrc32WritableTable();
    const uint8_t bytes[4] = {1, 2, 3, 4};
    uint32_t v = 0x12345678u;
    // The end lies before the start. A loop that only tested for inequality would run off the
    // array here.
    Crc32Update(&v, bytes + 3, bytes);
    EXPECT_EQ(0x12345678u, v);
    Crc32Update(&v, bytes, bytes);
    EXPECT_EQ(0x12345678u, v);
    const uint16_t units[2] = {'a', 'b'};
    Crc32UpdateUTF16LowBytes(&v, units + 2, units);
    EXPECT_EQ(0x12345678u, v);
}

TEST(Crc32, UTF16TextHashesAsBytesWhenASCIIAndAsUTF8Otherwise)
{
    BuildCrc32WritableTable();
    const uint16_t ascii[] = {'_', 'M', 'a', 'i', 'n', 'T', 'e', 'x'};
    EXPECT_EQ(Crc32End(Crc32UpdateBytes(Crc32Begin(), "_MainTex", 8)), Crc32OfUTF16(ascii, 8));

    // "é" (U+00E9), "€" (U+20AC) and U+1F600 as a surrogate pair.
    const uint16_t wide[] = {'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00};
    const char utf8[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Five units become 1 + 2 + 3 + 4 = 10 bytes, as the surrogate pair forms one four-byte
    // sequence. The - 1 leaves out the string's terminator.
    EXPECT_EQ(Crc32End(Crc32UpdateBytes(Crc32Begin(), utf8, sizeof(utf8) - 1)), Crc32OfUTF16(wide, 5));
}

TEST(JenkinsIntHash, MatchesValuesOfThePublishedMix)
{
    // Evaluated with the published six-step mix outside this code base.
    const uint32_t cases[][2] = {
        {0x00000000u, 0x6b4ed927u}, {0x00000001u, 0xb48681b6u}, {0x00000002u, 0xe267b84cu},
        {0x7fffffffu, 0xeb5744b1u}, {0x80000000u, 0x7e7b3c12u}, {0xffffffffu, 0xfe64c182u},
        {0xdeadbeefu, 0x7ff0eadau}, {0x00003039u, 0xb6523c53u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ComputeIntHash(c[0])) << std::hex << c[0];
}

TEST(SpookyHashV2, AgreesWithPlainRenderingAcrossShortAndLongForms)
{
    std::vector<uint8_t> buf = SpookyTestBytes(1024);
    // Every short length including the 191/192 boundary, then long lengths
    // around block multiples.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    // 288 and 384 are three and four blocks of 96 bytes, so their neighbours test a nearly full,
    // an empty and a one-byte final block.
    for (size_t n : {287u, 288u, 289u, 383u, 384u, 385u, 511u, 1000u, 1024u})
        lengths.push_back(n);
    const uint64_t seeds[][2] = {{0, 0}, {1, 2}, {0xdeadbeefdeadbeefULL, 0x0123456789abcdefULL}};

    for (size_t n : lengths)
    {
        for (const auto& seed : seeds)
        {
            uint64_t a = seed[0], b = seed[1];
            SpookyHash::Hash128(buf.data(), n, &a, &b);
            // Fresh copies of the seeds, since the call above has replaced a and b with its
            // result.
            uint64_t pa = seed[0], pb = seed[1];
            PlainSpooky::Hash(buf.data(), n, pa, pb);
            ASSERT_EQ(pa, a) << "length " << n;
            ASSERT_EQ(pb, b) << "length " << n;
        }
    }
}

TEST(SpookyHashV2, ReproducesThePublishedSelfTestTable)
{
    // The reference self-test: 32-bit results, seed 0, of the bytes i + 128
    // for the lengths 0 to 15.
    const uint32_t expected[16] = {
        0x6bf50919u, 0x70de1d26u, 0xa2b37298u, 0x35bc5fbfu, 0x8223b279u, 0x5bcb315eu, 0x53fe88a1u, 0xf9f1a233u,
        0xee193982u, 0x54f86f29u, 0xc8772d36u, 0x9ed60886u, 0x5f23d1dau, 0x1ed9f474u, 0xf2ef0c89u, 0x83ec01f9u,
    };
    std::vector<uint8_t> buf = SpookyTestBytes(16);
    // The 32-bit result is the low half of the first 64-bit word: 0x6bf50919 for length 0 ends the
    // h1 value 0x232706fc6bf50919 in the next test.
    for (size_t n = 0; n < 16; ++n)
        EXPECT_EQ(expected[n], SpookyHash::Hash32(buf.data(), n, 0)) << "length " << n;
}

TEST(SpookyHashV2, MatchesReferenceResultsOnBothSidesOfTheLongFormBoundary)
{
    // Results of the published reference implementation over the bytes
    // i + 128: {length, seeds (0, 0) -> h1, h2, seeds (1, 2) -> h1, h2}.
    const struct
    {
        size_t length;
        uint64_t h1, h2, s1, s2;
    } cases[] = {
        {0, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL, 0xeec07ed910bce07aULL, 0xfce8383cffab081dULL},
        {15, 0x68e09c3383ec01f9ULL, 0x03fc84b7e6beb112ULL, 0x2c05115f57396564ULL, 0x180f4cdfb0236658ULL},
        {31, 0xf99c41b7027bca7cULL, 0xb7f22776b43a1e77ULL, 0xa37f0f431aa80b93ULL, 0xbac0f1fb3f9d2068ULL},
        {191, 0x57067b56e13d9e19ULL, 0x2f4af0dc8be304d6ULL, 0xc38baea1355b908aULL, 0x067b455e96a87991ULL},
        {192, 0x246ed6ee77e012bdULL, 0xd3aeed226839e477ULL, 0xad06b6e303746394ULL, 0x15f711999ac12196ULL},
        {193, 0x2cc90c582d05114cULL, 0x8d535d63e790b65cULL, 0xb5cd3cccd1e1f5ceULL, 0xa8a821e7844560d6ULL},
        {288, 0x4371099947880140ULL, 0x34556b92bc6745a9ULL, 0x8bbabe5c70ce9e11ULL, 0x2e4bb820017b074dULL},
        {300, 0x5442ec1537e2b1daULL, 0x6df5ca2601f64e63ULL, 0x4c6be360ed17e6e2ULL, 0x27022ed74591f06cULL},
        {511, 0x7195ceb7cc1c8250ULL, 0x2e1729409b8fd713ULL, 0x909bd9ad211a3372ULL, 0x9183fb0e45c50d86ULL},
        {1024, 0x8ec4ca366be8dc8eULL, 0xe75d35313fff74e0ULL, 0x3184a795640bf18dULL, 0xc7c22e4a6e3dab07ULL},
    };
    std::vector<uint8_t> buf = SpookyTestBytes(1024);
    for (const auto& c : cases)
    {
        uint64_t a = 0, b = 0;
        SpookyHash::Hash128(buf.data(), c.length, &a, &b);
        EXPECT_EQ(c.h1, a) << "length " << c.length;
        EXPECT_EQ(c.h2, b) << "length " << c.length;
        // a and b hold the first result by now and must be set again, or the second call would
        // chain on it.
        a = 1;
        b = 2;
        SpookyHash::Hash128(buf.data(), c.length, &a, &b);
        EXPECT_EQ(c.s1, a) << "length " << c.length;
        EXPECT_EQ(c.s2, b) << "length " << c.length;
    }
}

TEST(SpookyHashV2, UnalignedInputHashesLikeAlignedInput)
{
    std::vector<uint8_t> buf = SpookyTestBytes(600);
    std::vector<uint8_t> shifted(601);
    // The same bytes start one position later, so the two inputs cannot share an alignment. The
    // lengths cover both the short and the long form.
    std::memcpy(shifted.data() + 1, buf.data(), 600);
    for (size_t n : {15u, 191u, 192u, 600u})
    {
        EXPECT_EQ(ComputeHash128(buf.data(), n), ComputeHash128(shifted.data() + 1, n)) << n;
    }
}

TEST(SpookyHashV2, ChainingFeedsThePreviousResultBackAsSeeds)
{
    const char* text = "chained";
    uint64_t a = 0, b = 0;
    SpookyHash::Hash128(text, 7, &a, &b);
    // Saved before the second call overwrites a and b; the plain version then starts from this
    // pair.
    uint64_t first[2] = {a, b};
    SpookyHash::Hash128(text, 7, &a, &b);
    uint64_t pa = first[0], pb = first[1];
    PlainSpooky::Hash(reinterpret_cast<const uint8_t*>(text), 7, pa, pb);
    EXPECT_EQ(pa, a);
    EXPECT_EQ(pb, b);
    EXPECT_NE(first[0], a);

    Hash128 h = ComputeHash128(text, 7);
    // Two zero seeds must match ComputeHash128, and folding is the XOR of the two words, which
    // ComputeHash64 must return as well.
    EXPECT_EQ(first[0] ^ first[1], FoldHash128(h));
    EXPECT_EQ(FoldHash128(h), ComputeHash64(text, 7));
    ClearHash128(h);
    EXPECT_FALSE(h.IsValid());
}

TEST(CityHash64, AgreesWithPlainRenderingOnEveryLengthClass)
{
    // The largest range starts at 119 * 119 = 14161 and is 119 bytes long, so it ends at 14280,
    // inside the 16384 bytes.
    std::vector<uint8_t> data = CityTestBytes(1 << 14);
    // The published self-test hashes data + i * i with length i.
    for (size_t i = 0; i < 120; ++i)
    {
        ASSERT_EQ(PlainCity::Hash(data.data() + i * i, i), CityHash64(data.data() + i * i, i)) << "length " << i;
    }
    // 127 and 128 run one 64-byte chunk and 129 runs two, so the chunk count is tested on both
    // sides of its step.
    for (size_t n : {127u, 128u, 129u, 1000u, 4096u})
        ASSERT_EQ(PlainCity::Hash(data.data(), n), CityHash64(data.data(), n)) << "length " << n;
}

TEST(CityHash64, ReproducesThePublishedSelfTestValues)
{
    // 64 bytes are enough: the last case starts at 25 and reads 5. The first expected value equals
    // k2, which the plain version returns for empty input.
    std::vector<uint8_t> data = CityTestBytes(64);
    const uint64_t expected[6] = {
        0x9ae16a3b2f90404fULL, 0x541150e87f415e96ULL, 0x0f3786a4b25827c1ULL,
        0xef923a7a1af78eabULL, 0x11df592596f41d88ULL, 0x831f448bdc5600b3ULL,
    };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], CityHash64(data.data() + i * i, i)) << "length " << i;
}
