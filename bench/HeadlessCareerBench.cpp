// A headless career as the user runs it: the player program itself,
// `vezoz-player -batchmode -nographics -drive`, plays the shipped game for 30
// game years on the data the builder made, seeds 1 to 3, each run as its own
// process. The headline is its game weeks per second net of the start-up
// (measured beside it in the same run, `-drive-startup` quitting once the
// game is up) against the goal of 6,000, and whole (start-up included, the
// run from launch to exit) against the goal of 5,000.
//
// With VZ_REFERENCE_PLAYER naming another build's player (an earlier
// commit's, say), each career is played by it too, right after this one's
// under the same load, and the two are printed with their ratio, whole and
// net of start-up (each player's start-up timed beside the careers, the two
// in turn): the machine's own speed moves both alike, the ratio stays.
//
// Diagnostic rows, labelled as such and judged against no goal: the same
// careers in an in-process harness that only calls the director's frame
// after fixed 0.5 s steps of the stepped clock (no player loop, no
// behaviours, no views), with the share of each step of a career timed
// inside one run through the game's step-timing seam; and the seeded
// three-year career on the driver's small fixture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"
#include "game/GameAssembly.h"
#include "game/flow/DirectorClock.h"
#include "game/foundation/core/StepTiming.h"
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
    // The goals of the player's career: net of its start-up, and whole.
    constexpr double kGoalWeeksPerSecond = 6000;
    constexpr double kGoalWholeWeeksPerSecond = 5000;
    constexpr double kWeeksPerYear = 48;
    constexpr int32_t kPlayerSeeds = 3;
    constexpr int32_t kYears = 3;
    constexpr int32_t kShippedYears = 30;

    using Clock = std::chrono::steady_clock;

    // The cost of each step over a career, by name: its whole time and the
    // part no step timed inside it took.
    struct StepCost
    {
        double seconds = 0;
        double ownSeconds = 0;
    };
    std::map<std::string, StepCost> s_StepSeconds;

    void AddStep(const char* step, int64_t totalNs, int64_t ownNs)
    {
        StepCost& cost = s_StepSeconds[step];
        cost.seconds += static_cast<double>(totalNs) * 1e-9;
        cost.ownSeconds += static_cast<double>(ownNs) * 1e-9;
    }

    // The frame outside the director's tickers, the driver's decisions
    // (the benchmark's, not the game's) and each ticker under its class name.
    constexpr const char* kDecisionsStep = "driver decisions (the benchmark's)";
    constexpr const char* kFrameStep = "director frame";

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
            Game::StepTiming::Scope step(name.c_str());
            inner->Tick(ms);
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

    void TimeTickers(DriverTest::CareerWorld& world)
    {
        for (int32_t i = 0; i < world.director->Clock().Tickers->Count(); ++i)
        {
            auto timed = mrt::New<TimedTicker>();
            timed->inner = (*world.director->Clock().Tickers)[i];
            timed->name = std::string("ticker ") + dynamic_cast<mrt::Object*>(timed->inner.Get())->GetClass()->Name();
            (*world.director->Clock().Tickers)[i] = timed;
        }
    }

    void PlayFrame(driver::HeadlessDriver& drive, DriverTest::CareerWorld& world)
    {
        {
            Game::StepTiming::Scope step(kDecisionsStep);
            drive.Decide();
        }
        Game::StepTiming::Scope step(kFrameStep);
        appshell::StepClock(0.5);
        world.director->UpdateTimeFromProcessClock();
    }

    // One career on the fixture: a fresh world, the driver deciding, frames until the length.
    Played PlayOnce()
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
        const double endWeek = kYears * kWeeksPerYear;
        while (world.director->Company->week < endWeek && !drive.IsFinished())
            PlayFrame(drive, world);
        Played p;
        p.weeks = world.director->Company->week;
        drive.Detach();
        return p;
    }

    std::string ShippedContent() { return std::string(VZ_SOURCE_DIR) + "/data/game"; }

    struct ShippedPlay
    {
        double weeks = 0;
        double seconds = 0;
    };

    // A career of the shipped game as the player's driver plays it; only the
    // frames are timed (the world is built before and torn down after).
    ShippedPlay PlayShipped(int32_t seed, int32_t years, bool timeSteps)
    {
        driver::DriverOptions options;
        options.seed = seed;
        options.years = years;
        appshell::UseSteppedClock();
        driver::ReadGameTimeFromProcessClock(true);
        driver::SeedRandomSources(options.seed);
        ShippedPlay played;
        {
            DriverTest::CareerWorld world(nullptr, ShippedContent());
            driver::HeadlessDriver drive(options);
            drive.Attach(world.director);
            world.director->StartClock();
            if (timeSteps)
                TimeTickers(world);
            const int64_t limit = static_cast<int64_t>(years) * 48 * 8 * 2 + 1000;
            const auto begin = Clock::now();
            if (timeSteps)
                Game::StepTiming::Install(&AddStep);
            for (int64_t frames = 0; !drive.IsFinished() && frames < limit; ++frames)
                PlayFrame(drive, world);
            Game::StepTiming::Install(nullptr);
            played.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
            played.weeks = world.director->Company ? world.director->Company->week : 0;
            drive.Detach();
        }
        driver::ReadGameTimeFromProcessClock(false);
        return played;
    }

    std::map<int64_t, ShippedPlay> s_Shipped;

    void InProcessCareer(benchmark::State& state)
    {
        StartEngineWithGame();
        const int32_t seed = static_cast<int32_t>(state.range(0));
        for (auto _ : state)
        {
            const ShippedPlay p = PlayShipped(seed, kShippedYears, false);
            state.SetIterationTime(p.seconds);
            s_Shipped[seed] = p;
        }
        state.counters["game_weeks"] = s_Shipped[seed].weeks;
        state.counters["weeks_per_s"] = s_Shipped[seed].seconds > 0 ? s_Shipped[seed].weeks / s_Shipped[seed].seconds : 0;
    }

    double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    std::vector<std::string> PlayerArguments()
    {
        return {VZ_PLAYER_PATH, "-batchmode", "-nographics", "-drive"};
    }

    // The player up to the game being ready and out again.
    std::vector<std::string> StartupArguments()
    {
        std::vector<std::string> arguments = PlayerArguments();
        arguments.push_back("-drive-startup");
        return arguments;
    }

    // The player the careers are compared with; empty when none is named.
    std::string ReferencePlayer()
    {
        const char* path = std::getenv("VZ_REFERENCE_PLAYER");
        return path != nullptr ? std::string(path) : std::string();
    }

    // The player up to the game being ready, the part of a player career that
    // is no career: the whole run, launch to exit, since each career's run
    // ends with the same shut-down.
    void PlayerStartup(benchmark::State& state)
    {
        const std::vector<std::string> arguments = StartupArguments();
        for (auto _ : state)
            if (!RunProgram(arguments))
            {
                state.SkipWithError("the player did not start (is the player data built?)");
                return;
            }
    }

    // The player's own career on the builder's data, start-up included; the
    // game years it played are read from its summary.
    struct PlayerPlay
    {
        double weeks = 0;
        double seconds = 0;
    };
    std::map<int64_t, PlayerPlay> s_Player;
    std::map<int64_t, PlayerPlay> s_ReferencePlayer;
    // Beside each seed's two careers, the two players' start-ups (median of
    // kPairedStartups each, in turn): {this player's, the reference's}.
    constexpr int kPairedStartups = 3;
    std::map<int64_t, std::pair<double, double>> s_PairedStartup;


    double YearsPlayed(const std::string& summary)
    {
        const char* key = "game years played: ";
        const size_t at = summary.find(key);
        return at == std::string::npos ? 0 : std::atof(summary.c_str() + at + std::strlen(key));
    }

    // One career of the program the arguments name: the weeks it played and
    // its wall time; no weeks when it failed.
    PlayerPlay PlayCareer(const std::vector<std::string>& arguments)
    {
        const auto begin = Clock::now();
        const ProgramRun run = RunProgramKeeping(arguments, true);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        return run.ok ? PlayerPlay{YearsPlayed(run.output) * kWeeksPerYear, seconds} : PlayerPlay{0, seconds};
    }

    void PlayerCareer(benchmark::State& state)
    {
        std::vector<std::string> arguments = PlayerArguments();
        for (const char* a : {"-drive-seed", "", "-drive-years", ""})
            arguments.push_back(a);
        const int64_t seed = state.range(0);
        arguments[5] = std::to_string(seed);
        arguments[7] = std::to_string(kShippedYears);
        const std::string reference = ReferencePlayer();
        for (auto _ : state)
        {
            const PlayerPlay play = PlayCareer(arguments);
            state.SetIterationTime(play.seconds);
            if (play.weeks <= 0)
            {
                state.SkipWithError("the player's career did not end with status 0");
                return;
            }
            s_Player[seed] = play;
            if (!reference.empty())
            {
                std::vector<std::string> theirs = arguments;
                theirs[0] = reference;
                s_ReferencePlayer[seed] = PlayCareer(theirs);
                const std::vector<std::string> startup = StartupArguments();
                std::vector<std::string> theirStartup = startup;
                theirStartup[0] = reference;
                std::vector<double> mine;
                std::vector<double> others;
                for (int k = 0; k < kPairedStartups; ++k)
                {
                    const ProgramRun a = RunProgramKeeping(startup, false);
                    const ProgramRun b = RunProgramKeeping(theirStartup, false);
                    if (!a.ok || !b.ok)
                        break;
                    mine.push_back(a.wholeMs / 1000.0);
                    others.push_back(b.wholeMs / 1000.0);
                }
                // A start-up that failed leaves the seed without a net ratio.
                if (mine.size() == kPairedStartups)
                    s_PairedStartup[seed] = {Median(mine), Median(others)};
            }
        }
        state.counters["game_weeks"] = s_Player[seed].weeks;
    }

    // Every step by its own time (the time no step timed inside it took),
    // with its whole time beside it; the driver's decisions apart, since
    // they are the benchmark's and not the game's weekly work.
    void PrintSteps(double total)
    {
        std::vector<std::pair<std::string, StepCost>> steps(s_StepSeconds.begin(), s_StepSeconds.end());
        std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.second.ownSeconds > b.second.ownSeconds; });
        const auto share = [total](double seconds) { return total > 0 ? 100.0 * seconds / total : 0.0; };
        double game = 0;
        double largest = 0;
        std::string largestName;
        std::printf("  %-48s %10s %6s %10s %6s\n", "step", "own ms", "own", "whole ms", "whole");
        for (const auto& [name, cost] : steps)
        {
            if (name == kDecisionsStep)
                continue;
            game += cost.ownSeconds;
            if (cost.ownSeconds > largest)
            {
                largest = cost.ownSeconds;
                largestName = name;
            }
            std::printf("  %-48s %10.3f %5.1f%% %10.3f %5.1f%%\n", name.c_str(), cost.ownSeconds * 1000.0, share(cost.ownSeconds),
                        cost.seconds * 1000.0, share(cost.seconds));
        }
        const StepCost decisions = s_StepSeconds[kDecisionsStep];
        std::printf("  the game's weekly work: %.3f ms (%.1f%%); apart from it, %s: %.3f ms (%.1f%%)\n", game * 1000.0, share(game),
                    kDecisionsStep, decisions.seconds * 1000.0, share(decisions.seconds));
        std::printf("  largest step of the harness's weekly work: %s, %.1f%% of its career (the weekly work's own goal, judged on the "
                    "harness and not on the player: no step above 15%%, %s)\n",
                    largestName.c_str(), share(largest), share(largest) <= 15.0 ? "met" : "not met");
    }

    double s_WeeksPerCareer = 0;

    void DrivenCareer(benchmark::State& state)
    {
        StartEngineWithGame();
        for (auto _ : state)
            s_WeeksPerCareer = PlayOnce().weeks;
        state.counters["game_weeks"] = s_WeeksPerCareer;
    }
}

