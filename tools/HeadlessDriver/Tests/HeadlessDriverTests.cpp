#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/staff/Character.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/PanelRounds.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/StopMoment.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"
#include "game/services/ServiceDefaults.h"
#include "game/rules/Contracts.h"
#include "game/rules/YearlyEvent.h"
#include "game/flow/GameFlowStates.h"
#include "game/model/messages/Notification.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/rules/TutorialController.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/panels/ReleaseAwards.h"
#include "game/ui/panels/ReleaseReportPanel.h"

// This file's own names: its test program compiles as one unit.
namespace HeadlessDriverTestsFile
{

using driver::DriverOptions;
using driver::ParseDriverSwitches;
using driver::Strategy;

namespace
{
    driver::ParsedSwitches Parse(std::vector<const char*> args)
    {
        args.insert(args.begin(), "vezoz-player");
        return ParseDriverSwitches(static_cast<int>(args.size()), args.data());
    }

    class HeadlessDriverTest : public EngineTest::EngineFixture
    {
    };

    DriverOptions Career(uint32_t seed, int32_t years, Strategy strategy = Strategy::Default)
    {
        DriverOptions o;
        o.seed = seed;
        o.years = years;
        o.strategy = strategy;
        o.weekHashes = true;
        return o;
    }
}

TEST(DriverSwitches, WithoutTheSwitchTheDriverStaysOutAndTheOtherArgumentsAreLeftAlone)
{
    const driver::ParsedSwitches off = Parse({"-batchmode", "-nographics", "-screen-width", "640"});
    EXPECT_FALSE(off.enabled);
    EXPECT_TRUE(off.error.empty());

    const driver::ParsedSwitches on = Parse({"-batchmode", "-drive", "-drive-seed", "4294967295", "-drive-years", "3", "-drive-strategy", "worst-fit",
                                             "-drive-save-at", "2", "-drive-save-slot", "s1", "-drive-load", "s0", "-drive-data", "/tmp/run",
                                             "-drive-week-hashes", "-drive-startup", "-drive-achievements"});
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.error, "");
    EXPECT_EQ(on.options.seed, 4294967295u);
    EXPECT_EQ(on.options.years, 3);
    EXPECT_EQ(on.options.strategy, Strategy::WorstFit);
    EXPECT_EQ(on.options.saveAtYears, 2);
    EXPECT_EQ(on.options.saveSlot, "s1");
    EXPECT_EQ(on.options.loadSlot, "s0");
    EXPECT_EQ(on.options.dataFolder, "/tmp/run");
    EXPECT_TRUE(on.options.weekHashes);
    EXPECT_TRUE(on.options.startupOnly);
    EXPECT_FALSE(off.options.startupOnly);
    EXPECT_TRUE(on.options.achievements);
    EXPECT_FALSE(off.options.achievements);
    EXPECT_FALSE(on.options.taps);

    const driver::ParsedSwitches tapped = Parse({"-offscreen", "-drive", "-drive-taps", "-drive-years", "5", "-drive-strategy", "best-fit"});
    EXPECT_EQ(tapped.error, "");
    EXPECT_TRUE(tapped.options.taps);
    EXPECT_EQ(tapped.options.years, 5);
    EXPECT_EQ(tapped.options.strategy, Strategy::BestFit);
    EXPECT_EQ(tapped.options.panelRounds, 0);
    EXPECT_EQ(Parse({"-offscreen", "-drive", "-drive-taps", "-drive-panel-rounds", "100"}).options.panelRounds, 100);
    EXPECT_EQ(tapped.options.xEventsDescriptor, -1);
    EXPECT_FALSE(tapped.options.session);

    // The session's switches, the X client's connection on an open descriptor; a closed one is refused.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    const std::string descriptor = std::to_string(open);
    const driver::ParsedSwitches session =
        Parse({"-drive", "-drive-taps", "-drive-x-events", descriptor.c_str(), "-drive-session", "-drive-session-late", "/tmp/late/slot_2.txt"});
    EXPECT_EQ(session.error, "");
    EXPECT_EQ(session.options.xEventsDescriptor, open);
    EXPECT_TRUE(session.options.session);
    EXPECT_EQ(session.options.sessionLate, "/tmp/late/slot_2.txt");
    ::close(open);
    const driver::ParsedSwitches closed = Parse({"-drive", "-drive-taps", "-drive-x-events", descriptor.c_str()});
    EXPECT_NE(closed.error.find("-drive-x-events takes the open descriptor"), std::string::npos) << closed.error;
    EXPECT_EQ(closed.options.xEventsDescriptor, -1);
}

// The stop switch takes a game week as a whole number and anything else as
// a flow state's name; without a value it is refused.
TEST(DriverSwitches, TheStopMomentIsAWeekOrAFlowStateName)
{
    const DriverOptions none = Parse({"-drive"}).options;
    EXPECT_TRUE(none.stopAt.empty());
    const DriverOptions week = Parse({"-drive", "-drive-stop-at", "30"}).options;
    EXPECT_EQ(week.stopAt, "30");
    EXPECT_EQ(week.stopAtWeek, 30);
    for (const char* name : {"ReleaseState", "-3", "30x", "99999999999"})
    {
        const DriverOptions state = Parse({"-drive", "-drive-stop-at", name}).options;
        EXPECT_EQ(state.stopAt, name);
        EXPECT_EQ(state.stopAtWeek, -1) << name;
    }
    EXPECT_EQ(Parse({"-drive", "-drive-stop-at"}).error, "-drive-stop-at needs a value");
    EXPECT_EQ(Parse({"-drive", "-drive-stop-at", ""}).error, "-drive-stop-at needs a value");
}

// "replies:N" names the first notification asking for N replies (1 to 9);
// anything near it is a flow state's name like any other.
TEST(DriverSwitches, TheRepliesMomentTakesOneDigit)
{
    struct Case
    {
        const char* moment;
        int32_t replies;
    };
    for (const Case& c : {Case{"replies:2", 2}, Case{"replies:1", 1}, Case{"replies:9", 9}, Case{"replies:0", 0}, Case{"replies:10", 0},
                          Case{"replies:", 0}, Case{"Replies:2", 0}, Case{"replies:x", 0}, Case{"ReleaseState", 0}, Case{"30", 0}})
    {
        const DriverOptions options = Parse({"-drive", "-drive-stop-at", c.moment}).options;
        EXPECT_EQ(StopMomentReplies(options), c.replies) << c.moment;
        EXPECT_EQ(options.stopAt, c.moment);
    }
}

