/*
 * Checks the notices that CompanyAnnouncements makes for a company: which list they go to, their
 * fields and their finished text. The fixture supplies a company, a message catalogue and a
 * configuration, and starts with a reset localization table. A test first puts short templates
 * into that table with SetText, then calls an announcement and compares the filled-in text.
 * Scheduled notices and those queued at once lie in separate lists on the company, and both lists
 * grow with each call within a test.
 */
#include <gtest/gtest.h>

#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "managed/common-framework/Localization/Localization.h"

namespace
{
    class CompanyAnnouncementsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The table is shared by the whole process, so it is reset before and after each test;
            // texts have to be set after this point.
            TallowinCommonCore::Localization::ResetForTests();
            company = mrt::New<Game::Company>();
            company->name = mrt::Str("Acme");
            announcements = mrt::New<Game::CompanyAnnouncements>();
            announcements->messages = mrt::New<Game::MessageCatalog>();
            announcements->config = mrt::New<Game::GameConfig>();
            // Catalogue and announcements share one configuration object, so a setting changed in
            // a test is seen through both.
            announcements->messages->settings = announcements->config;
        }
        void TearDown() override
        {
            TallowinCommonCore::Localization::ResetForTests();
            EngineTest::EngineFixture::TearDown();
        }
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::CompanyAnnouncements> announcements;
    };
}

// The summary names the best-ranked game (by sales points) and, while the
// company's own console is still on the market, that console too.
TEST_F(CompanyAnnouncementsTest, TheEndOfPeriodSchedulesASummaryAndItsFollowUp)
{
    // The template shows which placeholder carries what: {1} the company, {2} the game, {3} the
    // years.
    DirectorTest::SetText(Game::CompanyAnnouncements::kEndOfPeriodTextKey, "{1} after {3} years: {2}.");
    DirectorTest::SetText(Game::CompanyAnnouncements::kEndOfPeriodPlatformKey, " {0} sells.");
    auto game = [this](const char* name, double salesScore) {
        auto g = mrt::New<Game::GameProject>();
        g->name = mrt::Str(name);
        g->salesScore = salesScore;
        company->releasedGames->Add(g);
    };
    // The best score stands in the middle, so picking the first or the last game of the list would
    // fail the test.
    game("Tank Dreams", 3);
    game("Star Cook", 9);
    game("Bug Hunt", 5);
    auto console = mrt::New<Game::Platform>();
    console->name = mrt::Str("Vezo Box");
    console->isAvailable = true;
    // Being available is not enough: a console that is also marked retired is left out of the
    // summary.
    console->isRetired = true;
    company->ownPlatforms->Add(console);

    // The factor scales a period of 30 years: 30 * 1.16667 is 35 once reduced to whole years.
    announcements->AnnounceEndOfPeriod(company.Get(), 1.16667f);
    ASSERT_EQ(company->scheduledNotifications->Count(), 2);
    const mrt::Ref<Game::Notification> summary = (*company->scheduledNotifications)[0];
    const mrt::Ref<Game::Notification> followUp = (*company->scheduledNotifications)[1];
    EXPECT_EQ(summary->type, Game::NotificationType::News);
    EXPECT_TRUE(summary->highlight);
    EXPECT_EQ(summary->header->ToUtf8(), "news_header");
    EXPECT_EQ(summary->text->ToUtf8(), "Acme after 35 years: Star Cook.");
    // The summary is due without delay and the follow-up 0.35 later, which keeps the two in order.
    EXPECT_EQ(summary->delay, 0);
    EXPECT_EQ(followUp->type, Game::NotificationType::CatalogueNews);
    EXPECT_TRUE(followUp->highlight);
    EXPECT_EQ(followUp->delay, 0.35);
    EXPECT_EQ(followUp->category, 4);
    EXPECT_EQ(followUp->eventId->ToUtf8(), "end_of_period_followup");

    // A retired console goes unmentioned; one still on the market is named.
    console->isRetired = false;
    announcements->AnnounceEndOfPeriod(company.Get(), 1.0f);
    // The second call appends another pair after the first, so its summary is at index 2. The
    // console's sentence is added behind the finished summary text, which is why its template
    // begins with a space.
    EXPECT_EQ((*company->scheduledNotifications)[2]->text->ToUtf8(), "Acme after 30 years: Star Cook. Vezo Box sells.");
}

