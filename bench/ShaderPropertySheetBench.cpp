// A per-draw property sheet as the render loops fill it: 12 floats, vectors
// and matrices through the pending list, merged and flattened for the
// device, against writing the same values into a plain array.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "bench/BenchRatio.h"

namespace
{
    // Both benchmarks walk the same twelve name and type pairs and copy from the same constant, so
    // they move equal payloads. The sheet version looks each name up, adds it as pending, then
    // commits, hashes and flattens; the plain version only packs the bytes one after another. The
    // property list is built on first use, which comes after main has initialized the memory
    // manager.
    struct Property
    {
        int32_t name;
        int32_t type;
    };

    const std::vector<Property>& Properties()
    {
        // The name table has to be initialized before the first GetPropertyNameId. The list is
        // never freed, so the reference handed out stays valid until the process ends.
        static std::vector<Property>* s_Properties = [] {
            FastPropertyNameTable::Initialize();
            std::vector<Property>* properties = new std::vector<Property>();
            for (int32_t i = 0; i < 12; ++i)
                properties->push_back(Property{GetPropertyNameId(("_PerDraw" + std::to_string(i)).c_str()), i % 3});
            return properties;
        }();
        return *s_Properties;
    }

    // Sixteen floats are enough for a 4x4 matrix; smaller types copy just the front of the array.
    const float kValue[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void BM_PendingSheetPerDraw(benchmark::State& state)
    {
        const std::vector<Property>& properties = Properties();
        PendingPropertySheet sheet;
        std::vector<uint8_t> flat(4096);
        for (auto _ : state)
        {
            // Emptying the sheet makes the lookups below miss again, so every draw pays for adding
            // all twelve properties.
            sheet.Clear(true);
            for (const Property& p : properties)
            {
                if (sheet.FindPropertyOfType(p.name, p.type) >= 0 || sheet.FindPending(p.name, p.type) >= 0)
                    continue;
                int32_t offset = sheet.AddPending(p.name, p.type, 0);
                // The base pointer is fetched after each add, so the offset is applied to the
                // current storage even if adding moved it.
                std::memcpy(sheet.GetValueData() + offset, kValue, GetShaderPropertyValueSize(p.type));
            }
            // Committing comes first, so that the hash and the flattened bytes include the values
            // just added.
            sheet.CommitPending();
            sheet.ComputeHash();
            sheet.Flatten(flat.data());
            benchmark::DoNotOptimize(flat.data());
        }
        // One item is a whole draw, not one property.
        state.SetItemsProcessed(state.iterations());
    }

    void BM_PlainArrayPerDraw(benchmark::State& state)
    {
        const std::vector<Property>& properties = Properties();
        std::vector<uint8_t> flat(4096);
        for (auto _ : state)
        {
            size_t at = 0;
            for (const Property& p : properties)
            {
                size_t bytes = GetShaderPropertyValueSize(p.type);
                std::memcpy(flat.data() + at, kValue, bytes);
                at += bytes;
            }
            benchmark::DoNotOptimize(flat.data());
        }
        state.SetItemsProcessed(state.iterations());
    }

    BENCHMARK(BM_PendingSheetPerDraw);
    BENCHMARK(BM_PlainArrayPerDraw);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PendingSheetPerDraw", "BM_PlainArrayPerDraw", "(one per-draw sheet of 12 values, in ns per draw)");
    benchmark::Shutdown();
    return 0;
}