TEST(DriverSwitches, AMalformedSwitchIsNamedInTheError)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* errorPart;
    };
    const Case cases[] = {
        {{"-drive", "-drive-seed"}, "-drive-seed needs a value"},
        {{"-drive", "-drive-seed", "-1"}, "-drive-seed takes"},
        {{"-drive", "-drive-seed", "12x"}, "-drive-seed takes"},
        {{"-drive", "-drive-seed", "4294967296"}, "-drive-seed takes"},
        {{"-drive", "-drive-years", "0"}, "-drive-years takes"},
        {{"-drive", "-drive-strategy", "lucky"}, "-drive-strategy takes default, best-fit, worst-fit or reckless"},
        {{"-drive", "-drive-load", ""}, "-drive-load needs a value"},
        {{"-drive", "-drive-fast"}, "unknown driver switch -drive-fast"},
        // Without the driver the player would run on for good.
        {{"-batchmode", "-drive-seed", "5"}, "-drive-seed only tunes a driven run: add -drive"},
        {{"-drive-week-hashes", "-drive-years", "2"}, "-drive-week-hashes only tunes a driven run: add -drive"},
        // A save the run would never reach, before or after the length is given.
        {{"-drive", "-drive-save-at", "31"}, "-drive-save-at 31 is after the end of the run (-drive-years 30)"},
        {{"-drive", "-drive-save-at", "4", "-drive-years", "3"}, "-drive-save-at 4 is after the end of the run (-drive-years 3)"},
        // The tapped run needs the screens, and starts its own company at the start screen.
        {{"-batchmode", "-nographics", "-drive", "-drive-taps"}, "-drive-taps plays through the screens: run it without -batchmode"},
        {{"-drive", "-drive-taps", "-nographics"}, "-drive-taps plays through the screens: run it without -nographics"},
        {{"-drive", "-drive-taps", "-drive-stop-at", "30"}, "-drive-taps does not stop at a moment"},
        {{"-drive", "-drive-load", "1", "-drive-taps"}, "-drive-taps starts a new company"},
        {{"-drive", "-drive-taps", "-drive-years", "2", "-drive-save-at", "1"}, "-drive-taps does not save the game: leave out -drive-save-at"},
        {{"-drive-taps"}, "-drive-taps only tunes a driven run: add -drive"},
        // The panel rounds measure from the tenth round on, after a tapped career.
        {{"-drive", "-drive-taps", "-drive-panel-rounds", "9"}, "-drive-panel-rounds takes a whole number from 10 to 1000"},
        {{"-drive", "-drive-taps", "-drive-panel-rounds", "1001"}, "-drive-panel-rounds takes a whole number from 10 to 1000"},
        {{"-drive", "-drive-panel-rounds", "100"}, "-drive-panel-rounds opens the panels of a tapped career: add -drive-taps"},
        // The X client's connection is an open descriptor above the standard three.
        {{"-drive", "-drive-taps", "-drive-x-events", "2"}, "-drive-x-events takes the open descriptor of the X client's connection, not \"2\""},
        {{"-drive", "-drive-taps", "-drive-x-events", "1000"}, "-drive-x-events takes the open descriptor"},
        {{"-drive", "-drive-taps", "-drive-x-events", "x"}, "-drive-x-events takes the open descriptor"},
        {{"-drive", "-drive-taps", "-drive-x-events"}, "-drive-x-events needs a value"},
        // The session and its late career play through the screens.
        {{"-drive", "-drive-session"}, "-drive-session plays through the screens: add -drive-taps"},
        {{"-drive", "-drive-session-late", "/tmp/s/slot_2.txt"}, "-drive-session-late plays through the screens: add -drive-taps"},
        {{"-drive", "-drive-taps", "-drive-session-late", "/tmp/s/slot_2.txt"}, "-drive-session-late is a step of the session: add -drive-session"},
        {{"-drive", "-drive-taps", "-drive-session", "-drive-panel-rounds", "10"}, "-drive-session ends with a new company: leave out -drive-panel-rounds"},
        {{"-drive-session"}, "-drive-session only tunes a driven run: add -drive"},
    };
    for (const Case& c : cases)
    {
        const driver::ParsedSwitches p = Parse(c.args);
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
    }
}

TEST(DriverRandom, DrawsDependOnTheSeedAndTheWeekOnly)
{
    driver::DecisionRandom a(7), b(7), other(8);
    // b draws in week 3 first: week 5's draws still match a's.
    b.Next(3);
    b.Next(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.Next(5), b.Next(5));
    driver::DecisionRandom c(7);
    EXPECT_NE(c.Next(5), other.Next(5));
    for (int i = 0; i < 100; ++i)
    {
        const int32_t pick = c.Pick(9, 3);
        EXPECT_GE(pick, 0);
        EXPECT_LT(pick, 3);
    }
    EXPECT_EQ(c.Pick(9, 0), 0);
}

