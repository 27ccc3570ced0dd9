// The velocity module's orbital, centre and radial motion over 100,000
// particles, all seven curves over the particles' lifetime, against the
// plain single-thread loop a user would write: per particle the seven keyed
// curves at its age, std::sin and std::cos of the three angles, the same
// rotation and radial push. Prints the time per particle and the ratio; the
// goal is at most 0.35.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "bench/BenchMain.h"
#include "bench/ParticleBenchField.h"

namespace
{
// Times one step of the velocity module against a hand-written loop over shared data. Setup holds
// the module with its curves and the particles, and both benchmarks reach it through GetSetup, so
// they start from the same curves, positions and ages. The hand-written loop adds to the animated
// velocity channels but leaves positions and ages alone, so its inputs are the same in each
// iteration. After the runs, main turns the measured seconds into nanoseconds per particle and a
// ratio.
constexpr size_t kParticles = 100000;
constexpr float kStep = 1.0f / 60.0f;
typedef ParticleStorage S;

// The keys sit at times 0 and 1, so giving both facing slopes the difference of the values makes
// the segment a straight line: 0.5 to 1 has slope 0.5 and passes 0.75 halfway. The keys are edited
// in place, so the cache and then the polynomial are renewed after them.
void SetRamp(MinMaxCurve& curve, float from, float to, float scale)
{
    curve.Reset(MinMaxCurveMode::Curve, scale);
    AnimationCurve& keys = curve.GetMaxCurve();
    keys.GetArray().clear();
    Keyframe a(0.0f, from), b(1.0f, to);
    a.outSlope = b.inSlope = to - from;
    keys.GetArray().push_back(a);
    keys.GetArray().push_back(b);
    keys.InvalidateCache();
    curve.RefreshPolynomial();
}

struct Setup
{
    Setup() : storage(kMemParticles)
    {
        SetRamp(module.orbitalX, 0.5f, 1.0f, 2.0f);
        SetRamp(module.orbitalY, 1.0f, 0.0f, 1.5f);
        SetRamp(module.orbitalZ, 0.2f, 1.0f, 3.0f);
        SetRamp(module.orbitalOffsetX, 0.0f, 1.0f, 0.5f);
        SetRamp(module.orbitalOffsetY, 1.0f, 0.0f, 0.5f);
        SetRamp(module.orbitalOffsetZ, 0.0f, 0.5f, 1.0f);
        SetRamp(module.radial, 1.0f, -1.0f, 0.8f);
        module.enabled = true;
        FillBenchParticles(storage, steps, kParticles, 5, 3.0f, kStep);
    }
    VelocityModule module;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleStorage storage;
    std::vector<float> steps;
};

// Built on first use and never deleted; both benchmarks call it before their timed loop, so the
// set-up is not measured.
Setup& GetSetup()
{
    static Setup* s_Setup = new Setup();
    return *s_Setup;
}

void BM_OrbitalVelocityModule(benchmark::State& state)
{
    Setup& s = GetSetup();
    for (auto _ : state)
    {
        s.module.Update(s.settings, s.state, s.storage, 0, kParticles, s.steps.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OrbitalVelocityModule)->Unit(benchmark::kMicrosecond);

float Keyed(const MinMaxCurve& curve, float t)
{
    return curve.FindMaxHolder()->curve.Evaluate(t) * curve.GetScalar();
}

void BM_OrbitalPlainLoop(benchmark::State& state)
{
    Setup& s = GetSetup();
    const VelocityModule& m = s.module;
    const float* px = s.storage.Get(S::kPositionX);
    const float* py = s.storage.Get(S::kPositionY);
    const float* pz = s.storage.Get(S::kPositionZ);
    const float* age = s.storage.Get(S::kAgePercent);
    float* ax = s.storage.Get(S::kAnimatedVelocityX);
    float* ay = s.storage.Get(S::kAnimatedVelocityY);
    float* az = s.storage.Get(S::kAnimatedVelocityZ);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = age[i] * 0.01f;
            const float wx = Keyed(m.orbitalX, t), wy = Keyed(m.orbitalY, t), wz = Keyed(m.orbitalZ, t);
            const float ox = Keyed(m.orbitalOffsetX, t), oy = Keyed(m.orbitalOffsetY, t), oz = Keyed(m.orbitalOffsetZ, t);
            const float rho = Keyed(m.radial, t);
            // Angular speed times the step is the angle in radians: a speed of 1.5 turns the
            // particle by 0.025 in one step.
            const float sx = std::sin(wx * kStep), cx = std::cos(wx * kStep);
            const float sy = std::sin(wy * kStep), cy = std::cos(wy * kStep);
            const float sz = std::sin(wz * kStep), cz = std::cos(wz * kStep);
            const float dx = px[i] - ox, dy = py[i] - oy, dz = pz[i] - oz;
            // The rotations about z, then x, then y, multiplied out and applied to the offset from
            // the centre.
            float ex = (cy * cz + sx * sy * sz) * dx + (sx * sy * cz - cy * sz) * dy + cx * sy * dz;
            float ey = cx * sz * dx + cx * cz * dy - sx * dz;
            float ez = (sx * cy * sz - sy * cz) * dx + (sx * cy * cz + sy * sz) * dy + cx * cy * dz;
            const float length = std::sqrt(ex * ex + ey * ey + ez * ez);
            // A particle on the centre has no direction to be pushed along, and the division by
            // length needs a nonzero value. Elsewhere the push is the same distance however far
            // out the particle is: rho 0.6 moves it 0.01.
            if (length > 1e-15f)
            {
                const float push = kStep * rho / length;
                ex += ex * push;
                ey += ey * push;
                ez += ez * push;
            }
            // Displacement over the step becomes a velocity: moving by it for kStep reaches the
            // turned and pushed point.
            ax[i] += (ex - dx) / kStep;
            ay[i] += (ey - dy) / kStep;
            az[i] += (ez - dz) / kStep;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OrbitalPlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_OrbitalVelocityModule", "BM_OrbitalPlainLoop"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.2f ns per particle\n", name, seconds * 1e9 / double(kParticles));
        }
        reporter.PrintRatio("BM_OrbitalVelocityModule", "BM_OrbitalPlainLoop", "(100,000 particles; goal at most 0.35)");
    });
}
