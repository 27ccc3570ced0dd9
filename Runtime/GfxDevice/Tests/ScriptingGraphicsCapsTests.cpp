/*
 * Checks the capability queries offered to scripts against a GraphicsCaps record that the tests
 * fill by hand. ScriptingGraphicsCaps answers questions about formats and usages,
 * SystemInfoBindings those about the device as a whole, and both read the shared record behind
 * GetGraphicsCaps(). A test therefore writes its claims there first and then asks. The fixture
 * copies the record before each test and puts it back afterwards, so claims do not leak from one
 * test into the next.
 */
#include "Runtime/GfxDevice/ScriptingGraphicsCaps.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

namespace
{
    // Graphics formats of the cases below: 8 renders as render-texture format
    // 0; 200 has no render-texture equivalent.
    constexpr int32_t kRenderable = 8;
    constexpr int32_t kNoRenderTexture = 200;

    class GraphicsCapsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { saved = GetGraphicsCaps(); }
        void TearDown() override { GetGraphicsCaps() = saved; }

        // Every usage bit, render and sample as given.
        void Claim(int32_t format, bool render, bool sample)
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            // The table is indexed by format and may be shorter than needed: claiming format 200
            // takes 201 entries. It is never shrunk, so earlier claims stay.
            if ((int32_t)caps.formats.size() <= format)
                caps.formats.resize((size_t)format + 1);
            caps.formats[(size_t)format] = GraphicsFormatCaps{0xffffffffu, render, sample};
        }
        GraphicsCaps saved;
    };
}

TEST_F(GraphicsCapsTest, GraphicsFormatNoneIsSupportedForNoUsage)
{
    // Format 0 is claimed with every capability, so the refusals come from the rule for format 0
    // and not from something the device lacks.
    Claim(0, true, true);
    for (int32_t usage = -1; usage <= 40; ++usage)
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(0, usage)) << usage;
}

TEST_F(GraphicsCapsTest, UsagesAskForRenderingOrSamplingByTheirGroup)
{
    Claim(kRenderable, false, true);
    Claim(kNoRenderTexture, true, true);
    struct Case
    {
        int32_t format;
        int32_t usage;
        bool expected;
    };
    // Format 8 can be sampled but not rendered, so usages 3 and 12 fail and the others pass.
    // Format 200 claims both, yet usage 4 fails because it also needs a render-texture format,
    // which 200 does not have; usages 5 and 20 do not ask for one.
    const Case cases[] = {
        {kRenderable, 0, true},       {kRenderable, 1, true},        {kRenderable, 2, true},
        {kRenderable, 3, false},      {kRenderable, 12, false},      {kRenderable, 13, true},
        {kNoRenderTexture, 4, false}, {kNoRenderTexture, 5, true},   {kNoRenderTexture, 20, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptingGraphicsCaps::IsFormatSupported(c.format, c.usage), c.expected) << c.format << " usage " << c.usage;
    // The opposite claim for the same format: usage 7, which needs rendering, now passes, and
    // usage 0, which needs sampling, fails.
    Claim(kRenderable, true, false);
    EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(kRenderable, 7));
    EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(kRenderable, 0)) << "sampling usage of a format the device cannot sample";
    GetGraphicsCaps().formats[kRenderable].usages = 0;
    EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(kRenderable, 13)) << "no usage bit, no support";
}

