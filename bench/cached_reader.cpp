// Serialization reads through the cached reader's inlined fast path: small
// reads inside the current block should cost one comparison and one copy.
// Compares 4-byte reads with block-crossing 4-byte reads and large reads.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdint>
#include <vector>

#include "Runtime/File/CachedReader.h"
#include "Runtime/File/FileCacherRead.h"

namespace
{
    // One contiguous buffer with a pointer to the start of each block. The pointers lead into
    // data, so the object must outlive the source built on it, and data must not be resized
    // afterwards.
    struct Blocks
    {
        explicit Blocks(size_t length, size_t blockSize) : data(length, 7)
        {
            for (size_t at = 0; at < length; at += blockSize)
                pointers.push_back(data.data() + at);
        }
        std::vector<uint8_t> data;
        std::vector<uint8_t*> pointers;
    };
}

static void BM_SmallReadsInsideBlocks(benchmark::State& state)
{
    // 7168 is a multiple of 4, so reads from position 0 never straddle two blocks. The length is
    // 458,752 bytes, or 114,688 reads.
    const size_t blockSize = 7168, length = blockSize * 64;
    Blocks blocks(length, blockSize);
    MemoryCacherReadBlocks source(blocks.pointers.data(), (int32_t)length, blockSize);
    for (auto _ : state)
    {
        // A fresh reader per iteration starts again at position 0, so Begin and End are timed too,
        // spread over the many reads.
        CachedReader reader;
        reader.Begin(&source, 0, length);
        uint32_t sum = 0;
        for (size_t i = 0; i < length / 4; ++i)
        {
            uint32_t v;
            reader.Read(v);
            sum += v;
        }
        reader.End();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * length));
}
BENCHMARK(BM_SmallReadsInsideBlocks);

static void BM_ReadsCrossingEveryBlock(benchmark::State& state)
{
    const size_t blockSize = 256, length = blockSize * 1024;
    Blocks blocks(length, blockSize);
    MemoryCacherReadBlocks source(blocks.pointers.data(), (int32_t)length, blockSize);
    for (auto _ : state)
    {
        CachedReader reader;
        reader.Begin(&source, 0, length);
        uint32_t sum = 0;
        // Starts at 1 because block 0 has no boundary before it, which gives 1023 crossings for
        // 1024 blocks.
        for (size_t b = 1; b < length / blockSize; ++b)
        {
            // Two bytes before the boundary, so the four-byte read takes two from either side. For
            // b = 1 it covers bytes 254 to 257.
            reader.SetPosition(b * blockSize - 2);
            uint32_t v;
            reader.Read(v);
            sum += v;
        }
        reader.End();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * (length / blockSize - 1)));
}
BENCHMARK(BM_ReadsCrossingEveryBlock);

static void BM_LargeReads(benchmark::State& state)
{
    const size_t blockSize = 7168, length = blockSize * 256;
    Blocks blocks(length, blockSize);
    MemoryCacherReadBlocks source(blocks.pointers.data(), (int32_t)length, blockSize);
    std::vector<uint8_t> out((size_t)state.range(0));
    for (auto _ : state)
    {
        CachedReader reader;
        reader.Begin(&source, 0, length);
        // Whole reads only; a shorter tail is left unread. At 100 bytes, 18,350 reads fit into
        // 1,835,008 and 8 bytes remain, while 65536 divides it exactly into 28.
        for (size_t at = 0; at + out.size() <= length; at += out.size())
            reader.Read(out.data(), out.size());
        reader.End();
        benchmark::DoNotOptimize(out.data());
    }
    // The integer division rounds down as the loop does, so the unread tail isn't counted.
    state.SetBytesProcessed((int64_t)(state.iterations() * (length / out.size()) * out.size()));
}
// 100 bytes mostly fit within one 7168-byte block, while 65536 bytes span at least ten.
BENCHMARK(BM_LargeReads)->Arg(100)->Arg(65536);

int main(int argc, char** argv) { return RunBenchmarkProgram(argc, argv); }
