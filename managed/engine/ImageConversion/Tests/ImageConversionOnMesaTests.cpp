// A script's round of pixels on the real device: the OpenGL ES device on
// Mesa's software rasteriser (EGL surfaceless) with the build's own shaders
// and the test's inverting shader (data/shaders), built the way the data
// builder builds the engine's.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/ImageConversion/ImageConversion.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

namespace ImageConversionOnMesaTestsFile
{
    using VezozEngine::Color32;
    using VezozEngine::ImageConversion;
    using VezozEngine::Texture2D;
    namespace VE = VezozEngine;

    const int kSize = BlitTestSupport::kSize;

    // Joins the managed API fixture with an engine running on Mesa. The managed side is set up
    // first and torn down last, so scripts' objects can exist for the whole life of the device.
    class PixelsOnMesa : public GraphicsApiTest::Fixture, public BlitTestSupport::MesaEngine
    {
    protected:
        void SetUp() override
        {
            GraphicsApiTest::Fixture::SetUp();
            // The skip returns from SetUp with m_Started still false. TearDown still runs after a
            // skip and then leaves the device steps out.
            if (!context.Ok())
                GTEST_SKIP() << "no EGL surfaceless context on Mesa: " << context.Error();
            StartMesaEngine();
            // Set before the assertions below, because a failed ASSERT returns from SetUp at once
            // and the engine must still be stopped in TearDown.
            m_Started = true;
            options.shaderFolder = std::string(VZ_TEST_DATA_DIR) + "/shaders";
            build = std::make_unique<PlayerDataBuild::Build>(options);
            std::string error;
            ASSERT_TRUE(PlayerDataBuild::MakeShaders(*build, error)) << error;
            // The code below reads shaders[0] alone, so the folder must hold exactly one shader.
            ASSERT_EQ(build->shaders.size(), 1u);
            // Stored and read back as the player reads the builder's shaders:
            // the read unpacks the platform programs.
            dynamic_array<uint8_t> stored(kMemTempAlloc);
            MemoryCacheWriter sink(stored);
            BinaryWriteVisitor writer(0);
            writer.GetCachedWriter().Begin(&sink);
            build->shaders[0].shader->TransferBinaryWrite(writer);
            // The writer is ended before stored is read, since the reader takes its length from
            // stored.size().
            writer.GetCachedWriter().End();
            // A second shader object apart from the one the build holds: it gets its content only
            // from the stored bytes.
            invert = CreateObjectOfType<Shader>(kMemShader);
            MemoryCacheReader source(stored);
            BinaryReadVisitor reader(kIgnoreObjectLinks, kMemTempAlloc);
            reader.Begin(&source, 0, stored.size());
            invert->TransferBinaryRead(reader);
            reader.End();
            // Checked before AwakeFromLoad, so a shader that was read only in part is never woken.
            ASSERT_FALSE(reader.HasError());
            invert->AwakeFromLoad();
        }
        void TearDown() override
        {
            if (m_Started)
            {
                // Everything on this device goes before it does.
                for (const mrt::Ref<VE::Object>& object : peers)
                    if (VE::Object::op_Implicit(object))
                        VE::Object::DestroyImmediate(object);
                // Emptied once the objects are destroyed, so no later step of the teardown meets
                // them again.
                peers.clear();
                build.reset();
                // Still null when SetUp stopped before creating it, for example when the shader
                // build failed.
                if (invert != nullptr)
                    DestroySingleObject(invert);
                StopMesaEngine();
            }
            GraphicsApiTest::Fixture::TearDown();
        }

        PlayerDataOptions options;
        std::unique_ptr<PlayerDataBuild::Build> build;
        // Held as a raw pointer that the fixture destroys by hand, after the managed objects that
        // may use it.
        Shader* invert = nullptr;
        bool m_Started = false;
    };

    // RGBA rows of a PNG as libpng reads them, top row first.
    std::vector<unsigned char> DecodeWithLibpng(const mrt::Ref<mrt::Array<uint8_t>>& bytes, int& width, int& height)
    {
        png_image image;
        // libpng's simplified reader wants a zeroed image with its version set before the first
        // call.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        std::vector<unsigned char> out;
        // On failure the result is empty and width and height keep the caller's values, so the
        // caller's zeros fail its size checks.
        if (!png_image_begin_read_from_memory(&image, bytes->begin(), bytes->Length()))
            return out;
        // Set between the two read calls: libpng then converts whatever the PNG stores to four
        // bytes a pixel, and PNG_IMAGE_SIZE counts by this format, so a 2 x 2 image takes 16
        // bytes.
        image.format = PNG_FORMAT_RGBA;
        out.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows. No background colour is needed because the
        // alpha channel is kept.
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
            out.clear();
        width = int(image.width);
        height = int(image.height);
        return out;
    }

