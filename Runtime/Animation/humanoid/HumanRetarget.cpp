/*
 * Turns a pose in muscle space into local node transforms, starting from the character's reference
 * pose. Muscles give the rotations first, the optional translation offsets are then measured on
 * them, and the resulting global pose yields the body frame against which the hips are expressed
 * anew. The working pose carries the scaled root and goals in avatar space through both passes,
 * and its root goes into node 0 at the very end.
 */
#include "Runtime/Animation/humanoid/HumanRetarget.h"

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanBody.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
int32_t RetargetParentNode(const Skeleton& skeleton, int32_t node)
{
    const int32_t parent = skeleton.nodes[node].parentIndex;
    return parent >= 0 && parent < node ? parent : -1;
}

xform ScaledTranslation(const xform& x, float k)
{
    xform r = x;
    r.t = float3(x.t.x * k, x.t.y * k, x.t.z * k, x.t.w);
    return r;
}

void RetargetMuscles(const Human& human, HumanPose& working, SkeletonPose& local, SkeletonPose& global)
{
    // Muscles of missing bones are settled before the conversion reads them, and the offsets come
    // last because they are measured along the rotations just written to local.
    HumanFixMissingBoneMuscles(human, working);
    HumanMusclesToSkeleton(human, working, local);
    if (human.hasTranslationDoF)
        ApplyTranslationDoFs(human, working, *human.referencePose, local, global);
}
} // namespace

void ApplyTranslationDoFs(const Human& human, const HumanPose& pose, const SkeletonPose& reference, SkeletonPose& local,
                          SkeletonPose& global)
{
    const Skeleton& skeleton = *human.skeleton;
    const float k = human.scale;
    for (int32_t i = 0; i < human::kTDoFCount; ++i)
    {
        const int32_t bone = human::kTDoFBone[i];
        int32_t ancestor = human::kBoneParent[bone];
        // An ancestor without a node cannot carry a frame, so the walk climbs to the next mapped
        // one; if none is left, the DoF is skipped.
        while (ancestor >= 0 && HumanBoneNode(human, ancestor) < 0)
            ancestor = human::kBoneParent[ancestor];
        const int32_t na = HumanBoneNode(human, bone);
        const int32_t nb = ancestor >= 0 ? HumanBoneNode(human, ancestor) : -1;
        if (na < 0 || nb < 0)
            continue;
        // The chain below nb is computed relative to nb's parent; the
        // skeleton root has none to reset.
        const int32_t parent = RetargetParentNode(skeleton, nb);
        if (parent >= 0)
            global.xforms[parent] = xform();
        // Starting again from the reference translation keeps a second pass over the same local
        // pose from adding the offset twice.
        local.xforms[na].t = reference.xforms[na].t;
        LocalToGlobalChain(skeleton, local, global, na, nb);
        const SkeletonAxes* axes = NodeAxes(skeleton, nb);
        const float4 post = axes != nullptr ? axes->postRotation : animmath::QuatIdentity();
        const float4 frame = animmath::Normalize(animmath::QuatMul(global.xforms[nb].q, post));
        const float3& tdof = pose.m_TDoFArray[i];
        // With a human scale of 0.5 and an unscaled ancestor, a DoF of 0.2 shifts the bone by 0.1
        // along that axis of the frame.
        const float3 d = animmath::Mul(global.xforms[nb].s, float3(tdof.x * k, tdof.y * k, tdof.z * k, 0));
        const float3 offset = animmath::Rotate(frame, d);
        float3& t = global.xforms[na].t;
        t = float3(t.x + offset.x, t.y + offset.y, t.z + offset.z, t.w);
        GlobalToLocalChain(skeleton, global, local, na, na);
    }
}

void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& avatarX,
                             HumanPose& working, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.skeleton;
    const float k = human.scale;
    HumanPoseCopy(working, pose, false);
    working.m_RootX = animmath::XformMul(avatarX, ScaledTranslation(pose.m_RootX, k));

    const HumanPose& goalSource = secondPose != nullptr ? *secondPose : pose;
    for (int32_t g = 0; g < human::kGoalCount; ++g)
    {
        xform& x = working.m_GoalArray[g].m_X;
        x = animmath::XformMul(avatarX, ScaledTranslation(goalSource.m_GoalArray[g].m_X, k));
        if (g != human::kLeftFootGoal && g != human::kRightFootGoal)
            continue;
        // Foot goals stand at the ankle: back along the goal's x axis by the
        // foot's length.
        const int32_t foot = HumanBoneNode(human, g == human::kLeftFootGoal ? human::kLeftFoot : human::kRightFoot);
        const SkeletonAxes* axes = foot >= 0 ? NodeAxes(skeleton, foot) : nullptr;
        const float length = axes != nullptr ? axes->length : 0.0f;
        // A length of 0.1 under an x scale of 2 moves the goal back by 0.2; a foot without axes
        // counts as length 0 and keeps its goal.
        x.t = animmath::Add(x.t, animmath::Rotate(x.q, float3(-length * x.s.x, 0, 0, 0)));
    }

    CopyPoseXforms(*human.referencePose, local);
    RetargetMuscles(human, working, local, global);
    LocalToGlobalPose(skeleton, local, global);

    const int32_t hips = HumanBoneNode(human, human::kHips);
    if (hips >= 0 && (uint32_t)hips < local.xforms.size())
    {
        const xform body = HumanGetBodyX(human, global);
        const float4 inv = animmath::Conj(body.q);
        const xform& g = global.xforms[hips];
        // The hips are stored relative to the body frame instead of their parent, so that the root
        // written to node 0 below places the body and not the hips.
        xform& l = local.xforms[hips];
        // Without mass there is no body centre: the hips keep their place.
        if (HumanPresentBoneMass(human) > 1e-6f || HumanPresentBoneMass(human) < -1e-6f)
            l.t = animmath::Rotate(inv, animmath::Sub(g.t, body.t));
        l.q = animmath::QuatMul(inv, g.q);
        l.s = g.s;
    }

    if (secondPose != nullptr)
    {
        // Skipping root and goals here preserves the avatar-space values computed above; only the
        // other pose data is replaced.
        HumanPoseCopy(working, *secondPose, true);
        RetargetMuscles(human, working, local, global);
    }
    // This has to come last: the global pose and body frame above were computed with node 0 still
    // free of the avatar's transform.
    if (local.xforms.size() != 0)
        local.xforms[0] = working.m_RootX;
}
