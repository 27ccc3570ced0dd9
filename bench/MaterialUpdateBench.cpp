// 1,000 materials, each with one float set and its shared data acquired per
// frame (and released when the frame's drawing is done), against writing
// the same values into a plain array. Items are materials, so the rates
// read as time per material.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Material.h"
#include "bench/BenchMain.h"

namespace
{
    // Materials handled per iteration. The item counts and the final ns figure both divide by it,
    // so they stay per material if it changes.
    constexpr int kMaterials = 1000;

    // A shader runtime that gives every shader one default sheet.
    ShaderPropertySheet* s_Defaults = nullptr;
    // Reads the pointer at call time, so the constant table below can refer to this function
    // before Setup has created the sheet.
    const ShaderPropertySheet* Defaults(Shader&) { return s_Defaults; }
    int32_t PassCount(Shader&) { return 1; }
    // Only the default-sheet and pass-count entries are filled. A benchmark added here must stay
    // on paths that don't need the null ones.
    const MaterialShaderRuntime kRuntime = {&Defaults, nullptr, &PassCount, nullptr, nullptr, nullptr, nullptr};

    struct Scene
    {
        std::vector<Material*> materials;
        int32_t name = -1;
    };

    Scene& Setup()
    {
        // Built by the first call and kept until the program ends, so repeated runs of the
        // benchmark function reuse the same materials. The order matters: the default sheet is
        // filled, then the runtime is installed, and only then are the shader and the materials
        // that may consult it created.
        static Scene* s_Scene = [] {
            Scene* scene = new Scene();
            s_Defaults = new ShaderPropertySheet(kMemShader);
            // The same id goes into the default sheet and into the timed SetFloat, so the
            // benchmark overrides a property the shader already has.
            scene->name = GetPropertyNameId("_Glossiness");
            s_Defaults->SetFloat(scene->name, 0, 0.5f);
            s_Defaults->SetVector(GetPropertyNameId("_Color"), Vector4f(1, 1, 1, 1), 0);
            SetMaterialShaderRuntime(&kRuntime);
            Shader* shader = CreateObjectOfType<Shader>(kMemShader);
            for (int i = 0; i < kMaterials; ++i)
                scene->materials.push_back(Material::CreateMaterial(shader, 0));
            return scene;
        }();
        return *s_Scene;
    }

    void BM_MaterialSetFloatAndAcquire(benchmark::State& state)
    {
        Scene& scene = Setup();
        // Sized once outside the timed loop, so storing the acquired pointers costs no allocation
        // per frame.
        std::vector<SharedMaterialData*> held(kMaterials);
        float value = 0.0f;
        for (auto _ : state)
        {
            // The first frame writes 1, which already differs from the default of 0.5, and later
            // frames move on from there, so a set isn't a repeat of the stored value.
            value += 1.0f;
            for (int i = 0; i < kMaterials; ++i)
            {
                scene.materials[(size_t)i]->SetFloat(scene.name, value);
                held[(size_t)i] = scene.materials[(size_t)i]->AcquireSharedMaterialData();
            }
            // Released only after all 1,000 have been acquired, so the references are alive
            // together as they would be during a frame. Each acquisition needs exactly one
            // release, and this loop is part of the measured time.
            for (SharedMaterialData* data : held)
                data->Release();
        }
        state.SetItemsProcessed(state.iterations() * kMaterials);
    }

    void BM_PlainArrayWrite(benchmark::State& state)
    {
        std::vector<float> values(kMaterials);
        float value = 0.0f;
        for (auto _ : state)
        {
            value += 1.0f;
            for (int i = 0; i < kMaterials; ++i)
                values[(size_t)i] = value;
            // These two keep the compiler from dropping the stores, whose results nothing else
            // reads.
            benchmark::DoNotOptimize(values.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kMaterials);
    }

    BENCHMARK(BM_MaterialSetFloatAndAcquire)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainArrayWrite)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_MaterialSetFloatAndAcquire", "BM_PlainArrayWrite",
                            "(1,000 materials: one float set and one shared-data acquisition each)");
        // The reported time covers one iteration of all materials: 50 microseconds would print as
        // 50.0 ns per material. Without a positive time the line is left out.
        const double seconds = reporter.Seconds("BM_MaterialSetFloatAndAcquire");
        if (seconds > 0)
            std::printf("material update: %.1f ns per material\n", seconds * 1e9 / kMaterials);
    });
}
