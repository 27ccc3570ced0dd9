// The player's frame with the game's screens up, against an immediate-mode
// UI library's frame of 500 widgets, both at 1280 x 720 on Mesa's software
// rasteriser (EGL surfaceless, LIBGL_ALWAYS_SOFTWARE=1) on this machine in
// the same run.
//
// The player (`vezoz-player -offscreen`) continues the seeded career the
// headless driver saved at week 28 and times frames of three screens through
// a screen script's `measure` steps: the start screen (backdrop, title,
// tagline, the continue button and the newest slot's name), the office with
// the main screen over it, and the main screen with the office's command
// menu open. The reference is Dear ImGui (Debian's libimgui-dev) with its
// OpenGL ES 3 back end in this process: one window over the whole frame
// holding 25 rows of 20 widgets (buttons, check boxes with their labels,
// sliders, texts), cleared, drawn and finished each frame into a 1280 x 720
// colour renderbuffer, as the player's display is.
//
// The figure is the processor time of a frame, every thread's (the
// rasteriser's workers draw the pixels), which a busy machine disturbs far
// less than the wall clock: the median of three player runs of 60 frames a
// screen, and of three runs of 60 reference frames. The headline is the
// dearest screen's frame over the reference's; the goal is at most 1.
//
// Both sides run on two processors, as CI's machines have: the software
// rasteriser starts a thread per processor it may use, and what does not
// spread over them (the player's own work, the driver's on the main thread)
// weighs more on two. On a larger machine the program keeps itself (and the
// players it starts) on the first two it may use; on a smaller one it says
// how many it measured on.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"
#include "Platform/AppShell/GLContext.h"

namespace
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    constexpr int kFrames = 60;
    constexpr int kRows = 25;
    constexpr int kColumns = 20;

    namespace fs = std::filesystem;

    int AllowedProcessors()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    }

    double CpuMilliseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
    }

    const fs::path& Scratch()
    {
        static const fs::path s_Scratch = fs::temp_directory_path() / ("game-ui-frame-bench-" + std::to_string(getpid()));
        return s_Scratch;
    }

    struct Screen
    {
        const char* name;
        const char* label;
        // The steps from the screen before it to this one; its measure follows.
        const char* steps;
    };

    const Screen kScreens[] = {
        // Its first frames after the button shows still compile the
        // rasteriser's shader variants and load the game: they are left out.
        {"StartScreenFrame", "the start screen",
         "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
         "wait frames 60\n"},
        {"OfficeFrame", "the office",
         "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
         "wait frames 60\n"},
        {"CommandMenuFrame", "the main screen with the command menu open",
         "tap @640,360\n"
         "wait active \"Main Canvas/Main Screen/Command Menu/Command Layout/Command08\" 60\n"
         "wait frames 20\n"},
    };
    constexpr int kScreenCount = (int)(sizeof(kScreens) / sizeof(kScreens[0]));

    struct Measured
    {
        double cpu = -1;
        double wall = -1;
    };

    struct Played
    {
        std::string why;
        Measured screens[kScreenCount];
    };

    // The driver's seeded career saved at week 28 (made once); empty when
    // the driver failed.
    std::string SavedCareer()
    {
        static std::string s_Saved;
        static bool s_Tried = false;
        if (s_Tried)
            return s_Saved;
        s_Tried = true;
        const fs::path saved = Scratch() / "saved";
        fs::remove_all(saved);
        fs::create_directories(saved);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (RunProgram({VZ_PLAYER_PATH, "-batchmode", "-nographics", "-drive", "-drive-seed", "1", "-drive-stop-at", "28", "-drive-save-slot", "1",
                        "-drive-data", saved.string()}))
            s_Saved = saved.string();
        return s_Saved;
    }

    // One player run measures every screen in turn, on a fresh copy of the
    // save (a continued game saves back into its slot).
    Played PlayScreens()
    {
        Played result;
        const std::string saved = SavedCareer();
        if (saved.empty())
        {
            result.why = "the driver saved no career at week 28 (is the player data built?)";
            return result;
        }
        const fs::path run = Scratch() / "run";
        fs::remove_all(run);
        fs::copy(saved, run, fs::copy_options::recursive);
        const fs::path script = Scratch() / "screens.script";
        {
            std::ofstream out(script);
            for (const Screen& screen : kScreens)
                out << screen.steps << "measure " << kFrames << "\n";
        }
        const ProgramRun played = RunProgramKeeping(
            {VZ_PLAYER_PATH, "-offscreen", "-screen-script", script.string(), "-screen-seed", "1", "-screen-data", run.string()}, true);
        // "... measured 60 frames in T ms, W ms a frame, C ms of CPU a frame", one line a screen.
        size_t at = 0;
        for (Measured& measured : result.screens)
        {
            at = played.output.find(" measured ", at);
            if (at == std::string::npos)
                break;
            const size_t wall = played.output.find(", ", at);
            const size_t cpu = wall == std::string::npos ? wall : played.output.find(", ", wall + 2);
            if (cpu == std::string::npos)
                break;
            measured.wall = std::strtod(played.output.c_str() + wall + 2, nullptr);
            measured.cpu = std::strtod(played.output.c_str() + cpu + 2, nullptr);
            at = cpu;
        }
        if (!played.ok || result.screens[kScreenCount - 1].cpu <= 0)
            result.why = "the player did not reach every screen or measure it";
        return result;
    }

    // The runs of the player, one a repetition of the screens' benchmarks:
    // the first screen's repetition starts the run the others read.
    std::vector<Played> s_Runs;

    void ScreenFrame(benchmark::State& state, int index)
    {
        static int s_Repetition[kScreenCount] = {};
        const size_t repetition = (size_t)s_Repetition[index]++;
        while (s_Runs.size() <= repetition)
            s_Runs.push_back(PlayScreens());
        const Played& played = s_Runs[repetition];
        const Measured& measured = played.screens[index];
        for (auto _ : state)
        {
            if (measured.cpu <= 0)
            {
                state.SkipWithError(played.why.c_str());
                return;
            }
            state.SetIterationTime(measured.cpu / 1000.0);
        }
        state.counters["wall_ms"] = measured.wall;
    }

    void StartScreenFrame(benchmark::State& state) { ScreenFrame(state, 0); }
    void OfficeFrame(benchmark::State& state) { ScreenFrame(state, 1); }
    void CommandMenuFrame(benchmark::State& state) { ScreenFrame(state, 2); }

    // The reference's context, its target and the library, made once.
    struct Reference
    {
        appshell::GLContext* context = nullptr;
        GLuint framebuffer = 0;
        GLuint color = 0;
        bool checks[kRows * kColumns] = {};
        float values[kRows * kColumns] = {};
    };

    Reference* MakeReference(std::string& why)
    {
        static std::unique_ptr<Reference> s_Reference;
        static std::string s_Why;
        static bool s_Tried = false;
        if (s_Tried)
        {
            why = s_Why;
            return s_Reference.get();
        }
        s_Tried = true;
        auto reference = std::make_unique<Reference>();
        reference->context = appshell::GLContext::Create(3);
        if (reference->context == nullptr || !reference->context->MakeCurrent())
        {
            why = s_Why = "no OpenGL ES 3 context on EGL surfaceless";
            return nullptr;
        }
        glGenRenderbuffers(1, &reference->color);
        glBindRenderbuffer(GL_RENDERBUFFER, reference->color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &reference->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, reference->framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, reference->color);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2((float)kWidth, (float)kHeight);
        io.IniFilename = nullptr;
        if (!ImGui_ImplOpenGL3_Init("#version 300 es"))
        {
            why = s_Why = "the library's OpenGL ES 3 back end did not start";
            return nullptr;
        }
        s_Reference = std::move(reference);
        return s_Reference.get();
    }

    void DrawReferenceFrame(Reference& reference)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2((float)kWidth, (float)kHeight));
        ImGui::Begin("Widgets", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
        for (int i = 0; i < kRows * kColumns; ++i)
        {
            ImGui::PushID(i);
            if (i % kColumns != 0)
                ImGui::SameLine();
            switch (i % 4)
            {
            case 0:
                ImGui::Button("Button", ImVec2(56, 0));
                break;
            case 1:
                ImGui::Checkbox("##check", &reference.checks[i]);
                ImGui::SameLine();
                ImGui::TextUnformatted("Box");
                break;
            case 2:
                ImGui::SetNextItemWidth(56);
                ImGui::SliderFloat("##slider", &reference.values[i], 0.0f, 1.0f, "%.2f");
                break;
            default:
                ImGui::TextUnformatted("Label");
                break;
            }
            ImGui::PopID();
        }
        ImGui::End();
        ImGui::Render();
        glBindFramebuffer(GL_FRAMEBUFFER, reference.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();
    }

    void ImGuiWidgetFrame(benchmark::State& state)
    {
        std::string why;
        Reference* reference = MakeReference(why);
        if (reference == nullptr)
        {
            state.SkipWithError(why.c_str());
            return;
        }
        reference->context->MakeCurrent();
        // The shaders compile and the font atlas uploads on the first frames.
        for (int i = 0; i < 10; ++i)
            DrawReferenceFrame(*reference);
        for (auto _ : state)
        {
            const double start = CpuMilliseconds();
            DrawReferenceFrame(*reference);
            state.SetIterationTime((CpuMilliseconds() - start) / 1000.0);
        }
        state.counters["vertices"] = (double)ImGui::GetDrawData()->TotalVtxCount;
    }
}

