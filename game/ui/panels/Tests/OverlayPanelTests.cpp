/*
 * Checks when an overlay appears and goes away. A show takes effect at once, while a hide is
 * carried out a few frames later and can be cancelled by a show in between; HideNow skips the
 * wait. The controller's overlayShown flag has to follow the overlay through this. The root also
 * watches how long a finger is held down, and ends an overlay that seems stuck.
 */
#include <gtest/gtest.h>

#include "game/ui/GameUiController.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

namespace OverlayPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::OverlayPanel;

    // Counts how often the message log is opened; the rest of the interface does nothing here.
    class CountingMessageLog final : public Game::IMessageLogPanel
    {
        MRT_CLASS(CountingMessageLog, Game::IMessageLogPanel)
    public:
        int shown = 0;
        void Append(const mrt::Ref<mrt::String>&) override {}
        void Show() override { ++shown; }
        void SetCounter(int32_t) override {}
        void RefreshMarkerPosition() override {}
    };

    class OverlayPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            // A static initialiser runs once in the process, so the class is added to the game's
            // assembly a single time although SetUp runs for each test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingMessageLog>("ScreenPanelTest", "CountingMessageLog");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            controller = mrt::New<Game::GameUiController>();
            overlay = NewPanel<OverlayPanel>("Overlay", false);
            // The overlay writes its shown state to this controller, where the tests read it back.
            overlay->resultController = controller;
        }
        void TearDown() override
        {
            controller = nullptr;
            PanelFixture::TearDown();
        }
        mrt::Ref<Game::GameUiController> controller;
        mrt::Ref<OverlayPanel> overlay;
    };

    TEST_F(OverlayPanelTest, ItShowsAtOnceAndStaysVisibleForTwoFramesAfterAHide)
    {
        // Shown twice but hidden once below: shows are not counted, so one hide is enough.
        overlay->SetShown(true);
        overlay->SetShown(true);
        EXPECT_TRUE(overlay->get_IsVisible());
        EXPECT_TRUE(controller->overlayShown);
        EXPECT_TRUE(controller->IsOverlayShown());

        overlay->SetShown(false);
        EXPECT_TRUE(overlay->get_IsVisible());
        // The hide was asked for before this frame. The overlay is still there after the first and
        // the second frame and is gone after the third.
        RootFrame();
        EXPECT_TRUE(overlay->get_IsVisible()) << "first frame";
        EXPECT_TRUE(overlay->IsModalShown());
        RootFrame();
        EXPECT_TRUE(overlay->get_IsVisible()) << "second frame";
        RootFrame();
        EXPECT_FALSE(overlay->get_IsVisible());
        EXPECT_FALSE(controller->overlayShown);
    }

    TEST_F(OverlayPanelTest, AShowAfterAHideRequestKeepsItShown)
    {
        overlay->SetShown(true);
        overlay->SetShown(false);
        // One frame of the pending hide passes before the new show, so there is a wait under way
        // to cancel.
        RootFrame();
        overlay->SetShown(true);
        // Four frames are one more than a hide needs, so a hide that had survived would have run
        // by now.
        for (int i = 0; i < 4; ++i)
            RootFrame();
        EXPECT_TRUE(overlay->get_IsVisible()) << "the pending hide is cancelled";
        EXPECT_TRUE(controller->overlayShown);
        overlay->SetShown(false);
        for (int i = 0; i < 3; ++i)
            RootFrame();
        EXPECT_FALSE(overlay->get_IsVisible()) << "the latest hide still runs";
    }

    TEST_F(OverlayPanelTest, TheWatchdogHidesAnOverlayHeldDownForMoreThanFourSecondsAndShowsTheMessageLog)
    {
        auto log = mrt::New<CountingMessageLog>();
        host->Register(log, mrt::TypeOf<Game::IMessageLogPanel>::Get());
        host->Register(overlay, mrt::TypeOf<OverlayPanel>::Get());
        Game::ScreenServices::RegisterAnswers(*root);
        root->isInitialised = true;
        // The root sums up the held time, so the sum starts from a known zero.
        root->holdSeconds = 0;
        overlay->SetShown(true);

        // 3.5 s, a frame without a finger, then 4 s: the sum restarts and
        // must exceed 4 s.
        for (int i = 0; i < 7; ++i)
            RootFrame(1, 0.5f);
        // Without this frame the 3.5 s before it would count towards the 4 s after it, and the
        // watchdog would act too early.
        RootFrame(0, 0.5f);
        // Eight frames of 0.5 s add up to exactly 4.0 s, which is the limit but not above it, so
        // nothing may happen yet.
        for (int i = 0; i < 8; ++i)
            RootFrame(1, 0.5f);
        EXPECT_EQ(log->shown, 0);
        // The ninth frame brings the sum to 4.5 s, the first value over the limit.
        RootFrame(1, 0.5f);
        // At least one, because the log may be opened again while the finger stays down.
        EXPECT_GE(log->shown, 1);
        // Held on, the hide is not put off.
        for (int i = 0; i < 3; ++i)
            RootFrame(1, 0.5f);
        // Three frames are what an ordinary hide takes. Had the frames with the finger down
        // started the wait again, the overlay would still show.
        EXPECT_FALSE(overlay->get_IsVisible());
        EXPECT_FALSE(controller->overlayShown);
    }

    TEST_F(OverlayPanelTest, TheOverlayCountsAsModalWhileItShows)
    {
        host->Register(overlay, mrt::TypeOf<OverlayPanel>::Get());
        EXPECT_TRUE(root->NoModalOpen());
        overlay->SetShown(true);
        EXPECT_FALSE(root->NoModalOpen());
        EXPECT_FALSE(root->IsBlockingPanelShown()) << "the overlay does not hold up the notifications";
        // No frame runs before the next check, so HideNow has to work at once, unlike
        // SetShown(false).
        overlay->HideNow();
        EXPECT_TRUE(root->NoModalOpen());
    }
}
