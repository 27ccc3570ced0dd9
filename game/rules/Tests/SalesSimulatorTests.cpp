/*
 * Checks how a released game, an own platform and the monthly incomes turn into money. Release
 * set-up fixes a game's limit, chart entry and possible loss; the weekly step then computes a
 * week's revenue and books it one step later, so many tests call the step twice before they look
 * at the cash. Random results are checked either against bounds or exactly, by replaying the
 * company's seeded generator. Amounts such as unitsLimit and unitsSold already include the unit
 * price, which is 7 for the smallest size and 50 for an own platform.
 */
#include <gtest/gtest.h>

#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/StoryMessages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/TutorialHints.h"
#include "game/rules/SalesSeams.h"
#include "testing/GameWorld.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace SalesSimulatorTestsFile
{

using Game::Company;
using Game::GameProject;
using Game::Platform;
using Game::SalesSimulator;

namespace
{
    // Counts the calls and ignores their arguments. In the tests below, started rises when a first
    // week is computed, updated when a week is booked and ended when sales are over.
    class RecordingDisplay final : public Game::ISalesDisplay
    {
        MRT_CLASS(RecordingDisplay, Game::ISalesDisplay)
    public:
        void ShowValueEffect(const mrt::Ref<Game::SalesDisplayValues>&) override { ++started; }
        void ShowTextEffect(const mrt::Ref<Game::SalesDisplayValues>&) override { ++updated; }
        void ShowEffectFor(const mrt::Ref<mrt::String>&, bool) override { ++ended; }
        int started = 0;
        int updated = 0;
        int ended = 0;
    };

    class RecordingHints final : public Game::ITutorialHints
    {
        MRT_CLASS(RecordingHints, Game::ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>& id, double) override { shown.push_back(mrt::ToUtf8(id)); }
        std::vector<std::string> shown;
    };

    // Two positions above every wanted one are taken.
    class CrowdedChart final : public Game::IGameSession
    {
        MRT_CLASS(CrowdedChart, Game::IGameSession)
    public:
        mrt::Ref<Company> GetCompany() override { return company.Lock(); }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("id"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        // A wanted position up to 100 is moved down by two, so 6 becomes 8 and 99 becomes 101,
        // which is off the chart. A position already above 100 comes back unchanged.
        double NextFreeNumber(GameProject*, double wanted) override { return wanted > 100 ? wanted : wanted + 2; }
        // The director does not keep the company alive; the fixture's own reference does. Once
        // that is gone, GetCompany has nothing to return.
        mrt::WeakRef<Company> company;
    };

    // Both the company's generator and the twin in NextDraws start from this seed. They must stay
    // equal, or the exact expectations below no longer match.
    constexpr int32_t kSeed = 4711;

    class SalesSimulatorTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("SalesSimulatorTests.dll", [](mrt::Assembly& a) {
                a.Register<RecordingDisplay>("Test", "RecordingDisplay");
                a.Register<RecordingHints>("Test", "RecordingHints");
                a.Register<CrowdedChart>("Test", "CrowdedChart");
            });
            world = std::make_unique<ModelTest::World>();
            company = world->NewCompany();
            company->random = mrt::New<Game::MersenneTwister>(kSeed);
            // The composition's simulator and weekly processor over the
            // company's director, a recording display and hints, and a
            // catalogue built in code: the platforms each test adds, on the
            // market from 1/1/1 on.
            display = mrt::New<RecordingDisplay>();
            hints = mrt::New<RecordingHints>();
            game = std::make_unique<GameTest::GameWorld>();
            catalog = game->settings->platformCatalog;
            // This is the very object the simulator is built with, so a test can still switch a
            // setting such as LateFlopRisk after Build.
            settings = game->settings->rulesSettings;
            game->Substitute<Game::IGameSession>(world->director).Substitute<Game::ISalesDisplay>(display).Substitute<Game::ITutorialHints>(hints).Build();
            rules = game->Get<Game::WeeklyProcessor>();
            sales = game->Get<SalesSimulator>();
        }

        // A released game of the company, selling from the week after releaseWeek.
        mrt::Ref<GameProject> Released(double score, const char16_t* size = SalesSimulator::kSize1, int32_t releaseWeek = 0)
        {
            mrt::Ref<GameProject> g = world->container->Resolve<GameProject::Factory>()->Create(company);
            g->name = mrt::Str("Game");
            g->score = score;
            g->categoryText = mrt::Str(size);
            g->releaseWeek = releaseWeek;
            g->salesScoreUnit = sales->GetUnitPrice(g);
            g->figureC = -1;
            company->releasedGames->Add(g);
            return g;
        }

        // Start and end size are equal, so the installed base stays the same whatever week a test
        // picks. The platform enters the catalogue but not the company's availablePlatforms; tests
        // of the market add it there themselves.
        mrt::Ref<Platform> AddPlatform(const char* id, int32_t generation, double base)
        {
            auto p = mrt::New<Platform>();
            p->id = mrt::Str(id);
            p->Generation = generation;
            // A constant installed base of the given units.
            p->StartSize = base / Game::PlatformCatalog::kUnitsPerSize;
            p->EndSize = p->StartSize;
            p->ReleaseDate = mrt::New<Game::GameDate>(1, 1, 1);
            p->EndDate = Game::GameDate::Parse(mrt::Str(Game::PlatformCatalog::kOpenEndMarker));
            catalog->PlatformsA->Add(p);
            return p;
        }

        // The company's next draws, without drawing them.
        std::vector<double> NextDraws(int n)
        {
            mrt::Ref<Game::MersenneTwister> twin = mrt::New<Game::MersenneTwister>(kSeed);
            for (int32_t i = 0; i < company->randomDraws; ++i)
                twin->NextDouble();
            std::vector<double> draws;
            for (int i = 0; i < n; ++i)
                draws.push_back(twin->NextDouble());
            return draws;
        }

        // Compares the localized header, as a notification stores the text and not its key. The
        // count covers everything scheduled since the test began, so a test that wants the new
        // ones must subtract an earlier count.
        int Scheduled(const char16_t* headerKey)
        {
            int count = 0;
            mrt::Ref<mrt::String> header = Game::StaticHelpers::LocaGet(mrt::Str(headerKey));
            for (const mrt::Ref<Game::Notification>& n : *company->scheduledNotifications)
                if (mrt::String::Equals(n->header, header))
                    ++count;
            return count;
        }

        // Members are destroyed in reverse order, so the simulator, processor and company
        // references are released before the two worlds declared at the top. Keep the worlds first
        // when adding members.
        std::unique_ptr<ModelTest::World> world;
        std::unique_ptr<GameTest::GameWorld> game;
        mrt::Ref<Company> company;
        mrt::Ref<Game::PlatformCatalog> catalog;
        mrt::Ref<RecordingDisplay> display;
        mrt::Ref<RecordingHints> hints;
        mrt::Ref<Game::RulesSettings> settings;
        mrt::Ref<Game::WeeklyProcessor> rules;
        mrt::Ref<SalesSimulator> sales;
    };

    // ---- release set-up ----

    TEST_F(SalesSimulatorTest, AudienceBeyondOneAndAHalfMillionCountsATenth)
    {
        // Without platforms the whole potential is the audience share of slot 0.
        company->audience = 2500000;
        mrt::Ref<GameProject> g = Released(10);
        const double r1 = NextDraws(1)[0];
        sales->SetUpRelease(company, g);
        // 1,500,000 count in full and the remaining 1,000,000 count a tenth, which gives
        // 1,600,000.
        const double reach = 1600000;
        // Eighty percent of the reach is certain and up to twenty percent depends on the draw:
        // 1,280,000 plus r1 times 320,000. The floor is taken in units, before the price of 7 is
        // applied, so the limit is a multiple of 7.
        EXPECT_EQ(g->unitsLimit, std::floor(1.0 * reach * 0.8 + r1 * 0.2 * reach) * 7);
        EXPECT_EQ(g->details->AudienceAtRelease, 2500000);
        EXPECT_EQ(g->salesScoreUnit, 7);
    }

    // Only a service game of the largest size sells 1.45 times the units of
    // the same game made the ordinary way; its unit price stays the size's.
    TEST_F(SalesSimulatorTest, AHugeServiceGameReachesOneAndAHalfTimesTheUnitsOfAnOrdinaryOne)
    {
        company->audience = 1000000;
        struct Case
        {
            const char16_t* size;
            bool service;
            double factor;
        };
        for (const Case& c : {Case{SalesSimulator::kSize4, true, 1.45}, Case{SalesSimulator::kSize4, false, 1.0}, Case{SalesSimulator::kSize3, true, 1.0}})
        {
            mrt::Ref<GameProject> g = Released(10, c.size);
            g->details->IsServiceGame = c.service;
            // The same draws for every case.
            company->random = mrt::New<Game::MersenneTwister>(kSeed);
            company->randomDraws = 0;
            const double r1 = NextDraws(1)[0];
            sales->SetUpRelease(company, g);
            const double units = std::floor(1.0 * 1000000 * 0.8 + r1 * 0.2 * 1000000);
            // The factor 1.45 is applied after the units are floored, so the product need not be a
            // whole number and is compared with a tolerance for rounding.
            EXPECT_DOUBLE_EQ(g->unitsLimit, units * c.factor * sales->GetUnitPrice(g)) << mrt::ToUtf8(mrt::Str(c.size)) << " service " << c.service;
            company->releasedGames->Remove(g);
        }
    }

    TEST_F(SalesSimulatorTest, PlatformSlotsWeighByTheirCount)
    {
        // Score 5: rate = 0.25 / 15 x 0.2 + 0.008.
        const double rate = 1.0 * (125.0 / 100 * 0.2) / 15 * 0.2 + 0.008;
        const std::vector<std::vector<double>> weights = {{1.0}, {0.7, 0.55}, {0.7, 0.4, 0.3}};
        for (const std::vector<double>& w : weights)
        {
            mrt::Ref<GameProject> g = Released(5);
            for (size_t j = 0; j < w.size(); ++j)
                g->platforms->Add(AddPlatform(("p" + std::to_string(j)).c_str(), 1, 1000000));
            const std::array<double, 3> result = sales->ComputeReleasePotentials(company, g, 1, 0, 5);
            for (size_t j = 0; j < 3; ++j)
                EXPECT_EQ(result[j], j < w.size() ? std::floor(w[j] * 1000000 * rate) : 0.0) << w.size() << " platforms, slot " << j;
        }
    }

    TEST_F(SalesSimulatorTest, AnOlderGenerationCountsWithTheLowestOneAndTheDesignatedPlatformFully)
    {
        mrt::Ref<GameProject> g = Released(5);
        g->platforms->Add(AddPlatform("old", 2, 1000000));
        g->platforms->Add(AddPlatform("new", 4, 1000000));
        g->platforms->Add(AddPlatform("pc", 9, 1000000)); // the designated platform
        const double rate = 1.0 * (125.0 / 100 * 0.2) / 15 * 0.2 + 0.008;
        const std::array<double, 3> result = sales->ComputeReleasePotentials(company, g, 1, 0, 5);
        EXPECT_EQ(result[0], std::floor(0.7 * 1000000 * rate));
        // The lowest generation among the platforms is 2, so the one of generation 4 counts 2 / 4
        // of its slot weight: 0.5 x 0.4 x 11,333 gives 2,266. The old platform is its own measure
        // and counts fully, and "pc" is exempt despite its generation of 9.
        EXPECT_EQ(result[1], std::floor(2.0 / 4 * 0.4 * 1000000 * rate));
        EXPECT_EQ(result[2], std::floor(0.3 * 1000000 * rate));
    }

    TEST_F(SalesSimulatorTest, ATopScoreHasItsOwnRateCurve)
    {
        const double f = 1000.0 / 65;
        struct Case
        {
            int32_t office;
            int32_t year;
            double d;
        };
        // With f at 15.38 the three cases give 79,794, 110,564 and 141,333. The factor falls with
        // time: at office level 4, year 5 still has 0.65 while year 6 has 0.35. In year 6 the
        // lower office level keeps the better 0.5.
        for (const Case& c : {Case{4, 6, 0.35}, Case{1, 6, 0.5}, Case{4, 5, 0.65}})
        {
            company->officeLevel = c.office;
            mrt::Ref<GameProject> g = Released(10);
            g->platforms->Add(AddPlatform("p", 1, 1000000));
            const std::array<double, 3> result = sales->ComputeReleasePotentials(company, g, c.year, 0, 10);
            EXPECT_EQ(result[0], std::floor(1000000 * (c.d * f / 15 * 0.2 + 0.008))) << "office " << c.office << ", year " << c.year;
        }
        // Score 9 at office level 4 takes the raised factor of the lower curve.
        company->officeLevel = 4;
        mrt::Ref<GameProject> g = Released(9);
        g->platforms->Add(AddPlatform("p", 1, 1000000));
        // Score 9 stays on the curve of the cube: 729 / 100 x 0.2 = 1.458, raised by 1.25 to
        // 1.8225, which makes a rate of 0.0323.
        EXPECT_EQ(sales->ComputeReleasePotentials(company, g, 8, 0, 9)[0], std::floor(1000000 * (1.25 * (729.0 / 100 * 0.2) / 15 * 0.2 + 0.008)));
    }

    TEST_F(SalesSimulatorTest, ABonusCountsUpToFiveHundredAndHelpsOnlyAGoodScore)
    {
        auto potential = [&](double score, double bonus) {
            mrt::Ref<GameProject> g = Released(score);
            g->bonus = bonus;
            // A base of ten million keeps a small change of the rate visible after the result is
            // floored. The bonus works in opposite directions: it raises the potential at score 7
            // and lowers it at score 4, with the same cap of 500 in both cases.
            g->platforms->Add(AddPlatform("p", 1, 10000000));
            return sales->ComputeReleasePotentials(company, g, 1, 0, score)[0];
        };
        EXPECT_EQ(potential(7, 1000), potential(7, 500));
        EXPECT_GT(potential(7, 500), potential(7, 0));
        EXPECT_EQ(potential(4, 1000), potential(4, 500));
        EXPECT_LT(potential(4, 500), potential(4, 0));
    }

    TEST_F(SalesSimulatorTest, AContractGameAboveItsTargetGetsNoAudienceShare)
    {
        mrt::Ref<GameProject> g = Released(8, SalesSimulator::kSize2);
        g->details->ProjectTermValue = 0.5;
        EXPECT_EQ(sales->ComputeReleasePotentials(company, g, 1, 200000, 8)[0], 0.0) << "target 100000 is below the reach";
        // What counts is the part of the target not yet reached: 100,000 less 40,000 leaves
        // 60,000, and score 8 takes 0.8 of it, 48,000. Once the reach passes the target the share
        // is 0 and does not turn negative.
        EXPECT_EQ(sales->ComputeReleasePotentials(company, g, 1, 40000, 8)[0], 0.8 * 60000) << "no platform to multiply";
        // The platform has an installed base of 0 and so sells nothing by itself. Its mere
        // presence multiplies the share by ten, from 48,000 to 480,000.
        g->platforms->Add(AddPlatform("p", 1, 0));
        EXPECT_EQ(sales->ComputeReleasePotentials(company, g, 1, 40000, 8)[0], 0.8 * 60000 * 10);
    }

    TEST_F(SalesSimulatorTest, WithoutTheRevenueShareNoLossIsTakenAndTheResultKeepsItsValue)
    {
        company->audience = 100000;
        mrt::Ref<GameProject> g = Released(6);
        // A recognizable value, so that an unwanted write during set-up would show.
        g->details->ResultPercent = 42;
        const std::vector<double> r = NextDraws(1);
        sales->SetUpRelease(company, g);
        EXPECT_EQ(g->details->ResultPercent, 42);
        EXPECT_FALSE(g->details->HadReleaseLoss);
        // Score 6 makes a potential of 60,000 out of an audience of 100,000. The certain part is
        // scaled by the score once more, 0.6 x 60,000 x 0.8 = 28,800, while the drawn part of up
        // to 12,000 is not. In the tests with score 10 this second factor is 1 and cannot be seen.
        EXPECT_EQ(g->unitsLimit, std::floor(0.6 * 60000 * 0.8 + r[0] * 0.2 * 60000) * 7);
        mrt::Ref<Game::ReleaseLossRoll> roll = sales->RollReleaseLoss(company, g, 6);
        EXPECT_FALSE(roll->HasGuard);
        EXPECT_EQ(roll->Fraction, 0);
    }

    TEST_F(SalesSimulatorTest, AReleaseWithoutUnitsLosesNoShare)
    {
        // 0 units: 100 - 100 / 0 x 0 would be NaN, saved and shown.
        company->progress->LevelChainOpen = true;
        mrt::Ref<GameProject> g = Released(3);
        g->details->ResultPercent = 42;
        sales->SetUpRelease(company, g);
        EXPECT_EQ(g->details->ResultPercent, 0.0);
        EXPECT_EQ(g->unitsLimit, 0);
    }

    TEST_F(SalesSimulatorTest, TheRevenueShareLosesTheRolledShareOfTheUnits)
    {
        company->progress->LevelChainOpen = true;
        company->audience = 1000000;
        mrt::Ref<GameProject> g = Released(8);
        sales->SetUpRelease(company, g);
        EXPECT_TRUE(g->details->HadReleaseLoss) << "an unguarded 8 always loses some";
        EXPECT_EQ(g->details->ResultCode, 0);
        EXPECT_GT(g->details->ResultPercent, 0);
        // A loss is capped at 98 percent, so a release that had units keeps at least a small part
        // of them.
        EXPECT_LE(g->details->ResultPercent, 98);
        EXPECT_LT(g->unitsLimit, (0.8 * 800000 + 0.2 * 800000) * 7);
    }

    TEST_F(SalesSimulatorTest, AGuardThatFitsTheYearTakesTheSecondTable)
    {
        company->progress->LevelChainOpen = true;
        company->week = 48 * 5; // year 6: the second guard level
        mrt::Ref<GameProject> g = Released(8);
        auto guard = mrt::New<Game::ResearchItem>();
        guard->Category3 = mrt::Str(SalesSimulator::kGuardCategory);
        g->valuedResearch = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
        g->valuedResearch->Add(guard);
        struct Case
        {
            int32_t level;
            int32_t code;
        };
        // The same research item is reused with another level. In year 6, level 4 gives code 1,
        // level 8 gives code 2 and level 2 gives -1, a guard that is present but takes the first
        // table. HasGuard is true in all three cases, so it tells of presence and not of a fitting
        // level.
        for (const Case& c : {Case{4, 1}, Case{8, 2}, Case{2, -1}})
        {
            guard->Level = c.level;
            // Replayed anew for each case, since the number of draws differs: two for codes 1 and
            // 2, three for code -1. A spare number at the end does no harm, as the next call
            // counts from the company's own draws.
            const std::vector<double> r = NextDraws(3);
            mrt::Ref<Game::ReleaseLossRoll> roll = sales->RollReleaseLoss(company, g, 8);
            EXPECT_TRUE(roll->HasGuard);
            EXPECT_EQ(g->details->ResultCode, c.code) << "level " << c.level;
            // The tables are indexed by score less one, so score 8 reads entry 7. Code 2 takes 0.1
            // off the second table's value, and code -1 takes 0.3 off the first table's.
            double d = c.code == 1 ? SalesSimulator::LossByScoreB[7] : c.code == 2 ? SalesSimulator::LossByScoreB[7] - 0.1 : SalesSimulator::LossByScoreA[7] - 0.3;
            size_t k = 0;
            if (c.code < 1)
                d -= r[k++] * 0.1;
            // The last two draws are the size and the sign of a spread of at most 0.05, in that
            // order. Swapping them in the simulator would still give plausible losses but fail
            // here. The clamp then keeps the fraction between 0 and 0.98.
            const double sign = r[k + 1] >= 0.5 ? 1 : -1;
            EXPECT_DOUBLE_EQ(roll->Fraction, std::clamp(d + r[k] * 0.05 * sign, 0.0, 0.98)) << "level " << c.level;
        }
    }

    TEST_F(SalesSimulatorTest, LateReleasesFlopInThreeOfFourCasesWhileTheChartFollowsTheRealScore)
    {
        settings->LateFlopRisk = true;
        company->audience = 100000;
        int flops = 0;
        const int runs = 400;
        for (int i = 0; i < runs; ++i)
        {
            company->week = 48 * 11; // year 12
            mrt::Ref<GameProject> g = Released(10);
            sales->SetUpRelease(company, g);
            if (!g->details->FlopRelease)
                continue;
            ++flops;
            EXPECT_LT(g->figureA, 0) << "a flop costs fans";
            EXPECT_GE(g->figureC, 1);
            EXPECT_LE(g->figureC, 2) << "the chart entry of a real 10";
        }
        // Three quarters of 400 runs are 300 flops, and the bounds allow more than 272 and fewer
        // than 328. The seed is fixed, so the count repeats; it changes when the number or order
        // of draws in the set-up changes, which is why there is a margin.
        EXPECT_GT(flops, runs * 0.68);
        EXPECT_LT(flops, runs * 0.82);

        // Before year 12 nothing flops.
        company->week = 48 * 10;
        mrt::Ref<GameProject> g = Released(10);
        sales->SetUpRelease(company, g);
        EXPECT_FALSE(g->details->FlopRelease);
    }

    TEST_F(SalesSimulatorTest, AFlopIsAnnouncedUnderTheSalesReportTag)
    {
        settings->LateFlopRisk = true;
        company->week = 48 * 12;
        mrt::Ref<GameProject> g;
        // Releases games until one flops. At a chance of three in four, 20 misses in a row are
        // practically impossible, and the assertion after the loop covers that case. Stopping at
        // the first flop also keeps its notification the last one in the list, where the test
        // reads it.
        for (int i = 0; i < 20 && !(g && g->details->FlopRelease); ++i)
        {
            g = Released(9);
            sales->SetUpRelease(company, g);
        }
        ASSERT_TRUE(g->details->FlopRelease);
        mrt::Ref<Game::Notification> n = (*company->scheduledNotifications)[company->scheduledNotifications->Count() - 1];
        EXPECT_EQ(mrt::ToUtf8(n->header), mrt::ToUtf8(mrt::Str(SalesSimulator::kSalesReportTag)));
        EXPECT_EQ(mrt::ToUtf8(n->tag), mrt::ToUtf8(mrt::Str(SalesSimulator::kSalesReportTag)));
        EXPECT_TRUE(n->highlight);
        EXPECT_TRUE(n->showMarker);
        EXPECT_GE(n->delay, 3.3);
        EXPECT_LT(n->delay, 6.1);
    }

    TEST_F(SalesSimulatorTest, AScoreOfFiveEntersTheChartFromThirtyOrNotAtAll)
    {
        mrt::Ref<GameProject> g = Released(5.7);
        int charted = 0, missed = 0;
        for (int i = 0; i < 300; ++i)
        {
            // The whole part of the score decides: 5.7 is treated as a 5, while 4.9 falls below
            // and gets no entry. Both outcomes must turn up within the 300 rolls, otherwise the
            // bounds inside the loop would prove little.
            const int32_t p = sales->RollChartEntry(company, g);
            if (p == -1)
                ++missed;
            else
            {
                ++charted;
                EXPECT_GE(p, 30);
                EXPECT_LE(p, 100);
            }
        }
        EXPECT_GT(charted, 0);
        EXPECT_GT(missed, 0) << "positions from 101 to 149 leave the chart";
        g->score = 4.9;
        EXPECT_EQ(sales->RollChartEntry(company, g), -1);
    }

    // ---- weekly sales ----

    TEST_F(SalesSimulatorTest, AGameComputesInTheWeekAfterItsReleaseAndBooksAWeekLater)
    {
        mrt::Ref<GameProject> g = Released(5, SalesSimulator::kSize1, 10);
        g->unitsLimit = 100000;
        // Half a week after the release is too early, as a full week has to pass. Week 11 then
        // computes a revenue but leaves the cash at 0, and week 12 books it and computes the next.
        company->week = 10.5;
        sales->ProcessWeek(company);
        EXPECT_FALSE(g->weekRevenue.HasValue());
        company->week = 11;
        sales->ProcessWeek(company);
        ASSERT_TRUE(g->weekRevenue.HasValue());
        const double revenue = g->weekRevenue.Value();
        EXPECT_EQ(company->cash, 0);
        EXPECT_TRUE(g->details->IsFirstSalesWeek);
        EXPECT_EQ(display->started, 1);
        company->week = 12;
        sales->ProcessWeek(company);
        EXPECT_EQ(company->cash, revenue);
        EXPECT_EQ(g->unitsSold, revenue);
        // unitsSold holds money despite its name, the same amount as the cash; the number of
        // copies is salesScore, the revenue divided by the unit price of 7 and rounded down.
        EXPECT_EQ(g->salesScore, std::floor(revenue / 7));
        EXPECT_EQ(g->totalRevenue, revenue);
        EXPECT_FALSE(g->details->IsFirstSalesWeek);
        EXPECT_EQ(display->updated, 1);
        EXPECT_EQ(Scheduled(SalesSimulator::kFirstWeekHeaderKey), 1) << "the company's first game reports its first week";
    }

    // A later game's first week brings the players' word of mouth instead.
    TEST_F(SalesSimulatorTest, OnlyTheFirstGameOrAHighReportThresholdReportsTheFirstWeek)
    {
        if (!sales->Messages)
            sales->Messages = mrt::New<Game::MessageCatalog>();
        // This game has ended its sales and is never stepped, yet it stays in releasedGames, so
        // the next one is no longer the company's first.
        Released(5)->salesEnded = true;
        mrt::Ref<GameProject> second = Released(5);
        second->unitsLimit = 100000;
        sales->SimulateGameWeek(company, second, 1);
        sales->SimulateGameWeek(company, second, 2);
        EXPECT_EQ(Scheduled(SalesSimulator::kFirstWeekHeaderKey), 0);
        EXPECT_EQ(Scheduled(Game::StoryMessages::kSalesReactionHeaderKey), 1);
        mrt::Ref<GameProject> third = Released(5);
        third->unitsLimit = 100000;
        // A counterE of 10 brings the first-week report back for a later game, and the report then
        // replaces the reaction, whose count stays at 1 from the second game.
        third->counterE = 10;
        sales->SimulateGameWeek(company, third, 1);
        sales->SimulateGameWeek(company, third, 2);
        EXPECT_EQ(Scheduled(SalesSimulator::kFirstWeekHeaderKey), 1);
        EXPECT_EQ(Scheduled(Game::StoryMessages::kSalesReactionHeaderKey), 1) << "the report, not both";
    }

    TEST_F(SalesSimulatorTest, ASmallGameSellsAFifthToTwoFifthsOfItsPotentialInItsFirstWeek)
    {
        mrt::Ref<GameProject> g = Released(5);
        g->unitsLimit = 100000;
        for (int i = 0; i < 200; ++i)
        {
            // The call computes without booking, so the remainder stays at 100,000 and the same
            // bounds hold for all 200 draws. A fifth to two fifths are 20,000 to 40,000; the
            // largest size halves both bounds.
            const double a = sales->ComputeWeeklyRevenue(company, g);
            EXPECT_GE(a, 20000);
            EXPECT_LT(a, 40000);
        }
        // Larger sizes sell more slowly.
        g->categoryText = mrt::Str(SalesSimulator::kSize4);
        for (int i = 0; i < 50; ++i)
        {
            const double a = sales->ComputeWeeklyRevenue(company, g);
            EXPECT_GE(a, 10000);
            EXPECT_LT(a, 20000);
        }
    }

    TEST_F(SalesSimulatorTest, TheLastHundredthIsSoldWholeAndTheSalesEndAWeekLater)
    {
        mrt::Ref<GameProject> g = Released(5);
        g->unitsLimit = 100000;
        g->unitsSold = 99000;
        // An entry in the history marks the game as past its first week. Of 100,000 there are
        // 1,000 left, exactly a hundredth, which goes out in one piece without using up a random
        // number.
        g->salesHistory->Add(99000);
        const int32_t draws = company->randomDraws;
        EXPECT_EQ(sales->ComputeWeeklyRevenue(company, g), 1000);
        EXPECT_EQ(company->randomDraws, draws) << "no draw for the rest";
        // The end takes two steps. The first computes the last 1,000 and leaves the game on sale,
        // and the second books them, finds nothing more and ends the sales. Ending in the first
        // step would lose the last booking.
        sales->SimulateGameWeek(company, g, 5);
        EXPECT_EQ(g->weekRevenue.Value(), 1000);
        EXPECT_FALSE(g->salesEnded);
        sales->SimulateGameWeek(company, g, 6);
        EXPECT_TRUE(g->salesEnded);
        EXPECT_EQ(g->previousFigure, -1);
        EXPECT_EQ(company->cash, 1000);
        EXPECT_EQ(display->ended, 1);
        EXPECT_EQ(Scheduled(SalesSimulator::kEndOfSalesHeaderKey), 1);
        EXPECT_EQ(sales->GetGamesOnSale(company)->Count(), 0);
    }

    // A save at any week around the end of a game's sales loads as it was:
    // the loaded game plays on week by week as the one that was not saved.
    TEST_F(SalesSimulatorTest, AGameSavedAroundItsSalesEndPlaysOnAsTheUnsavedOne)
    {
        struct Moment
        {
            const char* name;
            bool service;
            double sold;        // of 100,000
            int32_t savedAfter; // weekly steps played before the save
        };
        // Less than a unit left sells nothing: the step sets the limit to the
        // units sold, and the next one ends the sales.
        const Moment moments[] = {
            {"before the last units", false, 99000, 0},
            {"the last units booked next", false, 99000, 1},
            {"the sales ended", false, 99000, 2},
            {"units at the limit, the end not yet stepped", false, 99999.5, 1},
            {"a running service game", true, 99000, 1},
            {"a running service game, later", true, 99000, 3},
        };
        for (const Moment& m : moments)
        {
            const auto fresh = [&] {
                mrt::Ref<GameProject> g = Released(5);
                g->unitsLimit = 100000;
                g->unitsSold = m.sold;
                g->salesHistory->Add(m.sold);
                g->details->IsServiceGame = m.service;
                return g;
            };
            struct Outcome
            {
                bool ended;
                int64_t previousFigure;
                double unitsSold, unitsLimit, cash;
                int endNotices;
            };
            const auto play = [&](bool saveAndLoad) {
                company->releasedGames->Clear();
                company->cash = 0;
                // Both runs start from the same seed and an empty cash box, so any difference in
                // the outcome comes from saving and loading. The released games are cleared too,
                // or the game of the previous run would go on selling.
                company->random = mrt::New<Game::MersenneTwister>(int32_t(7));
                // Notifications pile up over all runs of the test, so the outcome holds the
                // difference from this count.
                const int notices = Scheduled(SalesSimulator::kEndOfSalesHeaderKey);
                mrt::Ref<GameProject> g = fresh();
                for (int32_t w = 1; w <= 4; ++w)
                {
                    // The swap happens just before step savedAfter + 1: a value of 0 saves before
                    // week 1, a value of 3 before week 4. The loaded game takes the old one's
                    // place in releasedGames; with both in the list, the week would be booked
                    // twice.
                    if (saveAndLoad && w == m.savedAfter + 1)
                    {
                        mrt::Ref<GameProject> loaded = GameProject::Load(g->ToSaveData(), company, world->container);
                        company->releasedGames->Clear();
                        company->releasedGames->Add(loaded);
                        g = loaded;
                    }
                    company->week = w;
                    sales->ProcessWeek(company);
                }
                return Outcome{g->salesEnded, g->previousFigure, g->unitsSold, g->unitsLimit, company->cash,
                               Scheduled(SalesSimulator::kEndOfSalesHeaderKey) - notices};
            };
            const Outcome unbroken = play(false);
            const Outcome loaded = play(true);
            EXPECT_EQ(loaded.ended, unbroken.ended) << m.name;
            EXPECT_EQ(loaded.previousFigure, unbroken.previousFigure) << m.name;
            EXPECT_EQ(loaded.unitsSold, unbroken.unitsSold) << m.name;
            EXPECT_EQ(loaded.unitsLimit, unbroken.unitsLimit) << m.name;
            EXPECT_EQ(loaded.cash, unbroken.cash) << m.name;
            EXPECT_EQ(loaded.endNotices, unbroken.endNotices) << m.name;
            // Makes sure the ordinary games really came to their end within four weeks and the
            // service games did not. Without it, two runs that both never reached the end would
            // also agree.
            EXPECT_EQ(unbroken.ended, !m.service) << m.name;
        }
    }

    TEST_F(SalesSimulatorTest, AFirstRevenueOfNothingEndsTheSalesWithoutAFirstWeekReport)
    {
        mrt::Ref<GameProject> g = Released(2);
        // A limit of 3 is less than one copy at the price of 7. The first step therefore leaves
        // weekRevenue empty and lowers the limit to the 0 sold, and the second step ends the
        // sales. An empty weekRevenue means nothing to book, which is also why no first-week
        // report appears.
        g->unitsLimit = 3;
        g->figureA = 1000;
        sales->SimulateGameWeek(company, g, 1);
        EXPECT_FALSE(g->weekRevenue.HasValue());
        EXPECT_EQ(g->unitsLimit, 0);
        sales->SimulateGameWeek(company, g, 2);
        EXPECT_TRUE(g->salesEnded);
        EXPECT_EQ(Scheduled(SalesSimulator::kFirstWeekHeaderKey), 0);
        EXPECT_EQ(Scheduled(SalesSimulator::kEndOfSalesHeaderKey), 1);
    }

    TEST_F(SalesSimulatorTest, AContractTermBooksItsShareWhileTheSalesCountWhole)
    {
        mrt::Ref<GameProject> g = Released(5);
        g->unitsLimit = 100000;
        g->details->ProjectTermValue = 0.25;
        sales->SimulateGameWeek(company, g, 1);
        const double booked = g->weekRevenue.Value();
        sales->SimulateGameWeek(company, g, 2);
        EXPECT_EQ(company->cash, booked);
        EXPECT_EQ(g->unitsSold, booked / 0.25);
        // The booked quarter is a whole number, so rounding loses less than 1. Divided by 0.25
        // that is less than 4 in the sales total, which puts the lower bound at 19,996 instead of
        // 20,000.
        EXPECT_GE(g->unitsSold, 19996);
        EXPECT_LT(g->unitsSold, 40000);
    }

    TEST_F(SalesSimulatorTest, AServiceGameSellsTenThousandAWeekUntilItIsWithdrawn)
    {
        mrt::Ref<GameProject> g = Released(5);
        g->details->IsServiceGame = true;
        for (int32_t w = 1; w <= 4; ++w)
        {
            // Taken before the step, because the step itself raises the limit. With nothing left
            // after a booking, each week adds 10,000 to the limit and sells exactly that, so the
            // game does not run out by itself.
            const double before = g->unitsLimit;
            sales->SimulateGameWeek(company, g, w);
            EXPECT_FALSE(g->salesEnded);
            EXPECT_EQ(g->weekRevenue.Value(), 10000);
            EXPECT_EQ(g->unitsLimit, before + 10000) << "nothing is left after each booking";
            ASSERT_TRUE(g->weekCost.HasValue());
        }
        EXPECT_EQ(g->details->RunningCostHistory->Count(), 4);
        EXPECT_TRUE(g->details->ProfitableThisWeek) << "its running cost is below its revenue";
        EXPECT_GT(company->cash, 0);
        EXPECT_EQ(hints->shown.size(), 1u) << "the service hint after the first week";
        EXPECT_EQ(company->scheduledNotifications->Count(), 1) << "the first week's report alone: no sales event or milestone";
        // Withdrawing does not end the sales on the spot. The week computed in step 4 still has to
        // be booked, and by the second step after the flag the game is over.
        g->details->Withdrawn = true;
        sales->SimulateGameWeek(company, g, 5);
        sales->SimulateGameWeek(company, g, 6);
        EXPECT_TRUE(g->salesEnded);
    }

    TEST_F(SalesSimulatorTest, NothingLeftRaisesAServiceGamesPotentialByTenThousand)
    {
        mrt::Ref<GameProject> g = Released(5);
        g->details->IsServiceGame = true;
        g->unitsLimit = 50000;
        g->unitsSold = 50000;
        // The call has a side effect besides its result: it lifts the limit from 50,000 to 60,000,
        // so calling it just to look at the revenue would change the game.
        EXPECT_EQ(sales->ComputeServiceWeeklyRevenue(company, g), 10000);
        EXPECT_EQ(g->unitsLimit, 60000);
    }

    TEST_F(SalesSimulatorTest, AChartEntryFallsByTwiceItsPositionPerChartLife)
    {
        mrt::Ref<GameProject> g = Released(10, SalesSimulator::kSize1, 0);
        g->figureC = 1;
        struct Case
        {
            int32_t age;
            int64_t position;
        };
        // An entry at 1 loses one place every five weeks: position 1 + floor((age - 1) / 5). Age 5
        // still gives 1, age 6 gives 2, age 500 gives 100, and age 501 would give 101, which is
        // off the chart and stored as -1.
        for (const Case& c : {Case{1, 1}, Case{5, 1}, Case{6, 2}, Case{10, 2}, Case{11, 3}, Case{500, 100}, Case{501, -1}})
        {
            // The step books revenue, so both amounts are reset for each age. The huge limit keeps
            // the sales from ending, which would interfere with the chart position.
            g->unitsLimit = 1e12;
            g->unitsSold = 1;
            sales->SimulateGameWeek(company, g, c.age);
            EXPECT_EQ(g->currentFigure, c.position) << "age " << c.age;
        }
    }

    TEST_F(SalesSimulatorTest, ATakenChartPositionPushesTheGameDown)
    {
        auto director = mrt::New<CrowdedChart>();
        director->company = company;
        // Replaced on the finished simulator, so this test alone sees the crowded chart. The
        // position from NextFreeNumber is checked against 100 after the move, which is why a
        // wanted 99 still drops out.
        sales->Director = director;
        mrt::Ref<GameProject> g = Released(10, SalesSimulator::kSize1, 0);
        g->figureC = 99;
        g->unitsLimit = 100000;
        sales->SimulateGameWeek(company, g, 1);
        EXPECT_EQ(g->currentFigure, -1) << "wanted 99, the first free one is 101";
        // An entry at 5 falls one place a week, five times as fast as an entry at 1, so in week 2
        // the game wants 6 and is moved to 8.
        g->figureC = 5;
        sales->SimulateGameWeek(company, g, 2);
        EXPECT_EQ(g->currentFigure, 8) << "wanted 6";
    }

    TEST_F(SalesSimulatorTest, AnUnknownSizeHasNoChartWeeksAndLeavesTheChart)
    {
        mrt::Ref<GameProject> g = Released(10, u"unknown", 0);
        g->figureC = 1;
        g->unitsLimit = 100000;
        // Even a best entry of 1 in the first week does not hold without chart weeks. The other
        // lookups fall back to usable values, a price of 7 and a target of 1, so an unknown size
        // can still be sold.
        sales->SimulateGameWeek(company, g, 1);
        EXPECT_EQ(g->currentFigure, -1);
        EXPECT_EQ(sales->GetUnitPrice(g), 7);
        EXPECT_EQ(sales->SalesTarget(g), 1);
    }

    TEST_F(SalesSimulatorTest, AnExtensionRaisesItsPredecessorsPotentialFlooredOnce)
    {
        mrt::Ref<GameProject> p = Released(7, SalesSimulator::kSize1, 0);
        p->unitsLimit = 1005;
        p->figureA = 10;
        mrt::Ref<GameProject> x = Released(7, SalesSimulator::kSize1, 3);
        x->details->IsExtension = true;
        // The link is the predecessor's id and not a reference, so the game is looked up among the
        // company's released games.
        x->predecessorId = p->id;
        x->unitsLimit = 555.5;
        x->figureA = 5;
        x->figureC = 40;
        company->week = 4;
        sales->ProcessWeek(company);
        EXPECT_TRUE(x->salesEnded);
        EXPECT_EQ(p->details->ExtensionPotential.Value(), 555.5);
        // The extension hands over its own figures: the figureA values add up to 10 + 5, while the
        // chart entry of 40 and the base week 3, the extension's release week, replace what the
        // predecessor had. The extension itself stops selling and the predecessor goes on for
        // both.
        EXPECT_EQ(p->figureA, 15);
        EXPECT_EQ(p->figureC, 40);
        EXPECT_EQ(p->details->ChartBaseWeek.Value(), 3);
        EXPECT_EQ(p->weekRevenue.HasValue(), true);
        // A tenth of the old limit and the extension's potential are added before rounding: 100.5
        // + 555.5 = 656, for a total of 1,661. Rounding each part by itself would give 100 + 555
        // and lose one.
        EXPECT_EQ(p->unitsLimit, 1005 + 656 + std::floor(0.0)) << "1005 + floor(100.5 + 555.5)";

        // Without its predecessor an extension sells by itself.
        mrt::Ref<GameProject> orphan = Released(7, SalesSimulator::kSize1, 5);
        orphan->details->IsExtension = true;
        orphan->predecessorId = mrt::Str("gone");
        orphan->unitsLimit = 1000;
        company->week = 6;
        sales->ProcessWeek(company);
        // When the predecessor cannot be found the flag is cleared, so from then on the game
        // counts as an ordinary one and computes its revenue in the same week.
        EXPECT_FALSE(orphan->details->IsExtension);
        EXPECT_TRUE(orphan->weekRevenue.HasValue());
    }

    TEST_F(SalesSimulatorTest, TheFirstFansAreAnnouncedOnlyWhileTheCompanyHasNone)
    {
        mrt::Ref<GameProject> g = Released(8);
        g->unitsLimit = 100000;
        g->figureA = 5000;
        sales->SimulateGameWeek(company, g, 1);
        sales->SimulateGameWeek(company, g, 2);
        EXPECT_EQ(Scheduled(SalesSimulator::kFirstFansHeaderKey), 1);
        // The gain is kept as pending, so the audience is still none when the notice is checked.
        // Setting the audience by hand stands for fans who have arrived, after which a further
        // week adds no second notice.
        EXPECT_GT(company->pendingAudienceChange, 0);
        company->audience = 10;
        sales->SimulateGameWeek(company, g, 3);
        EXPECT_EQ(Scheduled(SalesSimulator::kFirstFansHeaderKey), 1);
    }
}

