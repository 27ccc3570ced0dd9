// A multipart form of 100 text fields and one 1 MiB file, its body built by
// the web form against the same parts appended to one std::string (the
// boundary, headers and contents a hand-written body would hold).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/BenchMain.h"
#include "managed/engine/VezozWebRequest/WWWForm.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace
{
    constexpr int kFields = 100;
    constexpr size_t kFileBytes = 1024 * 1024;

    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so the start hangs on a static initializer that runs once. The options are
    // static as well and stay alive after the lambda returns.
    void StartOnce()
    {
        static const bool s_Started = [] {
            static EngineStartOptions s_Options;
            AddEngineAssemblies(s_Options);
            StartProgramEngine(s_Options);
            return true;
        }();
        (void)s_Started;
    }

    // One shared array of 1,048,576 'f' bytes feeds both benchmarks, so they carry the same file
    // contents. The static reference keeps it alive between runs.
    const mrt::Ref<mrt::Array<uint8_t>>& FileBytes()
    {
        static const mrt::Ref<mrt::Array<uint8_t>> s_Bytes = [] {
            mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::Array<uint8_t>::New((int32_t)kFileBytes);
            std::memset(bytes->Data(), 'f', kFileBytes);
            return bytes;
        }();
        return s_Bytes;
    }

    std::string FieldName(int i) { return "field" + std::to_string(i); }
    std::string FieldValue(int i) { return "value of field " + std::to_string(i); }

    // The engine is started before the first managed object is made. The form is filled outside
    // the timed loop, so the measurement covers get_data and the release of the body it returned,
    // not adding the fields.
    void BM_WwwFormMultipartBody(benchmark::State& state)
    {
        StartOnce();
        const mrt::Ref<VezozEngine::WWWForm> form = mrt::New<VezozEngine::WWWForm>();
        for (int i = 0; i < kFields; ++i)
            form->AddField(mrt::Str(FieldName(i)), mrt::Str(FieldValue(i)));
        form->AddBinaryData(mrt::Str("file"), FileBytes(), mrt::Str("file.dat"), mrt::Str("application/octet-stream"));
        for (auto _ : state)
        {
            const mrt::Ref<mrt::Array<uint8_t>> body = form->get_data();
            benchmark::DoNotOptimize(body->Data());
        }
        // Counts the file's bytes only, leaving out headers and text fields. The other benchmark
        // counts the same way, so the two throughput figures can be compared.
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileBytes);
    }

    void BM_StringConcatenatedBody(benchmark::State& state)
    {
        // Forty 'b' characters can't occur in the file part, which holds only 'f' bytes.
        const std::string boundary(40, 'b');
        const std::string file(static_cast<const char*>(FileBytes()->Data()), kFileBytes);
        for (auto _ : state)
        {
            // Starts empty with no reserve, so the reallocations as the string grows are part of
            // the measured cost.
            std::string body;
            // Each part opens with a line break and the delimiter, then its headers, a blank line
            // and the value. For i = 7 the name is "field7" and the content "value of field 7".
            for (int i = 0; i < kFields; ++i)
                body += "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-disposition: form-data; name=\"" +
                        FieldName(i) + "\"\r\n\r\n" + FieldValue(i);
            body += "\r\n--" + boundary +
                    "\r\nContent-Type: application/octet-stream\r\nContent-disposition: form-data; name=\"file\"; filename=\"file.dat\"\r\n\r\n";
            body += file;
            // The two extra dashes after the boundary mark the end of the multipart body.
            body += "\r\n--" + boundary + "--\r\n";
            benchmark::DoNotOptimize(body.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileBytes);
    }
}

BENCHMARK(BM_WwwFormMultipartBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StringConcatenatedBody)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The engine starts with its assemblies (the form's module among them)
    // at the first benchmark, not bare.
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_WwwFormMultipartBody", "BM_StringConcatenatedBody");
    });
}
