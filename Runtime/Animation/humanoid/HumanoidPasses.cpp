/*
 * Carries a humanoid pose through the steps of a frame: pivot correction of the root, retargeting
 * to the human skeleton, foot stabilisation, IK, and transfer to the avatar's skeleton. The steps
 * share the pose, its skeleton poses and the motion memory. Pivot, pivot weight and foot
 * transforms are recorded here, whereas the previous avatar transform and the first-evaluation
 * flag are only read, so they must still describe the last frame when the pivot and stabilisation
 * steps run. The retarget clears the IK weights, so goals wanted from the solver have to be
 * weighted between it and the solve.
 */
#include "Runtime/Animation/humanoid/HumanoidPasses.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanBody.h"
#include "Runtime/Animation/humanoid/HumanIK.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/HumanRetarget.h"
#include "Runtime/Animation/humanoid/LimbTwist.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/memory/AvatarMemory.h"

namespace humanoid_passes
{
using namespace animmath;

constexpr float kPi = 3.14159265f;

float SafeReciprocal(float v)
{
    // A scale axis near zero gets reciprocal 0 instead of infinity, so a flattened axis yields
    // zeros and not NaNs further on.
    return std::fabs(v) < 1e-9f ? 0.0f : 1.0f / v;
}

xform InverseXform(const xform& x)
{
    xform r;
    r.s = float3(SafeReciprocal(x.s.x), SafeReciprocal(x.s.y), SafeReciprocal(x.s.z), 0);
    // The conjugate is the inverse only of a unit quaternion, so x.q has to be normalised.
    r.q = Conj(x.q);
    r.t = Scale(Mul(Rotate(r.q, x.t), r.s), -1.0f);
    return r;
}

float3 PivotPoint(const xform& body, const xform& foot, const xform& offset)
{
    // With unit rotations and scales, a body at 0, a foot at x = 1 and an offset of 0.2 give a
    // pivot at x = 0.8.
    return XformMul(XformMul(body, foot), InverseXform(offset)).t;
}

float3 Lerp3(const float3& a, const float3& b, float t)
{
    return Add(a, Scale(Sub(b, a), t));
}

// Per axis twice the angle whose tangent is the axis part over w.
float3 RotationVector(const float4& q)
{
    // Replacing a tiny w keeps the division finite, so a half turn comes out close to pi. Since
    // only ratios to w are used, q and -q normally give the same vector: a quarter turn about x is
    // 2 * atan(1), or 90 degrees, either way.
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return float3(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0);
}

float WrapAngle(float a)
{
    // Whole turns are taken off one at a time, so the angle must be finite: 3.5 becomes 3.5 -
    // 6.2832 = -2.7832.
    while (a > kPi)
        a -= 2 * kPi;
    while (a < -kPi)
        a += 2 * kPi;
    return a;
}

// The inverse of RotationVector for a limited vector: each axis halved and
// clamped to a quarter turn, its sine from the polynomial.
float4 RotationFromVector(const float3& v)
{
    float sines[3];
    const float axes[3] = {v.x, v.y, v.z};
    float sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float half = std::clamp(WrapAngle(axes[i]) * 0.5f, -kPi * 0.5f, kPi * 0.5f);
        float c, s;
        PolySinCos(2.0f * half, c, s);
        sines[i] = s;
        sum += s * s;
    }
    // Three axes of 90 degrees each give a sum of 3 * 0.5 = 1.5. The max keeps the root real with
    // w = 0, and normalising brings the vector part back to unit length. For a turn about a single
    // axis the sum stays within 1.
    return Normalize(float4(sines[0], sines[1], sines[2], std::sqrt(std::max(0.0f, 1.0f - sum))));
}
} // namespace humanoid_passes

bool HasHumanSkeleton(const AvatarConstant* avatar)
{
    return IsHumanAvatarConstant(avatar);
}

