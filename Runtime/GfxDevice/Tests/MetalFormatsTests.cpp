/*
 * Pins the number tables that translate between the engine's texture, render-texture, depth and
 * vertex formats and Metal's pixel and vertex formats. Most checks compare one lookup with a
 * literal, so a changed table entry shows up as a single failing line. Two loops go further: one
 * sends render-texture formats through the mapping and back, the other compares the device's pixel
 * sizes with those of the platform layer. Where a lookup has no match, the expected answer is 0.
 */
#include "Runtime/GfxDevice/metal/MetalFormats.h"

#include <gtest/gtest.h>

#include "Platform/Metal/MetalPixelFormatSizes.h"

namespace MetalFormatsTestsFile
{
    using namespace metal;

    TEST(MetalFormats, TextureAndRenderTextureFormatsMapWithTheirSrgbForms)
    {
        struct Row
        {
            int textureFormat;
            bool sRGB;
            PixelFormat expected;
            // The texture format the data is kept in, which can differ from the one asked for:
            // format 3 is stored as 4, and format 2 as 13.
            int storedAs;
        };
        // The sRGB flag changes the pixel format but not the stored one: format 5 gives 70 or 71
        // and is stored as 4 both times. The rows expecting pixel format 0 still report the
        // requested format as stored.
        const Row rows[] = {
            {5, false, 70, 4}, {5, true, 71, 4}, {3, false, 70, 4}, {4, true, 71, 4}, {2, false, 42, 13}, {14, true, 81, 14},
            {50, true, 190, 50}, {50, false, 208, 50}, {56, true, 190, 56}, {22, true, 93, 22}, {63, true, 11, 63},
            {0, false, 0, 0}, {10, false, 0, 10}, {61, false, 0, 61}, {64, false, 0, 64},
        };
        for (const Row& r : rows)
        {
            // No row expects -1, so a lookup that leaves the output unwritten fails.
            int stored = -1;
            EXPECT_EQ(PixelFormatOfTextureFormat(r.textureFormat, r.sRGB, &stored), r.expected) << r.textureFormat << " " << r.sRGB;
            EXPECT_EQ(stored, r.storedAs) << r.textureFormat;
        }
        EXPECT_EQ(PixelFormatOfRenderTextureFormat(25, true), 31u);
        EXPECT_EQ(PixelFormatOfRenderTextureFormat(25, false), 30u);
        EXPECT_EQ(PixelFormatOfRenderTextureFormat(0, true), 81u);
        EXPECT_EQ(PixelFormatOfRenderTextureFormat(27, true), 555u);
        EXPECT_EQ(PixelFormatOfRenderTextureFormat(3, false), 0u);
        // Every render-texture format that has a pixel format maps back to a
        // format of the same pixel format, except the two the table leaves at 0.
        for (int f = 0; f <= 28; ++f)
        {
            const PixelFormat p = PixelFormatOfRenderTextureFormat(f, false);
            if (p == 0 || p == 70 || p == 20)
                continue;
            // Pixel formats are compared, not render-texture formats, so two render-texture
            // formats may share one pixel format.
            EXPECT_EQ(PixelFormatOfRenderTextureFormat(RenderTextureFormatOfPixelFormat(p), false), p) << f;
        }
        EXPECT_EQ(RenderTextureFormatOfPixelFormat(70), 0);
        EXPECT_EQ(ReadbackTextureFormatOfPixelFormat(71), 4);
        EXPECT_EQ(ReadbackTextureFormatOfPixelFormat(80), 14);
        EXPECT_EQ(ReadbackTextureFormatOfPixelFormat(10), 63);
    }

