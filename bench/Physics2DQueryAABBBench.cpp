// Box queries of a 2D solver world (b2World::QueryAABB): 10,000 random boxes
// against a broad-phase tree of 10,000 proxies, and the same answers from a
// plain loop that tests every fat box. Prints the time per query and the
// time ratio.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Modules/Physics2D/solver/b2World.h"
#include "bench/BenchMain.h"

using namespace b2;

namespace
{
// The plain loop tests every pair, so one of its passes makes 100 million overlap tests.
constexpr int kProxies = 10000;
constexpr int kQueries = 10000;

// Lower corners fall in a 1000 by 1000 square and each side is between 0.1 and size, so an upper
// corner can lie beyond 1000 by up to size. The engine is seeded on entry, so the result depends
// on the arguments and not on earlier calls.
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

// The member initialisers make the boxes and the empty world before the constructor body reads
// them. The two seeds differ, so the queries aren't just larger copies of the proxies.
struct Scene
{
    std::vector<b2AABB> proxies = RandomBoxes(kProxies, 1, 5.0f);
    std::vector<b2AABB> queries = RandomBoxes(kQueries, 2, 10.0f);
    b2World world{b2Vec2()};
    std::vector<b2AABB> fat;

    Scene()
    {
        // One static body per box, its fixture a polygon of the box.
        for (const b2AABB& box : proxies)
        {
            // The definition keeps its default position, so the box corners given to the polygon
            // serve directly as world coordinates.
            b2BodyDef def;
            b2Body* body = world.CreateBody(&def);
            // The corners run counter-clockwise from the lower left.
            const b2Vec2 points[] = {box.lowerBound, b2Vec2(box.upperBound.x, box.lowerBound.y), box.upperBound,
                                     b2Vec2(box.lowerBound.x, box.upperBound.y)};
            b2PolygonShape shape;
            shape.Set(points, 4);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            // The enlarged box is read back from the broad phase because the tree answers with it;
            // testing the original box in the plain loop would find fewer hits.
            const b2FixtureProxy& proxy = body->CreateFixture(&fixture)->GetProxies()[0];
            fat.push_back(world.GetContactManager().m_broadPhase.GetFatAABB(proxy.proxyId));
        }
    }
};

// The scene is built on the first call and then shared. Both benchmarks call this ahead of their
// timed loop, so the construction of 10,000 bodies isn't measured.
Scene& GetScene()
{
    static Scene s_scene;
    return s_scene;
}

struct Counter : b2QueryCallback
{
    int64_t hits = 0;
    // Returning true keeps the query going; false would end it at the first fixture and make the
    // count useless for comparison.
    bool ReportFixture(b2Fixture*) override
    {
        ++hits;
        return true;
    }
};

void BM_Physics2DQueryAABB(benchmark::State& state)
{
    Scene& scene = GetScene();
    int64_t answers = 0;
    for (auto _ : state)
    {
        // A new counter for each pass keeps the total that of one pass, however many iterations
        // the library chooses.
        Counter counter;
        for (const b2AABB& query : scene.queries)
            scene.world.QueryAABB(&counter, query);
        benchmark::DoNotOptimize(counter.hits);
        answers = counter.hits;
    }
    // Both benchmarks report their hits, so equal numbers show that tree and loop gave the same
    // answers.
    state.counters["hits"] = static_cast<double>(answers);
    state.counters["time_per_query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Physics2DQueryAABB)->Unit(benchmark::kMillisecond);

void BM_Physics2DQueryAABBPlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    int64_t answers = 0;
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const b2AABB& query : scene.queries)
        {
            // There is no early exit: each query visits all the fat boxes, and so its cost doesn't
            // depend on the number of hits.
            for (const b2AABB& box : scene.fat)
                hits += b2TestOverlap(box, query) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        answers = hits;
    }
    state.counters["hits"] = static_cast<double>(answers);
    state.counters["time_per_query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Physics2DQueryAABBPlainLoop)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // The names must match the registered functions exactly, as the reporter finds the results by
    // these strings.
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_Physics2DQueryAABB", "BM_Physics2DQueryAABBPlainLoop",
                            " (10,000 random boxes, 10,000 proxies)");
    });
}
