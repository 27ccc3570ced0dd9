/*
 * Checks single-pixel, bilinear and rectangle access to raw image bytes, with formats passed as
 * plain numbers and expected values worked by hand. A refusal shows up twice: in the returned flag
 * or fallback color, and in the message gathered by a GfxLogCapture that has to be alive during
 * the call. The compressed cases share one 8 x 8 image of four blocks and compare the accessors
 * with the block decoder or the whole-image decoder, so the separate paths must agree texel by
 * texel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/ImagePixelAccess.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace ImagePixelAccessTestsFile
{

namespace
{
// Compares whole messages. The short out-of-bounds text expected from WriteImageRect is therefore
// not matched by the longer one, with numbers, that ReadImageRect logs earlier in the same test.
bool Logged(const GfxLogCapture& log, const std::string& text)
{
    for (const std::string& m : log.messages)
        if (m == text)
            return true;
    return false;
}

// The label is needed because a failure is reported at these lines and not at the caller.
// EXPECT_FLOAT_EQ allows a few units in the last place, so quotients such as 20 / 255 need not
// match bit for bit.
void ExpectColor(const ColorRGBAf& c, float r, float g, float b, float a, const char* what)
{
    EXPECT_FLOAT_EQ(c.r, r) << what;
    EXPECT_FLOAT_EQ(c.g, g) << what;
    EXPECT_FLOAT_EQ(c.b, b) << what;
    EXPECT_FLOAT_EQ(c.a, a) << what;
}

// Blocks run left to right, then down: the last one covers texels (4, 4) to (7, 7). The four
// differ so that picking the wrong block changes the result.
const uint8_t kETCBlocks[4][8] = {
    {0xF0, 0x81, 0x0F, 0x1C, 0x10, 0x00, 0x10, 0x00}, {0x83, 0x2C, 0xF8, 0x2B, 0x00, 0x00, 0xFF, 0xFF},
    {0xF9, 0x23, 0x88, 0x8B, 0x11, 0x00, 0x10, 0x10}, {0x00, 0x00, 0xF9, 0x7F, 0x00, 0xD0, 0x00, 0x1A},
};

// An 8 x 8 ETC image of four different blocks.
std::vector<uint8_t> ETCImage()
{
    std::vector<uint8_t> data;
    for (const auto& b : kETCBlocks)
        data.insert(data.end(), b, b + 8);
    return data;
}
}

TEST(ImagePixelAccess, TheCodecReadsAndWritesEachFormat)
{
    // 0x8F00 splits into the nibbles A = 8, R = 15, G = 0, B = 0, and 8 / 15 gives the expected
    // alpha of 0.5333.
    const uint16_t white565 = 0xFFFF, argb4444 = 0x8F00;
    ExpectColor(GetImagePixel(reinterpret_cast<const uint8_t*>(&white565), 7), 1, 1, 1, 1, "RGB565 white");
    ExpectColor(GetImagePixel(reinterpret_cast<const uint8_t*>(&argb4444), 2), 1, 0, 0, 0.53333336f, "ARGB4444");
    // 51 / 255 is 0.2. In the ARGB array the first byte is alpha, so 10 is expected last in the
    // color.
    const uint8_t alpha = 51, argb[4] = {10, 20, 30, 40};
    ExpectColor(GetImagePixel(&alpha, 1), 1, 1, 1, 0.2f, "Alpha8 reads white");
    ExpectColor(GetImagePixel(argb, 5), 20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 10 / 255.0f, "ARGB32");

    struct WriteCase
    {
        int32_t format;
        ColorRGBAf color;
        std::vector<uint8_t> bytes;
    };
    // Halves round up: 0.5 x 255 = 127.5 is stored as 128, and 0.5 x 65535 as 0x8000, listed low
    // byte first. Values outside 0 to 1 are clamped, so 2 and -1 become 255 and 0. For RGB565,
    // green 0.5 x 63 = 31.5 becomes 32, which makes the word 0xFC00.
    const WriteCase writes[] = {
        {4, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), {128, 128, 128, 128}},
        {9, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), {0x00, 0x80}},
        {1002, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), {0x10, 0xC2}},
        {3, ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f), {255, 0, 128}},
        {14, ColorRGBAf(1.0f, 0.0f, 0.2f, 0.6f), {51, 0, 255, 153}},
        {7, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), {0x00, 0xFC}},
    };
    for (const WriteCase& w : writes)
    {
        uint8_t out[16] = {};
        EXPECT_TRUE(SetImagePixel(out, w.color, w.format));
        EXPECT_EQ(std::vector<uint8_t>(out, out + w.bytes.size()), w.bytes) << "format " << w.format;
    }

    GfxLogCapture log;
    // The sevens make a write by the refused call visible. The read refused below returns opaque
    // white as its fallback.
    uint8_t untouched[4] = {7, 7, 7, 7};
    EXPECT_FALSE(SetImagePixel(untouched, ColorRGBAf(0, 0, 0, 0), 34));
    EXPECT_EQ(untouched[0], 7);
    EXPECT_TRUE(Logged(log, kUnsupportedPixelWriteFormat));
    ExpectColor(GetImagePixel(untouched, 21), 1, 1, 1, 1, "refused read");
    EXPECT_TRUE(Logged(log, kUnsupportedPixelReadFormat));

    // Repeat on x, clamp on y.
    uint8_t pixels[4 * 4 * 4] = {};
    ImageReference image(4, 4, 16, 4, pixels);
    // The flags are false for repeat and true for clamp: x = -1 wraps to 3 and y = 5 stops at 3,
    // which is byte (3 * 4 + 3) * 4 = 60.
    image.SetPixel(-1, 5, false, true, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(pixels[(3 * 4 + 3) * 4], 255);
    // The C++ remainder of -5 by 4 is -1, so a negative result has to be shifted up by the size to
    // reach 3. Size 0 must give 0 without dividing.
    EXPECT_EQ(AddressPixelCoordinate(-5, 4, false), 3);
    EXPECT_EQ(AddressPixelCoordinate(9, 0, false), 0);
}

TEST(ImagePixelAccess, AddressedAndBilinearReads)
{
    const std::vector<uint8_t> etc = ETCImage();
    uint8_t block3[64];
    // The first byte of the block becomes the most significant one of the word.
    uint64_t word = 0;
    for (uint8_t b : kETCBlocks[3])
        word = (word << 8) | b;
    DecodeETC2ColorBlock(word, block3);
    const ColorRGBAf c = GetImagePixelAt(etc.data(), 8, 8, 34, true, true, 5, 6);
    // Texel (5, 6) less the block's origin (4, 4) is (1, 2), so its four bytes start at (2 * 4 +
    // 1) * 4 = 36.
    const uint8_t* t = &block3[(2 * 4 + 1) * 4];
    ExpectColor(c, t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, 1.0f, "ETC (5, 6) from the block at (4, 4)");
    // Repeat brings (-3, 14) to the same texel.
    EXPECT_EQ(GetImagePixelAt(etc.data(), 8, 8, 34, false, false, -3, 14), c);

    {
        GfxLogCapture log;
        const std::vector<uint8_t> pvrtc(32, 0x11);
        ExpectColor(GetImagePixelAt(pvrtc.data(), 4, 4, 32, true, true, 1, 1), 1, 1, 1, 1, "PVRTC has no pixel reads");
        EXPECT_TRUE(Logged(log, kUnsupportedPixelReadFormat));
        // Crunched ETC has no decoder: the failure, not stale memory.
        log.messages.clear();
        // The log was emptied just before, so the message must come from this read and not from
        // the PVRTC one.
        ExpectColor(GetImagePixelAt(etc.data(), 8, 8, 64, true, true, 1, 1), 1, 1, 1, 1, "crunched ETC");
        EXPECT_TRUE(Logged(log, kUnsupportedPixelReadFormat));
    }

    // 2 x 2 RGBA32: red, green / blue, white.
    const uint8_t quad[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // A sample position is u times the size with no half-pixel shift: 0.5 * 2 = 1 has no fraction
    // and hits pixel 1 exactly. 0.25 * 2 = 0.5 weighs the four pixels equally, and 0.875 * 2 =
    // 1.75 leaves a quarter for column 1 and the rest for its wrapped neighbour.
    ExpectColor(GetImagePixelBilinear(quad, 2, 2, 4, true, true, 0.5f, 0.5f), 1, 1, 1, 1, "(0.5, 0.5) is pixel (1, 1)");
    ExpectColor(GetImagePixelBilinear(quad, 2, 2, 4, true, true, 0.25f, 0.25f), 0.5f, 0.5f, 0.5f, 1, "equal blend");
    ExpectColor(GetImagePixelBilinear(quad, 2, 2, 4, false, true, 0.875f, 0.0f), 0.75f, 0.25f, 0, 1,
                "column 1 a quarter, column 0 three quarters");
    ExpectColor(GetImagePixelBilinear(quad, 2, 2, 4, false, true, 1.0f, 0.0f), 1, 0, 0, 1, "u = 1 wraps to column 0");
    ExpectColor(GetImagePixelBilinear(quad, 2, 2, 4, true, true, 1.0f, 0.0f), 0, 1, 0, 1, "u = 1 clamps to column 1");
    // A compressed image samples inside with one region read.
    const ColorRGBAf inside = GetImagePixelBilinear(etc.data(), 8, 8, 34, true, true, 5.0f / 8, 6.0f / 8);
    EXPECT_EQ(inside, c);
}

TEST(ImagePixelAccess, RectangleReadsAndWrites)
{
    GfxLogCapture log;
    std::vector<ColorRGBAf> out(64);
    const std::vector<uint8_t> etc = ETCImage();
    // Two faults at once: x is negative, and 5 + 4 = 9 passes the height of 8. The vertical one
    // must be reported.
    EXPECT_FALSE(ReadImageRect(etc.data(), 8, 8, 34, -2, 5, 4, 4, out.data()));
    EXPECT_TRUE(Logged(log, "Texture rectangle is out of bounds (5 + 4 > 8)")) << "the last applicable test wins";
    EXPECT_FALSE(ReadImageRect(etc.data(), 8, 8, 34, 0, 0, 0, 4, out.data()));
    EXPECT_TRUE(Logged(log, "Width and height must be positive"));
    // Even the full 8 x 8 rectangle is refused for format 12, unlike PVRTC below.
    const std::vector<uint8_t> dxt(64, 0);
    EXPECT_FALSE(ReadImageRect(dxt.data(), 8, 8, 12, 0, 0, 8, 8, out.data()));
    EXPECT_TRUE(Logged(log, kNoPartialDecompression));

    // ETC: any rectangle agrees with the whole decoded image.
    std::vector<uint8_t> whole(8 * 8 * 4);
    ASSERT_TRUE(DecompressTextureImage(34, 4, 8, 8, etc.data(), etc.size(), 8, 8, whole.data()));
    // The rectangles cover the full image, one crossing both block borders, the last texel alone,
    // exactly one block, and one crossing the vertical border in the lower half.
    const int rects[][4] = {{0, 0, 8, 8}, {3, 2, 3, 5}, {7, 7, 1, 1}, {4, 0, 4, 4}, {1, 5, 6, 2}};
    for (const auto& r : rects)
    {
        std::vector<ColorRGBA32> rect(64);
        ASSERT_TRUE(ReadImageRect32(etc.data(), 8, 8, 34, r[0], r[1], r[2], r[3], rect.data()));
        // The output is packed to the rectangle's width, not the image's. For {3, 2, 3, 5}, x = 1
        // and y = 2 compare rect[7] with texel (4, 4), number 36 of the whole image.
        for (int y = 0; y < r[3]; ++y)
            for (int x = 0; x < r[2]; ++x)
                ASSERT_EQ(0, std::memcmp(&rect[y * r[2] + x], &whole[((r[1] + y) * 8 + r[0] + x) * 4], 4))
                    << r[0] << "," << r[1] << " " << r[2] << "x" << r[3] << " at " << x << ", " << y;
    }
    // PVRTC only as a whole level.
    const std::vector<uint8_t> pvrtc(32, 0x11);
    EXPECT_TRUE(ReadImageRect(pvrtc.data(), 4, 4, 32, 0, 0, 4, 4, out.data()));
    EXPECT_FALSE(ReadImageRect(pvrtc.data(), 4, 4, 32, 0, 0, 2, 2, out.data()));

    // Uncompressed: RGB565 widens by repeating its top bits.
    const uint16_t rgb565[2] = {0xF800, 0x07E0};
    std::vector<ColorRGBA32> two(2);
    ASSERT_TRUE(ReadImageRect32(reinterpret_cast<const uint8_t*>(rgb565), 2, 1, 7, 0, 0, 2, 1, two.data()));
    EXPECT_EQ(two[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(two[1], ColorRGBA32(0, 255, 0, 255));

    // Writes: BGRA32 is refused although it is 8-bit; RGBA32 is written.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf(1, 0.5f, 0, 1));
    log.messages.clear();
    EXPECT_FALSE(WriteImageRect(pixels.data(), 4, 4, 14, 0, 0, 2, 2, 4, colors.data()));
    EXPECT_TRUE(Logged(log, kUnsupportedPixelWriteFormat));
    // Three colors for 2 x 2 pixels. The checks that follow change one argument group at a time,
    // so each refusal has one cause.
    EXPECT_FALSE(WriteImageRect(pixels.data(), 4, 4, 4, 0, 0, 2, 2, 3, colors.data()));
    EXPECT_TRUE(Logged(log, "Array size must be at least width*height"));
    EXPECT_FALSE(WriteImageRect(pixels.data(), 4, 4, 4, 3, 3, 2, 2, 4, colors.data()));
    EXPECT_TRUE(Logged(log, "Texture rectangle is out of bounds"));
    ASSERT_TRUE(WriteImageRect(pixels.data(), 4, 4, 4, 2, 2, 2, 2, 4, colors.data()));
    // Pixel (3, 3) is the last one written. Pixel (1, 1), diagonally next to the rectangle, must
    // still be 0.
    EXPECT_EQ(std::vector<int>(pixels.begin() + (3 * 4 + 3) * 4, pixels.begin() + (3 * 4 + 3) * 4 + 4),
              (std::vector<int>{255, 128, 0, 255}));
    EXPECT_EQ(pixels[(1 * 4 + 1) * 4], 0);
}

}
