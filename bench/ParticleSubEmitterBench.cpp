// One frame of a parent system whose 10,000 particles all die, each death
// spawning one particle into a death-triggered child, against a plain
// single-thread loop appending the same 10,000 world positions to a child's
// position array. Prints the time per spawned particle and the ratio; the
// goal is at most 4.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kDeaths = 10000;
constexpr float kFrame = 1.0f / 60.0f;

ParticleSystemTime s_Time;

ParticleSystem& MakeBenchSystem(const char* name)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
    ParticleSystemModules& m = system->GetModules();
    m.shape.enabled = false;
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    m.initial.maxNumParticles = 2 * kDeaths;
    system->GetSettings().moveWithTransform = 1;
    return *system;
}

struct Scene
{
    ParticleSystem* parent;
    ParticleSystem* child;
    std::vector<float> positions[3];

    Scene()
    {
        s_Time.deltaTime = s_Time.unscaledDeltaTime = kFrame;
        SetParticleSystemTimeOverride(&s_Time);
        parent = &MakeBenchSystem("Parent");
        child = &MakeBenchSystem("Child");
        ParticleSystemModules& c = child->GetModules();
        c.emission.data.burstCount = 1;
        c.emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
        parent->GetModules().sub.enabled = true;
        parent->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), kSubEmitterDeath});
        parent->Play();
        child->Play();
        for (int a = 0; a < 3; ++a)
        {
            positions[a].resize(kDeaths);
            for (int i = 0; i < kDeaths; ++i)
                positions[a][size_t(i)] = float((i * (a + 3)) % 977) * 0.01f;
        }
    }

    // Every parent particle on its last step; the child empty.
    void Refill()
    {
        typedef ParticleStorage S;
        ParticleStorage& s = parent->GetParticles();
        s.Reserve(kDeaths + 32);
        s.SetSize(kDeaths);
        for (size_t i = 0; i < size_t(kDeaths); ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                s.Get(S::FloatChannel(S::kPositionX + a))[i] = positions[a][i];
                s.Get(S::FloatChannel(S::kVelocityX + a))[i] = a == 1 ? 1.0f : 0.0f;
                s.Get(S::FloatChannel(S::kAnimatedVelocityX + a))[i] = 0.0f;
            }
            s.Get(S::kAgePercent)[i] = 99.9f;
            s.Get(S::kInvStartLifetime)[i] = 1.0f;
            s.Get(S::kRandomSeed)[i] = std::uint32_t(i * 2654435761u);
        }
        child->GetParticles().SetSize(0);
    }
};

Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

void BM_DeathSubEmitterFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Refill();
        state.ResumeTiming();
        ParticleSystem::UpdateImmediate(*scene.parent, 0, 0, kFrame);
    }
    if (scene.child->GetParticleCount() != size_t(kDeaths) || scene.parent->GetParticleCount() != 0)
        state.SkipWithError("not every death spawned one particle");
}
BENCHMARK(BM_DeathSubEmitterFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same positions appended plainly.
void BM_AppendPositionsPlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<float> child[3];
    for (std::vector<float>& c : child)
        c.reserve(kDeaths);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (std::vector<float>& c : child)
            c.clear();
        state.ResumeTiming();
        for (size_t i = 0; i < size_t(kDeaths); ++i)
            for (int a = 0; a < 3; ++a)
                child[a].push_back(scene.positions[a][i]);
        benchmark::DoNotOptimize(child[0].data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AppendPositionsPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_DeathSubEmitterFrame", "BM_AppendPositionsPlainLoop"})
            if (reporter.Seconds(name) > 0)
                std::printf("%s: %.2f ns per spawned particle\n", name, reporter.Seconds(name) * 1e9 / double(kDeaths));
        reporter.PrintRatio("BM_DeathSubEmitterFrame", "BM_AppendPositionsPlainLoop",
                            "(10,000 parent deaths into a death child; goal at most 4)");
    });
}