namespace
{
    // ---- own platforms and monthly incomes ----

    class OwnPlatformTest : public SalesSimulatorTest
    {
    protected:
        // A custom platform released in week 0 (1/1/1).
        mrt::Ref<Platform> Custom(const char* id, double startSize)
        {
            auto p = mrt::New<Platform>();
            p->id = mrt::Str(id);
            p->name = mrt::Str(id);
            p->IsCustom = true;
            p->StartSize = startSize;
            p->ReleaseDate = mrt::New<Game::GameDate>(1, 1, 1);
            company->ownPlatforms->Add(p);
            return p;
        }

        // Whether an engine pays a licence depends on a part with the licence id among its items,
        // not on a flag of the engine.
        mrt::Ref<Game::ResearchBundle> Engine(const char* name, double quality, double cost, double completedWeek, bool licensed)
        {
            auto e = mrt::New<Game::ResearchBundle>();
            e->name = mrt::Str(name);
            e->qualityTotal = quality;
            e->cost = cost;
            e->completedWeek = completedWeek;
            auto part = mrt::New<Game::ResearchItem>();
            part->Id = mrt::Str(licensed ? SalesSimulator::kLicencePartId : u"other_part");
            e->items->Add(part);
            company->researchBundles->Add(e);
            return e;
        }
    };

