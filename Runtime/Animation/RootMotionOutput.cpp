/*
 * Combines the root motion of several inputs into one output, and derives velocities and clip
 * times. A weighted sum starts with RootMotionOutputZero, takes one RootMotionOutputAccumulate per
 * input and ends with RootMotionOutputFinish, given the total weight; until then its rotations are
 * not unit quaternions. RootMotionOutputBlend and RootMotionOutputCopyMasked instead work on a
 * destination that already holds values. Parts that the mask leaves out keep what the destination
 * had. None of these combining calls writes m_DeltaTime, so the velocity functions divide by the
 * step time the output already carries.
 */
#include "Runtime/Animation/RootMotionOutput.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"

namespace root_motion_output
{
using namespace animmath;

// The parts of an output that a masked call may write; xz stands for m_XZMotionWeight alone.
struct Parts
{
    bool root, left, right, xz;
};

// A non-humanoid output is its root part alone.
Parts Selected(bool humanoid, const HumanPoseMask& mask)
{
    if (!humanoid)
        return {true, false, false, false};
    // The XZ weight has no mask bit, so a humanoid output takes it even when the mask is empty.
    return {mask.Test(HumanPoseMask::kRootBit), MaskHasLeftFootGoal(mask), MaskHasRightFootGoal(mask), true};
}

// The start value of a weighted sum. The rotation is all zero, not the identity, which would count
// as an extra input. The scale is one because accumulation never adds to it.
xform ZeroForSum()
{
    xform x;
    x.t = float3(0, 0, 0, 0);
    x.q = float4(0, 0, 0, 0);
    x.s = float3(1, 1, 1, 1);
    return x;
}

float4 Add4(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
float4 Scale4(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
float4 Lerp4(const float4& a, const float4& b, float w)
{
    return float4(a.x + w * (b.x - a.x), a.y + w * (b.y - a.y), a.z + w * (b.z - a.z), a.w + w * (b.w - a.w));
}
float3 Lerp3(const float3& a, const float3& b, float w) { return Add(a, Scale(Sub(b, a), w)); }

// Summed rotations take the source's sign nearer the sum so far.
void AccumulateRotation(float4& sum, const float4& src, float w) { sum = Add4(sum, Scale4(AlignSign(src, sum), w)); }
// q and -q are the same rotation, so the source is aligned first; mixing opposite signs could
// cancel out to almost nothing. Normalising restores the unit length that the componentwise lerp
// loses.
void BlendRotation(float4& q, const float4& src, float w) { q = Normalize(Lerp4(q, AlignSign(src, q), w)); }
// Adding to w adds that much identity. A sum of (0, 0.354, 0, 0.354), a 90 degree turn at weight
// 0.5, with 0.5 missing becomes (0, 0.354, 0, 0.854) and normalises to (0, 0.383, 0, 0.924), a 45
// degree turn. An all-zero sum with 1 missing becomes the identity.
void FinishRotation(float4& q, float missing) { q = Normalize(float4(q.x, q.y, q.z, q.w + missing)); }

// Speeds are not weighted: the larger value wins in each slot, so an input of small weight counts
// in full.
void MaxSpeeds(float (&dst)[2], const float (&src)[2])
{
    dst[0] = std::max(dst[0], src[0]);
    dst[1] = std::max(dst[1], src[1]);
}

// Adds one foot of one input to the sum. The scales are left out and stay at the ones set by
// ZeroForSum.
void AccumulateFoot(xform& motion, xform& delta, float (&speed)[2], const xform& srcMotion, const xform& srcDelta,
                    const float (&srcSpeed)[2], float w)
{
    motion.t = Add(motion.t, Scale(srcMotion.t, w));
    delta.t = Add(delta.t, Scale(srcDelta.t, w));
    AccumulateRotation(motion.q, srcMotion.q, w);
    AccumulateRotation(delta.q, srcDelta.q, w);
    MaxSpeeds(speed, srcSpeed);
}

// Unlike the weighted sum, this also blends the scale, since the destination holds a complete
// transform.
void BlendXform(xform& dst, const xform& src, float w)
{
    dst.t = Lerp3(dst.t, src.t, w);
    BlendRotation(dst.q, src.q, w);
    dst.s = Lerp3(dst.s, src.s, w);
}
} // namespace root_motion_output

void FourXformScratchInit(FourXformScratch& scratch) { scratch = FourXformScratch(); }

void RootMotionOutputInit(RootMotionOutput& output) { output = RootMotionOutput(); }

void RootMotionOutputInitScratch(RootMotionOutput& output)
{
    // The reset below overwrites the whole struct, so the two weights are set aside first and put
    // back after it.
    const float rootWeight = output.m_RootWeight;
    const float xzWeight = output.m_XZMotionWeight;
    output = RootMotionOutput();
    output.m_RootWeight = rootWeight;
    output.m_XZMotionWeight = xzWeight;
}

void RootMotionOutputZero(RootMotionOutput& output, bool humanoid)
{
    using namespace root_motion_output;
    output.m_RootWeight = 0;
    output.m_DeltaPosition = float4(0, 0, 0, 0);
    output.m_DeltaRotation = float4(0, 0, 0, 0);
    output.m_RootTransform = ZeroForSum();
    output.m_TargetX = ZeroForSum();
    // The feet and the XZ weight of a non-humanoid output stay as they are; Selected keeps the
    // later calls away from them too.
    if (!humanoid)
        return;
    output.m_LeftFootMotionX = ZeroForSum();
    output.m_RightFootMotionX = ZeroForSum();
    output.m_LeftFootDeltaX = ZeroForSum();
    output.m_RightFootDeltaX = ZeroForSum();
    output.m_XZMotionWeight = 0;
    output.m_LeftFootSpeed[0] = output.m_LeftFootSpeed[1] = 0;
    output.m_RightFootSpeed[0] = output.m_RightFootSpeed[1] = 0;
}

void RootMotionOutputCopyMasked(RootMotionOutput& dst, const RootMotionOutput& src, bool humanoid, const HumanPoseMask& mask)
{
    using namespace root_motion_output;
    const Parts parts = Selected(humanoid, mask);
    if (parts.root)
    {
        dst.m_DeltaPosition = src.m_DeltaPosition;
        dst.m_DeltaRotation = src.m_DeltaRotation;
        dst.m_RootWeight = src.m_RootWeight;
        dst.m_RootTransform = src.m_RootTransform;
        dst.m_TargetX = src.m_TargetX;
    }
    if (parts.left)
    {
        dst.m_LeftFootMotionX = src.m_LeftFootMotionX;
        dst.m_LeftFootDeltaX = src.m_LeftFootDeltaX;
        dst.m_LeftFootSpeed[0] = src.m_LeftFootSpeed[0];
        dst.m_LeftFootSpeed[1] = src.m_LeftFootSpeed[1];
    }
    if (parts.right)
    {
        dst.m_RightFootMotionX = src.m_RightFootMotionX;
        dst.m_RightFootDeltaX = src.m_RightFootDeltaX;
        dst.m_RightFootSpeed[0] = src.m_RightFootSpeed[0];
        dst.m_RightFootSpeed[1] = src.m_RightFootSpeed[1];
    }
    if (parts.xz)
        dst.m_XZMotionWeight = src.m_XZMotionWeight;
}

void RootMotionOutputAccumulate(RootMotionOutput& sum, const RootMotionOutput& src, bool humanoid, const HumanPoseMask& mask, float w)
{
    using namespace root_motion_output;
    const Parts parts = Selected(humanoid, mask);
    if (parts.root)
    {
        sum.m_DeltaPosition = Add4(sum.m_DeltaPosition, Scale4(src.m_DeltaPosition, w));
        AccumulateRotation(sum.m_DeltaRotation, src.m_DeltaRotation, w);
        // Only a weighted sum so far; RootMotionOutputFinish divides it by the total weight.
        sum.m_RootWeight += w * src.m_RootWeight;
        sum.m_RootTransform.t = Add(sum.m_RootTransform.t, Scale(src.m_RootTransform.t, w));
        AccumulateRotation(sum.m_RootTransform.q, src.m_RootTransform.q, w);
        sum.m_TargetX.t = Add(sum.m_TargetX.t, Scale(src.m_TargetX.t, w));
        AccumulateRotation(sum.m_TargetX.q, src.m_TargetX.q, w);
    }
    if (parts.left)
        AccumulateFoot(sum.m_LeftFootMotionX, sum.m_LeftFootDeltaX, sum.m_LeftFootSpeed, src.m_LeftFootMotionX,
                       src.m_LeftFootDeltaX, src.m_LeftFootSpeed, w);
    if (parts.right)
        AccumulateFoot(sum.m_RightFootMotionX, sum.m_RightFootDeltaX, sum.m_RightFootSpeed, src.m_RightFootMotionX,
                       src.m_RightFootDeltaX, src.m_RightFootSpeed, w);
    if (parts.xz)
        sum.m_XZMotionWeight += w * src.m_XZMotionWeight;
}

// Completes the rotations and averages the two weights. Positions need no step here: uncovered
// weight stands for no movement, which adds zero to their sum.
void RootMotionOutputFinish(RootMotionOutput& sum, bool humanoid, const HumanPoseMask& mask, float totalWeight)
{
    using namespace root_motion_output;
    // The weight the inputs did not cover goes to the identity rotation.
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    const Parts parts = Selected(humanoid, mask);
    if (parts.root)
    {
        FinishRotation(sum.m_DeltaRotation, missing);
        FinishRotation(sum.m_RootTransform.q, missing);
        FinishRotation(sum.m_TargetX.q, missing);
        // Inputs of weight 0.25 and 0.5 with root weights 1 and 0 have summed to 0.25, and 0.25 /
        // 0.75 gives 0.333. The test avoids dividing by zero when no input had weight.
        if (totalWeight > 0)
            sum.m_RootWeight /= totalWeight;
    }
    if (parts.left)
    {
        FinishRotation(sum.m_LeftFootMotionX.q, missing);
        FinishRotation(sum.m_LeftFootDeltaX.q, missing);
    }
    if (parts.right)
    {
        FinishRotation(sum.m_RightFootMotionX.q, missing);
        FinishRotation(sum.m_RightFootDeltaX.q, missing);
    }
    if (parts.xz && totalWeight > 0)
        sum.m_XZMotionWeight /= totalWeight;
}

void RootMotionOutputBlend(RootMotionOutput& dst, const RootMotionOutput& src, bool humanoid, const HumanPoseMask& mask, float w)
{
    using namespace root_motion_output;
    // Written as a negation so that a NaN weight also takes the copy. At full weight the foot
    // speeds are replaced by the source's, where the blend below would keep the larger ones.
    if (!(w < 1.0f))
    {
        RootMotionOutputCopyMasked(dst, src, humanoid, mask);
        return;
    }
    const Parts parts = Selected(humanoid, mask);
    if (parts.root)
    {
        dst.m_DeltaPosition = Lerp4(dst.m_DeltaPosition, src.m_DeltaPosition, w);
        BlendRotation(dst.m_DeltaRotation, src.m_DeltaRotation, w);
        dst.m_RootWeight += w * (src.m_RootWeight - dst.m_RootWeight);
        BlendXform(dst.m_RootTransform, src.m_RootTransform, w);
        BlendXform(dst.m_TargetX, src.m_TargetX, w);
    }
    if (parts.left)
    {
        BlendXform(dst.m_LeftFootMotionX, src.m_LeftFootMotionX, w);
        BlendXform(dst.m_LeftFootDeltaX, src.m_LeftFootDeltaX, w);
        MaxSpeeds(dst.m_LeftFootSpeed, src.m_LeftFootSpeed);
    }
    if (parts.right)
    {
        BlendXform(dst.m_RightFootMotionX, src.m_RightFootMotionX, w);
        BlendXform(dst.m_RightFootDeltaX, src.m_RightFootDeltaX, w);
        MaxSpeeds(dst.m_RightFootSpeed, src.m_RightFootSpeed);
    }
    if (parts.xz)
        dst.m_XZMotionWeight += w * (src.m_XZMotionWeight - dst.m_XZMotionWeight);
}

xform GetDeltaXform(const RootMotionOutput& output)
{
    xform x;
    x.t = float3(output.m_DeltaPosition.x, output.m_DeltaPosition.y, output.m_DeltaPosition.z, output.m_DeltaPosition.w);
    x.q = output.m_DeltaRotation;
    x.s = float3(1, 1, 1, 1);
    return x;
}

// The scale of x is dropped, as the output has no field for it; GetDeltaXform gives back a scale
// of one.
void SetDeltaXform(RootMotionOutput& output, const xform& x)
{
    output.m_DeltaPosition = float4(x.t.x, x.t.y, x.t.z, x.t.w);
    output.m_DeltaRotation = x.q;
}

float4 GetMotionVelocity(const RootMotionOutput& output)
{
    const float dt = output.m_DeltaTime;
    if (dt == 0)
        return float4(0, 0, 0, 0);
    const float4& d = output.m_DeltaPosition;
    return float4(d.x / dt, d.y / dt, d.z / dt, 0);
}

float4 GetMotionAngularVelocity(const RootMotionOutput& output)
{
    using namespace root_motion_output;
    const float dt = output.m_DeltaTime;
    if (dt == 0)
        return float4(0, 0, 0, 0);
    // The vector part of a unit quaternion is the axis times the sine of half the angle, and w is
    // the cosine, so the arctangent of their ratio gives half the angle.
    const float4 q = Normalize(output.m_DeltaRotation);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // No rotation means no axis, and the division by length below would fail.
    if (length == 0)
        return float4(0, 0, 0, 0);
    // The vector part of a unit quaternion can round above 1; a negative w is
    // the same rotation as the shorter turn about the opposite axis.
    const float r = std::min(length, 1.0f);
    const float w = std::fabs(q.w);
    // At w = 0 the ratio has no value; the half angle is then pi / 2, a half turn in all.
    const float angle = 2.0f * (w > 0 ? ApproxAtan(r / w) : 1.57079633f);
    // Dividing by length turns the vector part into a unit axis. For (0, 0.707, 0, 0.707) over 0.5
    // seconds the angle is about 1.571 and k about 4.443, so y comes out near 3.14 radians per
    // second.
    const float k = (std::signbit(q.w) ? -angle : angle) / length / dt;
    return float4(q.x * k, q.y * k, q.z * k, 0);
}

float ComputeClipTime(bool loop, float& normalizedTime, float& cycle, bool timeNegative, float t, float startTime,
                      float stopTime, float cycleOffset, float speed)
{
    float n;
    if (loop)
    {
        // modf cuts towards zero and the fraction keeps the sign: 2.25 with offset 0.5 gives n =
        // 0.75 and cycle 2, while -0.25 without offset gives n = -0.25, which the timeNegative
        // step lifts to 0.75.
        n = std::modf(t + cycleOffset, &cycle);
        if (timeNegative)
            n += 1.0f;
    }
    else
    {
        // Without looping the cycle offset is ignored and the time holds at either end of the
        // clip.
        n = std::clamp(t, 0.0f, 1.0f);
        cycle = 0;
    }
    // Negative speed mirrors the time, so 0.25 becomes 0.75; normalizedTime reports the mirrored
    // value. The sign bit test also counts a speed of -0 as backwards.
    if (std::signbit(speed))
        n = 1.0f - n;
    normalizedTime = n;
    return startTime + n * (stopTime - startTime);
}
