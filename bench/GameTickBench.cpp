// The game director's week tick on a company in mid-career (five years in,
// 20 games on sale, 6 staff, a game in development) in 100 ms steps of game
// time, as the frame clock feeds it, against the same tick on a company
// with nothing to do (no games, no staff, no project); prints the ratio and
// the game weeks per second of that tick alone. It is a diagnostic of the
// tick, not the career's figure: the goal of 4,500 weeks per second is the
// player's, measured on the player program by HeadlessCareerBench.
//
// The games on sale are service games, which sell until they are withdrawn,
// so that all 20 stay on sale; the run has a fixed length (500 game weeks)
// so that the company stays in mid-career.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/BenchRatio.h"
#include "game/GameAssembly.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/TutorialController.h"
#include "game/flow/DirectorSeams.h"
#include "game/model/root/SpecialEvents.h"
#include "game/services/ServiceDefaults.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"
#include "testing/GameWorld.h"

namespace
{
    constexpr double kTickMs = 100;
    constexpr int64_t kTicks = 20000;

    // The player reads every notice at once.
    class ReadingPlayer final : public Game::IGameUiController
    {
        MRT_CLASS(ReadingPlayer, Game::IGameUiController)
    public:
        void RefreshStatusFor(Game::Company*) override {}
        void PresentQueuedNotifications(Game::Company* company, mrt::Function<void()> onDone) override
        {
            company->notificationQueue->Clear();
            if (onDone)
                onDone();
        }
    };

    void RegisterGame()
    {
        GameProgram::RegisterGame();
        mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ReadingPlayer>("Bench", "ReadingPlayer");
    }

    void StartEngineWithGame()
    {
        StartProgramEngine(GameProgram::EngineOptions(&RegisterGame));
        // Only the benchmark's own figures on the console.
        TallowinCommonCore::Logger::DisableAllCategories();
    }

    mrt::Ref<Game::ConfigurationItem> Area(const std::string& id, const char16_t* kind = nullptr)
    {
        mrt::Ref<Game::ConfigurationItem> a = mrt::New<Game::ConfigurationItem>();
        a->id = mrt::Str(id);
        a->nameKey = mrt::Str("area_" + id);
        a->kind = kind ? mrt::String::New(kind) : nullptr;
        return a;
    }

    // The game's composition with a company at week 240, its notices read at
    // once and no figures.
    struct Career
    {
        std::unique_ptr<GameTest::GameWorld> world = std::make_unique<GameTest::GameWorld>();
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;

        explicit Career(bool midCareer)
        {
            ModelTest::RegisterStubs();
            mrt::Ref<Game::DevelopmentConfig> catalog = mrt::New<Game::DevelopmentConfig>();
            catalog->stage1Items = mrt::New<Game::DevelopmentConfig::ItemList>();
            catalog->stage2Items = mrt::New<Game::DevelopmentConfig::ItemList>();
            catalog->stage3Items = mrt::New<Game::DevelopmentConfig::ItemList>();
            for (int i = 0; i < 3; ++i)
            {
                catalog->stage1Items->Add(Area("s1_" + std::to_string(i)));
                catalog->stage2Items->Add(Area("s2_" + std::to_string(i)));
                catalog->stage3Items->Add(Area("s3_" + std::to_string(i)));
            }
            catalog->singleItemA = Area("area_concept", Game::GameDirector::kFirstFixedKind);
            catalog->singleItemB = Area("area_polish", Game::GameDirector::kSecondFixedKind);
            world->settings->developmentConfig = catalog;
            levels = mrt::New<ModelTest::LinearLevels>();
            world->Substitute<Game::IGameUiController>(mrt::New<ReadingPlayer>())
                .Substitute<Game::IPanelHost>(mrt::New<Game::NoPanelHost>())
                .Substitute<Game::IViewRegistry>(mrt::New<Game::NoViews>())
                .Substitute<Game::IExperienceLevels>(levels)
                .Build();
            director = world->director;
            director->NewGame();
            company = director->Company;
            company->name = mrt::Str("Bench Co");
            // The event check is measured on its own (bench/EventCheckBench);
            // the catalogue's letters name staff, which the idle company has not.
            company->eventDefinitions = nullptr;
            company->messageCatalog = nullptr;
            company->staff->Clear();
            company->cash = 1e12;
            company->officeLevel = 2;
            director->CreationStep = 1;
            director->ElapsedGameMs = 240 * Game::GameDirector::kWeekMs;
            company->week = 240;

            if (!midCareer)
                return;
            for (int i = 0; i < 20; ++i)
            {
                mrt::Ref<Game::GameProject> game = company->projectFactory->Create(company);
                game->name = mrt::Str("Game " + std::to_string(i + 1));
                game->state = 4;
                game->releaseWeek = 200 + i;
                game->categoryText = mrt::String::New(i % 2 ? Game::WeeklyProcessor::kSize2 : Game::WeeklyProcessor::kSize1);
                game->unitsLimit = 2000000;
                game->unitsSold = 100000;
                game->salesScoreUnit = 20;
                game->score = 7;
                game->details->onSale = true;
                game->details->IsServiceGame = true;
                company->releasedGames->Add(game);
            }
            for (int i = 0; i < 6; ++i)
            {
                mrt::Ref<Game::Character> member = mrt::New<Game::Character>();
                member->id = mrt::Str("staff" + std::to_string(i));
                member->speedSkill = 0.6;
                member->activity = mrt::String::New(Game::Character::kWork);
                // What hiring injects: the member reads the game's clock and levels.
                member->director = director;
                member->experienceLevels = levels;
                member->viewRegistry = director->Views;
                member->balancing = world->Get<Game::BalancingSettings>();
                company->staff->Add(member);
            }
            // A new game, confirmed and at its first item, which every member works on.
            director->SetCreationStep(2);
            company->notificationQueue->Clear();
            director->AdvanceCreationStep();
            for (const mrt::Ref<Game::Character>& member : *company->staff)
            {
                mrt::Ref<Game::ResearchItem> copy = mrt::New<Game::ResearchItem>();
                copy->Id = director->CurrentDevelopmentItem->Id;
                copy->Progress = 0.5;
                member->stageWork = copy;
            }
        }

        mrt::Ref<ModelTest::LinearLevels> levels;
    };

    void Run(benchmark::State& state, bool midCareer)
    {
        StartEngineWithGame();
        Career career(midCareer);
        for (auto _ : state)
            career.director->Tick(kTickMs);
        benchmark::DoNotOptimize(career.company->cash);
        state.counters["game_weeks"] = static_cast<double>(state.iterations()) * kTickMs / Game::GameDirector::kWeekMs;
    }

    void TickMidCareer(benchmark::State& state) { Run(state, true); }
    void TickIdleCompany(benchmark::State& state) { Run(state, false); }
}

BENCHMARK(TickMidCareer)->Iterations(kTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickIdleCompany)->Iterations(kTicks)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("TickMidCareer", "TickIdleCompany", "(per 100 ms tick)");
    const double seconds = reporter.Seconds("TickMidCareer");
    if (seconds > 0)
        std::printf("the director's tick alone on a fixed mid-career company (no player loop, views or driver): %.0f game weeks/s "
                    "(a diagnostic; the career's goal is measured on the player by HeadlessCareerBench)\n",
                    kTickMs / Game::GameDirector::kWeekMs / seconds);
    benchmark::Shutdown();
    return 0;
}
