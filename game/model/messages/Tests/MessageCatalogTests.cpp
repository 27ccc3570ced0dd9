#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/AppRoot.h"
#include "game/model/root/FollowUpNews.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace MessageCatalogTestsFile
{

using Game::MessageCatalog;

namespace
{
    class RunningCompany final : public Game::IGameDirector
    {
        MRT_CLASS(RunningCompany, Game::IGameDirector)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("g"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<Game::Company> company;
    };

    class MessageCatalogTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            GameTest::RegisterTestClasses("MessageCatalogTests.dll", [](mrt::Assembly& a) {
                a.Register<RunningCompany>("Test", "RunningCompany");
            });
            director = mrt::New<RunningCompany>();
            catalog = mrt::New<MessageCatalog>();
            catalog->director = director;
            NewGame();
        }
        void NewGame()
        {
            company = mrt::New<Game::Company>();
            director->company = company;
        }
        mrt::Ref<Game::DatedMessage> Dated(const char* id, const char* date, bool fixedDate = false)
        {
            auto m = mrt::New<Game::DatedMessage>();
            m->id = mrt::Str(id);
            m->date = Game::GameDate::Parse(mrt::Str(date));
            m->fixedDate = fixedDate;
            m->notification = mrt::New<Game::Notification>(mrt::Str("news"), mrt::Str(id));
            catalog->timeline->Add(m);
            return m;
        }
        std::string DueAt(double week)
        {
            company->week = week;
            std::string s;
            for (const auto held = catalog->CollectDue(company.Get()); const auto& n : *held)
                s += (s.empty() ? "" : ",") + n->text->ToUtf8();
            return s;
        }
        std::string Phrase(const char* from, const char* to) const
        {
            return catalog->GetRelativeDatePhraseFromTexts(mrt::Str(from), mrt::Str(to))->ToUtf8();
        }

        mrt::Ref<RunningCompany> director;
        mrt::Ref<MessageCatalog> catalog;
        mrt::Ref<Game::Company> company;
    };
}

TEST_F(MessageCatalogTest, ADatedEntryArrivesOnlyInItsOwnWeekAndOncePerCompany)
{
    catalog->timeScale = 2;
    Dated("first", "1/1/1");
    Dated("scaled", "1/2/1");
    Dated("fixed", "1/2/1", true);
    EXPECT_EQ(DueAt(0), "first");
    EXPECT_EQ(DueAt(0.9), "") << "a second check in the week delivers nothing";
    EXPECT_EQ(DueAt(4), "fixed");
    EXPECT_EQ(DueAt(8.5), "scaled");

    // A week that was skipped never delivers its entry.
    catalog->timeScale = 1;
    Dated("skipped", "1/3/1");
    EXPECT_EQ(DueAt(9), "");
    NewGame();
    EXPECT_EQ(DueAt(8), "skipped") << "a new company gets every entry again";
}

TEST_F(MessageCatalogTest, ATriggeredMessageFiresOncePerCompanyAndComesBeforeTheNews)
{
    int built = 0;
    auto m = mrt::New<Game::TriggeredMessage>();
    m->id = mrt::Str("rich");
    m->condition = [](Game::Company* c) { return c->cash > 100; };
    m->builder = [&built](Game::Company*) {
        ++built;
        return mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("rich"));
    };
    catalog->triggered->Add(m);
    Dated("news", "1/1/2");

    company->cash = 50;
    EXPECT_EQ(DueAt(0), "");
    company->cash = 500;
    EXPECT_EQ(DueAt(1), "rich,news");
    EXPECT_EQ(DueAt(1), "");
    EXPECT_EQ(built, 1);
    NewGame();
    company->cash = 500;
    EXPECT_EQ(DueAt(5), "rich");
}

TEST_F(MessageCatalogTest, TheFollowUpComesOnlyThroughItsFlagAndAlwaysATenthOfAWeekLater)
{
    Dated("announcement", "1/1/1");
    auto followUp = mrt::New<Game::DatedMessage>();
    followUp->id = mrt::Str("follow_up");
    followUp->date = Game::GameDate::Parse(mrt::Str("1/1/1"));
    followUp->notification = mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("follow_up"), mrt::Str("ok"), 0.1);
    catalog->followUp = followUp;
    EXPECT_EQ(DueAt(0), "announcement") << "not delivered by its date";

    auto previousRoot = Game::AppRoot::Get();
    auto root = mrt::New<Game::AppRoot>();
    root->messageCatalog = mrt::New<Game::CatalogFollowUpNews>(catalog);
    Game::AppRoot::Set(root);
    Game::Notification::SetCompanyFlag(company->progress, mrt::Str(Game::Notification::kFlagNames[11]), true);
    Game::Notification::SetCompanyFlag(company->progress, mrt::Str(Game::Notification::kFlagNames[11]), true);
    ASSERT_EQ(company->scheduledNotifications->Count(), 1) << "once";
    EXPECT_DOUBLE_EQ((*company->scheduledNotifications)[0]->delay, 0.1);

    // The game counts the shared object down; the next game still waits a tenth.
    followUp->notification->delay = 0;
    NewGame();
    Game::Notification::SetCompanyFlag(company->progress, mrt::Str(Game::Notification::kFlagNames[11]), true);
    ASSERT_EQ(company->scheduledNotifications->Count(), 1);
    EXPECT_EQ((*company->scheduledNotifications)[0].Get(), followUp->notification.Get()) << "the shared object";
    EXPECT_DOUBLE_EQ(followUp->notification->delay, 0.1);
    Game::AppRoot::Set(previousRoot);
}