    TEST_F(OwnPlatformTest, APlatformSellsAShareOfItsRemainderThatShrinksWithAge)
    {
        mrt::Ref<Platform> p = Custom("own", 2);
        struct Case
        {
            double week;
            double low;
            double high;
        };
        // A potential of 2 x 1,000,000 x 50.
        for (const Case& c : {Case{5, 0.03, 0.06}, Case{15, 0.0195, 0.039}, Case{20, 0.015, 0.03}, Case{60, 0.015, 0.03}})
        {
            company->week = c.week;
            for (int i = 0; i < 50; ++i)
            {
                const double a = sales->ComputePlatformWeeklyBase(company, p);
                EXPECT_GE(a, 100000000 * c.low) << "week " << c.week;
                EXPECT_LE(a, 100000000 * c.high) << "week " << c.week;
            }
        }
        EXPECT_EQ(p->StartSize, 2) << "the potential is unchanged";
    }

    TEST_F(OwnPlatformTest, ASmallRemainderKeepsThePlatformSellingAndGrowsItsPotential)
    {
        mrt::Ref<Platform> p = Custom("own", 1);
        // Leaves 1,000 of 50,000,000. The platform still sells between 5,000 and 10,000, and the
        // potential grows by exactly that amount, so the total sold cannot overtake it.
        p->SalesTotal = 50000000 - 1000;
        company->week = 30;
        const double cap = p->StartSize * 1000000 * 50;
        const double a = sales->ComputePlatformWeeklyBase(company, p);
        EXPECT_GE(a, 5000);
        EXPECT_LT(a, 10000);
        EXPECT_DOUBLE_EQ(p->StartSize * 1000000 * 50, cap + a);
    }

