// Engine string, dynamic array and hash map: the costs the engine leans on
// (short strings without allocation, geometric append, doubling arrays, one
// AND per hash-map probe), with std::string beside the string cases as the
// reference; prints the ratios.

#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "bench/BenchMain.h"

// The copy benchmarks keep one source outside the loop and time the construction and destruction
// of a copy. The append, push and insert benchmarks start from an empty container on each pass, so
// they pay for its growth every time. Finding in the map is timed apart from filling it. Only the
// string cases that have a std::string twin appear in the ratios printed by main.
static void BM_ShortStringCopy(benchmark::State& state)
{
    core::string source("short name");
    for (auto _ : state)
    {
        core::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_ShortStringCopy);

static void BM_StaticTextCopy(benchmark::State& state)
{
    // This case has no std::string counterpart, so it is reported without a ratio.
    core::string source{core::StaticText("a literal that is shared rather than copied")};
    for (auto _ : state)
    {
        core::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_StaticTextCopy);

static void BM_LongStringCopy(benchmark::State& state)
{
    // These 45 characters exceed the inline capacity of the common std::string implementations.
    // BM_StdLongStringCopy uses the same text, and the two must stay equal for the ratio to hold.
    core::string source("a text that is far too long to be kept inline");
    for (auto _ : state)
    {
        core::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_LongStringCopy);

static void BM_AppendChars(benchmark::State& state)
{
    const int64_t count = state.range(0);
    for (auto _ : state)
    {
        // Nothing is reserved, so appending 4096 characters includes each reallocation on the way
        // up from empty.
        core::string s;
        for (int64_t i = 0; i < count; ++i)
            s += 'x';
        benchmark::DoNotOptimize(s.c_str());
    }
    // Counts characters, not strings, so the rates for 64 and 4096 can be compared directly.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendChars)->Arg(64)->Arg(4096);

static void BM_StdShortStringCopy(benchmark::State& state)
{
    std::string source("short name");
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_StdShortStringCopy);

static void BM_StdLongStringCopy(benchmark::State& state)
{
    std::string source("a text that is far too long to be kept inline");
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_StdLongStringCopy);

static void BM_StdAppendChars(benchmark::State& state)
{
    const int64_t count = state.range(0);
    for (auto _ : state)
    {
        std::string s;
        for (int64_t i = 0; i < count; ++i)
            s += 'x';
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdAppendChars)->Arg(64)->Arg(4096);

static void BM_ArrayPushBack(benchmark::State& state)
{
    const int64_t count = state.range(0);
    for (auto _ : state)
    {
        // Starts empty and without a reserve, so the reported cost per element includes the moves
        // to larger storage.
        dynamic_array<int> a;
        for (int64_t i = 0; i < count; ++i)
            a.push_back((int)i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayPushBack)->Arg(1024)->Arg(65536);

static void BM_IntKeyHashMapFind(benchmark::State& state)
{
    const int32_t count = (int32_t)state.range(0);
    IntKeyHashMap<void*> map;
    // For a count of 1000 the keys run from -2 down to -2000. The stored value is just a
    // convenient non-null pointer.
    for (int32_t i = 0; i < count; ++i)
        map.Insert(-2 * (i + 1), &map);  // run-time instance ids are negative and even
    int32_t key = 0;
    for (auto _ : state)
    {
        // Steps through all keys in turn, starting with -4 and reaching -2 when the index wraps to
        // 0, so every look-up finds its entry. The count must not be zero because of the modulo.
        key = (key + 1) % count;
        benchmark::DoNotOptimize(map.Find(-2 * (key + 1)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntKeyHashMapFind)->Arg(1000)->Arg(100000);

static void BM_IntKeyHashMapInsert(benchmark::State& state)
{
    const int32_t count = (int32_t)state.range(0);
    for (auto _ : state)
    {
        // A new map on each pass makes growth from empty part of the cost. The keys 0, 2, 4 and so
        // on are distinct, so no insert meets an existing entry.
        IntKeyHashMap<int32_t> map;
        for (int32_t i = 0; i < count; ++i)
            map.Insert(i * 2, i);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IntKeyHashMapInsert)->Arg(1000)->Arg(100000);
int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ShortStringCopy", "BM_StdShortStringCopy");
        reporter.PrintRatio("BM_LongStringCopy", "BM_StdLongStringCopy");
        // Benchmarks registered with arguments carry them in their names, so the suffixes must
        // follow the Arg values above.
        reporter.PrintRatio("BM_AppendChars/64", "BM_StdAppendChars/64");
        reporter.PrintRatio("BM_AppendChars/4096", "BM_StdAppendChars/4096");
    });
}
