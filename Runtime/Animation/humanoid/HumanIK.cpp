/*
 * Bends a local pose toward a look target and then toward four limb goals. The look-at part pulls
 * the target in, then aims spine, chest, upper chest, neck, head and eyes in turn through
 * LookContext. The goal part places the limb ends first and sets their rotations afterwards. local
 * carries the result and global is a working copy that is refreshed from it in stretches, so a
 * step that is moved or added must first make sure the bones it reads are current.
 */
#include "Runtime/Animation/humanoid/HumanIK.h"

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/LimbIK.h"
#include "Runtime/Animation/humanoid/LimbTwist.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
constexpr float kLookPi = 3.14159265f;
constexpr float kHintTolerance = 0.05f;
constexpr float kEndTwistToleranceDegrees = 0.05f;

// NaN fails both tests and comes back as NaN; the > 0 tests in SolveHumanIK then skip that part.
float IKClamp01(float v) { return v < 0 ? 0.0f : (v > 1.0f ? 1.0f : v); }

float4 IKPostRotation(const Skeleton& skeleton, int32_t node)
{
    const SkeletonAxes* axes = NodeAxes(skeleton, node);
    return axes != nullptr ? axes->postRotation : animmath::QuatIdentity();
}

float4 IKBoneFrame(const Skeleton& skeleton, const SkeletonPose& global, int32_t node)
{
    return animmath::Normalize(animmath::QuatMul(global.xforms[node].q, IKPostRotation(skeleton, node)));
}

// Between the eyes when both are mapped, else the head.
float3 IKEyesOrigin(const Human& human, const SkeletonPose& global, int32_t head)
{
    const int32_t left = HumanBoneNode(human, human::kLeftEye), right = HumanBoneNode(human, human::kRightEye);
    const xform& h = global.xforms[head];
    if (left < 0 || right < 0)
        return h.t;
    const SkeletonPose& reference = *human.referencePose;
    // The reference translations are taken as offsets from the head, so the origin follows the
    // head's transform alone and the eyes' entries in global may be out of date.
    const float3 mid = animmath::Scale(animmath::Add(reference.xforms[left].t, reference.xforms[right].t), 0.5f);
    return animmath::Add(h.t, animmath::Rotate(h.q, animmath::Mul(h.s, mid)));
}

// Keeps references, so it must not outlive the poses. head may be -1, and the two origin methods
// index with it, so they need a mapped head.
struct LookContext
{
    const Human& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;
    int32_t head;

    float3 HeadOrigin() const { return global.xforms[head].t; }
    float3 EyesOrigin() const { return IKEyesOrigin(human, global, head); }
    void Chain(int32_t node, int32_t stop) { LocalToGlobalChain(skeleton, local, global, node, stop); }
    void Aim(int32_t node, const float3& origin, const float4& frame, const float3& axis, const float3& target, float weight)
    {
        float4& q = global.xforms[node].q;
        // The turn is in world space and therefore multiplies from the left. Bones below the node
        // keep their old global values until Chain is run.
        q = animmath::Normalize(animmath::QuatMul(AimRotation(global.xforms[node], origin, frame, axis, target, weight), q));
        GlobalToLocalRotationChain(skeleton, global, local, node, node);
    }
};

} // namespace

float3 HumanClampLookTarget(const Human& human, const SkeletonPose& global, const float3& target, float clampWeight)
{
    const int32_t head = HumanBoneNode(human, human::kHead);
    if (head < 0)
        return target;
    const float3 o = IKEyesOrigin(human, global, head);
    const float3 d = animmath::Sub(target, o);
    const float4 headFrame = IKBoneFrame(*human.skeleton, global, head);
    // The head looks along -y of its frame. f gets the length of d, so turning it keeps the
    // target's distance.
    const float3 f = animmath::Rotate(headFrame, float3(0, -animmath::Length3(d), 0, 0));
    float4 r = animmath::ShortestArc(f, d);
    if (r.w < 0)
        r = float4(-r.x, -r.y, -r.z, -r.w);
    // w of a rotation is the cosine of half its angle, hence the 0.5: clampWeight 0.5 allows 90
    // degrees, and c is cos 45, about 0.71.
    const float c = animmath::PolyCos((1.0f - clampWeight) * kLookPi * 0.5f);
    if (!(r.w < c))
        return target;
    // r.w is at least 0 and below c here, so c is positive and the division is defined. k grows
    // from 0 at the limit to 1 for a target straight behind, where r becomes the identity and the
    // result lies straight ahead. With c 0.71 and a target 120 degrees off, r.w is 0.5, k is 0.29
    // and the new w is 0.79.
    const float k = (c - r.w) / c;
    r = float4(r.x * (1 - k), r.y * (1 - k), r.z * (1 - k), c + (1 - c) * k);
    return animmath::Add(o, animmath::Rotate(r, f));
}