BENCHMARK(ImGuiWidgetFrame)->Iterations(kFrames)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartScreenFrame)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OfficeFrame)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CommandMenuFrame)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Before the reference's context and the first player: both size the
    // rasteriser's threads from the processors they may use.
    const int offered = AllowedProcessors();
    LimitProcessorsForJobWorkers(1);
    const int cores = AllowedProcessors();
    if (offered > cores)
        std::printf("measured on the first %d of the %d cores this process may use\n", cores, offered);
    else
        std::printf("measured on the %d core%s this process may use\n", cores, cores == 1 ? "" : "s");
    std::fflush(stdout);
    const int status = RunBenchmarks(argc, argv, [cores](const RatioReporter& reporter) {
        const double reference = reporter.Seconds("ImGuiWidgetFrame") * 1000.0;
        if (reference <= 0)
            return;
        std::printf("Dear ImGui's 500-widget frame: %.1f ms of CPU\n", reference);
        double worst = 0;
        const char* worstLabel = nullptr;
        for (const Screen& screen : kScreens)
        {
            const double ms = reporter.Seconds(screen.name) * 1000.0;
            if (ms <= 0)
                continue;
            reporter.PrintRatio(screen.name, "ImGuiWidgetFrame", "(the screen's frame against the 500-widget frame)");
            std::printf("%s: %.1f ms of CPU a frame\n", screen.label, ms);
            if (ms / reference > worst)
            {
                worst = ms / reference;
                worstLabel = screen.label;
            }
        }
        if (worstLabel != nullptr)
            std::printf("headline: the dearest screen (%s) / the 500-widget frame on %d cores: %.3f (goal: at most 1, %s)\n", worstLabel,
                        cores, worst, worst <= 1.0 ? "met" : "not met");
    });
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return status;
}
