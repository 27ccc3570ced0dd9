/*
 * Tests image loading and encoding from file bytes to texture pixels. Most tests build PNG or JPEG
 * bytes in memory, load them with LoadImage and compare the texture's format, size and pixels with
 * values worked out by hand or with a reference decode. Undecodable input has its own contract:
 * LoadImage still returns true and the texture holds a small placeholder picture, so both are
 * checked. Image files run from the top row down while texture row 0 is the bottom one, and
 * PixelFromTop hides that difference. The fixture owns the textures and destroys them after each
 * test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/ImageConversionModule.h"
#include "Modules/ImageConversion/ImageDecoder.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/TestClasses.h"

namespace ImageConversionTestsFile
{

namespace
{
using namespace ImageTestFiles;

void NoAdditions(EngineStartOptions&) {}
// Constructed during static initialisation, with a hook that leaves the start options as they are.
const EngineTestSetup s_Setup(&NoAdditions);

struct Rgba
{
    // Ints rather than bytes, so that the -1 of an unhandled texture format can never equal a real
    // colour.
    int r, g, b, a;
    friend bool operator==(const Rgba& x, const Rgba& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};
std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

class ImageConversionTest : public TextureTest
{
protected:
    void TearDown() override
    {
        // The textures go first, while the base fixture's set-up is still in place.
        for (Texture2D* t : textures)
            DestroySingleObject(t);
        TextureTest::TearDown();
    }
    Texture2D* NewTexture()
    {
        // The vector holds pointers, so a reference a test keeps to one texture stays valid when
        // later calls make the vector grow.
        textures.push_back(CreateObjectOfType<Texture2D>(kMemTexture));
        return textures.back();
    }
    // The pixel at x and the row counted from the top of the picture.
    static Rgba PixelFromTop(Texture2D& t, int x, int yFromTop)
    {
        ImageReference image;
        EXPECT_TRUE(t.GetWriteImage(&image, 0, 0));
        // In a picture 2 high, row 0 from the top is texture row 1, the last one in memory.
        const uint8_t* p = image.GetRowPtr(image.GetHeight() - 1 - yFromTop) + x * GetBytesFromTextureFormat(image.GetFormat());
        switch (image.GetFormat())
        {
            // Format 5 stores alpha in its first byte. Format 3 has none and reports 255, so
            // pictures of different formats can be compared as one kind of colour.
            case 5: return {p[1], p[2], p[3], p[0]};
            case 4: return {p[0], p[1], p[2], p[3]};
            case 3: return {p[0], p[1], p[2], 255};
            default: return {-1, -1, -1, -1};
        }
    }
    bool IsPlaceholder(Texture2D& t)
    {
        const SharedTextureData* data = t.GetTextureData();
        // The format and size checks come first because memcmp reads 192 bytes, which is 8 x 8
        // pixels of 3 bytes; a smaller texture might not have that many.
        return t.GetTextureFormat() == 3 && t.GetDataWidth() == 8 && t.GetDataHeight() == 8 && data != nullptr &&
               std::memcmp(data->GetData(), GetImagePlaceholderPixels(), 192) == 0;
    }
    std::vector<Texture2D*> textures;
};

// Stands in for a managed texture: its first field is the native address.
class TexturePeer final : public mrt::Object
{
    MRT_CLASS(TexturePeer, mrt::Object)
public:
    void* m_CachedPtr = nullptr;
};

// The PNG with the header's width and height both set to side.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> png, uint32_t side)
{
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width lies at 16
    // and the height at 20, both with the high byte first: 16385 is written as 00 00 40 01.
    for (int i = 0; i < 4; ++i)
        png[16 + i] = png[20 + i] = (uint8_t)(side >> (24 - 8 * i));
    // The checksum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right after them at 29. Without a matching one the file could be refused for a
    // damaged header, and the test would say nothing about the size.
    const uint32_t crc = (uint32_t)crc32(crc32(0, nullptr, 0), &png[12], 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = (uint8_t)(crc >> (24 - 8 * i));
    return png;
}

std::vector<uint8_t> ReadFixture(const char* name)
{
    // A file that cannot be opened gives an empty vector rather than an error, so callers must
    // check for that.
    std::ifstream in(std::string(VZ_IMAGE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the allocators of every fixed label have held beyond their use at
// the start, at their peaks since then (a peak that did not move says
// nothing was held beyond the earlier peak).
class PeakGrowth
{
public:
    PeakGrowth()
    {
        // Several labels may share one allocator. The map is keyed by the allocator and emplace
        // keeps the first entry, so a shared one is counted once.
        for (int32_t id = 0; id < kMemLabelCount; ++id)
            if (BaseAllocator* a = GetMemoryManager().GetFixedLabelAllocator(id))
                m_Start.emplace(a, std::make_pair(a->GetAllocatedBytes(), a->GetPeakAllocatedBytes()));
    }
    size_t Bytes() const
    {
        size_t total = 0;
        // Growth is measured from the use at the start, not from the old peak: with 10 MiB in use,
        // an old peak of 12 and a new one of 30, it is 20 MiB. With the peak still at 12 it is 0.
        for (const auto& [a, start] : m_Start)
            if (a->GetPeakAllocatedBytes() > start.second)
                total += a->GetPeakAllocatedBytes() - start.first;
        return total;
    }

private:
    // For each allocator, the bytes in use and the peak when this object was made.
    std::map<BaseAllocator*, std::pair<size_t, size_t>> m_Start;
};

// Takes ints so that computed samples can be listed in braces without a narrowing error; each is
// cut to a byte here.
std::vector<uint8_t> Row(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> row;
    for (int b : bytes)
        row.push_back((uint8_t)b);
    return row;
}
}

// Opposite corners are checked for each kind, so a flipped or mirrored picture shows up as well as
// a wrong channel order. Cases that set no size give two rows of two pixels.
TEST_F(ImageConversionTest, EveryPngKindLoadsAsARGB32)
{
    struct Case
    {
        const char* name;
        PngSpec spec;
        Rgba topLeft, bottomRight;
    };
    std::vector<Case> cases;
    {
        PngSpec s;
        s.rows = {Row({10, 20, 30, 40, 50, 60}), Row({70, 80, 90, 1, 2, 3})};
        cases.push_back({"RGB, alpha 255", s, {10, 20, 30, 255}, {1, 2, 3, 255}});
    }
    {
        PngSpec s;
        s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.rows = {Row({10, 20, 30, 40, 50, 60, 70, 80}), Row({1, 2, 3, 4, 5, 6, 7, 8})};
        cases.push_back({"RGBA", s, {10, 20, 30, 40}, {5, 6, 7, 8}});
    }
    {
        PngSpec s;
        s.colorType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {{255, 0, 0}, {0, 255, 0}};
        // One alpha for two palette entries: PNG treats the entries left out as opaque. Both
        // corners checked use entry 0, so both must come back with alpha 128.
        s.transparency = {0x80};
        s.rows = {Row({0, 1}), Row({1, 0})};
        cases.push_back({"palette with transparency", s, {255, 0, 0, 128}, {255, 0, 0, 128}});
    }
    for (int depth : {1, 2, 4, 8})
    {
        // The brightest sample at top left and bottom right, packed from the high bits.
        PngSpec s;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = depth;
        const int top = (1 << depth) - 1;
        // At depth 2 the top sample is 3: row 0 is 3 << 6 = 0xC0, its first pixel, and row 1 is 3
        // << 4 = 0x30, its second. Both pixels share a byte up to depth 4; at 8 they need one
        // each, and the second shift would be negative.
        if (depth == 8)
            s.rows = {Row({top, 0}), Row({0, top})};
        else
            s.rows = {Row({top << (8 - depth)}), Row({top << (8 - 2 * depth)})};
        cases.push_back({"grey", s, {255, 255, 255, 255}, {255, 255, 255, 255}});
    }
    {
        PngSpec s;
        s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.rows = {Row({100, 200, 0, 0}), Row({0, 0, 50, 25})};
        cases.push_back({"grey with alpha", s, {100, 100, 100, 200}, {50, 50, 50, 25}});
    }
    {
        PngSpec s;
        s.bitDepth = 16;
        // Samples are two bytes with the high one first, and the high byte is what is expected
        // back: 0xABCD becomes 0xAB, 0x0102 becomes 1.
        s.rows = {Row({0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}), Row({0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6})};
        cases.push_back({"16-bit", s, {0xAB, 0x12, 0xFF, 255}, {1, 3, 5, 255}});
    }
    {
        PngSpec s;
        s.width = s.height = 8;
        // At 8 x 8 each of Adam7's seven passes carries pixels. The top left corner comes from the
        // first pass and the bottom right one from the last, so both ends of the sequence must
        // land in place. The largest sample is 7 * 30 + 7 * 3 + 2 = 233 and still fits a byte.
        s.interlaced = true;
        for (int y = 0; y < 8; ++y)
        {
            std::vector<uint8_t> row;
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 3; ++c)
                    row.push_back((uint8_t)(x * 30 + y * 3 + c));
            s.rows.push_back(row);
        }
        cases.push_back({"Adam7", s, {0, 1, 2, 255}, {7 * 30 + 21, 7 * 30 + 22, 7 * 30 + 23, 255}});
    }
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = MakePng(c.spec);
        ASSERT_FALSE(bytes.empty()) << c.name;
        Texture2D& t = *NewTexture();
        ASSERT_TRUE(LoadImage(t, bytes.data(), bytes.size(), 0, false)) << c.name;
        EXPECT_EQ(t.GetTextureFormat(), 5) << c.name;
        EXPECT_EQ(t.GetDataWidth(), c.spec.width) << c.name;
        EXPECT_EQ(PixelFromTop(t, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(PixelFromTop(t, c.spec.width - 1, c.spec.height - 1), c.bottomRight) << c.name;
    }

    // Grey samples below 8 bits scale up: 1 of 2 bits is 85, 5 of 4 bits is 85.
    PngSpec grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 2;
    // Two-bit samples sit in the high bits first: 0x40 starts with 01, giving 1 * 85, and 0x80
    // with 10, giving 2 * 85 = 170.
    grey.rows = {Row({0x40}), Row({0x80})};
    const std::vector<uint8_t> greyBytes = MakePng(grey);
    Texture2D& g = *NewTexture();
    ASSERT_TRUE(LoadImage(g, greyBytes.data(), greyBytes.size(), 0, false));
    EXPECT_EQ(PixelFromTop(g, 0, 0), (Rgba{85, 85, 85, 255}));
    EXPECT_EQ(PixelFromTop(g, 0, 1), (Rgba{170, 170, 170, 255}));

    // A gamma chunk of 1.0 against the screen's 2.0 takes the square root.
    PngSpec gamma;
    gamma.gamma = 1.0;
    // The square root of 64 / 255 is about 0.501, which is 128 of 255, with one step allowed for
    // rounding. Full brightness is its own square root and must stay exactly 255.
    gamma.rows = {Row({64, 255, 0, 0, 0, 0}), Row({0, 0, 0, 0, 0, 0})};
    const std::vector<uint8_t> gammaBytes = MakePng(gamma);
    Texture2D& gt = *NewTexture();
    ASSERT_TRUE(LoadImage(gt, gammaBytes.data(), gammaBytes.size(), 0, false));
    const Rgba corrected = PixelFromTop(gt, 0, 0);
    EXPECT_NEAR(corrected.r, 128, 1);
    EXPECT_EQ(corrected.g, 255);
}

TEST_F(ImageConversionTest, JpegKindsMatchTheLibrarysOwnDecode)
{
    const std::vector<uint8_t> rgb = Gradient(24, 16, 3), grey = Gradient(24, 16, 1);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"baseline", MakeJpeg(24, 16, 3, rgb, false)},
        {"progressive", MakeJpeg(24, 16, 3, rgb, true)},
        {"grey", MakeJpeg(24, 16, 1, grey, false)},
    };
    for (const Case& c : cases)
    {
        // Asking the library for RGB makes it expand the grey file to three equal channels too, so
        // one comparison serves all three files.
        const std::vector<uint8_t> reference = ReferenceJpegDecode(c.bytes, JCS_RGB, 3);
        Texture2D& t = *NewTexture();
        ASSERT_TRUE(LoadImage(t, c.bytes.data(), c.bytes.size(), 0, false)) << c.name;
        ASSERT_EQ(t.GetTextureFormat(), 3) << c.name;
        ASSERT_EQ(t.GetDataWidth(), 24);
        ASSERT_EQ(t.GetDataHeight(), 16);
        ImageReference image;
        ASSERT_TRUE(t.GetWriteImage(&image, 0, 0));
        // The reference has its top row first, so its row y is texture row 15 - y. Comparing 72
        // bytes a row, 24 pixels of 3, keeps any padding at the end of a texture row out of it.
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(0, std::memcmp(image.GetRowPtr(15 - y), reference.data() + (size_t)y * 24 * 3, 24 * 3))
                << c.name << " row " << y << " from the top";
    }
}

TEST_F(ImageConversionTest, UndecodableBytesGiveThePlaceholder)
{
    PngSpec spec;
    spec.width = spec.height = 16;
    for (int y = 0; y < 16; ++y)
        spec.rows.push_back(std::vector<uint8_t>(48, (uint8_t)(y * 13)));
    const std::vector<uint8_t> png = MakePng(spec);
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    // Damaged image data: its checksum no longer matches and the stream no
    // longer inflates.
    std::vector<uint8_t> damaged = png;
    // The chunk's data follows its 4-byte type and starts with a 2-byte zlib header, so i + 6 is
    // the first byte of the deflate stream. 0xFF there selects deflate's reserved block type,
    // which no inflater accepts.
    for (size_t i = 8; i + 8 < damaged.size(); ++i)
        if (std::memcmp(&damaged[i], "IDAT", 4) == 0)
        {
            damaged[i + 6] = 0xFF;
            damaged[i + 7] = 0xFF;
            break;
        }
    // Headers past the texture's limit: 16385 wide, and a JPEG of 20000 x 20000.
    const std::vector<uint8_t> wide = WithDeclaredSize(png, 16385);
    std::vector<uint8_t> hugeJpeg = MakeJpeg(8, 8, 3, Gradient(8, 8, 3), false);
    // After the baseline frame marker come a 2-byte length and a precision byte, then the height
    // at i + 5 and the width at i + 7. 0x4E20 is 20000.
    for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0)
        {
            hugeJpeg[i + 5] = 0x4E;
            hugeJpeg[i + 6] = 0x20;
            hugeJpeg[i + 7] = 0x4E;
            hugeJpeg[i + 8] = 0x20;
            break;
        }
    const std::vector<uint8_t> notJpeg = {0xFF, 0x00, 0x12, 0x34, 0x56};
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}}, {"0xFF, not a JPEG", notJpeg}, {"truncated PNG", truncated}, {"damaged image data", damaged},
        {"16385 x 16385", wide}, {"JPEG too large", hugeJpeg}, {"neither", {'G', 'I', 'F', '8'}},
    };
    for (const auto& c : cases)
    {
        Texture2D& t = *NewTexture();
        EXPECT_TRUE(LoadImage(t, c.bytes.data(), c.bytes.size(), 0, false)) << c.name;
        EXPECT_TRUE(IsPlaceholder(t)) << c.name;
    }
    // Red on white, row 0 at the bottom.
    Texture2D& t = *NewTexture();
    // A null pointer with length 0 counts as empty input. IsPlaceholder compares against the
    // module's own pixel table, so the colours below, written out by hand, are what pins down the
    // picture and which way up it is.
    ASSERT_TRUE(LoadImage(t, nullptr, 0, 0, false));
    EXPECT_EQ(PixelFromTop(t, 3, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(t, 2, 7), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelFromTop(t, 4, 5), (Rgba{255, 255, 255, 255})) << "row 2 has no red";
    EXPECT_EQ(PixelFromTop(t, 1, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(t, 2, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(t, 1, 0), (Rgba{255, 255, 255, 255}));
}

TEST_F(ImageConversionTest, APngTooShortForItsDeclaredSizeIsRefusedBeforeAnythingIsSized)
{
    // A 100-byte file that declares 16384 x 16384 RGBA: a gigabyte of
    // texture that its few bytes of image data could never fill.
    PngSpec tiny;
    tiny.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    tiny.width = tiny.height = 16;
    tiny.rows.assign(16, std::vector<uint8_t>(64, 0));
    // A side of 16384 does not exceed the side limit, and at 4 bytes a pixel the image is exactly
    // 1 GiB, which does not exceed the byte limit either. That leaves the shortage of input as the
    // ground for refusal.
    const std::vector<uint8_t> huge = WithDeclaredSize(MakePng(tiny), 16384);
    ASSERT_LT(huge.size(), 128u);
    {
        // Made before the texture, so that everything loading allocates counts. The bound of 16
        // MiB below is a 64th of what the declared picture would take.
        const PeakGrowth peak;
        Texture2D& t = *NewTexture();
        EXPECT_TRUE(LoadImage(t, huge.data(), huge.size(), 0, false));
        EXPECT_TRUE(IsPlaceholder(t));
        EXPECT_LT(peak.Bytes(), 16u << 20);
    }
    // A file at deflate's limit is whole: 4 MiB of one colour in a few
    // kilobytes still loads.
    PngSpec flat;
    flat.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    flat.width = flat.height = 1024;
    flat.rows.assign(1024, std::vector<uint8_t>(4096, 0x7F));
    const std::vector<uint8_t> bytes = MakePng(flat);
    // Deflate can shrink data by at most about 1032 to 1. A ratio above 500, here a file of less
    // than about 8.4 kB, shows that a limit set much too strict would refuse honest files.
    EXPECT_GT((size_t)4096 * 1024 / bytes.size(), 500u) << "a highly compressed file";
    Texture2D& t = *NewTexture();
    ASSERT_TRUE(LoadImage(t, bytes.data(), bytes.size(), 0, false));
    EXPECT_EQ(t.GetDataWidth(), 1024);
    EXPECT_EQ(PixelFromTop(t, 1023, 1023), (Rgba{0x7F, 0x7F, 0x7F, 0x7F}));
}

namespace
{
    // The JPEG with its frame header's height and width replaced.
    std::vector<uint8_t> WithDeclaredJpegSize(std::vector<uint8_t> bytes, uint16_t width, uint16_t height)
    {
        // 0xC0 marks a baseline frame and 0xC2 a progressive one, with the same layout. Height
        // comes before width, high byte first: 2072 is 08 18 and 8280 is 20 58. JPEG headers carry
        // no checksum, so nothing else has to be rewritten.
        for (size_t i = 0; i + 8 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
            {
                bytes[i + 5] = (uint8_t)(height >> 8);
                bytes[i + 6] = (uint8_t)height;
                bytes[i + 7] = (uint8_t)(width >> 8);
                bytes[i + 8] = (uint8_t)width;
                break;
            }
        return bytes;
    }
}

TEST_F(ImageConversionTest, AJpegTooShortForItsDeclaredSizeIsRefusedBeforeAnythingIsSized)
{
    // A few hundred bytes that declare 8280 x 2072: the image's 268,065
    // blocks need at least one bit each, which the bytes do not have.
    for (bool progressive : {false, true})
    {
        // 8280 / 8 = 1035 blocks across and 2072 / 8 = 259 down. One bit for each of them makes
        // 33,509 bytes, against a file of less than 1024.
        const std::vector<uint8_t> huge =
            WithDeclaredJpegSize(MakeJpeg(16, 16, 1, Gradient(16, 16, 1), progressive), 8280, 2072);
        ASSERT_LT(huge.size(), 1024u);
        const PeakGrowth peak;
        Texture2D& t = *NewTexture();
        EXPECT_TRUE(LoadImage(t, huge.data(), huge.size(), 0, false)) << progressive;
        EXPECT_TRUE(IsPlaceholder(t)) << progressive;
        EXPECT_LT(peak.Bytes(), 16u << 20) << progressive;
    }
    // Subsampled colour: the chroma blocks alone would fit the padded bytes,
    // the luma blocks would not (8280 x 2072 in 4:2:0 needs 50,343 bytes).
    for (const auto& [h, v] : {std::pair{2, 2}, std::pair{4, 2}})
    {
        // In 4:2:0 a chroma plane is 518 x 130 = 67,340 blocks, about 8,418 bytes at one bit each,
        // which the 9000 bytes of padding cover; the luma plane's 33,509 are not covered. A check
        // that looked at the smallest component alone would let this file through.
        std::vector<uint8_t> bytes = WithDeclaredJpegSize(MakeJpeg(32, 32, 3, Gradient(32, 32, 3), false, 90, false, h, v), 8280, 2072);
        // A comment segment right after the start marker makes the file long
        // enough for the smallest component's blocks.
        std::vector<uint8_t> comment = {0xFF, 0xFE, 0x23, 0x28};
        // The length field 0x2328 is 9000 and counts itself but not the marker, hence the 2 added.
        // The four bytes already there stay in front of the filler.
        comment.resize(9000 + 2, 'x');
        bytes.insert(bytes.begin() + 2, comment.begin(), comment.end());
        ASSERT_LT(bytes.size(), 12000u);
        const PeakGrowth peak;
        Texture2D& t = *NewTexture();
        EXPECT_TRUE(LoadImage(t, bytes.data(), bytes.size(), 0, false)) << h << " x " << v;
        EXPECT_TRUE(IsPlaceholder(t)) << h << " x " << v;
        EXPECT_LT(peak.Bytes(), 16u << 20) << h << " x " << v;
    }
    // One colour at the same size is a small file that holds its blocks.
    const std::vector<uint8_t> flat = MakeJpeg(2048, 1024, 1, std::vector<uint8_t>(2048 * 1024, 0x40), false);
    ASSERT_LT(flat.size(), (size_t)2048 * 1024 / 20) << "a highly compressed file";
    Texture2D& t = *NewTexture();
    ASSERT_TRUE(LoadImage(t, flat.data(), flat.size(), 0, false));
    EXPECT_FALSE(IsPlaceholder(t));
    EXPECT_EQ(t.GetDataWidth(), 2048);
}

TEST_F(ImageConversionTest, CmykAndYcckJpegsGiveTheColoursOfTheirInks)
{
    // ImageMagick's CMYK file (Adobe's inverted inks) and the colours it
    // gives for it; the same inks again as YCCK, and as plain CMYK without
    // the Adobe marker, written here.
    const std::vector<uint8_t> cmyk = ReadFixture("cmyk-patches.jpg");
    const std::vector<uint8_t> light = ReadFixture("cmyk-patches-light.png");
    ASSERT_FALSE(cmyk.empty());
    ASSERT_FALSE(light.empty());
    Texture2D& reference = *NewTexture();
    ASSERT_TRUE(LoadImage(reference, light.data(), light.size(), 0, false));
    ASSERT_EQ(reference.GetDataWidth(), 32);
    // The inks are taken as the file stores them, without conversion to RGB, so that the two files
    // made from them describe the same colours.
    const std::vector<uint8_t> inks = ReferenceJpegDecode(cmyk, JCS_CMYK, 4);
    std::vector<uint8_t> plainInks = inks;
    // Without the Adobe marker a sample counts ink directly, so the inverted values are turned
    // back: 255, no ink in the Adobe form, becomes 0.
    for (uint8_t& ink : plainInks)
        ink = (uint8_t)(255 - ink);
    std::vector<uint8_t> plain = MakeJpeg(32, 16, 4, plainInks, false, 100);
    // libjpeg writes the Adobe marker for CMYK; take it out (its 16 bytes after
    // the start marker) so the inks read the other way round.
    ASSERT_TRUE(plain.size() > 20 && plain[2] == 0xFF && plain[3] == 0xEE);
    // The segment's length, high byte first, counts its own two bytes but not the marker's, so the
    // marker's 2 are added to it. The assertion before makes sure that the segment really sits
    // there.
    plain.erase(plain.begin() + 2, plain.begin() + 2 + 2 + (plain[4] << 8 | plain[5]));
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"CMYK", cmyk},
        {"YCCK", MakeJpeg(32, 16, 4, inks, false, 100, true)},
        {"CMYK without the Adobe marker", plain},
    };
    // Where red, green, blue and alpha lie in a pixel of each format the
    // decoder writes (alpha -1: none).
    const struct
    {
        // The entry for format 5, for example, puts alpha in byte 0 and red, green and blue in
        // bytes 1 to 3.
        int format, size, r, g, b, a;
    } layouts[] = {{3, 3, 0, 1, 2, -1}, {4, 4, 0, 1, 2, 3}, {5, 4, 1, 2, 3, 0}, {8, 3, 2, 1, 0, -1}, {14, 4, 2, 1, 0, 3}};
    for (const auto& c : cases)
    {
        // The script's path: an RGB24 texture of the picture.
        Texture2D& t = *NewTexture();
        ASSERT_TRUE(LoadImage(t, c.bytes.data(), c.bytes.size(), 0, false)) << c.name;
        ASSERT_FALSE(IsPlaceholder(t)) << c.name;
        ASSERT_EQ(t.GetTextureFormat(), 3) << c.name;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const Rgba want = PixelFromTop(reference, x, y), got = PixelFromTop(t, x, y);
                EXPECT_NEAR(got.r, want.r, 2) << c.name << " at " << x << ", " << y;
                EXPECT_NEAR(got.g, want.g, 2) << c.name << " at " << x << ", " << y;
                EXPECT_NEAR(got.b, want.b, 2) << c.name << " at " << x << ", " << y;
            }
        // Every layout the decoder writes, top-down.
        for (const auto& layout : layouts)
        {
            // Reading uses up the reader, and a decoder serves one pass over the stream, so each
            // layout starts again from the first byte with a new pair.
            MemoryReader reader;
            reader.data = c.bytes.data();
            reader.remaining = c.bytes.size();
            JpegDecoder decoder;
            decoder.Open(&reader, &MemoryReader::Read, c.bytes.size());
            ASSERT_FALSE(decoder.IsFailed()) << c.name;
            std::vector<uint8_t> pixels((size_t)32 * 16 * layout.size);
            // Without the flip the top row comes first, and rows of 32 * size bytes leave no
            // padding, so the pixel at x and y starts at (y * 32 + x) * size. Decode returns
            // nothing; a failure shows only in IsFailed afterwards.
            decoder.Decode(pixels.data(), 32 * layout.size, false, layout.format);
            ASSERT_FALSE(decoder.IsFailed()) << c.name << " format " << layout.format;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    const uint8_t* p = pixels.data() + ((size_t)y * 32 + x) * layout.size;
                    const Rgba want = PixelFromTop(reference, x, y);
                    EXPECT_NEAR(p[layout.r], want.r, 2) << c.name << " format " << layout.format << " at " << x << ", " << y;
                    EXPECT_NEAR(p[layout.g], want.g, 2) << c.name << " format " << layout.format << " at " << x << ", " << y;
                    EXPECT_NEAR(p[layout.b], want.b, 2) << c.name << " format " << layout.format << " at " << x << ", " << y;
                    // Layouts without alpha carry -1, which must not be used as an index.
                    if (layout.a >= 0)
                    {
                        EXPECT_EQ(p[layout.a], 255) << c.name << " format " << layout.format;
                    }
                }
        }
    }
}

TEST_F(ImageConversionTest, TheTextureKeepsOrTakesTheImagesShape)
{
    PngSpec spec;
    spec.width = spec.height = 4;
    for (int y = 0; y < 4; ++y)
        spec.rows.push_back(std::vector<uint8_t>(12, (uint8_t)(y * 60)));
    const std::vector<uint8_t> png = MakePng(spec);
    const std::vector<uint8_t> jpeg = MakeJpeg(4, 4, 3, Gradient(4, 4, 3), false);

    Texture2D& other = *NewTexture();
    // Starts with another size, format and a full mip chain. After the load a full chain for 4 x 4
    // has the levels 4, 2 and 1, hence the 3 expected.
    ASSERT_TRUE(other.InitTexture(16, 8, 4, kTextureCreateMipChain, 1, -1));
    ASSERT_TRUE(LoadImage(other, png.data(), png.size(), 0, false));
    EXPECT_EQ(other.GetTextureFormat(), 5);
    EXPECT_EQ(other.GetDataWidth(), 4);
    EXPECT_EQ(other.GetMipmapCount(), 3) << "the mip wish is kept at the new size";
    ASSERT_TRUE(LoadImage(other, jpeg.data(), jpeg.size(), 0, false));
    EXPECT_EQ(other.GetTextureFormat(), 3);

    Texture2D& same = *NewTexture();
    // Already the size and format a PNG gives, but with two levels where a full chain would have
    // three, so a chain that was kept can be told from one built anew.
    ASSERT_TRUE(same.InitTexture(4, 4, 5, kTextureCreateMipChain, 1, 2));
    const SharedTextureData* before = same.GetTextureData();
    // The last argument asks for the texture to be unreadable after the load, which IsReadable
    // confirms.
    ASSERT_TRUE(LoadImage(same, png.data(), png.size(), 0, true));
    EXPECT_EQ(same.GetMipmapCount(), 2) << "same size and format: settings and chain stay";
    EXPECT_FALSE(same.IsReadable());
    (void)before;
}

TEST_F(ImageConversionTest, EncodedPngsLoadBackInTheSameRowOrder)
{
    for (int32_t format : {3, 4})
    {
        Texture2D& source = *NewTexture();
        ASSERT_TRUE(source.InitTexture(3, 2, format, 0, 1, 1));
        ImageReference image;
        ASSERT_TRUE(source.GetWriteImage(&image, 0, 0));
        const int bpp = GetBytesFromTextureFormat(format);
        // Each byte gets a value of its own, at most 100 + 40 + 15 + 1 = 156, so a swapped row,
        // column or channel cannot go unnoticed.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < bpp; ++c)
                    image.GetRowPtr(y)[x * bpp + c] = (uint8_t)(y * 100 + x * 20 + c * 5 + 1);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(EncodeTexture2D(source, bytes, kTextureEncodePNG, 0));
        // Byte 25 is read next: signature 8, chunk length and type 8, width and height 8, bit
        // depth 1, then the colour type.
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[25], format == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA) << "colour type of " << format;

        Texture2D& back = *NewTexture();
        ASSERT_TRUE(LoadImage(back, bytes.data(), bytes.size(), 0, false));
        ASSERT_EQ(back.GetDataWidth(), 3);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                const uint8_t* p = image.GetRowPtr(y) + x * bpp;
                const Rgba expected{p[0], p[1], p[2], format == 4 ? p[3] : 255};
                // Texture row y of a picture 2 high is row 1 - y from the top. The source's bytes
                // are compared as colours because the copy comes back in another format, with
                // alpha 255 where the source had none.
                EXPECT_EQ(PixelFromTop(back, x, 1 - y), expected) << format << " at " << x << ", " << y;
            }
    }
    // Capturing starts before the refused call, so that its message is caught. A compressed format
    // must give false and this message.
    GfxLogCapture log;
    Texture2D& etc = *NewTexture();
    ASSERT_TRUE(etc.InitTexture(4, 4, 34, 0, 1, 1));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_FALSE(EncodeTexture2D(etc, bytes, kTextureEncodePNG, 0));
    EXPECT_TRUE(Logged(log, "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats."));
}

TEST_F(ImageConversionTest, ScriptCallsLoadAndEncodeByName)
{
    TestClasses::Register("ImageConversionTest.dll", [](mrt::Assembly& a) { a.Register<TexturePeer>("Tests", "TexturePeer"); });
    ASSERT_TRUE(IsImageConversionModuleInitialized());
    // Reaches the functions by their registered names, as a script does, so a missing or renamed
    // binding fails here even while the C++ functions work.
    static mrt::InternalCall<bool(mrt::Object*, mrt::Array<uint8_t>*, bool)> load("VezozEngine.ImageConversion::LoadImage");
    static mrt::InternalCall<mrt::Ref<mrt::Array<uint8_t>>(mrt::Object*)> encode("VezozEngine.ImageConversion::EncodeToPNG");

    PngSpec spec;
    spec.rows = {Row({10, 20, 30, 40, 50, 60}), Row({70, 80, 90, 1, 2, 3})};
    const std::vector<uint8_t> png = MakePng(spec);
    mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::Array<uint8_t>::New((int32_t)png.size());
    std::memcpy(bytes->begin(), png.data(), png.size());
    // Caught by hand rather than with EXPECT_THROW, because the name of the parameter in the
    // exception is checked too. Encoding treats a null texture differently: it returns null
    // without throwing.
    try
    {
        load(nullptr, bytes.Get(), false);
        ADD_FAILURE() << "a null texture";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "tex");
    }
    EXPECT_EQ(encode(nullptr).Get(), nullptr);

    Texture2D& t = *NewTexture();
    mrt::Ref<TexturePeer> peer = mrt::New<TexturePeer>();
    // Links the managed object to the native texture; the calls below find the texture through
    // this pointer.
    ScriptingObjectSetCachedPtr(peer.Get(), &t);
    ASSERT_TRUE(load(peer.Get(), bytes.Get(), false));
    EXPECT_EQ(PixelFromTop(t, 1, 1), (Rgba{1, 2, 3, 255}));
    mrt::Ref<mrt::Array<uint8_t>> encoded = encode(peer.Get());
    ASSERT_NE(encoded.Get(), nullptr);
    // 0x89 is the first byte of the PNG signature.
    EXPECT_EQ(encoded->begin()[0], 0x89);

    t.SetIsReadable(false);
    // An unreadable texture must raise an exception here instead of giving the null that a missing
    // texture gives.
    EXPECT_THROW(encode(peer.Get()), mrt::ArgumentException::Throwable);
    // Unlinked before TearDown destroys the texture, so the managed object is not left with the
    // address of a dead one.
    ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
}

}