TEST(PanelRoundsHeap, OnlyAGrowthThatComesAgainOverAsManyRoundsFails)
{
    // Heaps after the tenth round, the last and, where looked at again, as
    // many rounds later (-1: not looked at again).
    const struct
    {
        double tenth, last, again;
        bool held;
    } cases[] = {
        {100e6, 100.99e6, -1, true},
        // Not yet looked at again: it counts as grown until it is.
        {100e6, 101e6, -1, false},
        // The driver's one step of a picture pair, then level.
        {100e6, 107.4e6, 107.6e6, true},
        {100e6, 107.4e6, 106e6, true},
        // Round by round.
        {100e6, 101.2e6, 102.5e6, false},
        {100e6, 110e6, 111.1e6, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driver::PanelRounds::HeapHeld(c.tenth, c.last, c.again), c.held) << c.tenth << " " << c.last << " " << c.again;
}

TEST(CareerSummary, ALineOfAnyLengthIsPrintedWhole)
{
    driver::CareerSummary s;
    s.cash = 1e300;
    driver::ReleasedGame game;
    game.name = std::string(400, 'n');
    s.games = {game};
    const std::string text = s.ToText();
    EXPECT_NE(text.find("final cash: 1" + std::string(300, '0').substr(0, 10)), std::string::npos);
    const size_t cash = text.find("final cash: ");
    EXPECT_EQ(text.find('\n', cash) - cash, std::string("final cash: ").size() + 301) << "the cash figure has all its 301 digits";
    EXPECT_NE(text.find("\"" + game.name + "\", review score"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "bankrupt: no\n");
}

TEST(CareerSummary, ThePrintedFormNamesEveryFigure)
{
    driver::CareerSummary s;
    s.seed = 3;
    s.strategy = Strategy::Reckless;
    s.yearsPlayed = 2.5;
    s.cash = -60123.4;
    driver::ReleasedGame game;
    game.name = "First";
    game.releaseWeek = 30;
    game.score = 6.25;
    game.genre = "Action";
    game.topic = "Robots";
    game.platform = "Home Computer";
    game.unitsSold = 1200.4;
    game.revenue = 5400;
    game.size = "casual";
    game.audience = "young";
    game.cost = 40000;
    game.otherPlatforms = "Arc, Nova";
    driver::ReleasedGame alone = game;
    alone.name = "Second";
    alone.otherPlatforms.clear();
    alone.revenue = 90000;
    s.games = {game, alone};
    driver::YearLine year;
    year.year = 1;
    year.cash = 80000;
    year.revenue = 5400;
    year.costs = 96000;
    year.fans = 250;
    year.staff = 2;
    year.officeLevel = 1;
    year.researched = 2;
    year.topicsLearned = 1;
    year.trainings = 1;
    year.hires = 1;
    year.projectContracts = 1;
    year.workContracts = 2;
    s.years = {year};
    s.topicsKnown = {"Robots", "Pirates"};
    s.researchedItems = {"Press Kits"};
    s.founderExperience = 420.4;
    s.founderLevel = 2;
    s.founderSkills[0] = 0.6;
    s.founderSkills[1] = 0.65;
    s.founderSkills[2] = 1.2;
    s.founderSkills[3] = 0.6;
    s.staff = 2;
    s.officeLevel = 1;
    s.hintsSeen = {"hint5", "hint29"};
    s.leads = 1;
    s.facilitiesBought = {"Sound studio"};
    s.bankrupt = true;
    s.bankruptWeek = 120;
    EXPECT_EQ(s.ToText(), "career summary (seed 3, strategy reckless)\n"
                          "game years played: 2.50\n"
                          "final cash: -60123\n"
                          "games released: 2\n"
                          "  week 30: \"First\", review score 6.25, Action / Robots on Home Computer, 1200 units, revenue 5400\n"
                          "    size casual, audience young, cost 40000, profit -34600, also on Arc, Nova\n"
                          "  week 30: \"Second\", review score 6.25, Action / Robots on Home Computer, 1200 units, revenue 90000\n"
                          "    size casual, audience young, cost 40000, profit 50000\n"
                          "years: 1\n"
                          "  year 1: cash 80000, revenue 5400, costs 96000, fans 250, staff 2, office level 1, researched 2, topics 1, trainings 1, hires 1, "
                          "office moves 0, contracts: 1 client games, 2 work\n"
                          "topics known: 2 (Robots, Pirates)\n"
                          "genres known: 0\n"
                          "research items researched: 1 (Press Kits)\n"
                          "founder experience: 420, level 2\n"
                          "founder skills: design 0.60, technology 0.65, research 1.20, speed 0.60\n"
                          "staff: 2\n"
                          "office level: 1\n"
                          "hints seen: 2 (hint5, hint29)\n"
                          "staff leads: 1\n"
                          "facilities bought: 1 (Sound studio)\n"
                          "final score: none\n"
                          "bankrupt: yes, in week 120\n");
}

TEST_F(HeadlessDriverTest, ASeededThreeYearCareerPlaysAlikeTwiceAndAnotherSeedPlaysOtherwise)
{
    const DriverTest::CareerRun first = DriverTest::PlayCareer(Career(11, 3));
    const DriverTest::CareerRun second = DriverTest::PlayCareer(Career(11, 3));
    const DriverTest::CareerRun other = DriverTest::PlayCareer(Career(12, 3));

    // The career ends at its length or at the company's bankruptcy.
    const driver::CareerSummary& s = first.summary;
    if (s.bankrupt)
        EXPECT_EQ(static_cast<int64_t>(std::floor(s.yearsPlayed * 48)), s.bankruptWeek) << s.ToText();
    else
        EXPECT_GE(s.yearsPlayed, 3.0) << s.ToText();
    EXPECT_FALSE(s.games.empty()) << s.ToText();
    // Units are counted at the game's unit price, not in money.
    for (const driver::ReleasedGame& g : s.games)
        if (g.revenue > 0)
        {
            EXPECT_GT(g.unitsSold, 0) << g.name;
            EXPECT_LT(g.unitsSold, g.revenue) << g.name;
        }
    EXPECT_EQ(first.summary.ToText(), second.summary.ToText());
    EXPECT_EQ(first.weekHashes, second.weekHashes);
    // One hash for every game week played.
    EXPECT_GE(first.weekHashes.size(), static_cast<size_t>(std::floor(s.yearsPlayed * 48)));
    EXPECT_NE(first.weekHashes, other.weekHashes);
}

// The driver keeps the game's random source of the root it was handed in its
// record, and a driver handed another root restores it there: a run
// continued from the record draws on as the saving run would have. A driver
// handed no root (a test's world) keeps none.
TEST_F(HeadlessDriverTest, TheDriversRecordKeepsTheRandomOfTheRootItWasHanded)
{
    const auto rootWithRandom = [] {
        const mrt::Ref<Game::AppRoot> root = mrt::New<Game::AppRoot>();
        root->engineRandom = mrt::New<Game::EngineRandom>();
        return root;
    };
    const mrt::Ref<Game::AppRoot> saving = rootWithRandom();
    driver::SeedRandomSources(5, saving);
    ASSERT_TRUE(saving->engineRandom->IsSeeded());
    DriverTest::CareerWorld world;
    std::string record;
    {
        driver::HeadlessDriver drive(Career(5, 1));
        drive.Attach(world.director, saving);
        for (int i = 0; i < 3; ++i)
            saving->engineRandom->NextDouble();
        record = drive.StateRecord();
        drive.Detach();
        EXPECT_EQ(drive.Root(), nullptr);
    }
    EXPECT_NE(record.find("\"gameRandom\""), std::string::npos) << record;

    const mrt::Ref<Game::AppRoot> loading = rootWithRandom();
    driver::HeadlessDriver again(Career(5, 1));
    again.Attach(world.director, loading);
    std::string error;
    ASSERT_TRUE(again.RestoreStateRecord(record, error)) << error;
    EXPECT_EQ(loading->engineRandom->seed, 5u);
    EXPECT_EQ(loading->engineRandom->draws, 3);
    EXPECT_EQ(loading->engineRandom->NextDouble(), saving->engineRandom->NextDouble());
    again.Detach();

    driver::HeadlessDriver rootless(Career(5, 1));
    rootless.Attach(world.director);
    EXPECT_EQ(rootless.StateRecord().find("\"gameRandom\""), std::string::npos);
}

TEST_F(HeadlessDriverTest, TwoRunsResumedFromOneSaveEndAlike)
{
    auto saves = mrt::New<Game::MemorySaveStore>();
    DriverOptions save = Career(21, 2);
    save.saveAtYears = 1;
    save.saveSlot = "driver";
    const DriverTest::CareerRun uninterrupted = DriverTest::PlayCareer(save, saves);
    ASSERT_EQ(saves->slots.count("driver"), 1u);

    auto copyA = mrt::New<Game::MemorySaveStore>();
    copyA->slots = saves->slots;
    copyA->values = saves->values;
    auto copyB = mrt::New<Game::MemorySaveStore>();
    copyB->slots = saves->slots;
    copyB->values = saves->values;
    DriverOptions resume = Career(21, 1);
    resume.loadSlot = "driver";
    const DriverTest::CareerRun a = DriverTest::PlayCareer(resume, copyA);
    const DriverTest::CareerRun b = DriverTest::PlayCareer(resume, copyB);

    // Both go on from the saved week (48) and end at the length or at the bankruptcy.
    ASSERT_FALSE(a.weekHashes.empty());
    EXPECT_EQ(a.weekHashes.front().rfind("week 48 ", 0), 0u) << a.weekHashes.front();
    EXPECT_TRUE(a.summary.bankrupt || a.summary.yearsPlayed >= 2.0) << a.summary.ToText();
    EXPECT_EQ(a.summary.ToText(), b.summary.ToText());
    EXPECT_EQ(a.weekHashes, b.weekHashes);
    (void)uninterrupted;
}

// A run continued from a save made in mid-year counts its first year from
// the load: that year's line says so (it used to read as a whole year), and
// the lines after it are whole years again.
TEST_F(HeadlessDriverTest, TheFirstYearLineAfterAMidYearLoadSaysWhereItBegan)
{
    auto saves = mrt::New<Game::MemorySaveStore>();
    int64_t savedWeek = -1;
    const DriverTest::FrameScript saveInMidYear = [&savedWeek](DriverTest::CareerWorld& world, driver::HeadlessDriver& drive) {
        if (savedWeek < 0 && drive.Week() >= 20 && !world.director->IsPausedByInterface)
        {
            savedWeek = drive.Week();
            world.director->SaveGame(mrt::Str("middle"), {}, true);
        }
        return false;
    };
    // The shipped content: its games sell, so the company lives on past the fixture's few years.
    const std::string content = std::string(VZ_SOURCE_DIR) + "/data/game";
    DriverTest::PlayCareer(Career(21, 1), saves, saveInMidYear, content);
    ASSERT_EQ(saves->slots.count("middle"), 1u);
    ASSERT_NE(savedWeek % 48, 0);

    DriverOptions resume = Career(21, 2);
    resume.loadSlot = "middle";
    const DriverTest::CareerRun loaded = DriverTest::PlayCareer(resume, saves, nullptr, content);
    ASSERT_EQ(loaded.loadError, "");
    const std::vector<driver::YearLine>& years = loaded.summary.years;
    ASSERT_GE(years.size(), 2u) << loaded.summary.ToText();
    EXPECT_EQ(years[0].year, 1);
    EXPECT_EQ(years[0].fromWeek, savedWeek);
    EXPECT_EQ(years[1].fromWeek, -1);
    const std::string text = loaded.summary.ToText();
    EXPECT_NE(text.find("  year 1 (from week " + std::to_string(savedWeek) + ", where the run began): cash "), std::string::npos) << text;
    EXPECT_NE(text.find("  year 2: cash "), std::string::npos) << text;
    // A fresh career's first year is a whole one.
    const DriverTest::CareerRun fresh = DriverTest::PlayCareer(Career(21, 2), nullptr, content);
    ASSERT_FALSE(fresh.summary.years.empty());
    EXPECT_EQ(fresh.summary.years[0].fromWeek, -1);
}

// The run's save waits for the screens open in its week, past the run's
// last week if need be (it used to be dropped when they were open all the
// last week); screens that stay open, or a bankruptcy before the save's
// week, end the run saying why.
TEST_F(HeadlessDriverTest, TheAskedSaveIsMadeOnceNoScreenIsOpenOrTheRunSaysWhyNot)
{
    struct Case
    {
        const char* name;
        // A screen opens in every frame from the save's week to this week.
        int64_t openUntilWeek;
        // The game-over screen comes in week 10, the company in debt.
        bool broke;
        const char* error;
    };
    const Case cases[] = {
        {"screens open past the last week", 51, false, ""},
        {"screens open for good", INT64_MAX, false, "a screen stayed open over the game from week 48, when the save was due, to week 57"},
        {"bankrupt before the save", 0, true, "the company went bankrupt in week 10, before the save was due in week 48"},
    };
    for (const Case& c : cases)
    {
        auto saves = mrt::New<Game::MemorySaveStore>();
        DriverOptions o = Career(21, 1);
        o.saveAtYears = 1;
        o.saveSlot = "driver";
        const DriverTest::FrameScript script = [&c](DriverTest::CareerWorld& world, driver::HeadlessDriver& drive) {
            if (drive.Week() >= 48 && drive.Week() < c.openUntilWeek)
                drive.OnDialog([] {});
            if (c.broke && drive.Week() == 10)
            {
                world.director->Company->cash = -1000;
                drive.NoteGameOver();
            }
            return false;
        };
        const DriverTest::CareerRun run = DriverTest::PlayCareer(o, saves, script);
        if (*c.error == 0)
        {
            EXPECT_EQ(run.saveError, "") << c.name;
            EXPECT_EQ(saves->slots.count("driver"), 1u) << c.name;
            // Saved in the first week without a screen, and the run ended there.
            ASSERT_FALSE(run.weekHashes.empty());
            EXPECT_EQ(run.weekHashes.back().rfind("week 51 ", 0), 0u) << c.name << ": " << run.weekHashes.back();
        }
        else
        {
            EXPECT_EQ(run.saveError.rfind(c.error, 0), 0u) << c.name << ": " << run.saveError;
            EXPECT_EQ(saves->slots.count("driver"), 0u) << c.name;
        }
    }
}

// A driven career's company has no slot of its own (it lives in the
// autosave, from which the screens continue it): the checkpoint of its office
// move goes by the autosave's name, not by an empty one ("_office2"), also
// when the run saves into a slot of its choosing.
TEST_F(HeadlessDriverTest, TheOfficeCheckpointOfADrivenCareerGoesByTheAutosavesName)
{
    for (const char* slot : {"", "s7"})
    {
        auto saves = mrt::New<Game::MemorySaveStore>();
        DriverOptions o = Career(5, 1);
        if (*slot)
            o.saveSlot = slot;
        const DriverTest::FrameScript script = [&](DriverTest::CareerWorld& world, driver::HeadlessDriver& drive) {
            if (drive.Week() < 2 || !world.director->Company)
                return false;
            // The office move's checkpoint, as the move saves it.
            Game::Company& company = *world.director->Company;
            world.director->SaveGame(company.OfficeCheckpointSlot(2), {}, false);
            return true;
        };
        DriverTest::PlayCareer(o, saves, script);
        EXPECT_EQ(saves->slots.count("autosave_office2"), 1u) << slot;
        EXPECT_EQ(saves->slots.count("_office2"), 0u) << slot;
    }
}

static void Research(Game::Company& company, const char16_t* id)
{
    if (!company.researched)
        company.researched = mrt::New<Game::Company::ResearchItems>();
    const auto item = mrt::New<Game::ResearchItem>();
    item->Id = mrt::Str(id);
    company.researched->Add(item);
}

// The research of the sizes above the smallest, the first `count` of them,
// as the creation panel's size row offers them.
static void ResearchSizes(Game::Company& company, int32_t count)
{
    const char16_t* const ids[3] = {Game::Company::kSizeChoiceItemId, Game::Company::kThirdSizeItemId, Game::Company::kFourthSizeItemId};
    for (int32_t i = 0; i < count && i < 3; ++i)
        Research(company, ids[i]);
}

TEST_F(HeadlessDriverTest, StrategiesChooseByTheFitTheRulesGive)
{
    struct Case
    {
        Strategy strategy;
        size_t platforms;
        const char* size;
        // 0: the start cash.
        double cash;
        // The sizes above the smallest are researched (the creation panel
        // offers them).
        bool sizesResearched = true;
        // So are more platforms (the panel shows the second and third
        // platform slots).
        bool platformsResearched = true;
    };
    // The reckless bet the cash on the largest game it pays for, of the
    // sizes the creation panel offers, on as many platforms as it offers.
    const Case cases[] = {
        {Strategy::BestFit, 1, "casual", 0},
        {Strategy::WorstFit, 1, "casual", 0},
        {Strategy::Reckless, 3, "casual", 0},
        {Strategy::Reckless, 3, "huge", 5000000},
        {Strategy::Reckless, 3, "casual", 5000000, false},
        {Strategy::Reckless, 1, "huge", 5000000, true, false},
    };
    double best = 0, worst = 0;
    for (const Case& c : cases)
    {
        driver::SeedRandomSources(5);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(5, 1, c.strategy));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        // Every platform of the catalogue on the market.
        world.director->Company->week = 60;
        world.weekly->ReleasePlatforms(world.director->Company, 1);
        world.weekly->ReleasePlatforms(world.director->Company, 49);
        if (c.cash > 0)
            world.director->Company->cash = c.cash;
        if (c.sizesResearched)
            ResearchSizes(*world.director->Company, 3);
        if (c.platformsResearched)
            Research(*world.director->Company, Game::Company::kMorePlatformsItemId);
        const driver::CreationChoice choice = drive.Strategy().ChooseCreation();
        ASSERT_TRUE(choice.genre);
        ASSERT_TRUE(choice.topic);
        EXPECT_EQ(choice.platforms.size(), c.platforms) << driver::StrategyName(c.strategy);
        EXPECT_EQ(choice.size->ToUtf8(), c.size) << driver::StrategyName(c.strategy) << (c.sizesResearched ? "" : ", no size researched");
        if (c.strategy == Strategy::BestFit)
            best = choice.fit;
        if (c.strategy == Strategy::WorstFit)
            worst = choice.fit;
        drive.Detach();
    }
    EXPECT_GT(best, worst);
}

// The players make only what the creation panel's platform page lets them
// take: a platform that has left the market is off the page (the players
// used to go on making games for it), and one the company does not own is
// taken only when the cash pays its licence.
TEST_F(HeadlessDriverTest, ThePlayersChooseOnlyPlatformsThePageLetsThemTake)
{
    struct Case
    {
        const char* name;
        void (*change)(Game::Company& company, const mrt::Ref<Game::Platform>& pick);
    };
    const Case cases[] = {
        {"the first pick left the market in the game's second month",
         [](Game::Company&, const mrt::Ref<Game::Platform>& pick) { pick->EndDate = Game::GameDate::Parse(mrt::Str("1/2/1")); }},
        {"the first pick is not owned and its licence is beyond the cash",
         [](Game::Company& company, const mrt::Ref<Game::Platform>& pick) {
             company.ownPlatforms->Remove(pick);
             if (!company.availablePlatforms->Contains(pick))
                 company.availablePlatforms->Add(pick);
             pick->Price = static_cast<int64_t>(company.cash) + 1;
         }},
    };
    for (const Case& c : cases)
        for (const Strategy strategy : {Strategy::Default, Strategy::BestFit, Strategy::WorstFit, Strategy::Reckless})
        {
            const std::string what = std::string(driver::StrategyName(strategy)) + ", " + c.name;
            driver::SeedRandomSources(5);
            DriverTest::CareerWorld world;
            driver::HeadlessDriver drive(Career(5, 1, strategy));
            drive.Attach(world.director);
            world.director->BeginNewGame();
            Game::Company& company = *world.director->Company;
            company.week = 60;
            world.weekly->ReleasePlatforms(world.director->Company, 1);
            world.weekly->ReleasePlatforms(world.director->Company, 49);
            ResearchSizes(company, 3);
            Research(company, Game::Company::kMorePlatformsItemId);
            const driver::CreationChoice before = drive.Strategy().ChooseCreation();
            ASSERT_FALSE(before.platforms.empty()) << what;
            const mrt::Ref<Game::Platform> gone = before.platforms[0];
            c.change(company, gone);
            const driver::CreationChoice after = drive.Strategy().ChooseCreation();
            EXPECT_EQ(after.platforms.size(), strategy == Strategy::Reckless ? 2u : 1u) << what;
            for (const mrt::Ref<Game::Platform>& p : after.platforms)
            {
                EXPECT_NE(p.Get(), gone.Get()) << what;
                EXPECT_TRUE(world.platforms->IsOnMarket(p.Get())) << what;
            }
            drive.Detach();
        }
}

// A platform the company does not own is bought before the game is made
// for it, as the platform page sells it from its row; one the cash no longer
// pays is left out.
TEST_F(HeadlessDriverTest, TheCreationBuysTheLicenceOfAPlatformNotOwned)
{
    for (const bool affordable : {true, false})
    {
        driver::SeedRandomSources(5);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(5, 1, Strategy::WorstFit));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        Game::Company& company = *world.director->Company;
        company.week = 60;
        world.weekly->ReleasePlatforms(world.director->Company, 1);
        world.weekly->ReleasePlatforms(world.director->Company, 49);
        driver::CreationChoice choice = drive.Strategy().ChooseCreation();
        ASSERT_FALSE(choice.platforms.empty());
        const mrt::Ref<Game::Platform> licensed = choice.platforms[0];
        mrt::Ref<Game::Platform> owned;
        for (const mrt::Ref<Game::Platform>& p : *company.ownPlatforms)
            if (p && p.Get() != licensed.Get())
                owned = p;
        company.ownPlatforms->Remove(licensed);
        if (!company.availablePlatforms->Contains(licensed))
            company.availablePlatforms->Add(licensed);
        company.cash = 100000;
        licensed->Price = affordable ? 40000 : 100001;
        if (owned)
            choice.platforms.push_back(owned);
        company.currentProject = company.CreateGameProject();
        drive.ApplyCreation(choice);
        const Game::GameProject& project = *company.currentProject;
        ASSERT_TRUE(project.platforms) << affordable;
        EXPECT_EQ(project.platforms->Contains(licensed), affordable);
        EXPECT_EQ(company.ownPlatforms->Contains(licensed), affordable);
        EXPECT_EQ(company.availablePlatforms->Contains(licensed), !affordable);
        EXPECT_EQ(company.cash, affordable ? 60000 : 100000);
        if (owned)
        {
            EXPECT_TRUE(project.platforms->Contains(owned)) << affordable;
        }
        drive.Detach();
    }
}

