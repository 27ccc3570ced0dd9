/*
 * Builds the world a chart test runs in: a director on a hand-stepped clock, a company that holds
 * the games and platforms, and widget trees wired in code. A test derives from the fixture, puts
 * its entries into the company, makes the board and then steps frames. Each game frame moves the
 * clock first, then the director, then the kit's tweens, so one number of milliseconds drives both
 * game time and animation. Teardown takes the links to the director away before it releases the
 * world.
 */
#pragma once

// The charts' tests stand on the game's director with a hand-stepped wall
// clock, so the game clock the charts animate on moves only as the game
// does: not while paused, faster at higher speeds. Cards and charts are
// built in code the way the scene holds them.

#include <memory>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/flow/AppRoot.h"
#include "game/ui/charts/GameCard.h"
#include "game/ui/charts/PlatformChart.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/ui/Core/Image.h"

namespace ChartTest
{
    using namespace WidgetTest;

    // A derived SetUp has to call this one first, because director() and company() reach through
    // the world without a check and the world exists only between SetUp and TearDown.
    class ChartFixture : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
            // The clock goes in and gets its value before the world is built and started, so the
            // time the director first measures from is the stepped one.
            DirectorTest::ManualClock::Install();
            DirectorTest::ManualClock::nowMs = 1.0e6;
            world = std::make_unique<DirectorTest::DirectorWorld>();
            root = mrt::New<Game::AppRoot>();
            Game::AppRoot::Set(root);
            // MakeBoard leaves the board's own director unset, and such a board takes the root's,
            // so the root must carry the world's director before a board is made.
            root->Director = world->director;
            world->director->StartClock();
            // The clock's first frame only measures.
            GameFrame(16);
        }
        void TearDown() override
        {
            // The global root goes first, so nothing can find a director through it while the
            // world is being taken down.
            Game::AppRoot::Set(nullptr);
            // Cuts the weekly object's link back to the director while the world still exists to
            // reach it through.
            world->weekly->Director = nullptr;
            world.reset();
            // Stays behind the reset, so the world is gone before the stepped clock is.
            DirectorTest::ManualClock::Uninstall();
            WidgetFixture::TearDown();
        }

        Game::GameDirector& director() { return *world->director; }
        Game::Company& company() { return *world->company; }

        // One frame of real time: the director turns it into game time (and
        // ticks its tickers), the kit's tweens read the game clock.
        void GameFrame(double ms)
        {
            // The order matters: the director reads the new clock value, and the tweens then read
            // the game time that the director worked out. GameFrame(16) adds 16 to the clock and
            // hands 0.016 seconds to the widget frame.
            DirectorTest::ManualClock::nowMs += ms;
            director().UpdateTimeFromProcessClock();
            TimedFrame(ms / 1000.0);
        }
        void GameFrames(int count, double ms)
        {
            // Steps in small frames instead of one long one, as play does: 20 frames of 16 ms are
            // 320 ms of real time.
            for (int i = 0; i < count; ++i)
                GameFrame(ms);
        }

        mrt::Ref<Game::GameProject> AddReleasedGame(const char* id, bool serviceGame = false)
        {
            const mrt::Ref<Game::GameProject> game = mrt::New<Game::GameProject>();
            game->id = mrt::Str(id);
            game->name = mrt::Str(id);
            // The details object must exist before the service flag is written through it.
            game->details = mrt::New<Game::GameProjectDetails>();
            game->details->IsServiceGame = serviceGame;
            company().releasedGames->Add(game);
            return game;
        }
        mrt::Ref<Game::Platform> AddPlatform(const char* id)
        {
            const mrt::Ref<Game::Platform> p = mrt::New<Game::Platform>();
            p->id = mrt::Str(id);
            p->name = mrt::Str(id);
            // Goes into the available platforms only. A test that needs an own platform adds it to
            // ownPlatforms itself.
            company().availablePlatforms->Add(p);
            return p;
        }

        mrt::Ref<VE::RectTransform> Rect(const mrt::Ref<VE::GameObject>& go, float w, float h)
        {
            // The cast needs an object whose transform is a RectTransform, as with those that
            // UiObject makes here.
            const mrt::Ref<VE::RectTransform> r = mrt::Cast<VE::RectTransform>(go->get_transform());
            r->set_sizeDelta(VE::Vector2(w, h));
            return r;
        }
        mrt::Ref<Game::ChartBar> BarPrefab(const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Bar", parent);
            const mrt::Ref<Game::ChartBar> bar = go->AddComponent<Game::ChartBar>();
            // The graphic is linked by hand so that the tests can read a bar's colour back from
            // it.
            bar->graphic = go->AddComponent<VUI::Image>();
            return bar;
        }

        // A card template as the board's scene holds it: a drawer panel over
        // a chart, 200 x 60 collapsed and 400 x 120 open.
        mrt::Ref<Game::GameCard> CardTemplate(const char* name, const mrt::Ref<VE::GameObject>& container, bool withChart)
        {
            const mrt::Ref<VE::GameObject> go = UiObject(name, container);
            const mrt::Ref<Game::GameCard> card = go->AddComponent<Game::GameCard>();
            const mrt::Ref<VE::GameObject> panel = UiObject("Panel", go);
            card->panel = Rect(panel, 200, 60);
            // The two references give the panel its end sizes. Their widths lie 200 apart, and the
            // drag tests count on that: 100 units of drag are exactly half way.
            card->collapsedReference = Rect(UiObject("Collapsed", go), 200, 60);
            card->expandedReference = Rect(UiObject("Expanded", go), 400, 120);
            // Differs from the collapsed reference's 60, so a test can tell which of the two
            // heights was chosen.
            card->alternateCollapsedHeight = 40;
            const mrt::Ref<VE::GameObject> chart = UiObject("Chart", panel);
            card->chartParent = chart->get_transform();
            card->barPrefab = BarPrefab(chart);
            card->markerPrefab = UiObject("Marker", chart);
            card->titleText = UiObject("Title", panel)->AddComponent<MTX_CanvasText>();
            card->leftText = UiObject("Left", panel)->AddComponent<MTX_CanvasText>();
            card->rightText = UiObject("Right", panel)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> handle = ButtonObject("Handle");
            // ButtonObject takes no parent, so the handle is attached afterwards; false keeps its
            // local placement instead of its world position.
            handle->get_transform()->SetParent(panel->get_transform(), false);
            card->dragHandle = handle->AddComponent<Game::DragPositionRelay>();
            for (const char* button : {"ActionA", "ActionB"})
            {
                const mrt::Ref<VE::GameObject> b = ButtonObject(button);
                b->get_transform()->SetParent(panel->get_transform(), false);
                (std::string(button) == "ActionA" ? card->actionA : card->actionB) = b->AddComponent<Game::ButtonWidget>();
            }
            // A straight line from (0, 0) to (1, 1) makes the progress equal to the share of time
            // that has passed, which keeps the values in between predictable.
            for (mrt::Ref<VE::AnimationCurve>* curve : {&card->expandCurve, &card->slideCurve, &card->heightCurve})
                *curve = VE::AnimationCurve::Linear(0, 0, 1, 1);
            // Both durations are 200 ms, or 12.5 frames of 16 ms. Twenty frames therefore finish a
            // movement, and three leave it under way.
            card->slideDuration = 0.2f;
            card->expandDuration = 0.2f;
            if (withChart)
                PlatformChartIn(panel);
            return card;
        }

        mrt::Ref<Game::PlatformChart> PlatformChartIn(const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = UiObject("PlatformChart", parent);
            const mrt::Ref<Game::PlatformChart> chart = go->AddComponent<Game::PlatformChart>();
            // 198 is twice 99, so on the smallest scale a value of 1 is 2 units high: the 66 line
            // lies at 132 and the 99 line at 198.
            chart->chartArea = Rect(UiObject("Area", go), 100, 198);
            chart->columnParent = chart->chartArea;
            // The bar and column templates hang beside the area and not in it, so they do not mix
            // with the columns placed there.
            chart->barTemplate = BarPrefab(go);
            chart->columnTemplate = UiObject("Column", go);
            chart->gauge = UiObject("Gauge", go)->AddComponent<VUI::Image>();
            chart->statusText = UiObject("Status", go)->AddComponent<MTX_CanvasText>();
            // The order is relied on: the tests read index 0 as the 66 line and index 1 as the 99
            // line.
            for (const char* line : {"Line66", "Line99"})
                chart->guideLines->Add(mrt::Cast<VE::RectTransform>(UiObject(line, chart->chartArea->get_gameObject())->get_transform()));
            return chart;
        }

        // The board with its three templates in one container, started.
        mrt::Ref<Game::SalesChartBoard> MakeBoard()
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Board");
            const mrt::Ref<VE::GameObject> container = UiObject("Cards", go);
            const mrt::Ref<Game::SalesChartBoard> board = go->AddComponent<Game::SalesChartBoard>();
            board->kindOneTemplate = CardTemplate("KindOne", container, false);
            board->kindTwoTemplate = CardTemplate("KindTwo", container, false);
            board->kindThreeTemplate = CardTemplate("KindThree", container, true);
            board->cardTweenDuration = 1.0f;
            // The frame comes after the wiring, so the board starts with its templates already
            // set.
            Frame();
            return board;
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::AppRoot> root;
    };
}