void ApplyPivotRootMotion(const AvatarConstant* avatar, const HumanoidPassSettings& settings, AvatarMotionMemory& memory,
                          HumanPose& pose, const HumanFeetPivot& feet, xform& out)
{
    using namespace humanoid_passes;
    if (!HasHumanSkeleton(avatar))
        return;
    xform body = pose.m_RootX;
    body.s = float3(1, 1, 1, 1);
    if (!memory.m_FirstEvaluation)
    {
        // The body moves so that the pivot between the feet stays put.
        const float3 left = PivotPoint(body, feet.foot[0], feet.offset[0]);
        const float3 right = PivotPoint(body, feet.foot[1], feet.offset[1]);
        // The old weight is used on purpose: the remembered pivot was recorded with it, so the
        // difference shows movement and not a change of weight.
        const float3 pivot = Lerp3(left, right, memory.m_PivotWeight);
        const float gain = settings.feetPivotGain * settings.pivotFactor;
        // Only the horizontal part is corrected; height stays with the pose. A remembered x of 1.0
        // against 1.2 now, at gain 0.5, gives a shift of -0.1.
        const float3 shift((memory.m_Pivot.x - pivot.x) * gain, 0, (memory.m_Pivot.z - pivot.z) * gain, 0);
        body.t = Add(body.t, Rotate(body.q, Mul(shift, body.s)));
        pose.m_RootX.t = body.t;
    }
    if (feet.pivotActivity != 0)
    {
        const float l = Length3(feet.offset[0].t);
        const float r = Length3(feet.offset[1].t);
        // The pivot leans to the foot with the shorter offset. Lengths 0.1 and 0.3 give 0.25; a
        // pivot factor of 0.5 draws that halfway to the middle, 0.375, and a factor of 0 pins it
        // at 0.5. Two zero lengths also give the middle.
        memory.m_PivotWeight =
            l + r > 0 ? (std::clamp(l / (l + r), 0.0f, 1.0f) - 0.5f) * settings.pivotFactor + 0.5f : 0.5f;
    }
    // The pivot is measured again from the shifted body and with the new weight, so the next frame
    // compares against where it really ended up.
    const float3 left = PivotPoint(body, feet.foot[0], feet.offset[0]);
    const float3 right = PivotPoint(body, feet.foot[1], feet.offset[1]);
    const float3 pivot = Lerp3(left, right, memory.m_PivotWeight);
    memory.m_Pivot = float4(pivot.x, pivot.y, pivot.z, 0);

    const xform& avatarX = memory.m_AvatarX;
    out.t = Add(avatarX.t, Rotate(avatarX.q, Mul(Scale(body.t, settings.humanScale), avatarX.s)));
    out.q = QuatMul(avatarX.q, body.q);
    out.s = Mul(avatarX.s, body.s);
}

void ComposeRootWithAvatar(const AvatarConstant* avatar, float humanScale, const xform& body, xform& motion)
{
    using namespace humanoid_passes;
    const float scale = HasHumanSkeleton(avatar) ? humanScale : 1.0f;
    const float3 position = Mul(Scale(body.t, scale), motion.s);
    // The position is turned by the motion's rotation before the body's is multiplied in, so
    // translation must be updated ahead of q. A body x of 1 at human scale 0.9 and motion scale 2
    // moves 1.8.
    motion.t = Add(motion.t, Rotate(motion.q, position));
    motion.q = QuatMul(motion.q, body.q);
    motion.s = Mul(motion.s, float3(1, 1, 1, 1));
}

