#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/services/ServiceDefaults.h"
#include "game/rules/ReviewWeights.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "testing/GameWorld.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace ReviewCalculatorTestsFile
{

using Game::ReviewCalculator;

namespace
{
    // Rule answers set by the test; sizes "s1" to "s4" are the four size texts.
    class TableRules final : public Game::IReleaseRules
    {
        MRT_CLASS(TableRules, Game::IReleaseRules)
    public:
        double sizeRate = 1;
        double topicFit = 0.8;
        double audience = 1;
        double combined = 1;
        std::map<std::string, int32_t> generation;
        std::map<std::string, double> itemFit;

        double GetSizeRateFactor(Game::GameProject*) override { return sizeRate; }
        int32_t GetSizeNumber(const mrt::Ref<mrt::String>& t) override
        {
            const std::string s = t ? t->ToUtf8() : "";
            return s.size() == 2 && s[0] == 's' ? s[1] - '0' : 0;
        }
        double GetTopicAudienceWeight(Game::GameProject*) override { return audience; }
        double GetTopicGenreFit(Game::GameProject*, bool) override { return topicFit; }
        double GetCombinedGenreFactor(Game::GameProject*) override { return combined; }
        int32_t GetPlatformGeneration(Game::Platform* p) override { return generation[p->id->ToUtf8()]; }
        double GetProjectItemFit(Game::ResearchItem* item, Game::GameProject*) override { return itemFit[item->Id->ToUtf8()]; }
        mrt::Ref<Game::ConfigurationItem> FindArea(const mrt::Ref<mrt::String>& id) override
        {
            auto area = mrt::New<Game::ConfigurationItem>();
            area->id = id;
            return area;
        }
        mrt::Ref<mrt::String> GetAreaNameKey(Game::ConfigurationItem* area) override { return area->id; }
    };

    class ReviewCalculatorTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("ReviewCalculatorTests.dll", [](mrt::Assembly& a) {
                a.Register<TableRules>("Test", "TableRules");
            });
            genres = mrt::New<Game::GameGenres>();
            mrt::Ref<Game::GameGenreType>* slots[6] = {&genres->genre0, &genres->genre1, &genres->genre2,
                                                       &genres->genre3, &genres->genre4, &genres->genre5};
            for (int i = 0; i < 6; ++i)
                *slots[i] = mrt::New<Game::GameGenreType>(mrt::Str("g" + std::to_string(i)), mrt::Str("genre_" + std::to_string(i)));
            topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
            // The composition's calculators, over the rule answers, the
            // company and the genres the test sets.
            rules = mrt::New<TableRules>();
            ModelTest::RegisterStubs();
            director = mrt::New<ModelTest::OneCompany>();
            world = std::make_unique<GameTest::GameWorld>();
            world->Substitute<Game::IReleaseRules>(rules).Substitute<Game::IGameSession>(director).Substitute<Game::GameGenres>(genres).Build();
            NewCompany(7);
        }

        // A company in week 10.5 of year 1 whose current project has 10 + 10
        // points on one platform, no items and no defects.
        void NewCompany(int32_t seed)
        {
            // The rule answers as a new table starts them.
            const mrt::Ref<TableRules> fresh = mrt::New<TableRules>();
            rules->sizeRate = fresh->sizeRate;
            rules->topicFit = fresh->topicFit;
            rules->audience = fresh->audience;
            rules->combined = fresh->combined;
            rules->generation.clear();
            rules->itemFit.clear();
            company = mrt::New<Game::Company>();
            company->random = mrt::New<Game::MersenneTwister>(seed);
            company->randomSeed = seed;
            company->week = 10.5;
            auto founder = mrt::New<Game::Character>();
            founder->id = mrt::Str("founder");
            company->staff->Add(founder);
            director->company = company;
            project = mrt::New<Game::GameProject>();
            project->name = mrt::Str("Star Hopper");
            project->genre = genres->genre0;
            project->topic = topic;
            project->techPoints = 10;
            project->designPoints = 10;
            project->platforms->Add(Platform("pc"));
            project->releaseWeek = 11;
            company->currentProject = project;
            calc = world->container->Instantiate<ReviewCalculator>();
        }

        mrt::Ref<Game::Platform> Platform(const char* id, int32_t generation = 1)
        {
            auto p = mrt::New<Game::Platform>();
            p->id = mrt::Str(id);
            p->name = mrt::Str(id);
            rules->generation[id] = generation;
            return p;
        }

        // A development task copied from the step lists, with its fit and effort
        // (effort = duration with every factor and the unit amount at 1 / 3).
        void AddItem(const char* id, double fit, double effort)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            item->Assignee = mrt::Str(std::u16string_view(ReviewCalculator::kStepTaskAssignee));
            item->DurationOverride = effort * 3;
            rules->itemFit[id] = fit;
            project->features->Add(item);
        }

        // Staff who shipped before (share total 1) and so pass the team test.
        void SeasonedFounder() { (*company->staff)[0]->condition->extraValue = 1.0; }

        // The fixture's game as the named steps score it while only the bonus
        // and the generation spread move it: its points at a size rate of 1, every
        // fit 1, no defects, against the company's benchmark.
        double ExpectedScore(double bonus, double spread = 1.0)
        {
            using namespace Game::ReviewWeights;
            const double ratio = (project->techPoints + project->designPoints) * kPointValue;
            const double value = ratio * (1 + bonus) * spread;
            return std::clamp(value / calc->GetBenchmark(company.Get()) * kScorePerRatio, kMinScore, kMaxScore);
        }

        int Criticisms(const char* key) const
        {
            int n = 0;
            for (const auto& r : *project->reviews)
                n += r->text && r->text->ToUtf8().find(key) != std::string::npos;
            return n;
        }

        mrt::Ref<Game::GameGenres> genres;
        mrt::Ref<Game::Topic> topic;
        mrt::Ref<TableRules> rules;
        mrt::Ref<ModelTest::OneCompany> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::GameProject> project;
        std::unique_ptr<GameTest::GameWorld> world;
        mrt::Ref<ReviewCalculator> calc;
    };
}

