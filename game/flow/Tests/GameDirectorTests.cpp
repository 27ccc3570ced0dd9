/*
 * Checks how frame time becomes game time and what that time sets off: scheduler updates, ticker
 * calls, week steps, debt checks and notices, and also some company operations called directly.
 * Each test gets its own world of recording helpers and a manual process clock that moves only
 * when test code moves it. Time enters by three doors: Frame moves the clock and lets the director
 * read it, UpdateTime is handed a frame's length, and Tick skips both and runs the director's game
 * work. The first two do nothing until StartClock was called, while Tick needs no start. On a
 * frame the scheduler comes first and the tickers after it, the director being one of them.
 * DebtTest adds the texts that the warnings are built from.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/flow/DirectorClock.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "managed/common-framework/Localization/Localization.h"
#include "game/model/root/SpecialEvents.h"
#include "game/services/ServiceDefaults.h"

// This file's own names: its test program compiles as one unit.
namespace GameDirectorTestsFile
{

using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;
using DirectorTest::RecordingTicker;

namespace
{
    class GameDirectorTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The manual clock goes in before the world is built and comes out after it is gone,
            // so it covers the world's whole life.
            ManualClock::Install();
            world = std::make_unique<DirectorWorld>();
        }
        void TearDown() override
        {
            // Cuts the link back to the director while the world can still be reached; after the
            // reset there is nothing left to reach it through.
            world->weekly->Director = nullptr;
            world.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        Game::GameDirector& director() { return *world->director; }

        // One frame of the given real time.
        void Frame(double ms)
        {
            // The clock moves before the director reads it, so ms is the time the director finds
            // passed since its last reading.
            ManualClock::nowMs += ms;
            director().UpdateTimeFromProcessClock();
        }

        // With gameTime true the recorder gets time scaled by the game speed and is skipped while
        // the game stands; with false it gets real time. Tests read the steps it received from the
        // returned reference.
        mrt::Ref<RecordingTicker> AddRecorder(bool gameTime)
        {
            auto t = mrt::New<RecordingTicker>();
            t->gameTime = gameTime;
            director().AddTicker(t.Get());
            return t;
        }

        std::unique_ptr<DirectorWorld> world;
    };
}

TEST_F(GameDirectorTest, TheClockStartsWithTheSecondFrameAndClampsLongFrames)
{
    auto ticker = AddRecorder(true);
    Frame(100);
    EXPECT_TRUE(world->scheduler->updates.empty()) << "nothing before StartClock";

    director().StartClock();
    Frame(100);
    EXPECT_TRUE(world->scheduler->updates.empty()) << "the first frame only records the time";
    Frame(100);
    Frame(2000);
    // Three frames give two updates, 100 and 500: the first frame after StartClock is spent on the
    // reading, the last is cut from 2000.
    ASSERT_EQ(world->scheduler->updates.size(), 2u);
    EXPECT_EQ(world->scheduler->updates[1], 500) << "a 2 s frame adds 500 ms";
    // The tickers' own clock started on the first ticked frame, so the long frame alone reaches them.
    ASSERT_EQ(ticker->ticks.size(), 1u);
    EXPECT_EQ(ticker->ticks[0], 500);

    // A step backwards is dropped whole, not passed on as 0, which would have added a third
    // update.
    ManualClock::nowMs -= 1000;
    director().UpdateTimeFromProcessClock();
    EXPECT_EQ(world->scheduler->updates.size(), 2u) << "a clock that went back adds nothing";
}

TEST_F(GameDirectorTest, TheTickersStepOnTheFramesOwnReadingOfTheClock)
{
    auto real = AddRecorder(false);
    director().StartClock();
    Frame(10);
    Frame(100);
    // A slow scheduler step: the frame's tickers still get the frame's time,
    // and the step's time reaches the next frame.
    world->scheduler->msPerUpdate = 30;
    Frame(100);
    Frame(100);
    // The last update is 130: the frame's own 100 ms and the 30 ms the scheduler step used up in
    // the frame before.
    EXPECT_EQ(world->scheduler->updates, (std::vector<double>{100, 100, 130}));
    // If the tickers read the clock afresh after the slow step, the first entry would be 130 as
    // well. The 100 shows that they use the reading taken at the start of the frame.
    EXPECT_EQ(real->ticks, (std::vector<double>{100, 130}));
}

TEST_F(GameDirectorTest, TheReducedRateTicksEveryOtherFrameWhileRunningAndEveryFrameWhilePaused)
{
    world->options->reduced = true;
    auto real = AddRecorder(false);
    director().StartClock();
    Frame(10);
    // The tickers run on every other frame of 100 ms and then get 200, so the skipped frames lose
    // no time.
    for (int i = 0; i < 6; ++i)
        Frame(100);
    // Frames 1, 3, 5 ran the tickers; the first of them started the ticker clock.
    EXPECT_EQ(real->ticks, (std::vector<double>{200, 200}));
    EXPECT_EQ(world->scheduler->updates.size(), 6u) << "the scheduler runs every frame";

    director().PauseGame(true);
    // Cleared so that the three paused frames are counted alone. The reduced rate is still on, and
    // a count of 3 means that the pause overrides it.
    real->ticks.clear();
    for (int i = 0; i < 3; ++i)
        Frame(100);
    EXPECT_EQ(real->ticks.size(), 3u) << "real-time tickers keep working while paused";
    EXPECT_EQ(world->scheduler->updates.back(), 0) << "the scheduler gets no game time while paused";
}

TEST_F(GameDirectorTest, GameTimeTickersGetScaledTimeAndAreSkippedWhileStopped)
{
    auto game = AddRecorder(true);
    director().GameSpeed = 2;
    director().StartClock();
    Frame(10);
    Frame(100);
    Frame(100);
    // At speed 2 a frame of 100 ms counts as 200. There is one entry because the frame before it
    // only started the tickers' clock.
    EXPECT_EQ(game->ticks, (std::vector<double>{200}));
    director().GameSpeed = 0;
    Frame(100);
    EXPECT_EQ(game->ticks.size(), 1u);
    // The sum is 100 ms from the last running frame and 100 ms from the stopped one.
    EXPECT_EQ(world->company->playTime, 200) << "play time counts real time, also while stopped";
}

TEST_F(GameDirectorTest, TheFramesOwnTimeDrivesTheClockWithoutReadingTheProcessClock)
{
    auto real = AddRecorder(false);
    director().UpdateTime(100);
    EXPECT_TRUE(world->scheduler->updates.empty()) << "nothing before StartClock";

    director().StartClock();
    // No frame is spent on a first reading; the process clock may stand or jump.
    director().UpdateTime(100);
    // The process clock jumps a minute ahead here and 90 seconds back below. Neither shows in the
    // updates, because UpdateTime uses the length it is given.
    ManualClock::nowMs += 60000;
    director().UpdateTime(40);
    ManualClock::nowMs -= 90000;
    director().UpdateTime(2000);
    // Zero, negative and NaN lengths must be turned away before they are added up: a NaN added to
    // a running sum would stay in it for good.
    for (double bad : {0.0, -30.0, std::numeric_limits<double>::quiet_NaN()})
        director().UpdateTime(bad);
    EXPECT_EQ(world->scheduler->updates, (std::vector<double>{100, 40, 500})) << "a long frame adds 500 ms, a frame of no time nothing";
    // The first ticked frame started the tickers' clock.
    EXPECT_EQ(real->ticks, (std::vector<double>{40, 500}));
    // 540 is 40 + 500. The director is a ticker itself, so the first 100 ms, which start the
    // tickers' clock, do not reach its week step.
    EXPECT_EQ(director().ElapsedGameMs, 540) << "the week step runs on the frames' game time";
    EXPECT_EQ(world->company->playTime, 540);
}

TEST_F(GameDirectorTest, ThePlayersFramesFollowTheProcessClockWhileItStandsForThem)
{
    auto real = AddRecorder(false);
    director().StartClock();
    {
        // The switch is the process's: a failed check must not leave it on.
        struct ProcessClockFrames
        {
            ProcessClockFrames() { Game::DirectorClock::ReadFrameTimeFromProcessClock(true); }
            ~ProcessClockFrames() { Game::DirectorClock::ReadFrameTimeFromProcessClock(false); }
        } frames;
        // The frames' own times are ignored: the clock's readings count.
        for (double stepMs : {0.0, 100.0, 250.0, 900.0})
        {
            // The step of 0 belongs to the frame that only takes the first reading. After it 100
            // and 250 pass unchanged and 900 is cut to 500.
            ManualClock::nowMs += stepMs;
            director().UpdateTime(16);
        }
    }
    EXPECT_EQ(world->scheduler->updates, (std::vector<double>{100, 250, 500}));
    EXPECT_EQ(real->ticks, (std::vector<double>{250, 500}));

    director().UpdateTime(16);
    EXPECT_EQ(world->scheduler->updates.back(), 16) << "switched off, the frame's time counts again";
}

TEST_F(GameDirectorTest, TheCompanysNewIdsComeFromTheDirectorWithoutAskingTheCompanyBack)
{
    mrt::Ref<Game::Company> company = director().Company;
    ASSERT_TRUE(company);
    // With this link the company asks the director for its ids. If the director passed the request
    // back to the company, the two would call each other without end.
    company->director = world->director;
    const std::string a = company->NewId()->ToUtf8();
    const std::string b = director().NewGuidString()->ToUtf8();
    // A GUID written as text has 32 hex digits and 4 hyphens.
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
}

TEST_F(GameDirectorTest, AddTickerRefusesARegisteredTicker)
{
    auto t = mrt::New<RecordingTicker>();
    // Counted first because the list is not empty at the start: the director is already in it.
    const int32_t before = director().Clock().Tickers->Count();
    EXPECT_TRUE(director().AddTicker(t.Get()));
    EXPECT_FALSE(director().AddTicker(t.Get()));
    EXPECT_FALSE(director().AddTicker(world->director.Get())) << "the director registered itself in Initialize";
    EXPECT_EQ(director().Clock().Tickers->Count(), before + 1);
}

TEST_F(GameDirectorTest, TickCrossingWeeksProcessesEachWeekWithTheFractionalCounter)
{
    // A week is 4000 ms, so 2000 stands for week 0.5. The tick of 12000 leads to 14000, week 3.5,
    // and crosses the whole weeks 1, 2 and 3.
    director().ElapsedGameMs = 2000;
    world->company->week = 0.5;
    director().Tick(12000);
    EXPECT_EQ(world->company->week, 3.5);
    // The sales step sees the company's new counter once per processed week.
    ASSERT_EQ(world->sales->calls.size(), 3u);
    // Each call sees 3.5, not 1.5, 2.5 and 3.5: the company's counter moves to its end value
    // before the crossed weeks are processed.
    for (const auto& [what, week] : world->sales->calls)
    {
        EXPECT_EQ(what, "sales");
        EXPECT_EQ(week, 3.5);
    }
}

TEST_F(GameDirectorTest, TheTenthWeekWorkRunsOncePerTickAndDelaysFallOnlyWhileRunning)
{
    auto n = mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("t"), mrt::Str("b"), 5.0);
    world->company->scheduledNotifications->Add(n);
    director().Tick(1300); // 0 -> 0.325 weeks: three tenths crossed
    EXPECT_EQ(world->ui->refreshes, 1);
    // Three tenths were crossed, but the work ran once, so the delay falls by one tenth and not by
    // three.
    EXPECT_DOUBLE_EQ(n->delay, 4.9);
    director().Tick(10);
    EXPECT_EQ(world->ui->refreshes, 1) << "no tenth crossed";

    director().GameSpeed = 0;
    // 1310 + 400 gives 1710 ms, week 0.4275, so the tenth at 0.4 is crossed. Tick takes the time
    // it is given even at speed 0, and the refresh still runs.
    director().Tick(400);
    EXPECT_EQ(world->ui->refreshes, 2);
    EXPECT_DOUBLE_EQ(n->delay, 4.9) << "stopped: the delays stay";
}

TEST_F(GameDirectorTest, DueSideNotificationsGoToTheirPanelAndTheRestToThePresenter)
{
    auto side = mrt::New<DirectorTest::RecordingSidePanel>();
    world->panels->panels.push_back(side);
    // Built without a delay, the notification is due at once.
    auto a = mrt::New<Game::Notification>(mrt::Str("a"));
    a->sideNotification = true;
    world->company->scheduledNotifications->Add(a);
    director().ShowDueNotifications();
    EXPECT_EQ(side->shown, (std::vector<int32_t>{1}));
    EXPECT_EQ(world->ui->presentations, 0) << "an empty queue presents nothing";

    bool done = false;
    world->company->scheduledNotifications->Add(mrt::New<Game::Notification>(mrt::Str("b")));
    // This notification has no side flag, so it goes to the presenter, and the callback has run by
    // the time the call returns.
    director().ShowDueNotifications([&] { done = true; });
    EXPECT_EQ(world->ui->presentations, 1);
    EXPECT_TRUE(done);

    world->director->Company = nullptr;
    director().ShowDueNotifications([&] { FAIL() << "no company, no callback"; });
}

TEST_F(GameDirectorTest, NewlyMetAchievementsAreUnlockedInOrderAndShownTogether)
{
    auto achievements = mrt::New<DirectorTest::ListedAchievements>();
    auto panel = mrt::New<DirectorTest::RecordingAchievementsPanel>();
    world->director->Achievements = achievements;
    world->panels->panels.push_back(panel);
    director().CheckAchievements();
    EXPECT_TRUE(panel->shown.empty()) << "nothing met, nothing shown";
    auto first = mrt::New<mrt::Object>();
    auto second = mrt::New<mrt::Object>();
    achievements->pending = {first, second};
    director().CheckAchievements();
    EXPECT_EQ(achievements->unlocked, (std::vector<mrt::Ref<mrt::Object>>{first, second}));
    // One entry of 2 means one panel call for both achievements, not a call for each.
    EXPECT_EQ(panel->shown, (std::vector<int32_t>{2}));
}

TEST_F(GameDirectorTest, NegativeCashAfterTheWeeksRunsTheDebtCheck)
{
    // -5001 is deep enough for the check to warn; cash 0 never reaches it.
    const std::pair<double, bool> cases[] = {{-5001, true}, {0, false}};
    for (auto [cash, warned] : cases)
    {
        // The first case sets the flag, so it has to be cleared or the second case would find it
        // already true.
        world->company->progress->DebtWarnedSmallOffice = false;
        world->company->cash = cash;
        // 4000 ms is exactly one week, and landing on the boundary counts as crossing it.
        director().Tick(4000);
        EXPECT_EQ(world->company->progress->DebtWarnedSmallOffice, warned) << cash;
    }
    director().Tick(100);
    world->company->cash = -9000;
    world->company->progress->DebtWarnedSmallOffice = false;
    // The two short ticks go from 8000 to 8200 ms, inside one week, so even a debt of 9000 is not
    // looked at.
    director().Tick(100);
    EXPECT_FALSE(world->company->progress->DebtWarnedSmallOffice) << "no week crossed, no check";
}

TEST_F(GameDirectorTest, EachCrossedWeekIsProcessedOnceWithItsOwnDate)
{
    // 2.5 -> 5.5 processes 3.5, 4.5 and 5.5: only 4.5 is the first week of a month.
    director().ElapsedGameMs = 10000;
    world->company->week = 2.5;
    // 10000 ms is week 2.5, and 12000 more make 22000, week 5.5, so clock and company counter
    // agree at both ends.
    director().Tick(12000);
    EXPECT_EQ(world->sales->calls.size(), 5u) << "three sales weeks and the two monthly payments";
    ASSERT_EQ(world->company->cashLog->Count(), 1);
    // The single entry is the monthly cost of 4.5. If each week were processed with the end value
    // 5.5, no month would begin and the log would stay empty.
    EXPECT_EQ((*world->company->cashLog)[0]->amount, -8000);
}

TEST_F(GameDirectorTest, PauseByTheGameOutlastsTheInterfaceAndTheFirstSavedSpeedReturns)
{
    int raised = 0;
    director().add_SpeedChanged(mrt::Action<>::FromCallable([&] { ++raised; }));
    director().GameSpeed = 2;
    // The flag tells two holders of the pause apart. The speed comes back only when both have
    // resumed, so the resume with true leaves the pause held with false in force.
    director().PauseGame(true);
    director().PauseGame(false);
    // Saving again at the second pause would store the speed of a game already stopped, and the
    // last resume would have no 2 to return to.
    EXPECT_EQ(director().SavedGameSpeed, 2) << "a second pause keeps the speed to restore";
    director().ResumeGame(true);
    EXPECT_TRUE(director().IsStopped());
    EXPECT_TRUE(director().IsPausedBy(false));
    director().ResumeGame(false);
    EXPECT_EQ(director().GameSpeed, 2);
    // The first resume counts although the game stayed stopped; the two pauses and the direct
    // change of speed raise nothing.
    EXPECT_EQ(raised, 2) << "every resume raises the event";
}

TEST_F(GameDirectorTest, SpeedChangedSubscribersCanLeave)
{
    int raised = 0;
    // Kept in a variable so that the very same delegate goes to both add and remove.
    auto callback = mrt::Action<>::FromCallable([&] { ++raised; });
    director().add_SpeedChanged(callback);
    director().remove_SpeedChanged(callback);
    director().ResumeGame(true);
    EXPECT_EQ(raised, 0);
}

TEST_F(GameDirectorTest, WithoutACompanyOrWhileRestoringTheTickDoesNoGameWork)
{
    director().IsRestoring = true;
    director().Tick(8000);
    EXPECT_EQ(world->company->week, 0);
    director().IsRestoring = false;
    world->director->Company = nullptr;
    director().Tick(8000);
    // Both ticks were two weeks long, yet the elapsed time is still 0. Nothing is saved up that
    // would be processed once a company is there.
    EXPECT_EQ(director().ElapsedGameMs, 0);
}

// ---- debt and game over ----

namespace
{
    class DebtTest : public GameDirectorTest
    {
    protected:
        void SetUp() override
        {
            GameDirectorTest::SetUp();
            // The texts live outside the world, so they are reset here and again in TearDown; a
            // wording set by one test would otherwise reach the next.
            TallowinCommonCore::Localization::ResetForTests();
            // The limit is shortened first and then put into the warning: 50000 becomes "50K" by
            // the thousands text, and the result is "limit 50K".
            DirectorTest::SetText(u"debt_warning_text", "limit {0}");
            DirectorTest::SetText(u"TextFormat.Thousands", "{0}K");
            DirectorTest::SetText(u"TextFormat.Millions", "{0}M");
        }
        void TearDown() override
        {
            TallowinCommonCore::Localization::ResetForTests();
            GameDirectorTest::TearDown();
        }
        Game::CompanyProgress& progress() { return *world->company->progress; }
        int32_t Scheduled() { return world->company->scheduledNotifications->Count(); }
        // Needs at least one scheduled notification; with an empty list the index would be -1.
        std::string LastText() { return world->company->scheduledNotifications->operator[](Scheduled() - 1)->text->ToUtf8(); }

        // A rescue whose trigger holds as given and whose notice says which it was.
        mrt::Ref<Game::RescueEvent> Rescue(bool holds, const char* name)
        {
            auto e = mrt::New<Game::RescueEvent>();
            // Both lambdas copy what they capture because they run after Rescue has returned. The
            // characters behind name are not copied, so pass a literal.
            e->Trigger = [holds](Game::Company*) { return holds; };
            e->Builder = [name](Game::Company*) { return mrt::New<Game::Notification>(mrt::Str(name)); };
            return e;
        }
    };
}

TEST_F(DebtTest, TheFirstWarningNamesTheOfficeLimitAndNeverEndsTheGame)
{
    // One cent short of the 5000 at which warnings begin, so nothing is scheduled.
    world->company->cash = -4999.99;
    director().CheckBankruptcy();
    EXPECT_EQ(Scheduled(), 0);

    // Already past the limit of 50000, yet a company not warned before gets the warning first, and
    // only a later check may end the game.
    world->company->cash = -60000;
    director().CheckBankruptcy();
    ASSERT_EQ(Scheduled(), 1);
    const mrt::Ref<Game::Notification> warning = (*world->company->scheduledNotifications)[0];
    EXPECT_EQ(warning->type, Game::NotificationType::Warning);
    EXPECT_TRUE(warning->highlight);
    EXPECT_EQ(LastText(), "limit 50K");
    EXPECT_TRUE(progress().DebtWarnedSmallOffice);
    EXPECT_TRUE(world->panels->states.empty()) << "no game over in the warning's own check";
}

// A warning waiting in the queue reads in the language of the moment, its
// limit in that language's one short form of amounts.
TEST_F(DebtTest, AWaitingWarningFollowsTheLanguageWithItsLimitInThatLanguagesShortForm)
{
    world->company->cash = -60000;
    director().CheckBankruptcy();
    ASSERT_EQ(Scheduled(), 1);
    EXPECT_EQ(LastText(), "limit 50K");
    // The texts change while the warning waits. It can turn into "Grenze 50 Tsd." only if it kept
    // the amount itself and not the finished "50K".
    DirectorTest::SetText(u"debt_warning_text", "Grenze {0}");
    DirectorTest::SetText(u"TextFormat.Thousands", "{0} Tsd.");
    (*world->company->scheduledNotifications)[0]->RebuildTexts();
    EXPECT_EQ(LastText(), "Grenze 50 Tsd.");
}

TEST_F(DebtTest, OnceWarnedOnlyCashBelowTheLimitRunsTheGameOverCheck)
{
    progress().DebtWarnedSmallOffice = true;
    // Exactly at the limit the company is still in the game; the comparison is strict, and one
    // cent more debt ends it.
    world->company->cash = -50000;
    director().CheckBankruptcy();
    EXPECT_TRUE(world->panels->states.empty());
    world->company->cash = -50000.01;
    director().CheckBankruptcy();
    EXPECT_EQ(world->panels->states, (std::vector<std::string>{"GameOverState"}));
}

TEST_F(DebtTest, EachOfficeRowWarnsOnceWithItsOwnLimit)
{
    struct Case
    {
        int32_t office;
        const char* text;
        bool Game::CompanyProgress::*flag;
    };
    // Offices 2 and 3 share one limit and one flag, and office 4 has its own. The flag is a member
    // pointer, so each row names the field it expects to be set.
    const Case cases[] = {{2, "limit 200K", &Game::CompanyProgress::DebtWarnedMidOffice},
                          {3, "limit 200K", &Game::CompanyProgress::DebtWarnedMidOffice},
                          {4, "limit 2M", &Game::CompanyProgress::DebtWarnedLargeOffice}};
    for (const Case& c : cases)
    {
        // The small office's flag is already set and must not hold back the warnings of the larger
        // offices.
        progress().DebtWarnedSmallOffice = true;
        progress().DebtWarnedMidOffice = false;
        progress().DebtWarnedLargeOffice = false;
        world->company->officeLevel = c.office;
        // Enough for a warning but far from any of these limits, so the second check below cannot
        // run into a game over.
        world->company->cash = -5000;
        director().CheckBankruptcy();
        EXPECT_EQ(LastText(), c.text) << c.office;
        EXPECT_TRUE(progress().*(c.flag)) << c.office;
        const int32_t count = Scheduled();
        director().CheckBankruptcy();
        EXPECT_EQ(Scheduled(), count) << "warned once";
    }
}

TEST_F(DebtTest, RescuesAreTriedInOrderAndAnyBlockKeepsTheGame)
{
    world->company->officeLevel = 4;
    // Marked as warned so that the check goes past the warning; the cash is then below the
    // office's limit of 2000000.
    progress().DebtWarnedLargeOffice = true;
    world->company->cash = -2500000;
    world->company->week = 10.5;
    auto released = mrt::New<Game::GameProject>();
    // Released in week 9 and checked in 10.5, the game is 1.5 weeks old, which still counts as
    // recent.
    released->releaseWeek = 9;
    world->company->releasedGames->Add(released);
    world->director->Events->RecentReleaseRescue = Rescue(true, "recent");
    world->director->Events->GeneralRescue = Rescue(true, "general");

    director().CheckBankruptcy();
    EXPECT_TRUE(world->panels->states.empty());
    ASSERT_EQ(world->company->notificationQueue->Count(), 1) << "the rescue is scheduled and shown";
    EXPECT_EQ((*world->company->notificationQueue)[0]->header->ToUtf8(), "recent");

    // Two weeks after the release the general rescue answers instead.
    world->company->notificationQueue->Clear();
    world->company->week = 11;
    // Calls the last stage directly, without the warning and limit tests that CheckBankruptcy
    // makes before it.
    director().Clock().GameOverCheck();
    EXPECT_EQ((*world->company->notificationQueue)[0]->header->ToUtf8(), "general");

    // The general rescue now refuses and the recent one is out of its time, so only a block can
    // keep the game. The two blocks are set one at a time to show that either is enough.
    world->director->Events->GeneralRescue = Rescue(false, "general");
    world->rules->NoGameOver = true;
    director().Clock().GameOverCheck();
    EXPECT_TRUE(world->panels->states.empty()) << "no game over while the rules forbid it";
    world->rules->NoGameOver = false;
    progress().GameOverBlocked = true;
    director().Clock().GameOverCheck();
    EXPECT_TRUE(world->panels->states.empty());
    progress().GameOverBlocked = false;
    director().Clock().GameOverCheck();
    EXPECT_EQ(world->panels->states.size(), 1u);
}

TEST_F(DebtTest, WithNoGameOverTheWarningsStillCome)
{
    world->rules->NoGameOver = true;
    world->company->cash = -1e9;
    director().CheckBankruptcy();
    // The first check warns. The second would lead on to the game over, and here it neither ends
    // the game nor warns again.
    director().CheckBankruptcy();
    EXPECT_EQ(Scheduled(), 1);
    EXPECT_TRUE(world->panels->states.empty());
}

// ---- small company operations ----

TEST_F(GameDirectorTest, StaffActionsNeverCountBelowZero)
{
    director().StaffActionEnded();
    EXPECT_EQ(director().RunningStaffActions, 0);
    director().StaffActionStarted();
    director().StaffActionStarted();
    director().StaffActionEnded();
    // If the early end had taken the count to -1, the result here would be 0.
    EXPECT_EQ(director().RunningStaffActions, 1);
}

TEST_F(GameDirectorTest, DefectPointsFallOnlyWithAProjectAndRefreshTheCounters)
{
    auto hud = mrt::New<DirectorTest::RecordingHud>();
    world->panels->panels.push_back(hud);
    // Without a current project the call stops before the counters, so the panel gets no refresh.
    director().RemoveDefectPoints(3);
    EXPECT_TRUE(hud->calls.empty());
    world->company->currentProject = mrt::New<Game::GameProject>();
    world->company->currentProject->bugs = 2;
    director().RemoveDefectPoints(3);
    EXPECT_EQ(world->company->currentProject->bugs, -1) << "no lower bound here";
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"refresh"}));
}

namespace
{
    // Puts a new character with the two given appearance numbers on the company's staff. 0 stands
    // for a number not yet assigned.
    mrt::Ref<Game::Character> Member(DirectorWorld& w, int32_t a, int32_t b, int32_t group = 0)
    {
        auto c = mrt::New<Game::Character>();
        c->director = w.director;
        c->appearanceGroup = group;
        c->condition->appearanceA = a;
        c->condition->appearanceB = b;
        w.company->staff->Add(c);
        return c;
    }
}

TEST_F(GameDirectorTest, AppearanceNumbersAvoidThoseOfTheSameKind)
{
    // With 1 to 7 taken, 8 is the only free number of the group's range, which makes the result
    // exact although numbers are drawn.
    for (int32_t n = 1; n <= 7; ++n)
        Member(*world, n, n);
    auto hire = Member(*world, 0, 0);
    director().AssignAppearance(hire.Get());
    EXPECT_EQ(hire->condition->appearanceA, 8);
    EXPECT_EQ(hire->condition->appearanceB, 8);

    // Group 1 draws from 9 to 12. Several of these are free, so only the range can be checked.
    auto second = Member(*world, 0, 0, 1);
    director().AssignAppearance(second.Get());
    EXPECT_GE(second->condition->appearanceA, 9);
    EXPECT_LE(second->condition->appearanceA, 12);
}

TEST_F(GameDirectorTest, AFullRangeGivesTheLeastHeldNumberInsteadOfDrawingForEver)
{
    // Every number 1..8 is taken; 5 by one member only, the others by two.
    for (int32_t n = 1; n <= 8; ++n)
    {
        Member(*world, n, 9 - n);
        if (n != 5)
            Member(*world, n, 9 - n);
    }
    EXPECT_EQ(director().PickAppearanceNumber(0, false, 0), 5);
    // The last argument picks the second number, which is 9 - n for each member. The one member
    // holding 5 has 4 there, so 4 is the number held once.
    EXPECT_EQ(director().PickAppearanceNumber(0, false, 1), 4);
}

TEST_F(GameDirectorTest, LabCapsFallWithFlaggedStaffDownToTheirFloor)
{
    // The values fit a fall of 100000 for each flagged member after the first: two give 2900000.
    // Nine would give 2200000, but the floor holds the cap at 2300000.
    const std::pair<int32_t, int64_t> cases[] = {{0, 3000000}, {1, 3000000}, {2, 2900000}, {9, 2300000}};
    for (auto [flagged, cap] : cases)
    {
        world->company->staff->Clear();
        // Two members without the flag are added each time, so a cap that counted the whole staff
        // would come out wrong.
        for (int32_t i = 0; i < flagged + 2; ++i)
            Member(*world, 1, 1)->condition->labFlag = i < flagged;
        EXPECT_EQ(director().GetLabBudgetCapA(), cap) << flagged;
        EXPECT_EQ(director().GetLabBudgetCapB(), cap) << flagged;
    }
}

TEST_F(GameDirectorTest, BuyingAPlatformPaysItsLicenceOnceAndMovesIt)
{
    auto p = mrt::New<Game::Platform>();
    p->id = mrt::Str("console");
    p->name = mrt::Str("Console");
    p->Price = 250000;
    world->company->availablePlatforms->Add(p);
    world->company->cash = 300000;
    // This one call makes the payment and its log entry, moves the platform between the lists,
    // refreshes the display and sends the event.
    director().BuyPlatform(p);
    EXPECT_EQ(world->company->cash, 50000);
    ASSERT_EQ(world->company->cashLog->Count(), 1);
    EXPECT_EQ((*world->company->cashLog)[0]->label->ToUtf8(), "Console platform_licence");
    EXPECT_TRUE(world->company->ownPlatforms->Contains(p));
    EXPECT_FALSE(world->company->availablePlatforms->Contains(p));
    EXPECT_EQ(world->ui->refreshes, 1);
    auto* analytics = dynamic_cast<Game::RecordingAnalytics*>(world->director->Analytics.Get());
    ASSERT_EQ(analytics->sent.size(), 1u);
    EXPECT_EQ(analytics->sent[0]->ToUtf8(), "platform_bought");
}

TEST_F(GameDirectorTest, TheNextFreeChartPositionSkipsThoseOtherChartingGamesHold)
{
    // The id comes from the number of games so far, which keeps the ids distinct: game0, game1 and
    // so on.
    auto game = [&](int64_t position) {
        auto g = mrt::New<Game::GameProject>();
        g->id = mrt::Str("game" + std::to_string(world->company->releasedGames->Count()));
        g->currentFigure = position;
        world->company->releasedGames->Add(g);
        return g;
    };
    game(3);
    game(4);
    game(-1); // out of the chart
    auto self = game(5);
    // The search starts at the given position itself: 3 and 4 are held by others, and 5 is held
    // only by self.
    EXPECT_EQ(director().NextFreeNumber(self.Get(), 3), 5) << "its own position does not block it";
    EXPECT_EQ(director().NextFreeNumber(self.Get(), 101), 101);
    EXPECT_EQ(director().NextFreeNumber(self.Get(), 1), 1);
    // With no game of its own to leave out, 5 counts as held too, so the search from 4 ends at 6.
    EXPECT_EQ(director().NextFreeNumber(nullptr, 4), 6);
}

TEST_F(GameDirectorTest, TheTickKeepsTheOwnPlatformsStillSellingWhileLabWorkersExist)
{
    auto platform = [&](bool custom, mrt::Nullable<double> support, double sold) {
        auto p = mrt::New<Game::Platform>();
        p->IsCustom = custom;
        p->SupportScore = support;
        p->EndSize = 1;
        p->SalesTotal = sold;
        world->company->ownPlatforms->Add(p);
        return p;
    };
    // One sale short of the limit of 50000000. The four platforms after it each miss one
    // condition: not custom, no support score, a score of 0, and sales at the limit.
    auto selling = platform(true, 2.0, 49999999);
    platform(false, 2.0, 0);
    platform(true, {}, 0);
    platform(true, 0.0, 0);
    platform(true, 2.0, 50000000);
    director().Tick(10);
    EXPECT_EQ(director().get_FilteredPlatforms()->Count(), 0) << "no lab workers, no refresh";
    // The list only has to exist; it is empty here and still turns the refresh on.
    world->company->activityListA = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
    director().Tick(10);
    ASSERT_EQ(director().get_FilteredPlatforms()->Count(), 1);
    EXPECT_EQ((*director().get_FilteredPlatforms())[0], selling);

    // Each tick follows the platforms as they are then.
    auto second = platform(true, 1.0, 0);
    director().Tick(10);
    ASSERT_EQ(director().get_FilteredPlatforms()->Count(), 2);
    EXPECT_EQ((*director().get_FilteredPlatforms())[1], second);
    // Reaching the limit exactly is enough to leave the list.
    selling->SalesTotal = 50000000;
    director().Tick(10);
    ASSERT_EQ(director().get_FilteredPlatforms()->Count(), 1) << "sold its limit: off the list";
    EXPECT_EQ((*director().get_FilteredPlatforms())[0], second);
    second->SupportScore = mrt::Nullable<double>(0.0);
    director().Tick(10);
    EXPECT_EQ(director().get_FilteredPlatforms()->Count(), 0);
}

// Without a screen the default status display still does what showing the
// company does: the fans won since the last refresh join the count.
TEST_F(GameDirectorTest, TheDefaultStatusDisplayFoldsThePendingFansIntoTheCount)
{
    world->company->audience = 10;
    world->company->AddAudienceChange(25.7);
    Game::DefaultPanelOf<Game::ICompanyStatusDisplay>()->ShowCompany(world->company.Get());
    // 10 + 25.7 is 35.7 and the count becomes 35: the fraction is cut, not rounded, and the
    // pending change goes to 0 without keeping the 0.7.
    EXPECT_EQ(world->company->audience, 35);
    EXPECT_EQ(world->company->pendingAudienceChange, 0);
    // A null company is accepted and simply shows nothing.
    Game::DefaultPanelOf<Game::ICompanyStatusDisplay>()->ShowCompany(nullptr);
}

}  // namespace GameDirectorTestsFile