    TEST_F(OwnPlatformTest, ChartingGamesBoostAndALowPriceLowers)
    {
        mrt::Ref<Platform> p = Custom("own", 1);
        company->week = 10;
        EXPECT_EQ(sales->ComputePlatformChartBoost(company, p), 0);
        p->PriceFactor = 0.8;
        EXPECT_DOUBLE_EQ(sales->ComputePlatformChartBoost(company, p), -0.2);
        // A price factor of 0.2 would take off 0.8, but the loss stops at 0.5.
        p->PriceFactor = 0.2;
        EXPECT_DOUBLE_EQ(sales->ComputePlatformChartBoost(company, p), -0.5) << "at most half";

        p->PriceFactor = 1;
        mrt::Ref<GameProject> hit = Released(9, SalesSimulator::kSize1, 5);
        hit->platforms->Add(p);
        hit->previousFigure = 1;
        mrt::Ref<GameProject> other = Released(9, SalesSimulator::kSize1, 5);
        other->platforms->Add(p);
        other->previousFigure = 60;
        // A game adds (101 - position) / 100: position 1 gives 1.0 and position 60 gives 0.41. The
        // best one counts and they are not summed. Games whose sales have ended, or that came out
        // this very week, are left out.
        EXPECT_DOUBLE_EQ(sales->ComputePlatformChartBoost(company, p), 1.0) << "the best game counts";
        hit->salesEnded = true;
        EXPECT_DOUBLE_EQ(sales->ComputePlatformChartBoost(company, p), 0.41);
        other->releaseWeek = 10;
        EXPECT_EQ(sales->ComputePlatformChartBoost(company, p), 0) << "not yet on sale";
    }

