// Reading a clip's compiled data: a binary read of a muscle constant whose
// streamed curves hold 2,000 keys (200 frames of 10 curves), into a fresh
// chained allocator each time, against a memcpy of the same stream bytes.
// Both report bytes per second; the ratio is read time over copy time.

#include <benchmark/benchmark.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "bench/BenchMain.h"

namespace
{
constexpr uint32_t kFrames = 200;
constexpr uint32_t kCurves = 10;

// Plays the part of the clip in both directions: Stream writes one out and the benchmark reads one
// back through the same Transfer, so the two sides cannot disagree on the layout.
struct ClipHolder
{
    // Set by hand before writing, and transferred along with the constant.
    uint32_t size = 0;
    ClipMuscleConstant* constant = nullptr;
    // Declared in the holder so that what a read allocates goes away with it, and the next
    // iteration starts from an empty allocator.
    rivorid::memory::ChainedAllocator allocator{16 * 1024, kMemAnimation};

    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferMuscleClip(transfer, size, constant, allocator); }
};

const dynamic_array<uint8_t>& Stream()
{
    // Built once, on the first call, and never freed, so the reference returned stays valid for
    // both benchmarks.
    static dynamic_array<uint8_t>* s_Stream = [] {
        // Static, like the deltas, the clip and the constant below, so that the arrays passed to
        // Assign live as long as the objects they are assigned to.
        static std::vector<uint32_t> words;
        static std::vector<ValueDelta> deltas(kCurves);
        for (uint32_t f = 0; f < kFrames; ++f)
        {
            uint32_t bits;
            const float time = (float)f / 30.0f;
            // Copies the float's bits unchanged into a word, as the stream mixes floats and
            // integers in one array of 32-bit words.
            std::memcpy(&bits, &time, 4);
            // A frame is its time, its key count, then a curve index and four coefficients per
            // key: 2 + 10 * 5 = 52 words. The 200 frames take 10,400 words.
            words.push_back(bits);
            words.push_back(kCurves);
            for (uint32_t c = 0; c < kCurves; ++c)
            {
                words.push_back(c);
                for (int k = 0; k < 4; ++k)
                {
                    const float coefficient = 0.01f * (float)(f + c + k);
                    std::memcpy(&bits, &coefficient, 4);
                    words.push_back(bits);
                }
            }
        }
        // The stream closes with a frame at infinite time that holds no keys, which brings it to
        // 10,402 words.
        const float end = std::numeric_limits<float>::infinity();
        uint32_t bits;
        std::memcpy(&bits, &end, 4);
        words.push_back(bits);
        words.push_back(0);
        static Clip clip;
        clip.m_StreamedClip.data.Assign(words.data(), (uint32_t)words.size());
        clip.m_StreamedClip.curveCount = kCurves;
        static ClipMuscleConstant constant;
        constant.m_Clip.Set(&clip);
        constant.m_ValueArrayDelta.Assign(deltas.data(), kCurves);
        // Points entries 42 to 51 at curves 0 to 9.
        for (uint32_t c = 0; c < kCurves; ++c)
            constant.m_IndexArray[42 + c] = (int32_t)c;
        ClipHolder holder;
        holder.constant = &constant;
        // Four bytes for each stream word and eight for each delta on top of a fixed part: 2472 +
        // 41,608 + 80 = 44,160. The last two terms follow the constants above; the fixed part is a
        // plain number and does not.
        holder.size = 2472 + 4 * (uint32_t)words.size() + 8 * kCurves;
        dynamic_array<uint8_t>* data = new dynamic_array<uint8_t>();
        MemoryCacheWriter sink(*data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        writer.Transfer(holder, "Base");
        // Ends the cached write before the array is handed out, so that readers get the whole
        // stream.
        writer.GetCachedWriter().End();
        return data;
    }();
    return *s_Stream;
}

void BM_ClipConstantBinaryRead(benchmark::State& state)
{
    // Fetched ahead of the loop, so building the stream is not timed.
    const dynamic_array<uint8_t>& data = Stream();
    for (auto _ : state)
    {
        // Made and destroyed inside the loop, so setting up the allocator and releasing its memory
        // count towards the read time.
        ClipHolder clip;
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        // Has to come before Transfer, so that the data read goes into this clip's own allocator.
        reader.SetAllocator(&clip.allocator);
        reader.Begin(&source, 0, data.size());
        reader.Transfer(clip, "Base");
        reader.End();
        // The error is tested first, so the constant is not looked at after a failed read, when it
        // could still be null.
        if (reader.HasError() || clip.constant->m_Corrupt)
            state.SkipWithError("the constant did not read back");
        benchmark::DoNotOptimize(clip.constant);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
}

void BM_MemcpyOfTheStream(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = Stream();
    // Allocated once outside the loop, so the baseline is the bare copy without the allocation.
    std::vector<uint8_t> copy(data.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read; otherwise it could drop copies that
        // the next iteration overwrites.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
}

BENCHMARK(BM_ClipConstantBinaryRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheStream)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ClipConstantBinaryRead", "BM_MemcpyOfTheStream",
                            "(clip constant with 2,000 streamed keys, read against memcpy)");
    });
}
