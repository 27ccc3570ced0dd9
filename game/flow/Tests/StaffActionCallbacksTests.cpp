/*
 * Drives StaffActionCallbacks directly, without the catalogue that normally calls it: tests of
 * when an action may start, the repeated tick of an analysis, and what an action leaves behind
 * when it finishes. The fixture builds a DirectorWorld under a manual clock, and the callbacks
 * read the game time and the company through its director. Hooks such as emitPoint,
 * sharedCondition, resultTest, staffNotice and events are replaced by lambdas, which is how the
 * tests steer a decision or record what was called and in which order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/flow/StaffActionCallbacks.h"

// This file's own names: its test program compiles as one unit.
namespace StaffActionCallbacksTestsFile
{

using namespace TallowinCommonCore;
using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;
using Game::Character;
using Game::StaffActionCallbacks;

namespace
{
    class StaffActionCallbacksTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            ManualClock::Install();
            world = std::make_unique<DirectorWorld>();
            // A fixed seed makes the random share of the analysis points and intervals the same on
            // each run.
            world->company->random = mrt::New<Game::MersenneTwister>(int32_t{3});
            callbacks = mrt::New<StaffActionCallbacks>();
            callbacks->gameDirector = world->director;
            // Keeps just the delay of each point, so the size of emitted is the number of points
            // raised so far. The lambda holds the fixture's this, and TearDown drops the callbacks
            // before the fixture goes.
            callbacks->emitPoint = [this](Character*, const mrt::Ref<mrt::String>&, double delay) { emitted.push_back(delay); };
            member = mrt::New<Character>();
            member->condition = mrt::New<Game::CharacterCondition>();
        }
        void TearDown() override
        {
            callbacks = nullptr;
            // The link back to the director is cut while the world still exists; after the reset
            // below it could not be reached.
            world->weekly->Director = nullptr;
            world.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<StaffActionCallbacks> callbacks;
        mrt::Ref<Character> member;
        std::vector<double> emitted;
    };
}

TEST_F(StaffActionCallbacksTest, TheSecondActionNeedsAnUnhandledStampFromTheLast30000Ms)
{
    // The age limit is strict: at 31000 a stamp of 1000 is exactly 30000 ms old and fails, while
    // 1001 is 29999 ms old and passes. A stamp of 0 means none, and a stamp later than the clock
    // (100 at 0) counts as recent.
    const struct
    {
        double stamp, elapsed;
        bool handled, expected;
    } cases[] = {
        {0, 0, false, false}, // never stamped, even at the very start
        {100, 0, false, true},     {100, 0, true, false},     {1000, 31000, false, false},
        {1001, 31000, false, true}, {50000, 60000, false, true},
    };
    for (const auto& c : cases)
    {
        member->condition->EventStampMs = c.stamp;
        member->condition->StampHandled = c.handled;
        world->director->ElapsedGameMs = c.elapsed;
        EXPECT_EQ(callbacks->CanStartAction2(member.Get()), c.expected) << c.stamp << " at " << c.elapsed;
    }
}

TEST_F(StaffActionCallbacksTest, TheFirstActionNeedsTheSharedTestABiggerOfficeAndTheFirstFlowStep)
{
    bool shared = true;
    // Holds the local flag by reference, so each row of the loop changes the answer without a new
    // hook.
    callbacks->sharedCondition = [&shared](Character*) { return shared; };
    // The first row meets all three conditions; each later row breaks one of them: the office at
    // level 1, the step at 5, then the shared test.
    const struct
    {
        bool shared;
        int32_t office, step;
        bool expected;
    } cases[] = {{true, 2, 1, true}, {true, 1, 1, false}, {true, 4, 5, false}, {false, 3, 1, false}};
    for (const auto& c : cases)
    {
        shared = c.shared;
        world->company->officeLevel = c.office;
        world->company->stageCounter = c.step;
        EXPECT_EQ(callbacks->CanStartAction1(member.Get(), world->company.Get()), c.expected);
    }
}

// Points rise only when the due points pass a whole number; the next report
// never lands later than 50 ms before the end.
TEST_F(StaffActionCallbacksTest, TheAnalysisReportsPointsAsTheyComeDueAndNeverPastTheEnd)
{
    const double duration = 20000;
    member->researchSkill = 0.4;
    callbacks->analysisDivisor = 4000; // 20000 / 4000 x 4 = 20 points, a quarter more at most
    member->stageWork = mrt::New<Game::ResearchItem>();
    Game::ResearchItem& w = *member->stageWork;
    w.DurationOverride = duration;

    // The first tick sets the run up: it settles PointsDue and the first interval and raises no
    // point. The ranges leave room for the random share.
    const double first = callbacks->TickAction4(member.Get());
    EXPECT_GE(first, 200);
    EXPECT_LT(first, 450);
    EXPECT_GE(w.PointsDue, 20);
    EXPECT_LE(w.PointsDue, 25);
    EXPECT_TRUE(emitted.empty());

    int reports = 0;
    // Each step moves the run on by 20 ms of its 20000 and stops short of full progress, where the
    // finish would take over.
    for (int step = 1; step < 1000; ++step)
    {
        w.Progress = step / 1000.0;
        const double lastBefore = w.LastReportMs.value;
        const size_t before = emitted.size();
        const double interval = callbacks->TickAction4(member.Get());
        const double done = duration * w.Progress;
        // An unchanged report time means no report was due. The tick then returns the time since
        // the last report: with one at 400 and the run at 420, it gives 20.
        if (w.LastReportMs.value == lastBefore)
        {
            EXPECT_EQ(emitted.size(), before);
            EXPECT_DOUBLE_EQ(interval, done - lastBefore);
            continue;
        }
        ++reports;
        // The total follows from the progress, not from adding up reports: 22.5 points due at half
        // way give floor(11.25) = 11 raised so far. Skipped ticks therefore lose no points.
        EXPECT_EQ(static_cast<double>(emitted.size()), std::floor(w.PointsDue * w.Progress)) << "at " << w.Progress;
        EXPECT_EQ(w.PointsShown, static_cast<double>(emitted.size()));
        // Points of one report rise one after another, 50 ms apart: three of them get delays of 0,
        // 50 and 100. The count starts again with each report.
        for (size_t k = before; k < emitted.size(); ++k)
            EXPECT_EQ(emitted[k], 50.0 * static_cast<double>(k - before));
        // With the run at 15000 of 20000, the next interval may be 4950 at most.
        EXPECT_LE(interval, duration - done - 50);
    }
    // Without this the loop could pass with hardly a report made, since ticks without one leave
    // through the continue.
    EXPECT_GT(reports, 3);

    // Early on a report falls due with less than one whole point: nothing rises.
    emitted.clear();
    // Clearing the last report puts the run back before its first tick, so the call below sets it
    // up again.
    w.LastReportMs = {};
    callbacks->TickAction4(member.Get());
    w.Progress = 0.01;
    // With an interval of 0 the next tick has to report, although at most 25 x 0.01 = 0.25 points
    // have come due.
    w.ReportInterval = 0;
    callbacks->TickAction4(member.Get());
    EXPECT_LT(w.PointsDue * w.Progress, 1.0);
    EXPECT_TRUE(emitted.empty());
}

TEST_F(StaffActionCallbacksTest, TheThirdActionUpdatesAMatchingResultInsteadOfAddingAudience)
{
    Game::CompanyProgress& progress = *world->company->progress;
    progress.PendingResultHeld = true;
    // An odd amount shows the rounding: half of 41 is added as 20.
    progress.PendingResultAmount = 41;
    progress.PendingResultValue = 7;
    world->company->name = mrt::Str("Acme");
    // Stands in for the real recognition of a result notice. A notification may have no header,
    // hence the check before it is read.
    callbacks->resultTest = [](Game::Notification* n) { return n->header && n->header->ToUtf8() == "result"; };

    // No matching notification: a new one, and half the amount as audience.
    callbacks->FinishAction3(member.Get());
    ASSERT_EQ(world->company->scheduledNotifications->Count(), 1);
    const auto added = (*world->company->scheduledNotifications)[0];
    EXPECT_EQ(added->type, Game::NotificationType::Decision);
    EXPECT_TRUE(added->showMarker);
    EXPECT_EQ(world->company->pendingAudienceChange, 20);

    // A matching one: its text changes, it carries the amount, the audience stays.
    world->company->scheduledNotifications->Clear();
    world->company->pendingAudienceChange = 0;
    auto match = mrt::New<Game::Notification>(mrt::Str("result"), mrt::Str("old"));
    world->company->scheduledNotifications->Add(match);
    // The effects list may not exist yet, which counts as 0; after the call it must exist and hold
    // one more.
    const int32_t effectsBefore = match->effects ? match->effects->Count() : 0;
    callbacks->FinishAction3(member.Get());
    EXPECT_EQ(world->company->scheduledNotifications->Count(), 1);
    EXPECT_NE(match->text->ToUtf8(), "old");
    EXPECT_EQ(match->effects->Count(), effectsBefore + 1);
    EXPECT_EQ(world->company->pendingAudienceChange, 0);
}

// The member who has spoken is stamped first, so that the team's notice
// that follows names the latest speaker; the event check runs last.
TEST_F(StaffActionCallbacksTest, AfterTheNinthActionTheSpeakerIsStampedThenTheNoticeThenTheCheck)
{
    world->director->ElapsedGameMs = 1234;
    std::vector<std::string> calls;
    // The notice writes down the stamp it finds while it runs. Had the stamp come after the
    // notice, the text would not read 1234, so one comparison proves both the order and the value.
    callbacks->staffNotice = [&] { calls.push_back("notice at " + std::to_string(static_cast<int>(member->condition->LastSpokenTime))); };
    callbacks->events = [&] { calls.push_back("check"); };
    callbacks->FinishAction9(member.Get());
    EXPECT_EQ(calls, (std::vector<std::string>{"notice at 1234", "check"}));
}

TEST_F(StaffActionCallbacksTest, TheEndOfAnAnalysisMarksTheGameAndSchedulesItsFinishedNotice)
{
    auto g = mrt::New<Game::GameProject>();
    g->id = mrt::Str("g1");
    world->company->releasedGames->Add(g);
    // An id that no released game carries: the action ends without a notice and without failing.
    member->condition->projectId = mrt::Str("gone");
    callbacks->FinishAction4(member.Get());
    EXPECT_EQ(world->company->scheduledNotifications->Count(), 0);

    member->condition->projectId = g->id;
    callbacks->FinishAction4(member.Get());
    EXPECT_TRUE(g->details->followUpFlag);
    // The member lets go of the project once the game is marked, so a later action does not find
    // it still assigned.
    EXPECT_FALSE(member->condition->projectId);
    ASSERT_EQ(world->company->scheduledNotifications->Count(), 1);
    const auto n = (*world->company->scheduledNotifications)[0];
    // The notice carries its kind in the header and the game's id as its text, so both are checked
    // as data and not as words for the player.
    EXPECT_EQ(Game::GameUiController::KindOf(n->header), 17);
    EXPECT_EQ(n->text->ToUtf8(), "g1");
    EXPECT_EQ(n->type, Game::NotificationType::GameResult);
}

}  // namespace StaffActionCallbacksTestsFile
