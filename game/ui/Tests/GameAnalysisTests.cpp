/*
 * Exercises the analysis of released games through GameUiController: which lines it yields, how
 * many random draws it takes, what it stores as knowledge and how it starts and finishes. The
 * fixture builds a director's world with one topic, six genres and a seeded random source, and
 * wires the controller to it by hand. Most cases first mark some facts as known, so that the lines
 * left over come from the rule under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/RulesSettings.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"

// This file's own names: its test program compiles as one unit.
namespace GameAnalysisTestsFile
{

using namespace TallowinCommonCore;
using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;
using DirectorTest::SetText;
using Game::GameProject;
using Game::GameUiController;

namespace
{
    // A seed whose first draw falls in [low, high).
    int32_t SeedWithFirstDraw(double low, double high)
    {
        // Each try builds a fresh generator, so the value tested is that seed's first draw. The
        // loop has no upper limit and ends just when a seed fits, so the range must be one that
        // draws can reach.
        for (int32_t seed = 1;; ++seed)
        {
            const double r = mrt::New<Game::MersenneTwister>(seed)->NextDouble();
            if (r >= low && r < high)
                return seed;
        }
    }

    class GameAnalysisTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The clock is installed before the world is built and, in TearDown, removed after the
            // world is gone.
            ManualClock::Install();
            world = std::make_unique<DirectorWorld>();
            // A fixed seed makes the draws repeatable; tests that depend on a particular draw put
            // in a generator of their own.
            company()->random = mrt::New<Game::MersenneTwister>(int32_t{5});
            genres = mrt::New<Game::GameGenres>();
            genres->genre0 = mrt::New<Game::GameGenreType>(mrt::Str("action"), mrt::Str("action"));
            genres->genre1 = mrt::New<Game::GameGenreType>(mrt::Str("puzzle"), mrt::Str("puzzle"));
            genres->genre2 = mrt::New<Game::GameGenreType>(mrt::Str("sport"), mrt::Str("sport"));
            genres->genre3 = mrt::New<Game::GameGenreType>(mrt::Str("story"), mrt::Str("story"));
            genres->genre4 = mrt::New<Game::GameGenreType>(mrt::Str("tactic"), mrt::Str("tactic"));
            genres->genre5 = mrt::New<Game::GameGenreType>(mrt::Str("life"), mrt::Str("life"));
            topic = mrt::New<Game::Topic>(mrt::Str("pirates"), mrt::Str("pirates"));
            // Equal weights for the six genres and the three audiences keep the topic from
            // favouring one of them.
            topic->GenreFit = mrt::New<Game::GenreWeightTable>(1, 1, 1, 1, 1, 1);
            topic->AudienceWeights = mrt::New<Game::AudienceWeights>(1, 1, 1);
            ui = mrt::New<GameUiController>();
            ui->Director = world->director;
            ui->Rules = world->weekly;
            ui->Genres = genres;
            ui->Platforms = world->catalog;
            world->catalog->Balancing = mrt::New<Game::BalancingSettings>();
            ui->Knowledge = mrt::New<Game::KnowledgeService>();
            // What the knowledge reads the learned fits from.
            ui->Knowledge->genres = genres;
            ui->Knowledge->platformCatalog = world->catalog;
            ui->Log = Logger::For<GameUiController>();
            // The texts are short stand-alone patterns, so the expected strings in the tests
            // depend on these entries and not on the game's own wording. Changing one here changes
            // what the tests must compare with.
            for (const auto& [key, text] : std::vector<std::pair<const char16_t*, const char*>>{
                     {u"analysis_header", "Analysis"},
                     {u"analysis_intro", "What we learned from {0}:"},
                     {u"analysis_nothing_learned", "Nothing new."},
                     {u"analysis_group_divider", "--"},
                     {u"analysis_platform_genre", "{0} and {1}: {2}"},
                     {u"analysis_team", "The team was stretched."},
                     {u"analysis_release_loss", "{0}% lost for {1}"},
                     {u"analysis_guard", "Guard: {0}"},
                     {u"analysis_guard_matching", "matching"},
                     {u"ComboGrade0", "Topic {0} with {1} fits"},
                     {u"FitGrade3", "so-so"},
                     {u"pirates", "pirates"},
                     {u"action", "action"}})
                SetText(key, text);
        }
        void TearDown() override
        {
            // The controller and the weekly processor let go of the director before the world that
            // supplied it is destroyed. After the reset, company() must not be called, as it reads
            // through the world.
            ui->Director = nullptr;
            world->weekly->Director = nullptr;
            world.reset();
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        Game::Company* company() { return world->company.Get(); }

        mrt::Ref<GameProject> Released(const char* id, mrt::Ref<Game::GameGenreType> genre, std::vector<mrt::Ref<Game::Platform>> platforms)
        {
            auto g = mrt::New<GameProject>();
            g->id = mrt::Str(id);
            g->name = mrt::Str(std::string("Game ") + id);
            g->genre = genre;
            g->director = world->director;
            g->topic = topic;
            for (const auto& p : platforms)
                g->platforms->Add(p);
            // Each call also adds the game to the company's released games, and the platform rule
            // counts games there. Tests that loop over cases therefore clear the list between
            // them.
            company()->releasedGames->Add(g);
            return g;
        }

        mrt::Ref<Game::Platform> MakePlatform(const char* id, double actionWeight)
        {
            auto p = mrt::New<Game::Platform>();
            p->id = mrt::Str(id);
            p->name = mrt::Str(id);
            // The first weight belongs to genre0, the action genre, which is the one the tests
            // vary; the other five stay at 1.
            p->GenreWeights = mrt::New<Game::GenreWeightTable>(actionWeight, 1, 1, 1, 1, 1);
            p->AudienceWeights = mrt::New<Game::AudienceWeights>(0.5, 0.5, 0.5);
            return p;
        }

        // Everything but the platform facts already known.
        void KnowCombination(const mrt::Ref<GameProject>& g) { ui->Knowledge->RememberCombination(company(), g.Get()); }

        // Flattens each result to "group|text" for comparison. This is more than a read: building
        // the results spends the company's random draws and stores what was learned, so a second
        // call for the same game can give fewer lines.
        std::vector<std::string> Lines(const mrt::Ref<GameProject>& g)
        {
            std::vector<std::string> out;
            const auto results = ui->BuildAnalysisResults(g);
            for (const auto& e : *results)
                out.push_back(e->Group->ToUtf8() + "|" + e->Text->ToUtf8());
            return out;
        }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<Game::GameGenres> genres;
        mrt::Ref<Game::Topic> topic;
        mrt::Ref<GameUiController> ui;
    };
}

// Counts draws to show that known research items are left out before chance is consulted. One
// unknown item among three known ones costs the same single draw as one unknown item alone. With
// two unknown items the count may be two or three, so that case gives a range.
TEST_F(GameAnalysisTest, ResearchItemsAlreadyKnownTakeNoDrawAndALoneCandidateTakesNoSecondPick)
{
    const struct
    {
        int unknownItems;
        int knownItems;
        int minDraws, maxDraws;
    } cases[] = {{0, 1, 0, 0}, {1, 0, 1, 1}, {1, 3, 1, 1}, {2, 0, 2, 3}};
    int n = 0;
    for (const auto& c : cases)
    {
        const auto g = Released(("g" + std::to_string(n++)).c_str(), genres->genre0, {});
        // The topic and genre fact is marked as known, so that a line can be put down to the
        // research items.
        KnowCombination(g);
        for (int i = 0; i < c.unknownItems + c.knownItems; ++i)
        {
            auto item = mrt::New<Game::ResearchItem>();
            // The counter n has already moved on in the line that made the game, so the first case
            // uses "item1-0". The knowledge is not reset between cases, and ids that differ per
            // case keep items remembered earlier from counting as known later.
            item->Id = mrt::Str("item" + std::to_string(n) + "-" + std::to_string(i));
            item->Assignee = mrt::Str(Game::GameDirector::kStageItemText);
            g->features->Add(item);
            // The first unknownItems entries stay unknown and the rest are remembered: in the case
            // {1, 3}, item 0 is new and items 1 to 3 are known.
            if (i >= c.unknownItems)
                ui->Knowledge->RememberItemCombination(company(), item->Id, g.Get());
        }
        const int32_t before = company()->randomDraws;
        const auto lines = Lines(g);
        EXPECT_GE(company()->randomDraws - before, c.minDraws) << c.unknownItems << " unknown, " << c.knownItems << " known";
        EXPECT_LE(company()->randomDraws - before, c.maxDraws) << c.unknownItems << " unknown, " << c.knownItems << " known";
        EXPECT_EQ(static_cast<int>(lines.size()) >= 1, c.unknownItems > 0);
        company()->releasedGames->Clear();
    }
}

// Checks the chance of learning how a platform suits a genre. A weight of 0.7 is learned for
// certain, while 0.71 starts at 0.2 and gains 0.4 for each earlier game of the same genre on the
// platform, so two such games reach 1.0.
TEST_F(GameAnalysisTest, APlatformGenreFactIsLearnedByItsWeightAndTheReleasedGamesThatShareIt)
{
    const int32_t midSeed = SeedWithFirstDraw(0.3, 0.9);
    const int32_t lowSeed = SeedWithFirstDraw(0.0, 0.2);
    const struct
    {
        double weight;
        int earlierGames;
        int32_t seed;
        bool learned;
    } cases[] = {
        {0.7, 0, midSeed, true},   // chance 1
        {0.71, 0, midSeed, false}, // chance 0.2
        {0.71, 0, lowSeed, true},
        {0.71, 1, midSeed, true},  // chance 0.6
        {0.71, 2, midSeed, true},  // chance 1.0
    };
    for (const auto& c : cases)
    {
        company()->releasedGames->Clear();
        // A new store makes the fact unknown again, since every case uses the platform id "pocket"
        // and the same genre.
        company()->knowledge = mrt::New<Game::KnowledgeStore>();
        const auto platform = MakePlatform("pocket", c.weight);
        for (int i = 0; i < c.earlierGames; ++i)
            Released(("early" + std::to_string(i)).c_str(), genres->genre0, {platform});
        // This game shares the platform but not the genre. It must not raise the chance: with no
        // earlier games the chance stays 0.2, although this game and the analysed one are both in
        // the released list.
        Released("other-genre", genres->genre1, {platform});
        const auto g = Released("g", genres->genre0, {platform});
        KnowCombination(g);
        // The generator is replaced last, so nothing in the setup can use up the chosen first draw
        // before the analysis takes it.
        company()->random = mrt::New<Game::MersenneTwister>(c.seed);
        const auto lines = Lines(g);
        EXPECT_EQ(lines.size(), c.learned ? 1u : 0u) << c.weight << " with " << c.earlierGames;
        EXPECT_EQ(ui->Knowledge->IsPlatformGenreKnown(company(), platform.Get(), genres->genre0.Get()), c.learned);
    }
    // Learned once, never reported again.
    company()->random = mrt::New<Game::MersenneTwister>(lowSeed);
    // The last case left the fact learned. The platform here is a new object with the same id and
    // a weight low enough to be certain, so an empty result shows that the knowledge goes by id
    // and not by object.
    EXPECT_TRUE(Lines(Released("again", genres->genre0, {MakePlatform("pocket", 0.5)})).empty());
}

// Two platforms each have an audience fact left to learn, and the analysis reports just the first.
// One line, one draw and an unknown fact for b together show that the loop stopped after a.
TEST_F(GameAnalysisTest, OnePlatformAudienceLineEndsThePlatformLoop)
{
    auto registry = mrt::New<Game::GameDataRegistry>();
    registry->ExpoPavilionItem = mrt::New<Game::ResearchItem>();
    company()->gameData = registry;
    // The same object stands in the registry and in the researched list, so the company counts as
    // having researched it.
    company()->researched->Add(registry->ExpoPavilionItem);
    const auto a = MakePlatform("a", 1.0);
    const auto b = MakePlatform("b", 1.0);
    const auto g = Released("g", genres->genre0, {a, b});
    KnowCombination(g);
    // The genre facts of both platforms and the topic's audience are marked as known, along with
    // the combination above. Otherwise their lines or draws would blur the counts below.
    for (const auto& p : {a, b})
        ui->Knowledge->RememberPlatformGenre(company(), p.Get(), genres->genre0.Get());
    ui->Knowledge->RememberTopicAudience(company(), topic.Get(), g->audienceText);

    const int32_t before = company()->randomDraws;
    EXPECT_EQ(Lines(g).size(), 1u);
    EXPECT_EQ(company()->randomDraws - before, 1);
    EXPECT_TRUE(ui->Knowledge->IsPlatformAudienceKnown(company(), a.Get(), g->audienceText));
    EXPECT_FALSE(ui->Knowledge->IsPlatformAudienceKnown(company(), b.Get(), g->audienceText));
}

// Code 0 gives the loss line alone and code 1 adds the guard line after it. Both cases use the
// game id "g" and keep the same knowledge, so the loss line is not held back as something already
// learned.
TEST_F(GameAnalysisTest, TheReleaseLossLineComesWithAGuardLineOnlyForAGuardCode)
{
    company()->progress->LevelChainOpen = true;
    const struct
    {
        int32_t code;
        std::vector<std::string> lines;
    } cases[] = {{0, {"release|12% lost for Game g"}}, {1, {"release|12% lost for Game g", "release|Guard: matching"}}};
    for (const auto& c : cases)
    {
        company()->releasedGames->Clear();
        const auto g = Released("g", genres->genre0, {});
        KnowCombination(g);
        // The percentage is cut off, not rounded: 12.9 must appear as 12.
        g->details->ResultPercent = 12.9;
        g->details->ResultCode = c.code;
        EXPECT_EQ(Lines(g), c.lines) << "code " << c.code;
    }
}

// Follows one finished analysis from its queued notification to the scheduled result, then repeats
// it. The first run has three things to say; the second finds them known or no longer true and
// falls back to the text for an empty result.
TEST_F(GameAnalysisTest, TheResultNumbersEachGroupAndAnEmptyResultSaysNothingWasLearned)
{
    auto second = mrt::New<Game::Character>();
    second->id = mrt::Str("b");
    company()->staff->Add(mrt::New<Game::Character>());
    company()->staff->Add(second);
    // A weight of 0.7 is learned for certain, so the platform line does not depend on the draw.
    const auto platform = MakePlatform("pocket", 0.7);
    const auto g = Released("g", genres->genre0, {platform});
    g->details->StaffScore = 0.5;
    bool done = false;

    // Topic and genres, the platform, then the team under a divider.
    auto n = mrt::New<Game::Notification>(GameUiController::KindKey(17), g->id);
    company()->notificationQueue->Add(n);
    ui->ShowAnalysisResults(n, [&] { done = true; });
    // The callback has run by the time the call returns, which also keeps its reference to the
    // local flag valid.
    EXPECT_TRUE(done);
    EXPECT_EQ(company()->notificationQueue->Count(), 0);
    // An assertion that ends the test, because the next line reads the first entry.
    ASSERT_EQ(company()->scheduledNotifications->Count(), 1);
    const auto result = (*company()->scheduledNotifications)[0];
    EXPECT_EQ(result->header->ToUtf8(), "Analysis");
    EXPECT_EQ(result->type, Game::NotificationType::GameResult);
    EXPECT_EQ(result->tag->ToUtf8(), GameUiController::KindKey(17)->ToUtf8());
    // The topic and platform lines share one numbering, 1 and 2; the team line comes after the
    // divider and starts at 1 again.
    EXPECT_EQ(result->text->ToUtf8(), "What we learned from Game g:\n"
                                      "1. Topic pirates with action fits\n"
                                      "2. pocket and action: so-so\n"
                                      "\n--\n"
                                      "1. The team was stretched.\n");

    // The same game again: nothing new, still under the header and the intro.
    company()->scheduledNotifications->Clear();
    // The team line follows the game's score and not the stored knowledge, so the score is raised
    // to leave nothing to report.
    g->details->StaffScore = 1.0;
    // The notification has already left the queue and there is no callback; the result must be
    // scheduled all the same.
    ui->ShowAnalysisResults(n, nullptr);
    ASSERT_EQ(company()->scheduledNotifications->Count(), 1);
    EXPECT_EQ((*company()->scheduledNotifications)[0]->text->ToUtf8(), "What we learned from Game g:\nNothing new.");
}

// The id matches no released game, so there is nothing to analyse. The notification must still
// leave the queue and the pause must end, or the game would stay stopped behind it.
TEST_F(GameAnalysisTest, AFinishedAnalysisOfAGameThatIsGoneIsRemovedResumesAndRunsOnDone)
{
    world->director->PauseGame(true);
    auto n = mrt::New<Game::Notification>(GameUiController::KindKey(17), mrt::Str("no-such-game"));
    company()->notificationQueue->Add(n);
    // A counter and not a flag, so that a callback run twice would fail the test.
    int done = 0;
    ui->PresentQueuedNotifications([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(company()->notificationQueue->Count(), 0);
    EXPECT_EQ(company()->scheduledNotifications->Count(), 0);
    EXPECT_FALSE(world->director->IsPausedByInterface);
}

// Tries the two refusals first, an unknown game and then a missing analyst, while the analyst is
// still free. Then it makes a valid start and checks the analyst, the selection and the research
// that was begun.
TEST_F(GameAnalysisTest, StartingAnAnalysisNeedsAnAnalysableGameAndAStaffMember)
{
    const auto g = Released("g", genres->genre0, {});
    g->releaseWeek = 0;
    company()->week = 10;
    auto analyst = mrt::New<Game::Character>();
    analyst->id = mrt::Str("analyst");
    analyst->condition = mrt::New<Game::CharacterCondition>();
    company()->staff->Add(analyst);
    auto item = mrt::New<Game::ResearchItem>();
    item->Id = mrt::Str("analysis");
    item->DurationOverride = 2000.0;
    item->ResearchPointsOverride = 0.0;
    g->categoryText = mrt::Str(Game::WeeklyProcessor::kSize2);
    // The game's size text picks this factor, so the analysis takes 2000 × 1.5 = 3000.
    world->rules->SizeCostFactor2 = 1.5;
    // Each request hands out the same item object, so the checks on it below see any change made
    // to the original.
    ui->AnalysisItem = [item] { return item; };

    ui->StartGameAnalysis(mrt::Str("missing"), analyst, false);
    ui->StartGameAnalysis(g->id, nullptr, false);
    EXPECT_FALSE(analyst->condition->projectId);

    ui->StartGameAnalysis(g->id, analyst, false);
    EXPECT_EQ(analyst->condition->projectId->ToUtf8(), "g");
    EXPECT_EQ(world->director->UiState->SelectedCharacterId->ToUtf8(), "analyst");
    // The list is tested for null before its count is read, and the test ends here if there is no
    // single entry to index.
    ASSERT_TRUE(world->director->ActiveResearch && world->director->ActiveResearch->Count() == 1);
    EXPECT_EQ((*world->director->ActiveResearch)[0]->DurationOverride.Value(), 3000.0);
    // The running research is a separate item. If the scaled duration were written back to the
    // original, a second analysis of this size would start from 3000 and take 4500.
    EXPECT_EQ(item->DurationOverride.Value(), 2000.0);
    // Now being analysed: not offered again.
    EXPECT_FALSE(g->CanBeFollowedUp());
}

}  // namespace GameAnalysisTestsFile
