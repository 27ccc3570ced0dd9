/*
 * Fills clips with hand-made curves and events, has EnsureMuscleClip compile them, and checks the
 * resulting constant: its time range, bindings, flags, streamed data size and speeds. The small
 * curve builders at the top feed the tests, and AddRoot combines them into a moving, turning root.
 * Curves and events go in before EnsureMuscleClip, since the compiled form is made from what the
 * clip holds at that call. The speed tests then change flags on the finished constant and call
 * ComputeClipAverageSpeed again, which overwrites the stored speeds without another build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/Animation/humanoid/ClipMotion.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/Logging/LogSystem.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_clip_build_tests
{
using animation_clip_test_support::ClipOwner;
using animation_clip_test_support::LogCapture;

constexpr float kPi = 3.14159265f;

// All four slopes equal the slope of the chord, so the cubic between the two keys is a straight
// line: Line(0, 3) gets slope 3 and passes 1.5 at half a second. The length is a divisor and must
// not be zero.
AnimationCurve Line(float from, float to, float length = 1)
{
    AnimationCurve curve;
    Keyframe a(0, from), b(length, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = (to - from) / length;
    curve.GetArray().push_back(a);
    curve.GetArray().push_back(b);
    return curve;
}

// Two equal keys one second apart give the curve a length without any movement, for tests that
// only care that a curve is there.
AnimationCurveVector3 Still()
{
    AnimationCurveVector3 curve;
    curve.GetArray().push_back(KeyframeVector3(0, Vector3f(1, 2, 3)));
    curve.GetArray().push_back(KeyframeVector3(1, Vector3f(1, 2, 3)));
    return curve;
}

const RuntimeTypeRecord* Animator()
{
    return GetOrCreateByPersistentTypeID(kAnimatorPersistentTypeID);
}

// A generic root: the animator's root curves, each a line over one second.
void AddRoot(AnimationClip& clip, Vector3f from, Vector3f to, float turnDegrees = 0, float length = 1)
{
    // The order matches the vector's components, because the loop uses one index for both the name
    // and the values.
    const char* names[] = {"RootT.x", "RootT.y", "RootT.z"};
    for (int i = 0; i < 3; ++i)
        clip.AddFloatCurve(Line(from[i], to[i], length), "", Animator(), names[i]);
    // A unit quaternion holds the sine and cosine of half the angle, hence 360 and not 180: 90
    // degrees gives pi / 4, and both values are about 0.7071.
    const float half = turnDegrees * kPi / 360.0f;
    // Y and w run in straight lines, so between the ends the pair is shorter than one: halfway
    // through a 90 degree turn it is about (0.354, 0.854).
    clip.AddFloatCurve(Line(0, std::sin(half), length), "", Animator(), "RootQ.y");
    clip.AddFloatCurve(Line(1, std::cos(half), length), "", Animator(), "RootQ.w");
}

// The range starts at the first event rather than at zero: events at 0.5 and 2 leave a duration of
// 1.5.
TEST(AnimationClipBuild, EventsAloneMakeABuiltFormOverTheirRange)
{
    ClipOwner clip;
    AnimationEvent events[2];
    events[0].time = 0.5f;
    events[1].time = 2;
    clip->SetEvents(events, 2);
    clip->EnsureMuscleClip();
    ASSERT_TRUE(clip->IsMuscleClipBuilt());
    const ClipMuscleConstant& constant = *clip->GetMuscleClipIfBuilt();
    EXPECT_EQ(constant.m_StartTime, 0.5f);
    EXPECT_EQ(constant.m_StopTime, 2.0f);
    EXPECT_EQ(clip->GetDuration(), 1.5f);
    EXPECT_EQ(clip->GetTimeRange().start, 0.5f);
    EXPECT_EQ(clip->GetTimeRange().stop, 2.0f);
    // A streamed part with no keys: its end frame only.
    EXPECT_EQ(constant.m_Clip->m_StreamedClip.data.size(), 2u);
}

// Callers can tell the default form from a built one: GetMuscleClip still gives a pointer, but the
// size is 0 and GetMuscleClipIfBuilt gives null. The time range then falls back to 0 to 1.
TEST(AnimationClipBuild, NothingToBuildGivesTheDefaultForm)
{
    ClipOwner clip;
    clip->EnsureMuscleClip();
    ASSERT_NE(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    EXPECT_FALSE(clip->IsMuscleClipBuilt());
    EXPECT_EQ(clip->GetMuscleClipIfBuilt(), nullptr);
    EXPECT_EQ(clip->GetTimeRange().start, 0.0f);
    EXPECT_EQ(clip->GetTimeRange().stop, 1.0f);

    // A legacy clip does not even get the default form, although this one has a curve that could
    // be compiled.
    ClipOwner legacy;
    legacy->SetLegacy(true);
    legacy->AddPositionCurve(Still(), "");
    legacy->EnsureMuscleClip();
    EXPECT_EQ(legacy->GetMuscleClip(), nullptr);
}

// The root flag follows position and rotation curves on the empty path. A scale there does not set
// it, nor does the animator's own RootT.x, and a MotionT curve sets only the motion flag.
TEST(AnimationClipBuild, RootAndMotionCurvesSetTheirFlags)
{
    const struct
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*add)(AnimationClip&);
        bool root, motion;
    } cases[] = {
        {"root position", [](AnimationClip& c) { c.AddPositionCurve(Still(), ""); }, true, false},
        {"child position", [](AnimationClip& c) { c.AddPositionCurve(Still(), "Arm"); }, false, false},
        {"root scale alone", [](AnimationClip& c) { c.AddScaleCurve(Still(), ""); }, false, false},
        {"root Euler", [](AnimationClip& c) { c.AddEulerCurve(Still(), ""); }, true, false},
        {"motion curve", [](AnimationClip& c) { c.AddFloatCurve(Line(0, 1), "", Animator(), "MotionT.x"); }, false, true},
        {"root curve", [](AnimationClip& c) { c.AddFloatCurve(Line(0, 1), "", Animator(), "RootT.x"); }, false, false},
    };
    for (const auto& c : cases)
    {
        ClipOwner clip;
        c.add(*clip.clip);
        clip->EnsureMuscleClip();
        EXPECT_TRUE(clip->IsMuscleClipBuilt()) << c.what;
        EXPECT_EQ(clip->HasGenericRootTransform(), c.root) << c.what;
        EXPECT_EQ(clip->HasMotionFloatCurves(), c.motion) << c.what;
    }
}

// A curve without a class is dropped on its own and the rest of the clip still builds. The
// messages are compared whole, so the two spaces in the object curve's text for an empty path
// count as well.
TEST(AnimationClipBuild, CurvesWithoutAClassAreReportedAndLeftOut)
{
    const struct
    {
        bool object;
        const char* path;
        const char* message;
    } cases[] = {
        {false, "Body", "Can't use curve 'm_Alpha' (Body) in clip 'Walk', because curve type is invalid."},
        {false, "", "Can't use curve 'm_Alpha' in clip 'Walk', because curve type is invalid."},
        {true, "Body", "Can't use curve 'm_Sprite' (Body) in clip 'Walk', because curve type is invalid."},
        {true, "", "Can't use curve 'm_Sprite'  in clip 'Walk', because curve type is invalid."},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, since the comparison below expects exactly one error in the
        // list.
        LogCapture errors;
        ClipOwner clip("Walk");
        // A valid curve beside the bad one, so there is something left to build and one binding to
        // find.
        clip->AddPositionCurve(Still(), "Body");
        if (c.object)
        {
            dynamic_array<PPtrKeyframe> keys;
            keys.push_back(PPtrKeyframe{0, PPtr<Object>()});
            clip->AddPPtrCurve(keys, c.path, nullptr, "m_Sprite");
        }
        else
            clip->AddFloatCurve(Line(0, 1), c.path, nullptr, "m_Alpha");
        clip->EnsureMuscleClip();
        EXPECT_EQ(LogCapture::s_Errors, (std::vector<std::string>{c.message}));
        ASSERT_TRUE(clip->IsMuscleClipBuilt());
        EXPECT_EQ(clip->GetBindingConstant().genericBindings.size(), 1u) << "the position still builds";
    }
}

// Words of the streamed part built from one float curve (every curve is
// streamed: the clip keeps its keys).
uint32_t StreamedWords(int keys, bool weighted)
{
    ClipOwner clip;
    // At 10 samples a second, frames 0.1 to 0.9 lie strictly inside the one-second curve, which is
    // where the nine in the test below comes from.
    clip->SetSampleRate(10);
    AnimationCurve curve = Line(0, 1);
    // Cuts the two-key line down to its first key when one is asked for.
    curve.GetArray().resize(keys);
    for (Keyframe& key : curve.GetArray())
        if (weighted)
        {
            key.weightedMode = kBothWeighted;
            key.outWeight = 0.9f;
        }
    clip->AddFloatCurve(curve, "Body", GetOrCreateByPersistentTypeID(23), "m_Alpha");
    clip->EnsureMuscleClip();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a number.
    EXPECT_TRUE(clip->IsMuscleClipBuilt());
    return clip->GetMuscleClip()->m_Clip->m_StreamedClip.data.size();
}

// Weights shape the segment between two keys, so a lone key streams the same with or without them.
// With two keys, each added frame costs 2 words for itself and 5 for its key, 63 words in all.
TEST(AnimationClipBuild, WeightedSegmentsAreResampledAndOneKeyIsNot)
{
    EXPECT_EQ(StreamedWords(1, true), StreamedWords(1, false));
    // Nine frames inside the second: nine more keys, each a frame of its own.
    EXPECT_EQ(StreamedWords(2, true), StreamedWords(2, false) + 9 * (2 + 5));
}

// ---------------------------------------------------------------- prepared values

TEST(AnimationClipBuild, AStraightRootGivesItsSpeed)
{
    ClipOwner clip;
    AddRoot(*clip.clip, Vector3f(0, 0, 0), Vector3f(0, 0, 3));
    clip->EnsureMuscleClip();
    ClipMuscleConstant& constant = *clip->GetMuscleClip();
    EXPECT_NEAR(constant.m_AverageSpeed.z, 3.0f, 1e-4f);
    EXPECT_NEAR(constant.m_AverageSpeed.x, 0.0f, 1e-6f);
    EXPECT_EQ(constant.m_AverageSpeed.w, 0.0f);
    EXPECT_NEAR(constant.m_AverageAngularSpeed, 0.0f, 1e-6f);
    EXPECT_NEAR(constant.m_StopX.t.z, 3.0f, 1e-5f);
    EXPECT_NEAR(clip->GetSpeedEstimate(), 3.0f, 1e-4f);

    // With the XZ position blended into the pose, the root no longer counts as moving in that
    // plane.
    constant.m_LoopBlendPositionXZ = true;
    ComputeClipAverageSpeed(constant, 20);
    EXPECT_EQ(constant.m_AverageSpeed.z, 0.0f);
    // No samples, no speed.
    constant.m_LoopBlendPositionXZ = false;
    // The flag was put back first, so the blend cannot be what makes this result zero.
    ComputeClipAverageSpeed(constant, 0);
    EXPECT_EQ(constant.m_AverageSpeed.z, 0.0f);
    EXPECT_EQ(constant.m_AverageAngularSpeed, 0.0f);
}

// A quarter turn over two seconds is pi / 4, about 0.785 radians a second.
TEST(AnimationClipBuild, ATurnGivesItsAngularSpeed)
{
    ClipOwner clip;
    AddRoot(*clip.clip, Vector3f(0, 0, 0), Vector3f(2, 0, 0), 90, 2);
    clip->EnsureMuscleClip();
    ClipMuscleConstant& constant = *clip->GetMuscleClip();
    EXPECT_NEAR(constant.m_AverageAngularSpeed, kPi / 2 / 2, 1e-3f);
    // A copy, because the next call overwrites the speed in the constant.
    const float3 speed = constant.m_AverageSpeed;

    // Mirroring flips the x axis: sideways speed and the turn change sign, forward speed stays.
    constant.m_Mirror = true;
    ComputeClipAverageSpeed(constant, 20);
    EXPECT_NEAR(constant.m_AverageAngularSpeed, -kPi / 4, 1e-3f);
    EXPECT_NEAR(constant.m_AverageSpeed.x, -speed.x, 1e-4f);
    EXPECT_NEAR(constant.m_AverageSpeed.z, speed.z, 1e-4f);

    // Mirroring goes off again so that only the orientation flag acts on the last result.
    constant.m_Mirror = false;
    constant.m_LoopBlendOrientation = true;
    ComputeClipAverageSpeed(constant, 20);
    EXPECT_NEAR(constant.m_AverageAngularSpeed, 0.0f, 1e-6f);
}

// The delta pose is the difference between the start and stop poses. A root resting at height 1
// therefore gives translation 0 and the identity rotation, not its own height.
TEST(AnimationClipBuild, EqualEndsGiveNoDeltaPose)
{
    ClipOwner clip;
    AddRoot(*clip.clip, Vector3f(0, 1, 0), Vector3f(0, 1, 0));
    AnimationCurve still = Line(0.3f, 0.3f);
    // These two animator curves make the clip a human one, which the check below depends on.
    clip->AddFloatCurve(still, "", Animator(), "Spine Front-Back");
    clip->AddFloatCurve(still, "", Animator(), "LeftFootT.x");
    clip->EnsureMuscleClip();
    ASSERT_TRUE(clip->IsHumanClip());
    const ClipMuscleConstant& constant = *clip->GetMuscleClip();
    for (float muscle : constant.m_DeltaPose.m_DoFArray)
        EXPECT_EQ(muscle, 0.0f);
    EXPECT_EQ(constant.m_DeltaPose.m_RootX.q.w, 1.0f);
    EXPECT_EQ(constant.m_DeltaPose.m_RootX.t.y, 0.0f);
    // The foot's start pose does carry the curve's value, so the curves were read and the zeros
    // above are real differences.
    EXPECT_NEAR(constant.m_LeftFootStartX.t.x, 0.3f, 1e-6f);
}
} // namespace animation_clip_build_tests