// The audience as the creation panel offers it: until its audience row
// shows, every game is for everyone, however much better another fits; with
// the row each player weighs all three. The world's topics are made for the
// young and least for mature players, so the row is seen to count.
TEST_F(HeadlessDriverTest, ThePlayersChooseAnAudienceOnlyWhileTheCreationPanelOffersIt)
{
    struct Case
    {
        Strategy strategy;
        bool rowShown;
        // The audience of every game of the dozen weeks.
        const char* audience;
    };
    const Case cases[] = {
        {Strategy::Default, false, "everyone"}, {Strategy::BestFit, false, "everyone"}, {Strategy::WorstFit, false, "everyone"},
        {Strategy::Reckless, false, "everyone"}, {Strategy::Default, true, "young"},     {Strategy::BestFit, true, "young"},
        {Strategy::WorstFit, true, "mature"},    {Strategy::Reckless, true, "young"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(driver::StrategyName(c.strategy)) + (c.rowShown ? ", audience row shown" : ", no audience row"));
        driver::SeedRandomSources(5);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(5, 1, c.strategy));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        Game::Company& company = *world.director->Company;
        company.week = 60;
        world.weekly->ReleasePlatforms(world.director->Company, 1);
        world.weekly->ReleasePlatforms(world.director->Company, 49);
        ASSERT_TRUE(company.gameData && company.gameData->topics);
        for (const auto& topic : *company.gameData->topics)
            topic->AudienceWeights = mrt::New<Game::AudienceWeights>(1.0, 0.5, 0.2);
        // The fixture's data names no audience research: the world's own item.
        if (!company.gameData->ExpoPavilionItem)
        {
            company.gameData->ExpoPavilionItem = mrt::New<Game::ResearchItem>();
            company.gameData->ExpoPavilionItem->Id = mrt::Str("office_expo_pavilion");
        }
        if (!company.researched)
            company.researched = mrt::New<Game::Company::ResearchItems>();
        if (c.rowShown)
            company.researched->Add(company.gameData->ExpoPavilionItem);
        ASSERT_EQ(company.IsAudienceChoiceUnlocked(), c.rowShown);
        // A dozen weeks, so that the seeded players' picks among their best
        // few vary.
        std::string picked;
        int32_t matching = 0;
        for (int32_t week = 60; week < 72; ++week)
        {
            company.week = week;
            const driver::CreationChoice choice = drive.Strategy().ChooseCreation();
            ASSERT_TRUE(choice.audience && choice.genre && choice.topic);
            picked += choice.audience->ToUtf8() + " ";
            matching += choice.audience->ToUtf8() == c.audience;
        }
        EXPECT_EQ(matching, 12) << picked;
        drive.Detach();
    }
}

