/*
 * Exercises the development display against a live director and company: its badges, fill bar,
 * title and detail lines, and the office markers it borrows. The fixture wires the status HUD and
 * the display by hand while both are inactive, then activates and registers them, so a test starts
 * from a display that has just woken. Tests change the project, the director or the display and
 * read back alphas, texts and positions. Tweened values move on with the frames that Frames runs,
 * so they need frames before they are read. Markers and the value counter belong to the status
 * HUD, so some tests look at both panels.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/flow/DirectorCreation.h"
#include "game/flow/GameCreation.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/office/MarkerWidget.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/HudCounter.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "managed/engine/UI/UIModule.h"

namespace DevelopmentProgressHudTestsFile
{
    using namespace ScreenPanelTest;
    using Game::DevelopmentProgressHud;
    using Game::HudCounter;

    // A null string reads as <null>, so a check for an empty text fails on null instead of
    // passing.
    std::string U(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("<null>"); }

    // Badge kinds 0 to 4 index the badges: 0 takes bugs, 1 design points, 2 tech points, 3
    // research and 4 the engine build.
    class DevelopmentProgressHudTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            // The panel is created inactive and its fields are filled before SetActive(true), so
            // that waking finds the counter, the marker template and its parent in place.
            statusHud = NewPanel<Game::CompanyStatusHud>("Company HUD", false);
            statusHud->runningGame = director;
            statusHud->counterText = UiObject("Counter", statusHud->get_gameObject())->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> marker = UiObject("Marker prefab");
            marker->SetActive(false);
            const mrt::Ref<Game::MarkerWidget> widget = marker->AddComponent<Game::MarkerWidget>();
            widget->canvasGroup = marker->AddComponent<VE::CanvasGroup>();
            widget->countText = UiObject("Count", marker)->AddComponent<MTX_CanvasText>();
            statusHud->markerPrefab = widget;
            statusHud->markerParent = UiObject("Markers", statusHud->get_gameObject())->get_transform();
            statusHud->get_gameObject()->SetActive(true);
            host->Register(statusHud, mrt::TypeOf<Game::CompanyStatusHud>::Get());

            hud = NewPanel<DevelopmentProgressHud>("Development HUD", false);
            const mrt::Ref<VE::GameObject> go = hud->get_gameObject();
            hud->companySource = director;
            hud->creation = director->Creation().GetGameCreation(*director);
            hud->titleText = UiObject("Title", go)->AddComponent<MTX_CanvasText>();
            hud->statusText = UiObject("Status", go)->AddComponent<MTX_CanvasText>();
            hud->detailText = UiObject("Detail", go)->AddComponent<MTX_CanvasText>();
            hud->progressRoot = UiObject("Progress", go);
            hud->progressImage = hud->progressRoot->AddComponent<VUI::Image>();
            // Pointers to the badge fields let the loop fill them by kind. The array index and
            // style->kind must stay the same number, as Alpha, Number and the colour checks look
            // badges up by it.
            mrt::Ref<HudCounter>* badges[] = {&hud->badge0, &hud->badge1, &hud->badge2, &hud->badge3, &hud->badge4};
            for (int kind = 0; kind < 5; ++kind)
            {
                const mrt::Ref<VE::GameObject> b = UiObject(("Badge" + std::to_string(kind)).c_str(), go);
                const mrt::Ref<HudCounter> badge = b->AddComponent<HudCounter>();
                badge->canvasGroup = b->AddComponent<VE::CanvasGroup>();
                badge->numberText = UiObject("Number", b)->AddComponent<MTX_CanvasText>();
                badge->labelText = UiObject("Label", b)->AddComponent<MTX_CanvasText>();
                badge->icon = UiObject("Icon", b)->AddComponent<VUI::Image>();
                *badges[kind] = badge;
                auto style = mrt::New<Game::BadgeStyle>();
                style->kind = kind;
                // Red carries the kind, 0.3 for kind 3, while green is 0.5 throughout, so a
                // highlight colour with green 0 can be told from a kind's own colour.
                style->colour = VE::Color(0.1f * static_cast<float>(kind), 0.5f, 0.5f, 1.0f);
                hud->kindStyles->Add(style);
            }
            hud->movable = UiObject("Movable", go)->get_transform();
            hud->anchorA = UiObject("AnchorA", go)->get_transform();
            hud->anchorB = UiObject("AnchorB", go)->get_transform();
            // The places differ in x, 10 and -30, so the docking test can tell from x alone which
            // one the display took.
            hud->anchorA->set_position(VE::Vector3(10.0f, 20.0f, 0.0f));
            hud->anchorB->set_position(VE::Vector3(-30.0f, 5.0f, 0.0f));
            go->SetActive(true);
            host->Register(hud, mrt::TypeOf<DevelopmentProgressHud>::Get());
        }
        void TearDown() override
        {
            // Both references are dropped before the base fixture tears down, so the test holds on
            // to neither panel by then.
            hud = nullptr;
            statusHud = nullptr;
            WorldPanelFixture::TearDown();
        }
        float Alpha(int kind) { return hud->GetBadge(kind)->canvasGroup->get_alpha(); }
        std::string Number(int kind) { return U(hud->GetBadge(kind)->numberText->get_Text()); }
        // Runs n frames of dt seconds, so Frames(2, 0.1) is 0.2 s. SetProgress takes its duration
        // in milliseconds instead.
        void Frames(int n, double dt)
        {
            for (int i = 0; i < n; ++i)
                TimedFrame(dt);
        }

        mrt::Ref<DevelopmentProgressHud> hud;
        mrt::Ref<Game::CompanyStatusHud> statusHud;
    };

    // Nothing is called on the display here; the values come from SetUp's activation alone. Badge
    // 3 shows its style's red, 0.1 * 3 = 0.3.
    TEST_F(DevelopmentProgressHudTest, WakingDimsTheGameBadgesHidesTheBuildBadgeAndStylesEachKind)
    {
        EXPECT_FALSE(hud->get_ProgressShown());
        EXPECT_EQ(Alpha(4), 0.0f);
        for (int kind : {0, 1, 2})
            EXPECT_FLOAT_EQ(Alpha(kind), 0.2f);
        EXPECT_EQ(Number(3), "0");
        EXPECT_FLOAT_EQ(hud->badge3->numberText->get_Color().r, 0.3f);
        EXPECT_EQ(U(hud->titleText->get_Text()), "");
    }

    TEST_F(DevelopmentProgressHudTest, TheFillJumpsForSmallStepsAndShortTweensAndOtherwiseTweens)
    {
        // The jumps field tells whether the target must be reached before a frame runs. An empty
        // ms leaves the duration to the display, 0.4 s by the fourth row. In the last row the
        // target 0 wins over a step of 0.5 and a full second.
        const struct
        {
            float from;
            double to;
            bool animate;
            mrt::Nullable<double> ms;
            bool jumps;
        } cases[] = {
            {0.49f, 0.5, true, {}, true},     // 0.01 is not above 0.02
            {0.1f, 0.9, true, 50.0, true},    // 0.05 s is below 0.1 s
            {0.2f, 0.8, false, {}, true},     // not animated
            {0.2f, 0.8, true, {}, false},     // 0.4 s
            {0.5f, 0.0, true, 1000.0, true},  // a value of 0 is set at once
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
            // The unanimated call puts the fill on the row's start, whatever the row before left
            // there.
            hud->SetProgress(static_cast<double>(c.from), false);
            hud->SetProgress(c.to, c.animate, c.ms);
            EXPECT_TRUE(hud->get_ProgressShown());
            if (c.jumps)
                EXPECT_FLOAT_EQ(hud->get_Progress(), static_cast<float>(c.to));
            else
            {
                // Two frames are 0.2 s, halfway through the tween, so the fill must lie strictly
                // between 0.2 and 0.8. Four more make 0.6 s, past the end, where it must rest on
                // the target.
                Frames(2, 0.1);
                EXPECT_GT(hud->get_Progress(), c.from);
                EXPECT_LT(hud->get_Progress(), static_cast<float>(c.to));
                Frames(4, 0.1);
                EXPECT_FLOAT_EQ(hud->get_Progress(), static_cast<float>(c.to)) << "over after 0.4 s";
            }
        }
        // An empty value hides the progress without touching the fill. The last row left the fill
        // at 0, so 0 is what has to survive.
        hud->SetProgress({}, true);
        EXPECT_FALSE(hud->get_ProgressShown());
        EXPECT_FLOAT_EQ(hud->get_Progress(), 0.0f) << "the fill is kept";
    }

    TEST_F(DevelopmentProgressHudTest, AFillSetAtOnceEndsTheTweenUnderWay)
    {
        // Twice: a tween started after the first was ended is ended as well.
        for (const float set : {0.3f, 0.6f})
        {
            SCOPED_TRACE(set);
            hud->SetProgress(0.1, false);
            hud->SetProgress(0.9, true);
            Frames(2, 0.1);
            // Proves that the tween is moving when the next call cuts in; without this a tween
            // that had not started would pass too.
            EXPECT_GT(hud->get_Progress(), 0.1f);
            hud->SetProgress(static_cast<double>(set), false);
            // Asking again for the value already there must do no harm. The 0.6 s of frames then
            // outlast a 0.4 s tween, so one still running would carry the fill towards 0.9.
            hud->SetProgress(static_cast<double>(set), false);
            Frames(6, 0.1);
            EXPECT_FLOAT_EQ(hud->get_Progress(), set);
        }
    }

    // RefreshCounts reads what is under way: a project fills badges 2, 0 and 1, while an engine in
    // development, with no project, fills badge 4 from elapsed. The numbers 5, 7 and 9 differ, so
    // swapped badges would show.
    TEST_F(DevelopmentProgressHudTest, CountsFollowTheProjectTheFeatureBuildOrTheContract)
    {
        auto project = mrt::New<Game::GameProject>();
        project->techPoints = 5;
        project->bugs = 7;
        project->designPoints = 9;
        company->currentProject = project;
        hud->RefreshCounts();
        EXPECT_EQ(Number(2), "5");
        EXPECT_EQ(Number(0), "7");
        EXPECT_EQ(Number(1), "9");
        company->currentProject = nullptr;
        director->EngineInDevelopment = mrt::New<Game::EngineProject>();
        director->EngineInDevelopment->elapsed = 2.5;
        hud->RefreshCounts();
        EXPECT_EQ(Number(4), "2") << "nearest, the half to the even neighbour";
        EXPECT_EQ(hud->GetCount(1), 9) << "the others stay";
    }

    // Project is mode 1, feature build mode 3 and idle mode 0. Badges 0 to 2 are full in the first
    // and gone in the second; idle dims them to 0.2, as after waking.
    TEST_F(DevelopmentProgressHudTest, TheModesShowTheirBadgesAndIdleClearsEverything)
    {
        hud->ShowProject();
        EXPECT_EQ(hud->get_Mode(), 1);
        for (int kind : {0, 1, 2})
            EXPECT_EQ(Alpha(kind), 1.0f);
        director->EngineInDevelopment = mrt::New<Game::EngineProject>();
        director->EngineInDevelopment->name = mrt::Str("Engine One");
        hud->ShowFeatureBuild();
        EXPECT_EQ(hud->get_Mode(), 3);
        for (int kind : {0, 1, 2})
            EXPECT_EQ(Alpha(kind), 0.0f);
        EXPECT_EQ(Alpha(4), 1.0f);
        EXPECT_EQ(U(hud->titleText->get_Text()), "Engine One");

        // These values are moved off their resting state first, otherwise idle could leave them
        // alone and the checks would still hold. The counter belongs to the status HUD and
        // BubblesInFlight to the director's creation state, so idle reaches beyond the display.
        hud->SetCount(1, 4);
        hud->SetProgress(0.5, false);
        statusHud->SetCounter(10);
        director->Creation().BubblesInFlight = 3;
        hud->ShowIdle();
        EXPECT_EQ(hud->get_Mode(), 0);
        for (int kind : {0, 1, 2})
        {
            EXPECT_FLOAT_EQ(Alpha(kind), 0.2f);
            EXPECT_EQ(hud->GetCount(kind), 0);
        }
        EXPECT_EQ(Alpha(4), 0.0f);
        EXPECT_FALSE(hud->get_ProgressShown());
        EXPECT_FALSE(statusHud->counterText->get_gameObject()->get_activeSelf()) << "the value counter hides";
        EXPECT_EQ(director->Creation().BubblesInFlight, 0);
        EXPECT_EQ(hud->titleText->get_Alpha(), 0.0f);
    }

    TEST_F(DevelopmentProgressHudTest, TheTitleNeedsATopicAndAGenre)
    {
        auto project = mrt::New<Game::GameProject>();
        project->name = mrt::Str("Space Farm");
        company->currentProject = project;
        // The text shows whether ShowProjectTitle wrote anything: without topic and genre it must
        // leave the title alone, although the project has a name.
        hud->titleText->set_Text(mrt::Str("before"));
        hud->ShowProjectTitle();
        EXPECT_EQ(U(hud->titleText->get_Text()), "before") << "no topic: nothing changes";
        project->topic = mrt::New<Game::Topic>();
        project->genre = mrt::New<Game::GameGenreType>();
        hud->ShowProjectTitle();
        EXPECT_EQ(U(hud->titleText->get_Text()), "Space Farm");
        EXPECT_NE(U(hud->statusText->get_Text()).find(" \xc2\xb7 "), std::string::npos);
    }

    TEST_F(DevelopmentProgressHudTest, KindTextsPickTheirBadgesAndAMissingBadgeFallsBackToTheThird)
    {
        // Position and pulse are separate lookups and differ for bug_fixed, which goes to the
        // place of badge 1 but pulses badge 0. The unknown text "other" falls to badge 1 in both.
        const struct
        {
            const char* text;
            int position;
            int pulse;
        } cases[] = {{"tech", 2, 2}, {"engine", 4, 4}, {"bug", 0, 0}, {"bug_fixed", 1, 0}, {"research", 3, 3}, {"design", 1, 1}, {"other", 1, 1}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(DevelopmentProgressHud::BadgeForPosition(mrt::Str(c.text)), c.position);
            EXPECT_EQ(DevelopmentProgressHud::BadgeForPulse(mrt::Str(c.text)), c.pulse);
        }
        // The text "tech" maps to badge 2, which is taken away, so the fallback must deliver badge
        // 3's place; the point (7, 8) makes it recognisable.
        hud->badge3->get_transform()->set_position(VE::Vector3(7.0f, 8.0f, 0.0f));
        hud->badge2 = nullptr;
        const Game::PanelPoint p = hud->GetBadgePosition(mrt::Str("tech"));
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "no badge for the kind text tech"), 1);
        EXPECT_FLOAT_EQ(p.x, 7.0f);
        EXPECT_FLOAT_EQ(p.y, 8.0f);
        EXPECT_EQ(hud->GetBadge(5), nullptr);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "no badge of kind 5"), 1);
        int done = 0;
        // The callback has run by the time PulseBadge returns, with no frame between, so a caller
        // that waits for it goes on even when the badge is missing.
        hud->PulseBadge(mrt::Str("tech"), [&] { ++done; });
        EXPECT_EQ(done, 1) << "the callback runs even without the badge";
    }

    TEST_F(DevelopmentProgressHudTest, OfficeMarkersBorrowUiMarkersFromTheStatusHudsPoolAndGiveThemBack)
    {
        // The office's states reach the display through the root's overlay seam.
        Game::ScreenServices::RegisterAnswers(*root);
        ASSERT_NE(mrt::As<Game::MarkerOverlayAnswer>(Game::MarkerState::GetOverlayPanel()), nullptr);

        // A null tween ends a state's marker. For a state that had none it must neither borrow a
        // marker nor make a child under markerParent.
        const mrt::Ref<Game::MarkerState> unseen = mrt::New<Game::MarkerState>();
        unseen->ApplyTween(nullptr);
        EXPECT_EQ(hud->get_MarkerCount(), 0) << "a removed marker never shown makes nothing";
        EXPECT_EQ(statusHud->markerParent->get_childCount(), 0);

        const mrt::Ref<Game::TweenState> grow = mrt::New<Game::TweenState>();
        grow->X = 40;
        grow->ScaleX = 1;
        grow->ScaleY = 1;
        grow->Alpha = 1;
        const mrt::Ref<Game::MarkerState> first = mrt::New<Game::MarkerState>();
        first->count = 3;
        first->ApplyTween(grow.Get());
        EXPECT_EQ(hud->get_MarkerCount(), 1);
        ASSERT_EQ(statusHud->markerParent->get_childCount(), 1);
        // The widget is kept to be compared by identity later, when the second state has to get
        // the same object.
        const mrt::Ref<Game::MarkerWidget> shown = statusHud->markerParent->GetChild(0)->get_gameObject()->GetComponent<Game::MarkerWidget>();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->get_gameObject()->get_activeSelf()) << "the copy of the hidden template shows";
        EXPECT_FLOAT_EQ(shown->rectTransform->get_anchoredPosition().x, 40.0f);
        EXPECT_EQ(U(shown->countText->get_Text()), "3");
        // Sets Alpha alone. The x of 40 must stay, so values left unset in a tween do not move the
        // marker back to 0.
        const mrt::Ref<Game::TweenState> fade = mrt::New<Game::TweenState>();
        fade->Alpha = 0.5;
        first->ApplyTween(fade.Get());
        EXPECT_FLOAT_EQ(shown->canvasGroup->get_alpha(), 0.5f) << "a live state's marker follows it";
        EXPECT_FLOAT_EQ(shown->rectTransform->get_anchoredPosition().x, 40.0f);

        first->ApplyTween(nullptr);
        EXPECT_EQ(hud->get_MarkerCount(), 0);
        // A returned widget stays under markerParent at scale 0, so the child count is still 1
        // after the next state takes it.
        EXPECT_EQ(shown->get_transform()->get_localScale().x, 0.0f) << "back in the pool, hidden";
        first->ApplyTween(nullptr);
        EXPECT_EQ(hud->get_MarkerCount(), 0) << "ending twice takes nothing";

        const mrt::Ref<Game::MarkerState> next = mrt::New<Game::MarkerState>();
        next->count = 9;
        // The reused widget still holds the first state's values, so borrowing must write them
        // anew: scale 0 to 1, x 40 to -15 and the count 3 to 9.
        grow->X = -15;
        next->ApplyTween(grow.Get());
        EXPECT_EQ(statusHud->markerParent->get_childCount(), 1) << "the pooled marker is reused";
        EXPECT_EQ(statusHud->markerParent->GetChild(0)->get_gameObject()->GetComponent<Game::MarkerWidget>(), shown);
        EXPECT_EQ(shown->get_transform()->get_localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(shown->rectTransform->get_anchoredPosition().x, -15.0f);
        EXPECT_EQ(U(shown->countText->get_Text()), "9");
    }

    TEST_F(DevelopmentProgressHudTest, DockingTheStatusBarMovesTheDisplayToItsSecondPlace)
    {
        const mrt::Ref<Game::CompanyStatusBar> bar = NewPanel<Game::CompanyStatusBar>("Status Bar", false);
        bar->content = UiObject("Content", bar->get_gameObject())->get_transform();
        bar->undockedParent = bar->get_transform();
        bar->dockedParent = UiObject("Dock")->get_transform();
        bar->get_gameObject()->SetActive(true);
        auto answer = mrt::New<Game::StatusBarAnswer>();
        answer->panel = bar;
        // One call reaches both panels: the bar docks and turns compact, and the display, which is
        // not handed to this answer, moves to anchorB.
        answer->SetDocked(true);
        EXPECT_TRUE(bar->get_IsDocked());
        EXPECT_TRUE(bar->get_IsCompact());
        EXPECT_FLOAT_EQ(hud->movable->get_position().x, -30.0f);
        // Undocked, the display is back in its first place, the corner.
        answer->SetDocked(false);
        EXPECT_FALSE(bar->get_IsDocked());
        EXPECT_FLOAT_EQ(hud->movable->get_position().x, 10.0f);
    }

    TEST_F(DevelopmentProgressHudTest, TheFlowsModesReachTheDisplayThroughItsAnswer)
    {
        auto answer = mrt::New<Game::DevelopmentHudAnswer>();
        answer->panel = hud;
        answer->SetMode(1);
        EXPECT_EQ(hud->get_Mode(), 1);
        // The answer's status text ends up in detailText, not in the display's statusText.
        answer->SetStatusText(mrt::Str("Designing"));
        EXPECT_EQ(U(hud->detailText->get_Text()), "Designing");
        answer->SetMode(2);
        EXPECT_EQ(hud->get_Mode(), 2);
        EXPECT_EQ(Alpha(0), 0.0f);
        answer->Reset();
        EXPECT_EQ(hud->get_Mode(), 0);
        answer->Close();
        EXPECT_FALSE(hud->get_IsVisible());
    }

    // The research badge's highlight: its number takes the settings'
    // colour for their duration and then its kind's own colour again; a
    // detail text shows at once even after idle hid the line.
    TEST_F(DevelopmentProgressHudTest, TheThirdBadgeHighlightsForTheSettingsDurationAndTheDetailLineReturns)
    {
        // The 0.5 s are checked from both sides: two frames reach 0.2 s, with the highlight still
        // on, and six more reach 0.8 s, when the kind's colour and a scale of 1 must be back.
        hud->settings = mrt::New<Game::GameConfig>();
        hud->settings->HighlightSeconds = 0.5f;
        hud->settings->HighlightColour = VE::Color(1.0f, 0.0f, 0.0f, 1.0f);
        hud->HighlightBadge3();
        Frames(2, 0.1);
        EXPECT_FLOAT_EQ(hud->badge3->numberText->get_Color().r, 1.0f);
        EXPECT_FLOAT_EQ(hud->badge3->numberText->get_Color().g, 0.0f);
        Frames(6, 0.1);
        EXPECT_FLOAT_EQ(hud->badge3->numberText->get_Color().r, 0.3f) << "back to the research kind's colour";
        EXPECT_FLOAT_EQ(hud->badge3->get_transform()->get_localScale().x, 1.0f);

        // Idle leaves the line at alpha 0, so SetDetailText has to raise the alpha as well as
        // write the text, and does so without a frame.
        hud->ShowIdle();
        EXPECT_EQ(hud->detailText->get_Alpha(), 0.0f);
        hud->SetDetailText(mrt::Str("Testing"));
        EXPECT_EQ(hud->detailText->get_Alpha(), 1.0f);
        EXPECT_EQ(U(hud->detailText->get_Text()), "Testing");
    }
}
