/*
 * Runs the splash screen against a clock that moves only when a test says so, and checks its
 * states, logo timing, background and device frames. The fixture plugs its own clock, settings and
 * engine logo loader into the static EngineSplashScreen, resets it, and unplugs everything
 * afterwards. States run from 0 (not started) through 1 (showing) and 2 (fading) to 3 (finished).
 * Each update compares the clock with the start, so the order of clock steps, pauses and updates
 * is part of each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace SplashScreenTestsFile
{

double s_Now = 0.0;
double SteppedClock() { return s_Now; }
Sprite* s_EngineLogo = nullptr;
Sprite* EngineLogo() { return s_EngineLogo; }

class SplashScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock starts at 100 and not at 0, so code that took the absolute time for the
        // elapsed time would fail the checks.
        s_Now = 100.0;
        s_EngineLogo = nullptr;
        settings.m_SplashScreenAnimation = 0;
        EngineSplashScreen::SetClock(&SteppedClock);
        // EngineSplashScreen works on the fixture's own settings object, so a test can change a
        // field at any moment, and TearDown must detach it before the fixture goes.
        EngineSplashScreen::UseSettings(&settings);
        EngineSplashScreen::SetEngineLogoLoader(&EngineLogo);
        EngineSplashScreen::Reset();
    }
    // Resets and detaches the splash first and only then destroys the sprites and textures it may
    // have been using.
    void TearDown() override
    {
        EngineSplashScreen::Reset();
        EngineSplashScreen::SetClock(nullptr);
        EngineSplashScreen::UseSettings(nullptr);
        EngineSplashScreen::SetEngineLogoLoader(nullptr);
        for (Object* object : made)
            DestroySingleObject(object);
    }
    // Until a test calls this, the loader returns null and the splash has no engine logo.
    Sprite* NewEngineLogo()
    {
        s_EngineLogo = CreateObjectOfType<Sprite>();
        made.push_back(s_EngineLogo);
        return s_EngineLogo;
    }
    InstanceID NewTexture()
    {
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        made.push_back(texture);
        return texture->GetInstanceID();
    }
    // Sets only a duration; the timing under test does not need a picture in the logo.
    void AddLogo(float duration)
    {
        SplashScreenLogo logo;
        logo.duration = duration;
        settings.m_SplashScreenLogos.push_back(logo);
    }
    // Steps the clock to t seconds after the start and updates.
    void At(double t)
    {
        s_Now = 100.0 + t;
        EngineSplashScreen::Update();
    }

    PlayerSplashSettings settings{nullptr};
    std::vector<Object*> made;
};

TEST_F(SplashScreen, LogosShowAtLeastTwoSecondsEachThenTheSplashFadesForHalfASecond)
{
    NewEngineLogo();
    settings.m_ShowVezozSplashLogo = false;
    AddLogo(0.5f);
    AddLogo(3.0f);
    EXPECT_FALSE(EngineSplashScreen::IsFinished()) << "the splash is on";
    At(0);
    EXPECT_EQ(EngineSplashScreen::GetTotalLogoTime(), 5.0);
    EXPECT_FALSE(EngineSplashScreen::HasSeparateEngineLogo());
    // The 0.5 s logo is raised to the minimum of 2 and the second keeps its 3, so the logos change
    // at 2.0 and end at 5.0, and the fade ends at 5.5. A limit belongs to the next step, and the
    // index stays at 2, one past the last logo.
    const struct { double t; int32_t state; int32_t logo; } steps[] = {
        {1.99, 1, 0}, {2.0, 1, 1}, {4.99, 1, 1}, {5.0, 2, 2}, {5.49, 2, 2}, {5.5, 3, 2},
    };
    for (const auto& step : steps)
    {
        At(step.t);
        EXPECT_EQ(EngineSplashScreen::GetState(), step.state) << step.t;
        EXPECT_EQ(EngineSplashScreen::GetLogoIndex(), step.logo) << step.t;
        EXPECT_EQ(EngineSplashScreen::IsFadingOut(), step.state >= 2) << step.t;
    }
    EXPECT_TRUE(EngineSplashScreen::IsFinished());
}

TEST_F(SplashScreen, WithoutLogosTheEngineLogoShowsAloneForTwoSecondsInTheLogoStyleColour)
{
    NewEngineLogo();
    for (int32_t style : {1, 0})
    {
        // Starts the splash anew for the second style, as the first pass has left it finished at
        // 2.5 s.
        EngineSplashScreen::Reset();
        settings.m_SplashScreenLogoStyle = style;
        At(0);
        EXPECT_EQ(EngineSplashScreen::GetState(), 1);
        EXPECT_EQ(EngineSplashScreen::GetStepDuration(), 2.0);
        EXPECT_EQ(EngineSplashScreen::GetTotalLogoTime(), 2.0);
        EXPECT_FALSE(EngineSplashScreen::HasSeparateEngineLogo()) << "the engine logo is the logo";
        EXPECT_EQ(EngineSplashScreen::GetCurrentLogoColor(), style == 1 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1));
        At(1.99);
        EXPECT_EQ(EngineSplashScreen::GetState(), 1);
        At(2.0);
        EXPECT_EQ(EngineSplashScreen::GetState(), 2);
        At(2.49);
        EXPECT_EQ(EngineSplashScreen::GetState(), 2);
        At(2.5);
        EXPECT_EQ(EngineSplashScreen::GetState(), 3);
    }
}

TEST_F(SplashScreen, APauseInTheMiddleOfALogoLeavesItsRemainingTimeUnchanged)
{
    NewEngineLogo();
    AddLogo(3.0f);
    AddLogo(3.0f);
    At(0);
    EXPECT_TRUE(EngineSplashScreen::HasSeparateEngineLogo());
    At(1.0);
    EngineSplashScreen::SetPaused(true);
    At(6.0);
    EXPECT_EQ(EngineSplashScreen::GetLogoIndex(), 0) << "the clock stands while paused";
    // Moves the clock without an update, so ending the pause must itself account for the time
    // since 1.0. The pause lasts 10 s, and the first logo, due to end at 3, ends at 13.
    s_Now = 111.0;
    EngineSplashScreen::SetPaused(false);
    At(12.99);
    EXPECT_EQ(EngineSplashScreen::GetLogoIndex(), 0);
    At(13.0);
    EXPECT_EQ(EngineSplashScreen::GetLogoIndex(), 1) << "two seconds were left after the pause";
}

TEST_F(SplashScreen, TheBackgroundPictureNeedsALandscapePictureAndPortraitServesTallScreens)
{
    // The id 0 stands for no picture. A portrait picture alone is not used even on a tall screen,
    // a missing portrait falls back to the landscape one, and a square screen counts as landscape.
    const InstanceID landscape = NewTexture(), portrait = NewTexture();
    const struct { InstanceID landscape, portrait; int32_t w, h; InstanceID shown; } cases[] = {
        {0, portrait, 100, 200, 0},
        {0, portrait, 200, 100, 0},
        {landscape, 0, 100, 200, landscape},
        {landscape, portrait, 100, 200, portrait},
        {landscape, portrait, 200, 100, landscape},
        {landscape, portrait, 100, 100, landscape},
    };
    for (const auto& c : cases)
    {
        settings.m_SplashScreenBackgroundLandscape.SetInstanceID(c.landscape);
        settings.m_SplashScreenBackgroundPortrait.SetInstanceID(c.portrait);
        Texture2D* shown = EngineSplashScreen::GetBackgroundPicture(c.w, c.h);
        EXPECT_EQ(shown != nullptr ? shown->GetInstanceID() : 0, c.shown) << c.landscape << " " << c.portrait << " " << c.w;
        EXPECT_EQ(EngineSplashScreen::GetBackgroundColor(c.w, c.h) == ColorRGBAf(1, 1, 1, 1), c.shown != 0)
            << "a picture is drawn in white";
    }
}

TEST_F(SplashScreen, TheBackgroundColourIsPulledTowardsMidGreyByTheOverlayOpacity)
{
    // With dark logos at opacity 0.5 each channel moves a quarter of the way to 1, so 0.2 becomes
    // 0.2 + 0.8 x 0.25 = 0.4. A colour whose brightest channel is 0.4 under light logos, or whose
    // darkest is 0.6 under dark ones, stays as it is. The stored alpha of 0.3 is replaced by 1.
    const struct { int32_t style; ColorRGBAf stored; float opacity; ColorRGBAf expected; } cases[] = {
        // Light logos darken a bright background: m = 1, k = 0.5.
        {1, ColorRGBAf(1.0f, 0.5f, 0.0f, 0.3f), 1.0f, ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f)},
        {1, ColorRGBAf(0.4f, 0.2f, 0.1f, 1.0f), 1.0f, ColorRGBAf(0.4f, 0.2f, 0.1f, 1.0f)},
        // Dark logos lighten a dark background: m = 0, k = 0.5 x 0.5.
        {0, ColorRGBAf(0.0f, 1.0f, 0.2f, 1.0f), 0.5f, ColorRGBAf(0.25f, 1.0f, 0.4f, 1.0f)},
        {0, ColorRGBAf(0.6f, 0.7f, 0.8f, 1.0f), 1.0f, ColorRGBAf(0.6f, 0.7f, 0.8f, 1.0f)},
    };
    for (const auto& c : cases)
    {
        settings.m_SplashScreenLogoStyle = c.style;
        settings.m_SplashScreenBackgroundColor = c.stored;
        settings.m_SplashScreenOverlayOpacity = c.opacity;
        const ColorRGBAf got = EngineSplashScreen::GetBackgroundColor(64, 64);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
        EXPECT_EQ(got.a, 1.0f);
    }
}

TEST_F(SplashScreen, TheBackgroundUVsKeepTheirCentreAndFitTheScreenAspect)
{
    // The stored rectangle covers the whole picture, so the offsets follow from the lost part:
    // when a side shrinks to 0.5, half of the rest, 0.25, goes to either end.
    settings.m_SplashScreenBackgroundLandscapeAspect = 2.0f;
    settings.m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    // A 400 x 100 screen is wider than 2:1: the height shrinks to a half.
    EXPECT_EQ(EngineSplashScreen::GetBackgroundUVs(400, 100), Rectf(0.0f, 0.25f, 1.0f, 0.5f));
    // A 100 x 100 screen is narrower: the width shrinks to a half.
    EXPECT_EQ(EngineSplashScreen::GetBackgroundUVs(100, 100), Rectf(0.25f, 0.0f, 0.5f, 1.0f));
}

std::vector<int32_t> s_Heard;
void Hear(int32_t state, void*) { s_Heard.push_back(state); }
// Adds 100 so that its entries differ from those of Hear, then removes itself by the same function
// and user pair it was added with, while the listeners are being called.
void HearOnceThenLeave(int32_t state, void* user)
{
    s_Heard.push_back(100 + state);
    EngineSplashScreen::RemoveStateListener(&HearOnceThenLeave, user);
}

TEST_F(SplashScreen, ListenersHearEveryStateChangeAndMayLeaveDuringTheCall)
{
    // The list outlives a single test, so it starts empty here.
    s_Heard.clear();
    EngineSplashScreen::AddStateListener(&HearOnceThenLeave, nullptr);
    EngineSplashScreen::AddStateListener(&Hear, nullptr);
    At(0);
    // A second update at the same time changes no state and must add no entry.
    At(0.0);
    At(0.5);
    At(1.0);
    EXPECT_EQ(s_Heard, (std::vector<int32_t>{101, 1, 2, 3})) << "no engine logo: only the background, then the fade";
}

TEST_F(SplashScreen, SwitchedOffTheSplashIsFinishedBeforeItStarts)
{
    settings.m_ShowVezozSplashScreen = false;
    // No update has run, so the state is still 0 although the splash already counts as finished.
    EXPECT_FALSE(EngineSplashScreen::IsEnabled());
    EXPECT_TRUE(EngineSplashScreen::IsFinished());
    EXPECT_EQ(EngineSplashScreen::GetState(), 0);
}

class ClearProbeDevice : public MeshTestDevice
{
public:
    // Still passes the call on, so that the base device's own record of calls stays complete.
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        MeshTestDevice::Clear(flags, color, depth, stencil);
        clears.push_back(color);
    }
    std::vector<ColorRGBAf> clears;
};

class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 32; }
};

TEST_F(SplashScreen, FramesClearToTheBackgroundOnlyBeforeTheFadeAndEachOpensAndClosesItsDeviceFrame)
{
    ClearProbeDevice device;
    GfxDevice* previousDevice = SetGfxDevice(&device);
    FixedScreen screen;
    ScreenManager* previousScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    NewEngineLogo();
    settings.m_SplashScreenBackgroundColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    // The count of clears grows over the whole run, while the call list is emptied for each frame.
    // The frame at 2.7 s, which reaches state 3, is still drawn; only the one after it draws
    // nothing.
    const struct { double t; int32_t state; size_t clears; bool drawn; } frames[] = {
        {0.0, 1, 1, true}, {1.0, 1, 2, true}, {2.1, 2, 2, true}, {2.7, 3, 2, true}, {3.0, 3, 2, false},
    };
    for (const auto& f : frames)
    {
        s_Now = 100.0 + f.t;
        device.calls.clear();
        // Render moves the state by itself: the loop sets the clock and never calls Update.
        EngineSplashScreen::Render();
        EXPECT_EQ(EngineSplashScreen::GetState(), f.state) << f.t;
        EXPECT_EQ(device.clears.size(), f.clears) << f.t;
        const std::vector<std::string> names = device.Names();
        EXPECT_EQ(std::find(names.begin(), names.end(), "BeginFrame") != names.end(), f.drawn) << f.t;
        EXPECT_EQ(!names.empty() && names.back() == "EndFrame", f.drawn) << f.t;
        EXPECT_FALSE(device.GetInsideFrameFlag()) << f.t;
    }
    EXPECT_EQ(device.clears[0], settings.m_SplashScreenBackgroundColor);
    // The screen and the device are locals of this test, so the globals must point back to the
    // previous ones before it returns.
    SetScreenManager(previousScreen);
    SetGfxDevice(previousDevice);
}

}  // namespace SplashScreenTestsFile