// 20 points give a ratio of 10; no suited item costs its penalty: 8.5 against
// the first benchmark of 20 is a score of 4.25.
TEST_F(ReviewCalculatorTest, TheFirstGameIsMeasuredAgainstTwentyAndGetsItsMailAfterTheReleaseWeekBegins)
{
    EXPECT_EQ(calc->GetBenchmark(company.Get()), 20);
    calc->ReviewGame(company.Get());
    EXPECT_DOUBLE_EQ(project->score, ExpectedScore(-Game::ReviewWeights::kNoSuitedItemPenalty));
    EXPECT_DOUBLE_EQ(project->score, 4.25);
    // The project keeps the review's value: the released-games list shows it as its score.
    ASSERT_TRUE(project->reviewValue.HasValue());
    EXPECT_DOUBLE_EQ(project->reviewValue.Value(), project->score);
    ASSERT_EQ(project->reviews->Count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ((*project->reviews)[i]->source->View(), ReviewCalculator::kReviewers[i]);
        EXPECT_GE((*project->reviews)[i]->score, 3);
        EXPECT_LE((*project->reviews)[i]->score, 5);
    }

    // Notice, command and first-game mail, in that order, timed from the release week.
    ASSERT_EQ(company->scheduledNotifications->Count(), 3);
    const auto& notice = (*company->scheduledNotifications)[0];
    const auto& command = (*company->scheduledNotifications)[1];
    const auto& mail = (*company->scheduledNotifications)[2];
    EXPECT_EQ(notice->type, Game::NotificationType::ReviewResult);
    EXPECT_TRUE(notice->highlight);
    EXPECT_DOUBLE_EQ(notice->delay, 0.5 + 0.3);
    EXPECT_EQ(command->header->View(), ReviewCalculator::kReviewCommand);
    EXPECT_DOUBLE_EQ(command->delay, 0.5 + 0.3 + 0.33000001311302185);
    EXPECT_EQ(mail->type, Game::NotificationType::News);
    EXPECT_TRUE(mail->showMarker);
    EXPECT_DOUBLE_EQ(mail->delay, 0.5 + 0.7);

    // A second game gets no first-game mail.
    NewCompany(7);
    company->releasedGames->Add(mrt::New<Game::GameProject>());
    calc->ReviewGame(company.Get());
    EXPECT_EQ(company->scheduledNotifications->Count(), 2);
}