TEST_F(MessageCatalogTest, RelativeDatePhrases)
{
    EXPECT_EQ(Phrase("3/11/1", "4/2/1"), "date_phrase_early_next_year");
    EXPECT_EQ(Phrase("3/6/1", "3/3/1"), "date_phrase_few_months");
    EXPECT_EQ(Phrase("3/1/1", "3/12/1"), "date_phrase_end_of_year");
    EXPECT_EQ(Phrase("3/1/1", "3/9/1"), "date_phrase_later_this_year");
    EXPECT_EQ(Phrase("2/5/1", "4/5/1"), "date_phrase_more_than_a_year");
    EXPECT_EQ(Phrase("3/5/1", "3/7/4"), "date_phrase_two_months");
    EXPECT_EQ(Phrase("3/5/1", "3/6/1"), "date_phrase_next_month");
    EXPECT_EQ(Phrase("3/5/1", "3/5/4"), "date_phrase_this_month");
    EXPECT_EQ(Phrase("4/2/1", "3/9/1"), "date_phrase_late_next_year") << "one year apart either way";
    EXPECT_EQ(Phrase("3/2/1", "4/5/1"), "date_phrase_middle_next_year");
}

// The prepared notifications are the objects the companies hold: a language
// change gives them the new texts in place and leaves the rest of them alone.
TEST_F(MessageCatalogTest, ALanguageChangeLocalizesThePreparedNotificationsAgainInPlace)
{
    LanguageTest::LanguageResources resources;
    Game::LanguageFragments english, german;
    ASSERT_TRUE(english.Add("news.txt", "news_header;Industry News\nnews_special;Special Report\nnews_console;A console is out.\n"
                                        "news_players;{0} players!\nnews_later;Built later."));
    ASSERT_TRUE(german.Add("news.txt", "news_header;Branchennews\nnews_special;Sonderbericht\nnews_console;Eine Konsole ist da.\n"
                                       "news_players;{0} Spieler!\nnews_later;Später gebaut."));
    resources.Add("Localization/german", german.TableText());
    resources.LoadEnglish(english);

    auto prepared = [](Game::PreparedTexts& texts, const char* textKey, const char* headerKey = nullptr) {
        texts.textKey = mrt::Str(textKey);
        texts.headerKey = headerKey ? mrt::Str(headerKey) : nullptr;
        auto n = mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("t"));
        n->type = Game::NotificationType::PlatformNews;
        n->highlight = true;
        return n;
    };
    mrt::Ref<Game::DatedMessage> console = Dated("console", "1/1/1");
    console->notification = prepared(console->texts, "news_console");
    MessageCatalog::LocalizePrepared(*console->notification, console->texts);
    mrt::Ref<Game::DatedMessage> built = Dated("built", "1/1/1");
    built->notification = nullptr;
    built->builder = [](Game::Company*) { return mrt::New<Game::Notification>(mrt::Str("h"), Game::StaticHelpers::LocaGet(mrt::Str("news_later"))); };
    catalog->followUp = mrt::New<Game::DatedMessage>();
    catalog->followUp->notification = prepared(catalog->followUp->texts, "news_console", "news_special");
    auto milestone = mrt::New<Game::TriggeredMessage>();
    milestone->id = mrt::Str("players");
    milestone->notification = prepared(milestone->texts, "news_players");
    milestone->texts.textArguments = {mrt::Str("100,000")};
    milestone->condition = [](Game::Company*) { return true; };
    catalog->triggered->Add(milestone);

    auto root = mrt::New<Game::AppRoot>();
    catalog->appRoot = root;
    catalog->Initialize();
    catalog->Initialize();
    int handlers = 0;
    root->LanguageChanged.Add(mrt::Action<>::FromCallable([&handlers] { ++handlers; }));

    const auto due = catalog->CollectDue(company.Get());
    ASSERT_EQ(due->Count(), 3);
    EXPECT_EQ((*due)[1]->text->ToUtf8(), "A console is out.");
    EXPECT_EQ((*due)[1]->header->ToUtf8(), "Industry News");

    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    root->RaiseLanguageChanged();
    EXPECT_EQ(handlers, 1) << "the catalogue's handler is subscribed once";
    EXPECT_EQ((*due)[1].Get(), console->notification.Get());
    EXPECT_EQ((*due)[1]->text->ToUtf8(), "Eine Konsole ist da.") << "the notification in the company's hands";
    EXPECT_EQ((*due)[1]->header->ToUtf8(), "Branchennews");
    EXPECT_EQ((*due)[1]->type, Game::NotificationType::PlatformNews);
    EXPECT_TRUE((*due)[1]->highlight);
    EXPECT_EQ((*due)[0]->text->ToUtf8(), "100,000 Spieler!");
    EXPECT_EQ((*due)[2]->text->ToUtf8(), "Built later.") << "a built notification keeps the language it was built in";
    EXPECT_EQ(catalog->followUp->notification->header->ToUtf8(), "Sonderbericht");
    EXPECT_EQ(catalog->followUp->notification->text->ToUtf8(), "Eine Konsole ist da.");

    // A catalogue that is gone leaves a harmless handler behind.
    catalog = nullptr;
    resources.SwitchTo(VezozEngine::SystemLanguage::English);
    root->RaiseLanguageChanged();
    EXPECT_EQ((*due)[1]->text->ToUtf8(), "Eine Konsole ist da.");
}

}  // namespace MessageCatalogTestsFile
