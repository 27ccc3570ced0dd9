// One frame of a parent system whose 10,000 particles all die, each death
// spawning one particle into a death-triggered child, against a plain
// single-thread loop appending the same 10,000 world positions to a child's
// position array. Prints the time per spawned particle and the ratio; the
// goal is at most 4.
//
// Beside them the frame's floor: the parent's ageing and move pass, then one
// death at a time in the kill order (from the last particle, the last moved
// into the freed slot, every parent channel copied), each spawn written
// straight into its final slot in the child's channels: the look rotation
// along the parent's motion, its z axis made a unit again as the start
// direction, the start velocity along it, the child's five steps of its
// four random streams for the start values (the first stream's the seed,
// the others' state the next spawn's), the rotation's sign from the seed,
// the child's constant start values (lifetime, size, rotation, speed, one
// colour, as the benchmark's child has them), the inverse lifetime, the
// first step's age and move. Its ratio to the plain loop and the engine's
// to it are printed too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The channels of the floor's parent and child, as the storage keeps them.
enum FloorChannel
{
    kFloorPositionX, kFloorPositionY, kFloorPositionZ,
    kFloorVelocityX, kFloorVelocityY, kFloorVelocityZ,
    kFloorAnimatedX, kFloorAnimatedY, kFloorAnimatedZ,
    kFloorRotation, kFloorRotationSpeed, kFloorStartSize, kFloorAge, kFloorInvLifetime,
    kFloorChannels
};

struct FloorStorage
{
    std::vector<float> channel[kFloorChannels];
    std::vector<std::uint32_t> color, seed;
    size_t count = 0;

    void Resize(size_t n)
    {
        for (std::vector<float>& c : channel)
            c.resize(n);
        color.resize(n);
        seed.resize(n);
    }
};

void FloorFrame(FloorStorage& parent, FloorStorage& child, SimdRandomState& random)
{
    float* pc[kFloorChannels];
    float* cc[kFloorChannels];
    for (int c = 0; c < kFloorChannels; ++c)
    {
        pc[c] = parent.channel[c].data();
        cc[c] = child.channel[c].data();
    }
    // The ageing and move pass.
    for (size_t i = 0; i < parent.count; ++i)
    {
        pc[kFloorAge][i] = std::min(pc[kFloorAge][i] + kFrame * 100.0f * pc[kFloorInvLifetime][i], 100.0000076f);
        for (int a = 0; a < 3; ++a)
            pc[kFloorPositionX + a][i] += (pc[kFloorVelocityX + a][i] + pc[kFloorAnimatedX + a][i]) * kFrame;
    }
    // The kill loop, each death spawning into the child's next slot.
    size_t k = child.count;
    for (size_t i = parent.count; i-- > 0;)
    {
        if (!(pc[kFloorAge][i] > 100.0f))
            continue;
        // Looking along the parent's motion, the child's up (its y, its
        // forward z) kept as far as the motion allows, checked to be a
        // rotation; else looking along z.
        const float vx = pc[kFloorVelocityX][i], vy = pc[kFloorVelocityY][i], vz = pc[kFloorVelocityZ][i];
        const float length = std::sqrt(vx * vx + vy * vy + vz * vz);
        const bool moving = length > 0.00001f;
        const float fx = vx / length, fy = vy / length, fz = vz / length;
        const float along = std::fabs(fz), upY = along, upZ = 1.0f - along;
        float rx = upY * fz - upZ * fy, ry = upZ * fx, rz = -upY * fx;
        const float side = std::sqrt(rx * rx + ry * ry + rz * rz);
        rx /= side;
        ry /= side;
        rz /= side;
        const float lx = fy * rz - fz * ry, ly = fz * rx - fx * rz, lz = fx * ry - fy * rx;
        const bool looks = moving && side >= 1e-5f && !(std::fabs(lx * lx + ly * ly + lz * lz - 1.0f) > 1e-6f);
        // The start direction: the look's z axis made a unit again.
        const float zx = looks ? fx : 0.0f, zy = looks ? fy : 0.0f, zz = looks ? fz : 1.0f;
        const float zLength = std::sqrt(zx * zx + zy * zy + zz * zz);
        const float dx = zx / zLength, dy = zy / zLength, dz = zz / zLength;
        const float speed = 5.0f;
        std::uint32_t draw[4];
        StepSimdRandom(random, draw);
        const std::uint32_t seed = draw[0];
        for (int step = 0; step < 4; ++step)
            StepSimdRandom(random, draw);
        const float sign = GenerateRandom01(seed + kRotationDirectionSalt) > 0.0f ? 1.0f : -1.0f;
        const float lifetime = 5.0f;
        cc[kFloorPositionX][k] = pc[kFloorPositionX][i];
        cc[kFloorPositionY][k] = pc[kFloorPositionY][i];
        cc[kFloorPositionZ][k] = pc[kFloorPositionZ][i];
        cc[kFloorVelocityX][k] = dx * speed;
        cc[kFloorVelocityY][k] = dy * speed;
        cc[kFloorVelocityZ][k] = dz * speed;
        cc[kFloorAnimatedX][k] = cc[kFloorAnimatedY][k] = cc[kFloorAnimatedZ][k] = 0.0f;
        cc[kFloorRotation][k] = sign * 0.0f;
        cc[kFloorRotationSpeed][k] = 0.0f;
        cc[kFloorStartSize][k] = 1.0f;
        cc[kFloorInvLifetime][k] = 1.0f / lifetime;
        cc[kFloorAge][k] = kFrame * 100.0f * cc[kFloorInvLifetime][k];
        for (int a = 0; a < 3; ++a)
            cc[kFloorPositionX + a][k] += cc[kFloorVelocityX + a][k] * kFrame;
        child.color[k] = 0xFFFFFFFFu;
        child.seed[k] = seed;
        ++k;
        // The last parent particle into the freed slot.
        const size_t last = --parent.count;
        for (int c = 0; c < kFloorChannels; ++c)
            pc[c][i] = pc[c][last];
        parent.color[i] = parent.color[last];
        parent.seed[i] = parent.seed[last];
    }
    child.count = k;
}

