// Control ids in the steady state of a debug overlay: 200 requests per pass
// over 1,000 passes, every request finding its entry from the last pass,
// against a loop that fills the same entries into a plain array.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kRequests = 200;
    constexpr int kPasses = 1000;

    // Only seven hints serve 200 requests, so many share one: requests 0, 7 and 14 all use hint 0.
    int32_t Hint(int i) { return i % 7; }
    // Gives 1 for every third request (67 of the 200) and 2 for the others; the plain loop stores
    // the 1 as focusable.
    int32_t Focus(int i) { return i % 3 == 0 ? 1 : 2; }

    void BM_GetControlID(benchmark::State& state)
    {
        alignas(16) static unsigned char block[64];
        // The library may call this function several times with different iteration counts.
        // Zeroing here and ReleaseStorage at the end make each call start from an empty list.
        std::memset(block, 0, sizeof(block));
        IDList* list = reinterpret_cast<IDList*>(block);
        GUIState& gui = GetGUIState(0);
        gui.GetEvent().type = InputEvent::kRepaint;
        const Rectf rect(0, 0, 10, 10);
        for (auto _ : state)
        {
            int64_t total = 0;
            for (int pass = 0; pass < kPasses; ++pass)
            {
                // Every pass reopens the same list and asks in the same order with the same hints,
                // which is what lets a request meet its entry from the pass before.
                gui.BeginOnGUI(list);
                for (int i = 0; i < kRequests; ++i)
                    total += GetControlID(gui, Hint(i), Focus(i), rect);
                gui.EndOnGUI();
            }
            benchmark::DoNotOptimize(total);
        }
        IDList::ReleaseStorage(block);
        state.SetItemsProcessed(state.iterations() * kRequests * kPasses);
    }

    void BM_PlainArrayFill(benchmark::State& state)
    {
        // Allocated once, outside the timed loop, so that only the stores are measured.
        std::vector<GUIControlEntry> entries(kRequests);
        const Rectf rect(0, 0, 10, 10);
        for (auto _ : state)
        {
            int64_t total = 0;
            for (int pass = 0; pass < kPasses; ++pass)
            {
                for (int i = 0; i < kRequests; ++i)
                {
                    GUIControlEntry& e = entries[i];
                    e.hint = Hint(i);
                    e.id = i + 1;
                    e.focusable = Focus(i) == 1;
                    e.rect = rect;
                    total += e.id;
                }
                // Each pass writes the same values to the same entries; this compiler barrier is
                // there to keep the passes from being merged into one.
                benchmark::ClobberMemory();
            }
            benchmark::DoNotOptimize(total);
        }
        state.SetItemsProcessed(state.iterations() * kRequests * kPasses);
    }

    BENCHMARK(BM_GetControlID)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_PlainArrayFill)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // One iteration is 200 * 1,000 = 200,000 requests, so 1 ms per iteration prints as 5 ns
        // per request.
        const double requests = (double)kRequests * kPasses;
        const double ours = reporter.Seconds("BM_GetControlID");
        const double plain = reporter.Seconds("BM_PlainArrayFill");
        if (ours > 0 && plain > 0)
            std::printf("GetControlID: %.2f ns per request, plain array: %.2f ns per entry\n", ours * 1e9 / requests,
                        plain * 1e9 / requests);
        reporter.PrintRatio("BM_GetControlID", "BM_PlainArrayFill", "(200 requests per pass, 1,000 passes)");
    });
}
