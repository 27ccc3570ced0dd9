// Curve and gradient evaluation on the per-frame paths: cached evaluation
// inside one segment, a sweep through many segments, uncached and weighted
// segments, and four-at-a-time gradient packing.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"

namespace
{
    // Keys sit at whole times 0, 1, 2 and so on, so each segment is one unit long. Values follow
    // (i * 37) % 11, giving 0, 4, 8, 1 for the first four, and slopes cycle through -1, 0 and 1,
    // so neighbouring segments differ in shape.
    AnimationCurve MakeCurve(int keys, bool weighted)
    {
        AnimationCurve curve;
        for (int i = 0; i < keys; ++i)
        {
            Keyframe k(float(i), float((i * 37) % 11));
            k.inSlope = k.outSlope = float(i % 3) - 1.0f;
            if (weighted)
            {
                k.weightedMode = kBothWeighted;
                k.inWeight = k.outWeight = 0.2f;
            }
            curve.m_Curve.push_back(k);
        }
        return curve;
    }

    void BM_EvaluateWithinSegment(benchmark::State& state)
    {
        const AnimationCurve curve = MakeCurve(16, false);
        float t = 3.0f;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(curve.Evaluate(t));
            // The last step starts below 3.99 and ends below 3.991, so t stays between the keys at
            // 3 and 4 and a cached segment remains usable throughout.
            t = t < 3.99f ? t + 0.001f : 3.0f;
        }
    }

    void BM_EvaluateSweep(benchmark::State& state)
    {
        const int keys = int(state.range(0));
        const AnimationCurve curve = MakeCurve(keys, false);
        // The step grows with the key count: 4 keys give 0.004, about 250 evaluations per segment,
        // 64 give about 16, and 1024 give 1.024, where successive evaluations land in different
        // segments.
        const float step = float(keys) / 1000.0f;
        float t = 0.0f;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(curve.Evaluate(t));
            t += step;
            // Restarts before the last key's time, so the sweep stays inside the curve's range.
            if (t >= float(keys - 1))
                t = 0.0f;
        }
    }

    void BM_EvaluateWithoutCache(benchmark::State& state)
    {
        const AnimationCurve curve = MakeCurve(int(state.range(0)), state.range(1) != 0);
        float t = 0.0f;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(curve.EvaluateWithoutCache(t));
            // The test comes before the addition, so with 64 keys one evaluation per pass can fall
            // at or just beyond the last key at 63, by less than 0.37.
            t = t < float(state.range(0) - 1) ? t + 0.37f : 0.0f;
        }
    }

    void BM_GradientColor32(benchmark::State& state)
    {
        Gradient g;
        g.m_NumColorKeys = 8;
        g.m_NumAlphaKeys = 8;
        for (int i = 0; i < 8; ++i)
        {
            // Spreads eight keys over the 16-bit range: 7 * 9362 = 65534, which still fits.
            g.m_ColorTimes[i] = g.m_AlphaTimes[i] = std::uint16_t(i * 9362);
            g.m_Keys[i] = ColorRGBAf(i / 7.0f, 1.0f - i / 7.0f, 0.5f, 1.0f);
        }
        g.m_Mode = int(state.range(0));
        float times[4] = {0.1f, 0.4f, 0.6f, 0.9f};
        ColorRGBA32 out[4];
        for (auto _ : state)
        {
            g.EvaluateColor32(times, out);
            benchmark::DoNotOptimize(out);
            // Moves the four times between calls so that they cross different keys. They stay
            // below 0.993.
            for (float& t : times)
                t = t < 0.99f ? t + 0.003f : 0.0f;
        }
        // One call produces four colours, so the rate is per colour.
        state.SetItemsProcessed(state.iterations() * 4);
    }
}

BENCHMARK(BM_EvaluateWithinSegment);
BENCHMARK(BM_EvaluateSweep)->Arg(4)->Arg(64)->Arg(1024);
// The first number is the key count; the second is nonzero for weighted keys.
BENCHMARK(BM_EvaluateWithoutCache)->Args({64, 0})->Args({64, 1});
BENCHMARK(BM_GradientColor32)->Arg(0)->Arg(1);

int main(int argc, char** argv) { return RunBenchmarkProgram(argc, argv); }
