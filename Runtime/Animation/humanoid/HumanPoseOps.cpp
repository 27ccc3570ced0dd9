/*
 * Arithmetic on whole humanoid poses: copy, add, subtract, weight, mirror and blend.
 * ForEachTransform walks the root and goal transforms, while CombineNumbers and ForEachNumber walk
 * the muscles, finger muscles and translation DoF. A weighted average needs a fixed order of
 * calls: HumanPoseZeroForBlend, HumanPoseAccumulate for each pose, then HumanPoseFinishAccumulate
 * with the sum of the weights. The masked functions treat unselected parts differently: copy and
 * clear reset them, blend and add leave them alone.
 */
#include "Runtime/Animation/humanoid/HumanPoseOps.h"

#include <utility>

#include "Runtime/Animation/humanoid/AnimationMath.h"

using namespace animmath;

namespace
{
using Mask = HumanPoseMask;

// Visits every numeric part of two poses with its mask bit: muscles, the two
// hands' finger muscles as wholes, translation DoF.
template<class Muscle, class Hand, class TDoF>
void ForEachNumber(Muscle muscle, Hand hand, TDoF tdof)
{
    // Bits follow the layout of HumanPoseMask: muscle 54 gets bit 55 and translation 20 gets bit
    // 82.
    for (int i = 0; i < human::kMuscleCount; ++i)
        muscle(i, Mask::kFirstMuscleBit + i);
    hand(0, (uint32_t)Mask::kLeftHandBit);
    hand(1, (uint32_t)Mask::kRightHandBit);
    for (int i = 0; i < human::kTDoFCount; ++i)
        tdof(i, Mask::kFirstTDoFBit + i);
}

HandPose& HandOf(HumanPose& p, int hand) { return hand == 0 ? p.m_LeftHandPose : p.m_RightHandPose; }
const HandPose& HandOf(const HumanPose& p, int hand) { return hand == 0 ? p.m_LeftHandPose : p.m_RightHandPose; }

// The root (index -1) and the four goal transforms with their mask bits.
template<class F>
void ForEachTransform(F f)
{
    // -1 is the index TransformOf maps to the root. Look-at, goal weights and hints have no mask
    // bit and are not visited.
    f(-1, (uint32_t)Mask::kRootBit);
    for (int i = 0; i < human::kGoalCount; ++i)
        f(i, Mask::kFirstGoalBit + i);
}

xform& TransformOf(HumanPose& p, int i) { return i < 0 ? p.m_RootX : p.m_GoalArray[i].m_X; }
const xform& TransformOf(const HumanPose& p, int i) { return i < 0 ? p.m_RootX : p.m_GoalArray[i].m_X; }

float4 Lerp(const float4& a, const float4& b, float w)
{
    return float4(a.x + w * (b.x - a.x), a.y + w * (b.y - a.y), a.z + w * (b.z - a.z), a.w + w * (b.w - a.w));
}
float3 Lerp(const float3& a, const float3& b, float w) { return Add(a, Scale(Sub(b, a), w)); }

xform Identity() { return xform(); }

// Number operations applied alike to muscles, fingers and translation DoF.
template<class Op>
void CombineNumbers(HumanPose& dst, const HumanPose& a, const HumanPose& b, Op op)
{
    for (int i = 0; i < human::kMuscleCount; ++i)
        dst.m_DoFArray[i] = op(a.m_DoFArray[i], b.m_DoFArray[i]);
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < human::kHandMuscleCount; ++i)
            HandOf(dst, h).m_DoFArray[i] = op(HandOf(a, h).m_DoFArray[i], HandOf(b, h).m_DoFArray[i]);
    for (int i = 0; i < human::kTDoFCount; ++i)
    {
        const float3& x = a.m_TDoFArray[i];
        const float3& y = b.m_TDoFArray[i];
        dst.m_TDoFArray[i] = float3(op(x.x, y.x), op(x.y, y.y), op(x.z, y.z), op(x.w, y.w));
    }
}

// Reflects in the plane x = 0: a turn about x stays, turns about y and z reverse. A quarter turn
// about y, (0, 0.71, 0, 0.71), becomes (0, -0.71, 0, 0.71). Scale is kept.
xform MirrorTransform(const xform& x)
{
    xform r = x;
    r.t = float3(-x.t.x, x.t.y, x.t.z, 0.0f);
    r.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
    return r;
}
} // namespace