TEST_F(HeadlessDriverTest, OverdueStaffGoOnVacationAndTheDriverRunsPlayerFramesWhileTheyRest)
{
    struct Case
    {
        Strategy strategy;
        bool sends;
    };
    const Case cases[] = {{Strategy::Default, true}, {Strategy::BestFit, true}, {Strategy::Reckless, true}, {Strategy::WorstFit, false}};
    for (const Case& c : cases)
    {
        driver::SeedRandomSources(7);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(7, 1, c.strategy));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        // A desk for the hire: the first office seats its founder only.
        world.director->Company->officeLevel = 2;
        const auto candidates = world.ui->GenerateCandidates();
        ASSERT_GT(candidates->Count(), 0);
        world.ui->HireCandidate((*candidates)[0]);
        ASSERT_EQ(world.director->Company->staff->Count(), 2);
        const mrt::Ref<Game::Character> hire = (*world.director->Company->staff)[1];
        const double longest = Game::GameDirector::kMaxFrameMs / 1000.0;

        // Not yet due: nobody is sent, and frames stay the director's longest.
        EXPECT_FALSE(drive.SendOnVacation()) << driver::StrategyName(c.strategy);
        EXPECT_EQ(drive.FrameSeconds(), longest);

        hire->condition->needsVacation = true;
        EXPECT_EQ(drive.SendOnVacation(), c.sends) << driver::StrategyName(c.strategy);
        EXPECT_EQ(hire->state == Game::StaffState::Vacation, c.sends);
        EXPECT_EQ(drive.FrameSeconds(), c.sends ? driver::HeadlessDriver::kRestingFrameSeconds : longest);
        // The founder is never due, and a vacation once started is not restarted.
        EXPECT_NE((*world.director->Company->staff)[0]->state, Game::StaffState::Vacation);
        drive.Detach();
    }
}

// While a game is made, a member whose rest is overdue goes on it from his
// own menu, which the office offers from its second level: working on, his
// efficiency would drain to nothing over a long game.
TEST_F(HeadlessDriverTest, AnOverdueMemberRestsWhileAGameIsMadeWhereHisMenuOffersIt)
{
    const struct
    {
        int32_t officeLevel;
        bool due;
        bool rests;
    } cases[] = {{2, true, true}, {3, true, true}, {2, false, false}, {1, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("office " + std::to_string(c.officeLevel) + (c.due ? ", due" : ", not due"));
        driver::SeedRandomSources(7);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(7, 1));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        Game::Company& company = *world.director->Company;
        company.officeLevel = 2;
        const auto candidates = world.ui->GenerateCandidates();
        ASSERT_GT(candidates->Count(), 0);
        world.ui->HireCandidate((*candidates)[0]);
        ASSERT_EQ(company.staff->Count(), 2);
        const mrt::Ref<Game::Character> hire = (*company.staff)[1];
        company.officeLevel = c.officeLevel;
        company.currentProject = company.CreateGameProject();
        hire->state = Game::StaffState::Developing;
        hire->condition->needsVacation = c.due;
        EXPECT_EQ(drive.Strategy().RestsDuringGame(), c.rests);
        drive.Decide();
        EXPECT_EQ(hire->state == Game::StaffState::Vacation, c.rests);
        drive.Detach();
    }
}

// The notification dialog is modal: the side entries are opened one after
// another, each once the dialog of the one before is answered.
TEST_F(HeadlessDriverTest, SideEntriesOpenOneAtATimeUnderTheModalDialog)
{
    driver::SeedRandomSources(7);
    DriverTest::CareerWorld world;
    driver::HeadlessDriver drive(Career(7, 1));
    drive.Attach(world.director);
    world.director->BeginNewGame();
    std::vector<mrt::Ref<Game::Notification>> entries;
    for (const char* header : {"first entry", "second entry", "third entry"})
    {
        entries.push_back(mrt::New<Game::Notification>(mrt::Str(header), mrt::Str("text")));
        world.ui->ShowInDisplay(entries.back(), nullptr);
    }
    const auto dialogs = [&] {
        int32_t open = 0;
        for (const auto& presentation : world.ui->openPresentations)
            open += presentation.dialog ? 1 : 0;
        return open;
    };
    int32_t most = 0;
    bool opened = false;
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        drive.Decide();
        most = std::max(most, dialogs());
        opened = opened || dialogs() > 0;
    }
    EXPECT_TRUE(opened) << "the entries were opened";
    EXPECT_EQ(most, 1);
    EXPECT_EQ(dialogs(), 0) << "every entry's dialog was answered";
    drive.Detach();
}

