/*
 * Checks two rules the player applies to its surfaces: load and store actions on a memoryless
 * surface turn into don't-care, and an anti-aliasing level turns into a sample count from one to
 * four. The first test feeds a render target setup through the rule twice and reads both the
 * changed actions and the captured log. The second runs a table of levels through the conversion.
 */
#include "PlatformDependent/iPhonePlayer/DisplaySurfaceRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"

namespace DisplaySurfaceRulesTestsFile
{
TEST(DisplaySurfaceRules, MemorylessSurfacesDropLoadsAndStoresAndSayItOnce)
{
    RenderSurfaceBase memoryless{}, plain{};
    // Only this surface carries the flag; the plain one in colour slot 1 shows that the rule works
    // per attachment and not on the whole setup.
    memoryless.flags = kSurfaceCreateMemoryless;
    GfxLogCapture log;
    // The setup is rebuilt in each run, so the second run has the same actions to drop and would
    // log again if messages were not limited.
    for (int run = 0; run < 2; ++run)
    {
        RenderTargetSetup setup;
        setup.color[0] = &memoryless;
        setup.color[1] = &plain;
        setup.colorCount = 2;
        setup.depth = &memoryless;
        setup.colorLoadAction[0] = kRenderBufferLoadLoad;
        setup.colorLoadAction[1] = kRenderBufferLoadLoad;
        setup.colorStoreAction[0] = kRenderBufferStoreStore;
        setup.depthLoadAction = kRenderBufferLoadClear;
        setup.depthStoreAction = kRenderBufferStoreStore;
        IosPlayerApplyMemorylessActions(setup);
        EXPECT_EQ(setup.colorLoadAction[0], kRenderBufferLoadDontCare);
        EXPECT_EQ(setup.colorStoreAction[0], kRenderBufferStoreDontCare);
        EXPECT_EQ(setup.colorLoadAction[1], kRenderBufferLoadLoad) << "a surface with memory keeps its actions";
        EXPECT_EQ(setup.depthLoadAction, kRenderBufferLoadClear) << "clear is left alone";
        EXPECT_EQ(setup.depthStoreAction, kRenderBufferStoreDontCare);
    }
    for (const char* message : {"Ignoring color surface load action as it is memoryless",
                                "Ignoring color surface store action as it is memoryless",
                                "Ignoring depth surface store action as it is memoryless"})
        EXPECT_LE(std::count(log.messages.begin(), log.messages.end(), std::string(message)), 1) << message;
    // The depth load action is a clear, which is kept, so there is nothing to ignore and nothing
    // to log.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), std::string("Ignoring depth surface load action as it is memoryless")), 0);
}

TEST(DisplaySurfaceRules, TheQualityLevelsAntiAliasingIsClampedToFourSamples)
{
    const struct
    {
        // Levels above four come down to 4, while 0 and -1 both come up to 1, since a surface has
        // at least one sample.
        int32_t antiAliasing, samples;
    } cases[] = {{8, 4}, {4, 4}, {2, 2}, {0, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(IosPlayerSamplesForAntiAliasing(c.antiAliasing), c.samples) << c.antiAliasing;
    EXPECT_EQ(IosPlayerAntiAliasingFromQuality(nullptr, 8), 4) << "without settings the default counts";
}
}
