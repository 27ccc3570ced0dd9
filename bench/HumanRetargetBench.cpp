// A humanoid frame: 1,000 blended human poses (muscles, root, goals and a
// look-at) retargeted onto the 56-node test avatar and run through the IK
// pass with every goal and look-at weight on. Against the bare chain walk
// of the same skeleton, LocalToGlobalPose alone. Both report the time per
// pose; the ratio is the full humanoid step over the walk.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanIK.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/HumanRetarget.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/humanoid/Tests/AvatarFixture.h"
#include "bench/BenchMain.h"

namespace
{
// Poses per iteration, and the divisor that turns an iteration's time into time per pose in main.
constexpr int kPoses = 1000;

// Owns the avatar, its working poses and the 1,000 inputs. The raw pointers are built with the
// chain allocator, which is declared first so that it exists before them; nothing here frees them
// one by one.
struct RetargetBenchAvatar
{
    rivorid::memory::ChainedAllocator chain{65536, kMemAnimation};
    Human* human;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;
    std::vector<HumanPose> poses;

    RetargetBenchAvatar()
    {
        human = avatarfixture::BuildHuman(chain);
        human->hasTranslationDoF = true;
        local = NewSkeletonPose(*human->skeleton, chain);
        global = NewSkeletonPose(*human->skeleton, chain);
        scratch = NewSkeletonPose(*human->skeleton, chain);
        CopyPoseXforms(*human->referencePose, *local);
        // The global reference pose has to be ready before the loop below, which places each goal
        // relative to a node's global position.
        LocalToGlobalPose(*human->skeleton, *local, *global);
        poses.resize(kPoses);
        for (int i = 0; i < kPoses; ++i)
        {
            HumanPose& p = poses[(size_t)i];
            HumanPoseInit(p);
            // Steps through nearly one turn of the sine: pose 999 has phase 6.09, just short of 2
            // pi, so the poses differ without repeating the cycle.
            const float phase = 0.0061f * (float)i;
            for (int m = 0; m < human::kMuscleCount; ++m)
                p.m_DoFArray[m] = 0.6f * std::sin(phase + 0.37f * (float)m);
            // Both hands get the same curl values, spread over -0.4 to 0.4 by the cosine.
            for (int m = 0; m < human::kHandMuscleCount; ++m)
                p.m_LeftHandPose.m_DoFArray[m] = p.m_RightHandPose.m_DoFArray[m] = 0.4f * std::cos(phase + 0.5f * (float)m);
            p.m_RootX.t = float3(0.1f * std::sin(phase), 1.0f, 0.1f * std::cos(phase), 0);
            p.m_LookAtPosition = float3(std::sin(phase), 1.6f, 2.0f, 0);
            p.m_LookAtWeight = float4(0.5f, 0.3f, 0.8f, 1.0f);
            for (int g = 0; g < human::kGoalCount; ++g)
            {
                // Two lookups: the fourth entry of the goal's bone row names a bone, and boneNodes
                // turns that into the skeleton node at which the goal is placed.
                const int32_t end = human->boneNodes[human::kGoalBones[g][3]];
                HumanGoal& goal = p.m_GoalArray[g];
                // Puts the target a little off the node's reference position, so the IK has a
                // small distance to close. For pose 0 and goal 0 the sine is 0 and the offset is
                // (0, 0.05, 0.02).
                goal.m_X.t = animmath::Add(global->xforms[end].t, float3(0.03f * std::sin(phase + (float)g), 0.05f, 0.02f, 0));
                // The raw components are not of unit length, as a rotation needs: at phase 0, (0,
                // 0.2, 0, 1) has length 1.02 and becomes about (0, 0.196, 0, 0.981).
                goal.m_X.q = animmath::Normalize(float4(0.1f * std::sin(phase), 0.2f, 0, 1));
                // Full position, rotation and hint weights, so that no goal is left out of the
                // pass for lack of weight.
                goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1.0f;
                goal.m_HintT = animmath::Add(global->xforms[end].t, float3(0, 0.2f, 0.3f, 0));
            }
        }
    }
};

// Built on the first call, outside the timed loops, and shared: both benchmarks write to its local
// and global poses.
RetargetBenchAvatar& BenchAvatar()
{
    static RetargetBenchAvatar s_Avatar;
    return s_Avatar;
}

void BM_HumanPoseToSkeletonAndIK(benchmark::State& state)
{
    RetargetBenchAvatar& a = BenchAvatar();
    // One working pose is reused for all inputs. The retarget step fills it from the input, and
    // the IK step then takes it in place of the constant input pose.
    HumanPose working;
    HumanPoseInit(working);
    const xform avatarX;
    for (auto _ : state)
    {
        for (const HumanPose& pose : a.poses)
        {
            HumanPoseToSkeletonPose(*a.human, pose, nullptr, avatarX, working, *a.local, *a.global);
            // Rebuilds the global transforms from the local pose just retargeted, so the IK pass
            // starts from a local and a global pose that agree.
            LocalToGlobalPose(*a.human->skeleton, *a.local, *a.global);
            SolveHumanIK(*a.human, working, *a.local, *a.global, *a.scratch);
        }
        benchmark::DoNotOptimize(a.local->xforms.data());
        benchmark::ClobberMemory();
    }
}

void BM_LocalToGlobalPose(benchmark::State& state)
{
    RetargetBenchAvatar& a = BenchAvatar();
    for (auto _ : state)
    {
        for (int i = 0; i < kPoses; ++i)
        {
            // Changes an input before each walk, so the calls are not identical repeats; x runs
            // from 0 to 0.999. The rest of the local pose stays as it was last left, which does
            // not change the number of nodes walked.
            a.local->xforms[1].t.x = 0.001f * (float)i;
            LocalToGlobalPose(*a.human->skeleton, *a.local, *a.global);
        }
        benchmark::DoNotOptimize(a.global->xforms.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_HumanPoseToSkeletonAndIK)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalToGlobalPose)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_HumanPoseToSkeletonAndIK", "BM_LocalToGlobalPose"})
        {
            // A benchmark without a positive time prints no line. One iteration is 1,000 poses, so
            // 0.002 s prints as 0.002 * 1e6 / 1000 = 2.00 us per pose.
            const double seconds = reporter.Seconds(name);
            if (seconds > 0)
                std::printf("%s: %.2f us per pose\n", name, seconds * 1e6 / kPoses);
        }
        reporter.PrintRatio("BM_HumanPoseToSkeletonAndIK", "BM_LocalToGlobalPose",
                            " (retargeting and IK of a 56-node humanoid against its bare chain walk)");
    });
}