    // A script fills a texture, blits it through the inverting material into
    // a render texture and reads it back into a second texture: the pixels
    // are the inverted input; that texture's PNG decodes with libpng to the
    // same pixels and loads back into a third texture unchanged.
    TEST_F(PixelsOnMesa, AScriptsTextureIsInvertedReadBackEncodedAndLoaded)
    {
        mrt::Ref<Texture2D> source = Fixture::Keep(Texture2D::New(kSize, kSize, VE::TextureFormat::RGBA32, false));
        mrt::Ref<mrt::Array<Color32>> pixels = mrt::Array<Color32>::New(kSize * kSize);
        // Red follows the column, green the row, blue both and alpha falls with both, so a
        // flipped, transposed or channel-swapped image would differ. At x = 3, y = 5 the pixel is
        // (12, 20, 24, 247).
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                (*pixels)[y * kSize + x] = Color32(uint8_t(x * 4), uint8_t(y * 4), uint8_t((x ^ y) * 4), uint8_t(255 - x - y));
        source->SetPixels32(pixels);
        // With point filtering and a target of the same size, each output pixel comes from one
        // texel and no neighbours are blended in.
        source->set_filterMode(VE::FilterMode::Point);
        // Needed before the blit, which samples the device's texture and not the pixel array set
        // above.
        source->Apply();

        mrt::Ref<VE::Shader> shader = mrt::Cast<VE::Shader>(ScriptingWrapperForObject(invert));
        ASSERT_TRUE(shader);
        mrt::Ref<VE::Material> material = Fixture::Keep(VE::Material::New(shader));
        mrt::Ref<VE::RenderTexture> target = Fixture::Keep(VE::RenderTexture::New(kSize, kSize, 0));
        VE::Graphics::Blit(source, target, material);

        // ReadPixels copies from the active render texture, so the target is made active first and
        // released again once the pixels are read.
        RenderTexture::SetActive(static_cast<RenderTexture*>(target->GetCachedPtr()));
        mrt::Ref<Texture2D> read = Fixture::Keep(Texture2D::New(kSize, kSize, VE::TextureFormat::RGBA32, false));
        read->ReadPixels(VE::Rect(0, 0, float(kSize), float(kSize)), 0, 0);
        read->Apply();
        RenderTexture::SetActive(nullptr);
        mrt::Ref<mrt::Array<Color32>> inverted = read->GetPixels32();
        ASSERT_EQ(inverted->Length(), kSize * kSize);
        // Keeps the largest error over all pixels and channels, so one expectation below reports
        // the worst case instead of one failure per pixel.
        int worst = 0;
        for (int i = 0; i < kSize * kSize; ++i)
        {
            const Color32 in = (*pixels)[i], out = (*inverted)[i];
            for (int c = 0; c < 4; ++c)
            {
                // Indexing from r walks r, g, b and a in memory order, so alpha is inverted too.
                // An input of 12 expects 243, and 242 to 244 pass.
                const int expected = 255 - (&in.r)[c];
                worst = std::max(worst, std::abs(expected - int((&out.r)[c])));
            }
        }
        EXPECT_LE(worst, 1) << "within 1/255 of one minus the input";

        // Encodes the texture that was read back, not the source. PNG is lossless, so from here on
        // the comparisons are exact, without the tolerance of 1 used above.
        mrt::Ref<mrt::Array<uint8_t>> png = ImageConversion::EncodeToPNG(read);
        ASSERT_TRUE(png);
        int width = 0, height = 0;
        const std::vector<unsigned char> decoded = DecodeWithLibpng(png, width, height);
        ASSERT_EQ(width, kSize);
        ASSERT_EQ(height, kSize);
        // The texture's rows run bottom-up, the PNG's top-down.
        bool same = true;
        // Texture row 0 is compared with the last decoded row and row kSize - 1 with the first.
        // The loop ends at the first row that differs.
        for (int y = 0; y < kSize && same; ++y)
            same = std::memcmp(&decoded[size_t(kSize - 1 - y) * kSize * 4], &(*inverted)[y * kSize], kSize * 4) == 0;
        EXPECT_TRUE(same) << "libpng reads the texture's own pixels";

        // Starts at 2 x 2 on purpose: the length check below passes only if LoadImage resized the
        // texture.
        mrt::Ref<Texture2D> loaded = Fixture::Keep(Texture2D::New(2, 2));
        ASSERT_TRUE(ImageConversion::LoadImage(loaded, png));
        mrt::Ref<mrt::Array<Color32>> back = loaded->GetPixels32();
        ASSERT_EQ(back->Length(), kSize * kSize);
        // Compares in the texture's own row order, so loading has to undo the row flip that
        // encoding made.
        EXPECT_EQ(std::memcmp(back->begin(), inverted->begin(), size_t(kSize) * kSize * sizeof(Color32)), 0);
    }
}