namespace
{
// The hint has its own weight and also runs when the position weight is 0; a missing limb bone
// skips both.
void IKGoalStep(const Human& human, const HumanGoal& goal, int32_t g, int32_t hips, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.skeleton;
    const int32_t top = HumanBoneNode(human, human::kGoalBones[g][1]);
    const int32_t middle = HumanBoneNode(human, human::kGoalBones[g][2]);
    const int32_t end = HumanBoneNode(human, human::kGoalBones[g][3]);
    if (top < 0 || middle < 0 || end < 0)
        return;
    if (goal.m_WeightT > 0)
    {
        const float w = goal.m_WeightT < 1.0f ? goal.m_WeightT : 1.0f;
        LocalToGlobalChain(skeleton, local, global, end, hips);
        const float3& e = global.xforms[end].t;
        // p lies the fraction w of the way from the present end to the goal, a quarter of the way
        // at weight 0.25. The solver below gets the goal itself together with w.
        const float3 p = animmath::Add(e, animmath::Scale(animmath::Sub(goal.m_X.t, e), w));
        const bool hand = g == human::kLeftHandGoal || g == human::kRightHandGoal;
        StretchLimb(skeleton, top, middle, end, p, w * (hand ? human.armStretch : human.legStretch), local, global);
        LocalToGlobalChain(skeleton, local, global, end, top);
        SolveTwoBoneLimb(skeleton, top, middle, end, goal, w, local, global);
    }
    if (goal.m_HintWeightT > 0)
    {
        const float w = goal.m_HintWeightT < 1.0f ? goal.m_HintWeightT : 1.0f;
        LocalToGlobalChain(skeleton, local, global, end, top);
        ApplyLimbHint(skeleton, top, middle, end, goal.m_HintT, w, kHintTolerance, local, global);
    }
}
} // namespace

float4 AimRotation(const xform& bone, const float3& origin, const float4& frame, const float3& axis, const float3& target,
                   float weight)
{
    const float d = animmath::Length3(animmath::Sub(target, origin));
    // The look ray runs against axis, so (0, 1, 0) means -y of the frame. Its end is put as far
    // out as the target because the arc is measured from the bone, which need not be at origin.
    const float3 look = animmath::Sub(origin, animmath::Rotate(frame, animmath::Scale(axis, d)));
    const float4 r = animmath::ShortestArc(animmath::Sub(look, bone.t), animmath::Sub(target, bone.t));
    // Weight 0 gives no turn and 1 the full arc, but the steps between are not linear in angle:
    // half weight on a 90 degree arc gives 2 * atan(0.5), about 53 degrees.
    return animmath::Normalize(float4(r.x * weight, r.y * weight, r.z * weight, r.w));
}