void BM_DeathSubEmitterFloor(benchmark::State& state)
{
    Scene& scene = GetScene();
    FloorStorage parent, child;
    parent.Resize(size_t(kDeaths));
    child.Resize(size_t(kDeaths));
    SimdRandomState random;
    for (int w = 0; w < 16; ++w)
        random.words[w] = 2463534242u + std::uint32_t(w) * 2654435761u;
    for (auto _ : state)
    {
        state.PauseTiming();
        parent.count = size_t(kDeaths);
        child.count = 0;
        for (size_t i = 0; i < size_t(kDeaths); ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                parent.channel[kFloorPositionX + a][i] = scene.positions[a][i];
                parent.channel[kFloorVelocityX + a][i] = a == 1 ? 1.0f : 0.0f;
                parent.channel[kFloorAnimatedX + a][i] = 0.0f;
            }
            parent.channel[kFloorAge][i] = 99.9f;
            parent.channel[kFloorInvLifetime][i] = 1.0f;
        }
        state.ResumeTiming();
        FloorFrame(parent, child, random);
        benchmark::DoNotOptimize(child.channel[0].data());
        benchmark::ClobberMemory();
    }
    if (child.count != size_t(kDeaths) || parent.count != 0)
        state.SkipWithError("not every death of the floor spawned one particle");
}
BENCHMARK(BM_DeathSubEmitterFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_DeathSubEmitterFrame", "BM_AppendPositionsPlainLoop", "BM_DeathSubEmitterFloor"})
            if (reporter.Seconds(name) > 0)
                std::printf("%s: %.2f ns per spawned particle\n", name, reporter.Seconds(name) * 1e9 / double(kDeaths));
        reporter.PrintRatio("BM_DeathSubEmitterFrame", "BM_AppendPositionsPlainLoop",
                            "(10,000 parent deaths into a death child; goal at most 4)");
        const double engine = reporter.Seconds("BM_DeathSubEmitterFrame"), floor = reporter.Seconds("BM_DeathSubEmitterFloor"),
                     reference = reporter.Seconds("BM_AppendPositionsPlainLoop");
        if (engine > 0 && floor > 0 && reference > 0)
            std::printf("floor (one death at a time in the kill order into final slots) / plain loop time ratio: %.3f; the engine is "
                        "%.2fx its floor (goal: within 1.25x)\n",
                        floor / reference, engine / floor);
    });
}
