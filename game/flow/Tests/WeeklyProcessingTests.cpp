/*
 * Runs the weekly processor of a fresh DirectorWorld over one company and checks what each week
 * leaves behind: cash, cash log, platform lists and notifications. Process() hands a chosen week
 * straight to ProcessWeek, so a test can jump to a date without playing up to it; one platform
 * test goes through the director's Tick instead. Results show up in two places: events and period
 * notices in scheduledNotifications, platform news in notificationQueue. The world's sales object
 * records its calls by name and number, which is how the order of the weekly steps is checked.
 */
#include <gtest/gtest.h>

#include "game/rules/CompanyAnnouncements.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/company/GameProject.h"
#include "managed/common-framework/Localization/Localization.h"

// This file's own names: its test program compiles as one unit.
namespace WeeklyProcessingTestsFile
{

using DirectorTest::DirectorWorld;

namespace
{
    class WeeklyProcessingTest : public EngineTest::EngineFixture
    {
    protected:
        // The base fixture goes first and the localization is reset before the world is built, so
        // texts set by an earlier test are gone. The announcements need a message catalog of their
        // own before the processor gets them. Each test then starts with 100000 in cash, the
        // figure the expected sums are built on.
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            TallowinCommonCore::Localization::ResetForTests();
            world = std::make_unique<DirectorWorld>();
            announcements = mrt::New<Game::CompanyAnnouncements>();
            announcements->messages = mrt::New<Game::MessageCatalog>();
            world->weekly->Announcements = announcements;
            company = world->company;
            company->cash = 100000;
        }
        // Undoes SetUp in reverse, with the base fixture last. The references in company and
        // announcements outlive the world here; they go when the fixture object itself is
        // destroyed.
        void TearDown() override
        {
            world->weekly->Director = nullptr;
            world.reset();
            TallowinCommonCore::Localization::ResetForTests();
            EngineTest::EngineFixture::TearDown();
        }
        void Process(double week) { world->weekly->ProcessWeek(company, week); }
        Game::CompanyProgress& progress() { return *company->progress; }
        int32_t Scheduled() { return company->scheduledNotifications->Count(); }
        // Does no range check of its own, so the tests assert the count first and stop there if
        // the entry is missing.
        const mrt::Ref<Game::Notification>& ScheduledAt(int32_t i) { return (*company->scheduledNotifications)[i]; }

        // Weeks of a date: year, month and week of month from 1.
        static double WeekOf(int32_t year, int32_t month, int32_t week) { return (year - 1) * 48.0 + (month - 1) * 4.0 + (week - 1); }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<Game::CompanyAnnouncements> announcements;
        mrt::Ref<Game::Company> company;
    };
}

TEST_F(WeeklyProcessingTest, ANewGamePaysNothingAndSellsNothing)
{
    world->weekly->ProcessWeek(company);
    EXPECT_TRUE(world->sales->calls.empty());
    EXPECT_EQ(company->cash, 100000);
    EXPECT_EQ(company->cashLog->Count(), 0);
}

TEST_F(WeeklyProcessingTest, MonthlyCostsComeAfterTheSalesAndBeforeLicencesAndRoyalty)
{
    // Months have four weeks, so week 4.5 lies in the first week of the second month and 5.5 in
    // its second. The number recorded with "licences" is 92000 = 100000 - 8000: the office cost of
    // level 1 had already left the cash when that call came. Swapping the two steps would show
    // 100000 here.
    Process(4.5);
    ASSERT_EQ(world->sales->calls.size(), 3u);
    EXPECT_EQ(world->sales->calls[0].first, "sales");
    EXPECT_EQ(world->sales->calls[1], (std::pair<std::string, double>{"licences", 92000}));
    EXPECT_EQ(world->sales->calls[2].first, "royalty");

    world->sales->calls.clear();
    Process(5.5);
    EXPECT_EQ(world->sales->calls.size(), 1u) << "not the first week of a month";
}

TEST_F(WeeklyProcessingTest, OfficeCostsByLevelWithTheReductionPlusSalaries)
{
    auto paid = mrt::New<Game::Character>();
    paid->salary = 1500;
    company->staff->Add(paid);
    company->staff->Add(mrt::New<Game::Character>());
    const std::pair<int32_t, double> cases[] = {{1, 8000}, {2, 32000}, {3, 32000}, {4, 64000}};
    // Levels 2 and 3 cost the same. The reduction takes a fifth off the office part and leaves
    // salaries whole: level 1 gives 8000 * 0.8 + 1500 = 7900. The second character has no salary
    // set and adds nothing.
    for (auto [level, office] : cases)
    {
        company->officeLevel = level;
        progress().OfficeCostReduced = false;
        EXPECT_EQ(world->weekly->GetMonthlyCosts(company), office + 1500) << level;
        progress().OfficeCostReduced = true;
        EXPECT_EQ(world->weekly->GetMonthlyCosts(company), office * 0.8 + 1500) << level;
    }
}