// The players who read the reviews grow into a size once their record, team
// and cash are up to it, and play the size whose last two games were
// reviewed best, each size larger counting 15 % more of its review and an
// untried one expected at 8.5; the best-fit player makes the largest only
// with a specialist on the staff (without one its review is held low), and
// once tried, only while its team's games of it review as well as those of
// a smaller size (the default player takes the weight of the larger). The
// games a smaller team made are forgotten: a size only such a team made is
// untried again going up, and the best-fit player does not go back to it
// below a size its team of now made. Only the sizes the creation panel
// offers count: each above the smallest comes with its research.
TEST_F(HeadlessDriverTest, ThePlayersWhoReadTheReviewsPlayTheSizeTheirTeamMakesWell)
{
    struct Case
    {
        const char* name;
        int32_t staff;
        double cash;
        // The released games, oldest first: size index and score.
        std::vector<std::pair<int32_t, double>> games;
        const char* size;
        // The best-fit player's, where it differs: the largest size only
        // with a specialist on the staff.
        const char* bestFitSize = nullptr;
        bool specialist = false;
        // How many of the sizes above the smallest are researched.
        int32_t sizesResearched = 3;
        // How many of the games, oldest first, a team of one made (the
        // others keep no record of their makers: the team of now's).
        int32_t gamesOfOne = 0;
    };
    const std::vector<std::pair<int32_t, double>> tenSmall(10, {0, 9.0});
    const Case cases[] = {
        {"two games out: only the smallest", 3, 5000000, {{0, 9.0}, {0, 9.0}}, "casual"},
        {"one member: the second size at most", 1, 5000000, tenSmall, "medium"},
        {"a team: the largest, untried", 3, 5000000, tenSmall, "huge", "large"},
        {"a team with a specialist: the largest, untried", 3, 5000000, tenSmall, "huge", nullptr, true},
        {"the largest failed twice: the third", 3, 5000000, {{0, 9}, {0, 9}, {0, 9}, {1, 9}, {1, 9}, {2, 8}, {2, 8}, {3, 2}, {3, 2}, {0, 9}}, "large"},
        {"a larger size outweighs a somewhat better review", 3, 5000000, {{0, 9}, {0, 9}, {0, 9}, {1, 8}, {1, 8}, {2, 7.2}, {2, 7.2}, {3, 2}, {3, 2}, {0, 9}}, "large"},
        {"the largest reviewed below the second: the best-fit player the better review", 3, 5000000,
         {{0, 7}, {0, 7}, {0, 7}, {1, 7.5}, {1, 7.5}, {2, 6}, {2, 6}, {3, 6.3}, {3, 6.3}, {0, 7}}, "huge", "medium", true},
        {"the largest reviewed as well as the second: the largest", 3, 5000000,
         {{0, 7}, {0, 7}, {0, 7}, {1, 7.5}, {1, 7.5}, {2, 6}, {2, 6}, {3, 7.5}, {3, 7.6}, {0, 7}}, "huge", nullptr, true},
        {"a size reviewed poorly loses to a small one reviewed well", 3, 5000000, {{0, 7}, {0, 7}, {0, 7}, {1, 5}, {1, 5}, {2, 5}, {2, 5}, {3, 4.5}, {3, 4.5}, {0, 7}}, "casual"},
        {"no cash for more than the smallest", 3, 20000, tenSmall, "casual"},
        {"no size researched: only the smallest", 3, 5000000, tenSmall, "casual", nullptr, true, 0},
        {"the size choice researched: the second at most", 3, 5000000, tenSmall, "medium", nullptr, true, 1},
        {"the third size researched, not the fourth", 3, 5000000, tenSmall, "large", nullptr, true, 2},
        {"the second size's poor games by a smaller team: the grown team tries it again", 3, 5000000,
         {{1, 3}, {1, 3}, {1, 3}, {0, 7}, {0, 7}, {0, 7}}, "medium", nullptr, false, 1, 3},
        {"the smallest's good games by a smaller team: the best-fit player keeps the size its team makes", 3, 5000000,
         {{0, 9}, {0, 9}, {0, 9}, {1, 7}, {1, 7}, {1, 7}}, "casual", "medium", false, 1, 3},
    };
    for (Strategy strategy : {Strategy::Default, Strategy::BestFit})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(driver::StrategyName(strategy)) + ": " + c.name);
            driver::SeedRandomSources(5);
            DriverTest::CareerWorld world;
            driver::HeadlessDriver drive(Career(5, 1, strategy));
            drive.Attach(world.director);
            world.director->BeginNewGame();
            Game::Company& company = *world.director->Company;
            company.week = 60;
            world.weekly->ReleasePlatforms(world.director->Company, 1);
            company.cash = c.cash;
            for (int32_t i = 1; i < c.staff; ++i)
                company.staff->Add(company.CreateFounder(mrt::Str("member " + std::to_string(i))));
            if (c.specialist)
            {
                Game::Character& member = *(*company.staff)[company.staff->Count() - 1];
                if (!member.condition)
                    member.condition = mrt::New<Game::CharacterCondition>();
                member.condition->SpecialtyId = mrt::Str("area_story");
            }
            ResearchSizes(company, c.sizesResearched);
            static const char16_t* const kSizes[4] = {Game::WeeklyProcessor::kSize1, Game::WeeklyProcessor::kSize2, Game::WeeklyProcessor::kSize3,
                                                      Game::WeeklyProcessor::kSize4};
            for (const auto& [size, score] : c.games)
            {
                auto g = mrt::New<Game::GameProject>();
                g->categoryText = mrt::String::New(kSizes[size]);
                g->score = score;
                if (company.releasedGames->Count() < c.gamesOfOne)
                {
                    g->details = mrt::New<Game::GameProjectDetails>();
                    g->details->contributions = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, double>>();
                    g->details->contributions->Set(mrt::Str("founder"), 1.0);
                }
                company.releasedGames->Add(g);
            }
            const driver::CreationChoice choice = drive.Strategy().ChooseCreation();
            ASSERT_TRUE(choice.size);
            EXPECT_EQ(choice.size->ToUtf8(), strategy == Strategy::BestFit && c.bestFitSize ? c.bestFitSize : c.size);
            drive.Detach();
        }
}

// The best-fit player's idea among ideas that fit as well: not one whose
// last game reviewed worse than the one before it (left to the order, it
// kept alternating to such an idea late in a career); one whose record
// rises it keeps.
TEST_F(HeadlessDriverTest, TheBestFitPlayerPassesOverAnIdeaWhoseReviewsSlide)
{
    struct Case
    {
        const char* name;
        double earlier, later;
        bool keeps;
    };
    const Case cases[] = {{"its reviews slide", 8.0, 6.0, false}, {"its reviews rise", 6.0, 8.0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        driver::SeedRandomSources(5);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(5, 1, Strategy::BestFit));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        Game::Company& company = *world.director->Company;
        company.week = 60;
        world.weekly->ReleasePlatforms(world.director->Company, 1);
        const driver::CreationChoice first = drive.Strategy().ChooseCreation();
        ASSERT_TRUE(first.genre && first.topic);
        // The idea's two games, then a game of another topic last.
        const auto release = [&](const mrt::Ref<Game::GameGenreType>& genre, const mrt::Ref<Game::Topic>& topic, double score) {
            auto g = mrt::New<Game::GameProject>();
            g->genre = genre;
            g->topic = topic;
            g->categoryText = mrt::String::New(Game::WeeklyProcessor::kSize1);
            g->score = score;
            company.releasedGames->Add(g);
        };
        release(first.genre, first.topic, c.earlier);
        release(first.genre, first.topic, c.later);
        release(first.genre, nullptr, 7.0);
        const driver::CreationChoice next = drive.Strategy().ChooseCreation();
        ASSERT_TRUE(next.genre && next.topic);
        EXPECT_EQ(next.genre == first.genre && next.topic == first.topic, c.keeps)
            << next.genre->id->ToUtf8() << " / " << next.topic->id->ToUtf8();
        // Passed over for one that fits as well, not a poorer one.
        EXPECT_DOUBLE_EQ(next.fit, first.fit);
        drive.Detach();
    }
}

