// One frame of 200 particle systems of 1,000 particles each (default
// modules: gravity, ageing, integration) through the frame's begin and end
// on the job queue, against a plain single-thread loop over the same
// particles doing the same ageing, gravity and integration. Prints the time
// per particle and the ratio; the goal is at most 0.4 with 4 workers.
//
// Beside them its floor: what the frame cannot do with less, one job a
// system through the job queue (the batch dispatcher kicking at most 100 at a
// time, as the frame's dispatcher does), a sync on every fence, and in each
// job a minimal SSE2 kernel (ageing with its cap, gravity, integration and
// the death check) over the system's channels, with no preparation. Its
// ratio to the plain loop, and the engine's to it, are printed too.
//
// Each frame of both is timed on its own and the headline compares their
// median frames: on a shared machine a frame on the workers now and then
// waits for a processor another program holds, and those frames, not the
// work, would set the mean. The means are printed beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <emmintrin.h>

#include "Runtime/Jobs/JobBatchDispatcher.h"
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

// The frames of each benchmark's last run (the one reported), in seconds.
std::map<std::string, std::vector<double>> s_Frames;

// Times one frame of the loop's body as the benchmark's iteration time and
// keeps it among the run's frames.
class FrameTimer
{
public:
    FrameTimer(benchmark::State& state, const char* name) : m_State(state), m_Frames(s_Frames[name])
    {
        m_Frames.clear();
        m_Frames.reserve(size_t(state.max_iterations));
    }
    void Start() { m_Start = std::chrono::steady_clock::now(); }
    void Stop()
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
        m_State.SetIterationTime(seconds);
        m_Frames.push_back(seconds);
    }

private:
    benchmark::State& m_State;
    std::vector<double>& m_Frames;
    std::chrono::steady_clock::time_point m_Start;
};

