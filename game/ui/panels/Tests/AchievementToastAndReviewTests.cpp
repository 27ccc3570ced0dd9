// The achievement toast on real time and the review reveal on scaled frame
// time: queue order, pause independence, speed-ups, the rating step and the
// continue button.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/AchievementIdTable.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/panels/AchievementToastPanel.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/panels/ReviewRevealPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/ReviewWidgets.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"

namespace
{
    using namespace ScreenPanelTest;
    using Game::AchievementEntry;
    using Game::AchievementToastPanel;
    using Game::ReviewRevealPanel;

    // Wires a bare toast panel and drives it through engine frames of chosen length, so the tests
    // read the panel's own timing instead of calling its update by hand.
    class ToastTest : public PanelFixture
    {
    protected:
        mrt::Ref<AchievementToastPanel> MakeToast()
        {
            // Built inactive and switched on only after the card and the hidden anchor are
            // assigned, so whatever the panel does on waking already finds them.
            auto panel = NewPanel<AchievementToastPanel>("Toast", false);
            auto toast = UiObject("Card", panel->get_gameObject());
            panel->toast = toast->template GetComponent<VE::RectTransform>();
            // The card's place on show is y 0 and the hidden anchor lies at y 200. The two differ
            // in y alone, which lets the slide test read progress from one number.
            panel->toast->set_anchoredPosition(VE::Vector2(0, 0));
            panel->hiddenAnchor = UiObject("Hidden", panel->get_gameObject())->template GetComponent<VE::RectTransform>();
            panel->hiddenAnchor->set_anchoredPosition(VE::Vector2(0, 200));
            panel->get_gameObject()->SetActive(true);
            return panel;
        }
        static mrt::Ref<AchievementEntry> Entry(const char* id)
        {
            // Only the icon id is set. An entry built this way keeps its id as given when it is
            // queued, unlike an Achievement, whose id gets a prefix.
            auto e = mrt::New<AchievementEntry>();
            e->iconId = mrt::Str(id);
            return e;
        }
        // One engine frame (it runs the panel's Update) after s seconds of
        // real time.
        void Seconds(double s, mrt::Ref<AchievementToastPanel>&) { TimedFrame(s); }
    };

