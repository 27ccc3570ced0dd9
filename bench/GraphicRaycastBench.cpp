// One pointer cast through GraphicRaycaster.Raycast over an overlay canvas
// of 1,000 graphics of which 50 contain the point, against a plain loop of
// rectangle containment tests on the same rectangles followed by std::sort
// by depth. Prints the time per raycast and the ratio.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "bench/BenchMain.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    // Times one pointer raycast against a canvas of graphics, next to a bare loop that tests the
    // same rectangles and sorts the hits. The benchmarks need the managed UI world that the
    // UiTestWorld fixture sets up, so they run inside a gtest case: main stores the arguments, the
    // test builds the canvas, points s_World at it and calls RunBenchmarks. Both benchmark
    // functions read the scene through s_World, which is valid only during that call.
    constexpr int kGraphics = 1000;
    // Must divide kGraphics exactly: 1000 / 50 = 20 is the step between covering graphics, and
    // BM_GraphicRaycast checks for this many hits.
    constexpr int kContaining = 50;
    const VE::Vector2 kPoint(50.0f, 50.0f);

    struct PlainRect
    {
        float xMin, yMin, xMax, yMax;
        int32_t depth;
    };

    struct World
    {
        mrt::Ref<VUI::GraphicRaycaster> raycaster;
        mrt::Ref<VUI::PointerEventData> pointer;
        std::vector<PlainRect> rects;
    };
    World* s_World = nullptr;
    int s_Argc = 0;
    char** s_Argv = nullptr;

    void BM_GraphicRaycast(benchmark::State& state)
    {
        std::vector<VUI::RaycastResult> results;
        results.reserve(kContaining);
        for (auto _ : state)
        {
            results.clear();
            s_World->raycaster->Raycast(s_World->pointer, results);
            benchmark::DoNotOptimize(results.data());
        }
        // Looks at the last pass, after the timing; it checks the number of hits, not their order.
        if (results.size() != static_cast<size_t>(kContaining))
            state.SkipWithError("the raycast found the wrong graphics");
    }
    BENCHMARK(BM_GraphicRaycast)->Unit(benchmark::kMicrosecond);

    void BM_PlainContainmentAndSort(benchmark::State& state)
    {
        std::vector<const PlainRect*> hits;
        hits.reserve(kContaining);
        for (auto _ : state)
        {
            hits.clear();
            for (const PlainRect& r : s_World->rects)
                if (kPoint.x >= r.xMin && kPoint.x <= r.xMax && kPoint.y >= r.yMin && kPoint.y <= r.yMax)
                    hits.push_back(&r);
            // Highest depth first. The depths are all different, so the unstable sort still has
            // one possible result.
            std::sort(hits.begin(), hits.end(), [](const PlainRect* a, const PlainRect* b) { return b->depth < a->depth; });
            benchmark::DoNotOptimize(hits.data());
        }
    }
    BENCHMARK(BM_PlainContainmentAndSort)->Unit(benchmark::kMicrosecond);

    class GraphicRaycastBench : public UiTest::UiTestWorld
    {
    };

    TEST_F(GraphicRaycastBench, Run)
    {
        // The test engine has no screen: a 256 x 256 one for the viewport test.
        mrt::RegisterInternalCall("VezozEngine.Screen::get_width", +[]() -> int32_t { return 256; });
        mrt::RegisterInternalCall("VezozEngine.Screen::get_height", +[]() -> int32_t { return 256; });
        // Screen-space overlay, spanning (0, 0) to (256, 256).
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 256.0f, 256.0f);
        const mrt::Ref<VE::RectTransform> canvasRect = mrt::As<VE::RectTransform>(canvas->get_transform());
        canvasRect->set_pivot(VE::Vector2(0.0f, 0.0f));
        canvasRect->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
        World world;
        world.raycaster = canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
        world.pointer = mrt::New<VUI::PointerEventData>();
        world.pointer->position = kPoint;
        for (int i = 0; i < kGraphics; ++i)
        {
            // Every 20th covers the point; the others lie in the far corner.
            const bool covers = i % (kGraphics / kContaining) == 0;
            // Covering graphics start at 34 to 40 and are at least 20 wide, so they reach 54 or
            // more and contain 50 with room to spare. Graphic 20 spans 34 to 56 in x and 40 to 62
            // in y. The others start at 150 or above and end by 227, still inside the 256-wide
            // screen.
            const float x = covers ? 40.0f - static_cast<float>(i % 7) : 150.0f + static_cast<float>(i % 50);
            const float y = covers ? 40.0f - static_cast<float>(i % 5) : 150.0f + static_cast<float>(i % 40);
            const float size = 20.0f + static_cast<float>(i % 9);
            const mrt::Ref<UiTest::TestGraphic> g = NewGraphic("Graphic", canvas->get_transform(), size, size);
            g->get_rectTransform()->set_anchoredPosition(VE::Vector2(x, y));
            // 37 shares no factor with 1000, so the 1,000 depths are a shuffle of 0 to 999 without
            // repeats: graphic 20 gets 740 and graphic 40 gets 480.
            const int32_t depth = (i * 37) % kGraphics;
            UiTest::NativeOf<::UI::CanvasRenderer>(g->get_canvasRenderer())->SetAbsoluteDepth(false, depth);
            world.rects.push_back(PlainRect{x, y, x + size, y + size, depth});
        }
        s_World = &world;
        RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
            const double seconds = reporter.Seconds("BM_GraphicRaycast");
            if (seconds > 0.0)
                std::printf("GraphicRaycast: %.0f ns per raycast\n", seconds * 1e9);
            reporter.PrintRatio("BM_GraphicRaycast", "BM_PlainContainmentAndSort", " (1,000 graphics, 50 under the point)");
        });
        // world is a local of this test, so the pointer is cleared before it goes away.
        s_World = nullptr;
    }
}

int main(int argc, char** argv)
{
    // The test body takes no arguments, so these are handed over through the statics before
    // RUN_ALL_TESTS starts it.
    s_Argc = argc;
    s_Argv = argv;
    // Only the test environment's arguments are gtest's; the rest are the
    // benchmark's.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
