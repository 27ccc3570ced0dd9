// The proxy update after a solve of the 2D solver: 10,000 moved bodies, in
// its serial form and in its job form on the machine's worker count. Prints
// ns per body and the time ratio of the job form to the serial one.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "bench/BenchMain.h"

using namespace b2;

namespace
{
constexpr int kBodies = 10000;

struct Scene
{
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2());
    std::vector<b2Body*> bodies;
    int frame = 0;

    Scene()
    {
        for (int i = 0; i < kBodies; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = b2Vec2(static_cast<float>(i % 100) * 3.0f, static_cast<float>(i / 100) * 3.0f);
            b2Body* body = world->CreateBody(&def);
            b2PolygonShape box;
            const b2Vec2 points[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            box.Set(points, 4);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1.0f;
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
        world->Step(0.02f, 8, 3);
    }

    // Every body moves as in a busy step: a little, back and forth, and one
    // in ten far enough to leave its fat box.
    void Move()
    {
        const bool odd = (frame++ & 1) != 0;
        int index = 0;
        for (b2Body* body : bodies)
        {
            const float step = (index++ % 10 == 0) ? 0.4f : 0.04f;
            const float shift = odd ? -step : step;
            b2BodyTestAccess::MoveTo(body, body->GetPosition() + b2Vec2(shift, 0.0f), body->GetAngle() + 0.01f);
            b2BodyTestAccess::MarkSolved(body);
        }
    }
};

void Run(benchmark::State& state, bool jobForm)
{
    Scene scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move();
        state.ResumeTiming();
        scene.world->SynchronizeFixtures(jobForm);
    }
    state.counters["time_per_body"] =
        benchmark::Counter(kBodies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

void BM_Physics2DSynchronizeFixturesJobs(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_Physics2DSynchronizeFixturesJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Physics2DSynchronizeFixturesSerial(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Physics2DSynchronizeFixturesSerial)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_Physics2DSynchronizeFixturesJobs", "BM_Physics2DSynchronizeFixturesSerial",
                            " (10,000 moved bodies)");
    });
}
