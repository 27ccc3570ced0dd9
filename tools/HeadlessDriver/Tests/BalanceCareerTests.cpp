// Whole careers on the shipped content, played by the headless driver's
// strategies from their seeds: the balance the content is tuned for.
//
// Each statement is checked on twenty seeds per strategy, some twenty
// seconds of careers in all; VZ_BALANCE_SEEDS sets another number (the
// "balance" test label runs the set on its own). The shares the statements
// ask for ("16 of 20") are asked of any number of seeds.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/staff/Character.h"
#include "game/ui/panels/ReleaseAwards.h"
#include "game/ui/panels/ReleaseReportPanel.h"
#include "game/ui/GameUiController.h"
#include "game/model/company/OfficeTable.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

// This file's own names: its test program compiles as one unit.
namespace BalanceCareerTestsFile
{

using driver::Strategy;

namespace
{
    constexpr double kWeeksPerYear = 48;
    constexpr double kWeeksPerSecondGoal = 10000;

    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    int32_t SeedCount()
    {
        const char* text = std::getenv("VZ_BALANCE_SEEDS");
        const int32_t n = text ? std::atoi(text) : 0;
        return n > 0 ? n : 20;
    }

    // At least share x n of n seeds, rounded up: 16 of 20 for 0.8.
    int32_t AtLeast(double share, int32_t n) { return static_cast<int32_t>(std::ceil(share * n - 1e-9)); }

    struct Careers
    {
        std::vector<DriverTest::CareerRun> runs;
        double weeks = 0;
        double seconds = 0;
    };

    Careers Play(Strategy strategy, int32_t years, bool weekHashes = false)
    {
        Careers careers;
        for (int32_t seed = 1; seed <= SeedCount(); ++seed)
        {
            driver::DriverOptions o;
            o.seed = static_cast<uint32_t>(seed);
            o.years = years;
            o.strategy = strategy;
            o.weekHashes = weekHashes;
            const auto start = std::chrono::steady_clock::now();
            careers.runs.push_back(DriverTest::PlayCareer(o, nullptr, ContentFolder()));
            careers.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const driver::CareerSummary& s = careers.runs.back().summary;
            careers.weeks += s.yearsPlayed * kWeeksPerYear;
            std::printf("%s seed %u: %.2f years, %zu games, final cash %.0f, %s\n", driver::StrategyName(strategy), s.seed, s.yearsPlayed, s.games.size(),
                        s.cash, s.bankrupt ? "bankrupt" : "not bankrupt");
        }
        std::printf("%s careers: %.0f game weeks per second (goal %.0f)\n", driver::StrategyName(strategy),
                    careers.seconds > 0 ? careers.weeks / careers.seconds : 0.0, kWeeksPerSecondGoal);
        return careers;
    }

    struct GameMeans
    {
        double score = 0;
        double revenue = 0;
        int32_t games = 0;
    };

    // Over the games released in the first ten years.
    GameMeans MeansOfTheFirstTenYears(const Careers& careers)
    {
        GameMeans m;
        for (const DriverTest::CareerRun& run : careers.runs)
            for (const DriverTest::CareerRun::GameFigures& g : run.games)
                if (g.releaseWeek < 10 * kWeeksPerYear)
                {
                    m.score += g.score;
                    m.revenue += g.revenue;
                    ++m.games;
                }
        if (m.games > 0)
        {
            m.score /= m.games;
            m.revenue /= m.games;
        }
        return m;
    }

