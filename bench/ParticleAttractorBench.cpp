// The particle attractor's frame: the managed API reads the 1,000 captured
// particles' positions out of the records, moves each towards the target and
// writes the whole array back into the engine's particle system, against a
// plain single-thread loop moving the same 1,000 positions in a C++ array by
// the same rule. Prints ns per particle and the ratio of the two (goal: at
// most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "bench/BenchMain.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Effects/ParticleEffects.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "testing/GameProgramEngine.h"

namespace
{
    namespace VE = VezozEngine;
    constexpr int kParticles = 1000;
    // Only the plain loop multiplies by this step; MoveParticles is called without one.
    constexpr float kFrame = 1.0f / 60.0f;

    // Holds both sides of the comparison, built from the same start positions and speed factors.
    // The constructor's order matters: runtime, particle system, particles, attractor, and the
    // plain arrays last, because the factors are read from the attractor.
    struct World
    {
        mrt::Ref<TallowinCommonCore::ParticleAttractor> attractor;
        std::vector<float> plain;
        std::vector<float> factors;

        World()
        {
            StartProgramEngine(GameProgram::EngineOptionsThrough(TallowinCommonCore::kCommonFrameworkAssembly));
            TallowinCommonCore::Logger::DisableAllCategories();
            // A manager already in the slot is kept. A new one is put in its slot and given its
            // assembly names before AwakeAfterLoad runs.
            if (GetMonoManagerPtr() == nullptr)
            {
                MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
                SetManagerInSlot(kMonoManagerSlot, manager);
                for (const GameProgram::Assembly& row : GameProgram::AssembliesThrough(TallowinCommonCore::kCommonFrameworkAssembly))
                    manager->GetAssemblyNames().push_back(core::string(row.fileName));
                manager->AwakeAfterLoad(0);
            }
            mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str("Attracted"));
            mrt::Ref<VE::ParticleSystem> system = go->AddComponent<VE::ParticleSystem>();
            // The cached pointer is taken as ::Object first and then cast down, so the second cast
            // can apply a base-class offset. Neither cast checks the type at run time.
            auto& native = *static_cast<::ParticleSystem*>(static_cast<::Object*>(system->GetCachedPtr()));
            native.GetModules().shape.enabled = false;
            native.GetModules().emission.enabled = false;
            native.GetModules().initial.maxNumParticles = kParticles;
            native.StopEmitting(false);
            // Particles far enough that none arrives while measured.
            for (int i = 0; i < kParticles; ++i)
                system->Emit(VE::Vector3(1000.0f + float(i), 500.0f, -300.0f), VE::Vector3(), 1.0f, 1e9f, VE::Color32(255, 255, 255, 255));
            // Added after the Emit loop, so the particles exist by the time CaptureParticles is
            // called.
            attractor = go->AddComponent<TallowinCommonCore::ParticleAttractor>();
            attractor->initDelay = 1e9f;
            attractor->CaptureParticles();
            attractor->set_IsAttracting(true);

            // Three floats per particle, so particle i starts at 3 * i. The positions repeat those
            // passed to Emit and have to change together with them.
            plain.resize(3 * kParticles);
            factors.resize(kParticles);
            for (int i = 0; i < kParticles; ++i)
            {
                plain[3 * i] = 1000.0f + float(i);
                plain[3 * i + 1] = 500.0f;
                plain[3 * i + 2] = -300.0f;
                // Read after CaptureParticles and copied, so the plain loop scales each particle
                // by the attractor's own factor without touching managed memory while it is timed.
                factors[i] = (*attractor->get_SpeedFactors())[i];
            }
        }
    };

    World& TheWorld()
    {
        static World world;
        return world;
    }

    void BM_AttractorFrame1000(benchmark::State& state)
    {
        World& world = TheWorld();
        for (auto _ : state)
        {
            // Nothing puts the particles back between iterations; each call carries on from the
            // state the previous one left.
            world.attractor->MoveParticles();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }

    // The same rule on a plain array: distance, step factor, clamped lerp.
    void BM_PlainMove1000(benchmark::State& state)
    {
        World& world = TheWorld();
        float* p = world.plain.data();
        const float* factors = world.factors.data();
        // A literal, not a value read from the attractor, unlike the factors.
        const float speed = 2.5f;
        for (auto _ : state)
        {
            for (int i = 0; i < kParticles; ++i)
            {
                float* q = p + 3 * i;
                // The target is the origin, so the vector to it is the negated position.
                const float dx = -q[0], dy = -q[1], dz = -q[2];
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Within 0.1 of the target the factor is 1, which also avoids a division by zero.
                // Particle 0 starts at (1000, 500, -300), so d is about 1157.6; with a speed
                // factor of 1 this gives about 0.022, which the clamp raises to 0.1.
                float f = d > 0.1f ? 10.0f / d * (factors[i] * speed) : 1.0f;
                f = std::clamp(f, 0.1f, 100.0f);
                // The upper limit stops a particle at the target instead of beyond it: f = 100
                // would give 1.67. With f = 0.1, t is 1/600, and x goes from 1000 to about 998.33.
                const float t = std::clamp(f * kFrame, 0.0f, 1.0f);
                q[0] += dx * t;
                q[1] += dy * t;
                q[2] += dz * t;
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }

    BENCHMARK(BM_AttractorFrame1000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainMove1000)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Builds the world before a benchmark starts, so engine start-up and the emitting stay out of
    // the benchmark functions.
    TheWorld();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_AttractorFrame1000");
        const double plain = reporter.Seconds("BM_PlainMove1000");
        // Both times must be above zero for this line to print. One iteration moves all the
        // particles, so 5 microseconds come out as 5 ns per particle.
        if (ours > 0 && plain > 0)
            std::printf("attractor frame: %.1f ns per particle, plain loop: %.1f ns per particle\n", ours * 1e9 / kParticles,
                        plain * 1e9 / kParticles);
        reporter.PrintRatio("BM_AttractorFrame1000", "BM_PlainMove1000", "(1,000 particles: get, move, set; goal at most 3)");
    });
}
