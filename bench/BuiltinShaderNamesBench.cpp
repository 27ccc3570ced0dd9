// The built-in shader parameter name lookups against a std::unordered_map of
// the same names: 100,000 lookups of the names of the four groups, in a
// shuffled order that both sides share, every one a hit.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kLookups = 100000;

    using FindFunction = bool (*)(const char*, int32_t*);

    // names, finds, plain and groups run in parallel: index i describes the same pick in all four,
    // so they must grow together.
    struct Keys
    {
        // Raw pointers as returned by the name functions; the characters are not copied here.
        std::vector<const char*> names;
        std::vector<FindFunction> finds;
        // Ready-made strings for the map's side, so that its timed loop does not construct a
        // std::string for each lookup.
        std::vector<std::string> plain;
        std::vector<int32_t> groups;
        // One map per group, because the numbers start again at 0 in each group.
        std::unordered_map<std::string, int32_t> reference[4];
    };

    // Built on the first call, which both benchmarks make before their timed loops, and never
    // freed. The two therefore read the same picks in the same order.
    const Keys& Setup()
    {
        static Keys* s_Keys = [] {
            BuiltinShaderParamNames::Initialize();
            struct Group
            {
                FindFunction find;
                const char* (*name)(int32_t);
                int32_t count;
            };
            const Group groups[4] = {
                {&FindBuiltinInstanceMatrixParam, &GetBuiltinInstanceMatrixParamName, kShaderInstanceMatCount},
                {&FindBuiltinVectorParam, &GetBuiltinVectorParamName, kShaderVecCount},
                {&FindBuiltinMatrixParam, &GetBuiltinMatrixParamName, kShaderMatCount},
                {&FindBuiltinTextureParam, &GetBuiltinTextureParamName, kShaderTexEnvNameCount},
            };
            Keys* k = new Keys();
            std::vector<std::pair<int32_t, int32_t>> all;
            for (int32_t g = 0; g < 4; ++g)
            {
                for (int32_t i = 0; i < groups[g].count; ++i)
                {
                    // emplace keeps the first entry if a name came twice within a group, so the
                    // map would hold the lower number.
                    k->reference[g].emplace(groups[g].name(i), i);
                    all.emplace_back(g, i);
                }
            }
            uint32_t state = 12345;
            for (int i = 0; i < kLookups; ++i)
            {
                // A linear congruential step in unsigned arithmetic, which wraps modulo 2^32. The
                // seed is fixed, so each run gives the same picks: the first state is 87628868.
                state = state * 1664525u + 1013904223u;
                // Picks are drawn from one list of all names, so a group with more names is looked
                // up more often, and a name can be picked repeatedly.
                const std::pair<int32_t, int32_t> pick = all[state % all.size()];
                k->names.push_back(groups[pick.first].name(pick.second));
                k->finds.push_back(groups[pick.first].find);
                k->plain.emplace_back(groups[pick.first].name(pick.second));
                k->groups.push_back(pick.first);
            }
            return k;
        }();
        return *s_Keys;
    }

    void BM_BuiltinNameLookup(benchmark::State& state)
    {
        const Keys& keys = Setup();
        for (auto _ : state)
        {
            int64_t total = 0;
            for (size_t i = 0; i < keys.names.size(); ++i)
            {
                int32_t number = 0;
                // The result is ignored because the name came from the very group that this
                // function searches. Adding up the numbers gives the loop a value that the
                // compiler must produce.
                keys.finds[i](keys.names[i], &number);
                total += number;
            }
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    void BM_UnorderedMapFind(benchmark::State& state)
    {
        const Keys& keys = Setup();
        for (auto _ : state)
        {
            int64_t total = 0;
            // The iterator is dereferenced without comparing it to end(), which holds only because
            // each key was put into the map of its own group by Setup.
            for (size_t i = 0; i < keys.plain.size(); ++i)
                total += keys.reference[keys.groups[i]].find(keys.plain[i])->second;
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    BENCHMARK(BM_BuiltinNameLookup)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // The memory manager is started before any benchmark can call Setup.
    InitializeMemory();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_BuiltinNameLookup", "BM_UnorderedMapFind", "(100,000 lookups of the built-in names)");
    });
}