    class BalanceCareerTest : public EngineTest::EngineFixture
    {
    };
}

// The careers go on into year 31, the first year past the game's period.
TEST_F(BalanceCareerTest, DefaultCareersLastThirtyYearsAndTheirFirstGameEarnsBackItsCost)
{
    const Careers careers = Play(Strategy::Default, 31);
    const int32_t n = static_cast<int32_t>(careers.runs.size());
    // The company record's office prices in all (the office table's price
    // column; the events' move prices, movePrice, add up to far more).
    const mrt::Ref<Game::OfficeTable> offices = ModelTest::ShippedOfficeTable();
    double officeMoves = 0;
    for (const auto& level : *offices->levels)
        officeMoves += level->price;
    int32_t survived = 0, earnedBack = 0, reachedLabs = 0;
    for (const DriverTest::CareerRun& run : careers.runs)
    {
        SCOPED_TRACE(run.summary.ToText());
        if (!run.summary.bankrupt && run.summary.yearsPlayed >= 30)
        {
            ++survived;
            // The end-of-period notices come once the thirtieth year is over, not before.
            EXPECT_GE(run.endOfPeriodWeek, 30 * kWeeksPerYear);
            EXPECT_LT(run.endOfPeriodWeek, 31 * kWeeksPerYear);
        }
        if (run.peakCash >= officeMoves)
            ++reachedLabs;
        ASSERT_FALSE(run.games.empty());
        const DriverTest::CareerRun::GameFigures& first = run.games.front();
        std::printf("  seed %u: first game cost %.0f, earned %.0f, score %.2f\n", run.summary.seed, first.cost, first.revenue, first.score);
        if (first.revenue >= first.cost)
            ++earnedBack;
        // A company that lasts keeps releasing games.
        EXPECT_GE(run.games.size(), run.summary.yearsPlayed / 2) << "games released";
        // And it develops: research between games, topics beyond the first
        // four, a founder who learned (the player's own careers, with the
        // events and news of the real composition, research more: see
        // GrowingCareers.sh).
        EXPECT_GE(run.summary.researchedItems.size(), 5u) << "research items researched";
        EXPECT_GT(run.summary.topicsKnown.size(), 4u) << "topics known";
        EXPECT_GT(run.summary.founderExperience, 0) << "the founder's experience";
    }
    EXPECT_GE(survived, AtLeast(0.9, n)) << "default careers that last thirty years, of " << n;
    EXPECT_GE(earnedBack, AtLeast(0.8, n)) << "first games that earn back their cost, of " << n;
    // A company that plays as the default does earns enough to move up to the
    // office with the labs, where its own platform is made.
    std::printf("default careers: %d of %d last thirty years, %d of %d first games earn back their cost, %d of %d could pay for the office with the labs\n",
                survived, n, earnedBack, n, reachedLabs, n);
    EXPECT_GE(reachedLabs, AtLeast(0.5, n)) << "careers that could pay for the office with the labs (" << officeMoves << "), of " << n;
}

TEST_F(BalanceCareerTest, ChoosingTheBestFitsScoresAndSellsBetterThanTheWorstOverTenYears)
{
    const GameMeans best = MeansOfTheFirstTenYears(Play(Strategy::BestFit, 10));
    const GameMeans worst = MeansOfTheFirstTenYears(Play(Strategy::WorstFit, 10));
    std::printf("best fits: %d games, mean score %.2f, mean revenue %.0f\n", best.games, best.score, best.revenue);
    std::printf("worst fits: %d games, mean score %.2f, mean revenue %.0f\n", worst.games, worst.score, worst.revenue);
    ASSERT_GT(best.games, 0);
    ASSERT_GT(worst.games, 0);
    EXPECT_GE(best.score, worst.score + 1.5);
    EXPECT_GE(best.revenue, 1.5 * worst.revenue);
}

// The reckless bet everything on the largest game they can pay for: they
// play recklessly, not pointlessly, and most get their first game out.
TEST_F(BalanceCareerTest, RecklessCareersGetTheirFirstGameOut)
{
    const Careers careers = Play(Strategy::Reckless, 10);
    const int32_t n = static_cast<int32_t>(careers.runs.size());
    int32_t beforeFirstRelease = 0;
    for (const DriverTest::CareerRun& run : careers.runs)
        beforeFirstRelease += run.summary.bankrupt && run.games.empty() ? 1 : 0;
    EXPECT_LE(beforeFirstRelease, n - AtLeast(0.7, n)) << "reckless careers that went under before their first release, of " << n;
}

// By its fifth year a company that plays as the default does is offered
// people to hire, with names from the game's lists, and holds a year of
// their pay.
TEST_F(BalanceCareerTest, ADefaultCompanyInItsFifthYearCanPayThePeopleItIsOffered)
{
    driver::DriverOptions o;
    o.seed = 3;
    o.years = 6;
    int64_t askedAt = -1;
    double cash = 0;
    mrt::Ref<mrt::List<mrt::Ref<Game::Candidate>>> offered;
    DriverTest::PlayCareer(o, nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver& drive) {
        if (drive.Week() < 4 * kWeeksPerYear || !world.director->Company)
            return false;
        askedAt = drive.Week();
        cash = world.director->Company->cash;
        offered = world.ui->GenerateCandidates();
        return true;
    }, ContentFolder());
    ASSERT_GE(askedAt, 0) << "the career ended before its fifth year";
    ASSERT_TRUE(offered);
    ASSERT_GE(offered->Count(), 2);
    for (const auto& candidate : *offered)
    {
        ASSERT_TRUE(candidate && candidate->Name);
        EXPECT_GT(candidate->Name->Length(), 0);
        EXPECT_GT(candidate->Salary, 0);
        EXPECT_GE(cash, 12 * candidate->Salary) << candidate->Name->ToUtf8() << " in week " << askedAt;
    }
}

