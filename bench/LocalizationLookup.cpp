// The localisation lookup against a plain hash map: 100,000 lookups of the
// keys of a 5,000-key table, every one a hit, through Localization.Get and
// through a std::unordered_map of the same texts in the same run.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "bench/BenchMain.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

namespace
{
    constexpr int kTableSize = 5000;
    constexpr int kLookups = 100000;

    // The managed and plain vectors hold the same keys at the same indices, already in the string
    // type each side looks up, so no conversion is timed.
    struct Keys
    {
        std::vector<mrt::Ref<mrt::String>> managed;
        std::vector<std::u16string> plain;
        std::unordered_map<std::u16string, std::u16string> reference;
    };

    // The table goes into the localisation as a preloaded table, so no
    // resource or serializer is timed; the keys are looked up in a shuffled
    // order that both sides share.
    const Keys& Setup()
    {
        static Keys* s_Keys = [] {
            // The engine must be running before the first managed object is made, so this comes
            // ahead of the dictionary and the strings.
            StartProgramEngine(GameProgram::EngineOptionsThrough(TallowinCommonCore::kCommonFrameworkAssembly));

            Keys* k = new Keys();
            mrt::Ref<TallowinCommonCore::TextDictionary> table = mrt::New<TallowinCommonCore::TextDictionary>();
            for (int i = 0; i < kTableSize; ++i)
            {
                // Entry 40 becomes "ui.panel3.label.40". The number at the end keeps all 5,000
                // keys distinct, while the shared beginnings make them resemble real ones.
                const std::string key = "ui.panel" + std::to_string(i % 37) + ".label." + std::to_string(i);
                const std::string text = "Text number " + std::to_string(i);
                table->Set(mrt::Str(key), mrt::Str(text));
                k->reference.emplace(mrt::Utf8ToUtf16(key), mrt::Utf8ToUtf16(text));
            }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            TallowinCommonCore::Localization::set_PreloadedTable(table);
#pragma GCC diagnostic pop
            // The reload has to follow the setter, since it is what brings the preloaded table
            // into use.
            TallowinCommonCore::Localization::Reload();
            uint32_t state = 12345;
            for (int i = 0; i < kLookups; ++i)
            {
                // The fixed seed repeats the same order on each run, and unsigned overflow simply
                // wraps.
                state = state * 1664525u + 1013904223u;
                // The remainder lies between 0 and 4,999, so each lookup names an existing entry.
                // With 100,000 draws a key comes up about 20 times on average.
                const int n = static_cast<int>(state % kTableSize);
                // Must spell the key exactly as the table loop does; a difference would turn hits
                // into misses.
                const std::string key = "ui.panel" + std::to_string(n % 37) + ".label." + std::to_string(n);
                k->managed.push_back(mrt::Str(key));
                k->plain.push_back(mrt::Utf8ToUtf16(key));
            }
            return k;
        }();
        return *s_Keys;
    }

    void BM_LocalizationGet(benchmark::State& state)
    {
        const Keys& keys = Setup();
        for (auto _ : state)
        {
            size_t total = 0;
            // Summing the lengths makes the loop read each text it found, as the map's loop does
            // with size().
            for (const mrt::Ref<mrt::String>& key : keys.managed)
                total += static_cast<size_t>(TallowinCommonCore::Localization::Get(key)->Length());
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    void BM_UnorderedMapFind(benchmark::State& state)
    {
        const Keys& keys = Setup();
        for (auto _ : state)
        {
            size_t total = 0;
            // The iterator is used without a test against end(), which holds only because Setup
            // draws every key from the table.
            for (const std::u16string& key : keys.plain)
                total += keys.reference.find(key)->second.size();
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    BENCHMARK(BM_LocalizationGet)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // Comes before the benchmarks run, because Setup starts the engine and allocates from inside
    // the first of them.
    InitializeMemory();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_LocalizationGet", "BM_UnorderedMapFind", "(100,000 lookups in a 5,000-key table)");
    });
}
