#include "tools/ScreenScript/ScreenRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <time.h>

#include "Classes/VezozAppController.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Modules/ScreenCapture/ScreenCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "game/model/DirectorSeams.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/flow/AppRoot.h"
#include "game/flow/SessionParts.h"
#include "game/model/data/SaveStore.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/ScreenCapture/ScreenCapture.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/RunFolder.h"
#include "tools/HeadlessDriver/StopMoment.h"
#include "tools/ScreenScript/LayoutCheck.h"
#include "tools/ScreenScript/ScreenPoints.h"
#include "tools/ScreenScript/ScreenScript.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace screenscript
{
    namespace
    {
        double ProcessCpuMilliseconds()
        {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
        }

        constexpr double kFrameSeconds = 1.0 / 30.0;
        // Frames a screenshot may take to reach its file.
        constexpr int32_t kScreenshotFrames = 30;

        struct Run
        {
            std::string scriptPath;
            Script script;
            uint32_t seed = 1;
            appshell::InputFeeder feeder;
            size_t step = 0;
            int32_t stepFrames = 0;
            bool stepStarted = false;
            // Frames since an input step's last entry was handed out.
            int32_t settledFrames = 0;
            // measure: when its first frame began.
            std::chrono::steady_clock::time_point measureStart;
            // wait seconds: when it began.
            std::chrono::steady_clock::time_point waitStart;
            // ... and the process's CPU time then (every thread's, the
            // software rasteriser's workers too).
            double measureCpuStart = 0;
            bool seeded = false;
            bool quitting = false;
            // "-screen-debug-gui": the root's debug switch goes on once the root is up
            // (and stays as the game's own buttons then set it); a root
            // made again gets it again.
            bool debugGui = false;
            const void* debugGuiRoot = nullptr;
            // The session whose save store got the run's notification switches.
            const void* heldSwitchesSession = nullptr;
        };

        Run& TheRun()
        {
            static Run s_Run;
            return s_Run;
        }

        void Finish(int status, const std::string& message)
        {
            Run& run = TheRun();
            if (run.quitting)
                return;
            run.quitting = true;
            if (!message.empty())
                std::fputs(message.c_str(), status == 0 ? stdout : stderr);
            std::fflush(stdout);
            std::fflush(stderr);
            if (appshell::WindowBackend* backend = appshell::WindowBackend::Current())
                backend->SetInputFeeder(nullptr);
            VezozEngine::Application::Quit(status);
        }

        void Fail(const Step& step, const std::string& why)
        {
            Finish(1, TheRun().scriptPath + ":" + std::to_string(step.line) + ": " + step.text + ": " + why + "\n");
        }

        // A target in the feeder's window points (from the top left).
        bool WindowPointOf(const Step& step, const Target& target, appshell::Point& out)
        {
            std::string why;
            if (target.isPoint)
            {
                if (!WindowPointOfPixels(Vector3f((float)target.x, (float)target.y, 0.0f), out, why))
                {
                    Fail(step, why);
                    return false;
                }
                return true;
            }
            GameObject* object = FindObjectByPath(target.path);
            if (object == nullptr)
            {
                Fail(step, "no object at " + target.path);
                return false;
            }
            Vector3f pixels;
            if (!ScreenPointOf(*object, pixels, why))
            {
                Fail(step, target.path + " has no place on the screen: " + why);
                return false;
            }
            if (!WindowPointOfPixels(pixels, out, why))
            {
                Fail(step, why);
                return false;
            }
            return true;
        }

        // The feeder lines of an input step; false when it failed.
        bool InputLines(const Step& step, std::string& lines)
        {
            switch (step.kind)
            {
                case Step::Tap:
                {
                    appshell::Point p;
                    if (!WindowPointOf(step, step.to, p))
                        return false;
                    lines = TapLines(p);
                    return true;
                }
                case Step::Drag:
                {
                    appshell::Point a, b;
                    if (!WindowPointOf(step, step.from, a) || !WindowPointOf(step, step.to, b))
                        return false;
                    lines = DragLines(a, b, step.seconds, kFrameSeconds);
                    return true;
                }
                case Step::Swipe:
                {
                    appshell::Point a, b;
                    if (!WindowPointOf(step, step.from, a) || !WindowPointOf(step, step.to, b))
                        return false;
                    lines = SwipeLines(a, b, step.seconds, kFrameSeconds);
                    return true;
                }
                case Step::Back:
                    lines = BackKeyLines();
                    return true;
                case Step::Type:
                    lines = "0 text " + step.name + "\n";
                    return true;
                case Step::Hold:
                {
                    const appshell::Size bounds = appshell::GetMainScreen().GetBoundsSize();
                    std::string downs, ups;
                    for (int i = 0; i < step.count; ++i)
                    {
                        // Side by side about the middle, 24 points apart.
                        const appshell::Point p{bounds.width * 0.5 + 24.0 * (i - (step.count - 1) * 0.5), bounds.height * 0.5};
                        downs += "0 finger down " + std::to_string(i + 1) + " " + PointText(p) + "\n";
                        ups += SecondsText(step.seconds) + " finger up " + std::to_string(i + 1) + " " + PointText(p) + "\n";
                    }
                    lines = downs + ups;
                    return true;
                }
                default:
                    return false;
            }
        }

        // ---- checks and screenshots ----

        bool Holds(Op op, double a, double b)
        {
            switch (op)
            {
                case Op::Equal: return a == b;
                case Op::NotEqual: return a != b;
                case Op::Less: return a < b;
                case Op::LessOrEqual: return a <= b;
                case Op::Greater: return a > b;
                case Op::GreaterOrEqual: return a >= b;
            }
            return false;
        }

        void RunCheck(const Step& step)
        {
            const NamedValue* named = FindValue(step.name);
            if (named == nullptr)
            {
                Fail(step, "no value is named " + step.name);
                return;
            }
            if (named->takesArgument != !step.argument.empty())
            {
                Fail(step, step.name + (named->takesArgument ? " takes an argument" : " takes no argument"));
                return;
            }
            std::string why;
            const std::optional<Value> value = named->read(step.argument, why);
            if (!value)
            {
                Fail(step, step.name + " is not there: " + why);
                return;
            }
            if (value->isText != step.expectsText)
            {
                Fail(step, step.name + " is " + (value->isText ? "a text" : "a number") + ", " + value->Describe());
                return;
            }
            const bool held = value->isText ? (value->text == step.expectedText) == (step.op == Op::Equal)
                                            : Holds(step.op, value->number, step.number);
            if (!held)
                Fail(step, "the check failed: " + step.name + " is " + value->Describe());
        }

        // The scene as the cameras draw it now, without the UI (the
        // canvases draw over the screen after the cameras): what is really
        // behind a text over the office. Drawn at once into the back buffer
        // and read back (the frame a person sees is drawn afresh before it
        // is presented); empty without a graphics device.
        ScenePixels DrawSceneWithoutUi()
        {
            ScenePixels scene;
            RenderManager* renderManager = GetRenderManagerPtr();
            if (GetGfxDevicePtr() == nullptr || renderManager == nullptr || GetScreenManagerPtr() == nullptr)
                return scene;
            RenderTexture::SetActive(nullptr, 0, -1);
            BeginDeviceFrameIfNeeded();
            renderManager->RenderDisplayCameras(0, nullptr);
            CapturedScreen captured;
            if (CaptureScreenImage(1, 0, captured) && captured.pixels != nullptr)
            {
                scene.width = captured.width;
                scene.height = captured.height;
                scene.rgba.assign(captured.pixels, captured.pixels + size_t(captured.width) * size_t(captured.height) * 4);
            }
            FreeCapturedScreen(captured);
            return scene;
        }

        // Every fault at once, under the screen's name (its UI state).
        void RunLayout(const Step& step)
        {
            std::string why;
            const ScenePixels scene = DrawSceneWithoutUi();
            const std::vector<LayoutFault> faults = CheckLayout(step.name, why, scene);
            if (!why.empty())
            {
                Fail(step, why);
                return;
            }
            if (faults.empty())
                return;
            // The screen's own UI state where it has one ("InGame" under the
            // main screen), with the flow's state the game is in.
            std::string screen;
            if (const NamedValue* named = FindValue("screen-state"))
                if (const std::optional<Value> value = named->read("", why); value && value->isText)
                    screen = value->text;
            const std::string state = driver::CurrentFlowStateName(AttachedRoot());
            std::string list = std::to_string(faults.size()) + (faults.size() == 1 ? " layout fault" : " layout faults") + " on the screen ";
            if (screen.empty() && state.empty())
                list += "without a UI state:";
            else if (screen.empty() || state.empty() || screen == state)
                list += "\"" + (screen.empty() ? state : screen) + "\":";
            else
                list += "\"" + screen + "\" (flow state " + state + "):";
            for (const LayoutFault& fault : faults)
                list += "\n  " + fault.path + ": " + fault.rule + ": " + fault.detail;
            Fail(step, list);
        }

        // The picture scaled to the size: each target pixel the mean of the
        // source pixels whose centres fall in it (the nearest one when none do).
        appshell::Image Scaled(const appshell::Image& source, int width, int height)
        {
            appshell::Image out;
            out.width = width;
            out.height = height;
            out.rgba.resize(size_t(width) * height * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    int x0 = (int)std::ceil((double)x * source.width / width - 0.5), x1 = (int)std::ceil((double)(x + 1) * source.width / width - 0.5);
                    int y0 = (int)std::ceil((double)y * source.height / height - 0.5), y1 = (int)std::ceil((double)(y + 1) * source.height / height - 0.5);
                    if (x1 <= x0)
                        x1 = (x0 = std::min(source.width - 1, (int)((x + 0.5) * source.width / width))) + 1;
                    if (y1 <= y0)
                        y1 = (y0 = std::min(source.height - 1, (int)((y + 0.5) * source.height / height))) + 1;
                    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, source.width), y1 = std::min(y1, source.height);
                    uint32_t sum[4] = {0, 0, 0, 0};
                    const uint32_t count = (uint32_t)((x1 - x0) * (y1 - y0));
                    for (int sy = y0; sy < y1; ++sy)
                        for (int sx = x0; sx < x1; ++sx)
                            for (int c = 0; c < 4; ++c)
                                sum[c] += source.rgba[(size_t(sy) * source.width + sx) * 4 + c];
                    for (int c = 0; c < 4; ++c)
                        out.rgba[(size_t(y) * width + x) * 4 + c] = (uint8_t)((sum[c] + count / 2) / count);
                }
            return out;
        }

        bool WritePicture(const Step& step, const appshell::Image& image);

        // The screenshot's file once the capture wrote it, scaled in place;
        // false while it is not there yet.
        bool FinishScreenshot(const Step& step)
        {
            // Taken at a present, then stored on the capture's own thread.
            if (!GetPendingScreenshotPath().empty())
                return false;
            WaitForScreenshotStore();
            const std::string path = std::string(AppendPathName(GetPlatformFolders().GetDocumentsPath(), step.name.c_str()).c_str());
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec))
            {
                Fail(step, "the screen capture wrote no " + path);
                return true;
            }
            appshell::Image image;
            std::string why;
            if (!appshell::ReadPngImageFile(path, image, why))
            {
                Fail(step, "the screenshot does not read: " + why);
                return true;
            }
            WritePicture(step, image);
            return true;
        }

        bool WritePicture(const Step& step, const appshell::Image& image)
        {
            std::error_code ec;
            const std::string folder = GetPlatformFolders().GetDocumentsPath().c_str();
            std::filesystem::create_directories(folder, ec);
            const std::string path = std::string(AppendPathName(folder.c_str(), step.name.c_str()).c_str());
            std::vector<uint8_t> bytes;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            if (!appshell::EncodePngImage(Scaled(image, step.width, step.height), bytes) ||
                !out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size()))
            {
                Fail(step, "the screenshot cannot be written to " + path);
                return false;
            }
            return true;
        }

        // The scenes' root UI canvases drawn or not (the office scene's
        // cameras draw either way).
        void SetCanvasesEnabled(bool on)
        {
            dynamic_array<Object*> canvases(kMemTempAlloc);
            Object::FindObjectsOfType(UI::Canvas::GetTypeStatic(), canvases, false);
            for (Object* object : canvases)
            {
                UI::Canvas* canvas = static_cast<UI::Canvas*>(object);
                if (canvas->IsRootCanvas() && canvas->GetEnabled() != on)
                    canvas->SetEnabled(on);
            }
        }

        // ---- the steps ----

        // One frame of the current step; true when it is done.
        bool Advance(const Step& step)
        {
            Run& run = TheRun();
            const bool first = !run.stepStarted;
            run.stepStarted = true;
            switch (step.kind)
            {
                case Step::WaitFrames:
                    return run.stepFrames >= step.count;
                case Step::WaitSeconds:
                    if (first)
                        run.waitStart = std::chrono::steady_clock::now();
                    return std::chrono::duration<double>(std::chrono::steady_clock::now() - run.waitStart).count() >= step.seconds;
                case Step::WaitState:
                {
                    const std::string state = driver::CurrentFlowStateName(AttachedRoot());
                    if (state == step.name)
                        return true;
                    if (run.stepFrames >= step.count)
                        Fail(step, "the UI state " + step.name + " did not come in " + std::to_string(step.count) + " frames (the game shows \"" +
                                       state + "\")");
                    return false;
                }
                case Step::WaitActive:
                {
                    GameObject* object = FindObjectByPath(step.name);
                    if (object != nullptr && object->IsActiveInHierarchy())
                        return true;
                    if (run.stepFrames >= step.count)
                        Fail(step, step.name + (object == nullptr ? " did not appear" : " did not become active") + " in " +
                                       std::to_string(step.count) + " frames");
                    return false;
                }
                case Step::Tap:
                case Step::Drag:
                case Step::Swipe:
                case Step::Back:
                case Step::Type:
                case Step::Hold:
                {
                    if (first)
                    {
                        std::string lines;
                        if (!InputLines(step, lines))
                            return false;
                        if (!run.feeder.Load(lines))
                        {
                            Fail(step, "the input feeder refused the step's input");
                            return false;
                        }
                        // What the step hands the feeder, for the script's author.
                        std::string fed = lines;
                        std::replace(fed.begin(), fed.end(), '\n', ';');
                        std::printf("%s:%d: fed %s\n", run.scriptPath.c_str(), step.line, fed.c_str());
                        return false;
                    }
                    // One frame after the last entry, so the game has seen it.
                    if (!run.feeder.IsFinished())
                        return false;
                    return ++run.settledFrames > 1;
                }
                case Step::Check:
                    RunCheck(step);
                    return true;
                case Step::Enter:
                {
                    std::string why;
                    if (!EnterFlowState(step.name, why))
                        Fail(step, why);
                    return true;
                }
                case Step::Speak:
                {
                    std::string why;
                    if (!MakeStaffSpeak(step.name, step.expectedText, why))
                        Fail(step, why);
                    return true;
                }
                case Step::Offer:
                {
                    std::string why;
                    if (!OfferGameEvent(step.name, why))
                        Fail(step, why);
                    return true;
                }
                case Step::Call:
                {
                    std::string why;
                    if (!CallScriptMethod(step.to.path, step.name, why))
                        Fail(step, why);
                    return true;
                }
                case Step::Canvases:
                    SetCanvasesEnabled(step.count == 1);
                    return true;
                case Step::Layout:
                    RunLayout(step);
                    return true;
                case Step::Measure:
                {
                    // A measured frame's pixels are drawn before its time is
                    // read, as a window's present waits for them: offscreen
                    // nothing else asks for them, and the software rasteriser
                    // would put the work off past the measure (or drop it
                    // with the next frame's clear).
                    if (GfxDevice* device = GetGfxDevicePtr())
                        device->Finish();
                    const auto now = std::chrono::steady_clock::now();
                    const double cpuNow = ProcessCpuMilliseconds();
                    if (first)
                    {
                        run.measureStart = now;
                        run.measureCpuStart = cpuNow;
                    }
                    if (run.stepFrames < step.count)
                        return false;
                    const double ms = std::chrono::duration<double, std::milli>(now - run.measureStart).count();
                    const double cpu = cpuNow - run.measureCpuStart;
                    std::printf("screen script %s:%d: measured %d frames in %.3f ms, %.3f ms a frame, %.3f ms of CPU a frame\n",
                                run.scriptPath.c_str(), step.line, step.count, ms, ms / step.count, cpu / step.count);
                    std::fflush(stdout);
                    return true;
                }
                case Step::Close:
                {
                    // The pass line first: the quit ends the run on the
                    // shell's terminate path, with what a person closing the
                    // window gets (its status, the save on terminate if any).
                    if (!run.feeder.Load("0 quit\n"))
                    {
                        Fail(step, "the input feeder refused the quit");
                        return false;
                    }
                    run.quitting = true;
                    std::printf("screen script %s: %zu steps held; the window closes\n", run.scriptPath.c_str(), run.script.steps.size());
                    std::fflush(stdout);
                    return false;
                }
                case Step::Screenshot:
                    // The engine's capture, offscreen and in a window alike:
                    // the shell takes it when it presents the next frame.
                    if (first)
                    {
                        // The documents folder of a fresh data folder is not there yet.
                        std::error_code ec;
                        std::filesystem::create_directories(GetPlatformFolders().GetDocumentsPath().c_str(), ec);
                        VezozEngine::ScreenCapture::CaptureScreenshot(mrt::String::FromUtf8(step.name), 1);
                        return false;
                    }
                    if (FinishScreenshot(step))
                        return true;
                    if (run.stepFrames >= kScreenshotFrames)
                        Fail(step, "the screenshot did not reach " + step.name + " in " + std::to_string(kScreenshotFrames) + " frames");
                    return false;
            }
            return false;
        }

        // As the main menu's debug switch does; the player's data has no button for it.
        void SwitchDebugGuiOn(const mrt::Ref<Game::AppRoot>& root)
        {
            if (root && root.Get() != TheRun().debugGuiRoot)
            {
                root->set_ShowDebugGui(true);
                TheRun().debugGuiRoot = root.Get();
            }
        }

        // The checks time every tap themselves: a side entry that opened by
        // itself (the notification switches that are on by default) would
        // come between them. So the run starts as a player who switched
        // those off; the bar's own tests cover the opening, and switch 5,
        // off by default, is left for the settings check to turn.
        void HoldSideEntriesForTaps(const mrt::Ref<Game::AppRoot>& root)
        {
            Game::IGameSession* session = root ? root->Director.Get() : nullptr;
            const Game::DirectorServices* services = Game::SessionParts::ServicesOf(session);
            if (!services || !services->Saves || session == TheRun().heldSwitchesSession)
                return;
            for (const int32_t category : {1, 2, 3, 4, 7})
                services->Saves->SetNotificationSwitch(category, false);
            TheRun().heldSwitchesSession = session;
        }

        // Only the frames a step looks at are drawn: a screenshot's (taken at
        // the next present) and a measure's. The game and the UI update on
        // every frame alike; drawing one on the software rasteriser costs far
        // more than all the rest of it.
        bool NextFrameIsLookedAt(const Run& run)
        {
            // Checks take no frame: a screenshot after them begins in the
            // same frame as they run.
            size_t next = run.step;
            while (next < run.script.steps.size() && run.script.steps[next].kind == Step::Check)
                ++next;
            if (run.quitting || next >= run.script.steps.size())
                return true;
            // A panel's blurred backdrop is captured from a drawn frame.
            if (Game::PluginHelpers::BlurBehind::IsCaptureWaiting())
                return true;
            const Step::Kind kind = run.script.steps[next].kind;
            return kind == Step::Screenshot || kind == Step::Measure;
        }

        void OnFrame()
        {
            Run& run = TheRun();
            if (!run.quitting)
            {
                // The root the engine made from the scene, found again each
                // frame (a scene made anew makes a new one) and handed to
                // the steps and the values they read.
                const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
                AttachRoot(root);
                if (!run.seeded)
                {
                    run.seeded = true;
                    driver::SeedRandomSources(run.seed, root);
                }
                if (run.debugGui)
                    SwitchDebugGuiOn(root);
                HoldSideEntriesForTaps(root);
                NoteLoadedRecord();
                // The back end exists once the shell runs frames.
                appshell::WindowBackend* backend = appshell::WindowBackend::Current();
                if (backend != nullptr && backend->GetInputFeeder() != &run.feeder)
                    backend->SetInputFeeder(&run.feeder);
                // Steps that take no frame (checks) run one after another.
                while (!run.quitting && run.step < run.script.steps.size())
                {
                    const Step& step = run.script.steps[run.step];
                    if (!Advance(step))
                    {
                        ++run.stepFrames;
                        break;
                    }
                    ++run.step;
                    run.stepFrames = 0;
                    run.settledFrames = 0;
                    run.stepStarted = false;
                    if (step.kind != Step::Check && step.kind != Step::Layout)
                        break;
                }
                if (!run.quitting && run.step >= run.script.steps.size())
                    Finish(0, "screen script " + run.scriptPath + ": " + std::to_string(run.script.steps.size()) + " steps held\n");
            }
            SetPlayerFrameDrawingSkipped(!NextFrameIsLookedAt(run));
            appshell::StepClock(kFrameSeconds);
        }

        bool ParseSeed(const char* text, uint32_t& seed)
        {
            const char* end = text + std::strlen(text);
            uint32_t value = 0;
            const auto [ptr, ec] = std::from_chars(text, end, value);
            if (ec != std::errc() || ptr != end || *text == '\0')
                return false;
            seed = value;
            return true;
        }
    }

    int PrepareScreenScript(int argc, const char* const* argv)
    {
        std::string scriptPath, dataFolder;
        uint32_t seed = 1;
        bool driven = false;
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i] ? argv[i] : "";
            driven = driven || arg == "-drive";
            if (arg == "-screen-debug-gui")
            {
                TheRun().debugGui = true;
                continue;
            }
            if (arg != "-screen-script" && arg != "-screen-seed" && arg != "-screen-data")
            {
                if (arg.rfind("-screen-", 0) == 0)
                {
                    std::fprintf(stderr, "vezoz-player: unknown screen-script switch %s\n", arg.c_str());
                    return 2;
                }
                continue;
            }
            if (i + 1 >= argc || argv[i + 1] == nullptr || *argv[i + 1] == '\0')
            {
                std::fprintf(stderr, "vezoz-player: %s needs a value\n", arg.c_str());
                return 2;
            }
            const char* value = argv[++i];
            if (arg == "-screen-script")
                scriptPath = value;
            else if (arg == "-screen-data")
                dataFolder = value;
            else if (!ParseSeed(value, seed))
            {
                std::fprintf(stderr, "vezoz-player: -screen-seed takes a whole number from 0 to 4294967295, not \"%s\"\n", value);
                return 2;
            }
        }
        if (scriptPath.empty())
        {
            if (!dataFolder.empty())
            {
                std::fprintf(stderr, "vezoz-player: -screen-data needs -screen-script\n");
                return 2;
            }
            return -1;
        }
        if (driven)
        {
            std::fprintf(stderr, "vezoz-player: -screen-script and -drive do not run together\n");
            return 2;
        }
        Run& run = TheRun();
        run.scriptPath = scriptPath;
        run.seed = seed;
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "vezoz-player: -screen-script: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        run.script = ReadScript(text);
        if (!run.script.ok())
        {
            std::fprintf(stderr, "vezoz-player: %s:%s\n", scriptPath.c_str(), DescribeError(run.script).c_str());
            return 2;
        }

        // The run's own data folder, as a driven run has one.
        std::string folder = dataFolder;
        std::error_code ec;
        if (!folder.empty())
            folder = std::filesystem::absolute(folder, ec).lexically_normal().string();
        else
        {
            std::string reason;
            folder = driver::MakeRunFolder("/tmp", reason);
            if (folder.empty())
            {
                std::fprintf(stderr, "vezoz-player: -screen-script: no temporary data folder: %s\n", reason.c_str());
                return 1;
            }
        }
        if (std::string why; !driver::UseDataFolder(folder, why))
        {
            std::fprintf(stderr, "vezoz-player: -screen-data: %s\n", why.c_str());
            return 1;
        }

        appshell::UseSteppedClock();
        driver::ReadGameTimeFromProcessClock(true);
        IosShellSetFrameObserver(&OnFrame);
        return -1;
    }
}
