/*
 * Checks the story messages that MessageCatalog builds: their texts, flags and delays, and whether
 * one is scheduled at all. The fixture gives each test a new company, settings object and hint
 * recorder and wires the same objects into the catalog, so a test steers the catalog through them
 * and reads the outcome from company->scheduledNotifications. Tests that load no language table
 * see a text's key in place of the text; the others load a small English table and compare whole
 * sentences. Notifications are read by position, so the order of scheduling matters, and the list
 * is cleared between cases that share a company.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveStore.h"
#include "game/model/data/Topic.h"
#include "game/model/DirectorSeams.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/NotificationType.h"
#include "game/model/messages/StoryMessages.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace StoryMessagesTestsFile
{

using Game::MessageCatalog;
using Game::NotificationType;
using Game::StoryMessages;

namespace
{
    // Stands in for the real hints and records each call in one string, so a single comparison
    // checks which hints came, how often, in what order and how late.
    class ShownHints final : public Game::ITutorialHints
    {
        MRT_CLASS(ShownHints, Game::ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>& hintId, double delayWeeks) override
        {
            // std::to_string writes six decimals, and the first four characters are kept: 0.35
            // becomes "0.350000" and then "0.35". The trailing blank separates entries, so
            // expected strings must end with it too.
            shown += hintId->ToUtf8() + "@" + std::to_string(delayWeeks).substr(0, 4) + " ";
        }
        std::string shown;
    };

    class StoryMessagesTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("StoryMessagesTests.dll", [](mrt::Assembly& a) {
                a.Register<ShownHints>("Test", "ShownHints");
            });
            ModelTest::RegisterStubs();
            director = mrt::New<ModelTest::OneCompany>();
            // The director and the fixture hold the same company. ScheduleWelcomeMessages takes no
            // company argument, and its notifications still land in the list the tests read.
            director->company = company = mrt::New<Game::Company>();
            company->name = mrt::Str("Acme");
            catalog = mrt::New<MessageCatalog>();
            catalog->director = director;
            // Shared with the catalog, so a test can flip a setting after SetUp and the next
            // catalog call follows it.
            catalog->settings = settings = mrt::New<Game::GameConfig>();
            catalog->tutorial = hints = mrt::New<ShownHints>();
        }
        // Makes a new game on each call and does not add it to the company. A test that needs it
        // found as a predecessor must set its id and put it into releasedGames itself. Topic and
        // genre get a name and a text key; the key is what a loaded table turns into "Space" or
        // "Puzzle".
        mrt::Ref<Game::GameProject> Rated(double score)
        {
            auto game = mrt::New<Game::GameProject>();
            game->name = mrt::Str("Rocket");
            game->score = score;
            game->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
            game->genre = mrt::New<Game::GameGenreType>(mrt::Str("puzzle"), mrt::Str("genre_puzzle"));
            return game;
        }
        // The index must be in range, so callers assert the list's count first. The returned
        // reference owns nothing; do not use it after the list is cleared.
        const Game::Notification& Scheduled(int32_t i) const { return *(*company->scheduledNotifications)[i]; }

        mrt::Ref<ModelTest::OneCompany> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<MessageCatalog> catalog;
        mrt::Ref<Game::GameConfig> settings;
        mrt::Ref<ShownHints> hints;
    };

    // Copies the key into a string so that EXPECT_EQ compares characters. Two const char16_t
    // pointers would be compared by address.
    std::u16string Word(const char16_t* key) { return key; }
}

TEST_F(StoryMessagesTest, ScoreWordsAndSummaryKeysByTheirThresholds)
{
    // A limit belongs to the band below it: a sequel score of exactly 9 gets word 1 and 9.01 gets
    // word 0. Sales scores have limits of their own, 8 and 6, with word 5 for the band between
    // them.
    EXPECT_EQ(Word(StoryMessages::GetSequelScoreWordKey(9)), StoryMessages::kScoreWords[1]);
    EXPECT_EQ(Word(StoryMessages::GetSequelScoreWordKey(9.01)), StoryMessages::kScoreWords[0]);
    EXPECT_EQ(Word(StoryMessages::GetSequelScoreWordKey(3)), StoryMessages::kScoreWords[4]);
    EXPECT_EQ(Word(StoryMessages::GetSalesScoreWordKey(8)), StoryMessages::kScoreWords[5]);
    EXPECT_EQ(Word(StoryMessages::GetSalesScoreWordKey(8.5)), StoryMessages::kScoreWords[0]);
    EXPECT_EQ(Word(StoryMessages::GetSalesScoreWordKey(6)), StoryMessages::kScoreWords[2]);

    // Pairs on both sides of the limits 3 and 5.6: 3 still gives index 0 and 3.01 gives 1, 5.6
    // still gives 1 and 5.61 gives 2. The ends of the scale, 0 and 10, are covered as well.
    const std::pair<double, int32_t> summary[] = {{0, 0}, {3, 0}, {3.01, 1}, {5.6, 1}, {5.61, 2}, {10, 2}};
    for (auto [score, index] : summary)
        EXPECT_EQ(StoryMessages::GetReviewSummaryIndex(score), index) << score;

    auto company = mrt::New<Game::Company>();
    company->name = mrt::Str("Acme");
    auto game = mrt::New<Game::GameProject>();
    game->name = mrt::Str("Rocket");
    game->score = 5.61;
    // No table is loaded, so the expected text is two keys back to back: the general summary, then
    // the one for the highest band, which 5.61 just reaches.
    EXPECT_EQ(StoryMessages::GetReviewSummaryText(*company, *game).Shown()->ToUtf8(), "review_summaryreview_summary_high");
}

TEST_F(StoryMessagesTest, MonthsSinceReleaseRoundHalfToEven)
{
    // Four weeks make a month and the result keeps one decimal: 10 weeks give 2.5, and 9 weeks
    // give 2.25, which becomes 2.2 where rounding half up would give 2.3. A fraction of a week
    // counts too: 0.4 weeks are 0.1 months.
    EXPECT_DOUBLE_EQ(StoryMessages::GetMonthsSinceRelease(110, 100), 2.5);
    EXPECT_DOUBLE_EQ(StoryMessages::GetMonthsSinceRelease(109, 100), 2.2) << "2.25 goes to the even neighbour";
    EXPECT_DOUBLE_EQ(StoryMessages::GetMonthsSinceRelease(100.4, 100), 0.1);
}

TEST_F(StoryMessagesTest, TheWelcomeLetterComesUnlessSuppressedAndTheWelcomeCommandAlways)
{
    for (bool suppressed : {false, true})
    {
        SCOPED_TRACE(suppressed ? "suppressed" : "welcome");
        // Both passes use one company. Without clearing, the second pass would find the first
        // pass's two notifications and count 3 instead of 1.
        company->scheduledNotifications->Clear();
        settings->SuppressWelcome = suppressed;
        catalog->ScheduleWelcomeMessages();
        // An ASSERT, because the reads below index into the list and must not run when the count
        // is wrong.
        ASSERT_EQ(company->scheduledNotifications->Count(), suppressed ? 1 : 2);
        if (!suppressed)
        {
            const Game::Notification& welcome = Scheduled(0);
            EXPECT_EQ(welcome.header->ToUtf8(), "welcome_header");
            EXPECT_EQ(welcome.text->ToUtf8(), "welcome_text");
            EXPECT_TRUE(welcome.highlight);
            EXPECT_TRUE(welcome.extraFlag);
            EXPECT_EQ(welcome.type, NotificationType::General);
            EXPECT_DOUBLE_EQ(welcome.delay, 0);
        }
        // The command follows the letter, so it stands at index 1, or at index 0 when the letter
        // is suppressed.
        const Game::Notification& command = Scheduled(suppressed ? 0 : 1);
        EXPECT_EQ(command.header->ToUtf8(), mrt::Str(StoryMessages::kWelcomeCommandKey)->ToUtf8());
        EXPECT_EQ(command.text->ToUtf8(), "welcome");
        EXPECT_TRUE(command.highlight);
        EXPECT_FALSE(command.extraFlag);
    }
}

// The texts as the player reads them: the placeholders filled, the score
// word by its rule, the low-score message only below 7.
TEST_F(StoryMessagesTest, SalesReactionAndLowScoreMessageReadAsWritten)
{
    LanguageTest::LanguageResources resources;
    Game::LanguageFragments english;
    // Each line of the table is a key, a semicolon and the text. Only the three score words that
    // sales scores can reach are given. The caption keys are left out on purpose of the checks
    // below, which expect captions to appear as their keys.
    ASSERT_TRUE(english.Add("news.txt", "score_word_1;outstanding\nscore_word_3;mixed\nscore_word_6;very good\n"
                                        "sales_reaction_header;Players talk\nsales_reaction_text;{0} is {1}.\n"
                                        "low_score_header;A lesson\nlow_score_text;{3} of {0}: {1} and {2}.\n"
                                        "topic_space;Space\ngenre_puzzle;Puzzle\nHintSharedTerm;the menu\n"
                                        "once_research_text;Look in {0}."));
    resources.LoadEnglish(english);

    const std::pair<double, const char*> reactions[] = {{8.01, "Rocket is outstanding."}, {8, "Rocket is very good."},
                                                        {6.01, "Rocket is very good."}, {6, "Rocket is mixed."}};
    for (auto [score, text] : reactions)
    {
        // Leaves just this pass's notification, so that Scheduled(0) is the one for the current
        // score.
        company->scheduledNotifications->Clear();
        catalog->ScheduleSalesReaction(company.Get(), *Rated(score));
        ASSERT_EQ(company->scheduledNotifications->Count(), 1);
        const Game::Notification& n = Scheduled(0);
        EXPECT_EQ(n.text->ToUtf8(), text) << score;
        EXPECT_EQ(n.header->ToUtf8(), "Players talk");
        EXPECT_EQ(n.type, NotificationType::General);
        EXPECT_TRUE(n.showMarker);
        EXPECT_FALSE(n.highlight);
        EXPECT_EQ(n.caption->ToUtf8(), "sales_reaction_caption");
    }

    const mrt::Ref<Game::Notification> low = catalog->GetLowScoreMessage(*company, *Rated(6.99));
    ASSERT_TRUE(low);
    // Shows the order of the arguments: {0} is the company, {1} the topic, {2} the genre and {3}
    // the game. Translated texts rely on these numbers, so changing the order would garble them.
    EXPECT_EQ(low->text->ToUtf8(), "Rocket of Acme: Space and Puzzle.");
    EXPECT_EQ(low->header->ToUtf8(), "A lesson");
    EXPECT_EQ(low->type, NotificationType::News);
    EXPECT_TRUE(low->showMarker);
    EXPECT_EQ(low->caption->ToUtf8(), "review_reaction_caption");
    EXPECT_FALSE(catalog->GetLowScoreMessage(*company, *Rated(7)));
    // The one notification counted here is the sales reaction left from the loop's last pass;
    // neither call of GetLowScoreMessage added to it.
    EXPECT_EQ(company->scheduledNotifications->Count(), 1) << "the caller schedules the low-score message";

    // The second one-off message names the studio menu.
    company->scheduledNotifications->Clear();
    catalog->ScheduleOnceMessageB(company.Get());
    ASSERT_EQ(company->scheduledNotifications->Count(), 1);
    // The {0} of once_research_text is filled from the table's HintSharedTerm line, "the menu".
    EXPECT_EQ(Scheduled(0).text->ToUtf8(), "Look in the menu.");
}

// The fans' word on a follow-up game: the score word by the sequel bands,
// the praise only for a sequel scored above 6 that the review liked for what
// it added, and the weeks since the original when it came too soon (on a
// page of its own for a sequel, in the same sentence run for an expansion).
TEST_F(StoryMessagesTest, TheSequelAndExpansionReactionsReadAsWritten)
{
    LanguageTest::LanguageResources resources;
    Game::LanguageFragments english;
    // Both reaction texts take the same arguments: {0} the company, {1} the original, {2} the
    // follow-up and {3} the score word. The expansion text merely uses them in another order.
    ASSERT_TRUE(english.Add("news.txt", "score_word_1;outstanding\nscore_word_2;excellent\nscore_word_3;mixed\n"
                                        "sequel_reaction_header;Sequel\nsequel_reaction_text;{0}: fans of {1} find {2} {3}.\n"
                                        "sequel_reaction_praise;{0} beats it.\nsequel_reaction_gap;{0} weeks apart.\n"
                                        "expansion_reaction_header;Expansion\nexpansion_reaction_text;{0}: {2} for {1} is {3}.\n"
                                        "expansion_reaction_gap; Only {0} weeks."));
    resources.LoadEnglish(english);
    auto original = Rated(8);
    // The follow-ups name their original by this id, and it is looked up among the company's
    // released games, so the original must have the id and be in that list.
    original->id = mrt::Str("g1");
    original->releaseWeek = 10;
    company->releasedGames->Add(original);

    struct Case
    {
        bool extension;
        double score;
        bool praised, tooSoon;
        const char* header;
        const char* text;
    };
    // The third row is flagged as praised but scores exactly 6, which is not above the limit, so
    // no praise appears. The last row shows that an expansion gets no praise even with the flag
    // set and a score of 9.5.
    const Case cases[] = {
        {false, 9, true, true, "Sequel", "Acme: fans of Rocket find Rocket 2 excellent. Rocket 2 beats it.[page]24 weeks apart."},
        {false, 9.5, false, false, "Sequel", "Acme: fans of Rocket find Rocket 2 outstanding."},
        {false, 6, true, false, "Sequel", "Acme: fans of Rocket find Rocket 2 mixed."},
        {true, 9.5, true, true, "Expansion", "Acme: Rocket 2 for Rocket is outstanding. Only 24 weeks."},
    };
    for (const Case& c : cases)
    {
        company->scheduledNotifications->Clear();
        auto sequel = Rated(c.score);
        sequel->name = mrt::Str("Rocket 2");
        sequel->predecessorId = mrt::Str("g1");
        // Released in week 34 after an original from week 10, which gives the 24 weeks in the
        // expected texts.
        sequel->releaseWeek = 34;
        sequel->details->MinorBonus = c.praised;
        // This flag decides whether the gap is mentioned, not the weeks themselves: all four rows
        // are 24 weeks apart, yet the two rows without the flag say nothing of it.
        sequel->details->PredecessorTooRecent = c.tooSoon;
        catalog->ScheduleSequelReaction(company.Get(), *sequel, c.extension);
        ASSERT_EQ(company->scheduledNotifications->Count(), 1);
        const Game::Notification& n = Scheduled(0);
        EXPECT_EQ(n.header->ToUtf8(), c.header);
        EXPECT_EQ(n.text->ToUtf8(), c.text) << c.score;
        EXPECT_EQ(n.type, NotificationType::Decision);
        EXPECT_TRUE(n.showMarker);
        EXPECT_EQ(n.caption->ToUtf8(), "review_reaction_caption");
        // Only a range is fixed for this delay, from 2 up to but not including 4, unlike the exact
        // 0.35 of the one-off messages.
        EXPECT_GE(n.delay, 2.0);
        EXPECT_LT(n.delay, 4.0);
    }

    // A sequel whose original is not among the released games is a fault of the caller.
    auto orphan = Rated(9);
    orphan->predecessorId = mrt::Str("gone");
    // The released games hold only "g1", so "gone" matches nothing, and the call must throw
    // instead of scheduling a reaction without an original.
    EXPECT_ANY_THROW(catalog->ScheduleSequelReaction(company.Get(), *orphan, false));
}

TEST_F(StoryMessagesTest, EachOneOffMessageComesOncePerCompany)
{
    // The second pass must add nothing, which leaves two notifications instead of four, with
    // message A ahead of message B.
    for (int twice = 0; twice < 2; ++twice)
    {
        catalog->ScheduleOnceMessageA(company.Get());
        catalog->ScheduleOnceMessageB(company.Get());
    }
    ASSERT_EQ(company->scheduledNotifications->Count(), 2);
    const Game::Notification& a = Scheduled(0);
    EXPECT_EQ(a.header->ToUtf8(), "once_hiring_header");
    EXPECT_EQ(a.text->ToUtf8(), "once_hiring_text");
    EXPECT_DOUBLE_EQ(a.delay, 0.35);
    EXPECT_TRUE(a.highlight);
    EXPECT_EQ(a.type, NotificationType::EventResult);
    ASSERT_EQ(a.buttonText->Count(), 1);
    // A single entry shows that the repeated call of A gave no second hint and that B gives none
    // at all.
    EXPECT_EQ(hints->shown, "hint31@0.35 ") << "the hiring hint once, as late as the message";
    const Game::Notification& b = Scheduled(1);
    EXPECT_EQ(b.header->ToUtf8(), "once_research_header");
    EXPECT_DOUBLE_EQ(b.delay, 0.35);
    EXPECT_FALSE(b.highlight);
    EXPECT_TRUE(b.showMarker);
    EXPECT_EQ(b.caption->ToUtf8(), "once_research_header");
    EXPECT_EQ(b.type, NotificationType::General);
    // The marks are kept in the company's progress, which is why they end with the company and not
    // with the catalog.
    EXPECT_TRUE(company->progress->onceMessageAShown);
    EXPECT_TRUE(company->progress->onceMessageBShown);

    // A new company gets them again.
    director->company = company = mrt::New<Game::Company>();
    catalog->ScheduleOnceMessageA(company.Get());
    EXPECT_EQ(company->scheduledNotifications->Count(), 1);
}

}  // namespace StoryMessagesTestsFile
