/*
 * Checks which colour gamut is reported as active, given the gamuts listed in the player settings
 * and a device query that the tests replace with a counting one. The fixture lists 3 before 0, so
 * the answer shows whether the preferred gamut was accepted or passed over. The query counter
 * tells a cached answer from a computed one.
 */
#include "Runtime/Misc/ColorGamut.h"

#include <gtest/gtest.h>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ColorGamutTestsFile
{

using namespace SettingsTest;

namespace
{
    // Shared with the query function, which has no access to the fixture; SetUp resets both
    // values.
    int s_WideColorQueries = 0;
    bool s_WideColor = false;
    bool CountedWideColorQuery()
    {
        ++s_WideColorQueries;
        return s_WideColor;
    }

    class ColorGamutTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The cache outlives a test, so it is cleared here and again in TearDown.
            ResetColorGamutCache();
            s_WideColorQueries = 0;
            s_WideColor = false;
            SetWideColorSurfacesQuery(&CountedWideColorQuery);
            settings = Create<PlayerSettings>();
            settings->m_ColorGamuts.clear();
            settings->m_ColorGamuts.push_back(3);
            settings->m_ColorGamuts.push_back(0);
            SetManagerInSlot(kPlayerSettingsSlot, settings);
        }
        void TearDown() override
        {
            // One test creates a time manager; another asserts that there is none.
            if (GetTimeManagerPtr() != nullptr)
                DestroyTimeManager();
            // The slot is emptied before the settings are destroyed, so it never refers to a dead
            // object.
            SetManagerInSlot(kPlayerSettingsSlot, nullptr);
            DestroySingleObject(settings);
            SetWideColorSurfacesQuery(nullptr);
            ResetColorGamutCache();
        }
        PlayerSettings* settings = nullptr;
    };
}

TEST_F(ColorGamutTest, WithoutATimeManagerTheFirstListedGamutIsReturnedUntested)
{
    ASSERT_EQ(GetTimeManagerPtr(), nullptr);
    EXPECT_EQ(GetActiveColorGamut(), 3);
    EXPECT_EQ(s_WideColorQueries, 0);
}

TEST_F(ColorGamutTest, OnceTheTimeManagerRunsTheFirstSupportedGamutIsComputedOncePerFrame)
{
    TimeManager* time = CreateTimeManager();
    time->SetFrameCount(7);
    EXPECT_EQ(GetActiveColorGamut(), 0) << "no wide-colour surfaces: (3, 0) gives 0";
    EXPECT_EQ(GetActiveColorGamut(), 0);
    EXPECT_EQ(s_WideColorQueries, 1) << "within one frame the gamut is computed at most once";

    // The next frame asks again, and a device with wide-colour surfaces shows 3.
    s_WideColor = true;
    // A new frame number is what makes the cached 0 stale; the changed device answer alone would
    // not show within frame 7.
    time->SetFrameCount(8);
    EXPECT_EQ(GetActiveColorGamut(), 3);
    EXPECT_EQ(s_WideColorQueries, 2);
}

TEST_F(ColorGamutTest, SupportAndTheFallbacks)
{
    struct Case
    {
        int32_t gamut;
        bool wideColor;
        bool supported;
    };
    // Gamut 0 needs no wide colour, 3 depends on it, and 1 and -1 are refused even with it.
    const Case cases[] = {{0, false, true}, {3, false, false}, {3, true, true}, {1, true, false}, {-1, true, false}};
    for (const Case& c : cases)
    {
        s_WideColor = c.wideColor;
        EXPECT_EQ(IsColorGamutSupported(c.gamut), c.supported) << c.gamut << " " << c.wideColor;
    }

    // Nothing supported, or no settings loaded: 0.
    s_WideColor = false;
    settings->m_ColorGamuts.clear();
    settings->m_ColorGamuts.push_back(3);
    EXPECT_EQ(FindSupportedColorGamut(), 0);
    SetManagerInSlot(kPlayerSettingsSlot, nullptr);
    EXPECT_EQ(FindSupportedColorGamut(), 0);
    CacheColorGamuts();
    EXPECT_EQ(GetActiveColorGamut(), 0) << "an empty list caches 0";
}

}  // namespace ColorGamutTestsFile