// The median frame of a benchmark's last run; negative when it did not run.
double MedianFrame(const char* name)
{
    auto it = s_Frames.find(name);
    if (it == s_Frames.end() || it->second.empty())
        return -1;
    std::vector<double> frames = it->second;
    const size_t middle = frames.size() / 2;
    std::nth_element(frames.begin(), frames.begin() + std::ptrdiff_t(middle), frames.end());
    return frames[middle];
}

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
    FrameTimer timer(state, "BM_ParticleFrameOnJobs");
    for (auto _ : state)
    {
        timer.Start();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        timer.Stop();
    }
    size_t count = 0;
    for (ParticleSystem* system : scene.systems)
        count += system->GetParticleCount();
    if (count != size_t(kSystems) * kParticles)
        state.SkipWithError("the particle count moved");
}
BENCHMARK(BM_ParticleFrameOnJobs)->Unit(benchmark::kMicrosecond)->UseManualTime();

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
    FrameTimer timer(state, "BM_ParticleFramePlainLoop");
    for (auto _ : state)
    {
        timer.Start();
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
        timer.Stop();
    }
}
BENCHMARK(BM_ParticleFramePlainLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A system of the floor: its channels, as the storage keeps them.
struct FloorSystem
{
    std::vector<float> px, py, pz, vx, vy, vz, age, inv;
    size_t count = 0;
};

// Four particles at a time: ageing with its cap, gravity, the move; a
// particle past its life leaves through the last one, as in the plain loop.
void FloorKernel(void* userData)
{
    FloorSystem& p = *static_cast<FloorSystem*>(userData);
    const __m128 dt = _mm_set1_ps(kFrame), ageStep = _mm_set1_ps(kFrame * 100.0f), cap = _mm_set1_ps(100.0000076f),
                 limit = _mm_set1_ps(100.0f), gdt = _mm_set1_ps(-9.81f * kFrame);
    __m128 dead = _mm_setzero_ps();
    const size_t n = p.count;
    for (size_t i = 0; i + 4 <= n; i += 4)
    {
        const __m128 vy = _mm_add_ps(_mm_loadu_ps(&p.vy[i]), gdt);
        _mm_storeu_ps(&p.vy[i], vy);
        const __m128 age = _mm_min_ps(_mm_add_ps(_mm_loadu_ps(&p.age[i]), _mm_mul_ps(ageStep, _mm_loadu_ps(&p.inv[i]))), cap);
        _mm_storeu_ps(&p.age[i], age);
        dead = _mm_or_ps(dead, _mm_cmpgt_ps(age, limit));
        _mm_storeu_ps(&p.px[i], _mm_add_ps(_mm_loadu_ps(&p.px[i]), _mm_mul_ps(_mm_loadu_ps(&p.vx[i]), dt)));
        _mm_storeu_ps(&p.py[i], _mm_add_ps(_mm_loadu_ps(&p.py[i]), _mm_mul_ps(vy, dt)));
        _mm_storeu_ps(&p.pz[i], _mm_add_ps(_mm_loadu_ps(&p.pz[i]), _mm_mul_ps(_mm_loadu_ps(&p.vz[i]), dt)));
    }
    if (_mm_movemask_ps(dead) == 0)
        return;
    size_t left = n;
    for (size_t i = n; i-- > 0;)
        if (p.age[i] > 100.0f)
        {
            --left;
            for (std::vector<float>* c : {&p.px, &p.py, &p.pz, &p.vx, &p.vy, &p.vz, &p.age, &p.inv})
                (*c)[i] = (*c)[left];
        }
    p.count = left;
}

void BM_ParticleFrameFloor(benchmark::State& state)
{
    std::vector<FloorSystem> systems(kSystems);
    for (FloorSystem& p : systems)
    {
        for (std::vector<float>* c : {&p.px, &p.py, &p.pz, &p.vx, &p.vy, &p.vz, &p.age, &p.inv})
            c->assign(kParticles, c == &p.inv ? 0.00001f : (c == &p.vz ? 5.0f : 0.0f));
        p.count = kParticles;
    }
    std::vector<JobFence> fences(kSystems);
    FrameTimer timer(state, "BM_ParticleFrameFloor");
    for (auto _ : state)
    {
        timer.Start();
        {
            JobBatchDispatcher dispatcher(0, 100);
            for (int i = 0; i < kSystems; ++i)
                dispatcher.ScheduleJobDepends(fences[size_t(i)], &FloorKernel, &systems[size_t(i)], JobFence());
            dispatcher.KickJobs();
        }
        for (JobFence& fence : fences)
            SyncFence(fence);
        timer.Stop();
    }
    for (const FloorSystem& p : systems)
        if (p.count != size_t(kParticles))
            state.SkipWithError("the floor's particle count moved");
}
BENCHMARK(BM_ParticleFrameFloor)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

int main(int argc, char** argv)
{
    // The goal names four workers.
    LimitProcessorsForJobWorkers(4);
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        const double particles = double(kSystems) * kParticles;
        std::printf("workers: %d\n", JobQueue::GetWorkerThreadCount());
        for (const char* name : {"BM_ParticleFrameOnJobs", "BM_ParticleFramePlainLoop", "BM_ParticleFrameFloor"})
            if (MedianFrame(name) > 0)
                std::printf("%s: %.2f ns per particle in the median frame (%.2f in the mean)\n", name,
                            MedianFrame(name) * 1e9 / particles, reporter.Seconds(name) * 1e9 / particles);
        const double ours = MedianFrame("BM_ParticleFrameOnJobs");
        const double reference = MedianFrame("BM_ParticleFramePlainLoop");
        if (ours > 0 && reference > 0)
            std::printf("BM_ParticleFrameOnJobs / BM_ParticleFramePlainLoop median frame ratio: %.3f (200 systems of 1,000 "
                        "particles; goal at most 0.4 with 4 workers)\n",
                        ours / reference);
        reporter.PrintRatio("BM_ParticleFrameOnJobs", "BM_ParticleFramePlainLoop", "(the means of the frames)");
        const double floor = MedianFrame("BM_ParticleFrameFloor");
        if (floor > 0 && reference > 0 && ours > 0)
            std::printf("floor (one job a system, 100 a kick, a minimal SSE2 kernel) / plain loop median frame ratio: %.3f; "
                        "the engine is %.2fx its floor (goal: within 1.25x)\n",
                        floor / reference, ours / floor);
    });
}
