// The prepared values of one program per draw: 20 vectors, 4 matrices and
// 4 textures resolved from a property sheet into the stream, against a
// plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchRatio.h"

namespace
{
    // Measures the cost of gathering one draw's shader values from a property sheet, with a memcpy
    // of the same bytes as the baseline. TheProgram builds the parameter list and a sheet with
    // matching names once, and also prepares the values once, which gives the bytes that
    // BM_CopyPreparedBytes copies. BM_PrepareValuesFromSheet repeats that preparation each pass.
    // No graphics device is created; the texture IDs are plain numbers.
    struct Program
    {
        GpuProgramParameters parameters;
        ShaderPropertySheet sheet;
        dynamic_array<uint8_t> prepared;
    };

    Program& TheProgram()
    {
        static Program* s_Program = [] {
            // The name tables come first, because the parameters and the sheet below are both
            // filled by name.
            BuiltinShaderParamNames::Initialize();
            FastPropertyNameTable::Initialize();
            Program* program = new Program();
            GpuProgramParameters& p = program->parameters;
            for (int32_t i = 0; i < 20; ++i)
            {
                const std::string name = "_BenchVector" + std::to_string(i);
                // Vectors lie 16 bytes apart: vector 3 starts at 48, and the last one ends at 320,
                // where the matrices begin. The same name goes into the sheet, which is how a
                // value finds its parameter.
                p.AddVectorParameter(name.c_str(), 16 * i, 0, 0, 4, -1, -1);
                program->sheet.SetVector(GetPropertyNameId(name.c_str()), Vector4f((float)i, 1, 2, 3), 0);
            }
            for (int32_t i = 0; i < 4; ++i)
            {
                const std::string name = "_BenchMatrix" + std::to_string(i);
                // 64 bytes per matrix after the 320 bytes of vectors: matrix 3 starts at 512 and
                // ends at 576. Another vector above would mean moving this base.
                p.AddMatrixParameter(name.c_str(), 320 + 64 * i, 0, 0, 4, 4, -1, -1);
                program->sheet.SetMatrix(GetPropertyNameId(name.c_str()), Matrix4x4f::identity, 0);
                const std::string texture = "_BenchTexture" + std::to_string(i);
                p.AddTextureParameter(texture.c_str(), i, i, 2, 0);
                program->sheet.SetTextureWithDimension(GetPropertyNameId(texture.c_str()), 100 + i, 2, 0);
            }
            // Has to follow the last Add call and come before the first preparation.
            FinishGpuProgramParameters(p);
            PrepareParameterValuesFromSheet(p, program->sheet, program->prepared);
            return program;
        }();
        return *s_Program;
    }

    void BM_PrepareValuesFromSheet(benchmark::State& state)
    {
        Program& program = TheProgram();
        dynamic_array<uint8_t> stream;
        for (auto _ : state)
        {
            stream.clear();
            PrepareParameterValuesFromSheet(program.parameters, program.sheet, stream);
            benchmark::DoNotOptimize(stream.data());
        }
        state.SetItemsProcessed(state.iterations());
    }

    void BM_CopyPreparedBytes(benchmark::State& state)
    {
        Program& program = TheProgram();
        dynamic_array<uint8_t> stream;
        for (auto _ : state)
        {
            stream.clear();
            // Sized before data() is taken, since resizing may move the storage. Left
            // uninitialised because memcpy overwrites all of it.
            stream.resize_uninitialized(program.prepared.size());
            std::memcpy(stream.data(), program.prepared.data(), program.prepared.size());
            benchmark::DoNotOptimize(stream.data());
        }
        state.SetItemsProcessed(state.iterations());
    }

    BENCHMARK(BM_PrepareValuesFromSheet);
    BENCHMARK(BM_CopyPreparedBytes);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PrepareValuesFromSheet", "BM_CopyPreparedBytes",
                        "(20 vectors, 4 matrices, 4 textures from one sheet, in ns per draw)");
    benchmark::Shutdown();
    return 0;
}