// The score is 5 + 5 x bonus while nothing else moves it.
TEST_F(ReviewCalculatorTest, MisplacedItemsCountOnlyAsOneOrTwo)
{
    using namespace Game::ReviewWeights;
    struct Case
    {
        int misplaced;
        double bonus;
    };
    const Case cases[] = {{0, -kNoSuitedItemPenalty},
                          {1, -kNoSuitedItemPenalty - kOneMisplacedPenalty},
                          {2, -kNoSuitedItemPenalty - kTwoMisplacedPenalty},
                          {3, -kNoSuitedItemPenalty}};
    for (const Case& c : cases)
    {
        NewCompany(3);
        for (int i = 0; i < c.misplaced; ++i)
            AddItem(("area" + std::to_string(i)).c_str(), 0.5, 1.0);
        calc->CalculateScore(company.Get());
        EXPECT_NEAR(project->score, ExpectedScore(c.bonus), 1e-12) << c.misplaced << " misplaced";
    }
}

TEST_F(ReviewCalculatorTest, GoodAndNeglectedItemsMoveTheBonus)
{
    using namespace Game::ReviewWeights;
    // Two suited items worked on (the second just at both thresholds), then one
    // with a neglected one (fit high, effort low).
    AddItem("a", 0.95, 0.5);
    AddItem("b", kSuitedItemFit, kWorkedEffort);
    calc->CalculateScore(company.Get());
    EXPECT_NEAR(project->score, ExpectedScore(kSuitedItemsBonus), 1e-12);

    NewCompany(3);
    AddItem("a", 0.95, 0.5);
    AddItem("c", 0.95, kNeglectedEffort / 2);
    calc->CalculateScore(company.Get());
    EXPECT_NEAR(project->score, ExpectedScore(kOneSuitedItemBonus - kNeglectedItemPenalty), 1e-12);

    // Items the creation steps did not copy are not looked at.
    NewCompany(3);
    AddItem("a", 0.95, 0.5);
    AddItem("b", 0.95, 0.5);
    (*project->features)[1]->Assignee = mrt::Str("someone");
    calc->CalculateScore(company.Get());
    EXPECT_NEAR(project->score, ExpectedScore(kOneSuitedItemBonus), 1e-12);
}

TEST_F(ReviewCalculatorTest, TheSpecialPlatformStaysOutOfTheGenerationSpread)
{
    struct Case
    {
        const char* firstId;
        int firstGeneration;
        int secondGeneration;
        double spread;
    };
    const std::string special = mrt::String::New(ReviewCalculator::kSpecialPlatformId)->ToUtf8();
    const double range = Game::ReviewWeights::kGenerationSpreadRange;
    const Case cases[] = {
        {special.c_str(), 1, 11, 1.0},
        {"console", 1, 11, 1 - 10 / range},
        {"console", 4, 6, 1 - 2 / range},
    };
    for (const Case& c : cases)
    {
        NewCompany(5);
        project->platforms->Clear();
        project->platforms->Add(Platform(c.firstId, c.firstGeneration));
        project->platforms->Add(Platform("handheld", c.secondGeneration));
        calc->CalculateScore(company.Get());
        EXPECT_NEAR(project->score, ExpectedScore(-Game::ReviewWeights::kNoSuitedItemPenalty, c.spread), 1e-12) << c.firstId;
    }
}

