// A saved game loaded again and again over the running game in one process:
// each load must free the game it replaces, so the peak resident memory
// after 50 loads stays within 10% of the peak after 2. The save is made first
// by a seeded one-year career on the shipped content; the two runs share the
// process, the 2-load run first, so the ratio of the peaks is the growth
// that 48 more loads bring.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/BenchMain.h"
#include "testing/GameProgramEngine.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

namespace
{
    constexpr double kGoalPeakRatio = 1.10;

    const std::string& ShippedContent()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    long PeakResidentKb()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // The slot of a seeded career's save after one game year.
    const mrt::Ref<Game::MemorySaveStore>& SeededSave()
    {
        static const mrt::Ref<Game::MemorySaveStore>* s_Saves = [] {
            auto* saves = new mrt::Ref<Game::MemorySaveStore>(mrt::New<Game::MemorySaveStore>());
            driver::DriverOptions options;
            options.seed = 1;
            // One year more than the save, so that the career is still on when the save falls due.
            options.years = 2;
            options.saveAtYears = 1;
            DriverTest::PlayCareer(options, *saves, ShippedContent());
            if (!(*saves)->slots.count(options.saveSlot))
            {
                std::fprintf(stderr, "SavedGameReloadBench: the seeded career saved nothing\n");
                std::exit(1);
            }
            return saves;
        }();
        return *s_Saves;
    }

    std::map<int, long> s_PeakKb;

    void ReloadSavedGame(benchmark::State& state)
    {
        GameProgram::StartEngineWithGame();
        const int loads = static_cast<int>(state.range(0));
        const mrt::Ref<Game::MemorySaveStore>& saves = SeededSave();
        for (auto _ : state)
        {
            driver::DriverOptions options;
            options.years = 1;
            options.loadSlot = "driver";
            int frame = 0;
            bool failed = false;
            DriverTest::PlayCareer(
                options, saves,
                [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
                    // One frame of play between loads, as a player who loads a save from the running game.
                    if (frame++ < loads - 1)
                    {
                        bool loaded = false;
                        world.director->LoadGame(mrt::Str("driver"), [&loaded] { loaded = true; }, {}, true);
                        failed = failed || !loaded;
                    }
                    return frame >= loads;
                },
                ShippedContent());
            if (failed)
                state.SkipWithError("the saved game did not load");
        }
        s_PeakKb[loads] = PeakResidentKb();
        state.counters["peak_resident_kb"] = static_cast<double>(s_PeakKb[loads]);
    }
}

// Two first: the peak only grows within a process.
BENCHMARK(ReloadSavedGame)->Arg(2)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter&) {
        if (!s_PeakKb.count(2) || !s_PeakKb.count(50))
            return;
        const double ratio = static_cast<double>(s_PeakKb[50]) / static_cast<double>(s_PeakKb[2]);
        std::printf("peak resident memory after 50 loads / after 2 loads: %.3f (goal: at most %.2f, %s)\n", ratio, kGoalPeakRatio,
                    ratio <= kGoalPeakRatio ? "met" : "not met");
    });
}
