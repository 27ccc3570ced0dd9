// The external forces module over 100,000 particles with four sphere force
// fields (gravity within a band) and two directional winds, as one update
// step applies them, against the plain single-thread loop a user would
// write: per particle, the same band test and gravity for each field and the
// same wind vector. Prints the time per particle and the ratio; the goal is
// at most 0.5.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "bench/BenchMain.h"
#include "bench/ParticleBenchField.h"

namespace
{
constexpr size_t kParticles = 100000;
constexpr float kStep = 1.0f / 60.0f;
typedef ParticleStorage S;

const Vector3f kFieldCentres[4] = {Vector3f(2, 0, 0), Vector3f(-2, 1, 0), Vector3f(0, -2, 2), Vector3f(1, 1, -3)};
// The band includes both ends: a particle at exactly 0.5 or 3.0 from a centre is still pulled.
const float kInner = 0.5f, kOuter = 3.0f, kGravity = 0.2f;
const float kWindStrength[2] = {1.0f, 0.5f};

struct Setup
{
    Setup() : storage(kMemParticles)
    {
        // Seed 7 fixes the field, the cube reaches 5 units each way from the origin, and steps
        // receives kStep for each particle.
        FillBenchParticles(storage, steps, kParticles, 7, 5.0f, kStep);
        settings.moveWithTransform = 1;
        // The bounds are set by hand to the same cube, so they have to follow the extent passed
        // above.
        state.boundsMin = Vector3f(-5, -5, -5);
        state.boundsMax = Vector3f(5, 5, 5);
        for (const Vector3f& c : kFieldCentres)
        {
            ParticleSystemForceFieldParameters* record = ParticleSystemForceFieldParameters::Create(kMemParticles);
            record->innerRange = kInner;
            record->outerRange = kOuter;
            for (MinMaxCurve* curve : {&record->directionX, &record->directionY, &record->directionZ, &record->orbitSpeed,
                                       &record->orbitAttraction, &record->drag, &record->vectorFieldSpeed,
                                       &record->vectorFieldAttraction})
                curve->Reset(MinMaxCurveMode::Constant, 0.0f);
            // With the other eight curves reset to zero, gravity is the only effect left in the
            // field, which is what the plain loop computes.
            record->gravity.Reset(MinMaxCurveMode::Constant, kGravity);
            ExternalForceEntry& e = ForceRecordListGrow(data.forceEntries);
            e.transform = Matrix4x4f::identity;
            // Elements 12 to 14 hold the translation; the rest stays identity, so the field is
            // neither turned nor scaled.
            e.transform[12] = c.x;
            e.transform[13] = c.y;
            e.transform[14] = c.z;
            e.kind = 0;
            e.windMode = 0;
            e.windStrength = 0.0f;
            e.windRadius = 0.0f;
            e.parameters = record;
        }
        for (float strength : kWindStrength)
        {
            // The winds keep an identity transform. The plain loop relies on this when it adds
            // their push to z alone.
            ExternalForceEntry& e = ForceRecordListGrow(data.forceEntries);
            e.transform = Matrix4x4f::identity;
            e.kind = kExternalForceWind;
            e.windMode = 0;
            e.windStrength = strength;
            e.windRadius = 0.0f;
            // A wind is described by its strength in the entry and has no parameter record.
            e.parameters = nullptr;
        }
    }
    ExternalForcesModule module;
    ExternalForcesUpdateData data;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleStorage storage;
    std::vector<float> steps;
};

// Both benchmarks work on this one storage. Velocities are not reset between iterations or
// benchmarks.
Setup& GetSetup()
{
    static Setup* s_Setup = new Setup();
    return *s_Setup;
}

void BM_ExternalForces(benchmark::State& state)
{
    Setup& s = GetSetup();
    for (auto _ : state)
    {
        s.module.ApplyForces(s.data, s.settings, s.state, s.storage, 0, kParticles, s.steps.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExternalForces)->Unit(benchmark::kMicrosecond);

void BM_ExternalForcesPlainLoop(benchmark::State& state)
{
    Setup& s = GetSetup();
    // Positions are only read here, so a particle stays in the same bands through all iterations
    // of this loop.
    const float* px = s.storage.Get(S::kPositionX);
    const float* py = s.storage.Get(S::kPositionY);
    const float* pz = s.storage.Get(S::kPositionZ);
    float* vx = s.storage.Get(S::kVelocityX);
    float* vy = s.storage.Get(S::kVelocityY);
    float* vz = s.storage.Get(S::kVelocityZ);
    // Both winds blow along z, so their strengths add up to 1.5 and one addition per particle
    // covers them: 1.5 / 60 = 0.025 per step.
    const float wind = kWindStrength[0] + kWindStrength[1];
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            for (const Vector3f& c : kFieldCentres)
            {
                const float dx = px[i] - c.x, dy = py[i] - c.y, dz = pz[i] - c.z;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Rejecting distances below the inner range also keeps d away from zero for the
                // division that follows.
                if (d < kInner || d > kOuter)
                    continue;
                // Dividing by d normalizes the offset, so the pull is 0.2 at any distance within
                // the band, and unlike the wind it is not multiplied by the step. For a particle
                // at (4, 0, 0) and the centre (2, 0, 0), dx = 2, d = 2 and g = 0.1, so vx drops by
                // 0.2.
                const float g = kGravity / d;
                vx[i] -= dx * g;
                vy[i] -= dy * g;
                vz[i] -= dz * g;
            }
            vz[i] += s.steps[i] * wind;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExternalForcesPlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // These strings have to match the registered function names, since the times are looked up
        // by name.
        for (const char* name : {"BM_ExternalForces", "BM_ExternalForcesPlainLoop"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.2f ns per particle\n", name, seconds * 1e9 / double(kParticles));
        }
        reporter.PrintRatio("BM_ExternalForces", "BM_ExternalForcesPlainLoop", "(100,000 particles; goal at most 0.5)");
    });
}
