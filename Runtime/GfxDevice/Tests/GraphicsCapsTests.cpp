/*
 * Checks the rules that GraphicsCaps and its helper functions apply to a capability record: format
 * support with and without fallbacks, the depth format choice, the GPU support message and the
 * deferred path flags. The fixture installs a small fallback function before each test and removes
 * it afterwards, so the chain tests run on a known table. The later tests walk tables of cases,
 * and each case fills a record of its own so that no bit or flag carries over to the next.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
    // A small fallback table standing in for the format table: 10 → 11 → 12,
    // and a loop 20 → 21 → 22 → 20.
    int32_t TestFallback(int32_t format)
    {
        // A format without an entry returns itself, which is how a chain ends: 10 leads to 11,
        // then 12, and 12 gives 12 again.
        switch (format)
        {
            case 10: return 11;
            case 11: return 12;
            case 20: return 21;
            case 21: return 22;
            case 22: return 20;
            default: return format;
        }
    }

    class GraphicsCapsRules : public ::testing::Test
    {
    protected:
        // The fallback function is set outside the caps record, so it would outlive the test if
        // TearDown did not reset it.
        void SetUp() override { SetGraphicsFormatFallbackFunction(&TestFallback); }
        void TearDown() override { SetGraphicsFormatFallbackFunction(nullptr); }
        GraphicsCaps caps;
    };

    // A usage is a bit index, not a mask. The default 0x112 has bits 1, 4 and 8 set, so bit 3
    // stays off until a test adds kFormatUsageRenderBit.
    constexpr int32_t kUsageRender = 3;
}

TEST_F(GraphicsCapsRules, TheRecordStartsWithItsDefaults)
{
    EXPECT_EQ(caps.formatUsage[0], 0x112u);
    EXPECT_EQ(caps.formatUsage[146], 0x112u);
    EXPECT_EQ(caps.formatUsage[142], 0xFFFFFFFFu);
    EXPECT_EQ(caps.formatUsage[143], 0xFFFFFFFFu);
    EXPECT_EQ(caps.defaultFormats[1], 8);
    EXPECT_EQ(caps.defaultFormats[2], 48);
    EXPECT_EQ(caps.activeTier, 2);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.shaderCaps, 1u);
}

TEST_F(GraphicsCapsRules, AFallbackChainCountsOnlyWhenAskedFor)
{
    // Only the end of the chain can render, so a positive answer for 10 must come from two
    // fallback steps.
    caps.formatUsage[12] |= kFormatUsageRenderBit;
    EXPECT_FALSE(caps.IsFormatSupported(10, kUsageRender, 0));
    EXPECT_TRUE(caps.IsFormatSupported(10, kUsageRender, 1));
    // Mode 2 does not accept the format that mode 1 reaches through the chain.
    EXPECT_FALSE(caps.IsFormatSupported(10, kUsageRender, 2));
    EXPECT_EQ(caps.FindSupportedFallbackFormat(10, kUsageRender), 12);
    EXPECT_EQ(caps.FindSupportedFallbackFormat(12, kUsageRender), 12) << "the chain starts with the format";
    EXPECT_TRUE(caps.IsFormatSupported(12, kUsageRender, 0));
    EXPECT_TRUE(caps.IsFormatSupported(10, 1, 0)) << "bit 1 is every format's default";
}

TEST_F(GraphicsCapsRules, ALoopingChainEndsWithNone)
{
    // None of 20, 21 and 22 has the render bit, so the search must notice the loop by itself and
    // stop with 0.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(20, kUsageRender), 0);
    EXPECT_EQ(caps.FindSupportedFallbackFormat(21, kUsageRender), 0);
    EXPECT_FALSE(caps.IsFormatSupported(20, kUsageRender, 1));
    // Entry 0 does have bit 1 by default, so the usage bits alone do not make format 0 a valid
    // answer.
    EXPECT_EQ(caps.FindSupportedFallbackFormat(0, 1), 0) << "format 0 is none";
    EXPECT_EQ(caps.FindSupportedFallbackFormat(30, kUsageRender), 0) << "a format that falls back to itself";
}

TEST_F(GraphicsCapsRules, DepthKindsTakeTheFirstFormatThatRenders)
{
    struct Case
    {
        int32_t kind;
        int32_t renders;  // formats with the render bit, 0 for none
        int32_t expected;
    };
    // Kind 1 accepts 90, 92 or 94, while kind 2 passes over 90: with only 90 rendering it still
    // gives 94. Both give 94 when nothing renders, and kind 0 gives 0 even though 90 renders.
    const Case cases[] = {
        {0, 90, 0}, {1, 90, 90}, {1, 92, 92}, {1, 94, 94}, {1, 0, 94},
        {2, 92, 92}, {2, 94, 94}, {2, 90, 94}, {2, 0, 94},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps fresh;
        if (c.renders != 0)
            fresh.formatUsage[c.renders] |= kFormatUsageRenderBit;
        EXPECT_EQ(GetDepthStencilFormatForBits(fresh, c.kind), c.expected) << "kind " << c.kind << " rendering " << c.renders;
    }
}

TEST_F(GraphicsCapsRules, GpuSupportFollowsTheOpenGLESRecord)
{
    struct Case
    {
        int32_t renderer;
        int32_t level;
        int32_t major;
        int32_t minor;
        bool linear;
        bool srgb;
        const char* expected;
    };
    // An empty message means supported. Version 0.0 gets the general message instead of the one
    // with numbers, and level 3 turns 3.0 away because it needs 3.1. The linear check shows on a
    // version that passes, and the null renderer skips it.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 2, 0, 0, false, true, "Your GPU (Soft Renderer) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 3, 0, false, true, ""},
        {kGfxRendererOpenGLES3x, 2, 2, 9, false, true,
         "OpenGL ES 3.0 is required. Your GPU (Soft Renderer) or OpenGL ES drivers only supports OpenGL 2.9"},
        {kGfxRendererOpenGLES3x, 3, 3, 0, false, true,
         "OpenGL ES 3.1 is required. Your GPU (Soft Renderer) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 2, false, true, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9, false, true,
         "OpenGL ES 2.0 is required. Your GPU (Soft Renderer) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES20, 1, 2, 0, false, true, ""},
        {kGfxRendererOpenGLES3x, 2, 3, 0, true, false, "Your GPU (Soft Renderer) or driver doesn't support linear rendering"},
        {kGfxRendererNull, 0, 0, 0, true, false, ""},
        {kGfxRendererMetal, 0, 0, 0, false, false, ""},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps filled;
        filled.rendererString = "Soft Renderer";
        filled.hasSRGBReadWrite = c.srgb;
        filled.gles.glesLevel = c.level;
        filled.gles.glesMajorVersion = c.major;
        filled.gles.glesMinorVersion = c.minor;
        const core::string message = CheckGpuSupported(filled, c.renderer, c.linear);
        EXPECT_EQ(std::string(message.c_str()), c.expected)
            << "renderer " << c.renderer << " level " << c.level << " version " << c.major << "." << c.minor;
    }
}

TEST_F(GraphicsCapsRules, DeferredPathsNeedMemoryAndTargets)
{
    struct Case
    {
        int32_t memoryMB;
        int32_t maxMRTs;
        bool shaderBit;
        bool renders144;
        bool lighting;
        bool shading;
    };
    // The memory limit lies between 449 and 450 MB, but 0 MB passes. Three targets cost only
    // deferred shading; losing the shader bit or the render bit of format 144 costs both paths.
    const Case cases[] = {
        {449, 4, true, true, false, false},
        {450, 4, true, true, true, true},
        {0, 4, true, true, true, true},
        {2048, 3, true, true, true, false},
        {2048, 4, false, true, false, false},
        {2048, 4, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps filled;
        filled.maxMRTs = c.maxMRTs;
        filled.shaderCaps = c.shaderBit ? 0x81u : 1u;
        if (c.renders144)
            filled.formatUsage[144] |= kFormatUsageRenderBit;
        // Starts as the opposite of the expected value, so the case passes only if the call below
        // really writes the flag, both to true and to false.
        filled.hasDeferredLighting = !c.lighting;
        FinishGraphicsCapsInit(filled, kGfxRendererOpenGLES3x, c.memoryMB);
        EXPECT_EQ(filled.hasDeferredLighting, c.lighting) << c.memoryMB << " MB";
        EXPECT_EQ(filled.hasDeferredShading, c.shading) << c.memoryMB << " MB, " << c.maxMRTs << " targets";
    }

    GraphicsCaps metal;
    metal.maxMRTs = 8;
    metal.shaderCaps = 0x80u;
    metal.formatUsage[144] |= kFormatUsageRenderBit;
    FinishGraphicsCapsInit(metal, kGfxRendererMetal, 0);
    EXPECT_TRUE(metal.hasDeferredLighting);
    EXPECT_FALSE(metal.hasDeferredShading) << "Metal also needs its feature set";
    metal.metal.hasDeferredShadingFeatureSet = true;
    // Runs again on the same record: the flags are worked out afresh from the fields, so the
    // shading flag can turn from false to true.
    FinishGraphicsCapsInit(metal, kGfxRendererMetal, 0);
    EXPECT_TRUE(metal.hasDeferredShading);
}
