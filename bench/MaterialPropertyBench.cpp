// Sets a float and a colour property of one material 100,000 times through
// the managed Material members, by property id and by name, and in the same
// run through the native Material::SetFloat / SetColor with the same values.
// Prints ns per call and the ratios.

#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchMain.h"
#include "managed/engine/Graphics/Material.h"
#include "testing/EngineAssemblies.h"

namespace
{
// Calls made in one benchmark iteration. Both halves of a managed/native pair must use the same
// count, because the printed ratios compare whole iterations.
constexpr int kCalls = 100000;

// One material seen from both sides: managed is the wrapper and native the object behind it, so
// the managed and native loops write to the same target and differ only in the way they get there.
struct Subject
{
    Subject()
    {
        // The device is installed first, so whatever the following steps ask of the current
        // graphics device goes to this one. As a member it is already constructed when the
        // constructor body runs.
        SetGfxDevice(&device);
        if (GlobalShaderState::Get() == nullptr)
            GlobalShaderState::Create();
        // The material has a null shader, so the loops time property sets on a material without
        // one.
        native = Material::CreateMaterial(nullptr, 0);
        managed = mrt::New<VezozEngine::Material>();
        // Without this link the new wrapper would have no connection to the native material that
        // the direct calls use.
        ConnectScriptingWrapperToObject(ScriptingObjectPtr(managed), native);
        // Turns the name into the id that the by-id and native loops pass. Resolving it here keeps
        // the name lookup out of their timings.
        FastPropertyName::Init(floatId, "_Strength");
        FastPropertyName::Init(colorId, "_Tint");
    }

    RecordingGfxDevice device;
    Material* native = nullptr;
    mrt::Ref<VezozEngine::Material> managed;
    int32_t floatId = -1;
    int32_t colorId = -1;
    // Managed strings are created once, so the by-name loops pay for handling a name but not for
    // allocating a string on each call.
    mrt::Ref<mrt::String> floatName = mrt::Str("_Strength");
    mrt::Ref<mrt::String> colorName = mrt::Str("_Tint");
};

Subject& TheSubject()
{
    // Built on the first call, from inside a running benchmark. By then main has started the
    // engine, which the managed strings and the managed material need, so this can't become a
    // namespace-scope object.
    static Subject s_Subject;
    return s_Subject;
}

// Called after the timing loop, when iterations() holds the final count.
void PerCall(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kCalls);
    // A rate divides the count by the elapsed seconds, and the inversion turns that into seconds
    // per call. With 10 iterations, 1,000,000 calls in 0.02 s give 2e-8, which reads as 20 ns.
    state.counters["ns/call"] = benchmark::Counter((double)state.iterations() * kCalls,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ManagedSetFloatById(benchmark::State& state)
{
    Subject& s = TheSubject();
    // The value changes on each call. Integers up to 99,999 convert to float exactly, so the
    // managed and native loops store identical values.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            s.managed->SetFloat(s.floatId, (float)i);
    PerCall(state);
}

void BM_ManagedSetFloatByName(benchmark::State& state)
{
    Subject& s = TheSubject();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            s.managed->SetFloat(s.floatName, (float)i);
    PerCall(state);
}

void BM_NativeSetFloat(benchmark::State& state)
{
    Subject& s = TheSubject();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            s.native->SetFloat(s.floatId, (float)i);
    PerCall(state);
}

void BM_ManagedSetColorById(benchmark::State& state)
{
    Subject& s = TheSubject();
    // Only the red component varies. The colour is constructed inside the loop, as in the native
    // counterpart, so that cost falls on both sides.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            s.managed->SetColor(s.colorId, VezozEngine::Color((float)i, 0.5f, 0.25f, 1.0f));
    PerCall(state);
}

void BM_ManagedSetColorByName(benchmark::State& state)
{
    Subject& s = TheSubject();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            s.managed->SetColor(s.colorName, VezozEngine::Color((float)i, 0.5f, 0.25f, 1.0f));
    PerCall(state);
}

void BM_NativeSetColor(benchmark::State& state)
{
    Subject& s = TheSubject();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            s.native->SetColor(s.colorId, ColorRGBAf((float)i, 0.5f, 0.25f, 1.0f));
    PerCall(state);
}

// The unit applies to the time of a whole iteration: 1 ms shown here means 10 ns per call.
BENCHMARK(BM_ManagedSetFloatById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedSetFloatByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeSetFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedSetColorById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedSetColorByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeSetColor)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // Memory is set up before the options and the engine, and the engine is started before any
    // benchmark body can create managed objects.
    InitializeMemory();
    EngineStartOptions options;
    AddEngineAssemblies(options);
    StartProgramEngine(options);
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        // Held in a named string so that the pointers from c_str() stay valid through all four
        // calls below.
        const std::string note = "(" + std::to_string(kCalls) + " calls)";
        reporter.PrintRatio("BM_ManagedSetFloatById", "BM_NativeSetFloat", note.c_str());
        reporter.PrintRatio("BM_ManagedSetFloatByName", "BM_NativeSetFloat", note.c_str());
        reporter.PrintRatio("BM_ManagedSetColorById", "BM_NativeSetColor", note.c_str());
        reporter.PrintRatio("BM_ManagedSetColorByName", "BM_NativeSetColor", note.c_str());
    });
}
