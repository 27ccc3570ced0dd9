// The headless player's figures beside their floors, in processor time (user
// and system, every thread's), which a machine busy with other work disturbs
// far less than the wall clock:
//
// - The career: the player's seeded 30-year career (`vezoz-player -batchmode
//   -nographics -drive -drive-seed 1 -drive-years 30`) net of its start-up
//   (`-drive-startup`, measured beside it), in game weeks per second of
//   processor time. Its floor is what the engine's frames and the saves cost
//   alone, measured in this process: as many player-loop frames of the
//   engine started as the player starts it, over an empty scene, as the
//   career ran, with its clock stepped evenly over the game time the career
//   played, so that the frames run as many fixed steps as the career's (the
//   run's log names the frames, the fixed steps and the game time), and the bytes
//   of every save it made (each "saved slot" line of its log: the slot's
//   final record and its metadata file, written to temporary files, flushed
//   to the disk and renamed over the last, together, as a save does).
// - The start-up: the player's `-drive-startup` (the data loaded, the first
//   scene's objects made, the game up), by the processor time the player
//   reads when the game is up, and its peak resident memory. Its
//   floor is the same program ending in main at once (a driver switch it
//   refuses): the loader, the libraries' relocations and their static
//   initialisers, which every start pays before any work of its own.
//
// Each figure is the median of three runs and is printed with its floor and
// the ratio between them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Input/TimeManager.h"
#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"
#include "testing/GameProgramEngine.h"

namespace
{
    namespace fs = std::filesystem;

    constexpr double kWeeksPerYear = 48;
    constexpr int kYears = 30;
    constexpr double kGoalWeeksPerSecond = 4500;
    constexpr double kGoalStartupMs = 80;
    constexpr double kGoalPeakMiB = 48;

