// Box queries of the 2D solver's broad-phase tree: 10,000 random boxes
// against a tree of 10,000 proxies, and the same answers from a plain loop
// that tests every box. Prints ns per query and the time ratio.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Modules/Physics2D/solver/b2DynamicTree.h"
#include "bench/BenchMain.h"

using namespace b2;

namespace
{
constexpr int kProxies = 10000;
constexpr int kQueries = 10000;

// Each side is drawn separately from 0.1 to size, so the boxes are rarely square and never empty.
// A fixed seed gives both benchmarks the same input.
std::vector<b2AABB> RandomBoxes(int count, unsigned seed, float size)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0.0f, 1000.0f);
    std::uniform_real_distribution<float> extent(0.1f, size);
    std::vector<b2AABB> boxes(static_cast<size_t>(count));
    for (b2AABB& box : boxes)
    {
        box.lowerBound = b2Vec2(position(random), position(random));
        box.upperBound = box.lowerBound + b2Vec2(extent(random), extent(random));
    }
    return boxes;
}

// The proxies and queries are drawn in the member initialisers, so they are ready when the
// constructor body fills the tree. Here the tree stands alone, with no world, bodies or fixtures
// around it.
struct Scene
{
    std::vector<b2AABB> proxies = RandomBoxes(kProxies, 1, 5.0f);
    std::vector<b2AABB> queries = RandomBoxes(kQueries, 2, 10.0f);
    b2DynamicTree tree;
    std::vector<b2AABB> fat;

    Scene()
    {
        // The id from CreateProxy is used at once to fetch the stored box, which is the one the
        // tree tests. Keeping it in fat lets the plain loop work on the same boxes; the null user
        // data is never read here.
        for (const b2AABB& box : proxies)
            fat.push_back(tree.GetFatAABB(tree.CreateProxy(box, nullptr)));
    }
};

// Both benchmarks share this one tree, built on first use and before either starts its timed loop.
Scene& GetScene()
{
    static Scene s_scene;
    return s_scene;
}

// No base class is involved: Query takes a pointer to this type and calls QueryCallback by name,
// so the name and signature must stay as they are. Returning true asks for the next proxy, which
// makes the tree report all its hits.
struct Counter
{
    int64_t hits = 0;
    bool QueryCallback(int32_t)
    {
        ++hits;
        return true;
    }
};

void BM_Physics2DTreeQuery(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        Counter counter;
        for (const b2AABB& query : scene.queries)
            scene.tree.Query(&counter, query);
        benchmark::DoNotOptimize(counter.hits);
    }
    // Each iteration answers kQueries queries, and the inverted rate turns its time into time per
    // query: a 10 ms pass reads as 1 µs.
    state.counters["time_per_query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Physics2DTreeQuery)->Unit(benchmark::kMillisecond);

void BM_Physics2DTreeQueryPlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const b2AABB& query : scene.queries)
        {
            // The loop adds up 0 or 1 for every fat box and query, 100 million tests per pass,
            // with no branch out of the loop on a hit.
            for (const b2AABB& box : scene.fat)
                hits += b2TestOverlap(box, query) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["time_per_query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Physics2DTreeQueryPlainLoop)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_Physics2DTreeQuery", "BM_Physics2DTreeQueryPlainLoop",
                            " (10,000 random boxes, 10,000 proxies)");
    });
}
