/*
 * Moves twist between a limb bone B and the node C further down while C's world rotation and B's
 * pointing direction stay as they were. ScaleBoneTwist and TransferEndTwist share their steps:
 * compute the chain from C up to B below an identity parent, save both rotations, rewrite B's
 * local, turn its axis back, then let C's local absorb the difference. The global pose is scratch,
 * and its rotations along the chain and at B's parent are overwritten.
 */
#include "Runtime/Animation/humanoid/LimbTwist.h"

#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
// The x axis turned by q * postRotation, in the parent's space: the first column of the rotation
// matrix.
float3 TwistBoneAxis(const float4& q, const float4& postRotation)
{
    const float4 f = animmath::Normalize(animmath::QuatMul(q, postRotation));
    return float3(2 * (f.x * f.x + f.w * f.w - 0.5f), 2 * (f.x * f.y + f.z * f.w), 2 * (f.x * f.z - f.y * f.w), 0);
}

// conj(pre) * q * post gives identity for this rotation, so it is the orientation with the muscles
// at 0.
float4 NeutralRotation(const SkeletonAxes& axes)
{
    return animmath::Normalize(animmath::QuatMul(axes.preRotation, animmath::Conj(axes.postRotation)));
}

// The chain from c up to b in rotations, relative to b's parent.
void TwistChainFromParent(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t b, int32_t c)
{
    const int32_t parent = skeleton.nodes[b].parentIndex;
    // The skeleton root has no parent to reset.
    if (parent >= 0 && parent < b)
        global.xforms[parent].q = animmath::QuatIdentity();
    LocalToGlobalRotationChain(skeleton, local, global, c, b);
}

// C's world rotation put back after B changed; C's local takes the difference.
void KeepChildWorldRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t b, int32_t c,
                            const float4& gC)
{
    // C's parent has to carry B's new rotation before C's local is taken from it. Nodes between
    // the two keep their locals and turn with B.
    LocalToGlobalRotationChain(skeleton, local, global, c, b);
    global.xforms[c].q = gC;
    GlobalToLocalRotationChain(skeleton, global, local, c, c);
}

struct TwistPair
{
    int32_t b, c;
    float Human::*factor;
};
} // namespace

void RestoreBoneAxis(const Skeleton& skeleton, const float4& oldRotation, float4& newRotation, int32_t node)
{
    const SkeletonAxes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float3 a0 = TwistBoneAxis(oldRotation, axes->postRotation);
    const float3 a1 = TwistBoneAxis(newRotation, axes->postRotation);
    // Both axes lie in the parent's space, so the correcting arc is multiplied on the left.
    newRotation = animmath::QuatMul(animmath::ShortestArc(a1, a0), newRotation);
}

void ScaleBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t boneB, int32_t boneC, float factor)
{
    const Skeleton& skeleton = *human.skeleton;
    const int32_t b = HumanBoneNode(human, boneB), c = HumanBoneNode(human, boneC);
    // Unmapped bones, or a bone without axes, have no twist to share.
    if (b < 0 || c < 0 || NodeAxes(skeleton, b) == nullptr)
        return;
    TwistChainFromParent(skeleton, local, global, b, c);
    const float4 qB = local.xforms[b].q;
    const float4 gC = global.xforms[c].q;
    float4 m = RotationToMuscles(skeleton, local, b);
    // With factor 0.5 a twist muscle of 0.8 becomes 0.4 and C's local picks up the rest; factor 0
    // leaves no twist on B.
    m.x *= factor;
    MusclesToRotation(skeleton, local, m, b);
    // Kind 2 applies the twist after the swing, so changing x alone would also move the bone's
    // direction.
    RestoreBoneAxis(skeleton, qB, local.xforms[b].q, b);
    KeepChildWorldRotation(skeleton, local, global, b, c, gC);
}

void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    using namespace human;
    static const TwistPair kPairs[8] = {
        {kLeftLowerArm, kLeftHand, &Human::forearmTwist},    {kLeftUpperArm, kLeftLowerArm, &Human::armTwist},
        {kRightLowerArm, kRightHand, &Human::forearmTwist},  {kRightUpperArm, kRightLowerArm, &Human::armTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::legTwist},        {kLeftUpperLeg, kLeftLowerLeg, &Human::upperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::legTwist},      {kRightUpperLeg, kRightLowerLeg, &Human::upperLegTwist},
    };
    // Lower bones go first: were the upper arm done before the forearm, the twist it hands down
    // would be scaled again and partly passed on to the hand.
    for (const TwistPair& pair : kPairs)
        ScaleBoneTwist(human, local, global, pair.b, pair.c, human.*pair.factor);
}

void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t boneB, int32_t boneC,
                      float toleranceDegrees)
{
    const Skeleton& skeleton = *human.skeleton;
    const int32_t b = HumanBoneNode(human, boneB), c = HumanBoneNode(human, boneC);
    const SkeletonAxes* axesB = b >= 0 ? NodeAxes(skeleton, b) : nullptr;
    const SkeletonAxes* axesC = c >= 0 ? NodeAxes(skeleton, c) : nullptr;
    if (axesB == nullptr || axesC == nullptr)
        return;
    TwistChainFromParent(skeleton, local, global, b, c);
    const float4 qB = local.xforms[b].q;
    const float4 gC = global.xforms[c].q;

    const float4 u = animmath::Normalize(
        animmath::QuatMul(animmath::QuatMul(animmath::Conj(axesC->preRotation), local.xforms[c].q), axesC->postRotation));
    const float d = std::fabs(u.w) < 1e-6f ? 1e-6f : u.w;
    // The twist about x alone: u = (0.5, 0, 0, 0.866) gives 2 * atan(0.577), about 60 degrees.
    const float angle = std::fabs(2.0f * std::atan(u.x / d)) * 57.29578f;
    if (angle < toleranceDegrees)
        return;

    // With both at neutral, delta is the turn that carries C to its saved rotation. Applied to B
    // it also moves B's direction, so the axis is restored afterwards and C's local takes what
    // remains.
    local.xforms[b].q = NeutralRotation(*axesB);
    local.xforms[c].q = NeutralRotation(*axesC);
    LocalToGlobalRotationChain(skeleton, local, global, c, b);
    const float4 delta = animmath::QuatMul(gC, animmath::Conj(global.xforms[c].q));
    local.xforms[b].q = animmath::Normalize(animmath::QuatMul(delta, local.xforms[b].q));
    RestoreBoneAxis(skeleton, qB, local.xforms[b].q, b);
    KeepChildWorldRotation(skeleton, local, global, b, c, gC);
}
