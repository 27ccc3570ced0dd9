/*
 * Runs MarketTrend against a clock and a set of rules that the tests control, and checks when
 * trends change, what they announce and how they weigh a game. GetTrendState creates the state,
 * with its first trend and change time, on a new company, and UpdateWeekly replaces them once the
 * director's time reaches that change time. The state lives in the company's progress, so tests
 * can put a trend record there by hand and ask GetTrendFactor about it. Checks on randomness count
 * the company's draws or run through many seeds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/rules/MarketTrend.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace MarketTrendTestsFile
{

using Game::MarketTrend;
using Game::MarketTrendRecord;

namespace
{
    // Serves as the clock of the tests: time stands still until a test sets elapsed. The other
    // answers are fixed values.
    class ClockDirector final : public Game::IGameSession
    {
        MRT_CLASS(ClockDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("g"); }
        double GetGameTimeMs() override { return elapsed; }
        double GetDevelopmentProgress() override { return 0; }
        mrt::Ref<Game::Company> company;
        double elapsed = 0;
    };

    class TrendRules final : public Game::IReleaseRules
    {
        MRT_CLASS(TrendRules, Game::IReleaseRules)
    public:
        mrt::Ref<GenreList> available = mrt::New<GenreList>();
        double primaryFit = 1.0;
        mrt::Ref<GenreList> GetAvailableGenres(Game::Company*) override { return available; }
        // A question that includes the second genre gets -1, a value outside the fits the tests
        // use. The expected factors come out only if the trend asks for the first genre's fit
        // alone.
        double GetTopicGenreFit(Game::GameProject*, bool withSecond) override { return withSecond ? -1.0 : primaryFit; }
    };

    class MarketTrendTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("MarketTrendTests.dll", [](mrt::Assembly& a) {
                a.Register<ClockDirector>("Test", "ClockDirector");
                a.Register<TrendRules>("Test", "TrendRules");
            });
            action = mrt::New<Game::GameGenreType>(mrt::Str("action"), mrt::Str("genre_action"));
            puzzle = mrt::New<Game::GameGenreType>(mrt::Str("puzzle"), mrt::Str("genre_puzzle"));
            // Seed 1 and office level 2 are the starting point. Tests that depend on the seed or
            // the level build their own company over it.
            NewCompany(1, 2);
        }

        // Replaces the director, rules, company and trend together, so no state or clock time
        // carries over from an earlier seed. The genres and topics stay, as they hold nothing that
        // belongs to a company.
        void NewCompany(int32_t seed, int32_t officeLevel)
        {
            director = mrt::New<ClockDirector>();
            rules = mrt::New<TrendRules>();
            rules->available->Add(action);
            rules->available->Add(puzzle);
            company = mrt::New<Game::Company>();
            company->random = mrt::New<Game::MersenneTwister>(seed);
            company->officeLevel = officeLevel;
            company->gameData = mrt::New<Game::GameDataRegistry>();
            // The item needs an object of its own, because a test adds it to the researched ones
            // and leaves it out in other runs.
            company->gameData->ExpoPavilionItem = mrt::New<Game::ResearchItem>();
            director->company = company;
            trend = mrt::New<MarketTrend>();
            trend->Director = director;
            trend->Weekly = rules;
        }

        // Makes a record with just its kind set. A test fills in the genre or target group that
        // the kind compares with.
        mrt::Ref<MarketTrendRecord> Record(const char16_t* kind)
        {
            auto r = mrt::New<MarketTrendRecord>();
            r->Kind = mrt::String::New(kind);
            return r;
        }

        mrt::Ref<Game::GameProject> Project(const char* topicId)
        {
            auto p = mrt::New<Game::GameProject>();
            p->genre = action;
            // Looking up an id for the first time puts a null reference in the map, and the next
            // lines then fill it. Later projects with that id share the same topic object, as the
            // new-topic trend needs to find a topic already used.
            p->topic = topics[topicId];
            if (!p->topic)
                p->topic = topics[topicId] = mrt::New<Game::Topic>(mrt::Str(topicId), mrt::Str(topicId));
            return p;
        }

        mrt::Ref<Game::GameGenreType> action, puzzle;
        std::map<std::string, mrt::Ref<Game::Topic>> topics;
        mrt::Ref<ClockDirector> director;
        mrt::Ref<TrendRules> rules;
        mrt::Ref<Game::Company> company;
        mrt::Ref<MarketTrend> trend;
    };
}

// At office level 1 a change moves the time and leaves the trend alone. The 50 seeds guard against
// a result that holds for one random sequence only.
TEST_F(MarketTrendTest, AtOfficeLevelOneTheTrendStaysWhileTheChangeTimeMovesOn)
{
    for (int32_t seed = 1; seed <= 50; ++seed)
    {
        NewCompany(seed, 1);
        const auto state = trend->GetTrendState(company.Get());
        // Creating the state costs one draw, the one for the change time. A second draw would mean
        // that a kind of trend was picked as well.
        EXPECT_EQ(company->randomDraws, 1);
        EXPECT_GE(state->NextChangeMs, 24 * 4000.0);
        // The wait lies from 96000 up to but not including 144000 ms, which is 24 to 36 times
        // 4000.
        EXPECT_LT(state->NextChangeMs, 36 * 4000.0);
        // A trend that was running before the company moved back stays as well.
        state->Current = Record(MarketTrend::kNewTopicKind);
        const auto running = state->Current;
        for (int i = 0; i < 5; ++i)
        {
            const double before = state->NextChangeMs;
            // The clock is set to exactly the change time, which already counts as reached. The
            // new time is then measured from there.
            director->elapsed = before;
            trend->UpdateWeekly(company.Get());
            EXPECT_GE(state->NextChangeMs, before + 24 * 4000.0);
            EXPECT_LT(state->NextChangeMs, before + 36 * 4000.0);
        }
        // Compares references: the very same record is still running, not a new one of the same
        // kind.
        EXPECT_EQ(state->Current, running);
        // One draw for the first state and one for each of the five changes make 6.
        EXPECT_EQ(company->randomDraws, 6);
        EXPECT_EQ(company->scheduledNotifications->Count(), 0);
    }
}

TEST_F(MarketTrendTest, NothingChangesBeforeTheChangeTime)
{
    const auto state = trend->GetTrendState(company.Get());
    const int32_t draws = company->randomDraws;
    const double next = state->NextChangeMs;
    // One millisecond before the change time the update must do nothing at all. An unchanged draw
    // count also proves that no random number was spent, which would shift later results.
    director->elapsed = next - 1;
    trend->UpdateWeekly(company.Get());
    EXPECT_EQ(company->randomDraws, draws);
    EXPECT_EQ(state->NextChangeMs, next);
}

TEST_F(MarketTrendTest, AnEndedTrendIsAnnouncedAndLeavesOnePeriodWithout)
{
    const auto state = trend->GetTrendState(company.Get());
    // At office level 2 the first state may already have announced a trend. Clearing the list lets
    // the count below show the ending notice alone.
    company->scheduledNotifications->Clear();
    state->Current = Record(MarketTrend::kGenreKind);
    state->Current->GenreId = action->id;
    const int32_t draws = company->randomDraws;
    director->elapsed = state->NextChangeMs;
    trend->UpdateWeekly(company.Get());
    // The ended trend is not followed by another one in the same step; the company goes without
    // until the next change time.
    EXPECT_FALSE(state->Current);
    // The change time and the one-text pick of the ending notice.
    EXPECT_EQ(company->randomDraws, draws + 2);
    ASSERT_EQ(company->scheduledNotifications->Count(), 1);
    EXPECT_EQ((*company->scheduledNotifications)[0]->type, Game::NotificationType::News);
    EXPECT_EQ((*company->scheduledNotifications)[0]->text->ToUtf8(), "trend_ended_notice");
}

// Over many draws every kind appears; each starts with its notice except the
// target-group trend, and no draw leaves an announcement without a trend.
TEST_F(MarketTrendTest, EachKindStartsWithItsNoticeButTheTargetGroupTrendStartsSilently)
{
    // Tallies the trends by kind, with runs lacking the researched item under their own names.
    // Reading a kind that never came up gives 0, so a missing kind fails its check below.
    std::map<std::string, int> seen;
    // The same 400 seeds run with and without the item, so the difference between the tallies
    // comes from the item and not from other random numbers.
    for (bool researchedB : {true, false})
        for (int32_t seed = 1; seed <= 400; ++seed)
        {
            NewCompany(seed, 3);
            if (researchedB)
                company->researched->Add(company->gameData->ExpoPavilionItem);
            // Asking for the state of a new company is enough to start its first trend, so neither
            // the clock nor the weekly update is needed.
            const auto state = trend->GetTrendState(company.Get());
            const auto& current = state->Current;
            const int notices = company->scheduledNotifications->Count();
            if (!current)
            {
                EXPECT_EQ(notices, 0);
                ++seen["none"];
                continue;
            }
            const std::string kind = current->Kind->ToUtf8();
            ++seen[kind + (researchedB ? "" : " without B")];
            EXPECT_EQ(notices, kind == "target_group" ? 0 : 1) << kind;
            if (kind == "genre")
            {
                EXPECT_TRUE(current->GenreId->ToUtf8() == "action" || current->GenreId->ToUtf8() == "puzzle");
                // The notice has to name the genre, and the fixture's genre names both start with
                // this piece.
                EXPECT_NE((*company->scheduledNotifications)[0]->text->ToUtf8().find("genre_"), std::string::npos);
            }
            if (kind == "target_group")
            {
                EXPECT_TRUE(current->TargetGroup);
            }
            if (kind == "unusual_combination")
            {
                EXPECT_EQ(current->Strength, 1.0);
            }
        }
    EXPECT_GT(seen["genre"], 0);
    EXPECT_GT(seen["new_topic"], 0);
    EXPECT_GT(seen["target_group"], 0);
    EXPECT_GT(seen["none"], 0);
    // The target-group trend must not come up without the researched item. That it did come up in
    // the runs with the item keeps this check from passing for want of draws.
    EXPECT_EQ(seen["target_group without B"], 0);
}

TEST_F(MarketTrendTest, TheTrendFactorFavoursTheTrendsKindOfGame)
{
    // This call creates the state; the next line then reads it from the company's progress, where
    // it is kept. Whatever trend it started is overwritten below.
    trend->GetTrendState(company.Get());
    const auto state = company->progress->trendState;
    const auto project = Project("space");

    state->Current = nullptr;
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.0);

    state->Current = Record(MarketTrend::kGenreKind);
    state->Current->GenreId = mrt::Str("action");
    // The game's genre matches the trend and earns 1.2. A trend for the other genre leaves it at
    // 1.0 and is no penalty.
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.2);
    state->Current->GenreId = mrt::Str("puzzle");
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.0);

    state->Current = Record(MarketTrend::kNewTopicKind);
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.2);
    // The topic counts as new until a released game has used it. The game under test is not in the
    // released list itself, so it does not spoil its own bonus.
    company->releasedGames->Add(Project("space"));
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.0);

    state->Current = Record(MarketTrend::kTargetGroupKind);
    // The target is taken from the project's own audience text, so the match does not depend on
    // what that text is by default.
    state->Current->TargetGroup = project->audienceText;
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.2);
    state->Current->TargetGroup = mrt::Str("nobody");
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.0);

    // A kind the trend does not know is neutral and raises no error.
    state->Current = Record(u"unknown kind");
    EXPECT_EQ(trend->GetTrendFactor(project.Get()), 1.0);
}

TEST_F(MarketTrendTest, TheUnusualCombinationTrendFavoursPoorTopicFits)
{
    trend->GetTrendState(company.Get());
    company->progress->trendState->Current = Record(MarketTrend::kUnusualComboKind);
    const auto project = Project("space");
    // A perfect fit is the one that costs, with 0.85, and the factor rises as the fit drops, up to
    // 1.4 at 0.7 and below. The 0.9995 case shows that a fit just short of 1 still counts as
    // perfect.
    const std::pair<double, double> cases[] = {{1.0, 0.85}, {0.9995, 0.85}, {0.9, 1.1}, {0.8, 1.2}, {0.7, 1.4}, {0.6, 1.4}};
    for (const auto& [fit, factor] : cases)
    {
        rules->primaryFit = fit;
        EXPECT_EQ(trend->GetTrendFactor(project.Get()), factor) << fit;
    }
}

}  // namespace MarketTrendTestsFile
