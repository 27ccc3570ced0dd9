// Every click and value change goes through the serializable event: two
// stored listeners and two added at run time, against a plain delegate chain
// with the same four targets.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

namespace {

// Only the address matters. Counters share it as a non-null m_CachedPtr, with no native object
// behind them.
char s_NativeStandIn;

class Counter final : public VezozEngine::Object
{
    MRT_CLASS(Counter, VezozEngine::Object)
public:
    Counter() { m_CachedPtr = &s_NativeStandIn; }
    int64_t total = 0;
    void Add(float v) { total += static_cast<int64_t>(v); }
    // Publishes Add under the string that the stored calls name in m_MethodName. Renaming one
    // without the other would break the lookup.
    static void Bind(mrt::ClassBuilder<Counter>& c) { c.Method("Add", &Counter::Add); }
};

void RegisterBenchClasses(mrt::Assembly& game) { game.Register<Counter>("Bench", "Counter"); }

// The static initializer starts the engine once, however often the benchmarks call this. It must
// run before a Counter is created, since it also registers that class.
void Setup()
{
    static bool done = [] {
        // The engine's assemblies; the benchmark's classes stand in for the game's.
        EngineStartOptions options = GameProgram::EngineOptionsThrough(GameProgram::kCoreModuleAssembly);
        options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", &RegisterBenchClasses});
        StartProgramEngine(options);
        return true;
    }();
    (void)done;
}

void EventInvoke(benchmark::State& state)
{
    Setup();
    using namespace VezozEngine::Events;
    mrt::Ref<VezozEvent<float>> e = mrt::New<VezozEvent<float>>();
    mrt::Ref<Counter> counters[4] = {mrt::New<Counter>(), mrt::New<Counter>(), mrt::New<Counter>(), mrt::New<Counter>()};
    // The first two counters are reached through stored calls, which hold a target and a method
    // name rather than a delegate.
    for (int i = 0; i < 2; ++i)
    {
        mrt::Ref<PersistentCall> call = mrt::New<PersistentCall>();
        call->m_Target = counters[i];
        call->m_MethodName = mrt::Str("Add");
        e->GetPersistentCalls()->m_Calls->Add(call);
    }
    // The other two are bound directly as delegates. Listeners are attached before the loop, so
    // only Invoke is timed.
    e->AddListener(mrt::Action<float>::Create(counters[2], &Counter::Add));
    e->AddListener(mrt::Action<float>::Create(counters[3], &Counter::Add));
    for (auto _ : state)
        e->Invoke(1.0f);
    // Reads the total of one stored and one runtime target, so the work of both kinds has a
    // visible use. Each call adds 1 to a target's total.
    benchmark::DoNotOptimize(counters[0]->total + counters[3]->total);
}
BENCHMARK(EventInvoke);

void DelegateInvoke(benchmark::State& state)
{
    Setup();
    mrt::Ref<Counter> counters[4] = {mrt::New<Counter>(), mrt::New<Counter>(), mrt::New<Counter>(), mrt::New<Counter>()};
    // Begins as null, so the first Combine gets no left operand and the chain grows from there to
    // four targets.
    mrt::Ref<mrt::Action<float>> chain;
    for (const mrt::Ref<Counter>& c : counters)
        chain = mrt::Action<float>::Combine(chain, mrt::Action<float>::Create(c, &Counter::Add));
    for (auto _ : state)
        chain->Invoke(1.0f);
    benchmark::DoNotOptimize(counters[0]->total + counters[3]->total);
}
BENCHMARK(DelegateInvoke);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        // Both benchmarks call Counter::Add four times per iteration, so the ratio shows the cost
        // of the event's dispatch over a bare chain.
        reporter.PrintRatio("EventInvoke", "DelegateInvoke", "(two stored and two runtime listeners)");
    });
}
