// One frame of 200 animators, each playing a two-layer controller (the
// second layer synchronized to the first) whose entry state is a 1D blend
// tree over two clips that hold 16 transforms below the animator at two
// poses, its parameter half way between the thresholds: the director's
// stage 3 (the controllers' step), pass begin and pass end (the passes as
// jobs on 2 worker threads, the writes one job per hierarchy). Against a
// plain loop that samples the same two clips of every animator, lerps them
// by the same weight and stores the results into the same transforms. Both
// report the time per frame; the ratio is the animators over the plain
// loop.

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cmath>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorPropertyBinding.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

RUNTIME_TYPE_RECORD(animator_test_support::CodeController, &RuntimeAnimatorController::s_TypeRecord,
                    "CodeController", "", 932126, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
using namespace animator_test_support;

constexpr int kAnimators = 200;
constexpr int kBones = 16;

AnimationCurveVector3 Still(Vector3f at)
{
    AnimationCurveVector3 curve;
    curve.GetArray().push_back(KeyframeVector3(0, at));
    curve.GetArray().push_back(KeyframeVector3(1, at));
    return curve;
}

// The controller, its two clips and the animators, made once.
struct Scene
{
    TwoStateConstant built;
    // The entry state's tree: a 1D node over the two clips, thresholds 0
    // and 3, on the float parameter (1.5 by default).
    BlendTreeNodeConstant blendNodes[3];
    OffsetPtr<BlendTreeNodeConstant> blendSlots[3];
    Blend1dDataConstant blend1d;
    float thresholds[2] = {0, 3};
    uint32_t children[2] = {1, 2};
    CodeController* controller = nullptr;
    AnimationClip* clips[2] = {};
    std::vector<GameObject*> roots;
    std::vector<Animator*> animators;
    std::vector<Transform*> bones;

    Scene()
    {
        blend1d.m_ChildThresholdArray.Assign(thresholds, 2);
        blendNodes[0].m_BlendType = kBlendTreeSimple1D;
        blendNodes[0].m_BlendEventID = kSpeed;
        blendNodes[0].m_ChildIndices.Assign(children, 2);
        blendNodes[0].m_Blend1dData.Set(&blend1d);
        blendNodes[1].m_ClipID = 0;
        blendNodes[2].m_ClipID = 1;
        for (int n = 0; n < 3; ++n)
            blendSlots[n].Set(&blendNodes[n]);
        built.trees[0].m_NodeArray.Assign(blendSlots, 3);
        controller = CreateObjectOfType<CodeController>(kMemAnimation);
        controller->constant = &built.constant;
        for (int c = 0; c < 2; ++c)
        {
            clips[c] = CreateObjectOfType<AnimationClip>(kMemAnimation);
            for (int b = 0; b < kBones; ++b)
                clips[c]->AddPositionCurve(Still(Vector3f((float)b, (float)(4 * c), 0)), ("Bone" + std::to_string(b)).c_str());
            controller->clips.push_back(AnimationClipPPtr(clips[c]->GetInstanceID()));
        }
        for (int a = 0; a < kAnimators; ++a)
        {
            GameObject* root = CreateGameObject("Dancer", true, 0, "Transform", "Animator", nullptr);
            for (int b = 0; b < kBones; ++b)
            {
                GameObject* bone = CreateGameObject(("Bone" + std::to_string(b)).c_str(), true, 0, "Transform", nullptr);
                bone->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
                bones.push_back(bone->QueryComponent<Transform>());
            }
            Animator* animator = root->QueryComponent<Animator>();
            animator->SetRuntimeAnimatorController(controller);
            roots.push_back(root);
            animators.push_back(animator);
        }
        Frame(0.02f);
        Frame(0.02f);
    }
    static void Frame(float deltaTime)
    {
        DirectorManager& director = GetDirectorManager();
        director.ProcessGraphCommands();
        director.SampleTime(deltaTime, deltaTime, 1);
        director.PrepareStage(3);
        director.ProcessStage(3);
        director.PrepareStage(4);
        director.ProcessStage(4);
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_AnimatorFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        Scene::Frame(0.016f);
    // Half of each clip's place: the tree blends, the plain loop measures the same.
    if (std::fabs(scene.bones[3]->GetLocalPosition().y - 2.0f) > 1e-4f)
        state.SkipWithError("the blend tree did not blend the two clips");
    benchmark::DoNotOptimize(scene.bones[0]->GetLocalPosition());
}

void BM_PlainSampleAndLerp(benchmark::State& state)
{
    Scene& scene = GetScene();
    rivorid::memory::HeapAllocator allocator(kMemAnimation);
    const Clip* curves[2] = {};
    StreamedClipCache* caches[2] = {};
    std::vector<float> samples[2];
    for (int c = 0; c < 2; ++c)
    {
        curves[c] = scene.clips[c]->GetMuscleClipIfBuilt()->m_Clip.Get();
        caches[c] = CreateStreamedClipCache(*curves[c], allocator);
        samples[c].resize(GetClipSampleCount(*curves[c]) + kBones * 3);
    }
    const float weight = 0.5f;
    for (auto _ : state)
    {
        for (int a = 0; a < kAnimators; ++a)
        {
            for (int c = 0; c < 2; ++c)
                SampleClip(*curves[c], 0.5f, *caches[c], samples[c].data());
            for (int b = 0; b < kBones; ++b)
            {
                const float* from = samples[0].data() + b * 3;
                const float* to = samples[1].data() + b * 3;
                scene.bones[(size_t)(a * kBones + b)]->SetLocalPosition(
                    Vector3f(from[0] + (to[0] - from[0]) * weight, from[1] + (to[1] - from[1]) * weight,
                             from[2] + (to[2] - from[2]) * weight));
            }
        }
    }
    benchmark::DoNotOptimize(scene.bones[0]->GetLocalPosition());
    for (StreamedClipCache* cache : caches)
        DestroyStreamedClipCache(cache, allocator);
}

BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSampleAndLerp)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Three processors for the process: the main thread and 2 workers.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 3)
    {
        cpu_set_t three;
        CPU_ZERO(&three);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 3; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
            {
                CPU_SET(cpu, &three);
                ++taken;
            }
        sched_setaffinity(0, sizeof(three), &three);
    }
    EngineStartOptions options;
    options.registerNativeTypes.push_back(
        [] { RegisterTypeWithModule(CodeController::s_TypeRecord, "Core", ProduceHelper<CodeController>); });
    StartProgramEngine(options);
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_AnimatorFrame", "BM_PlainSampleAndLerp",
                            "(200 animators of a two-layer controller with a 1D blend tree over 16 transforms, one "
                            "frame of the step and both passes on 2 worker threads, against a plain loop sampling "
                            "and lerping the same clips into the same transforms)");
    });
}
