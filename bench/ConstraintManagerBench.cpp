// A frame of the constraint manager: 1,000 position constraints, each on its
// own game object with two weighted sources, ordered, gathered, evaluated in
// the batch job and written back. Against a plain loop that computes the same
// weighted sums over arrays of positions and stores them. Both report the
// time per constraint; the ratio is the manager over the plain loop.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Animation/constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kConstraints = 1000;
constexpr int kSources = 16;

void BM_ConstraintManagerUpdate(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    std::vector<Transform*> sources;
    for (int i = 0; i < kSources; ++i)
    {
        GameObject* go = CreateGameObject("Source", true, 0, "Transform", nullptr);
        objects.push_back(go);
        sources.push_back(go->QueryComponent<Transform>());
        sources.back()->SetLocalPositionNotify(Vector3f((float)i, (float)(i % 3), (float)-i));
    }
    for (int i = 0; i < kConstraints; ++i)
    {
        GameObject* go = CreateGameObject("Constrained", true, 0, "Transform", nullptr);
        objects.push_back(go);
        PositionConstraint* p =
            static_cast<PositionConstraint*>(CreateAndAttachComponent(*go, PositionConstraint::GetTypeStatic()));
        p->AddSource(sources[(size_t)(i % kSources)], 1.0f);
        p->AddSource(sources[(size_t)((i * 7 + 3) % kSources)], 3.0f);
    }
    ConstraintManager& manager = *GetConstraintManagerPtr();
    int frame = 0;
    for (auto _ : state)
    {
        // The sources move each frame, so every constraint writes.
        sources[0]->SetLocalPositionNotify(Vector3f((float)(frame++ & 1), 0, 0));
        manager.Update();
    }
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

void BM_PlainWeightedSums(benchmark::State& state)
{
    std::vector<Vector3f> sourcePositions;
    for (int i = 0; i < kSources; ++i)
        sourcePositions.push_back(Vector3f((float)i, (float)(i % 3), (float)-i));
    std::vector<int> first(kConstraints), second(kConstraints);
    std::vector<float> w0(kConstraints, 1.0f), w1(kConstraints, 3.0f);
    for (int i = 0; i < kConstraints; ++i)
    {
        first[(size_t)i] = i % kSources;
        second[(size_t)i] = (i * 7 + 3) % kSources;
    }
    std::vector<Vector3f> results(kConstraints);
    int frame = 0;
    for (auto _ : state)
    {
        sourcePositions[0] = Vector3f((float)(frame++ & 1), 0, 0);
        for (size_t i = 0; i < (size_t)kConstraints; ++i)
        {
            const float sum = w0[i] + w1[i];
            results[i] = sourcePositions[(size_t)first[i]] * (w0[i] / sum) + sourcePositions[(size_t)second[i]] * (w1[i] / sum);
        }
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_ConstraintManagerUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainWeightedSums)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_ConstraintManagerUpdate", "BM_PlainWeightedSums"})
        {
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.1f ns per constraint\n", name, seconds * 1e9 / kConstraints);
        }
        std::printf("job system workers: %d\n", GetJobQueue() != nullptr ? JobQueue::GetWorkerThreadCount() : 0);
        reporter.PrintRatio("BM_ConstraintManagerUpdate", "BM_PlainWeightedSums",
                            " (1000 position constraints of two sources)");
    });
}
