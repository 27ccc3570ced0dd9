// A float value set then a kernel dispatch validated, 10,000 times, on a
// recording device, against writing the same values into a plain block.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kDispatches = 10000;

    // Accepts any compute program without compiling it, so the benchmark measures the engine's
    // side of a dispatch and not a driver.
    class BenchComputeDevice : public RecordingGfxDevice
    {
    public:
        BenchComputeDevice() : RecordingGfxDevice(kGfxRendererMetal) { recording = false; }
        // Ignores the code it is given and returns the address of a member, which serves as a
        // non-null handle.
        ComputeProgram* CreateComputeProgram(const uint8_t*, uint32_t) override { return reinterpret_cast<ComputeProgram*>(&m_Cell); }

    private:
        int m_Cell = 0;
    };

    // Turns a name into the id the shader data uses. The kernel's constant buffer and its
    // description are matched through the id of the same name.
    int32_t Id(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        return id;
    }

    // Builds by hand a shader with one kernel, one constant buffer with one float, and one output
    // buffer. It is made once and never freed, so the device stays valid for as long as it is
    // registered.
    struct Setup
    {
        BenchComputeDevice device;
        ComputeShader* shader = nullptr;
        GlobalShaderState context;
        int32_t name = -1;

        Setup()
        {
            SetGfxDevice(&device);
            GetGraphicsCaps().hasComputeShader = true;
            ComputeShaderVariant variant;
            // The same renderer as the device reports, so that this variant fits it.
            variant.targetRenderer = kGfxRendererMetal;
            ComputeShaderKernel kernel;
            kernel.name = Id("CSMain");
            ComputeShaderResource cb;
            cb.name = Id("Globals");
            cb.bindPoint = 0;
            kernel.cbs.push_back(cb);
            ComputeShaderResource output;
            output.name = Id("_Result");
            output.bindPoint = 0;
            kernel.outBuffers.push_back(output);
            variant.kernels.push_back(kernel);
            ComputeShaderCB buffer;
            buffer.name = Id("Globals");
            buffer.byteSize = 64;
            ComputeShaderParam param;
            // The id is also kept in the set-up, so the timed loop sets the value by id and does
            // no name look-up.
            param.name = name = Id("_Time");
            param.rowCount = param.colCount = 1;
            buffer.params.push_back(param);
            variant.constantBuffers.push_back(buffer);
            shader = CreateObjectOfType<ComputeShader>();
            // The variant is copied in complete, and only then is the shader woken, as that step
            // works on the variants present.
            shader->variants.push_back(variant);
            shader->AwakeAfterLoad(0);
            // The kernel declares this output, so it is bound before the first dispatch is
            // validated.
            shader->SetBufferParam(0, Id("_Result"), 1, false);
        }
    };

    Setup& TheSetup()
    {
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_SetFloatAndDispatch(benchmark::State& state)
    {
        Setup& setup = TheSetup();
        for (auto _ : state)
        {
            for (int i = 0; i < kDispatches; ++i)
            {
                // The value differs from one dispatch to the next, so each set really changes the
                // stored float.
                const float value = (float)i;
                setup.shader->SetValueParam(setup.name, 4, &value, false);
                // Keeps the outcome of the dispatch in use, so that its checks cannot be optimised
                // away.
                benchmark::DoNotOptimize(setup.shader->DispatchComputeShader(0, 8, 1, 1, &setup.context));
            }
        }
        state.SetItemsProcessed(state.iterations() * kDispatches);
    }

    void BM_WritePlainBlock(benchmark::State& state)
    {
        // As large as the shader's constant buffer, 64 bytes.
        std::vector<uint8_t> block(64, 0);
        for (auto _ : state)
        {
            for (int i = 0; i < kDispatches; ++i)
            {
                const float value = (float)i;
                std::memcpy(block.data(), &value, 4);
                // Every write goes to the same four bytes. Without this the compiler could keep
                // the last of the 10,000 and drop the rest.
                benchmark::ClobberMemory();
            }
            benchmark::DoNotOptimize(block.data());
        }
        state.SetItemsProcessed(state.iterations() * kDispatches);
    }

    // No unit is set, so times print in nanoseconds for a whole iteration of 10,000 dispatches.
    BENCHMARK(BM_SetFloatAndDispatch);
    BENCHMARK(BM_WritePlainBlock);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // Both loops run 10,000 times per iteration, so the ratio of iteration times is also the
        // ratio per dispatch.
        reporter.PrintRatio("BM_SetFloatAndDispatch", "BM_WritePlainBlock",
                            "(a float set and a dispatch validated, against a plain write, per dispatch)");
    });
}