// Four reviews of a perfect game: the fourth ten becomes a nine 80 % of the
// time, always when the score's floor is below 10; with matched specialists
// it becomes an eleven 40 % of the time instead.
TEST_F(ReviewCalculatorTest, TheFourthTenAfterThreeTensIsUsuallyHeldBack)
{
    struct Case
    {
        double score;
        bool specialists;
        int target;
        double low, high;
    };
    // P(fourth is the target | three tens) = 0.75 x the held-back chance.
    const Case cases[] = {{10, false, 10, 0.10, 0.20}, {9.7, false, 10, 0.0, 0.0}, {10, true, 11, 0.24, 0.36}, {9.7, true, 11, 0.0, 0.0}};
    for (const Case& c : cases)
    {
        int threeTens = 0, hits = 0;
        for (int seed = 1; seed <= 4000; ++seed)
        {
            NewCompany(seed);
            project->details->SpecialistsMatched = c.specialists;
            const auto reviews = calc->GenerateReviews(project.Get(), {}, {}, c.score);
            bool first = true;
            for (int i = 0; i < 3; ++i)
                first = first && (*reviews)[i]->score == 10;
            if (!first)
                continue;
            ++threeTens;
            hits += (*reviews)[3]->score == c.target;
            if (!c.specialists)
            {
                EXPECT_NE((*reviews)[3]->score, 11);
            }
        }
        ASSERT_GT(threeTens, 300);
        const double share = static_cast<double>(hits) / threeTens;
        EXPECT_GE(share, c.low) << c.score << " " << c.specialists;
        EXPECT_LE(share, c.high) << c.score << " " << c.specialists;
    }
}

// A score capped at 9 by the office records a top hit; the hit that makes
// three ends at exactly 10, the others keep their score.
TEST_F(ReviewCalculatorTest, TheThirdTopHitEndsAtExactlyTen)
{
    for (int before : {1, 2, 3})
    {
        NewCompany(11);
        company->week = 5 * 48;  // past the first years
        company->officeLevel = 2;
        project->categoryText = mrt::Str("s1");
        rules->sizeRate = 0.25;
        AddItem("a", 0.95, 0.5);
        AddItem("b", 0.95, 0.5);
        company->reviewCounter = before;
        calc->CalculateScore(company.Get());
        EXPECT_EQ(company->reviewCounter, before + 1);
        EXPECT_TRUE(project->details->TopHit);
        // 9 is the small office's cap; the third hit ends at the top of the scale.
        EXPECT_DOUBLE_EQ(project->score, before + 1 == Game::ReviewWeights::kTopHitReviewCount ? Game::ReviewWeights::kMaxScore : 9.0) << before;
    }
}

// With a bonus sum below 0.1 a top score is rolled in 80 % of the cases,
// staff or not; the rest keep it (no share-band staff to roll for).
TEST_F(ReviewCalculatorTest, ATopScoreWithALowBonusIsRolledFourTimesInFive)
{
    using namespace Game::ReviewWeights;
    const auto lucky = [](double s) { return s >= kTopScore && s < kTopScore + kLuckySpan; };
    for (bool bandStaff : {false, true})
    {
        int rolled = 0;
        const int runs = 1000;
        for (int seed = 1; seed <= runs; ++seed)
        {
            NewCompany(seed);
            company->week = 5 * 48;
            company->reviewCounter = 5;
            rules->sizeRate = 0.1;
            if (bandStaff)
            {
                auto member = mrt::New<Game::Character>();
                member->id = mrt::Str("m1");
                member->condition->extraValue = 1.0;
                company->staff->Add(member);
                project->details->contributions->Add(member->id, 1.0);
            }
            calc->CalculateScore(company.Get());
            const double s = project->score;
            if (project->details->TopGameStaffIds->Count() == 1)
            {
                // The other fifth rolls for the one band member.
                EXPECT_TRUE(bandStaff);
                EXPECT_TRUE((s >= kBandRollBase && s < kBandRollBase + kBandRollSpan) || lucky(s)) << s;
                continue;
            }
            if (s == 10.0)
            {
                EXPECT_FALSE(bandStaff);
                continue;
            }
            ++rolled;
            EXPECT_TRUE((s >= kRollBase && s < kRollBase + kRollSpan) || lucky(s)) << s;
        }
        const double share = static_cast<double>(rolled) / runs;
        EXPECT_GT(share, kRollChance - 0.05) << bandStaff;
        EXPECT_LT(share, kRollChance + 0.05) << bandStaff;
    }
}

