// Axis and button queries by name over the default axes, as game code asks
// them every frame, in ns per query. The reference is the same walk over the
// axes comparing whole names without the stored name hashes; the ratio of
// the two is printed at the end.

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "testing/ProgramEngine.h"

namespace
{
    const char* const kNames[] = {"Horizontal", "Vertical", "Fire1", "Jump", "Submit", "Cancel", "Mouse X", "Fire3"};
    const size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

    InputManager& Setup()
    {
        static InputManager* s_Input = [] {
            StartProgramEngine();
            CreateTimeManager();
            InputManager* input = CreateInputManager();
            // Some keys held so the axes have values to compare.
            input->SetKeyState(GetKeyCodeForName("right"), true);
            input->SetKeyState(GetKeyCodeForName("space"), true);
            input->ProcessInput();
            return input;
        }();
        return *s_Input;
    }

    std::vector<core::string> Names()
    {
        std::vector<core::string> names;
        for (const char* name : kNames)
            names.push_back(core::string(name));
        return names;
    }

    void BM_GetAxisRaw(benchmark::State& state)
    {
        InputManager& input = Setup();
        const std::vector<core::string> names = Names();
        for (auto _ : state)
            for (const core::string& name : names)
                benchmark::DoNotOptimize(input.GetAxisRaw(name));
        state.SetItemsProcessed(state.iterations() * (int64_t)kNameCount);
    }

    void BM_GetButtonDown(benchmark::State& state)
    {
        InputManager& input = Setup();
        const std::vector<core::string> names = Names();
        for (auto _ : state)
            for (const core::string& name : names)
                benchmark::DoNotOptimize(input.GetButtonDown(name));
        state.SetItemsProcessed(state.iterations() * (int64_t)kNameCount);
    }

    // The reference: the same answer by comparing every axis's whole name.
    void BM_ReferenceNameCompare(benchmark::State& state)
    {
        InputManager& input = Setup();
        const std::vector<core::string> names = Names();
        const dynamic_array<InputAxis>& axes = input.GetAxes();
        for (auto _ : state)
            for (const core::string& name : names)
            {
                float result = 0.0f;
                for (const InputAxis& axis : axes)
                {
                    if (std::strcmp(axis.GetName().c_str(), name.c_str()) != 0)
                        continue;
                    const float value = axis.GetType() == 0 ? axis.GetValueRaw() : axis.GetValue();
                    if (std::fabs(value) > std::fabs(result))
                        result = value;
                }
                benchmark::DoNotOptimize(result);
            }
        state.SetItemsProcessed(state.iterations() * (int64_t)kNameCount);
    }

    BENCHMARK(BM_GetAxisRaw);
    BENCHMARK(BM_GetButtonDown);
    BENCHMARK(BM_ReferenceNameCompare);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double reference = reporter.Seconds("BM_ReferenceNameCompare");
        if (reference > 0)
            std::printf("BM_ReferenceNameCompare: %.1f ns per query\n", reference * 1e9 / kNameCount);
        reporter.PrintRatio("BM_GetAxisRaw", "BM_ReferenceNameCompare", "(per query)");
        reporter.PrintRatio("BM_GetButtonDown", "BM_ReferenceNameCompare", "(per query)");
    });
}
