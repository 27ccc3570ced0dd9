/*
 * Decodes images made of 4x4 ETC2 and EAC blocks into plain pixels. DecompressETCImage walks the
 * blocks row by row, reads each 8-byte half as one big-endian word, decodes it into a 64-byte RGBA
 * scratch block and lets StorePixel pack the texels into the destination format. DecodeColor
 * chooses a colour mode from a flag bit and from base colour sums that leave their range, then
 * hands over to the decoder for that mode. Apart from constant tables there is no shared state, so
 * blocks are independent of each other.
 */
#include "Runtime/Graphics/ETCDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Per texel index value 0 to 3: +small, +large, -small, -large.
    const int32_t kIntensityModifiers[8][4] = {
        {2, 8, -2, -8},       {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
        {18, 60, -18, -60},   {24, 80, -24, -80},   {33, 106, -33, -106}, {47, 183, -47, -183},
    };
    // Offsets that the T and H modes add to and subtract from a base colour to make their paint
    // colours.
    const int32_t kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
    // A block selects one row; each texel's 3-bit index selects the column, and the block's
    // multiplier scales the entry.
    const int32_t kEACModifiers[16][8] = {
        {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
        {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
        {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
        {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
        {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
        {-3, -5, -7, -9, 2, 4, 6, 8},
    };

    // Both ends are inclusive: Bits(word, 39, 37) shifts by 37 and masks with 7.
    inline uint32_t Bits(uint64_t word, int32_t high, int32_t low)
    {
        return (uint32_t)((word >> low) & ((1ull << (high - low + 1)) - 1));
    }
    inline uint8_t Clamp255(int32_t v) { return (uint8_t)std::clamp(v, 0, 255); }
    // Multiplying by 17 repeats the four bits, so 10 (0xA) becomes 170 (0xAA) and 15 becomes 255.
    inline int32_t Extend4(uint32_t v) { return (int32_t)(v * 17); }
    // The top bits are repeated at the bottom so that the full range is reached: 16 becomes 128 |
    // 4 = 132 and 31 becomes 255. The 6-bit and 7-bit versions work alike.
    inline int32_t Extend5(uint32_t v) { return (int32_t)((v << 3) | (v >> 2)); }
    inline int32_t Extend6(uint32_t v) { return (int32_t)((v << 2) | (v >> 4)); }
    inline int32_t Extend7(uint32_t v) { return (int32_t)((v << 1) | (v >> 6)); }

    // The 2-bit index of the texel in column x and row y.
    inline uint32_t TexelIndex(uint64_t word, int32_t x, int32_t y)
    {
        // Texels are numbered down the columns, unlike the row-major output of Put. Column 1, row
        // 2 is texel 6, with its low bit at bit 6 and its high bit at bit 22.
        const int32_t i = x * 4 + y;
        return (uint32_t)((((word >> (16 + i)) & 1) << 1) | ((word >> i) & 1));
    }

    inline void Put(uint8_t* rgba, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, uint8_t a)
    {
        uint8_t* p = rgba + (y * 4 + x) * 4;
        p[0] = Clamp255(r);
        p[1] = Clamp255(g);
        p[2] = Clamp255(b);
        p[3] = a;
    }

    inline bool Transparent(bool punchThrough, bool opaque, uint32_t index)
    {
        return punchThrough && !opaque && index == 2;
    }

    // Individual and differential modes: two sub-blocks with a base colour
    // and a modifier row each.
    void DecodeSubBlocks(uint64_t word, const int32_t base[2][3], bool punchThrough, bool opaque, uint8_t* rgba)
    {
        // With the flip bit set the sub-blocks are the upper and lower halves, otherwise the left
        // and right ones.
        const bool flip = (word >> 32) & 1;
        const uint32_t tables[2] = {Bits(word, 39, 37), Bits(word, 36, 34)};
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                const int32_t sub = flip ? (y >= 2) : (x >= 2);
                const uint32_t index = TexelIndex(word, x, y);
                if (Transparent(punchThrough, opaque, index))
                {
                    Put(rgba, x, y, 0, 0, 0, 0);
                    continue;
                }
                int32_t m = kIntensityModifiers[tables[sub]][index];
                // Without the opaque bit the small modifiers are zero.
                if (punchThrough && !opaque && (index & 1) == 0)
                    m = 0;
                // The sums may leave 0 to 255, and Put clamps them: a base of 250 with modifier
                // 183 is stored as 255, and 100 with -8 as 92.
                Put(rgba, x, y, base[sub][0] + m, base[sub][1] + m, base[sub][2] + m, 255);
            }
    }

    // Shared by the T and H modes, where the texel index picks a finished colour instead of a
    // brightness offset. The paint values must already be in range or rely on the clamp in Put.
    void DecodePaintColors(uint64_t word, const int32_t paint[4][3], bool punchThrough, bool opaque, uint8_t* rgba)
    {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                const uint32_t index = TexelIndex(word, x, y);
                if (Transparent(punchThrough, opaque, index))
                    Put(rgba, x, y, 0, 0, 0, 0);
                else
                    Put(rgba, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
            }
    }

    void DecodeT(uint64_t word, bool punchThrough, bool opaque, uint8_t* rgba)
    {
        // Red is split around bit 58, the sign bit of the red delta. That bit and bits 63 to 61
        // serve to push the red sum out of range, which is what selects this mode.
        const int32_t c1[3] = {Extend4((Bits(word, 60, 59) << 2) | Bits(word, 57, 56)), Extend4(Bits(word, 55, 52)),
                               Extend4(Bits(word, 51, 48))};
        const int32_t c2[3] = {Extend4(Bits(word, 47, 44)), Extend4(Bits(word, 43, 40)), Extend4(Bits(word, 39, 36))};
        // Bit 33 is left out because it is the mode or opaque flag. Upper bits of 2 and a low bit
        // of 1 give entry 5, a distance of 32.
        const int32_t d = kDistances[(Bits(word, 35, 34) << 1) | Bits(word, 32, 32)];
        int32_t paint[4][3];
        for (int32_t c = 0; c < 3; ++c)
        {
            paint[0][c] = c1[c];
            paint[1][c] = std::clamp(c2[c] + d, 0, 255);
            paint[2][c] = c2[c];
            paint[3][c] = std::clamp(c2[c] - d, 0, 255);
        }
        DecodePaintColors(word, paint, punchThrough, opaque, rgba);
    }

    void DecodeH(uint64_t word, bool punchThrough, bool opaque, uint8_t* rgba)
    {
        // Green and blue are split because bits 55 to 53 and bit 50 serve to push the green sum
        // out of range.
        const uint32_t r1 = Bits(word, 62, 59), g1 = (Bits(word, 58, 56) << 1) | Bits(word, 52, 52);
        const uint32_t b1 = (Bits(word, 51, 51) << 3) | Bits(word, 49, 47);
        const uint32_t r2 = Bits(word, 46, 43), g2 = Bits(word, 42, 39), b2 = Bits(word, 38, 35);
        // The lowest bit of the distance index is not stored but follows from the order of the two
        // colours, equal ones counting as 1. With bit 34 set and bit 32 clear, a first colour that
        // is not smaller gives entry 5, otherwise entry 4.
        const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1u : 0u;
        const int32_t d = kDistances[(Bits(word, 34, 34) << 2) | (Bits(word, 32, 32) << 1) | order];
        const int32_t c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
        const int32_t c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
        int32_t paint[4][3];
        for (int32_t c = 0; c < 3; ++c)
        {
            paint[0][c] = std::clamp(c1[c] + d, 0, 255);
            paint[1][c] = std::clamp(c1[c] - d, 0, 255);
            paint[2][c] = std::clamp(c2[c] + d, 0, 255);
            paint[3][c] = std::clamp(c2[c] - d, 0, 255);
        }
        DecodePaintColors(word, paint, punchThrough, opaque, rgba);
    }

    // Blends three corner colours over the block, using the low bits for colour data instead of
    // texel indices. It takes no punch-through arguments, as each texel is written opaque.
    void DecodePlanar(uint64_t word, uint8_t* rgba)
    {
        const int32_t o[3] = {Extend6(Bits(word, 62, 57)), Extend7((Bits(word, 56, 56) << 6) | Bits(word, 54, 49)),
                              Extend6((Bits(word, 48, 48) << 5) | (Bits(word, 44, 43) << 3) | Bits(word, 41, 39))};
        const int32_t h[3] = {Extend6((Bits(word, 38, 34) << 1) | Bits(word, 32, 32)), Extend7(Bits(word, 31, 25)),
                              Extend6(Bits(word, 24, 19))};
        const int32_t v[3] = {Extend6(Bits(word, 18, 13)), Extend7(Bits(word, 12, 6)), Extend6(Bits(word, 5, 0))};
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                // The h and v colours belong to x = 4 and y = 4, just outside the block. With o =
                // 0 and h = 100, the texel at x = 3, y = 0 gets (300 + 2) >> 2 = 75. Results
                // outside 0 to 255 are clamped by Put.
                int32_t c[3];
                for (int32_t k = 0; k < 3; ++k)
                    c[k] = (x * (h[k] - o[k]) + y * (v[k] - o[k]) + 4 * o[k] + 2) >> 2;
                Put(rgba, x, y, c[0], c[1], c[2], 255);
            }
    }

    void DecodeColor(uint64_t word, bool punchThrough, uint8_t* rgba)
    {
        const bool diffOrOpaque = (word >> 33) & 1;
        if (!punchThrough && !diffOrOpaque)
        {
            const int32_t base[2][3] = {
                {Extend4(Bits(word, 63, 60)), Extend4(Bits(word, 55, 52)), Extend4(Bits(word, 47, 44))},
                {Extend4(Bits(word, 59, 56)), Extend4(Bits(word, 51, 48)), Extend4(Bits(word, 43, 40))},
            };
            DecodeSubBlocks(word, base, false, true, rgba);
            return;
        }
        // In punch-through blocks bit 33 tells whether the block is opaque, so they have no
        // individual mode and always take the differential path.
        const bool opaque = punchThrough ? diffOrOpaque : true;
        // Reads three bits as a signed number from -4 to 3: 5 (binary 101) gives 1 - 4 = -3.
        auto delta = [](uint32_t d) { return (int32_t)(d & 3) - (int32_t)(d & 4); };
        const int32_t r = (int32_t)Bits(word, 63, 59), g = (int32_t)Bits(word, 55, 51), b = (int32_t)Bits(word, 47, 43);
        const int32_t r2 = r + delta(Bits(word, 58, 56)), g2 = g + delta(Bits(word, 50, 48)), b2 = b + delta(Bits(word, 42, 40));
        // A sum outside 0 to 31 is no valid colour and marks another mode instead: red 30 with
        // delta 3 gives 33 and selects T. The order of the tests matters, since the first channel
        // out of range decides and the later ones may then hold any value.
        if (r2 < 0 || r2 > 31)
            DecodeT(word, punchThrough, opaque, rgba);
        else if (g2 < 0 || g2 > 31)
            DecodeH(word, punchThrough, opaque, rgba);
        else if (b2 < 0 || b2 > 31)
            DecodePlanar(word, rgba);
        else
        {
            const int32_t base[2][3] = {
                {Extend5((uint32_t)r), Extend5((uint32_t)g), Extend5((uint32_t)b)},
                {Extend5((uint32_t)r2), Extend5((uint32_t)g2), Extend5((uint32_t)b2)},
            };
            DecodeSubBlocks(word, base, punchThrough, opaque, rgba);
        }
    }

    // The first byte ends up in bits 63 to 56, so byte 3 holds the flip bit, the flag at bit 33
    // and the modifier rows. Building the word by shifts makes it independent of the machine's
    // byte order.
    inline uint64_t ReadWord(const uint8_t* p)
    {
        uint64_t w = 0;
        for (int32_t i = 0; i < 8; ++i)
            w = (w << 8) | p[i];
        return w;
    }

    // An unlisted format gives 0, but DecompressETCImage gets past HasDecoder only with formats
    // listed here.
    int32_t BytesPerPixel(int32_t format)
    {
        switch (format)
        {
            case 4: return 4;
            case 7: case 13: case 62: return 2;
            case 63: return 1;
            default: return 0;
        }
    }

    void StorePixel(const uint8_t* t, int32_t format, uint8_t* out)
    {
        switch (format)
        {
            case 4: std::memcpy(out, t, 4); break;
            case 7:
            {
                // Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 0xFC00. The value is copied
                // with memcpy because the output address need not be aligned, and it is stored in
                // the machine's byte order.
                const uint16_t v = (uint16_t)(((t[0] >> 3) << 11) | ((t[1] >> 2) << 5) | (t[2] >> 3));
                std::memcpy(out, &v, 2);
                break;
            }
            case 13:
            {
                // Keeps the top four bits of each channel, red highest: (255, 128, 0, 255) becomes
                // 0xF80F.
                const uint16_t v = (uint16_t)(((t[0] >> 4) << 12) | ((t[1] >> 4) << 8) | ((t[2] >> 4) << 4) | (t[3] >> 4));
                std::memcpy(out, &v, 2);
                break;
            }
            case 62: out[0] = t[0]; out[1] = t[1]; break;
            case 63: out[0] = t[0]; break;
            default: break;
        }
    }

    // Lists the supported pairs. A new pair also needs a size in BytesPerPixel, a case in
    // StorePixel and, for a new source, a branch in the block switch, whose default would
    // otherwise take it.
    bool HasDecoder(int32_t source, int32_t destination)
    {
        switch (source)
        {
            case 34: case 45: return destination == 4 || destination == 7;
            case 46: case 47: return destination == 4 || destination == 13;
            case 41: return destination == 4 || destination == 63;
            case 43: return destination == 4 || destination == 62;
            default: return false;
        }
    }
}

void DecodeETC2ColorBlock(uint64_t word, uint8_t* rgba)
{
    DecodeColor(word, false, rgba);
}

void DecodeETC2PunchThroughBlock(uint64_t word, uint8_t* rgba)
{
    DecodeColor(word, true, rgba);
}

// Decodes a single channel and writes one byte every stride bytes, leaving those between
// untouched. With stride 4 the caller can thus fill any one channel of an RGBA block.
void DecodeEACBlock(uint64_t word, uint8_t* out, int32_t stride)
{
    const int32_t base = (int32_t)Bits(word, 63, 56), multiplier = (int32_t)Bits(word, 55, 52);
    const int32_t* row = kEACModifiers[Bits(word, 51, 48)];
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
        {
            const int32_t i = x * 4 + y;
            // Indices run from the top down, also by columns: texel 0 is in bits 47 to 45 and
            // texel 15 in bits 2 to 0.
            const uint32_t index = (uint32_t)((word >> (45 - 3 * i)) & 7);
            // Base 100, multiplier 3 and a table entry of -3 give 91. A multiplier of 0 gives each
            // texel the base value.
            out[(y * 4 + x) * stride] = Clamp255(base + row[index] * multiplier);
        }
}

bool DecompressETCImage(int32_t sourceFormat, int32_t destinationFormat, const uint8_t* source, int32_t width,
                        int32_t height, uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight)
{
    // False means only that the format pair is unsupported. Empty sizes and null buffers count as
    // success with nothing written.
    if (!HasDecoder(sourceFormat, destinationFormat))
        return false;
    if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
        return true;
    const int32_t bytesPerPixel = BytesPerPixel(destinationFormat);
    const int32_t blockBytes = (sourceFormat == 47 || sourceFormat == 43) ? 16 : 8;
    // Rounds up to whole blocks, so a width of 5 takes 2 blocks. The source has to hold blocksX *
    // blocksY * blockBytes bytes.
    const int32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t rowBytes = (size_t)destinationWidth * (size_t)bytesPerPixel;
    uint8_t scratch[64];
    const uint8_t* block = source;
    for (int32_t by = 0; by < blocksY; ++by)
        for (int32_t bx = 0; bx < blocksX; ++bx, block += blockBytes)
        {
            switch (sourceFormat)
            {
                case 34: case 45: DecodeETC2ColorBlock(ReadWord(block), scratch); break;
                case 46: DecodeETC2PunchThroughBlock(ReadWord(block), scratch); break;
                case 47:
                    // Colour goes first because it writes all four channels, including an alpha of
                    // 255; the EAC half, stored first in the block, then replaces the alpha.
                    DecodeETC2ColorBlock(ReadWord(block + 8), scratch);
                    DecodeEACBlock(ReadWord(block), scratch + 3, 4);
                    break;
                case 41:
                    // The EAC decoder fills only one channel, so the others are preset to 0 and
                    // alpha to 255.
                    for (int32_t i = 0; i < 16; ++i)
                        std::memcpy(scratch + i * 4, "\0\0\0\xff", 4);
                    DecodeEACBlock(ReadWord(block), scratch, 4);
                    break;
                // Only format 43 gets here, as HasDecoder has turned away the rest. Its two words
                // fill red and then green.
                default:
                    for (int32_t i = 0; i < 16; ++i)
                        std::memcpy(scratch + i * 4, "\0\0\0\xff", 4);
                    DecodeEACBlock(ReadWord(block), scratch, 4);
                    DecodeEACBlock(ReadWord(block + 8), scratch + 1, 4);
                    break;
            }
            // Cuts off texels beyond the destination: with a width of 6, block column 1 writes 2
            // columns and block column 2 gets -2, so its loop does not run. Such blocks are still
            // decoded and the source pointer still moves on.
            const int32_t columns = std::min(4, destinationWidth - 4 * bx), rows = std::min(4, destinationHeight - 4 * by);
            for (int32_t y = 0; y < rows; ++y)
            {
                uint8_t* out = destination + (size_t)(4 * by + y) * rowBytes + (size_t)(4 * bx) * bytesPerPixel;
                for (int32_t x = 0; x < columns; ++x)
                    StorePixel(scratch + (y * 4 + x) * 4, destinationFormat, out + x * bytesPerPixel);
            }
        }
    return true;
}