    double CpuMilliseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }

    const fs::path& Scratch()
    {
        static const fs::path s_Scratch = fs::temp_directory_path() / ("headless-floors-bench-" + std::to_string(getpid()));
        return s_Scratch;
    }

    std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What one career run left: its processor time, its weeks, and what its
    // log says it did.
    struct Career
    {
        double cpuMs = 0;
        double weeks = 0;
        long frames = 0;
        // The fixed steps of the engine's clock it ran, and the game time
        // they stood for.
        long fixedSteps = 0;
        double gameSeconds = 0;
        // The slots it saved, in order, and the folder holding their files.
        std::vector<std::string> saves;
        fs::path saveFolder;
    };

    std::vector<Career> s_Careers;
    // The fixed steps the floor's last run of the career's frames took.
    long s_FloorFixedSteps = 0;
    std::vector<double> s_StartupMs;
    // The player's own reading of its processor time once the game is up
    // (without the shut-down the process goes on to).
    std::vector<double> s_UpMs;
    long s_StartupPeakKiB = 0;

    Career PlayCareer(int run)
    {
        Career career;
        const fs::path data = Scratch() / ("career" + std::to_string(run));
        fs::remove_all(data);
        const ProgramRun played = RunProgramKeeping({VZ_PLAYER_PATH, "-batchmode", "-nographics", "-drive", "-drive-seed", "1", "-drive-years",
                                                     std::to_string(kYears), "-drive-data", data.string()},
                                                    true);
        const char* key = "game years played: ";
        const size_t at = played.output.find(key);
        if (!played.ok || at == std::string::npos)
            return career;
        career.cpuMs = played.cpuMs;
        career.weeks = std::atof(played.output.c_str() + at + std::strlen(key)) * kWeeksPerYear;
        std::istringstream log(ReadFile(data / "player.log"));
        for (std::string line; std::getline(log, line);)
        {
            const char* frames = "the driven run played ";
            const char* saved = "saved slot ";
            if (line.rfind(frames, 0) == 0)
            {
                career.frames = std::atol(line.c_str() + std::strlen(frames));
                const char* steps = " player frames, ";
                const char* game = " fixed steps (";
                if (const size_t at = line.find(steps); at != std::string::npos)
                    career.fixedSteps = std::atol(line.c_str() + at + std::strlen(steps));
                if (const size_t at = line.find(game); at != std::string::npos)
                    career.gameSeconds = std::atof(line.c_str() + at + std::strlen(game));
            }
            else if (const size_t s = line.find(saved); s != std::string::npos && line.find(' ', s + std::strlen(saved)) == std::string::npos)
                career.saves.push_back(line.substr(s + std::strlen(saved)));
        }
        for (const auto& entry : fs::recursive_directory_iterator(data))
            if (entry.path().filename() == "settings.txt")
                career.saveFolder = entry.path().parent_path();
        return career;
    }

    void PlayerCareer(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const Career career = PlayCareer(int(s_Careers.size()));
            if (career.weeks <= 0 || career.frames <= 0 || career.gameSeconds <= 0)
            {
                state.SkipWithError("the player's career did not end with status 0 or its log names no frames or game time (is the player data built?)");
                return;
            }
            state.SetIterationTime(career.cpuMs / 1000.0);
            s_Careers.push_back(career);
        }
    }

    void PlayerStartup(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const ProgramRun run = RunProgramKeeping({VZ_PLAYER_PATH, "-batchmode", "-nographics", "-drive", "-drive-startup"}, true);
            if (!run.ok)
            {
                state.SkipWithError("the player did not start (is the player data built?)");
                return;
            }
            const char* key = "peak memory by the end of the first frame: ";
            if (const size_t at = run.output.find(key); at != std::string::npos)
                s_StartupPeakKiB = std::max(s_StartupPeakKiB, std::strtol(run.output.c_str() + at + std::strlen(key), nullptr, 10));
            const char* up = "processor time until then: ";
            if (const size_t at = run.output.find(up); at != std::string::npos)
                s_UpMs.push_back(std::atof(run.output.c_str() + at + std::strlen(up)));
            s_StartupMs.push_back(run.cpuMs);
            state.SetIterationTime(run.cpuMs / 1000.0);
        }
    }

    // The player refusing a driver switch in main, before the engine starts.
    void LoaderFloor(benchmark::State& state)
    {
        for (auto _ : state)
        {
            const ProgramRun run = RunProgramKeeping({VZ_PLAYER_PATH, "-drive", "-drive-years", "none"}, false);
            state.SetIterationTime(run.cpuMs / 1000.0);
        }
    }

    const Career* MedianCareer()
    {
        if (s_Careers.empty())
            return nullptr;
        std::vector<const Career*> sorted;
        for (const Career& c : s_Careers)
            sorted.push_back(&c);
        std::sort(sorted.begin(), sorted.end(), [](const Career* a, const Career* b) { return a->cpuMs < b->cpuMs; });
        return sorted[sorted.size() / 2];
    }

    void EngineFramesFloor(benchmark::State& state)
    {
        const Career* career = MedianCareer();
        if (career == nullptr)
        {
            state.SkipWithError("no career to take the frame count from");
            return;
        }
        static bool s_Up = false;
        if (!s_Up)
        {
            s_Up = true;
            // The engine as the player starts it, with its managed assemblies,
            // over an empty scene.
            StartProgramEngine(GameProgram::EngineOptions());
            if (GetTimeManagerPtr() == nullptr)
                CreateTimeManager();
            appshell::UseSteppedClock();
        }
        // The career's game time spread evenly over its frames: as many fixed
        // steps as it ran (its frames are shorter than the engine's longest
        // step, which would cut a longer one short).
        const double frameSeconds = career->gameSeconds / double(career->frames);
        TimeManager& time = GetTimeManager();
        long steps = 0;
        for (auto _ : state)
        {
            const double fixedStart = time.GetFixedTime();
            const double start = CpuMilliseconds();
            for (long i = 0; i < career->frames; ++i)
            {
                appshell::StepClock(frameSeconds);
                PlayerLoop();
            }
            state.SetIterationTime((CpuMilliseconds() - start) / 1000.0);
            steps = std::lround((time.GetFixedTime() - fixedStart) / time.GetFixedDeltaTime());
        }
        s_FloorFixedSteps = steps;
        state.counters["frames"] = double(career->frames);
        state.counters["fixed_steps"] = double(steps);
    }

    // As a save puts its files in place: the bytes of each to a temporary
    // file beside it, its transfer to the disk started, then each flushed
    // to the disk (the player's saves are, and the disk's share of that work
    // is charged to the process that asks for it) and renamed over the last.
    bool WriteReplacing(const std::vector<std::pair<fs::path, const std::string*>>& files)
    {
        std::vector<int> open;
        bool ok = true;
        for (const auto& [path, bytes] : files)
        {
            const int fd = ::open((path.string() + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ok = ok && fd >= 0 && ::write(fd, bytes->data(), bytes->size()) == ssize_t(bytes->size());
            if (fd >= 0)
            {
                (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                open.push_back(fd);
            }
        }
        for (const int fd : open)
            ok = ::fsync(fd) == 0 && ::close(fd) == 0 && ok;
        for (const auto& [path, bytes] : files)
            ok = ok && std::rename((path.string() + ".tmp").c_str(), path.c_str()) == 0;
        return ok;
    }

    void SavesFloor(benchmark::State& state)
    {
        const Career* career = MedianCareer();
        if (career == nullptr || career->saveFolder.empty())
        {
            state.SkipWithError("no career's saves to write");
            return;
        }
        // Each saved slot's final record and metadata, read once.
        struct Save
        {
            std::string record, metadata;
            std::string name;
        };
        std::vector<Save> saves;
        for (const std::string& slot : career->saves)
            saves.push_back({ReadFile(career->saveFolder / ("slot_" + slot + ".txt")), ReadFile(career->saveFolder / (slot + ".txt")), slot});
        const fs::path out = Scratch() / "saves";
        fs::create_directories(out);
        for (auto _ : state)
        {
            const double start = CpuMilliseconds();
            for (const Save& save : saves)
                if (!WriteReplacing({{out / ("slot_" + save.name + ".txt"), &save.record}, {out / (save.name + ".txt"), &save.metadata}}))
                {
                    state.SkipWithError("a save could not be written");
                    return;
                }
            state.SetIterationTime((CpuMilliseconds() - start) / 1000.0);
        }
        state.counters["saves"] = double(saves.size());
    }

    double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
}

BENCHMARK(PlayerStartup)->Iterations(5)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoaderFloor)->Iterations(5)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerCareer)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EngineFramesFloor)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SavesFloor)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double startup = Median(s_StartupMs);
        const double up = Median(s_UpMs);
        const double loader = reporter.Seconds("LoaderFloor") * 1000.0;
        if (startup > 0)
        {
            std::printf("start-up to the game being up: %.1f ms of CPU (goal: under %.0f ms, %s); its floor, the loader and static initialisers: "
                        "%.1f ms; %.2fx the floor\n",
                        up, kGoalStartupMs, up > 0 && up < kGoalStartupMs ? "met" : "not met", loader, loader > 0 ? up / loader : 0.0);
            std::printf("the whole -drive-startup run, its shut-down included: %.1f ms of CPU\n", startup);
            std::printf("start-up peak memory by the end of the first frame: %.1f MiB (goal: under %.0f MiB, %s)\n", s_StartupPeakKiB / 1024.0,
                        kGoalPeakMiB, s_StartupPeakKiB / 1024.0 < kGoalPeakMiB ? "met" : "not met");
        }
        const Career* career = MedianCareer();
        const double frames = reporter.Seconds("EngineFramesFloor") * 1000.0;
        const double saves = reporter.Seconds("SavesFloor") * 1000.0;
        if (career != nullptr && startup > 0)
        {
            const double net = career->cpuMs - startup;
            const double floor = frames + saves;
            const double rate = net > 0 ? career->weeks / (net / 1000.0) : 0;
            std::printf("the career (seed 1, %d years, %.0f weeks, %ld frames, %ld fixed steps, %zu saves) net of start-up: %.1f ms of CPU, %.0f "
                        "weeks/s (goal: at least %.0f, %s)\n",
                        kYears, career->weeks, career->frames, career->fixedSteps, career->saves.size(), net, rate, kGoalWeeksPerSecond,
                        rate >= kGoalWeeksPerSecond ? "met" : "not met");
            if (floor > 0)
                std::printf("its floor, the engine's frames (%.1f ms, %ld fixed steps) and the saves (%.1f ms) alone: %.1f ms, %.0f weeks/s; the "
                            "career is %.2fx its floor\n",
                            frames, s_FloorFixedSteps, saves, floor, career->weeks / (floor / 1000.0), net / floor);
        }
    });
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return status;
}
