// One animation evaluation step of a two-clip mixer: two dense clips of 60
// curves (20 positions) sampled at a time, their samples placed in value
// arrays, accumulated at 0.5 each and completed, against a plain loop that
// lerps the same two frame pairs and sums them at the same weights. Both
// report the time of one evaluation; the ratio is ours over the loop.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "bench/BenchMain.h"

namespace
{
constexpr uint32_t kCurves = 60;
// Three consecutive curves make one position, so the curve count has to stay a multiple of 3 or
// the last curves would not be copied.
constexpr uint32_t kPositions = kCurves / 3;
// At 30 frames per second, frames 0 to 90 span 3 seconds, a little more than the playback time
// used here.
constexpr int32_t kFrames = 91;

struct DenseClipData
{
    std::vector<float> samples;
    Clip clip;

    explicit DenseClipData(float phase) : samples((size_t)kFrames * kCurves)
    {
        // Samples are stored frame after frame, so curve k of frame i sits at i * 60 + k. Curve 2
        // of frame 1 in the clip with phase 0 is 0.062. Neighbouring frames differ by 0.06, so
        // interpolation has a real difference to work on.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = phase + 0.001f * (float)i;
        clip.m_DenseClip.m_FrameCount = kFrames;
        clip.m_DenseClip.m_CurveCount = kCurves;
        clip.m_DenseClip.m_SampleRate = 30;
        clip.m_DenseClip.m_BeginTime = 0;
        clip.m_DenseClip.m_SampleArray.Assign(samples.data(), (uint32_t)samples.size());
    }
};

// A time that moves through the clip the way playback does.
float NextTime(float& time)
{
    // A step of 1/60 s is half a frame, so passes fall alternately near a stored frame and midway
    // between two. Going back to 0 above 2.9 keeps the frame index at about 87 or lower, clear of
    // the last frame.
    time += 1.0f / 60.0f;
    if (time > 2.9f)
        time = 0.0f;
    return time;
}

void BM_SampleAndBlendTwoClips(benchmark::State& state)
{
    DenseClipData a(0.0f), b(1.0f);
    rivorid::memory::HeapAllocator allocator(kMemAnimation);
    ValueArrayConstant* constant = CreateUniformValueConstant(kValuePosition, kPositions, allocator);
    ValueArray* inputs[2] = {CreateValueArray(constant, allocator), CreateValueArray(constant, allocator)};
    ValueArray* output = CreateValueArray(constant, allocator);
    ValueArrayMask* inputMask = CreateValueArrayMask(constant, allocator);
    ValueArrayMask* outputMask = CreateValueArrayMask(constant, allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    StreamedClipCache* caches[2] = {CreateStreamedClipCache(a.clip, allocator), CreateStreamedClipCache(b.clip, allocator)};
    // Filled once, as all 20 positions take part in every pass. The output mask is cleared on each
    // pass instead, so that no blend starts with the marks of the one before.
    FillValueArrayMask(*inputMask, true);
    float samples[kCurves];
    float time = 0;
    for (auto _ : state)
    {
        const float t = NextTime(time);
        FillValueArrayMask(*outputMask, false);
        const Clip* clips[2] = {&a.clip, &b.clip};
        for (int c = 0; c < 2; ++c)
        {
            SampleClip(*clips[c], t, *caches[c], samples);
            float3* positions = inputs[c]->m_PositionValues.data();
            // Position 2 takes samples 6, 7 and 8; the fourth component is set to 0.
            for (uint32_t p = 0; p < kPositions; ++p)
                positions[p] = float3(samples[3 * p], samples[3 * p + 1], samples[3 * p + 2], 0);
            AccumulateValueArray(*inputs[c], *inputMask, *output, *outputMask, *weights, 0.5f);
        }
        // Has to follow both accumulations, because it works from the mask and weights they share.
        // The two weights of 0.5 add up to 1.
        CompleteValueArrayBlend(nullptr, *outputMask, *weights, *output);
        benchmark::DoNotOptimize(output->m_PositionValues.data());
        benchmark::ClobberMemory();
    }
    for (StreamedClipCache* cache : caches)
        DestroyStreamedClipCache(cache, allocator);
    DestroyValueArrayWeight(weights, allocator);
    DestroyValueArrayMask(outputMask, allocator);
    DestroyValueArrayMask(inputMask, allocator);
    DestroyValueArray(output, allocator);
    DestroyValueArray(inputs[1], allocator);
    DestroyValueArray(inputs[0], allocator);
    // The constant goes last, since the arrays, masks and weights were created from it.
    DestroyValueConstant(constant, allocator);
}

void BM_PlainLerpAndSum(benchmark::State& state)
{
    DenseClipData a(0.0f), b(1.0f);
    float out[kCurves];
    float time = 0;
    for (auto _ : state)
    {
        // The factor 30 has to match the clips' sample rate. At 0.55 s this gives about 16.5:
        // frame 16, next frame 17, fraction 0.5. Truncation works as floor because the time is not
        // negative.
        const float s = NextTime(time) * 30.0f;
        const int32_t i = (int32_t)s;
        const float f = s - (float)i;
        // Clamps to the last frame so that the second read stays inside the samples; the times
        // from NextTime do not reach that case.
        const int32_t next = i + 1 < kFrames ? i + 1 : kFrames - 1;
        const float* a0 = a.samples.data() + (size_t)i * kCurves;
        const float* a1 = a.samples.data() + (size_t)next * kCurves;
        const float* b0 = b.samples.data() + (size_t)i * kCurves;
        const float* b1 = b.samples.data() + (size_t)next * kCurves;
        // Clip b is clip a plus 1, so each result is a's interpolated value plus 0.5, up to
        // rounding.
        for (uint32_t k = 0; k < kCurves; ++k)
            out[k] = 0.5f * (a0[k] + f * (a1[k] - a0[k])) + 0.5f * (b0[k] + f * (b1[k] - b0[k]));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SampleAndBlendTwoClips)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainLerpAndSum)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_SampleAndBlendTwoClips", "BM_PlainLerpAndSum",
                            "(two 60-curve dense clips sampled and mixed, against a plain lerp-and-sum loop)");
    });
}