TEST_F(WeeklyProcessingTest, PayingTheMonthBooksOneEntryForCostsAndLabSpending)
{
    company->officeLevel = 4;
    company->currentProject = mrt::New<Game::GameProject>();
    progress().AccruedLabCostA = 1000;
    progress().AccruedLabCostB = 500;
    progress().RecurringChargeEnabled = true;
    progress().RecurringChargeBase = 3001;
    // Cash ends at 33500. The recurring charge is an entry of its own, while office and both lab
    // costs share one: 64000 + 1000 + 500 = 65500. The current project bears only the 64000, and
    // the accrued lab cost is set back to 0 so that the next month does not pay it again.
    world->weekly->PayMonthlyCosts(company);
    EXPECT_EQ(company->cash, 100000 - 64000 - 1000 - 1000 - 500);
    EXPECT_EQ(company->currentProject->totalCost, 64000);
    EXPECT_EQ(progress().AccruedLabCostA, 0);
    ASSERT_EQ(company->cashLog->Count(), 2);
    EXPECT_EQ((*company->cashLog)[0]->amount, -1000) << "the recurring charge logs itself";
    EXPECT_EQ((*company->cashLog)[1]->amount, -65500);

    // With the charge paused and the office at level 3, a month adds just one entry. The 700
    // accrued for the lab stays out of it, so the amount is the plain office cost of 32000.
    progress().RecurringChargePaused = true;
    company->officeLevel = 3;
    progress().AccruedLabCostA = 700;
    world->weekly->PayMonthlyCosts(company);
    EXPECT_EQ((*company->cashLog)[2]->amount, -32000) << "below the top office the labs are not paid here";
    EXPECT_EQ(company->cashLog->Count(), 3);
}

TEST_F(WeeklyProcessingTest, TheRevenueShareTakesItsPartOfAGainOnly)
{
    // Weeks 5.5, 6.5 and 7.5 are the second to fourth weeks of one month, which keeps monthly
    // costs out of the sums. A setting of 50 takes 100 from a gain of 1000, not 500, so cash ends
    // at 100900. With the setting at 0 the whole 1000 stays.
    progress().LevelChainOpen = true;
    progress().RevenueSharePercent = 50;
    world->sales->weeklyRevenue = 1000;
    Process(5.5);
    EXPECT_DOUBLE_EQ(company->cash, 100000 + 1000 - 100);

    world->sales->weeklyRevenue = 0;
    const double before = company->cash;
    Process(6.5);
    EXPECT_EQ(company->cash, before) << "no gain, no share";

    progress().RevenueSharePercent = 0;
    world->sales->weeklyRevenue = 1000;
    Process(7.5);
    EXPECT_EQ(company->cash, before + 1000);
}

TEST_F(WeeklyProcessingTest, TheEndOfThePeriodIsAnnouncedOnceAfterTheScaledYears)
{
    // WeekOf(30, 12, 4) is 29 * 48 + 44 + 3 = 1439, the last week of year 30; the next two dates
    // are weeks 1441 and 1442. The announcement schedules two notifications together, and the flag
    // EndOfPeriodAnnounced goes with them, so week 1442 adds none.
    Process(WeekOf(30, 12, 4));
    EXPECT_EQ(Scheduled(), 0) << "year 30 at time scale 1 is not past the period";
    Process(WeekOf(31, 1, 2));
    EXPECT_EQ(Scheduled(), 2);
    EXPECT_TRUE(progress().EndOfPeriodAnnounced);
    Process(WeekOf(31, 1, 3));
    EXPECT_EQ(Scheduled(), 2);
}