TEST_F(CompanyAnnouncementsTest, TheEndOfPeriodWithoutAReleasedGameNamesTheStandIn)
{
    DirectorTest::SetText(Game::CompanyAnnouncements::kEndOfPeriodTextKey, "{1}: {2}");
    DirectorTest::SetText(Game::CompanyAnnouncements::kEndOfPeriodNoGameKey, "the next one");
    announcements->AnnounceEndOfPeriod(company.Get(), 1.0f);
    // With no released game to rank, the text under kEndOfPeriodNoGameKey fills the place of the
    // game's name.
    EXPECT_EQ((*company->scheduledNotifications)[0]->text->ToUtf8(), "Acme: the next one");
}

// The welcome letter and the welcome command; the command comes even when
// the settings suppress the letter.
TEST_F(CompanyAnnouncementsTest, TheWelcomeIsQueuedUnlessTheSettingsSuppressIt)
{
    announcements->QueueOpeningNotices(company.Get());
    EXPECT_EQ(company->scheduledNotifications->Count(), 2);
    announcements->config->SuppressWelcome = true;
    announcements->QueueOpeningNotices(company.Get());
    // The first call added two notices and this one adds a single one, 2 + 1 = 3, because the list
    // is not emptied in between.
    EXPECT_EQ(company->scheduledNotifications->Count(), 3);
}

TEST_F(CompanyAnnouncementsTest, RelativeDatesUseTheCataloguePhrase)
{
    auto date = [](const char* text) { return Game::GameDate::Parse(mrt::Str(text)); };
    // The first date is the present and the second the target, as year/month/week. From year 3,
    // month 11 to year 4, month 2 is three months, but across a new year.
    EXPECT_EQ(announcements->GetRelativeDateText(date("3/11/1"), date("4/2/1"))->ToUtf8(), "date_phrase_early_next_year");
    // Exactly two years apart, so the phrase for more than a year is chosen although the month is
    // the same.
    EXPECT_EQ(announcements->GetRelativeDateText(date("2/1/1"), date("4/1/1"))->ToUtf8(), "date_phrase_more_than_a_year");
}

TEST_F(CompanyAnnouncementsTest, AnOwnPlatformIsPresentedAtOnceWithItsGenerationAndQuality)
{
    DirectorTest::SetText(Game::CompanyAnnouncements::kOwnPlatformTextKey, "{0}|{1}|{2}");
    DirectorTest::SetText(Game::CompanyAnnouncements::kOwnPlatformTopKey, "top");
    auto p = mrt::New<Game::Platform>();
    p->name = mrt::Str("Box");
    p->QualityFactor = 1.25;
    announcements->AnnounceOwnPlatform(company.Get(), p);
    // The same platform is announced twice. The first text is already made and keeps its empty
    // middle field.
    p->IsTopGeneration = true;
    announcements->AnnounceOwnPlatform(company.Get(), p);
    ASSERT_EQ(company->notificationQueue->Count(), 2);
    EXPECT_EQ((*company->notificationQueue)[0]->text->ToUtf8(), "Box||1.25");
    EXPECT_EQ((*company->notificationQueue)[1]->text->ToUtf8(), "Box|top|1.25");
    EXPECT_EQ((*company->notificationQueue)[0]->type, Game::NotificationType::PlatformNews);
    // These notices go straight to the queue, so nothing may turn up among the scheduled ones.
    EXPECT_EQ(company->scheduledNotifications->Count(), 0);
}
