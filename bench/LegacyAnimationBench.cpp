// One legacy animation update of 500 Animation components, each cross-fading
// between two looping clips that move 8 child transforms, against a plain
// loop that evaluates the same curves and lerps them at the same weights
// into an array. Both report the time of one update of all 500; the ratio
// is ours over the loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kComponents = 500;
constexpr int kBones = 8;

// Five keys at 0, 0.5, 1, 1.5 and 2 seconds make a two-second curve. The phase shifts x and y
// only, so curves for different bones and clips give different positions.
AnimationCurveVector3 Swing(float phase)
{
    AnimationCurveVector3 curve;
    for (int k = 0; k <= 4; ++k)
    {
        const float t = 0.5f * (float)k;
        KeyframeVector3 key(t, Vector3f(phase + t, phase - t, 0.5f * t));
        // The tangents equal the slopes of the three straight lines, so the curve stays linear
        // between keys: phase 3 at t = 0.75 gives (3.75, 2.25, 0.375).
        key.inSlope = key.outSlope = Vector3f(1, -1, 0.5f);
        curve.GetArray().push_back(key);
    }
    return curve;
}

// Owns the clips and objects for one benchmark run and undoes its changes in the destructor.
struct LegacyScene
{
    AnimationClip* clips[2] = {};
    std::vector<GameObject*> objects;
    std::vector<Animation*> animations;
    TimeManager* time = nullptr;
    bool ownsTime = false;
    double now = 0;

    LegacyScene()
    {
        time = GetTimeManagerPtr();
        // A time manager that already exists is borrowed; only one created here is destroyed at
        // the end.
        ownsTime = time == nullptr;
        if (ownsTime)
            time = CreateTimeManager();
        time->SetFrameTime(now);
        for (int c = 0; c < 2; ++c)
        {
            clips[c] = CreateObjectOfType<AnimationClip>(kMemAnimation);
            clips[c]->SetName(c == 0 ? "Walk" : "Run");
            clips[c]->SetLegacy(true);
            clips[c]->SetWrapMode(kLegacyWrapLoop);
            // The curve paths B0 to B7 must match the names of the child objects made below, or
            // the curves would have no transform to move. Walk uses phases 0 to 7 and Run 10 to
            // 17.
            for (int b = 0; b < kBones; ++b)
                clips[c]->AddPositionCurve(Swing((float)(b + 10 * c)), core::string(("B" + std::to_string(b)).c_str()));
            clips[c]->NotifyClipChanged(true);
        }
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject* go = CreateGameObject("Walker", true, 0, "Transform", "Animation", nullptr);
            objects.push_back(go);
            for (int b = 0; b < kBones; ++b)
            {
                GameObject* bone = CreateGameObject(("B" + std::to_string(b)).c_str(), true, 0, "Transform", nullptr);
                bone->QueryTransform()->SetParent(go->QueryTransform());
            }
            Animation* animation = go->QueryComponent<Animation>();
            animation->AddClip(clips[0], "Walk");
            animation->AddClip(clips[1], "Run");
            animation->Play("Walk", 0);
            // A fade long enough to stay half way for the whole run.
            animation->CrossFade(*animation->GetState("Run"), 0, true, 1e6f);
            animations.push_back(animation);
        }
    }
    ~LegacyScene()
    {
        // The objects go before the clips, because their Animation components still refer to them.
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
        time->SetFrameTime(0);
        if (ownsTime)
            DestroyTimeManager();
    }
};

void BM_LegacyAnimationUpdate(benchmark::State& state)
{
    LegacyScene scene;
    LegacyAnimationManager* manager = GetLegacyAnimationManager();
    for (auto _ : state)
    {
        // The clock has to move before the update, so that the manager sees a new time each
        // iteration, one sixtieth of a second on.
        scene.now += 1.0 / 60.0;
        scene.time->SetFrameTime(scene.now);
        manager->Update();
        benchmark::ClobberMemory();
    }
}

void BM_PlainCurveLerp(benchmark::State& state)
{
    std::vector<AnimationCurveVector3> curves[2];
    // Uses the same phases as the clips in LegacyScene; the two must be changed together.
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < kBones; ++b)
            curves[c].push_back(Swing((float)(b + 10 * c)));
    std::vector<Vector3f> out((size_t)kComponents * kBones);
    double now = 0;
    for (auto _ : state)
    {
        now += 1.0 / 60.0;
        // Wraps at the two-second length of the curves, as the looping clips do: a clock of 2.5
        // reads the curves at 0.5.
        const float t = (float)std::fmod(now, 2.0);
        const float w = 0.5f;
        // The curves are evaluated again for every component although the results are equal,
        // because the work per component is what is being compared.
        for (int i = 0; i < kComponents; ++i)
            for (int b = 0; b < kBones; ++b)
            {
                const Vector3f a = curves[0][b].Evaluate(t);
                const Vector3f r = curves[1][b].Evaluate(t);
                // Bone 0 at t = 0.5 blends (0.5, -0.5, 0.25) with (10.5, 9.5, 0.25) to (5.5, 4.5,
                // 0.25). Component 2, bone 3 lands in slot 2 * 8 + 3 = 19.
                out[(size_t)i * kBones + b] = a + (r - a) * w;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_LegacyAnimationUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCurveLerp)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_LegacyAnimationUpdate", "BM_PlainCurveLerp",
                            "(500 components cross-fading two clips over 8 transforms, against a plain "
                            "evaluate-and-lerp loop)");
    });
}
