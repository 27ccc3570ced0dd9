// One frame step of the UI rebuild loop that rebuilds 1,000 dirty quad
// graphics (registry, default quad into the shared vertex helper, the quads
// written into each canvas renderer's own vertex layout, the shared mesh left
// holding them), against a plain loop that fills the same 4,000 UI vertices
// into a std::vector and copies them once per graphic. Prints the time per
// graphic and the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "bench/BenchMain.h"
#include "managed/engine/Scripting/EngineAssemblies.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/UiRegistration.h"
#include "testing/EngineAssemblies.h"

namespace
{
    namespace VE = VezozEngine;
    namespace UI = VezozEngine::UI;

    // Sets the number of quads in both benchmarks and divides the pass time in main, so the
    // per-graphic figures follow when it changes.
    constexpr int kGraphics = 1000;

    // Overrides nothing, so what gets measured is the mesh filling of Graphic itself. The
    // constructor switches off the legacy path to have the quad go through the vertex helper.
    class BenchQuad final : public UI::Graphic
    {
        MRT_CLASS(BenchQuad, UI::Graphic)
    public:
        BenchQuad() { set_useLegacyMeshGeneration(false); }
    };

    // Handed to the engine as the registration callback of the UI assembly. BenchQuad goes into
    // that same assembly, after the UI classes it derives from.
    void RegisterUi(mrt::Assembly& ui)
    {
        UI::RegisterUiClasses(ui);
        ui.Register<BenchQuad>("UiBench", "BenchQuad");
    }

    // Starts the engine and builds one canvas with 1,000 quads below it. The order matters:
    // assemblies are listed in the options before the start, and the script manager is set up
    // before any managed object is made.
    struct World
    {
        std::vector<mrt::Ref<BenchQuad>> graphics;

        World()
        {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            options.managedAssemblies.push_back(EngineManagedAssembly{UI::kUiAssembly, &RegisterUi});
            StartProgramEngine(options);
            MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            SetManagerInSlot(kMonoManagerSlot, manager);
            // The names are set before AwakeAfterLoad, and include the UI assembly whose callback
            // was put in the options above.
            manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "VezozEngine.UIModule.dll",
                                           "VezozEngine.TextRenderingModule.dll", UI::kUiAssembly};
            manager->AwakeAfterLoad(0);

            mrt::Ref<VE::GameObject> canvasObject = VE::GameObject::New(mrt::Str("Canvas"));
            canvasObject->AddComponent<VE::RectTransform>();
            canvasObject->AddComponent<VE::Canvas>();
            for (int i = 0; i < kGraphics; ++i)
            {
                mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str("Quad"));
                mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
                rect->SetParent(canvasObject->get_transform(), false);
                // Widths cycle from 10 to 16, as in the plain loop: quad 9 is 12 wide.
                rect->set_sizeDelta(VE::Vector2(10.0f + float(i % 7), 10.0f));
                go->AddComponent<VE::CanvasRenderer>();
                graphics.push_back(go->AddComponent<BenchQuad>());
            }
            // Runs one rebuild up front, so the first pass over the newly created graphics is not
            // part of the timing.
            VE::Canvas::SendWillRenderCanvases();
        }
    };

    // Created on first use and never deleted, so no engine object is torn down by a static
    // destructor at exit.
    World& TheWorld()
    {
        static World* s_World = new World();
        return *s_World;
    }

    void PerformUpdate(benchmark::State& state)
    {
        World& world = TheWorld();
        for (auto _ : state)
        {
            // Marking is part of the timed work. It has to be repeated in each pass, since the
            // rebuild below handles graphics that are dirty.
            for (const mrt::Ref<BenchQuad>& g : world.graphics)
                g->SetVerticesDirty();
            VE::Canvas::SendWillRenderCanvases();
        }
        state.SetItemsProcessed(state.iterations() * kGraphics);
    }

    // Needs no engine world; it works only on vectors of its own.
    void PlainFillAndCopy(benchmark::State& state)
    {
        // Both vectors live outside the loop. Clearing scratch keeps its capacity, and each copy
        // gets four vertices every time, so after the first pass the loop fills and copies without
        // allocating.
        std::vector<VE::UIVertex> scratch;
        std::vector<std::vector<VE::UIVertex>> copies(kGraphics);
        for (auto _ : state)
        {
            for (int g = 0; g < kGraphics; ++g)
            {
                const float w = 10.0f + float(g % 7);
                const VE::Color32 white(255, 255, 255, 255);
                scratch.clear();
                // The corners run from the lower left up, across and down; uvs uses the same
                // order, so index v picks matching entries from both.
                const VE::Vector3 corners[4] = {VE::Vector3(0, 0, 0), VE::Vector3(0, 10, 0), VE::Vector3(w, 10, 0), VE::Vector3(w, 0, 0)};
                const VE::Vector2 uvs[4] = {VE::Vector2(0, 0), VE::Vector2(0, 1), VE::Vector2(1, 1), VE::Vector2(1, 0)};
                for (int v = 0; v < 4; ++v)
                {
                    VE::UIVertex vertex{};
                    vertex.position = corners[v];
                    vertex.color = white;
                    vertex.uv0 = uvs[v];
                    vertex.normal = VE::Vector3(0, 0, -1);
                    vertex.tangent = VE::Vector4(1, 0, 0, -1);
                    scratch.push_back(vertex);
                }
                // Copies the four vertices into storage that belongs to this graphic, as each
                // canvas renderer has its own.
                copies[g] = scratch;
            }
            benchmark::DoNotOptimize(copies.data());
        }
        state.SetItemsProcessed(state.iterations() * kGraphics);
    }
}

BENCHMARK(PerformUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainFillAndCopy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("PerformUpdate", "PlainFillAndCopy", "(1,000 quads)");
        const double seconds = reporter.Seconds("PerformUpdate");
        // Skips the line when there is no positive time to report. The time covers a whole pass:
        // 0.002 s would print as 2000 ns per graphic.
        if (seconds > 0)
            std::printf("UI rebuild: %.0f ns per graphic\n", seconds * 1e9 / kGraphics);
    });
}
