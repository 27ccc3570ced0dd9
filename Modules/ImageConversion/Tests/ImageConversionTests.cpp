#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/ImageConversionModule.h"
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
const EngineTestSetup s_Setup(&NoAdditions);

struct Rgba
{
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
        for (Texture2D* t : textures)
            DestroySingleObject(t);
        TextureTest::TearDown();
    }
    Texture2D* NewTexture()
    {
        textures.push_back(CreateObjectOfType<Texture2D>(kMemTexture));
        return textures.back();
    }
    // The pixel at x and the row counted from the top of the picture.
    static Rgba PixelFromTop(Texture2D& t, int x, int yFromTop)
    {
        ImageReference image;
        EXPECT_TRUE(t.GetWriteImage(&image, 0, 0));
        const uint8_t* p = image.GetRowPtr(image.GetHeight() - 1 - yFromTop) + x * GetBytesFromTextureFormat(image.GetFormat());
        switch (image.GetFormat())
        {
            case 5: return {p[1], p[2], p[3], p[0]};
            case 4: return {p[0], p[1], p[2], p[3]};
            case 3: return {p[0], p[1], p[2], 255};
            default: return {-1, -1, -1, -1};
        }
    }
    bool IsPlaceholder(Texture2D& t)
    {
        const SharedTextureData* data = t.GetTextureData();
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

std::vector<uint8_t> Row(std::initializer_list<int> bytes)
{
    std::vector<uint8_t> row;
    for (int b : bytes)
        row.push_back((uint8_t)b);
    return row;
}
}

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
        s.rows = {Row({0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}), Row({0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6})};
        cases.push_back({"16-bit", s, {0xAB, 0x12, 0xFF, 255}, {1, 3, 5, 255}});
    }
    {
        PngSpec s;
        s.width = s.height = 8;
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
    grey.rows = {Row({0x40}), Row({0x80})};
    const std::vector<uint8_t> greyBytes = MakePng(grey);
    Texture2D& g = *NewTexture();
    ASSERT_TRUE(LoadImage(g, greyBytes.data(), greyBytes.size(), 0, false));
    EXPECT_EQ(PixelFromTop(g, 0, 0), (Rgba{85, 85, 85, 255}));
    EXPECT_EQ(PixelFromTop(g, 0, 1), (Rgba{170, 170, 170, 255}));

    // A gamma chunk of 1.0 against the screen's 2.0 takes the square root.
    PngSpec gamma;
    gamma.gamma = 1.0;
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
        const std::vector<uint8_t> reference = ReferenceJpegDecode(c.bytes, JCS_RGB, 3);
        Texture2D& t = *NewTexture();
        ASSERT_TRUE(LoadImage(t, c.bytes.data(), c.bytes.size(), 0, false)) << c.name;
        ASSERT_EQ(t.GetTextureFormat(), 3) << c.name;
        ASSERT_EQ(t.GetDataWidth(), 24);
        ASSERT_EQ(t.GetDataHeight(), 16);
        ImageReference image;
        ASSERT_TRUE(t.GetWriteImage(&image, 0, 0));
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
    for (size_t i = 8; i + 8 < damaged.size(); ++i)
        if (std::memcmp(&damaged[i], "IDAT", 4) == 0)
        {
            damaged[i + 6] = 0xFF;
            damaged[i + 7] = 0xFF;
            break;
        }
    // Headers past the texture's limit: 16385 wide, and a JPEG of 20000 x 20000.
    std::vector<uint8_t> wide = png;
    const uint8_t side[4] = {0, 0, 0x40, 0x01};
    std::memcpy(&wide[16], side, 4);
    std::memcpy(&wide[20], side, 4);
    const uint32_t crc = (uint32_t)crc32(crc32(0, nullptr, 0), &wide[12], 17);
    for (int i = 0; i < 4; ++i)
        wide[29 + i] = (uint8_t)(crc >> (24 - 8 * i));
    std::vector<uint8_t> hugeJpeg = MakeJpeg(8, 8, 3, Gradient(8, 8, 3), false);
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
    ASSERT_TRUE(LoadImage(t, nullptr, 0, 0, false));
    EXPECT_EQ(PixelFromTop(t, 3, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(t, 2, 7), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelFromTop(t, 4, 5), (Rgba{255, 255, 255, 255})) << "row 2 has no red";
    EXPECT_EQ(PixelFromTop(t, 1, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(t, 2, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelFromTop(t, 1, 0), (Rgba{255, 255, 255, 255}));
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
    ASSERT_TRUE(other.InitTexture(16, 8, 4, kTextureCreateMipChain, 1, -1));
    ASSERT_TRUE(LoadImage(other, png.data(), png.size(), 0, false));
    EXPECT_EQ(other.GetTextureFormat(), 5);
    EXPECT_EQ(other.GetDataWidth(), 4);
    EXPECT_EQ(other.GetMipmapCount(), 3) << "the mip wish is kept at the new size";
    ASSERT_TRUE(LoadImage(other, jpeg.data(), jpeg.size(), 0, false));
    EXPECT_EQ(other.GetTextureFormat(), 3);

    Texture2D& same = *NewTexture();
    ASSERT_TRUE(same.InitTexture(4, 4, 5, kTextureCreateMipChain, 1, 2));
    const SharedTextureData* before = same.GetTextureData();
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
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < bpp; ++c)
                    image.GetRowPtr(y)[x * bpp + c] = (uint8_t)(y * 100 + x * 20 + c * 5 + 1);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(EncodeTexture2D(source, bytes, kTextureEncodePNG, 0));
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
                EXPECT_EQ(PixelFromTop(back, x, 1 - y), expected) << format << " at " << x << ", " << y;
            }
    }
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
    static mrt::InternalCall<bool(mrt::Object*, mrt::Array<uint8_t>*, bool)> load("VezozEngine.ImageConversion::LoadImage");
    static mrt::InternalCall<mrt::Ref<mrt::Array<uint8_t>>(mrt::Object*)> encode("VezozEngine.ImageConversion::EncodeToPNG");

    PngSpec spec;
    spec.rows = {Row({10, 20, 30, 40, 50, 60}), Row({70, 80, 90, 1, 2, 3})};
    const std::vector<uint8_t> png = MakePng(spec);
    mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::Array<uint8_t>::New((int32_t)png.size());
    std::memcpy(bytes->begin(), png.data(), png.size());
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
    ScriptingObjectSetCachedPtr(peer.Get(), &t);
    ASSERT_TRUE(load(peer.Get(), bytes.Get(), false));
    EXPECT_EQ(PixelFromTop(t, 1, 1), (Rgba{1, 2, 3, 255}));
    mrt::Ref<mrt::Array<uint8_t>> encoded = encode(peer.Get());
    ASSERT_NE(encoded.Get(), nullptr);
    EXPECT_EQ(encoded->begin()[0], 0x89);

    t.SetIsReadable(false);
    EXPECT_THROW(encode(peer.Get()), mrt::ArgumentException::Throwable);
    ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
}

}
