/*
 * Reads a humanoid's body frame out of a global skeleton pose, and writes muscle values back into
 * a local pose as bone rotations. The reading side rests on HumanBonePosition, from which mass
 * centres, the body orientation and the limb hints are built. On the writing side
 * HumanFixMissingBoneMuscles has to run before HumanMusclesToSkeleton, because the latter skips
 * absent bones and their muscle values would otherwise be lost. Nothing is kept between calls:
 * results are returned or written into the pose passed in.
 */
#include "Runtime/Animation/humanoid/HumanBody.h"

#include <cstring>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"

namespace
{
// Total masses below this have no centre.
constexpr float kBodyMassEpsilon = 1e-6f;

float3 BodyMid(const float3& a, const float3& b)
{
    return animmath::Scale(animmath::Add(a, b), 0.5f);
}

float3 BodyThird(const float3& a, const float3& b, const float3& c)
{
    return animmath::Scale(animmath::Add(animmath::Add(a, b), c), 0.33333334f);
}

float3 BodyQuarter(const float3& a, const float3& b, const float3& c, const float3& d)
{
    return animmath::Scale(animmath::Add(animmath::Add(a, b), animmath::Add(c, d)), 0.25f);
}

// Looks only at the rig's node table, not at the size of a pose. The index is not checked, so bone
// must lie in 0..kBoneCount - 1.
bool BodyBonePresent(const Human& human, int32_t bone)
{
    return human.boneNodes[bone] >= 0;
}

// Gathers a bone's muscles by rotation axis, leaving 0 on an axis without one. LeftLowerLeg, with
// the row {25, -1, 24}, becomes (m[25], 0, m[24], 0).
float4 BodyMuscleVector(const HumanPose& pose, int32_t bone)
{
    float m[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = human::kBoneAxisMuscle[bone][axis];
        if (muscle != human::kNoMuscle)
            m[axis] = pose.m_DoFArray[muscle];
    }
    return float4(m[0], m[1], m[2], 0.0f);
}
} // namespace

// A zero result looks the same as a bone at the origin, so code that averages positions has to
// test optional bones for presence first. The node is also checked against the pose, which may
// hold fewer transforms than the rig has nodes.
float3 HumanBonePosition(const Human& human, const SkeletonPose& global, int32_t bone)
{
    const int32_t node = HumanBoneNode(human, bone);
    if (node < 0 || (uint32_t)node >= global.xforms.size())
        return float3(0, 0, 0, 0);
    return global.xforms[node].t;
}

