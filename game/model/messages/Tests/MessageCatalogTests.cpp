/*
 * Checks what the catalogue hands a company when CollectDue runs: triggered messages whose
 * condition holds, then the dated news of the current week. The fixture ties a stub director, a
 * catalogue and a company together; the director supplies the length factor, and the company
 * carries what it has already received, so NewGame makes everything available again. Further tests
 * cover the follow-up that a company flag schedules, the phrases for the distance between two
 * dates, and the new texts after a language change. Switches in the settings store outlive a
 * company and stand for the device.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/SaveStore.h"
#include "game/model/staff/Character.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace MessageCatalogTestsFile
{

using Game::MessageCatalog;

namespace
{
    // The switches of the settings store, in memory.
    class SwitchStore final : public Game::ISaveStore
    {
        // Slots always fail to load or save, and they answer at once, within the call. What works
        // is the table of switches.
        MRT_CLASS(SwitchStore, Game::ISaveStore)
    public:
        void LoadSlot(const mrt::Ref<mrt::String>&, LoadDone done) override { done(false, nullptr); }
        void SaveSlot(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, SaveDone done) override { done(false); }
        void Flush() override {}
        // A key that was never set gives the fallback; a set one counts as true with exactly the
        // text True, so other spellings read as false.
        bool GetBool(const mrt::Ref<mrt::String>& key, bool fallback) override
        {
            const auto it = texts.find(key->ToUtf8());
            return it == texts.end() ? fallback : it->second == "True";
        }
        // Goes into the same table that Read uses, so a switch can also be read back as text.
        void SetBool(const mrt::Ref<mrt::String>& key, bool value) override { texts[key->ToUtf8()] = value ? "True" : "False"; }
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override
        {
            const auto it = texts.find(key->ToUtf8());
            return it == texts.end() ? nullptr : mrt::Str(it->second);
        }
        // A new record on every call: changes made to one are not seen by the next caller.
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return mrt::New<Game::TutorialRecord>(); }
        void SavePersistentData() override {}
        // Lives as long as the store. Clearing it turns the store into that of a new device.
        std::map<std::string, std::string> texts;
    };

    class MessageCatalogTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The runtime has to know the class before a test makes a store with it.
            TestClasses::Register("MessageCatalogTests.dll", [](mrt::Assembly& a) {
                a.Register<SwitchStore>("Test", "SwitchStore");
            });
            ModelTest::RegisterStubs();
            director = mrt::New<ModelTest::OneCompany>();
            catalog = mrt::New<MessageCatalog>();
            catalog->director = director;
            // Comes last because it writes the new company into the director.
            NewGame();
        }
        // Replaces the company in the fixture and in the director together, so the two never
        // differ. The catalogue and its timeline stay, as they do when a player starts another
        // game.
        void NewGame()
        {
            company = mrt::New<Game::Company>();
            director->company = company;
        }
        // The id is also the notification's text, which lets DueAt report entries by their ids.
        // The entry goes to the end of the timeline, so the order of the calls is the timeline
        // order.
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
        // Moves the company to a week, which may lie before the last one, and collects once. The
        // texts come back in the order of delivery, joined by commas, and an empty result means
        // nothing was due. Collecting marks the entries as delivered, so the same call twice gives
        // different results.
        std::string DueAt(double week)
        {
            company->week = week;
            std::string s;
            // The list is kept in a variable of the loop, since ranging over the temporary result
            // would leave a dangling reference.
            for (const auto held = catalog->CollectDue(company.Get()); const auto& n : *held)
                s += (s.empty() ? "" : ",") + n->text->ToUtf8();
            return s;
        }
        std::string Phrase(const char* from, const char* to) const
        {
            return catalog->GetRelativeDatePhraseFromTexts(mrt::Str(from), mrt::Str(to))->ToUtf8();
        }

        mrt::Ref<ModelTest::OneCompany> director;
        mrt::Ref<MessageCatalog> catalog;
        mrt::Ref<Game::Company> company;
    };
}

TEST_F(MessageCatalogTest, ADatedEntryArrivesOnlyInItsOwnWeekAndOncePerCompany)
{
    // Month 2 is week 48 + 8 + 1 - 53 = 4, so the scaled entry moves to week 8 and the fixed one
    // stays in week 4. Week 0 remains 0 at any factor.
    director->timeScale = 2;
    Dated("first", "1/1/1");
    Dated("scaled", "1/2/1");
    Dated("fixed", "1/2/1", true);
    EXPECT_EQ(DueAt(0), "first");
    EXPECT_EQ(DueAt(0.9), "") << "a second check in the week delivers nothing";
    EXPECT_EQ(DueAt(4), "fixed");
    // Half a week in still counts as week 8.
    EXPECT_EQ(DueAt(8.5), "scaled");

    // A week that was skipped never delivers its entry.
    director->timeScale = 1;
    // Month 3 lies in week 8 at factor 1, and the next check is made in week 9.
    Dated("skipped", "1/3/1");
    EXPECT_EQ(DueAt(9), "");
    NewGame();
    // At factor 1 the entry called scaled is back in week 4. Had the catalogue kept the weeks of
    // the old factor, it would turn up here as well.
    EXPECT_EQ(DueAt(8), "skipped") << "a new company gets every entry again";
}

TEST_F(MessageCatalogTest, EntriesOfOneWeekArriveInTimelineOrderWhereverTheTimelineChanged)
{
    // Added out of date order on purpose: a belongs to week 0, b and c share week 4 and must keep
    // the order in which they stand.
    Dated("b", "1/2/1");
    Dated("a", "1/1/1");
    Dated("c", "1/2/1");
    EXPECT_EQ(DueAt(0), "a");
    EXPECT_EQ(DueAt(4), "b,c");
    // Entries replaced in place, as a rebuilt news table replaces them: the
    // same length, other dates.
    catalog->timeline->Clear();
    Dated("d", "1/3/1");
    Dated("e", "1/3/1");
    Dated("f", "1/1/1");
    // The catalogue keeps an index of entries by week. Three entries have replaced three, so the
    // length gives no sign of the change and the index has to be dropped by hand.
    catalog->InvalidateWeekIndex();
    // Week 4 held two entries before; an index left over from them would still find something
    // here.
    EXPECT_EQ(DueAt(4), "");
    EXPECT_EQ(DueAt(8), "d,e");
}

TEST_F(MessageCatalogTest, ATriggeredMessageFiresOncePerCompanyAndComesBeforeTheNews)
{
    // Counts the builder's runs, to show that a condition that fails, or a message already fired,
    // doesn't build anything.
    int built = 0;
    auto m = mrt::New<Game::TriggeredMessage>();
    m->id = mrt::Str("rich");
    // Reads the company at each collection, so raising the cash between two calls is enough to
    // fire it.
    m->condition = [](Game::Company* c) { return c->cash > 100; };
    m->builder = [&built](Game::Company*) {
        ++built;
        return mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("rich"));
    };
    catalog->triggered->Add(m);
    // Week 48 + 4 + 2 - 53 = 1, the week in which the condition first holds, so both kinds meet in
    // one collection.
    Dated("news", "1/1/2");

    company->cash = 50;
    EXPECT_EQ(DueAt(0), "");
    company->cash = 500;
    EXPECT_EQ(DueAt(1), "rich,news");
    EXPECT_EQ(DueAt(1), "");
    EXPECT_EQ(built, 1);
    NewGame();
    company->cash = 500;
    // The news of week 1 is past for the new company, which leaves the triggered message alone.
    EXPECT_EQ(DueAt(5), "rich");
}

TEST_F(MessageCatalogTest, TheFollowUpComesOnlyThroughItsFlagAndAlwaysATenthOfAWeekLater)
{
    Dated("announcement", "1/1/1");
    // Deliberately not added to the timeline. Its date is that of the announcement, so a catalogue
    // that went by dates here would deliver both in week 0.
    auto followUp = mrt::New<Game::DatedMessage>();
    followUp->id = mrt::Str("follow_up");
    followUp->date = Game::GameDate::Parse(mrt::Str("1/1/1"));
    followUp->notification = mrt::New<Game::Notification>(mrt::Str("h"), mrt::Str("follow_up"), mrt::Str("ok"), 0.1);
    catalog->followUp = followUp;
    EXPECT_EQ(DueAt(0), "announcement") << "not delivered by its date";

    // The root is global to the test program; it is put back at the end for the tests that follow.
    auto previousRoot = Game::AppRoot::Get();
    auto root = mrt::New<Game::AppRoot>();
    // Setting the flag reaches the follow-up through the root's catalogue, so the root must be in
    // place before the flag is set.
    root->messageCatalog = mrt::New<Game::CatalogFollowUpNews>(catalog);
    Game::AppRoot::Set(root);
    // Set twice on purpose: the second call finds the flag already on and must not schedule the
    // news again.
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
    // Scheduling puts the delay back on the shared object, which had been counted down to 0.
    EXPECT_DOUBLE_EQ(followUp->notification->delay, 0.1);
    Game::AppRoot::Set(previousRoot);
}

// Each row takes the date from which one looks and then the date spoken of. From 3/5/1, which is
// week 112, the date 3/5/4 is 3 weeks away, 3/6/1 is 4 and 3/7/4 is 11, giving this month, next
// month and two months. Longer distances are told by the year and the part of the year, and a date
// that lies earlier is accepted too.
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

// The running game's length factor puts the news on the weeks the platforms
// are put on, and the phrases measure the scaled distance.
TEST_F(MessageCatalogTest, TheRunningGamesLengthFactorScalesTheNewsAndThePhrases)
{
    struct Case
    {
        float factor;
        int scaledWeek;
        const char* phrase;
    };
    // "2/3/1" is week 56; "3/11/1" to "4/2/1" is early next year unscaled.
    const Case cases[] = {{1.0f, 56, "date_phrase_early_next_year"}, {1.16667f, 65, "date_phrase_few_months"}, {2.0f, 112, "date_phrase_early_next_year"}};
    for (const Case& c : cases)
    {
        director->timeScale = c.factor;
        // The new company has received nothing, so the entries of the previous factor don't count
        // as delivered.
        NewGame();
        // The timeline gets the same two dates again and the index isn't dropped by hand: the
        // factor is all that differs, and the weeks must follow it.
        catalog->timeline->Clear();
        Dated("release", "2/3/1");
        Dated("fixed", "2/3/1", true);
        EXPECT_EQ(catalog->GetWeeksOf(Game::GameDate::Parse(mrt::Str("2/3/1")), false), c.scaledWeek) << c.factor;
        // At factor 1 both entries share a week and there is no separate scaled week to probe.
        // Otherwise 64.5 and 111.5 still lie in the week before.
        if (c.scaledWeek != 56)
        {
            EXPECT_EQ(DueAt(c.scaledWeek - 0.5), "") << c.factor;
        }
        // This can go back from week 111 to week 56, because an entry is matched with the
        // company's current week and not with the time passed.
        EXPECT_EQ(DueAt(56), c.scaledWeek == 56 ? "release,fixed" : "fixed") << c.factor;
        // At factor 1 this is still week 56, where both entries were just delivered, so nothing is
        // left.
        EXPECT_EQ(DueAt(c.scaledWeek + 0.5), c.scaledWeek == 56 ? "" : "release") << c.factor;
        EXPECT_EQ(Phrase("3/11/1", "4/2/1"), c.phrase) << c.factor;
    }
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
    // The English texts must be loaded before the first notification is localized below.
    resources.LoadEnglish(english);

    // Makes a notification with placeholder texts and notes the keys beside it, from which the
    // texts can be made again at any time. Without a header key the general news header is used.
    // The type and the highlight are set to values that the test later expects to find untouched.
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
    // Fills in the texts of the current language, replacing the placeholders.
    MessageCatalog::LocalizePrepared(*console->notification, console->texts);
    mrt::Ref<Game::DatedMessage> built = Dated("built", "1/1/1");
    // The builder takes the prepared object's place. It looks its text up while it runs, so the
    // language of that moment stays in the notification.
    built->notification = nullptr;
    built->builder = [](Game::Company*) { return mrt::New<Game::Notification>(mrt::Str("h"), Game::StaticHelpers::LocaGet(mrt::Str("news_later"))); };
    catalog->followUp = mrt::New<Game::DatedMessage>();
    catalog->followUp->notification = prepared(catalog->followUp->texts, "news_console", "news_special");
    auto milestone = mrt::New<Game::TriggeredMessage>();
    milestone->id = mrt::Str("players");
    milestone->notification = prepared(milestone->texts, "news_players");
    // Fills {0} in the text. The arguments are kept with the keys because each new localization
    // needs them again.
    milestone->texts.textArguments = {mrt::Str("100,000")};
    milestone->condition = [](Game::Company*) { return true; };
    catalog->triggered->Add(milestone);

    auto root = mrt::New<Game::AppRoot>();
    // Initialize subscribes to the language change through these services, so they have to be set
    // first. The second call below must be harmless.
    catalog->appRoot = root->get_ModelServices();
    catalog->Initialize();
    catalog->Initialize();
    int handlers = 0;
    root->LanguageChanged.Add(mrt::Action<>::FromCallable([&handlers] { ++handlers; }));

    // The triggered milestone comes first, then the console and the built entry in timeline order;
    // the indexes below rely on this.
    const auto due = catalog->CollectDue(company.Get());
    ASSERT_EQ(due->Count(), 3);
    EXPECT_EQ((*due)[1]->text->ToUtf8(), "A console is out.");
    EXPECT_EQ((*due)[1]->header->ToUtf8(), "Industry News");

    // The table has to change before the event is raised, since the handler looks the texts up at
    // once.
    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    root->RaiseLanguageChanged();
    EXPECT_EQ(handlers, 1) << "the catalogue's handler is subscribed once";
    // The company's list holds the very object that the catalogue localizes, which is how the new
    // text reaches it.
    EXPECT_EQ((*due)[1].Get(), console->notification.Get());
    EXPECT_EQ((*due)[1]->text->ToUtf8(), "Eine Konsole ist da.") << "the notification in the company's hands";
    EXPECT_EQ((*due)[1]->header->ToUtf8(), "Branchennews");
    EXPECT_EQ((*due)[1]->type, Game::NotificationType::PlatformNews);
    EXPECT_TRUE((*due)[1]->highlight);
    EXPECT_EQ((*due)[0]->text->ToUtf8(), "100,000 Spieler!");
    EXPECT_EQ((*due)[2]->text->ToUtf8(), "Built later.") << "a built notification keeps the language it was built in";
    // The follow-up was not delivered and isn't in the timeline, yet it has to be localized with
    // the others. Its own header key wins over the general header.
    EXPECT_EQ(catalog->followUp->notification->header->ToUtf8(), "Sonderbericht");
    EXPECT_EQ(catalog->followUp->notification->text->ToUtf8(), "Eine Konsole ist da.");

    // A catalogue that is gone leaves a harmless handler behind.
    catalog = nullptr;
    // The root still has the handler and raises the event, but no catalogue is left to write the
    // texts, so the company's notification stays German.
    resources.SwitchTo(VezozEngine::SystemLanguage::English);
    root->RaiseLanguageChanged();
    EXPECT_EQ((*due)[1]->text->ToUtf8(), "Eine Konsole ist da.");
}

namespace
{
    // Week numbers of dates: year x 48 + month x 4 + week - 53.
    constexpr double WeekOf(int y, int m, int w) { return y * 48 + m * 4 + w - 53; }

    // One row for one way to a message. Messages with several conditions have a row for each, in
    // which the other conditions already hold.
    struct TriggerCase
    {
        const char* name;
        // The one trigger that is left open in the row; all others are entered as fired.
        const char16_t* id;
        // Brings a company to one step before the condition holds, and then over it.
        mrt::Function<void(Game::Company&, Game::GameDataRegistry&)> before;
        mrt::Function<void(Game::Company&, Game::GameDataRegistry&)> step;
        const char16_t* header;
        const char16_t* text;
        int32_t type;
        int32_t category;
        bool highlight;
        bool showMarker;
        const char16_t* caption;
        double delay;
        // "kind:name" of the one effect, or empty.
        std::string effect;
    };

    // Adds a released game with the given number of distinct platforms and sets its special
    // marker, the two things that the rule for cloud ports looks at.
    mrt::Ref<Game::GameProject> ReleasedOnPlatforms(Game::Company& c, int platforms, bool special)
    {
        auto g = mrt::New<Game::GameProject>();
        for (int i = 0; i < platforms; ++i)
            g->platforms->Add(mrt::New<Game::Platform>());
        g->details->specialMarkerA = special;
        c.releasedGames->Add(g);
        return g;
    }
}

// Each triggered message on its own (the others have fired already): one
// step before its condition it gives nothing, at the condition exactly its
// notification, and after that nothing again.
TEST_F(MessageCatalogTest, EachTriggeredMessageComesExactlyWhenItsConditionHolds)
{
    using Game::NotificationType;
    using C = Game::Company;
    using R = Game::GameDataRegistry;
    // The values sit right on the edges. An audience of 100000 is not enough and 100001 is; a cash
    // of 1000000 is too much for the small office and 999999.5 is not. Dates count from their week
    // on: 8/1/4 is week 339 and gives nothing, 8/2/1 is week 340 and does.
    const TriggerCase cases[] = {
        {"fans 100000 with team leads", MessageCatalog::kTriggerIds[0],
         [](C& c, R& r) { c.researched->Add(r.TeamLeadsItem); c.audience = 100000; }, [](C& c, R&) { c.audience = 100001; },
         MessageCatalog::kFansHeaderKey, MessageCatalog::kFansTextKeys[0], NotificationType::EventResult, 4, true, false, u"", 0, ""},
        {"fans 100000 without team leads", MessageCatalog::kTriggerIds[0],
         [](C& c, R&) { c.audience = 500000; }, [](C& c, R& r) { c.researched->Add(r.TeamLeadsItem); },
         MessageCatalog::kFansHeaderKey, MessageCatalog::kFansTextKeys[0], NotificationType::EventResult, 4, true, false, u"", 0, ""},
        {"fans 250000 with marketing", MessageCatalog::kTriggerIds[1],
         [](C& c, R& r) { c.researched->Add(r.MarketingDepartmentItem); c.audience = 250000; }, [](C& c, R&) { c.audience = 250001; },
         MessageCatalog::kFansHeaderKey, MessageCatalog::kFansTextKeys[1], NotificationType::EventResult, 4, true, false, u"", 0, ""},
        {"recognised by date", MessageCatalog::kTriggerIds[2],
         [](C& c, R&) { c.officeLevel = 2; c.week = WeekOf(8, 1, 4); }, [](C& c, R&) { c.week = WeekOf(8, 2, 1); },
         MessageCatalog::kRecognisedHeaderKey, MessageCatalog::kRecognisedTextKey, NotificationType::YearlyEvent, 4, true, false, u"", 0, ""},
        {"recognised by office", MessageCatalog::kTriggerIds[2],
         [](C& c, R&) { c.week = WeekOf(9, 1, 1); }, [](C& c, R&) { c.officeLevel = 3; },
         MessageCatalog::kRecognisedHeaderKey, MessageCatalog::kRecognisedTextKey, NotificationType::YearlyEvent, 4, true, false, u"", 0, ""},
        {"small office by date", MessageCatalog::kTriggerIds[3],
         [](C& c, R&) { c.cash = 999999; c.week = WeekOf(4, 7, 1); }, [](C& c, R&) { c.week = WeekOf(4, 7, 2); },
         MessageCatalog::kSmallOfficeHeaderKey, MessageCatalog::kSmallOfficeTextKey, NotificationType::Offer, 0, false, true,
         MessageCatalog::kSmallOfficeHeaderKey, 0, ""},
        {"small office by cash", MessageCatalog::kTriggerIds[3],
         [](C& c, R&) { c.cash = 1000000; c.week = WeekOf(5, 1, 1); }, [](C& c, R&) { c.cash = 999999.5; },
         MessageCatalog::kSmallOfficeHeaderKey, MessageCatalog::kSmallOfficeTextKey, NotificationType::Offer, 0, false, true,
         MessageCatalog::kSmallOfficeHeaderKey, 0, ""},
        {"small office by level", MessageCatalog::kTriggerIds[3],
         [](C& c, R&) { c.cash = 10; c.officeLevel = 2; c.week = WeekOf(5, 1, 1); }, [](C& c, R&) { c.officeLevel = 1; },
         MessageCatalog::kSmallOfficeHeaderKey, MessageCatalog::kSmallOfficeTextKey, NotificationType::Offer, 0, false, true,
         MessageCatalog::kSmallOfficeHeaderKey, 0, ""},
        {"no engine by date", MessageCatalog::kTriggerIds[4],
         [](C& c, R&) { c.researchBundles->Clear(); c.week = WeekOf(3, 1, 1); }, [](C& c, R&) { c.week = WeekOf(3, 1, 2); },
         MessageCatalog::kNoEngineHeaderKey, MessageCatalog::kNoEngineTextKey, NotificationType::General, 0, false, true,
         MessageCatalog::kNoEngineHeaderKey, 0, ""},
        {"no engine once the engine is gone", MessageCatalog::kTriggerIds[4],
         [](C& c, R&) { c.week = WeekOf(6, 1, 1); }, [](C& c, R&) { c.researchBundles->Clear(); },
         MessageCatalog::kNoEngineHeaderKey, MessageCatalog::kNoEngineTextKey, NotificationType::General, 0, false, true,
         MessageCatalog::kNoEngineHeaderKey, 0, ""},
        {"founder's letter", MessageCatalog::kTriggerIds[5],
         [](C& c, R&) { c.week = WeekOf(1, 12, 2); }, [](C& c, R&) { c.week = WeekOf(1, 12, 3); },
         MessageCatalog::kFounderHeaderKey, MessageCatalog::kFounderTextKey, NotificationType::Outcome, 0, false, false, u"", 1, "audience:"},
        {"team leads", MessageCatalog::kTriggerIds[6],
         [](C& c, R& r) { c.researched->Add(r.MarketingDepartmentItem); }, [](C& c, R& r) { c.researched->Add(r.TeamLeadsItem); },
         MessageCatalog::kTeamLeadsHeaderKey, MessageCatalog::kTeamLeadsTextKey, NotificationType::RuleNotice, 0, true, false, u"", 0,
         "flag:company_flag_9"},
        {"cloud ports by feature", MessageCatalog::kTriggerIds[7],
         [](C& c, R& r) {
             // One game counts at first: the second has a single platform and the third lacks the
             // marker. Setting that marker makes two. The week is the last one before the date
             // that would open the ports without markers.
             c.researched->Add(r.CloudSavesItem);
             ReleasedOnPlatforms(c, 2, true);
             ReleasedOnPlatforms(c, 1, true);
             ReleasedOnPlatforms(c, 3, false);
             c.week = WeekOf(24, 1, 4);
         },
         [](C& c, R&) { (*c.releasedGames)[2]->details->specialMarkerA = true; },
         MessageCatalog::kCloudHeaderKey, MessageCatalog::kCloudTextKey, NotificationType::EventResult, 0, true, false, u"", 2, "flag:d44_open"},
        {"cloud ports by date", MessageCatalog::kTriggerIds[7],
         [](C& c, R& r) {
             // Two games on two platforms each, neither with the marker, so the date alone makes
             // the difference: 24/1/4 is week 1107 and 24/2/1 is week 1108.
             c.researched->Add(r.CloudSavesItem);
             ReleasedOnPlatforms(c, 2, false);
             ReleasedOnPlatforms(c, 2, false);
             c.week = WeekOf(24, 1, 4);
         },
         [](C& c, R&) { c.week = WeekOf(24, 2, 1); },
         MessageCatalog::kCloudHeaderKey, MessageCatalog::kCloudTextKey, NotificationType::EventResult, 0, true, false, u"", 2, "flag:d44_open"},
        {"cloud ports once researched", MessageCatalog::kTriggerIds[7],
         [](C& c, R&) {
             // Two games with the marker are there from the start and no late week is set, so the
             // research item is what is missing.
             ReleasedOnPlatforms(c, 2, true);
             ReleasedOnPlatforms(c, 2, true);
         },
         [](C& c, R& r) { c.researched->Add(r.CloudSavesItem); },
         MessageCatalog::kCloudHeaderKey, MessageCatalog::kCloudTextKey, NotificationType::EventResult, 0, true, false, u"", 2, "flag:d44_open"},
    };

    auto store = mrt::New<SwitchStore>();
    catalog->saveManager = store;
    catalog->Initialize();
    ASSERT_EQ(catalog->triggered->Count(), 8);
    // A second call must find the messages there and not add them again, or each would be
    // delivered twice.
    catalog->Initialize();
    ASSERT_EQ(catalog->triggered->Count(), 8) << "built once";

    for (const TriggerCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The founder's letter leaves a switch in the store; clearing it lets each row start as on
        // a new device.
        store->texts.clear();
        NewGame();
        auto data = mrt::New<Game::GameDataRegistry>();
        // The items have no content. What matters is that they are three different objects, which
        // the rows put into the company's researched list.
        data->TeamLeadsItem = mrt::New<Game::ResearchItem>();
        data->MarketingDepartmentItem = mrt::New<Game::ResearchItem>();
        data->CloudSavesItem = mrt::New<Game::ResearchItem>();
        company->gameData = data;
        company->name = mrt::Str("Acme");
        auto founder = mrt::New<Game::Character>();
        founder->name = mrt::Str("Ada");
        company->staff = mrt::New<mrt::List<mrt::Ref<Game::Character>>>();
        company->staff->Add(founder);
        // Plenty of cash and one engine bundle keep the small office and the missing engine from
        // applying; rows about these take them away.
        company->cash = 5000000;
        company->researchBundles->Add(mrt::New<Game::ResearchBundle>());
        company->firedTriggerIds = mrt::New<Game::Company::Texts>();
        // With the other ids recorded as fired, whatever is collected can come from this row's
        // trigger alone. The ids are compared by their text, not by their address.
        for (const char16_t* id : MessageCatalog::kTriggerIds)
            if (std::u16string_view(id) != row.id)
                company->firedTriggerIds->Add(mrt::Str(id));

        row.before(*company, *data);
        // This collection must not record the trigger as fired, or the step after it would bring
        // nothing.
        EXPECT_EQ(catalog->CollectDue(company.Get())->Count(), 0) << "one step before";
        row.step(*company, *data);
        const auto due = catalog->CollectDue(company.Get());
        ASSERT_EQ(due->Count(), 1);
        const Game::Notification& n = *(*due)[0];
        EXPECT_EQ(n.header->ToUtf8(), mrt::Str(row.header)->ToUtf8());
        EXPECT_EQ(n.text->ToUtf8(), mrt::Str(row.text)->ToUtf8());
        EXPECT_EQ(n.type, row.type);
        EXPECT_EQ(n.category, row.category);
        EXPECT_EQ(n.highlight, row.highlight);
        EXPECT_EQ(n.showMarker, row.showMarker);
        EXPECT_FALSE(n.extraFlag);
        EXPECT_EQ(n.caption->ToUtf8(), mrt::Str(row.caption)->ToUtf8());
        EXPECT_DOUBLE_EQ(n.delay, row.delay);
        // Written as the kind, a colon and the name, where a missing name leaves the part after
        // the colon empty. The founder's letter gives audience: in this form.
        std::string effect;
        if (n.effects && n.effects->Count() > 0)
        {
            ASSERT_EQ(n.effects->Count(), 1);
            const auto& e = (*n.effects)[0];
            effect = e->kind->ToUtf8() + ":" + (e->data->name ? e->data->name->ToUtf8() : "");
        }
        EXPECT_EQ(effect, row.effect);
        // The condition still holds, so it is the recorded id that keeps the message back.
        EXPECT_EQ(catalog->CollectDue(company.Get())->Count(), 0) << "once per company";
    }
}

// A triggered message reads the company's fired ids as they are at each
// collection: taken out in place, the message comes again; a list put in the
// list's place decides from then on, its ids told by their text.
TEST_F(MessageCatalogTest, ATriggeredMessageReadsTheFiredIdsAsTheyAreAtEachCollection)
{
    catalog->Initialize();
    const std::u16string_view noEngine = MessageCatalog::kTriggerIds[4];
    // Makes a new list with new strings each time, so a match can't rest on the identity of a
    // string or of the list. A text that equals no id leaves every one in.
    auto allBut = [](std::u16string_view left) {
        auto ids = mrt::New<Game::Company::Texts>();
        for (const char16_t* id : MessageCatalog::kTriggerIds)
            if (std::u16string_view(id) != left)
                ids->Add(mrt::Str(id));
        return ids;
    };
    company->firedTriggerIds = allBut(noEngine);
    // No bundle, and 3/1/2 is week 97, the first week of the rule: the condition holds for the
    // whole test, and the list of fired ids alone decides.
    company->researchBundles->Clear();
    company->week = WeekOf(3, 1, 2);
    // Each call that delivers also records the id, so the order of the checks matters.
    auto due = [&] { return catalog->CollectDue(company.Get())->Count(); };

    EXPECT_EQ(due(), 1);
    EXPECT_EQ(due(), 0) << "recorded as fired";
    // Firing adds the id at the end of the list, so the last element is the one to take out.
    company->firedTriggerIds->RemoveAt(company->firedTriggerIds->Count() - 1);
    EXPECT_EQ(due(), 1) << "its id taken out of the same list";
    company->firedTriggerIds = allBut(u"");
    EXPECT_EQ(due(), 0) << "a list of every id in its place";
    company->firedTriggerIds = allBut(noEngine);
    EXPECT_EQ(due(), 1) << "a list without it in its place";
    company->firedTriggerIds->RemoveAt(0);
    // The view was made from a terminated constant, so its data can be passed on as a plain text.
    company->firedTriggerIds->Add(mrt::Str(noEngine.data()));
    company->firedTriggerIds->Add(mrt::Str(MessageCatalog::kTriggerIds[0]));
    EXPECT_EQ(due(), 0) << "the same list, its count as it was, holding it again";
}

// The founder's letter comes once on a device: its switch outlives the game.
TEST_F(MessageCatalogTest, TheFoundersLetterComesOnceOnADeviceWithPlusTwoFans)
{
    auto store = mrt::New<SwitchStore>();
    catalog->saveManager = store;
    catalog->Initialize();
    // Starts another game with the same catalogue and store. Week 48 is past week 46, from which
    // the letter is due, and with the cash, the bundle and the early week no other trigger joins
    // in.
    auto play = [&] {
        NewGame();
        company->staff = mrt::New<mrt::List<mrt::Ref<Game::Character>>>();
        company->staff->Add(mrt::New<Game::Character>());
        (*company->staff)[0]->name = mrt::Str("Ada");
        company->researchBundles->Add(mrt::New<Game::ResearchBundle>());
        company->cash = 5000000;
        company->week = WeekOf(2, 1, 1);
        return catalog->CollectDue(company.Get());
    };
    const auto first = play();
    ASSERT_EQ(first->Count(), 1);
    EXPECT_EQ((*first)[0]->icon->ToUtf8(), mrt::Str(MessageCatalog::kFounderIcon)->ToUtf8());
    ASSERT_EQ((*first)[0]->effects->Count(), 1);
    // The effect's amount is the number of fans that the letter brings.
    EXPECT_DOUBLE_EQ((*(*first)[0]->effects)[0]->data->amount, 2);
    // Delivering the letter has set the switch in the store, without any saving of the game.
    EXPECT_TRUE(store->GetBool(mrt::Str(MessageCatalog::kFounderSwitchKey), false));
    // The new company has no fired ids, so the switch is what holds the letter back.
    EXPECT_EQ(play()->Count(), 0) << "a second game on the same device";
}

}  // namespace MessageCatalogTestsFile
