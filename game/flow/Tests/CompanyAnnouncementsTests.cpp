#include <gtest/gtest.h>

#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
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
            TallowinCommonCore::Localization::ResetForTests();
            company = mrt::New<Game::Company>();
            company->name = mrt::Str("Acme");
            company->label = mrt::Str("garage");
            announcements = mrt::New<Game::CompanyAnnouncements>();
            announcements->messages = mrt::New<Game::MessageCatalog>();
            announcements->config = mrt::New<Game::GameConfig>();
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

TEST_F(CompanyAnnouncementsTest, TheEndOfPeriodSchedulesASummaryAndItsFollowUp)
{
    DirectorTest::SetText(Game::CompanyAnnouncements::kEndOfPeriodTextKey, "{1} ({2}) after {3} years");
    announcements->AnnounceEndOfPeriod(company.Get(), 1.16667f);
    ASSERT_EQ(company->scheduledNotifications->Count(), 2);
    const mrt::Ref<Game::Notification> summary = (*company->scheduledNotifications)[0];
    const mrt::Ref<Game::Notification> followUp = (*company->scheduledNotifications)[1];
    EXPECT_EQ(summary->type, Game::NotificationType::News);
    EXPECT_TRUE(summary->highlight);
    EXPECT_EQ(summary->text->ToUtf8(), "Acme (garage) after 35 years");
    EXPECT_EQ(summary->delay, 0);
    EXPECT_EQ(followUp->type, Game::NotificationType::CatalogueNews);
    EXPECT_TRUE(followUp->highlight);
    EXPECT_EQ(followUp->delay, 0.35);
    EXPECT_EQ(followUp->category, 4);
    EXPECT_EQ(followUp->eventId->ToUtf8(), "end_of_period_followup");
}

// The welcome letter and the welcome command; the command comes even when
// the settings suppress the letter.
TEST_F(CompanyAnnouncementsTest, TheWelcomeIsQueuedUnlessTheSettingsSuppressIt)
{
    announcements->QueueOpeningNotices(company.Get());
    EXPECT_EQ(company->scheduledNotifications->Count(), 2);
    announcements->config->SuppressWelcome = true;
    announcements->QueueOpeningNotices(company.Get());
    EXPECT_EQ(company->scheduledNotifications->Count(), 3);
}

TEST_F(CompanyAnnouncementsTest, RelativeDatesUseTheCataloguePhrase)
{
    auto date = [](const char* text) { return Game::GameDate::Parse(mrt::Str(text)); };
    EXPECT_EQ(announcements->GetRelativeDateText(date("3/11/1"), date("4/2/1"))->ToUtf8(), "date_phrase_early_next_year");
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
    p->IsTopGeneration = true;
    announcements->AnnounceOwnPlatform(company.Get(), p);
    ASSERT_EQ(company->notificationQueue->Count(), 2);
    EXPECT_EQ((*company->notificationQueue)[0]->text->ToUtf8(), "Box||1.25");
    EXPECT_EQ((*company->notificationQueue)[1]->text->ToUtf8(), "Box|top|1.25");
    EXPECT_EQ((*company->notificationQueue)[0]->type, Game::NotificationType::PlatformNews);
    EXPECT_EQ(company->scheduledNotifications->Count(), 0);
}
