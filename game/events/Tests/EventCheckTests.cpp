/*
 * Drives the catalogue's check, the step that decides which events are due, and asserts which
 * notifications come out and how many random draws are spent. Two paths are kept apart: regular
 * events whose triggers hold fire together in list order, and a due random timer is asked for a
 * pick when no regular event fired. Most tests strip the other events with OnlyThese, set the time
 * and the timer, then call CheckEvents or reach it through the company or the director. The last
 * test saves and reloads a company midway and expects the same run of events and draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/events/Tests/EventTestSupport.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/company/CompanySave.h"

// This file's own names: its test program compiles as one unit.
namespace EventCheckTestsFile
{

using EventTest::S;
using EventTest::U;

namespace
{
    class EventCheckTest : public EventTest::EventFixture
    {
    protected:
        // A record that always holds and raises a notification headed with its id.
        static void MakeSimple(Game::GameEvent& e, bool holds = true)
        {
            e.Trigger = [holds](Game::Company*) { return holds; };
            // The id is copied into the builder, which the event itself stores, so nothing in the
            // lambda points back at the event.
            e.BuildNotification = [id = e.Id](Game::Company*, Game::Character*) {
                auto n = mrt::New<Game::Notification>(id);
                n->eventId = id;
                return n;
            };
        }

        static std::vector<std::string> Headers(const mrt::Ref<mrt::List<mrt::Ref<Game::Notification>>>& list)
        {
            std::vector<std::string> out;
            for (const auto& n : *list)
                out.push_back(U(n->header));
            return out;
        }
    };
}

TEST_F(EventCheckTest, TheListHoldsTheCatalogueInListOrderOnce)
{
    const auto first = w->events->GetEvents();
    EXPECT_EQ(first.Get(), w->events->GetEvents().Get()) << "the same list object";
    // Stops here on a wrong count, because the loop below indexes positions 0 to 44.
    ASSERT_EQ(first->Count(), 45);
    // Event numbers by list position, which is not numeric order: 9 and 35 come first, 43 stands
    // before 42, and 15 to 17 follow 42. The order matters because regular events fire in it.
    const int order[45] = {9,  35, 1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25,
                           26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 43, 42, 15, 16, 17, 44, 45};
    std::set<std::string> ids;
    int random = 0;
    for (int i = 0; i < 45; ++i)
    {
        EXPECT_EQ((*first)[i].Get(), w->events->GetEvent(order[i]).Get()) << "position " << i + 1;
        ids.insert(U((*first)[i]->Id));
        random += (*first)[i]->IsRandom ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 45u) << "ids are unique";
    EXPECT_EQ(random, 17);
    // Seventeen different numbers that must each be random; with the total of 17 above, no other
    // event can be.
    for (int n : {1, 2, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 33, 42, 43})
        EXPECT_TRUE(w->events->GetEvent(n)->IsRandom) << n;
    EXPECT_TRUE(w->events->GetEvent(2)->SpareFlagB && w->events->GetEvent(4)->SpareFlagB);
    EXPECT_TRUE(w->events->GetEvent(38)->SpareFlagA && w->events->GetEvent(38)->SpareFlagB);
    EXPECT_EQ(w->world.weekly->EventRegistrations->Count(), 1) << "registered once as an event source";
}

TEST_F(EventCheckTest, TheFirstCheckSetsTheRandomTimerFromOneDraw)
{
    w->OnlyThese({});
    struct Case
    {
        double draw;
        double lowest;
        double highest;
    };
    // At 4000 ms a week the timer lands 48 to 72 weeks ahead: 192000 + 0.9999 * 96000 = 287990.4,
    // just inside the upper bound.
    for (const Case& c : {Case{0.0, 192000, 192000}, Case{0.9999, 287990, 288000}})
    {
        // Zero stands for a timer that is not set yet, so the check sets it instead of treating it
        // as due.
        w->state().NextRandomEventTime = 0;
        w->draws = {c.draw};
        w->drawsTaken = 0;
        const auto fired = w->events->CheckEvents(&w->company());
        EXPECT_EQ(fired->Count(), 0);
        EXPECT_EQ(w->drawsTaken, 1) << "one draw, and the timer is not due yet";
        EXPECT_GE(w->state().NextRandomEventTime, c.lowest);
        // The extra 1 lets the exact result for draw 0 pass the strict comparison: 192000 <
        // 192001.
        EXPECT_LT(w->state().NextRandomEventTime, c.highest + (c.draw == 0 ? 1 : 0));
    }
}

TEST_F(EventCheckTest, ADueTimerMovesOnEvenWhenNoRandomEventCanFire)
{
    w->OnlyThese({});
    struct Case
    {
        double draw;
        double ahead;
    };
    // The next period counts from the current time, not from the missed due time: draw 0 gives
    // 500000 + 144000 = 644000, which is 36 weeks ahead, and draw 0.5 gives 60 weeks.
    for (const Case& c : {Case{0.0, 144000}, Case{0.5, 240000}})
    {
        w->SetTime(500000);
        w->state().NextRandomEventTime = 400000;
        w->draws = {c.draw, 0.3};
        w->drawsTaken = 0;
        EXPECT_EQ(w->events->CheckEvents(&w->company())->Count(), 0);
        EXPECT_DOUBLE_EQ(w->state().NextRandomEventTime, 500000 + c.ahead);
        EXPECT_EQ(w->drawsTaken, 2) << "the pick draws for an empty pool too";
    }
}

TEST_F(EventCheckTest, EligibleRegularEventsFireTogetherInListOrderWithoutARandomPick)
{
    // Event 3 stands before event 10 in the list.
    auto e10 = w->events->SaveRestoreQuestion;
    auto e3 = w->events->DevelopmentBonusPayout;
    MakeSimple(*e10);
    MakeSimple(*e3);
    // Given as 10 then 3, so the expected 3 then 10 must come from the catalogue's list.
    w->OnlyThese({e10.Get(), e3.Get()});
    // Overdue at 100000 ms, so the check would take draws if the regular events did not prevent
    // it.
    w->state().NextRandomEventTime = 1;
    w->SetTime(100000);
    w->drawsTaken = 0;
    const auto fired = w->events->CheckEvents(&w->company());
    EXPECT_EQ(Headers(fired), (std::vector<std::string>{U(e3->Id), U(e10->Id)}));
    EXPECT_EQ(w->drawsTaken, 0) << "no random pick in a flush where a regular event fired";
    EXPECT_EQ(w->state().NextRandomEventTime, 1) << "the timer stays due";
    EXPECT_EQ(w->FireCount(*e3), 1);
}

TEST_F(EventCheckTest, TheCompanysDueSourceAppendsWhatTheCheckFindsAfterWhatItIsGiven)
{
    auto e10 = w->events->SaveRestoreQuestion;
    auto e3 = w->events->DevelopmentBonusPayout;
    MakeSimple(*e10);
    // Event 3 is kept but does not hold, so event 10 alone may be appended.
    MakeSimple(*e3, false);
    w->OnlyThese({e10.Get(), e3.Get()});
    w->state().NextRandomEventTime = 1;
    w->SetTime(100000);
    const auto earlier = mrt::New<Game::Notification>(S("earlier"));
    std::vector<mrt::Ref<Game::Notification>> due{earlier};
    w->company().eventDefinitions->AppendDue(&w->company(), due);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0], earlier);
    EXPECT_EQ(U(due[1]->header), U(e10->Id));
    EXPECT_EQ(w->FireCount(*e10), 1);

    // Nothing regular is due now: the random timer is asked, and its empty pick adds nothing.
    w->OnlyThese({});
    // One draw for the next period and one for the pick, as in a direct check.
    w->draws = {0.5, 0.3};
    w->drawsTaken = 0;
    due.clear();
    w->company().eventDefinitions->AppendDue(&w->company(), due);
    EXPECT_TRUE(due.empty());
    EXPECT_EQ(w->drawsTaken, 2);
}

TEST_F(EventCheckTest, FireLimitsAndDatesAreHonoured)
{
    auto limited = w->events->DevelopmentBonusPayout;
    auto negative = w->events->ProjectVariantPayout;
    auto dated = w->events->SaveRestoreQuestion;
    MakeSimple(*limited);
    MakeSimple(*negative);
    // The date's trigger never holds: a date fires once whatever the trigger says.
    MakeSimple(*dated, false);
    limited->MaxCount = 2;
    // A negative limit does not mean unlimited: the event fires in the first flush and not again.
    negative->MaxCount = -3;
    // Months have four weeks and the parts count from 1: (3 - 1) * 4 + (2 - 1) = 9.
    dated->NotBefore = mrt::New<Game::GameDate>(1, 3, 2);  // week 9
    w->OnlyThese({limited.Get(), negative.Get(), dated.Get()});
    // Keeps the random timer far from due, so only the regular path is at work.
    w->state().NextRandomEventTime = 1e12;

    std::vector<std::vector<std::string>> flushes;
    // Week 8.9 lies just before the date and 9.0 exactly on it, which shows that the date itself
    // counts as reached.
    for (double week : {7.0, 8.9, 9.0, 9.5, 12.0})
    {
        w->SetTime(week * 4000);
        flushes.push_back(Headers(w->events->CheckEvents(&w->company())));
    }
    const std::string l = U(limited->Id), n = U(negative->Id), d = U(dated->Id);
    EXPECT_EQ(flushes, (std::vector<std::vector<std::string>>{{l, n}, {l}, {d}, {}, {}}));
    EXPECT_EQ(w->FireCount(*limited), 2);
    EXPECT_EQ(w->FireCount(*dated), 1);
}

TEST_F(EventCheckTest, TheRandomPickNeverRepeatsTheLastEvent)
{
    auto a = w->events->ReleasedGameBonusOffer;
    auto b = w->events->DevelopmentBonusOffer;
    MakeSimple(*a);
    MakeSimple(*b);
    w->OnlyThese({a.Get(), b.Get()});
    std::vector<std::string> picks;
    for (int period = 0; period < 4; ++period)
    {
        w->SetTime(1000000.0 * (period + 1));
        // Made due again by hand, since the previous check moved the timer on.
        w->state().NextRandomEventTime = 1;
        // The period's draw, then the pick's: always the first of the pool.
        w->draws = {0.5, 0.0};
        // The last event is left out of the pool, so first place falls to the other one in each
        // period: a, b, a, b.
        const auto fired = w->events->CheckEvents(&w->company());
        ASSERT_EQ(fired->Count(), 1);
        picks.push_back(U((*fired)[0]->header));
    }
    EXPECT_EQ(picks, (std::vector<std::string>{U(a->Id), U(b->Id), U(a->Id), U(b->Id)}));
    EXPECT_EQ(U(w->state().LastRandomEventId), U(b->Id));
    EXPECT_EQ(w->FireCount(*a), 2);
}

// Goes through the director instead of calling CheckEvents, which covers the way from the
// company's due source to its notification queue.
TEST_F(EventCheckTest, TheCompanyCollectsTheCheckedEvents)
{
    auto e3 = w->events->DevelopmentBonusPayout;
    MakeSimple(*e3);
    w->OnlyThese({e3.Get()});
    w->world.director->ShowDueNotifications();
    ASSERT_EQ(w->company().notificationQueue->Count(), 1);
    EXPECT_EQ(U((*w->company().notificationQueue)[0]->header), U(e3->Id));
}

namespace
{
    // A world whose check can raise two random events and one regular event
    // that fires three times, each notification saying which event and draw made it.
    void PrepareReplay(EventTest::EventWorld& w)
    {
        for (const auto& e : {w.events->ReleasedGameBonusOffer, w.events->DevelopmentBonusOffer, w.events->SaveRestoreQuestion})
        {
            e->Trigger = [](Game::Company*) { return true; };
            // Holds the world by reference, so the world must outlive any use of the events
            // prepared for it.
            e->BuildNotification = [&w, id = e->Id](Game::Company*, Game::Character*) {
                // Drawing inside the builder puts the generator's state into the header, so one
                // draw too many or too few shows in later headers.
                const double r = w.events->NextRandom();
                return mrt::New<Game::Notification>(mrt::Str(U(id) + " " + std::to_string(r)));
            };
        }
        w.events->SaveRestoreQuestion->MaxCount = 3;
        w.OnlyThese({w.events->ReleasedGameBonusOffer.Get(), w.events->DevelopmentBonusOffer.Get(), w.events->SaveRestoreQuestion.Get()});
    }

    std::vector<std::string> Flush(EventTest::EventWorld& w, int flush)
    {
        // Flushes lie seven weeks, or 28000 ms, apart, so 60 of them reach week 413.
        w.SetTime(flush * 4000.0 * 7);
        std::vector<std::string> out;
        // The list is named in the loop's header to keep it alive while its items are read.
        for (const auto held = w.events->CheckEvents(&w.company()); const auto& n : *held)
            out.push_back(U(n->header));
        return out;
    }
}

TEST_F(EventCheckTest, ALoadedCompanyReplaysTheSameEvents)
{
    constexpr int kFlushes = 60;
    PrepareReplay(*w);
    std::vector<std::vector<std::string>> straight;
    for (int i = 0; i < kFlushes; ++i)
        straight.push_back(Flush(*w, i));
    int fired = 0;
    for (const auto& f : straight)
        fired += static_cast<int>(f.size());
    // The regular event gives at most 3 of these, so more than 5 means at least three random ones.
    ASSERT_GT(fired, 5) << "the run raises random events";

    for (int savedAfter : {0, 17, 41})
    {
        // A new world starts from the same seed as the fixture's, so its flushes before the save
        // match the straight run.
        auto other = std::make_unique<EventTest::EventWorld>();
        PrepareReplay(*other);
        std::vector<std::vector<std::string>> resumed;
        for (int i = 0; i <= savedAfter; ++i)
            resumed.push_back(Flush(*other, i));

        const std::string text = jsonser::JsonSerializer().Serialize(other->company().ToSaveData());
        auto record = mrt::As<Game::CompanySaveRecord>(jsonser::JsonSerializer().Deserialize(text, mrt::TypeOf<Game::CompanySaveRecord>::Get()));
        auto loaded = mrt::New<Game::Company>();
        // Director, game data and event source are attached before FromSaveData, so they are in
        // place while the record is read.
        loaded->director = other->progress;
        loaded->gameData = mrt::New<Game::GameDataRegistry>();
        loaded->gameData->researchItems = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
        // The same catalogue serves the loaded company, so fire counts, timer and last event,
        // which live in the company's progress, must come back through the record.
        loaded->eventDefinitions = other->company().eventDefinitions;
        loaded->FromSaveData(record);
        // Both references must move to the loaded company: Flush takes it from the world, and the
        // director holds its own.
        other->world.director->Company = loaded;
        other->world.company = loaded;

        for (int i = savedAfter + 1; i < kFlushes; ++i)
            resumed.push_back(Flush(*other, i));
        EXPECT_EQ(resumed, straight) << "saved after flush " << savedAfter;
        // The fixture's teardown does this for its own world only, so the extra one is unlinked
        // here.
        other->world.weekly->Director = nullptr;
    }
}

}  // namespace EventCheckTestsFile
