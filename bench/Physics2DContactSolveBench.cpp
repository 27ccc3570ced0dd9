// The 2D solver's step over a resting pile: 300 steps of a 20-row pyramid
// of boxes (210 bodies, sleeping off so that every step does the full work),
// in the serial form and in the job form with consistency sorting on the
// machine's worker count. The reference is the narrow-phase floor: a plain
// loop of as many manifold evaluations of the same box pairs as the 300 steps
// make. Prints microseconds per step and the ratio of each form to the floor.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2Collision.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "bench/BenchMain.h"

using namespace b2;

namespace
{
constexpr int kRows = 20;
constexpr int kSteps = 300;
constexpr float kDt = 1.0f / 60.0f;

b2SolverSettings Jobs(bool jobs)
{
    b2SolverSettings settings;
    settings.jobOptions.useMultithreading = jobs;
    settings.jobOptions.useConsistencySorting = jobs;
    return settings;
}

struct Pile
{
    std::unique_ptr<b2World> world;
    explicit Pile(bool jobs = false) : world(std::make_unique<b2World>(b2Vec2(0.0f, -10.0f), Jobs(jobs)))
    {
        world->SetAllowSleeping(false);
        b2AddTestGround(*world);
        b2AddTestPyramid(*world, kRows);
        world->Step(kDt, 8, 3); // contacts made and touching before the timing
    }
};

void RunSteps(benchmark::State& state, bool jobs)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Pile pile(jobs);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            pile.world->Step(kDt, 8, 3);
    }
    state.counters["us_per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The pairs of the pile's contacts with their poses, as the narrow phase
// sees them, and the number of evaluations the timed steps make.
struct PairRecord
{
    const b2PolygonShape* a;
    const b2PolygonShape* b;
    b2Transform xfA, xfB;
};

void RunFloor(benchmark::State& state)
{
    Pile pile;
    std::vector<PairRecord> pairs;
    for (b2Contact* c = pile.world->GetContactManager().m_contactList; c; c = c->GetNext())
    {
        pairs.push_back(PairRecord{static_cast<const b2PolygonShape*>(c->GetFixtureA()->GetShape()),
                                   static_cast<const b2PolygonShape*>(c->GetFixtureB()->GetShape()),
                                   c->GetFixtureA()->GetBody()->GetTransform(),
                                   c->GetFixtureB()->GetBody()->GetTransform()});
    }
    const size_t evaluations = pairs.size() * kSteps;
    int32_t points = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < evaluations; ++i)
        {
            const PairRecord& p = pairs[i % pairs.size()];
            b2Manifold manifold;
            b2CollidePolygons(&manifold, p.a, p.xfA, p.b, p.xfB);
            points += manifold.pointCount;
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["us_per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["pairs"] = static_cast<double>(pairs.size());
}

void BM_Physics2DPileStepSerial(benchmark::State& state) { RunSteps(state, false); }
BENCHMARK(BM_Physics2DPileStepSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Physics2DPileStepJobs(benchmark::State& state) { RunSteps(state, true); }
BENCHMARK(BM_Physics2DPileStepJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Physics2DPileManifoldFloor(benchmark::State& state) { RunFloor(state); }
BENCHMARK(BM_Physics2DPileManifoldFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_Physics2DPileStepSerial", "BM_Physics2DPileManifoldFloor",
                            " (300 steps of a 20-row pyramid, serial form)");
        reporter.PrintRatio("BM_Physics2DPileStepJobs", "BM_Physics2DPileManifoldFloor",
                            " (300 steps of a 20-row pyramid, job form)");
    });
}