BENCHMARK(PlayerStartup)->Iterations(5)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerCareer)->DenseRange(1, kPlayerSeeds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InProcessCareer)->DenseRange(1, kPlayerSeeds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DrivenCareer)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double startup = reporter.Seconds("PlayerStartup");
        if (!s_Player.empty())
        {
            std::vector<double> net;
            std::vector<double> whole;
            std::printf("the player's %d-year careers (vezoz-player -batchmode -nographics -drive, each its own process; start-up %.1f ms, "
                        "median beside them):\n",
                        kShippedYears, startup * 1000.0);
            for (const auto& [seed, p] : s_Player)
            {
                if (p.seconds <= 0)
                    continue;
                whole.push_back(p.weeks / p.seconds);
                const double playing = p.seconds - startup;
                const double netRate = startup > 0 && playing > 0 ? p.weeks / playing : 0;
                if (netRate > 0)
                    net.push_back(netRate);
                std::printf("  seed %lld: %.0f weeks in %.1f ms, %.0f weeks/s whole, %.0f weeks/s net of start-up", static_cast<long long>(seed),
                            p.weeks, p.seconds * 1000.0, p.weeks / p.seconds, netRate);
                // The harness's figure of the same seed beside it, so that the
                // two are never read apart.
                const auto harness = s_Shipped.find(seed);
                if (harness != s_Shipped.end() && harness->second.seconds > 0)
                    std::printf("; the in-process harness (diagnostic, no player loop) %.0f weeks/s", harness->second.weeks / harness->second.seconds);
                std::printf("\n");
            }
            if (!net.empty())
                std::printf("the player's career, net of start-up: median %.0f weeks/s (%.0f to %.0f) (goal: %.0f weeks/s, %s)\n", Median(net),
                            *std::min_element(net.begin(), net.end()), *std::max_element(net.begin(), net.end()), kGoalWeeksPerSecond,
                            Median(net) >= kGoalWeeksPerSecond ? "met" : "not met");
            if (!whole.empty())
                std::printf("the player's career, whole (start-up included): median %.0f weeks/s (%.0f to %.0f) (goal: %.0f weeks/s, %s)\n",
                            Median(whole), *std::min_element(whole.begin(), whole.end()), *std::max_element(whole.begin(), whole.end()),
                            kGoalWholeWeeksPerSecond, Median(whole) >= kGoalWholeWeeksPerSecond ? "met" : "not met");
        }
        if (!s_ReferencePlayer.empty())
        {
            std::vector<double> ratios;
            std::vector<double> netRatios;
            std::printf("the reference player (%s), each career right after this player's:\n", ReferencePlayer().c_str());
            for (const auto& [seed, theirs] : s_ReferencePlayer)
            {
                const PlayerPlay ours = s_Player[seed];
                if (theirs.weeks <= 0 || theirs.seconds <= 0 || ours.seconds <= 0)
                {
                    std::printf("  seed %lld: the reference's career did not end with status 0\n", static_cast<long long>(seed));
                    continue;
                }
                const double ratio = (ours.weeks / ours.seconds) / (theirs.weeks / theirs.seconds);
                ratios.push_back(ratio);
                std::printf("  seed %lld: %.0f weeks in %.1f ms, %.0f weeks/s whole; this player %.0f weeks/s, %.2fx the reference%s\n",
                            static_cast<long long>(seed), theirs.weeks, theirs.seconds * 1000.0, theirs.weeks / theirs.seconds,
                            ours.weeks / ours.seconds, ratio, theirs.weeks == ours.weeks ? "" : " (the careers differ in length)");
                const auto startups = s_PairedStartup.find(seed);
                if (startups == s_PairedStartup.end())
                {
                    std::printf("    a start-up of either player did not end with status 0: no net ratio\n");
                    continue;
                }
                const auto [myStartup, theirStartup] = startups->second;
                const double myPlaying = ours.seconds - myStartup;
                const double theirPlaying = theirs.seconds - theirStartup;
                if (myStartup <= 0 || theirStartup <= 0 || myPlaying <= 0 || theirPlaying <= 0)
                    continue;
                const double netRatio = (ours.weeks / myPlaying) / (theirs.weeks / theirPlaying);
                netRatios.push_back(netRatio);
                std::printf("    start-ups beside them %.1f ms (the reference %.1f ms); net of them %.0f weeks/s against the reference's %.0f, "
                            "%.2fx\n",
                            myStartup * 1000.0, theirStartup * 1000.0, ours.weeks / myPlaying, theirs.weeks / theirPlaying, netRatio);
            }
            if (!ratios.empty())
                std::printf("this player against the reference, whole careers: median %.2fx\n", Median(ratios));
            if (!netRatios.empty())
                std::printf("this player against the reference, careers net of start-up: median %.2fx\n", Median(netRatios));
        }
        if (!s_Shipped.empty())
        {
            std::vector<double> rates;
            for (const auto& [seed, p] : s_Shipped)
                if (p.seconds > 0)
                {
                    rates.push_back(p.weeks / p.seconds);
                    std::printf("diagnostic, in-process harness (the director's frame after fixed 0.5 s steps; no player loop, behaviours or "
                                "views), seed %lld: %.0f weeks in %.1f ms, %.0f weeks/s\n",
                                static_cast<long long>(seed), p.weeks, p.seconds * 1000.0, p.weeks / p.seconds);
                }
            if (!rates.empty())
                std::printf("diagnostic, in-process harness: median %.0f weeks/s (not the player's figure; no goal)\n", Median(rates));
            s_StepSeconds.clear();
            const ShippedPlay timed = PlayShipped(1, kShippedYears, true);
            std::printf("diagnostic, the most expensive steps of the in-process career of seed 1 (timed inside the run, share of %.1f ms):\n",
                        timed.seconds * 1000.0);
            PrintSteps(timed.seconds);
        }
        const double seconds = reporter.Seconds("DrivenCareer");
        if (seconds > 0 && s_WeeksPerCareer > 0)
            std::printf("diagnostic, the three-year career on the driver's fixture, in process: %.0f weeks/s (no goal)\n",
                        s_WeeksPerCareer / seconds);
    });
}
