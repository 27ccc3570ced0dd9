// Reading a shader of 200 sub-programs from its stored bytes against a bare
// LZ4 decode of its platform segment (what the read adds: the records, the
// name resolution, the segment choice), and writing it back against a
// memcpy of the same bytes. Prints both ratios after the runs.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <lz4.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "tools/ShaderBlobWriter/ShaderBlobWriter.h"

namespace
{
    // The fixture builds one shader of 200 sub-programs, stores it into a byte array, and keeps
    // the unpacked segment and one compressed copy of it beside that array. The four benchmarks
    // draw on this shared state: reading fills a second Shader from the bytes, decoding unpacks
    // the compressed copy, writing serializes the first Shader again, and the memcpy moves the
    // stored bytes. Because the fixture is built once, on the first request, both sides of each
    // ratio handle the same data.
    const int kSubPrograms = 200;

    // Clearing first makes the result one complete image however often the array is reused. The
    // data counts as complete only after End, as the cached writer sits between the visitor and
    // the sink.
    void Write(Shader& shader, dynamic_array<uint8_t>& data)
    {
        data.clear();
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        shader.TransferBinaryWrite(writer);
        writer.GetCachedWriter().End();
    }

    // The reader is given the whole array, from offset 0 to its size. Source and visitor are made
    // anew for each call, so no read position carries over.
    void Read(Shader& shader, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader(0, kMemDefault);
        reader.Begin(&source, 0, data.size());
        shader.TransferBinaryRead(reader);
        reader.End();
    }

    struct Fixture
    {
        Fixture()
        {
            using namespace ShaderBlobWriter;
            std::vector<Bytes> entries;
            SerializedPass pass;
            // Bits 1 and 2 give a mask of 6 and match the two m_Programs slots that the loop below
            // fills.
            pass.m_ProgramMask = (1u << 1) | (1u << 2);
            pass.m_HasProceduralInstancingVariant = true;
            for (int i = 0; i < kSubPrograms; ++i)
            {
                Entry entry;
                entry.programType = 9;
                // Sixteen keywords are shared by the 200 entries: entry 17 gets BENCH_KEY_1, as
                // entry 1 does.
                entry.keywords = {"BENCH_KEY_" + std::to_string(i % 16)};
                // The index stays below 200 and so fits a byte, which gives each entry its own
                // fill value. Runs of 1,500 equal bytes compress very well, so the decode figure
                // stands for highly repetitive input.
                entry.code.assign(1500, (uint8_t)i);
                entry.channels = {{0, 0}, {3, 3}, {4, 4}};
                entry.blocks = {Block{"", 0, {Parameter{"_Color", 0, 1, 4, false, 0, 0}}, {}}};
                entry.bindings = {Binding{"_MainTex", 0, 0, 0, 4}};
                entries.push_back(WriteEntry(entry));

                SerializedSubProgram sub;
                // The index points into entries, so the sub-program and its blob entry have to be
                // added in the same round.
                sub.m_BlobIndex = (uint32_t)i;
                sub.m_Channels.Bind(0, 0, false, nullptr);
                sub.AddVectorParam("_Color", 0, 0, 0, 4);
                sub.AddVectorParam(("_Value" + std::to_string(i % 8)).c_str(), 16, 0, 0, 4);
                sub.AddTextureParam("_MainTex", 0, 0, false, 2);
                sub.AddConstantBuffer("Props", 64);
                sub.AddMatrixParam("_Matrix", 0, 0, 0, 4);
                // Even indices go to slot 1 and odd ones to slot 2, 100 sub-programs each.
                pass.m_Programs[1 + i % 2].m_SubPrograms.push_back(sub);
            }
            segment = WriteSubProgramBlob(entries);
            shader = CreateObjectOfType<Shader>();
            shader->SetName("Bench/Shader");
            shader->GetParsedForm()->m_SubShaders.resize(1);
            shader->GetParsedForm()->m_SubShaders[0].m_Passes.push_back(pass);
            std::unique_ptr<ShaderPlatformBlobs> blobs = WritePlatformBlobs({{9, segment}, {14, segment}});
            // The same segment is stored for two platforms. Only the first compressedLengths[0]
            // bytes are taken, which is the first platform's block, and they have to be copied
            // before the blobs are moved into the shader.
            compressed.assign(blobs->compressedBlob.begin(), blobs->compressedBlob.begin() + blobs->compressedLengths[0]);
            shader->AttachBuildBlobs(std::move(blobs));
            Shader::SetRendererOverrideForReads(11);
            // The stored bytes are written after the blobs are attached, so that they carry the
            // compressed segments as well as the parsed form.
            Write(*shader, bytes);
            reader = CreateObjectOfType<Shader>();
        }

        Shader* shader = nullptr;
        // Reads go into an object of their own, so they never alter the shader that BM_ShaderWrite
        // serializes.
        Shader* reader = nullptr;
        ShaderBlobWriter::Bytes segment;
        std::vector<uint8_t> compressed;
        dynamic_array<uint8_t> bytes;
    };

    Fixture& GetFixture()
    {
        static Fixture fixture;
        return fixture;
    }
}

static void BM_ShaderRead(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        Read(*f.reader, f.bytes);
        benchmark::DoNotOptimize(f.reader->GetSubProgramBlobData().data());
    }
    // An unpacked size that differs from the original segment means the read skipped or cut the
    // decode, and its time could not be compared with the bare one.
    if (f.reader->GetSubProgramBlobData().size() != f.segment.size())
        state.SkipWithError("segment not unpacked");
}
BENCHMARK(BM_ShaderRead)->Unit(benchmark::kMicrosecond);

static void BM_ShaderSegmentLz4Decode(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // LZ4_decompress_safe never writes past the capacity it is given, so the buffer is sized to
    // the full unpacked segment.
    std::vector<uint8_t> out(f.segment.size());
    for (auto _ : state)
    {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(f.compressed.data()), reinterpret_cast<char*>(out.data()),
                                          (int)f.compressed.size(), (int)out.size());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ShaderSegmentLz4Decode)->Unit(benchmark::kMicrosecond);

static void BM_ShaderWrite(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // The array lives outside the loop, so later rounds can reuse the storage that the first one
    // grew.
    dynamic_array<uint8_t> out;
    for (auto _ : state)
    {
        Write(*f.shader, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ShaderWrite)->Unit(benchmark::kMicrosecond);

static void BM_ShaderBytesMemcpy(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> out(f.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(out.data());
        // This makes the compiler treat the copied bytes as observed, so the memcpy cannot be
        // dropped as a dead store.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShaderBytesMemcpy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ShaderRead", "BM_ShaderSegmentLz4Decode", " (read of the stored shader / LZ4 decode of its segment)");
        reporter.PrintRatio("BM_ShaderWrite", "BM_ShaderBytesMemcpy", " (write of the shader / memcpy of its bytes)");
    });
}
