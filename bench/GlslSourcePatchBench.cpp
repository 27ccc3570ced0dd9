// The text work of a GLSL program's creation on a 20 KiB program text: the
// stage split, the instancing size written into every stage, the vertex and
// fragment patches with their defines and the attribute scan, against a
// plain copy of the same text.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GlslSource.h"
#include "bench/BenchRatio.h"

namespace
{
    // Compares the text patching done when a GLSL program is created with a plain copy of the same
    // text. ProgramText builds the input once, on its first call, and both benchmarks fetch it
    // before their loops, so building it is not timed. The patch benchmark splits the text into
    // stages, writes the instancing size into them, patches vertex and fragment and scans the
    // vertex attributes. main prints the ratio of the two times.
    const core::string& ProgramText()
    {
        static const core::string s_Text = [] {
            // Stands ahead of both stage blocks, so it is common to vertex and fragment. It holds
            // the instancing size macro, 2 by default.
            std::string shared = "#version 300 es\n// generated\n#ifndef VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE\n"
                                 "#define VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#endif\n"
                                 "layout(std140) uniform VezozInstancing_PerDraw0 { vec4 _Data[VEZOZ_RUNTIME_INSTANCING_ARRAY_SIZE]; };\n";
            std::string vertex = "#ifdef VERTEX\nin highp vec4 in_POSITION0;\nin mediump vec3 in_NORMAL0;\nin vec2 in_TEXCOORD0;\n";
            std::string fragment = "#ifdef FRAGMENT\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#endif\n"
                                   "#define VEZOZ_DYNAMIC_INDEX_ES2 0\n";
            // A pass adds a little over 200 bytes, and the loop ends once the total reaches
            // 20,280. The two main functions then add the rest, so the text ends close to 20,480
            // bytes, perhaps slightly above.
            for (int i = 0; vertex.size() + fragment.size() + shared.size() < 20 * 1024 - 200; ++i)
            {
                const std::string n = std::to_string(i);
                vertex += "uniform vec4 _VertexValue" + n + ";\nvec4 VertexStep" + n + "(vec4 p) { return p * _VertexValue" + n +
                          " + vec4(" + n + ".0); }\n";
                fragment += "uniform mediump vec4 _FragmentValue" + n + ";\nmediump vec4 FragmentStep" + n +
                            "(mediump vec4 c) { return c * _FragmentValue" + n + "; }\n";
            }
            vertex += "void main() { gl_Position = in_POSITION0 + _Data[gl_InstanceID]; }\n#endif\n";
            fragment += "out vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
            const std::string text = shared + vertex + fragment;
            return core::string(text.data(), text.size());
        }();
        return s_Text;
    }

    void BM_PatchAndSplitProgramText(benchmark::State& state)
    {
        const core::string& text = ProgramText();
        GlslPatchOptions options;
        options.stripTransposeDefine = true;
        options.dynamicIndexingES2 = true;
        for (auto _ : state)
        {
            // Declared inside the loop because the stages are edited in place: each pass must
            // start from unpatched text, and it pays for the allocations too.
            core::string stages[kGlslStageSlots];
            SplitGlslStages(text, stages);
            for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
            {
                dynamic_array<size_t> positions;
                // The positions belong to this stage's text as it is now, so they are found afresh
                // for each stage and used before anything else changes the string.
                FindInstancingPositions(stages[s], positions);
                WriteInstancingSize(stages[s], positions, 16);
            }
            const core::string vertex = PatchVertexText(stages[kGlslStageVertex], options);
            const core::string fragment = PatchFragmentText(stages[kGlslStageFragment], false, true, options);
            dynamic_array<GlslAttributeLocation> found;
            bool overflow = false;
            // Reads the split stage, not the patched copy in vertex.
            benchmark::DoNotOptimize(ScanVertexAttributes(stages[kGlslStageVertex], 15, found, overflow));
            benchmark::DoNotOptimize(vertex.c_str());
            benchmark::DoNotOptimize(fragment.c_str());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    }

    void BM_CopyProgramText(benchmark::State& state)
    {
        const core::string& text = ProgramText();
        for (auto _ : state)
        {
            // Built from pointer and length, so the characters are really copied.
            core::string copy(text.c_str(), text.size());
            benchmark::DoNotOptimize(copy.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    }

    BENCHMARK(BM_PatchAndSplitProgramText);
    BENCHMARK(BM_CopyProgramText);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PatchAndSplitProgramText", "BM_CopyProgramText", "(a 20 KiB program text, per program)");
    benchmark::Shutdown();
    return 0;
}
