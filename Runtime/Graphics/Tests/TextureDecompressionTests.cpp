/*
 * Decodes small compressed images and compares single texels with values worked out beforehand.
 * Helpers assemble EAC, ASTC and PVRTC blocks from their fields, and Decode runs
 * DecompressTextureImage into a buffer prefilled with 0xAA, so bytes the decoder leaves alone stay
 * recognisable. Other tests cover refused formats, short sources, clipped edge blocks, the choice
 * to decompress and the warnings printed for it. The warnings are caught by a log hook that stores
 * them in one shared list, which PrintCapture clears and whose hook it removes again.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace TextureDecompressionTestsFile
{

namespace
{
// A position in the decoded image and the colour expected there; tests list a few telling texels,
// not whole images.
struct Texel
{
    int x, y;
    uint8_t r, g, b, a;
};

// The log hook is a plain function pointer and carries no state, so the captured lines live in
// this static list, shared by the hook and the tests.
std::vector<std::string>& Printed()
{
    static std::vector<std::string> lines;
    return lines;
}

bool CapturePrint(int, const char* format, va_list args)
{
    char buffer[512];
    // Formatting consumes a va_list, so it works on a copy and the caller's list stays usable
    // after the hook returns. Text beyond 511 characters is cut off.
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    Printed().push_back(buffer);
    return false;
}

// Captures printed lines for the lifetime of the object. The list is emptied before the hook is
// set, so lines from an earlier capture do not count, and the destructor removes the hook even
// when an assertion leaves the scope early.
struct PrintCapture
{
    PrintCapture() { Printed().clear(); SetLogOutputHook(&CapturePrint); }
    ~PrintCapture() { SetLogOutputHook(nullptr); }
};

std::vector<uint8_t> Decode(int32_t format, int32_t destinationFormat, const std::vector<uint8_t>& blocks, int w, int h,
                            int bytesPerPixel = 4)
{
    // The buffer holds exactly w x h texels without row padding, so bytesPerPixel has to match the
    // destination format: callers pass 1 for format 63, 2 for format 62 and keep 4 for format 4. A
    // failed decode is reported here, yet the buffer is still returned.
    std::vector<uint8_t> out((size_t)w * h * bytesPerPixel, 0xAA);
    EXPECT_TRUE(DecompressTextureImage(format, destinationFormat, w, h, blocks.data(), blocks.size(), w, h, out.data()));
    return out;
}

// An EAC half: base, multiplier, modifier row and the sixteen 3-bit
// indices in texel order 4 x column + row.
std::vector<uint8_t> EACHalf(uint8_t base, int multiplier, int row, const int (&indices)[16])
{
    uint64_t word = ((uint64_t)base << 56) | ((uint64_t)multiplier << 52) | ((uint64_t)row << 48);
    // Index 0 takes bits 47 to 45 and index 15 bits 2 to 0. In texel order, index 4 is therefore
    // the top of the second column, not the start of the second row.
    for (int i = 0; i < 16; ++i)
        word |= (uint64_t)indices[i] << (45 - 3 * i);
    std::vector<uint8_t> bytes(8);
    // The word is stored highest byte first, so the base becomes byte 0 and the multiplier and row
    // share byte 1.
    for (int i = 0; i < 8; ++i)
        bytes[i] = (uint8_t)(word >> (56 - 8 * i));
    return bytes;
}

// A constant-colour ASTC block (void extent) with 16-bit channels.
std::vector<uint8_t> ASTCConstantBlock(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t v : {r, g, b, a})
    {
        // Each channel is stored low byte first. Four channels add 8 bytes to the 8 above and
        // complete the 16-byte block.
        block.push_back((uint8_t)(v & 0xFF));
        block.push_back((uint8_t)(v >> 8));
    }
    return block;
}

// A PVRTC 4 bpp block: modulation word, then colours B (high) and A (low).
void PutPVRTCBlock(std::vector<uint8_t>& data, int index, uint32_t modulation, uint16_t colorA, uint16_t colorB)
{
    const uint32_t color = ((uint32_t)colorB << 16) | colorA;
    for (int i = 0; i < 4; ++i)
    {
        // Both words are stored low byte first. Blocks are 8 bytes apart, and data must already be
        // large enough, since nothing is appended.
        data[index * 8 + i] = (uint8_t)(modulation >> (8 * i));
        data[index * 8 + 4 + i] = (uint8_t)(color >> (8 * i));
    }
}
}

// Blocks assembled by hand for each mode; the expected texels follow the
// ETC2 decoding rules worked through for the fields set.
TEST(ETCDecompression, EveryModeDecodesToTheStandardsTexels)
{
    struct Case
    {
        const char* mode;
        int32_t format;
        std::vector<uint8_t> block;
        std::vector<Texel> texels;
    };
    // The two punch-through blocks differ in their fourth byte alone, 0x29 against 0x2B, yet texel
    // (0, 0) changes from fully transparent to opaque and texel (2, 0) changes colour.
    const Case cases[] = {
        {"individual", 34, {0xF0, 0x81, 0x0F, 0x1C, 0x10, 0x00, 0x10, 0x00},
         {{0, 0, 255, 138, 2, 255}, {1, 3, 255, 138, 2, 255}, {2, 0, 47, 64, 255, 255}, {3, 0, 0, 0, 72, 255}}},
        {"differential, flipped", 45, {0x83, 0x2C, 0xF8, 0x2B, 0x00, 0x00, 0xFF, 0xFF},
         {{0, 0, 149, 58, 255, 255}, {3, 1, 149, 58, 255, 255}, {0, 2, 185, 37, 255, 255}, {3, 3, 185, 37, 255, 255}}},
        {"T", 45, {0xF9, 0x23, 0x88, 0x8B, 0x11, 0x00, 0x10, 0x10},
         {{0, 0, 221, 34, 51, 255}, {1, 0, 168, 168, 168, 255}, {2, 0, 136, 136, 136, 255}, {3, 0, 104, 104, 104, 255}}},
        {"H", 45, {0x40, 0xF9, 0x91, 0x13, 0x11, 0x00, 0x10, 0x10},
         {{0, 0, 152, 33, 203, 255}, {1, 0, 120, 1, 171, 255}, {2, 0, 50, 50, 50, 255}, {3, 0, 18, 18, 18, 255}}},
        {"planar", 45, {0x00, 0x00, 0xF9, 0x7F, 0x00, 0xD0, 0x00, 0x1A},
         {{0, 0, 0, 0, 105, 255}, {1, 3, 64, 0, 105, 255}, {2, 1, 128, 0, 105, 255}, {3, 2, 191, 0, 105, 255}}},
        {"punch-through, transparent texels", 46, {0x83, 0x2C, 0xF8, 0x29, 0x00, 0x05, 0x00, 0x14},
         {{0, 0, 0, 0, 0, 0}, {1, 0, 149, 58, 255, 255}, {2, 0, 132, 41, 255, 255}, {0, 2, 127, 0, 226, 255}}},
        {"punch-through, opaque", 46, {0x83, 0x2C, 0xF8, 0x2B, 0x00, 0x05, 0x00, 0x14},
         {{0, 0, 127, 36, 250, 255}, {1, 0, 149, 58, 255, 255}, {2, 0, 137, 46, 255, 255}, {0, 2, 127, 0, 226, 255}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> out = Decode(c.format, 4, c.block, 4, 4);
        for (const Texel& t : c.texels)
        {
            const uint8_t* p = &out[(t.y * 4 + t.x) * 4];
            // Compared as int vectors so that a failure prints numbers, not characters.
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{t.r, t.g, t.b, t.a}))
                << c.mode << " texel (" << t.x << ", " << t.y << ")";
        }
    }
}

TEST(ETCDecompression, EACValuesClampAndAMultiplierOfZeroGivesTheBase)
{
    int flat[16], mixed[16];
    for (int i = 0; i < 16; ++i)
    {
        // Runs through all eight index values, so the constant result shows that a multiplier of 0
        // cancels each modifier of the row.
        flat[i] = i % 8;
        mixed[i] = 3;
    }
    // Every texel uses index 3 but texel 4, which uses 7. With base 128 and multiplier 2 they give
    // 128 - 30 = 98 and 128 + 28 = 156.
    mixed[4] = 7;
    uint8_t out[16];
    const std::vector<uint8_t> zero = EACHalf(100, 0, 5, flat);
    DecodeEACBlock(((uint64_t)zero[0] << 56) | ((uint64_t)zero[1] << 48) | ((uint64_t)zero[2] << 40) | ((uint64_t)zero[3] << 32) |
                       ((uint64_t)zero[4] << 24) | ((uint64_t)zero[5] << 16) | ((uint64_t)zero[6] << 8) | zero[7],
                   out, 1);
    for (uint8_t v : out)
        EXPECT_EQ(v, 100);

    // One channel to R8 (a byte a pixel) and to RGBA32 as (value, 0, 0, 255).
    const std::vector<uint8_t> block = EACHalf(128, 2, 0, mixed);
    const std::vector<uint8_t> r8 = Decode(41, 63, block, 4, 4, 1);
    EXPECT_EQ(r8[0], 128 - 30);
    EXPECT_EQ(r8[1], 128 + 28) << "texel 4 is column 1, row 0";
    const std::vector<uint8_t> rgba = Decode(41, 4, block, 4, 4);
    EXPECT_EQ(std::vector<int>(rgba.begin() + 4, rgba.begin() + 8), (std::vector<int>{156, 0, 0, 255}));

    // Two channels: red from the first half, green from the second; clamps at 255.
    std::vector<uint8_t> two = block;
    // The same modifiers, -15 and 14, with base 250 and multiplier 15 give 250 - 225 = 25 for
    // index 3, while index 7 would reach 460 and is clamped to 255.
    const std::vector<uint8_t> high = EACHalf(250, 15, 0, mixed);
    two.insert(two.end(), high.begin(), high.end());
    const std::vector<uint8_t> rg = Decode(43, 62, two, 4, 4, 2);
    EXPECT_EQ(rg[2], 156);
    EXPECT_EQ(rg[3], 255);
    const std::vector<uint8_t> rg32 = Decode(43, 4, two, 4, 4);
    EXPECT_EQ(std::vector<int>(rg32.begin(), rg32.begin() + 4), (std::vector<int>{98, 25, 0, 255}));
}

TEST(ETCDecompression, ClippedEdgeBlocksAndPackedLayouts)
{
    // Four different blocks, 6 x 6: the right and bottom blocks write two
    // columns and rows of their own texels, nothing past the image.
    const uint8_t kinds[4][8] = {
        {0xF0, 0x81, 0x0F, 0x1C, 0x10, 0x00, 0x10, 0x00}, {0x83, 0x2C, 0xF8, 0x2B, 0x00, 0x00, 0xFF, 0xFF},
        {0xF9, 0x23, 0x88, 0x8B, 0x11, 0x00, 0x10, 0x10}, {0x00, 0x00, 0xF9, 0x7F, 0x00, 0xD0, 0x00, 0x1A},
    };
    std::vector<uint8_t> blocks;
    for (const auto& k : kinds)
        blocks.insert(blocks.end(), k, k + 8);
    // The 64 extra bytes are a guard area behind the image; they must still read 0xAA after the
    // decode.
    std::vector<uint8_t> out(6 * 6 * 4 + 64, 0xAA);
    ASSERT_TRUE(DecompressTextureImage(45, 4, 6, 6, blocks.data(), blocks.size(), 6, 6, out.data()));
    for (int b = 0; b < 4; ++b)
    {
        // The block is rebuilt as a word with its first byte highest, the order
        // DecodeETC2ColorBlock takes. Decoding it alone gives the full 4 x 4 texels, against which
        // the clipped copy in the image is checked.
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
            word = (word << 8) | kinds[b][i];
        uint8_t texels[64];
        DecodeETC2ColorBlock(word, texels);
        // Blocks run left to right, then down. Block 3 starts at texel (4, 4), so just two of its
        // columns and rows fit into 6 x 6.
        const int bx = b % 2, by = b / 2;
        for (int y = 0; y < (by ? 2 : 4); ++y)
            for (int x = 0; x < (bx ? 2 : 4); ++x)
                EXPECT_EQ(0, std::memcmp(&out[((by * 4 + y) * 6 + bx * 4 + x) * 4], &texels[(y * 4 + x) * 4], 4))
                    << "block " << b << " texel (" << x << ", " << y << ")";
    }
    for (size_t i = 6 * 6 * 4; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xAA) << "written past the image";

    // ETC2 RGBA to 4:4:4:4 keeps the alpha nibble under the colour; a 1 x 1
    // level takes the top-left texel.
    int alphaIndices[16];
    // Index 4 of row 0 adds 2 at multiplier 1, so the alpha is 0x70 + 2 = 0x72 throughout.
    for (int& i : alphaIndices)
        i = 4;
    std::vector<uint8_t> rgba = EACHalf(0x70, 1, 0, alphaIndices);
    rgba.insert(rgba.end(), kinds[0], kinds[0] + 8);
    uint16_t packed = 0;
    ASSERT_TRUE(DecompressTextureImage(47, 13, 1, 1, rgba.data(), rgba.size(), 1, 1, reinterpret_cast<uint8_t*>(&packed)));
    // The colour 255, 138, 2 with alpha 0x72 keeps the high nibble of each channel, F, 8, 0 and 7,
    // which packs to 0xF807.
    EXPECT_EQ(packed, (uint16_t)(0xF000 | (0x8 << 8) | (0x0 << 4) | ((0x70 + 2) >> 4)));
    uint8_t one[4];
    ASSERT_TRUE(DecompressTextureImage(47, 4, 1, 1, rgba.data(), rgba.size(), 1, 1, one));
    EXPECT_EQ(std::vector<int>(one, one + 4), (std::vector<int>{255, 138, 2, 0x72}));

    // ETC to 5:6:5; punch-through to 4:4:4:4 gives 0 for a transparent texel.
    uint16_t rgb565[16];
    ASSERT_TRUE(DecompressTextureImage(34, 7, 4, 4, blocks.data(), 8, 4, 4, reinterpret_cast<uint8_t*>(rgb565)));
    // The low bits are dropped, not rounded: 138 >> 2 = 34 and 2 >> 3 = 0, giving 0xFC40.
    EXPECT_EQ(rgb565[0], (uint16_t)((31 << 11) | ((138 >> 2) << 5) | (2 >> 3)));
    const std::vector<uint8_t> punch = {0x83, 0x2C, 0xF8, 0x29, 0x00, 0x05, 0x00, 0x14};
    uint16_t rgba4444[16];
    ASSERT_TRUE(DecompressTextureImage(46, 13, 4, 4, punch.data(), 8, 4, 4, reinterpret_cast<uint8_t*>(rgba4444)));
    EXPECT_EQ(rgba4444[0], 0);
    EXPECT_EQ(rgba4444[1], (uint16_t)((149 >> 4) << 12 | (58 >> 4) << 8 | 0xF << 4 | 0xF));
}

TEST(TextureDecompression, RefusedFormatsAndShortSourcesLeaveZeros)
{
    const std::vector<uint8_t> blocks(64, 0x5A);
    // The source is long enough for a 4 x 4 image, so the refusal comes from the format. The
    // output must also be cleared, not left at 0xAA.
    for (int32_t format : {42, 44, 10, 12, 24, 27, 28, 64, 65, 35, 60})
    {
        std::vector<uint8_t> out(4 * 4 * 4, 0xAA);
        EXPECT_FALSE(DecompressTextureImage(format, 4, 4, 4, blocks.data(), blocks.size(), 4, 4, out.data())) << format;
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0)) << format;
    }
    // One byte short of an 8 x 8 ETC2 image.
    std::vector<uint8_t> out(8 * 8 * 4, 0xAA);
    // 8 x 8 texels are four blocks of 8 bytes, so 32 bytes are needed. With 31 nothing is decoded,
    // not even the three complete blocks, and the whole output is zero.
    EXPECT_FALSE(DecompressTextureImage(45, 4, 8, 8, blocks.data(), 31, 8, 8, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0));
    EXPECT_TRUE(DecompressTextureImage(45, 4, 8, 8, blocks.data(), 32, 8, 8, out.data()));
    // The reader's form ignores its extra argument.
    EXPECT_TRUE(DecompressTextureImage(45, 4, 8, 8, 123, blocks.data(), 32, 8, 8, out.data()));
}

TEST(TextureDecompression, ASTCBlocksOverhangingTheImageAreClipped)
{
    // One 12 x 12 block over a 10 x 10 image, into rows of 12 pixels.
    const std::vector<uint8_t> block = ASTCConstantBlock(0xFFFF, 0x0000, 0x8080, 0xFFFF);
    std::vector<uint8_t> out(12 * 12 * 4, 0xAA);
    // The destination is 12 wide and 10 high. Columns 10 and 11 lie inside its rows and are
    // cleared to zero, while rows 10 and 11 lie outside it and keep 0xAA.
    ASSERT_TRUE(DecompressTextureImage(53, 4, 10, 10, block.data(), block.size(), 12, 10, out.data()));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const uint8_t* p = &out[(y * 12 + x) * 4];
            const std::vector<int> expected = (x < 10 && y < 10) ? std::vector<int>{255, 0, 128, 255}
                                              : y < 10             ? std::vector<int>{0, 0, 0, 0}
                                                                   : std::vector<int>{0xAA, 0xAA, 0xAA, 0xAA};
            ASSERT_EQ(std::vector<int>(p, p + 4), expected) << x << ", " << y;
        }
    // Every block size of both families reads its own edge.
    for (int32_t format = 48; format <= 59; ++format)
    {
        const int edge = GetASTCBlockEdge(format);
        // One column wider than the block, because the buffer also serves the second call with
        // edge + 1. A constant block looks the same at each block size, so one block does for all
        // twelve formats.
        std::vector<uint8_t> pixels((size_t)(edge + 1) * edge * 4);
        ASSERT_TRUE(DecompressTextureImage(format, 4, edge, edge, block.data(), 16, edge, edge, pixels.data())) << format;
        // The last texel of the block, at the bottom right, which shows that the full edge was
        // filled.
        EXPECT_EQ(pixels[((size_t)edge * edge - 1) * 4], 255) << format;
        EXPECT_FALSE(DecompressTextureImage(format, 4, edge + 1, edge, block.data(), 16, edge + 1, edge, pixels.data()))
            << "two blocks are needed";
    }
}

TEST(TextureDecompression, PVRTCUsesATwoByTwoGridWithWrappedNeighbours)
{
    // 4 x 4 texels at 4 bpp: four blocks in Morton order (row bit first),
    // modulation 0 so every texel shows the blend of the colour A values.
    std::vector<uint8_t> data(32);
    const uint16_t black = 0x8000;
    // Colour A has 5 bits each for red and green but 4 for blue, since its lowest bit is the
    // block's mode flag. The block index is 2 x column + row, so block (1, 0) is stored third.
    PutPVRTCBlock(data, 0, 0, 0x8000 | (31 << 10), black);                          // block (0, 0): red
    PutPVRTCBlock(data, 2, 0, 0x8000 | (31 << 5), black);                           // block (1, 0): green
    PutPVRTCBlock(data, 1, 0, 0x8000 | (15 << 1), black);                           // block (0, 1): blue
    PutPVRTCBlock(data, 3, 0, 0x8000 | (31 << 10) | (31 << 5) | (15 << 1), black);  // block (1, 1): white
    const std::vector<uint8_t> out = Decode(32, 4, data, 4, 4);
    const Texel expected[] = {
        {2, 2, 255, 0, 0, 255},     // on the centre of block (0, 0)
        {0, 0, 128, 128, 128, 255}, // wrapped: all four blocks alike
        {3, 2, 191, 64, 0, 255},    // a quarter of the way to block (1, 0)
        {0, 2, 128, 128, 0, 255},   // halfway between red and its wrapped neighbour
    };
    for (const Texel& t : expected)
    {
        const uint8_t* p = &out[(t.y * 4 + t.x) * 4];
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{t.r, t.g, t.b, t.a})) << t.x << ", " << t.y;
    }

    // Full modulation shows colour B; in punch-through mode index 2 is transparent.
    std::vector<uint8_t> modulated(32);
    for (int b = 0; b < 4; ++b)
        PutPVRTCBlock(modulated, b, 0xFFFFFFFFu, black, 0x8000 | (31 << 10));
    EXPECT_EQ(Decode(32, 4, modulated, 4, 4)[0], 255);
    for (int b = 0; b < 4; ++b)
        PutPVRTCBlock(modulated, b, 0xAAAAAAAAu, black | 1, 0x8000 | (31 << 10));
    const std::vector<uint8_t> punched = Decode(33, 4, modulated, 4, 4);
    EXPECT_EQ(punched[3], 0);
    EXPECT_EQ(punched[0], 127) << "half of red";
    // 2 bpp decodes too (8 x 4 blocks, at least 2 x 2 of them).
    std::vector<uint8_t> twoBpp((size_t)ComputeTextureSize(16, 8, 30), 0x33);
    // The pixels are not compared; the check is the expectation inside Decode that the call
    // succeeds.
    Decode(30, 4, twoBpp, 16, 8);
}

TEST(TextureDecompression, DecisionWarningAndDeviceConversion)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t etc2 = GetGraphicsFormat(45, false), etc2sRGB = GetGraphicsFormat(45, true);
    const uint32_t saved = caps.formatUsage[etc2], savedSRGB = caps.formatUsage[etc2sRGB];
    // The same format is marked usable in linear form and unusable in sRGB form, which shows that
    // the decision looks at the graphics format of the requested colour space. The caps are
    // shared, so both entries are restored below.
    caps.formatUsage[etc2] |= 1u;
    caps.formatUsage[etc2sRGB] &= ~1u;
    EXPECT_FALSE(ShouldDecompressTextureFormat(45, false));
    EXPECT_TRUE(ShouldDecompressTextureFormat(45, true));
    EXPECT_FALSE(ShouldDecompressTextureFormat(4, false)) << "uncompressed formats never";
    caps.formatUsage[etc2] = saved;
    caps.formatUsage[etc2sRGB] = savedSRGB;

    {
        PrintCapture print;
        for (int32_t format : {10, 31, 34, 64, 42, 45, 65, 50, 24, 27, 28, 40})
            PrintDecompressionWarning(format);
        const std::vector<std::string> expected = {
            "DXT", "PVRTC", "ETC", "ETC", "EAC", "ETC2", "ETC2", "ASTC", "BC6H/BC7", "BC4/BC5", "Crunch",
        };
        // Eleven messages name a family and the twelfth falls back to the format number. The size
        // is asserted first because the lines below index into the list.
        ASSERT_EQ(Printed().size(), 12u);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Printed()[i], "WARNING: " + expected[i] + " texture format is not supported, decompressing texture\n");
        EXPECT_EQ(Printed()[11], "WARNING: Compressed texture format (40) is not supported, decompressing texture\n");
    }

    // The device's format conversion decodes a level it cannot sample.
    const std::vector<uint8_t> block = {0x83, 0x2C, 0xF8, 0x2B, 0x00, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> rgba(4 * 4 * 4, 0xAA);
    ASSERT_TRUE(ConvertGraphicsFormatPixels(etc2, block.data(), GetGraphicsFormat(4, false), rgba.data(), 16, 4, 4, 1));
    EXPECT_EQ(std::vector<int>(rgba.begin(), rgba.begin() + 4), (std::vector<int>{149, 58, 255, 255}));
    // Format 12 is among those DecompressTextureImage refuses, and the conversion passes that
    // failure on.
    EXPECT_FALSE(ConvertGraphicsFormatPixels(GetGraphicsFormat(12, false), block.data(), GetGraphicsFormat(4, false),
                                             rgba.data(), 16, 4, 4, 1));
}

}
