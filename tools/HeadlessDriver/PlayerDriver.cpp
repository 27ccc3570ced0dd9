#include "tools/HeadlessDriver/PlayerDriver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "Classes/VezozAppController.h"
#include "Platform/AppShell/Clock.h"
#include "game/flow/DirectorRecord.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Argv.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/flow/GameDirector.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/flow/AppRoot.h"
#include "game/services/PlatformServices.h"
#include "managed/engine/Application/Application.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/PanelRounds.h"
#include "tools/HeadlessDriver/RunFolder.h"
#include "tools/HeadlessDriver/StopMoment.h"
#include "tools/HeadlessDriver/SessionSteps.h"
#include "tools/HeadlessDriver/TapDriver.h"
#include "tools/HeadlessDriver/XEventRelay.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace driver
{
    namespace
    {
        // The director's clamp: one frame never stands for more game time.
        constexpr double kFrameSeconds = Game::GameDirector::kMaxFrameMs / 1000.0;
        // Frames the first scene gets to bring the game up.
        constexpr int64_t kStartFrames = 600;
        // The clock's step while the session's steps have the screens (the tap driver's while it feeds input).
        constexpr double kSessionFrameSeconds = 0.1;

        struct PlayerRun
        {
            DriverOptions options;
            std::unique_ptr<HeadlessDriver> driver;
            // "-drive-taps": the driver's decisions as taps on the screens.
            std::unique_ptr<TapDriver> taps;
            // "-drive-x-events": the taps as the X server's events; "-drive-session": the steps around the career.
            std::unique_ptr<XEventRelay> relay;
            std::unique_ptr<SessionSteps> session;
            // "-drive-panel-rounds": under way once the tapped years are played,
            // with the career's summary as it stood then.
            std::unique_ptr<PanelRounds> panelRounds;
            std::string careerSummary;
            std::string temporaryFolder;
            int64_t frames = 0;
            bool seeded = false;
            bool loadRequested = false;
            bool loaded = false;
            bool quitting = false;
            // The process's resident peak once its first frame has run (KiB; 0 unknown).
            long firstFramePeakKiB = 0;
            // "-drive-stop-at": its moment came and its save is being written.
            bool stopping = false;
            // "-drive-taps": the first company of the run has been seen.
            bool firstCompanySeen = false;
        };

        PlayerRun& Run()
        {
            static PlayerRun s_Run;
            return s_Run;
        }

        // The "VmHWM" line of the process's status, in KiB; 0 when unreadable.
        long ResidentPeakKiB()
        {
            FILE* status = std::fopen("/proc/self/status", "r");
            if (!status)
                return 0;
            char line[256];
            long kib = 0;
            while (std::fgets(line, sizeof line, status))
                if (std::strncmp(line, "VmHWM:", 6) == 0)
                {
                    kib = std::strtol(line + 6, nullptr, 10);
                    break;
                }
            std::fclose(status);
            return kib;
        }

        void NoteInRunLog(const std::string& text);

        // The application root the engine made from the first scene (a
        // stand-in before it woke): the player's start finds it here and
        // hands it to the drivers, which take it from there.
        const mrt::Ref<Game::AppRoot>& SceneRoot() { return Game::AppRoot::Get(); }

        // ", S fixed steps (T s of game time)" by the engine's fixed clock;
        // empty without a clock.
        std::string FixedStepsPlayed()
        {
            const TimeManager* time = GetTimeManagerPtr();
            if (time == nullptr || !(time->GetFixedDeltaTime() > 0))
                return {};
            const double seconds = time->GetFixedTime();
            char text[96];
            std::snprintf(text, sizeof text, ", %lld fixed steps (%.3f s of game time)", (long long)std::llround(seconds / time->GetFixedDeltaTime()),
                          seconds);
            return text;
        }

        void Finish(int status, const std::string& message)
        {
            PlayerRun& run = Run();
            if (run.quitting)
                return;
            run.quitting = true;
            // The run's length in engine frames and in fixed steps of the
            // engine's clock (the game time they stood for), for what reads
            // the log: the floor of a career's frames is measured with as
            // many of each.
            NoteInRunLog("the driven run played " + std::to_string(run.frames) + " player frames" + FixedStepsPlayed() + "\n");
            if (!message.empty())
                std::fputs(message.c_str(), status == 0 ? stdout : stderr);
            std::fflush(stdout);
            std::fflush(stderr);
            run.session.reset();
            run.taps.reset();
            run.relay.reset();
            if (run.driver)
                run.driver->Detach();
            ReadGameTimeFromProcessClock(false);
            VezozEngine::Application::Quit(status);
            // The frame that carries out the quit is paced by the stepped
            // clock too (a window's frames wait for it).
            appshell::StepClock(kFrameSeconds);
        }

        // Once the stop moment has come: the game's own save into the slot,
        // then the end of the run.
        bool StopAtMoment(Game::GameDirector& director, HeadlessDriver& d)
        {
            PlayerRun& run = Run();
            if (!d.HoldsStopScreen() && !StopMomentReached(run.options, d.Week(), d.Root()))
                return false;
            run.stopping = true;
            const std::string done = "stopped at " + run.options.stopAt + " (game week " + std::to_string(d.Week()) +
                                     "), saved in slot " + run.options.saveSlot + "\n";
            const std::string slot = run.options.saveSlot;
            // The slot becomes the company's, as a slot chosen on the screen
            // does: a check continued from it saves back into it.
            if (director.Company && mrt::String::IsNullOrEmpty(director.Company->label))
            {
                d.NoteLabelBeforeStop(director.Company->label);
                director.TakeSlot(mrt::Str(slot));
            }
            // A week's stop comes after the frame's decisions, which a load
            // must not take again.
            const std::string record = d.StateRecord(d.StopFrameDecided());
            director.SaveGame(
                mrt::Str(slot),
                [done, slot, record] {
                    std::string error;
                    if (WriteDriverRecord(slot, record, error))
                        Finish(0, done);
                    else
                        Finish(1, "vezoz-player: -drive-stop-at: " + error + "\n");
                },
                true, [slot](mrt::Ref<mrt::String> message) {
                    const std::string why = message && message->Length() > 0 ? message->ToUtf8() : std::string("the slot was not written");
                    Finish(1, "vezoz-player: -drive-stop-at: the game could not be saved in slot '" + slot + "': " + why + "\n");
                });
            if (!run.quitting)
                appshell::StepClock(kFrameSeconds);
            return true;
        }

        // The game once it is up: the tap driver watches it, the direct driver
        // stands in front of its screens. False while it is not up yet, or
        // when the run ends here.
        bool StartDriving(PlayerRun& run, HeadlessDriver& d)
        {
            const mrt::Ref<Game::AppRoot>& root = SceneRoot();
            // The game is up once its data and the last save have loaded.
            const mrt::Ref<Game::GameDirector> director = root && root->isLoaded ? mrt::Cast<Game::GameDirector>(root->Director) : nullptr;
            if (!director)
            {
                if (run.frames > kStartFrames)
                    Finish(1, "vezoz-player: -drive: the first scene brought up no game in " + std::to_string(kStartFrames) + " frames\n");
                appshell::StepClock(kFrameSeconds);
                return false;
            }
            // The screens' values (the tap driver's and the session's reads) go through the same root.
            screenscript::AttachRoot(root);
            if (run.taps)
                d.Watch(director, root);
            else
            {
                d.Attach(director, root);
                // The direct driver decides through the game's calls:
                // headless, no one looks at or taps the screens it opens.
                if (IsBatchMode() || IsNoGraphics())
                    SetPlayerCanvasUpdatesSkipped(true);
            }
            if (run.options.startupOnly)
            {
                // The processor time until now, every thread's: the start
                // without the shut-down that follows.
                timespec cpu{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                const long cpuMs = long(cpu.tv_sec) * 1000 + long(cpu.tv_nsec / 1000000);
                Finish(0, "the game is up after " + std::to_string(run.frames) + " frames (peak memory by the end of the first frame: " +
                              std::to_string(run.firstFramePeakKiB) + " KiB; processor time until then: " + std::to_string(cpuMs) + " ms)\n");
                return false;
            }
            return true;
        }

        // After the tapped years: the panels' rounds, the game's time standing.
        void PanelRoundsFrame(PlayerRun& run, Game::GameDirector& director)
        {
            // The career is over: the game's time stands while the panels come and go.
            director.IsClockRunning = false;
            SetPlayerFrameDrawingSkipped(!Game::PluginHelpers::BlurBehind::IsCaptureWaiting() && !std::getenv("VZ_DRIVE_TAPS_SHOT"));
            if (!run.panelRounds->Frame())
                appshell::StepClock(kFrameSeconds);
            else if (!run.panelRounds->Failure().empty())
            {
                std::fputs(run.careerSummary.c_str(), stdout);
                Finish(1, run.panelRounds->Failure());
            }
            else
                Finish(run.panelRounds->HeapKept() ? 0 : 1, run.careerSummary + run.panelRounds->Report());
        }

        // A saved career the start screen's button continues: the new guids go
        // on from where the saving run's stood (its driver's record beside the
        // newest slot, when a driven run made it), so a game made now never
        // takes the id of one the save holds; the run's own seed made those.
        void ContinueGuidsOfSave(Game::GameDirector& director)
        {
            const mrt::Ref<Game::SlotSummary> newest = director.FindLatestSaveSlot();
            if (!newest || !newest->slot)
                return;
            if (std::string text; ReadDriverRecord(newest->slot->ToUtf8(), text))
                ContinueGuidsOfRecord(text);
        }

        void TappedFrame(PlayerRun& run, HeadlessDriver& d, Game::GameDirector& director)
        {
            if (!run.firstCompanySeen && director.Company)
            {
                run.firstCompanySeen = true;
                if (director.Company->week > 0)
                    ContinueGuidsOfSave(director);
            }
            // The game's clock runs once its start screen is ready, as in play.
            d.Record();
            if (director.Company)
                d.CountOfficeMoves();
            // The session's steps have the screens first while they run.
            const bool sessionHolds = run.session && run.session->Frame();
            if (!sessionHolds)
                run.taps->Frame();
            // Nobody looks at the frames: only a panel's blurred backdrop
            // is captured from a drawn one (and the session's pictures).
            SetPlayerFrameDrawingSkipped(!Game::PluginHelpers::BlurBehind::IsCaptureWaiting() && !std::getenv("VZ_DRIVE_TAPS_SHOT") &&
                                         !(run.session && run.session->WantsDrawing()));
            // The next frame's input goes out through the X server once the clock is at it.
            const auto step = [&run](double seconds) {
                appshell::StepClock(seconds);
                run.taps->ForwardInput();
            };
            if (run.session && !run.session->Failure().empty())
            {
                std::fputs(run.careerSummary.empty() ? d.Summary().ToText().c_str() : run.careerSummary.c_str(), stdout);
                Finish(1, run.session->Failure());
            }
            else if (!run.taps->Failure().empty())
            {
                // The career as far as it came, for comparison, before the line that ends it.
                std::fputs(d.Summary().ToText().c_str(), stdout);
                Finish(1, run.taps->Failure());
            }
            else if (sessionHolds)
                step(kSessionFrameSeconds);
            else if (run.taps->CareerEnding())
                // The final score and the end dialog are played through, even past the last week.
                step(run.taps->FrameSeconds());
            else if (d.IsFinished() && run.options.panelRounds > 0)
            {
                run.careerSummary = d.Summary().ToText();
                run.panelRounds = std::make_unique<PanelRounds>(run.options.panelRounds, d.Root());
                appshell::StepClock(kFrameSeconds);
            }
            else if (run.session && run.taps->CareerOver())
            {
                // The career's summary as it ended, before the new company.
                if (run.careerSummary.empty())
                    run.careerSummary = d.Summary().ToText();
                if (run.session->Done())
                    Finish(0, run.careerSummary + "the session played through: a new company started after the career's end" +
                                  (run.relay ? ", every input one of the " + std::to_string(run.relay->Sent()) + " events of the X server" : std::string()) + "\n");
                else
                    step(kSessionFrameSeconds);
            }
            else if (run.session && d.IsFinished())
            {
                // The session's career plays on to its end, which comes with the thirtieth year.
                if (d.Week() > std::max<int64_t>(run.options.years, 30) * 48 + 8)
                {
                    std::fputs(d.Summary().ToText().c_str(), stdout);
                    Finish(1, "vezoz-player: -drive-session: the career did not end by game week " + std::to_string(d.Week()) + "\n");
                }
                else
                    step(run.taps->FrameSeconds());
            }
            else if (d.IsFinished() || run.taps->CareerOver())
                Finish(0, d.Summary().ToText());
            else
                step(run.taps->FrameSeconds());
        }

        // The slot of -drive-load asked for once; false when the run ends here.
        bool LoadSlot(PlayerRun& run, Game::GameDirector& director)
        {
            run.loadRequested = true;
            // A slot that holds nothing is the user's mistake, not a damaged save.
            bool holdsSave = false;
            if (director.Saves)
                director.Saves->LoadSlot(mrt::Str(run.options.loadSlot),
                                         [&holdsSave](bool ok, mrt::Ref<mrt::String> text) { holdsSave = !ok || !mrt::String::IsNullOrEmpty(text); });
            if (!holdsSave)
            {
                Finish(1, "vezoz-player: -drive-load: no saved game in slot '" + run.options.loadSlot + "'\n");
                return false;
            }
            director.LoadGame(
                mrt::Str(run.options.loadSlot),
                [] {
                    PlayerRun& loaded = Run();
                    loaded.loaded = true;
                    // The driver's record of the save, when the driver made it:
                    // its random states and its own state, as they stood.
                    std::string text;
                    if (!ReadDriverRecord(loaded.options.loadSlot, text))
                        return;
                    if (std::string error; !loaded.driver->RestoreStateRecord(text, error))
                        Finish(1, "vezoz-player: -drive-load: the driver's record " + DriverRecordPath(loaded.options.loadSlot) + " does not read: " + error +
                                      "\n");
                },
                [](mrt::Ref<mrt::String> message) {
                    Finish(1, "vezoz-player: -drive-load: " + (message ? message->ToUtf8() : std::string("the save does not load")) + "\n");
                },
                true);
            return !run.quitting;
        }

        void DirectFrame(PlayerRun& run, HeadlessDriver& d, Game::GameDirector& director)
        {
            if (!director.IsClockRunning)
                director.StartClock();
            // A screen to stop at that the game opened between two frames is
            // saved before this frame's decisions: the loaded run takes them
            // as this run would have, the screen's answer first.
            if (d.HoldsStopScreen() && StopAtMoment(director, d))
                return;
            d.Decide();
            if (!d.SaveError().empty())
            {
                Finish(1, "vezoz-player: -drive-save-at: the game could not be saved in slot '" + run.options.saveSlot + "': " + d.SaveError() + "\n");
                return;
            }
            if (StopAtMoment(director, d))
                return;
            if (d.IsFinished())
            {
                if (!run.options.stopAt.empty())
                    Finish(1, "vezoz-player: -drive-stop-at: the moment " + run.options.stopAt + " never came within -drive-years " +
                                  std::to_string(run.options.years) + "\n");
                else
                    Finish(0, d.Summary().ToText());
                return;
            }
            appshell::StepClock(d.FrameSeconds());
        }

        void OnFrame()
        {
            PlayerRun& run = Run();
            if (run.quitting)
            {
                appshell::StepClock(kFrameSeconds);
                return;
            }
            if (run.stopping)
            {
                appshell::StepClock(kFrameSeconds);
                return;
            }
            if (++run.frames == 1)
                run.firstFramePeakKiB = ResidentPeakKiB();
            if (!run.seeded)
            {
                run.seeded = true;
                SeedRandomSources(run.options.seed, SceneRoot());
            }
            HeadlessDriver& d = *run.driver;
            if (!d.Director() && !StartDriving(run, d))
                return;
            Game::GameDirector& director = *d.Director();
            if (run.panelRounds)
                PanelRoundsFrame(run, director);
            else if (run.taps)
                TappedFrame(run, d, director);
            else if (run.options.loadSlot.empty() || run.loadRequested || LoadSlot(run, director))
                DirectFrame(run, d, director);
        }

        // The engine's log of a driven run: every console line goes to the
        // run's log file. Standard output carries the summary: a warning or
        // an error reaches it too, as one line and once (the log has every
        // one, with where it was logged).
        constexpr const char* kLogFileName = "player.log";
        FILE* s_LogFile = nullptr;
        std::mutex s_LogLock;

        void NoteInRunLog(const std::string& text)
        {
            std::lock_guard<std::mutex> hold(s_LogLock);
            if (s_LogFile != nullptr)
                std::fwrite(text.data(), 1, text.size(), s_LogFile);
        }
        std::set<std::string> s_Told;

        bool WriteToRunLog(int level, const char* format, va_list args)
        {
            char stack[1024];
            va_list copy;
            va_copy(copy, args);
            const int length = std::vsnprintf(stack, sizeof stack, format, copy);
            va_end(copy);
            if (length < 0)
                return false;
            std::string text;
            if (static_cast<size_t>(length) < sizeof stack)
                text.assign(stack, static_cast<size_t>(length));
            else
            {
                text.resize(static_cast<size_t>(length) + 1);
                va_copy(copy, args);
                std::vsnprintf(text.data(), text.size(), format, copy);
                va_end(copy);
                text.resize(static_cast<size_t>(length));
            }
            std::lock_guard<std::mutex> hold(s_LogLock);
            if (s_LogFile != nullptr)
                std::fwrite(text.data(), 1, text.size(), s_LogFile);
            if (level > kLogOutputWarning)
                return false;
            const size_t begin = text.find_first_not_of(" \n");
            if (begin == std::string::npos)
                return false;
            const std::string line = text.substr(begin, text.find('\n', begin) - begin);
            if (s_Told.insert(line).second)
            {
                std::fprintf(stdout, "%s\n", line.c_str());
                std::fflush(stdout);
            }
            return false;
        }

        void CloseRunLog()
        {
            if (s_LogFile == nullptr)
                return;
            SetLogOutputHook(nullptr);
            std::lock_guard<std::mutex> hold(s_LogLock);
            std::fclose(s_LogFile);
            s_LogFile = nullptr;
        }

        // A throwaway folder keeps the run's log (and the lock, now free) so
        // the log can be read after the run; the next driven run removes it.
        void RemoveTemporaryFolder()
        {
            const std::string& folder = Run().temporaryFolder;
            if (folder.empty())
                return;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            {
                const std::string name = entry.path().filename().string();
                if (name == kLogFileName || name == "run.lock")
                    continue;
                std::error_code ignored;
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
    }

    int PreparePlayerDriver(int argc, const char* const* argv)
    {
        const ParsedSwitches parsed = ParseDriverSwitches(argc, argv);
        if (!parsed.error.empty())
        {
            std::fprintf(stderr, "vezoz-player: %s\n", parsed.error.c_str());
            return 2;
        }
        if (!parsed.enabled)
            return -1;
        PlayerRun& run = Run();
        run.options = parsed.options;
        // The driver stands in for the person at the start screen too; the
        // tapped run taps it.
        if (!run.options.taps)
            Game::AppRoot::StartScreenBypassed = true;

        // The run's own data folder: saves, preferences and logs go there.
        std::string folder = run.options.dataFolder;
        // The folder environment only takes absolute paths: a relative one
        // would be dropped and the saves would go to the home data folder.
        if (!folder.empty())
        {
            std::error_code ec;
            folder = std::filesystem::absolute(folder, ec).lexically_normal().string();
            if (ec)
            {
                std::fprintf(stderr, "vezoz-player: -drive-data: no such folder %s: %s\n", run.options.dataFolder.c_str(), ec.message().c_str());
                return 1;
            }
        }
        if (folder.empty())
        {
            // The run's data is thrown away at its end: in memory where the
            // machine has a memory file system, the game's flushed writes
            // and the removal cost no disk work.
            std::string reason;
            std::string made = MakeRunFolder("/dev/shm", reason);
            if (made.empty())
                made = MakeRunFolder("/tmp", reason);
            if (made.empty())
            {
                std::fprintf(stderr, "vezoz-player: -drive: no temporary data folder: %s\n", reason.c_str());
                return 1;
            }
            folder = made;
            run.temporaryFolder = folder;
            std::atexit(&RemoveTemporaryFolder);
        }
        if (std::string why; !UseDataFolder(folder, why))
        {
            std::fprintf(stderr, "vezoz-player: -drive-data: %s\n", why.c_str());
            return 1;
        }

        const std::string logPath = folder + "/" + kLogFileName;
        s_LogFile = std::fopen(logPath.c_str(), "w");
        if (s_LogFile == nullptr)
        {
            std::fprintf(stderr, "vezoz-player: -drive: the run's log %s cannot be written: %s\n", logPath.c_str(), std::strerror(errno));
            return 1;
        }
        std::setvbuf(s_LogFile, nullptr, _IOLBF, 0);
        SetLogOutputHook(&WriteToRunLog);
        std::atexit(&CloseRunLog);
        std::printf("the engine's log of this run: %s\n", logPath.c_str());
        std::fflush(stdout);

        appshell::UseSteppedClock();
        ReadGameTimeFromProcessClock(true);
        if (run.options.achievements)
            Game::PlatformServices::UseAchievements();
        run.driver = std::make_unique<HeadlessDriver>(run.options);
        if (run.options.taps)
            run.taps = std::make_unique<TapDriver>(*run.driver);
        if (run.options.xEventsDescriptor >= 0)
        {
            run.relay = std::make_unique<XEventRelay>(run.options.xEventsDescriptor);
            run.taps->UseRelay(run.relay.get());
        }
        if (run.options.session)
            run.session = std::make_unique<SessionSteps>(*run.driver, *run.taps, run.relay.get(), run.options.sessionLate);
        if (run.options.weekHashes)
            run.driver->weekHashOutput = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        IosShellSetFrameObserver(&OnFrame);
        return -1;
    }
}
