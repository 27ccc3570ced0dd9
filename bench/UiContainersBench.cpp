// The UI's scratch lists and indexed sets against what a caller would write
// without them: a fresh vector per use, and a swap-remove vector with a hash
// map of positions. Each figure is the time of 10,000 operations; the
// per_op counter gives the time of one operation.

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/ui/Utility/IndexedSet.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace
{
    constexpr int kOperations = 10000;

    void PerOperation(benchmark::State& state)
    {
        state.counters["per_op"] = benchmark::Counter(static_cast<double>(kOperations),
                                                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // Take a list, fill a few entries, give it back.
    void ListPoolTakeAndGiveBack(benchmark::State& state)
    {
        for (auto _ : state)
            for (int i = 0; i < kOperations; ++i)
            {
                mrt::Ref<mrt::List<int32_t>> list = VezozEngine::UI::ListPool<int32_t>::Get();
                for (int32_t k = 0; k < 8; ++k)
                    list->Add(k);
                benchmark::DoNotOptimize(list.Get());
                VezozEngine::UI::ListPool<int32_t>::Release(list);
            }
        PerOperation(state);
    }

    void FreshVectorPerUse(benchmark::State& state)
    {
        for (auto _ : state)
            for (int i = 0; i < kOperations; ++i)
            {
                std::vector<int32_t> list;
                for (int32_t k = 0; k < 8; ++k)
                    list.push_back(k);
                benchmark::DoNotOptimize(list.data());
            }
        PerOperation(state);
    }

    // Add 10,000 elements, then remove them from the front: one operation
    // is one add and one remove.
    void IndexedSetAddAndRemove(benchmark::State& state)
    {
        for (auto _ : state)
        {
            VezozEngine::UI::IndexedSet<int32_t> set;
            for (int32_t i = 0; i < kOperations; ++i)
                set.Add(i);
            for (int32_t i = 0; i < kOperations; ++i)
                set.Remove(i);
            benchmark::DoNotOptimize(set.Count());
        }
        PerOperation(state);
    }

    void VectorWithPositionMap(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::vector<int32_t> list;
            std::unordered_map<int32_t, int32_t> positions;
            for (int32_t i = 0; i < kOperations; ++i)
            {
                positions.emplace(i, static_cast<int32_t>(list.size()));
                list.push_back(i);
            }
            for (int32_t i = 0; i < kOperations; ++i)
            {
                auto it = positions.find(i);
                const int32_t at = it->second;
                positions.erase(it);
                if (at != static_cast<int32_t>(list.size()) - 1)
                {
                    list[static_cast<size_t>(at)] = list.back();
                    positions[list[static_cast<size_t>(at)]] = at;
                }
                list.pop_back();
            }
            benchmark::DoNotOptimize(list.size());
        }
        PerOperation(state);
    }
}

BENCHMARK(ListPoolTakeAndGiveBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreshVectorPerUse)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexedSetAddAndRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(VectorWithPositionMap)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("ListPoolTakeAndGiveBack", "FreshVectorPerUse");
        r.PrintRatio("IndexedSetAddAndRemove", "VectorWithPositionMap");
    });
}