    TEST(MetalFormats, DepthSizesBlocksAndTargetClasses)
    {
        EXPECT_EQ(DepthPixelFormatOfDepthFormat(0), 0u);
        EXPECT_EQ(DepthPixelFormatOfDepthFormat(1), 252u);
        // Depth formats 1 and 2 share the depth pixel format 252; only 2 also gets a stencil
        // format, 253.
        EXPECT_EQ(DepthPixelFormatOfDepthFormat(2), 252u);
        EXPECT_EQ(StencilPixelFormatOfDepthFormat(2), 253u);
        EXPECT_EQ(StencilPixelFormatOfDepthFormat(1), 0u);
        // The way back is not an exact inverse: depth format 2 gives 252, yet 252 alone reads as
        // 1. Only the combined format 260 reads as 2.
        EXPECT_EQ(DepthFormatOfDepthPixelFormat(260), 2);
        EXPECT_EQ(DepthFormatOfDepthPixelFormat(252), 1);

        EXPECT_EQ(BytesPerPixel(93), 4u);
        EXPECT_EQ(BytesPerPixel(252), 4u);
        EXPECT_EQ(BytesPerPixel(260), 8u);
        EXPECT_EQ(BytesPerPixel(125), 16u);
        // Zero means the table gives no size per pixel; the comparison with the platform layer
        // skips such formats.
        EXPECT_EQ(BytesPerPixel(204), 0u);
        EXPECT_EQ(BlockWidth(160), 16u);
        EXPECT_EQ(BlockWidth(166), 8u);
        EXPECT_EQ(BlockWidth(179), 4u);
        EXPECT_EQ(BlockWidth(190), 6u);
        EXPECT_EQ(BlockWidth(218), 12u);
        EXPECT_EQ(BlockWidth(70), 1u);
        EXPECT_TRUE(IsColorRenderTargetFormat(123));
        // Being a colour target does not imply blending: 123 passes the first test and fails this
        // one.
        EXPECT_FALSE(IsBlendableColorFormat(123));
        EXPECT_TRUE(IsBlendableColorFormat(555));
        EXPECT_FALSE(IsColorRenderTargetFormat(252));
    }

    TEST(MetalFormats, TheStandInKeepsBytesForEveryFormatThatHasASize)
    {
        // The platform layer keeps its own table; it must agree wherever the
        // device's table gives a size.
        for (PixelFormat p = 0; p < 600; ++p)
        {
            // The check runs one way only, so the platform table may know sizes that the device's
            // table lacks.
            if (BytesPerPixel(p) != 0)
            {
                EXPECT_EQ(mtl::BytesPerPixelOfFormat(p), BytesPerPixel(p)) << p;
            }
        }
    }

    TEST(MetalFormats, VertexFormatsAndElementSizes)
    {
        EXPECT_EQ(VertexFormatOfChannel(0, 3), 30u);
        EXPECT_EQ(VertexFormatOfChannel(1, 1), 0u);
        EXPECT_EQ(VertexFormatOfChannel(2, 4), 9u);
        EXPECT_EQ(VertexFormatOfChannel(3, 4), 9u);
        EXPECT_EQ(VertexFormatOfChannel(12, 1), 32u);
        EXPECT_EQ(VertexFormatOfChannel(13, 1), 0u);
        EXPECT_EQ(VertexFormatOfChannel(0, 5), 0u);
        EXPECT_EQ(VertexFormatOfDataType(6), 31u);
        // This lookup has no answer for type 16, while VertexFormatAndSizeOfDataType below gives
        // format 53 for the same type.
        EXPECT_EQ(VertexFormatOfDataType(16), 0u);
        EXPECT_EQ(VertexFormatOfDataType(44), 15u);
        EXPECT_EQ(VertexFormatOfDataType(52), 3u);

        struct Row
        {
            uint32_t type;
            uint32_t format;
            // Three-component types take the room of four: half3 is 4 * 2 = 8 bytes and float3 is
            // 4 * 4 = 16. Matrices have a size but no vertex format, as float2x3 with two columns
            // of 16 bytes, 32 in all.
            uint32_t size;
        };
        const Row rows[] = {
            {18, 26, 8},  // half3
            {8, 0, 32},   // float2x3
            {14, 0, 64},  // float4x3
            {5, 30, 16},  // float3
            {16, 53, 2},  // half
            {37, 50, 2},  // short
            {41, 49, 2},  // ushort
            {45, 46, 1},  // char
            {49, 45, 1},  // uchar
            {51, 2, 4},   // uchar3
            {55, 0, 4},   // bool3
            {1, 0, 0},    // struct
            {57, 0, 0},
        };
        for (const Row& r : rows)
        {
            // Starts at a size no row expects, so the rows with size 0 prove that the output is
            // written.
            uint32_t size = 99;
            EXPECT_EQ(VertexFormatAndSizeOfDataType(r.type, &size), r.format) << r.type;
            EXPECT_EQ(size, r.size) << r.type;
        }
    }
}
