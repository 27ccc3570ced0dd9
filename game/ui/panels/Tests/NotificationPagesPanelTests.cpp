/*
 * Drives the panel that shows notifications page by page, with a typewriter for the words, a
 * counter and a mark for a finished page. A test opens it with ShowPages, or with ShowDelayed
 * while another dialog is up, then alternates Tick or FinishPage with OnTap until the last page
 * closes it. The director's pause flag, the root's frame rate mode and a count of the Closed event
 * show what an opening and a closing do to the rest of the game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/messages/Notification.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/common-framework/Core/CommonUtils.h"

namespace NotificationPagesPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::Notification;
    using Game::NotificationPagesPanel;

    class NotificationPagesPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // The world comes after the base fixture, so the root is fetched again once it exists
            // and is then given the fixture's panel host.
            world = std::make_unique<DirectorTest::DirectorWorld>();
            root = Game::AppRoot::Get();
            root->Panels = host;
            pages = NewPanel<NotificationPagesPanel>("Pages", false);
            const mrt::Ref<VE::GameObject> go = pages->get_gameObject();
            // Set while the panel's object is still inactive; the object is switched on after the
            // last reference is in place.
            pages->runningGame = world->director;
            pages->appRoot = root;
            pages->titleText = UiObject("Title", go)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> body = UiObject("Body", go);
            pages->bodyText = body->AddComponent<MTX_CanvasText>();
            pages->typewriter = body->AddComponent<Game::TypewriterText>();
            pages->typewriter->canvasText = mrt::As<MTX_CanvasText>(pages->bodyText);
            pages->pageCounterText = UiObject("Counter", go)->AddComponent<MTX_CanvasText>();
            pages->doneIndicator = UiObject("Done", go)->AddComponent<VUI::Image>();
            const mrt::Ref<VE::GameObject> button = ButtonObject("Continue");
            button->get_transform()->SetParent(go->get_transform(), false);
            pages->continueButton = button->AddComponent<Game::ButtonWidget>();
            go->SetActive(true);
            host->Register(pages, mrt::TypeOf<NotificationPagesPanel>::Get());
            // Counts the closings. It also means that the panel has a handler, which the test of
            // the warning has to remove first.
            pages->Closed.Add(mrt::Action<>::FromCallable([this] { ++closed; }));
        }
        void TearDown() override
        {
            // Taken down in the reverse order of SetUp: the panel goes before the director it
            // points to, and the base fixture last.
            pages = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // Titles count from 1, so Pages(3) gives "Page 1" to "Page 3"; a count of 0 gives an empty
        // list.
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> Pages(int count)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<Notification>>>();
            for (int i = 0; i < count; ++i)
                list->Add(mrt::New<Notification>(mrt::Str(("Page " + std::to_string(i + 1)).c_str()), mrt::Str("Some words to read.")));
            return list;
        }
        // Real time and the root's frame together.
        void Tick(float dt = 0.1f)
        {
            // Both clocks move by the same dt. The 0 passed to the root means that no finger is
            // down in that frame.
            TimedFrame(dt);
            RootFrame(0, dt);
        }
        void FinishPage()
        {
            // Three ticks of 0.1 s let the typing of the page start before Finish ends it.
            for (int i = 0; i < 3; ++i)
                Tick();
            pages->typewriter->Finish();
        }
        std::string Counter() const { return mrt::ToUtf8(pages->pageCounterText->get_Text()); }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<NotificationPagesPanel> pages;
        int closed = 0;
    };

    // A tap has two meanings: while the words are still typing it makes them faster, and once they
    // are done it goes on, which closes the panel when there is no further page.
    TEST_F(NotificationPagesPanelTest, OnePageHasNoCounterAndATapSpeedsTheTypingThenCloses)
    {
        EXPECT_FALSE(pages->get_IsVisible()) << "hidden until pages are shown";
        pages->ShowPages(Pages(1));
        EXPECT_TRUE(pages->get_IsVisible());
        EXPECT_FALSE(pages->pageCounterText->get_enabled());
        EXPECT_TRUE(world->director->IsPausedByInterface);
        for (int i = 0; i < 3; ++i)
            Tick();
        // The typing is under way after 0.3 s but not finished, so this tap may only change the
        // speed.
        pages->OnTap();
        EXPECT_TRUE(pages->get_IsVisible()) << "the first tap hurries the typing";
        EXPECT_FLOAT_EQ(pages->typewriter->get_SecondsPerChar(), pages->typewriter->fastSecondsPerChar);
        pages->typewriter->Finish();
        EXPECT_TRUE(pages->doneIndicator->get_enabled());
        pages->OnTap();
        EXPECT_FALSE(pages->get_IsVisible());
        EXPECT_FALSE(world->director->IsPausedByInterface);
        // Two taps but a single closing: the first one must not have raised the event.
        EXPECT_EQ(closed, 1);
    }

    TEST_F(NotificationPagesPanelTest, ThreePagesCountOneTwoThreeAndTheLastClosesOnTap)
    {
        pages->ShowPages(Pages(3));
        for (const char* expected : {"1 / 3", "2 / 3", "3 / 3"})
        {
            // Read without a tick since the show or the last tap, so the counter has to change at
            // once. A tap that failed to turn the page would leave "1 / 3" for the second round.
            EXPECT_EQ(Counter(), expected);
            EXPECT_TRUE(pages->pageCounterText->get_enabled());
            FinishPage();
            pages->OnTap();
        }
        EXPECT_FALSE(pages->get_IsVisible());
        EXPECT_EQ(closed, 1);
    }

    TEST_F(NotificationPagesPanelTest, PagesOpenedWhileDialogPausedLeaveTheGamePausedAndTheFrameRateAsFound)
    {
        root->SetFrameRateMode(1);
        // The game is paused before the pages open, so closing them must leave that pause in place
        // instead of lifting it.
        world->director->PauseGame(true);
        pages->ShowPages(Pages(2));
        EXPECT_EQ(root->FrameRateMode, 0);
        // Pressed on the first of two pages, with no typing finished.
        PressBack(*pages);
        EXPECT_FALSE(pages->get_IsVisible()) << "the back key closes at any page";
        EXPECT_TRUE(world->director->IsPausedByInterface);
        EXPECT_EQ(root->FrameRateMode, 1);
        // Closing brought the mode back to 1, and TearDown here does not reset it, so the test
        // does.
        root->SetFrameRateMode(0);
    }

    TEST_F(NotificationPagesPanelTest, ADelayedOpeningWaitsForTheNotificationDialogToClose)
    {
        // The dialog is inactive while its root and references are set, and then wakes with them
        // in place.
        const mrt::Ref<VE::GameObject> dialogObject = UiObject("Dialog");
        dialogObject->SetActive(false);
        const mrt::Ref<Game::NotificationDialog> dialog = dialogObject->AddComponent<Game::NotificationDialog>();
        dialog->appRoot = root;
        dialog->root = UiObject("DialogRoot", dialogObject);
        dialogObject->SetActive(true);
        host->Register(dialog, mrt::TypeOf<Game::NotificationDialog>::Get());
        // Shown without a notification: for the waiting pages it only matters that the dialog is
        // up.
        dialog->SetShown(true);

        pages->ShowDelayed(Pages(1));
        EXPECT_TRUE(pages->get_IsPending());
        EXPECT_TRUE(pages->IsBlockingShown()) << "the side bar waits for a pending opening";
        // Ten ticks make a full second, so a delay that simply ran out would have opened the pages
        // by now.
        for (int i = 0; i < 10; ++i)
            Tick();
        EXPECT_TRUE(pages->get_IsPending());
        EXPECT_FALSE(pages->get_IsVisible());
        dialog->SetShown(false);
        // The pages get two ticks to notice that the dialog has gone and to open.
        Tick();
        Tick();
        EXPECT_FALSE(pages->get_IsPending());
        EXPECT_TRUE(pages->get_IsVisible());
    }

    TEST_F(NotificationPagesPanelTest, ClosingWithoutHandlersWarnsOnce)
    {
        // Removes the counter added in SetUp; with it in place the event would have a handler and
        // nothing would be logged.
        pages->Closed.Clear();
        pages->ShowPages(Pages(1));
        pages->Close();
        EXPECT_EQ(EngineWarnings(TallowinCommonCore::CommonUtils::kNullActionWarning), 1);
    }
}