void HandPoseInit(HandPose& pose)
{
    pose = HandPose();
}

void HandPoseCopyMuscles(HandPose& dst, const HandPose& src)
{
    for (int i = 0; i < human::kHandMuscleCount; ++i)
        dst.m_DoFArray[i] = src.m_DoFArray[i];
}

void HumanPoseInit(HumanPose& pose)
{
    pose = HumanPose();
}

// Narrower than HumanPoseInit: goal weights and hints, and the hand values besides the finger
// muscles, keep what they held.
void HumanPoseReset(HumanPose& pose)
{
    ForEachTransform([&](int i, uint32_t) { TransformOf(pose, i) = Identity(); });
    pose.m_LookAtPosition = float3(0, 0, 0, 0);
    pose.m_LookAtWeight = float4(0, 0, 0, 0);
    CombineNumbers(pose, pose, pose, [](float, float) { return 0.0f; });
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool skipRootAndGoals)
{
    CombineNumbers(dst, src, src, [](float a, float) { return a; });
    // Skipping also leaves the look-at of dst alone, not just the root and goals.
    if (skipRootAndGoals)
        return;
    dst.m_RootX = src.m_RootX;
    dst.m_LookAtPosition = src.m_LookAtPosition;
    dst.m_LookAtWeight = src.m_LookAtWeight;
    for (int i = 0; i < human::kGoalCount; ++i)
        dst.m_GoalArray[i] = src.m_GoalArray[i];
}

void HumanPoseCopyMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask)
{
    // The full mask also brings over the look-at and the goals' weights and hints; the path below
    // writes only the goals' transforms and leaves those fields of dst as they are.
    if (IsFullHumanPoseMask(mask))
    {
        HumanPoseCopy(dst, src, false);
        return;
    }
    // Unselected parts become neutral instead of keeping the old value of dst, unlike in
    // HumanPoseBlendMasked.
    for (int i = 0; i < human::kMuscleCount; ++i)
        dst.m_DoFArray[i] = mask.Test(Mask::kFirstMuscleBit + i) ? src.m_DoFArray[i] : 0.0f;
    for (int h = 0; h < 2; ++h)
    {
        const bool on = mask.Test(h == 0 ? Mask::kLeftHandBit : Mask::kRightHandBit);
        for (int i = 0; i < human::kHandMuscleCount; ++i)
            HandOf(dst, h).m_DoFArray[i] = on ? HandOf(src, h).m_DoFArray[i] : 0.0f;
    }
    for (int i = 0; i < human::kGoalCount; ++i)
        dst.m_GoalArray[i].m_X = mask.Test(Mask::kFirstGoalBit + i) ? src.m_GoalArray[i].m_X : Identity();
    dst.m_RootX = mask.Test(Mask::kRootBit) ? src.m_RootX : Identity();
    for (int i = 0; i < human::kTDoFCount; ++i)
        dst.m_TDoFArray[i] = mask.Test(Mask::kFirstTDoFBit + i) ? src.m_TDoFArray[i] : float3(0, 0, 0, 0);
}

void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    // Transforms are composed, not summed, so swapping a and b changes the result; for the numbers
    // the order does not matter.
    ForEachTransform([&](int i, uint32_t) { TransformOf(dst, i) = XformMul(TransformOf(a, i), TransformOf(b, i)); });
    CombineNumbers(dst, a, b, [](float x, float y) { return x + y; });
}

void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    ForEachTransform([&](int i, uint32_t) {
        const xform& x = TransformOf(a, i);
        const xform& y = TransformOf(b, i);
        const float4 inv = Conj(y.q);
        // The difference is expressed in y's space: y.q * r.q gives x.q back, and y.t +
        // Rotate(y.q, r.t) gives x.t. HumanPoseAddMasked composes in the same order. Scale takes
        // no part. Building r apart from dst lets dst be a or b, as x and y may refer into it.
        xform r;
        r.t = Rotate(inv, Sub(x.t, y.t));
        r.q = QuatMul(inv, x.q);
        TransformOf(dst, i) = r;
    });
    CombineNumbers(dst, a, b, [](float x, float y) { return x - y; });
}

