// The player's own frame with the game's screens up: `vezoz-player -offscreen`
// (EGL surfaceless on Mesa's software rasteriser, the 1280 x 720 player
// screen) continues a seeded career the headless driver saved and opens a
// screen through the screen script's taps, then times frames on the machine's
// clock (the script's `measure` step). Three screens: the main screen with
// the office's command menu open (the week-28 save), the main menu over it
// (the same save), and the first game's release report during its count-up
// (the save made with that report open). The reference of each is the same
// frame with every UI canvas switched off (the script's `canvases off`): the
// office scene alone, the frame a player would have without the game's
// screens. Prints ms per frame and the ratios; the goal is each screen within
// 2 times its office-only frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"

namespace
{
    constexpr int kFrames = 60;
    constexpr double kGoalRatio = 2.0;

    namespace fs = std::filesystem;

    const fs::path& Scratch()
    {
        static const fs::path s_Scratch = fs::temp_directory_path() / ("game-ui-frame-bench-" + std::to_string(getpid()));
        return s_Scratch;
    }

    // The driver's seeded career saved at the moment into its own folder
    // (made once); empty when the driver failed.
    std::string DrivenSave(const std::string& moment)
    {
        const fs::path folder = Scratch() / ("saved-" + moment);
        if (fs::exists(folder / "done"))
            return folder.string();
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::vector<std::string> arguments = {VZ_PLAYER_PATH,   "-batchmode", "-nographics", "-drive",       "-drive-seed", "1",
                                                    "-drive-stop-at", moment,       "-drive-save-slot", "1", "-drive-data", folder.string()};
        if (!RunProgram(arguments))
            return {};
        std::ofstream(folder / "done") << "1";
        return folder.string();
    }

    struct Screen
    {
        const char* moment;
        // The steps from the start screen to the screen, then the frames timed.
        const char* steps;
    };

    const char* const kContinue = "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                  "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                  "wait frames 60\n";

    const Screen kCommandMenu = {"28", "tap @640,360\n"
                                       "wait active \"Main Canvas/Main Screen/Command Menu/Command Layout/Command08\" 60\n"
                                       "wait frames 20\n"};
    const Screen kMainMenu = {"28", "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                    "wait active \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/SaveButton\" 60\n"
                                    "wait frames 20\n"};
    // The count-up runs for some seconds of the report; the frames are timed
    // from its first frames on.
    const Screen kReleaseReport = {"ReleaseState", "wait active \"Release Canvas/Release Report/Card/Slide\" 300\n"};

    // The milliseconds of one frame the script measured, -1 on a failure.
    double PlayScreen(const Screen& screen, bool officeOnly, std::string& why)
    {
        const std::string saved = DrivenSave(screen.moment);
        if (saved.empty())
        {
            why = "the driver saved no career at " + std::string(screen.moment) + " (is the player data built?)";
            return -1;
        }
        const fs::path run = Scratch() / "run";
        fs::remove_all(run);
        fs::copy(saved, run, fs::copy_options::recursive);
        const fs::path script = Scratch() / "screen.script";
        std::ofstream(script) << kContinue << screen.steps << (officeOnly ? "canvases off\nwait frames 2\n" : "")
                              << "measure " << kFrames << "\n";
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const std::vector<std::string> arguments = {VZ_PLAYER_PATH, "-offscreen", "-screen-script", script.string(), "-screen-seed", "1",
                                                    "-screen-data", run.string()};
        const ProgramRun played = RunProgramKeeping(arguments, true);
        const char* key = "frames in ";
        const size_t at = played.output.find(" measured ");
        if (!played.ok || at == std::string::npos)
        {
            why = "the player did not reach the screen or measure it";
            return -1;
        }
        const size_t per = played.output.find(", ", played.output.find(key, at));
        return per == std::string::npos ? -1 : std::strtod(played.output.c_str() + per + 2, nullptr);
    }

    void RunScreen(benchmark::State& state, const Screen& screen, bool officeOnly)
    {
        for (auto _ : state)
        {
            std::string why;
            const double ms = PlayScreen(screen, officeOnly, why);
            if (ms <= 0)
            {
                state.SkipWithError(why.c_str());
                return;
            }
            state.SetIterationTime(ms / 1000.0);
        }
    }

    void CommandMenuFrame(benchmark::State& state) { RunScreen(state, kCommandMenu, false); }
    void CommandMenuOfficeOnly(benchmark::State& state) { RunScreen(state, kCommandMenu, true); }
    void MainMenuFrame(benchmark::State& state) { RunScreen(state, kMainMenu, false); }
    void MainMenuOfficeOnly(benchmark::State& state) { RunScreen(state, kMainMenu, true); }
    void ReleaseReportFrame(benchmark::State& state) { RunScreen(state, kReleaseReport, false); }
    void ReleaseReportOfficeOnly(benchmark::State& state) { RunScreen(state, kReleaseReport, true); }
}

BENCHMARK(CommandMenuFrame)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CommandMenuOfficeOnly)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MainMenuFrame)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MainMenuOfficeOnly)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseReportFrame)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseReportOfficeOnly)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const struct
        {
            const char* screen;
            const char* office;
            const char* label;
        } pairs[] = {{"CommandMenuFrame", "CommandMenuOfficeOnly", "the main screen with the command menu open"},
                     {"MainMenuFrame", "MainMenuOfficeOnly", "the main menu"},
                     {"ReleaseReportFrame", "ReleaseReportOfficeOnly", "the release report during its count-up"}};
        for (const auto& pair : pairs)
        {
            const double ms = reporter.Seconds(pair.screen) * 1000.0;
            const double office = reporter.Seconds(pair.office) * 1000.0;
            if (ms <= 0 || office <= 0)
                continue;
            reporter.PrintRatio(pair.screen, pair.office, "(the screen's frame against the office scene's alone)");
            std::printf("%s: %.1f ms a frame, the office alone %.1f ms (goal: within %.0f times, %s)\n", pair.label, ms, office, kGoalRatio,
                        ms <= kGoalRatio * office ? "met" : "not met");
        }
    });
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return status;
}
