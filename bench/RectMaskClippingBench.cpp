// The clipping pass of one rect mask over 1,000 static maskable graphics,
// as the canvas update registry runs it once per frame: a frame whose clip
// rectangle changed (as the first pass after the graphics joined: every
// target gets the rectangle and is culled) and a steady frame (nothing
// changed, nothing moved: the targets are skipped), against a plain loop
// that intersects 1,000 rectangles with the clip rectangle and tests their
// overlap. Prints the time per graphic and the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/UI/Canvas.h"
#include "bench/BenchMain.h"
#include "managed/engine/Scripting/EngineAssemblies.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/UiRegistration.h"
#include "testing/EngineAssemblies.h"

namespace
{
    namespace VE = VezozEngine;
    namespace UI = VezozEngine::UI;

    constexpr int kGraphics = 1000;

    class BenchMaskable final : public UI::MaskableGraphic
    {
        MRT_CLASS(BenchMaskable, UI::MaskableGraphic)
    public:
        BenchMaskable() { set_useLegacyMeshGeneration(false); }
    };

    void RegisterUi(mrt::Assembly& ui)
    {
        UI::RegisterUiClasses(ui);
        ui.Register<BenchMaskable>("UiBench", "BenchMaskable");
    }

    struct World
    {
        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<UI::RectMask2D> mask;
        std::vector<mrt::Ref<BenchMaskable>> graphics;

        World()
        {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            options.managedAssemblies.push_back(EngineManagedAssembly{UI::kUiAssembly, &RegisterUi});
            StartProgramEngine(options);
            MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            SetManagerInSlot(kMonoManagerSlot, manager);
            manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "VezozEngine.UIModule.dll",
                                           "VezozEngine.TextRenderingModule.dll", UI::kUiAssembly};
            manager->AwakeAfterLoad(0);

            mrt::Ref<VE::GameObject> canvasObject = VE::GameObject::New(mrt::Str("Canvas"));
            canvasObject->AddComponent<VE::RectTransform>()->set_sizeDelta(VE::Vector2(1000.0f, 1000.0f));
            canvas = canvasObject->AddComponent<VE::Canvas>();
            mrt::Ref<VE::GameObject> maskObject = VE::GameObject::New(mrt::Str("Mask"));
            mrt::Ref<VE::RectTransform> maskRect = maskObject->AddComponent<VE::RectTransform>();
            maskRect->SetParent(canvasObject->get_transform(), false);
            maskRect->set_sizeDelta(VE::Vector2(500.0f, 500.0f));
            mask = maskObject->AddComponent<UI::RectMask2D>();
            for (int i = 0; i < kGraphics; ++i)
            {
                mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str("Graphic"));
                mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
                rect->SetParent(maskObject->get_transform(), false);
                rect->set_sizeDelta(VE::Vector2(10.0f, 10.0f));
                // Spread over twice the mask's size: a quarter is inside.
                rect->set_anchoredPosition(VE::Vector2(float(i % 40) * 25.0f - 500.0f, float(i / 40) * 40.0f - 500.0f));
                go->AddComponent<VE::CanvasRenderer>();
                graphics.push_back(go->AddComponent<BenchMaskable>());
            }
            Settle();
        }

        // One frame with the canvas taking in its renderers' changes, so
        // that nothing counts as moved afterwards.
        void Settle()
        {
            UI::ClipperRegistry::get_instance()->Cull();
            static_cast<::UI::Canvas*>(ScriptingObjectGetCachedPtr(canvas.Get()))->UpdateCanvas(false);
        }
    };

    World& TheWorld()
    {
        static World* s_World = new World();
        return *s_World;
    }

    // Each pass sees another clip rectangle: two mask widths in turn.
    void ChangedRectangleFrame(benchmark::State& state)
    {
        World& world = TheWorld();
        const mrt::Ref<VE::RectTransform> rect = world.mask->get_rectTransform();
        bool wide = false;
        for (auto _ : state)
        {
            wide = !wide;
            rect->set_sizeDelta(VE::Vector2(wide ? 520.0f : 500.0f, 500.0f));
            UI::ClipperRegistry::get_instance()->Cull();
        }
        state.SetItemsProcessed(state.iterations() * kGraphics);
        world.Settle();
    }

    void SteadyFrame(benchmark::State& state)
    {
        World& world = TheWorld();
        world.Settle();
        for (auto _ : state)
            UI::ClipperRegistry::get_instance()->Cull();
        state.SetItemsProcessed(state.iterations() * kGraphics);
    }

    // What a caller would write by hand: intersect each rectangle with the
    // clip rectangle and keep whether anything is left.
    void PlainIntersectLoop(benchmark::State& state)
    {
        struct Box
        {
            float x, y, w, h;
        };
        std::vector<Box> boxes;
        for (int i = 0; i < kGraphics; ++i)
            boxes.push_back({float(i % 40) * 25.0f - 500.0f, float(i / 40) * 40.0f - 500.0f, 10.0f, 10.0f});
        std::vector<char> culled(kGraphics);
        const Box clip{-250.0f, -250.0f, 500.0f, 500.0f};
        for (auto _ : state)
        {
            for (int i = 0; i < kGraphics; ++i)
            {
                const Box& b = boxes[i];
                const float left = std::max(b.x, clip.x), right = std::min(b.x + b.w, clip.x + clip.w);
                const float bottom = std::max(b.y, clip.y), top = std::min(b.y + b.h, clip.y + clip.h);
                culled[i] = !(right > left && top > bottom);
            }
            benchmark::DoNotOptimize(culled.data());
        }
        state.SetItemsProcessed(state.iterations() * kGraphics);
    }
}

BENCHMARK(ChangedRectangleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SteadyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainIntersectLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("ChangedRectangleFrame", "PlainIntersectLoop", "(first-frame pass, 1,000 graphics)");
        reporter.PrintRatio("SteadyFrame", "PlainIntersectLoop", "(steady pass, 1,000 graphics)");
        for (const char* name : {"ChangedRectangleFrame", "SteadyFrame", "PlainIntersectLoop"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.1f ns per graphic\n", name, seconds * 1e9 / kGraphics);
        }
    });
}
