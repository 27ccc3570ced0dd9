/*
 * Checks the PNG conversions through the managed API, without comparing against another decoder.
 * One test encodes a small texture and loads the bytes into another, expecting identical pixels;
 * the other pins down what null arguments and undecodable bytes do.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/ImageConversion/ImageConversion.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace ImageConversionTestsFile
{
    using GraphicsApiTest::Raised;
    using VezozEngine::Color32;
    using VezozEngine::ImageConversion;
    using VezozEngine::Texture2D;

    void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
    // Constructed at namespace scope, so the options function is handed over before any test runs.
    const EngineTestSetup s_Setup(&FillOptions);

    class ImageConversionApi : public GraphicsApiTest::Fixture
    {
    };

    // PNG bytes of a texture decode into a new texture with the same pixels.
    TEST_F(ImageConversionApi, PngRoundTripsThroughANewTexture)
    {
        mrt::Ref<Texture2D> source = Keep(Texture2D::New(8, 4, VezozEngine::TextureFormat::RGBA32, false));
        mrt::Ref<mrt::Array<Color32>> pixels = mrt::Array<Color32>::New(32);
        // The casts wrap: i * i passes 255 from i = 16 on. The last pixel, i = 31, is (248, 162,
        // 193, 159), as 961 wraps to 193.
        for (int32_t i = 0; i < 32; ++i)
            (*pixels)[i] = Color32(uint8_t(i * 8), uint8_t(255 - i * 3), uint8_t(i * i), uint8_t(128 + i));
        source->SetPixels32(pixels);
        source->Apply();

        mrt::Ref<mrt::Array<uint8_t>> png = ImageConversion::EncodeToPNG(source);
        ASSERT_TRUE(png);
        ASSERT_GT(png->Length(), 8);
        // The eight bytes every PNG begins with; the length check above keeps the comparison
        // inside the array.
        EXPECT_EQ(std::memcmp(png->begin(), "\x89PNG\r\n\x1a\n", 8), 0);

        mrt::Ref<Texture2D> loaded = Keep(Texture2D::New(2, 2));
        ASSERT_TRUE(ImageConversion::LoadImage(loaded, png));
        EXPECT_EQ(loaded->get_width(), 8);
        EXPECT_EQ(loaded->get_height(), 4);
        mrt::Ref<mrt::Array<Color32>> back = loaded->GetPixels32();
        ASSERT_EQ(back->Length(), 32);
        EXPECT_EQ(std::memcmp(back->begin(), pixels->begin(), 32 * sizeof(Color32)), 0);
    }

    TEST_F(ImageConversionApi, BadArgumentsAndBytesAreRefused)
    {
        mrt::Ref<mrt::Array<uint8_t>> junk = mrt::Array<uint8_t>::From({1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_EQ(Raised([&] { ImageConversion::LoadImage(nullptr, junk); }),
                  "ArgumentNullException:Value cannot be null.\nParameter name: tex");
        mrt::Ref<Texture2D> texture = Keep(Texture2D::New(2, 2));
        // Bytes that decode as nothing leave the engine's 8 x 8 placeholder.
        for (const mrt::Ref<mrt::Array<uint8_t>>& bytes : {junk, mrt::Ref<mrt::Array<uint8_t>>()})
        {
            // Starts false so that the true expected below can only come from the call. Junk and a
            // null array behave alike: LoadImage answers true and the texture becomes the
            // placeholder, so the result alone doesn't tell a caller that its bytes were decoded.
            bool decoded = false;
            EXPECT_EQ(Raised([&] { decoded = ImageConversion::LoadImage(texture, bytes); }), "<none>");
            EXPECT_TRUE(decoded);
            EXPECT_EQ(texture->get_width(), 8);
            EXPECT_EQ(texture->get_format(), VezozEngine::TextureFormat::RGB24);
        }
        EXPECT_FALSE(ImageConversion::EncodeToPNG(nullptr));
    }
}