void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float w)
{
    ForEachTransform([&](int i, uint32_t) {
        const xform& x = TransformOf(src, i);
        // r starts from a default transform, so the scale of src is not carried over.
        xform r;
        r.t = Scale(x.t, w);
        r.q = WeightRotation(x.q, w);
        TransformOf(dst, i) = r;
    });
    CombineNumbers(dst, src, src, [w](float x, float) { return w * x; });
}

void HumanPoseMirror(HumanPose& pose)
{
    // Muscles 0..20 have no partner on the other side, so they keep or flip their sign. The blocks
    // swapped below change sides with their values unchanged. 9 + 12 + 2 * 9 + 2 * 8 = 55 covers
    // the whole array, so a change in muscle order must be followed in these tables and offsets.
    static const float kSpineSigns[9] = {1, -1, -1, 1, -1, -1, 1, -1, -1};
    static const float kHeadSigns[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int i = 0; i < 9; ++i)
        pose.m_DoFArray[i] *= kSpineSigns[i];
    for (int i = 0; i < 12; ++i)
        pose.m_DoFArray[9 + i] *= kHeadSigns[i];
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[37 + i], pose.m_DoFArray[46 + i]);
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[21 + i], pose.m_DoFArray[29 + i]);

    // Only the transforms change sides; each goal's weights and hints stay at their index.
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int i = 0; i < human::kGoalCount; ++i)
    {
        xform& x = pose.m_GoalArray[i].m_X;
        x = MirrorTransform(x);
        // Half a turn about y for the feet, about z for the hands.
        const float4 turn = i < 2 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0);
        // Multiplying from the right makes this a turn about the goal's own axis, after the
        // mirroring.
        x.q = Normalize(QuatMul(x.q, turn));
    }
    pose.m_RootX = MirrorTransform(pose.m_RootX);

    for (int i = 0; i < human::kHandMuscleCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);

    // Each entry is reflected first, then the sided ones trade places: 5..8 with 9..12 and 13..16
    // with 17..20. Entries 0..4 are only reflected.
    for (float3& t : pose.m_TDoFArray)
        t = float3(-t.x, t.y, t.z, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        std::swap(pose.m_TDoFArray[13 + i], pose.m_TDoFArray[17 + i]);
        std::swap(pose.m_TDoFArray[5 + i], pose.m_TDoFArray[9 + i]);
    }
}

void HumanPoseZeroForBlend(HumanPose& pose)
{
    ForEachTransform([&](int i, uint32_t) {
        xform& x = TransformOf(pose, i);
        x.t = float3(0, 0, 0, 0);
        // All zero on purpose, not the identity: rotations are summed into this, and a starting w
        // of 1 would act as an extra pose of weight 1. Until HumanPoseFinishAccumulate has run, it
        // is not a usable rotation. Scale starts at 1 because accumulating never changes it.
        x.q = float4(0, 0, 0, 0);
        x.s = float3(1, 1, 1, 1);
    });
    CombineNumbers(pose, pose, pose, [](float, float) { return 0.0f; });
}

void HumanPoseAccumulate(HumanPose& sum, const HumanPose& pose, float w)
{
    CombineNumbers(sum, sum, pose, [w](float s, float x) { return s + w * x; });
    ForEachTransform([&](int i, uint32_t) {
        xform& s = TransformOf(sum, i);
        const xform& x = TransformOf(pose, i);
        s.t = Add(s.t, Scale(x.t, w));
        // Matched to the running sum, because q and -q are the same rotation and opposite signs
        // would cancel instead of adding up.
        const float4 q = AlignSign(x.q, s.q);
        s.q = float4(s.q.x + w * q.x, s.q.y + w * q.y, s.q.z + w * q.z, s.q.w + w * q.w);
    });
}

void HumanPoseFinishAccumulate(HumanPose& sum, float& totalWeight)
{
    // Weight missing from 1 goes to the identity rotation: a total of 0.75 adds 0.25 to w, and a
    // total of 0 after HumanPoseZeroForBlend gives exactly the identity. Numbers and translations
    // are not rescaled, so a muscle at 0.8 in poses totalling 0.75 ends at 0.6. Above 1 the rest
    // is 0 and only the rotations are normalized.
    float rest = 1.0f - totalWeight;
    rest = rest < 0.0f ? 0.0f : (rest > 1.0f ? 1.0f : rest);
    ForEachTransform([&](int i, uint32_t) {
        xform& s = TransformOf(sum, i);
        s.q = Normalize(float4(s.q.x, s.q.y, s.q.z, s.q.w + rest));
    });
}