TEST_F(WeeklyProcessingTest, TheMidYearEventInvitesOrEntersWithTheEventsChoice)
{
    company->officeLevel = 2;
    // Last year's booking: the invitation of an unopened year brings no result.
    company->officeOffer = 1.0;
    // Week 7 * 48 + 4 * 4 = 352. The invitation clears the offer left in officeOffer, and so the
    // June week processed next finds no value and schedules no result: the count stays at 1.
    const double may = WeekOf(8, 5, 1);
    Process(may);
    ASSERT_EQ(Scheduled(), 1);
    EXPECT_EQ(ScheduledAt(0)->type, Game::NotificationType::YearlyEvent);
    EXPECT_TRUE(ScheduledAt(0)->highlight);
    EXPECT_FALSE(company->officeOffer.hasValue);
    Process(WeekOf(8, 6, 2));
    EXPECT_EQ(Scheduled(), 1);

    company->scheduledNotifications->Clear();
    // The automatic entry takes the option of Kind 4 and copies its Value, 0.5, into officeOffer.
    // The option of Kind 3 is added first to show that the kind decides, not the position. The
    // request flag is used up and MidYearEntered is set in its place.
    progress().MidYearAutoEntry = true;
    auto other = mrt::New<Game::EventOption>();
    other->Kind = 3;
    other->Value = 9;
    auto entry = mrt::New<Game::EventOption>();
    entry->Kind = 4;
    entry->Value = 0.5;
    company->eventOptions->Add(other);
    company->eventOptions->Add(entry);
    Process(may + 48);
    ASSERT_EQ(Scheduled(), 1);
    EXPECT_EQ(ScheduledAt(0)->type, Game::NotificationType::EventResult);
    EXPECT_EQ(company->officeOffer.value, 0.5);
    EXPECT_FALSE(progress().MidYearAutoEntry);
    EXPECT_TRUE(progress().MidYearEntered);
}

TEST_F(WeeklyProcessingTest, AnAutomaticEntryWithoutItsChoiceIsSkipped)
{
    company->officeLevel = 3;
    // No event option exists here, so there is nothing to enter with. The request is dropped all
    // the same and does not wait for the next year.
    progress().MidYearAutoEntry = true;
    Process(WeekOf(9, 5, 1));
    EXPECT_EQ(Scheduled(), 0);
    EXPECT_FALSE(progress().MidYearAutoEntry);
    EXPECT_FALSE(progress().MidYearEntered);
    EXPECT_FALSE(company->officeOffer.hasValue);
}

TEST_F(WeeklyProcessingTest, TheMidYearResultPaysABonusAndTellsThePlace)
{
    const double june = WeekOf(8, 6, 2);
    company->week = june;
    // The same June week is processed twice. The first run has no officeOffer and leaves nothing
    // behind; the second has one and schedules two results, the bonus first and the other with a
    // delay of 0.4. MidYearEntered is cleared by the result.
    Process(june);
    EXPECT_EQ(Scheduled(), 0) << "no value, no result";

    company->officeOffer = 1.0;
    company->audience = 500000;
    progress().MidYearEntered = true;
    Process(june);
    ASSERT_EQ(Scheduled(), 2);
    // c = 8 x 47500 + 49876 = 429876: 2149 + 300913 + 128962 = 432024, capped at c.
    EXPECT_EQ(ScheduledAt(0)->GetFirstButtonText()->ToUtf8(), "429876");
    EXPECT_EQ(ScheduledAt(0)->type, Game::NotificationType::EventResult);
    EXPECT_EQ(ScheduledAt(1)->type, Game::NotificationType::EventResult);
    EXPECT_EQ(ScheduledAt(1)->delay, 0.4);
    EXPECT_FALSE(progress().MidYearEntered);
}

TEST_F(WeeklyProcessingTest, DelaysFallByATenthOfAWeek)
{
    // One call takes 0.1 off the delay. In doubles 0.3 - 0.1 falls a hair below 0.2, hence the
    // comparison with tolerance.
    company->scheduledNotifications->Add(mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("t"), mrt::Str("b"), 0.3));
    world->weekly->AdvanceNotificationDelays(company);
    EXPECT_DOUBLE_EQ(ScheduledAt(0)->delay, 0.2);
}

// ---- platforms ----

namespace
{
    // Reads the queue from front to back, so comparing the result also checks the order of the
    // news.
    std::vector<std::string> QueuedTexts(Game::Company& company)
    {
        std::vector<std::string> texts;
        for (const auto& n : *company.notificationQueue)
            texts.push_back(n->text->ToUtf8());
        return texts;
    }
}

TEST_F(WeeklyProcessingTest, PlatformsOfTheFirstWeekJoinTheirListsWithoutNews)
{
    // A platform with cost 0 goes to ownPlatforms, one with a cost to availablePlatforms. "later"
    // starts in week 1 and must still be missing after both runs of week 0, so a count of 1 rules
    // out both an early and a double entry.
    auto own = world->AddPlatform("own", "1/1/1", "0/0/0", 0);
    auto licensed = world->AddPlatform("licensed", "1/1/1", "0/0/0", 250000);
    world->AddPlatform("later", "1/1/2", "0/0/0", 0);
    world->weekly->ProcessWeek(company);
    world->weekly->ProcessWeek(company, 0.0);
    EXPECT_EQ(company->ownPlatforms->Count(), 1) << "a platform joins only once";
    EXPECT_TRUE(company->ownPlatforms->Contains(own));
    EXPECT_TRUE(company->availablePlatforms->Contains(licensed));
    EXPECT_EQ(company->notificationQueue->Count(), 0);
}

