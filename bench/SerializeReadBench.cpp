// Reads 100,000 serialized objects from memory with the binary read visitor
// and, in the same run, copies the same bytes with memcpy; prints the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"

namespace
{
constexpr int kObjectCount = 100000;

struct BenchRecord
{
    int32_t id = 0;
    bool enabled = false;
    float weight = 0.0f;
    Vector3f position;
    Quaternionf rotation;
    ColorRGBAf color;
    core::string name;
    dynamic_array<int32_t> links;

    static const char* GetTypeString() { return "BenchRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
        TRANSFER(enabled);
        transfer.Align();
        TRANSFER(weight);
        TRANSFER(position);
        TRANSFER(rotation);
        TRANSFER(color);
        TRANSFER(name);
        TRANSFER(links);
    }
};

const dynamic_array<uint8_t>& SerializedObjects()
{
    static dynamic_array<uint8_t> data;
    if (data.empty())
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchRecord r;
            r.id = i;
            r.enabled = (i & 1) != 0;
            r.weight = (float)i * 0.5f;
            r.position = Vector3f((float)i, 1.0f, 2.0f);
            r.name = "object";
            for (int k = 0; k < i % 5; ++k)
                r.links.push_back(i + k);
            r.Transfer(writer);
        }
        writer.GetCachedWriter().End();
    }
    return data;
}

void BM_ReadObjects(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = SerializedObjects();
    std::vector<BenchRecord> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        for (BenchRecord& r : objects)
            r.Transfer(reader);
        benchmark::DoNotOptimize(reader.End());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

void BM_Memcpy(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = SerializedObjects();
    std::vector<uint8_t> copy(data.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto read = reporter.times.find("BM_ReadObjects");
    auto copy = reporter.times.find("BM_Memcpy");
    if (read != reporter.times.end() && copy != reporter.times.end() && copy->second > 0)
        std::printf("BM_ReadObjects / BM_Memcpy time ratio: %.2f (%d objects, %zu bytes)\n", read->second / copy->second,
                    kObjectCount, SerializedObjects().size());
    benchmark::Shutdown();
    return 0;
}