TEST_F(ReviewCalculatorTest, TwoCalculationsFromOneSavedStateAgree)
{
    auto run = [this](int32_t seed) {
        NewCompany(seed);
        company->week = 30.2;
        project->techPoints = 40;
        project->designPoints = 25;
        project->bugs = 6;
        AddItem("a", 0.95, 0.5);
        AddItem("b", 0.5, 0.6);
        calc->ReviewGame(company.Get());
        std::string out = std::to_string(project->score);
        for (const auto& r : *project->reviews)
            out += "|" + r->source->ToUtf8() + ":" + std::to_string(r->score) + ":" + r->text->ToUtf8();
        return out + "|" + std::to_string(company->randomDraws);
    };
    const std::string first = run(42);
    EXPECT_EQ(run(42), first);
    EXPECT_NE(run(43), first);
}

TEST_F(ReviewCalculatorTest, TheBenchmarkGrowsTowardsItsFullValueOverThePeriod)
{
    // No top score yet: 20.
    EXPECT_EQ(calc->GetBenchmark(company.Get()), 20);
    // The first raise: step max(value - 20, 2), floor 20 + |value - 20| / 3.
    company->week = 40;
    project->categoryText = mrt::Str("s2");
    calc->RaiseBenchmark(company.Get(), 50);
    EXPECT_EQ(company->reviewValueA, 50);
    EXPECT_EQ(company->reviewValueB, 30);
    EXPECT_EQ(company->reviewValueC.Value(), 40);
    EXPECT_EQ(company->reviewValueD.Value(), 30);
    EXPECT_EQ(company->reviewLabel->ToUtf8(), "s2");
    // full = floor(50 + 1.15 x 30) = 84 after 15 weeks (size factor 1); linear from 30 before.
    EXPECT_EQ(calc->GetBenchmark(company.Get()), 30);
    company->week = 47.5;
    EXPECT_EQ(calc->GetBenchmark(company.Get()), 57);
    company->week = 55;
    EXPECT_EQ(calc->GetBenchmark(company.Get()), 84);
    // A lower value changes nothing.
    calc->RaiseBenchmark(company.Get(), 49);
    EXPECT_EQ(company->reviewValueA, 50);
    // A larger one at office level 2 steps at most 20 % of the old top score.
    company->officeLevel = 2;
    calc->RaiseBenchmark(company.Get(), 100);
    EXPECT_EQ(company->reviewValueB, 10);
}

TEST_F(ReviewCalculatorTest, ReviewTextsExistForScoresOneToElevenOnly)
{
    project->details->NameEdited = true;
    for (int s = 1; s <= 11; ++s)
        EXPECT_FALSE(mrt::String::IsNullOrEmpty(calc->GetReviewText(project.Get(), s))) << s;
    EXPECT_THROW(calc->GetReviewText(project.Get(), 0), mrt::Thrown<mrt::ArgumentException>);
    EXPECT_THROW(calc->GetReviewText(project.Get(), 12), mrt::Thrown<mrt::ArgumentException>);
}