// A release's experience is the release report's award, given once. Before
// each frame the awards the report would show for the game in development
// are worked out; in the frame that releases it each contributor's
// experience rises by exactly its award and nobody else's moves.
TEST_F(BalanceCareerTest, EachReleaseRaisesItsTeamsExperienceByTheReportsAwardOnce)
{
    driver::DriverOptions o;
    o.seed = 1;
    o.years = 5;
    struct Expected
    {
        mrt::Ref<Game::Character> member;
        double experience = 0;
        double gained = 0;
    };
    std::vector<Expected> expected;
    int32_t released = 0, checked = 0;
    const auto experienceOf = [](const Game::Character& c) { return c.experience.HasValue() ? c.experience.Value() : 0.0; };
    DriverTest::PlayCareer(o, nullptr, [&](DriverTest::CareerWorld& world, driver::HeadlessDriver& drive) {
        const mrt::Ref<Game::Company>& company = world.director->Company;
        if (!company)
            return false;
        if (company->releasedGames->Count() > released)
        {
            released = company->releasedGames->Count();
            int32_t awarded = 0;
            for (const Expected& e : expected)
            {
                SCOPED_TRACE(e.member->name->ToUtf8() + " at the release of week " + std::to_string(drive.Week()));
                EXPECT_NEAR(experienceOf(*e.member), e.experience + e.gained, 1e-9 * (1 + e.experience));
                awarded += e.gained > 0;
            }
            EXPECT_GT(awarded, 0) << "someone made the game";
            checked += expected.empty() ? 0 : 1;
        }
        expected.clear();
        if (company->currentProject)
        {
            auto awards = mrt::New<Game::ReleaseAwards>();
            awards->company = company;
            Game::ReleaseReportPanel::ConnectAwards(*awards, world.director->DataRegistry, world.director->Tutorial, world.director->Container);
            awards->Prepare();
            for (const mrt::Ref<Game::Character>& member : *company->staff)
            {
                Expected e{member, experienceOf(*member), 0};
                for (const mrt::Ref<Game::ExperienceAward>& a : *awards->staffAwards)
                    if (a->target.Get() == member.Get())
                        e.gained += a->gained;
                expected.push_back(e);
            }
        }
        return checked >= 4;
    }, ContentFolder());
    EXPECT_GE(checked, 4) << "releases checked";
}

TEST_F(BalanceCareerTest, ACareerOnTheShippedContentReplaysIdenticallyFromItsSeed)
{
    for (Strategy strategy : {Strategy::Default, Strategy::WorstFit})
    {
        SCOPED_TRACE(driver::StrategyName(strategy));
        driver::DriverOptions o;
        o.seed = 7;
        o.years = 4;
        o.strategy = strategy;
        o.weekHashes = true;
        const DriverTest::CareerRun first = DriverTest::PlayCareer(o, nullptr, ContentFolder());
        const DriverTest::CareerRun second = DriverTest::PlayCareer(o, nullptr, ContentFolder());
        EXPECT_FALSE(first.summary.games.empty()) << first.summary.ToText();
        EXPECT_EQ(first.summary.ToText(), second.summary.ToText());
        EXPECT_EQ(first.weekHashes, second.weekHashes);
    }
}

}  // namespace BalanceCareerTestsFile
