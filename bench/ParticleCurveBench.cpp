// A curve value evaluated for 100,000 particles at their ages, in each of
// the five kernel variants, against the plain loop a user would write: one
// AnimationCurve::Evaluate per particle at its age. Prints the time per
// particle and each variant's ratio to the plain loop; the goal for the
// polynomial variants is at most 0.35.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kParticles = 100000;

// The index into values is also the benchmark argument, the expected kernel variant and the index
// into kNames, so these four have to keep the same order.
struct Setup
{
    // The parentheses matter: they ask for kParticles elements, where braces would make a vector
    // holding that one number.
    std::vector<std::uint32_t> seeds = std::vector<std::uint32_t>(kParticles);
    std::vector<float> ages = std::vector<float>(kParticles);
    std::vector<float> out = std::vector<float>(kParticles);
    MinMaxCurve values[5];

    Setup()
    {
        // The fixed seed gives the same particle seeds and ages on every run with the same
        // standard library.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> age(0.0f, 100.0f);
        for (int i = 0; i < kParticles; ++i)
        {
            seeds[size_t(i)] = random();
            ages[size_t(i)] = age(random);
        }
        values[0].Reset(MinMaxCurveMode::Constant, 3.0f);
        values[1].Reset(MinMaxCurveMode::TwoConstants, 3.0f);
        values[1].SetMinScalar(1.0f);
        // Three keys: a rise and a fall, as a size or an emission curve has.
        for (int v : {2, 3, 4})
        {
            MinMaxCurve& c = values[v];
            c.Reset(v == 2 ? MinMaxCurveMode::Curve : MinMaxCurveMode::TwoCurves, 2.0f);
            // A single curve fills only the maximum; two curves fill the maximum first and then
            // the minimum, whose middle key is 0.7 instead of 1.
            for (int which = 0; which < (v == 2 ? 1 : 2); ++which)
            {
                AnimationCurve& keys = which == 0 ? c.GetMaxCurve() : c.GetMinCurve();
                keys.GetArray().clear();
                Keyframe a(0.0f, 0.0f), b(0.4f, 1.0f - 0.3f * float(which)), e(1.0f, 0.2f);
                // The slopes are set before the keys are pushed, since push_back stores copies.
                a.outSlope = 3.0f;
                e.inSlope = -1.0f;
                keys.GetArray().push_back(a);
                keys.GetArray().push_back(b);
                keys.GetArray().push_back(e);
                // The keys were changed directly in the array, so anything cached from the old
                // ones has to go before the curve is evaluated.
                keys.InvalidateCache();
            }
            // Runs once the keys of the one or two curves are final, because the polynomial form
            // is derived from them.
            c.RefreshPolynomial();
        }
        // The keyed path: the same keys with the polynomial left out.
        values[4].GetMaxCurve().GetArray().push_back(Keyframe(1.0f, 0.2f));
        // The appended fourth key sits at time 1, so the third moves back to 0.9 to keep the times
        // ascending: 0, 0.4, 0.9, 1. The refresh that follows is expected to leave this value on
        // the sampled path, which the variant check in the benchmark confirms.
        values[4].GetMaxCurve().GetArray()[2].time = 0.9f;
        values[4].RefreshPolynomial();
    }
};

Setup& GetSetup()
{
    static Setup* s_Setup = new Setup();
    return *s_Setup;
}

const char* const kNames[5] = {"ScalarBroadcast", "RandomBetweenScalars", "SinglePolynomial", "RandomBetweenPolynomials",
                               "SampledCurve"};

void BM_MinMaxCurveVariant(benchmark::State& state)
{
    Setup& s = GetSetup();
    const MinMaxCurve& curve = s.values[state.range(0)];
    // Guards the labels: if a change in the selection sends a value to another kernel, the run
    // reports an error and the loop body is not executed, instead of timing the wrong variant
    // under this name.
    if (int(SelectCurveKernelVariant(curve)) != state.range(0))
        state.SkipWithError("the value is not in its variant");
    for (auto _ : state)
    {
        // Ages go in as percentages, 0 to 100; the plain loop has to scale them by 0.01 itself.
        EvaluateLifetimeCurve(curve, s.seeds.data(), s.ages.data(), 0, kParticles, 0x13740583u, s.out.data());
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kNames[state.range(0)]);
}
// Registers the arguments 0 to 4, which give the names ending in /0 to /4 that main puts together
// again.
BENCHMARK(BM_MinMaxCurveVariant)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_AnimationCurvePlainLoop(benchmark::State& state)
{
    Setup& s = GetSetup();
    // The baseline is the single curve of values[2] for all five ratios, so a variant with two
    // curves is still compared with one Evaluate per particle. At age 40 the curve is at its
    // middle key, 1, and the result is about 2.
    const AnimationCurve& curve = s.values[2].FindMaxHolder()->curve;
    const float scalar = s.values[2].GetScalar();
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            s.out[size_t(i)] = curve.Evaluate(s.ages[size_t(i)] * 0.01f) * scalar;
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AnimationCurvePlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double plain = reporter.Seconds("BM_AnimationCurvePlainLoop");
        if (plain > 0)
            std::printf("plain loop: %.2f ns per particle\n", plain * 1e9 / kParticles);
        for (int v = 0; v < 5; ++v)
        {
            const std::string name = "BM_MinMaxCurveVariant/" + std::to_string(v);
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.2f ns per particle\n", kNames[v], seconds * 1e9 / kParticles);
            // The ratio is requested even if no time was printed above; only variants 2 and 3
            // carry a goal.
            reporter.PrintRatio(name, "BM_AnimationCurvePlainLoop",
                                v == 2 || v == 3 ? "(100,000 particles; goal at most 0.35)" : "(100,000 particles)");
        }
    });
}
