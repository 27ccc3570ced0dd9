// The point test a tap on a 2D figure runs: 10,000 Collider2D.OverlapPoint
// calls through the managed call (its internal call, the receiver's
// unwrap, the transform sync and the fixtures' shapes) over 500 box
// colliders, against a plain loop asking the same fixtures' shapes with
// the solver's TestPoint. Prints the time per call and the ratio.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "bench/BenchMain.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace
{
    namespace VE = VezozEngine;

    // Dividing kCalls by kColliders leaves no remainder, so one pass asks each collider exactly 20
    // times.
    constexpr int kColliders = 500;
    constexpr int kCalls = 10000;

    // The arrays are parallel: colliders[k] and fixtures[k] stand for the same box, and points[i]
    // is the tap meant for box i % kColliders. Both loops rely on that indexing, so the vectors
    // must be filled in the same order.
    struct World
    {
        std::vector<mrt::Ref<VE::Collider2D>> colliders;
        std::vector<const b2::b2Fixture*> fixtures;
        std::vector<VE::Vector2> points;
    };
    // Benchmark functions receive only the State, so the scene reaches them through this pointer.
    // It is set only while RunBenchmarks runs inside the test body.
    World* s_World = nullptr;
    int s_Argc = 0;
    char** s_Argv = nullptr;

    // The counter is iterations times kCalls over the elapsed time, then inverted, which gives
    // seconds per call: a pass of 1 ms shows as 100 ns.
    void SetPerCall(benchmark::State& state)
    {
        state.counters["time_per_call"] =
            benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    }

    void BM_ManagedOverlapPoint(benchmark::State& state)
    {
        const World& world = *s_World;
        for (auto _ : state)
        {
            // The count is summed and handed to DoNotOptimize so that the compiler can't drop
            // calls whose results would otherwise go unused.
            int inside = 0;
            for (int i = 0; i < kCalls; ++i)
                inside += world.colliders[static_cast<size_t>(i % kColliders)]->OverlapPoint(world.points[static_cast<size_t>(i)]) ? 1 : 0;
            benchmark::DoNotOptimize(inside);
        }
        SetPerCall(state);
    }
    BENCHMARK(BM_ManagedOverlapPoint)->Unit(benchmark::kMicrosecond);

    void BM_SolverTestPoint(benchmark::State& state)
    {
        const World& world = *s_World;
        for (auto _ : state)
        {
            int inside = 0;
            for (int i = 0; i < kCalls; ++i)
            {
                const b2::b2Fixture* fixture = world.fixtures[static_cast<size_t>(i % kColliders)];
                const VE::Vector2 p = world.points[static_cast<size_t>(i)];
                // The world point goes to the shape together with the body's current transform, so
                // this loop does no syncing of its own.
                inside += fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2::b2Vec2(p.x, p.y)) ? 1 : 0;
            }
            benchmark::DoNotOptimize(inside);
        }
        SetPerCall(state);
    }
    BENCHMARK(BM_SolverTestPoint)->Unit(benchmark::kMicrosecond);

    // Deriving from the engine's fixture makes gtest run its set-up before the scene is built and
    // its tear-down after the benchmarks are done.
    class Physics2DOverlapPointBench : public EngineTest::EngineFixture
    {
    };

    TEST_F(Physics2DOverlapPointBench, Run)
    {
        Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        // Settings that already exist are borrowed and only reset at the end; settings created
        // here are also destroyed here.
        const bool ownsSettings = settings == nullptr;
        if (ownsSettings)
            settings = CreatePhysics2DSettings();
        settings->Reset();
        // As the office runs: the figures follow their transforms at every query.
        settings->m_AutoSyncTransforms = true;

        World world;
        // The box is 1.2 wide and 2 high around its origin. With the grid steps of 2 and 3 below,
        // neighbours stay 0.8 and 1 apart, so a tap can't lie in two boxes.
        const mrt::Ref<mrt::Array<VE::Vector2>> box = mrt::Array<VE::Vector2>::From({{-0.6f, -1.0f}, {0.6f, -1.0f}, {0.6f, 1.0f}, {-0.6f, 1.0f}});
        for (int i = 0; i < kColliders; ++i)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject("Figure");
            // Index i becomes column i % 25 and row i / 25, so 500 colliders fill 20 rows; i = 57
            // lands at (14, 6).
            go->get_transform()->set_position(VE::Vector3(static_cast<float>(i % 25) * 2.0f, static_cast<float>(i / 25) * 3.0f, 0.0f));
            mrt::Ref<VE::PolygonCollider2D> collider = go->AddComponent<VE::PolygonCollider2D>();
            collider->set_points(box);
            world.colliders.push_back(collider);
            // ::Collider2D is the native class behind the managed VE::Collider2D, and it gives
            // access to the solver fixture the baseline asks.
            const ::Collider2D& native = *static_cast<const ::Collider2D*>(static_cast<Object*>(collider->GetCachedPtr()));
            // The baseline tests a single shape per collider, so a second fixture would make the
            // two loops do different work.
            ASSERT_EQ(native.GetFixtures().size(), 1u);
            world.fixtures.push_back(native.GetFixtures()[0]);
        }
        // Half of the taps land on their collider.
        for (int i = 0; i < kCalls; ++i)
        {
            // An even i taps 0.3 from the centre, inside the half width of 0.6; an odd i taps 0.9
            // away, short of the next box, which starts at 1.4. For i = 501, c is 1 and x is 2.9,
            // past that box's right edge at 2.6. As kColliders is even, a given collider gets
            // either only hits or only misses.
            const int c = i % kColliders;
            const float x = static_cast<float>(c % 25) * 2.0f + (i % 2 == 0 ? 0.3f : 0.9f);
            world.points.push_back(VE::Vector2(x, static_cast<float>(c / 25) * 3.0f + 0.5f));
        }
        // The pointer refers to a local, so it must be set before the benchmarks run and cleared
        // before world goes out of scope.
        s_World = &world;
        RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
            const double seconds = reporter.Seconds("BM_ManagedOverlapPoint");
            if (seconds > 0.0)
                std::printf("Physics2DOverlapPoint: %.1f ns per managed call\n", seconds * 1e9 / kCalls);
            reporter.PrintRatio("BM_ManagedOverlapPoint", "BM_SolverTestPoint", " (10,000 calls over 500 box colliders)");
        });
        s_World = nullptr;
        settings->Reset();
        if (ownsSettings)
            DestroyPhysics2DSettings();
    }
}

int main(int argc, char** argv)
{
    // The test body takes no parameters, so the arguments have to be stored before RUN_ALL_TESTS
    // starts it.
    s_Argc = argc;
    s_Argv = argv;
    // Only the test environment's arguments are gtest's; the rest are the
    // benchmark's.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
