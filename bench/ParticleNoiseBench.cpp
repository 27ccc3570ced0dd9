// The noise module's three-dimensional noise with two octaves over 20,000
// particles: on one thread (ranges of 500, each run inline) and as the
// module runs it (jobs of at most 500 on the job queue's workers), against
// the plain single-thread loop a user would write, which calls the same
// one-point sampling function for each particle's three samples and two
// octaves. Prints the time per particle and both ratios; the goals are at
// most 0.4 on one thread and 0.15 on the workers (the worker count is the
// machine's; printed, not enforced).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"
#include "Runtime/ParticleSystem/NoiseKernels.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "bench/BenchMain.h"
#include "bench/ParticleBenchField.h"

namespace
{
constexpr size_t kParticles = 20000;
constexpr float kStep = 1.0f / 60.0f;
typedef ParticleStorage S;

struct Setup
{
    Setup() : storage(kMemParticles)
    {
        module.enabled = true;
        module.octaves = 2;
        settings.randomSeed = 21;
        FillBenchParticles(storage, steps, kParticles, 3, 5.0f, kStep);
    }
    NoiseModule module;
    ParticleSystemReadOnlyState settings;
    ParticleStorage storage;
    std::vector<float> steps;
};

Setup& GetSetup()
{
    static Setup* s_Setup = new Setup();
    return *s_Setup;
}

void BM_NoiseOneThread(benchmark::State& state)
{
    Setup& s = GetSetup();
    for (auto _ : state)
    {
        for (size_t first = 0; first < kParticles; first += 500)
            s.module.Update(s.settings, s.storage, first, std::min(first + 500, kParticles), s.steps.data(), false, 0.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NoiseOneThread)->Unit(benchmark::kMicrosecond);

void BM_NoiseWorkers(benchmark::State& state)
{
    Setup& s = GetSetup();
    for (auto _ : state)
    {
        s.module.Update(s.settings, s.storage, 0, kParticles, s.steps.data(), false, 0.0f);
        benchmark::ClobberMemory();
    }
    state.counters["workers"] = GetJobQueue() != nullptr ? double(GetJobQueue()->GetThreadCount()) : 0.0;
}
BENCHMARK(BM_NoiseWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Two octaves of one point, weights 1 and 0.5.
inline void TwoOctaves(float c1, float c2, float c3, float f, float& a, float& b)
{
    float a0, b0, a1, b1;
    SampleNoiseDerivatives3D(c1, c2, c3, f, a0, b0);
    SampleNoiseDerivatives3D(c1, c2, c3, f * 2.0f, a1, b1);
    a = (a0 + 0.5f * a1) / 1.5f;
    b = (b0 + 0.5f * b1) / 1.5f;
}

void BM_NoisePlainLoop(benchmark::State& state)
{
    Setup& s = GetSetup();
    const float* px = s.storage.Get(S::kPositionX);
    const float* py = s.storage.Get(S::kPositionY);
    const float* pz = s.storage.Get(S::kPositionZ);
    float* av[3] = {s.storage.Get(S::kAnimatedVelocityX), s.storage.Get(S::kAnimatedVelocityY), s.storage.Get(S::kAnimatedVelocityZ)};
    float o[3];
    ParticleRandom01Triple(std::uint32_t(s.settings.randomSeed), 0u, o);
    const float f = s.module.frequency;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float X = px[i] + o[0] * 100.0f, Y = py[i] + o[1] * 100.0f, Z = pz[i] + o[2] * 100.0f;
            float a1, b1, a2, b2, a3, b3;
            TwoOctaves(Z, Y, X, f, a1, b1);
            TwoOctaves(X + 100.0f, Z, Y, f, a2, b2);
            TwoOctaves(Y, X + 100.0f, Z, f, a3, b3);
            const float strength = 1.0f / f;
            av[0][i] += strength * (a3 - b2);
            av[1][i] += strength * (a1 - b3);
            av[2][i] += strength * (a2 - b1);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NoisePlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_NoiseOneThread", "BM_NoiseWorkers", "BM_NoisePlainLoop"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.2f ns per particle\n", name, seconds * 1e9 / double(kParticles));
        }
        reporter.PrintRatio("BM_NoiseOneThread", "BM_NoisePlainLoop", "(20,000 particles; goal at most 0.4)");
        reporter.PrintRatio("BM_NoiseWorkers", "BM_NoisePlainLoop", "(20,000 particles; goal at most 0.15 on 4 workers)");
    });
}