void SetGoalBoneRotation(const Human& human, const float4& q, int32_t goal, SkeletonPose& local, SkeletonPose& global,
                         SkeletonPose& scratch)
{
    if (goal < 0 || goal >= human::kGoalCount)
        return;
    const Skeleton& skeleton = *human.skeleton;
    const int32_t n = HumanBoneNode(human, human::kGoalBones[goal][0]);
    if (n < 0)
        return;
    const int32_t p = skeleton.nodes[n].parentIndex;
    // The parent's entry in global must be current, since q is made local against it. global is
    // not written here, so the goal bone's own entry there stays as it was.
    local.xforms[n].q = p >= 0 && p < n ? animmath::Normalize(animmath::QuatMul(animmath::Conj(global.xforms[p].q), q)) : q;
    TransferEndTwist(human, local, scratch, human::kGoalBones[goal][2], human::kGoalBones[goal][3], kEndTwistToleranceDegrees);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch)
{
    using namespace human;
    const Skeleton& skeleton = *human.skeleton;
    const float4 lw = pose.m_LookAtWeight;
    const float4 w(IKClamp01(lw.x), IKClamp01(lw.y), IKClamp01(lw.z), IKClamp01(lw.w));
    const int32_t head = HumanBoneNode(human, kHead);
    const int32_t spine = HumanBoneNode(human, kSpine);
    const int32_t hips = HumanBoneNode(human, kHips);
    LookContext look{human, skeleton, local, global, head};
    const float3 up(0, 1, 0, 0);

    float3 target = pose.m_LookAtPosition;
    if (head >= 0)
    {
        if (w.x > 0)
            target = HumanClampLookTarget(human, global, target, w.x);

        if (w.y > 0 && spine >= 0)
        {
            const int32_t chest = HumanBoneNode(human, kChest);
            const int32_t upperChest = chest >= 0 ? HumanBoneNode(human, kUpperChest) : -1;
            // A bone with a further one above it takes half the weight, the last takes it in full:
            // at w.y 0.8 spine, chest and upper chest get 0.4, 0.4 and 0.8.
            look.Aim(spine, look.HeadOrigin(), IKBoneFrame(skeleton, global, head), up, target, chest >= 0 ? w.y * 0.5f : w.y);
            if (chest >= 0)
            {
                // The spine's turn moved the head; without this refresh the chest would aim from
                // the old head position.
                look.Chain(head, spine);
                look.Aim(chest, look.HeadOrigin(), IKBoneFrame(skeleton, global, head), up, target,
                         upperChest >= 0 ? w.y * 0.5f : w.y);
            }
            if (upperChest >= 0)
            {
                look.Chain(head, chest);
                look.Aim(upperChest, look.HeadOrigin(), IKBoneFrame(skeleton, global, head), up, target, w.y);
            }
        }

        if (w.z > 0)
        {
            look.Chain(head, spine);
            const int32_t neck = HumanBoneNode(human, kNeck);
            if (neck >= 0)
                look.Aim(neck, look.EyesOrigin(), IKBoneFrame(skeleton, global, head), up, target, w.z * 0.5f);
            // The first turn still sees the head as it was before the neck's.
            for (int i = 0; i < 3; ++i)
            {
                // Each pass corrects what the last one left, since the eye origin moves as the
                // head turns. Squaring softens low weights: 0.5 becomes 0.25 per pass.
                look.Aim(head, look.EyesOrigin(), IKBoneFrame(skeleton, global, head), up, target, w.z * w.z);
                look.Chain(head, head);
            }
        }

        if (w.w > 0)
            for (int32_t eyeBone : {kLeftEye, kRightEye})
            {
                const int32_t eye = HumanBoneNode(human, eyeBone);
                if (eye < 0)
                    continue;
                look.Chain(eye, spine);
                // The negative axis makes +x of the eye's frame its look direction.
                look.Aim(eye, global.xforms[eye].t, IKBoneFrame(skeleton, global, eye), float3(-1, 0, 0, 0), target, w.w);
            }
    }

    for (int32_t g = 0; g < kGoalCount; ++g)
        IKGoalStep(human, pose.m_GoalArray[g], g, hips, local, global);

    // Rotations wait for the limbs: the end bone's local rotation is derived from its parent's
    // world rotation, so solving the limb later would turn it away again.
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0))
            continue;
        const int32_t end = HumanBoneNode(human, kGoalBones[g][3]);
        if (end < 0 || HumanBoneNode(human, kGoalBones[g][2]) < 0)
            continue;
        const float wr = goal.m_WeightR < 1.0f ? goal.m_WeightR : 1.0f;
        LocalToGlobalChain(skeleton, local, global, end, hips);
        const float4 f = IKBoneFrame(skeleton, global, end);
        // q and -q are the same rotation; without matching signs the componentwise blend could go
        // the long way round or nearly cancel.
        const float4 gq = animmath::AlignSign(goal.m_X.q, f);
        const float4 blended = animmath::Normalize(
            float4(f.x + (gq.x - f.x) * wr, f.y + (gq.y - f.y) * wr, f.z + (gq.z - f.z) * wr, f.w + (gq.w - f.w) * wr));
        // The blend was made in the bone frame, so the post rotation is taken off again to get the
        // bone's own world rotation.
        const float4 q = animmath::Normalize(animmath::QuatMul(blended, animmath::Conj(IKPostRotation(skeleton, end))));
        SetGoalBoneRotation(human, q, g, local, global, scratch);
    }
}