// Short of cash between games, the player takes a contract through the
// director, as the contract panel would: after a well-reviewed game a
// client's game, created with the contract's fixed choices and ended by its
// release; after a poor one a work contract, which the staff work off.
TEST_F(HeadlessDriverTest, APlayerShortOfCashTakesAContractAndTheContractEnds)
{
    for (const double firstScore : {9.0, 1.0})
    {
        SCOPED_TRACE("the first game reviewed at " + std::to_string(firstScore));
        bool primed = false, ended = false;
        mrt::Ref<mrt::Object> contract;
        int32_t releasedWhenTaken = 0;
        const DriverTest::CareerRun run = DriverTest::PlayCareer(Career(3, 3), nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
            Game::GameDirector& d = *world.director;
            if (!d.Company)
                return false;
            if (!primed)
            {
                // The first game is out and the cash has run low.
                if (d.Company->releasedGames->Count() == 0 || d.Company->currentProject)
                    return false;
                d.Company->cash = 1000;
                (*d.Company->releasedGames)[0]->score = firstScore;
                primed = true;
            }
            if (d.ActiveContract && !contract)
            {
                contract = d.ActiveContract;
                releasedWhenTaken = d.Company->releasedGames->Count();
            }
            ended = contract && d.ActiveContract.Get() != contract.Get();
            return ended;
        });
        ASSERT_TRUE(primed) << run.summary.ToText();
        const auto c = mrt::As<Game::Contract>(contract);
        ASSERT_TRUE(c) << "no contract was taken: " << run.summary.ToText();
        EXPECT_TRUE(ended) << run.summary.ToText();
        const bool clientsGame = mrt::String::Equals(c->Category, mrt::String::New(Game::WeeklyProcessor::kProjectContractCategory));
        EXPECT_EQ(clientsGame, firstScore > 5) << run.summary.ToText();
        if (clientsGame)
        {
            // It ended with the release of the client's game, which took its terms.
            ASSERT_EQ(static_cast<int32_t>(run.summary.games.size()), releasedWhenTaken + 1) << run.summary.ToText();
        }
        else
        {
            EXPECT_TRUE(c->HasWorkAmounts);
            EXPECT_EQ(static_cast<int32_t>(run.summary.games.size()), releasedWhenTaken) << "no game while the work runs";
        }
    }
}

// The stage's areas of a larger game go to the team, each to its
// specialist, the rest spread over the least loaded; the smallest size
// assigns nothing.
TEST_F(HeadlessDriverTest, ThePlayerGivesEachAreaToItsSpecialistAndSpreadsTheRest)
{
    driver::SeedRandomSources(5);
    DriverTest::CareerWorld world;
    driver::HeadlessDriver drive(Career(5, 1));
    drive.Attach(world.director);
    world.director->BeginNewGame();
    Game::Company& company = *world.director->Company;
    for (int32_t i = 1; i < 3; ++i)
        company.staff->Add(company.CreateFounder(mrt::Str("member " + std::to_string(i))));
    const mrt::Ref<Game::GameProject> project = company.CreateGameProject();
    const auto areas = world.director->ItemCatalog->GetStageGroup(0);
    ASSERT_TRUE(areas);
    ASSERT_EQ(areas->Count(), 3);
    auto answers = mrt::New<Game::GameDirector::AreaList>();
    for (const auto& area : *areas)
    {
        auto answer = mrt::New<Game::ConfigurationItem>();
        answer->id = area->id;
        answer->Rating = 50;
        answers->Add(answer);
    }
    (*answers)[0]->Rating = 90;
    const mrt::Ref<Game::Character> specialist = (*company.staff)[2];
    specialist->condition->SpecialtyId = (*answers)[1]->id;
    const auto assignee = [&](int32_t i) {
        mrt::Ref<mrt::String> id;
        return project->details->AreaAssignments->TryGetValue((*answers)[i]->id, id) ? id->ToUtf8() : std::string("-");
    };

    project->categoryText = mrt::String::New(Game::WeeklyProcessor::kSize3);
    world.director->AssignStageStaff(answers, drive.Strategy().StageStaff(answers));
    EXPECT_EQ(assignee(1), specialist->id->ToUtf8());
    EXPECT_NE(assignee(0), assignee(2)) << "the two others go to two members";
    EXPECT_NE(assignee(0), "-");
    double total = 0;
    for (const auto& member : *company.staff)
        total += member->condition->workload.HasValue() ? member->condition->workload.Value() : 0;
    EXPECT_NEAR(total, 100, 1e-9) << "the stage's shares are booked";

    project->categoryText = mrt::String::New(Game::WeeklyProcessor::kSize1);
    world.director->AssignStageStaff(answers, drive.Strategy().StageStaff(answers));
    EXPECT_EQ(project->details->AreaAssignments->Count(), 0);
    drive.Detach();
}

// A stage the driver starts gets what the stage panel gives it: each area's
// rating is its normalized share, at least 10 and the three adding up to
// 100, whatever weights the strategy put on the areas (the raw weights, 20
// to 100 each, would give a stage up to three times the panel's work).
TEST_F(HeadlessDriverTest, TheDriversStagesRateTheirAreasByTheSharesThePanelGives)
{
    for (const Strategy strategy : {Strategy::Default, Strategy::BestFit, Strategy::Reckless})
    {
        SCOPED_TRACE(static_cast<int>(strategy));
        int32_t stagesRated = 0;
        std::vector<std::string> faults;
        std::vector<std::vector<double>> before(3);
        // A stage's start writes its ratings into the stage's areas.
        const DriverTest::FrameScript watch = [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
            for (int32_t stage = 0; stage < 3; ++stage)
            {
                std::vector<double> ratings;
                const auto group = world.director->ItemCatalog->GetStageGroup(stage);
                for (const auto& area : *group)
                    ratings.push_back(area->Rating);
                if (ratings == before[static_cast<size_t>(stage)])
                    continue;
                before[static_cast<size_t>(stage)] = ratings;
                double sum = 0;
                for (const double r : ratings)
                    sum += r;
                if (sum == 0)
                    continue;
                for (const double r : ratings)
                    if (r < 10 - 1e-9)
                        faults.push_back("an area rated " + std::to_string(r));
                if (std::abs(sum - 100) > 1e-6)
                    faults.push_back("a stage's ratings add up to " + std::to_string(sum));
                ++stagesRated;
            }
            return false;
        };
        DriverTest::PlayCareer(Career(3, 1, strategy), nullptr, watch);
        EXPECT_GT(stagesRated, 2) << "a year develops games";
        EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : faults.front());
    }
}

// The yearly show as the booking and result screens play it: a stand the
// strategy can afford is paid and booked, none when the cash is short, and
// the result's figure lands on the game in development.
TEST_F(HeadlessDriverTest, ThePlayerBooksAStandItCanAffordAndTakesTheShowsResult)
{
    const struct
    {
        Strategy strategy;
        double cash;
        double price;
        double value;
    } cases[] = {
        {Strategy::Default, 10000000, 600000, 1.0},  // a tenth of the cash covers the best stand
        {Strategy::Default, 1000000, 80000, 0.35},   // the dearest within a tenth
        {Strategy::Reckless, 300000, 250000, 0.7},   // the dearest the cash covers
        {Strategy::WorstFit, 10000000, 20000, 0.1},  // the cheapest
        {Strategy::Default, 100000, 0, -1},          // nothing within a tenth: no booking
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.strategy)) + " with " + std::to_string(c.cash));
        driver::SeedRandomSources(5);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(5, 1, c.strategy));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        Game::Company& company = *world.director->Company;
        company.cash = c.cash;
        company.officeOffer = 0.5;  // last year's booking, cleared on opening
        auto invitation = mrt::New<Game::Notification>(mrt::Str(Game::WeeklyProcessor::kMidYearInvitationHeader));
        company.notificationQueue->Add(invitation);
        int32_t done = 0;
        drive.AnswerState(mrt::Str(Game::MidYearEventState::kName), mrt::New<Game::NoticeArgs>(invitation, [&] { ++done; }));
        EXPECT_EQ(done, 1);
        EXPECT_EQ(company.notificationQueue->Count(), 0);
        if (c.value < 0)
        {
            EXPECT_FALSE(company.officeOffer.HasValue());
            EXPECT_EQ(company.cash, c.cash);
            drive.Detach();
            continue;
        }
        ASSERT_TRUE(company.officeOffer.HasValue());
        EXPECT_EQ(company.officeOffer.Value(), c.value);
        EXPECT_EQ(company.cash, c.cash - c.price);

        // The result in month 6: its figure gives the project its bonus.
        const mrt::Ref<Game::GameProject> project = company.CreateGameProject();
        company.currentProject = project;
        const double bonusBefore = project->bonus;
        world.weekly->ResolveMidYearEvent(world.director->Company);
        mrt::Ref<Game::Notification> result;
        for (const auto& n : *company.scheduledNotifications)
            if (n && mrt::String::Equals(n->header, mrt::Str(Game::WeeklyProcessor::kMidYearResultHeader)))
                result = n;
        ASSERT_TRUE(result);
        const double figure = Game::YearlyEvent::ParseFigure(result->GetFirstButtonText());
        EXPECT_GT(figure, 0);
        drive.AnswerState(mrt::Str(Game::NoticeState01::kName), mrt::New<Game::NoticeArgs>(result, nullptr));
        EXPECT_EQ(project->bonus - bonusBefore, std::min(200.0, std::trunc(figure / 1000000 * 200)));
        EXPECT_TRUE(company.lastEventBonus.HasValue());
        drive.Detach();
    }
}

