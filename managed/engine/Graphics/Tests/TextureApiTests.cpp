/*
 * Drives the managed texture classes and checks both sides of each call: what the managed peer
 * returns or throws, and what the native object behind it then holds. A test makes a peer through
 * New, reaches its native texture with NativeOf, and turns thrown exceptions into text with Raised
 * so they can be compared as strings. Log messages and device calls are collected in fixture state
 * that grows through a test, so some steps clear the log or take the call count just before the
 * action they measure. The render texture tests also swap in a colour space query for a single
 * creation and put it back straight after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "managed/engine/Graphics/Cubemap.h"
#include "managed/engine/Graphics/CubemapArray.h"
#include "managed/engine/Graphics/GraphicsFormatUtility.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Tests/GraphicsApiTestSupport.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Graphics/Texture2DArray.h"
#include "managed/engine/Graphics/Texture3D.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace TextureApiTestsFile
{
    using VezozEngine::Color;
    using VezozEngine::Color32;
    using VezozEngine::Cubemap;
    using VezozEngine::CubemapArray;
    using VezozEngine::Rect;
    using VezozEngine::RenderTexture;
    using VezozEngine::RenderTextureDescriptor;
    using VezozEngine::RenderTextureFormat;
    using VezozEngine::Texture;
    using VezozEngine::Texture2D;
    using VezozEngine::Texture2DArray;
    using VezozEngine::Texture3D;
    using VezozEngine::TextureFormat;
    namespace TextureMessages = VezozEngine::TextureMessages;
    using VezozEngine::TextureWrapMode;
    using VezozEngine::Vector2;
    using ManagedObject = VezozEngine::Object;
    using VezozEngine::Experimental::Rendering::GraphicsFormatUtility;
    using GraphicsApiTest::Raised;

    void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
    // Built during static initialisation, so the options callback is registered before any test
    // body runs.
    const EngineTestSetup s_Setup(&FillOptions);

    // Casts through ::Object* before going down to T. The downcast is unchecked, so the caller
    // must name the real native type. A peer without a native texture gives null, but the peer
    // reference itself must not be null.
    template<class T>
    T* NativeOf(const mrt::Ref<VezozEngine::Object>& peer)
    {
        return static_cast<T*>(static_cast<::Object*>(peer->GetCachedPtr()));
    }

    // Fills {0} of a message template with the name and converts the result to UTF-8, the form in
    // which Raised and Count are compared.
    std::string Formatted(const char16_t* format, const char* name)
    {
        return mrt::Format(format, mrt::Str(name))->ToUtf8();
    }

    // Adds nothing to the shared fixture except a suite name. The render texture tests use the
    // same class through an alias, so gtest lists them under a second suite name without a second
    // fixture.
    class TextureApi : public GraphicsApiTest::Fixture
    {
    };

    // Walks one texture from readable to unreadable. The order matters: the pixel write and read
    // must happen before Apply gives up readability, because afterwards both throw.
    TEST_F(TextureApi, ANewTextureIsRGBA32WithMipsAndItsCheckedMembersRefuseOnceUnreadable)
    {
        mrt::Ref<Texture2D> texture = Keep(Texture2D::New(4, 4));
        ::Texture2D* native = NativeOf<::Texture2D>(texture);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(texture->get_format(), TextureFormat::RGBA32);
        EXPECT_TRUE(native->HasMipMap());
        EXPECT_EQ(native->GetStoredColorSpace(), 1) << "sRGB, not linear";
        // The name is set because the refusal text quotes it; the expected strings below contain
        // 'Tiles'.
        texture->set_name(mrt::Str("Tiles"));

        texture->SetPixel(1, 2, Color(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(texture->GetPixel(1, 2), Color(1.0f, 0.0f, 0.0f, 1.0f));
        // The second argument gives up readability. This call itself still passes the check, since
        // the texture is readable until it completes.
        texture->Apply(false, true);
        EXPECT_FALSE(texture->get_isReadable());

        const std::string refused = "VezozException:" + Formatted(TextureMessages::kNotReadable, "Tiles");
        // Taken after the Apply above, so that only device calls made by the refused members could
        // change the count.
        const size_t deviceCalls = device.calls.size();
        log->messages.clear();
        // These members go through ThrowUnlessReadable first. SetPixels32 is kept out of the list
        // because it hands the call straight to the engine, and it is checked separately below.
        const std::function<void()> checked[] = {
            [&] { texture->SetPixel(0, 0, Color()); },
            [&] { texture->GetPixel(0, 0); },
            [&] { texture->GetPixelBilinear(0.5f, 0.5f); },
            [&] { texture->SetPixels(mrt::Array<Color>::New(16)); },
            [&] { texture->Apply(); },
            [&] { texture->ReadPixels(Rect(0, 0, 4, 4), 0, 0); },
        };
        for (const auto& call : checked)
            EXPECT_EQ(Raised(call), refused);
        EXPECT_EQ(device.calls.size(), deviceCalls) << "refused before the engine was asked";
        EXPECT_TRUE(log->messages.empty());

        // No managed check: the engine's own refusal arrives as the exception.
        EXPECT_EQ(Raised([&] { texture->SetPixels32(mrt::Array<Color32>::New(16)); }),
                  "VezozException:Texture 'Tiles' is not readable, the texture memory can not be accessed from scripts. You can "
                  "make the texture readable in the Texture Import Settings.");
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // exception type is fixed while its message is left open.
        EXPECT_EQ(Raised([&] { texture->set_width(8); }).rfind("NotImplementedException:", 0), 0u);
        EXPECT_EQ(Raised([&] { texture->set_height(8); }).rfind("NotImplementedException:", 0), 0u);
        // The refused setters left the size as it was.
        EXPECT_EQ(texture->get_width(), 4);
    }

    TEST_F(TextureApi, PixelAccessReportsBadImagesAndLevels)
    {
        mrt::Ref<Texture2D> texture = Keep(Texture2D::New(4, 4));
        // Calls the Impl method directly with image 1, which the public GetPixel cannot do because
        // it passes image 0. The engine logs the bad image and nothing is thrown.
        EXPECT_EQ(Raised([&] { texture->GetPixelImpl(1, 0, 0); }), "<none>");
        EXPECT_EQ(Count("GetPixel called on an undefined image (valid values are 0 - "), 1);
        // The engine logs a bad level with the level count and answers null.
        mrt::Ref<mrt::Array<Color32>> none;
        // A 4x4 texture with mips has levels of 4, 2 and 1 texels a side, numbered 0 to 2, so
        // level 3 is the first bad one. The null answer passes unchanged through Color32ArrayOf.
        EXPECT_EQ(Raised([&] { none = texture->GetPixels32(3); }), "<none>");
        EXPECT_FALSE(none);
        EXPECT_EQ(Count("GetPixels32 failed: invalid miplevel, must be between 0 and 3"), 1);
        // Level 2 is the 1x1 end of the chain, hence a single colour.
        EXPECT_EQ(texture->GetPixels32(2)->Length(), 1);

        mrt::Ref<mrt::Array<Color32>> pixels = mrt::Array<Color32>::New(16);
        // Red runs 0, 16, up to 240 and green runs 255 down to 240, so no two texels are equal and
        // a shifted or reordered copy would show up in the comparison.
        for (int32_t i = 0; i < 16; ++i)
            (*pixels)[i] = Color32(uint8_t(i * 16), uint8_t(255 - i), 7, 255);
        texture->SetPixels32(pixels);
        mrt::Ref<mrt::Array<Color32>> back = texture->GetPixels32();
        // Stops the test on a wrong length, since the memcmp below reads 16 elements from the
        // returned array.
        ASSERT_EQ(back->Length(), 16);
        EXPECT_EQ(std::memcmp(back->begin(), pixels->begin(), 16 * sizeof(Color32)), 0);
    }

    // Covers three outcomes: a compressed format the device lacks is created with a warning, an
    // uncompressed one leaves a peer without a native texture, and bad dimensions throw.
    TEST_F(TextureApi, FormatsAreValidatedBeforeCreation)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Switches the two formats off in the capability table, so the result does not depend on
        // what the device would otherwise report.
        caps.textureFormats[(int)TextureFormat::DXT5] = false;
        caps.textureFormats[(int)TextureFormat::RGB24] = false;

        mrt::Ref<Texture2D> compressed = Keep(Texture2D::New(4, 4, TextureFormat::DXT5, false));
        EXPECT_EQ(Count(mrt::Format(TextureMessages::kCompressedFormatNotSupported, mrt::Str("DXT5"))->ToUtf8()), 1);
        EXPECT_NE(compressed->GetCachedPtr(), nullptr) << "decompressed, created";

        mrt::Ref<Texture2D> plain;
        // New returns normally here: the failure is only logged, so a caller has to look at the
        // cached pointer to notice it.
        EXPECT_EQ(Raised([&] { plain = Keep(Texture2D::New(4, 4, TextureFormat::RGB24, false)); }), "<none>");
        EXPECT_EQ(Count(mrt::Format(TextureMessages::kTextureFormatNotSupported, mrt::Str("RGB24"))->ToUtf8()), 1);
        EXPECT_EQ(plain->GetCachedPtr(), nullptr);
        // With no native texture behind the peer, even reading the width fails, and it fails as a
        // NullReferenceException.
        EXPECT_EQ(Raised([&] { plain->get_width(); }), "NullReferenceException:");

        // A creation the engine refuses.
        EXPECT_EQ(Raised([&] { Texture2D::New(-4, 4); }), std::string("VezozException:") + mrt::Str(TextureMessages::kCreationFailed)->ToUtf8());
        // A depth of -1 is refused by the engine, and the array class reports it with its own text
        // rather than the 2D one.
        EXPECT_EQ(Raised([&] { Texture2DArray::New(4, 4, -1, TextureFormat::RGBA32, false); }),
                  std::string("VezozException:") + mrt::Str(TextureMessages::kArrayCreationFailed)->ToUtf8());
    }

    TEST_F(TextureApi, CompressedAndCrunchFormatsAsTheTableSays)
    {
        for (int32_t f = 0; f <= 70; ++f)
        {
            // Spelled out as number ranges so the expectation is independent of the table under
            // test. For example 12 lies in the first range and is compressed, while 13 lies
            // between ranges and is not.
            const bool compressed = (f >= 10 && f <= 12) || (f >= 24 && f <= 34) || (f >= 41 && f <= 59) || f == 64 || f == 65;
            EXPECT_EQ(GraphicsFormatUtility::IsCompressedTextureFormat(static_cast<TextureFormat>(f)), compressed) << f;
            // None of the values 0 to 70 counts as a crunch format, including those that count as
            // compressed.
            EXPECT_FALSE(GraphicsFormatUtility::IsCrunchFormat(static_cast<TextureFormat>(f))) << f;
        }
    }

    TEST_F(TextureApi, CubeTexturesChooseTheirColourSpaceAsDocumented)
    {
        // One creation and the stored colour space expected from it, where 1 is sRGB and 0 is
        // linear. The factory is deferred so each texture is made inside the loop.
        struct Case
        {
            const char* what;
            std::function<mrt::Ref<Texture>()> make;
            int32_t colorSpace;
        };
        // The defaults differ by class: with no linear argument the two array types store sRGB,
        // while the cubemap and the 3D texture store linear. Changing a default in one constructor
        // should break exactly one row.
        const Case cases[] = {
            {"cubemap from a texture format", [] { return mrt::Ref<Texture>(Cubemap::New(8, TextureFormat::RGBA32, false)); }, 0},
            {"cube array without linear", [] { return mrt::Ref<Texture>(CubemapArray::New(8, 2, TextureFormat::RGBA32, false)); }, 1},
            {"cube array linear", [] { return mrt::Ref<Texture>(CubemapArray::New(8, 2, TextureFormat::RGBA32, false, true)); }, 0},
            {"2D array without linear", [] { return mrt::Ref<Texture>(Texture2DArray::New(8, 8, 2, TextureFormat::RGBA32, false)); }, 1},
            {"3D always linear", [] { return mrt::Ref<Texture>(Texture3D::New(8, 8, 8, TextureFormat::RGBA32, false)); }, 0},
        };
        for (const Case& c : cases)
        {
            mrt::Ref<Texture> texture = Keep(c.make());
            // Must hold before the next line, which dereferences the native texture.
            ASSERT_NE(texture->GetCachedPtr(), nullptr) << c.what;
            EXPECT_EQ(NativeOf<::Texture>(texture)->GetStoredColorSpace(), c.colorSpace) << c.what;
            EXPECT_TRUE(texture->get_isReadable()) << c.what;
        }
        mrt::Ref<Cubemap> cube = Keep(Cubemap::New(8, TextureFormat::RGBA32, true));
        EXPECT_EQ(NativeOf<::Cubemap>(cube)->GetDataWidth(), 8);
        EXPECT_TRUE(NativeOf<::Cubemap>(cube)->HasMipMap());
    }

    // Checks that one setter reaches the V and W axes too, and that repeating the same value
    // causes no device call.
    TEST_F(TextureApi, WrapModeSetsAllThreeAxesUnlessTheyAlreadyHoldIt)
    {
        mrt::Ref<Texture2D> texture = Keep(Texture2D::New(4, 4));
        ::Texture2D* native = NativeOf<::Texture2D>(texture);
        texture->set_wrapMode(TextureWrapMode::Clamp);
        EXPECT_EQ(texture->get_wrapMode(), TextureWrapMode::Clamp);
        // 1 is the value of TextureWrapMode::Clamp, which crosses into the engine as a plain
        // integer.
        EXPECT_EQ(native->GetSettings().m_WrapV, 1);
        EXPECT_EQ(native->GetSettings().m_WrapW, 1);
        const size_t calls = device.calls.size();
        texture->set_wrapMode(TextureWrapMode::Clamp);
        EXPECT_EQ(device.calls.size(), calls) << "nothing re-applied";
        const Vector2 texel = texture->get_texelSize();
        // The texel size is the reciprocal of the dimension: 1 / 4 = 0.25.
        EXPECT_FLOAT_EQ(texel.x, 0.25f);
    }

    // Render textures ---------------------------------------------------------------

    using RenderTextureApi = TextureApi;

    TEST_F(RenderTextureApi, DescriptorsAreCheckedBeforeTheEngine)
    {
        struct Case
        {
            int32_t samples;
            bool accepted;
        };
        // Accepted sample counts are 1, 2, 4 and 8. The refused ones cover a gap between them (3),
        // the next power of two (16) and zero.
        for (const Case c : {Case{1, true}, Case{2, true}, Case{4, true}, Case{8, true}, Case{3, false}, Case{16, false}, Case{0, false}})
        {
            RenderTextureDescriptor desc(16, 16, RenderTextureFormat::ARGB32, 0);
            desc.set_msaaSamples(c.samples);
            mrt::Ref<RenderTexture> texture;
            const std::string raised = Raised([&] { texture = Keep(RenderTexture::New(desc)); });
            // Compares two booleans, so a row fails both when a good count throws and when a bad
            // one is let through. The raised text is printed to tell which.
            EXPECT_EQ(raised == "<none>", c.accepted) << c.samples << " " << raised;
        }
        RenderTextureDescriptor empty(0, 16, RenderTextureFormat::ARGB32, 0);
        // The parameter name in the message is part of the expectation, so renaming the descriptor
        // argument changes this text.
        EXPECT_EQ(Raised([&] { RenderTexture::New(empty); }),
                  std::string("ArgumentException:") + RenderTexture::kWidthMessage + "\nParameter name: desc.width");
        EXPECT_EQ(Raised([&] { RenderTexture::GetTemporary(0, 16, 0, RenderTextureFormat::ARGB32); }).rfind("ArgumentException:", 0), 0u);

        struct Depth
        {
            int32_t set, read;
        };
        // The descriptor stores a depth class rather than the number given: 0 or less reads back
        // as 0, 8 and 16 read back as 16, and 17 and 32 read back as 24.
        for (const Depth d : {Depth{8, 16}, Depth{32, 24}, Depth{-1, 0}, Depth{0, 0}, Depth{16, 16}, Depth{17, 24}})
        {
            RenderTextureDescriptor desc(16, 16, RenderTextureFormat::ARGB32, 0);
            desc.set_depthBufferBits(d.set);
            EXPECT_EQ(desc.get_depthBufferBits(), d.read) << d.set;
        }
    }

    TEST_F(RenderTextureApi, TemporariesComeFromThePoolWithTheScriptFlags)
    {
        // Linear colour space: the pool keeps the sRGB bit it was handed.
        SetActiveColorSpaceQuery([](int* space) {
            *space = 1;
            return true;
        });
        mrt::Ref<RenderTexture> temp = RenderTexture::GetTemporary(32, 16, 24, RenderTextureFormat::RGB565);
        // Reset before the ASSERT below, which leaves the test on failure and would otherwise
        // carry the linear answer into later tests.
        SetActiveColorSpaceQuery(nullptr);
        ASSERT_TRUE(ManagedObject::op_Implicit(temp));
        const RenderTextureDesc& desc = NativeOf<::RenderTexture>(temp)->GetDesc();
        // The 24 depth bits requested arrive as depth format 2, the same value that set_depth(17)
        // yields in the setter test.
        EXPECT_EQ(desc.depthFormat, 2);
        EXPECT_EQ(desc.antiAliasing, 1);
        // Only the low byte is compared, but within it the match is exact, so an extra bit fails
        // as well as a missing one.
        EXPECT_EQ(desc.flags & 0xFFu, 0xA6u);
        EXPECT_EQ(temp->get_name()->ToUtf8().rfind("TempBuffer ", 0), 0u);
        EXPECT_NE(temp->get_name()->ToUtf8().find(" 32x16"), std::string::npos);
        RenderTexture::ReleaseTemporary(temp);

        mrt::Ref<RenderTexture> own = Keep(RenderTexture::New(16, 16, 0));
        RenderTexture::ReleaseTemporary(own);
        // Releasing null must not log this message: the single entry counted below belongs to the
        // texture made with New.
        RenderTexture::ReleaseTemporary(nullptr);
        EXPECT_EQ(Count("Attempting to release a non-temporary RenderTexture as a temporary texture."), 1);
    }

    TEST_F(RenderTextureApi, SettersLogWhatTheyRefuse)
    {
        SetActiveColorSpaceQuery([](int* space) {
            *space = 1;
            return true;
        });
        mrt::Ref<RenderTexture> texture = Keep(RenderTexture::New(64, 32, 16));
        SetActiveColorSpaceQuery(nullptr);
        ::RenderTexture* native = NativeOf<::RenderTexture>(texture);
        EXPECT_EQ(native->GetDesc().colorFormat, (int32_t)RenderTextureFormat::Default);
        EXPECT_NE(native->GetDesc().flags & 4u, 0u) << "sRGB follows the linear colour space";

        struct Depth
        {
            int32_t bits, format;
        };
        // The setter uses the same classes as the descriptor but is read here as the native
        // format: 16 gives 1, 17 is already the deeper format 2, and a negative value gives 0.
        for (const Depth d : {Depth{16, 1}, Depth{17, 2}, Depth{-5, 0}})
        {
            texture->set_depth(d.bits);
            EXPECT_EQ(native->GetDesc().depthFormat, d.format) << d.bits;
        }
        texture->set_format(static_cast<RenderTextureFormat>(29));
        EXPECT_EQ(Count("Invalid RenderTextureFormat!"), 1);

        // From here the native texture exists on the device, which is what makes the width change
        // below refused rather than applied.
        ASSERT_TRUE(texture->Create());
        texture->set_width(128);
        EXPECT_EQ(Count("Setting width of already created render texture is not supported!"), 1);
        EXPECT_EQ(texture->get_width(), 64);
        log->messages.clear();
        // Assigning the current value is accepted silently even after creation. The log is cleared
        // first so that only this call can fill it.
        texture->set_antiAliasing(native->GetDesc().antiAliasing);
        EXPECT_TRUE(log->messages.empty());

        ::RenderTexture::SetActive(native);
        // Released while still active in order to provoke the message. The active texture is
        // cleared afterwards so it does not stay set past this test.
        texture->Release();
        EXPECT_EQ(Count("Releasing render texture that is set to be RenderTexture.active!"), 1);
        ::RenderTexture::SetActive(nullptr);
    }

    TEST_F(RenderTextureApi, TheDescriptorRoundTripsThroughTheEngine)
    {
        RenderTextureDescriptor desc(48, 24, RenderTextureFormat::ARGBHalf, 24);
        desc.set_msaaSamples(4);
        desc.set_sRGB(true);
        mrt::Ref<RenderTexture> texture = Keep(RenderTexture::New(desc));
        const RenderTextureDescriptor back = texture->get_descriptor();
        EXPECT_EQ(back.get_width(), 48);
        EXPECT_EQ(back.get_height(), 24);
        EXPECT_EQ(back.get_msaaSamples(), 4);
        EXPECT_EQ(back.get_colorFormat(), RenderTextureFormat::ARGBHalf);
        EXPECT_EQ(back.get_depthBufferBits(), 24);
        // Checks that the three bits of the mask are set and ignores the rest. One of them, 4, is
        // the sRGB bit requested above.
        EXPECT_EQ(back.get_flags() & 0x86, 0x86);

        mrt::Ref<RenderTexture> copy = Keep(RenderTexture::New(texture));
        const RenderTextureDescriptor copied = copy->get_descriptor();
        // Comparing the raw bytes also covers descriptor fields that the checks above do not read
        // one by one.
        EXPECT_EQ(std::memcmp(&copied, &back, sizeof(back)), 0);
        EXPECT_EQ(Raised([&] { RenderTexture::New(mrt::Ref<RenderTexture>()); }).rfind("ArgumentNullException:", 0), 0u);
    }
}