void HumanPoseClearMasked(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachTransform([&](int i, uint32_t bit) {
        if (!mask.Test(bit))
            TransformOf(pose, i) = Identity();
    });
    ForEachNumber(
        [&](int i, uint32_t bit) {
            if (!mask.Test(bit))
                pose.m_DoFArray[i] = 0.0f;
        },
        [&](int h, uint32_t bit) {
            if (!mask.Test(bit))
                for (float& m : HandOf(pose, h).m_DoFArray)
                    m = 0.0f;
        },
        [&](int i, uint32_t bit) {
            if (!mask.Test(bit))
                pose.m_TDoFArray[i] = float3(0, 0, 0, 0);
        });
}

void HumanPoseBlendMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w)
{
    // Written as a negation so that NaN leaves dst unchanged too, as zero and negative weights do.
    if (!(w > 0.0f))
        return;
    // From 1 upward the source is taken exactly, with no rounding and no overshoot. Below that,
    // weight 0.25 between 0.4 and 0.8 gives 0.3 + 0.2 = 0.5.
    const bool copy = w >= 1.0f;
    const auto mix = [&](float d, float s) { return copy ? s : (1.0f - w) * d + w * s; };
    ForEachTransform([&](int i, uint32_t bit) {
        if (!mask.Test(bit))
            return;
        xform& d = TransformOf(dst, i);
        const xform& s = TransformOf(src, i);
        if (copy)
        {
            d = s;
            return;
        }
        d.t = Lerp(d.t, s.t, w);
        // The source sign is matched to d.q so the blend takes the short way; the straight blend
        // shortens the quaternion, hence the normalizing.
        d.q = Normalize(Lerp(d.q, AlignSign(s.q, d.q), w));
        d.s = Lerp(d.s, s.s, w);
    });
    ForEachNumber(
        [&](int i, uint32_t bit) {
            if (mask.Test(bit))
                dst.m_DoFArray[i] = mix(dst.m_DoFArray[i], src.m_DoFArray[i]);
        },
        [&](int h, uint32_t bit) {
            if (mask.Test(bit))
                for (int i = 0; i < human::kHandMuscleCount; ++i)
                    HandOf(dst, h).m_DoFArray[i] = mix(HandOf(dst, h).m_DoFArray[i], HandOf(src, h).m_DoFArray[i]);
        },
        [&](int i, uint32_t bit) {
            if (!mask.Test(bit))
                return;
            float3& d = dst.m_TDoFArray[i];
            const float3& s = src.m_TDoFArray[i];
            d = float3(mix(d.x, s.x), mix(d.y, s.y), mix(d.z, s.z), mix(d.w, s.w));
        });
}

void HumanPoseAddMasked(HumanPose& dst, const HumanPose& add, const HumanPoseMask& mask, float w)
{
    // There is no upper limit here: a weight above 1 exaggerates the added pose.
    if (!(w > 0.0f))
        return;
    ForEachTransform([&](int i, uint32_t bit) {
        if (!mask.Test(bit))
            return;
        xform& d = TransformOf(dst, i);
        const xform& a = TransformOf(add, i);
        // The added translation lies in d's own space, so it is scaled and turned by d first. This
        // must come before the next line, or the offset would also be turned by the rotation being
        // added.
        d.t = Add(d.t, Rotate(d.q, Mul(Scale(a.t, w), d.s)));
        d.q = QuatMul(d.q, WeightRotation(a.q, w));
    });
    ForEachNumber(
        [&](int i, uint32_t bit) {
            // The weighted difference goes on top of the present value: 0.4 plus 0.2 at weight 0.5
            // gives 0.5. The sum is not limited to a range.
            if (mask.Test(bit))
                dst.m_DoFArray[i] += w * add.m_DoFArray[i];
        },
        [&](int h, uint32_t bit) {
            if (mask.Test(bit))
                for (int i = 0; i < human::kHandMuscleCount; ++i)
                    HandOf(dst, h).m_DoFArray[i] += w * HandOf(add, h).m_DoFArray[i];
        },
        [&](int i, uint32_t bit) {
            if (!mask.Test(bit))
                return;
            float3& d = dst.m_TDoFArray[i];
            const float3& a = add.m_TDoFArray[i];
            d = float3(d.x + w * a.x, d.y + w * a.y, d.z + w * a.z, d.w + w * a.w);
        });
}