// Estimates where a bone's mass sits by averaging the joints around it, mostly its own joint and
// the next one down the limb. The weights in each case add up to 1, so the result moves with the
// skeleton when all joints shift together.
float3 HumanBoneMassCentre(const Human& human, const SkeletonPose& global, int32_t bone)
{
    using namespace human;
    const auto pos = [&](int32_t b) { return HumanBonePosition(human, global, b); };
    const auto has = [&](int32_t b) { return BodyBonePresent(human, b); };
    switch (bone)
    {
        case kHips: return BodyThird(pos(kLeftUpperLeg), pos(kRightUpperLeg), pos(kSpine));
        case kLeftUpperLeg: return BodyMid(pos(kLeftUpperLeg), pos(kLeftLowerLeg));
        case kRightUpperLeg: return BodyMid(pos(kRightUpperLeg), pos(kRightLowerLeg));
        case kLeftLowerLeg: return BodyMid(pos(kLeftLowerLeg), pos(kLeftFoot));
        case kRightLowerLeg: return BodyMid(pos(kRightLowerLeg), pos(kRightFoot));
        // Without a chest the spine has to stand for the whole trunk, so the centre is drawn
        // towards the shoulders: 0.1 of the spine joint and 0.45 of each upper arm, 1.0 in total.
        case kSpine:
            if (!has(kChest))
                return animmath::Add(animmath::Scale(pos(kSpine), 0.1f),
                                     animmath::Scale(animmath::Add(pos(kLeftUpperArm), pos(kRightUpperArm)), 0.45f));
            return BodyMid(pos(kSpine), pos(kChest));
        // The first case that fits wins: halfway to the upper chest if there is one, otherwise the
        // mean with neck and both shoulders, otherwise with the upper arms. Averaging in an absent
        // bone would pull the centre towards the origin.
        case kChest:
            if (has(kUpperChest))
                return BodyMid(pos(kChest), pos(kUpperChest));
            if (has(kNeck) && has(kLeftShoulder) && has(kRightShoulder))
                return BodyQuarter(pos(kChest), pos(kNeck), pos(kLeftShoulder), pos(kRightShoulder));
            return BodyThird(pos(kChest), pos(kLeftUpperArm), pos(kRightUpperArm));
        case kUpperChest:
            if (has(kNeck) && has(kLeftShoulder) && has(kRightShoulder))
                return BodyQuarter(pos(kUpperChest), pos(kNeck), pos(kLeftShoulder), pos(kRightShoulder));
            return BodyThird(pos(kUpperChest), pos(kLeftUpperArm), pos(kRightUpperArm));
        case kNeck: return BodyMid(pos(kNeck), pos(kHead));
        case kLeftShoulder: return BodyMid(pos(kLeftShoulder), pos(kLeftUpperArm));
        case kRightShoulder: return BodyMid(pos(kRightShoulder), pos(kRightUpperArm));
        case kLeftUpperArm: return BodyMid(pos(kLeftUpperArm), pos(kLeftLowerArm));
        case kRightUpperArm: return BodyMid(pos(kRightUpperArm), pos(kRightLowerArm));
        case kLeftLowerArm: return BodyMid(pos(kLeftLowerArm), pos(kLeftHand));
        case kRightLowerArm: return BodyMid(pos(kRightLowerArm), pos(kRightHand));
        // Bones not listed, such as the head, hands, feet and toes, have their mass at the joint
        // itself.
        default: return pos(bone);
    }
}

// Uses the same presence test as HumanGetBodyX, so the sum equals the mass that function divides
// by.
float HumanPresentBoneMass(const Human& human)
{
    float mass = 0;
    for (int32_t b = 0; b < human::kBoneCount; ++b)
        if (BodyBonePresent(human, b))
            mass += human.boneMass[b];
    return mass;
}

// The centre is the average of the bones' mass centres weighted by mass: masses 1 and 3 at heights
// 0 and 4 give (0 + 12) / 4 = 3. Absent bones add to neither sum, so the masses need not total 1.
xform HumanGetBodyX(const Human& human, const SkeletonPose& global)
{
    float3 sum(0, 0, 0, 0);
    float mass = 0;
    for (int32_t b = 0; b < human::kBoneCount; ++b)
    {
        if (!BodyBonePresent(human, b))
            continue;
        sum = animmath::Add(sum, animmath::Scale(HumanBoneMassCentre(human, global, b), human.boneMass[b]));
        mass += human.boneMass[b];
    }
    xform x;
    x.t = std::fabs(mass) > kBodyMassEpsilon ? animmath::Scale(sum, 1.0f / mass) : HumanBonePosition(human, global, human::kHips);
    x.q = HumanBodyOrientation(human, global);
    return x;
}