    TEST_F(OwnPlatformTest, ABoostLowersOrRaisesTheWeekAndThePotential)
    {
        mrt::Ref<Platform> p = Custom("own", 1);
        p->PriceFactor = 0.8;
        company->week = 1;
        const std::vector<double> r = NextDraws(1);
        sales->SimulatePlatformWeek(company, p, 1);
        const double a = 50000000 * (0.15 * 0.2 + 0.15 * 0.2 * r[0]);
        // The boost is rounded down by itself before it is added. With a draw of 0 the base is
        // 1,500,000 and the boost -300,000, so 1,200,000 are sold and StartSize falls from 1 to
        // 0.994. The lost sales leave the potential for good and are not made up later.
        const double e = std::floor(a * -0.2);
        EXPECT_EQ(p->WeeklyRevenue.Value(), std::floor(a + e));
        EXPECT_DOUBLE_EQ(p->StartSize, 1 + e / 50 / 1000000);
        EXPECT_TRUE(p->IsFirstSalesWeek);
        EXPECT_EQ(display->started, 1);
        EXPECT_FALSE(p->SupportScore.HasValue()) << "no support before the second week";
    }

    TEST_F(OwnPlatformTest, TheSupportGrowsByFiveToFortyFiveAWeek)
    {
        mrt::Ref<Platform> p = Custom("own", 0.001);
        for (int i = 0; i < 6; ++i)
            p->SalesHistoryA->Add(1000000.0 * (i + 1));
        double last = 0;
        for (int i = 0; i < 30; ++i)
        {
            // Runs the quality through 0, 0.25, 0.5, 0.75 and 1, so the bounds of 5 and 45 are
            // checked over its whole range.
            p->QualityFactor = (i % 5) / 4.0;
            sales->UpdatePlatformSupport(company, p);
            const double step = p->SupportScore.Value() - last;
            EXPECT_GE(step, 5);
            EXPECT_LE(step, 45);
            last = p->SupportScore.Value();
        }
        EXPECT_EQ(p->SalesHistoryB->Count(), 30);
        EXPECT_EQ(p->SupportReserve, 0);
        // Only the last four weeks count, never the first recorded one.
        EXPECT_EQ(sales->GetRecentPlatformUnits(p), (3000000 + 4000000 + 5000000 + 6000000) / 50);
        mrt::Ref<Platform> young = Custom("young", 1);
        young->SalesHistoryA->Add(500);
        young->SalesHistoryA->Add(1000);
        EXPECT_EQ(sales->GetRecentPlatformUnits(young), 20);
    }

