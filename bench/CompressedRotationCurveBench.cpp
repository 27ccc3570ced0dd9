// Compressing and expanding a clip's rotation curves: 1,000 curves of 60
// keys each quantised and expanded again, against a plain copy of the same
// keys' times, values and slopes into a float array. Both report the time
// per key; the ratio is quantised over copied.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/constants/ClipCurveRecords.h"
#include "bench/BenchMain.h"

namespace
{
// With the 60 keys of each curve this makes 60,000 keys per iteration, the number both per_key
// counters divide by.
constexpr int kCurves = 1000;
constexpr int kKeys = 60;

// Built on the first call and constant afterwards, so both benchmarks go through the same keys.
const std::vector<QuaternionCurve>& Curves()
{
    static const std::vector<QuaternionCurve> s_Curves = [] {
        std::vector<QuaternionCurve> curves(kCurves);
        for (int c = 0; c < kCurves; ++c)
        {
            curves[c].path = "Hips/Spine/Chest";
            for (int k = 0; k < kKeys; ++k)
            {
                // Each key moves on by 0.05, and each curve starts one step after the one before:
                // key 0 of curve 1 has the angle of key 1 of curve 0. No two neighbouring curves
                // are equal.
                const float angle = 0.05f * (float)(k + c);
                // A turn about the y axis. Sine and cosine of one angle keep the quaternion at
                // unit length, and the keys are spaced at 30 per second.
                KeyframeQuaternion key((float)k / 30.0f, Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
                // The derivative of the value by its angle, which is at right angles to the value:
                // sin * cos - cos * sin = 0. In and out slopes are equal, so the curve has no
                // corners at its keys.
                key.inSlope = key.outSlope = Quaternionf(0, std::cos(angle), 0, -std::sin(angle));
                curves[c].curve.GetArray().push_back(key);
            }
        }
        return curves;
    }();
    return s_Curves;
}

void BM_CompressAndExpandRotationCurves(benchmark::State& state)
{
    const std::vector<QuaternionCurve>& curves = Curves();
    // Both objects are reused for every curve, so each call must replace what the previous curve
    // left in them.
    CompressedAnimationCurve compressed;
    QuaternionCurve expanded;
    for (auto _ : state)
    {
        for (const QuaternionCurve& curve : curves)
        {
            compressed.CompressQuaternionCurve(curve);
            // Expanding reports failure through its result, and a failure marks the whole
            // benchmark as failed so that no time is reported for it.
            if (!compressed.DecompressQuaternionCurve(expanded))
                state.SkipWithError("a curve did not expand");
            benchmark::DoNotOptimize(expanded.curve.GetArray().data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCurves * kKeys);
    // Seconds per key, shown in ns.
    state.counters["per_key"] = benchmark::Counter((double)(kCurves * kKeys),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_CopyKeysIntoFloats(benchmark::State& state)
{
    const std::vector<QuaternionCurve>& curves = Curves();
    // Time, value and the two slopes of every key.
    std::vector<float> floats(kKeys * 13);
    // The buffer holds one curve: 1 time and 3 * 4 components are 13 floats per key, 780 for 60
    // keys.
    for (auto _ : state)
    {
        for (const QuaternionCurve& curve : curves)
        {
            // Starts at the front again for each curve, so the copy overwrites the one before and
            // never runs past the buffer.
            float* out = floats.data();
            for (const KeyframeQuaternion& key : curve.curve.GetArray())
            {
                *out++ = key.time;
                // Writes the four components one by one; the slopes follow in the same way, which
                // keeps a key's floats together.
                for (int c = 0; c < 4; ++c)
                    *out++ = key.value[c];
                for (int c = 0; c < 4; ++c)
                    *out++ = key.inSlope[c];
                for (int c = 0; c < 4; ++c)
                    *out++ = key.outSlope[c];
            }
            benchmark::DoNotOptimize(floats.data());
            // Without this the compiler could drop the writes for all curves but the last, since
            // each one overwrites the same floats.
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCurves * kKeys);
    // Seconds per key, shown in ns.
    state.counters["per_key"] = benchmark::Counter((double)(kCurves * kKeys),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// In milliseconds, as one iteration covers all 60,000 keys; the time of one key is in the counter.
BENCHMARK(BM_CompressAndExpandRotationCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyKeysIntoFloats)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // Both benchmarks handle the same keys in an iteration, so the ratio of their times is
        // also the ratio per key.
        reporter.PrintRatio("BM_CompressAndExpandRotationCurves", "BM_CopyKeysIntoFloats",
                            "(1,000 rotation curves of 60 keys quantised and expanded, against a plain copy)");
    });
}