// Builds a frame from the upper arms and upper legs alone, so bending the head, forearms or lower
// legs does not turn the body. Up runs from the middle of the legs to the middle of the arms; side
// adds the left-to-right spans of both pairs.
float4 HumanBodyOrientation(const Human& human, const SkeletonPose& global)
{
    using namespace human;
    const auto pos = [&](int32_t b) { return HumanBonePosition(human, global, b); };
    const float3 shoulders = animmath::Scale(animmath::Add(pos(kLeftUpperArm), pos(kRightUpperArm)), 0.5f);
    const float3 legs = animmath::Scale(animmath::Add(pos(kLeftUpperLeg), pos(kRightUpperLeg)), 0.5f);
    const float3 up = animmath::Normalize3(animmath::Sub(shoulders, legs));
    const float3 side = animmath::Normalize3(animmath::Add(animmath::Sub(pos(kRightUpperLeg), pos(kLeftUpperLeg)),
                                                           animmath::Sub(pos(kRightUpperArm), pos(kLeftUpperArm))));
    // Side is rarely square to up. Crossing twice keeps up as it is and replaces side by a right
    // vector perpendicular to it; with side = x and up = y, forward is z and right is x again.
    const float3 forward = animmath::Cross3(side, up);
    const float3 right = animmath::Cross3(up, forward);
    float4 q;
    // Converts the axes to a quaternion, choosing the form whose largest component is at least 1
    // before normalizing, so the division never meets a value near zero. An upright frame gives
    // (0, 0, 0, 4), the identity; a half turn about y has right.x = -1 and forward.z = -1 and
    // gives (0, 4, 0, 0).
    if (right.x >= 0)
    {
        if (up.y + forward.z >= 0)
            q = float4(up.z - forward.y, forward.x - right.z, right.y - up.x, 1 + right.x + up.y + forward.z);
        else
            q = float4(1 + right.x - up.y - forward.z, right.y + up.x, forward.x + right.z, up.z - forward.y);
    }
    else
    {
        if (up.y - forward.z >= 0)
            q = float4(right.y + up.x, 1 - right.x + up.y - forward.z, up.z + forward.y, forward.x - right.z);
        else
            q = float4(forward.x + right.z, up.z + forward.y, 1 - right.x - up.y + forward.z, right.y - up.x);
    }
    q = animmath::Normalize(q);
    // Taking off the reference root's rotation makes the result the identity when the measured
    // frame equals that reference.
    return animmath::Normalize(animmath::QuatMul(q, animmath::Conj(human.referenceRoot.q)));
}

// Changes the pose in place. Sources are zeroed after their values are handed on, so a second call
// adds nothing.
void HumanFixMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    using namespace human;
    auto& m = pose.m_DoFArray;
    if (!BodyBonePresent(human, kNeck))
        for (int i = 0; i < 3; ++i)
        {
            m[12 + i] += m[9 + i];
            m[9 + i] = 0;
        }
    // Must come before the chest step, so that with both bones absent the upper chest's half
    // travels on to the spine. With m[0] = 0.1, m[3] = 0.2 and m[6] = 0.4, m[3] becomes 0.4 and
    // then m[0] becomes 0.5.
    if (!BodyBonePresent(human, kUpperChest))
        for (int i = 0; i < 3; ++i)
        {
            m[3 + i] += 0.5f * m[6 + i];
            m[6 + i] = 0;
        }
    if (!BodyBonePresent(human, kChest))
        for (int i = 0; i < 3; ++i)
        {
            m[i] += m[3 + i];
            m[3 + i] = 0;
        }
    // 0.15 is the float 0x3e19999a.
    const float kShoulderDownUp = 0.15f;
    const float kShoulderFrontBack = 0.28125f;
    for (int side = 0; side < 2; ++side)
    {
        if (BodyBonePresent(human, side == 0 ? kLeftShoulder : kRightShoulder))
            continue;
        // First muscle of the shoulder: s and s + 1 are its down-up and front-back, s + 2 and s +
        // 3 the same movements of the arm. A left shoulder down-up of 1 adds 0.15 to m[39].
        const int s = side == 0 ? 37 : 46;
        m[s + 2] += kShoulderDownUp * m[s];
        m[s + 3] += kShoulderFrontBack * m[s + 1];
        m[s] = 0;
        m[s + 1] = 0;
    }
}

void HumanSetBoneRotationFromMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local, int32_t bone)
{
    // An index out of range also yields -1 here, so BodyMuscleVector never reads its table with
    // one. An absent bone leaves the local pose untouched.
    const int32_t node = HumanBoneNode(human, bone);
    if (node < 0 || (uint32_t)node >= local.xforms.size())
        return;
    MusclesToRotation(*human.skeleton, local, BodyMuscleVector(pose, bone), node);
}

void HumanMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    // Starts at 1 because the hips, bone 0, have no muscles; their local rotation is left as it
    // was.
    for (int32_t b = 1; b < human::kBoneCount; ++b)
        HumanSetBoneRotationFromMuscles(human, pose, local, b);
    if (human.hasLeftHand && !human.leftHand.IsNull())
        FingersToSkeleton(*human.leftHand, *human.skeleton, pose.m_LeftHandPose, local);
    if (human.hasRightHand && !human.rightHand.IsNull())
        FingersToSkeleton(*human.rightHand, *human.skeleton, pose.m_RightHandPose, local);
}

void FingersToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    // Muscles per finger: "1 Stretched", "Spread", "2 Stretched", "3
    // Stretched". The proximal phalanx spreads (y) and bends (z); the others
    // only bend.
    for (int32_t f = 0; f < human::kFingerCount; ++f)
        for (int32_t p = 0; p < human::kPhalanxCount; ++p)
        {
            // Nodes are stored finger by finger, three to each: the intermediate phalanx of finger
            // 1 is entry 1 * 3 + 1 = 4.
            const int32_t node = hand.boneNodes[f * human::kPhalanxCount + p];
            if (node < 0 || (uint32_t)node >= local.xforms.size())
                continue;
            const float* m = &pose.m_DoFArray[f * human::kFingerMuscleCount];
            // Spread sits at m[1], between the first two stretches, so the later phalanges read
            // m[p + 1]: m[2] for the intermediate, m[3] for the distal.
            const float4 muscles = p == 0 ? float4(0, m[1], m[0], 0) : float4(0, 0, m[p + 1], 0);
            MusclesToRotation(skeleton, local, muscles, node);
        }
}

// For a hand the hint is the elbow itself. For a foot it is the knee shifted against the foot's y
// axis, or the plain knee if the foot has no transform in the pose.
float3 HumanGetHintPosition(const Human& human, const SkeletonPose& global, int32_t goal)
{
    if (goal < 0 || goal >= human::kGoalCount)
        return float3(0, 0, 0, 0);
    const int32_t middle = human::kGoalBones[goal][2];
    const float3 knee = HumanBonePosition(human, global, middle);
    if (goal == human::kLeftHandGoal || goal == human::kRightHandGoal)
        return knee;
    const int32_t end = HumanBoneNode(human, human::kGoalBones[goal][3]);
    if (end < 0 || (uint32_t)end >= global.xforms.size())
        return knee;
    const SkeletonAxes* axes = NodeAxes(*human.skeleton, end);
    const float4 post = axes != nullptr ? axes->postRotation : animmath::QuatIdentity();
    const float4 q = animmath::Normalize(animmath::QuatMul(global.xforms[end].q, post));
    // The y column of q's rotation matrix; an identity q gives (0, 1, 0), which puts the hint 0.25
    // * scale below the knee.
    const float3 yAxis(2 * (q.x * q.y - q.z * q.w), 2 * (q.y * q.y + q.w * q.w) - 1, 2 * (q.y * q.z + q.x * q.w), 0);
    return animmath::Sub(knee, animmath::Scale(yAxis, 0.25f * human.scale));
}

// Each result is a unit quaternion to within float rounding; a goal outside the four gets the
// identity.
float4 GoalFrameOffset(int32_t goal)
{
    // 0x3f3504f7, a little above 1/sqrt(2).
    const uint32_t bits = 0x3f3504f7u;
    float a;
    std::memcpy(&a, &bits, 4);
    switch (goal)
    {
        case human::kLeftFootGoal:
        case human::kRightFootGoal: return float4(0.5f, -0.5f, 0.5f, 0.5f);
        case human::kLeftHandGoal: return float4(a, 0, a, 0);
        case human::kRightHandGoal: return float4(0, a, 0, a);
        default: return float4(0, 0, 0, 1);
    }
}