    // Covers the way from the flow's answer into the panel's queue and out again. The list holds
    // plain objects, so achievement definitions and ready-made entries may be mixed in it.
    TEST_F(ToastTest, ThreeUnlocksShowInOrderSixRealSecondsEachAndATwiceEnqueuedOneShowsTwice)
    {
        auto panel = MakeToast();
        // With nothing queued, waking leaves the card switched off.
        EXPECT_FALSE(panel->toast->get_gameObject()->get_activeSelf());
        auto answer = mrt::New<Game::AchievementToastAnswer>();
        answer->panel = panel;
        auto unlocked = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
        auto first = mrt::New<Game::Achievement>();
        first->id = mrt::Str("first");
        unlocked->Add(first);
        unlocked->Add(Entry("second"));
        const auto third = Entry("third");
        unlocked->Add(third);
        // The same reference goes in a second time on purpose. The queue doesn't drop duplicates,
        // so the four additions give a count of 4 below.
        unlocked->Add(third);
        answer->Show(unlocked);
        ASSERT_EQ(panel->queue->Count(), 4);
        // An unlocked definition shows its medal by the id the achievements
        // page finds it under (the bare id names no medal).
        EXPECT_EQ(mrt::ToUtf8((*panel->queue)[0]->iconId), "achievement_icon_first");
        EXPECT_EQ(mrt::ToUtf8((*panel->queue)[1]->iconId), "second");

        std::vector<std::string> shown;
        for (int toast = 0; toast < 4; ++toast)
        {
            // A frame of zero seconds is enough for the panel to take the front entry and show it
            // without using up any of its six seconds.
            Seconds(0, panel);
            ASSERT_TRUE(panel->isShowing);
            // Read while the toast is up: the entry on show has already left the queue, so the
            // first of four leaves 3 and the last leaves 0.
            shown.push_back(std::to_string(panel->queue->Count()));
            EXPECT_TRUE(panel->toast->get_gameObject()->get_activeSelf());
            Seconds(5.9, panel);
            EXPECT_TRUE(panel->isShowing) << toast;
            // 5.9 s is still inside the six seconds, and 5.9 + 0.15 = 6.05 s is just past them.
            // The card goes off in that frame, but the next entry waits for the following one.
            Seconds(0.15, panel);
            EXPECT_FALSE(panel->isShowing) << toast;
            EXPECT_FALSE(panel->toast->get_gameObject()->get_activeSelf());
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
        // The sound belongs to the showing of a toast, not to its entry, so the entry queued twice
        // is heard twice.
        EXPECT_EQ(std::count(sound->played.begin(), sound->played.end(), "achievement_toast"), 4);
    }

    // While the final score or the yearly show's booking shows, a toast
    // waits (one on its way goes back to the queue's front) and comes once
    // the panel has gone.
    TEST_F(ToastTest, AToastWaitsWhileTheFinalScoreOrTheShowsBookingShows)
    {
        // Each blocking panel gets a round with a toast panel of its own, so nothing queued in the
        // first round reaches the second.
        for (const bool finalScore : {true, false})
        {
            SCOPED_TRACE(finalScore ? "final score" : "booking");
            auto panel = MakeToast();
            const mrt::Ref<VE::GameObject> place = UiObject(finalScore ? "Final Score" : "Yearly Event Booking");
            if (finalScore)
                place->AddComponent<Game::FinalScorePanel>();
            else
                place->AddComponent<Game::YearlyEventBookingPanel>();
            // The blocker exists but is inactive at first. Its mere presence must not hold the
            // toast back, which the first showing below confirms.
            place->SetActive(false);
            panel->Enqueue(Entry("first"));
            Seconds(0, panel);
            ASSERT_TRUE(panel->isShowing);
            place->SetActive(true);
            // The toast was already up when the blocker came. Within one frame it is taken down
            // and its entry returned, so the count is back from 0 to 1 and the unlock isn't lost.
            Seconds(1, panel);
            EXPECT_FALSE(panel->isShowing);
            EXPECT_FALSE(panel->toast->get_gameObject()->get_activeSelf());
            ASSERT_EQ(panel->queue->Count(), 1);
            // Ten seconds is longer than a whole toast. The entry is still waiting afterwards, so
            // time spent behind the blocker doesn't count against it.
            Seconds(10, panel);
            EXPECT_FALSE(panel->isShowing) << "it waits as long as the panel shows";
            place->SetActive(false);
            // No time needs to pass once the blocker is inactive: the next frame takes the entry
            // up again and empties the queue.
            Seconds(0, panel);
            EXPECT_TRUE(panel->isShowing);
            EXPECT_EQ(panel->queue->Count(), 0);
            VE::Object::Destroy(place);
            VE::Object::Destroy(panel->get_gameObject());
            Seconds(0, panel);
        }
    }

    TEST_F(ToastTest, ThePausedGameDoesNotHoldTheSlide)
    {
        auto panel = MakeToast();
        // With a straight line the height follows the share of the six seconds that has passed.
        // After 3 s the curve gives 0.5, so y is 200 + (0 - 200) * 0.5 = 100.
        panel->slideCurve = VE::AnimationCurve::Linear(0, 0, 1, 1);
        panel->Enqueue(Entry("a"));
        // A scale of zero stops scaled time altogether. If the panel counted scaled seconds, the
        // card would stay at y 200 and never finish.
        VE::Time::set_timeScale(0);
        Seconds(0, panel);
        EXPECT_FLOAT_EQ(panel->toast->get_anchoredPosition().y, 200);
        Seconds(3, panel);
        EXPECT_NEAR(panel->toast->get_anchoredPosition().y, 100, 0.01);
        Seconds(3, panel);
        EXPECT_FALSE(panel->isShowing);
        // The time scale is global, so it has to be set back or the tests that run later would
        // start in a stopped game.
        VE::Time::set_timeScale(1);
    }

    // Counts the closes; the state machine that would close it is not here.
    class ClosingProbe final : public ReviewRevealPanel
    {
        MRT_CLASS(ClosingProbe, ReviewRevealPanel)
    public:
        // Grows with each close request and isn't cleared by showing the panel, so a test with
        // several cases sets it back itself.
        int closes = 0;
        void CloseToGame() override { ++closes; }
    };

    // Holds a company with one released game, scored 8 with four reviews of 8, and a panel with
    // four views to match. Most tests push the reveal forward with StepReveal and chosen seconds,
    // which keeps the expected counts free of frame lengths.
    class ReviewTest : public PanelFixture
    {
    protected:
        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<ClosingProbe> panel;
        mrt::Ref<Game::GameProject> game;
        // Counts the calls of the scheduling hook set in SetUp.
        int scheduled = 0;

        void SetUp() override
        {
            PanelFixture::SetUp();
            // SetUp runs anew for each test, but the probe's type should enter the game assembly's
            // registry once per process. A function-local static runs its initialiser a single
            // time, which gives exactly that.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ClosingProbe>("ReviewTest", "ClosingProbe");
                return true;
            }();
            (void)s_Registered;
            world = std::make_unique<DirectorTest::DirectorWorld>();
            root->Panels = host;
            game = mrt::New<Game::GameProject>();
            game->name = mrt::Str("Star Hop");
            game->score = 8;
            game->reviews = mrt::New<mrt::List<mrt::Ref<Game::GameReview>>>();
            for (int i = 0; i < 4; ++i)
            {
                auto r = mrt::New<Game::GameReview>();
                r->source = mrt::Str("Paper " + std::to_string(i));
                r->score = 8;
                game->reviews->Add(r);
            }
            // No test hands the game to the panel directly. It is placed among the company's
            // released games, and the panel is given the director a few lines below.
            world->company->releasedGames->Add(game);

            panel = NewPanel<ClosingProbe>("Reviews", false);
            panel->runningGame = world->director;
            panel->eventDefinitions = world->world->container->Resolve<Game::EventDefinitions>();
            panel->continueButton = ButtonObject("ContinueButton")->template AddComponent<Game::ButtonWidget>();
            for (int i = 0; i < 4; ++i)
                panel->reviewViews->Add(UiObject(("Review" + std::to_string(i)).c_str(), panel->get_gameObject())->template AddComponent<Game::ReviewRevealEntry>());
            // Threshold and first year are set equal to the game's score and the company's current
            // year, so the default setup sits right on both limits and qualifies for the rating.
            panel->ratingScoreThreshold = 8;
            panel->ratingFirstYear = world->company->get_CurrentDate()->year;
            panel->canShowRatingPrompt = [] { return true; };
            // The hook ignores the delay it is given and only counts, so a test can tell one
            // request from two.
            panel->scheduleRatingNotification = [this](double) { ++scheduled; };
            panel->get_gameObject()->SetActive(true);
        }
        int Shown() const
        {
            // A view counts as revealed when its own object is active; the reveal switches them on
            // one after another.
            int n = 0;
            for (const auto& v : *panel->reviewViews)
                n += v->get_gameObject()->get_activeSelf() ? 1 : 0;
            return n;
        }
        bool ContinueShown() const { return panel->continueButton->get_gameObject()->get_activeSelf(); }
    };