// The game shows the notification at the front of its queue again when a
// later step of the same frame asks for its due notifications (a screen
// stays queued until it is answered): the hiring screen of one search is
// answered once, as the window's state machine keeps only the last request.
TEST_F(HeadlessDriverTest, AHiringScreenShownTwiceInAFrameHiresOnce)
{
    for (const int32_t shown : {1, 2, 3})
    {
        SCOPED_TRACE(std::to_string(shown) + " times");
        driver::SeedRandomSources(9);
        DriverTest::CareerWorld world;
        driver::HeadlessDriver drive(Career(9, 1));
        drive.Attach(world.director);
        world.director->BeginNewGame();
        Game::Company& company = *world.director->Company;
        company.officeLevel = 2;
        company.cash = 1e7;
        auto screen = mrt::New<Game::StaffSearchScreen>();
        screen->Director = world.director;
        screen->Ui = world.ui;
        ASSERT_TRUE(screen->Book(50000, 0.5, nullptr, 0));
        auto finished = mrt::New<Game::Notification>(Game::GameUiController::KindKey(Game::GameUiController::kStaffSearchFinishedKind));
        company.notificationQueue->Add(finished);
        for (int32_t i = 0; i < shown; ++i)
            drive.OnState(mrt::Str(Game::NoticeState15::kName), mrt::New<Game::NoticeArgs>(finished, nullptr));
        drive.Decide();
        EXPECT_EQ(company.staff->Count(), 2);
        EXPECT_EQ(company.notificationQueue->IndexOf(finished), -1);
        drive.Detach();
    }
}

}  // namespace HeadlessDriverTestsFile

namespace HeadlessDriverTestsFile
{

// A release earns what the release report gives: the development areas of
// the game gain experience, which is what opens the levelled research.
TEST_F(HeadlessDriverTest, AReleaseGivesTheGamesAreasTheirExperience)
{
    double before = -1, after = -1;
    const auto areaExperience = [](DriverTest::CareerWorld& world) {
        double sum = 0;
        for (int32_t stage = 0; stage < 3; ++stage)
            if (const auto areas = world.director->ItemCatalog->GetStageGroup(stage))
                for (const auto& area : *areas)
                    sum += area ? area->experience : 0;
        return sum;
    };
    const DriverTest::CareerRun run = DriverTest::PlayCareer(Career(11, 2), nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
        const Game::GameDirector& d = *world.director;
        if (!d.Company)
            return false;
        if (d.Company->releasedGames->Count() == 0)
            before = areaExperience(world);
        else
            after = areaExperience(world);
        return d.Company->releasedGames->Count() > 0;
    });
    ASSERT_GE(before, 0) << run.summary.ToText();
    ASSERT_GE(after, 0) << "no game released: " << run.summary.ToText();
    EXPECT_GT(after, before);
}

TEST_F(HeadlessDriverTest, AGameNewInItsTopicOrCombinationEarnsItsReleaseBonusesAndARepeatDoesNot)
{
    // What the report about to open would award, judged against the games
    // released before, the way a player would tell.
    struct Seen
    {
        bool topicBonus = false, combinationBonus = false;
        bool newTopic = false, newCombination = false;
    };
    Seen pending;
    int32_t released = 0, novel = 0, repeatedTopic = 0;
    const auto has = [](const Game::ReleaseAwards& awards, const char16_t* key) {
        for (const auto& b : *awards.bonuses)
            if (b && mrt::String::Equals(b->label, awards.localize(mrt::Str(key))))
                return true;
        return false;
    };
    const DriverTest::CareerRun run = DriverTest::PlayCareer(Career(5, 12), nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
        const mrt::Ref<Game::Company>& company = world.director->Company;
        if (!company)
            return false;
        if (company->releasedGames->Count() > released)
        {
            released = company->releasedGames->Count();
            SCOPED_TRACE("release " + std::to_string(released));
            EXPECT_EQ(pending.topicBonus, pending.newTopic);
            EXPECT_EQ(pending.combinationBonus, pending.newCombination);
            novel += pending.topicBonus && pending.combinationBonus;
            repeatedTopic += !pending.newTopic;
        }
        const mrt::Ref<Game::GameProject>& project = company->currentProject;
        if (project && project->topic && project->genre)
        {
            pending.newTopic = pending.newCombination = true;
            std::vector<mrt::Ref<Game::GameProject>> earlier(company->releasedGames->begin(), company->releasedGames->end());
            if (company->otherGames)
                earlier.insert(earlier.end(), company->otherGames->begin(), company->otherGames->end());
            for (const mrt::Ref<Game::GameProject>& g : earlier)
            {
                if (g->topic && mrt::String::Equals(g->topic->id, project->topic->id))
                    pending.newTopic = false;
                if (g->topic.Get() == project->topic.Get() && g->genre.Get() == project->genre.Get() && g->secondGenre.Get() == project->secondGenre.Get())
                    pending.newCombination = false;
            }
            auto awards = mrt::New<Game::ReleaseAwards>();
            awards->company = company;
            Game::ReleaseReportPanel::ConnectAwards(*awards, world.director->DataRegistry, world.director->Tutorial, world.director->Container);
            awards->Prepare();
            pending.topicBonus = has(*awards, Game::ReleaseAwards::kNewTopicKey);
            pending.combinationBonus = has(*awards, Game::ReleaseAwards::kNewCombinationKey);
        }
        return novel > 0 && repeatedTopic > 0;
    });
    EXPECT_GT(novel, 0) << "no novel game released: " << run.summary.ToText();
    EXPECT_GT(repeatedTopic, 0) << "no game repeated a topic: " << run.summary.ToText();
}

TEST_F(HeadlessDriverTest, AShippedCareerWithHintsOnShowsEachHintAtItsMoment)
{
    // Each moment and the hint it brings, looked at in the frame it comes.
    bool released = false, engineResearched = false, specialResearched = false;
    int32_t moments = 0;
    const auto seen = [](const Game::Company& company, const char* id) {
        if (company.seenHints)
            for (const auto& s : *company.seenHints)
                if (mrt::ToUtf8(s) == id)
                    return true;
        return false;
    };
    const auto researched = [](const Game::Company& company, const mrt::Ref<Game::ResearchItem>& item) {
        return item && company.researched && company.researched->Contains(item);
    };
    const DriverTest::CareerRun run = DriverTest::PlayCareer(Career(1, 12), nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
        Game::GameDirector& d = *world.director;
        // The player's own settings: the hints are on.
        d.Tutorial->config->SkipHints = false;
        if (!d.Company)
            return false;
        const Game::Company& company = *d.Company;
        if (!released && company.releasedGames->Count() > 0)
        {
            released = true;
            ++moments;
            EXPECT_TRUE(seen(company, "hint37")) << "the release report's hint";
        }
        if (!engineResearched && researched(company, d.DataRegistry->GetEngineHintItem()))
        {
            engineResearched = true;
            ++moments;
            EXPECT_TRUE(seen(company, "hint14")) << "engine building opens";
        }
        if (!specialResearched && researched(company, d.DataRegistry->d(Game::Designated::PublisherNetwork)))
        {
            specialResearched = true;
            EXPECT_TRUE(seen(company, "hint19")) << "the special research";
        }
        return false;
    }, std::string(VZ_SOURCE_DIR) + "/data/game");
    EXPECT_EQ(moments, 2) << run.summary.ToText();
}

}  // namespace HeadlessDriverTestsFile