TEST_F(GraphicsCapsTest, FormatQueriesMapThroughTheFormatTable)
{
    EXPECT_EQ(ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(8), 0);
    // Two graphics formats share render-texture format 0, so the mapping cannot simply be turned
    // round.
    EXPECT_EQ(ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(4), 0) << "the sRGB variant";
    EXPECT_EQ(ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(21), 28);
    EXPECT_EQ(ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(0), ScriptingGraphicsCaps::kNoRenderTextureFormat);
    EXPECT_EQ(ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(kNoRenderTexture), ScriptingGraphicsCaps::kNoRenderTextureFormat);

    EXPECT_FALSE(ScriptingGraphicsCaps::HasRenderTexture(0));
    // HasRenderTexture takes a render-texture format, while the claim is made for a graphics
    // format: the claim for 8 is what answers the question about 0.
    Claim(kRenderable, true, false);
    EXPECT_TRUE(ScriptingGraphicsCaps::HasRenderTexture(0));
    EXPECT_FALSE(ScriptingGraphicsCaps::HasRenderTexture(29));
    EXPECT_FALSE(ScriptingGraphicsCaps::HasRenderTexture(-1));

    // Five entries, so 4 is the last valid index; 5 lies just past the end and, like -1, gets
    // false.
    GetGraphicsCaps().textureFormats = {false, false, false, false, true};
    EXPECT_TRUE(ScriptingGraphicsCaps::SupportsTextureFormat(4));
    EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(3));
    EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(5));
    EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(-1));
}

TEST_F(GraphicsCapsTest, TheNullDeviceReportsZerosFalseAndNoNames)
{
    GetGraphicsCaps() = GraphicsCaps();
    // The device is already destroyed when the queries run: they read the record and need no live
    // device.
    DestroyNullGfxDevice(CreateNullGfxDevice());
    EXPECT_EQ(SystemInfoBindings::GetGraphicsMemorySize(), 0);
    // The names come back as null, not as empty string objects, so a caller has to check before
    // using one.
    EXPECT_FALSE(SystemInfoBindings::GetGraphicsDeviceName());
    EXPECT_FALSE(SystemInfoBindings::GetGraphicsDeviceVendor());
    EXPECT_FALSE(SystemInfoBindings::GetGraphicsDeviceVersion());
    EXPECT_EQ(SystemInfoBindings::GetGraphicsDeviceID(), 0);
    EXPECT_EQ(SystemInfoBindings::GetGraphicsDeviceVendorID(), 0);
    EXPECT_EQ(SystemInfoBindings::GetGraphicsShaderLevel(), 0);
    EXPECT_FALSE(SystemInfoBindings::SupportsShadows());
    EXPECT_FALSE(SystemInfoBindings::SupportsRenderToCubemap());
    EXPECT_FALSE(SystemInfoBindings::SupportsImageEffects());
    EXPECT_FALSE(SystemInfoBindings::Supports3DTextures());
    EXPECT_FALSE(SystemInfoBindings::SupportsComputeShaders());
    EXPECT_FALSE(SystemInfoBindings::SupportsInstancing());
    EXPECT_EQ(SystemInfoBindings::SupportedRenderTargetCount(), 0);
    EXPECT_EQ(SystemInfoBindings::GetNPOTSupport(), 0);
    EXPECT_EQ(SystemInfoBindings::GetMaxTextureSize(), 0);
    for (int32_t format = 0; format < 29; ++format)
        EXPECT_FALSE(SystemInfoBindings::HasRenderTextureNative(format)) << format;
}

TEST_F(GraphicsCapsTest, ADeviceRecordIsReadAsFilled)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Just below 512, so rounding to the nearest number would show up as 512.
    caps.videoMemoryMB = 511.9f;
    caps.rendererString = "Soft Renderer";
    caps.hasShadows = true;
    caps.hasRenderToCubemap = true;
    caps.hasRenderToTexture = 0;
    EXPECT_EQ(SystemInfoBindings::GetGraphicsMemorySize(), 511) << "truncated";
    EXPECT_EQ(SystemInfoBindings::GetGraphicsDeviceName()->ToUtf8(), "Soft Renderer");
    EXPECT_FALSE(SystemInfoBindings::SupportsShadows()) << "shadows need render textures too";
    // The one value changed between the two shadow checks, so it alone turns the answer from false
    // to true.
    caps.hasRenderToTexture = 1;
    EXPECT_TRUE(SystemInfoBindings::SupportsShadows());
    EXPECT_TRUE(SystemInfoBindings::SupportsImageEffects());
}
