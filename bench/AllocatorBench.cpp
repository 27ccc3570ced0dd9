// Label-routed allocation of small blocks against the plain system heap and
// mimalloc, in one run, on one and on four threads, with the ratios of their
// times and the four-thread speed-ups printed at the end.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "bench/BenchMain.h"
#include "testing/ProgramEngine.h"

namespace
{
constexpr int kBatch = 64;

// Allocates a batch of small blocks of mixed sizes, then frees them, so that
// both sides see the same pattern of live blocks.
// Threads the benchmark library starts are not engine threads: they get
// their scratch stack here, as an engine thread does when it starts.
struct BenchThreadMemory
{
    explicit BenchThreadMemory(const benchmark::State& state) : engineThread(state.thread_index() != 0)
    {
        if (engineThread)
            GetMemoryManager().ThreadInitialize(256 * 1024);
    }
    ~BenchThreadMemory()
    {
        if (engineThread)
            GetMemoryManager().ThreadCleanup();
    }
    bool engineThread;
};

template<class Alloc, class Free>
void RunBatches(benchmark::State& state, Alloc alloc, Free release)
{
    BenchThreadMemory memory(state);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = alloc(static_cast<size_t>(16 + (i * 24) % 240));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Malloc(benchmark::State& state)
{
    RunBatches(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

struct Mimalloc
{
    void* (*allocate)(size_t) = nullptr;
    void (*release)(void*) = nullptr;
    Mimalloc()
    {
        // Local binding: the program's malloc stays the system heap's.
        if (void* library = dlopen(VZ_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL))
        {
            allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
            release = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        }
    }
};
const Mimalloc& GetMimalloc()
{
    static Mimalloc m;
    return m;
}

void BM_Mimalloc(benchmark::State& state)
{
    const Mimalloc& mi = GetMimalloc();
    if (!mi.allocate || !mi.release)
    {
        state.SkipWithError("mimalloc could not be loaded");
        return;
    }
    RunBatches(state, [&mi](size_t n) { return mi.allocate(n); }, [&mi](void* p) { mi.release(p); });
}

void BM_LabelDefault(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return AllocateWithLabel(n, kMemDefault); },
        [](void* p) { FreeWithLabel(p, kMemDefault); });
}

void BM_LabelTempAlloc(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return AllocateWithLabel(n, kMemTempAlloc); },
        [](void* p) { FreeWithLabel(p, kMemTempAlloc); });
}

void BM_LabelTempJobAlloc(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return AllocateWithLabel(n, kMemTempJobAlloc); },
        [](void* p) { FreeWithLabel(p, kMemTempJobAlloc); });
}

void BM_GlobalNew(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return ::operator new(n); }, [](void* p) { ::operator delete(p); });
}

BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Mimalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LabelDefault)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LabelTempAlloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LabelTempJobAlloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_GlobalNew)->Threads(1)->Threads(4)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* threads : {"/threads:1", "/threads:4"})
        {
            for (const char* name : {"BM_LabelDefault", "BM_LabelTempAlloc", "BM_LabelTempJobAlloc", "BM_GlobalNew",
                                     "BM_Mimalloc"})
                reporter.PrintRatio(std::string(name) + threads, std::string("BM_Malloc") + threads);
            for (const char* name : {"BM_LabelTempAlloc", "BM_LabelDefault"})
                reporter.PrintRatio(std::string(name) + threads, std::string("BM_Mimalloc") + threads);
        }
        for (const char* name : {"BM_Malloc", "BM_Mimalloc", "BM_LabelDefault", "BM_LabelTempAlloc", "BM_LabelTempJobAlloc",
                                 "BM_GlobalNew"})
            reporter.PrintSpeedUp(std::string(name) + "/threads:1", std::string(name) + "/threads:4");
    });
}
