/*
 * Calls the managed QualitySettings getters and setters and checks that they reach the native
 * settings object, the screen manager and the colour space query.
 */
#include "managed/engine/Graphics/QualitySettings.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/ColorUtility.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    // Leaves the engine's start options unchanged.
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // Counts resolution requests without carrying them out, which lets the test see whether a new
    // vSync count was applied.
    class CountingScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 320; }
        int GetHeight() const override { return 200; }
        void RequestResolution(int, int, int, int) override { ++requests; }
        int requests = 0;
    };
}

// The managed members reach the engine's quality settings through their
// registered internal calls.
TEST(ManagedQualitySettings, VSyncCountForwardsToTheCurrentLevel)
{
    ::QualitySettings* settings = CreateObjectOfType<::QualitySettings>(kMemManager);
    settings->Reset();
    SetManagerInSlot(kQualitySettingsSlot, settings);
    // The counting screen lives on this function's stack, so the former manager is saved here and
    // must be set again before the function ends.
    ScreenManager* previous = GetScreenManagerPtr();
    CountingScreen screen;
    SetScreenManager(&screen);

    EXPECT_EQ(VezozEngine::QualitySettings::get_vSyncCount(), 1);
    VezozEngine::QualitySettings::set_vSyncCount(1);
    EXPECT_EQ(screen.requests, 0) << "the same count applies nothing";
    VezozEngine::QualitySettings::set_vSyncCount(0);
    EXPECT_EQ(VezozEngine::QualitySettings::get_vSyncCount(), 0);
    EXPECT_EQ(settings->GetCurrent().vSyncCount, 0);
    EXPECT_EQ(screen.requests, 1);
    // The stored result is 0, the same as the current count, yet a second request follows. So the
    // check for an unchanged count sees the raw -2, before the clamp.
    VezozEngine::QualitySettings::set_vSyncCount(-2);
    EXPECT_EQ(VezozEngine::QualitySettings::get_vSyncCount(), 0) << "clamped back to 0, the screen asked again";
    EXPECT_EQ(screen.requests, 2);

    SetScreenManager(previous);
    DestroySingleObject(settings);
    EXPECT_EQ(VezozEngine::QualitySettings::get_vSyncCount(), 0) << "nothing loaded";
}

TEST(ManagedQualitySettings, ActiveColorSpaceIsThePlayerSettingsOne)
{
    EXPECT_EQ(VezozEngine::QualitySettings::get_activeColorSpace(), VezozEngine::ColorSpace::Uninitialized);
    // The query writes the space through its pointer and returns true; the 1 written here reads
    // back as Linear. It stays installed until replaced, so the test clears it at the end.
    SetActiveColorSpaceQuery([](int* space) {
        *space = 1;
        return true;
    });
    EXPECT_EQ(VezozEngine::QualitySettings::get_activeColorSpace(), VezozEngine::ColorSpace::Linear);
    SetActiveColorSpaceQuery(nullptr);
}
