/*
 * Holds the fixed tables of the humanoid rig (parents, the muscle on each bone axis, limb chains,
 * names) and the lookups over them. The tables are tied together by position: a bone number picks
 * a row in the parent, axis and name tables, and the numbers in the axis table index the muscle
 * names. Reordering one therefore means changing the others, and also the literal muscle indices
 * in HumanFixMissingBoneMuscles. The lookups by bone, muscle or translation index check their
 * range first.
 */
#include "Runtime/Animation/humanoid/HumanData.h"

namespace human
{
namespace
{
// i counts phalanges through one hand. In the left hand, i = 3 starts the second finger and hangs
// from the hand, while i = 4 has the parent 25 + 3 = 28.
constexpr int32_t kFingerParents(int32_t hand, int32_t i)
{
    // Proximal hangs from the hand, each later phalanx from the one before.
    return i % kPhalanxCount == 0 ? (hand == 0 ? kLeftHand : kRightHand) : kBoneCount + hand * kHandBoneCount + i - 1;
}
} // namespace

#define VZ_FINGERS(hand) \
    kFingerParents(hand, 0), kFingerParents(hand, 1), kFingerParents(hand, 2), kFingerParents(hand, 3), \
    kFingerParents(hand, 4), kFingerParents(hand, 5), kFingerParents(hand, 6), kFingerParents(hand, 7), \
    kFingerParents(hand, 8), kFingerParents(hand, 9), kFingerParents(hand, 10), kFingerParents(hand, 11), \
    kFingerParents(hand, 12), kFingerParents(hand, 13), kFingerParents(hand, 14)

// Body bones come first, then 15 phalanges for the left hand and 15 for the right. Every parent
// has a smaller index than its child, so one forward pass meets parents first; the hips have -1.
const int32_t kBoneParent[kHierarchyBoneCount] = {
    -1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 10, 9, 9, 12, 13, 14, 15, 16, 17, 5, 6, 11, 11, 11,
    VZ_FINGERS(0),
    VZ_FINGERS(1),
};
#undef VZ_FINGERS

// Columns are the x, y and z axes, and -1 means that no muscle turns that axis. Each muscle from 0
// to 54 appears exactly once. Twist is usually in x, but for the feet it is in y (27 and 35).
const int8_t kBoneAxisMuscle[kBoneCount][3] = {
    {-1, -1, -1}, // Hips
    {23, 22, 21}, // LeftUpperLeg
    {31, 30, 29}, // RightUpperLeg
    {25, -1, 24}, // LeftLowerLeg
    {33, -1, 32}, // RightLowerLeg
    {-1, 27, 26}, // LeftFoot
    {-1, 35, 34}, // RightFoot
    {2, 1, 0},    // Spine
    {5, 4, 3},    // Chest
    {8, 7, 6},    // UpperChest
    {11, 10, 9},  // Neck
    {14, 13, 12}, // Head
    {-1, 38, 37}, // LeftShoulder
    {-1, 47, 46}, // RightShoulder
    {41, 40, 39}, // LeftUpperArm
    {50, 49, 48}, // RightUpperArm
    {43, -1, 42}, // LeftLowerArm
    {52, -1, 51}, // RightLowerArm
    {-1, 45, 44}, // LeftHand
    {-1, 54, 53}, // RightHand
    {-1, -1, 28}, // LeftToes
    {-1, -1, 36}, // RightToes
    {-1, 16, 15}, // LeftEye
    {-1, 18, 17}, // RightEye
    {-1, 20, 19}, // Jaw
};

// Entry 0 is the bone the goal moves, entries 1 to 3 its chain from the top down.
// HumanGetHintPosition takes the middle joint from entry 2 and the end from entry 3.
const int32_t kGoalBones[kGoalCount][4] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
};

// The position in this list is the index into m_TDoFArray, so ConvertOldTDoF's literal indices
// depend on this order: 5 and 9 are the upper legs, 13 and 17 the shoulders.
const int32_t kTDoFBone[kTDoFCount] = {
    kSpine, kChest, kUpperChest, kNeck, kHead, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot, kLeftToes,
    kRightUpperLeg, kRightLowerLeg, kRightFoot, kRightToes, kLeftShoulder, kLeftUpperArm, kLeftLowerArm, kLeftHand,
    kRightShoulder, kRightUpperArm, kRightLowerArm, kRightHand,
};

const char* const kBoneNames[kBoneCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
};

// Right-side muscles follow the left at a fixed distance, 8 for the legs and 9 for the arms: 21
// and 29 are the upper legs' front-back, 37 and 46 the shoulders' down-up.
const char* const kMuscleNames[kMuscleCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right",
    "Chest Front-Back", "Chest Left-Right", "Chest Twist Left-Right",
    "UpperChest Front-Back", "UpperChest Left-Right", "UpperChest Twist Left-Right",
    "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right",
    "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out",
    "Jaw Close", "Jaw Left-Right",
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down",
    "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down",
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
    "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out",
};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// Sets bit b when bone b has a muscle on the axis. In column 2 only the hips have none, so bits 1
// to 24 are set: 0x1fffffe. One 32-bit word is enough only while there are at most 32 bones.
uint32_t AxisMuscleBits(Axis axis)
{
    uint32_t bits = 0;
    for (int32_t bone = 0; bone < kBoneCount; ++bone)
        if (kBoneAxisMuscle[bone][axis] != kNoMuscle)
            bits |= 1u << bone;
    return bits;
}
} // namespace human

HumanPoseMask GetFullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.m_Words[0] = 0xffffffffu;
    mask.m_Words[1] = 0xffffffffu;
    // The last word uses only its low 19 bits, which makes 32 + 32 + 19 = 83 bits set in these
    // three words.
    mask.m_Words[2] = 0x7ffffu;
    return mask;
}

const char* GetHumanBoneName(int32_t bone)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    return (uint32_t)bone < (uint32_t)human::kBoneCount ? human::kBoneNames[bone] : "";
}

const char* GetMuscleName(int32_t muscle)
{
    return (uint32_t)muscle < (uint32_t)human::kMuscleCount ? human::kMuscleNames[muscle] : "";
}

int32_t GetTDoFBone(int32_t index)
{
    return (uint32_t)index < (uint32_t)human::kTDoFCount ? human::kTDoFBone[index] : -1;
}

// An index out of range gives -1, and callers treat any negative node as an absent bone, so one
// test covers both.
int32_t HumanBoneNode(const Human& human, int32_t bone)
{
    return (uint32_t)bone < (uint32_t)human::kBoneCount ? human.boneNodes[bone] : -1;
}

namespace human
{
// Entries from storedCount on are cleared first, so a short array leaves no leftover values; a
// negative count clears them all. The copies below run whatever the count is, so this is only for
// poses stored in the older order.
void ConvertOldTDoF(HumanPose& pose, int32_t storedCount)
{
    for (int32_t i = storedCount < 0 ? 0 : storedCount; i < kTDoFCount; ++i)
        pose.m_TDoFArray[i] = float3(0, 0, 0, 0);
    // Top down, so no entry is read after it was overwritten.
    pose.m_TDoFArray[17] = pose.m_TDoFArray[7];
    pose.m_TDoFArray[13] = pose.m_TDoFArray[6];
    // Entry 5 has to be copied out here, because the next line overwrites it with entry 4.
    pose.m_TDoFArray[9] = pose.m_TDoFArray[5];
    pose.m_TDoFArray[5] = pose.m_TDoFArray[4];
}
} // namespace human
