/*
 * Exercises the image container and its conversion, scaling and mipmap code on small images whose
 * bytes can be worked out by hand. The usual path is to fill a source through GetImageData, call
 * BlitImage on the destination and compare rows through Bytes; the destination's own size and
 * format decide what comes out. The last argument of BlitImage selects the mode: 0 converts
 * without scaling, 1 takes the nearest pixel, 2 blends linearly and 3 resamples with a filter.
 * Unsupported requests are recognised by their log text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Math/FloatToHalf.h"

// This file's own names: its test program compiles as one unit.
namespace ImageTestsFile
{

namespace
{
// A part of a message is enough here, so the quoted words may be surrounded by other text.
bool Logged(const GfxLogCapture& log, const std::string& text)
{
    for (const std::string& m : log.messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

// Both x and count are in bytes, not pixels: the fourth RGBA32 pixel starts at x = 12. Nothing is
// range-checked, so the caller must stay inside the row.
std::vector<uint8_t> Bytes(const ImageReference& image, int32_t x, int32_t y, int32_t count)
{
    const uint8_t* p = image.GetRowPtr(y) + x;
    return std::vector<uint8_t>(p, p + count);
}
}

TEST(Image, BufferHasRowBytesAndZeroGuard)
{
    Image image(3, 2, 3);
    EXPECT_EQ(image.GetRowBytes(), 9);
    ASSERT_NE(image.GetImageData(), nullptr);
    // Two rows of 9 bytes fill 0 to 17; the 16 bytes after them must be allocated and zero.
    for (int32_t i = 18; i < 34; ++i)
        EXPECT_EQ(image.GetImageData()[i], 0) << i;

    uint8_t dummy[64] = {};
    // A reference to a block-compressed format, to an empty image or to format 1001 ends up
    // without a pixel pointer, even though real memory was passed in.
    EXPECT_EQ(ImageReference(4, 4, 16, 10, dummy).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(0, 4, 0, 4, dummy).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, 4, 4, 1001, dummy).GetImageData(), nullptr);
}

TEST(Image, ClipKeepsTheInsidePart)
{
    struct Case { int32_t x, y, w, h, ew, eh, ex, ey; bool pixels; };
    // A negative x moves to 0 while the width stays 10. At 95, only 5 of the 10 columns and rows
    // remain before 100. At x = 200 the width drops to 0, the height is kept and the pixel pointer
    // is null.
    const Case cases[] = {
        {-5, 0, 10, 10, 10, 10, 0, 0, true},
        {95, 95, 10, 10, 5, 5, 95, 95, true},
        {200, 0, 10, 10, 0, 10, 0, 0, false},
    };
    Image image(100, 100, 4);
    for (const Case& c : cases)
    {
        const ImageReference clip = image.ClipImage(c.x, c.y, c.w, c.h);
        EXPECT_EQ(clip.GetWidth(), c.ew);
        EXPECT_EQ(clip.GetHeight(), c.eh);
        EXPECT_EQ(clip.GetImageData() != nullptr, c.pixels);
        if (c.pixels)
        {
            // The clip points into the parent's memory: 95 pixels of 4 bytes plus 95 full parent
            // rows for the second case. The clip is therefore usable only while that buffer lives.
            EXPECT_EQ(clip.GetImageData(), image.GetImageData() + c.ex * 4 + c.ey * image.GetRowBytes());
        }
    }
}

TEST(Image, FlipClearAndEdges)
{
    // With an odd number of rows the middle one must keep its place.
    Image rows(1, 3, 63);
    for (int32_t y = 0; y < 3; ++y)
        rows.GetRowPtr(y)[0] = (uint8_t)(y + 1);
    rows.FlipVertically();
    EXPECT_EQ(rows.GetRowPtr(0)[0], 3);
    EXPECT_EQ(rows.GetRowPtr(1)[0], 2);
    EXPECT_EQ(rows.GetRowPtr(2)[0], 1);

    Image rgba(2, 1, 4);
    // Mode 2 writes alpha alone, so the nines in the color bytes must survive.
    std::memset(rgba.GetImageData(), 9, 8);
    rgba.ClearImage(ColorRGBA32(1, 2, 3, 4), 2);
    EXPECT_EQ(Bytes(rgba, 0, 0, 8), (std::vector<uint8_t>{9, 9, 9, 4, 9, 9, 9, 4}));

    Image r16(1, 1, 9), rgb565(1, 1, 7), argb4444(1, 1, 2);
    // The 0x11 filling shows that the low byte is written as well: ClearImage stores 0xAB as
    // 0xAB00, whereas BlitImage below widens 0x12 to 0x1212.
    std::memset(r16.GetImageData(), 0x11, 2);
    std::memset(rgb565.GetImageData(), 0, 2);
    std::memset(argb4444.GetImageData(), 0, 2);
    r16.ClearImage(ColorRGBA32(0xAB, 0, 0, 0), 1);
    rgb565.ClearImage(ColorRGBA32(255, 255, 255, 0), 1);
    argb4444.ClearImage(ColorRGBA32(0x9F, 0, 0, 0), 1);
    EXPECT_EQ(r16.GetImageData()[0] | (r16.GetImageData()[1] << 8), 0xAB00);
    EXPECT_EQ(rgb565.GetImageData()[0] | (rgb565.GetImageData()[1] << 8), 0xFFFF);
    // The upper byte holds alpha in its high nibble and red in its low one, so the mask picks red,
    // the top nibble of 0x9F.
    EXPECT_EQ((argb4444.GetImageData()[1] & 0x0F), 0x9);

    GfxLogCapture log;
    Image floats(1, 1, 20);
    floats.ClearImage(ColorRGBA32(1, 1, 1, 1), 3);
    EXPECT_TRUE(Logged(log, "Clearing float images not supported in player"));

    Image edges(4, 4, 63);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            edges.GetRowPtr(y)[x] = (uint8_t)(10 * y + x + 1);
    // Only the 2 x 2 corner was filled. The last used column is repeated to the right and the last
    // used row downwards, so pixel (3, 3) ends up with 12 from pixel (1, 1).
    PadImageEdges(edges, 2, 2);
    EXPECT_EQ(Bytes(edges, 0, 0, 4), (std::vector<uint8_t>{1, 2, 2, 2}));
    EXPECT_EQ(Bytes(edges, 0, 1, 4), (std::vector<uint8_t>{11, 12, 12, 12}));
    EXPECT_EQ(Bytes(edges, 0, 3, 4), (std::vector<uint8_t>{11, 12, 12, 12}));
}

TEST(Image, SetImageKeepsALargeEnoughBuffer)
{
    Image image(4, 4, 4);
    uint8_t* before = image.GetImageData();
    // 2 x 2 needs 16 bytes and the buffer holds 64, so without the last flag the pointer must not
    // move. With the flag set, the address is left open and just the new row size and a non-null
    // pointer are checked.
    image.SetImage(2, 2, 4, false);
    EXPECT_EQ(image.GetImageData(), before);
    image.SetImage(4, 4, 4, true);
    image.SetImage(2, 2, 4, true);
    EXPECT_EQ(image.GetRowBytes(), 8);
    EXPECT_NE(image.GetImageData(), nullptr);
}

TEST(Image, SizesOfMipChainsAndBlocks)
{
    // 64 + 16 + 4 = 84 bytes. In the next line the halves round down but never below 1: 5 x 3, 2 x
    // 1 and 1 x 1 take 60 + 8 + 4 = 72.
    EXPECT_EQ(CalculateMipChainSize(4, 4, 4, 3), 84u);
    EXPECT_EQ(CalculateFullMipChainSize(5, 3, 4), 72u);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    // The largest side decides: 256 can be halved eight times, which makes nine levels with the
    // first. Zero sizes give no level.
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    struct Case { int32_t w, h, format; uint64_t size; };
    // Compressed sizes round up to whole blocks: a single pixel costs 8 bytes in format 10 and 32
    // in formats 30 and 32. A zero width gives 0 even there, so the rounding must not turn it into
    // a block.
    const Case cases[] = {{13, 13, 49, 144}, {1, 1, 10, 8}, {1, 1, 30, 32}, {1, 1, 32, 32}, {0, 4, 4, 0}, {0, 4, 10, 0}, {3, 2, 21, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTextureSize(c.w, c.h, c.format), c.size) << c.format;
}

TEST(ImageBlit, ConvertsWithTheExactArithmetic)
{
    struct Case { int32_t from; std::vector<uint8_t> in; int32_t to; std::vector<uint8_t> out; };
    // Going to RGB565 cuts off low bits: 10 >> 3 = 1, 20 >> 2 = 5 and 30 >> 3 = 3 make 0x08A3,
    // where rounding would give blue 4. Going up repeats bits, so nibble 3 becomes 0x33. Channels
    // missing from a red-only source become 255, but an Alpha8 source gives color 0, although
    // GetImagePixel reads it as white. White has luminance 254, so a formula that reaches 255
    // fails.
    const Case cases[] = {
        {4, {10, 20, 30, 40}, 5, {40, 10, 20, 30}},
        {4, {10, 20, 30, 40}, 7, {0xA3, 0x08}},
        {4, {10, 20, 30, 40}, 1002, {0x43, 0x04}},
        {4, {10, 20, 30, 40}, 1001, {16}},
        {1, {200}, 4, {0, 0, 0, 200}},
        {63, {77}, 4, {77, 255, 255, 255}},
        {4, {255, 255, 255, 255}, 1001, {254}},
        {62, {10, 200}, 5, {255, 10, 200, 255}},
        {9, {0x34, 0x12}, 63, {0x12}},
        {63, {0x12}, 9, {0x12, 0x12}},
        {2, {0x21, 0x43}, 4, {0x33, 0x22, 0x11, 0x44}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        if (c.to == 1001)
        {
            // Luminance is no image format: its row conversion alone.
            FormatConversion conversion;
            // The job below needs a found conversion, so a failure stops the test here.
            ASSERT_TRUE(GetFormatConversion(c.from, c.to, conversion));
            uint8_t out[4] = {};
            ImageRowJob job;
            job.source = c.in.data();
            job.destination = out;
            job.sourceBytesPerPixel = 4;
            job.destinationBytesPerPixel = 1;
            job.count = 1;
            ConvertRow(conversion, job);
            EXPECT_EQ(out[0], c.out[0]);
            continue;
        }
        Image source(1, 1, c.from), destination(1, 1, c.to);
        std::memcpy(source.GetImageData(), c.in.data(), c.in.size());
        destination.BlitImage(source, 0);
        EXPECT_EQ(Bytes(destination, 0, 0, (int32_t)c.out.size()), c.out);
    }
}

TEST(ImageBlit, FloatsAndHalves)
{
    // The source takes its width from the destination. The number of values must be that width
    // times the channels of the format, as they are copied without a check.
    auto convert = [](Image& destination, int32_t format, std::vector<float> values) {
        Image source(destination.GetWidth(), 1, format);
        std::memcpy(source.GetImageData(), values.data(), values.size() * 4);
        destination.BlitImage(source, 0);
    };
    Image r8(3, 1, 63);
    convert(r8, 18, {-0.5f, 0.5f, 7.0f});
    EXPECT_EQ(Bytes(r8, 0, 0, 3), (std::vector<uint8_t>{0, 128, 255}));

    Image halves(2, 1, 15);
    // Both values lie halfway between two halves. 1 + 2^-11 must go up to 0x3C01, where rounding
    // to even would give 0x3C00, and 65520, midway between the largest half 65504 and 65536, must
    // become infinity.
    convert(halves, 18, {1.00048828125f, 65520.0f});
    const uint8_t* h = halves.GetImageData();
    EXPECT_EQ(h[0] | (h[1] << 8), 0x3C01);
    EXPECT_EQ(h[2] | (h[3] << 8), 0x7C00);

    Image half(1, 1, 17), floats(1, 1, 20);
    // These are a NaN, the smallest subnormal 2^-24, 1 and -1. The NaN needs isnan, since it
    // compares unequal even to itself.
    const uint16_t in[4] = {0x7E00, 0x0001, 0x3C00, 0xBC00};
    std::memcpy(half.GetImageData(), in, 8);
    floats.BlitImage(half, 0);
    float out[4];
    std::memcpy(out, floats.GetImageData(), 16);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[1], std::ldexp(1.0f, -24));
    EXPECT_EQ(out[3], -1.0f);

    // A missing channel reads as 1; RGBAFloat to ARGBFloat moves alpha first.
    Image wide(1, 1, 6);
    convert(wide, 18, {0.25f});
    float argb[4];
    std::memcpy(argb, wide.GetImageData(), 16);
    EXPECT_EQ(argb[0], 1.0f);
    EXPECT_EQ(argb[1], 0.25f);
    EXPECT_EQ(argb[2], 1.0f);

    // Shared exponent both ways.
    Image packed(1, 1, 22);
    // Powers of two fit the shared exponent without loss, which is why exact equality holds after
    // packing and unpacking.
    convert(packed, 20, {1.0f, 0.5f, 0.25f, 1.0f});
    float rgb[3];
    uint32_t word;
    std::memcpy(&word, packed.GetImageData(), 4);
    UnpackRGB9E5(word, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.5f);
    EXPECT_EQ(rgb[2], 0.25f);
}

TEST(ImageBlit, TwoStepsMatchTheirHalvesAndMissingPairsAreReported)
{
    Image source(4, 1, 7);
    // Magenta, green, a word with mixed bits and white: swapped or shifted channels would change
    // at least one of them.
    const uint16_t words[4] = {0xF81F, 0x07E0, 0x1234, 0xFFFF};
    std::memcpy(source.GetImageData(), words, 8);
    Image direct(4, 1, 4), viaA(4, 1, 5), viaB(4, 1, 4);
    direct.BlitImage(source, 0);
    viaA.BlitImage(source, 0);
    viaB.BlitImage(viaA, 0);
    EXPECT_EQ(Bytes(direct, 0, 0, 16), Bytes(viaB, 0, 0, 16));

    GfxLogCapture log;
    Image packed(2, 2, 21), rgba(2, 2, 4);
    rgba.BlitImage(packed, 0);
    EXPECT_TRUE(Logged(log, "Remapping between formats 21 -> 4 is not supported"));
}

TEST(ImageBlit, CopiesTheOverlapAndBlitsAtAnOffset)
{
    Image source(4, 4, 4);
    // Each byte holds its own offset, so a copy from the wrong place cannot look right.
    for (int32_t i = 0; i < 64; ++i)
        source.GetImageData()[i] = (uint8_t)i;
    Image small(2, 3, 4);
    // Mode 0 does not scale: the top left 2 x 3 pixels are copied and the rest of the source is
    // ignored.
    small.BlitImage(source, 0);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(Bytes(small, 0, y, 8), Bytes(source, 0, y, 8));

    Image large(6, 6, 4);
    // The filling marks what the 4 x 4 source does not reach. Byte 16 of row 0 is pixel 4, the
    // first one to its right.
    std::memset(large.GetImageData(), 0xEE, 6 * 6 * 4);
    large.BlitImage(source, 0);
    EXPECT_EQ(Bytes(large, 0, 3, 16), Bytes(source, 0, 3, 16));
    EXPECT_EQ(Bytes(large, 16, 0, 4), (std::vector<uint8_t>(4, 0xEE)));

    Image at(4, 4, 4);
    std::memset(at.GetImageData(), 0, 64);
    // At (-2, -2) the source's pixel (2, 2) lands on (0, 0), so source bytes start at 8 in row 2.
    // Only 2 x 2 pixels overlap; pixel (2, 0) keeps its zero.
    at.BlitImageAt(-2, -2, source);
    EXPECT_EQ(Bytes(at, 0, 0, 8), Bytes(source, 8, 2, 8));
    EXPECT_EQ(Bytes(at, 0, 1, 8), Bytes(source, 8, 3, 8));
    EXPECT_EQ(Bytes(at, 8, 0, 4), (std::vector<uint8_t>(4, 0)));
}

TEST(ImageScale, PointAndBilinearPositions)
{
    struct Case { int32_t format, sw, sh, dw, dh, mode; std::vector<uint8_t> in, out; };
    // Nearest pixels are taken at centers: from 4 to 2 columns, (0 + 0.5) * 2 = 1 and (1 + 0.5) *
    // 2 = 3 pick the values 2 and 4. The blended average of 1, 2, 3 and 4 is 2.5 and is cut to 2,
    // not rounded up. Channels are blended apart, so 10 and 30 meet at 20 while 200 and 100 meet
    // at 150.
    const Case cases[] = {
        {63, 2, 1, 3, 1, 2, {0, 100}, {0, 50, 100}},
        {63, 4, 1, 2, 1, 1, {1, 2, 3, 4}, {2, 4}},
        {63, 2, 1, 4, 1, 1, {1, 2}, {1, 1, 2, 2}},
        {63, 1, 1, 2, 2, 2, {7}, {7, 7, 7, 7}},
        {62, 2, 1, 3, 1, 2, {10, 200, 30, 100}, {10, 200, 20, 150, 30, 100}},
        {4, 2, 2, 1, 1, 2, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}, {2, 2, 2, 2}},
        // Converted on the fly: RGB24 scaled into RGBA32.
        {3, 2, 1, 1, 1, 2, {10, 20, 30, 30, 40, 50}, {20, 30, 40, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const int32_t to = c.format == 3 ? 4 : c.format;
        Image source(c.sw, c.sh, c.format), destination(c.dw, c.dh, to);
        std::memcpy(source.GetImageData(), c.in.data(), c.in.size());
        destination.BlitImage(source, c.mode);
        std::vector<uint8_t> got;
        for (int32_t y = 0; y < c.dh; ++y)
        {
            const std::vector<uint8_t> row = Bytes(destination, 0, y, destination.GetRowBytes());
            got.insert(got.end(), row.begin(), row.end());
        }
        EXPECT_EQ(got, c.out);
    }
}

TEST(ImageScale, FloatScalingRules)
{
    GfxLogCapture log;
    Image halves(4, 4, 17), floats(2, 2, 20);
    std::memset(halves.GetImageData(), 0, 4 * 4 * 8);
    floats.BlitImage(halves, 2);
    EXPECT_TRUE(Logged(log, "Bilinear floating-point blitter is not supported for different pixel formats"));

    Image source(4, 4, 20), rgba(2, 2, 4);
    std::vector<float> values(64, 0.5f);
    // The average is (-3 + 1.5) / 4 = -0.375, which clamps to 0. Clamping before averaging would
    // give 0.375, or 96, so this value fixes the order of the two steps.
    values[0] = -3.0f;
    std::memcpy(source.GetImageData(), values.data(), 256);
    rgba.BlitImage(source, 2);
    // Averaged (-3, 0.5, 0.5, 0.5) -> clamped to 0; the rest round 0.5 to 128.
    EXPECT_EQ(rgba.GetImageData()[0], 0);
    EXPECT_EQ(rgba.GetImageData()[1], 128);
}

TEST(ImageScale, HighQualityResampling)
{
    // A flat color must survive a filter whose weights sum to one. The first and last pixels are
    // checked because the filter reaches past the border there.
    Image flat(256, 256, 4), small(64, 64, 4);
    for (int32_t i = 0; i < 256 * 256; ++i)
        std::memcpy(flat.GetImageData() + i * 4, "\x40\x80\xC0\xFF", 4);
    small.BlitImage(flat, 3);
    EXPECT_EQ(Bytes(small, 0, 0, 4), (std::vector<uint8_t>{0x40, 0x80, 0xC0, 0xFF}));
    EXPECT_EQ(Bytes(small, 63 * 4, 63, 4), (std::vector<uint8_t>{0x40, 0x80, 0xC0, 0xFF}));

    Image packed(8, 8, 7), packedSmall(4, 4, 7);
    const uint16_t white = 0xFFFF;
    for (int32_t i = 0; i < 64; ++i)
        std::memcpy(packed.GetImageData() + i * 2, &white, 2);
    packedSmall.BlitImage(packed, 3);
    EXPECT_EQ(packedSmall.GetImageData()[0] | (packedSmall.GetImageData()[1] << 8), 0xFFFF);

    uint8_t pixel[4] = {};
    // Each of the three calls departs in one argument from the same list: 65 instead of 4, 7
    // instead of 5, and 4 instead of -1. Each must be refused.
    EXPECT_FALSE(ResampleImageBuffer(pixel, 1, 1, 4, pixel, 1, 1, 4, 0, 65, -1, 1, 1, 1, 5, 5, 0));
    EXPECT_FALSE(ResampleImageBuffer(pixel, 1, 1, 4, pixel, 1, 1, 4, 0, 4, -1, 1, 1, 1, 7, 5, 0));
    EXPECT_FALSE(ResampleImageBuffer(pixel, 1, 1, 4, pixel, 1, 1, 4, 0, 4, 4, 1, 1, 1, 5, 5, 0));
}

TEST(ImageMips, CreateMipMapsWritesEachLevel)
{
    // 5 x 3 RGBA32: levels 2 x 1 and 1 x 1 follow level 0.
    std::vector<uint8_t> chain(CalculateFullMipChainSize(5, 3, 4) + 16, 0xAA);
    for (int32_t i = 0; i < 5 * 3 * 4; ++i)
        chain[i] = 40;
    // The new levels occupy bytes 60 to 67 and 68 to 71. Byte 72 is the first past the chain and
    // must keep its filling.
    CreateMipMaps(chain.data(), 5, 3, 1, 4);
    for (size_t i = 60; i < 72; ++i)
        EXPECT_EQ(chain[i], 40) << i;
    EXPECT_EQ(chain[72], 0xAA);

    // A buffer of two levels gets its second level and nothing past it.
    std::vector<uint8_t> partial(5 * 3 * 4 + 2 * 1 * 4 + 16, 0xAA);
    std::fill(partial.begin(), partial.begin() + 60, 40);
    // The last argument is the number of levels including the first, so writing must end at 60 + 8
    // = 68.
    CreateMipMaps(partial.data(), 5, 3, 1, 4, 2);
    for (size_t i = 60; i < 68; ++i)
        EXPECT_EQ(partial[i], 40) << i;
    for (size_t i = 68; i < partial.size(); ++i)
        EXPECT_EQ(partial[i], 0xAA) << i;

    // A volume: the second level's slice is the byte average of the reduced slices.
    std::vector<uint8_t> volume(2 * 2 * 4 + 1 * 1 * 2 + 1 + 16, 0);
    // Slices hold 10, 20, 30 and 40. Halving the depth gives 15 and 35 at bytes 16 and 17, and the
    // last level averages those to 25 at byte 18.
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < 4; ++i)
            volume[s * 4 + i] = (uint8_t)(s * 10 + 10);
    CreateMipMaps(volume.data(), 2, 2, 4, 63);
    EXPECT_EQ(volume[16], 15);
    EXPECT_EQ(volume[17], 35);
    EXPECT_EQ(volume[18], 25);

    GfxLogCapture log;
    CreateMipMaps(chain.data(), 0, 3, 1, 4);
    EXPECT_TRUE(Logged(log, "Invalid width (0) or height (3) used for creating mipmaps."));
}

}  // namespace ImageTestsFile
