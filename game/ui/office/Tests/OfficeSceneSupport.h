/*
 * Gives office tests a director with a company, a fake screen and a log they can read.
 * OfficeFixture swaps in the screen and the log sink during SetUp, and the registry notes what an
 * office view tells it, passing desk calls back to that view. Layouts and staff are then made on
 * demand by helper methods that share the one director. A derived fixture that overrides SetUp has
 * to call this one before it uses the director, the registry or the helpers.
 */
#pragma once

// Office scenes built in code for the office tests: layouts with desks and
// rooms, the office view over a company, a recording view registry, and the
// log lines with their categories.

#include <string>
#include <vector>

#include "game/flow/CameraHolder.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/ui/office/OfficeView.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace OfficeTest
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::LogCategory;
    using TallowinCommonCore::LogLevel;

    class RecordingRegistry final : public Game::IViewRegistry
    {
        MRT_CLASS(RecordingRegistry, Game::IViewRegistry)
    public:
        // The null answers mean that a view working with this registry has no figures or bubbles
        // to handle.
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character*, bool) override { return nullptr; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return nullptr; }
        void RemoveView(Game::Character*) override {}
        void SwitchBoostOn(Game::Character*) override {}
        // As the office's registry does: the desk goes back to the view.
        void ShowDesk(Game::Character* c) override
        {
            // The seat is noted even when no view is linked, and in call order, so a test can
            // check the order in which desks were shown.
            desksShown.push_back(c->seat);
            if (view)
                view->ShowDesk(c);
        }
        // A missing room is written as -1, which cannot be mistaken for the room numbers 0 to 2
        // used by the tests.
        void OnRoomChanged(mrt::Nullable<int32_t> room) override { rooms.push_back(room.HasValue() ? room.Value() : -1); }
        void RefreshOverlays() override { ++overlayRefreshes; }

        // A plain pointer that does not keep the view alive. It stays null for tests that build
        // layouts without a view.
        Game::OfficeView* view = nullptr;
        std::vector<int32_t> desksShown;
        std::vector<int32_t> rooms;
        int overlayRefreshes = 0;
    };

    struct CategorizedLine
    {
        LogCategory category;
        LogLevel level;
        // The message is converted to UTF-8 when it arrives, so tests can search it with the plain
        // std::string functions.
        std::string text;
    };

    class OfficeFixture : public WidgetTest::WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // Registers the class once for the process, however many tests run this SetUp.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingRegistry>("GameTests", "RecordingRegistry");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            // Installed after the base SetUp, so this is the sink in force when the test body
            // starts. The third argument is dropped; category, level and message are kept.
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](LogCategory category, LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> message) {
                    lines.push_back({category, level, mrt::ToUtf8(message)});
                });
            // Read before the switch on the next line, because TearDown needs the pointer to put
            // the former screen back.
            previousScreen = GetScreenManagerPtr();
            SetScreenManager(&screen);
            director = mrt::New<Game::GameDirector>();
            director->Company = mrt::New<Game::Company>();
            director->Company->name = mrt::Str("Pixel Forge");
            registry = mrt::New<RecordingRegistry>();
        }
        void TearDown() override
        {
            // The screen is a member of the fixture and dies with it, so the global pointer has to
            // leave it before then.
            SetScreenManager(previousScreen);
            WidgetFixture::TearDown();
        }

        // A layout of that level with desks 0..6 (anchor and desk object)
        // and rooms at the given x positions.
        mrt::Ref<Game::OfficeLayout> Layout(int32_t level, std::vector<float> roomXs, const char* name = "Layout")
        {
            // The anchors, desks and rooms made below all become children of this object, so
            // moving or hiding it takes the whole layout along.
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            mrt::Ref<Game::OfficeLayout> layout = go->AddComponent<Game::OfficeLayout>();
            layout->level = level;
            layout->director = director;
            for (int i = 0; i <= 6; ++i)
            {
                mrt::Ref<VE::GameObject> anchor = NewGameObject("Desk anchor");
                anchor->get_transform()->SetParent(go->get_transform(), false);
                // A world position, set after the parent: SetParent with false keeps local values,
                // so the other order would shift the anchor under a parent away from the origin.
                // Each x equals its index, which makes a wrong desk visible in the result.
                anchor->get_transform()->set_position(VE::Vector3(static_cast<float>(i), 1, 0));
                layout->deskAnchors->Add(anchor->get_transform());
                mrt::Ref<VE::GameObject> desk = NewGameObject("Desk");
                desk->get_transform()->SetParent(go->get_transform(), false);
                // Added in the same pass as the anchor, which keeps index i the same desk in both
                // lists.
                layout->deskObjects->Add(desk);
            }
            for (float x : roomXs)
            {
                mrt::Ref<VE::GameObject> roomObject = NewGameObject("Room");
                roomObject->get_transform()->SetParent(go->get_transform(), false);
                roomObject->get_transform()->set_position(VE::Vector3(x, 0.5f, 0));
                mrt::Ref<Game::OfficeRoom> room = roomObject->AddComponent<Game::OfficeRoom>();
                mrt::Ref<VE::GameObject> seat = NewGameObject("Seat");
                seat->get_transform()->SetParent(roomObject->get_transform(), false);
                // Local to the room: a room at x = 10 has its seat at (11, 2.5).
                seat->get_transform()->set_localPosition(VE::Vector3(1, 2, 0));
                room->seatAnchors->Add(seat->get_transform());
                mrt::Ref<VE::GameObject> cover = NewGameObject("Cover");
                cover->get_transform()->SetParent(roomObject->get_transform(), false);
                // The room takes its cover from this field; the tests read its active state to see
                // whether the room is closed.
                room->closedCover = cover;
                layout->rooms->Add(room);
            }
            return layout;
        }

        mrt::Ref<Game::Character> Staff(int32_t desk)
        {
            mrt::Ref<Game::Character> c = mrt::New<Game::Character>();
            c->seat = desk;
            // The list is made on first use, so a company without staff keeps whatever it started
            // with. Members stay in call order, not in desk order, and a desk number is neither
            // checked nor kept unique.
            if (!director->Company->staff)
                director->Company->staff = mrt::New<mrt::List<mrt::Ref<Game::Character>>>();
            director->Company->staff->Add(c);
            return c;
        }

        int Errors(LogCategory category) const
        {
            int n = 0;
            // Counting leaves the lines in place, so a test that wants the errors of one step has
            // to clear them before it.
            for (const CategorizedLine& l : lines)
                n += l.level == LogLevel::Error && l.category == category ? 1 : 0;
            return n;
        }
        int Errors() const
        {
            int n = 0;
            for (const CategorizedLine& l : lines)
                n += l.level == LogLevel::Error ? 1 : 0;
            return n;
        }

        UiTest::TestScreen screen;
        ScreenManager* previousScreen = nullptr;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<RecordingRegistry> registry;
        std::vector<CategorizedLine> lines;
    };
}