TEST_F(WeeklyProcessingTest, TheTickReleasesEachCrossedWeeksPlatformsInOrderWithNews)
{
    DirectorTest::SetText(Game::WeeklyProcessor::kPlatformReleaseKey, "{0} by {1}");
    company->progress->PlatformReleaseMarker = mrt::New<Game::PlatformReleaseMarker>();
    // The platforms are added out of order, so the expected a, b, c comes from their release weeks
    // 1, 2 and 3. The clock pairs 2000 ms with week 0.5; 12000 ms more lead to week 3.5, and "d"
    // in week 4 stays unreleased. The marker ends one millisecond before the new time of 14000.
    world->AddPlatform("c", "1/1/4", "0/0/0", 0);
    world->AddPlatform("a", "1/1/2", "0/0/0", 0);
    world->AddPlatform("b", "1/1/3", "0/0/0", 5);
    world->AddPlatform("d", "1/2/1", "0/0/0", 0);
    world->director->ElapsedGameMs = 2000;
    company->week = 0.5;
    world->director->Tick(12000);
    EXPECT_EQ(QueuedTexts(*company), (std::vector<std::string>{"Name a by Maker", "Name b by Maker", "Name c by Maker"}));
    EXPECT_EQ((*company->notificationQueue)[0]->type, Game::NotificationType::PlatformNews);
    EXPECT_EQ((*company->notificationQueue)[0]->icon->ToUtf8(), "platform_a");
    EXPECT_EQ(company->progress->PlatformReleaseMarker->TimeMs, 14000 - 1);
}

TEST_F(WeeklyProcessingTest, LeavingPlatformsAreAnnouncedAndTheFarewellCountsTheGamesOnThem)
{
    DirectorTest::SetText(Game::WeeklyProcessor::kPlatformLeavingKey, "soon {0}");
    DirectorTest::SetText(Game::WeeklyProcessor::kPlatformEndedKey, "gone {0}");
    DirectorTest::SetText(Game::WeeklyProcessor::kPlatformEndedManyKey, "gone {0} with {1} games, {2}");
    auto p = world->AddPlatform("p", "1/1/1", "2/1/1", 0); // ends at week 48
    auto q = world->AddPlatform("q", "1/1/1", "2/1/1", 0);
    company->ownPlatforms->Add(p);
    company->availablePlatforms->Add(q);
    // Adds a released game on platform p. The flag goes into the details a new GameProject already
    // has, while the platform list has to be made first.
    auto game = [&](double units, bool extension) {
        auto g = mrt::New<Game::GameProject>();
        g->platforms = mrt::New<mrt::List<mrt::Ref<Game::Platform>>>();
        g->platforms->Add(p);
        g->unitsSold = units;
        g->details->IsExtension = extension;
        company->releasedGames->Add(g);
    };
    game(1500000, false);
    game(250000, false);
    game(999999, true);

    // Week 40 is eight weeks before the end at week 48. Platforms of both lists are announced, the
    // company's own ones first.
    Process(40.5);
    EXPECT_EQ(QueuedTexts(*company), (std::vector<std::string>{"soon Name p", "soon Name q"}));
    EXPECT_EQ((*company->notificationQueue)[0]->type, Game::NotificationType::News);

    company->notificationQueue->Clear();
    Process(48.2);
    ASSERT_EQ(company->notificationQueue->Count(), 2);
    // rfind with position 0 tests for a prefix, so the sales figure after the comma is not
    // checked. Three games ran on p, but the extension is not counted, which gives 2. Platform q
    // had no games and gets the plain farewell.
    EXPECT_EQ((*company->notificationQueue)[0]->text->ToUtf8().rfind("gone Name p with 2 games, ", 0), 0u);
    EXPECT_EQ((*company->notificationQueue)[0]->category, 5);
    EXPECT_EQ((*company->notificationQueue)[1]->text->ToUtf8(), "gone Name q");
    EXPECT_EQ((*company->notificationQueue)[1]->type, Game::NotificationType::General);
}

}  // namespace WeeklyProcessingTestsFile