void StabilizeFootGoal(int32_t foot, const AvatarConstant* avatar, const HumanoidPassSettings& settings,
                       AvatarMotionMemory& memory, const xform& newAvatarX, HumanPose& pose)
{
    using namespace humanoid_passes;
    if (!HasHumanSkeleton(avatar) || foot < 0 || foot > 1)
        return;
    HumanGoal& goal = pose.m_GoalArray[foot];
    xform& remembered = foot == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;
    const float dt = settings.deltaTime;
    // A zero or negative time step takes the other branch as well, because the speeds below divide
    // by dt.
    if (settings.stabilizeFeet && !memory.m_FirstEvaluation && dt > 0)
    {
        // How far the body moved and turned since the last frame.
        const float da = Length3(Sub(newAvatarX.t, memory.m_AvatarX.t));
        const float3 ra = RotationVector(Normalize(QuatMul(newAvatarX.q, Conj(memory.m_AvatarX.q))));
        // What the foot wants.
        const float3 wantedT = Sub(goal.m_X.t, remembered.t);
        const float df = Length3(wantedT);
        const float3 rf = RotationVector(Normalize(QuatMul(goal.m_X.q, Conj(remembered.q))));

        float v = da / dt + settings.positionSlack[foot];
        // Speeds up to 0.1 per second hold the foot still, and those above 1 are doubled so it can
        // catch up. With v = 0.5 and a wanted speed of 2 the foot covers a quarter of the way;
        // once v reaches the wanted speed it follows fully.
        v = v <= 0.1f ? 0.0f : (v > 1.0f ? 2.0f * v : v);
        const float wantedSpeed = df / dt;
        const float linear = wantedSpeed > 0 ? std::min(v, wantedSpeed) / wantedSpeed : 0.0f;

        float w = Length3(ra) / dt + settings.rotationSlack[foot];
        // The same shape as the linear limit, in radians per second.
        w = w <= 0.17453292f ? 0.0f : (w > 1.7453293f ? 2.0f * w : w);
        const float wantedTurn = Length3(rf) / dt;
        const float angular = wantedTurn > 0 ? std::min(w, wantedTurn) / wantedTurn : 0.0f;

        remembered.t = Add(remembered.t, Scale(wantedT, linear));
        // The partial turn multiplies from the left because the difference was taken as goal times
        // the conjugate of the remembered rotation.
        remembered.q = Normalize(QuatMul(RotationFromVector(Scale(rf, angular)), remembered.q));
        goal.m_X.t = remembered.t;
        goal.m_X.q = remembered.q;
    }
    else
    {
        // Nothing to limit against: the foot is where the pose puts it.
        remembered = goal.m_X;
    }
    // The feet apart by the spacing, across the foot.
    const float k = settings.feetSpacing * settings.humanScale * (foot == 0 ? -1.0f : 1.0f);
    float3 side = Rotate(goal.m_X.q, float3(0, 0, k, 0));
    side.y = 0;
    goal.m_X.t = Add(goal.m_X.t, Mul(side, memory.m_AvatarX.s));
}

void HumanRetargetPass(const AvatarConstant* avatar, const HumanoidPassSettings& settings, AvatarMotionMemory& memory,
                       HumanPose& pose, HumanPose* secondPose, const xform& rootX, const xform& newAvatarX,
                       HumanPose& working, SkeletonPose& local, SkeletonPose& global)
{
    if (!HasHumanSkeleton(avatar))
        return;
    const Human& human = *avatar->m_Human;
    HumanPoseInit(working);
    const HumanPose* passed = nullptr;
    // With a second pose, pose itself is overwritten and passed stays null, so the retarget
    // applies the muscles once. Otherwise a copy of pose goes in as the second pose and its
    // muscles are applied in both passes.
    if (secondPose != nullptr)
    {
        HumanPoseCopy(pose, *secondPose);
    }
    else
    {
        HumanPoseCopy(working, pose);
        passed = &working;
    }
    // Receives the scaled root and goals in avatar space, leaving those of pose and working as
    // they were.
    HumanPose scratch;
    HumanPoseToSkeletonPose(human, pose, passed, rootX, scratch, local, global);
    // Clearing comes before the stabilisation, which sets the translation and rotation weights of
    // both feet to 1; the other order would erase them.
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = float4(0, 0, 0, 0);
    if (settings.stabilizeFeet)
    {
        StabilizeFootGoal(0, avatar, settings, memory, newAvatarX, pose);
        StabilizeFootGoal(1, avatar, settings, memory, newAvatarX, pose);
    }
}

