// The event check on a company in mid-game (year five, second office, four
// staff, twelve released games, a game in development), run ten times per
// game week as the director's tenth-week flushes run it, against the bare
// work it cannot avoid: asking each regular event's trigger once. Prints the
// time per check in ns and the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchRatio.h"
#include "game/GameAssembly.h"
#include "game/events/EventDefinitions.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/flow/PanelServices.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/ProgramEngine.h"
#include "testing/GameProgramEngine.h"
#include "testing/GameWorld.h"

namespace
{
    constexpr double kCheckMs = Game::GameDirector::kWeekMs / 10;
    constexpr int64_t kChecks = 200000;

    // Only the benchmark's own figures on the console.
    using GameProgram::StartQuietEngineWithGame;

    struct MidGame
    {
        // The game's composition; its event catalogue reads the office
        // table the game ships.
        std::unique_ptr<GameTest::GameWorld> world = std::make_unique<GameTest::GameWorld>();
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::EventDefinitions> events;
        mrt::Ref<Game::Company> company = mrt::New<Game::Company>();

        MidGame()
        {
            world->Substitute<Game::IPanelHost>(mrt::New<Game::NoPanelHost>()).Build();
            director = world->director;
            events = world->Get<Game::EventDefinitions>();
            director->Company = company;
            director->CreationStep = 1;

            company->name = mrt::Str("Bench Co");
            company->director = director;
            company->randomSeed = 3;
            company->random = mrt::New<Game::MersenneTwister>(int32_t{3});
            company->officeLevel = 2;
            company->cash = 400000;
            for (int i = 0; i < 4; ++i)
            {
                auto member = mrt::New<Game::Character>();
                member->id = mrt::Str("staff" + std::to_string(i));
                member->name = member->id;
                member->director = director;
                company->staff->Add(member);
            }
            for (int i = 0; i < 12; ++i)
            {
                auto game = mrt::New<Game::GameProject>();
                game->id = mrt::Str("game" + std::to_string(i));
                game->name = game->id;
                game->releaseWeek = 20 * i;
                company->releasedGames->Add(game);
            }
            auto project = mrt::New<Game::GameProject>();
            project->name = mrt::Str("In development");
            project->state = 2;
            company->currentProject = project;

            SetWeek(240);
        }

        void SetWeek(double week)
        {
            director->ElapsedGameMs = week * Game::GameDirector::kWeekMs;
            company->week = week;
        }

        // Ten checks a week; the raised notifications are dropped as a player who reads them.
        void Step()
        {
            SetWeek(company->week + kCheckMs / Game::GameDirector::kWeekMs);
            benchmark::DoNotOptimize(events->CheckEvents(company.Get()));
        }
    };

    void CheckEvents(benchmark::State& state)
    {
        StartQuietEngineWithGame();
        MidGame game;
        for (auto _ : state)
            game.Step();
    }

    // The same company; each regular trigger is asked once, nothing else.
    void AskTriggersOnly(benchmark::State& state)
    {
        StartQuietEngineWithGame();
        MidGame game;
        const auto events = game.events->GetEvents();
        for (auto _ : state)
        {
            game.SetWeek(game.company->week + kCheckMs / Game::GameDirector::kWeekMs);
            int held = 0;
            for (const auto& e : *events)
                if (!e->IsRandom && e->Trigger)
                    held += e->Trigger(game.company.Get()) ? 1 : 0;
            benchmark::DoNotOptimize(held);
        }
    }
}

BENCHMARK(CheckEvents)->Iterations(kChecks)->Unit(benchmark::kNanosecond);
BENCHMARK(AskTriggersOnly)->Iterations(kChecks)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("CheckEvents", "AskTriggersOnly", "(per check)");
    const double seconds = reporter.Seconds("CheckEvents");
    if (seconds > 0)
        std::printf("event check: %.0f ns per check (ten checks per game week)\n", seconds * 1e9);
    benchmark::Shutdown();
    return 0;
}
