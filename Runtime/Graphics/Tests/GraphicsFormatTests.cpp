/*
 * Pins down the graphics format table, the capabilities' use of its fallback column, and the
 * texture format queries. A few rows are compared field by field with listed values, and a second
 * test walks the whole table and checks rules that tie flags, component counts and names to ranges
 * of codes. Together they catch both a wrong value in a chosen row and a row that has slipped out
 * of its range. The remaining tests call the query functions on chosen codes and sizes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Pairs a format code with its whole expected row. The row is filled by position, so reordering
// the fields of GraphicsFormatDesc would silently shift the expectations.
struct TellingRow
{
    int32_t code;
    GraphicsFormatDesc desc;
};

// Block size; block w, h, d; swizzle; fallback; alpha; texture format;
// render-texture format; colour, alpha components; name; flags.
const TellingRow kTellingRows[] = {
    {1, {1, 1, 1, 1, {0, 4, 4, 5}, 4, 4, 63, 16, 1, 0, "", 0x1C, 0}},
    {8, {4, 1, 1, 1, {0, 1, 2, 3}, 0, 8, 4, 0, 3, 1, "", 0x1018, 0}},
    {48, {8, 1, 1, 1, {0, 1, 2, 3}, 52, 48, 17, 2, 3, 1, "", 0x10A0, 0}},
    {57, {4, 1, 1, 1, {2, 1, 0, 3}, 4, 57, 14, 20, 3, 1, "", 0x101C, 0}},
    {66, {2, 1, 1, 1, {0, 1, 2, 3}, 8, 66, 13, 29, 3, 1, "RGBA4", 0x101A, 0}},
    {92, {4, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 29, 2, 0, "D24 UNorm S8 UInt", 0x30A, 0}},
    {96, {8, 4, 4, 1, {0, 1, 2, 5}, 4, 100, 10, 29, 3, 0, "DXT1", 0x1D, 0}},
    {110, {0, 16, 8, 1, {0, 1, 2, 5}, 4, 114, 30, 29, 3, 0, "PVRTC 2BPP", 0x41D, 0}},
    {139, {16, 12, 12, 1, {0, 1, 2, 3}, 4, 139, 53, 29, 3, 1, "ASTC12X12", 0x1D, 0}},
    {146, {2, 2, 2, 2, {4, 4, 4, 5}, 0, 0, 0, 21, 3, 0, "Video", 0, 0}},
};
}

TEST(GraphicsFormatTable, TellingRowsReadAsListed)
{
    for (const TellingRow& row : kTellingRows)
    {
        // Adds the format code to every failure below, since the loop would otherwise hide which
        // row was wrong.
        SCOPED_TRACE(row.code);
        const GraphicsFormatDesc& d = GetGraphicsFormatDesc(row.code);
        const GraphicsFormatDesc& e = row.desc;
        // The size is per block and not per pixel: row 139 has 16 bytes for 12 x 12 pixels. Row
        // 110 lists 0 although its block is 16 x 8, so callers can't divide by this field
        // unchecked.
        EXPECT_EQ(d.blockSize, e.blockSize);
        EXPECT_EQ(d.blockWidth, e.blockWidth);
        EXPECT_EQ(d.blockHeight, e.blockHeight);
        EXPECT_EQ(d.blockDepth, e.blockDepth);
        // Order matters here: row 57 lists 2, 1, 0, 3 where row 8 lists 0, 1, 2, 3.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(d.swizzle[c], e.swizzle[c]) << "component " << c;
        EXPECT_EQ(d.fallbackFormat, e.fallbackFormat);
        EXPECT_EQ(d.alphaFormat, e.alphaFormat);
        EXPECT_EQ(d.textureFormat, e.textureFormat);
        EXPECT_EQ(d.renderTextureFormat, e.renderTextureFormat);
        // The query function must agree with the table column, as for row 92, where both give 29.
        EXPECT_EQ(GraphicsFormatToRenderTextureFormat(row.code), int32_t(e.renderTextureFormat));
        EXPECT_EQ(d.colorComponents, e.colorComponents);
        EXPECT_EQ(d.alphaComponents, e.alphaComponents);
        EXPECT_STREQ(d.name, e.name);
        EXPECT_EQ(d.flags, e.flags);
        EXPECT_EQ(d.reserved, 0u);
    }
}

TEST(GraphicsFormatTable, FlagAndStructureRulesHoldOnEveryRow)
{
    const GraphicsFormatDesc* table = GetGraphicsFormatTable();
    EXPECT_STREQ(table[0].name, "None");
    EXPECT_EQ(table[0].renderTextureFormat, 29u);
    for (int32_t i = 0; i < kGraphicsFormatCount; ++i)
    {
        SCOPED_TRACE(i);
        const GraphicsFormatDesc& d = table[i];
        // These codes lie inside the block-compressed range 96 to 140, so such a row carries both
        // flags, while row 96 or 139 carries only the block-compressed one.
        const bool mobile = i >= 110 && i <= 128;
        // Comparing the flag with the range in both directions also fails when a row outside the
        // range has the flag.
        EXPECT_EQ((d.flags & kFormatFlagMobileCompressed) != 0, mobile);
        const bool common = i == 4 || i == 8 || i == 48 || i == 52 || i == 57 || (i >= 66 && i <= 72);
        EXPECT_EQ((d.flags & kFormatFlagCommon) != 0, common);
        EXPECT_EQ((d.flags & kFormatFlagBlockCompressed) != 0, i >= 96 && i <= 140);
        EXPECT_EQ((d.flags & kFormatFlagDepth) != 0, i >= 90 && i <= 94);
        if (i >= 1 && i <= 52)
        {
            // These rows run in groups of four with one to four components: row 5 gives 4 % 4 + 1
            // = 1, and row 8 gives 7 % 4 + 1 = 4, split as three colour and one alpha.
            EXPECT_EQ(d.colorComponents + d.alphaComponents, (i - 1) % 4 + 1);
            EXPECT_STREQ(d.name, "");
        }
        // Luminance replicates its one channel; the alpha formats read it as alpha.
        if (i == 53)
        {
            EXPECT_EQ(d.colorComponents, 1u);
            EXPECT_EQ(d.alphaComponents, 0u);
        }
        if (i >= 54 && i <= 55)
        {
            // Alpha is read from the first stored channel, as these formats have no colour
            // channel.
            EXPECT_EQ(d.swizzle[3], 0u);
            EXPECT_EQ(d.colorComponents, 0u);
            EXPECT_EQ(d.alphaComponents, 1u);
        }
        // Both columns hold codes into this same table, so a value at or past the count would send
        // a lookup out of range. They are unsigned, so no lower bound is needed.
        EXPECT_LT(d.fallbackFormat, uint32_t(kGraphicsFormatCount));
        EXPECT_LT(d.alphaFormat, uint32_t(kGraphicsFormatCount));
        EXPECT_EQ(d.reserved, 0u);
    }
    // The placeholders carry the "RGBA4" row with their own render-texture formats.
    const uint32_t placeholderRT[] = {7, 9, 1, 3};
    // Entry k belongs to row 142 + k, so the four values cover rows 142 to 145.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_STREQ(table[142 + k].name, "RGBA4");
        EXPECT_EQ(table[142 + k].renderTextureFormat, placeholderRT[k]);
        // Row 66 is in the common range but the placeholders are not, so that one bit is masked
        // off before comparing.
        EXPECT_EQ(table[142 + k].flags, table[66].flags & ~uint32_t(kFormatFlagCommon));
    }
    // Out-of-range codes read "None" instead of past the table.
    EXPECT_STREQ(GetGraphicsFormatDesc(-1).name, "None");
    // The count itself is the first code past the last row, which makes it the tightest upper
    // case.
    EXPECT_STREQ(GetGraphicsFormatDesc(kGraphicsFormatCount).name, "None");
}

TEST(GraphicsFormatTable, StartUpHandsTheFallbackColumnToTheCapabilities)
{
    GraphicsCaps caps;
    // Cleared usages leave format 4 as the only one with any support, so a result other than 0
    // must come through it.
    for (uint32_t& usage : caps.formatUsage)
        usage = 0;
    // Bit n of an entry stands for usage n, so this grants usage 0, the one asked for below.
    caps.formatUsage[4] = 1u << 0;
    // DXT1 sRGB falls back to 8-bit sRGB RGBA.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(96, 0), 4);
    // Format 1 has no usage of its own, but its fallback is 4. The last argument decides whether
    // that fallback counts, so the same query gives true and then false.
    EXPECT_TRUE(caps.IsFormatSupported(1, 0, 1));
    EXPECT_FALSE(caps.IsFormatSupported(1, 0, 0));
    // Row 8 has 0 as its fallback, so the search ends without a supported format and returns 0.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(8, 0), 0);
}

TEST(TextureFormat, QueriesOverChosenCodes)
{
    struct Case
    {
        // The fields follow the order of the checks in the loop below. Block formats list 0 bytes
        // per pixel, because a pixel has no whole byte size there.
        int32_t code;
        int32_t bytes, uncompressed, block, minimum, uncrunched;
        bool valid, alpha, half, isFloat, hdr;
    };
    // Several rows show that similar queries differ. Code 17 is half and HDR but not float, code
    // 30 has block size 1 yet minimum size 16, and code 1001 reports one byte although it is not
    // valid. Codes 28, 29, 64 and 65 map to 10, 12, 34 and 47, while the others map to themselves.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 1, true, true, false, false, false},
        {3, 3, 3, 1, 1, 3, true, false, false, false, false},
        {6, 16, 16, 1, 1, 6, true, true, false, true, true},
        {10, 0, 0, 4, 4, 10, true, false, false, false, false},
        {17, 8, 8, 1, 1, 17, true, true, true, false, true},
        {23, 12, 12, 1, 1, 23, true, false, false, true, true},
        {28, 0, 0, 4, 4, 10, true, false, false, false, false},
        {29, 0, 0, 4, 4, 12, true, true, false, false, false},
        {30, 0, 0, 1, 16, 30, true, false, false, false, false},
        {33, 0, 0, 1, 8, 33, true, true, false, false, false},
        {35, 0, 0, 1, 1, 35, false, false, false, false, false},
        {48, 0, 0, 1, 1, 48, true, false, false, false, false},
        {63, 1, 1, 1, 1, 63, true, false, false, false, false},
        {64, 0, 0, 4, 4, 34, true, false, false, false, false},
        {65, 0, 0, 4, 4, 47, true, true, false, false, false},
        {1001, 1, 1, 1, 1, 1001, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetBytesFromTextureFormat(c.code), c.bytes);
        EXPECT_EQ(GetUncompressedBytesPerPixel(c.code), c.uncompressed);
        EXPECT_EQ(GetTextureFormatBlockSize(c.code), c.block);
        EXPECT_EQ(GetTextureFormatMinimumSize(c.code), c.minimum);
        EXPECT_EQ(GetUncrunchedTextureFormat(c.code), c.uncrunched);
        EXPECT_EQ(IsValidTextureFormat(c.code), c.valid);
        EXPECT_EQ(HasAlphaTextureFormat(c.code), c.alpha);
        EXPECT_EQ(IsHalfTextureFormat(c.code), c.half);
        EXPECT_EQ(IsFloatTextureFormat(c.code), c.isFloat);
        EXPECT_EQ(IsHDRTextureFormat(c.code), c.hdr);
    }
    // Ten pixels of four bytes each make 40.
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(10, 4), 40);
    EXPECT_TRUE(IsReadbackTextureFormat(7, 11));
    // The answer depends on the pair: 7 is accepted with 11 but not with 4, while 62 is accepted
    // with 4.
    EXPECT_FALSE(IsReadbackTextureFormat(7, 4));
    EXPECT_TRUE(IsReadbackTextureFormat(62, 4));
    EXPECT_TRUE(IsDepthRenderTextureFormat(3));
    EXPECT_FALSE(IsDepthRenderTextureFormat(2));
    EXPECT_TRUE(IsHalfOrFloatRenderTextureFormat(22));
    EXPECT_FALSE(IsHalfOrFloatRenderTextureFormat(16));
}

TEST(TextureFormat, MipDifferenceCountsWholeHalvings)
{
    // The axis with the larger ratio decides: 4 to 16 is two halvings and 4 to 8 is one, so the
    // result is 2.
    EXPECT_EQ(ComputeMipDifference(4, 4, 16, 8), 2);
    // When the second size is the smaller one the result stays at 0 instead of going negative.
    EXPECT_EQ(ComputeMipDifference(16, 8, 4, 4), 0);
    EXPECT_EQ(ComputeMipDifference(8, 8, 8, 8), 0);
    // The equal widths add nothing, and 64 to 512 is a factor of 8, so three halvings.
    EXPECT_EQ(ComputeMipDifference(1, 64, 1, 512), 3);
}
