// The engine's call record on the path that runs per behaviour per frame: a
// message call with two value arguments and one with a string made from C
// text, against the bare runtime invoke underneath.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace {

// Setup registers this class and hands its class info to the three benchmarks, which find their
// method before the timed loop. RecordInvoke and BareInvoke pass the same values to the same
// Update, so their ratio shows what the call record adds. The string case calls Named instead.
class Behaviour final : public mrt::Object
{
    MRT_CLASS(Behaviour, mrt::Object)
    int32_t total = 0;
    void Update(int32_t a, float b) { total += a + static_cast<int32_t>(b); }
    // Reads the length straight from the reference, so the argument must not be null;
    // "OnTriggerEnter" adds 14 to total.
    void Named(mrt::Ref<mrt::String> s) { total += s->Length(); }
    static void Bind(mrt::ClassBuilder<Behaviour>& c)
    {
        c.Method("Update", &Behaviour::Update);
        c.Method("Named", &Behaviour::Named);
    }
};

mrt::ClassInfo* Setup()
{
    // The static initializer runs once, and registers the class before asking for its type.
    static mrt::ClassInfo* klass = [] {
        mrt::Registry::Get().AddAssembly("ScriptingBench.dll").Register<Behaviour>("Bench", "Behaviour");
        return mrt::TypeOf<Behaviour>::Get();
    }();
    return klass;
}

void RecordInvoke(benchmark::State& state)
{
    ScriptingMethodPtr update = ScriptingFindMethodByName(Setup(), "Update", 2);
    ScriptingObjectPtr target = mrt::New<Behaviour>();
    for (auto _ : state)
    {
        // A new record is built on each pass, so its construction and the adding of arguments are
        // timed. The arguments are added in Update's parameter order.
        ScriptingInvocation invocation(target, update);
        invocation.AddInt(1);
        invocation.AddFloat(2.0f);
        ScriptingExceptionPtr exception;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(RecordInvoke);

void RecordInvokeWithString(benchmark::State& state)
{
    ScriptingMethodPtr named = ScriptingFindMethodByName(Setup(), "Named", 1);
    ScriptingObjectPtr target = mrt::New<Behaviour>();
    for (auto _ : state)
    {
        ScriptingInvocation invocation(target, named);
        // Starts from C text on each pass, so making the managed string is part of the measured
        // cost.
        invocation.AddString("OnTriggerEnter");
        ScriptingExceptionPtr exception;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(RecordInvokeWithString);

void BareInvoke(benchmark::State& state)
{
    mrt::MethodInfo* update = Setup()->FindMethod("Update", 2);
    mrt::Ref<Behaviour> target = mrt::New<Behaviour>();
    for (auto _ : state)
    {
        int32_t a = 1;
        float b = 2.0f;
        // Points at the locals above, in parameter order; the count passed to Invoke must match
        // the array's length.
        void* args[] = {&a, &b};
        mrt::Ref<mrt::Exception> exception;
        benchmark::DoNotOptimize(mrt::Invoke(update, target.Get(), args, 2, &exception));
    }
}
BENCHMARK(BareInvoke);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("RecordInvoke", "BareInvoke");
        // This ratio also includes the string creation and a different method body, since the bare
        // case calls Update.
        reporter.PrintRatio("RecordInvokeWithString", "BareInvoke");
    });
}