TEST_F(ReviewCalculatorTest, RepeatingTheLastCombinationCostsAndSendsItsMail)
{
    auto last = mrt::New<Game::GameProject>();
    last->genre = project->genre;
    last->topic = project->topic;
    company->releasedGames->Add(last);
    calc->ReviewGame(company.Get());
    EXPECT_TRUE(project->details->RepeatsLastCombination);
    EXPECT_NEAR(project->score, ExpectedScore(-Game::ReviewWeights::kNoSuitedItemPenalty - Game::ReviewWeights::kRepeatPenalty), 1e-12);
    // Notice, command, repeat mail one week after the release week begins.
    ASSERT_EQ(company->scheduledNotifications->Count(), 3);
    EXPECT_DOUBLE_EQ((*company->scheduledNotifications)[2]->delay, 0.5 + 1);

    // An extension may repeat its predecessor.
    NewCompany(7);
    company->releasedGames->Add(last);
    last->genre = project->genre;
    project->details->IsExtension = true;
    calc->CalculateScore(company.Get());
    EXPECT_FALSE(project->details->RepeatsLastCombination);
}

// A weak game (4.8 here) by a team that shipped before is raised to
// min(r - draw, 7.7) once the company has a top score, unless its minuses
// weigh as much as its pluses or the team is new to shipping.
TEST_F(ReviewCalculatorTest, AWeakGameOfASeasonedTeamIsRaisedLate)
{
    struct Case
    {
        const char* name;
        double topScore;
        int neglected;
        bool newcomer;
        double before;
        bool raised;
    };
    const Case cases[] = {
        {"raised", 20, 0, false, 4.8, true},
        {"no top score yet", 0, 0, false, 4.8, false},
        {"as many minuses as pluses", 20, 2, false, 3.6, false},
        {"a newcomer in the team", 20, 0, true, 4.8, false},
    };
    for (const Case& c : cases)
    {
        NewCompany(21);
        company->reviewValueA = c.topScore;
        rules->sizeRate = 1.25;
        AddItem("a", 0.95, 0.5);
        AddItem("b", 0.95, 0.5);
        for (int i = 0; i < c.neglected; ++i)
            AddItem(("n" + std::to_string(i)).c_str(), 0.95, 0.1);
        if (c.newcomer)
        {
            auto member = mrt::New<Game::Character>();
            member->id = mrt::Str("m1");
            member->condition->extraValue = 1.0;
            company->staff->Add(member);
        }
        calc->CalculateScore(company.Get());
        if (c.raised)
        {
            EXPECT_DOUBLE_EQ(project->details->ScoreBeforeRaise, c.before) << c.name;
            // r = the raise base for a size rank of 1 and no contributions, plus
            // two pluses, less a draw below 1.
            using namespace Game::ReviewWeights;
            const double r = kRaiseBase + 2 * kRaisePerRemark;
            EXPECT_GT(project->score, r - 1) << c.name;
            EXPECT_LE(project->score, std::min(r, kRaiseCap)) << c.name;
        }
        else
        {
            EXPECT_EQ(project->details->ScoreBeforeRaise, 0) << c.name;
            EXPECT_NEAR(project->score, c.before, 1e-12) << c.name;
        }
    }
}

// With four or more released games the late raise resets the top score to
// this game's value when none of the last three did well on its own.
TEST_F(ReviewCalculatorTest, TheLateRaiseResetsTheBenchmarkAfterThreeWeakGames)
{
    for (double lastScore : {5.1, 6.0})
    {
        NewCompany(21);
        company->reviewValueA = 20;
        rules->sizeRate = 1.25;
        AddItem("a", 0.95, 0.5);
        AddItem("b", 0.95, 0.5);
        for (int i = 0; i < 4; ++i)
        {
            auto g = mrt::New<Game::GameProject>();
            g->score = i == 3 ? lastScore : 4.0;
            company->releasedGames->Add(g);
        }
        calc->CalculateScore(company.Get());
        const bool reset = lastScore < 5.2;
        EXPECT_EQ(project->details->BenchmarkReset, reset) << lastScore;
        // value = 8 x 1.2: the game's own.
        EXPECT_DOUBLE_EQ(company->reviewValueA, reset ? 9.6 : 20.0) << lastScore;
    }
}

}  // namespace ReviewCalculatorTestsFile
