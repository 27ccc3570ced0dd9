// The contact store's collider pair map against std::unordered_map keyed by
// the two instance ids in 64 bits: 100,000 look-ups over 2,000 stored pairs
// (half of them absent), then 10,000 insert and erase pairs. Prints the time
// per operation of both and the ratios.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "Modules/Physics2D/ColliderPairMap.h"
#include "bench/BenchMain.h"

namespace
{
// The least a collider needs for the map template here: an instance id. It keeps the physics
// module's real colliders out of the measurement.
struct BenchCollider
{
    int32_t id;
    int32_t GetInstanceID() const { return id; }
};

using Map = BasicColliderPairMap<BenchCollider>;

constexpr int kColliders = 400;
constexpr int kStored = 2000;
constexpr int kLookUps = 100000;
constexpr int kChurn = 10000;

// The random input of all four benchmarks, made once, so both maps get the same pairs in the same
// order.
struct Data
{
    std::vector<BenchCollider> colliders;
    // Pairs as collider indices, lower id first as the store orders them.
    std::vector<std::pair<int, int>> stored, lookUps, churn;

    Data()
    {
        // Ids run 10, 12, 14 up to 808. They rise with the index, so ordering a pair by index also
        // orders it by id.
        for (int i = 0; i < kColliders; ++i)
            colliders.push_back(BenchCollider{2 * i + 10});
        // A fixed seed, so each run draws the same pairs. The three lists share one generator, and
        // adding or moving a draw changes everything drawn after it.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, kColliders - 1);
        // Draws with replacement: a pair can come up twice, and both sides can be the same
        // collider.
        auto ordered = [&] {
            int a = pick(random), b = pick(random);
            if (a > b)
                std::swap(a, b);
            return std::make_pair(a, b);
        };
        for (int i = 0; i < kStored; ++i)
            stored.push_back(ordered());
        std::uniform_int_distribution<int> coin(0, 1);
        // Heads takes a stored pair, tails draws a new one. A new pair can match a stored one by
        // chance, so the share of absent keys is about half, not exactly half.
        for (int i = 0; i < kLookUps; ++i)
            lookUps.push_back(coin(random) ? stored[static_cast<size_t>(i % kStored)] : ordered());
        for (int i = 0; i < kChurn; ++i)
            churn.push_back(ordered());
    }
    // The pair points into the colliders vector, so that vector must not grow once pairs have been
    // made.
    Map::Pair PairOf(std::pair<int, int> p)
    {
        return Map::Pair{&colliders[static_cast<size_t>(p.first)], &colliders[static_cast<size_t>(p.second)]};
    }
    // The lower id fills the upper 32 bits: ids 10 and 12 give 10 * 2^32 + 12. Each id passes
    // through uint32_t first, as the sign of a negative id would otherwise spread over the other
    // half.
    uint64_t KeyOf(std::pair<int, int> p) const
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(colliders[static_cast<size_t>(p.first)].id)) << 32) |
               static_cast<uint32_t>(colliders[static_cast<size_t>(p.second)].id);
    }
};

// Built on the first call. Each benchmark calls it before its timed loop, so the set-up is not
// measured.
Data& GetData()
{
    static Data s_data;
    return s_data;
}

// The rate is operations times iterations over time, and the invert flag turns it into seconds per
// operation. With 100,000 operations, an iteration of 1 ms shows as 10 ns.
void SetPerOperation(benchmark::State& state, int operations)
{
    state.counters["time_per_op"] = benchmark::Counter(
        operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_ColliderPairMapFind(benchmark::State& state)
{
    Data& data = GetData();
    Map map;
    // When a pair was drawn twice, the later index replaces the earlier one, here and in the
    // standard map below, so both hold the same entries.
    for (int i = 0; i < kStored; ++i)
        map.FindOrInsert(data.PairOf(data.stored[static_cast<size_t>(i)])) = i;
    // Keys are converted ahead of time, so the loop times the look-ups alone.
    std::vector<Map::Pair> keys;
    for (auto p : data.lookUps)
        keys.push_back(data.PairOf(p));
    for (auto _ : state)
    {
        // Counting the hits gives every look-up a visible result, which keeps the compiler from
        // removing it.
        int64_t found = 0;
        for (const Map::Pair& key : keys)
            found += map.Find(key) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    SetPerOperation(state, kLookUps);
}
BENCHMARK(BM_ColliderPairMapFind)->Unit(benchmark::kMicrosecond);

void BM_StdUnorderedMapFind(benchmark::State& state)
{
    Data& data = GetData();
    std::unordered_map<uint64_t, int> map;
    for (int i = 0; i < kStored; ++i)
        map[data.KeyOf(data.stored[static_cast<size_t>(i)])] = i;
    std::vector<uint64_t> keys;
    for (auto p : data.lookUps)
        keys.push_back(data.KeyOf(p));
    for (auto _ : state)
    {
        int64_t found = 0;
        for (uint64_t key : keys)
            found += map.find(key) != map.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    SetPerOperation(state, kLookUps);
}
BENCHMARK(BM_StdUnorderedMapFind)->Unit(benchmark::kMicrosecond);

void BM_ColliderPairMapInsertErase(benchmark::State& state)
{
    Data& data = GetData();
    std::vector<Map::Pair> keys;
    for (auto p : data.churn)
        keys.push_back(data.PairOf(p));
    // Lives across iterations. The erase pass empties it again, so each iteration inserts into an
    // empty map, with whatever storage the map has kept.
    Map map;
    for (auto _ : state)
    {
        for (const Map::Pair& key : keys)
            map.FindOrInsert(key) = 1;
        for (const Map::Pair& key : keys)
            map.Erase(key);
        benchmark::DoNotOptimize(map.Size());
    }
    // Each key is inserted once and erased once, so an iteration counts 20,000 operations.
    SetPerOperation(state, 2 * kChurn);
}
BENCHMARK(BM_ColliderPairMapInsertErase)->Unit(benchmark::kMicrosecond);

void BM_StdUnorderedMapInsertErase(benchmark::State& state)
{
    Data& data = GetData();
    std::vector<uint64_t> keys;
    for (auto p : data.churn)
        keys.push_back(data.KeyOf(p));
    std::unordered_map<uint64_t, int> map;
    for (auto _ : state)
    {
        // A pair drawn twice is inserted once and then only assigned, and its second erase removes
        // nothing. Both still count as operations, as they do for the pair map.
        for (uint64_t key : keys)
            map[key] = 1;
        for (uint64_t key : keys)
            map.erase(key);
        benchmark::DoNotOptimize(map.size());
    }
    SetPerOperation(state, 2 * kChurn);
}
BENCHMARK(BM_StdUnorderedMapInsertErase)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Each ratio compares benchmarks with equal operation counts, so it holds per iteration and
    // per operation alike.
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ColliderPairMapFind", "BM_StdUnorderedMapFind", " (100,000 look-ups, 2,000 stored pairs)");
        reporter.PrintRatio("BM_ColliderPairMapInsertErase", "BM_StdUnorderedMapInsertErase",
                            " (10,000 inserts then 10,000 erases)");
    });
}
