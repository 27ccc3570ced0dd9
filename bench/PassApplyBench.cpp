// One shader pass applied 10,000 times (variant choice from the cache, the
// prepared parameter values, the state set of the key, the program bind and
// the four state calls), against making the same device calls directly with
// the same programs, values and state objects. Each iteration is 10,000
// applies; the per_apply counter gives the time of one.

#include <benchmark/benchmark.h>

#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchMain.h"

namespace
{
    const int kApplies = 10000;

    // The recording device without its recording: the calls a pass makes
    // cost what a device's own bookkeeping costs, nothing more.
    class QuietDevice : public RecordingGfxDevice
    {
    public:
        // Both benchmarks run on this device, so whatever its calls cost is the same on each side
        // of the ratio.
        QuietDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) { recording = false; }
        void IncrementSetPassCount() override { ++passes; }
        // Handing the pointers to DoNotOptimize keeps the compiler from dropping the work that
        // prepared the programs and values, though nothing reads them here.
        void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const*, const void* data) override
        {
            benchmark::DoNotOptimize(programs);
            benchmark::DoNotOptimize(data);
        }
        void SetBlendState(const DeviceBlendState* s) override { benchmark::DoNotOptimize(s); }
        void SetDepthState(const DeviceDepthState* s) override { benchmark::DoNotOptimize(s); }
        void SetRasterState(const DeviceRasterState* s) override { benchmark::DoNotOptimize(s); }
        void SetStencilState(const DeviceStencilState* s, int32_t reference) override
        {
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(reference);
        }
        uint64_t passes = 0;
    };

    // Builds a shader with one pass in memory and applies it once, so that both benchmarks start
    // with its programs made. The device, the material and the global state live here because the
    // applies use them by address.
    struct Setup
    {
        QuietDevice device;
        Shader* shader = nullptr;
        ShaderKitPass* pass = nullptr;
        GlobalShaderState context;
        ShaderPropertySheet material{kMemShader};

        Setup()
        {
            SetGfxDevice(&device);
            // The type listed here is the one given to the subprograms below; the two have to
            // agree.
            GetGraphicsCaps().gles.gpuProgramTypes = {5};
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            std::unique_ptr<SerializedShader> record(new SerializedShader());
            record->m_Name = "Bench/Pass";
            record->m_SubShaders.resize(1);
            SerializedPass pass;
            pass.m_State.m_Name = "P";
            // Bits 1 and 2 stand for the two program slots the loop below fills, so the mask and
            // the loop's range must change together.
            pass.m_ProgramMask = (1u << 1) | (1u << 2);
            for (int s = 1; s <= 2; ++s)
            {
                SerializedSubProgram sub;
                sub.m_GpuProgramType = 5;
                sub.AddVectorParam("_BenchColor", 0, 0, 0, 4);
                sub.AddConstantBuffer("BenchProps", 32);
                sub.AddVectorParam("_BenchTint", 16, 0, 0, 4);
                pass.m_Programs[s].m_SubPrograms.push_back(sub);
            }
            record->m_SubShaders[0].m_Passes.push_back(pass);
            shader = CreateObjectOfType<Shader>(kMemShader);
            // The shader takes over the record, and the pointer is empty from here on. The parsed
            // form has to be in place before the load steps, and those before the pass is fetched.
            shader->SetParsedForm(std::move(record));
            shader->PostLoadAssetWork();
            shader->AwakeFromLoad();
            // The local pass being described hides the member of the same name, hence the explicit
            // this.
            this->pass = shader->GetShaderKitShader()->GetSubShader(0).GetPass(0);
            material.SetVector(GetPropertyNameId("_BenchColor"), Vector4f(1, 0, 0, 1), 0);
            // The first application makes the programs.
            this->pass->ApplyPass(0, &material, context, shader, nullptr, nullptr, nullptr);
        }
    };

    // Shown as seconds per apply ("45n" is 45 ns).
    void PerApply(benchmark::State& state)
    {
        // The rate flag divides the applies by the elapsed time and the invert flag turns that
        // over. 100 iterations in 0.045 s are 1,000,000 applies, shown as 45n.
        state.counters["per_apply"] = benchmark::Counter((double)state.iterations() * kApplies,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Made once and never deleted, since the device's address stays registered. The first call
    // comes before a timed loop, so building it is not measured.
    Setup& GetSetup()
    {
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_ApplyPass(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        for (auto _ : state)
            for (int i = 0; i < kApplies; ++i)
                benchmark::DoNotOptimize(setup.pass->ApplyPass(0, &setup.material, setup.context, setup.shader, nullptr, nullptr, nullptr));
        PerApply(state);
    }

    // The same calls with everything chosen beforehand.
    void BM_DirectDeviceCalls(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        ShaderKitSubProgram* chosen[6] = {};
        // An untimed apply that reports the chosen subprogram for each slot. Slots it leaves null
        // get no program and no layout below, and the timed loop skips their values.
        setup.pass->ApplyPass(0, &setup.material, setup.context, setup.shader, nullptr, chosen, nullptr);
        GpuProgram* programs[6] = {};
        const void* layouts[6] = {};
        for (int s = 0; s < 6; ++s)
            if (chosen[s] != nullptr)
            {
                programs[s] = chosen[s]->gpuProgram;
                layouts[s] = chosen[s]->parameters;
            }
        // Copies the first state set, so the loop does no search for it. At least one set must
        // exist by now.
        const DeviceStateSet set = setup.pass->state.GetDeviceStateSets().front();
        GfxDevice& device = setup.device;
        // The lookup keeps pointers to the device's values, the material and the global
        // properties, all of which live as long as the setup.
        GpuProgramValueLookup lookup;
        lookup.builtins = &device.GetBuiltinParamValues();
        lookup.material = &setup.material;
        lookup.global = &setup.context.properties;
        for (auto _ : state)
            for (int i = 0; i < kApplies; ++i)
            {
                device.IncrementSetPassCount();
                // Made afresh for every apply, so that building and filling it counts towards the
                // direct calls' time.
                ShaderParamData data;
                for (int s = 0; s < 6; ++s)
                    if (layouts[s] != nullptr)
                        PrepareParameterValues(*static_cast<const GpuProgramParameters*>(layouts[s]), lookup, data.values[s], nullptr,
                                               nullptr);
                static_cast<GfxThreadableDevice&>(device).SetShadersOnRenderThread(programs, layouts, &data);
                device.ClearMatricesChangedFlags();
                device.SetBlendState(set.blend);
                device.SetDepthState(set.depth);
                device.SetRasterState(set.raster);
                device.SetStencilState(set.stencil, 0);
            }
        PerApply(state);
    }

    // One iteration is 10,000 applies, so the microseconds shown divided by ten are nanoseconds
    // per apply: 450 means 45 ns.
    BENCHMARK(BM_ApplyPass)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DirectDeviceCalls)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ApplyPass", "BM_DirectDeviceCalls", "(10,000 applies of one pass)");
    });
}
