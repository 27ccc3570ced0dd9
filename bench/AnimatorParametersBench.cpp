// What a script's parameter writes cost: 10,000 SetTrigger and SetBool calls
// by id through the managed Animator (its internal call, the receiver's
// unwrap, the search of every controller playable and the combined result)
// on an animator bound to a controller, against the same writes straight
// into the controller memory's value array. Prints the time per call and
// the ratio (the binding's overhead).

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "bench/BenchMain.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/AnimatorControllerInCode.h"

namespace
{
    namespace VE = VezozEngine;

    // Must stay even: the loops advance by 2 and make one trigger write and one bool write per
    // step, 5,000 of each.
    constexpr int kCalls = 10000;

    // The two slots are raw pointers into the controller memory's value array, so they hold only
    // while the animator's playable and its memory stay alive.
    struct Bound
    {
        mrt::Ref<VE::Animator> animator;
        int32_t triggerID = 0;
        int32_t boolID = 0;
        bool* triggerSlot = nullptr;
        bool* boolSlot = nullptr;
    };
    // Benchmark functions receive nothing but their state, so the test passes its objects through
    // this pointer. It is set only while the benchmarks run.
    Bound* s_Bound = nullptr;
    int s_Argc = 0;
    char** s_Argv = nullptr;

    void SetPerCall(benchmark::State& state)
    {
        // 10,000 calls times the iterations over the elapsed time, inverted into time per call.
        state.counters["time_per_call"] =
            benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    }

    void BM_ManagedParameterWrites(benchmark::State& state)
    {
        VE::Animator& animator = *s_Bound->animator;
        for (auto _ : state)
        {
            for (int i = 0; i < kCalls; i += 2)
            {
                animator.SetTrigger(s_Bound->triggerID);
                // i & 2 alternates over the even values of i: false at 0, true at 2, false at 4.
                // The bool therefore changes with every write.
                animator.SetBool(s_Bound->boolID, (i & 2) != 0);
            }
        }
        SetPerCall(state);
    }
    BENCHMARK(BM_ManagedParameterWrites)->Unit(benchmark::kMicrosecond);

    void BM_ValueArrayWrites(benchmark::State& state)
    {
        // volatile applies to the pointer and not to the bool, so the address is loaded again for
        // each write. Together with the clobber below, this stops the compiler from folding the
        // loop into one final store.
        bool* volatile trigger = s_Bound->triggerSlot;
        bool* volatile flag = s_Bound->boolSlot;
        for (auto _ : state)
        {
            for (int i = 0; i < kCalls; i += 2)
            {
                *trigger = true;
                *flag = (i & 2) != 0;
                benchmark::ClobberMemory();
            }
        }
        SetPerCall(state);
    }
    BENCHMARK(BM_ValueArrayWrites)->Unit(benchmark::kMicrosecond);

    // The managed calls need the environment the fixture sets up, which is why the benchmarks run
    // from inside a test.
    class AnimatorParametersBench : public EngineTest::EngineFixture
    {
    };

    TEST_F(AnimatorParametersBench, Run)
    {
        using namespace testing_controllers;
        ControllerInCode look({{"Open", kValueTrigger}, {"Shown", kValueBool}}, {{"Closed"}, {"Opened"}},
                              {{"Open", "Opened"}, {"Shown", "Closed", true}}, {});
        AnimatorController* controller = look.Create("Panel");
        ASSERT_NE(controller, nullptr);
        Bound bound;
        bound.animator = NewGameObject("Panel")->AddComponent<VE::Animator>();
        bound.animator->set_runtimeAnimatorController(
            mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
        // One frame is run before the binding is asserted; the native playable and its memory
        // looked up below depend on that binding.
        DirectorAnimationFrame(0.02f);
        ASSERT_TRUE(bound.animator->get_hasBoundPlayables());
        bound.triggerID = VE::Animator::StringToHash(mrt::Str("Open"));
        bound.boolID = VE::Animator::StringToHash(mrt::Str("Shown"));
        // The cast goes through Object first, so that the step down to Animator is an ordinary
        // base-to-derived conversion.
        Animator* native = static_cast<Animator*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(bound.animator.Get())));
        AnimatorControllerPlayable* playable = native->GetControllerPlayable();
        ASSERT_NE(playable, nullptr);
        ASSERT_NE(playable->GetControllerMemory(), nullptr);
        ValueArray& values = *playable->GetControllerMemory()->m_Values;
        // Trigger and bool parameters share the bool array, so two parameters give two entries;
        // the slots taken below rely on that size.
        ASSERT_EQ(values.m_BoolValues.size(), 2u);
        // The value slots in the order the controller lists its parameters.
        bound.triggerSlot = &values.m_BoolValues[0];
        bound.boolSlot = &values.m_BoolValues[1];
        s_Bound = &bound;
        RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
            // The time is for one iteration of 10,000 calls: 1 ms would print as 100 ns per call.
            const double seconds = reporter.Seconds("BM_ManagedParameterWrites");
            if (seconds > 0.0)
                std::printf("AnimatorParameters: %.1f ns per managed call\n", seconds * 1e9 / kCalls);
            reporter.PrintRatio("BM_ManagedParameterWrites", "BM_ValueArrayWrites", " (10,000 SetTrigger and SetBool calls by id)");
        });
        // Cleared before the objects behind it are destroyed and before bound goes out of scope.
        // The game object using the controller goes before the controller itself.
        s_Bound = nullptr;
        DestroyNow(bound.animator->get_gameObject());
        DestroySingleObject(controller);
    }
}

int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    // With a count of 1, the test library sees just the program name, and the remaining arguments
    // stay untouched for RunBenchmarks.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
