// One frame of 200 particle systems of 1,000 particles each (default
// modules: gravity, ageing, integration) through the frame's begin and end
// on the job queue, against a plain single-thread loop over the same
// particles doing the same ageing, gravity and integration. Prints the time
// per particle and the ratio; the goal is at most 0.4 with 4 workers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kSystems = 200;
constexpr int kParticles = 1000;
constexpr float kFrame = 1.0f / 60.0f;

ParticleSystemTime s_Time;

struct Scene
{
    std::vector<ParticleSystem*> systems;

    Scene()
    {
        s_Time.deltaTime = s_Time.unscaledDeltaTime = kFrame;
        SetParticleSystemTimeOverride(&s_Time);
        for (int i = 0; i < kSystems; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", nullptr);
            ParticleSystem* system =
                static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
            ParticleSystemModules& m = system->GetModules();
            m.initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
            // Long-lived particles, all emitted at once: the count stays.
            m.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 100000.0f);
            m.initial.maxNumParticles = kParticles;
            m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
            m.emission.data.burstCount = 1;
            m.emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, float(kParticles));
            system->Play();
            systems.push_back(system);
        }
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
};

Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

void BM_ParticleFrameOnJobs(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    size_t count = 0;
    for (ParticleSystem* system : scene.systems)
        count += system->GetParticleCount();
    if (count != size_t(kSystems) * kParticles)
        state.SkipWithError("the particle count moved");
}
BENCHMARK(BM_ParticleFrameOnJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same work written plainly: per particle, age, gravity, move.
void BM_ParticleFramePlainLoop(benchmark::State& state)
{
    struct Plain
    {
        std::vector<float> px, py, pz, vx, vy, vz, age, inv;
    };
    std::vector<Plain> systems(kSystems);
    for (Plain& p : systems)
        for (std::vector<float>* c : {&p.px, &p.py, &p.pz, &p.vx, &p.vy, &p.vz, &p.age, &p.inv})
            c->assign(kParticles, c == &p.inv ? 0.00001f : (c == &p.vz ? 5.0f : 0.0f));
    const float g = -9.81f;
    for (auto _ : state)
    {
        for (Plain& p : systems)
        {
            size_t n = p.px.size();
            for (size_t i = 0; i < n; ++i)
            {
                p.vy[i] += g * kFrame;
                p.age[i] = std::min(p.age[i] + kFrame * 100.0f * p.inv[i], 100.0000076f);
                p.px[i] += p.vx[i] * kFrame;
                p.py[i] += p.vy[i] * kFrame;
                p.pz[i] += p.vz[i] * kFrame;
            }
            for (size_t i = n; i-- > 0;)
                if (p.age[i] > 100.0f)
                {
                    --n;
                    for (std::vector<float>* c : {&p.px, &p.py, &p.pz, &p.vx, &p.vy, &p.vz, &p.age, &p.inv})
                        (*c)[i] = (*c)[n];
                }
            benchmark::DoNotOptimize(p.px.data());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticleFramePlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    // The goal names four workers.
    LimitProcessorsForJobWorkers(4);
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double particles = double(kSystems) * kParticles;
        std::printf("workers: %d\n", JobQueue::GetWorkerThreadCount());
        for (const char* name : {"BM_ParticleFrameOnJobs", "BM_ParticleFramePlainLoop"})
            if (reporter.Seconds(name) > 0)
                std::printf("%s: %.2f ns per particle\n", name, reporter.Seconds(name) * 1e9 / particles);
        reporter.PrintRatio("BM_ParticleFrameOnJobs", "BM_ParticleFramePlainLoop",
                            "(200 systems of 1,000 particles; goal at most 0.4 with 4 workers)");
    });
}
