// The element-list rebuild of one canvas holding 5,000 canvas renderers in a
// hierarchy of depth 6, against a plain depth-first walk of the same
// transforms that only counts the renderer components. Prints the time per
// renderer and the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kRenderers = 5000;
    constexpr int kDepth = 6;
    constexpr int kBranching = 4;

    // The root carries the canvas but no renderer, so the elements below it are exactly the ones
    // to be counted.
    struct Tree
    {
        UI::Canvas* canvas = nullptr;
        Transform* root = nullptr;

        Tree()
        {
            GameObject* rootObject = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
            canvas = rootObject->QueryComponent<UI::Canvas>();
            root = rootObject->QueryTransform();
            // Breadth first, four children a node, until the renderers are made.
            std::vector<std::pair<Transform*, int>> open = {{root, 0}};
            // Counts renderers over the whole tree. Levels 1 to 5 take 4 + 16 + 64 + 256 + 1,024 =
            // 1,364 of them, and the other 3,636 go to level 6, which has room for 4,096.
            int made = 0;
            for (size_t next = 0; next < open.size() && made < kRenderers; ++next)
            {
                // Copied out of the vector on purpose: push_back below may reallocate it, which
                // would leave a reference to the element dangling.
                const auto [parent, depth] = open[next];
                // Nodes at the full depth stay leaves. This caps the tree at 5,460 renderers, so a
                // larger kRenderers would also need more depth or branching.
                if (depth == kDepth)
                    continue;
                for (int i = 0; i < kBranching && made < kRenderers; ++i, ++made)
                {
                    GameObject* go = CreateGameObjectWithComponents("Element", "RectTransform", "CanvasRenderer", nullptr);
                    Transform* t = go->QueryTransform();
                    t->SetParent(parent, Transform::kLocalPositionStays);
                    open.push_back({t, depth + 1});
                }
            }
        }
    };

    // Both benchmarks use this one tree, built on first use and never freed, so they visit the
    // same transforms.
    Tree& GetTree()
    {
        static Tree* s_Tree = new Tree();
        return *s_Tree;
    }

    void BM_RebuildElementList(benchmark::State& state)
    {
        Tree& tree = GetTree();
        for (auto _ : state)
        {
            tree.canvas->RebuildElementList();
            benchmark::DoNotOptimize(tree.canvas->GetRenderData().entries.size());
        }
        // Checked once after the loop, outside the timing. If it fails, the reporter skips the run
        // and neither the time per renderer nor the ratio is printed.
        if (tree.canvas->GetRenderData().entries.size() != size_t(kRenderers))
            state.SkipWithError("the canvas did not list every renderer");
    }
    BENCHMARK(BM_RebuildElementList)->Unit(benchmark::kMicrosecond);

    // Adds the node itself to the sums of its children, parent before child. The recursion is at
    // most seven calls deep on this tree, and the root adds 0.
    int CountRenderers(Transform& transform)
    {
        int count = transform.GetGameObject().QueryComponent<UI::CanvasRenderer>() != nullptr ? 1 : 0;
        const dynamic_array<Transform*>& children = transform.GetChildren();
        for (size_t i = 0; i < children.size(); ++i)
            count += CountRenderers(*children[i]);
        return count;
    }

    void BM_PlainHierarchyWalk(benchmark::State& state)
    {
        Tree& tree = GetTree();
        // The count is consumed so that the compiler cannot drop the walk as unused.
        for (auto _ : state)
            benchmark::DoNotOptimize(CountRenderers(*tree.root));
    }
    BENCHMARK(BM_PlainHierarchyWalk)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double seconds = reporter.Seconds("BM_RebuildElementList");
        // Skipped when the benchmark did not run, as Seconds is then -1. A rebuild of 500 us would
        // print as 100.0 ns per renderer.
        if (seconds > 0.0)
            std::printf("RebuildElementList: %.1f ns per renderer\n", seconds * 1e9 / kRenderers);
        reporter.PrintRatio("BM_RebuildElementList", "BM_PlainHierarchyWalk", " (5,000 renderers, depth 6)");
    });
}
