// A headless career as the driver plays it: the seeded three-year career of
// the driver's tests (new game, creation, interviews, releases, answers), in
// frames of the stepped clock, against the same frames on a company the
// driver leaves alone (the week tick with nothing to decide). Prints the
// ratio and the game weeks per second beside the goal of 10,000; below the
// goal it also prints the five most expensive game steps of the career.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "bench/BenchMain.h"
#include "game/GameAssembly.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/company/Company.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/ProgramEngine.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"
#include "testing/GameProgramEngine.h"

namespace
{
    constexpr double kGoalWeeksPerSecond = 10000;
    constexpr int32_t kYears = 3;

    using Clock = std::chrono::steady_clock;

    // The cost of each game step over a career, by name.
    std::map<std::string, double> s_StepSeconds;

    // Times one ticker of the director under its class name.
    class TimedTicker final : public mrt::Object, public Game::ITicker
    {
        MRT_CLASS(TimedTicker, mrt::Object)
    public:
        mrt::Ref<Game::ITicker> inner;
        std::string name;
        bool UsesGameTime() override { return inner->UsesGameTime(); }
        void Tick(double ms) override
        {
            const auto start = Clock::now();
            inner->Tick(ms);
            s_StepSeconds[name] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    };

    void RegisterGame()
    {
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        if (game == nullptr)
            game = &mrt::Registry::Get().AddAssembly(Game::kGameAssembly);
        Game::RegisterGameClasses(*game);
        game->Register<TimedTicker>("Bench", "TimedTicker").Implements<Game::ITicker>();
    }

    void StartEngineWithGame()
    {
        static const bool s_Started = [] {
            StartProgramEngine(GameProgram::EngineOptions(&RegisterGame));
            TallowinCommonCore::Logger::DisableAllCategories();
            appshell::UseSteppedClock();
            driver::ReadGameTimeFromProcessClock(true);
            return true;
        }();
        (void)s_Started;
    }

    struct Played
    {
        double weeks = 0;
    };

    // One career: a fresh world, the driver deciding (or not), frames until the length.
    Played PlayOnce(bool decide, bool timeSteps)
    {
        driver::DriverOptions options;
        options.seed = 11;
        options.years = kYears;
        driver::SeedRandomSources(options.seed);
        DriverTest::CareerWorld world;
        // The whole length is measured, whatever the fixture's economy does.
        world.director->RulesSettings->NoGameOver = true;
        driver::HeadlessDriver drive(options);
        drive.Attach(world.director);
        world.director->BeginNewGame();
        world.director->StartClock();
        if (timeSteps)
            for (int32_t i = 0; i < world.director->Tickers->Count(); ++i)
            {
                auto timed = mrt::New<TimedTicker>();
                timed->inner = (*world.director->Tickers)[i];
                timed->name = std::string("ticker ") + dynamic_cast<mrt::Object*>(timed->inner.Get())->GetClass()->Name();
                (*world.director->Tickers)[i] = timed;
            }
        const double endWeek = kYears * 48.0;
        while (world.director->Company->week < endWeek && !drive.IsFinished())
        {
            const auto start = Clock::now();
            if (decide)
                drive.Decide();
            const auto decided = Clock::now();
            appshell::StepClock(0.5);
            world.director->UpdateTime();
            if (timeSteps)
            {
                s_StepSeconds["driver decisions"] += std::chrono::duration<double>(decided - start).count();
                s_StepSeconds["director frame (all tickers)"] += std::chrono::duration<double>(Clock::now() - decided).count();
            }
        }
        Played p;
        p.weeks = world.director->Company->week;
        drive.Detach();
        return p;
    }

    double s_WeeksPerCareer = 0;

    void DrivenCareer(benchmark::State& state)
    {
        StartEngineWithGame();
        for (auto _ : state)
            s_WeeksPerCareer = PlayOnce(true, false).weeks;
        state.counters["game_weeks"] = s_WeeksPerCareer;
    }

    void UndrivenCareer(benchmark::State& state)
    {
        StartEngineWithGame();
        for (auto _ : state)
            benchmark::DoNotOptimize(PlayOnce(false, false).weeks);
    }
}

BENCHMARK(DrivenCareer)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(UndrivenCareer)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("DrivenCareer", "UndrivenCareer", "(per three-year career)");
        const double seconds = reporter.Seconds("DrivenCareer");
        if (seconds > 0 && s_WeeksPerCareer > 0)
        {
            const double rate = s_WeeksPerCareer / seconds;
            std::printf("headless career game weeks per second: %.0f (goal: %.0f, %s; a 30-year career in %.3f s)\n", rate, kGoalWeeksPerSecond,
                        rate >= kGoalWeeksPerSecond ? "met" : "not met", 30 * 48 / rate);
            if (rate < kGoalWeeksPerSecond)
            {
                s_StepSeconds.clear();
                PlayOnce(true, true);
                std::vector<std::pair<std::string, double>> steps(s_StepSeconds.begin(), s_StepSeconds.end());
                std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
                std::printf("the most expensive game steps of one career:\n");
                for (size_t i = 0; i < steps.size() && i < 5; ++i)
                    std::printf("  %-40s %.3f ms\n", steps[i].first.c_str(), steps[i].second * 1000.0);
            }
        }
    });
}