    TEST_F(ReviewTest, TheRevealWaitsOneSecondThenOneReviewPerIntervalAndEndsWithTheButton)
    {
        panel->OnShown(mrt::New<Game::NoticeArgs>());
        EXPECT_FALSE(ContinueShown());
        // Traced: 0.99 s shows nothing, 1.00 s the first review, 2.00 s the second, 4.00 s the
        // fourth and 5.00 s the button.
        panel->StepReveal(0.99f);
        EXPECT_EQ(Shown(), 0);
        panel->StepReveal(0.01f);
        EXPECT_EQ(Shown(), 1);
        panel->StepReveal(1.0f);
        EXPECT_EQ(Shown(), 2);
        // The back key does nothing while the reveal runs.
        PressBack(*panel);
        // The back key must not pass for a press of the continue button, which would schedule the
        // rating for a score of 8.
        EXPECT_EQ(scheduled, 0);
        // One long step covers two intervals and reveals two reviews, so a slow frame doesn't make
        // the reveal fall behind.
        panel->StepReveal(2.0f);
        EXPECT_EQ(Shown(), 4);
        EXPECT_FALSE(ContinueShown());
        // The last review gets a full interval of its own before the button appears.
        panel->StepReveal(1.0f);
        EXPECT_TRUE(ContinueShown());
        EXPECT_EQ(panel->get_Phase(), ReviewRevealPanel::Phase::Done);
    }

