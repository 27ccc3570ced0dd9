// The managed call paths that run per behaviour per frame: a reflected
// invoke through argument pointers, a resolved internal call, object
// creation and a composite format.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace {

// Setup registers this class and the internal call once, and the benchmarks that use either call
// it before their loop. Method look-up and argument set-up also stay outside the loops, which
// leaves the call itself to be timed. CompositeFormat needs no registration, as it only formats
// two constants.
class Bench final : public mrt::Object
{
    MRT_CLASS(Bench, mrt::Object)
    int32_t total = 0;
    void Update(int32_t a, float b) { total += a + static_cast<int32_t>(b); }
    static void Bind(mrt::ClassBuilder<Bench>& c) { c.Method("Update", &Bench::Update); }
};

int32_t Twice(int32_t v) { return v * 2; }

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    mrt::Registry::Get().AddAssembly("Bench.dll").Register<Bench>("Bench", "Bench");
    mrt::RegisterInternalCall("Bench.Math::Twice", &Twice);
}

void InvokeMethod(benchmark::State& state)
{
    Setup();
    mrt::Ref<Bench> b = mrt::New<Bench>();
    const mrt::MethodInfo* m = mrt::TypeOf<Bench>::Get()->FindMethod("Update", 2);
    int32_t a = 1;
    float f = 2;
    // Holds the addresses of the arguments in Update's parameter order, so a and f must live as
    // long as the loop. Each call adds 1 + 2 = 3 to total.
    void* args[] = {&a, &f};
    mrt::Ref<mrt::Exception> exc;
    for (auto _ : state)
        benchmark::DoNotOptimize(mrt::Invoke(m, b.Get(), args, &exc));
}
BENCHMARK(InvokeMethod);

void InternalCallResolved(benchmark::State& state)
{
    Setup();
    // Static, so it is constructed once, on the first run and after Setup has registered the name.
    static mrt::InternalCall<int32_t(int32_t)> call("Bench.Math::Twice(System.Int32)");
    int32_t v = 1;
    // Feeding the result back makes each call depend on the last. The mask keeps the doubling in
    // range: 1, 2, 4 up to 32768, then 65536 & 0xFFFF gives 0, which stays 0.
    for (auto _ : state)
        benchmark::DoNotOptimize(v = call(v) & 0xFFFF);
}
BENCHMARK(InternalCallResolved);

void NewObject(benchmark::State& state)
{
    Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(mrt::New<Bench>());
}
BENCHMARK(NewObject);

void CompositeFormat(benchmark::State& state)
{
    // By .NET format rules the first item is "1234.57" padded on the right to eight characters,
    // and the second is the integer with group separators and no decimals.
    for (auto _ : state)
        benchmark::DoNotOptimize(mrt::Format(u"{0,-8:F2}|{1:N0}", 1234.5678, 1234567));
}
BENCHMARK(CompositeFormat);

} // namespace

int main(int argc, char** argv) { return RunBenchmarkProgram(argc, argv); }
