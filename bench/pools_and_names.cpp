// Pool blocks, ids and indices are meant to cost a few list operations each;
// names of the common table and copied names must not allocate. Each case runs
// beside the heap operation it replaces.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/IndexAllocator.h"
#include "Runtime/Utilities/ResourceIDFreeList.h"
#include "Runtime/Utilities/SharedNameString.h"

namespace
{
// The allocation benchmarks take this many items and then give all of them back, so each pass ends
// with nothing held and the reported rate counts acquire and release pairs. The name benchmarks
// instead assign or copy one name per pass, after creating the common string index. At the end
// main compares the pool with the labelled heap, and the common name with the heap name.
constexpr int kBatch = 256;

void BM_FixedSizePoolBatch(benchmark::State& state)
{
    FixedSizePool pool;
    // Block size 48, alignment 16 and the memory label match BM_LabelledHeapBatch; change them in
    // both places or the printed ratio compares different work.
    pool.Init(kMemPoolAlloc, 48, 64 * 1024, 16);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = pool.AllocateBlock();
        benchmark::DoNotOptimize(blocks);
        // Blocks go back in the order they were taken, not in reverse, as in the heap case.
        for (int i = 0; i < kBatch; ++i)
            pool.Deallocate(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_FixedSizePoolBatch);

void BM_LabelledHeapBatch(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = AllocateWithLabel(48, kMemPoolAlloc, 16);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            FreeWithLabel(blocks[i], kMemPoolAlloc);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LabelledHeapBatch);

void BM_ResourceIDAcquireRelease(benchmark::State& state)
{
    ResourceIDFreeList list(kMemDefault);
    uint32_t ids[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            ids[i] = list.Acquire();
        benchmark::DoNotOptimize(ids);
        // Acquire returns an id but Release takes an index, so GetIndex converts between them.
        for (int i = 0; i < kBatch; ++i)
            list.Release(ResourceIDFreeList::GetIndex(ids[i]));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ResourceIDAcquireRelease);

// Index allocation with the given number of bit and data channels.
void BM_IndexAllocatorChannels(benchmark::State& state)
{
    // Must not exceed 4, the length of the two arrays below; the registered values are 0, 1 and 4.
    const int channels = (int)state.range(0);
    IndexAllocator allocator;
    IndexAllocatorBits* bits[4] = {};
    void* data[4] = {};
    const uint64_t onAllocate = 1, onRelease = 0;
    for (int c = 0; c < channels; ++c)
    {
        bits[c] = new IndexAllocatorBits(allocator, true);
        // The address of data[c] identifies the channel again in RemoveDataChannel, so the array
        // has to stay in place until then. The two defaults are passed by pointer and match the
        // uint64_t element size.
        allocator.AddDataChannel(sizeof(uint64_t), &data[c], &onAllocate, &onRelease);
    }
    int32_t indices[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            indices[i] = allocator.Allocate();
        benchmark::DoNotOptimize(indices);
        for (int i = 0; i < kBatch; ++i)
            allocator.Free(indices[i]);
    }
    // Takes the channels off and deletes the bit sets while the allocator they were attached to is
    // still alive.
    for (int c = 0; c < channels; ++c)
    {
        allocator.RemoveDataChannel(&data[c]);
        delete bits[c];
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_IndexAllocatorChannels)->Arg(0)->Arg(1)->Arg(4);

void BM_SharedNameAssignCommon(benchmark::State& state)
{
    CreateCommonStringIndex();
    // A local array has its own address, so a match with the common table has to come from the
    // characters and not from an equal pointer.
    const char text[] = "m_GameObject";
    SharedNameString name;
    for (auto _ : state)
    {
        name.Assign(text, kMemDefault);
        benchmark::DoNotOptimize(name.GetText());
    }
}
BENCHMARK(BM_SharedNameAssignCommon);

void BM_SharedNameAssignHeap(benchmark::State& state)
{
    CreateCommonStringIndex();
    SharedNameString name;
    for (auto _ : state)
    {
        // The same object is assigned on each pass, so every pass after the first also replaces
        // the earlier text.
        name.Assign("Main Camera Rig", kMemDefault);
        benchmark::DoNotOptimize(name.GetText());
    }
}
BENCHMARK(BM_SharedNameAssignHeap);

void BM_SharedNameCopy(benchmark::State& state)
{
    CreateCommonStringIndex();
    SharedNameString original("Main Camera Rig", kMemDefault);
    for (auto _ : state)
    {
        // The original outlives every copy, so destroying a copy never gives up the last use of
        // the text.
        SharedNameString copy(original);
        benchmark::DoNotOptimize(copy.GetText());
    }
}
BENCHMARK(BM_SharedNameCopy);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_FixedSizePoolBatch", "BM_LabelledHeapBatch");
        reporter.PrintRatio("BM_SharedNameAssignCommon", "BM_SharedNameAssignHeap");
    });
}