    TEST_F(OwnPlatformTest, APlatformSellsFromTheWeekAfterItsReleaseUntilItIsFrozenOrSoldOut)
    {
        mrt::Ref<Platform> p = Custom("own", 1);
        p->ReleaseDate = mrt::New<Game::GameDate>(1, 2, 1); // week 4
        company->week = 4;
        EXPECT_EQ(sales->GetCustomPlatformsOnSale(company)->Count(), 0);
        company->week = 5;
        ASSERT_EQ(sales->GetCustomPlatformsOnSale(company)->Count(), 1);
        sales->ProcessWeek(company);
        const double revenue = p->WeeklyRevenue.Value();
        company->week = 6;
        sales->ProcessWeek(company);
        EXPECT_EQ(company->cash, revenue);
        EXPECT_EQ(p->SalesTotal, revenue);
        EXPECT_EQ(p->UnitCount, std::floor(revenue / 50));
        EXPECT_TRUE(p->SupportScore.HasValue()) << "week 6 is more than one week after week 4";

        // Freezing sets the potential to what was sold before this week. The pending revenue is
        // still booked in the same step, so nothing remains and the platform is discontinued at
        // once.
        p->FreezeSize = true;
        company->week = 7;
        const double soldBefore = p->SalesTotal;
        sales->ProcessWeek(company);
        EXPECT_TRUE(p->Discontinued);
        EXPECT_DOUBLE_EQ(p->StartSize, soldBefore / 50 / 1000000) << "frozen at the sales before the week's booking";
        EXPECT_EQ(display->ended, 1) << "sold out at its frozen size";
        EXPECT_EQ(sales->GetCustomPlatformsOnSale(company)->Count(), 0);
    }