void HumanHintsAndSolve(const AvatarConstant* avatar, HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                        SkeletonPose& scratch, bool hints, xform feetOut[2])
{
    if (!HasHumanSkeleton(avatar))
        return;
    const Human& human = *avatar->m_Human;
    const Skeleton& skeleton = *human.skeleton;
    bool needed = pose.m_LookAtWeight.x > 0 || pose.m_LookAtWeight.y > 0 || pose.m_LookAtWeight.z > 0 ||
                  pose.m_LookAtWeight.w > 0;
    for (const HumanGoal& goal : pose.m_GoalArray)
        needed = needed || goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0;
    // The root goes in even when nothing is solved, and ahead of the global pose that is built
    // from it.
    if (local.xforms.size() > 0)
        local.xforms[0] = pose.m_RootX;
    if (needed || hints)
    {
        LocalToGlobalPose(skeleton, local, global);
        // Hint positions are read before the solve, so they reflect the limbs as the pose bends
        // them and not as IK leaves them.
        if (hints)
            for (int32_t g = 0; g < human::kGoalCount; ++g)
                pose.m_GoalArray[g].m_HintT = HumanGetHintPosition(human, global, g);
        if (needed)
            SolveHumanIK(human, pose, local, global, scratch);
    }
    // The feet are handed out whether or not IK ran. The weights are then dropped so that one
    // frame's requests do not reach the next.
    feetOut[0] = pose.m_GoalArray[human::kLeftFootGoal].m_X;
    feetOut[1] = pose.m_GoalArray[human::kRightFootGoal].m_X;
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = float4(0, 0, 0, 0);
}

void HumanToAvatarSkeleton(const AvatarConstant* avatar, const SkeletonPose& humanLocal, const xform& rootX,
                           SkeletonPose& avatarLocal, SkeletonPose& humanWorking, SkeletonPose& humanGlobal,
                           SkeletonPose& avatarGlobal)
{
    if (!HasHumanSkeleton(avatar))
        return;
    const Skeleton& humanSkeleton = *avatar->m_Human->skeleton;
    const Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
    const SkeletonPose* defaults = avatar->m_DefaultPose.Get() != nullptr ? avatar->m_DefaultPose.Get()
                                                                          : avatar->m_AvatarSkeletonPose.Get();
    const BlobArray<int32_t>& map = avatar->m_HumanSkeletonIndexArray;
    const uint32_t humanCount = humanSkeleton.nodes.size();
    // Nodes 0 and 1 are both addressed below, hence at least two human nodes. The map must cover
    // the whole human skeleton and each pose its own; otherwise avatarLocal is left untouched.
    if (avatarSkeleton == nullptr || avatarSkeleton->nodes.empty() || map.size() < humanCount || humanCount < 2 ||
        humanWorking.xforms.size() < humanCount || humanGlobal.xforms.size() < humanCount ||
        avatarLocal.xforms.size() < avatarSkeleton->nodes.size() ||
        avatarGlobal.xforms.size() < avatarSkeleton->nodes.size())
        return;
    CopyPoseXforms(humanLocal, humanWorking);
    // The limbs share their twist on the copy, after every solve of the
    // frame, so the human's own pose never takes it twice; the global pose
    // is scratch to it until the chain below.
    DistributeLimbTwists(*avatar->m_Human, humanWorking, humanGlobal);
    if (defaults != nullptr)
        CopyPoseXforms(*defaults, avatarLocal);
    avatarLocal.xforms[0] = rootX;
    const int32_t m = map[0];
    LocalToGlobalChain(humanSkeleton, humanWorking, humanGlobal, 1, 0);
    if (m >= 0)
    {
        LocalToGlobalChain(*avatarSkeleton, avatarLocal, avatarGlobal, m, 0);
        // Human node 0 takes the place of its avatar counterpart, and node 1's local transform is
        // worked out anew against it, so node 1 keeps its global transform although its parent has
        // moved.
        humanGlobal.xforms[0] = avatarGlobal.xforms[static_cast<uint32_t>(m)];
        GlobalToLocalChain(*avatarSkeleton, avatarGlobal, avatarLocal, m, 0);
        GlobalToLocalChain(humanSkeleton, humanGlobal, humanWorking, 1, 1);
        // Node 0 now holds the avatar node's own local transform, so the scatter writes that back
        // instead of the human root.
        humanWorking.xforms[0] = avatarLocal.xforms[static_cast<uint32_t>(m)];
    }
    // Avatar nodes outside the map keep the default pose copied in above.
    ScatterPoseXforms(humanWorking, avatarLocal, humanCount, map.data());
}
