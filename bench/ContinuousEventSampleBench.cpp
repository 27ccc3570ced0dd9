// Sampling 1,000,000 values into a continuous event of float samples with a
// histogram of ten thresholds (the collector called, its time taken, the
// bounds, the running mean and second moment, the bucket found), against a
// plain loop that updates the same count, mean and second moment and finds
// the bucket with std::upper_bound. Prints nanoseconds per sample and the
// ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"
#include "bench/BenchMain.h"

namespace
{
    namespace CE = VezozEngine::Analytics::ContinuousEvent;

    constexpr int kSamples = 1000000;
    const char* const kThresholdsText = "1,2,4,8,16,33,66,142,250,1000";

    // Frame-time-like values repeating over a small table.
    float SampleAt(uint32_t i)
    {
        static const float kTable[16] = {16.6f, 17.1f, 15.9f, 33.4f, 16.7f, 8.3f, 70.0f, 16.5f,
                                         16.8f, 250.5f, 1.5f, 16.6f, 2000.0f, 16.4f, 3.2f, 16.6f};
        return kTable[i & 15];
    }

    uint32_t s_SampleIndex = 0;

    class TableCollector final : public CE::CollectorT<float>
    {
    public:
        float Collect() override { return SampleAt(s_SampleIndex++); }
    };

    class NoDispatch final : public CE::IEventDataDispatcher
    {
    public:
        void Dispatch(CE::EventData&) override {}
    };
}

static void BM_ContinuousEventSamples(benchmark::State& state)
{
    TableCollector* collector = new TableCollector();
    CE::EventDataT<float> data(collector);
    collector->Release();
    EventDataConfig config;
    config.collectorName = "bench";
    config.interval = 0.0f;
    config.period = 1e30f;
    config.histogramThresholds = kThresholdsText;
    data.Configure("bench.samples.v1", true, config);
    NoDispatch dispatcher;
    for (auto _ : state)
    {
        for (int i = 0; i < kSamples; ++i)
            data.Update(dispatcher, 0.016f);
        benchmark::DoNotOptimize(data.GetMean());
        data.Reset(true);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

static void BM_PlainRunningStatistics(benchmark::State& state)
{
    const std::vector<float> thresholds = CE::ParseThresholds<float>(kThresholdsText);
    std::vector<float> sorted(thresholds);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> buckets(sorted.size() + 1, 0);
    uint32_t index = 0;
    for (auto _ : state)
    {
        int count = 0;
        float mean = 0.0f, m2 = 0.0f;
        for (int i = 0; i < kSamples; ++i)
        {
            const float x = SampleAt(index++);
            ++count;
            const float d = x - mean;
            mean += d / (float)count;
            m2 += d * (x - mean);
            buckets[(size_t)(std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin())] += 1;
        }
        benchmark::DoNotOptimize(mean);
        benchmark::DoNotOptimize(m2);
        benchmark::DoNotOptimize(buckets.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

BENCHMARK(BM_ContinuousEventSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRunningStatistics)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ContinuousEventSamples", "BM_PlainRunningStatistics", "(1,000,000 float samples)");
        const double seconds = reporter.Seconds("BM_ContinuousEventSamples");
        if (seconds > 0)
            std::printf("continuous event: %.1f ns per sample\n", seconds * 1e9 / kSamples);
    });
}