    TEST_F(OwnPlatformTest, AnEnginePaysItsLicenceForNinetySixWeeks)
    {
        Engine("Engine", 2, 1200, 100, true);
        // This engine has the lower quality, which would make it the paying one if quality were
        // compared before the licence part. Its cost would show in the cash at once.
        Engine("Unlicensed", 1, 9999, 100, false);
        // A payment is a twelfth of the cost, 1200 / 12 = 100. The period runs from week 100 up to
        // but not including week 196, so 195.9 still pays and 196 does not.
        for (double week : {100.0, 195.0, 195.9})
        {
            company->cash = 0;
            company->week = week;
            sales->PayEngineLicences(company);
            EXPECT_EQ(company->cash, 100) << "week " << week;
        }
        company->cash = 0;
        company->week = 196;
        sales->PayEngineLicences(company);
        EXPECT_EQ(company->cash, 0);
        ASSERT_GT(company->cashLog->Count(), 0);
        EXPECT_EQ(mrt::ToUtf8((*company->cashLog)[0]->label).rfind("Engine", 0), 0u) << "labelled with the engine's name";
    }

    TEST_F(OwnPlatformTest, OfTwoLicensedEnginesOnlyTheLowerQualityPaysScaledByTheMarketsGeneration)
    {
        Engine("Better", 6, 1200, 150, true);
        Engine("Worse", 3, 2400, 150, true);
        mrt::Ref<Platform> market = AddPlatform("market", 6, 1000);
        mrt::Ref<Platform> older = AddPlatform("older", 4, 1000);
        company->availablePlatforms->Add(market);
        company->availablePlatforms->Add(older);
        Custom("own", 1);
        company->week = 200;
        sales->PayEngineLicences(company);
        // The worse engine pays 2400 / 12 = 200, scaled by its quality 3 over 6, the highest
        // generation on the market, which makes 100. Neither the older platform nor the company's
        // own one changes the divisor.
        EXPECT_DOUBLE_EQ(company->cash, 2400.0 / 12 * 3 / 6);
        company->cash = 0;
        company->week = 247;
        sales->PayEngineLicences(company);
        EXPECT_EQ(company->cash, 0) << "both past their 96 weeks";
    }

