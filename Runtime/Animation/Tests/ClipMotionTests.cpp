/*
 * Checks the root motion that a clip yields between two normalized times, and the composing of
 * whole cycles. A helper builds a one-second clip that moves one unit along z, samples it at both
 * times and passes the two sets of values to the motion computation. Tests change loop and bake
 * flags on the built constant before asking for motion. The last test calls the cycle function
 * directly and compares it with step-by-step references.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/ClipMotion.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/ClipSampling.h"

// Named, not anonymous: the test program may be built as one unit.
namespace clip_motion_tests
{
// Both slopes equal the rise over one second, which makes the cubic a straight line. With zero
// slopes it would ease in and out, and the distances expected below would no longer equal the time
// differences.
AnimationCurve Line(float from, float to)
{
    AnimationCurve curve;
    Keyframe a(0, from), b(1, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = to - from;
    curve.GetArray().push_back(a);
    curve.GetArray().push_back(b);
    return curve;
}

// A one-second clip on the animator's curves, built, with its values at any
// time.
struct MovingClip
{
    AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
    rivorid::memory::HeapAllocator heap{kMemTempAlloc};

    explicit MovingClip(const char* prefix = "Root", float feetApart = 0)
    {
        const RuntimeTypeRecord* animator = GetOrCreateByPersistentTypeID(kAnimatorPersistentTypeID);
        const std::string t = std::string(prefix) + "T.";
        clip->AddFloatCurve(Line(0, 1), "", animator, (t + "z").c_str());
        clip->AddFloatCurve(Line(0.5f, 0.5f), "", animator, (t + "x").c_str());
        if (feetApart != 0)
        {
            clip->AddFloatCurve(Line(-feetApart, -feetApart), "", animator, "LeftFootT.x");
            clip->AddFloatCurve(Line(feetApart, feetApart), "", animator, "RightFootT.x");
        }
        // Builds the muscle constant from the curves added so far, so it has to come after them
        // and before Constant() is used.
        clip->EnsureMuscleClip();
    }
    ~MovingClip() { DestroySingleObject(clip); }
    ClipMuscleConstant& Constant() { return *clip->GetMuscleClip(); }

    std::vector<float> ValuesAt(float time)
    {
        const Clip& stores = *Constant().m_Clip;
        // The extra element keeps data() pointing at real storage even when the clip has no
        // samples.
        std::vector<float> values(GetClipSampleCount(stores) + 1);
        StreamedClipCache* cache = CreateStreamedClipCache(stores, heap);
        SampleClip(stores, time, *cache, values.data());
        DestroyStreamedClipCache(cache, heap);
        return values;
    }

    // Times are in cycles, where 1.1 means 0.1 into the second one. The samples are taken at the
    // wrapped time, while the input keeps the unwrapped one, from which the wrap can be told. The
    // start time is not added, as these clips begin at 0.
    RootMotionOutput Motion(float previous, float current, float speed = 1, bool humanoid = false, bool mirror = false)
    {
        ClipInput input;
        input.m_PreviousTime = previous;
        input.m_Time = current;
        input.m_Speed = speed;
        input.m_Mirror = mirror;
        const float length = Constant().m_StopTime - Constant().m_StartTime;
        const std::vector<float> before = ValuesAt(std::fmod(previous, 1.0f) * length);
        const std::vector<float> now = ValuesAt(std::fmod(current, 1.0f) * length);
        RootMotionOutput output;
        ComputeClipMotion(Constant(), input, before.data(), now.data(), nullptr, output, transforms, humanoid, false);
        return output;
    }
    ClipMotionTransforms transforms;
};

// The sampled z drops from 0.9 to 0.1, so plain subtraction would give -0.8 instead of 0.2.
TEST(ClipMotion, AWrapAddsTheEndOfOneCycleToTheStartOfTheNext)
{
    MovingClip moving;
    moving.Constant().m_LoopTime = true;
    const RootMotionOutput output = moving.Motion(0.9f, 1.1f);
    // 0.9 to the stop is 0.1, the start to 0.1 another 0.1.
    EXPECT_NEAR(output.m_DeltaPosition.z, 0.2f, 1e-4f);
    EXPECT_NEAR(output.m_DeltaPosition.x, 0.0f, 1e-5f);
    EXPECT_NEAR(output.m_DeltaTime, 0.2f, 1e-5f);
    EXPECT_EQ(output.m_XZMotionWeight, 1.0f);
}

// The difference of these times, 6e38, is beyond the float range and becomes infinite, and neither
// cycle number fits in 64 bits. The values are sampled at 0.5 because the times themselves are of
// no use for sampling.
TEST(ClipMotion, TimesFarOutStayFinite)
{
    MovingClip moving;
    moving.Constant().m_LoopTime = true;
    ClipInput input;
    input.m_PreviousTime = -3e38f;
    input.m_Time = 3e38f;
    const std::vector<float> values = moving.ValuesAt(0.5f);
    RootMotionOutput output;
    ComputeClipMotion(moving.Constant(), input, values.data(), values.data(), nullptr, output, moving.transforms, false,
                      false);
    EXPECT_TRUE(std::isfinite(output.m_DeltaRotation.w));
}

// Speed scales the reported time but not the displacement, which follows from the two clip times
// alone.
TEST(ClipMotion, StandingStillAndNoSpeed)
{
    MovingClip moving;
    const RootMotionOutput still = moving.Motion(0.4f, 0.4f);
    EXPECT_EQ(still.m_DeltaPosition.z, 0.0f);
    EXPECT_EQ(still.m_DeltaRotation.w, 1.0f);
    EXPECT_EQ(still.m_DeltaTime, 0.0f);
    const RootMotionOutput stopped = moving.Motion(0.2f, 0.4f, 0);
    EXPECT_EQ(stopped.m_DeltaTime, 0.0f);
    EXPECT_NEAR(stopped.m_DeltaPosition.z, 0.2f, 1e-4f);
}

// Baking XZ takes the motion out of the root curves, and the weight drops to 0 with it. Clips
// driven by the Motion curves keep their 0.5 of travel whatever the flag says, and have weight 0
// in both cases.
TEST(ClipMotion, TheXZWeightFollowsWhatMovesTheClip)
{
    const struct
    {
        const char* prefix;
        bool bakeXZ;
        float weight;
        float z;
    } cases[] = {
        {"Root", false, 1.0f, 0.5f},
        {"Root", true, 0.0f, 0.0f},
        {"Motion", false, 0.0f, 0.5f},
        {"Motion", true, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        MovingClip moving(c.prefix);
        moving.Constant().m_LoopBlendPositionXZ = c.bakeXZ;
        const RootMotionOutput output = moving.Motion(0.25f, 0.75f);
        EXPECT_EQ(output.m_XZMotionWeight, c.weight) << c.prefix << " " << c.bakeXZ;
        EXPECT_NEAR(output.m_DeltaPosition.z, c.z, 1e-4f) << c.prefix << " " << c.bakeXZ;
    }
}

// Mirroring swaps the feet and negates x, so each mirrored foot is compared with the opposite
// plain one.
TEST(ClipMotion, AMirroredClipExchangesItsFeet)
{
    MovingClip moving("Root", 0.2f);
    const RootMotionOutput plain = moving.Motion(0.2f, 0.4f, 1, true, false);
    const RootMotionOutput mirrored = moving.Motion(0.2f, 0.4f, 1, true, true);
    EXPECT_LT(plain.m_LeftFootMotionX.t.x, plain.m_RightFootMotionX.t.x);
    EXPECT_NEAR(mirrored.m_LeftFootMotionX.t.x, -plain.m_RightFootMotionX.t.x, 1e-5f);
    EXPECT_NEAR(mirrored.m_RightFootMotionX.t.x, -plain.m_LeftFootMotionX.t.x, 1e-5f);
    EXPECT_GT(plain.m_LeftFootSpeed[0], 0.0f) << "the feet move with the root";
}

TEST(ClipMotion, CyclesAreComposedBySquaring)
{
    xform start;
    xform stop;
    stop.t = float3(0.001f, 0, 0.002f);
    stop.q = animmath::Normalize(float4(0, 0.0005f, 0, 1));
    xform x;
    x.t = float3(1, 0, 0);
    for (int64_t n : {1LL, 7LL, 1000000LL, -1000000LL})
    {
        uint32_t compositions = 0;
        const xform fast = MotionCycles(x, start, stop, n, 1, &compositions);
        // 1000000 is below 2^20 = 1048576, so it has 20 binary digits, and each costs at most one
        // squaring and one multiplication. Negative counts must keep to the same bound.
        EXPECT_LE(compositions, 2u * 20u) << n;
        if (n > 1000 || n < -1000)
            continue;
        // The plain way: n compositions one after the other.
        xform slow = x;
        // The start is the default transform, so the stop alone is the motion of one cycle.
        const xform cycle = stop;
        for (int64_t i = 0; i < n; ++i)
        {
            slow.t = animmath::Add(cycle.t, animmath::Rotate(cycle.q, slow.t));
            slow.q = animmath::QuatMul(cycle.q, slow.q);
        }
        EXPECT_NEAR(fast.t.x, slow.t.x, 1e-4f) << n;
        EXPECT_NEAR(fast.t.z, slow.t.z, 1e-4f) << n;
        EXPECT_NEAR(fast.q.y, slow.q.y, 1e-5f) << n;
    }
    // A million cycles against a million multiplications, made in double so
    // that the reference does not drift itself.
    double t[3] = {1, 0, 0};
    double q[4] = {0, 0, 0, 1};
    const double norm = std::sqrt((double)stop.q.y * stop.q.y + (double)stop.q.w * stop.q.w);
    // Normalized again in double: the rounding left in the float quaternion would otherwise grow
    // over a million products. Each cycle turns about 0.001 rad, some 159 full turns in all.
    const double c[4] = {0, stop.q.y / norm, 0, stop.q.w / norm};
    const double ct[3] = {stop.t.x, stop.t.y, stop.t.z};
    for (int i = 0; i < 1000000; ++i)
    {
        // t = ct + rotate(c, t); q = c x q.
        const double ux = c[1] * t[2] - c[2] * t[1], uy = c[2] * t[0] - c[0] * t[2], uz = c[0] * t[1] - c[1] * t[0];
        const double vx = c[1] * uz - c[2] * uy, vy = c[2] * ux - c[0] * uz, vz = c[0] * uy - c[1] * ux;
        t[0] = ct[0] + t[0] + 2 * (c[3] * ux + vx);
        t[1] = ct[1] + t[1] + 2 * (c[3] * uy + vy);
        t[2] = ct[2] + t[2] + 2 * (c[3] * uz + vz);
        // The new components go to temporaries first, because each of them needs all four old
        // ones.
        const double w = c[3] * q[3] - c[0] * q[0] - c[1] * q[1] - c[2] * q[2];
        const double qx = c[3] * q[0] + c[0] * q[3] + c[1] * q[2] - c[2] * q[1];
        const double qy = c[3] * q[1] - c[0] * q[2] + c[1] * q[3] + c[2] * q[0];
        const double qz = c[3] * q[2] + c[0] * q[1] - c[1] * q[0] + c[2] * q[3];
        q[0] = qx, q[1] = qy, q[2] = qz, q[3] = w;
    }
    const xform fast = MotionCycles(x, start, stop, 1000000, 1);
    EXPECT_NEAR(fast.t.x, t[0], 2e-2);
    EXPECT_NEAR(fast.t.z, t[2], 2e-2);
    // q and -q are the same rotation, so both sides are brought to a positive w before y is
    // compared.
    EXPECT_NEAR(fast.q.y * (fast.q.w < 0 ? -1 : 1), q[1] * (q[3] < 0 ? -1 : 1), 2e-3);
    EXPECT_EQ(MotionCycles(x, start, stop, 0, 1).t.x, 1.0f);
}
} // namespace clip_motion_tests