    TEST_F(ReviewTest, OutsideTapsSpeedEveryAnimatorUpToThreeAndTheWaitsShortenAlike)
    {
        panel->OnShown(mrt::New<Game::NoticeArgs>());
        // The speed starts at 1 and gains 0.5 with each tap. The fourth tap reaches 3.0 and the
        // fifth changes nothing.
        const float expected[] = {1.5f, 2.0f, 2.5f, 3.0f, 3.0f};
        for (int tap = 1; tap <= 5; ++tap)
        {
            panel->OnOutsideTap(tap);
            EXPECT_FLOAT_EQ(panel->get_AnimatorSpeed(), expected[tap - 1]);
            // Views not yet revealed receive the speed as well, so a review that appears after the
            // taps already runs at the faster rate.
            for (const auto& v : *panel->reviewViews)
                EXPECT_FLOAT_EQ(v->animatorSpeed, expected[tap - 1]);
        }
        // 1.0 s of scaled wait is a third of a second of frame time.
        panel->StepReveal(0.34f);
        EXPECT_EQ(Shown(), 1);
        panel->StepReveal(0.34f);
        EXPECT_EQ(Shown(), 2);
    }

    // A view that carries a review card hands it the review: the score rolls
    // to the review's own and its stars light; showing the panel again
    // stops a presentation still running and empties the stars.
    TEST_F(ReviewTest, AViewWithACardRollsTheScoreAndLightsItsStars)
    {
        // Only the first view gets a card; the other three keep working without one.
        const mrt::Ref<Game::ReviewRevealEntry> view = (*panel->reviewViews)[0];
        const mrt::Ref<VE::GameObject> go = view->get_gameObject();
        const mrt::Ref<Game::ReviewCard> card = go->AddComponent<Game::ReviewCard>();
        card->sound = sound;
        card->scoreText = UiObject("Score", go)->AddComponent<VE::TextMesh::MTX_CanvasText>();
        card->nameText = UiObject("Name", go)->AddComponent<VE::TextMesh::MTX_CanvasText>();
        card->commentText = UiObject("Comment", go)->AddComponent<VE::TextMesh::MTX_CanvasText>();
        card->doneMarker = UiObject("Done", go);
        for (int i = 0; i < Game::ReviewCard::kStarCount; ++i)
        {
            const mrt::Ref<VE::GameObject> star = UiObject("Star", go);
            // The star is switched off while its half and full children and its component are
            // added, so the component wakes with both children in place.
            star->SetActive(false);
            UiObject("Star_Half", star);
            UiObject("Star_Full", star);
            card->stars->Add(star->AddComponent<Game::StarIcon>());
            star->SetActive(true);
        }
        // As the prefab has it: the entry's texts are the card's.
        view->sourceText = card->nameText;
        view->scoreText = card->scoreText;
        view->bodyText = card->commentText;
        view->card = card;
        // Reports -1 for a star that is switched off, which keeps it apart from a visible star in
        // state 0.
        const auto states = [&] {
            std::vector<int> out;
            for (const auto& s : *card->stars)
                out.push_back(s->get_gameObject()->get_activeSelf() ? s->GetState() : -1);
            return out;
        };

        panel->OnShown(mrt::New<Game::NoticeArgs>());
        panel->StepReveal(1.0f);
        ASSERT_EQ(Shown(), 1);
        // A few frames in, the score still rolls.
        for (int frame = 0; frame < 5; ++frame)
            TimedFrame(0.016);
        EXPECT_FALSE(card->doneMarker->get_activeSelf());
        // The loop is bounded: 400 frames of 0.016 s make 6.4 s. A presentation that never ends
        // then fails the next check instead of hanging the run.
        for (int frame = 0; frame < 400 && !card->doneMarker->get_activeSelf(); ++frame)
            TimedFrame(0.016);
        EXPECT_TRUE(card->doneMarker->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(card->scoreText->get_Text()), "8");
        EXPECT_EQ(mrt::ToUtf8(card->nameText->get_Text()), "Paper 0");
        // A score of 8 fills four of the five stars, two points to a star, and leaves the last one
        // visible but in state 0.
        EXPECT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 0}));

        // Shown again mid-roll: the old presentation ends where it stands,
        // so nothing rolls or lights before the reveal's first second.
        panel->OnShown(mrt::New<Game::NoticeArgs>());
        panel->StepReveal(1.0f);
        for (int frame = 0; frame < 5; ++frame)
            TimedFrame(0.016);
        panel->OnShown(mrt::New<Game::NoticeArgs>());
        // 50 frames of 0.016 s make 0.8 s, still short of the first review's second. Any text or
        // star that changes here could only come from the presentation that should have stopped.
        for (int frame = 0; frame < 50; ++frame)
            TimedFrame(0.016);
        EXPECT_EQ(mrt::ToUtf8(card->scoreText->get_Text()), "");
        EXPECT_FALSE(card->doneMarker->get_activeSelf());
        EXPECT_EQ(states(), (std::vector<int>{-1, -1, -1, -1, -1}));
    }

    TEST_F(ReviewTest, MoreReviewsThanViewsStillEndWithTheButton)
    {
        // Makes five reviews for four views. The fifth has no view to appear in, and the reveal
        // must neither stall on it nor reach past the list.
        game->reviews->Add(mrt::New<Game::GameReview>());
        panel->OnShown(mrt::New<Game::NoticeArgs>());
        // Ten seconds in one step is more than the waits of five reviews together.
        panel->StepReveal(10.0f);
        EXPECT_EQ(Shown(), 4);
        EXPECT_TRUE(ContinueShown());
    }

    // A high score schedules the rating's question once, and the same
    // press closes the panel (the question comes weeks later: the first
    // press seemed lost).
    TEST_F(ReviewTest, AHighScoreInTheFirstYearSchedulesTheRatingOnceAndTheFirstPressCloses)
    {
        struct Case
        {
            // The offset is added to the company's current year to give the panel's first rating
            // year.
            double score, firstYearOffset;
            int scheduled;
        };
        // Equal to the threshold and to the first year both count.
        const Case cases[] = {{8, 0, 1}, {7.99, 0, 0}, {8, 1, 0}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.score);
            scheduled = 0;
            panel->closes = 0;
            game->score = c.score;
            panel->ratingFirstYear = world->company->get_CurrentDate()->year + c.firstYearOffset;
            panel->OnShown(mrt::New<Game::NoticeArgs>());
            panel->StepReveal(10.0f);
            panel->OnContinueClicked();
            EXPECT_EQ(scheduled, c.scheduled);
            EXPECT_EQ(panel->closes, 1);
            EXPECT_FALSE(panel->firstContinue);
            // The lock is static and so shared by the button widgets. It is released after each
            // press so that the next press, or the next case, doesn't start with locked buttons.
            Game::ButtonWidget::set_IsLocked(false);
            panel->OnContinueClicked();
            // The second press closes again but adds no request, whether or not the first one made
            // any.
            EXPECT_EQ(scheduled, c.scheduled) << "asked once";
            EXPECT_EQ(panel->closes, 2);
            Game::ButtonWidget::set_IsLocked(false);
        }
    }

    TEST_F(ReviewTest, WithoutHooksTheEnjoymentQuestionGoesFirstIntoTheScheduledNotices)
    {
        // With both hooks empty the panel has to decide for itself and write into the company's
        // own list of scheduled notices.
        panel->canShowRatingPrompt = nullptr;
        panel->scheduleRatingNotification = nullptr;
        panel->ratingDelayWeeks = 3;
        // A notice already waiting makes the order visible: with it in the list, an appended
        // question would land at index 1 and not at 0.
        world->company->scheduledNotifications->Add(mrt::New<Game::Notification>(mrt::Str("7")));
        panel->OnShown(mrt::New<Game::NoticeArgs>());
        panel->StepReveal(10.0f);
        panel->OnContinueClicked();
        EXPECT_EQ(panel->closes, 1);
        ASSERT_EQ(world->company->scheduledNotifications->Count(), 2);
        const auto& first = (*world->company->scheduledNotifications)[0];
        EXPECT_DOUBLE_EQ(first->delay, 3);
        // The header differs from the earlier notice's, so index 0 holds the new question and the
        // old notice has moved back.
        EXPECT_NE(mrt::ToUtf8(first->header), "7");
    }
}