    TEST_F(OwnPlatformTest, TheRoyaltyFollowsTheLeadingPlatform)
    {
        company->progress->PlatformRoyaltyEnabled = true;
        company->week = 10;
        mrt::Ref<Platform> home = AddPlatform("pc", 1, 5000000); // the designated platform
        company->availablePlatforms->Add(home);
        mrt::Ref<Platform> own = Custom("own", 0.6);
        // Reads the market share when it is called, so each expectation follows the sizes and the
        // market as they stand at that moment. A share of 100 percent would pay 2,000,000.
        auto royalty = [&](const mrt::Ref<Platform>& leader) { return catalog->GetMarketShare(leader.Get(), company.Get()) / 100 * 2000000; };
        sales->PayPlatformRoyalty(company);
        EXPECT_DOUBLE_EQ(company->cash, royalty(home));
        EXPECT_GT(company->cash, 0);
        // At 0.6 the own platform trails the designated one and at 1.2 it leads. The royalty
        // follows the leader alone; the two shares are not added.
        own->StartSize = 1.2;
        company->cash = 0;
        sales->PayPlatformRoyalty(company);
        EXPECT_DOUBLE_EQ(company->cash, royalty(own)) << "the custom platform leads";

        // Without the designated platform on the market the custom platforms compare alone.
        company->availablePlatforms->Clear();
        company->cash = 0;
        sales->PayPlatformRoyalty(company);
        EXPECT_DOUBLE_EQ(company->cash, 2000000) << "the whole market";
        own->Discontinued = true;
        company->cash = 0;
        sales->PayPlatformRoyalty(company);
        EXPECT_EQ(company->cash, 0) << "nothing to lead";

        company->progress->PlatformRoyaltyEnabled = false;
        // The platform and the market are restored first, so there is again a leader to be paid
        // for and the switched-off flag is the one reason the cash stays at 0.
        own->Discontinued = false;
        company->availablePlatforms->Add(home);
        sales->PayPlatformRoyalty(company);
        EXPECT_EQ(company->cash, 0);
    }

}

}  // namespace SalesSimulatorTestsFile
